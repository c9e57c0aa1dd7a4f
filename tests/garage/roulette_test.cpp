// The roulette: the draw's odds, the candidate lists, the gift spin, the price, the strip, and the
// chance board against many headless draws.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "garage/garage_fixture.h"
#include "garage/roulette_controller.h"
#include "platform/store.h"

namespace brak::test {
namespace {

class RouletteTest : public GarageTest {
 protected:
  void SetUp() override {
    GarageTest::SetUp();
    store.setInt(keys::kGameStartedFirstTime, 0);
    store.setInt(keys::kCoins, 100000);
  }
  RouletteController& roulette() {
    RouletteController* r = RouletteController::instance.get();
    EXPECT_NE(r, nullptr);
    return *r;
  }
  // Spins `n` times without leaving the scene, counting the won groups (common, rare, epic).
  std::array<int, 3> spins(int n) {
    std::array<int, 3> counts{};
    for (int i = 0; i < n; ++i) {
      roulette().correctCar = false;
      roulette().CreateSpin();
      ++counts[static_cast<std::size_t>(roulette().carType - 1)];
    }
    return counts;
  }
  void openAfterSpins(int rollCount) {
    store.setInt(keys::kRollCount, rollCount);
    open("Roulette");
    frames(1);
  }
};

TEST_F(RouletteTest, WithCommonNum70About71Of101SpinsGiveACommonCar) {
  // Past the repeat threshold owned cars stay candidates, so both lists keep their cars.
  openAfterSpins(1000);
  ASSERT_EQ(roulette().commonNum, 70);
  ASSERT_FALSE(roulette().commonPossibleCount.empty());
  ASSERT_FALSE(roulette().rarePossibleCount.empty());
  const int n = 20000;
  const auto counts = spins(n);
  // p = 71/101; three standard deviations of the count are about 194.
  EXPECT_NEAR(counts[0], n * 71.0 / 101.0, 194);
  EXPECT_EQ(counts[2], 0) << "ordinary spins never award an epic car";
}

TEST_F(RouletteTest, TheChanceBoardMatchesTenThousandDraws) {
  struct Case {
    const char* what;
    int ownedUpTo;  // cars 1 .. ownedUpTo - 1 owned
    int rollCount;
    int giftSpin;
  };
  const int n = 10000;
  for (const Case c : {Case{"both groups", 1, 1000, 0}, Case{"no common left", cat().endCommon, 0, 0},
                       Case{"gift spin", 1, 0, 1}}) {
    // Each case starts from its own collection: the spins of the case before unlocked cars.
    for (int i = 1; i < cat().size(); ++i)
      store.setInt(keys::carUnlock(cat().cars[static_cast<std::size_t>(i)].carName), 0);
    for (int i = 1; i < c.ownedUpTo; ++i) own(i);
    store.setInt(keys::kGameStartedFirstTime, c.giftSpin);
    openAfterSpins(c.rollCount);
    const RouletteOdds odds = roulette().Odds();
    ASSERT_GT(odds.cars[0] + odds.cars[1] + odds.cars[2], 0) << c.what;
    // The board shows the same figures.
    for (std::size_t g = 0; g < 3; ++g)
      EXPECT_EQ(widget<Label>(("carsLeftText" + std::to_string(g)).c_str()).text,
                std::to_string(odds.cars[g]))
          << c.what;
    std::array<int, 3> counts{};
    for (int i = 0; i < n; ++i) {
      store.setInt(keys::kGameStartedFirstTime, c.giftSpin);
      roulette().correctCar = false;
      roulette().CreateSpin();
      ASSERT_GE(roulette().carType, 1) << c.what;
      ++counts[static_cast<std::size_t>(roulette().carType - 1)];
    }
    for (std::size_t g = 0; g < 3; ++g) {
      const double shown = odds.percent[g] / 100.0;
      // Three standard deviations of a share of 10,000 draws are at most 1.5 percent.
      EXPECT_NEAR(counts[g] / static_cast<double>(n), shown, 0.015) << c.what << " group " << g;
    }
  }
}

TEST_F(RouletteTest, TheChanceBoardShowsWhatTheDrawDoesInEveryCollection) {
  // Saved states a player passes through. In each the board must show, per group, the share of
  // spins the draw gives it and the cars of the group the player still lacks among the
  // roulette's (every epic car; every common and rare car but the starting car and the video
  // cars, by the catalogue's video flags).
  struct Case {
    const char* what;
    bool giftSpin;
    int rollCount;
    std::vector<int> owned;
  };
  const int firstEpic = cat().endRare, firstRare = cat().endCommon;
  const Case cases[] = {
      {"a new player's gift spin", true, 0, {}},
      {"after the gift epic", false, 1, {firstEpic}},
      {"some of each group owned", false, 4, {1, 2, firstRare, firstEpic + 1}},
      {"past the repeat threshold", false, 1000, {1, 2, 3, firstRare}},
  };
  const int n = 4000;
  for (const Case& c : cases) {
    for (int i = 1; i < cat().size(); ++i)
      store.setInt(keys::carUnlock(cat().cars[static_cast<std::size_t>(i)].carName), 0);
    for (int car : c.owned) own(car);
    store.setInt(keys::kGameStartedFirstTime, c.giftSpin ? 1 : 0);
    openAfterSpins(c.rollCount);

    std::array<int, 3> lacking{};
    for (int i = 1; i < cat().size(); ++i) {
      const int g = i < firstRare ? 0 : i < firstEpic ? 1 : 2;
      const bool video = cat().adsPurchaseCarNumbers[static_cast<std::size_t>(i)];
      if (!owned(i) && (g == 2 || !video)) ++lacking[static_cast<std::size_t>(g)];
    }
    std::array<std::string, 3> chance, carsLeft;
    for (std::size_t g = 0; g < 3; ++g) {
      chance[g] = widget<Label>(("chanceText" + std::to_string(g)).c_str()).text;
      carsLeft[g] = widget<Label>(("carsLeftText" + std::to_string(g)).c_str()).text;
      EXPECT_EQ(carsLeft[g], std::to_string(lacking[g])) << c.what << ", group " << g;
    }

    // Many spins from this very state: each spin's unlock is taken back before the next.
    std::array<int, 3> counts{};
    for (int i = 0; i < n; ++i) {
      store.setInt(keys::kGameStartedFirstTime, c.giftSpin ? 1 : 0);
      store.setInt(keys::kRollCount, c.rollCount);
      roulette().rollCount = c.rollCount;
      roulette().correctCar = false;
      roulette().CreateSpin();
      ASSERT_GE(roulette().carType, 1) << c.what;
      ++counts[static_cast<std::size_t>(roulette().carType - 1)];
      const int car = roulette().rollCarNum;
      if (store.getInt(keys::kNew) == 1)
        store.setInt(keys::carUnlock(cat().cars[static_cast<std::size_t>(car)].carName), 0);
    }
    for (std::size_t g = 0; g < 3; ++g) {
      const double share = counts[g] * 100.0 / n;
      // Three standard deviations of a share of 4,000 draws are at most 2.4 points.
      EXPECT_NEAR(std::stod(chance[g]), share, 2.4) << c.what << ", group " << g << ": board " << chance[g];
      if (counts[g] == 0) EXPECT_EQ(chance[g], "0.0%") << c.what << ", group " << g;
    }
  }
}

TEST_F(RouletteTest, TheCandidateListsLeaveOutTheStartingCarTheVideoCarsAndEpicCars) {
  openAfterSpins(0);
  const RouletteController& r = roulette();
  std::vector<std::int32_t> common, rare;
  for (int i = 1; i < cat().endCommon - cat().adsCarCount()[0]; ++i) common.push_back(i);
  for (int i = cat().endCommon; i < cat().endRare - cat().adsCarCount()[1]; ++i) rare.push_back(i);
  EXPECT_EQ(r.commonPossibleCount, common);
  EXPECT_EQ(r.rarePossibleCount, rare);
  // The repeat threshold lets every drawable car be won once first.
  EXPECT_EQ(r.repeatCarNumber, static_cast<int>(common.size() + rare.size()) + 1);
}

TEST_F(RouletteTest, WithNoLockedCommonCarLeftEverySpinGivesALockedRareCar) {
  for (int i = 1; i < cat().endCommon; ++i) own(i);
  openAfterSpins(3);
  for (int i = 0; i < 50; ++i) {
    roulette().CreateSpin();
    const int car = roulette().rollCarNum;
    EXPECT_EQ(roulette().carType, 2);
    EXPECT_GE(car, cat().endCommon);
    EXPECT_LT(car, cat().endRare - 1);
    EXPECT_EQ(store.getInt(keys::kNew), 1) << "a rare car the player lacked";
    store.setInt(keys::carUnlock(cat().cars[static_cast<std::size_t>(car)].carName), 0);
  }
}

TEST_F(RouletteTest, PastTheRepeatThresholdAnOwnedCarCanCome) {
  for (int i = 1; i < cat().size(); ++i) own(i);
  openAfterSpins(0);
  const int threshold = roulette().repeatCarNumber;
  EXPECT_TRUE(roulette().commonPossibleCount.empty() && roulette().rarePossibleCount.empty());
  EXPECT_FALSE(shown("spinButton"));
  EXPECT_TRUE(shown("allUnlockedText"));
  roulette().CreateSpin();
  EXPECT_EQ(store.getInt(keys::kCoins), 100000) << "a spin with nothing to win takes no coins";
  EXPECT_FALSE(store.hasKey(keys::kRollCar));

  openAfterSpins(threshold + 1);
  ASSERT_TRUE(shown("spinButton"));
  roulette().CreateSpin();
  EXPECT_EQ(store.getInt(keys::kNew), 0);
  EXPECT_EQ(store.getInt(keys::kRollCount), threshold + 2);
}

TEST_F(RouletteTest, TheGiftSpinLandsOnTheEpicLabelAndUnlocksAnEpicCarVideoCarsIncluded) {
  // With every other epic car owned only the video epic cars are left.
  for (int i = cat().endRare; i < cat().size(); ++i)
    if (!cat().adsPurchaseCarNumbers[static_cast<std::size_t>(i)]) own(i);
  store.setInt(keys::kGameStartedFirstTime, 1);
  store.setInt(keys::kCoins, 150);
  openAfterSpins(0);
  EXPECT_EQ(roulette().Odds().cars[2], 2);
  widget<Button>("spinButton").click();
  const int car = store.getInt(keys::kRollCar);
  EXPECT_TRUE(cat().adsPurchaseCarNumbers[static_cast<std::size_t>(car)]) << car;
  EXPECT_GE(car, cat().endRare);
  EXPECT_TRUE(owned(car));
  EXPECT_EQ(store.getInt(keys::kRouletteType), 3);
  EXPECT_EQ(store.getInt(keys::kNew), 1);
  EXPECT_EQ(store.getInt(keys::kGameStartedFirstTime), 0);
  EXPECT_EQ(store.getInt(keys::kCoins), 50);
  EXPECT_FLOAT_EQ(roulette().targetPanelPosition, RouletteController::kEpicTarget);
  // The strip runs up and stops on the epic label, then the reveal loads.
  for (int i = 0; i < 2000 && world().sceneName() == "Roulette"; ++i) frames(1);
  EXPECT_EQ(world().sceneName(), "RouletteNewCar");
}

TEST_F(RouletteTest, NinetyNineCoinsCannotSpin) {
  store.setInt(keys::kCoins, 99);
  openAfterSpins(0);
  widget<Button>("spinButton").click();
  EXPECT_EQ(store.getInt(keys::kCoins), 99);
  EXPECT_FALSE(store.hasKey(keys::kRollCar));
  EXPECT_FALSE(roulette().isSpin);
}

TEST_F(RouletteTest, ReopeningShowsTheLabelOfTheLastWin) {
  for (auto [type, height] : {std::pair{1, 378.0f}, {2, 189.0f}, {3, 567.0f}}) {
    store.setInt(keys::kRouletteType, type);
    open("Roulette");
    EXPECT_FLOAT_EQ(roulette().panel->anchoredPosition.y, height) << type;
  }
}

TEST_F(RouletteTest, TheWonGroupsLabelStopsUnderTheCentreMark) {
  for (int type : {1, 2}) {
    openAfterSpins(1000);
    while (true) {
      roulette().CreateSpin();
      if (roulette().carType == type) break;
    }
    const char* key = type == 1 ? "common" : "rare";
    std::string centred;
    for (int i = 0; i < 2000 && world().sceneName() == "Roulette"; ++i) {
      // The label nearest the centre mark when the reveal is asked for.
      float best = 1e9f;
      for (Label* l : roulette().carTypes) {
        const float d = std::abs(l->screenRect().center().y - roulette().center->screenRect().center().y);
        if (d < best) {
          best = d;
          centred = l->localizeKey;
        }
      }
      frames(1);
    }
    EXPECT_EQ(world().sceneName(), "RouletteNewCar");
    EXPECT_EQ(centred, key);
  }
}

TEST_F(RouletteTest, TheGroupRuleFallsBackToWhatIsLeft) {
  EXPECT_EQ(rouletteGroupFor(0, 70, 100, true, true), 1);
  EXPECT_EQ(rouletteGroupFor(70, 70, 100, true, true), 1);
  EXPECT_EQ(rouletteGroupFor(71, 70, 100, true, true), 2);
  EXPECT_EQ(rouletteGroupFor(100, 70, 100, true, true), 2);
  EXPECT_EQ(rouletteGroupFor(10, 70, 100, false, true), 2);
  EXPECT_EQ(rouletteGroupFor(90, 70, 100, true, false), 1);
  EXPECT_EQ(rouletteGroupFor(50, 70, 100, false, false), 0);
}

}  // namespace
}  // namespace brak::test
