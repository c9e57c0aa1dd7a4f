// The log: every line is made safe to print and bounded before it reaches the sink. A source
// outside the game (a native layer printing random bytes, a crafted file) must not flood the
// terminal or the trace, nor write control characters into them.
#include "platform/log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace brak {
namespace {

LogSink& sink() {
  static LogSink s;
  return s;
}

void emit(std::string_view text) {
  if (sink()) {
    sink()(text);
    return;
  }
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

// The length of the valid UTF-8 sequence at `s[i]`, or 0 when the bytes there are not one.
std::size_t utf8Length(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  std::size_t n;
  unsigned lowest;
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2, lowest = 0x80;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3, lowest = 0x800;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4, lowest = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  unsigned code = c & (0x7f >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xc0) != 0x80) return 0;
    code = (code << 6) | (b(i + k) & 0x3f);
  }
  if (code < lowest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  return n;
}

bool isClean(std::string_view text) {
  if (text.size() > kMaxLogLineBytes) return false;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f) return false;
  }
  return true;
}

// How many times one line may repeat, and how many lines may pass in all, per second of the
// log's clock.
constexpr int kRepeatsPerSecond = 20;
constexpr int kLinesPerSecond = 500;

struct Limiter {
  Limiter() { last.reserve(kMaxLogLineBytes + 64); }  // the last line is kept without allocating
  std::mutex mutex;
  bool gameClock = false;   // seconds come from setLogClock, not the steady clock
  double gameSeconds = 0;   // the last time setLogClock gave
  bool windowOpen = false;  // a window has begun on the clock in use
  bool windowOnGameClock = false;
  double windowStart = 0;  // seconds, on the clock the window began on
  int linesInWindow = 0;
  long droppedInWindow = 0;
  std::string last;
  int lastRepeats = 0;      // times `last` came in this window
  long lastSuppressed = 0;  // of those, not passed on
};

Limiter& limiter() {
  static Limiter l;
  return l;
}

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Room for an escaped line: the cut length, one escape or character past it, and the note of
// what was cut.
constexpr std::size_t kEscapedBytes = kMaxLogLineBytes + 64;

// Escapes `text` into `out` (kEscapedBytes long) and returns the length written.
std::size_t escapeInto(std::string_view text, char* out) {
  constexpr char hex[] = "0123456789abcdef";
  std::size_t n = 0;
  auto put = [&](char c) { out[n++] = c; };
  std::size_t i = 0;
  for (; i < text.size() && n < kMaxLogLineBytes; ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u >= 0x20 && u < 0x7f) {
      put(text[i]);
    } else if (u == '\n') {
      put('\\');
      put('n');
    } else if (u == '\t') {
      put('\\');
      put('t');
    } else if (const std::size_t len = u >= 0x80 ? utf8Length(text, i) : 0; len > 0) {
      for (std::size_t k = 0; k < len; ++k) put(text[i + k]);
      i += len - 1;
    } else {
      put('\\');
      put('x');
      put(hex[u >> 4]);
      put(hex[u & 15]);
    }
  }
  if (i < text.size()) {
    const int w = std::snprintf(out + n, kEscapedBytes - n, "... (%zu more bytes)", text.size() - i);
    if (w > 0) n += std::min(static_cast<std::size_t>(w), kEscapedBytes - n - 1);
  }
  return n;
}

}  // namespace

std::string escapeLogText(std::string_view text) {
  char buffer[kEscapedBytes];
  return std::string(buffer, escapeInto(text, buffer));
}

void logLine(std::string_view raw) {
  // Escaped into a fixed buffer: a line logged in a running level's frame allocates nothing.
  char escaped[kEscapedBytes];
  std::string_view text = raw;
  if (!isClean(raw)) text = std::string_view(escaped, escapeInto(raw, escaped));
  std::string before;  // a count of what was held back, said before this line
  bool pass = true;
  {
    Limiter& l = limiter();
    std::lock_guard lock(l.mutex);
    const bool onGameClock = l.gameClock;
    const double now = onGameClock ? l.gameSeconds : steadySeconds();
    // A window ends after a second of its clock, when the clock goes back, or when the clock
    // itself changes.
    if (!l.windowOpen || l.windowOnGameClock != onGameClock || now - l.windowStart >= 1.0 ||
        now < l.windowStart) {
      if (l.lastSuppressed > 0)
        before = "log: the line before repeated " + std::to_string(l.lastSuppressed) + " more times";
      if (l.droppedInWindow > 0) {
        if (!before.empty()) before += "; ";
        before += "log: " + std::to_string(l.droppedInWindow) + " lines dropped in one second";
      }
      l.windowOpen = true;
      l.windowOnGameClock = onGameClock;
      l.windowStart = now;
      l.linesInWindow = 0;
      l.droppedInWindow = 0;
      l.lastRepeats = 0;
      l.lastSuppressed = 0;
    }
    if (text == l.last) {
      if (++l.lastRepeats > kRepeatsPerSecond) {
        ++l.lastSuppressed;
        pass = false;
      }
    } else {
      if (l.lastSuppressed > 0) {
        if (!before.empty()) before += "; ";
        before += "log: the line before repeated " + std::to_string(l.lastSuppressed) + " more times";
      }
      l.last.assign(text);
      l.lastRepeats = 1;
      l.lastSuppressed = 0;
    }
    if (pass && l.linesInWindow >= kLinesPerSecond) {
      ++l.droppedInWindow;
      pass = false;
    } else if (pass) {
      ++l.linesInWindow;
    }
  }
  if (!before.empty()) emit(before);
  if (pass) emit(text);
}

void logAlways(std::string_view raw) {
  char escaped[kEscapedBytes];
  emit(isClean(raw) ? raw : std::string_view(escaped, escapeInto(raw, escaped)));
}

LogSink setLogSink(LogSink s) { return std::exchange(sink(), std::move(s)); }

void setLogClock(double seconds) {
  Limiter& l = limiter();
  std::lock_guard lock(l.mutex);
  l.gameClock = true;
  l.gameSeconds = seconds;
}

void clearLogClock() {
  Limiter& l = limiter();
  std::lock_guard lock(l.mutex);
  l.gameClock = false;
}

}  // namespace brak
