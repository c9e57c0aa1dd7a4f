/*
 * Builds the saved-state keys that depend on a car, level or quest, and tells text keys from
 * number keys. The composing functions pass their fixed parts and names to concat, while one form
 * of carUnlock writes into the caller's buffer instead. Changing a part or its order changes the
 * key, so values saved under the old spelling are no longer found.
 */
#include "core/keys.h"

#include <algorithm>
#include <cassert>
#include <initializer_list>

namespace brak::keys {

// A new key that holds text must be added to this list, or it counts as a number.
bool holdsText(std::string_view key) {
  return key == kFirstGiftTime || key == kLastEnter || key == kLocale || key == kKeySteerLeft ||
         key == kKeySteerRight || key == kKeyBack || key == kKeyPause || key == kKeyAutopilot ||
         key == kKeyFullscreen;
}

namespace {

std::string concat(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view p : parts) size += p.size();
  std::string out;
  out.reserve(size);
  for (std::string_view p : parts) out.append(p);
  return out;
}

// A car index is a catalogue position: never negative. std::to_string gives no leading zeros.
std::string indexText(int carIndex) {
  assert(carIndex >= 0);
  return std::to_string(carIndex);
}

}  // namespace

std::string carUnlock(std::string_view carName) { return concat({kCarUnlockPrefix, carName}); }
std::string_view carUnlock(std::string_view carName, KeyBuffer& buffer) {
  const std::string_view prefix = kCarUnlockPrefix;
  // The prefix takes 10 of the 128 bytes, so names of up to 118 bytes fit. The returned view
  // points into buffer, has no terminating zero, and changes when the buffer is reused.
  if (prefix.size() + carName.size() > sizeof buffer.bytes) return {};
  std::copy(prefix.begin(), prefix.end(), buffer.bytes);
  std::copy(carName.begin(), carName.end(), buffer.bytes + prefix.size());
  return std::string_view(buffer.bytes, prefix.size() + carName.size());
}

std::string shownTempCar(std::string_view carName) { return concat({kShownTempCarPrefix, carName}); }

std::string bestScore(Levels level) { return concat({kBestScorePrefix, levelName(level)}); }

std::string bestScore(std::string_view levelSceneName) { return concat({kBestScorePrefix, levelSceneName}); }

std::string carHasQuest(int carIndex) { return concat({kCarPrefix, indexText(carIndex), kHasQuestSuffix}); }

std::string carSetQuest(int carIndex) { return concat({kCarPrefix, indexText(carIndex), kSetQuestSuffix}); }

// Index 3 with tag "Turn3" gives "Car3QuestTurn3Current".
std::string carQuestCurrent(int carIndex, std::string_view questTag) {
  return concat({kCarPrefix, indexText(carIndex), kQuestPart, questTag, kCurrentSuffix});
}

std::string questBeaten(std::string_view questTag) { return concat({kQuestBeatenPrefix, questTag}); }

}  // namespace brak::keys
