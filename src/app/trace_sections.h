// The sections of the headless trace: "run", "car" and "road" in a level scene, "menu" in the main
// menu. Each adds its key to a frame's line only while its subject exists.
#pragma once

#include "backends/headless/trace_writer.h"

namespace brak {

void addRunSection(TraceWriter& trace);   // trace_run.cpp
void addCarSection(TraceWriter& trace);   // trace_car.cpp
void addRoadSection(TraceWriter& trace);  // trace_road.cpp
// The main menu's section, "menu", while the main menu is the scene.
void addMenuSection(TraceWriter& trace);  // trace_menu.cpp

inline void addLevelSections(TraceWriter& trace) {
  addRunSection(trace);
  addCarSection(trace);
  addRoadSection(trace);
}

}  // namespace brak
