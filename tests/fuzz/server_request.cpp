// The leaderboard server's reading of a request on arbitrary bytes: the first byte picks the
// reader (a body of each kind, a path part, a display name), the rest is its input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  namespace s = brak::server;
  switch (data[0] % 6) {
    case 0: {
      const auto r = s::parseRun(text);
      // A body that reads must carry a replay within the game's cap.
      if (r.value && (r.value->replay.empty() || r.value->replay.size() > (144u << 10))) __builtin_trap();
      break;
    }
    case 1: {
      const auto r = s::parseRegister(text);
      if (r.value && !s::checkName(r.value->name)) __builtin_trap();  // a stored name checks again
      break;
    }
    case 2:
      s::parseDelete(text);
      break;
    case 3:
      s::parseId(text);
      s::parseLimit(text);
      s::parseLevel(text);
      break;
    case 4:
      if (const auto n = s::checkName(text); n && s::checkName(n.name).name != n.name) __builtin_trap();
      break;
    default:
      s::fromBase64(text, 64);
      break;
  }
  return 0;
}
