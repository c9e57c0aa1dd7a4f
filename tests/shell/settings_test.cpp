// The settings screen's behaviours: the mute button, Escape on the credits, the language chooser
// with its font chooser, the quality buttons and the frames-per-second read-out.
#include <gtest/gtest.h>

#include <memory>

#include "backends/headless/headless_audio.h"
#include "content/boot_services.h"
#include "core/keys.h"
#include "engine/world_fixture.h"
#include "platform/quality.h"
#include "services/sound_manager.h"
#include "shell/settings_behaviours.h"
#include "shell/settings_controller.h"
#include "support/locales.h"

namespace brak::test {
namespace {

// Builds small scenes of menu objects on WorldTest and lets real frames drive them. Results are
// read back from the widgets, from the saved values in store and from the name of the loaded
// scene. Behaviours that read their fields at creation are built inside a scene builder, the
// others straight into the running world.
class SettingsTest : public WorldTest {
 protected:
  // These pages stand in as destinations: Escape loads a scene by name, and that name has to be
  // registered first.
  void SetUp() override {
    WorldTest::SetUp();
    for (const char* s : {"MainMenu", "Settings", "Credits"})
      scenes.add(s, [](World& w) { w.create("page"); });
  }
  // The odd starting colour is a marker: a blue of 0.5 or a red of 0.3 that is still there later
  // shows that nothing repainted the button.
  static Button& button(World& w, const char* name) {
    GameObject& o = w.create(name);
    o.add<Image>().color = Color{0.3f, 0.4f, 0.5f, 1};
    return o.add<Button>();
  }
  // Builds `build` as a scene of its own, so that its objects are created with their fields set,
  // as a scene builder makes them.
  template <class F>
  void scene(const char* name, F build) {
    scenes.add(name, build);
    // A fatal gtest assertion needs a function returning void, so built objects reach the test
    // through the builder's captures.
    ASSERT_TRUE(world().loadSceneNow(name));
    frames(1);
  }
};

TEST_F(SettingsTest, MuteTwiceReturnsToTheStartingSpriteAndSavedValue) {
  HeadlessAudio device([](std::string_view) {});
  world().provide<Audio>(&device);
  content::createSoundManager(world(), {});
  ASSERT_TRUE(SoundManager::instance);
  // Read after the sound manager exists, so a value it stores while being created belongs to the
  // baseline.
  const int saved = store.getInt(keys::kMute);
  GameObject& o = world().create("SettingsController");
  auto& settings = o.add<SettingsController>();
  settings.muteSprites = {"soundOn", "soundOff"};
  settings.muteImage = &world().create("muteImage").add<Image>();
  frames(1);
  EXPECT_EQ(settings.muteImage->sprite, "soundOn");
  settings.Toggle(Setting::Mute);
  EXPECT_EQ(settings.muteImage->sprite, "soundOff");
  EXPECT_NE(store.getInt(keys::kMute), saved);
  settings.Toggle(Setting::Mute);
  EXPECT_EQ(settings.muteImage->sprite, "soundOn");
  EXPECT_EQ(store.getInt(keys::kMute), saved);
}

TEST_F(SettingsTest, EscapeOnTheCreditsLeadsToTheSettingsAndOnTheSettingsToTheMenu) {
  for (bool credits : {true, false}) {
    // Each pass starts from a new world, so the first pass's scene and queued key cannot carry
    // over into the second.
    world_.reset();
    world().loadSceneNow("Settings");
    GameObject& panel = world().create("loadingPanel");
    // Hidden first, so that finding it active after the key proves Escape showed it.
    panel.setActive(false);
    if (credits)
      world().create("c").add<CreditsController>().loadingPanel = &panel;
    else
      world().create("s").add<SettingsController>().loadingPanel = &panel;
    frames(1);
    world().input().queueKey(Key::Escape, true);
    frames(1);
    EXPECT_TRUE(panel.activeSelf());
    // The panel is checked before these frames because it belongs to the scene being left.
    frames(5);
    EXPECT_EQ(world().sceneName(), credits ? "Settings" : "MainMenu");
  }
}

TEST_F(SettingsTest, TheLanguageArrowsStopAtTheEndsAndApplyMakesTheChoice) {
  auto table = provideLocales(world(), store);
  // Must precede the scene, since the chooser takes its starting entry from the saved language.
  store.setInt(keys::kLocale, language::kRussian);
  ChooseLanguage* made = nullptr;
  scene("Languages", [&made](World& w) {
    auto& c = w.create("ChooseLanguage").add<ChooseLanguage>();
    for (const Language& l : kLanguages) c.languages.push_back(std::string(l.tag));
    c.languageText = &w.create("languageText").add<Label>();
    made = &c;
  });
  ChooseLanguage& chooser = *made;
  EXPECT_EQ(chooser.currentLanguage, 2);  // Russian, the saved language
  EXPECT_EQ(chooser.languageText->text, "ru");

  Label& caption = world().create("caption").add<Label>();
  caption.setKey("restart");
  auto& fonts = caption.gameObject().add<FontChooser>();
  fonts.fonts = {"DejaVuSans", "WenQuanYiMicroHei"};
  frames(1);
  int applied = 0;
  [[maybe_unused]] auto sub = chooser.OnApply.subscribe([&] { ++applied; });

  // Twelve steps from index 2 would reach 14; stopping at 10 shows that the end neither wraps nor
  // overruns.
  for (int i = 0; i < 12; ++i) chooser.NextLanguage();
  EXPECT_EQ(chooser.currentLanguage, 10);
  EXPECT_EQ(chooser.languageText->text, "zh");
  EXPECT_EQ(table->currentLanguage(), language::kEnglish);  // browsing applies nothing
  chooser.Apply();
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(store.getInt(keys::kLocale), language::kChinese);
  EXPECT_EQ(table->currentLanguage(), language::kChinese);
  EXPECT_EQ(caption.text, table->texts(language::kChinese)->at("restart"));
  EXPECT_EQ(caption.font, "WenQuanYiMicroHei");

  // Twelve steps back from 10 would reach -2, so 0 shows the lower stop.
  for (int i = 0; i < 12; ++i) chooser.PreviousLanguage();
  EXPECT_EQ(chooser.currentLanguage, 0);
  chooser.Apply();
  EXPECT_EQ(caption.font, "DejaVuSans");
  EXPECT_EQ(table->currentLanguage(), language::kGerman);
}

TEST_F(SettingsTest, QualityButtonsShowTheSavedLevelAndTheFirstLaunchStoresTwo) {
  for (bool saved : {false, true}) {
    SCOPED_TRACE(saved);
    world_.reset();
    store = MemoryStore();
    // Level 0 is a real choice and must not be mistaken for a missing value, which would give 2.
    if (saved) store.setInt(keys::kQuality, 0);
    std::vector<Button*> buttons;
    scenes.add(saved ? "Saved" : "Fresh", [&buttons](World& w) {
      // The order matters: a button's place in the list is the level it selects.
      for (const char* n : {"q0", "q1", "q2", "q3"}) buttons.push_back(&button(w, n));
      w.create("QualitySettingsLevel").add<QualitySettingsLevel>().graphicSettingsButtons = buttons;
    });
    ASSERT_TRUE(world().loadSceneNow(saved ? "Saved" : "Fresh"));
    auto& q = *world().find("QualitySettingsLevel")->get<QualitySettingsLevel>();
    const int level = saved ? 0 : 2;
    EXPECT_EQ(store.getInt(keys::kQuality), level);
    EXPECT_EQ(QualitySettings::level(), level);
    for (int i = 0; i < 4; ++i) {
      const bool selected = i == level;
      EXPECT_EQ(buttons[i]->interactable, !selected) << i;
      // On loading, only the selected button is painted; the rest keep the 0.5 from button().
      EXPECT_EQ(buttons[i]->gameObject().get<Image>()->color.b, selected ? 1.0f : 0.5f)
          << i;  // others keep theirs
    }
    q.SetQualitySettings(3);
    EXPECT_EQ(store.getInt(keys::kQuality), 3);
    EXPECT_EQ(QualitySettings::level(), 3);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(buttons[i]->isInteractable(), i != 3) << i;
      const Color c = buttons[i]->gameObject().get<Image>()->color;
      // After a choice every button is repainted: red goes to 0 on the selected one and from 0.3
      // to 1 on the others.
      EXPECT_EQ(c.r, i == 3 ? 0.0f : 1.0f) << i;
    }
  }
}

TEST_F(SettingsTest, TheFrameRateReadOutCountsFramesPerRealSecond) {
  GameObject& o = world().create("fps");
  auto& utils = o.add<MobileUtilsScript>();
  utils.fpsText = &o.add<Label>();
  frames(1);
  // 130 frames at 1/60 s last about 2.2 s, enough for a full second to be counted.
  frames(130, 1.0f / 60.0f);
  EXPECT_EQ(utils.fps, "FPS: 60");
  EXPECT_EQ(utils.fpsText->text, "FPS: 60");
  // 70 frames at 1/30 s last about 2.3 s, so even if the first second counted mixes both rates, a
  // whole one at 30 follows.
  frames(70, 1.0f / 30.0f);
  EXPECT_EQ(utils.fps, "FPS: 30");
}

}  // namespace
}  // namespace brak::test
