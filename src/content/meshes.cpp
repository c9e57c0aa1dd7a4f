// The meshes' dispatch (the renderer asks for a mesh by its id and gets it from its family's
// file), and the step that puts Visuals on the templates: the cars' parts, the pillars, the
// pickups, the car models and portraits, and the menu's showroom.
//
// Sections: dispatch, visuals on templates.
#include "content/meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "content/mesh_builder.h"
#include "core/keys.h"
#include "core/pickups.h"
#include "platform/camera.h"
#include "platform/store.h"

namespace brak::content {
namespace {

void magentaBox(meshkit::Builder& b) {
  b.color = meshkit::hex(0xff00ff);
  b.box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
}

}  // namespace

// ---- dispatch -----------------------------------------------------------------------------------

bool meshBakesSize(MeshId id) {
  const MeshKind kind = meshKind(id);
  return kind == MeshKind::Road || kind == MeshKind::RoadBorder || kind == MeshKind::RoadMarking ||
         kind == MeshKind::Scenery || kind == MeshKind::Confetti;
}

void buildMesh(MeshId id, int variant, Vec3 size, MeshData& out) {
  using namespace meshkit;
  const MeshKind kind = meshKind(id);
  out.vertices.clear();
  out.indices.clear();
  out.animation = MeshData::Animation::None;
  out.transparent = false;
  Builder b(out);
  switch (kind) {
    case MeshKind::None:
      break;
    case MeshKind::Box:
      b.paint = 1;
      b.box({0, 0, 0}, {0.5f, 0.5f, 0.5f});
      break;
    case MeshKind::Sphere:
      b.paint = 1;
      b.sphere({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 6, 10);
      break;
    case MeshKind::Cylinder:
      b.paint = 1;
      b.cylinder({0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, 12);
      break;
    case MeshKind::Car:
    case MeshKind::Wheel:
    case MeshKind::SecretCar:
      carMesh(b, kind, variant, out);
      break;
    case MeshKind::Road:
    case MeshKind::RoadBorder:
    case MeshKind::RoadMarking:
    case MeshKind::Scenery:
    case MeshKind::Arrow:
      roadMesh(b, kind, variant, size);
      break;
    case MeshKind::Taxi:
    case MeshKind::Cone:
    case MeshKind::Barrier:
    case MeshKind::HayBale:
    case MeshKind::Tractor:
    case MeshKind::Fence:
    case MeshKind::Cactus:
    case MeshKind::Rock:
    case MeshKind::Barrel:
    case MeshKind::TankTrap:
    case MeshKind::Sandbag:
    case MeshKind::Tyre:
    case MeshKind::Log:
    case MeshKind::Parasol:
    case MeshKind::Surfboard:
    case MeshKind::Crate:
    case MeshKind::Zombie:
    case MeshKind::Wreck:
    case MeshKind::Container:
    case MeshKind::Forklift:
    case MeshKind::Snowman:
    case MeshKind::IceBlock:
    case MeshKind::Boulder:
    case MeshKind::TyreWall:
    case MeshKind::Buoy:
      obstacleMesh(b, kind, out);
      break;
    case MeshKind::Coin:
    case MeshKind::Turn360:
    case MeshKind::Shield:
    case MeshKind::Hide:
    case MeshKind::Magnet:
    case MeshKind::Pillar:
    case MeshKind::Ball:
      pickupMesh(b, kind, variant, out);
      break;
    case MeshKind::CrashEffect:
    case MeshKind::CrashFigure:
    case MeshKind::ShieldEffect:
    case MeshKind::ExhaustFlame:
    case MeshKind::TyreSmoke:
    case MeshKind::Confetti:
      effect(b, kind, size, out, variant);
      break;
    case MeshKind::Count:
      break;
  }
  if (out.vertices.empty() && kind != MeshKind::None) magentaBox(b);
}

// ---- visuals on templates -----------------------------------------------------------------------

namespace {

// The spawner creates the car with its origin this high above the road (its carSpawnPosition),
// so the car's parts are drawn this much lower than their objects.
constexpr float kCarRideHeight = 0.53f;

// The library hands templates out read-only once registered; the content layer that registered
// them still dresses them before any scene runs.
GameObject* templateRoot(TemplateLibrary& templates, std::string_view name) {
  const Template* t = templates.find(name);
  return t ? &const_cast<Template*>(t)->root() : nullptr;
}

// A Visual on `o` unless it has one already (a template that was dressed by its own builder).
Visual* dress(GameObject* o, MeshKind kind, int variant = 0, Vec3 offset = {}, Vec3 size = Vec3::one()) {
  if (!o || o->get<Visual>()) return nullptr;
  Visual& v = o->add<Visual>();
  v.kind = meshId(kind);
  v.variant = variant;
  v.offset = offset;
  v.size = size;
  return &v;
}

Color paintOf(const Catalogue& cat, int i) {
  const std::uint32_t rgb =
      i < static_cast<int>(cat.extras.size()) ? cat.extras[static_cast<std::size_t>(i)].colour : 0xffffff;
  return meshkit::hex(rgb);
}

void dressCar(GameObject& root, int index, Color paint) {
  const CarShape shape = carShape(index);
  const Vec3 drop{0, -kCarRideHeight, 0};
  // The body on "Body" (the part the controller tilts), else on the root.
  GameObject* body = root.child("Body");
  if (Visual* v = dress(body ? body : &root, MeshKind::Car, index, drop)) v->color = paint;
  // Wheels where this body has its axles; the controller turns and spins these objects.
  static constexpr const char* kWheels[] = {"FrontWheelLeft", "FrontWheelRight", "RearWheelLeft",
                                            "RearWheelRight"};
  for (int w = 0; w < 4; ++w) {
    GameObject* wheel = root.child(kWheels[w]);
    if (!wheel || wheel->get<Visual>()) continue;
    const Vec3 at = carWheelPosition(index, w);
    wheel->transform().setLocalPosition({at.x, at.y - kCarRideHeight, at.z});  // at the wheel's centre
    dress(wheel, MeshKind::Wheel, index);
  }
  for (const char* name : {"SmokeLeft", "SmokeRight"}) {
    GameObject* smoke = root.child(name);
    if (!smoke || smoke->get<Visual>()) continue;
    const float side = std::string_view(name) == "SmokeLeft" ? 1.0f : -1.0f;
    smoke->transform().setLocalPosition(
        {side * shape.track / 2, 0.1f - kCarRideHeight, shape.wheelBase / 2 + 0.3f});
    dress(smoke, MeshKind::TyreSmoke);
  }
  if (GameObject* flame = root.child("ExhaustFlame"); flame && !flame->get<Visual>()) {
    // At the exhaust tip of the body mesh (its sill height plus 0.12, at the rear).
    const float tipY =
        shape.wheelRadius *
            (index >= 0 && meshkit::styleOf(index).body == meshkit::Body::Monster ? 1.1f : 0.55f) +
        0.12f;
    flame->transform().setLocalPosition(
        {shape.width * 0.225f, tipY - kCarRideHeight, shape.length / 2 + 0.12f});
    dress(flame, MeshKind::ExhaustFlame);
  }
  // The parts of their own (the car builder adds their behaviours).
  if (GameObject* beacon = root.child("RoofBeacon"); beacon && !beacon->get<Visual>()) {
    beacon->transform().setLocalPosition({0, shape.roof + 0.15f - kCarRideHeight, 0.2f});
    if (Visual* v = dress(beacon, MeshKind::Cylinder, 0, {}, {0.5f, 0.12f, 0.18f}))
      v->color = meshkit::hex(0xf39c12);
  }
  if (GameObject* spare = root.child("SpareWheel"); spare && !spare->get<Visual>()) {
    spare->transform().setLocalPosition(
        {0, shape.wheelRadius * 1.6f - kCarRideHeight, shape.length / 2 + 0.2f});
    if (Visual* v = dress(spare, MeshKind::Wheel, index)) v->rotation = Quat::euler(0, 90, 0);
  }
  if (GameObject* lantern = root.child("Lantern"); lantern && !lantern->get<Visual>()) {
    lantern->transform().setLocalPosition({shape.width * 0.35f, shape.roof - 0.1f - kCarRideHeight, 0.6f});
    if (Visual* v = dress(lantern, MeshKind::Sphere, 0, {}, {0.16f, 0.22f, 0.16f}))
      v->color = meshkit::hex(0xf7dc6f);
  }
  if (GameObject* shield = root.child("ShieldEffect")) {
    if (Visual* v = dress(shield, meshNamed(pickupInfo(PickupKind::Shield).effect), 0,
                          {0, -kCarRideHeight - shield->transform().localPosition().y, 0},
                          {shape.width / 1.8f, 1, shape.length / 4.4f}))
      v->color = {0.45f, 0.85f, 1.0f, 1};
  }
}

}  // namespace

void attachVisuals(TemplateLibrary& templates, const GameData& data) {
  const Catalogue& cat = data.catalogue;
  for (int i = 0; i < cat.size(); ++i) {
    const LevelSettings& car = cat.cars[static_cast<std::size_t>(i)];
    if (GameObject* root = templateRoot(templates, car.carTemplate)) dressCar(*root, i, paintOf(cat, i));
    const RoadTheme theme = car.roads.empty() ? RoadTheme::City : roadThemeOf(car.roads.front());
    for (const std::string* pillar : {&car.pillarLeft, &car.pillarRight}) {
      GameObject* root = templateRoot(templates, *pillar);
      if (!root) continue;
      if (Visual* v = dress(root, MeshKind::Pillar, static_cast<int>(theme))) v->color = Color::white();
      // The ball the car kicks sits on the post.
      if (GameObject* ball = root->findDeep("Ball")) dress(ball, MeshKind::Ball);
    }
    for (const PickupInfo& p : pickups())
      if (p.levelTemplate) dress(templateRoot(templates, car.*p.levelTemplate), meshNamed(p.mesh));
  }
  const PickupInfo& coin = pickupInfo(PickupKind::Coin);
  for (std::string_view name : {std::string_view("coin"), coin.templateName})
    dress(templateRoot(templates, name), meshNamed(coin.mesh));
}

GameObject& buildCarModel(World& w, GameObject& parent, std::string name, const Catalogue& cat, int index,
                          int layer) {
  GameObject& model = w.create(std::move(name), &parent);
  Visual& body = model.add<Visual>();
  body.kind = meshId(MeshKind::Car);
  body.variant = index;
  body.color = paintOf(cat, index);
  body.layer = layer;
  for (int i = 0; i < 4; ++i) {
    GameObject& wheel = w.create("Wheel", &model);
    wheel.transform().setLocalPosition(carWheelPosition(index, i));
    Visual& v = wheel.add<Visual>();
    v.kind = meshId(MeshKind::Wheel);
    v.variant = index;
    v.layer = layer;
  }
  return model;
}

CarPortraits buildCarPortraits(World& w, const Catalogue& cat, const std::string& texture, int width,
                               int height, int layer, Vec3 at) {
  CarPortraits out;
  GameObject& stage = w.create("CarPortraits");
  stage.transform().setPosition(at);
  for (int i = 0; i < cat.size(); ++i) {
    GameObject& model = buildCarModel(w, stage, "Car", cat, i, layer);
    model.setActive(false);
    out.models.push_back(&model);
  }
  // Three-quarters from the front, a little above, as the showroom sees the car.
  GameObject& cam = w.create("CarPortraitCamera", &stage);
  const Vec3 eye{3.6f, 1.8f, -5.6f}, target{0, 0.6f, 0.2f};
  const Vec3 d = target - eye;
  cam.transform().setLocalPosition(eye);
  cam.transform().setLocalEulerAngles({-std::asin(d.y / d.length()) * 180.0f / meshkit::kPi,
                                       std::atan2(d.x, d.z) * 180.0f / meshkit::kPi, 0});
  Camera& camera = cam.add<Camera>();
  camera.fieldOfView = 36;
  camera.depth = 2;
  camera.backgroundColor = Color{0.12f, 0.16f, 0.26f, 1};
  camera.targetTexture = texture;
  camera.targetWidth = width;
  camera.targetHeight = height;
  cam.add<CameraLayers>().mask = 1u << layer;
  stage.setActive(false);
  out.stage = &stage;
  return out;
}

void buildMenuBackdrop(World& w, const GameData& data) {
  const Catalogue& cat = data.catalogue;
  if (cat.size() == 0) return;
  int index = w.store().getInt(keys::kCurrentCar);
  if (index < 0 || index >= cat.size()) index = 0;
  const LevelSettings& car = cat.cars[static_cast<std::size_t>(index)];
  const int theme = static_cast<int>(car.roads.empty() ? RoadTheme::City : roadThemeOf(car.roads.front()));

  GameObject& root = w.create("Showroom");
  // The light and air of the car's first level.
  if (!car.level.empty()) {
    Environment& env = root.add<Environment>();
    env.look = lookForScene(levelName(car.level.front()));
    env.look.sunDirection = {-0.35f, -0.9f, 0.6f};  // from behind the camera, onto the car's nose
  }
  auto place = [&](const char* name, MeshKind kind, int variant, Vec3 at,
                   Vec3 size = Vec3::one()) -> Visual& {
    GameObject& o = w.create(name, &root);
    o.transform().setLocalPosition(at);
    Visual& v = o.add<Visual>();
    v.kind = meshId(kind);
    v.variant = variant;
    v.size = size;
    return v;
  };
  // The road runs away behind the car (toward +z), walled on both sides, through the land of the
  // car's first level.
  if (!car.level.empty()) {
    const Levels level = car.level.front();
    place("Scenery", MeshKind::Scenery, static_cast<int>(level), {0, 0, 95}, {30, 1, 230});
    if (sceneryHasWater(level))
      place("Sea", MeshKind::Scenery, static_cast<int>(level) + kSceneryWaterPart, {0, 0, 95}, {30, 1, 230});
  }
  place("Road", MeshKind::Road, theme, {0, 0, 95}, {30, 1, 230});
  place("Marking", MeshKind::RoadMarking, theme, {0, 0.01f, 95}, {0.3f, 1, 230});
  place("LeftBorder", MeshKind::RoadBorder, theme, {13.4f, 0, 95}, {3, 3, 230});
  place("RightBorder", MeshKind::RoadBorder, theme, {-12.75f, 0, 95}, {3, 3, 230});
  buildCarModel(w, root, "Car", cat, index);
  place("Cone", MeshKind::Cone, 0, {-3.2f, 0, 3});
  place("Cone", MeshKind::Cone, 0, {3.4f, 0, 6});

  // The camera stands ahead of the car and to its left, looking back at its nose.
  GameObject& cam = w.create("Showroom Camera", &root);
  const Vec3 eye{4.2f, 1.7f, -7.5f}, target{-0.6f, 0.8f, 0.5f};
  const Vec3 d = target - eye;
  const float yaw = std::atan2(d.x, d.z) * 180.0f / meshkit::kPi;
  const float pitch = -std::asin(d.y / d.length()) * 180.0f / meshkit::kPi;
  cam.transform().setPosition(eye);
  cam.transform().setEulerAngles({pitch, yaw, 0});
  Camera& camera = cam.add<Camera>();
  camera.fieldOfView = 45;
  camera.depth = -1;
}

}  // namespace brak::content
