// The catalogue reader on arbitrary text: a message, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brak::parseCatalogue(std::string_view(reinterpret_cast<const char*>(data), size), "catalogue.json");
  return 0;
}
