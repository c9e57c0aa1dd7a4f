// Collects the log lines written while it lives, and gives the log back to the sink before it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace brak::test {

struct LogCapture {
  std::vector<std::string> lines;
  LogSink previous;
  LogCapture() {
    previous = setLogSink([this](std::string_view t) { lines.emplace_back(t); });
  }
  ~LogCapture() { setLogSink(std::move(previous)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  bool contains(std::string_view part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

}  // namespace brak::test
