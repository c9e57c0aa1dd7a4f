// Wall-clock readings. Every reading of the local date and time goes through a Clock so that
// headless runs can replay exactly.
#pragma once

#include <cstdint>

namespace brak {

// Local date and time as 100-nanosecond ticks since midnight of 1 January of the year 1.
using Ticks = std::int64_t;

inline constexpr Ticks kTicksPerSecond = 10'000'000;
// Ticks at 1970-01-01 00:00, the Unix epoch.
inline constexpr Ticks kUnixEpochTicks = 621'355'968'000'000'000;
// The last instant a clock may show: 9999-12-31 23:59:59.9999999. Later dates have no calendar
// form, and the headroom keeps a long run's clock far from the 64-bit limit.
inline constexpr Ticks kLatestTicks = 3'155'378'975'999'999'999;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Ticks now() = 0;
};

// The machine's local time.
class SystemClock final : public Clock {
 public:
  Ticks now() override;
};

// A clock that only moves when told to: headless runs and tests.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(Ticks start) : now_(start) {}
  Ticks now() override { return now_; }
  void set(Ticks t) { now_ = t; }
  void advance(Ticks by) { now_ += by; }

 private:
  Ticks now_;
};

}  // namespace brak
