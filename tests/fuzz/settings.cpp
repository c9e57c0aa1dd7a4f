// The settings reader on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/log.h"
#include "services/bridge_settings.h"

// The bytes are copied into a string by length, zero bytes included, and parsed with logging
// silenced once per process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto quiet = brak::setLogSink([](std::string_view) {});
  brak::parseBridgeSettings(std::string(reinterpret_cast<const char*>(data), size), "settings.json");
  return 0;
}
