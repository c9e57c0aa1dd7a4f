/*
 * Connects the controls of the settings screen to the language, font and quality services, and
 * measures the frame rate. ChooseLanguage keeps an index that its arrows move; only Apply passes
 * the language on, and it then raises OnApply, which makes each subscribed FontChooser pick its
 * face again. QualitySettingsLevel stores a pressed level and repaints its row of buttons to
 * match. MobileUtilsScript works apart from the others, in an endless sequence started with the
 * scene.
 */
#include "shell/settings_behaviours.h"

#include <cmath>

#include "core/settings.h"
#include "platform/localisation.h"
#include "platform/log.h"
#include "platform/quality.h"
#include "platform/singleton.h"
#include "platform/store.h"
#include "platform/world.h"

namespace brak {

// ---- language chooser -------------------------------------------------------------------------

void ChooseLanguage::OnCreate() {
  claimInstance(instance, this);
  systemLanguages.clear();
  // The codes follow the order of kLanguages, and the names in languages must have the same order,
  // because one index serves both lists.
  for (const Language& l : kLanguages) systemLanguages.push_back(l.code);
  // The chooser opens on the player's language (the saved one, else the system's, else English).
  Localisation* loc = world().service<Localisation>();
  // Without the service, or when the player's language is not in the list, the index and the label
  // stay as the scene set them.
  if (!loc) return;
  const int player = loc->GetPlayerLanguage();
  for (std::size_t i = 0; i < systemLanguages.size(); ++i) {
    if (systemLanguages[i] == player) {
      currentLanguage = static_cast<int>(i);
      ShowName();
      break;
    }
  }
}

void ChooseLanguage::ShowName() {
  if (languageText && currentLanguage >= 0 && currentLanguage < static_cast<int>(languages.size()))
    languageText->text = languages[static_cast<std::size_t>(currentLanguage)];
}

void ChooseLanguage::NextLanguage() {
  // The cast to int matters for an empty list: the limit becomes -1 and nothing moves, where an
  // unsigned size would wrap to a huge number. With eleven names the index stops at 10.
  if (currentLanguage < static_cast<int>(languages.size()) - 1) {
    ++currentLanguage;
    ShowName();
  }
}

void ChooseLanguage::PreviousLanguage() {
  if (currentLanguage > 0) {
    --currentLanguage;
    ShowName();
  }
}

void ChooseLanguage::Apply() {
  if (currentLanguage < 0 || currentLanguage >= static_cast<int>(systemLanguages.size())) return;
  const int code = systemLanguages[static_cast<std::size_t>(currentLanguage)];
  if (Localisation* loc = world().service<Localisation>()) {
    loc->SetPlayerLanguage(code);
    loc->ApplyLanguage(code);
  } else {
    logLine("ChooseLanguage: no localisation service; the language stays as it is");
  }
  // Raised only after the language is applied, because FontChooser reads the current language from
  // the service in its handler.
  if (OnApply.hasSubscribers()) OnApply.raise();
}

// ---- font chooser -----------------------------------------------------------------------------

void FontChooser::OnSceneStart() {
  text = gameObject().get<Label>();
  // The chooser registers itself in OnCreate, so the subscription waits for the scene's start.
  // With no chooser the font is picked once, below.
  if (ChooseLanguage* chooser = ChooseLanguage::instance.get())
    subscription_ = chooser->OnApply.subscribe([this] { SelectFont(); });
  SelectFont();
}

void FontChooser::OnDisable() {
  // The handler holds a bare pointer to this object, so it must not stay subscribed once the
  // object goes away.
  if (ChooseLanguage* chooser = ChooseLanguage::instance.get()) chooser->OnApply.unsubscribe(subscription_);
}

void FontChooser::SelectFont() {
  if (!text || fonts.empty()) return;
  // Chinese, Japanese and Korean take the last face (the CJK one); every other language the first.
  const Localisation* loc = world().service<Localisation>();
  // Without a localisation service the text counts as English and takes the first face. A list of
  // one face serves all languages, as its front and back are the same.
  const int code = loc ? loc->currentLanguage() : language::kEnglish;
  const bool cjk = code == language::kChinese || code == language::kJapanese || code == language::kKorean;
  text->font = cjk ? fonts.back() : fonts.front();
}

// ---- quality selector -------------------------------------------------------------------------

namespace {
// A caption on the button reads white on the chosen blue one and dark on the white ones.
void captionColour(Button& b, Color c) {
  if (Label* caption = b.gameObject().getInChildren<Label>()) caption->color = c;
}
}  // namespace

void QualitySettingsLevel::MarkSelected(Button* b) {
  if (!b) return;
  if (Image* img = b->gameObject().get<Image>()) img->color = Color{0, 0, 1, 1};
  captionColour(*b, Color::white());
  b->interactable = false;
  b->setEnabled(false);
}

void QualitySettingsLevel::OnCreate() {
  Store& store = world().store();
  const int count = static_cast<int>(graphicSettingsButtons.size());
  // A first launch writes the default and applies it in full; a saved level is the one in use.
  const bool saved = settingStored(store, Setting::Quality);
  // Loading writes a default when none is stored, so settingStored has to be asked first;
  // afterwards it would report a saved level even on a first launch.
  quality = loadSetting(store, Setting::Quality);
  QualitySettings::setLevel(quality, !saved);
  if (quality >= 0 && quality < count)
    MarkSelected(graphicSettingsButtons[static_cast<std::size_t>(quality)]);
  else if (saved)
    logLine("QualitySettingsLevel: saved quality " + std::to_string(quality) + " has no button");
}

void QualitySettingsLevel::SetQualitySettings(int graphicLevel) {
  storeSetting(world().store(), Setting::Quality, graphicLevel);
  quality = graphicLevel;
  // Every other button is reset, so the former choice needs no record of its own.
  for (std::size_t i = 0; i < graphicSettingsButtons.size(); ++i) {
    Button* b = graphicSettingsButtons[i];
    if (!b) continue;
    if (static_cast<int>(i) == graphicLevel) {
      MarkSelected(b);
      QualitySettings::setLevel(graphicLevel, true);
    } else {
      if (Image* img = b->gameObject().get<Image>()) img->color = Color::white();
      captionColour(*b, Color{0.1f, 0.12f, 0.2f, 1});
      b->interactable = true;
      b->setEnabled(true);
    }
  }
}

// ---- frames per second ------------------------------------------------------------------------

void MobileUtilsScript::OnSceneStart() { start(FPS()); }

Sequence MobileUtilsScript::FPS() {
  for (;;) {
    const Time& t = world().time();
    // Copied by value before the wait, since the clock moves on while the sequence sleeps.
    const std::uint64_t frames = t.frameCount;
    const double since = t.realtimeSinceStartup;
    co_await Wait::Seconds(frequency);
    const Time& now = world().time();
    const double seconds = now.realtimeSinceStartup - since;
    if (seconds <= 0) continue;
    // The wait runs in scaled time but the rate is taken over real time, so slow motion does not
    // distort it: at half speed a wait of 1 lasts 2 real seconds, and 120 frames still read as 60.
    const long shown = std::lround(static_cast<double>(now.frameCount - frames) / seconds);
    fps = "FPS: " + std::to_string(shown);
    if (fpsText) fpsText->text = fps;
  }
}

}  // namespace brak
