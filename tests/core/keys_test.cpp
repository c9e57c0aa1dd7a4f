// The saved-state keys: fixed spellings and the composition of keys made of parts.
#include "core/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace brak {
namespace {

// Pins the exact text of the saved-state keys, so that a changed spelling fails here instead of
// making saved progress unreachable under its old name. Functions that build a key from parts are
// compared with whole literals, the two ways of naming a level are compared with each other, and
// the constants are compared with their spellings. Nothing is stored: the tests compare text and
// share no state.
struct KeyCase {
  std::string composed;
  std::string expected;
};

TEST(Keys, ComposedKeysConcatenateWithoutSeparators) {
  // A part goes in unchanged, and numbers are plain decimal: carQuestCurrent(3, "Score500Run") is
  // "Car3Quest", then the tag, then "Current". The blank in "ShownTempCar Kestrel" comes from the
  // prefix constant, which ends in a space, not from a separator.
  const KeyCase cases[] = {
      {keys::carUnlock("Kestrel"), "Car UnlockKestrel"},
      {keys::carUnlock("Gravel Rat"), "Car UnlockGravel Rat"},
      {keys::shownTempCar("Kestrel"), "ShownTempCar Kestrel"},
      {keys::bestScore(Levels::City), "Best ScoreCity"},
      {keys::bestScore(Levels::Formula1), "Best ScoreFormula1"},
      {keys::bestScore(Levels::SkyRocks), "Best ScoreSkyRocks"},
      {keys::bestScore("RusWinter"), "Best ScoreRusWinter"},
      {keys::carHasQuest(0), "Car0Has Quest"},
      {keys::carHasQuest(10), "Car10Has Quest"},
      {keys::carSetQuest(7), "Car7Set Quest"},
      {keys::carSetQuest(30), "Car30Set Quest"},
      {keys::carQuestCurrent(3, "Score500Run"), "Car3QuestScore500RunCurrent"},
      {keys::carQuestCurrent(21, "Ball5Sum"), "Car21QuestBall5SumCurrent"},
      {keys::questBeaten("WatchOneAd"), "Quest BeatenWatchOneAd"},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(c.composed, c.expected);
}

// Walks the level numbers from 0 to kLevelCount - 1, so a newly added level is covered without
// editing the test.
TEST(Keys, LevelEnumAndSceneNameGiveTheSameBestScoreKey) {
  for (int l = 0; l < kLevelCount; ++l) {
    const Levels level = static_cast<Levels>(l);
    EXPECT_EQ(keys::bestScore(level), keys::bestScore(levelName(level))) << l;
    // Comparing the two overloads alone would miss a change made to both; this ties the result to
    // the literal prefix and the name table.
    EXPECT_EQ(keys::bestScore(level), "Best Score" + std::string(kLevelNames[static_cast<std::size_t>(l)]));
  }
}

TEST(Keys, FixedKeysAreSpelledExactly) {
  // The views compare characters, not addresses, and the literals they point to live for the whole
  // program.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {keys::kCoins, "Coins"},
      {keys::kCurrentCar, "Current Car"},
      {keys::kAdsShownCount, "AdsShownCount"},
      {keys::kHasMagnet, "Has Magnet"},
      {keys::kHasShield, "Has Shield"},
      {keys::kRollCount, "RollCount"},
      {keys::kCommonCarRollCount, "CommonCarRollCount"},
      {keys::kRareCarRollCount, "RareCarRollCount"},
      {keys::kEpicCarRollCount, "EpicCarRollCount"},
      {keys::kRouletteType, "Roulette Type"},
      {keys::kRollCar, "Roll Car"},
      {keys::kNew, "New"},
      {keys::kRaceCount, "RaceCount"},
      {keys::kHardness, "Hardness"},
      {keys::kCurrentQuest, "Current Quest"},
      {keys::kFirstQuests, "FirstQuests"},
      {keys::kGiftCount, "Gift Count"},
      {keys::kFirstGiftTime, "First Gift Time"},
      {keys::kFirstLaunchCoinReward, "FirstLaunchCoinReward"},
      {keys::kTemporaryGift, "TemporaryGift"},
      {keys::kTemporaryGiftRaceCount, "TemporaryGiftRaceCount"},
      {keys::kTempCar, "TempCar"},
      {keys::kAllTempCarShown, "AllTempCarShown"},
      {keys::kTempShield, "Temp Shield"},
      {keys::kRaceCountOnStartShieldReward, "Race Count On Start Shield Reward"},
      {keys::kTempMagnet, "Temp Magnet"},
      {keys::kRaceCountOnStartMagnetReward, "Race Count On Start Magnet Reward"},
      {keys::kRate, "Rate"},
      {keys::kGameStartedFirstTime, "GameStartedFirstTime"},
      {keys::kShownFirstTutorial, "ShownFirstTutorial"},
      {keys::kShown360Tutorial, "Shown360Tutorial"},
      {keys::kShownWallTapTutorial, "ShownWallTapTutorial"},
      {keys::kShownZombieTutorial, "ShownZombieTutorial"},
      {keys::kTutorialWallTapCount, "TutorialWallTapCount"},
      {keys::kQuality, "Quality"},
      {keys::kMute, "Mute"},
      {keys::kLocale, "locale"},
      {keys::kLastEnter, "LastEnter"},
      {keys::kShownTempCarPrefix, "ShownTempCar "},
  };
  for (const auto& [constant, spelled] : cases) EXPECT_EQ(constant, spelled);
}

}  // namespace
}  // namespace brak
