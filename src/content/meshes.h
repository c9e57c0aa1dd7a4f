// The game's procedural low-poly meshes, the per-scene looks (sky, fog, light), and the step
// that puts Visuals on the templates: what a modelling tool and a scene editor would hold.
//
// Sections: meshes, looks, car shapes, visuals on templates.
#pragma once

#include <string>
#include <string_view>

#include "core/catalogue.h"
#include "platform/math.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace brak::content {

// ---- meshes

// Road kinds are built to their size (so that scenery is not stretched), confetti is spread over
// it (its pieces keep their size); every other kind is built at its natural size and scaled by
// the renderer.
bool meshBakesSize(MeshKind kind);
// Fills `out` with the mesh of a kind in a style (Visual::variant). `size` matters only where
// meshBakesSize. An unknown kind or style gives a small magenta box, so that it shows.
void buildMesh(MeshKind kind, int variant, Vec3 size, MeshData& out);

// ---- looks

// The sky, fog and light of a scene, by its name: each level has its own; menus share one.
SceneLook lookForScene(std::string_view scene);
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
};
// The shape of the car at this catalogue index (any index gives some shape).
CarShape carShape(int carIndex);
// Where wheel i (0 front left, 1 front right, 2 rear left, 3 rear right) of that car sits.
Vec3 carWheelPosition(int carIndex, int wheel);

// ---- visuals on templates

// The showroom behind the main menu: the current car on a stretch of its own road, seen from
// in front, with its own camera. Only Visuals and a camera: nothing in it runs.
void buildMenuBackdrop(World& world, const GameData& data);

// A car's model as Visuals only (its body and four wheels) under `parent`, in metres in its own
// frame with the ground at y 0: what the garage screens show.
GameObject& buildCarModel(World& world, GameObject& parent, std::string name, const Catalogue& cat,
                          int carIndex);
// Gives every template that the catalogue names (cars, roads, obstacles, pillars, pickups) its
// Visuals, where it has none yet. Run once after every template is registered.
void attachVisuals(TemplateLibrary& templates, const GameData& data);

}  // namespace brak::content
