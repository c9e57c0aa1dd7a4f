// Gifts, lent cars and the finish panel's prizes in a real level scene: the prize table, the two
// free gifts and the countdown between them, the video prize, and the loans of epic cars.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/keys.h"
#include "platform/store.h"
#include "run/game_manager.h"
#include "run_fixture.h"

namespace brak::test {
namespace {

// A tick is 100 ns. Times in these tests are built from whole seconds, so 240 * kSecond is the
// four minutes that the countdown shows as 0:04:00.
constexpr Ticks kSecond = 10'000'000;

// Each test seeds the store and, where time matters, the clock before load("City"), because the
// level picks up its saved values while loading. Fields changed on the GameManager after that
// override what was loaded.
class GiftTest : public RunTest {
 protected:
  const Catalogue& cat() { return gameData().catalogue; }
  // Group bounds are half-open: entry 1 is the index of the first epic car and entry 2 is one past
  // the last, as the loop over epic cars below relies on.
  int firstEpic() { return cat().carGroupCount()[1]; }
  // Crashes the started run and waits for the end of the crash sequence.
  void crash(GameManager& gm) {
    gm.CarCrashFx({0, 0.5f, 0});
    seconds(3.2f);
  }
  // Returns the visible panels as a set, so one comparison catches both a missing prize and an
  // extra one. A panel that is not in this list goes unnoticed, so a new kind of prize has to be
  // added here.
  std::set<std::string> prizesShown() {
    std::set<std::string> out;
    for (const char* p : {"questFinishPanel", "adsPanel", "freeGiftPanel", "winNewCarPanel", "RateUsPanel"})
      if (shown(p)) out.insert(p);
    return out;
  }
};

TEST_F(GiftTest, ThePrizeTableFirstMatchWins) {
  struct Case {
    const char* name;
    int giftCount, coins, raceCount, shownWallTap;
    bool online;
    int rate;  // -1: absent
    std::set<std::string> prizes;
  };
  // Rows differ by little to pin the order of the rules. With 15 races, 100 coins give the car
  // panel, while 99 fall through to the rating panel. In the wall-tap row the gift wins although
  // 500 coins would also earn the car panel, and in the last row neither appears.
  const Case cases[] = {
      {"rich", 2, 100, 15, 0, true, -1, {"adsPanel", "winNewCarPanel"}},
      {"rate at 15", 2, 99, 15, 0, true, -1, {"adsPanel", "RateUsPanel"}},
      {"rate at 18", 2, 0, 18, 0, true, 9, {"adsPanel", "RateUsPanel"}},
      {"rate at 21", 2, 0, 21, 0, true, -1, {"adsPanel", "RateUsPanel"}},
      {"not at 16", 2, 0, 16, 0, true, -1, {"adsPanel"}},
      {"not before 15", 2, 0, 12, 0, true, -1, {"adsPanel"}},
      {"not offline", 2, 0, 15, 0, false, -1, {"adsPanel"}},
      {"not once rated", 2, 0, 15, 0, true, 1, {"adsPanel"}},
      {"gift after the wall-tap tutorial", 1, 500, 15, 1, true, -1, {"adsPanel", "freeGiftPanel"}},
      {"no gift before it", 0, 500, 15, 0, true, -1, {"adsPanel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous row's world goes before its store is replaced, so every row starts from empty
    // saved data and a new scene.
    world_.reset();
    store = MemoryStore();
    store.setInt(keys::kShownWallTapTutorial, c.shownWallTap);
    // Leaving the key unset tests a player with no saved rating at all, which is a different case
    // from a stored value.
    if (c.rate >= 0) store.setInt(keys::kRate, c.rate);
    GameManager& gm = load("City");
    // These are set after loading, since loading would overwrite them and also raises the race
    // count. The panel is then filled directly, without playing a run.
    gm.giftCount = c.giftCount;
    gm.coins = c.coins;
    gm.raceCount = c.raceCount;
    gm.internetConnected = c.online;
    gm.finishPanel->gameObject().setActive(true);
    gm.FinishPanelContent();
    EXPECT_EQ(prizesShown(), c.prizes);
  }
}

TEST_F(GiftTest, ANewPlayersSixthRunEndsWithTheOfferOfTheFirstEpicCar) {
  // Loading the level counts the new run, so the stored 5 becomes 6, the count at which the first
  // offer is due.
  store.setInt(keys::kRaceCount, 5);
  GameManager& gm = load("City");
  EXPECT_EQ(store.getInt(keys::kTemporaryGiftRaceCount), 6);
  click("startButton");
  crash(gm);
  EXPECT_EQ(store.getInt(keys::kTempCar), firstEpic());
  EXPECT_EQ(store.getInt(keys::kTemporaryGift), 1);
  EXPECT_EQ(store.getInt(keys::shownTempCar(cat().cars[static_cast<std::size_t>(firstEpic())].carName)), 1);
  EXPECT_TRUE(shown("tempGiftCarPanel"));
  EXPECT_TRUE(shown("tempGiftCarImage"));
  EXPECT_TRUE(gm.tempGiftCarSprites[static_cast<std::size_t>(firstEpic())]->activeInHierarchy());
  EXPECT_FALSE(shown("laterButton"));
  EXPECT_EQ(gm.tempGiftCarText->text, cat().displayNames[static_cast<std::size_t>(firstEpic())]);
  EXPECT_TRUE(prizesShown().empty());  // the finish panel's content waits
  for (Button* b : gm.finishButtons) EXPECT_FALSE(b->gameObject().activeSelf());

  click("okGiftCarButton");
  seconds(4);
  const auto& levels = cat().cars[static_cast<std::size_t>(firstEpic())].level;
  // Any level from the car's own list is accepted, so the test does not depend on which one is
  // picked.
  bool inList = false;
  for (Levels l : levels) inList = inList || world().sceneName() == levelName(l);
  EXPECT_TRUE(inList) << world().sceneName();
  // The level change brings a new manager, so it is read through instance; gm came from the
  // earlier load.
  EXPECT_EQ(GameManager::instance->currentCar, firstEpic());  // the lent car drives
}

TEST_F(GiftTest, TheOfferStartsTheCarOnlyWhileTheRaceCountIsTheOffersOwn) {
  store.setInt(keys::kRaceCount, 5);
  GameManager& gm = load("City");
  click("startButton");
  crash(gm);
  ASSERT_TRUE(shown("tempGiftCarPanel"));
  // The offer was saved for race count 6, so 7 no longer matches it and the button may only close
  // the panel.
  gm.raceCount = 7;
  click("okGiftCarButton");
  frames(30);
  EXPECT_FALSE(shown("tempGiftCarPanel"));
  EXPECT_EQ(world().sceneName(), "City");
  // No loan starts, and the finish panel is left usable rather than bare.
  for (Button* b : gm.finishButtons) EXPECT_TRUE(b->gameObject().activeSelf());
  EXPECT_TRUE(shown("finishScoreText"));
}

TEST_F(GiftTest, WithEveryEpicCarOwnedNoLoanIsEverOffered) {
  store.setInt(keys::kRaceCount, 5);
  for (int i = firstEpic(); i < cat().carGroupCount()[2]; ++i)
    store.setInt(keys::carUnlock(cat().cars[static_cast<std::size_t>(i)].carName), 1);
  GameManager& gm = load("City");
  click("startButton");
  crash(gm);
  // The value 3 records that no epic car is left to lend, whereas 1 marks a loan that was made.
  // With no offer in the way, the finish panel fills at once.
  EXPECT_EQ(store.getInt(keys::kTemporaryGift), 3);
  EXPECT_FALSE(shown("tempGiftCarPanel"));
  EXPECT_TRUE(shown("adsPanel"));
  for (Button* b : gm.finishButtons) EXPECT_TRUE(b->gameObject().activeSelf());
}

TEST_F(GiftTest, ALoanThatWasShownOnceGoesToAnotherLockedEpicCar) {
  store.setInt(keys::kRaceCount, 5);
  // Marking the first epic car as already lent rules it out, hence the strict lower bound below.
  // The exact car is left open, as long as it lies within the epic group.
  store.setInt(keys::shownTempCar(cat().cars[static_cast<std::size_t>(firstEpic())].carName), 1);
  GameManager& gm = load("City");
  click("startButton");
  crash(gm);
  const int lent = store.getInt(keys::kTempCar);
  EXPECT_GT(lent, firstEpic());
  EXPECT_LT(lent, cat().carGroupCount()[2]);
}

TEST_F(GiftTest, TheLoansEndPanelSchedulesTheNextLoanAndOpensTheGarage) {
  // Sets up a loan already under way: it began at race count 6, and loading turns the stored 8
  // into 9, so this run ends with the closing panel instead of a new offer.
  store.setInt(keys::kTemporaryGift, 1);
  store.setInt(keys::kTempCar, firstEpic());
  store.setInt(keys::kTemporaryGiftRaceCount, 6);
  store.setInt(keys::kRaceCount, 8);
  GameManager& gm = load("City");
  EXPECT_EQ(gm.currentCar, firstEpic());
  click("startButton");
  crash(gm);
  ASSERT_TRUE(shown("tempGiftCarPanel"));
  EXPECT_TRUE(shown("laterButton"));
  gm.internetConnected = true;
  click("okGiftCarButton");
  // The next loan is due six races after the current one: 9 + 6 = 15.
  EXPECT_EQ(store.getInt(keys::kTemporaryGiftRaceCount), 9 + 6);
  EXPECT_TRUE(shown("loadingPanel"));
  seconds(0.5f);
  EXPECT_EQ(world().sceneName(), "Cars");
}

TEST_F(GiftTest, TheCountdownRunsFromFourMinutesToTheButton) {
  const Ticks start = 1000 * kSecond;
  // Now and the first gift's time are equal, so no time has passed and the full wait remains.
  clock.set(start);
  store.setInt(keys::kGiftCount, 1);
  store.setString(keys::kFirstGiftTime, std::to_string(start));
  store.setInt(keys::kShownWallTapTutorial, 1);
  GameManager& gm = load("City");
  gm.finishPanel->gameObject().setActive(true);
  gm.FinishPanelContent();
  frames(1);
  EXPECT_TRUE(shown("freeGiftTimerText"));
  EXPECT_FALSE(shown("freeGiftButton"));
  EXPECT_EQ(gm.freeGiftTimerText->text, "0:04:00");
  // After 239 of the 240 seconds one is left. The text changes only when a frame runs, so every
  // clock change is followed by frames.
  clock.set(start + 239 * kSecond);
  frames(2);
  EXPECT_EQ(gm.freeGiftTimerText->text, "0:00:01");
  // Exactly 240 seconds is already enough: the button replaces the text, with no further wait at
  // zero.
  clock.set(start + 240 * kSecond);
  frames(2);
  EXPECT_FALSE(shown("freeGiftTimerText"));
  EXPECT_TRUE(shown("freeGiftButton"));
}

TEST_F(GiftTest, AClockSetBackOrAMissingGiftTimeMakeTheSecondGiftDueAtTheRightTime) {
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing);
    world_.reset();
    store = MemoryStore();
    clock.set(5000 * kSecond);
    store.setInt(keys::kGiftCount, 1);
    // Neither stored value gives a usable start. A gift time of 9000 s against a clock of 5000 s
    // would, by plain subtraction, mean a wait of 4240 s, yet the gift is expected to be due at
    // once.
    if (missing)
      store.setString(keys::kFirstGiftTime, "not a number");
    else
      store.setString(keys::kFirstGiftTime, std::to_string(9000 * kSecond));  // after "now"
    store.setInt(keys::kShownWallTapTutorial, 1);
    GameManager& gm = load("City");
    gm.finishPanel->gameObject().setActive(true);
    gm.FinishPanelContent();
    frames(2);
    if (missing) {
      // The first gift counts from now: the full four minutes to go.
      EXPECT_EQ(store.getString(keys::kFirstGiftTime), std::to_string(5000 * kSecond));
      EXPECT_EQ(gm.freeGiftTimerText->text, "0:04:00");
      EXPECT_TRUE(log.contains("\"First Gift Time\" is missing or unreadable"));
    } else {
      EXPECT_TRUE(shown("freeGiftButton"));
      EXPECT_FALSE(shown("freeGiftTimerText"));
    }
  }
}

TEST_F(GiftTest, TheFirstFreeGiftPaysOnceAndLeadsToTheRoulette) {
  clock.set(777 * kSecond);
  store.setInt(keys::kShownWallTapTutorial, 1);
  store.setInt(keys::kCoins, 30);
  GameManager& gm = load("City");
  gm.finishPanel->gameObject().setActive(true);
  gm.FinishPanelContent();
  ASSERT_TRUE(shown("freeGiftButton"));
  click("freeGiftButton");
  // The gift is worth 100 coins, so 30 must become 130, and this press must not make it 230.
  gm.freeGiftButton->click();  // a second press at once
  EXPECT_EQ(store.getInt(keys::kCoins), 130);
  EXPECT_EQ(store.getInt(keys::kGiftCount), 1);
  EXPECT_FALSE(shown("freeGiftPanel"));
  seconds(2.5f);
  // Checked again after the delay, so that a late second payment on the way to the roulette would
  // show up.
  EXPECT_EQ(store.getInt(keys::kCoins), 130);
  EXPECT_EQ(store.getInt(keys::kFirstLaunchCoinReward), 1);
  EXPECT_EQ(store.getString(keys::kFirstGiftTime), std::to_string(777 * kSecond));
  EXPECT_EQ(world().sceneName(), "Roulette");
}

TEST_F(GiftTest, AWatchedVideoPaysTwentyCoinsAndCountsTheVideo) {
  store.setInt(keys::kCoins, 5);
  store.setInt(keys::kAdsShownCount, 2);
  GameManager& gm = load("City");
  gm.finishPanel->gameObject().setActive(true);
  gm.FinishPanelContent();
  // Called directly in place of a finished video, so no advert has to play. Coins go from 5 to 25
  // and the video count from 2 to 3.
  gm.HandleShowResult();
  EXPECT_FALSE(shown("adsPanel"));
  EXPECT_EQ(store.getInt(keys::kCoins), 25);
  EXPECT_EQ(store.getInt(keys::kAdsShownCount), 3);
  EXPECT_TRUE(log.contains("Video completed - Offer a reward to the player"));
}

}  // namespace
}  // namespace brak::test
