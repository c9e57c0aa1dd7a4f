// How the widget pass dresses what it draws as shapes.
#include "backends/sdl/gl_widget_looks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "platform/animator.h"

namespace brak::glr {
namespace {

// Whether `word` (lower case) occurs in `s`, whatever the case of `s`; copies nothing.
bool containsNoCase(std::string_view s, std::string_view word) {
  if (word.size() > s.size()) return false;
  for (std::size_t i = 0; i + word.size() <= s.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() && std::tolower(static_cast<unsigned char>(s[i + k])) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

}  // namespace

SpriteLook spriteLook(const std::string& sprite) {
  SpriteLook l;
  auto has = [&](const char* w) { return containsNoCase(sprite, w); };
  if (has("circle") || has("dot") || has("coin") || has("ball") || has("round")) l.mode = 2;
  if (has("crack")) l.mode = 5;
  if (has("pause"))
    l.glyph = "\u275A\u275A";
  else if (has("play") || has("start"))
    l.glyph = "\u25B6";  // NOLINT(bugprone-branch-clone): the right arrow's too, tested later
  else if (has("star"))
    l.glyph = "\u2605";
  else if (has("restart") || has("retry") || has("replay"))
    l.glyph = "\u27F3";
  else if (has("home") || has("menu"))
    l.glyph = "\u2302";
  else if (has("setting") || has("gear"))
    l.glyph = "\u2699";
  else if (has("close") || has("cross") || has("mute"))
    l.glyph = "\u2715";
  else if (has("sound") || has("music"))
    l.glyph = "\u266A";
  else if (has("arrowleft") || has("arrow_left") || has("left"))
    l.glyph = "\u25C0";
  else if (has("arrowright") || has("arrow_right") || has("right"))
    l.glyph = "\u25B6";
  else if (has("lock"))
    l.glyph = "\u2616";
  else if (has("infinity"))
    l.glyph = "\u221E";
  else if (has("video") || has("ads"))
    l.glyph = "\u25B7";
  else if (has("coin"))
    l.glyph = "$";
  return l;
}

WidgetMotion widgetMotion(const GameObject& o) {
  WidgetMotion w;
  const Animator* a = o.get<Animator>();
  if (!a || !a->isActiveAndEnabled() || a->currentState().empty()) return w;
  const std::string& s = a->currentState();
  const float u = std::clamp(a->normalizedTime(), 0.0f, 1.0f);
  const float ease = 1 - (1 - u) * (1 - u);
  if (s == "IncScore") {
    // The bonus pops up, rises and fades.
    w.offset = {0, 70 * ease};
    w.scale = 1 + 0.35f * std::sin(std::min(u * 3, 1.0f) * 3.14159265f);
    w.alpha = u < 0.75f ? 1 : (1 - u) / 0.25f;
    w.moved = true;
  } else if (s == "WallTapZoneIn") {
    w.offset = {0, 80 * (1 - ease)};
    w.alpha = u;
    w.scale = 0.8f + 0.2f * ease;
    w.moved = true;
  } else if (s == "WallTapZoneOut") {
    w.offset = {0, 80 * ease};
    w.alpha = 1 - u;
    w.moved = true;
  }
  return w;
}

}  // namespace brak::glr
