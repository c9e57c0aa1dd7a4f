// The settings screen (sound, language, graphics quality, the way to the credits) and the credits
// screen (the libraries and fonts the game is made with, with their licences). Both show the coin
// balance and go back with their button or Escape. The controls screen lists the actions with
// their keys and what a gamepad's buttons do; the accessibility screen holds its switches.
//
// Sections: shared pieces / settings / credits / controls / accessibility / registration.
#include "content/settings_scenes.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "content/sounds.h"
#include "content/ui.h"
#include "platform/localisation.h"
#include "platform/widgets.h"
#include "platform/world.h"
#include "shell/accessibility_controller.h"
#include "shell/controls_controller.h"
#include "shell/key_bindings.h"
#include "shell/settings_behaviours.h"
#include "shell/settings_controller.h"

namespace brak::content {

namespace {

using ui::button;
using ui::image;
using ui::label;
using ui::onClick;
using ui::panel;
using ui::place;
using ui::text;

const Vec2 kCentre = ui::kCentre;
constexpr float kSideMargin = 20;  // kept free at each side of a page shrunk to fit, virtual pixels

// ---- shared pieces ----------------------------------------------------------------------------

// The page behind everything, its title, the coin balance at the top right, and two holders
// for what the page shows: `content` about the middle of the screen and `bottom` along its
// bottom edge. Where the screen is narrower than their widths (virtual pixels, as laid out for
// 16:9) they shrink to fit it, and on a narrow screen the title moves under the top row. All of
// it follows the screen when the window is resized.
struct Page {
  World* world;
  GameObject* canvas;
  GameObject* content;
  GameObject* bottom;
  // A narrow screen: the pages lay their rows out in a narrower column, a row's title above its
  // controls where the row is too wide for one line, so that the controls keep their size
  // instead of shrinking to half of it.
  static bool narrow() { return ui::narrowScreen(); }
  // Puts `x` at `wide` on a wide screen and at `tall` on a narrow one, now and after every
  // resize; given sizes, it sizes it so too (a button's caption follows its width).
  template <class W>
  W& at(W& x, Vec2 wide, Vec2 tall, Vec2 wideSize = {}, Vec2 tallSize = {}) const {
    ui::layout(*world, x.gameObject(), [&x, wide, tall, wideSize, tallSize] {
      const bool n = narrow();
      x.anchoredPosition = n ? tall : wide;
      if (wideSize.x > 0) {
        x.sizeDelta = n ? tallSize : wideSize;
        if (GameObject* caption = x.gameObject().child(x.gameObject().name() + "Label"))
          if (Label* l = caption->get<Label>()) l->sizeDelta.x = x.sizeDelta.x - 24;
      }
    });
    return x;
  }
  // The same for a button's picture.
  Button& at(Button& b, Vec2 wide, Vec2 tall, Vec2 wideSize = {}, Vec2 tallSize = {}) const {
    at(*b.gameObject().get<Image>(), wide, tall, wideSize, tallSize);
    return b;
  }
};
// `contentWidth`: the width the content is laid out in, x on a wide screen, y on a narrow one.
Page page(World& w, std::string_view titleKey, Label*& coinText, Vec2 contentWidth, float bottomWidth) {
  GameObject& canvas = w.create("Canvas");
  canvas.add<Canvas>();
  panel(w, canvas, "Background", Color{0.07f, 0.09f, 0.15f, 1}, true).raycastTarget = false;
  Page p{&w, &canvas, nullptr, nullptr};
  p.at(text(w, canvas, "Title", titleKey, {0.5f, 1}, {}, 56), {0, -70}, {0, -150});
  coinText = &ui::coinBalance(w, canvas, "coinText", {1, 1}, {-160, -60});
  auto holder = [&](const char* name, Vec2 widths, Vec2 pivot) {
    GameObject& o = w.create(name, &canvas);
    Widget& box = o.add<Widget>();
    box.fill();
    box.pivot = pivot;
    ui::layout(w, o, [&o, widths] {
      const float width = Page::narrow() ? widths.y : widths.x;
      const float fit = std::min(1.0f, (Canvas::screenSize().x - 2 * kSideMargin) / width);
      o.transform().setLocalScale({fit, fit, 1});
    });
    return &o;
  };
  p.content = holder("Content", contentWidth, {0.5f, 0.5f});
  p.bottom = holder("Bottom", {bottomWidth, bottomWidth}, {0.5f, 0});
  return p;
}

// The way back to the menu: where the page puts it, or at the top left on a narrow screen,
// where the bottom row takes the width.
Button& backButton(World& w, const Page& p, Vec2 anchor, Vec2 position) {
  Button& b = button(w, *p.canvas, "BackToMenu", "back", anchor, position, {200, 80});
  Image& i = *b.gameObject().get<Image>();
  ui::layout(w, i.gameObject(), [&i, anchor, position] {
    const bool n = Page::narrow();
    i.anchorMin = i.anchorMax = n ? Vec2{0, 1} : anchor;
    i.anchoredPosition = n ? Vec2{130, -60} : position;
  });
  return b;
}

// A row's name at the left of the content column, or (narrow) above its row's controls, the
// column's width less its margins.
void rowTitle(World& w, const Page& p, const char* name, std::string_view key, float y, float tallY) {
  Label& l = text(w, *p.content, name, key, kCentre, {}, 34, 300);
  l.align = Label::Align::Left;
  p.at(l, {-330, y}, {0, tallY}, {300, l.sizeDelta.y}, {480, l.sizeDelta.y});
}

// ---- settings ---------------------------------------------------------------------------------

void buildSettings(World& w) {
  const SoundBank& bank = sounds();
  Label* coinText = nullptr;
  const Page p = page(w, "settings", coinText, {1050, 520}, 640);
  GameObject& content = *p.content;
  auto& settings = w.create("SettingsController").add<SettingsController>();
  settings.coinText = coinText;
  settings.muteSprites = {"sound", "mute"};
  settings.muteSound = &bank.muteSound;
  settings.creditsSound = &bank.creditsSound;
  settings.likeUsSound = &bank.likeUsSound;
  settings.backSound = &bank.backSound;

  // Sound.
  rowTitle(w, p, "SoundTitle", "sound", 170, 270);
  Button& mute = p.at(button(w, content, "Mute", "", kCentre, {}, {90, 90}), {60, 170}, {-195, 205});
  settings.muteImage = mute.gameObject().get<Image>();
  settings.muteImage->sprite = "sound";
  onClick(mute, [&settings] { settings.Mute(); });
  settings.accessibilitySound = &bank.creditsSound;
  Button& access = p.at(button(w, content, "Accessibility", "accessibility", kCentre, {}, {300, 80}),
                        {340, 170}, {90, 205});
  onClick(access, [&settings] { settings.Accessibility(); });

  // Language: the arrows browse, Apply chooses; the name shows in its own language.
  rowTitle(w, p, "LanguageTitle", "language", 50, 120);
  auto& chooser = w.create("ChooseLanguage").add<ChooseLanguage>();
  Localisation* loc = w.service<Localisation>();
  for (const Language& l : kLanguages) {
    const std::string* name = loc ? loc->textIn(l.code, "languageName") : nullptr;
    chooser.languages.push_back(name ? *name : std::string(l.tag));
  }
  chooser.leftButton =
      &p.at(button(w, content, "PreviousLanguage", "", kCentre, {}, {80, 80}), {60, 50}, {-200, 60});
  chooser.leftButton->gameObject().get<Image>()->sprite = "arrowLeft";
  onClick(*chooser.leftButton, [&chooser] { chooser.PreviousLanguage(); });
  Image& nameBox = image(w, content, "LanguageBox", Color{0, 0, 0, 0.35f});
  place(nameBox, kCentre, {}, {280, 80});
  p.at(nameBox, {250, 50}, {0, 60});
  chooser.languageText = &label(w, nameBox.gameObject(), "languageText", "", kCentre, {}, 34);
  auto& fonts = chooser.languageText->gameObject().add<FontChooser>();
  fonts.fonts = {"DejaVuSans", "WenQuanYiMicroHei"};
  chooser.rightButton =
      &p.at(button(w, content, "NextLanguage", "", kCentre, {}, {80, 80}), {440, 50}, {200, 60});
  chooser.rightButton->gameObject().get<Image>()->sprite = "arrowRight";
  onClick(*chooser.rightButton, [&chooser] { chooser.NextLanguage(); });
  Button& apply = p.at(button(w, content, "Apply", "apply", kCentre, {}, {240, 64}), {250, -30}, {0, -20});
  onClick(apply, [&chooser] { chooser.Apply(); });

  // Graphics quality: three levels, the chosen one blue.
  rowTitle(w, p, "QualityTitle", "quality", -120, -110);
  auto& quality = w.create("QualitySettingsLevel").add<QualitySettingsLevel>();
  const char* keys[] = {"qualityLow", "qualityMedium", "qualityHigh"};
  for (int i = 0; i < 3; ++i) {
    const float k = static_cast<float>(i);
    Button& b =
        p.at(button(w, content, "SetQualitySettings" + std::to_string(i), keys[i], kCentre, {}, {170, 70}),
             {60 + 190 * k, -120}, {-160 + 160 * k, -170}, {170, 70}, {150, 70});
    // The caption reads dark on the white buttons and white on the chosen blue one.
    b.gameObject().childAt(0).get<Label>()->color = Color{0.1f, 0.12f, 0.2f, 1};
    b.gameObject().get<Image>()->color = Color::white();
    onClick(b, [&quality, i] { quality.SetQualitySettings(i); });
    quality.graphicSettingsButtons.push_back(&b);
  }

  // The frame-rate read-out of the levels, off until turned on.
  rowTitle(w, p, "FpsTitle", "showFps", -205, -260);
  Button& fps = p.at(button(w, content, "ShowFps", "", kCentre, {}, {170, 60}), {60, -205}, {-155, -320});
  settings.fpsStateText = &text(w, fps.gameObject(), "fpsStateText", "off", kCentre, {}, 28, 150);
  onClick(fps, [&settings] { settings.ShowFps(); });
  // The way to the controls screen, at the end of the frame-rate row.
  Button& controls =
      p.at(button(w, content, "Controls", "controls", kCentre, {}, {300, 60}), {340, -205}, {90, -320});
  onClick(controls, [&settings] { settings.Controls(); });

  // The other screens.
  Button& credits = button(w, *p.bottom, "Credits", "credits", {0.5f, 0}, {-170, 60}, {300, 70});
  onClick(credits, [&settings] { settings.Credits(); });
  Button& like = button(w, *p.bottom, "LikeUs", "likeUs", {0.5f, 0}, {170, 60}, {300, 70});
  onClick(like, [&settings] { settings.LikeUs(); });
  Button& back = backButton(w, p, {0, 1}, {130, -60});
  onClick(back, [&settings] { settings.BackToMenu(); });

  settings.loadingPanel = &ui::loadingPanel(w, *p.canvas);
}

// ---- credits ----------------------------------------------------------------------------------

// What the game is made with, and under which licence each is used.
constexpr std::pair<const char*, const char*> kMadeWith[] = {
    {"SDL2, SDL2_ttf", "zlib"},
    {"OpenAL Soft", "LGPL 2.1"},
    {"libepoxy, GLM", "MIT"},
    {"SQLite", "public domain"},
    {"nlohmann/json, CLI11", "MIT, BSD 3-Clause"},
    {"libcurl", "curl"},
    {"stb_image_write", "MIT / public domain"},
    {"DejaVu fonts", "Bitstream Vera"},
    {"WenQuanYi Micro Hei", "Apache 2.0 / GPL 3"},
};

void buildCredits(World& w) {
  const SoundBank& bank = sounds();
  Label* coinText = nullptr;
  const Page p = page(w, "credits", coinText, {900, 520}, 640);
  auto& credits = w.create("CreditsController").add<CreditsController>();
  credits.coinText = coinText;
  credits.soundtrackSound = &bank.soundtrackSound;
  credits.specialThanksSound = &bank.specialThanksSound;
  credits.backSound = &bank.backSound;

  Image& box = image(w, *p.content, "MadeWith", Color{0, 0, 0, 0.3f});
  place(box, kCentre, {0, 20}, {900, 420});
  p.at(box, {0, 20}, {0, 20}, {900, 420}, {520, 420});
  text(w, box.gameObject(), "MadeWithTitle", "madeWith", {0.5f, 1}, {0, -32}, 30);
  float y = -80;
  for (const auto& [what, licence] : kMadeWith) {
    Label& name = label(w, box.gameObject(), "Library", what, {0.5f, 1}, {}, 26, 420);
    p.at(name, {-200, y}, {-115, y}, {420, name.sizeDelta.y}, {270, name.sizeDelta.y});
    name.align = Label::Align::Left;
    Label& lic = label(w, box.gameObject(), "Licence", licence, {0.5f, 1}, {}, 26, 360);
    p.at(lic, {230, y}, {140, y}, {360, lic.sizeDelta.y}, {220, lic.sizeDelta.y});
    lic.align = Label::Align::Left;
    lic.color = Color{0.7f, 0.78f, 0.9f, 1};
    y -= 36;
  }

  Button& soundtrack = button(w, *p.bottom, "Soundtrack", "soundtrack", {0.5f, 0}, {-170, 110}, {300, 70});
  onClick(soundtrack, [&credits] { credits.Soundtrack(); });
  Button& thanks = button(w, *p.bottom, "SpecialThanks", "specialThanks", {0.5f, 0}, {170, 110}, {300, 70});
  onClick(thanks, [&credits] { credits.SpecialThanks(); });
  Button& back = backButton(w, p, {0, 0}, {130, 70});
  onClick(back, [&credits] { credits.BackToMenu(); });

  credits.loadingPanel = &ui::loadingPanel(w, *p.canvas);
}

// ---- controls ---------------------------------------------------------------------------------

void buildControls(World& w) {
  const SoundBank& bank = sounds();
  Label* coinText = nullptr;
  const Page p = page(w, "controls", coinText, {1150, 520}, 680);
  GameObject& content = *p.content;
  auto& controls = w.create("ControlsController").add<ControlsController>();
  controls.coinText = coinText;
  controls.chooseSound = &bank.muteSound;
  controls.backSound = &bank.backSound;

  // One row per action: its name, and a button showing its key that waits for a new one. The
  // buttons are named after the action they bind, by Action.
  constexpr const char* kBindButtons[] = {"BindSteerLeft", "BindSteerRight", "BindBack",
                                          "BindPause",     "BindAutopilot",  "BindFullscreen"};
  static_assert(std::size(kBindButtons) == kActionCount);
  constexpr float kTop = 190, kStep = 62;
  for (std::size_t i = 0; i < kActionCount; ++i) {
    const auto a = static_cast<Action>(i);
    const float y = kTop - kStep * static_cast<float>(i);
    // Portrait: the name and the key share the narrower row, half each.
    Label& title = text(w, content, "ActionTitle", actionNameKey(a), kCentre, {}, 34, 300);
    p.at(title, {-330, y}, {-120, y}, {300, title.sizeDelta.y}, {240, title.sizeDelta.y});
    title.align = Label::Align::Left;
    Button& b = p.at(button(w, content, kBindButtons[i], "", kCentre, {}, {260, 54}), {190, y}, {125, y},
                     {260, 54}, {230, 54});
    controls.keyTexts[i] = &label(w, b.gameObject(), "keyText", "", kCentre, {}, 30, 240);
    p.at(*controls.keyTexts[i], {}, {}, {240, 48}, {210, 48});
    onClick(b, [&controls, i] { controls.Choose(static_cast<int>(i)); });
  }
  controls.messageText = &text(w, content, "messageText", "", kCentre, {0, -178}, 28, 1100);
  p.at(*controls.messageText, {0, -178}, {0, -178}, {1100, controls.messageText->sizeDelta.y},
       {500, controls.messageText->sizeDelta.y});
  controls.messageText->color = Color{1, 0.85f, 0.4f, 1};
  Label& pad = text(w, content, "padText", "controlsPad", kCentre, {}, 24, 1150);
  p.at(pad, {0, -222}, {0, -250}, {1150, pad.sizeDelta.y}, {500, pad.sizeDelta.y});
  pad.color = Color{0.7f, 0.78f, 0.9f, 1};

  Button& reset = button(w, *p.bottom, "ResetToDefaults", "controlsReset", {0.5f, 0}, {170, 60}, {340, 70});
  onClick(reset, [&controls] { controls.ResetToDefaults(); });
  Button& back = backButton(w, p, {0, 0}, {130, 70});
  onClick(back, [&controls] { controls.BackToMenu(); });

  controls.loadingPanel = &ui::loadingPanel(w, *p.canvas);
}

// ---- accessibility ----------------------------------------------------------------------------

void buildAccessibility(World& w) {
  const SoundBank& bank = sounds();
  Label* coinText = nullptr;
  const Page p = page(w, "accessibility", coinText, {960, 520}, 640);
  GameObject& content = *p.content;
  auto& access = w.create("AccessibilityController").add<AccessibilityController>();
  access.coinText = coinText;
  access.toggleSound = &bank.muteSound;
  access.backSound = &bank.backSound;

  // One row a switch: its name at the left, an on/off button named after its operation.
  struct Row {
    const char* title;
    const char* key;
    const char* button;
    void (AccessibilityController::*toggle)();
  };
  constexpr Row kRows[] = {
      {"ColourBlindPaletteTitle", "colourBlindPalette", "ColourBlindPalette",
       &AccessibilityController::ColourBlindPalette},
      {"ReducedMotionTitle", "reducedMotion", "ReducedMotion", &AccessibilityController::ReducedMotion},
      {"LargeTextTitle", "largeText", "LargeText", &AccessibilityController::LargeText},
      {"SlowGameSpeedTitle", "slowGameSpeed", "SlowGameSpeed", &AccessibilityController::SlowGameSpeed},
  };
  static_assert(std::size(kRows) == kAccessOptions.size());
  // Portrait: each switch under its name.
  float y = 170, tallY = 270;
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    const Row& r = kRows[i];
    Label& title = text(w, content, r.title, r.key, kCentre, {}, 34, 560);
    p.at(title, {-200, y}, {0, tallY}, {560, title.sizeDelta.y}, {480, title.sizeDelta.y});
    title.align = Label::Align::Left;
    Button& b = p.at(button(w, content, r.button, "", kCentre, {}, {200, 70}), {300, y}, {-140, tallY - 60});
    access.stateTexts[i] =
        &text(w, b.gameObject(), std::string(r.button) + "State", "off", kCentre, {}, 30, 180);
    onClick(b, [&access, toggle = r.toggle] { (access.*toggle)(); });
    y -= 100;
    tallY -= 135;
  }
  Label& note = text(w, content, "AccessibilityNote", "accessibilityNote", kCentre, {}, 26, 800);
  p.at(note, {0, -200}, {0, -310}, {800, note.sizeDelta.y}, {500, note.sizeDelta.y});
  note.color = Color{0.7f, 0.78f, 0.9f, 1};

  Button& back = backButton(w, p, {0, 0}, {130, 70});
  onClick(back, [&access] { access.BackToMenu(); });

  access.loadingPanel = &ui::loadingPanel(w, *p.canvas);
}

}  // namespace

// ---- registration -----------------------------------------------------------------------------

void registerSettingsScenes(SceneRegistry& scenes) {
  scenes.add("Settings", [](World& w) { buildSettings(w); });
  scenes.add("Credits", [](World& w) { buildCredits(w); });
  scenes.add("Controls", [](World& w) { buildControls(w); });
  scenes.add("Accessibility", [](World& w) { buildAccessibility(w); });
}

}  // namespace brak::content
