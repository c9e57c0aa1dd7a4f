// The settings screen (sound and the volumes, language, graphics quality, frame rate, full screen,
// the reset of the progress, the way to the credits) and the credits
// screen (the libraries and fonts the game is made with, with their licences). Both show the coin
// balance and go back with their button or Escape. The controls screen lists the actions with
// their keys and what a gamepad's buttons do; the accessibility screen holds its switches.
//
// Sections: shared pieces / settings / credits / controls / accessibility / registration.
#include "content/settings_scenes.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <utility>

#include "content/sounds.h"
#include "content/ui.h"
#include "core/catalogue.h"
#include "platform/localisation.h"
#include "platform/widgets.h"
#include "platform/world.h"
#include "services/key_bindings.h"
#include "shell/accessibility_controller.h"
#include "shell/controls_controller.h"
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
// The least screen height for the settings and accessibility pages' narrow column at its full
// width: the column's rows between the title under the top row and the bottom row, virtual pixels.
constexpr float kSettingsColumnHeight = 1000;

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
  // The narrow column's width, and the least screen height that holds it at that width (0: any
  // height), virtual pixels.
  Vec2 column;
  // A narrow screen: the top row takes the width, the title moves under it.
  static bool narrow() { return ui::narrowScreen(); }
  // A narrow screen tall enough for `column`: the pages lay their rows out in a narrower column,
  // a row's title above its controls where the row is too wide for one line, so that the
  // controls keep their size instead of shrinking to half of it. A narrow screen too short for
  // that column (a square window) shows the wide rows, shrunk to its width.
  static bool tall(Vec2 column) {
    const Vec2 screen = Canvas::screenSize();
    const float fit = std::min(1.0f, (screen.x - 2 * kSideMargin) / column.x);
    return narrow() && screen.y >= column.y * fit;
  }
  // Puts `x` at `wide` on a wide screen and at `tall` in the narrow column, now and after every
  // resize; given sizes, it sizes it so too (a button's caption follows its width).
  template <class W>
  W& at(W& x, Vec2 wide, Vec2 tall, Vec2 wideSize = {}, Vec2 tallSize = {}) const {
    ui::layout(*world, x.gameObject(), [&x, wide, tall, wideSize, tallSize, column = column] {
      const bool n = Page::tall(column);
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
// `contentWidth`: the width the content is laid out in, x on a wide screen, y in the narrow
// column; `columnHeight`: the least screen height for that column, as Page::column.
Page page(World& w, std::string_view titleKey, Label*& coinText, Vec2 contentWidth, float bottomWidth,
          float columnHeight = 0) {
  GameObject& canvas = w.create("Canvas");
  canvas.add<Canvas>();
  panel(w, canvas, "Background", Color{0.07f, 0.09f, 0.15f, 1}, true).raycastTarget = false;
  Page p{&w, &canvas, nullptr, nullptr, {contentWidth.y, columnHeight}};
  Label& title = text(w, canvas, "Title", titleKey, {0.5f, 1}, {}, 56);
  ui::layout(w, title.gameObject(), [&title] {
    title.anchoredPosition = {0, Page::narrow() ? -150.0f : -70.0f};
  });
  coinText = &ui::coinBalance(w, canvas, "coinText", {1, 1}, {-160, -60});
  auto holder = [&](const char* name, Vec2 widths, Vec2 pivot) {
    GameObject& o = w.create(name, &canvas);
    Widget& box = o.add<Widget>();
    box.fill();
    box.pivot = pivot;
    ui::layout(w, o, [&o, widths, column = p.column] {
      const float width = Page::tall(column) ? widths.y : widths.x;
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

// ---- settings ---------------------------------------------------------------------------------

// Where each control of the settings page goes, as laid out for 16:9 (seven rows, each name at
// the left of its row) and for a portrait screen (the short rows on one line with their names,
// the volume, language and graphics rows under theirs, the controls and reset buttons side by
// side at the end). `tallTitles` are the portrait names' heights: music, effects, language,
// graphics.
struct SettingsLayout {
  Vec2 mute, access, music, musicText, effects, effectsText, previous, languageBox, next, apply;
  std::array<Vec2, 3> quality;
  Vec2 fps, controls, fullscreen, reset;
  Vec2 smallButton, accessButton, wideButton, arrow, languageBoxSize, applySize, qualitySize, sliderSize,
      readout;
  std::array<float, 4> tallTitles;
};

SettingsLayout settingsLayout(bool portrait) {
  constexpr float kH = 58;  // every button's height
  if (!portrait)
    return {.mute = {-118, 210},
            .access = {375, 210},
            .music = {80, 140},
            .musicText = {420, 140},
            .effects = {80, 70},
            .effectsText = {420, 70},
            .previous = {-118, 0},
            .languageBox = {44, 0},
            .next = {206, 0},
            .apply = {390, 0},
            .quality = {{{-45, -70}, {180, -70}, {405, -70}}},
            .fps = {-65, -140},
            .controls = {375, -140},
            .fullscreen = {-65, -210},
            .reset = {375, -210},
            .smallButton = {64, kH},
            .accessButton = {300, kH},
            .wideButton = {300, kH},
            .arrow = {64, kH},
            .languageBoxSize = {250, kH},
            .applySize = {270, kH},
            .qualitySize = {210, kH},
            .sliderSize = {460, kH},
            .readout = {150, 44},
            .tallTitles = {}};
  return {.mute = {-15, 275},
          .access = {145, 275},
          .music = {-50, 158},
          .musicText = {210, 158},
          .effects = {-50, 43},
          .effectsText = {210, 43},
          .previous = {-210, -55},
          .languageBox = {-75, -55},
          .next = {60, -55},
          .apply = {177, -55},
          .quality = {{{-170, -160}, {0, -160}, {170, -160}}},
          .fps = {185, -225},
          .controls = {-130, -355},
          .fullscreen = {185, -290},
          .reset = {130, -355},
          .smallButton = {64, kH},
          .accessButton = {230, kH},
          .wideButton = {250, kH},
          .arrow = {60, kH},
          .languageBoxSize = {200, kH},
          .applySize = {165, kH},
          .qualitySize = {160, kH},
          .sliderSize = {380, kH},
          .readout = {100, 44},
          .tallTitles = {215, 100, -5, -110}};
}

void buildSettings(World& w, const GameData& data) {
  const SoundBank& bank = sounds();
  Label* coinText = nullptr;
  const Page p = page(w, "settings", coinText, {1050, 520}, 640, kSettingsColumnHeight);
  const SettingsLayout wide = settingsLayout(false), tall = settingsLayout(true);
  GameObject& content = *p.content;
  auto& settings = w.create("SettingsController").add<SettingsController>();
  settings.coinText = coinText;
  settings.muteSprites = {"sound", "mute"};
  settings.muteSound = &bank.muteSound;
  settings.creditsSound = &bank.creditsSound;
  settings.likeUsSound = &bank.likeUsSound;
  settings.backSound = &bank.backSound;
  settings.catalogue = &data.catalogue;
  settings.quests = &data.quests;
  // Wide: every row's name at the left of its row. Narrow: `inLine` rows keep theirs on the
  // row's line, `width` wide, the others above the row at `tallY`.
  auto title = [&](const char* name, std::string_view key, Vec2 wideRow, Vec2 tallRow, bool inLine,
                   float tallY, float width) {
    Label& l = text(w, content, name, key, kCentre, {}, 34, 300);
    l.align = Label::Align::Left;
    const float h = l.sizeDelta.y;
    if (inLine)
      p.at(l, {-330, wideRow.y}, {-240 + width / 2, tallRow.y}, {300, h}, {width, h});
    else
      p.at(l, {-330, wideRow.y}, {0, tallY}, {300, h}, {480, h});
  };
  // A control at its place and of its size in each layout.
  auto control = [&](Button& b, Vec2 SettingsLayout::*place, Vec2 SettingsLayout::*size) -> Button& {
    return p.at(b, wide.*place, tall.*place, wide.*size, tall.*size);
  };

  // Sound: the mute switch silences both groups; the sliders set each one's volume.
  title("SoundTitle", "sound", wide.mute, tall.mute, true, 0, 180);
  Button& mute = control(button(w, content, "Mute", "", kCentre, {}, wide.smallButton), &SettingsLayout::mute,
                         &SettingsLayout::smallButton);
  settings.muteImage = mute.gameObject().get<Image>();
  settings.muteImage->sprite = "sound";
  onClick(mute, [&settings] { settings.Mute(); });
  settings.accessibilitySound = &bank.creditsSound;
  Button& access =
      control(button(w, content, "Accessibility", "accessibility", kCentre, {}, wide.accessButton),
              &SettingsLayout::access, &SettingsLayout::accessButton);
  onClick(access, [&settings] { settings.Accessibility(); });
  auto volumeRow = [&](const char* titleName, const char* key, const char* name, const char* readout,
                       Vec2 SettingsLayout::*row, std::size_t tallTitle, Vec2 SettingsLayout::*readoutAt,
                       Slider*& slider, Label*& text, auto change) {
    title(titleName, key, wide.*row, tall.*row, false, tall.tallTitles[tallTitle], 0);
    slider = &ui::slider(w, content, name, kCentre, {}, wide.sliderSize);
    p.at(*slider->gameObject().get<Image>(), wide.*row, tall.*row, wide.sliderSize, tall.sliderSize);
    text = &label(w, content, readout, "100%", kCentre, {}, 30, wide.readout.x);
    const float h = text->sizeDelta.y;
    p.at(*text, wide.*readoutAt, tall.*readoutAt, {wide.readout.x, h}, {tall.readout.x, h});
    slider->onValueChanged.subscribe([&settings, change](int v) { (settings.*change)(v, false); });
    slider->onValueCommitted.subscribe([&settings, change](int v) { (settings.*change)(v, true); });
  };
  volumeRow("MusicVolumeTitle", "musicVolume", "musicSlider", "musicVolumeText", &SettingsLayout::music, 0,
            &SettingsLayout::musicText, settings.musicSlider, settings.musicVolumeText,
            &SettingsController::MusicVolume);
  volumeRow("EffectsVolumeTitle", "effectsVolume", "effectsSlider", "effectsVolumeText",
            &SettingsLayout::effects, 1, &SettingsLayout::effectsText, settings.effectsSlider,
            settings.effectsVolumeText, &SettingsController::EffectsVolume);

  // Language: the arrows browse, Apply chooses; the name shows in its own language.
  title("LanguageTitle", "language", wide.languageBox, tall.languageBox, false, tall.tallTitles[2], 0);
  auto& chooser = w.create("ChooseLanguage").add<ChooseLanguage>();
  Localisation* loc = w.service<Localisation>();
  for (const Language& l : kLanguages) {
    const std::string* name = loc ? loc->textIn(l.code, "languageName") : nullptr;
    chooser.languages.push_back(name ? *name : std::string(l.tag));
  }
  chooser.leftButton = &control(button(w, content, "PreviousLanguage", "", kCentre, {}, wide.arrow),
                                &SettingsLayout::previous, &SettingsLayout::arrow);
  chooser.leftButton->gameObject().get<Image>()->sprite = "arrowleft";
  onClick(*chooser.leftButton, [&chooser] { chooser.PreviousLanguage(); });
  Image& nameBox = image(w, content, "LanguageBox", Color{0, 0, 0, 0.35f});
  p.at(nameBox, wide.languageBox, tall.languageBox, wide.languageBoxSize, tall.languageBoxSize);
  chooser.languageText = &label(w, nameBox.gameObject(), "languageText", "", kCentre, {}, 34);
  auto& fonts = chooser.languageText->gameObject().add<FontChooser>();
  fonts.fonts = {"DejaVuSans", "WenQuanYiMicroHei"};
  chooser.rightButton = &control(button(w, content, "NextLanguage", "", kCentre, {}, wide.arrow),
                                 &SettingsLayout::next, &SettingsLayout::arrow);
  chooser.rightButton->gameObject().get<Image>()->sprite = "arrowright";
  onClick(*chooser.rightButton, [&chooser] { chooser.NextLanguage(); });
  Button& apply = control(button(w, content, "Apply", "apply", kCentre, {}, wide.applySize),
                          &SettingsLayout::apply, &SettingsLayout::applySize);
  onClick(apply, [&chooser] { chooser.Apply(); });

  // Graphics quality: three levels, the chosen one blue.
  title("QualityTitle", "quality", wide.quality[0], tall.quality[0], false, tall.tallTitles[3], 0);
  auto& quality = w.create("QualitySettingsLevel").add<QualitySettingsLevel>();
  const char* keys[] = {"qualityLow", "qualityMedium", "qualityHigh"};
  for (int i = 0; i < 3; ++i) {
    const auto k = static_cast<std::size_t>(i);
    Button& b = p.at(
        button(w, content, "SetQualitySettings" + std::to_string(i), keys[i], kCentre, {}, wide.qualitySize),
        wide.quality[k], tall.quality[k], wide.qualitySize, tall.qualitySize);
    // The caption reads dark on the white buttons and white on the chosen blue one.
    b.gameObject().childAt(0).get<Label>()->color = Color{0.1f, 0.12f, 0.2f, 1};
    b.gameObject().get<Image>()->color = Color::white();
    onClick(b, [&quality, i] { quality.SetQualitySettings(i); });
    quality.graphicSettingsButtons.push_back(&b);
  }

  // The frame-rate read-out of the levels, off until turned on; full screen, off until turned
  // on (or F11). Each row also holds one of the ways on: the controls, the reset.
  constexpr Vec2 kSwitch{170, 58}, kTallSwitch{150, 58};
  title("FpsTitle", "showFps", wide.fps, tall.fps, true, 0, 280);
  Button& fps =
      p.at(button(w, content, "ShowFps", "", kCentre, {}, kSwitch), wide.fps, tall.fps, kSwitch, kTallSwitch);
  settings.fpsStateText = &text(w, fps.gameObject(), "fpsStateText", "off", kCentre, {}, 28, 130);
  onClick(fps, [&settings] { settings.ShowFps(); });
  title("FullscreenTitle", "actionFullscreen", wide.fullscreen, tall.fullscreen, true, 0, 280);
  Button& full = p.at(button(w, content, "Fullscreen", "", kCentre, {}, kSwitch), wide.fullscreen,
                      tall.fullscreen, kSwitch, kTallSwitch);
  settings.fullscreenStateText =
      &text(w, full.gameObject(), "fullscreenStateText", "off", kCentre, {}, 28, 130);
  onClick(full, [&settings] { settings.Fullscreen(); });
  Button& controls = control(button(w, content, "Controls", "controls", kCentre, {}, wide.wideButton),
                             &SettingsLayout::controls, &SettingsLayout::wideButton);
  onClick(controls, [&settings] { settings.Controls(); });
  Button& reset = control(button(w, content, "ResetProgress", "resetProgress", kCentre, {}, wide.wideButton,
                                 true, ui::kDangerColour),
                          &SettingsLayout::reset, &SettingsLayout::wideButton);
  onClick(reset, [&settings] { settings.ResetProgress(); });

  // The other screens.
  Button& credits = button(w, *p.bottom, "Credits", "credits", {0.5f, 0}, {-170, 60}, {300, 70});
  onClick(credits, [&settings] { settings.Credits(); });
  Button& like = button(w, *p.bottom, "LikeUs", "likeUs", {0.5f, 0}, {170, 60}, {300, 70});
  onClick(like, [&settings] { settings.LikeUs(); });
  Button& back = backButton(w, p, {0, 1}, {130, -60});
  onClick(back, [&settings] { settings.BackToMenu(); });

  // The reset's confirmation, over everything but the loading panel.
  GameObject& box = ui::dialog(w, *p.canvas, "resetPanel", "resetProgressTitle", {760, 340});
  settings.resetPanel = box.parent();
  Label& warning = text(w, box, "ResetText", "resetProgressText", kCentre, {0, 15}, 30, 680);
  warning.sizeDelta.y = 100;
  Button& yes =
      button(w, box, "resetYesButton", "yes", kCentre, {-150, -105}, {260, 90}, true, ui::kDangerColour);
  onClick(yes, [&settings] { settings.ConfirmReset(); });
  Button& no = button(w, box, "resetNoButton", "no", kCentre, {150, -105}, {260, 90});
  onClick(no, [&settings] { settings.CancelReset(); });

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
  const Page p = page(w, "accessibility", coinText, {960, 520}, 640, kSettingsColumnHeight);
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
      {"SteeringAssistTitle", "steeringAssist", "SteeringAssist", &AccessibilityController::SteeringAssist},
  };
  static_assert(std::size(kRows) == kAccessOptions.size());
  // Portrait: each switch under its name.
  float y = 190;  // a wide screen's rows, virtual pixels from the middle; a narrow one's below
  float tallY = 285;
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    const Row& r = kRows[i];
    Label& title = text(w, content, r.title, r.key, kCentre, {}, 34, 560);
    p.at(title, {-200, y}, {0, tallY}, {560, title.sizeDelta.y}, {480, title.sizeDelta.y});
    title.align = Label::Align::Left;
    Button& b = p.at(button(w, content, r.button, "", kCentre, {}, {200, 70}), {300, y}, {-140, tallY - 58});
    access.stateTexts[i] =
        &text(w, b.gameObject(), std::string(r.button) + "State", "off", kCentre, {}, 30, 180);
    onClick(b, [&access, toggle = r.toggle] { (access.*toggle)(); });
    y -= 85;
    tallY -= 118;
  }
  Label& note = text(w, content, "AccessibilityNote", "accessibilityNote", kCentre, {}, 26, 800);
  p.at(note, {0, -225}, {0, -335}, {800, note.sizeDelta.y}, {500, note.sizeDelta.y});
  note.color = Color{0.7f, 0.78f, 0.9f, 1};

  Button& back = backButton(w, p, {0, 0}, {130, 70});
  onClick(back, [&access] { access.BackToMenu(); });

  access.loadingPanel = &ui::loadingPanel(w, *p.canvas);
}

}  // namespace

// ---- registration -----------------------------------------------------------------------------

void registerSettingsScenes(SceneRegistry& scenes, const GameData& data) {
  scenes.add("Settings", [&data](World& w) { buildSettings(w, data); });
  scenes.add("Credits", [](World& w) { buildCredits(w); });
  scenes.add("Controls", [](World& w) { buildControls(w); });
  scenes.add("Accessibility", [](World& w) { buildAccessibility(w); });
}

}  // namespace brak::content
