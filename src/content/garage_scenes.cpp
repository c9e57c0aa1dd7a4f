// Sections: shared pieces, the carousel, the roulette, the new-car reveal.
#include "content/garage_scenes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/meshes.h"
#include "content/sounds.h"
#include "content/ui.h"
#include "core/accessibility.h"
#include "garage/new_car_menu_controller.h"
#include "garage/roulette_controller.h"
#include "garage/scroll_rect_selection.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/widgets.h"
#include "platform/world.h"
#include "ui/press_tween.h"

namespace brak::content {
namespace {

using namespace ui;

// ---- shared pieces --------------------------------------------------------------------------

constexpr Color kBackdrop{0.09f, 0.11f, 0.17f, 1};
constexpr Color kPlayColour{0.18f, 0.7f, 0.3f, 0.97f};
constexpr Color kVideoColour{0.95f, 0.55f, 0.1f, 0.97f};
constexpr Color kBackColour{0.3f, 0.34f, 0.44f, 0.95f};

// The screen's dark backdrop is the sky that the renderer clears to when no camera draws: a
// full-screen image over it would cost a second fill of the screen every frame.
GameObject& canvasFor(World& w, bool backdrop = true) {
  if (backdrop) {
    Environment& env = w.create("Backdrop").add<Environment>();
    env.look.skyTop = kBackdrop;
    env.look.horizon = Color{0.13f, 0.15f, 0.23f, 1};
  }
  GameObject& canvas = w.create("Canvas");
  canvas.add<Canvas>();
  return canvas;
}

// The top row: the back button at the left, the title in the middle and the coin balance at the
// right. A portrait screen narrows all three to share its width.

Button& backButton(World& w, GameObject& canvas, const std::string& name = "BackButton") {
  Button& b = button(w, canvas, name, "back", {0, 1}, {120, -56}, {200, 76});
  Image& i = *b.gameObject().get<Image>();
  i.color = kBackColour;
  Label* caption = i.gameObject().childAt(0).get<Label>();
  layout(w, i.gameObject(), [&i, caption] {
    const bool portrait = narrowScreen();
    i.anchoredPosition = {portrait ? 90.0f : 120.0f, -56};
    i.sizeDelta.x = portrait ? 140.0f : 200.0f;
    if (caption) caption->sizeDelta.x = i.sizeDelta.x - 24;
  });
  return b;
}

Label& topCoinBalance(World& w, GameObject& canvas) {
  Label& amount = coinBalance(w, canvas, "coinText", {1, 1}, {-170, -56});
  layout(w, amount.gameObject(), [&amount] {
    const bool portrait = narrowScreen();
    placeCoinBalance(amount, {1, 1}, {portrait ? -110.0f : -170.0f, -56}, portrait ? 180 : 260);
  });
  return amount;
}

// The title's box on a portrait screen, between the back button and the coin balance (virtual
// pixels); a longer title shrinks to fit it.
constexpr float kPortraitTitleWidth = 160;

// The reveal's "New!" badge red, which the carousel's "Unlocked!" badge shares.
constexpr Color kBadgeColour{0.95f, 0.2f, 0.3f, 1};
// A title whose box narrows to kPortraitTitleWidth on a portrait screen.
void narrowsInPortrait(World& w, Label& heading) {
  const float wide = heading.sizeDelta.x;
  layout(w, heading.gameObject(),
         [&heading, wide] { heading.sizeDelta.x = narrowScreen() ? kPortraitTitleWidth : wide; });
}

// ---- the carousel -----------------------------------------------------------------------------

// Car models turn three quarters toward the viewer, tipped so that the roof shows.
constexpr float kCarModelYaw = 215, kCarModelTip = 14;
constexpr float kCarShadowSize = 200;  // half width, interface pixels, of a car beside the centre
constexpr float kPowerUpSize = 100;    // the power-up meshes, pixels per metre
constexpr float kPowerUpShadowSize = 90;

// The locked car's hint: where it stands (pixels above the screen's centre, across the card's
// upper part; a portrait card stands lower under its labels), how wide it is at most, and its
// pill's colour.
constexpr float kHintY = 95, kPortraitHintY = 200, kHintWidth = 560;
constexpr Color kHintColour{0.07f, 0.08f, 0.13f, 0.92f};
// The celebration's confetti: in front of the car model (negative depth comes toward the viewer),
// at this many interface pixels a metre.
constexpr float kConfettiDepth = -400, kConfettiScale = 70;

// A padlock of three shapes centred at `at` on `parent`: a gold ring (the shackle) whose lower
// half the body covers, and a hole in the ring of the pill's colour.
void padlock(World& w, GameObject& parent, Vec2 at) {
  const Color gold{1, 0.8f, 0.25f, 1};
  Image& shackle = image(w, parent, "LockShackle", gold);
  shackle.sprite = "round";
  place(shackle, {0, 0.5f}, at + Vec2{0, 7}, {24, 26});
  Image& hole = image(w, parent, "LockHole", Color{kHintColour.r, kHintColour.g, kHintColour.b, 1});
  hole.sprite = "round";
  place(hole, {0, 0.5f}, at + Vec2{0, 7}, {12, 14});
  Image& body = image(w, parent, "LockBody", gold);
  place(body, {0, 0.5f}, at + Vec2{0, -7}, {32, 24});
}

void buildCars(World& w, const GameData& data) {
  const Catalogue& cat = data.catalogue;
  const SoundBank& bank = sounds();
  GameObject& canvas = canvasFor(w);

  auto& s = w.create("ScrollRectSelection").add<ScrollRectSelection>();
  s.carsSO = &cat;
  s.quests = &data.quests;
  s.carGroupsCount = {cat.endCommon, cat.endRare};
  s.adsPurchaseCarNumbers = cat.adsPurchaseCarNumbers;
  s.adsPurchaseTarget = cat.adsPurchaseTarget;
  s.groupsCarSound = &bank.groupsCarSound;
  s.backSound = &bank.backSound;
  s.playSound = &bank.playSound;
  s.nextCarSound = &bank.nextCarSound;
  s.newCarSound = &bank.newCarSound;
  // An owned power-up's badge turns from an empty slot into a star.
  s.enabledMagnetSprite = "star";
  s.enabledShieldSprite = "star";

  // The strip's drag area lies under every button, so that a press on a button is a press.
  Image& dragArea = image(w, canvas, "DragArea", Color{0, 0, 0, 0});
  place(dragArea, kCentre, {0, 40}, {1280, 440});
  dragArea.raycastTarget = true;
  auto& drag = dragArea.gameObject().add<CarSelectionController>();

  // The strip: panel i stands 1100 pixels right of panel 0, which the strip centres.
  Image& strip = image(w, canvas, "panel", Color{0, 0, 0, 0});
  place(strip, kCentre, {0, 0}, {900, 420});
  s.panel = &strip;
  drag.content = &strip;
  const int entries = cat.size() + 2;
  for (int i = 0; i < entries; ++i) {
    const bool car = i < cat.size();
    const int group = car ? cat.rarityOf(i) : 3;
    Color tint = rarityColour(w, group);
    tint.a = 0.22f;
    Image& p = image(w, strip.gameObject(), "CarPanel" + std::to_string(i), tint);
    place(p, kCentre, {ScrollRectSelection::kPanelSpacing * static_cast<float>(i), 40}, {880, 440});
    s.carPanels.push_back(&p);
    // The model is the panel's first child; its shadow follows.
    if (car) {
      GameObject& model = buildCarModel(w, p.gameObject(), "Model", cat, i);
      model.transform().setLocalPosition({0, -184, 0});
      model.transform().setLocalScale({70, 70, 70});
      // The tip about the screen's own axis, after the turn, so that the car does not roll.
      model.transform().setLocalRotation(Quat::euler({kCarModelTip, 0, 0}) *
                                         Quat::euler({0, kCarModelYaw, 0}));
      GameObject& shadow = w.create("Shadow", &p.gameObject());
      shadow.transform().setLocalPosition({0, -184, 0});
      shadow.add<ShadowProjector>().orthographicSize = kCarShadowSize;
    } else {
      GameObject& model = w.create("Model", &p.gameObject());
      GameObject& mesh = w.create("Mesh", &model);
      Visual& v = mesh.add<Visual>();
      v.kind = meshId(i == cat.magnetEntry() ? MeshKind::Magnet : MeshKind::Shield);
      v.size = {kPowerUpSize, kPowerUpSize, kPowerUpSize};
      if (accessOn(w.store(), AccessOption::ColourBlindPalette)) v.variant = kSafePaletteVariant;
      mesh.transform().setLocalEulerAngles({0, 200, 0});
      mesh.transform().setLocalPosition({0, -0.5f, 0});
      GameObject& shadow = w.create("Shadow", &p.gameObject());
      shadow.transform().setLocalPosition({0, -130, 0});
      shadow.add<ShadowProjector>().orthographicSize = kPowerUpShadowSize;
      // The badge that tells an owned power-up from one still to win.
      Image& badge = image(w, p.gameObject(), i == cat.magnetEntry() ? "magnetImage" : "shieldImage",
                           Color{1, 0.85f, 0.3f, 1});
      place(badge, {1, 1}, {-60, -60}, {72, 72});
      badge.sprite = "round";
      badge.color = Color{0.55f, 0.58f, 0.66f, 1};
      (i == cat.magnetEntry() ? s.magnetImage : s.shieldImage) = &badge;
    }
    rarityMarks(w, p.gameObject(), group, {0, 1}, {40, -36});
  }

  // The centred locked car's padlock and the way to have it, across the card above the model.
  const auto hintY = [] { return portraitScreen() ? kPortraitHintY : kHintY; };
  {
    Image& hint = image(w, canvas, "lockHint", kHintColour, false);
    padlock(w, hint.gameObject(), {34, 0});
    Label& t = label(w, hint.gameObject(), "lockHintText", "", {0, 0.5f}, {}, 28, kHintWidth - 80);
    t.sizeDelta.y = 52;
    layout(w, hint.gameObject(), [&hint, &t, hintY] {
      const float width = std::min(kHintWidth, Canvas::screenSize().x - 40);
      place(hint, kCentre, {0, hintY()}, {width, 56});
      t.anchoredPosition = {(width + 56) / 2, 0};
      t.sizeDelta.x = width - 80;
    });
    s.lockHint = &hint.gameObject();
    s.lockHintText = &t;
  }

  // The celebration of a car the videos unlocked, over the centred card and under its labels and buttons: a
  // flash that fades, the reveal's badge where the padlock was, and the finish panel's confetti falling over
  // the card (its softer pieces with reduced motion).
  {
    Widget& party = w.create("unlockCelebration", &canvas).add<Widget>();
    place(party, kCentre, {0, 40}, {880, 440});
    Image& flash = image(w, party.gameObject(), "unlockFlash", Color{1, 0.95f, 0.75f, 0.7f});
    flash.fill();
    GameObject& confetti = w.create("unlockConfetti", &party.gameObject());
    confetti.transform().setLocalPosition({0, 0, kConfettiDepth});
    confetti.transform().setLocalScale({kConfettiScale, kConfettiScale, kConfettiScale});
    Visual& pieces = confetti.add<Visual>();
    pieces.kind = meshId(MeshKind::Confetti);
    pieces.size = {10.8f, 6, 1};  // metres: within the card at kConfettiScale pixels a metre
    if (accessOn(w.store(), AccessOption::ReducedMotion)) pieces.variant = kSoftConfettiVariant;
    Image& badge = image(w, party.gameObject(), "unlockedBadge", kBadgeColour);
    layout(w, badge.gameObject(), [&badge, hintY] { place(badge, kCentre, {0, hintY() - 40}, {300, 72}); });
    text(w, badge.gameObject(), "unlockedText", "unlocked", kCentre, {}, 40, 280);
    party.gameObject().setActive(false);
    s.unlockCelebration = &party.gameObject();
    s.unlockFlash = &flash;
    s.unlockConfetti = &confetti;
  }

  // Labels of the centred entry.
  Label& rarity = text(w, canvas, "localizeRarity", "common", {0.5f, 1}, {0, -150}, 34, 420);
  s.localizeRarity = &rarity;
  Label& name = label(w, canvas, "carNameText", "", {0.5f, 1}, {0, -200}, 50, 560);
  s.carNameText = &name;
  s.localizeCarName = &name;
  Label& number = label(w, canvas, "currentCarText", "1", {0.5f, 1}, {-50, -110}, 30, 90);
  number.align = Label::Align::Right;
  s.currentCarText = &number;
  // The count hangs on the number, so that both hide on the power-ups.
  label(w, number.gameObject(), "CountSlash", "/", {1, 0.5f}, {5, 0}, 30, 20);
  Label& count = label(w, number.gameObject(), "allCarsCountText", std::to_string(cat.size()), {1, 0.5f},
                       {55, 0}, 30, 90);
  count.align = Label::Align::Left;
  s.allCarsCountText = &count;

  Button& back = backButton(w, canvas);
  onClick(back, [&s] { s.BackToMenuButton(); });
  Label& heading = title(w, canvas, "cars");
  narrowsInPortrait(w, heading);
  s.coinText = &topCoinBalance(w, canvas);

  s.leftButton = &spriteButton(w, canvas, "leftButton", "arrowleft", {0, 0.5f}, {90, 30}, {110, 110});
  s.rightButton = &spriteButton(w, canvas, "rightButton", "arrowright", {1, 0.5f}, {-90, 30}, {110, 110});

  // What the centred entry offers.
  Button& play = button(w, canvas, "playButton", "play", {0.5f, 0}, {0, 150}, {300, 90}, false);
  play.gameObject().get<Image>()->color = kPlayColour;
  onClick(play, [&s] { s.StartGame(); });
  s.playButton = &play;

  Button& video = button(w, canvas, "adsPurchaseButton", "", {0.5f, 0}, {0, 150}, {360, 100}, false);
  video.gameObject().get<Image>()->color = kVideoColour;
  onClick(video, [&s] { s.ShowAds(); });
  s.adsPurchaseButton = &video;
  // The keyboard focus starts on the centred car's own button, and Left and Right there move
  // along the strip through its arrows.
  for (Button* b : {&play, &video}) {
    b->focusDefault = true;
    b->leftStep = s.leftButton;
    b->rightStep = s.rightButton;
  }
  {
    GameObject& v = video.gameObject();
    Image& mark = image(w, v, "VideoMark", Color{1, 1, 1, 0.95f});
    place(mark, {0, 0.5f}, {50, 0}, {60, 60});
    mark.sprite = "video";
    text(w, v, "VideoCaption", "watchAnAd", kCentre, {30, 22}, 28, 260);
    Label& cur = label(w, v, "adsPurchaseCurrent", "0", kCentre, {0, -24}, 32, 70);
    cur.align = Label::Align::Right;
    label(w, v, "VideoSlash", "/", kCentre, {50, -24}, 32, 20);
    Label& amount = label(w, v, "adsPurchaseAmount", "0", kCentre, {100, -24}, 32, 70);
    amount.align = Label::Align::Left;
    s.adsPurchaseCurrent = &cur;
    s.adsPurchaseAmount = &amount;
  }

  Image& infinity = image(w, canvas, "infinityImage", Color{1, 0.78f, 0.2f, 1}, false);
  place(infinity, {0.5f, 0}, {-150, 150}, {90, 90});
  infinity.sprite = "infinity";
  text(w, infinity.gameObject(), "EveryRunText", "everyRun", {1, 0.5f}, {170, 0}, 30, 280).align =
      Label::Align::Left;
  s.infinityImage = &infinity;

  // The group buttons jump to the first entry of their group.
  struct Group {
    const char* name;
    const char* key;
    int entry;
  };
  const Group groups[] = {{"CommonButton", "common", 0},
                          {"RareButton", "rare", cat.endCommon},
                          {"EpicButton", "epic", cat.endRare},
                          {"PowerUpsButton", "powerUps", cat.magnetEntry()}};
  for (int g = 0; g < 4; ++g) {
    Button& b = button(w, canvas, groups[g].name, groups[g].key, {0.5f, 0},
                       {-420.0f + 280.0f * static_cast<float>(g), 52}, {250, 64});
    Color c = rarityColour(w, g);
    c.a = 0.95f;
    b.gameObject().get<Image>()->color = c;
    const int entry = groups[g].entry;
    onClick(b, [&s, entry] { s.GoToButton(entry); });
  }

  s.loadingPanel = &loadingPanel(w, canvas);
}

// ---- the roulette -----------------------------------------------------------------------------

// The column the strip runs in, and the spacing of its labels (pixels).
constexpr float kColumnWidth = 440, kColumnHeight = 560;
constexpr float kLabelSpacing = 189;

void buildRoulette(World& w, const GameData& data) {
  const Catalogue& cat = data.catalogue;
  const SoundBank& bank = sounds();
  GameObject& canvas = canvasFor(w);
  // The strip scrolls behind the column, which shows it only within its own rectangle.
  Image& column = image(w, canvas, "Column", Color{0.05f, 0.06f, 0.1f, 1});
  place(column, kCentre, {0, 0}, {kColumnWidth, kColumnHeight});
  column.gameObject().add<RectMask>();

  auto& r = w.create("RouletteController").add<RouletteController>();
  r.carsSO = &cat;
  r.commonCount = cat.commonCount();
  r.rareCount = cat.rareCount();
  r.epicCount = cat.epicCount();
  r.adsCarCount = cat.adsCarCount();
  // 70: about seven spins in ten give a common car, so a rare one comes every third spin or so.
  r.commonNum = 70;
  // Every spin wins a car the player lacks until the gift spin and one spin per car that the
  // ordinary draw can award have been made; only then may owned cars come again.
  const int drawable =
      (cat.commonCount() - 1 - r.adsCarCount[0]) + (cat.rareCount() - cat.commonCount() - r.adsCarCount[1]);
  r.repeatCarNumber = drawable + 1;
  r.backSound = &bank.backSound;
  r.startSpinSound = &bank.startSpinSound;

  // The strip: rare, common and epic labels 189 pixels apart below its origin, so that strip
  // height 189 centres the rare label, 378 the common one and 567 the epic one (the column is
  // centred on the screen, so its centre is the screen's).
  Widget& strip = w.create("panel", &column.gameObject()).add<Widget>();
  place(strip, kCentre, {0, 378}, {kColumnWidth, 10});
  r.panel = &strip;
  const char* keys[] = {"rare", "common", "epic"};
  const int groups[] = {1, 0, 2};
  for (int k = 0; k < 3; ++k) {
    Label& l = text(w, strip.gameObject(), std::string("carType") + std::to_string(k), keys[k], kCentre,
                    {0, -kLabelSpacing * static_cast<float>(k + 1)}, 64, kColumnWidth - 40);
    l.color = rarityColour(w, groups[k]);
    r.carTypes.push_back(&l);
  }
  // The band the labels wrap in reaches 4 world units above the centre mark: just the column.
  r.pixelsPerWorldUnit = 71;
  Image& centre = image(w, canvas, "center", Color{1, 0.85f, 0.3f, 0.16f});
  place(centre, kCentre, {0, 0}, {kColumnWidth, 130});
  r.center = &centre;
  for (float side : {-1.0f, 1.0f}) {
    Image& pointer = image(w, canvas, side < 0 ? "PointerLeft" : "PointerRight", Color{1, 0.8f, 0.2f, 1});
    place(pointer, kCentre, {side * (kColumnWidth / 2 - 34), 0}, {48, 48});
    pointer.sprite = side < 0 ? "arrowright" : "arrowleft";
  }

  // The chance board: what the next spin can give, left of the column; on a portrait screen,
  // smaller, under it at the left.
  Image& board = image(w, canvas, "ChanceBoard", kBoxColour);
  layout(w, board.gameObject(), [&board] {
    const bool portrait = narrowScreen();
    if (portrait)
      place(board, {0, 0}, {134, 119}, {380, 330});
    else
      place(board, {0, 0.5f}, {210, 0}, {380, 330});
    const float scale = portrait ? 0.6f : 1.0f;
    board.transform().setLocalScale({scale, scale, 1});
  });
  text(w, board.gameObject(), "ChanceTitle", "chances", {0.5f, 1}, {0, -36}, 34, 340);
  text(w, board.gameObject(), "CarsLeftHeader", "carsLeft", {1, 1}, {-70, -84}, 22, 120);
  for (int g = 0; g < 3; ++g) {
    const float y = -140.0f - 62.0f * static_cast<float>(g);
    static const char* rowKeys[] = {"common", "rare", "epic"};
    Label& name = text(w, board.gameObject(), std::string("ChanceName") + std::to_string(g), rowKeys[g],
                       {0, 1}, {95, y}, 28, 160);
    name.color = rarityColour(w, g);
    name.align = Label::Align::Left;
    r.chanceTexts[static_cast<std::size_t>(g)] =
        &label(w, board.gameObject(), std::string("chanceText") + std::to_string(g), "0%", {1, 1}, {-165, y},
               28, 110);
    r.carsLeftTexts[static_cast<std::size_t>(g)] =
        &label(w, board.gameObject(), std::string("carsLeftText") + std::to_string(g), "0", {1, 1}, {-70, y},
               28, 100);
  }

  Button& back = backButton(w, canvas);
  onClick(back, [&r] { r.BackToMenu(); });
  Label& heading = title(w, canvas, "roulette");
  narrowsInPortrait(w, heading);
  r.coinText = &topCoinBalance(w, canvas);

  Button& spin = button(w, canvas, "spinButton", "spin", {1, 0.5f}, {}, {300, 110});
  spin.gameObject().get<Image>()->color = kPlayColour;
  onClick(spin, [&r] { r.CreateSpin(); });
  spin.gameObject().add<PressTween>();
  spin.gameObject().add<SpinPriceCheck>();
  spin.focusDefault = true;
  r.spinButton = &spin;
  Image& coin = image(w, canvas, "PriceIcon", Color{0.98f, 0.78f, 0.1f, 1});
  coin.sprite = "coin";
  Label& price =
      label(w, canvas, "PriceText", std::to_string(RouletteController::kSpinPrice), {1, 0.5f}, {}, 34, 100);
  price.align = Label::Align::Left;
  r.priceText = &price;
  // The note of a spin asked for without the price: under the price; on a portrait screen, whose
  // price row is at the bottom edge, above the button, over the foot of the column.
  Image& note = image(w, canvas, "shortOfCoins", Color{0.45f, 0.1f, 0.1f, 0.94f}, false);
  Label& noteText = text(w, note.gameObject(), "shortOfCoinsText", "shortOfCoins", kCentre, {}, 26, 316);
  r.shortOfCoins = &note.gameObject();
  r.shortOfCoinsText = &noteText;
  Label& all = text(w, canvas, "allUnlockedText", "allUnlocked", {1, 0.5f}, {}, 34, 340);
  all.gameObject().setActive(false);
  r.allUnlockedText = &all;
  // Right of the column; on a portrait screen, under it at the right, beside the chance board.
  layout(w, spin.gameObject(), [&spin, &coin, &price, &all, &note, &noteText] {
    const bool portrait = narrowScreen();
    const Vec2 anchor = portrait ? Vec2{1, 0} : Vec2{1, 0.5f};
    const Vec2 at = portrait ? Vec2{-140, 130} : Vec2{-210, 20};
    Image& button = *spin.gameObject().get<Image>();
    place(button, anchor, at, portrait ? Vec2{240, 88} : Vec2{300, 110});
    if (Label* caption = button.gameObject().childAt(0).get<Label>()) {
      caption->sizeDelta.x = button.sizeDelta.x - 24;
      caption->sizeDelta.y = button.sizeDelta.y - 12;
    }
    place(coin, anchor, at + Vec2{-40, -90}, {40, 40});
    place(price, anchor, at + Vec2{40, -90}, price.sizeDelta);
    place(all, anchor, at, {portrait ? 240.0f : 340.0f, all.sizeDelta.y});
    const Vec2 noteSize = portrait ? Vec2{280, 84} : Vec2{340, 84};
    place(note, anchor, portrait ? Vec2{at.x - 10, at.y + 100} : at + Vec2{0, -170}, noteSize);
    noteText.sizeDelta = noteSize - Vec2{24, 12};  // room for two lines once the text shrinks
  });

  r.loadingPanel = &loadingPanel(w, canvas);
}

// ---- the new-car reveal -------------------------------------------------------------------------

void buildNewCar(World& w, const GameData& data) {
  const Catalogue& cat = data.catalogue;
  const SoundBank& bank = sounds();

  // The stage: a round platform under a soft light, seen from in front and a little above.
  GameObject& root = w.create("Stage");
  Environment& env = root.add<Environment>();
  env.look.skyTop = Color{0.1f, 0.12f, 0.2f, 1};
  env.look.horizon = Color{0.26f, 0.22f, 0.36f, 1};
  env.look.fog = Color{0.12f, 0.12f, 0.2f, 1};
  env.look.fogStart = 40;
  env.look.fogEnd = 120;
  env.look.sunDirection = {-0.3f, -0.9f, 0.5f};
  // The copies' parts hang below their origin by the ride height of the templates; the turntable
  // is tipped with the car, so that its wheels stand on it.
  GameObject& cars = w.create("Cars", &root);
  cars.transform().setLocalPosition({0, 0.6f, 0});
  const Quat tip = Quat::euler(NewCarMenuController::kStageAngles);
  auto disc = [&](const char* name, float across, float below, Color colour) {
    GameObject& o = w.create(name, &root);
    o.transform().setLocalRotation(tip);
    o.transform().setLocalPosition(Vec3{0, 0.6f, 0} + tip * Vec3{0, -0.53f - below, 0});
    Visual& v = o.add<Visual>();
    v.kind = meshId(MeshKind::Cylinder);
    v.size = {across, 0.3f, across};
    v.color = colour;
  };
  disc("Platform", 7.5f, 0.15f, Color{0.62f, 0.5f, 0.9f, 1});
  disc("Rim", 8.1f, 0.2f, Color{1, 0.8f, 0.3f, 1});

  GameObject& cam = w.create("Stage Camera", &root);
  const Vec3 eye{0, 3.4f, -11.5f}, target{0, 0.4f, 0};
  const Vec3 d = target - eye;
  cam.transform().setPosition(eye);
  cam.transform().setEulerAngles({-std::asin(d.y / d.length()) * 180.0f / 3.14159265f, 0, 0});
  Camera& camera = cam.add<Camera>();
  camera.fieldOfView = 40;

  GameObject& canvas = canvasFor(w, false);
  // On a portrait screen the heading shares the top row, and the badge goes under the name.
  Label& heading = text(w, canvas, "NewCarTitle", "youWon", {0.5f, 1}, {0, -60}, 48, 600);
  heading.color = Color{1, 0.9f, 0.5f, 1};
  narrowsInPortrait(w, heading);
  Label& name = label(w, canvas, "carNameText", "", {0.5f, 1}, {0, -125}, 60, 640);
  layout(w, name.gameObject(), [&name] { name.sizeDelta.x = std::min(640.0f, Canvas::screenSize().x - 40); });

  Image& badge = image(w, canvas, "newImage", kBadgeColour);
  layout(w, badge.gameObject(), [&badge] {
    place(badge, {0.5f, 1}, narrowScreen() ? Vec2{0, -195} : Vec2{330, -125}, {150, 64});
  });
  text(w, badge.gameObject(), "NewText", "new", kCentre, {}, 34, 130);
  // The car's rarity in its carousel colour under the name (under the badge on a portrait
  // screen), and the levels it drives above Play.
  Label& rarity = text(w, canvas, "carRarityText", "common", {0.5f, 1}, {}, 36, 420);
  // The levels on a dark pill, which reads on the pale platform and the dark floor alike.
  Image& levelsBox = image(w, canvas, "carLevelsBox", Color{0.07f, 0.08f, 0.13f, 0.88f});
  Label& levels = label(w, levelsBox.gameObject(), "carLevelsText", "", kCentre, {}, 30, 650);
  levels.sizeDelta.y = 60;  // two lines, once a long list has shrunk
  layout(w, rarity.gameObject(), [&rarity, &levelsBox, &levels] {
    const float room = Canvas::screenSize().x - 40;
    place(rarity, {0.5f, 1}, {0, narrowScreen() ? -255.0f : -185.0f},
          {std::min(420.0f, room), rarity.sizeDelta.y});
    const float levelsWidth = std::min(680.0f, room);
    place(levelsBox, {0.5f, 0}, {0, 184}, {levelsWidth, 64});
    levels.sizeDelta.x = levelsWidth - 30;
  });

  auto& n = w.create("NewCarMenuController").add<NewCarMenuController>();
  n.carsSO = &cat;
  n.quests = &data.quests;
  n.backSound = &bank.backSound;
  n.startGameSound = &bank.startGameSound;
  n.newCarSound = &bank.newCarSound;
  n.stage = &cars;
  n.carNameText = &name;
  n.rarityText = &rarity;
  n.levelsText = &levels;
  for (int g = 0; g < 3; ++g) n.rarityColours[static_cast<std::size_t>(g)] = rarityColour(w, g);
  n.newImage = &badge.gameObject();
  n.coinText = &topCoinBalance(w, canvas);

  Button& back = backButton(w, canvas, "BackToRoulette");
  onClick(back, [&n] { n.BackToRoulette(); });
  Button& play = button(w, canvas, "playButton", "play", {0.5f, 0}, {0, 90}, {320, 100});
  play.gameObject().get<Image>()->color = kPlayColour;
  onClick(play, [&n] { n.StartGame(); });
  play.focusDefault = true;
  n.playButton = &play;
}

}  // namespace

void registerGarageScenes(SceneRegistry& scenes, const GameData& data) {
  scenes.add("Cars", [&data](World& w) { buildCars(w, data); });
  scenes.add("Roulette", [&data](World& w) { buildRoulette(w, data); });
  scenes.add("RouletteNewCar", [&data](World& w) { buildNewCar(w, data); });
}

}  // namespace brak::content
