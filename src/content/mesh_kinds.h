// The content layer's meshes: every mesh the game draws, as the kinds that content/ builds and
// the ids under which the renderer asks for them (platform's MeshId), and the road themes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/render.h"

namespace brak::content {

// Every mesh the game draws. Meshes are built in one frame: y up, +x on the player's left, the
// front (a car's nose, the road ahead) toward -z, the origin on the ground under the middle.
// Sizes are natural (metres); Visual::size scales them.
enum class MeshKind : std::uint16_t {
  None,
  // generic shapes, one metre across
  Box,
  Sphere,
  Cylinder,
  // cars: `variant` is the car's index in the catalogue (its body style)
  Car,
  Wheel,      // one wheel, its axle along x, centred on the object
  SecretCar,  // the gold secret car on the track
  // road: `variant` is a RoadTheme
  Road,         // the surface of one segment with its edge lines and shoulders, `size.z` long
  RoadBorder,   // a side wall, `size.z` long
  RoadMarking,  // the dashed centre line, `size.z` long
  Arrow,        // a chevron on the road pointing toward +x (flip it with the rotation)
  // a level's land beside one segment: ground or water and what stands on it; `variant` is the
  // level (core's Levels), `size.x` the width of the road it flanks, `size.z` the length
  Scenery,
  // obstacles
  Cone,
  Barrier,
  Taxi,
  HayBale,
  Tractor,
  Fence,
  Cactus,
  Rock,
  Barrel,
  TankTrap,
  Sandbag,
  Tyre,
  Log,
  Parasol,
  Surfboard,
  Crate,
  Zombie,
  Wreck,
  Container,
  Forklift,
  Snowman,
  IceBlock,
  Boulder,
  TyreWall,
  Buoy,
  // pickups and track objects
  Coin,
  Turn360,
  Shield,
  Hide,
  Magnet,  // the permanent magnet power-up: a horseshoe facing the camera
  Pillar,
  Ball,
  // effects
  CrashEffect,   // a burst of fire and debris
  CrashFigure,   // the figure that flies into the camera
  ShieldEffect,  // a see-through bubble around the car
  ExhaustFlame,  // a flame pointing toward +z (out of the exhaust)
  TyreSmoke,     // a cloud of puffs
  Confetti,      // falling paper pieces
  Count
};

// The generic shapes keep the ids the platform gives them; the game's own follow.
static_assert(static_cast<std::uint16_t>(MeshKind::None) == static_cast<std::uint16_t>(MeshId::None));
static_assert(static_cast<std::uint16_t>(MeshKind::Box) == static_cast<std::uint16_t>(MeshId::Box));
static_assert(static_cast<std::uint16_t>(MeshKind::Sphere) == static_cast<std::uint16_t>(MeshId::Sphere));
static_assert(static_cast<std::uint16_t>(MeshKind::Cylinder) == static_cast<std::uint16_t>(MeshId::Cylinder));
static_assert(static_cast<std::uint16_t>(MeshKind::Car) == static_cast<std::uint16_t>(MeshId::FirstContent));

// The id a Visual carries for a kind, and back (an id content does not know gives Count).
constexpr MeshId meshId(MeshKind kind) { return static_cast<MeshId>(static_cast<std::uint16_t>(kind)); }
constexpr MeshKind meshKind(MeshId id) {
  const auto n = static_cast<std::uint16_t>(id);
  return n < static_cast<std::uint16_t>(MeshKind::Count) ? static_cast<MeshKind>(n) : MeshKind::Count;
}

// Each kind's name, as tables outside content (the pickups' rows) name meshes.
inline constexpr std::array<std::string_view, static_cast<std::size_t>(MeshKind::Count)> kMeshNames = {
    "None",     "Box",        "Sphere",      "Cylinder",    "Car",          "Wheel",        "SecretCar",
    "Road",     "RoadBorder", "RoadMarking", "Arrow",       "Scenery",      "Cone",         "Barrier",
    "Taxi",     "HayBale",    "Tractor",     "Fence",       "Cactus",       "Rock",         "Barrel",
    "TankTrap", "Sandbag",    "Tyre",        "Log",         "Parasol",      "Surfboard",    "Crate",
    "Zombie",   "Wreck",      "Container",   "Forklift",    "Snowman",      "IceBlock",     "Boulder",
    "TyreWall", "Buoy",       "Coin",        "Turn360",     "Shield",       "Hide",         "Magnet",
    "Pillar",   "Ball",       "CrashEffect", "CrashFigure", "ShieldEffect", "ExhaustFlame", "TyreSmoke",
    "Confetti",
};
// The kind of that name; Count when there is none.
constexpr MeshKind meshNamed(std::string_view name) {
  for (std::size_t i = 0; i < kMeshNames.size(); ++i)
    if (kMeshNames[i] == name) return static_cast<MeshKind>(i);
  return MeshKind::Count;
}
static_assert(meshNamed("Confetti") == MeshKind::Confetti && meshNamed("Box") == MeshKind::Box);

// The look of a car's track: road surface, markings, shoulders and walls (what lies beyond them
// is the level's Scenery).
enum class RoadTheme : std::uint8_t {
  City,
  Farm,
  Desert,
  Warzone,
  Rally,
  Beach,
  Wasteland,
  Mountain,
  Port,
  Winter,
  Rocks,
  Circuit,
  Surf,
  Count
};

}  // namespace brak::content
