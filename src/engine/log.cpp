#include "platform/log.h"

#include <cstdio>
#include <utility>

namespace brak {
namespace {
LogSink& sink() {
  static LogSink s;
  return s;
}
}  // namespace

void logLine(std::string_view text) {
  if (sink()) {
    sink()(text);
    return;
  }
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

LogSink setLogSink(LogSink s) { return std::exchange(sink(), std::move(s)); }

}  // namespace brak
