// The switch-state server's reply on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/log.h"
#include "services/request_server.h"

// Logging is silenced on the first input only; the static keeps what setLogSink returned for the
// rest of the process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto quiet = brak::setLogSink([](std::string_view) {});
  brak::ApplyServerReply(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
