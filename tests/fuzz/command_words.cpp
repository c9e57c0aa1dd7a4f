// The native layer's command-line word splitting on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backends/desktop/external_native.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brak::ExternalNative::splitCommand(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
