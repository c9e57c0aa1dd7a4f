// Timed sequences and the clocks and time scale they wait on; the physics step.
#include <gtest/gtest.h>

#include "world_fixture.h"

namespace brak::test {
namespace {

// Checks how coroutine sequences start, wait, nest and stop, and how physics steps follow scaled
// time. The behaviour holds small routines that leave a trace in `log` or in a counter owned by
// the test. The fixture puts one such behaviour in a scene, and each test starts routines on it,
// advances the world with `frames` and compares the trace. Routines run up to their first wait
// inside `start`, so some checks come before any frame has passed.
class Runner : public BehaviourOf<Runner> {
 public:
  std::vector<std::string> log;
  Sequence Scaled(float s) {
    co_await Wait::Seconds(s);
    log.push_back("scaled");
  }
  Sequence Real(float s) {
    co_await Wait::RealSeconds(s);
    log.push_back("real");
  }
  Sequence Ticker(int* count) {
    for (;;) {
      // Counts before waiting, so the count is one for the start plus one for each frame lived
      // through: 1 after `start`, 4 after three frames.
      ++*count;
      co_await Wait::NextFrame();
    }
  }
  Sequence Child() {
    log.push_back("child begins");
    co_await Wait::NextFrame();
    co_await Wait::NextFrame();
    log.push_back("child ends");
  }
  Sequence Parent() {
    log.push_back("parent begins");
    co_await Child();
    log.push_back("parent goes on");
  }
  Sequence Grandparent() {
    log.push_back("grandparent begins");
    co_await Parent();
    co_await Instant();
    log.push_back("grandparent goes on");
  }
  Sequence Instant() {
    log.push_back("instant");
    // With no wait in the body, this keyword is what makes the function a coroutine. It covers
    // awaiting a sequence that ends without ever suspending.
    co_return;
  }
  // Waits for another runner's ticker, then goes on.
  Sequence AwaitsTicker(Runner& other, int* count) {
    co_await other.Ticker(count);
    // `Ticker` loops for ever, so this line is reached only when the awaited routine is ended from
    // outside, as when the other runner's object is destroyed.
    log.push_back("went on");
  }
  Sequence HidesItself() {
    co_await Wait::NextFrame();
    // Hiding the owner ends its sequences, this running one included. The body still runs on to
    // its next wait, so "hid" is logged and "never" is not.
    gameObject().setActive(false);
    log.push_back("hid");
    co_await Wait::NextFrame();
    log.push_back("never");
  }
};

class SequenceTest : public WorldTest {
 protected:
  // The first call registers and loads the scene, and later calls return the kept pointer. It is
  // not looked up again, so don't call this once the runner's object has been removed.
  Runner& runner() {
    if (!runner_) {
      scenes.add("S", [](World& w) { w.create("runner").add<Runner>(); });
      world().loadSceneNow("S");
      runner_ = world().find("runner")->get<Runner>();
    }
    return *runner_;
  }
  Runner* runner_ = nullptr;
};

TEST_F(SequenceTest, TimeScaleZeroFreezesScaledWaitsAndPhysicsButNotRealWaits) {
  int steps = 0;
  struct Stepper : BehaviourOf<Stepper> {
    // A local class cannot use the test's local variables directly, so the counter comes in by
    // pointer.
    int* steps;
    explicit Stepper(int* s) : steps(s) {}
    void OnPhysicsStep() override { ++*steps; }
  };
  runner().gameObject().add<Stepper>(&steps);
  runner().start(runner().Scaled(0.5f));
  runner().start(runner().Real(0.5f));
  world().setTimeScale(0);
  frames(60);  // one real second
  EXPECT_EQ(runner().log, std::vector<std::string>{"real"});
  EXPECT_EQ(steps, 0);
  EXPECT_DOUBLE_EQ(world().time().time, 0.0);
  world().setTimeScale(1);
  frames(29);
  EXPECT_EQ(runner().log.size(), 1u) << "29 frames are 0.483 s";
  frames(2);
  EXPECT_EQ(runner().log, (std::vector<std::string>{"real", "scaled"}));
  EXPECT_EQ(steps, 25) << "31 frames of 1/60 s hold 25 steps of 0.02 s";
}

TEST_F(SequenceTest, PhysicsStepsFollowScaledTimeWithAtMostFivePerFrame) {
  int steps = 0;
  struct Stepper : BehaviourOf<Stepper> {
    int* steps;
    explicit Stepper(int* s) : steps(s) {}
    void OnPhysicsStep() override {
      ++*steps;
      // Inside a physics step the clock's delta is the fixed step, whatever the frame's length or
      // the time scale.
      EXPECT_FLOAT_EQ(world().time().deltaTime, Time::fixedDeltaTime);
    }
  };
  runner().gameObject().add<Stepper>(&steps);
  frames(1);  // the new behaviour starts on this frame
  steps = 0;
  frames(600);  // ten seconds at 60 frames a second
  // Ten seconds in steps of 0.02 s make 500; at half scale the same frames hold five seconds, so
  // 250.
  EXPECT_EQ(steps, 500);
  steps = 0;
  world().setTimeScale(0.5f);
  frames(600);
  EXPECT_EQ(steps, 250);
  steps = 0;
  world().setTimeScale(1);
  frames(1, 1.0f);  // one long frame
  // One second would hold 50 steps of 0.02 s, but the cap cuts them off.
  EXPECT_EQ(steps, EngineWorld::kMaxPhysicsSteps);
}

TEST_F(SequenceTest, AWaitLastsAtLeastOneFrame) {
  runner().start(runner().Scaled(0));
  // Even a wait of zero seconds suspends, so nothing is logged inside `start`.
  EXPECT_TRUE(runner().log.empty());
  frames(1);
  EXPECT_EQ(runner().log, std::vector<std::string>{"scaled"});
}

TEST_F(SequenceTest, ASequenceEndsWhenItsOwnerIsHiddenOrDestroyed) {
  int count = 0;
  runner().start(runner().Ticker(&count));
  EXPECT_EQ(count, 1) << "runs to its first wait at once";
  frames(3);
  EXPECT_EQ(count, 4);
  runner().gameObject().setActive(false);
  // Hiding takes effect at once: no frame runs between the call and this check.
  EXPECT_EQ(world().sequences().running(), 0u);
  runner().gameObject().setActive(true);
  frames(3);
  EXPECT_EQ(count, 4) << "showing the owner again does not bring it back";

  runner().start(runner().Ticker(&count));
  frames(1);
  // The count goes from 4 to 5 in `start` and to 6 in the frame.
  EXPECT_EQ(count, 6);
  runner().gameObject().destroy();
  frames(3);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(world().sequences().running(), 0u);
}

TEST_F(SequenceTest, ASequenceOfAnotherObjectsBehaviourEndsWhenThatObjectGoes) {
  // The starter owns the sequence; the routine is the subject's (a member function of its
  // behaviour), so it must not run once the subject's object is gone, whoever started it.
  struct Case {
    const char* what;
    bool nested;  // the starter's own routine waits for the subject's
  };
  for (const Case& c : {Case{"started directly", false}, Case{"nested", true}}) {
    SCOPED_TRACE(c.what);
    Runner& starter = runner();
    starter.log.clear();
    Runner& subject = world().create("subject").add<Runner>();
    int count = 0, own = 0;
    if (c.nested)
      starter.start(starter.AwaitsTicker(subject, &count));
    else
      starter.start(subject.Ticker(&count));
    starter.start(starter.Ticker(&own));
    frames(2);
    EXPECT_EQ(count, 3);
    subject.gameObject().destroy();
    frames(3);
    EXPECT_EQ(count, 3) << "the routine stops with its object";
    // One at the start, two frames before the subject goes and three after: 1 + 2 + 3 = 6.
    EXPECT_EQ(own, 6) << "the starter's own routines go on";
    EXPECT_EQ(starter.log, c.nested ? std::vector<std::string>{"went on"} : std::vector<std::string>{});
    // The starter's ticker writes through a pointer to `own`, a local of this pass of the loop, so
    // it must stop before the pass ends.
    starter.stopAllSequences();
  }
}

TEST_F(SequenceTest, ASequenceMayHideItsOwnObject) {
  runner().start(runner().HidesItself());
  frames(3);
  EXPECT_EQ(runner().log, std::vector<std::string>{"hid"});
  EXPECT_EQ(world().sequences().running(), 0u);
}

TEST_F(SequenceTest, HiddenObjectsStartNoSequences) {
  int count = 0;
  runner().gameObject().setActive(false);
  EXPECT_FALSE(runner().start(runner().Ticker(&count)));
  // `Ticker` counts before its first wait, so zero shows that creating the sequence runs none of
  // its body and that the refused start ran none either.
  EXPECT_EQ(count, 0);
}

TEST_F(SequenceTest, ANestedSequenceRunsToItsEndBeforeTheParentGoesOn) {
  runner().start(runner().Parent());
  EXPECT_EQ(runner().log, (std::vector<std::string>{"parent begins", "child begins"}));
  frames(1);
  EXPECT_EQ(runner().log.size(), 2u);
  frames(1);
  EXPECT_EQ(runner().log,
            (std::vector<std::string>{"parent begins", "child begins", "child ends", "parent goes on"}));
}

TEST_F(SequenceTest, SequencesNestedTwoDeepWaitAndResumeInOrder) {
  runner().start(runner().Grandparent());
  EXPECT_EQ(runner().log, (std::vector<std::string>{"grandparent begins", "parent begins", "child begins"}));
  frames(2);
  // The child's end in the second frame carries through both parents and the instant sequence
  // within that same frame.
  EXPECT_EQ(runner().log,
            (std::vector<std::string>{"grandparent begins", "parent begins", "child begins", "child ends",
                                      "parent goes on", "instant", "grandparent goes on"}));
  frames(1);
  EXPECT_EQ(world().sequences().running(), 0u);
}

TEST_F(SequenceTest, StoppingASequenceByItsIdEndsOnlyThatOne) {
  int a = 0, b = 0;
  const SequenceId first = runner().start(runner().Ticker(&a));
  runner().start(runner().Ticker(&b));
  // Both tickers have the same owner and routine, so only the id tells them apart. The first keeps
  // its count of 1 from `start`, the second reaches 1 + 2 = 3.
  runner().stop(first);
  frames(2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
}

}  // namespace
}  // namespace brak::test
