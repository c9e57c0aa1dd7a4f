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
#include <cassert>
#include <iterator>
#include <string>
#include <utility>

#include "content/sounds.h"
#include "content/ui.h"
#include "core/accessibility.h"
#include "core/catalogue.h"
#include "core/settings.h"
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

// The settings screen's rows of the settings table, top to bottom.
constexpr auto kSettingsPage = settingsOn<SettingPage::Settings>();

// Where one row of the settings page goes in one layout, virtual pixels from the middle: its
// controls from left to right (a switch; a slider, then its read-out; a choice's buttons by
// value; the language's arrow, name box, arrow and Apply), and where the narrow column puts its
// title: on the row's line, `titleWidth` wide, or (width 0) above the row at `titleY`. A wide
// screen puts every title at the left of its row.
struct RowPlace {
  std::array<Vec2, 4> at;
  float titleY = 0;
  float titleWidth = 0;
};

// The sizes of each kind's controls in one layout.
struct ControlSizes {
  Vec2 pictureSwitch, captionSwitch, slider, readout, arrow, languageBox, apply, choice;
};

// The page's buttons that are not settings (the ways to other screens, the reset), each built
// after the row it follows, in both layouts.
struct PageLink {
  Setting after;
  const char* name;
  const char* captionKey;
  Vec2 wide, tall, wideSize, tallSize;
  Color colour;
  void (SettingsController::*press)();
};

// The settings page as laid out for 16:9 (each name at the left of its row) and for a portrait
// screen (the short rows on one line with their names, the volume, language and graphics rows
// under theirs, the controls and reset buttons side by side at the end).
struct SettingsLayout {
  // In kSettingsPage order: a row without its place in a layout does not compile.
  std::array<RowPlace, kSettingsPage.size()> rows;
  ControlSizes size;
};

SettingsLayout settingsLayout(bool portrait) {
  constexpr float kH = 58;  // every button's height
  if (!portrait)
    return {.rows = std::to_array<RowPlace>({
                {.at = {{{-118, 210}}}},                             // sound
                {.at = {{{80, 140}, {420, 140}}}},                   // music
                {.at = {{{80, 70}, {420, 70}}}},                     // effects
                {.at = {{{-118, 0}, {44, 0}, {206, 0}, {390, 0}}}},  // language
                {.at = {{{-45, -70}, {180, -70}, {405, -70}}}},      // quality
                {.at = {{{-65, -140}}}},                             // frame rate
                {.at = {{{-65, -210}}}},                             // full screen
            }),
            .size = {.pictureSwitch = {64, kH},
                     .captionSwitch = {170, kH},
                     .slider = {460, kH},
                     .readout = {150, 44},
                     .arrow = {64, kH},
                     .languageBox = {250, kH},
                     .apply = {270, kH},
                     .choice = {210, kH}}};
  return {.rows = std::to_array<RowPlace>({
              {.at = {{{-15, 275}}}, .titleWidth = 180},
              {.at = {{{-50, 158}, {210, 158}}}, .titleY = 215},
              {.at = {{{-50, 43}, {210, 43}}}, .titleY = 100},
              {.at = {{{-210, -55}, {-75, -55}, {60, -55}, {177, -55}}}, .titleY = -5},
              {.at = {{{-170, -160}, {0, -160}, {170, -160}}}, .titleY = -110},
              {.at = {{{185, -225}}}, .titleWidth = 280},
              {.at = {{{185, -290}}}, .titleWidth = 280},
          }),
          .size = {.pictureSwitch = {64, kH},
                   .captionSwitch = {150, kH},
                   .slider = {380, kH},
                   .readout = {100, 44},
                   .arrow = {60, kH},
                   .languageBox = {200, kH},
                   .apply = {165, kH},
                   .choice = {160, kH}}};
}

constexpr PageLink kSettingsLinks[] = {
    {.after = Setting::Mute,
     .name = "Accessibility",
     .captionKey = "accessibility",
     .wide = {375, 210},
     .tall = {145, 275},
     .wideSize = {300, 58},
     .tallSize = {230, 58},
     .colour = ui::kButtonColour,
     .press = &SettingsController::Accessibility},
    {.after = Setting::Fullscreen,
     .name = "Controls",
     .captionKey = "controls",
     .wide = {375, -140},
     .tall = {-130, -355},
     .wideSize = {300, 58},
     .tallSize = {250, 58},
     .colour = ui::kButtonColour,
     .press = &SettingsController::Controls},
    {.after = Setting::Fullscreen,
     .name = "ResetProgress",
     .captionKey = "resetProgress",
     .wide = {375, -210},
     .tall = {130, -355},
     .wideSize = {300, 58},
     .tallSize = {250, 58},
     .colour = ui::kDangerColour,
     .press = &SettingsController::ResetProgress},
};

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
  settings.accessibilitySound = &bank.creditsSound;
  settings.catalogue = &data.catalogue;
  settings.quests = &data.quests;

  for (std::size_t n = 0; n < kSettingsPage.size(); ++n) {
    const SettingRow& row = settingRow(kSettingsPage[n]);
    const Setting id = row.id;
    const auto r = static_cast<std::size_t>(id);
    const RowPlace &wideAt = wide.rows[n], &tallAt = tall.rows[n];
    // A control at its n-th place and of its size in each layout.
    auto at = [&](auto& x, std::size_t k, Vec2 ControlSizes::*size) -> auto& {
      return p.at(x, wideAt.at[k], tallAt.at[k], wide.size.*size, tall.size.*size);
    };
    auto rowButton = [&](const std::string& name, std::string_view captionKey, std::size_t k,
                         Vec2 ControlSizes::*size) -> Button& {
      return at(button(w, content, name, captionKey, kCentre, {}, wide.size.*size), k, size);
    };

    Label& title = text(w, content, std::string(row.titleName), row.titleKey, kCentre, {}, 34, 300);
    title.align = Label::Align::Left;
    const float h = title.sizeDelta.y;
    const Vec2 wideTitle{-330, wideAt.at[0].y};
    if (tallAt.titleWidth > 0)
      p.at(title, wideTitle, {-240 + tallAt.titleWidth / 2, tallAt.at[0].y}, {300, h},
           {tallAt.titleWidth, h});
    else
      p.at(title, wideTitle, {0, tallAt.titleY}, {300, h}, {480, h});

    switch (row.kind) {
      case SettingKind::Toggle:
        if (row.stateName.empty()) {
          // The sound switch shows its state by its picture (SettingsController::muteSprites).
          Button& b = rowButton(std::string(row.widget), "", 0, &ControlSizes::pictureSwitch);
          settings.muteImage = b.gameObject().get<Image>();
          settings.muteImage->sprite = settings.muteSprites[0];
          onClick(b, [&settings, id] { settings.Toggle(id); });
        } else {
          Button& b = rowButton(std::string(row.widget), "", 0, &ControlSizes::captionSwitch);
          settings.stateTexts[r] =
              &text(w, b.gameObject(), std::string(row.stateName), "off", kCentre, {}, 28, 130);
          onClick(b, [&settings, id] { settings.Toggle(id); });
        }
        break;
      case SettingKind::Slider: {
        Slider& slider = ui::slider(w, content, std::string(row.widget), kCentre, {}, wide.size.slider);
        slider.minValue = row.low;
        slider.maxValue = row.high;
        slider.setValue(row.defaultValue);
        at(*slider.gameObject().get<Image>(), 0, &ControlSizes::slider);
        Label& readout =
            label(w, content, std::string(row.stateName), "100%", kCentre, {}, 30, wide.size.readout.x);
        const float rh = readout.sizeDelta.y;
        p.at(readout, wideAt.at[1], tallAt.at[1], {wide.size.readout.x, rh}, {tall.size.readout.x, rh});
        slider.onValueChanged.subscribe([&settings, id](int v) { settings.Slide(id, v, false); });
        slider.onValueCommitted.subscribe([&settings, id](int v) { settings.Slide(id, v, true); });
        settings.sliders[r] = &slider;
        settings.stateTexts[r] = &readout;
        break;
      }
      case SettingKind::Language: {
        // The arrows browse, Apply chooses; each name shows in its own language.
        auto& chooser = w.create("ChooseLanguage").add<ChooseLanguage>();
        Localisation* loc = w.service<Localisation>();
        for (const Language& l : kLanguages) {
          const std::string* name = loc ? loc->textIn(l.code, "languageName") : nullptr;
          chooser.languages.push_back(name ? *name : std::string(l.tag));
        }
        chooser.leftButton = &rowButton("PreviousLanguage", "", 0, &ControlSizes::arrow);
        chooser.leftButton->gameObject().get<Image>()->sprite = "arrowleft";
        onClick(*chooser.leftButton, [&chooser] { chooser.PreviousLanguage(); });
        Image& nameBox = image(w, content, std::string(row.widget), Color{0, 0, 0, 0.35f});
        at(nameBox, 1, &ControlSizes::languageBox);
        chooser.languageText =
            &label(w, nameBox.gameObject(), std::string(row.stateName), "", kCentre, {}, 34);
        auto& fonts = chooser.languageText->gameObject().add<FontChooser>();
        fonts.fonts = {"DejaVuSans", "WenQuanYiMicroHei"};
        chooser.rightButton = &rowButton("NextLanguage", "", 2, &ControlSizes::arrow);
        chooser.rightButton->gameObject().get<Image>()->sprite = "arrowright";
        onClick(*chooser.rightButton, [&chooser] { chooser.NextLanguage(); });
        Button& apply = rowButton("Apply", "apply", 3, &ControlSizes::apply);
        onClick(apply, [&chooser] { chooser.Apply(); });
        break;
      }
      case SettingKind::Choice: {
        // One button a choice, the chosen one blue.
        auto& quality = w.create("QualitySettingsLevel").add<QualitySettingsLevel>();
        assert(row.choices.size() <= wideAt.at.size());
        for (std::size_t k = 0; k < row.choices.size(); ++k) {
          const int i = static_cast<int>(k);
          Button& b = rowButton(std::string(row.widget) + std::to_string(i), row.choices[k], k,
                                &ControlSizes::choice);
          // The caption reads dark on the white buttons and white on the chosen blue one.
          b.gameObject().childAt(0).get<Label>()->color = Color{0.1f, 0.12f, 0.2f, 1};
          b.gameObject().get<Image>()->color = Color::white();
          onClick(b, [&quality, i] { quality.SetQualitySettings(i); });
          quality.graphicSettingsButtons.push_back(&b);
        }
        break;
      }
    }

    for (const PageLink& link : kSettingsLinks) {
      if (link.after != id) continue;
      Button& b =
          p.at(button(w, content, link.name, link.captionKey, kCentre, {}, link.wideSize, true, link.colour),
               link.wide, link.tall, link.wideSize, link.tallSize);
      onClick(b, [&settings, press = link.press] { (settings.*press)(); });
    }
  }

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

  // One row a switch: its name at the left, an on/off button named after its option; portrait:
  // each switch under its name.
  float y = 190;  // a wide screen's rows, virtual pixels from the middle; a narrow one's below
  float tallY = 285;
  for (std::size_t i = 0; i < kAccessOptions.size(); ++i) {
    const SettingRow& r = settingRow(kAccessOptions[i]);
    Label& title = text(w, content, std::string(r.titleName), r.titleKey, kCentre, {}, 34, 560);
    p.at(title, {-200, y}, {0, tallY}, {560, title.sizeDelta.y}, {480, title.sizeDelta.y});
    title.align = Label::Align::Left;
    Button& b = p.at(button(w, content, std::string(r.widget), "", kCentre, {}, {200, 70}), {300, y},
                     {-140, tallY - 58});
    access.stateTexts[i] = &text(w, b.gameObject(), std::string(r.stateName), "off", kCentre, {}, 30, 180);
    onClick(b, [&access, option = r.id] { access.Toggle(option); });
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
