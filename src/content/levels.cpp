// The level scenes, one per level row, and the run's effect templates. Every level holds the run controller,
// the main camera, the road container tagged "MainRoad", the level spawner and the run's interface. Every
// widget that the run controller holds is named after its field; a button that no field holds is named after
// the operation it calls.
//
// Sections: effect templates / the run interface / the level scene /
// registration.
#include "content/levels.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "car/car_controller_mobile.h"
#include "content/meshes.h"
#include "content/sounds.h"
#include "content/track.h"
#include "content/ui.h"
#include "core/accessibility.h"
#include "core/keys.h"
#include "core/level_info.h"
#include "core/pickups.h"
#include "core/settings.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/widgets.h"
#include "platform/world.h"
#include "run/game_manager.h"
#include "services/device_hint.h"
#include "shell/settings_behaviours.h"
#include "track/spawner_tuning.h"
#include "ui/button_flick.h"
#include "ui/decor_behaviours.h"
#include "ui/press_tween.h"

namespace brak::content {

namespace {

using ui::button;
using ui::image;
using ui::label;
using ui::onClick;
using ui::panel;
using ui::place;
using ui::text;

// Layer 1 holds what only the confetti camera draws, layer 2 the lent car's picture.
constexpr int kConfettiLayer = 1;
constexpr int kPortraitLayer = 2;
constexpr int kPortraitWidth = 480, kPortraitHeight = 260;  // pixels
// The start screen's quest block on a narrow screen: its middle, virtual pixels from the bottom,
// between the shield button (up to 165) and the car.
constexpr float kNarrowQuestPanelY = 300;
// A narrow screen lower than this is about square (a square window's 720 × 720): the car stands
// lower in its picture (virtual pixels).
constexpr float kSquareScreenHeight = 900;

// ---- effect templates -------------------------------------------------------------------------

void addVisual(GameObject& o, MeshKind kind, Vec3 size, Vec3 offset = {}, int layer = 0) {
  Visual& v = o.add<Visual>();
  v.kind = meshId(kind);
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

// ---- the run interface ------------------------------------------------------------------------

struct LevelTraits {
  Levels level = Levels::City;
  bool zombies = false;  // cars with zombie or snowman obstacles drive here
};

// A box wider than a narrow screen shows whole, smaller: its contents are laid out at full size,
// then the box is scaled to the screen's width less 20 px each side. `holder` (the box's parent)
// keeps the hook.
void fitToScreenWidth(World& w, GameObject& holder, Image& box) {
  ui::layout(w, holder, [&box] {
    box.transform().setLocalScale({1, 1, 1});
    ui::relayoutTree(box.gameObject());
    const float fit = std::clamp((Canvas::screenSize().x - 40) / box.sizeDelta.x, 0.1f, 1.0f);
    box.transform().setLocalScale({fit, fit, 1});
  });
}

// The start screen's quest block: what is counted, in one run or in total, and the progress.
void buildQuestBlock(World& w, GameManager& gm, Image& startPanel) {
  const Vec2 c = ui::kCentre;
  Image& block = image(w, startPanel.gameObject(), "questPanel", Color{0.08f, 0.1f, 0.16f, 0.9f}, false);
  // Left of the car and above the shield button, so that both stay in sight; where the screen is
  // too narrow for it beside the car, between the car and the shield button.
  // On a narrow screen about square the car stands lower: the block, smaller, fills the gap
  // between the shield button's top (164) and the car (278, virtual pixels from the bottom).
  ui::layout(w, block.gameObject(), [&block] {
    const bool square = ui::narrowScreen() && Canvas::screenSize().y < kSquareScreenHeight;
    block.transform().setLocalScale(square ? Vec3{0.72f, 0.72f, 1} : Vec3{1, 1, 1});
    if (square)
      place(block, {0.5f, 0}, {0, 221}, {520, 150});
    else if (ui::narrowScreen())
      place(block, {0.5f, 0}, {0, kNarrowQuestPanelY}, {520, 150});
    else
      place(block, {0, 0.5f}, {290, -80}, {520, 150});
  });
  gm.questPanel = &block.gameObject();
  text(w, block.gameObject(), "QuestTitle", "quest", {0.5f, 1}, {0, -26}, 28);
  gm.localizeCurrentQuestType =
      &text(w, block.gameObject(), "localizeCurrentQuestType", "score", c, {-85, -12}, 34, 300);
  gm.questDurationText =
      &text(w, block.gameObject(), "questDurationText", "inOneRun", c, {-85, -52}, 24, 300);
  gm.questDurationText->color = Color{0.75f, 0.8f, 0.9f, 1};
  gm.questStartScoreText =
      &label(w, block.gameObject(), "questStartScoreText", "0/0", c, {160, -30}, 44, 170);
  gm.questStartScoreText->minFontSize = 18;
  gm.questStartScoreText->color = Color{1, 0.85f, 0.3f, 1};
}

// A prize's picture and what it pays, above its button.
void prizeLine(World& w, Image& prize, const char* name, const char* sprite, Color colour,
               std::string amount) {
  Image& icon = image(w, prize.gameObject(), std::string(name) + "Icon", colour);
  icon.sprite = sprite;
  place(icon, ui::kCentre, {-70, 8}, {64, 64});
  Label& value = label(w, prize.gameObject(), std::string(name) + "Amount", std::move(amount), ui::kCentre,
                       {45, 8}, 40, 150);
  value.color = Color{1, 0.88f, 0.3f, 1};
}

// The video, free-gift, roulette and rate prizes: each a picture, its amount and its button.
void buildPrizeContents(World& w, GameManager& gm) {
  const Vec2 c = ui::kCentre;
  prizeLine(w, *gm.adsPanel, "ads", "video", Color{0.85f, 0.25f, 0.3f, 1}, "+20");
  gm.adsButton = &button(w, gm.adsPanel->gameObject(), "adsButton", "watch", c, {0, -62}, {220, 64});

  prizeLine(w, *gm.freeGiftPanel, "freeGift", "star", Color{0.95f, 0.7f, 0.2f, 1}, "+100");
  gm.freeGiftButton =
      &button(w, gm.freeGiftPanel->gameObject(), "freeGiftButton", "open", c, {0, -62}, {220, 64});
  gm.freeGiftTimerText =
      &label(w, gm.freeGiftPanel->gameObject(), "freeGiftTimerText", "0:04:00", c, {0, -74}, 34, 300);
  text(w, gm.freeGiftTimerText->gameObject(), "NextGiftText", "nextGift", c, {0, 34}, 22, 300);
  gm.freeGiftTimerText->gameObject().setActive(false);

  prizeLine(w, *gm.winNewCarPanel, "winNewCar", "coin", Color{0.95f, 0.8f, 0.25f, 1}, "100");
  gm.winNewCarButton =
      &button(w, gm.winNewCarPanel->gameObject(), "winNewCarButton", "spin", c, {0, -62}, {220, 64});

  prizeLine(w, *gm.RateUsPanel, "rateUs", "star", Color{0.4f, 0.75f, 1, 1}, "5");
  gm.rateUsButton = &button(w, gm.RateUsPanel->gameObject(), "rateUsButton", "rate", c, {0, -62}, {220, 64});
}

// The lent car's panel over the finish panel: what it is about, the car's picture and name, and
// its buttons. The picture comes from a photo stage far from the road.
void buildTempGiftCarPanel(World& w, GameManager& gm, GameObject& canvas, const Catalogue& catalogue) {
  const Vec2 c = ui::kCentre;
  Image& dim = panel(w, canvas, "tempGiftCarPanel", Color{0, 0, 0, 0.6f}, false);
  gm.tempGiftCarPanel = &dim.gameObject();
  // 720 wide; a narrower (portrait) screen shrinks the whole box to its width less a margin.
  constexpr float boxWidth = 720;
  Image& box = image(w, dim.gameObject(), "tempGiftCarBox", Color{0.1f, 0.13f, 0.22f, 0.97f});
  place(box, c, {0, 0}, {boxWidth, 580});
  // The title keeps clear of the offer's cross in the top right corner (56 wide, 14 from the
  // edge), on both sides so that it stays centred.
  constexpr float kCrossRoom = 2 * (56 + 14 + 6);
  gm.tempGiftCarTitle = &text(w, box.gameObject(), "tempGiftCarTitle", "tempCarOffer", {0.5f, 1}, {0, -45},
                              36, boxWidth - kCrossRoom);
  GameObject& picture = w.create("tempGiftCarImage", &box.gameObject());
  RawImage& raw = picture.add<RawImage>();
  place(raw, c, {0, 55}, {static_cast<float>(kPortraitWidth), static_cast<float>(kPortraitHeight)});
  raw.texture = "TempGiftCarTexture";
  gm.tempGiftCarImage = &raw;
  gm.tempGiftCarText = &label(w, box.gameObject(), "tempGiftCarText", "", c, {0, -115}, 40);
  gm.tempGiftCarText->color = Color{0.8f, 0.55f, 1, 1};  // the epic group's colour
  gm.okGiftCarButton = &button(w, box.gameObject(), "okGiftCarButton", "tryNow", c, {0, -185}, {300, 76});
  gm.localizeOkGiftCarText = gm.okGiftCarButton->gameObject().childAt(0).get<Label>();
  gm.laterButton = &button(w, box.gameObject(), "laterButton", "later", c, {0, -250}, {220, 50}, false);
  gm.laterButton->gameObject().get<Image>()->color = Color{0.3f, 0.34f, 0.45f, 1};
  // The offer's way out, in the box's top right corner: a cross (the "close" sprite's glyph).
  gm.closeGiftCarButton = &button(w, box.gameObject(), "closeGiftCarButton", "", {1, 1}, {-14 - 28, -45},
                                  {56, 56}, false, Color{0.3f, 0.34f, 0.45f, 1});
  gm.closeGiftCarButton->gameObject().get<Image>()->sprite = "close";
  fitToScreenWidth(w, dim.gameObject(), box);

  const CarPortraits portraits = buildCarPortraits(w, catalogue, raw.texture, kPortraitWidth, kPortraitHeight,
                                                   kPortraitLayer, {0, -400, 0});
  gm.tempGiftCarStage = portraits.stage;
  gm.tempGiftCarSprites = portraits.models;
}

// The finish panel's quest prize: the task sentence, then the progress or the reward button.
void buildQuestPrize(World& w, GameManager& gm, Image& prize) {
  const Vec2 c = ui::kCentre;
  GameObject& p = prize.gameObject();
  // Its key is the sentence of the one quest text that sets none of its own.
  gm.finishQuestType = &text(w, p, "finishQuestType", "gainScores", c, {0, 18}, 28);
  gm.finishQuestType->sizeDelta.y = 80;
  gm.finishQuestType->setEnabled(false);  // shown once the sentence holds the quest's number
  gm.localizeFinishQuestType = gm.finishQuestType;
  gm.finishQuestScoreText = &label(w, p, "finishQuestScoreText", "0/0", c, {0, -62}, 44);
  gm.finishQuestScoreText->color = Color{1, 0.85f, 0.3f, 1};
  gm.completeQuestRewardButton =
      &button(w, p, "completeQuestRewardButton", "", c, {0, -62}, {280, 70}, false);
  GameObject& b = gm.completeQuestRewardButton->gameObject();
  text(w, b, "CollectLabel", "collect", {0, 0.5f}, {80, 0}, 28, 150);
  gm.questRewardCoinsText = &label(w, b, "questRewardCoinsText", "+0", {1, 0.5f}, {-60, 0}, 30, 110);
  gm.questRewardCoinsText->color = Color{1, 0.9f, 0.35f, 1};
}

// The keyboard focus in a run: the steering halves take the arrows while the car can be steered,
// so the focus only comes up over a panel; Space and Pause press the pause button, which the
// arrows pass over; the start tap (the whole screen) outlines its caption; and on each panel the
// focus starts on the button Enter presses there.
void markFocus(GameManager& gm, Label& startText) {
  for (Button* half : gm.buttons) {
    half->holdsArrows = true;
    half->focusable = false;
  }
  if (gm.pauseButton) gm.pauseButton->focusable = false;
  if (gm.startButton) {
    gm.startButton->focusDefault = true;
    gm.startButton->focusFrame = &startText;
  }
  for (Button* b : {gm.okTutorialButton, gm.okGiftCarButton})
    if (b) b->focusDefault = true;
  if (!gm.finishButtons.empty() && gm.finishButtons.front()) gm.finishButtons.front()->focusDefault = true;
}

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
  Label* startText = nullptr;
  {
    Label& start = text(w, gm.startPanel->gameObject(), "StartText", "tapToStart", c, {0, 40}, 56);
    startText = &start;
    auto& hint = start.gameObject().add<DeviceHint>();
    hint.keyboardKey = "keysToStart";
    hint.pointerKey = "tapToStart";
    hint.gamepadKey = "padToStart";
  }
  {
    Image& best = image(w, gm.startPanel->gameObject(), "StartBestBox", Color{0, 0, 0, 0.55f});
    place(best, c, {0, 130}, {260, 64});
    Label& title = text(w, best.gameObject(), "StartBestTitle", "best", {0, 0.5f}, {75, 0}, 30, 130);
    title.color = Color{0.8f, 0.85f, 0.95f, 1};
    gm.startBestScoreText =
        &label(w, best.gameObject(), "startBestScoreText", "0", {1, 0.5f}, {-62, 0}, 34, 110);
  }
  buildQuestBlock(w, gm, *gm.startPanel);
  {
    Image& full = image(w, canvasObject, "startButton", clear);
    full.raycastTarget = true;
    gm.startButton = &full.gameObject().add<Button>();
    onClick(*gm.startButton, [&gm] { gm.StartGame(); });
  }
  // Shown at scene start when no shield is owned or lent; bound to ShieldAd then.
  gm.shield4AdButton =
      &button(w, canvasObject, "shield4AdButton", "shield", {0.5f, 0}, {0, 120}, {260, 90}, false);

  // During the run.
  gm.pauseButton = &button(w, canvasObject, "pauseButton", "", {0, 1}, {70, -60}, {90, 90}, false);
  gm.pauseButton->gameObject().get<Image>()->sprite = "pause";
  onClick(*gm.pauseButton, [&gm] { gm.Pause(); });
  // The top row: the pause button, the score and the coin balance. A narrow screen has no room
  // for the full pill beside the score, so the score's box is narrower (a longer score shrinks)
  // and so is the pill; the collect multiplier goes under the pause button, and Rally's coins for
  // score a little lower, clear of the score.
  gm.scoreText = &label(w, canvasObject, "scoreText", "0", {0.5f, 1}, {0, -60}, 64, 400);
  gm.coinText = &ui::coinBalance(w, canvasObject, "coinText", {1, 1}, {-150, -52});
  if (traits.zombies) {
    gm.multiplierIcon = &image(w, canvasObject, "multiplierIcon", Color{0.55f, 0.8f, 0.3f, 1}, false);
    place(*gm.multiplierIcon, {0, 1}, {230, -60}, {90, 90});
    gm.collectMultiplierText =
        &label(w, gm.multiplierIcon->gameObject(), "collectMultiplierText", "x 0", c, {120, 0}, 40, 140);
  }
  if (levelInfo(traits.level).road == RoadKind::Rally) {
    gm.rallyScoreforCoinsImage =
        &image(w, canvasObject, "rallyScoreforCoinsImage", Color{0.95f, 0.75f, 0.2f, 1}, false);
    place(*gm.rallyScoreforCoinsImage, {1, 1}, {-160, -140}, {90, 90});
    gm.rallyScoreforCoinsImage->sprite = "coin";  // what the score is traded for
    gm.collectScoreForCoinsText = &label(w, gm.rallyScoreforCoinsImage->gameObject(),
                                         "collectScoreForCoinsText", "x 0", c, {-120, 0}, 40, 140);
  }
  ui::layout(w, gm.scoreText->gameObject(), [&gm] {
    const bool narrow = ui::narrowScreen();
    gm.scoreText->sizeDelta.x = narrow ? 160 : 400;
    ui::placeCoinBalance(*gm.coinText, {1, 1}, {narrow ? -110.0f : -150.0f, -52}, narrow ? 180 : 260);
    if (gm.multiplierIcon) gm.multiplierIcon->anchoredPosition = narrow ? Vec2{70, -165} : Vec2{230, -60};
    if (gm.rallyScoreforCoinsImage)
      gm.rallyScoreforCoinsImage->anchoredPosition = {-160, narrow ? -160.0f : -140.0f};
  });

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
    gm.wallTapTimer =
        &image(w, gm.wallTapMask->gameObject(), "wallTapTimer",
               accessOn(w.store(), AccessOption::ColourBlindPalette) ? safe_colour::kOrange
                                                                     : Color{1, 0.85f, 0.2f, 1});
    // At a side, below the banner: the wall ride's camera keeps the car low in the middle of the
    // picture; the run moves it to the side away from the car's wall.
    place(*gm.wallTapTimer, {1, 0.4f}, {-130, 0}, {160, 160});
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

  // The confetti picture, behind the finish panel; shown with its camera on a new best score.
  {
    GameObject& o = w.create("confettiImage", &canvasObject);
    RawImage& raw = o.add<RawImage>();
    raw.fill();
    o.setActive(false);
    gm.confettiImage = &raw;
  }

  // The finish panel with its labels, its prize panels in three slots and its buttons.
  {
    Image& finish = panel(w, canvasObject, "finishPanel", Color{0.05f, 0.07f, 0.12f, 0.85f}, false);
    gm.finishPanel = &finish;
    GameObject& f = finish.gameObject();
    Label& finishTitle = text(w, f, "FinishTitle", "score", {0.5f, 1}, {}, 44);
    gm.finishScoreText = &label(w, f, "finishScoreText", "0", {0.5f, 1}, {}, 80);
    gm.newHighscoreText = &text(w, f, "newHighscoreText", "newBestScore", {0.5f, 1}, {}, 44);
    gm.newHighscoreText->gameObject().setActive(false);
    // In the new best score's place: a run at the learner's pace keeps no record.
    gm.slowRunText = &text(w, f, "slowRunText", "slowRunNote", {0.5f, 1}, {}, 36);
    gm.slowRunText->color = ui::kCoinColour;
    gm.slowRunText->gameObject().setActive(false);
    GameObject& top = w.create("top", &f);
    top.add<Widget>();
    top.setActive(false);
    gm.top = &top;
    Label& bestTitle = text(w, top, "BestTitle", "best", c, {}, 36, 200);
    gm.bestScoreText = &label(w, top, "bestScoreText", "0", c, {}, 36, 200);

    // Prize panels are 340x220.
    constexpr float kPrizeHeight = 220;
    auto prize = [&](const char* name, std::string_view titleKey) {
      Image& p = image(w, f, name, ui::kBoxColour, false);
      place(p, c, {0, -20}, {340, kPrizeHeight});
      text(w, p.gameObject(), std::string(name) + "Title", titleKey, c, {0, 70}, 30);
      return &p;
    };
    gm.questFinishPanel = prize("questFinishPanel", "quest");
    buildQuestPrize(w, gm, *gm.questFinishPanel);
    gm.adsPanel = prize("adsPanel", "watchVideoCoins");
    gm.freeGiftPanel = prize("freeGiftPanel", "freeGift");
    gm.winNewCarPanel = prize("winNewCarPanel", "winNewCar");
    gm.RateUsPanel = prize("RateUsPanel", "rateUs");
    buildPrizeContents(w, gm);
    // The prize buttons flash to draw the eye.
    for (Button* prizeButton :
         {gm.winNewCarButton, gm.completeQuestRewardButton, gm.freeGiftButton, gm.adsButton}) {
      auto& flick = prizeButton->gameObject().add<ButtonFlick>();
      const Color base = prizeButton->gameObject().get<Image>()->color;
      flick.buttonColors = {base, Color{1, 0.75f, 0.15f, 1}};
      prizeButton->gameObject().add<PressTween>();
    }

    Button& restart = button(w, f, "RestartLevel", "restart", {0.5f, 0}, {}, {260, 90});
    onClick(restart, [&gm] { gm.RestartLevel(); });
    Button& menu = button(w, f, "BackToMenu", "menu", {0.5f, 0}, {}, {260, 90});
    onClick(menu, [&gm] { gm.BackToMenu(); });
    Button& cars = button(w, f, "CarsLevel", "cars", {0.5f, 0}, {}, {260, 90});
    onClick(cars, [&gm] { gm.CarsLevel(); });
    gm.finishButtons = {&restart, &menu, &cars};
    // Bound by RandomCars when three or more other cars are unlocked.
    gm.randomButton = &button(w, f, "randomButton", "randomCar", {0.5f, 0}, {0, 200}, {300, 80}, false);

    // A narrow screen puts the score block under the coin balance (kBelowCoins), stacks the three
    // prize slots between it and the buttons, fitted to its height, and narrows the button row.
    // A prize panel shown in a slot moves with its slot.
    ui::layout(w, f, [&gm, &finishTitle, &bestTitle] {
      const Vec2 screen = Canvas::screenSize();
      const bool narrow = ui::narrowScreen();
      constexpr float kBelowCoins = 75, kGap = 10;
      const std::array<float, 3> titleY =
          narrow ? std::array<float, 3>{-45 - kBelowCoins, -115 - kBelowCoins, -185 - kBelowCoins}
                 : std::array<float, 3>{-70, -140, -215};
      finishTitle.anchoredPosition = {0, titleY[0]};
      gm.finishScoreText->anchoredPosition = {0, titleY[1]};
      gm.newHighscoreText->anchoredPosition = {0, titleY[2]};
      gm.slowRunText->anchoredPosition = {0, titleY[2]};
      const float bestY = narrow ? screen.y / 2 - 230 - kBelowCoins : 145;
      bestTitle.anchoredPosition = {-110, bestY};
      gm.bestScoreText->anchoredPosition = {110, bestY};

      // The slots each prize panel stands in now, before they move.
      const std::array<Image*, 5> prizes = {gm.questFinishPanel, gm.adsPanel, gm.freeGiftPanel,
                                            gm.winNewCarPanel, gm.RateUsPanel};
      std::array<int, 5> slotOf{-1, -1, -1, -1, -1};
      for (std::size_t i = 0; i < prizes.size(); ++i)
        for (std::size_t k = 0; k < gm.finishPanelsPosition.size(); ++k)
          if (prizes[i]->anchoredPosition == gm.finishPanelsPosition[k]) slotOf[i] = static_cast<int>(k);
      // Prize panels stand in a row, shrunk where the screen is narrower than three of them;
      // on a narrow screen tall enough for it they stack between the score block (from the top to
      // 260 px below the coin balance) and the buttons (250 px at the bottom), shrunk where three
      // do not fit that band.
      float prizeScale = 1;
      const float band = screen.y - (260 + kBelowCoins) - 250;
      if (narrow && band >= 3 * kPrizeHeight / 2 + 2 * kGap) {
        prizeScale = std::clamp((band - 2 * kGap) / (3 * kPrizeHeight), 0.5f, 1.0f);
        const float spacing = kPrizeHeight * prizeScale + kGap;
        const float middle = 250 + band / 2 - screen.y / 2;
        gm.finishPanelsPosition = {{0, middle + spacing}, {0, middle}, {0, middle - spacing}};
      } else {
        // Between the best score's row and the random-car button (its top 240 px up).
        prizeScale = std::min(1.0f, (screen.x - 40) / (3 * 340 + 2 * 40));
        float y = -2;
        if (narrow) {
          const float above = bestY - 28, below = 250 - screen.y / 2;
          prizeScale = std::min(prizeScale, (above - below) / kPrizeHeight);
          y = (above + below) / 2;
        }
        const float x = 380 * prizeScale;
        gm.finishPanelsPosition = {{-x, y}, {0, y}, {x, y}};
      }
      for (std::size_t i = 0; i < prizes.size(); ++i) {
        // Their contents are laid out at full size, then scaled.
        prizes[i]->transform().setLocalScale({1, 1, 1});
        ui::relayoutTree(prizes[i]->gameObject());
        prizes[i]->transform().setLocalScale({prizeScale, prizeScale, 1});
        if (slotOf[i] >= 0)
          prizes[i]->anchoredPosition = gm.finishPanelsPosition[static_cast<std::size_t>(slotOf[i])];
      }

      const float step = narrow ? 180 : 300;
      const Vec2 size = narrow ? Vec2{170, 90} : Vec2{260, 90};
      for (std::size_t i = 0; i < gm.finishButtons.size(); ++i) {
        Image& b = *gm.finishButtons[i]->gameObject().get<Image>();
        b.anchoredPosition = {step * (static_cast<float>(i) - 1), 90};
        b.sizeDelta = size;
        // The caption follows its button's width.
        if (Label* caption =
                b.gameObject().childCount() > 0 ? b.gameObject().childAt(0).get<Label>() : nullptr)
          caption->sizeDelta.x = size.x - 24;
      }
    });
  }

  // The pause panel: the ways back into the run and out of it, and the sound switch, so that
  // muting needs no trip to the settings. The switch sits in the bottom right corner, where the
  // run shows nothing and the column of buttons leaves room on a portrait screen too. The ways
  // out ask first.
  {
    Image& pause = panel(w, canvasObject, "pausePanel", Color{0, 0, 0, 0.7f}, false);
    gm.pausePanel = &pause;
    GameObject& p = pause.gameObject();
    text(w, p, "PauseTitle", "paused", c, {0, 200}, 64);
    Button& resume = button(w, p, "Resume", "resume", c, {0, 60}, {320, 90});
    resume.focusDefault = true;
    onClick(resume, [&gm] { gm.Resume(); });
    Button& restart = button(w, p, "RestartLevel", "restart", c, {0, -50}, {320, 90});
    onClick(restart, [&gm] { gm.RestartLevel(); });
    Button& settings = button(w, p, "SettingsLevel", "settings", c, {0, -160}, {320, 90});
    onClick(settings, [&gm] { gm.SettingsLevel(); });
    Button& menu = button(w, p, "BackToMenu", "menu", c, {0, -270}, {320, 90});
    onClick(menu, [&gm] { gm.BackToMenu(); });
    // In the colour of the buttons that change nothing in the run.
    Button& mute = ui::iconButton(w, p, "Mute", "soundOn", gm.muteSprites[0], {1, 0}, {-170, 60}, {300, 80},
                                  Color{0.3f, 0.34f, 0.45f, 1});
    gm.muteImage = mute.gameObject().childAt(0).get<Image>();
    gm.muteText = mute.gameObject().childAt(1).get<Label>();
    onClick(mute, [&gm] { gm.Mute(); });

    // The question before leaving, in front of the panel's buttons; a screen narrower than the
    // box shows all of it, smaller (ui::dialog).
    const float boxWidth = 680;
    GameObject& box = ui::dialog(w, p, "leaveRunPanel", "leaveRunTitle", {boxWidth, 300});
    gm.leaveRunPanel = box.parent();
    box.get<Image>()->color.a = 1;  // opaque: the panel's captions are right behind it
    Label& warning = text(w, box, "LeaveRunText", "leaveRunText", c, {0, 15}, 32, boxWidth - 60);
    warning.sizeDelta.y = 70;
    const float buttonWidth = std::min(260.0f, (boxWidth - 90) / 2);
    const float apart = buttonWidth / 2 + 15;
    Button& leave =
        button(w, box, "LeaveRun", "leave", c, {-apart, -90}, {buttonWidth, 90}, true, ui::kDangerColour);
    onClick(leave, [&gm] { gm.LeaveRun(); });
    Button& stay = button(w, box, "StayInRun", "stay", c, {apart, -90}, {buttonWidth, 90});
    stay.focusDefault = true;  // the answer that loses nothing
    onClick(stay, [&gm] { gm.StayInRun(); });
  }

  // The tutorial panel; the run binds its OK button when it shows a tutorial.
  {
    Image& tut = panel(w, canvasObject, "tutorialPanel", Color{0, 0, 0, 0.6f}, false);
    gm.tutorialPanel = &tut.gameObject();
    Image& box = image(w, tut.gameObject(), "tutorialBox", Color{0.1f, 0.13f, 0.2f, 0.95f});
    place(box, c, {0, 10}, {1040, 400});
    gm.tutorialText = &label(w, box.gameObject(), "tutorialText", "", c, {0, 90}, 40);
    gm.tutorialText->sizeDelta.y = 140;
    gm.localizeTutorial = gm.tutorialText;
    // The first tutorial names the device's controls; ShowTutorial turns the hint on for it.
    DeviceHint& steer = gm.tutorialText->gameObject().add<DeviceHint>();
    steer.pointerKey = "tutorial1";
    steer.keyboardKey = "tutorial1Keys";
    steer.boundKeyboardKey = "tutorial1KeysBound";
    steer.gamepadKey = "tutorial1Pad";
    steer.setEnabled(false);
    gm.tutorialTextHint = &steer;
    gm.tutorialKeysText = &text(w, box.gameObject(), "tutorialKeysText", "tutorialKeys", c, {0, -15}, 26);
    gm.tutorialKeysText->sizeDelta.y = 70;
    gm.tutorialKeysText->color = Color{0.8f, 0.85f, 0.95f, 1};
    auto& hint = gm.tutorialKeysText->gameObject().add<DeviceHint>();
    hint.keyboardKey = "tutorialKeys";
    hint.boundKeyboardKey = "tutorialKeysBound";
    hint.gamepadKey = "tutorialPad";
    gm.tutorialKeysText->gameObject().setActive(false);
    gm.okTutorialButton = &button(w, box.gameObject(), "okTutorialButton", "ok", c, {0, -125}, {240, 90});
    fitToScreenWidth(w, tut.gameObject(), box);
  }

  buildTempGiftCarPanel(w, gm, canvasObject, *gm.carsSO);

  // The frame-rate read-out in the bottom left corner, when the settings turned it on; above the
  // autopilot's mark, which takes the corner itself.
  if (settingOn(w.store(), Setting::ShowFps)) {
    Label& fps = label(w, canvasObject, "fpsText", "FPS: 0", {0, 0}, {110, 74}, 24, 200);
    fps.color = Color{1, 1, 1, 0.8f};
    fps.gameObject().add<MobileUtilsScript>().fpsText = &fps;
  }

  // Over everything while a scene loads in the background.
  gm.loadingPanel = &panel(w, canvasObject, "loadingPanel", Color{0, 0, 0, 1}, false).gameObject();
  text(w, *gm.loadingPanel, "LoadingText", "loading", c, {}, 48);
  markFocus(gm, *startText);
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
  gm.zombieHitSound = &bank.zombieHitSound;
  for (const PickupInfo& p : pickups())
    gm.pickupSounds[static_cast<std::size_t>(p.kind)] = bank.named(p.sound);
  gm.gotItTutorialSound = &bank.gotItTutorialSound;
  gm.ballHitSound = &bank.ballHitSound;
  gm.muteSound = &bank.muteSound;
  gm.quests = &data.quests;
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
    if (accessOn(w.store(), AccessOption::ReducedMotion))
      confetti.get<Visual>()->variant = kSoftConfettiVariant;
    confetti.setActive(false);
    gm.highScoreConfetti = &confetti;
  }

  // The road container: its local +y runs ahead (world -z), its local +z is up.
  GameObject& road = w.create("Road");
  road.setTag("MainRoad");
  road.transform().setRotation(Quat::euler(-90, 0, 0));
  gm.road = &road.transform();

  buildInterface(w, gm, traits);
  // A run begins without the focus, whatever the screen before showed, so that its replay (which
  // starts from a fresh game) sees the keys as the run did.
  if (Focus* focus = w.service<Focus>()) focus->forget();

  // Drives the water of every road segment and scenery tile that has some.
  w.create("WaterUVManager").add<WaterUVManager>();

  // The land beside the road is the level's own.
  addScenery(w, road.transform(), traits.level);

  // The holder is named after the level's spawner, so that a reader finds each level by it.
  addSpawner(w.create(spawnerTuning(traits.level).variant), road.transform(), data, traits.level);
}

}  // namespace

std::vector<std::string> levelSceneProblems(const LevelInfo& row) {
  std::vector<std::string> out = levelRowProblems(row);
  if (!levelHasLook(row.level)) out.push_back("the looks table has no sky for it");
  if (!levelHasMusic(row.level)) out.push_back("the music table has no style for it");
  const int index = static_cast<int>(row.level);
  if (index < 0 || index >= kLevelCount) {
    out.push_back("its level value " + std::to_string(index) + " is not in Levels, so it has no spawner row");
    return out;
  }
  const SpawnerStrategy strategy = spawnerTuning(row.level).strategy;
  const bool agree = row.road == RoadKind::Winding ? strategy == SpawnerStrategy::Touge
                     : row.road == RoadKind::Rally ? strategy == SpawnerStrategy::Rally
                                                   : !windingStrategy(strategy);
  if (!agree) out.push_back("its road kind and its spawner's strategy disagree");
  return out;
}

std::vector<std::string> levelTemplateProblems(const LevelInfo& row, const TemplateLibrary& templates,
                                               const GameData& data) {
  std::vector<std::string> out;
  for (const LevelSettings& car : data.catalogue.cars) {
    if (std::find(car.level.begin(), car.level.end(), row.level) == car.level.end()) continue;
    for (const std::string& road : car.roads) {
      const std::string laid = road + std::string(row.templates.roadBuild);
      if (!templates.find(laid))
        out.push_back("car \"" + car.carName + "\" drives it but has no road template \"" + laid + "\"");
    }
  }
  return out;
}

void registerLevelScenes(SceneRegistry& scenes, TemplateLibrary& templates, const GameData& data,
                         std::span<const LevelInfo> rows) {
  registerEffectTemplates(templates);

  std::set<Levels> zombieLevels;
  for (const LevelSettings& car : data.catalogue.cars) {
    bool smashes = false;
    for (const std::string& o : car.obstacles)
      smashes = smashes || o == "obstacle/zombie" || o == "obstacle/snowman";
    if (smashes) zombieLevels.insert(car.level.begin(), car.level.end());
  }

  for (const LevelInfo& row : rows) {
    const std::vector<std::string> problems = levelSceneProblems(row);
    for (const std::string& p : problems) logLine("Levels: " + std::string(row.scene) + ": " + p);
    if (!problems.empty()) continue;
    LevelTraits traits;
    traits.level = row.level;
    traits.zombies = zombieLevels.count(traits.level) > 0;
    scenes.add(std::string(row.scene), [&data, traits](World& w) { buildLevel(w, data, traits); });
  }
}

}  // namespace brak::content
