#include "backends/desktop/local_leaderboard.h"

#include <algorithm>
#include <limits>

#include "platform/log.h"

namespace brak {

bool LocalLeaderboard::validId(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdLength) return false;
  return std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::string LocalLeaderboard::keyOf(std::string_view id) {
  std::string key(kKeyPrefix);
  key.append(id);
  return key;
}

void LocalLeaderboard::signIn(Done done) {
  if (done) done(true);
}

void LocalLeaderboard::reportScore(std::string_view id, std::int64_t score, Done done) {
  if (!validId(id)) {
    logLine("Leaderboard: refused a report to a malformed leaderboard identifier");
    if (done) done(false);
    return;
  }
  const auto clamped = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      score, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  const std::string key = keyOf(id);
  if (!store_.hasKey(key) || store_.getInt(key) < clamped) store_.setInt(key, clamped);
  if (done) done(true);
}

void LocalLeaderboard::showLeaderboard(std::string_view id) {
  if (id.empty()) {
    logLine("Leaderboard: the desktop shows no leaderboard screen");
    return;
  }
  if (!validId(id)) {
    logLine("Leaderboard: no such leaderboard");
    return;
  }
  logLine("Leaderboard " + std::string(id) + ": best " + std::to_string(bestOf(id)));
}

std::int32_t LocalLeaderboard::bestOf(std::string_view id) const {
  if (!validId(id)) return 0;
  return store_.getInt(keyOf(id));
}

}  // namespace brak
