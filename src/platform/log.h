// The application log. Game code writes whole lines; the engine decides where they go
// (stderr, the trace, a test's capture).
#pragma once

#include <functional>
#include <string_view>

namespace brak {

void logLine(std::string_view text);

// Replaces where log lines go and returns the previous sink. An empty sink writes to stderr.
using LogSink = std::function<void(std::string_view)>;
LogSink setLogSink(LogSink sink);

}  // namespace brak
