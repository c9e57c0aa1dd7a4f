// The "road" section of the headless trace: where the road ring stands, while a level's
// spawner exists.
#include "app/trace_sections.h"
#include "track/spawn_manager_city.h"

namespace brak {

void addRoadSection(TraceWriter& trace) {
  trace.addSection([](nlohmann::ordered_json& line) {
    const SpawnManagerCity* s = SpawnManagerCity::active.get();
    if (!s) return;
    const bool hasRing = !s->roads.empty() && s->nextRoad >= 0 &&
                         s->nextRoad < static_cast<int>(s->roads.size()) &&
                         s->roads[static_cast<std::size_t>(s->nextRoad)].road;
    line["road"] = {
        {"z", s->travelled()},
        {"begin", s->begin},
        {"current", s->currentRoad},
        {"next", s->nextRoad},
        {"nextTag", hasRing ? s->roads[static_cast<std::size_t>(s->nextRoad)].road->tag() : std::string()},
    };
  });
}

}  // namespace brak
