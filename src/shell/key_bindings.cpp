/*
 * Moves the key bindings between the store and the live KeyBindings, where an absent store entry
 * stands for the default key. One table, indexed by Action, gives every function here its store
 * keys and name keys. Loading starts from the defaults, applies the stored keys one by one and
 * ends with a check for duplicates; saving handles a single action.
 */
#include "shell/key_bindings.h"

#include <array>
#include <string>

#include "core/keys.h"
#include "platform/log.h"
#include "platform/store.h"

namespace brak {

namespace {
struct BindingRow {
  std::string_view storeKey;
  std::string_view nameKey;  // localisation key
};
// By Action.
constexpr std::array<BindingRow, kActionCount> kBindingRows = {{
    {keys::kKeySteerLeft, "actionSteerLeft"},
    {keys::kKeySteerRight, "actionSteerRight"},
    {keys::kKeyBack, "actionBack"},
    {keys::kKeyPause, "actionPause"},
    {keys::kKeyAutopilot, "actionAutopilot"},
    {keys::kKeyFullscreen, "actionFullscreen"},
}};

// The index is not checked, so the action must be below kActionCount, and the rows must stay in
// Action order.
const BindingRow& rowOf(Action a) { return kBindingRows[static_cast<std::size_t>(a)]; }

// Key names as the log shows them: the English action name, for a maintainer reading it.
constexpr std::array<std::string_view, kActionCount> kLogNames = {"steer left", "steer right", "back",
                                                                  "pause",      "autopilot",   "fullscreen"};
}  // namespace

std::string_view bindingKey(Action a) { return rowOf(a).storeKey; }
std::string_view actionNameKey(Action a) { return rowOf(a).nameKey; }

void loadKeyBindings(Store& store, KeyBindings& bindings) {
  bindings.reset();
  bool clash = false;
  for (std::size_t i = 0; i < kActionCount; ++i) {
    const auto a = static_cast<Action>(i);
    const std::string_view key = bindingKey(a);
    if (!store.hasKey(key)) continue;
    const std::string stored = store.getString(key);
    const auto code = keyCodeFromName(stored);
    // Stays null when the key was bound; otherwise it holds the words that complete the log
    // sentence below.
    const char* why = nullptr;
    if (!code) {
      why = "is not a key";
    } else {
      switch (bindings.bind(a, *code)) {
        case KeyBindings::Outcome::Bound:
          break;
        case KeyBindings::Outcome::Taken:
          why = "is already another action's key";
          break;
        case KeyBindings::Outcome::Reserved:
          why = "is reserved";
          break;
      }
    }
    if (why) {
      // A string_view need not end in a zero byte, so "%.*s" is given each length, as an int,
      // before the data.
      logFormat("KeyBindings: the stored key \"%s\" for %.*s %s; the default %.*s stands", stored.c_str(),
                static_cast<int>(kLogNames[i].size()), kLogNames[i].data(), why,
                static_cast<int>(keyCodeName(KeyBindings::defaultCode(a)).size()),
                keyCodeName(KeyBindings::defaultCode(a)).data());
    }
  }
  // A default can collide with another action's stored key (steer left stored as "D", steer
  // right left at its default "D").
  for (std::size_t i = 0; i < kActionCount && !clash; ++i)
    for (std::size_t j = i + 1; j < kActionCount; ++j)
      if (bindings.code(static_cast<Action>(i)) == bindings.code(static_cast<Action>(j))) clash = true;
  // The reset also drops stored keys that were bound without trouble. The store keeps its entries,
  // so the next load meets the same collision unless they change.
  if (clash) {
    logLine("KeyBindings: the stored keys collide with the defaults; every action takes its default key");
    bindings.reset();
  }
}

void saveKeyBinding(Store& store, const KeyBindings& bindings, Action a) {
  const KeyCode code = bindings.code(a);
  if (code == KeyBindings::defaultCode(a)) {
    if (store.hasKey(bindingKey(a))) store.deleteKey(bindingKey(a));
    return;
  }
  store.setString(bindingKey(a), keyCodeName(code));
}

// Changes the store alone; a KeyBindings already loaded keeps its keys until it is reset.
void clearKeyBindings(Store& store) {
  for (const BindingRow& row : kBindingRows)
    if (store.hasKey(row.storeKey)) store.deleteKey(row.storeKey);
}

std::string_view keyCaption(KeyCode code) {
  const std::string_view name = keyCodeName(code);
  // Only a four-character name is cut, so "Num1" gives "1" while a longer name beginning with
  // "Num" stays whole.
  if (name.size() == 4 && name.substr(0, 3) == "Num") return name.substr(3);
  return name;
}

}  // namespace brak
