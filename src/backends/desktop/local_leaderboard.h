// The desktop's leaderboard: one local player, always signed in, whose best score per
// leaderboard is kept in the saved state under "Leaderboard " + identifier. A report keeps the
// higher of the kept and the reported score, as an online leaderboard keeps a player's best.
#pragma once

#include <string>
#include <string_view>

#include "platform/leaderboard.h"
#include "platform/store.h"

namespace brak {

class LocalLeaderboard final : public Leaderboard {
 public:
  static constexpr std::string_view kKeyPrefix = "Leaderboard ";
  static constexpr std::size_t kMaxIdLength = 100;

  explicit LocalLeaderboard(Store& store) : store_(store) {}

  bool isSignedIn() const override { return true; }
  void signIn(Done done) override;
  // An identifier that is empty, too long or not printable ASCII is refused (one log line, done
  // with false); a score outside the saved state's 32-bit range is clamped.
  void reportScore(std::string_view id, std::int64_t score, Done done) override;
  // Logs the kept score of `id` (or of no leaderboard): the desktop has no leaderboard screen.
  void showLeaderboard(std::string_view id) override;

  // The kept best score of `id`; 0 when none or the identifier is refused.
  std::int32_t bestOf(std::string_view id) const;
  static bool validId(std::string_view id);

 private:
  static std::string keyOf(std::string_view id);
  Store& store_;
};

}  // namespace brak
