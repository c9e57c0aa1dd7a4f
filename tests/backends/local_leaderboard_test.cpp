// The desktop leaderboard: a signed-in local player whose best score per leaderboard is kept in
// the saved state.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "backends/desktop/local_leaderboard.h"
#include "backends/log_capture.h"
#include "engine/memory_store.h"

namespace brak::test {
namespace {

std::optional<bool> report(LocalLeaderboard& board, std::string_view id, std::int64_t score) {
  std::optional<bool> result;
  board.reportScore(id, score, [&](bool ok) { result = ok; });
  return result;
}

TEST(LocalLeaderboard, KeepsTheBestScorePerLeaderboard) {
  MemoryStore store;
  LocalLeaderboard board(store);
  EXPECT_TRUE(board.isSignedIn());
  EXPECT_EQ(report(board, "leaderboard_city_level", 12), true);
  EXPECT_EQ(report(board, "leaderboard_city_level", 7), true);  // lower: kept as it was
  EXPECT_EQ(report(board, "leaderboard_rally_level", 3), true);
  EXPECT_EQ(board.bestOf("leaderboard_city_level"), 12);
  EXPECT_EQ(board.bestOf("leaderboard_rally_level"), 3);
  EXPECT_EQ(store.getInt("Leaderboard leaderboard_city_level"), 12);
  EXPECT_EQ(report(board, "leaderboard_city_level", 30), true);
  EXPECT_EQ(board.bestOf("leaderboard_city_level"), 30);
}

TEST(LocalLeaderboard, RefusesMalformedIdentifiers) {
  MemoryStore store;
  LocalLeaderboard board(store);
  LogCapture log;
  for (std::string id : {std::string(), std::string("with blank"), std::string(101, 'a'), std::string("x\ny"),
                         std::string("'; DROP TABLE saved_state; --")}) {
    SCOPED_TRACE(id);
    const bool valid = LocalLeaderboard::validId(id);
    EXPECT_EQ(report(board, id, 5), valid);
    if (!valid) {
      EXPECT_FALSE(store.hasKey(std::string("Leaderboard ") + id));
    }
  }
  EXPECT_TRUE(log.contains("malformed leaderboard identifier"));
  // Punctuation is fine: the identifier only ever reaches the store as a bound value.
  EXPECT_EQ(board.bestOf("'; DROP TABLE saved_state; --"), 0);
}

TEST(LocalLeaderboard, ClampsScoresToTheStoreRange) {
  MemoryStore store;
  LocalLeaderboard board(store);
  EXPECT_EQ(report(board, "big", std::int64_t{1} << 40), true);
  EXPECT_EQ(board.bestOf("big"), 2147483647);
}

TEST(LocalLeaderboard, SignInSucceeds) {
  MemoryStore store;
  LocalLeaderboard board(store);
  std::optional<bool> signedIn;
  board.signIn([&](bool ok) { signedIn = ok; });
  EXPECT_EQ(signedIn, true);
}

}  // namespace
}  // namespace brak::test
