// The replay reader on arbitrary bytes: it never crashes, and what it accepts writes back to a
// text that reads to the same replay.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backends/desktop/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto read = brak::parseReplay(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read) return 0;
  const std::string text = brak::writeReplay(read.replay);
  if (text.empty() || text.size() > brak::kMaxReplayBytes) return 0;
  const auto again = brak::parseReplay(text);
  if (!again || brak::writeReplay(again.replay) != text) std::abort();
  return 0;
}
