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
#include "core/catalogue.h"
#include "core/keys.h"
#include "engine/world_fixture.h"
#include "platform/widgets.h"
#include "support/game_data.h"
#include "support/locales.h"

namespace brak::test {
namespace {

// Keys that the game sets on a label while it runs, by the label's name, beside the one it is
// built with.
const std::map<std::string, std::vector<std::string>>& runtimeKeys() {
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
      {"hardnessHint", {"easyHint", "normalHint", "hardHint"}},
  };
  return keys;
}

// The widest texts that labels of numbers show.
const std::map<std::string, std::vector<std::string>>& sampleTexts() {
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
  for (std::size_t at = text.find("AAA"); at != std::string::npos; at = text.find("AAA"))
    text.replace(at, 3, "10000");
  return text;
}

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
  store.setInt(keys::kLargeText, 1);
  everyLabelFitsItsPanelInEveryLanguage();
}

void LabelLayoutTest::everyLabelFitsItsPanelInEveryLanguage() {
  content::registerAll(scenes, templates, gameData(), "MainMenu");
  std::vector<std::string> sceneNames = {"MainMenu", "Settings",       "Credits",      "Cars",
                                         "Roulette", "RouletteNewCar", "Accessibility"};
  for (std::string_view level : kLevelNames) sceneNames.emplace_back(level);
  auto table = provideLocales(world(), store);
  int checked = 0;
  for (const Language& lang : kLanguages) {
    table->ApplyLanguage(lang.code);
    for (const std::string& scene : sceneNames) {
      ASSERT_TRUE(world().loadSceneNow(scene));
      world().forEachObject([&](GameObject& o) {
        Label* label = o.get<Label>();
        if (!label) return;
        std::vector<std::string> texts = {label->text};
        if (auto it = runtimeKeys().find(o.name()); it != runtimeKeys().end())
          for (const std::string& key : it->second) {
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
            bound = img->screenRect();
            break;
          }
        for (const std::string& raw : texts) {
          const std::string text = filled(raw);
          if (text.empty()) continue;
          const TextFit& fit = cache.fit(label->font, label->shownFontSize(), label->fontFloor(), text,
                                         static_cast<int>(box.w), static_cast<int>(box.h));
          const float x = box.x + (box.w - static_cast<float>(fit.width)) / 2;
          const float y = box.y + (box.h - static_cast<float>(fit.height)) / 2;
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
  EXPECT_GT(checked, 1000);
}

TEST_F(LabelLayoutTest, EveryKeyTheGameSetsHasAText) {
  content::registerAll(scenes, templates, gameData(), "MainMenu");
  auto table = provideLocales(world(), store);
  const auto* english = table->texts(language::kEnglish);
  ASSERT_NE(english, nullptr);
  std::set<std::string> used;
  for (const auto& [name, keys] : runtimeKeys()) used.insert(keys.begin(), keys.end());
  std::vector<std::string> sceneNames = {"MainMenu", "Settings",       "Credits",      "Cars",
                                         "Roulette", "RouletteNewCar", "Accessibility"};
  for (std::string_view level : kLevelNames) sceneNames.emplace_back(level);
  for (const std::string& scene : sceneNames) {
    ASSERT_TRUE(world().loadSceneNow(scene));
    world().forEachObject([&](GameObject& o) {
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
  ASSERT_EQ(texts.byLanguage.size(), kLanguages.size());
  for (std::size_t i = 0; i < kLanguages.size(); ++i) {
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
        EXPECT_FALSE(cjk) << kLanguages[i].tag << " \"" << key << "\"";
      }
    }
  }
}

}  // namespace
}  // namespace brak::test
