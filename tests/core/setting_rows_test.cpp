// The settings table: every row holds what its kind needs (checked on the game's own table and on
// a table of bad rows), and the saved state reads each kind back as its screen and the game expect.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/settings.h"
#include "engine/memory_store.h"
#include "support/log_capture.h"

namespace brak {
namespace {

constexpr std::array<std::string_view, 2> kTwoChoices = {"low", "high"};

// A sound row of each kind, which each bad case spoils in one way.
constexpr SettingRow kToggle{.id = Setting::ShowFps,
                             .key = "Toggle",
                             .kind = SettingKind::Toggle,
                             .page = SettingPage::Settings,
                             .defaultValue = 0,
                             .titleKey = "toggleTitle",
                             .titleName = "ToggleTitle",
                             .widget = "Toggle",
                             .stateName = "ToggleState"};
// The default sits on the upper end of the range, so 101 is the smallest value that falls outside
// it in the bad cases below.
constexpr SettingRow kSlider{.id = Setting::MusicVolume,
                             .key = "Slider",
                             .kind = SettingKind::Slider,
                             .page = SettingPage::Settings,
                             .defaultValue = 100,
                             .high = 100,
                             .titleKey = "sliderTitle",
                             .titleName = "SliderTitle",
                             .widget = "slider",
                             .stateName = "sliderText"};
// Two choices are numbered 0 and 1, so high has to be 1. There is no stateName, which a choice may
// leave out and a slider may not.
constexpr SettingRow kChoice{.id = Setting::Quality,
                             .key = "Choice",
                             .kind = SettingKind::Choice,
                             .page = SettingPage::Settings,
                             .defaultValue = 1,
                             .high = 1,
                             .choices = kTwoChoices,
                             .titleKey = "choiceTitle",
                             .titleName = "ChoiceTitle",
                             .widget = "Choose"};
// The default is checked against the known languages and not against a low and high, so the row
// gives no range of its own.
constexpr SettingRow kLanguage{.id = Setting::Language,
                               .key = "Language",
                               .kind = SettingKind::Language,
                               .page = SettingPage::Settings,
                               .defaultValue = language::kEnglish,
                               .titleKey = "languageTitle",
                               .titleName = "LanguageTitle",
                               .widget = "LanguageBox",
                               .stateName = "languageText"};

TEST(SettingRows, TheGamesTableHoldsWhatEachKindNeeds) {
  EXPECT_EQ(settingRowFaults(kSettingRows), std::vector<std::string>{});
  // The four sample rows have to pass together first. Only then can a fault in the next test be
  // put down to the one change made to a row.
  EXPECT_EQ(settingRowFaults(std::array{kToggle, kSlider, kChoice, kLanguage}), std::vector<std::string>{});
}

TEST(SettingRows, ARowLackingWhatItsKindNeedsIsNamedWithItsFault) {
  // The row is taken by value, so each case alters its own copy and the constants stay sound for
  // the cases that follow.
  auto with = [](SettingRow r, auto change) {
    change(r);
    return r;
  };
  constexpr std::array<std::string_view, 0> kNone{};
  // Still two entries, so the range of 0 to 1 fits and the empty caption is the only thing wrong.
  const std::array<std::string_view, 2> kBlankChoice = {"low", ""};
  struct Case {
    const char* what;
    std::vector<SettingRow> rows;
    std::vector<std::string> faults;
  };
  // Faults are compared as whole lists, so a change must bring out its own fault and no other. A
  // row is named by its key, or by its position, as in row 0, when the key is empty. When two rows
  // clash, only the later one is reported: Slider is named for the shared widget and Toggle is
  // not.
  const Case cases[] = {
      {"no key", {with(kToggle, [](SettingRow& r) { r.key = ""; })}, {"row 0: no saved key"}},
      {"no title", {with(kSlider, [](SettingRow& r) { r.titleKey = ""; })}, {"Slider: no title"}},
      {"no widget", {with(kChoice, [](SettingRow& r) { r.widget = ""; })}, {"Choice: no widget name"}},
      {"a default above the range",
       {with(kSlider, [](SettingRow& r) { r.defaultValue = 101; })},
       {"Slider: a default outside its range"}},
      {"a default below the range",
       {with(kSlider, [](SettingRow& r) { r.defaultValue = -1; })},
       {"Slider: a default outside its range"}},
      {"an empty range",
       {with(kSlider, [](SettingRow& r) { r.low = r.high = r.defaultValue = 50; })},
       {"Slider: an empty range"}},
      {"a slider without its read-out",
       {with(kSlider, [](SettingRow& r) { r.stateName = ""; })},
       {"Slider: a slider without its read-out"}},
      {"a toggle of three values",
       {with(kToggle, [](SettingRow& r) { r.high = 2; })},
       {"Toggle: a toggle's range is 0 to 1"}},
      {"a choice with no choices",
       {with(kChoice, [&](SettingRow& r) { r.choices = kNone; })},
       {"Choice: a choice with no choices"}},
      {"a choice whose range outgrows its choices",
       {with(kChoice, [](SettingRow& r) { r.high = 2; })},
       {"Choice: a choice's range is not its choices"}},
      {"a choice without its caption",
       {with(kChoice, [&](SettingRow& r) { r.choices = kBlankChoice; })},
       {"Choice: a choice without its caption"}},
      {"a language default that is no language",
       {with(kLanguage, [](SettingRow& r) { r.defaultValue = 11; })},
       {"Language: a default that is no language of ours"}},
      // A row on no screen needs no title or widgets; its kind's range is still checked.
      {"an unlisted slider with no widgets",
       {with(kSlider,
             [](SettingRow& r) {
               // Taking the row off every screen is what makes the four empty names below
               // acceptable; on the Settings page an empty title or read-out is a fault.
               r.page = SettingPage::Unlisted;
               r.titleKey = r.titleName = r.widget = r.stateName = "";
             })},
       {}},
      {"an unlisted slider with no key and an empty range",
       {with(kSlider,
             [](SettingRow& r) {
               r.page = SettingPage::Unlisted;
               r.key = r.widget = r.stateName = "";
               // The default moves together with both ends, so it still lies within 50 to 50 and
               // the empty range is the only fault about the numbers. The missing widget and
               // read-out go unreported because the row is unlisted.
               r.low = r.high = r.defaultValue = 50;
             })},
       {"row 0: no saved key", "row 0: an empty range"}},
      {"two rows on one key",
       {kToggle, kSlider, with(kChoice, [](SettingRow& r) { r.key = "Toggle"; })},
       {"Toggle: a key another row holds"}},
      {"two rows on one widget",
       {kToggle, with(kSlider, [](SettingRow& r) { r.widget = "Toggle"; })},
       {"Slider: a widget name another row holds"}},
  };
  for (const Case& c : cases) EXPECT_EQ(settingRowFaults(c.rows), c.faults) << c.what;
}

TEST(SettingRows, EachKindReadsBackAsItsScreenShowsIt) {
  // Stands for an absent key in both stored and storedAfter. No case may use -999 as a real value,
  // or it would be taken for a missing key.
  constexpr int kAbsent = -999;
  struct Case {
    Setting setting;
    int stored;  // kAbsent: no key
    int read;
    int storedAfter;  // kAbsent: still no key
    const char* logged;
  };
  // Reading corrects the result and not the store: a MusicVolume of 250 reads as 100 while 250
  // stays saved. The logged text is given in full for the volumes and the render scale, whereas a
  // switch holding 2 reads as 0 without a line.
  const Case cases[] = {
      // Only the sound switch and the quality are written on a first reading.
      {Setting::Mute, kAbsent, 0, 0, nullptr},
      {Setting::Quality, kAbsent, 2, 2, nullptr},
      {Setting::ShowFps, kAbsent, 0, kAbsent, nullptr},
      {Setting::MusicVolume, kAbsent, 100, kAbsent, nullptr},
      {Setting::LargeText, kAbsent, 0, kAbsent, nullptr},
      {Setting::RenderScale, kAbsent, 0, kAbsent, nullptr},  // automatic
      // A damaged switch reads off; a volume out of range reads as the nearer end and says so;
      // a quality is read as stored, its screen says when no button fits it.
      {Setting::ShowFps, 2, 0, 2, nullptr},
      {Setting::EffectsVolume, 35, 35, 35, nullptr},
      {Setting::MusicVolume, 250, 100, 250,
       "settings: the stored MusicVolume 250 is not 0 to 100; it reads as 100"},
      {Setting::EffectsVolume, -5, 0, -5,
       "settings: the stored EffectsVolume -5 is not 0 to 100; it reads as 0"},
      {Setting::Quality, 5, 5, 5, nullptr},
      {Setting::RenderScale, 67, 67, 67, nullptr},
      {Setting::RenderScale, 150, 100, 150,
       "settings: the stored RenderScale 150 is not 0 to 100; it reads as 100"},
  };
  for (const Case& c : cases) {
    // The key comes from the settings table, so the cases name a setting and keep working if its
    // saved key changes.
    const std::string_view key = settingRow(c.setting).key;
    SCOPED_TRACE(std::string(key) + " stored " + std::to_string(c.stored));
    MemoryStore store;
    if (c.stored != kAbsent) store.setInt(key, c.stored);
    test::LogCapture log;
    EXPECT_EQ(loadSetting(store, c.setting), c.read);
    // An absent key must stay absent unless the case expects a first reading to write the default,
    // so a load that began to store every default would fail here.
    EXPECT_EQ(store.hasKey(key), c.storedAfter != kAbsent);
    if (c.storedAfter != kAbsent) {
      EXPECT_EQ(store.getInt(key), c.storedAfter);
    }
    // A null logged means that no line at all is allowed. Otherwise exactly one line with this
    // text must appear, so a repeated message fails too.
    EXPECT_EQ(log.lines, c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace brak
