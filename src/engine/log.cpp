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

// How many times one line may repeat, and how many lines may pass in all, per second of real time.
constexpr int kRepeatsPerSecond = 20;
constexpr int kLinesPerSecond = 500;

struct Limiter {
  std::mutex mutex;
  std::chrono::steady_clock::time_point windowStart{};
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

}  // namespace

std::string escapeLogText(std::string_view text) {
  std::string out;
  out.reserve(std::min(text.size(), kMaxLogLineBytes) + 16);
  constexpr char hex[] = "0123456789abcdef";
  std::size_t i = 0;
  for (; i < text.size() && out.size() < kMaxLogLineBytes; ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u >= 0x20 && u < 0x7f) {
      out += text[i];
    } else if (u == '\n') {
      out += "\\n";
    } else if (u == '\t') {
      out += "\\t";
    } else if (const std::size_t n = u >= 0x80 ? utf8Length(text, i) : 0; n > 0) {
      out.append(text.substr(i, n));
      i += n - 1;
    } else {
      out += "\\x";
      out += hex[u >> 4];
      out += hex[u & 15];
    }
  }
  if (i < text.size()) out += "... (" + std::to_string(text.size() - i) + " more bytes)";
  return out;
}

void logLine(std::string_view raw) {
  std::string escaped;
  std::string_view text = raw;
  if (!isClean(raw)) {
    escaped = escapeLogText(raw);
    text = escaped;
  }
  std::string before;  // a count of what was held back, said before this line
  bool pass = true;
  {
    Limiter& l = limiter();
    std::lock_guard lock(l.mutex);
    const auto now = std::chrono::steady_clock::now();
    if (now - l.windowStart >= std::chrono::seconds(1)) {
      if (l.lastSuppressed > 0)
        before = "log: the line before repeated " + std::to_string(l.lastSuppressed) + " more times";
      if (l.droppedInWindow > 0) {
        if (!before.empty()) before += "; ";
        before += "log: " + std::to_string(l.droppedInWindow) + " lines dropped in one second";
      }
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
LogSink setLogSink(LogSink s) { return std::exchange(sink(), std::move(s)); }

}  // namespace brak
