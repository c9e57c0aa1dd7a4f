// Every option the player sets, one row each: the Settings screen's sound, volumes, language,
// graphics quality, frame-rate read-out and full screen, the Accessibility screen's switches, and
// the render scale, which only the save holds.
// A row holds what the saved state, the screens and their controllers read: the saved key, the
// default, the kind of control and its range or choices, the title's localisation key and the
// widgets' names. Absent keys read as their defaults; only Mute and Quality are written on their
// first reading, so that a first launch writes none of the others.
//
// Sections: kinds / the row / the table / reading and writing / checking rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/keys.h"
#include "platform/localisation.h"

namespace brak {

class Store;

// ---- kinds ------------------------------------------------------------------------------------

enum class SettingKind : std::uint8_t {
  Toggle,    // 0 or 1; only a stored 1 is on, any other value reads as off
  Slider,    // a whole number from `low` to `high`; a stored one outside reads as the nearer end
  Choice,    // the index of one of `choices`, read as stored (the screen says when none fits)
  Language,  // a language code (kLanguages), read and written by the localisation service
};

// The screen that shows the option; Unlisted: none does, the saved key alone sets it (a row that
// needs no title or widgets).
enum class SettingPage : std::uint8_t { Settings, Accessibility, Unlisted };

// Every option, in the order of kSettingRows: the name by which code reads one.
enum class Setting : std::uint8_t {
  Mute,
  MusicVolume,
  EffectsVolume,
  Language,
  Quality,
  ShowFps,
  Fullscreen,
  ColourBlindPalette,
  ReducedMotion,
  LargeText,
  SlowGameSpeed,
  SteeringAssist,
  RenderScale,
};

inline constexpr int kFullVolume = 100;  // percent, the default and the top of both volumes

// ---- the row ----------------------------------------------------------------------------------

struct SettingRow {
  Setting id;
  std::string_view key;  // the saved key (core/keys.h)
  SettingKind kind;
  SettingPage page;
  int defaultValue;  // what an absent key reads as
  int low = 0;       // the values a stored one may take: a toggle 0 to 1, a choice 0 to its last
  int high = 1;
  // A choice's captions (localisation keys), by value.
  std::span<const std::string_view> choices{};
  // An absent key is written with the default when first read.
  bool writesDefault = false;
  // A run played with it on is not one to rank beside the others.
  bool changesPlay = false;
  // The screen's widgets: the title's localisation key and name, the control's name (a button
  // named after its operation, a slider after its field; a choice's buttons add their index), and
  // the name of the caption that shows the state (a switch's "on" / "off", a slider's read-out;
  // empty for a switch that shows its state by its picture).
  std::string_view titleKey = {};
  std::string_view titleName = {};
  std::string_view widget = {};
  std::string_view stateName = {};
};

// ---- the table --------------------------------------------------------------------------------

inline constexpr std::array<std::string_view, 3> kQualityChoices = {"qualityLow", "qualityMedium",
                                                                    "qualityHigh"};

inline constexpr std::array<SettingRow, 13> kSettingRows = {{
    // The settings screen, top to bottom.
    {.id = Setting::Mute,
     .key = keys::kMute,
     .kind = SettingKind::Toggle,
     .page = SettingPage::Settings,
     .defaultValue = 0,
     .writesDefault = true,
     .titleKey = "sound",
     .titleName = "SoundTitle",
     .widget = "Mute"},
    {.id = Setting::MusicVolume,
     .key = keys::kMusicVolume,
     .kind = SettingKind::Slider,
     .page = SettingPage::Settings,
     .defaultValue = kFullVolume,
     .high = kFullVolume,
     .titleKey = "musicVolume",
     .titleName = "MusicVolumeTitle",
     .widget = "musicSlider",
     .stateName = "musicVolumeText"},
    {.id = Setting::EffectsVolume,
     .key = keys::kEffectsVolume,
     .kind = SettingKind::Slider,
     .page = SettingPage::Settings,
     .defaultValue = kFullVolume,
     .high = kFullVolume,
     .titleKey = "effectsVolume",
     .titleName = "EffectsVolumeTitle",
     .widget = "effectsSlider",
     .stateName = "effectsVolumeText"},
    {.id = Setting::Language,
     .key = keys::kLocale,
     .kind = SettingKind::Language,
     .page = SettingPage::Settings,
     .defaultValue = language::kEnglish,  // when the system's language is none of ours
     .titleKey = "language",
     .titleName = "LanguageTitle",
     .widget = "LanguageBox",
     .stateName = "languageText"},
    {.id = Setting::Quality,
     .key = keys::kQuality,
     .kind = SettingKind::Choice,
     .page = SettingPage::Settings,
     .defaultValue = 2,
     .high = static_cast<int>(kQualityChoices.size()) - 1,
     .choices = kQualityChoices,
     .writesDefault = true,
     .titleKey = "quality",
     .titleName = "QualityTitle",
     .widget = "SetQualitySettings"},
    {.id = Setting::ShowFps,
     .key = keys::kShowFps,
     .kind = SettingKind::Toggle,
     .page = SettingPage::Settings,
     .defaultValue = 0,
     .titleKey = "showFps",
     .titleName = "FpsTitle",
     .widget = "ShowFps",
     .stateName = "fpsStateText"},
    {.id = Setting::Fullscreen,
     .key = keys::kFullscreen,
     .kind = SettingKind::Toggle,
     .page = SettingPage::Settings,
     .defaultValue = 0,
     .titleKey = "actionFullscreen",
     .titleName = "FullscreenTitle",
     .widget = "Fullscreen",
     .stateName = "fullscreenStateText"},
    // The accessibility screen, top to bottom; each off until the player turns it on.
    {.id = Setting::ColourBlindPalette,
     .key = keys::kColourBlindPalette,
     .kind = SettingKind::Toggle,
     .page = SettingPage::Accessibility,
     .defaultValue = 0,
     .titleKey = "colourBlindPalette",
     .titleName = "ColourBlindPaletteTitle",
     .widget = "ColourBlindPalette",
     .stateName = "ColourBlindPaletteState"},
    {.id = Setting::ReducedMotion,
     .key = keys::kReducedMotion,
     .kind = SettingKind::Toggle,
     .page = SettingPage::Accessibility,
     .defaultValue = 0,
     .titleKey = "reducedMotion",
     .titleName = "ReducedMotionTitle",
     .widget = "ReducedMotion",
     .stateName = "ReducedMotionState"},
    {.id = Setting::LargeText,
     .key = keys::kLargeText,
     .kind = SettingKind::Toggle,
     .page = SettingPage::Accessibility,
     .defaultValue = 0,
     .titleKey = "largeText",
     .titleName = "LargeTextTitle",
     .widget = "LargeText",
     .stateName = "LargeTextState"},
    {.id = Setting::SlowGameSpeed,
     .key = keys::kSlowGameSpeed,
     .kind = SettingKind::Toggle,
     .page = SettingPage::Accessibility,
     .defaultValue = 0,
     .changesPlay = true,  // the learner's slower pace
     .titleKey = "slowGameSpeed",
     .titleName = "SlowGameSpeedTitle",
     .widget = "SlowGameSpeed",
     .stateName = "SlowGameSpeedState"},
    {.id = Setting::SteeringAssist,
     .key = keys::kSteeringAssist,
     .kind = SettingKind::Toggle,
     .page = SettingPage::Accessibility,
     .defaultValue = 0,
     .changesPlay = true,
     .titleKey = "steeringAssist",
     .titleName = "SteeringAssistTitle",
     .widget = "SteeringAssist",
     .stateName = "SteeringAssistState"},
    // On no screen. Percent of the window's pixels each way that the 3D scene is drawn at, scaled
    // up under the interface; 0 (automatic): the renderer and the quality choose.
    {.id = Setting::RenderScale,
     .key = keys::kRenderScale,
     .kind = SettingKind::Slider,
     .page = SettingPage::Unlisted,
     .defaultValue = 0,
     .high = 100},
}};

constexpr const SettingRow& settingRow(Setting s) { return kSettingRows[static_cast<std::size_t>(s)]; }

// The rows of one screen, in table order.
constexpr std::size_t settingCount(SettingPage page) {
  std::size_t n = 0;
  for (const SettingRow& r : kSettingRows) n += r.page == page ? 1 : 0;
  return n;
}
template <SettingPage kPage>
constexpr std::array<Setting, settingCount(kPage)> settingsOn() {
  std::array<Setting, settingCount(kPage)> out{};
  std::size_t n = 0;
  for (const SettingRow& r : kSettingRows)
    if (r.page == kPage) out[n++] = r.id;
  return out;
}

// The table is indexed by Setting: each row stands at its own id's place.
constexpr bool rowsInIdOrder() {
  for (std::size_t i = 0; i < kSettingRows.size(); ++i)
    if (static_cast<std::size_t>(kSettingRows[i].id) != i) return false;
  return true;
}
static_assert(rowsInIdOrder(), "kSettingRows must list the settings in the order of enum Setting");

// ---- reading and writing ----------------------------------------------------------------------

// Whether the key holds a value at all.
bool settingStored(Store& store, Setting s);
// The value: absent reads as the default (stored first where the row writes its default); a
// slider's stored value outside its range reads as the nearer end, with one log line naming the
// key; a toggle reads 1 for a stored 1 and 0 for anything else. A language is the localisation
// service's to read.
int loadSetting(Store& store, Setting s);
// A toggle's state, as loadSetting reads it, without writing anything.
bool settingOn(Store& store, Setting s);
// Turns a toggle over and stores it; returns the new state.
bool toggleSetting(Store& store, Setting s);
void storeSetting(Store& store, Setting s, int value);

// The gain (0 to 1) that a volume in percent gives its outputs.
inline float volumeGain(int percent) {
  return static_cast<float>(percent < 0 ? 0 : percent > kFullVolume ? kFullVolume : percent) / kFullVolume;
}

// ---- checking rows ----------------------------------------------------------------------------

// What each row lacks for its kind, one line per fault naming the row by its key (or index):
// a key; on a screen's rows a title, a widget name and a slider's read-out; a default inside its
// range, a range that is not empty, a toggle's 0 to 1, a choice's choices matching its range, a
// language among ours; and keys or widget names that two rows share. Empty for a sound table.
std::vector<std::string> settingRowFaults(std::span<const SettingRow> rows);

}  // namespace brak
