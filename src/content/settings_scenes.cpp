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
// 16:9) they shrink to fit it, and on a portrait screen the title moves under the top row.
struct Page {
  GameObject* canvas;
  GameObject* content;
  GameObject* bottom;
  // A portrait screen: the pages lay their rows out in a narrower column, a row's title above
  // its controls where the row is too wide for one line, so that the controls keep their size
  // instead of shrinking to half of it.
  bool portrait;
  // The position for this orientation.
  Vec2 at(Vec2 wide, Vec2 tall) const { return portrait ? tall : wide; }
};
// `contentWidth`: the width the content is laid out in, x on a landscape screen, y on a portrait one.
Page page(World& w, std::string_view titleKey, Label*& coinText, Vec2 contentWidth, float bottomWidth) {
  GameObject& canvas = w.create("Canvas");
  canvas.add<Canvas>();
  panel(w, canvas, "Background", Color{0.07f, 0.09f, 0.15f, 1}, true).raycastTarget = false;
  const Vec2 screen = Canvas::screenSize();
  const bool portrait = ui::portraitScreen();
  text(w, canvas, "Title", titleKey, {0.5f, 1}, {0, portrait ? -150.0f : -70.0f}, 56);
  coinText = &ui::coinBalance(w, canvas, "coinText", {1, 1}, {-160, -60});
  auto holder = [&](const char* name, float width, Vec2 pivot) {
    GameObject& o = w.create(name, &canvas);
    Widget& box = o.add<Widget>();
    box.fill();
    box.pivot = pivot;
    const float fit = std::min(1.0f, (screen.x - 2 * kSideMargin) / width);
    o.transform().setLocalScale({fit, fit, 1});
    return &o;
  };
  return {&canvas, holder("Content", portrait ? contentWidth.y : contentWidth.x, {0.5f, 0.5f}),
          holder("Bottom", bottomWidth, {0.5f, 0}), portrait};
}

// The way back to the menu: where the page puts it, or at the top left on a portrait screen,
// where the bottom row takes the width.
Button& backButton(World& w, const Page& p, Vec2 anchor, Vec2 position) {
  if (p.portrait) {
    anchor = {0, 1};
    position = {130, -60};
  }
  return button(w, *p.canvas, "BackToMenu", "back", anchor, position, {200, 80});
}

// A row's name at the left of the content column, or (portrait) above its row's controls, the
// column's width less its margins.
void rowTitle(World& w, const Page& p, const char* name, std::string_view key, float y, float tallY) {
  Label& l = text(w, *p.content, name, key, kCentre, p.at({-330, y}, {0, tallY}), 34, p.portrait ? 480 : 300);
  l.align = Label::Align::Left;
}

// ---- settings ---------------------------------------------------------------------------------

// A row's name at the left of its own line, `width` wide, with the row's controls to its right:
// the portrait rows short enough to keep on one line.
void inlineTitle(World& w, const Page& p, const char* name, std::string_view key, float y, float width) {
  Label& l = text(w, *p.content, name, key, kCentre, {-240 + width / 2, y}, 34, width);
  l.align = Label::Align::Left;
}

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
  const Page p = page(w, "settings", coinText, {1050, 520}, 640);
  const SettingsLayout at = settingsLayout(p.portrait);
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
  // Landscape: every row's name at the left of its row. Portrait: `inLine` rows keep theirs on
  // the row's line, the others above the row at `tallY`.
  auto title = [&](const char* name, std::string_view key, Vec2 row, bool inLine, float tallY, float width) {
    if (!p.portrait)
      rowTitle(w, p, name, key, row.y, 0);
    else if (inLine)
      inlineTitle(w, p, name, key, row.y, width);
    else
      rowTitle(w, p, name, key, 0, tallY);
  };

  // Sound: the mute switch silences both groups; the sliders set each one's volume.
  title("SoundTitle", "sound", at.mute, true, 0, 180);
  Button& mute = button(w, content, "Mute", "", kCentre, at.mute, at.smallButton);
  settings.muteImage = mute.gameObject().get<Image>();
  settings.muteImage->sprite = "sound";
  onClick(mute, [&settings] { settings.Mute(); });
  settings.accessibilitySound = &bank.creditsSound;
  Button& access = button(w, content, "Accessibility", "accessibility", kCentre, at.access, at.accessButton);
  onClick(access, [&settings] { settings.Accessibility(); });
  auto volumeRow = [&](const char* titleName, const char* key, const char* name, const char* readout,
                       Vec2 row, float tallY, Vec2 readoutAt, Slider*& slider, Label*& text, auto change) {
    title(titleName, key, row, false, tallY, 0);
    slider = &ui::slider(w, content, name, kCentre, row, at.sliderSize);
    text = &label(w, content, readout, "100%", kCentre, readoutAt, 30, at.readout.x);
    slider->onValueChanged.subscribe([&settings, change](int v) { (settings.*change)(v, false); });
    slider->onValueCommitted.subscribe([&settings, change](int v) { (settings.*change)(v, true); });
  };
  volumeRow("MusicVolumeTitle", "musicVolume", "musicSlider", "musicVolumeText", at.music, at.tallTitles[0],
            at.musicText, settings.musicSlider, settings.musicVolumeText, &SettingsController::MusicVolume);
  volumeRow("EffectsVolumeTitle", "effectsVolume", "effectsSlider", "effectsVolumeText", at.effects,
            at.tallTitles[1], at.effectsText, settings.effectsSlider, settings.effectsVolumeText,
            &SettingsController::EffectsVolume);

  // Language: the arrows browse, Apply chooses; the name shows in its own language.
  title("LanguageTitle", "language", at.languageBox, false, at.tallTitles[2], 0);
  auto& chooser = w.create("ChooseLanguage").add<ChooseLanguage>();
  Localisation* loc = w.service<Localisation>();
  for (const Language& l : kLanguages) {
    const std::string* name = loc ? loc->textIn(l.code, "languageName") : nullptr;
    chooser.languages.push_back(name ? *name : std::string(l.tag));
  }
  chooser.leftButton = &button(w, content, "PreviousLanguage", "", kCentre, at.previous, at.arrow);
  chooser.leftButton->gameObject().get<Image>()->sprite = "arrowLeft";
  onClick(*chooser.leftButton, [&chooser] { chooser.PreviousLanguage(); });
  Image& nameBox = image(w, content, "LanguageBox", Color{0, 0, 0, 0.35f});
  place(nameBox, kCentre, at.languageBox, at.languageBoxSize);
  chooser.languageText = &label(w, nameBox.gameObject(), "languageText", "", kCentre, {}, 34);
  auto& fonts = chooser.languageText->gameObject().add<FontChooser>();
  fonts.fonts = {"DejaVuSans", "WenQuanYiMicroHei"};
  chooser.rightButton = &button(w, content, "NextLanguage", "", kCentre, at.next, at.arrow);
  chooser.rightButton->gameObject().get<Image>()->sprite = "arrowRight";
  onClick(*chooser.rightButton, [&chooser] { chooser.NextLanguage(); });
  Button& apply = button(w, content, "Apply", "apply", kCentre, at.apply, at.applySize);
  onClick(apply, [&chooser] { chooser.Apply(); });

  // Graphics quality: three levels, the chosen one blue.
  title("QualityTitle", "quality", at.quality[0], false, at.tallTitles[3], 0);
  auto& quality = w.create("QualitySettingsLevel").add<QualitySettingsLevel>();
  const char* keys[] = {"qualityLow", "qualityMedium", "qualityHigh"};
  for (int i = 0; i < 3; ++i) {
    Button& b = button(w, content, "SetQualitySettings" + std::to_string(i), keys[i], kCentre,
                       at.quality[static_cast<std::size_t>(i)], at.qualitySize);
    // The caption reads dark on the white buttons and white on the chosen blue one.
    b.gameObject().childAt(0).get<Label>()->color = Color{0.1f, 0.12f, 0.2f, 1};
    b.gameObject().get<Image>()->color = Color::white();
    onClick(b, [&quality, i] { quality.SetQualitySettings(i); });
    quality.graphicSettingsButtons.push_back(&b);
  }

  // The frame-rate read-out of the levels, off until turned on; full screen, off until turned
  // on (or F11). Each row also holds one of the ways on: the controls, the reset.
  constexpr Vec2 kSwitch{170, 58}, kTallSwitch{150, 58};
  title("FpsTitle", "showFps", at.fps, true, 0, 280);
  Button& fps = button(w, content, "ShowFps", "", kCentre, at.fps, p.portrait ? kTallSwitch : kSwitch);
  settings.fpsStateText = &text(w, fps.gameObject(), "fpsStateText", "off", kCentre, {}, 28, 130);
  onClick(fps, [&settings] { settings.ShowFps(); });
  title("FullscreenTitle", "actionFullscreen", at.fullscreen, true, 0, 280);
  Button& full =
      button(w, content, "Fullscreen", "", kCentre, at.fullscreen, p.portrait ? kTallSwitch : kSwitch);
  settings.fullscreenStateText =
      &text(w, full.gameObject(), "fullscreenStateText", "off", kCentre, {}, 28, 130);
  onClick(full, [&settings] { settings.Fullscreen(); });
  Button& controls = button(w, content, "Controls", "controls", kCentre, at.controls, at.wideButton);
  onClick(controls, [&settings] { settings.Controls(); });
  Button& reset = button(w, content, "ResetProgress", "resetProgress", kCentre, at.reset, at.wideButton, true,
                         ui::kDangerColour);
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
  place(box, kCentre, {0, 20}, p.at({900, 420}, {520, 420}));
  text(w, box.gameObject(), "MadeWithTitle", "madeWith", {0.5f, 1}, {0, -32}, 30);
  float y = -80;
  for (const auto& [what, licence] : kMadeWith) {
    Label& name = label(w, box.gameObject(), "Library", what, {0.5f, 1}, p.at({-200, y}, {-115, y}), 26,
                        p.portrait ? 270.0f : 420.0f);
    name.align = Label::Align::Left;
    Label& lic = label(w, box.gameObject(), "Licence", licence, {0.5f, 1}, p.at({230, y}, {140, y}), 26,
                       p.portrait ? 220.0f : 360.0f);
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
    Label& title = text(w, content, "ActionTitle", actionNameKey(a), kCentre, p.at({-330, y}, {-120, y}), 34,
                        p.portrait ? 240 : 300);
    title.align = Label::Align::Left;
    Button& b = button(w, content, kBindButtons[i], "", kCentre, p.at({190, y}, {125, y}),
                       p.at({260, 54}, {230, 54}));
    controls.keyTexts[i] = &label(w, b.gameObject(), "keyText", "", kCentre, {}, 30, p.portrait ? 210 : 240);
    onClick(b, [&controls, i] { controls.Choose(static_cast<int>(i)); });
  }
  controls.messageText =
      &text(w, content, "messageText", "", kCentre, {0, -178}, 28, p.portrait ? 500 : 1100);
  controls.messageText->color = Color{1, 0.85f, 0.4f, 1};
  Label& pad = text(w, content, "padText", "controlsPad", kCentre, p.at({0, -222}, {0, -250}), 24,
                    p.portrait ? 500 : 1150);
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
      {"SteeringAssistTitle", "steeringAssist", "SteeringAssist", &AccessibilityController::SteeringAssist},
  };
  static_assert(std::size(kRows) == kAccessOptions.size());
  // Portrait: each switch under its name.
  float y = p.portrait ? 285 : 190;
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    const Row& r = kRows[i];
    Label& title =
        text(w, content, r.title, r.key, kCentre, p.at({-200, y}, {0, y}), 34, p.portrait ? 480 : 560);
    title.align = Label::Align::Left;
    Button& b = button(w, content, r.button, "", kCentre, p.at({300, y}, {-140, y - 58}), {200, 70});
    access.stateTexts[i] =
        &text(w, b.gameObject(), std::string(r.button) + "State", "off", kCentre, {}, 30, 180);
    onClick(b, [&access, toggle = r.toggle] { (access.*toggle)(); });
    y -= p.portrait ? 118 : 85;
  }
  Label& note = text(w, content, "AccessibilityNote", "accessibilityNote", kCentre,
                     p.at({0, -225}, {0, -335}), 26, p.portrait ? 500 : 800);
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
