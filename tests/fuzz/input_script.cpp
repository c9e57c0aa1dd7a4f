// The input-script parser on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backends/headless/input_script.h"

// The view has no promised end marker, and the result is dropped, so only a crash counts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brak::parseInputScript(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt");
  return 0;
}
