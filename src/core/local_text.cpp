/*
 * Looks up interface texts in the world's localisation service and fills in the marks they hold;
 * neither a missing service nor a missing key is an error.
 */
#include "core/local_text.h"

#include "platform/localisation.h"
#include "platform/world.h"

namespace brak {

std::string localText(World& world, std::string_view key) { return localText(world, key, key); }

std::string localText(World& world, std::string_view key, std::string_view fallback) {
  const Localisation* loc = world.service<Localisation>();
  const std::string* t = loc ? loc->find(key) : nullptr;
  return t ? *t : std::string(fallback);
}

std::string withNumber(std::string text, int number) {
  const std::string n = std::to_string(number);
  // The search resumes behind the inserted digits, so "AAA of AAA" with 12 becomes "12 of 12".
  for (std::size_t at = text.find("AAA"); at != std::string::npos; at = text.find("AAA", at + n.size()))
    text.replace(at, 3, n);
  return text;
}

bool fillMark(std::string& text, std::string_view mark, std::string_view value) {
  const auto at = text.find(mark);
  if (at == std::string::npos) return false;
  text.replace(at, mark.size(), value);
  return true;
}

}  // namespace brak
