// The 14 level scenes and the run's effect templates. Every level holds the run controller, the
// main camera, the road container tagged "MainRoad", the level spawner and the run's interface.
// Every widget that the run controller holds is named after its field; a button that no field
// holds is named after the operation it calls.
//
// Sections: effect templates / widget helpers / the run interface / the level scene /
// registration.
#include "content/levels.h"

#include <set>
#include <string>

#include "car/car_controller_mobile.h"
#include "car/decor_behaviours.h"
#include "content/sounds.h"
#include "content/track.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/widgets.h"
#include "platform/world.h"
#include "run/game_manager.h"

namespace brak::content {

namespace {

// Layer 1 holds what only the confetti camera draws.
constexpr int kConfettiLayer = 1;

// ---- effect templates -------------------------------------------------------------------------

void addVisual(GameObject& o, MeshKind kind, Vec3 size, Vec3 offset = {}, int layer = 0) {
  Visual& v = o.add<Visual>();
  v.kind = kind;
  v.size = size;
  v.offset = offset;
  v.layer = layer;
}

void registerEffectTemplates(TemplateLibrary& templates) {
  // The crash: a burst of fire and debris where the car was.
  addVisual(templates.add(kCarCrashFx).root(), MeshKind::CrashEffect, {3, 3, 3});

  // The figure that flies out of the car into the camera and slides down the cracked screen.
  {
    GameObject& root = templates.add(kPlayerDeath).root();
    addVisual(root, MeshKind::CrashFigure, {1, 1, 1});
    Animator& anim = root.add<Animator>();
    anim.states = {{"Fly", 1.0f, true}, {"SlapTrainDies02", 0.8f, false}};
    anim.defaultState = "Fly";
  }

  // Where a shield absorbs an obstacle.
  addVisual(templates.add(kShieldExplode).root(), MeshKind::CrashEffect, {1.5f, 1.5f, 1.5f});

  // A smashed zombie or snowman; the run keeps a pool of eight under the road container.
  addVisual(templates.add(kZombieDeath).root(), MeshKind::CrashEffect, {1.2f, 1.2f, 1.2f});
}

// ---- widget helpers ---------------------------------------------------------------------------

template <class W>
W& place(W& w, Vec2 anchor, Vec2 position, Vec2 size) {
  w.anchorMin = w.anchorMax = anchor;
  w.anchoredPosition = position;
  w.sizeDelta = size;
  return w;
}

Image& image(World& w, GameObject& parent, std::string name, Color color, bool shown = true) {
  GameObject& o = w.create(std::move(name), &parent);
  Image& i = o.add<Image>();
  i.color = color;
  o.setActive(shown);
  return i;
}

// A full-screen panel that takes the pointer, so that nothing under it can be pressed.
Image& panel(World& w, GameObject& parent, std::string name, Color color, bool shown) {
  Image& i = image(w, parent, std::move(name), color, shown);
  i.fill();
  i.raycastTarget = true;
  return i;
}

Label& label(World& w, GameObject& parent, std::string name, std::string text, Vec2 anchor, Vec2 position,
             int size) {
  GameObject& o = w.create(std::move(name), &parent);
  Label& l = o.add<Label>();
  l.text = std::move(text);
  l.fontSize = size;
  place(l, anchor, position, {700, static_cast<float>(size) * 1.6f});
  return l;
}

Button& button(World& w, GameObject& parent, std::string name, std::string caption, Vec2 anchor,
               Vec2 position, Vec2 size, bool shown = true) {
  Image& i = image(w, parent, name, Color{0.12f, 0.45f, 0.85f, 0.95f}, shown);
  place(i, anchor, position, size);
  i.raycastTarget = true;
  if (!caption.empty()) {
    Label& l = label(w, i.gameObject(), name + "Label", std::move(caption), {0.5f, 0.5f}, {}, 30);
    l.sizeDelta = size;
  }
  return i.gameObject().add<Button>();
}

template <class F>
void onClick(Button& b, F f) {
  b.onClick.subscribe(std::move(f));
}

// ---- the run interface ------------------------------------------------------------------------

struct LevelTraits {
  Levels level = Levels::City;
  bool zombies = false;  // cars with zombie or snowman obstacles drive here
};

void buildInterface(World& w, GameManager& gm, const LevelTraits& traits) {
  GameObject& canvasObject = w.create("Canvas");
  Canvas& canvas = canvasObject.add<Canvas>();
  gm.uiCanvas = &canvas;
  const Color clear = Color::clear();
  const Vec2 c{0.5f, 0.5f};

  // The two steering halves; the run sizes and places them at scene start.
  for (const char* name : {"LeftButton", "RightButton"}) {
    Image& half = image(w, canvasObject, name, clear);
    half.raycastTarget = true;
    half.gameObject().setTag(name);
    half.gameObject().add<PlayerMovementScript>();
    gm.buttons.push_back(&half.gameObject().add<Button>());
  }

  // The start screen.
  gm.startPanel = &panel(w, canvasObject, "startPanel", Color{0, 0, 0, 0.35f}, true);
  gm.startPanel->raycastTarget = false;
  label(w, gm.startPanel->gameObject(), "StartText", "Tap to start", c, {0, 40}, 56);
  {
    Image& full = image(w, canvasObject, "startButton", clear);
    full.raycastTarget = true;
    gm.startButton = &full.gameObject().add<Button>();
    onClick(*gm.startButton, [&gm] { gm.StartGame(); });
  }
  // Shown at scene start when no shield is owned or lent; bound to ShieldAd then.
  gm.shield4AdButton =
      &button(w, canvasObject, "shield4AdButton", "Shield", {0.5f, 0}, {0, 120}, {260, 90}, false);

  // During the run.
  gm.pauseButton = &button(w, canvasObject, "pauseButton", "II", {0, 1}, {70, -60}, {90, 90}, false);
  onClick(*gm.pauseButton, [&gm] { gm.Pause(); });
  gm.scoreText = &label(w, canvasObject, "scoreText", "0", {0.5f, 1}, {0, -60}, 64);
  gm.coinText = &label(w, canvasObject, "coinText", "0", {1, 1}, {-160, -60}, 44);
  if (traits.zombies) {
    gm.multiplierIcon = &image(w, canvasObject, "multiplierIcon", Color{0.55f, 0.8f, 0.3f, 1}, false);
    place(*gm.multiplierIcon, {0, 1}, {230, -60}, {90, 90});
    gm.collectMultiplierText =
        &label(w, gm.multiplierIcon->gameObject(), "collectMultiplierText", "x 0", c, {110, 0}, 40);
  }
  if (traits.level == Levels::Rally) {
    gm.rallyScoreforCoinsImage =
        &image(w, canvasObject, "rallyScoreforCoinsImage", Color{0.95f, 0.75f, 0.2f, 1}, false);
    place(*gm.rallyScoreforCoinsImage, {1, 1}, {-160, -140}, {90, 90});
    gm.collectScoreForCoinsText = &label(w, gm.rallyScoreforCoinsImage->gameObject(),
                                         "collectScoreForCoinsText", "x 0", c, {-110, 0}, 40);
  }

  // The bonus pop-up, placed in screen pixels from the bottom left.
  {
    gm.incScorePanel = &image(w, canvasObject, "incScorePanel", clear, false);
    place(*gm.incScorePanel, {0, 0}, {640, 310}, {260, 90});
    gm.incScoreText = &label(w, gm.incScorePanel->gameObject(), "incScoreText", "+0", c, {}, 56);
    Animator& anim = gm.incScorePanel->gameObject().add<Animator>();
    anim.states = {{"IncScore", 1.0f, false}};
    gm.incScoreAnimator = &anim;
  }

  // The wall-tap stage: the banner, and the mask with the timer while the car rides the wall.
  {
    gm.wallTapPanel = &image(w, canvasObject, "wallTapPanel", Color{0, 0, 0, 0.5f}, false);
    // Below the score even while it slides in or out (by up to 80 pixels).
    place(*gm.wallTapPanel, {0.5f, 0.62f}, {}, {700, 110});
    gm.wallTapText = &label(w, gm.wallTapPanel->gameObject(), "wallTapText", "Wall Tap Zone!", c, {}, 56);
    gm.wallTapText->localizeKey = "walltapZone";  // the banner sets the key of each text it shows
    Animator& anim = gm.wallTapPanel->gameObject().add<Animator>();
    anim.states = {{"WallTapZoneIn", 0.5f, false}, {"WallTapZoneOut", 0.5f, false}};
    gm.wallTapAnim = &anim;
    gm.wallTapMask = &panel(w, canvasObject, "wallTapMask", Color{1, 1, 1, 0.12f}, false);
    gm.wallTapMask->raycastTarget = false;
    gm.wallTapTimer = &image(w, gm.wallTapMask->gameObject(), "wallTapTimer", Color{1, 0.85f, 0.2f, 1});
    place(*gm.wallTapTimer, {0.5f, 0.3f}, {}, {160, 160});
    gm.wallTapTimer->fillAmount = 0;
    gm.wallTapTimerText = &label(w, gm.wallTapTimer->gameObject(), "wallTapTimerText", "0", c, {}, 64);
  }

  // The cracked screen, placed in screen pixels over the figure that hit it.
  gm.cameraCrackImage = &image(w, canvasObject, "cameraCrackImage", Color{1, 1, 1, 0.9f}, false).gameObject();
  {
    auto* crack = gm.cameraCrackImage->get<Image>();
    crack->sprite = "crack";
    place(*crack, {0, 0}, {640, 360}, {520, 520});
  }

  // The confetti picture, behind the finish panel.
  {
    GameObject& o = w.create("confettiImage", &canvasObject);
    RawImage& raw = o.add<RawImage>();
    raw.fill();
    gm.confettiImage = &raw;
  }

  // The finish panel with its labels, its prize panels in three slots and its buttons.
  {
    Image& finish = panel(w, canvasObject, "finishPanel", Color{0.05f, 0.07f, 0.12f, 0.85f}, false);
    gm.finishPanel = &finish;
    GameObject& f = finish.gameObject();
    label(w, f, "FinishTitle", "Score", {0.5f, 1}, {0, -70}, 44);
    gm.finishScoreText = &label(w, f, "finishScoreText", "0", {0.5f, 1}, {0, -140}, 80);
    gm.newHighscoreText = &label(w, f, "newHighscoreText", "New best score!", {0.5f, 1}, {0, -215}, 44);
    gm.newHighscoreText->gameObject().setActive(false);
    GameObject& top = w.create("top", &f);
    top.add<Widget>();
    top.setActive(false);
    gm.top = &top;
    label(w, top, "BestTitle", "Best", c, {-90, 145}, 36);
    gm.bestScoreText = &label(w, top, "bestScoreText", "0", c, {90, 145}, 36);

    gm.finishPanelsPosition = {{-380, -20}, {0, -20}, {380, -20}};
    auto prize = [&](const char* name, const char* title) {
      Image& p = image(w, f, name, Color{0.16f, 0.2f, 0.3f, 1}, false);
      place(p, c, {0, -20}, {340, 220});
      label(w, p.gameObject(), std::string(name) + "Title", title, c, {0, 70}, 30);
      return &p;
    };
    gm.questFinishPanel = prize("questFinishPanel", "Quest");
    gm.adsPanel = prize("adsPanel", "Watch a video for coins");
    gm.freeGiftPanel = prize("freeGiftPanel", "Free gift");
    gm.winNewCarPanel = prize("winNewCarPanel", "Win a new car");
    gm.RateUsPanel = prize("RateUsPanel", "Rate us");
    gm.winNewCarButton =
        &button(w, gm.winNewCarPanel->gameObject(), "winNewCarButton", "Spin", c, {0, -50}, {200, 70});

    Button& restart = button(w, f, "RestartLevel", "Restart", {0.5f, 0}, {-300, 90}, {260, 90});
    onClick(restart, [&gm] { gm.RestartLevel(); });
    Button& menu = button(w, f, "BackToMenu", "Menu", {0.5f, 0}, {0, 90}, {260, 90});
    onClick(menu, [&gm] { gm.BackToMenu(); });
    Button& cars = button(w, f, "CarsLevel", "Cars", {0.5f, 0}, {300, 90}, {260, 90});
    onClick(cars, [&gm] { gm.CarsLevel(); });
    gm.finishButtons = {&restart, &menu, &cars};
    // Bound by RandomCars when three or more other cars are unlocked.
    gm.randomButton = &button(w, f, "randomButton", "Random car", {0.5f, 0}, {0, 200}, {300, 80}, false);
  }

  // The pause panel.
  {
    Image& pause = panel(w, canvasObject, "pausePanel", Color{0, 0, 0, 0.7f}, false);
    gm.pausePanel = &pause;
    GameObject& p = pause.gameObject();
    label(w, p, "PauseTitle", "Paused", c, {0, 200}, 64);
    Button& resume = button(w, p, "Resume", "Resume", c, {0, 60}, {320, 90});
    onClick(resume, [&gm] { gm.Resume(); });
    Button& restart = button(w, p, "RestartLevel", "Restart", c, {0, -50}, {320, 90});
    onClick(restart, [&gm] { gm.RestartLevel(); });
    Button& settings = button(w, p, "SettingsLevel", "Settings", c, {0, -160}, {320, 90});
    onClick(settings, [&gm] { gm.SettingsLevel(); });
    Button& menu = button(w, p, "BackToMenu", "Menu", c, {0, -270}, {320, 90});
    onClick(menu, [&gm] { gm.BackToMenu(); });
  }

  // The tutorial panel; the run binds its OK button when it shows a tutorial.
  {
    Image& tut = panel(w, canvasObject, "tutorialPanel", Color{0, 0, 0, 0.6f}, false);
    gm.tutorialPanel = &tut.gameObject();
    gm.tutorialText = &label(w, tut.gameObject(), "tutorialText", "", c, {0, 80}, 40);
    gm.tutorialText->sizeDelta = {1000, 140};
    gm.okTutorialButton = &button(w, tut.gameObject(), "okTutorialButton", "OK", c, {0, -120}, {240, 90});
  }

  // Over everything while a scene loads in the background.
  gm.loadingPanel = &panel(w, canvasObject, "loadingPanel", Color{0, 0, 0, 1}, false).gameObject();
  label(w, *gm.loadingPanel, "LoadingText", "Loading...", c, {}, 48);
}

// ---- the level scene --------------------------------------------------------------------------

void buildLevel(World& w, const GameData& data, const LevelTraits& traits) {
  const SoundBank& bank = sounds();

  // The run controller comes first, so that it holds `instance` before anything subscribes.
  GameManager& gm = w.create("GameManager").add<GameManager>();
  gm.carsSO = &data.catalogue;
  const auto groups = data.catalogue.carGroupCount();
  gm.carGroupCount.assign(groups.begin(), groups.end());
  gm.carCrashFxTemplate = w.findTemplate(kCarCrashFx);
  gm.playerDeath = w.findTemplate(kPlayerDeath);
  gm.shieldExplode = w.findTemplate(kShieldExplode);
  if (traits.zombies) gm.zombieDeathTemplate = w.findTemplate(kZombieDeath);
  gm.wallTapScore = 10;
  gm.turn360Score = 10;
  gm.ballScore = 5;
  gm.pauseTapSound = &bank.pauseTapSound;
  gm.highScoreSound = &bank.highScoreSound;
  gm.playerCameraHitSound = &bank.playerCameraHitSound;
  gm.resultButtonSound = &bank.resultButtonSound;
  gm.coinSound = &bank.coinSound;
  gm.zombieHitSound = &bank.zombieHitSound;
  gm.powerUpSound = &bank.powerUpSound;
  gm.gotItTutorialSound = &bank.gotItTutorialSound;
  gm.levelSounds = {&bank.levelMusic(traits.level)};

  // The main camera, behind the car and above it, looking down the road toward -z.
  {
    GameObject& cam = w.create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 5.5f, 11});
    cam.transform().setEulerAngles({18, 180, 0});
    cam.add<Camera>().depth = 0;
  }

  // The confetti: its own camera draws only the confetti layer into a texture that the finish
  // panel's raw image shows.
  {
    GameObject& cam = w.create("confettiCamera");
    cam.transform().setPosition({0, 200, 10});
    cam.transform().setEulerAngles({0, 180, 0});
    Camera& camera = cam.add<Camera>();
    camera.depth = 1;
    camera.backgroundColor = Color::clear();
    cam.add<CameraLayers>().mask = 1u << kConfettiLayer;
    cam.setActive(false);
    gm.confettiCamera = &camera;
    gm.renderTexture.name = "ConfettiTexture";

    GameObject& confetti = w.create("highScoreConfetti");
    confetti.transform().setPosition({0, 200, 0});
    addVisual(confetti, MeshKind::Confetti, {12, 8, 2}, {}, kConfettiLayer);
    confetti.setActive(false);
    gm.highScoreConfetti = &confetti;
  }

  // The road container: its local +y runs ahead (world -z), its local +z is up.
  GameObject& road = w.create("Road");
  road.setTag("MainRoad");
  road.transform().setRotation(Quat::euler(-90, 0, 0));
  gm.road = &road.transform();

  buildInterface(w, gm, traits);

  // Drives the water of every road segment that has some.
  w.create("WaterUVManager").add<WaterUVManager>();

  // The holder is named after the level's spawner, so that a reader finds each level by it.
  addSpawner(w.create(spawnerTuning(traits.level).variant), road.transform(), data, traits.level);
}

}  // namespace

void registerLevelScenes(SceneRegistry& scenes, TemplateLibrary& templates, const GameData& data) {
  registerEffectTemplates(templates);

  std::set<Levels> zombieLevels;
  for (const LevelSettings& car : data.catalogue.cars) {
    bool smashes = false;
    for (const std::string& o : car.obstacles)
      smashes = smashes || o == "obstacle/zombie" || o == "obstacle/snowman";
    if (smashes) zombieLevels.insert(car.level.begin(), car.level.end());
  }

  for (int i = 0; i < kLevelCount; ++i) {
    LevelTraits traits;
    traits.level = static_cast<Levels>(i);
    traits.zombies = zombieLevels.count(traits.level) > 0;
    scenes.add(std::string(levelName(traits.level)),
               [&data, traits](World& w) { buildLevel(w, data, traits); });
  }
}

}  // namespace brak::content
