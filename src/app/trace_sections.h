// The sections of the headless trace: "run", "car" and "road" in level scenes, "menu" in the menu
// scenes, "focus" in any scene while the keyboard focus shows. Each adds its key to a frame's line
// only while its subject exists.
#pragma once

#include "backends/headless/trace_writer.h"

namespace brak {

void addRunSection(TraceWriter& trace);   // trace_run.cpp
void addCarSection(TraceWriter& trace);   // trace_car.cpp
void addRoadSection(TraceWriter& trace);  // trace_road.cpp
class World;
void addMenuSection(TraceWriter& trace, World& world);   // trace_menu.cpp
void addFocusSection(TraceWriter& trace, World& world);  // trace_focus.cpp

inline void addLevelSections(TraceWriter& trace) {
  addRunSection(trace);
  addCarSection(trace);
  addRoadSection(trace);
}

}  // namespace brak
