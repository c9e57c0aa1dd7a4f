// A message from the native layer on arbitrary text, as the bridge receives it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/log.h"
#include "services/ads_manager_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto quiet = brak::setLogSink([](std::string_view) {});
  static brak::AdsManagerInfo bridge;
  bridge.ReceiveJavaMessage(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
