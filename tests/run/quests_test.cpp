// The car's quest in a run: the start screen's block, counting, the finish panel's prize and its
// reward, with the quests of data/quests.json.
#include <gtest/gtest.h>

#include <string>

#include "core/keys.h"
#include "platform/store.h"
#include "run/game_manager.h"
#include "run_fixture.h"

namespace brak::test {
namespace {

// These tests check how a quest's count moves between the running level and the store. A quest is
// planted in the store with give, then run loads a level, starts it, lets the test count or score,
// and crashes so that the finish panel settles the result. One-run quests must lose an unfinished
// count, while sum quests carry theirs into the next run. Tests that call run more than once keep
// the same store on purpose, since the saved progress is what links the runs.
class QuestRunTest : public RunTest {
 protected:
  // Car 0 holds quest `tag` of the list with `progress` saved.
  int give(const std::string& tag, int progress) {
    // The quest is found by its tag, and its position in the list is what gets saved. This must
    // happen before the level is loaded, and after any replacement of the store, which would wipe
    // it. The return value is the quest's coin reward; an unknown tag fails the test and gives 0.
    const auto& quests = gameData().quests;
    for (std::size_t i = 0; i < quests.size(); ++i) {
      if (quests[i].tag != tag) continue;
      store.setInt(keys::kCurrentCar, 0);
      store.setInt(keys::carHasQuest(0), 1);
      store.setInt(keys::carSetQuest(0), static_cast<int>(i));
      store.setInt(keys::kCurrentQuest, static_cast<int>(i));
      store.setInt(keys::carQuestCurrent(0, tag), progress);
      return quests[i].reward;
    }
    ADD_FAILURE() << "no quest " << tag;
    return 0;
  }
  // This reads the saved count, which can differ from the live currentQuestScore until the game
  // saves it.
  int progress(const std::string& tag) { return store.getInt(keys::carQuestCurrent(0, tag)); }

  // Starts a run, lets `before` count in it, crashes and waits for the finish panel.
  template <class F>
  GameManager& run(F before, const char* level = "City") {
    // The callback runs after the start and before the crash, so whatever it counts belongs to
    // this run. The returned manager is valid only until the next level load.
    GameManager& gm = load(level);
    click("startButton");
    before(gm);
    gm.CarCrashFx({0, 0.5f, 0});
    seconds(3.2f);
    EXPECT_TRUE(shown("finishPanel"));
    return gm;
  }
  GameManager& run() {
    return run([](GameManager&) {});
  }
};

TEST_F(QuestRunTest, OneRunQuestFallingShortStartsAgainFromNothing) {
  give("Turn360x3Run", 0);
  GameManager& gm = run([](GameManager& g) {
    EXPECT_EQ(g.questStartScoreText->text, "0/3");
    EXPECT_TRUE(g.questPanel->activeSelf());
    g.IncreaseQuest(QuestInfo::Type::Turn360);
    g.IncreaseQuest(QuestInfo::Type::Turn360);
    // The count must stay at 2 after this call, because only events of the quest's own type are
    // counted.
    g.IncreaseQuest(QuestInfo::Type::Ball);  // not this quest's type
  });
  EXPECT_EQ(gm.currentQuestScore, 2);
  EXPECT_TRUE(shown("questFinishPanel"));
  EXPECT_EQ(gm.finishQuestScoreText->text, "2/3");
  EXPECT_FALSE(shown("completeQuestRewardButton"));
  frames(2);
  EXPECT_EQ(gm.finishQuestType->text, "Make 3 360 turns");

  // Loading the level again shows whether the 2 of 3 was dropped: both the label and the live
  // count are back at 0.
  GameManager& next = load("City");
  EXPECT_EQ(next.questStartScoreText->text, "0/3");
  EXPECT_EQ(next.currentQuestScore, 0);
  EXPECT_EQ(next.localizeCurrentQuestType->text, "360 turns");
  EXPECT_EQ(next.questDurationText->text, "In one run");
}

TEST_F(QuestRunTest, OneRunQuestReachedButNotCollectedKeepsItsRewardRunAfterRun) {
  give("Turn360x3Run", 0);
  run([](GameManager& g) {
    // Five turns are reported for a target of three, and the last two must change nothing.
    for (int i = 0; i < 5; ++i) g.IncreaseQuest(QuestInfo::Type::Turn360);
    EXPECT_EQ(g.currentQuestScore, 3);  // counting stops at the target
  });
  EXPECT_TRUE(shown("completeQuestRewardButton"));
  EXPECT_EQ(progress("Turn360x3Run"), 3);
  // Neither further run counts a turn. The quest enters each one as beaten at 3/3 and must leave
  // it with the same saved 3 and the reward still on offer.
  for (int again = 0; again < 2; ++again) {
    SCOPED_TRACE(again);
    GameManager& gm = run([](GameManager& g) {
      EXPECT_EQ(g.questStartScoreText->text, "3/3");
      EXPECT_TRUE(g.isBeaten);
    });
    EXPECT_TRUE(shown("completeQuestRewardButton"));
    EXPECT_FALSE(shown("finishQuestScoreText"));
    EXPECT_EQ(gm.questRewardCoinsText->text, "+60");
    EXPECT_EQ(progress("Turn360x3Run"), 3);
  }
}

TEST_F(QuestRunTest, ScoreQuestsCountOneRunsScoreOrTheSumOfRuns) {
  struct Case {
    const char* tag;
    int scores[2];
    bool reached;
    int saved;
  };
  // For the one-run quest 300 and 300 fail although they add up to 600, and 520 passes on its own
  // and is saved uncapped. For the sum quest 1800 + 1300 = 3100 passes 3000.
  for (const Case& c : {Case{"Score500Run", {300, 300}, false, 0}, Case{"Score500Run", {300, 520}, true, 520},
                        Case{"Score3000Sum", {1800, 1300}, true, 3100}}) {
    SCOPED_TRACE(c.tag);
    world_.reset();
    store = MemoryStore();
    give(c.tag, 0);
    // Both runs share the store of their case, so the second one starts from what the first one
    // saved.
    for (int score : c.scores) {
      GameManager& gm = run([score](GameManager& g) { g.score = score; });
      (void)gm;
    }
    EXPECT_EQ(shown("completeQuestRewardButton"), c.reached);
    // The saved value is compared only for a reached quest.
    if (c.reached) {
      EXPECT_EQ(progress(c.tag), c.saved);
    }
  }
}

TEST_F(QuestRunTest, WithoutAnActiveQuestATurn360RaisesNoExhaust) {
  for (bool withQuest : {false, true}) {
    SCOPED_TRACE(withQuest);
    world_.reset();
    store = MemoryStore();
    if (withQuest) give("Turn360x3Run", 0);
    GameManager& gm = load("City");
    int flames = 0;
    [[maybe_unused]] auto sub = gm.OnActivateExhaust.subscribe([&] { ++flames; });
    // The turn is reported without starting the run. The same call must raise one exhaust event
    // with a quest and none without.
    gm.IncreaseQuest(QuestInfo::Type::Turn360);
    EXPECT_EQ(flames, withQuest ? 1 : 0);
    EXPECT_EQ(shown("questPanel"), withQuest);
  }
}

TEST_F(QuestRunTest, RewardAddsExactlyItsCoinsEvenWhenTheSceneIsLeftDuringTheCountUp) {
  for (bool leave : {true, false}) {
    SCOPED_TRACE(leave);
    world_.reset();
    store = MemoryStore();
    store.setInt(keys::kCoins, 137);
    // The saved count is already at the target of three, so the run needs no counting to earn the
    // reward.
    const int reward = give("Ball3Run", 3);
    GameManager& gm = run();
    ASSERT_TRUE(shown("completeQuestRewardButton"));
    click("completeQuestRewardButton");
    EXPECT_FALSE(shown("questFinishPanel"));
    EXPECT_EQ(store.getInt(keys::carHasQuest(0)), 0);
    EXPECT_EQ(store.getInt(keys::questBeaten("Ball3Run")), 1);
    // The whole reward is in the store right after the press, before the count-up has run. That is
    // why leaving the scene in the middle can neither lose coins nor add them twice.
    EXPECT_EQ(store.getInt(keys::kCoins), 137 + reward);
    if (leave) {
      ASSERT_TRUE(world().loadSceneNow("MainMenu"));
      frames(5);
    } else {
      seconds(2.5f);  // 51 steps of 0.02 real seconds, each at least two frames long
      // Staying lets the count-up finish, and only then do the live coins and the label have to
      // agree with the store.
      EXPECT_EQ(gm.coins, 137 + reward);
      EXPECT_EQ(gm.coinText->text, std::to_string(137 + reward));
    }
    EXPECT_EQ(store.getInt(keys::kCoins), 137 + reward);
  }
}

TEST_F(QuestRunTest, AVideoQuestSavesEachVideoAtOnce) {
  give("WatchAds3", 1);
  GameManager& gm = load("City");
  ASSERT_TRUE(shown("shield4AdButton"));
  click("shield4AdButton");
  EXPECT_EQ(gm.currentQuestScore, 2);
  // No run is started or finished here, so the 2 can only have been saved by the video itself.
  EXPECT_EQ(progress("WatchAds3"), 2);
  EXPECT_EQ(gm.finishQuestScoreText->text, "2/3");
}

TEST_F(QuestRunTest, GainScoresSentenceComesFromItsEditorKey) {
  give("Score3000Sum", 0);
  GameManager& gm = run();
  // The sentence is read two frames after the panel has opened, as in the first test.
  frames(2);
  EXPECT_EQ(gm.finishQuestType->text, "Gain 3000 points");
}

}  // namespace
}  // namespace brak::test
