// The car templates, one per catalogue car: the body's box volume and kinematic body, both
// controller variants (one enabled), and the parts the controller animates: four wheels (the
// front two steered), two tyre smokes, an exhaust flame and the shield bubble.
//
// The car's nose points toward -z, so its forward (+z) is its rear: the rear wheels, smokes and
// exhaust sit at positive z.
#include "content/cars.h"

#include <string_view>

#include "car/car_controller_keyboard.h"
#include "car/car_controller_mobile.h"
#include "car/car_parts.h"
#include "content/meshes.h"
#include "content/sounds.h"
#include "platform/physics.h"

namespace brak::content {
namespace {

// The Formula 1 cars steer by the keyboard axis; every other car by the two touch halves.
bool steersByKeyboard(std::string_view carName) { return carName == "Stormcrow" || carName == "Skylance"; }

// Body box of every car, in metres: width, height, length.
constexpr Vec3 kBodySize{1.8f, 1.3f, 4.2f};
constexpr float kAxle = 1.3f;    // front and rear axles, from the middle
constexpr float kTrack = 0.78f;  // wheel centres, from the middle
constexpr float kWheelRadius = 0.36f;

GameObject& part(GameObject& root, const char* name, Vec3 at, bool shown = true) {
  GameObject& o = root.createChild(name);
  o.transform().setLocalPosition(at);
  o.setActive(shown);
  return o;
}

// Fills both controllers' editor values alike.
void wire(CarController& c, GameObject& root, EngineType engine, const std::vector<GameObject*>& front,
          const std::vector<GameObject*>& all, const std::vector<GameObject*>& smokes, GameObject* flame,
          GameObject* shield) {
  c.frontWheels = front;
  c.wheels = all;
  c.smokes = smokes;
  c.exhaustFlameFx = {flame};
  c.shieldEffect = shield;
  c.chassis = root.child("Body");
  c.engineType = engine;
  c.turboBlow = &sounds().turboBlow;
}

}  // namespace

void registerCarTemplates(SceneRegistry& /*scenes*/, TemplateLibrary& templates, const GameData& data) {
  const Catalogue& cat = data.catalogue;
  for (int i = 0; i < cat.size(); ++i) {
    const LevelSettings& car = cat.cars[static_cast<std::size_t>(i)];
    const EngineType engine = i < static_cast<int>(cat.extras.size())
                                  ? cat.extras[static_cast<std::size_t>(i)].engineType
                                  : EngineType::L4;
    Template& t = templates.add(car.carTemplate);
    GameObject& root = t.root();
    root.setTag("Player");

    auto& volume = root.add<BoxVolume>();
    volume.size = kBodySize;
    volume.center = {0, kBodySize.y / 2, 0};
    volume.isTrigger = false;  // solid: balls are struck, triggers are entered
    root.add<RigidBody>().isKinematic = true;

    part(root, "Body", {0, 0, 0});
    // The smokes start hidden: the run start shows them in Touge and Rally, a turn 360 elsewhere.
    // They are the second and third children, the parts a show car on a stage leaves hidden.
    GameObject& sl = part(root, "SmokeLeft", {kTrack, 0.1f, kAxle + 0.3f}, false);
    GameObject& sr = part(root, "SmokeRight", {-kTrack, 0.1f, kAxle + 0.3f}, false);
    GameObject& fl = part(root, "FrontWheelLeft", {kTrack, kWheelRadius, -kAxle});
    GameObject& fr = part(root, "FrontWheelRight", {-kTrack, kWheelRadius, -kAxle});
    GameObject& rl = part(root, "RearWheelLeft", {kTrack, kWheelRadius, kAxle});
    GameObject& rr = part(root, "RearWheelRight", {-kTrack, kWheelRadius, kAxle});
    GameObject& flame = part(root, "ExhaustFlame", {0.45f, 0.35f, kBodySize.z / 2 + 0.1f}, false);
    GameObject& shield = part(root, "ShieldEffect", {0, kBodySize.y / 2, 0}, false);

    // Parts of their own on the bodies that carry them; the visuals pass places and draws them.
    const CarShape shape = carShape(i);
    if (shape.roofBeacon) part(root, "RoofBeacon", {}).add<RotPropeller>();
    if (shape.spareWheel) part(root, "SpareWheel", {}).add<FrontWheel>();
    if (shape.lantern) {
      GameObject& lantern = part(root, "Lantern", {});
      lantern.add<HingeJoint>();
      lantern.add<SettingRopeJoint>();
    }

    const std::vector<GameObject*> front{&fl, &fr};
    const std::vector<GameObject*> all{&fl, &fr, &rl, &rr};
    const std::vector<GameObject*> smokes{&sl, &sr};
    const bool keyboard = steersByKeyboard(car.carName);
    auto& touch = root.add<CarControllerMobile>();
    wire(touch, root, engine, front, all, smokes, &flame, &shield);
    touch.setEnabled(!keyboard);
    auto& keys = root.add<CarControllerKeyboard>();
    wire(keys, root, engine, front, all, smokes, &flame, &shield);
    keys.setEnabled(keyboard);
  }
}

}  // namespace brak::content
