// The quest selection shared by every screen: list-order picks, the random ones after five,
// beaten quests, cars with too few quests, and the task sentence.
#include <gtest/gtest.h>

#include <vector>

#include "core/keys.h"
#include "core/quests.h"
#include "engine/memory_store.h"
#include "platform/random.h"

namespace brak::test {
namespace {

// Quest i is "Q<i>"; `cars[i]` lists the cars it can be given to (3 cars in all).
std::vector<QuestInfo> questsFor(const std::vector<std::vector<int>>& cars) {
  std::vector<QuestInfo> out;
  for (std::size_t i = 0; i < cars.size(); ++i) {
    QuestInfo q;
    q.tag = "Q" + std::to_string(i);
    q.targetAmount = 3;
    q.carRefers.assign(3, false);
    for (int c : cars[i]) q.carRefers[static_cast<std::size_t>(c)] = true;
    out.push_back(q);
  }
  return out;
}

struct QuestBookTest : ::testing::Test {
  MemoryStore store;
  Random random{11};
  int firstQuests = 0;
  std::vector<QuestInfo> quests =
      questsFor({{0, 1, 2}, {0, 1}, {0, 1, 2}, {1, 2}, {0, 2}, {0, 1, 2}, {0, 1, 2}});
  QuestBook book() { return QuestBook{quests, store, random, firstQuests}; }
  int setQuest(int car) { return store.getInt(keys::carSetQuest(car)); }
};

TEST_F(QuestBookTest, FirstFivePicksGoInListOrderThroughEachCarsQuestsAndTheSixthIsRandom) {
  // Car 0 can take 0, 1, 2, 4, 5, 6; car 1 can take 0, 1, 2, 3, 5, 6.
  const std::vector<std::pair<int, int>> picks = {{0, 0}, {1, 1}, {0, 2}, {1, 3}, {0, 5}};
  for (const auto& [car, expected] : picks) {
    store.setInt(keys::carHasQuest(car), 0);
    book().RandomizeQuest(car);
    EXPECT_EQ(setQuest(car), expected) << "pick " << firstQuests;
    EXPECT_EQ(store.getInt(keys::kCurrentQuest), expected);
    EXPECT_EQ(store.getInt(keys::carHasQuest(car)), 1);
    EXPECT_EQ(store.getInt(keys::carQuestCurrent(car, quests[static_cast<std::size_t>(expected)].tag)), 0);
  }
  EXPECT_EQ(store.getInt(keys::kFirstQuests), 5);

  // The sixth: one uniform draw over car 2's available quests (0, 2, 3, 4, 5, 6).
  const std::vector<int> available = {0, 2, 3, 4, 5, 6};
  Random twin{11};
  const int expected = available[static_cast<std::size_t>(twin.range(0, 6))];
  book().RandomizeQuest(2);
  EXPECT_EQ(setQuest(2), expected);
  EXPECT_EQ(store.getInt(keys::kFirstQuests), 5);
}

TEST_F(QuestBookTest, ACarWithTooFewQuestsForTheListOrderTakesItsLastOneAndTheCountGoesOn) {
  quests = questsFor({{0, 1}, {1}, {0, 1}});
  firstQuests = 3;  // car 0 has only quests 0 and 2
  book().RandomizeQuest(0);
  EXPECT_EQ(setQuest(0), 2);
  EXPECT_EQ(firstQuests, 4);
  EXPECT_EQ(store.getInt(keys::kFirstQuests), 4);
}

TEST_F(QuestBookTest, BeatenQuestsAreOfferedToNoCarButAHolderKeepsItsQuest) {
  store.setInt(keys::questBeaten("Q0"), 1);
  store.setInt(keys::carHasQuest(1), 1);
  store.setInt(keys::carSetQuest(1), 0);  // car 1 held Q0 when another car collected it
  book().SelectQuest(0);
  EXPECT_EQ(setQuest(0), 1);  // Q0 is skipped
  book().SelectQuest(1);
  EXPECT_EQ(store.getInt(keys::kCurrentQuest), 0);
  EXPECT_EQ(setQuest(1), 0);
}

TEST_F(QuestBookTest, WithEveryQuestBeatenTheCarGetsNoneAndKeepsItsKeys) {
  for (const QuestInfo& q : quests) store.setInt(keys::questBeaten(q.tag), 1);
  store.setInt(keys::carSetQuest(2), 4);
  book().SelectQuest(2);
  EXPECT_EQ(store.getInt(keys::kCurrentQuest), -1);
  EXPECT_EQ(setQuest(2), 4);
  EXPECT_FALSE(store.hasKey(keys::carHasQuest(2)));
  EXPECT_EQ(firstQuests, 0);
  EXPECT_EQ(activeQuest(quests, store, 2), nullptr);
}

TEST(QuestSentence, PlaceholdersBecomeTheTargetAndUnderscoresBlanks) {
  EXPECT_EQ(questSentence("Gain_AAA_scores", 3000), "Gain 3000 scores");
  EXPECT_EQ(questSentence("AAA x AAA", 7), "7 x 7");
  EXPECT_EQ(questSentence("Watch a video", 1), "Watch a video");
}

TEST(ActiveQuest, ASavedIndexOutsideTheListIsNoQuest) {
  MemoryStore store;
  const auto quests = questsFor({{0}});
  store.setInt(keys::carHasQuest(0), 1);
  store.setInt(keys::kCurrentQuest, 0);
  EXPECT_EQ(activeQuest(quests, store, 0), &quests[0]);
  for (int bad : {-1, 1, 99}) {
    store.setInt(keys::kCurrentQuest, bad);
    EXPECT_EQ(activeQuest(quests, store, 0), nullptr) << bad;
  }
}

}  // namespace
}  // namespace brak::test
