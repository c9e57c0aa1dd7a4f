// Every label of every scene, in every language, fits its box and stays inside its panel; every
// key the game sets has a text; every character of every language file has a glyph in the font
// that draws it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "backends/sdl/text_cache.h"
#include "content/scenes.h"
#include "core/accessibility.h"
#include "core/catalogue.h"
#include "core/keys.h"
#include "core/local_text.h"
#include "engine/world_fixture.h"
#include "garage/new_car_menu_controller.h"
#include "garage/scroll_rect_selection.h"
#include "platform/widgets.h"
#include "support/game_data.h"
#include "support/locales.h"

namespace brak::test {
namespace {

// Keys that the game sets on a label while it runs, by the label's name, beside the one it is
// built with.
const std::map<std::string, std::vector<std::string>>& runtimeKeys() {
  // Maps a label object's name to locale keys. The fit sweep measures these texts beside the
  // label's own, and the key test requires an English text for each. A label whose key changes at
  // run time but is not listed here is checked with its loaded text alone, so a new key set by the
  // game belongs here as well.
  static const std::map<std::string, std::vector<std::string>> keys = {
      {"localizeCurrentQuestType", {"turn360", "walltaps", "ball", "score", "adsCars"}},
      {"questDurationText", {"inOneRun", "inTotal"}},
      {"finishQuestType",
       {"getScores", "gainScores", "makeWalltaps", "make360", "hitBalls", "watchAds", "watchAnAd"}},
      {"wallTapText", {"walltapZone", "perfect", "tryAgain"}},
      {"tutorialText", {"tutorial1", "tutorial2", "tutorial3", "tutorialZombie"}},
      {"tempGiftCarTitle", {"tempCarOffer", "tempCarEnd"}},
      {"okGiftCarButtonLabel", {"tryNow", "getIt"}},
      {"ColourBlindPaletteState", {"on", "off"}},
      {"ReducedMotionState", {"on", "off"}},
      {"LargeTextState", {"on", "off"}},
      {"SlowGameSpeedState", {"on", "off"}},
      {"SteeringAssistState", {"on", "off"}},
      {"fullscreenStateText", {"on", "off"}},
      {"slowRunText", {"steeringAssistNote", "assistsRunNote"}},
      {"carRarityText", {"rare", "epic"}},
      {"lockHintText", {"lockRoulette", "lockVideo", "lockVideos", "lockEpicGift", "lockEpicLent"}},
      {"hardnessHint", {"easyHint", "normalHint", "hardHint"}},
  };
  return keys;
}

// The widest texts that labels of numbers show.
const std::map<std::string, std::vector<std::string>>& sampleTexts() {
  // These are literal strings, not locale keys, and are measured as they stand in every language.
  // When a label can show something wider, its entry here has to grow with it.
  static const std::map<std::string, std::vector<std::string>> texts = {
      {"questStartScoreText", {"10000/10000"}},
      {"finishQuestScoreText", {"10000/10000"}},
      {"questRewardCoinsText", {"+400"}},
      {"scoreText", {"99999"}},
      {"coinText", {"9999999"}},
      {"finishScoreText", {"99999"}},
      {"bestScoreText", {"99999"}},
      {"collectMultiplierText", {"x 30"}},
      {"levelScoreTexts0", {"9999999"}},
      {"startBestScoreText", {"99999"}},
      {"levelScoreTexts13", {"9999999"}},
      {"collectScoreForCoinsText", {"x 19"}},
      {"incScoreText", {"+100"}},
      {"freeGiftTimerText", {"0:04:00"}},
      {"tempGiftCarText", {"Gravewalker"}},
      {"musicVolumeText", {"100 %"}},
      {"effectsVolumeText", {"100 %"}},
  };
  return texts;
}

// The text as a player sees it: the number placeholder filled with a five-digit number.
std::string filled(std::string text) {
  // Each search starts again from the front, and the loop ends because the digits put in can't
  // form another AAA. "AAA / AAA" becomes "10000 / 10000".
  for (std::size_t at = text.find("AAA"); at != std::string::npos; at = text.find("AAA"))
    text.replace(at, 3, "10000");
  return text;
}

// The sweep is a member function so that two tests can run it unchanged, one with the normal text
// size and one with the larger. The text cache belongs to the fixture, and gtest builds a new
// fixture for each test.
class LabelLayoutTest : public WorldTest {
 protected:
  TextCache cache;
  void everyLabelFitsItsPanelInEveryLanguage();
};

TEST_F(LabelLayoutTest, EveryLabelOfEverySceneFitsItsPanelInEveryLanguage) {
  everyLabelFitsItsPanelInEveryLanguage();
}

// Larger text scales every label's font; the fit rules still bring each text into its box.
TEST_F(LabelLayoutTest, EveryLabelFitsItsPanelInEveryLanguageWithLargerText) {
  // Stored before the sweep loads its first scene, because the sweep itself never applies a text
  // size.
  store.setInt(keys::kLargeText, 1);
  everyLabelFitsItsPanelInEveryLanguage();
}

// Goes through every language, scene and label, collects the texts the label may show, and
// measures each at the size the cache settles on. A text passes when the cache says it fits the
// box and, once centred there, it also stays inside the panel around it.
void LabelLayoutTest::everyLabelFitsItsPanelInEveryLanguage() {
  content::registerAll(scenes, templates, gameData(), "MainMenu");
  std::vector<std::string> sceneNames = {"MainMenu", "Settings",       "Credits",      "Cars",
                                         "Roulette", "RouletteNewCar", "Accessibility"};
  for (std::string_view level : kLevelNames) sceneNames.emplace_back(level);
  auto table = provideLocales(world(), store);
  int checked = 0;
  for (const Language& lang : kLanguages) {
    // The language is switched before the scenes are loaded, so the text read from each label is
    // the one for this language.
    table->ApplyLanguage(lang.code);
    for (const std::string& scene : sceneNames) {
      ASSERT_TRUE(world().loadSceneNow(scene));
      world().forEachObject([&](GameObject& o) {
        Label* label = o.get<Label>();
        if (!label) return;
        std::vector<std::string> texts = {label->text};
        if (auto it = runtimeKeys().find(o.name()); it != runtimeKeys().end())
          for (const std::string& key : it->second) {
            // A fatal assertion inside a lambda leaves just the lambda. A missing key therefore
            // fails the test and skips the rest of this label, while the sweep goes on with the
            // next object.
            const std::string* t = table->find(key);
            ASSERT_NE(t, nullptr) << key;
            texts.push_back(*t);
          }
        if (auto it = sampleTexts().find(o.name()); it != sampleTexts().end())
          texts.insert(texts.end(), it->second.begin(), it->second.end());
        const Rect box = label->screenRect();
        // The nearest panel or button that the label sits in bounds what it may cover (a label
        // placed beside an icon rather than on it is bounded by the screen).
        Rect bound{0, 0, Canvas::screenSize().x, Canvas::screenSize().y};
        for (GameObject* p = o.parent(); p; p = p->parent())
          if (auto* img = p->get<Image>(); img && img->screenRect().contains(box.center())) {
            // The walk goes from the parent outwards and stops at the first image that covers the
            // box's centre, so an outer panel never replaces a nearer one.
            bound = img->screenRect();
            break;
          }
        for (const std::string& raw : texts) {
          const std::string text = filled(raw);
          // Labels left empty until the game fills them have nothing to measure and do not add to
          // the count.
          if (text.empty()) continue;
          // The casts cut off fractions, so a box 100.9 wide is measured as 100 and the check errs
          // on the strict side.
          const TextFit& fit = cache.fit(label->font, label->shownFontSize(), label->fontFloor(), text,
                                         static_cast<int>(box.w), static_cast<int>(box.h));
          // Works out where the text lands when centred: a text 180 wide in a box 200 wide that
          // starts at 100 begins at 110.
          const float x = box.x + (box.w - static_cast<float>(fit.width)) / 2;
          const float y = box.y + (box.h - static_cast<float>(fit.height)) / 2;
          // One unit of slack is allowed at each edge: with a panel that starts at 100, a text
          // starting at 99 passes and one at 98.5 fails.
          const bool inside = x >= bound.x - 1 && y >= bound.y - 1 &&
                              x + static_cast<float>(fit.width) <= bound.x + bound.w + 1 &&
                              y + static_cast<float>(fit.height) <= bound.y + bound.h + 1;
          EXPECT_TRUE(fit.fits && inside)
              << lang.tag << " " << scene << " " << o.name() << ": \"" << text << "\" at " << fit.pixelSize
              << " px is " << fit.width << "x" << fit.height << " in a " << box.w << "x" << box.h << " box";
          ++checked;
        }
      });
    }
  }
  // A sweep that met no labels would pass without measuring anything; this lower bound catches
  // that.
  EXPECT_GT(checked, 1000);
}

// The garage's texts that are put together while it runs, in every language, on a landscape and
// a portrait screen, with and without larger text: each locked car's hint with its number, the
// reveal's level list of every car, and the note of a spin without the price.
TEST_F(LabelLayoutTest, TheGaragesComposedTextsFitInEveryLanguageAndOnAPortraitScreen) {
  // These texts are built from parts at run time, so the sweep over loaded labels can't see them.
  // Here the same parts are put together through the game's own functions and measured in the
  // label that shows them.
  content::registerAll(scenes, templates, gameData(), "MainMenu");
  auto table = provideLocales(world(), store);
  const Catalogue& cars = gameData().catalogue;
  const Vec2 saved = Canvas::screenSize();
  int checked = 0;
  // Measures `text` in the named label of the scene now loaded, whatever that label currently
  // says, so the right scene must be loaded first. The search does not stop at a match: if several
  // labels share the name, the last one visited is used.
  auto fits = [&](const char* name, const std::string& text, const std::string& where) {
    GameObject* o = nullptr;  // shown or not
    world().forEachObject([&](GameObject& x) {
      if (x.name() == name && x.get<Label>()) o = &x;
    });
    ASSERT_NE(o, nullptr) << name;
    const Label& l = *o->get<Label>();
    const Rect box = l.screenRect();
    const TextFit& fit = cache.fit(l.font, l.shownFontSize(), l.fontFloor(), text, static_cast<int>(box.w),
                                   static_cast<int>(box.h));
    EXPECT_TRUE(fit.fits) << where << " " << name << ": \"" << text << "\" at " << fit.pixelSize << " px is "
                          << fit.width << "x" << fit.height << " in a " << box.w << "x" << box.h << " box";
    // Looks at the box rather than the text, and at the left and right edges only, with no slack.
    EXPECT_TRUE(box.x >= 0 && box.x + box.w <= Canvas::screenSize().x) << where << " " << name;
    ++checked;
  };
  for (const Vec2 screen : {Vec2{1280, 720}, Vec2{560, 1000}}) {
    // Set before the scenes are loaded and measured, since the boxes are compared with this size.
    // Each language goes through four rounds: two screens, each with normal and larger text.
    Canvas::screenSize() = screen;
    for (int large : {0, 1}) {
      store.setInt(keys::kLargeText, large);
      for (const Language& lang : kLanguages) {
        table->ApplyLanguage(lang.code);
        const std::string where = std::string(lang.tag) + " " + std::to_string(static_cast<int>(screen.x)) +
                                  "x" + std::to_string(static_cast<int>(screen.y)) +
                                  (large ? " larger text" : "");
        ASSERT_TRUE(world().loadSceneNow("Cars"));
        // Writing the setting to the store is not enough here; this call puts it into effect for
        // the round, and the two scenes loaded later in the round rely on it.
        applyTextSize(store);
        // Hints start at car 1, whereas the reveal below includes car 0.
        for (int car = 1; car < cars.size(); ++car) {
          // Alternates the stored flag from car to car, so hints are composed under both values:
          // car 3 sees 1 and car 4 sees 0.
          store.setInt(keys::kGameStartedFirstTime, car % 2);
          const CarHintText hint = carHintText(store, cars, car);
          // An empty key means there is no hint to show for this car.
          if (hint.key.empty()) continue;
          fits("lockHintText", withNumber(*table->find(hint.key), hint.number), where);
        }
        fits("unlockedText", *table->find("unlocked"), where);
        ASSERT_TRUE(world().loadSceneNow("RouletteNewCar"));
        // Fetched again after every load of the scene, because the controller belongs to the scene
        // just loaded.
        NewCarMenuController* reveal = NewCarMenuController::instance.get();
        ASSERT_NE(reveal, nullptr);
        for (int car = 0; car < cars.size(); ++car) {
          // Fills the labels for this car; the three checks below read the texts back from them,
          // so this call has to come first.
          reveal->ShowCarLabels(car);
          fits("carLevelsText", world().find("carLevelsText")->get<Label>()->text, where);
          fits("carRarityText", world().find("carRarityText")->get<Label>()->text, where);
          fits("carNameText", world().find("carNameText")->get<Label>()->text, where);
        }
        ASSERT_TRUE(world().loadSceneNow("Roulette"));
        fits("shortOfCoinsText", withNumber(*table->find("shortOfCoins"), 100), where);
      }
    }
  }
  // The stored value and the applied size are separate, so both are reset; storing 0 alone would
  // leave the larger size from the last round in effect.
  store.setInt(keys::kLargeText, 0);
  applyTextSize(store);
  Canvas::screenSize() = saved;
  EXPECT_GT(checked, 2000);
}

// Gathers keys from two places, the run-time table and the labels of every loaded scene, and looks
// each up in English. No language is applied, since only the keys matter here.
TEST_F(LabelLayoutTest, EveryKeyTheGameSetsHasAText) {
  content::registerAll(scenes, templates, gameData(), "MainMenu");
  auto table = provideLocales(world(), store);
  const auto* english = table->texts(language::kEnglish);
  ASSERT_NE(english, nullptr);
  std::set<std::string> used;
  // A set, because labels share keys: "on" and "off" are listed for several labels but are looked
  // up once.
  for (const auto& [name, keys] : runtimeKeys()) used.insert(keys.begin(), keys.end());
  std::vector<std::string> sceneNames = {"MainMenu", "Settings",       "Credits",      "Cars",
                                         "Roulette", "RouletteNewCar", "Accessibility"};
  for (std::string_view level : kLevelNames) sceneNames.emplace_back(level);
  for (const std::string& scene : sceneNames) {
    ASSERT_TRUE(world().loadSceneNow(scene));
    world().forEachObject([&](GameObject& o) {
      // A label without a key shows text that is not translated, so it has nothing to look up.
      if (auto* label = o.get<Label>(); label && !label->localizeKey.empty()) used.insert(label->localizeKey);
    });
  }
  EXPECT_GT(used.size(), 30u);
  for (const std::string& key : used) EXPECT_TRUE(english->count(key)) << "no text for key \"" << key << "\"";
  // Every language holds every English key (the loader refuses a file that does not).
  for (const Language& lang : kLanguages)
    EXPECT_EQ(table->texts(lang.code)->size(), english->size()) << lang.tag;
}

TEST_F(LabelLayoutTest, EveryCharacterOfEveryLanguageHasAGlyphInTheFontThatDrawsIt) {
  const LocaleTexts& texts = gameLocales();
  // The texts are matched to their language by position alone, so the two lists must be equally
  // long before the loop indexes both.
  ASSERT_EQ(texts.byLanguage.size(), kLanguages.size());
  for (std::size_t i = 0; i < kLanguages.size(); ++i) {
    // The language is judged by its tag, but the face is chosen for each text by its own
    // characters. A Japanese entry written wholly in Latin letters is therefore checked against
    // the Latin face, and only the other languages are forbidden CJK characters.
    const bool cjkLanguage =
        kLanguages[i].tag == "zh" || kLanguages[i].tag == "ja" || kLanguages[i].tag == "ko";
    for (const auto& [key, text] : texts.byLanguage[i]) {
      const bool cjk = TextCache::hasCjk(text);
      const std::string file = TextCache::fontFile("DejaVuSans", cjk);
      std::string missing;
      EXPECT_TRUE(cache.covers("DejaVuSans", cjk, text, &missing))
          << kLanguages[i].tag << " \"" << key << "\": no glyph for \"" << missing << "\" in " << file;
      // Latin languages draw with the Latin face; CJK text with the CJK one.
      if (!cjkLanguage) {
        // One CJK character in such a text would switch the whole text to the CJK face, so it
        // fails even when that face has every glyph.
        EXPECT_FALSE(cjk) << kLanguages[i].tag << " \"" << key << "\"";
      }
    }
  }
}

}  // namespace
}  // namespace brak::test
