// The game's procedural low-poly meshes, the per-scene looks (sky, fog, light), and the step
// that puts Visuals on the templates: what a modelling tool and a scene editor would hold. The
// meshes are built by family: meshes_cars.cpp, meshes_road.cpp, meshes_track_objects.cpp and
// meshes_effects.cpp (their shared builder in mesh_builder.h); the looks are in looks.cpp.
//
// Sections: meshes, looks, car shapes, visuals on templates.
#pragma once

#include <string>
#include <string_view>

#include "content/mesh_kinds.h"
#include "core/catalogue.h"
#include "platform/math.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace brak::content {

// ---- meshes

// Road and scenery kinds are built to their size (so that what stands on them is not stretched), confetti is
// spread over it (its pieces keep their size); every other kind is built at its natural size and scaled by
// the renderer.
// The renderer asks both by a Visual's id (meshId of a MeshKind).
bool meshBakesSize(MeshId id);
// Fills `out` with the mesh of an id in a style (Visual::variant). `size` matters only where
// meshBakesSize. An unknown id or style gives a small magenta box, so that it shows.
void buildMesh(MeshId id, int variant, Vec3 size, MeshData& out);
// The pickups' style in the colour-blind-safe palette, and the confetti's with reduced motion.
inline constexpr int kSafePaletteVariant = 1;
inline constexpr int kSoftConfettiVariant = 1;
// A Scenery variant is the level (Levels); this added to it gives only the level's water, drawn
// apart so that its light can ripple. Only levels for which sceneryHasWater have any.
inline constexpr int kSceneryWaterPart = 64;
bool sceneryHasWater(Levels level);

// ---- looks

// The sky, fog and light of a scene, by its name: each level has its own; menus share one.
SceneLook lookForScene(std::string_view scene);
// Whether the looks table has a row for `level`.
bool levelHasLook(Levels level);
// The road theme of a road template name ("road/city-a" is City); City when unknown.
RoadTheme roadThemeOf(std::string_view roadTemplate);

// ---- car shapes

// The proportions of a car body, in metres, in the mesh frame (nose toward -z, ground at y 0).
struct CarShape {
  float length = 4.2f;
  float width = 1.8f;
  float wheelRadius = 0.36f;
  float wheelWidth = 0.26f;
  float wheelBase = 2.6f;  // between the front and rear axles
  float track = 1.55f;     // between the left and right wheel centres
  float roof = 1.5f;       // height of the roof
  // Parts that some bodies carry as objects of their own: a slowly turning roof beacon, a spare
  // wheel kept upright at the rear, a lantern hung from the roof rack.
  bool roofBeacon = false;
  bool spareWheel = false;
  bool lantern = false;
};
// The shape of the car at this catalogue index (any index gives some shape).
CarShape carShape(int carIndex);
// Where wheel i (0 front left, 1 front right, 2 rear left, 3 rear right) of that car sits.
Vec3 carWheelPosition(int carIndex, int wheel);

// ---- visuals on templates

// A still model of car `index` named `name` under `parent` (body in its paint and four wheels, in
// metres in its own frame with the ground at y 0), drawn on `layer`: only Visuals, nothing in it
// runs. The garage screens, the menu's showroom and the lent car's picture show it.
GameObject& buildCarModel(World& world, GameObject& parent, std::string name, const Catalogue& catalogue,
                          int index, int layer = 0);

// A photo stage for car pictures at `at`: every car's still model, hidden, before a camera that
// draws only `layer` into the render texture `texture` of width x height pixels. The stage starts
// hidden; its owner shows it with the one model it wants.
struct CarPortraits {
  GameObject* stage = nullptr;
  std::vector<GameObject*> models;  // by car index
};
CarPortraits buildCarPortraits(World& world, const Catalogue& catalogue, const std::string& texture,
                               int width, int height, int layer, Vec3 at);

// The showroom behind the main menu: the current car on a stretch of its own road, seen from
// in front, with its own camera. Only Visuals and a camera: nothing in it runs.
void buildMenuBackdrop(World& world, const GameData& data);

// Gives every template that the catalogue names (cars, roads, obstacles, pillars, pickups) its
// Visuals, where it has none yet. Run once after every template is registered.
void attachVisuals(TemplateLibrary& templates, const GameData& data);

}  // namespace brak::content
