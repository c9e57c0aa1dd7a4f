// Collects log lines while it lives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace brak::test {

// Replaces the log sink with one that copies each line into a vector and restores the previous
// sink on destruction, so nested captures must end in reverse order.
class LogCapture {
 public:
  LogCapture() {
    // The sink keeps this pointer, so the object must stay where it was built.
    previous_ = setLogSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCapture() { setLogSink(std::move(previous_)); }
  bool contains(std::string_view part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  LogSink previous_;
};

}  // namespace brak::test
