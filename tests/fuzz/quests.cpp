// The quest-list reader on arbitrary text, for a catalogue of five cars.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brak::parseQuests(std::string_view(reinterpret_cast<const char*>(data), size), "quests.json", 5);
  return 0;
}
