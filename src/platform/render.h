// What a scene object looks like: a Visual names one of the game's procedural low-poly meshes
// (a mesh id and a style within it), the paint that tints it, its size and its place in the
// object's frame. A scene may carry an Environment (sky, fog, light) and cameras may name the
// layers they draw. The renderer (backends/sdl) reads these; game code only sets them.
//
// Cameras themselves, and the render texture that a camera draws into for a RawImage, are in
// platform/camera.h.
//
// Sections: MeshId, Visual, SceneLook and Environment, CameraLayers, mesh data.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"

namespace brak {

// Which mesh a Visual draws. The generic shapes (one metre across) have ids of their own; every
// other id belongs to the content layer, which numbers its meshes from FirstContent on and
// builds one whenever the renderer asks for it by id. Meshes are built in one frame: y up, +x on
// the player's left, the front toward -z, the origin on the ground under the middle. Sizes are
// natural (metres); Visual::size scales them.
enum class MeshId : std::uint16_t {
  None,  // draws nothing
  Box,
  Sphere,
  Cylinder,
  FirstContent
};

// A surface's look over the mesh's own colours: a tint, and the offset of its main texture
// ("_MainTex"), which the renderer turns into a moving ripple of the surface's light.
struct Material {
  Color color = Color::white();
  Vec2 mainTextureOffset{};
};

class Visual : public BehaviourOf<Visual> {
 public:
  MeshId kind = MeshId::Box;
  int variant = 0;  // the style within the mesh: a car's body style, a road's theme
  // Tints the painted parts of the mesh (a car's body); alpha below 1 draws it see-through.
  Color color = Color::white();
  Vec3 size = Vec3::one();  // scale of the natural mesh, per axis
  Vec3 offset{};            // the mesh origin in the object's own frame
  Quat rotation{};          // the mesh orientation in the object's own frame
  int layer = 0;            // cameras pick the layers they draw (CameraLayers)
  // Animated kinds (flames, smoke, confetti, the shield) start their cycle here, in seconds.
  float phase = 0;
  // Empty: the mesh as built. Else the first material tints it and ripples it by its offset.
  std::vector<Material> materials;
};

// The light and air of a scene: a sky gradient, linear fog and one sun.
struct SceneLook {
  Color skyTop{0.33f, 0.55f, 0.85f, 1};
  Color horizon{0.75f, 0.85f, 0.95f, 1};
  Color fog{0.75f, 0.85f, 0.95f, 1};
  float fogStart = 60;  // metres from the camera
  float fogEnd = 260;
  Vec3 sunDirection{0.3f, -1.0f, -0.4f};  // the way the light travels
  Color sun{1, 0.96f, 0.88f, 1};
  Color ambient{0.42f, 0.45f, 0.52f, 1};
};

// Overrides the look that the renderer picks for the scene by its name.
class Environment : public BehaviourOf<Environment> {
 public:
  SceneLook look;
};

// The layers a camera draws. Without it a camera that draws to the screen draws layer 0 only,
// and one that draws into a render texture draws every layer except 0 (the confetti).
class CameraLayers : public BehaviourOf<CameraLayers> {
 public:
  std::uint32_t mask = 1;  // bit n: layer n
};

// A soft round shadow cast straight down under a model: the orthographic projection of a shadow
// texture. `orthographicSize` is half the width of the patch it darkens, in the units of its
// object's frame (interface pixels under a panel, metres in the world). Screens enlarge and
// shrink it with the model it belongs to.
class ShadowProjector : public BehaviourOf<ShadowProjector> {
 public:
  float orthographicSize = 1;
  float strength = 0.45f;  // darkness at the centre, 0 to 1
};

// ---- mesh data, as the content layer builds it for the renderer -------------------------------

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Color color;
  float paint = 0;  // 1: takes the Visual's colour; 0: keeps its own
  // Animated kinds: the centre of the piece this vertex belongs to, and a seed in [0, 1).
  Vec3 pieceCentre;
  float seed = 0;
};

// Triangles: three indices each into the vertices.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  // How the renderer moves the pieces over time.
  enum class Animation : std::uint8_t {
    None,
    Flicker,
    Puffs,
    Fall,
    Pulse,
    Burst
  } animation = Animation::None;
  bool transparent = false;  // drawn after the solid meshes, blended
};

}  // namespace brak
