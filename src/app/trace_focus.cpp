// The trace's "focus" section, while the keyboard focus shows (after an arrow or the d-pad, until a
// mouse or a finger hides it): the name of the button or slider it is on and the centre of its
// outline, in virtual pixels from the bottom left. A session that never shows the focus has no
// such key.
#include <cmath>

#include "app/trace_sections.h"
#include "platform/widgets.h"
#include "platform/world.h"

namespace brak {

void addFocusSection(TraceWriter& trace, World& world) {
  trace.addSection([&world](nlohmann::ordered_json& line) {
    const Focus* focus = world.service<Focus>();
    const Focusable f = focus ? focus->shownOn() : Focusable{};
    if (!f) return;
    const Vec2 c = f.rect().center();
    nlohmann::ordered_json section;
    // "button": the focused button's or slider's name.
    section["button"] = f.object()->name();
    section["x"] = std::lround(c.x);
    section["y"] = std::lround(c.y);
    line["focus"] = std::move(section);
  });
}

}  // namespace brak
