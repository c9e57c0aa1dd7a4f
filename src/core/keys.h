// Every key of the saved state, spelled once, and the helpers that compose the keys built from
// parts (a car's name or index, a level's name, a quest's tag), so that no game code writes a key
// literal or concatenates one by hand.
#pragma once

#include <string>
#include <string_view>

#include "core/types.h"

namespace brak::keys {

// Sections: fixed keys by topic, then the parts of composed keys, then the composition helpers.
// Composed keys are plain concatenation without separators; car indices are decimal without
// leading zeros; names and tags are inserted verbatim.

// --- Economy and car collection ---
inline constexpr std::string_view kCoins = "Coins";
inline constexpr std::string_view kCurrentCar = "Current Car";
inline constexpr std::string_view kAdsShownCount = "AdsShownCount";
inline constexpr std::string_view kHasMagnet = "Has Magnet";
inline constexpr std::string_view kHasShield = "Has Shield";

// --- Roulette ---
inline constexpr std::string_view kRollCount = "RollCount";
inline constexpr std::string_view kCommonCarRollCount = "CommonCarRollCount";
inline constexpr std::string_view kRareCarRollCount = "RareCarRollCount";
inline constexpr std::string_view kEpicCarRollCount = "EpicCarRollCount";
inline constexpr std::string_view kRouletteType = "Roulette Type";
inline constexpr std::string_view kRollCar = "Roll Car";
inline constexpr std::string_view kNew = "New";

// --- Runs and scores ---
inline constexpr std::string_view kRaceCount = "RaceCount";
inline constexpr std::string_view kHardness = "Hardness";

// --- Quests ---
inline constexpr std::string_view kCurrentQuest = "Current Quest";
inline constexpr std::string_view kFirstQuests = "FirstQuests";

// --- Gifts, temporary cars and prompts ---
inline constexpr std::string_view kGiftCount = "Gift Count";
inline constexpr std::string_view kFirstGiftTime = "First Gift Time";  // text: local time in 100-ns ticks
inline constexpr std::string_view kFirstLaunchCoinReward = "FirstLaunchCoinReward";
inline constexpr std::string_view kTemporaryGift = "TemporaryGift";
inline constexpr std::string_view kTemporaryGiftRaceCount = "TemporaryGiftRaceCount";
inline constexpr std::string_view kTempCar = "TempCar";
inline constexpr std::string_view kAllTempCarShown = "AllTempCarShown";
inline constexpr std::string_view kTempShield = "Temp Shield";
inline constexpr std::string_view kRaceCountOnStartShieldReward = "Race Count On Start Shield Reward";
inline constexpr std::string_view kTempMagnet = "Temp Magnet";
inline constexpr std::string_view kRaceCountOnStartMagnetReward = "Race Count On Start Magnet Reward";
inline constexpr std::string_view kRate = "Rate";

// --- First start and tutorials ---
inline constexpr std::string_view kGameStartedFirstTime = "GameStartedFirstTime";
inline constexpr std::string_view kShownFirstTutorial = "ShownFirstTutorial";
inline constexpr std::string_view kShown360Tutorial = "Shown360Tutorial";
inline constexpr std::string_view kShownWallTapTutorial = "ShownWallTapTutorial";
inline constexpr std::string_view kShownZombieTutorial = "ShownZombieTutorial";
inline constexpr std::string_view kTutorialWallTapCount = "TutorialWallTapCount";

// --- Settings and reminders ---
inline constexpr std::string_view kQuality = "Quality";
inline constexpr std::string_view kMute = "Mute";
inline constexpr std::string_view kLocale = "locale";
inline constexpr std::string_view kShowFps = "ShowFPS";      // 1: the levels show the frame rate
inline constexpr std::string_view kLastEnter = "LastEnter";  // text: local time in 100-ns ticks
// The volumes in percent, 0 to 100; absent: 100. The mute switch silences both whatever they are.
inline constexpr std::string_view kMusicVolume = "MusicVolume";
inline constexpr std::string_view kEffectsVolume = "EffectsVolume";
inline constexpr std::string_view kFullscreen = "Fullscreen";  // 1: a window opens full screen
// The 3D scene's share of the window's pixels each way, percent (50 to 100); absent or 0: chosen
// by the renderer and the quality (QualitySettings::sceneScale).
inline constexpr std::string_view kRenderScale = "RenderScale";

// --- Key bindings (text: a keyboard key's name, such as "J" or "F5"; absent: the default) ---
inline constexpr std::string_view kKeySteerLeft = "Key Steer Left";
inline constexpr std::string_view kKeySteerRight = "Key Steer Right";
inline constexpr std::string_view kKeyBack = "Key Back";
inline constexpr std::string_view kKeyPause = "Key Pause";
inline constexpr std::string_view kKeyAutopilot = "Key Autopilot";
inline constexpr std::string_view kKeyFullscreen = "Key Fullscreen";
// --- Accessibility (1: on; each one off until turned on) ---
inline constexpr std::string_view kColourBlindPalette = "ColourBlindPalette";  // pickups, wall taps, rarities
inline constexpr std::string_view kReducedMotion = "ReducedMotion";            // no flashing, softer confetti
inline constexpr std::string_view kLargeText = "LargeText";                    // every label larger
inline constexpr std::string_view kSlowGameSpeed = "SlowGameSpeed";            // runs at a learner's pace
inline constexpr std::string_view kSteeringAssist = "SteeringAssist";  // the car straightens when not steered

// --- Parts of composed keys ---
inline constexpr std::string_view kCarUnlockPrefix = "Car Unlock";
inline constexpr std::string_view kShownTempCarPrefix =
    "ShownTempCar ";  // the trailing blank belongs to the key
inline constexpr std::string_view kBestScorePrefix = "Best Score";
inline constexpr std::string_view kCarPrefix = "Car";
inline constexpr std::string_view kHasQuestSuffix = "Has Quest";
inline constexpr std::string_view kSetQuestSuffix = "Set Quest";
inline constexpr std::string_view kQuestPart = "Quest";
inline constexpr std::string_view kCurrentSuffix = "Current";
inline constexpr std::string_view kQuestBeatenPrefix = "Quest Beaten";

// True for the keys that hold text (the dates, the locale and the key bindings); every other key
// holds a whole number.
bool holdsText(std::string_view key);

// --- Composed keys ---
// "Car Unlock" + car name: 1 = the player owns the car.
std::string carUnlock(std::string_view carName);
// Room for a key made from a name, so that one can be looked up in a frame without allocating.
struct KeyBuffer {
  char bytes[128];
};
// The same key written into `buffer`; a name too long for it gives an empty key.
std::string_view carUnlock(std::string_view carName, KeyBuffer& buffer);
// "ShownTempCar " + car name: 1 = the car has been lent once.
std::string shownTempCar(std::string_view carName);
// "Best Score" + level name. A level's scene is named after it, so both forms give the same key.
std::string bestScore(Levels level);
std::string bestScore(std::string_view levelSceneName);
// "Car" + index + "Has Quest": 1 = the car holds a quest whose reward is not yet collected.
std::string carHasQuest(int carIndex);
// "Car" + index + "Set Quest": index of the car's quest in the quest list.
std::string carSetQuest(int carIndex);
// "Car" + index + "Quest" + tag + "Current": the car's progress on that quest.
std::string carQuestCurrent(int carIndex, std::string_view questTag);
// "Quest Beaten" + tag: 1 = the quest's reward was collected; never assigned again.
std::string questBeaten(std::string_view questTag);

}  // namespace brak::keys
