/*
 * Reads and writes the player's options through the table row settingRow finds for each, so the
 * key, default and range come from one place. Reading leaves a stored value as it is: an unusable
 * one is reinterpreted on each read until storeSetting replaces it. The row check at the end needs
 * no store; it walks the rows it is given and collects the faults as text.
 */
#include "core/settings.h"

#include <set>

#include "platform/log.h"
#include "platform/store.h"

namespace brak {

bool settingStored(Store& store, Setting s) { return store.hasKey(settingRow(s).key); }

int loadSetting(Store& store, Setting s) {
  const SettingRow& row = settingRow(s);
  if (!store.hasKey(row.key)) {
    if (row.writesDefault) store.setInt(row.key, row.defaultValue);
    return row.defaultValue;
  }
  const int v = store.getInt(row.key);
  switch (row.kind) {
    case SettingKind::Toggle:
      return v == 1 ? 1 : 0;
    case SettingKind::Slider: {
      if (v >= row.low && v <= row.high) return v;
      // A stored volume of 130 reads as 100 and -5 as 0; nothing is written back, so the log line
      // repeats on each read.
      const int kept = v < row.low ? row.low : row.high;
      logLine("settings: the stored " + std::string(row.key) + " " + std::to_string(v) + " is not " +
              std::to_string(row.low) + " to " + std::to_string(row.high) + "; it reads as " +
              std::to_string(kept));
      return kept;
    }
    // Returned unchecked, so a caller must test the range before indexing the choices with it.
    case SettingKind::Choice:
    case SettingKind::Language:
      return v;
  }
  return v;
}

bool settingOn(Store& store, Setting s) {
  const SettingRow& row = settingRow(s);
  return store.hasKey(row.key) ? store.getInt(row.key) == 1 : row.defaultValue == 1;
}

bool toggleSetting(Store& store, Setting s) {
  // A stored 7 counts as off, so toggling it stores 1.
  const bool on = !settingOn(store, s);
  storeSetting(store, s, on ? 1 : 0);
  return on;
}

// Stores the value without a range check; loadSetting deals with a bad one on reading.
void storeSetting(Store& store, Setting s, int value) { store.setInt(settingRow(s).key, value); }

std::vector<std::string> settingRowFaults(std::span<const SettingRow> rows) {
  std::vector<std::string> faults;
  std::set<std::string_view> keys, widgets;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SettingRow& r = rows[i];
    const std::string name = r.key.empty() ? "row " + std::to_string(i) : std::string(r.key);
    auto fault = [&](const std::string& what) { faults.push_back(name + ": " + what); };
    if (r.key.empty()) fault("no saved key");
    const bool shown = r.page != SettingPage::Unlisted;
    if (shown && r.titleKey.empty()) fault("no title");
    if (shown && r.widget.empty()) fault("no widget name");
    // insert reports false for a key already seen, so the later row gets the fault, not the first.
    // Empty keys are skipped, having their own fault.
    if (!r.key.empty() && !keys.insert(r.key).second) fault("a key another row holds");
    if (!r.widget.empty() && !widgets.insert(r.widget).second) fault("a widget name another row holds");
    switch (r.kind) {
      case SettingKind::Toggle:
        if (r.low != 0 || r.high != 1) fault("a toggle's range is 0 to 1");
        break;
      case SettingKind::Slider:
        if (shown && r.stateName.empty()) fault("a slider without its read-out");
        break;
      case SettingKind::Choice:
        if (r.choices.empty())
          fault("a choice with no choices");
        else if (r.low != 0 || r.high != static_cast<int>(r.choices.size()) - 1)
          fault("a choice's range is not its choices");
        for (std::string_view c : r.choices)
          if (c.empty()) fault("a choice without its caption");
        break;
      case SettingKind::Language:
        if (!findLanguage(r.defaultValue)) fault("a default that is no language of ours");
        break;
    }
    // A language's default is a code, not a position between low and high.
    if (r.kind != SettingKind::Language) {
      if (r.low >= r.high) fault("an empty range");
      if (r.defaultValue < r.low || r.defaultValue > r.high) fault("a default outside its range");
    }
  }
  return faults;
}

}  // namespace brak
