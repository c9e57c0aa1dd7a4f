// The daily reminder on the real game: the first visit to the menu schedules it (a notify event
// and "LastEnter"); a visit a day later gives the free reward a second after the menu opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game_process.h"

namespace brak::test {
namespace {

constexpr long long kStart = 639'159'120'000'000'000;  // the headless runs' date
constexpr long long kHour = 36'000'000'000;

std::vector<std::string> menuRun(const ScratchDir& dir, long long clock, int frames) {
  const GameRun r = runGame(dir, {"--headless", "--save", dir / "save.db", "--clock", std::to_string(clock),
                                  "--frames", std::to_string(frames), "--trace", dir / "trace.jsonl"});
  EXPECT_EQ(r.status, 0) << r.err;
  return traceEvents(readTrace(dir / "trace.jsonl"));
}

bool starts(const std::vector<std::string>& events, const std::string& prefix) {
  return std::any_of(events.begin(), events.end(),
                     [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
}

TEST(ReminderScenario, TheFirstVisitSchedulesItAndADayLaterTheRewardComes) {
  ScratchDir dir;
  auto events = menuRun(dir, kStart, 30);
  EXPECT_TRUE(starts(events, "notify:Brakkalor|Get your free spin|86400|86400"));
  EXPECT_TRUE(starts(events, "save:LastEnter=" + std::to_string(kStart).substr(0, 10)));
  EXPECT_FALSE(starts(events, "save:Coins=100"));

  // Two hours later: nothing yet.
  events = menuRun(dir, kStart + 2 * kHour, 120);
  EXPECT_FALSE(starts(events, "notify:"));
  EXPECT_FALSE(starts(events, "save:Coins=100"));

  // A day and an hour later: the reward a second after the menu opens, and a new schedule.
  events = menuRun(dir, kStart + 25 * kHour, 120);
  EXPECT_TRUE(starts(events, "save:Coins=100"));
  EXPECT_TRUE(starts(events, "notify:Brakkalor|Get your free spin|86400|86400"));
  EXPECT_TRUE(starts(events, "save:LastEnter=" + std::to_string(kStart + 25 * kHour).substr(0, 10)));
}

}  // namespace
}  // namespace brak::test
