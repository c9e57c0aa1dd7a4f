// The order of the moments, templates, destruction, scene loads and persistent singletons.
#include <functional>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/singleton.h"
#include "world_fixture.h"

namespace brak::test {
namespace {

using ::testing::ElementsAre;

// Loads small scenes whose behaviours write their moments into one shared journal, steps the
// world, and compares the order of the entries. Scenes are registered by name with a builder
// function, then loaded at once, at the end of a frame or in the background. The journal keeps
// growing until it is cleared, so the tests clear it between steps to see one step alone.
// Templates, persistent singletons, errors inside a moment and lookup by name are checked on the
// same world.
TEST_F(WorldTest, SceneObjectsAreAllCreatedThenEnabledThenStartedBeforeTheirFirstFrame) {
  scenes.add("S", [](World& w) {
    w.create("a").add<Recorder>("a");
    auto& hidden = w.create("h");
    hidden.add<Recorder>("h");
    hidden.setActive(false);
    w.create("b").add<Recorder>("b");
  });
  ASSERT_TRUE(world().loadSceneNow("S"));
  // Creation finishes for the whole scene before anything is enabled, so an enable may count on
  // the other objects being created. The hidden h is created too but not enabled.
  EXPECT_THAT(journal(), ElementsAre("a.create", "h.create", "b.create", "a.enable", "b.enable"));

  journal().clear();
  world().frame(Time::fixedDeltaTime);  // exactly one physics step
  // One moment runs over all the behaviours before the next one begins, and both starts come ahead
  // of the physics step.
  EXPECT_THAT(journal(), ElementsAre("a.start", "b.start", "a.physics", "b.physics", "a.frame", "b.frame",
                                     "a.after", "b.after"));

  // A hidden object starts when it is first shown, before its first frame.
  journal().clear();
  world().find("a")->setActive(false);
  EXPECT_THAT(journal(), ElementsAre("a.disable"));
  journal().clear();
  GameObject* h = nullptr;
  // Lookup by name passes over hidden objects, so h has to be found by walking them all.
  world().forEachObject([&](GameObject& o) {
    if (o.name() == "h") h = &o;
  });
  h->setActive(true);
  world().frame(0.001f);  // no physics step
  // h was made before b, so it comes first in every moment.
  EXPECT_THAT(journal(), ElementsAre("h.enable", "h.start", "h.frame", "b.frame", "h.after", "b.after"));
}

TEST_F(WorldTest, ObjectsMadeDuringAFrameAreCreatedAtOnceAndStartNextFrame) {
  struct Spawner : BehaviourOf<Spawner> {
    bool done = false;
    void OnFrame() override {
      if (done) return;
      // Without the flag a new object would be made in the second frame too and add its own
      // entries.
      done = true;
      world().create("late").add<Recorder>("late");
    }
  };
  scenes.add("S", [](World& w) { w.create("s").add<Spawner>(); });
  world().loadSceneNow("S");
  world().frame(0.001f);
  // The new object is created and enabled inside the running OnFrame, but gets neither frame nor
  // after in the frame that made it.
  EXPECT_THAT(journal(), ElementsAre("late.create", "late.enable"));
  journal().clear();
  world().frame(0.001f);
  EXPECT_THAT(journal(), ElementsAre("late.start", "late.frame", "late.after"));
}

TEST_F(WorldTest, DisablingABehaviourSkipsItsMomentsAndCallsDisableOnce) {
  scenes.add("S", [](World& w) { w.create("a").add<Recorder>("a"); });
  world().loadSceneNow("S");
  frames(1, 0.001f);
  auto* r = world().find("a")->get<Recorder>();
  journal().clear();
  r->setEnabled(false);
  // The second call changes nothing and must not bring a second disable.
  r->setEnabled(false);
  frames(2, 0.001f);
  r->setEnabled(true);
  EXPECT_THAT(journal(), ElementsAre("a.disable", "a.enable"));
}

// Behaviours that leave some every-frame moments empty: the loop stops calling those, and must
// go on calling the moments each one does have, in slot order, frame after frame, also for one
// shown again after being hidden.
class FrameOnly : public BehaviourOf<FrameOnly> {
 public:
  // The entry is built from the object's own name, so the order in the journal can be read per
  // object.
  void OnFrame() override { journal().push_back(gameObject().name() + ".frame"); }
};
class AfterOnly : public BehaviourOf<AfterOnly> {
 public:
  void OnAfterFrame() override { journal().push_back(gameObject().name() + ".after"); }
};
class PhysicsOnly : public BehaviourOf<PhysicsOnly> {
 public:
  void OnPhysicsStep() override { journal().push_back(gameObject().name() + ".physics"); }
};

TEST_F(WorldTest, MomentsABehaviourLeavesEmptyAreSkippedAndTheOthersStillCalled) {
  scenes.add("S", [](World& w) {
    w.create("a").add<FrameOnly>();
    w.create("b").add<AfterOnly>();
    w.create("c").add<PhysicsOnly>();
    w.create("d").add<Recorder>("d");
  });
  world().loadSceneNow("S");
  // These frames give the loop the chance to drop the empty moments. The two frames after the
  // clear then show what is left.
  frames(3, 0.02f);
  journal().clear();
  frames(2, 0.02f);
  const std::vector<std::string> frame = {"c.physics", "d.physics", "a.frame",
                                          "d.frame",   "b.after",   "d.after"};
  // Two frames must give the same six entries twice over, one physics step in each.
  std::vector<std::string> twice = frame;
  twice.insert(twice.end(), frame.begin(), frame.end());
  EXPECT_EQ(journal(), twice);

  world().find("a")->setActive(false);
  // A whole frame passes with a hidden, so the loop has run without it before it is shown again.
  // It must then return to its old place ahead of d, not to the end.
  frames(1, 0.02f);
  journal().clear();
  GameObject* a = nullptr;
  world().forEachObject([&](GameObject& o) {
    if (o.name() == "a") a = &o;
  });
  ASSERT_NE(a, nullptr);
  a->setActive(true);
  frames(1, 0.02f);
  EXPECT_EQ(journal(), frame);
}

TEST_F(WorldTest, DestroyedObjectsLeaveAtOnceAndAreRemovedAtTheEndOfTheFrame) {
  scenes.add("S", [](World& w) {
    auto& p = w.create("parent");
    p.add<Recorder>("p");
    w.create("child", &p).add<Recorder>("c");
  });
  world().loadSceneNow("S");
  frames(1, 0.001f);
  GameObject* parent = world().find("parent");
  // A Ref turns empty when its object is removed, while the plain pointer would be left dangling.
  // After the last frame the test therefore asks the Refs and no longer touches parent.
  Ref<GameObject> ref(parent);
  Ref<GameObject> childRef(parent->child("child"));
  journal().clear();
  parent->destroy();
  // Destroying the parent disables the whole subtree at once, parent first. The destroy moments
  // wait for the end of the frame, so code still running in this frame can reach the objects.
  EXPECT_THAT(journal(), ElementsAre("p.disable", "c.disable"));
  EXPECT_FALSE(parent->activeInHierarchy());
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  EXPECT_EQ(world().find("parent"), nullptr);
  journal().clear();
  frames(1, 0.001f);
  EXPECT_THAT(journal(), ElementsAre("p.destroy", "c.destroy"));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(world().rootCount(), 0u);
  EXPECT_EQ(world().behaviourCount(), 0u);
}

// A template part that points at another part of the same template.
class WheelHolder : public BehaviourOf<WheelHolder> {
 public:
  GameObject* wheel = nullptr;
  GameObject* outside = nullptr;
  int created = 0;
  void OnCreate() override { ++created; }
  // A copied behaviour starts with the template's pointers. The map swaps a pointer to a template
  // part for the matching part of the copy and leaves others as they are. A pointer not passed to
  // the map here would go on pointing into the template.
  void OnRemap(const RefMap& m) override {
    m(wheel);
    m(outside);
  }
};

TEST_F(WorldTest, TemplateCopiesAreWholeIndependentAndRepointedAtTheirOwnParts) {
  Template& t = templates.add("car");
  t.root().setTag("Player");
  GameObject& wheel = t.root().createChild("Wheel");
  wheel.transform().setLocalPosition({1, 0, 2});
  wheel.add<Recorder>("w");
  GameObject marker("marker");
  auto& h = t.root().add<WheelHolder>();
  h.wheel = &wheel;
  h.outside = &marker;
  scenes.add("S", [](World&) {});
  world().loadSceneNow("S");

  GameObject& a = world().instantiate(t, {10, 0, 0}, Quat::euler(0, 90, 0));
  GameObject& b = world().instantiate(t, {-10, 0, 0}, Quat::identity());
  // Create and enable come from within instantiate, as no frame has run yet. Two copies give two
  // pairs, and the template's own recorder adds nothing.
  EXPECT_EQ(of("w"), (std::vector<std::string>{"w.create", "w.enable", "w.create", "w.enable"}));
  EXPECT_EQ(a.tag(), "Player");
  ASSERT_NE(a.child("Wheel"), nullptr);
  EXPECT_EQ(a.get<WheelHolder>()->wheel, a.child("Wheel"));
  EXPECT_EQ(b.get<WheelHolder>()->wheel, b.child("Wheel"));
  EXPECT_EQ(a.get<WheelHolder>()->outside, &marker) << "references out of the template stay";
  EXPECT_EQ(a.get<WheelHolder>()->created, 1);
  EXPECT_EQ(h.created, 0) << "the template itself takes part in nothing";
  // (1, 0, 2) turned 90 degrees about +y: +z goes to +x, +x to -z.
  const Vec3 p = a.child("Wheel")->transform().position();
  // The turned offset (2, 0, -1) added to the copy's position (10, 0, 0) gives (12, 0, -1).
  EXPECT_NEAR(p.x, 12, 1e-5);
  EXPECT_NEAR(p.z, -1, 1e-5);
  // Renaming a part in one copy must reach neither the other copy nor the template.
  a.child("Wheel")->setName("Renamed");
  EXPECT_NE(b.child("Wheel"), nullptr);
  EXPECT_NE(wheel.name(), "Renamed");
}

TEST_F(WorldTest, ADirectLoadReplacesTheSceneAtTheEndOfTheFrameAndABackgroundLoadLater) {
  scenes.add("A", [](World& w) { w.create("inA").add<Recorder>("a"); });
  scenes.add("B", [](World& w) { w.create("inB").add<Recorder>("b"); });
  world().setTracing(true);
  world().loadSceneNow("A");
  // The request is only noted here: A stays current until the frame below ends.
  world().loadScene("B");
  EXPECT_EQ(world().sceneName(), "A");
  frames(1, 0.001f);
  EXPECT_EQ(world().sceneName(), "B");
  EXPECT_EQ(world().find("inA"), nullptr);
  EXPECT_NE(world().find("inB"), nullptr);

  const SceneLoad& load = world().loadSceneInBackground("A");
  // Runs one frame fewer than the load takes, so the single frame after the loop is the one that
  // finishes it. The load record is held by reference and is read anew after each frame.
  for (int i = 1; i < EngineWorld::kBackgroundLoadFrames; ++i) {
    frames(1, 0.001f);
    EXPECT_EQ(world().sceneName(), "B") << "the old scene keeps running";
    EXPECT_FALSE(load.isDone);
    EXPECT_GT(load.progress, 0);
  }
  frames(1, 0.001f);
  EXPECT_TRUE(load.isDone);
  EXPECT_EQ(world().sceneName(), "A");
  const auto events = world().takeEvents();
  // One entry per finished load, in order, whichever way the scene was loaded.
  EXPECT_EQ(events, (std::vector<std::string>{"scene:A", "scene:B", "scene:A"}));

  // An unknown name is refused and the current scene stays loaded.
  EXPECT_FALSE(world().loadSceneNow("Nowhere"));
  EXPECT_EQ(world().sceneName(), "A");
}

class Service : public BehaviourOf<Service> {
 public:
  // The static members belong to the class, not to a world, so they keep their values from one
  // world to the next.
  static inline Ref<Service> instance;
  int serial = 0;
  static inline int made = 0;
  void OnCreate() override {
    // The number is taken before the claim, so copies that lose the claim are counted as well.
    serial = ++made;
    claimPersistentInstance(instance, this);
  }
};

TEST_F(WorldTest, APersistentSingletonKeepsTheFirstCopyAcrossLoads) {
  // Values left by an earlier run in the same process would upset the counts below.
  Service::made = 0;
  Service::instance.reset();
  scenes.add("A", [](World& w) {
    w.create("Service").add<Service>();
    w.create("Service").add<Service>();  // a second copy in the same scene
    w.create("scenery");
  });
  scenes.add("B", [](World& w) {
    w.create("Service").add<Service>();
    w.create("scenery");
  });
  world().loadSceneNow("A");
  frames(1, 0.001f);
  world().loadSceneNow("B");
  frames(1, 0.001f);
  world().loadSceneNow("A");
  frames(1, 0.001f);

  int services = 0, scenery = 0;
  world().forEachObject([&](GameObject& o) {
    services += o.name() == "Service";
    scenery += o.name() == "scenery";
  });
  // The scenery is the control: it does not persist, so just the copy from the last load is there,
  // while the service has outlived two scene changes.
  EXPECT_EQ(services, 1);
  EXPECT_EQ(scenery, 1);
  ASSERT_TRUE(Service::instance);
  EXPECT_EQ(Service::instance->serial, 1);
  // Scene A makes two, B one and A two more, five in all. The survivor still has serial 1, so the
  // later copies gave way to it and did not replace it.
  EXPECT_EQ(Service::made, 5);
  world_.reset();
  EXPECT_FALSE(Service::instance) << "the instance reads as empty once its object is gone";
}

TEST_F(WorldTest, AnErrorInAMomentIsLoggedAndTheFrameGoesOn) {
  struct Thrower : BehaviourOf<Thrower> {
    void OnFrame() override { throw std::runtime_error("boom"); }
  };
  std::vector<std::string> logged;
  auto previous = setLogSink([&](std::string_view t) { logged.emplace_back(t); });
  scenes.add("S", [](World& w) {
    // The thrower is made first, so its error comes before a's turn in the same moment. That a
    // still reaches its last moment shows that the error ended neither the loop nor the frame.
    w.create("t").add<Thrower>();
    w.create("a").add<Recorder>("a");
  });
  world().loadSceneNow("S");
  frames(1, 0.001f);
  setLogSink(std::move(previous));
  // One frame with one throw gives one log line, made of the moment's name and the error's text.
  EXPECT_EQ(logged, (std::vector<std::string>{"OnFrame: boom"}));
  EXPECT_EQ(of("a").back(), "a.after");
}

// A name asked for again gets the first shown object of that name as things stand now, whatever
// was answered before: each change that could alter the answer is made between two asks.
TEST_F(WorldTest, FindByNameAnswersAnewAfterEveryChangeThatCouldAlterTheAnswer) {
  scenes.add("S", [](World& w) {
    GameObject& panel = w.create("panel");
    panel.createChild("button");
    w.create("other");
  });
  ASSERT_TRUE(world().loadSceneNow("S"));
  GameObject* panel = world().find("panel");
  GameObject* first = world().find("button");
  ASSERT_TRUE(panel && first);

  struct Step {
    const char* what;
    const char* name;  // asked for before and after the change
    std::function<void()> change;
    std::function<GameObject*()> expected;
  };
  // The steps capture these by reference and fill them in when they run. That is also why the
  // expected object is a function, asked after the change: when the table is built, both are still
  // null.
  GameObject* second = nullptr;
  GameObject* made = nullptr;
  // The steps run in order on one scene. Moving the first button under the second puts it behind
  // its new parent, so the second becomes the answer. Destroying the second takes the first with
  // it, as its child, and nothing of that name is left. The last step checks that a failed lookup
  // is not kept either, once an object of that name is made.
  const std::vector<Step> steps = {
      {"hidden", "button", [&] { panel->setActive(false); }, [] { return nullptr; }},
      {"shown again", "button", [&] { panel->setActive(true); }, [&] { return first; }},
      {"renamed away", "button", [&] { first->setName("plain"); }, [] { return nullptr; }},
      {"renamed back", "button", [&] { first->setName("button"); }, [&] { return first; }},
      // Roots come after the panel, so the first stays first.
      {"another made", "button", [&] { second = &world().create("button"); }, [&] { return first; }},
      {"the first moved under the last root", "button",
       [&] { first->transform().setParent(&second->transform()); }, [&] { return second; }},
      {"the one in front destroyed", "button", [&] { second->destroy(); }, [] { return nullptr; }},
      {"a missing name made", "missing", [&] { made = &world().create("missing"); }, [&] { return made; }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    world().find(step.name);  // the answer before the change is the one kept
    step.change();
    // No frame runs between the change and this lookup, so the new answer has to hold at once,
    // after a destroy as well.
    EXPECT_EQ(world().find(step.name), step.expected());
  }
}

}  // namespace
}  // namespace brak::test
