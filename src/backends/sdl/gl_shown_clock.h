// When each animated visual came into view, so that an effect that plays once when shown (a
// burst, falling paper) starts then, and a picture shot on a later frame is as far into its
// cycle as a player would see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

#include "platform/recycled.h"
#include "platform/render.h"
#include "platform/world.h"

namespace brak::glr {

struct MeshCache;

struct ShownClock {
  explicit ShownClock(std::size_t room) { shownAt.reserve(room); }

  // Seconds since a visual's object came into view, for effects that play once when shown.
  float shownFor(const Visual& v, double now);
  // Notes which animated visuals are shown this frame without drawing.
  void observe(World& world, MeshCache& meshes);
  // Forgets, every 300 frames, the effects whose objects were not seen for a while.
  void forgetUnseen();

  // id: (since, frame seen); its entries live in recycled memory, so that objects made mid-run
  // take the room of those gone.
  using ShownEntry = std::pair<const std::uint64_t, std::pair<double, std::uint64_t>>;
  std::unordered_map<std::uint64_t, std::pair<double, std::uint64_t>, std::hash<std::uint64_t>,
                     std::equal_to<std::uint64_t>, recycled::Allocator<ShownEntry>>
      shownAt;
  std::uint64_t frameNo = 0;  // the world's frame count plus one, so that 0 means never seen
};

}  // namespace brak::glr
