// When each animated visual came into view.
#include "backends/sdl/gl_shown_clock.h"

#include <iterator>

#include "backends/sdl/gl_mesh_cache.h"
#include "platform/object.h"

namespace brak::glr {

// A new id gets the pair (0, 0) from the map, so its clock starts at now. A missed frame starts it
// again: last seen on 10, it runs on at 11 but restarts at 12.
float ShownClock::shownFor(const Visual& v, double now) {
  auto& e = shownAt[v.gameObject().id()];
  if (e.second + 1 < frameNo || e.second == 0) e.first = now;
  e.second = frameNo;
  return static_cast<float>(now - e.first) + v.phase;
}

void ShownClock::observe(World& world, MeshCache& meshes) {
  frameNo = world.time().frameCount + 1;
  const double now = world.time().realtimeSinceStartup;
  world.forEachObject([&](GameObject& o) {
    if (!o.activeInHierarchy()) return;
    if (auto* v = o.get<Visual>(); v && v->enabled() && v->kind != MeshId::None &&
                                   meshes.mesh(*v).animation != MeshData::Animation::None)
      shownFor(*v, now);
  });
}

// What is erased here has missed a frame, so shownFor would restart it anyway: at 300, an entry
// last seen on 297 goes and one from 298 stays.
void ShownClock::forgetUnseen() {
  if (frameNo % 300 == 0)
    for (auto it = shownAt.begin(); it != shownAt.end();)
      it = it->second.second + 2 < frameNo ? shownAt.erase(it) : std::next(it);
}

}  // namespace brak::glr
