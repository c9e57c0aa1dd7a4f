// The accessibility options as the game reads them: a colour-blind-safe palette, reduced motion,
// larger text, a slower game for learners and a steering assist that straightens the car when no
// side is steered. Their rows (saved keys, defaults, whether they change play) are the
// Accessibility screen's rows of the settings table (core/settings.h); all five are off until the
// player turns them on. This header adds what the options do: the factors, the text size, the
// safe colours.
#pragma once

#include "core/settings.h"
#include "platform/math.h"

namespace brak {

class Store;

// An accessibility option is a setting of the Accessibility screen.
using AccessOption = Setting;
inline constexpr auto kAccessOptions = settingsOn<SettingPage::Accessibility>();

// The saved key of each option.
constexpr std::string_view accessKey(AccessOption option) { return settingRow(option).key; }
// Whether the option changes how a run plays, not only how it looks: a run played with it is not
// one to rank beside the others (the learner's slower pace and the steering assist).
constexpr bool accessChangesPlay(AccessOption option) { return settingRow(option).changesPlay; }
// Only 1 turns an option on: a damaged value reads as off.
inline bool accessOn(Store& store, AccessOption option) { return settingOn(store, option); }
// Turns the option over and stores it; returns the new state.
inline bool toggleAccess(Store& store, AccessOption option) { return toggleSetting(store, option); }

// The factor on the time scale of a run at the learner's pace.
inline constexpr float kLearnerSpeedFactor = 0.75f;
// With the steering assist, how fast the car's heading returns to straight ahead while neither
// side is steered: degrees per scaled second (a full lock of about 22.6 degrees in half a second).
inline constexpr float kAssistReturnDegreesPerSecond = 45.0f;
// The factor on every label's font size with larger text. Boxes keep their size: a text too wide
// for its box shrinks back toward the box's own size, as every language's text does.
inline constexpr float kLargeTextScale = 1.25f;
// Sets every label's text scale (Label::textScale) from the larger-text option.
void applyTextSize(Store& store);

// The colour-blind-safe colours (the Okabe-Ito set), told apart by people with any of the common
// colour-vision deficiencies.
namespace safe_colour {
inline constexpr Color kOrange{0.9f, 0.624f, 0, 1};
inline constexpr Color kSkyBlue{0.337f, 0.706f, 0.914f, 1};
inline constexpr Color kBluishGreen{0, 0.62f, 0.451f, 1};
inline constexpr Color kYellow{0.941f, 0.894f, 0.259f, 1};
inline constexpr Color kBlue{0, 0.447f, 0.698f, 1};
inline constexpr Color kVermillion{0.835f, 0.369f, 0, 1};
inline constexpr Color kReddishPurple{0.8f, 0.475f, 0.655f, 1};
inline constexpr Color kGrey{0.6f, 0.6f, 0.6f, 1};
}  // namespace safe_colour

}  // namespace brak
