// The "road" section of the headless trace: where the road ring stands, while a level's
// spawner exists.
#include "app/trace_sections.h"
#include "platform/physics.h"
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
    // Track objects: coins lying on the road, the pillar shown and whether its ball flies (kicked),
    // the turn-360 pickup.
    int coins = 0;
    for (const GameObject* c : s->coins) coins += c && c->activeInHierarchy() ? 1 : 0;
    int pillar = -1;
    bool ballKicked = false;
    for (std::size_t i = 0; i < s->pillars.size(); ++i) {
      const GameObject* p = s->livePillar(static_cast<int>(i));
      if (!p || !p->activeInHierarchy()) continue;
      pillar = static_cast<int>(i);
      if (const GameObject* ball = p->child("Ball"))
        if (const auto* body = ball->get<RigidBody>()) ballKicked = body->velocity.z != 0;
    }
    line["road"]["coins"] = coins;
    line["road"]["pillar"] = pillar;
    line["road"]["ballKicked"] = ballKicked;
    line["road"]["turn360"] = s->turn360 && s->turn360->activeInHierarchy();
    // The level's row, and across the road (local x) where each shown obstacle stands.
    line["road"]["level"] = std::string(levelName(s->tuning.level));
    auto xs = nlohmann::ordered_json::array();
    for (const GameObject* o : s->obstacles)
      if (o && o->activeInHierarchy()) xs.push_back(o->transform().localPosition().x);
    line["road"]["obstacles"] = std::move(xs);
  });
}

}  // namespace brak
