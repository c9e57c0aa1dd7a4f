// The application log. Game code writes whole lines; the engine decides where they go
// (stderr, the trace, a test's capture).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace brak {

// Writes one line. Control characters and bytes that are not UTF-8 are escaped (\n, \x1b), a
// line is cut at kMaxLogLineBytes, and floods are held back: the same line more than 20 times in
// a second of the log's clock, or more than 500 lines in all, are counted and the count is logged.
void logLine(std::string_view text);

// The log's clock, which the flood limits count seconds by: the steady clock until a frame loop
// gives its own. The game passes its unscaled seconds since boot at each frame, so that which
// lines are held back depends on the run alone, and a headless run that logs quickly leaves the
// same trace however fast the machine plays it. A clock that goes back (a new run) opens a fresh
// second. clearLogClock() returns to the steady clock.
void setLogClock(double seconds);
void clearLogClock();

inline constexpr std::size_t kMaxLogLineBytes = 1000;

// Writes one line escaped and cut as logLine does, but outside the flood limits: it counts toward
// nothing and is never held back. For the few lines the player must get whatever else is being
// logged: values that could not be saved and are lost.
void logAlways(std::string_view text);

// Formats a line as printf does into a fixed buffer and writes it: a line made this way in a
// running level's frame allocates nothing. A longer result is cut at kMaxLogLineBytes.
template <class... Args>
void logFormat(const char* format, Args... args) {
  char buffer[kMaxLogLineBytes + 1];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  if (n < 0) return;
  logLine(std::string_view(buffer, std::min(static_cast<std::size_t>(n), kMaxLogLineBytes)));
}

// The form logLine gives a text: escaped and cut as above.
std::string escapeLogText(std::string_view text);

// Replaces where log lines go and returns the previous sink. An empty sink writes to stderr.
using LogSink = std::function<void(std::string_view)>;
LogSink setLogSink(LogSink sink);

}  // namespace brak
