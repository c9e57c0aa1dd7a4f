// What the player must always see: the car. Its screen box (every vertex of its body and wheel
// meshes projected through the scene's camera) stays inside the picture through autopilot runs of
// the winding roads and runs steered to their walls, and the interface keeps off it: the
// wall-tap timer during a wall ride, the start screen's quest block, the main menu's difficulty
// row (with room for a line under it); and the autopilot's mark keeps off the frame-rate
// read-out and the menu's buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "autopilot/autopilot.h"
#include "content/meshes.h"
#include "content/scenes.h"
#include "core/keys.h"
#include "engine/world_fixture.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/widgets.h"
#include "run/game_manager.h"
#include "support/game_data.h"
#include "support/layout.h"

namespace brak::test {
namespace {

using content::meshId;
using content::MeshKind;

// The box on the screen of every Car and Wheel mesh under `root`, through `cam` as the picture
// shows it, or through its transform alone when not `shifted`.
Rect meshScreenBox(GameObject& root, const Camera& cam, bool shifted = true) {
  float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  std::vector<GameObject*> stack{&root};
  MeshData mesh;
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (!o->activeInHierarchy()) continue;
    for (std::size_t i = 0; i < o->childCount(); ++i) stack.push_back(&o->childAt(i));
    const Visual* v = o->get<Visual>();
    if (!v || (v->kind != meshId(MeshKind::Car) && v->kind != meshId(MeshKind::Wheel))) continue;
    mesh = {};
    content::buildMesh(v->kind, v->variant, v->size, mesh);
    const bool baked = content::meshBakesSize(v->kind);
    for (const MeshVertex& p : mesh.vertices) {
      const Vec3 scaled =
          baked ? p.position
                : Vec3{p.position.x * v->size.x, p.position.y * v->size.y, p.position.z * v->size.z};
      const Vec3 world = o->transform().transformPoint(v->offset + v->rotation * scaled);
      const Vec3 s = shifted ? cam.WorldToScreenPoint(world) : cam.WorldToScreenPointUnshifted(world);
      x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
    }
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

std::string show(Rect r) {
  return std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
         std::to_string(static_cast<int>(r.w)) + "x" + std::to_string(static_cast<int>(r.h));
}

class CarInViewTest : public WorldTest, public ::testing::WithParamInterface<Vec2> {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    saved_ = Canvas::screenSize();
    Canvas::screenSize() = GetParam();
    content::registerAll(scenes, templates, gameData(), "MainMenu");
  }
  void TearDown() override { Canvas::screenSize() = saved_; }

  Widget& widget(const char* name) {
    Widget* found = widgetNamed(world(), name);
    if (!found) ADD_FAILURE() << "no widget " << name;
    static Image none;
    return found ? *found : none;
  }
  const Camera& levelCamera() { return *world().findWithTag("MainCamera")->get<Camera>(); }
  Rect carBox() { return meshScreenBox(*world().findWithTag("Player"), levelCamera()); }
  // Loads a level and taps start.
  void startRun(const char* level) {
    ASSERT_TRUE(world().loadSceneNow(level));
    frames(2);
    world().input().queuePointer(PointerAction::Kind::Click, 0, "startButton");
    frames(1);
    ASSERT_TRUE(GameManager::instance && GameManager::instance->isGameStarted) << level;
  }

  Vec2 saved_;
};

// Through autopilot runs of the winding roads, and runs that hold one side until the car meets
// the wall, the whole car stays in the picture.
TEST_P(CarInViewTest, TheCarStaysInThePictureOnTheWindingRoads) {
  struct Run {
    const char* level;
    const char* held;  // a steering half held from the start, or null for the autopilot
    int frames;
    float wall;  // how far from the middle a held run gets before it meets the wall, world units
  };
  for (const Run run :
       {Run{"Rally", nullptr, 1500, 0}, Run{"Touge", nullptr, 2400, 0}, Run{"Rally", "LeftButton", 600, 17},
        Run{"Touge", "RightButton", 600, 17}, Run{"SurfSpot", "LeftButton", 600, 9.5f}}) {
    SCOPED_TRACE(std::string(run.level) + (run.held ? std::string(" holding ") + run.held : " autopilot"));
    startRun(run.level);
    Autopilot pilot(run.held == nullptr);
    if (run.held) world().input().queuePointer(PointerAction::Kind::Down, 1, run.held);
    int sampled = 0;
    float widest = 0;  // how far the car went from the middle, world units
    for (int f = 0; f < run.frames; ++f) {
      pilot.drive(world());
      world().frame(1.0f / 60);
      GameObject* car = world().findWithTag("Player");
      if (!car || !car->activeInHierarchy()) break;  // crashed: the finish follows
      widest = std::max(widest, std::abs(car->transform().position().x));
      if (f % 2 != 0) continue;
      ++sampled;
      const Rect box = carBox();
      ASSERT_TRUE(inside(box, GetParam()))
          << "frame " << f << ": the car at x " << car->transform().position().x << " shows at " << show(box);
    }
    EXPECT_GT(sampled, 10);
    if (run.held) {
      EXPECT_GT(widest, run.wall) << "the held run should have reached the wall";
    }
  }
}

// A rule that reads the main camera after the car has framed the picture, and the car's x then.
class CameraReader : public BehaviourOf<CameraReader> {
 public:
  const Transform* camera = nullptr;
  const Transform* car = nullptr;
  Vec3 seen{};
  float carX = 0;
  void OnAfterFrame() override {
    if (camera) seen = camera->position();
    if (car) carX = car->position().x;
  }
};

// Keeping the car in view moves only the picture: a rule reading the camera finds it where the
// rules put it (a third of the car's x on the winding roads, at home elsewhere), while the
// picture, through the view offset, shows the whole car where the camera alone would lose it.
TEST_P(CarInViewTest, KeepingTheCarInViewLeavesTheCameraWhereTheRulesPutIt) {
  struct Run {
    const char* level;
    const char* held;
    bool follows;  // the camera follows a third of the car's x
  };
  int offset = 0, rescued = 0;  // frames framed by an offset; frames it kept the car in view
  for (const Run run : {Run{"Rally", "LeftButton", true}, Run{"Touge", "RightButton", true},
                        Run{"SurfSpot", "LeftButton", false}}) {
    SCOPED_TRACE(std::string(run.level) + " holding " + run.held);
    startRun(run.level);
    GameObject* car = world().findWithTag("Player");
    ASSERT_NE(car, nullptr);
    const Camera& cam = levelCamera();
    const Vec3 home = cam.transform().position();
    auto& reader = world().create("CameraReader").add<CameraReader>();
    reader.camera = &cam.transform();
    reader.car = &car->transform();
    world().input().queuePointer(PointerAction::Kind::Down, 1, run.held);
    for (int f = 0; f < 400; ++f) {
      world().frame(1.0f / 60);
      if (!car->activeInHierarchy()) break;  // crashed: the finish follows
      const Rect shown = carBox();
      ASSERT_TRUE(inside(shown, GetParam())) << "frame " << f << ": the car shows at " << show(shown);
      // Off the winding roads the camera leaves home for a wall ride, which needs no offset.
      if (!run.follows && cam.viewOffset == Vec3{}) continue;
      const Vec3 rule = run.follows ? Vec3{reader.carX / 3, home.y, home.z} : home;
      ASSERT_EQ(reader.seen, rule) << "frame " << f << ": the rule saw the camera at x " << reader.seen.x
                                   << ", not " << rule.x;
      ASSERT_EQ(cam.transform().position(), rule) << "frame " << f;
      offset += cam.viewOffset == Vec3{} ? 0 : 1;
      if (!inside(meshScreenBox(*car, cam, false), GetParam())) ++rescued;
    }
  }
  EXPECT_GT(offset, 20);
  EXPECT_GT(rescued, 20) << "the camera alone would have kept the car in view";
}

// While the car rides a wall, the timer keeps off it and stays on the screen.
TEST_P(CarInViewTest, TheWallTapTimerKeepsOffTheCarOnTheWall) {
  startRun("City");
  GameManager& gm = *GameManager::instance;
  Autopilot pilot(true);
  int ridden = 0;
  for (int f = 0; f < 9000 && ridden < 600; ++f) {
    pilot.drive(world());
    world().frame(1.0f / 60);
    if (!gm.wallTapTimer || !gm.wallTapTimer->gameObject().activeInHierarchy()) continue;
    GameObject* car = world().findWithTag("Player");
    if (!car || !car->activeInHierarchy()) break;
    ++ridden;
    const Rect timer = gm.wallTapTimer->screenRect();
    ASSERT_TRUE(inside(timer, GetParam())) << show(timer);
    const Rect box = carBox();
    ASSERT_FALSE(overlaps(timer, box)) << "frame " << f << ": timer " << show(timer) << ", car " << show(box);
    ASSERT_FALSE(overlaps(timer, gm.wallTapPanel->screenRect())) << "the banner";
  }
  EXPECT_GT(ridden, 20) << "the autopilot should have ridden a wall";
}

// The start screen's quest block, its best score, its start text and the shield button keep off
// the car and each other.
TEST_P(CarInViewTest, TheStartScreenKeepsOffTheCar) {
  for (const char* level : {"City", "Touge", "Rally", "Zombieland"}) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(world().loadSceneNow(level));
    frames(2);
    GameManager& gm = *GameManager::instance;
    gm.questPanel->setActive(true);
    gm.shield4AdButton->gameObject().setActive(true);
    const Rect car = carBox();
    ASSERT_TRUE(inside(car, GetParam())) << show(car);
    const std::vector<const char*> boxes = {"questPanel", "StartBestBox", "StartText", "shield4AdButton"};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const Rect r = widget(boxes[i]).screenRect();
      EXPECT_TRUE(inside(r, GetParam())) << boxes[i] << " at " << show(r);
      EXPECT_FALSE(overlaps(r, car)) << boxes[i] << " at " << show(r) << " covers the car at " << show(car);
      for (std::size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(overlaps(r, widget(boxes[j]).screenRect())) << boxes[i] << " and " << boxes[j];
    }
  }
}

// The main menu's difficulty row keeps off the car model and the menu's buttons, and holds its
// title and the line under its buttons apart from them.
TEST_P(CarInViewTest, TheMainMenusDifficultyRowKeepsOffTheCarModel) {
  ASSERT_TRUE(world().loadSceneNow("MainMenu"));
  frames(2);
  GameObject* stage = world().find("Showroom");
  ASSERT_NE(stage, nullptr);
  const Camera* cam = world().find("Showroom Camera")->get<Camera>();
  const Rect car = meshScreenBox(*stage, *cam);
  EXPECT_GT(car.w, 100) << "the car model should show";
  const Rect row = widget("HardnessBox").screenRect();
  EXPECT_TRUE(inside(row, GetParam())) << show(row);
  EXPECT_FALSE(overlaps(row, car)) << "the row at " << show(row) << " covers the car at " << show(car);
  for (const char* name : {"startGame", "carsButton", "carsRoulette", "facebookButton", "quitButton",
                           "BestBox", "GPSLeaderboard", "settingsButton", "coinTextBox"})
    EXPECT_FALSE(overlaps(row, widget(name).screenRect())) << name;
  const std::vector<const char*> parts = {"HardnessTitle", "hardnessButtons0", "hardnessButtons1",
                                          "hardnessButtons2", "hardnessHint"};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Rect r = widget(parts[i]).screenRect();
    EXPECT_TRUE(r.x >= row.x - 1 && r.y >= row.y - 1 && r.x + r.w <= row.x + row.w + 1 &&
                r.y + r.h <= row.y + row.h + 1)
        << parts[i] << " at " << show(r) << " outside the row at " << show(row);
    for (std::size_t j = i + 1; j < parts.size(); ++j)
      EXPECT_FALSE(overlaps(r, widget(parts[j]).screenRect())) << parts[i] << " and " << parts[j];
  }
}

// The autopilot's mark keeps off the frame-rate read-out in a level and off the menu's buttons.
TEST_P(CarInViewTest, TheAutopilotMarkKeepsOffTheFrameRateAndTheButtons) {
  store.setInt(keys::kShowFps, 1);
  Autopilot pilot(true);
  ASSERT_TRUE(world().loadSceneNow("City"));
  pilot.drive(world());
  frames(2);
  const Rect mark = widget("AutopilotMark").screenRect();
  EXPECT_TRUE(inside(mark, GetParam())) << show(mark);
  EXPECT_FALSE(overlaps(mark, widget("fpsText").screenRect()))
      << show(mark) << " and " << show(widget("fpsText").screenRect());
  ASSERT_TRUE(world().loadSceneNow("MainMenu"));
  pilot.drive(world());
  frames(2);
  for (const char* name : {"startGame", "carsButton", "carsRoulette"})
    EXPECT_FALSE(overlaps(mark, widget(name).screenRect())) << name;
}

INSTANTIATE_TEST_SUITE_P(Screens, CarInViewTest,
                         ::testing::Values(Vec2{1280, 720}, Vec2{560, 1000}, Vec2{720, 1286},
                                           Vec2{1920, 1080}, Vec2{1000, 1000}, Vec2{720, 720}));

}  // namespace
}  // namespace brak::test
