/*
 * Reads the system clock as local time in 100-ns ticks, adding the zone's offset to the UTC
 * seconds.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace brak {

Ticks SystemClock::now() {
  using namespace std::chrono;
  const auto since = system_clock::now().time_since_epoch();
  const auto secs = duration_cast<seconds>(since).count();
  const auto sub = duration_cast<nanoseconds>(since).count() % 1'000'000'000;
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm local{};
  localtime_r(&t, &local);
  // At UTC+2 the offset adds 7200 seconds; nanoseconds divided by 100 are ticks.
  return kUnixEpochTicks + (static_cast<Ticks>(secs) + local.tm_gmtoff) * kTicksPerSecond + sub / 100;
}

}  // namespace brak
