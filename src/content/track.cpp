// Track templates: road segments and obstacles for every name the car catalogue uses, and the
// level spawner with its scene values.
//
// Frames: templates are built upright (y up, +x on the player's left, the road ahead toward -z).
// The spawner makes its copies with no world rotation under the road container, so they stay
// upright there. A road segment is 230 long and its origin lies 30 from its start: it runs from
// z +30 to z -200. The spawner hides the segment under the car once the car is 205 past its
// origin, so the car has then left it (by 5), and it judges a wall-tap stage lost at 170 past
// the origin, while the car is still on the segment (30 before its end).
//
// Sections: road segments, obstacles, registration, the spawner, the level's scenery.
#include "content/track.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "content/meshes.h"
#include "core/pickups.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/world.h"
#include "track/roads.h"
#include "track/scenery_strip.h"
#include "track/spawn_manager_farmland.h"
#include "track/spawn_manager_winding.h"
#include "ui/decor_behaviours.h"

namespace brak::content {
namespace {

// ---- road segments --------------------------------------------------------------------------

constexpr float kSegmentLength = SpawnManagerCity::kRoadLength;
constexpr float kSegmentBehind = 30;                                   // origin to the start
constexpr float kSegmentMiddle = kSegmentBehind - kSegmentLength / 2;  // z of the middle
// The inner faces of the two walls, where the car meets them: the car rides a wall at these x.
constexpr float kLeftWallFace = 11.9f;
constexpr float kRightWallFace = -11.25f;
constexpr float kWallThickness = 3;
constexpr float kWallHeight = 3;
constexpr float kRoadWidth = 30;  // surface with shoulders, beyond the walls

void addVisual(GameObject& o, MeshKind kind, int variant, Vec3 size, Vec3 offset = {}, Quat rotation = {}) {
  Visual& v = o.add<Visual>();
  v.kind = meshId(kind);
  v.variant = variant;
  v.size = size;
  v.offset = offset;
  v.rotation = rotation;
}

// A side wall: a trigger volume along the whole segment. Untagged it is fatal to touch; the
// spawner retags the wall of a wall-tap segment "Wall Tap".
void addWall(GameObject& segment, const char* name, float innerFace, float outward, int theme,
             float middle = kSegmentMiddle) {
  GameObject& wall = segment.createChild(name);
  wall.transform().setLocalPosition({innerFace + outward * kWallThickness / 2, 0, middle});
  BoxVolume& box = wall.add<BoxVolume>();
  box.isTrigger = true;
  box.center = {0, kWallHeight / 2, 0};
  box.size = {kWallThickness, kWallHeight, kSegmentLength};
  addVisual(wall, MeshKind::RoadBorder, theme, {kWallThickness, kWallHeight, kSegmentLength});
}

// Chevrons down the segment pointing at the wall of a wall-tap stage; hidden unless the
// spawner shows them.
void addArrows(GameObject& segment, const char* name, float side, int theme) {
  GameObject& arrows = segment.createChild(name);
  arrows.transform().setLocalPosition({side * 6, 0.02f, kSegmentMiddle});
  // The mesh points toward +x; the right-hand arrows are turned round.
  const Quat turn = side > 0 ? Quat::identity() : Quat::euler(0, 180, 0);
  for (int i = 0; i < 4; ++i) {
    GameObject& a = arrows.createChild("Arrow");
    a.transform().setLocalPosition({0, 0, -kSegmentLength / 2 + 40 + static_cast<float>(i) * 50.0f});
    addVisual(a, MeshKind::Arrow, theme, {3, 1, 3}, {}, turn);
    // Flashes between a bright and a pale coat while shown.
    a.get<Visual>()->materials = {Material{Color{1, 0.85f, 0.1f, 1}, {}}, Material{Color{1, 1, 1, 1}, {}}};
    a.add<ArrowMaterialChanger>();
  }
  arrows.setActive(false);
}

void buildRoad(Template& t) {
  const int theme = static_cast<int>(roadThemeOf(t.name()));
  GameObject& root = t.root();
  // The surface carries no volume: only the walls are met.
  addVisual(root, MeshKind::Road, theme, {kRoadWidth, 1, kSegmentLength}, {0, 0, kSegmentMiddle});
  GameObject& marking = root.createChild("Marking");
  addVisual(marking, MeshKind::RoadMarking, theme, {0.3f, 1, kSegmentLength}, {0, 0.01f, kSegmentMiddle});
  // The paint shimmers a little.
  {
    Visual& v = *marking.get<Visual>();
    v.materials = {Material{}};
    marking.add<MoveUVS>().Rend = &v;
  }
  addArrows(root, kArrowsLeftName, +1, theme);
  addArrows(root, kArrowsRightName, -1, theme);
  addWall(root, kLeftBorderName, kLeftWallFace, +1, theme);
  addWall(root, kRightBorderName, kRightWallFace, -1, theme);
}

// The winding roads of Touge and Rally: walls set wide, at x +-kWindingWallFace, and a lane
// drawn along the centre line that the lane bands follow (x by distance s into the segment).
// The car starts on it at -5 or -11. The origin lies kWindingBehind from the start, so that a
// segment turned round (Rally) and laid 230 + 161.36 on covers exactly the stretch that a
// forward one laid 230 on would: s runs from -34.32 to 195.68.
constexpr float kWindingBehind = (kSegmentLength - SpawnManagerRally::kRevertOffset) / 2;
constexpr float kWindingMiddle = kWindingBehind - kSegmentLength / 2;
constexpr float kWindingWallFace = 21;
constexpr float kWindingRoadWidth = 50;
struct CentrePoint {
  float s, x;
};
constexpr CentrePoint kWindingCentre[] = {{-35, -5}, {0, -9},  {25, -10}, {55, -5}, {85, 1},
                                          {115, 6},  {140, 7}, {165, 3},  {185, 0}, {196, -5}};

float windingCentre(float s) {
  for (std::size_t i = 1; i < std::size(kWindingCentre); ++i) {
    const CentrePoint a = kWindingCentre[i - 1], b = kWindingCentre[i];
    if (s <= b.s) return a.x + (b.x - a.x) * std::clamp((s - a.s) / (b.s - a.s), 0.0f, 1.0f);
  }
  return kWindingCentre[std::size(kWindingCentre) - 1].x;
}

void buildWindingRoad(Template& t, std::string_view roadName) {
  const int theme = static_cast<int>(roadThemeOf(roadName));
  GameObject& root = t.root();
  addVisual(root, MeshKind::Road, theme, {kWindingRoadWidth, 1, kSegmentLength}, {0, 0, kWindingMiddle});
  // The lane: short pieces of marking on both edges and in the middle, each turned along the
  // centre line. The segment runs toward -z, so distance s into it lies at z = behind - s.
  GameObject& lane = root.createChild("Lane");
  constexpr float kPiece = 10;
  for (float s = -kWindingBehind; s < kSegmentLength - kWindingBehind - 0.5f; s += kPiece) {
    const float x0 = windingCentre(s), x1 = windingCentre(s + kPiece);
    const float heading = std::atan2(x1 - x0, kPiece) * 180 / 3.14159265f;
    const Quat turn = Quat::euler(0, heading, 0);
    const float len = std::sqrt(kPiece * kPiece + (x1 - x0) * (x1 - x0));
    for (float across : {-9.0f, 0.0f, 9.0f}) {
      const Vec3 at{(x0 + x1) / 2 + across, 0.012f, kWindingBehind - (s + kPiece / 2)};
      addVisual(lane, MeshKind::RoadMarking, theme, {across == 0 ? 0.3f : 0.6f, 1, len}, at, turn);
    }
  }
  addArrows(root, kArrowsLeftName, +1, theme);
  addArrows(root, kArrowsRightName, -1, theme);
  addWall(root, kLeftBorderName, kWindingWallFace, +1, theme, kWindingMiddle);
  addWall(root, kRightBorderName, -kWindingWallFace, -1, theme, kWindingMiddle);
}

// ---- obstacles ------------------------------------------------------------------------------

struct ObstacleKind {
  std::string_view name;  // after "obstacle/"
  MeshKind mesh;
  const char* tag;
  Vec3 size;        // the trigger box, metres: width (x), height (y), depth (z)
  float scale = 1;  // of the mesh and the box: the bigger and smaller kinds of one figure
};

constexpr ObstacleKind kObstacleKinds[] = {
    {"cone", MeshKind::Cone, "Obstacle", {0.8f, 1.0f, 0.8f}},
    {"barrier", MeshKind::Barrier, "Obstacle", {3.0f, 1.2f, 0.8f}},
    {"taxi", MeshKind::Taxi, "Obstacle", {2.0f, 1.6f, 4.5f}},
    {"haybale", MeshKind::HayBale, "Obstacle", {1.8f, 1.4f, 1.4f}},
    {"tractor", MeshKind::Tractor, "Obstacle", {2.4f, 2.8f, 3.8f}},
    {"fence", MeshKind::Fence, "Obstacle", {3.5f, 1.3f, 0.4f}},
    {"cactus", MeshKind::Cactus, "Obstacle", {1.2f, 3.0f, 1.2f}},
    {"rock", MeshKind::Rock, "Obstacle", {2.0f, 1.5f, 2.0f}},
    {"barrel", MeshKind::Barrel, "Obstacle", {0.9f, 1.2f, 0.9f}},
    {"tanktrap", MeshKind::TankTrap, "Obstacle", {1.8f, 1.5f, 1.8f}},
    {"sandbag", MeshKind::Sandbag, "Obstacle", {3.0f, 1.0f, 1.2f}},
    {"tyre", MeshKind::Tyre, "Obstacle", {1.2f, 0.8f, 1.2f}},
    {"log", MeshKind::Log, "Obstacle", {3.5f, 0.8f, 0.8f}},
    {"parasol", MeshKind::Parasol, "Obstacle", {2.4f, 2.4f, 2.4f}},
    {"surfboard", MeshKind::Surfboard, "Obstacle", {0.7f, 2.4f, 0.5f}},
    {"crate", MeshKind::Crate, "Obstacle", {1.4f, 1.4f, 1.4f}},
    {"zombie", MeshKind::Zombie, "Zombie", {0.9f, 1.9f, 0.9f}},
    {"brute", MeshKind::Zombie, "Zombie", {0.9f, 1.9f, 0.9f}, 1.3f},
    {"runner", MeshKind::Zombie, "Zombie", {0.9f, 1.9f, 0.9f}, 0.8f},
    {"wreck", MeshKind::Wreck, "Obstacle", {2.0f, 1.5f, 4.3f}},
    {"container", MeshKind::Container, "Obstacle", {2.5f, 2.6f, 6.0f}},
    {"forklift", MeshKind::Forklift, "Obstacle", {1.4f, 2.2f, 2.8f}},
    {"snowman", MeshKind::Snowman, "Snowman", {1.2f, 1.9f, 1.2f}},
    {"snowgiant", MeshKind::Snowman, "Snowman", {1.2f, 1.9f, 1.2f}, 1.4f},
    {"snowkid", MeshKind::Snowman, "Snowman", {1.2f, 1.9f, 1.2f}, 0.7f},
    {"iceblock", MeshKind::IceBlock, "Obstacle", {1.6f, 1.6f, 1.6f}},
    {"boulder", MeshKind::Boulder, "Obstacle", {2.6f, 2.2f, 2.6f}},
    {"tyrewall", MeshKind::TyreWall, "Obstacle", {3.5f, 1.0f, 1.2f}},
    {"buoy", MeshKind::Buoy, "Obstacle", {1.2f, 1.6f, 1.2f}},
};

constexpr ObstacleKind kUnknownObstacle{"", MeshKind::Box, "Obstacle", {1.5f, 1.5f, 1.5f}};

const ObstacleKind& obstacleKind(std::string_view templateName) {
  const std::string_view kind = templateName.substr(templateName.find('/') + 1);
  for (const ObstacleKind& k : kObstacleKinds)
    if (k.name == kind) return k;
  logLine("Track: unknown obstacle kind \"" + std::string(templateName) + "\"; it becomes a plain block");
  return kUnknownObstacle;
}

void buildObstacle(Template& t) {
  const ObstacleKind& k = obstacleKind(t.name());
  GameObject& root = t.root();
  root.setTag(k.tag);
  BoxVolume& box = root.add<BoxVolume>();
  box.isTrigger = true;
  box.center = {0, k.scale * k.size.y / 2, 0};
  box.size = k.size * k.scale;
  // Obstacle meshes come at their natural size times the kind's scale; the plain block is sized
  // to its volume.
  addVisual(root, k.mesh, 0, k.mesh == MeshKind::Box ? k.size : Vec3::one() * k.scale,
            k.mesh == MeshKind::Box ? Vec3{0, k.size.y / 2, 0} : Vec3{});
  if (k.mesh == MeshKind::Zombie) {
    Animator& anim = root.add<Animator>();
    anim.states = {{"Zombie_Idle", 1.0f, true}, {kZombieWalkState, 1.2f, true}};
    anim.defaultState = "Zombie_Idle";
  }
}

// ---- coins, pickups, pillars and the secret car ---------------------------------------------------

// A coin: the spawner lays it at road height and tilts it 70 degrees back under the container
// (20 degrees toward the camera in the world), then spins it about its own y. The disc floats a
// metre up that axis so that it stays clear of the road while it spins.
void buildCoin(Template& t, const PickupInfo& coin) {
  GameObject& root = t.root();
  root.setTag(std::string(coin.tag));
  BoxVolume& box = root.add<BoxVolume>();
  box.isTrigger = true;
  box.center = {0, 1, 0};
  box.size = Vec3::one() * coin.volume;
  addVisual(root, meshNamed(coin.mesh), 0, Vec3::one(), {0, 1, 0});
  root.add<SafePaletteStyle>().variant = kSafePaletteVariant;
}

// A floating pickup. The spawner gives the copy the template's rotation as its local rotation
// under the road container (whose local z is up), so the template is turned back by 90 degrees
// about x: the copy then stands upright in the world.
void buildPickup(Template& t, const PickupInfo& pickup) {
  GameObject& root = t.root();
  root.setTag(std::string(pickup.tag));
  root.transform().setLocalRotation(Quat::euler(90, 0, 0));
  BoxVolume& box = root.add<BoxVolume>();
  box.isTrigger = true;
  box.size = Vec3::one() * pickup.volume;
  addVisual(root, meshNamed(pickup.mesh), 0, Vec3::one());
  root.add<SafePaletteStyle>().variant = kSafePaletteVariant;
}

// A gymkhana post with a ball beside it that the car kicks. The spawner makes a copy turned 90
// degrees about y and puts its origin 4.6 below the road, at x 8.7 (left) or -20.2 (right); the
// post and the ball are placed from there so that they stand on the road, the ball 5 from the
// middle on the pillar's side and the post 2.5 further out. Only the ball has a volume: a solid
// body whose holder (the pillar) goes a second after the kick.
void buildPillar(Template& t, bool left) {
  GameObject& root = t.root();
  const Quat made = Quat::euler(0, 90, 0);  // the turn the spawner gives the copy
  const float originX = left ? SpawnManagerCity::kLeftPillarX : SpawnManagerCity::kRightPillarX;
  const float side = left ? 1.0f : -1.0f;
  const float lift = -SpawnManagerCity::kPillarHeight;
  // Offsets wanted in the world, turned into the pillar's own frame.
  auto own = [&](Vec3 worldOffset) { return made.inverse() * worldOffset; };
  GameObject& post = root.createChild("Post");
  post.transform().setLocalPosition(own({side * 7.5f - originX, lift, 0}));
  post.transform().setLocalRotation(made.inverse());
  addVisual(post, MeshKind::Pillar, 0, Vec3::one());
  GameObject& ball = root.createChild("Ball");
  ball.setTag("Ball");
  ball.transform().setLocalPosition(own({side * 5.0f - originX, lift + 0.5f, 0}));
  BoxVolume& box = ball.add<BoxVolume>();
  box.isTrigger = false;
  box.size = {1, 1, 1};
  ball.add<RigidBody>();
  addVisual(ball, MeshKind::Ball, 0, Vec3::one());
  // The root itself shows nothing (the visuals pass leaves a root that has a Visual alone).
  addVisual(root, MeshKind::None, 0, Vec3::one());
}

}  // namespace

// ---- registration ---------------------------------------------------------------------------

void registerTrackTemplates(SceneRegistry& /*scenes*/, TemplateLibrary& templates, const GameData& data) {
  std::set<std::string, std::less<>> roadNames;
  std::set<std::string, std::less<>> obstacleNames;
  for (const LevelSettings& car : data.catalogue.cars) {
    roadNames.insert(car.roads.begin(), car.roads.end());
    obstacleNames.insert(car.obstacles.begin(), car.obstacles.end());
  }
  for (const std::string& name : roadNames) {
    buildRoad(templates.add(name));
    buildWindingRoad(templates.add(name + std::string(kWindingRoadBuild)), name);
  }
  for (const std::string& name : obstacleNames) buildObstacle(templates.add(name));

  // The pickups with one template for every level (the coin), then those each level names.
  std::set<std::string, std::less<>> made;
  for (const PickupInfo& p : pickups()) {
    if (p.templateName.empty() || !made.insert(std::string(p.templateName)).second) continue;
    Template& t = templates.add(std::string(p.templateName));
    if (p.kind == PickupKind::Coin)
      buildCoin(t, p);
    else
      buildPickup(t, p);
  }
  for (const LevelSettings& car : data.catalogue.cars) {
    for (const PickupInfo& p : pickups()) {
      if (!p.levelTemplate) continue;
      const std::string& name = car.*p.levelTemplate;
      if (!name.empty() && made.insert(name).second) buildPickup(templates.add(name), p);
    }
    for (bool left : {true, false}) {
      const std::string& name = left ? car.pillarLeft : car.pillarRight;
      if (!name.empty() && made.insert(name).second) buildPillar(templates.add(name), left);
    }
  }
}

// ---- the spawner ----------------------------------------------------------------------------

// The spawner of a level's row: the reference with the row's numbers, or the strategy that
// differs in kind.
SpawnManagerCity& addSpawnerOfKind(GameObject& holder, const SpawnerTuning& row) {
  switch (row.strategy) {
    case SpawnerStrategy::Farmland:
      return holder.add<SpawnManagerFarmland>();
    case SpawnerStrategy::Touge:
      return holder.add<SpawnManagerTouge>();
    case SpawnerStrategy::Rally:
      return holder.add<SpawnManagerRally>();
    case SpawnerStrategy::Reference:
      break;
  }
  return holder.add<SpawnManagerCity>();
}

SpawnManagerCity& addSpawner(GameObject& holder, Transform& roadContainer, const GameData& data,
                             Levels level) {
  const SpawnerTuning& row = spawnerTuning(level);
  auto& s = addSpawnerOfKind(holder, row);
  s.applyTuning(row);
  configureSpawner(s, roadContainer, data);
  // The gold secret car, parked behind the car until the spawner brings it out. It is an
  // obstacle: a shield saves the car once, as from any other.
  GameObject& secret = s.world().create("SecretCarObstacle", &roadContainer.gameObject());
  secret.setTag("Obstacle");
  secret.transform().setRotation(Quat::identity());
  secret.transform().setLocalPosition({0, SpawnManagerCity::kParkedY, SpawnManagerCity::kPickupHeight});
  BoxVolume& box = secret.add<BoxVolume>();
  box.isTrigger = true;
  box.center = {0, 0.8f - SpawnManagerCity::kPickupHeight, 0};
  box.size = {2, 1.6f, 4.4f};
  addVisual(secret, MeshKind::SecretCar, 0, Vec3::one(), {0, -SpawnManagerCity::kPickupHeight, 0});
  secret.setActive(false);
  s.secretCarObstacle = &secret;
  return s;
}

void configureSpawner(SpawnManagerCity& s, Transform& roadContainer, const GameData& data) {
  s.roadPos = &roadContainer;
  s.soLevelSettings = &data.catalogue;
  s.coinChance = kSpawnerCoinChance;
  s.wallTapRandomDelay = kSpawnerWallTapRandomDelay;
  s.turn360Delay = kSpawnerTurn360Delay;
  s.ballDelay = kSpawnerBallDelay;
  s.coinTemplate = s.world().findTemplate(pickupInfo(PickupKind::Coin).templateName);
}

// ---- the level's scenery --------------------------------------------------------------------

void addScenery(World& w, Transform& roadContainer, Levels level) {
  const bool winding = isWinding(levelInfo(level).road);
  const Vec3 size{winding ? kWindingRoadWidth : kRoadWidth, 1, kSegmentLength};
  GameObject& holder = w.create("Scenery", &roadContainer.gameObject());
  SceneryStrip& strip = holder.add<SceneryStrip>();
  strip.road = &roadContainer;
  // Two tiles cover what the spawner's two shown segments cover.
  for (int i = 0; i < 2; ++i) {
    GameObject& tile = w.create("SceneryTile", &holder);
    tile.transform().setRotation(Quat::identity());  // upright, as the segments
    addVisual(tile, MeshKind::Scenery, static_cast<int>(level), size, {0, 0, kSegmentMiddle});
    if (sceneryHasWater(level)) {
      GameObject& sea = tile.createChild("Sea");
      addVisual(sea, MeshKind::Scenery, static_cast<int>(level) + kSceneryWaterPart, size,
                {0, 0, kSegmentMiddle});
      // Its light ripples through the level's shared shimmer, as the docks' water does.
      Visual& v = *sea.get<Visual>();
      v.materials = {Material{}};
      WaterUV& uv = sea.add<WaterUV>();
      uv.rend = &v;
      uv.isWater = true;
    }
    strip.tiles.push_back(&tile);
  }
}

}  // namespace brak::content
