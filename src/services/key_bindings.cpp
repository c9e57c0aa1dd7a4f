#include "services/key_bindings.h"

#include <array>
#include <cassert>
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

const BindingRow& rowOf(Action a) { return kBindingRows[static_cast<std::size_t>(a)]; }

// Key names as the log shows them: the English action name, for a maintainer reading it.
constexpr std::array<std::string_view, kActionCount> kLogNames = {"steer left", "steer right", "back",
                                                                  "pause",      "autopilot",   "fullscreen"};
}  // namespace

std::string_view bindingKey(Action a) { return rowOf(a).storeKey; }
std::string_view actionNameKey(Action a) { return rowOf(a).nameKey; }

void loadKeyBindings(Store& store, KeyBindings& bindings) {
  bindings.reset();
  std::array<KeyCode, kActionCount> codes{};
  std::array<bool, kActionCount> fromStore{};  // the action holds its stored key, still standing
  std::array<std::string, kActionCount> stored;
  std::array<const char*, kActionCount> why{};  // why the stored key was refused, if it was
  for (std::size_t i = 0; i < kActionCount; ++i) {
    const auto a = static_cast<Action>(i);
    codes[i] = KeyBindings::defaultCode(a);
    const std::string_view key = bindingKey(a);
    if (!store.hasKey(key)) continue;
    stored[i] = store.getString(key);
    const auto code = keyCodeFromName(stored[i]);
    if (!code) {
      why[i] = "is not a key";
    } else if (!KeyBindings::mayHold(a, *code)) {
      why[i] = "is reserved";
    } else {
      codes[i] = *code;
      fromStore[i] = true;
    }
  }
  // The stored keys count as one set, so that keys may change hands (steer left and steer right
  // swapped, three actions rotated). A stored key that another action of the set holds too is
  // refused: an action at its default keeps its key, and of two stored keys alike the earlier
  // action's stands. The refused action's default may meet another stored key in turn, which is
  // then refused as well; every round refuses one more key and the defaults alone are one to one,
  // so the rounds end with a set in which no two actions share a key.
  for (bool refused = true; refused;) {
    refused = false;
    for (std::size_t i = 0; i < kActionCount; ++i) {
      if (!fromStore[i]) continue;
      for (std::size_t j = 0; j < kActionCount; ++j) {
        if (j == i || codes[j] != codes[i] || (fromStore[j] && j > i)) continue;
        why[i] = "is already another action's key";
        fromStore[i] = false;
        codes[i] = KeyBindings::defaultCode(static_cast<Action>(i));
        refused = true;
        break;
      }
    }
  }
  const bool bound = bindings.bindAll(codes);
  assert(bound && "the set left after the refusals is one to one");
  (void)bound;
  for (std::size_t i = 0; i < kActionCount; ++i) {
    if (!why[i]) continue;
    const std::string_view fallback = keyCodeName(KeyBindings::defaultCode(static_cast<Action>(i)));
    logFormat("KeyBindings: the stored key \"%s\" for %.*s %s; the default %.*s stands", stored[i].c_str(),
              static_cast<int>(kLogNames[i].size()), kLogNames[i].data(), why[i],
              static_cast<int>(fallback.size()), fallback.data());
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

void clearKeyBindings(Store& store) {
  for (const BindingRow& row : kBindingRows)
    if (store.hasKey(row.storeKey)) store.deleteKey(row.storeKey);
}

std::string_view keyCaption(KeyCode code) {
  const std::string_view name = keyCodeName(code);
  if (name.size() == 4 && name.substr(0, 3) == "Num") return name.substr(3);
  return name;
}

}  // namespace brak
