// The interface texts that code composes: a key's text in the current language, and the marks
// that the language files leave for what the code fills in ("AAA" for a number, "{name}" for a
// word). Labels that show a key's text as it stands take the key itself (Label::setKey).
#pragma once

#include <string>
#include <string_view>

namespace brak {

class World;

// The text of `key` in the current language, or the key itself where there is none (a world
// without localisation, a key no language has).
std::string localText(World& world, std::string_view key);
// The same with `fallback` where there is none.
std::string localText(World& world, std::string_view key, std::string_view fallback);
// `text` with every "AAA" (the number placeholder of the language files) replaced by `number`.
std::string withNumber(std::string text, int number);
// Replaces the first `mark` (such as "{key}") in `text` by `value`; false when there is none.
bool fillMark(std::string& text, std::string_view mark, std::string_view value);

}  // namespace brak
