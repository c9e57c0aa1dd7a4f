// The finish and pause panels of a level fit the screen in landscape and in a portrait window
// (560x1000): every widget of theirs, with every prize in every slot, lies inside the screen; and
// the run's top row and the finish panel's score keep clear of each other, and so do the main
// menu's buttons; the other pages stay on the screen with their top rows apart.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "content/scenes.h"
#include "core/catalogue.h"
#include "engine/world_fixture.h"
#include "platform/widgets.h"
#include "run/game_manager.h"
#include "support/game_data.h"
#include "support/layout.h"

namespace brak::test {
namespace {

class PanelLayoutTest : public WorldTest, public ::testing::WithParamInterface<Vec2> {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    saved_ = Canvas::screenSize();
    Canvas::screenSize() = GetParam();
    content::registerAll(scenes, templates, gameData(), "MainMenu");
  }
  void TearDown() override { Canvas::screenSize() = saved_; }

  // Shows `root` and everything under it; returns the widgets that leave the screen.
  std::vector<std::string> outside(GameObject& root) {
    std::vector<GameObject*> all;
    world().forEachObject([&](GameObject& o) {
      for (GameObject* p = &o; p; p = p->parent())
        if (p == &root) {
          all.push_back(&o);
          break;
        }
    });
    for (GameObject* o : all) o->setActive(true);
    std::vector<std::string> out;
    const Vec2 screen = Canvas::screenSize();
    for (GameObject* o : all) {
      const Widget* wgt = o->get<Widget>();
      if (!wgt) continue;
      const Rect r = wgt->screenRect();
      if (r.x < -1 || r.y < -1 || r.x + r.w > screen.x + 1 || r.y + r.h > screen.y + 1)
        out.push_back(o->name() + " at " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                      std::to_string(r.w) + "x" + std::to_string(r.h));
    }
    return out;
  }

  Rect rectOf(const char* name) {
    const Widget* w = widgetNamed(world(), name);
    EXPECT_NE(w, nullptr) << name;
    return w ? w->screenRect() : Rect{};
  }

  Vec2 saved_;
};

TEST_P(PanelLayoutTest, FinishAndPausePanelsStayOnScreen) {
  ASSERT_TRUE(world().loadSceneNow("City"));
  GameManager& gm = *GameManager::instance;
  ASSERT_EQ(gm.finishPanelsPosition.size(), 3u);
  const std::vector<Image*> prizes = {gm.questFinishPanel, gm.adsPanel, gm.freeGiftPanel, gm.winNewCarPanel,
                                      gm.RateUsPanel};
  for (const Vec2 slot : gm.finishPanelsPosition) {
    for (Image* prize : prizes) prize->anchoredPosition = slot;
    EXPECT_EQ(outside(gm.finishPanel->gameObject()), std::vector<std::string>{})
        << "slot " << slot.x << "," << slot.y;
  }
  // The three slots do not overlap.
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = i + 1; j < 3; ++j) {
      gm.adsPanel->anchoredPosition = gm.finishPanelsPosition[i];
      const Rect a = gm.adsPanel->screenRect();
      gm.adsPanel->anchoredPosition = gm.finishPanelsPosition[j];
      const Rect b = gm.adsPanel->screenRect();
      const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  // Nor do they cover the score block or the buttons.
  for (const Vec2 slot : gm.finishPanelsPosition) {
    gm.adsPanel->anchoredPosition = slot;
    for (const char* name : {"finishScoreText", "newHighscoreText", "BestTitle", "bestScoreText",
                             "RestartLevel", "BackToMenu", "CarsLevel", "randomButton"}) {
      EXPECT_FALSE(overlaps(gm.adsPanel->screenRect(), rectOf(name))) << name << " at slot " << slot.y;
    }
  }
  EXPECT_EQ(outside(gm.pausePanel->gameObject()), std::vector<std::string>{});
}

// The run's top row (the pause button, the score, the coin balance, and the collect multiplier or
// Rally's coins for score where the level has them) keeps its widgets apart, and the finish
// panel's score block stays clear of the coin balance, which shows through the panel.
TEST_P(PanelLayoutTest, TheRunsTopRowAndTheFinishScoreKeepClearOfEachOther) {
  for (const auto& [level, widgets] :
       {std::pair{"City", 3u}, std::pair{"Zombieland", 5u}, std::pair{"Rally", 5u}}) {
    ASSERT_TRUE(world().loadSceneNow(level)) << level;
    std::vector<const char*> row;
    for (const char* name : {"pauseButton", "scoreText", "coinTextBox", "multiplierIcon",
                             "collectMultiplierText", "rallyScoreforCoinsImage", "collectScoreForCoinsText"})
      if (widgetNamed(world(), name)) row.push_back(name);
    EXPECT_EQ(row.size(), widgets) << level;
    for (std::size_t i = 0; i < row.size(); ++i)
      for (std::size_t j = i + 1; j < row.size(); ++j)
        EXPECT_FALSE(overlaps(rectOf(row[i]), rectOf(row[j])))
            << level << ": " << row[i] << " and " << row[j];
    for (const char* name :
         {"FinishTitle", "finishScoreText", "newHighscoreText", "slowRunText", "BestTitle", "bestScoreText"})
      EXPECT_FALSE(overlaps(rectOf("coinTextBox"), rectOf(name))) << level << ": " << name;
  }
}

// The main menu's boxes and buttons stay on the screen and apart from one another, the title
// clear of the coin balance, and its dialogs on the screen; on a portrait screen the bottom three
// buttons no longer cover one another.
TEST_P(PanelLayoutTest, TheMainMenusButtonsStayOnScreenAndApart) {
  ASSERT_TRUE(world().loadSceneNow("MainMenu"));
  const std::vector<const char*> boxes = {
      "coinTextBox",    "BestBox",        "startGame",      "carsButton",  "carsRoulette", "settingsButton",
      "GPSLeaderboard", "facebookButton", "checkGPSButton", "HardnessBox", "quitButton"};
  const Vec2 screen = Canvas::screenSize();
  for (const char* name : boxes) {
    const Rect r = rectOf(name);
    EXPECT_TRUE(inside(r, screen)) << name;
  }
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(overlaps(rectOf(boxes[i]), rectOf(boxes[j]))) << boxes[i] << " and " << boxes[j];
  EXPECT_FALSE(overlaps(rectOf("Title"), rectOf("coinTextBox")));
  // Its dialogs fit too, shrunk where the screen is narrower than they are.
  for (const char* name : {"quitPanelBox", "errorPanelBox", "leaderboardPanelBox"}) {
    const Rect r = rectOf(name);
    EXPECT_TRUE(inside(r, screen)) << name;
  }
}

// The settings, credits, controls and accessibility pages keep everything shown on the screen;
// every page's top row (its back button, title and coin balance) and the roulette's column,
// chance board and spin button stay on the screen and apart.
TEST_P(PanelLayoutTest, ThePagesStayOnScreenWithTheirTopRowsApart) {
  const Vec2 screen = Canvas::screenSize();
  // Each group's widgets keep apart (a title's box is taller than its text, so it is kept apart
  // from the top row only).
  struct Page {
    const char* scene;
    bool allShownInside;  // the garage's car strip runs past the screen's sides by design
    std::vector<std::vector<const char*>> groups;
  };
  const Page pages[] = {
      {"Settings",
       true,
       {{"BackToMenu", "Title", "coinTextBox"},
        {"Mute",
         "Accessibility",
         "musicSlider",
         "musicVolumeText",
         "effectsSlider",
         "effectsVolumeText",
         "PreviousLanguage",
         "LanguageBox",
         "NextLanguage",
         "Apply",
         "SetQualitySettings0",
         "SetQualitySettings1",
         "SetQualitySettings2",
         "ShowFps",
         "Controls",
         "Fullscreen",
         "ResetProgress",
         "Credits",
         "LikeUs",
         "BackToMenu"},
        {"SoundTitle", "MusicVolumeTitle", "EffectsVolumeTitle", "FpsTitle", "FullscreenTitle", "Mute",
         "musicSlider", "effectsSlider", "ShowFps", "Fullscreen"}}},
      {"Credits",
       true,
       {{"BackToMenu", "Title", "coinTextBox"}, {"MadeWith", "Soundtrack", "SpecialThanks"}}},
      {"Controls",
       true,
       {{"BackToMenu", "Title", "coinTextBox"},
        {"BindSteerLeft", "BindSteerRight", "BindBack", "BindPause", "BindAutopilot", "BindFullscreen",
         "ResetToDefaults", "BackToMenu"}}},
      {"Accessibility",
       true,
       {{"BackToMenu", "Title", "coinTextBox"},
        {"ColourBlindPalette", "ReducedMotion", "LargeText", "SlowGameSpeed", "SteeringAssist", "BackToMenu",
         "AccessibilityNote"}}},
      {"Cars", false, {{"BackButton", "Title", "coinTextBox"}}},
      {"Roulette", false, {{"BackButton", "Title", "coinTextBox"}, {"Column", "ChanceBoard", "spinButton"}}},
      {"RouletteNewCar",
       false,
       {{"BackToRoulette", "NewCarTitle", "coinTextBox"}, {"newImage", "playButton"}}},
  };
  for (const Page& page : pages) {
    ASSERT_TRUE(world().loadSceneNow(page.scene)) << page.scene;
    if (page.allShownInside)
      world().forEachObject([&](GameObject& o) {
        const Widget* wgt = o.get<Widget>();
        if (!wgt || !o.activeInHierarchy()) return;
        const Rect r = wgt->screenRect();
        EXPECT_TRUE(inside(r, screen))
            << page.scene << ": " << o.name() << " at " << r.x << "," << r.y << " " << r.w << "x" << r.h;
      });
    for (const auto& group : page.groups)
      for (std::size_t i = 0; i < group.size(); ++i) {
        EXPECT_TRUE(inside(rectOf(group[i]), screen)) << page.scene << ": " << group[i];
        for (std::size_t j = i + 1; j < group.size(); ++j)
          EXPECT_FALSE(overlaps(rectOf(group[i]), rectOf(group[j])))
              << page.scene << ": " << group[i] << " and " << group[j];
      }
  }
}

// The pages' controls keep nine tenths of their laid-out height on every screen, portrait ones
// included, so that they stay as easy to read and press as on a wide one: a page shrunk whole to
// a portrait screen's width halves them.
TEST_P(PanelLayoutTest, ThePagesControlsKeepTheirSizeOnEveryScreen) {
  struct Control {
    const char* scene;
    const char* name;
    float height;  // laid out, virtual pixels
  };
  for (const Control& c : {Control{"Settings", "Mute", 58}, Control{"Settings", "SetQualitySettings1", 58},
                           Control{"Settings", "musicSlider", 58}, Control{"Settings", "ResetProgress", 58},
                           Control{"Controls", "BindPause", 54}, Control{"Accessibility", "LargeText", 70},
                           Control{"Credits", "MadeWith", 420}}) {
    ASSERT_TRUE(world().loadSceneNow(c.scene)) << c.scene;
    EXPECT_GE(rectOf(c.name).h, c.height * 0.9f) << c.scene << ": " << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, PanelLayoutTest,
                         ::testing::Values(Vec2{1280, 720}, Vec2{560, 1000}, Vec2{720, 1286},
                                           Vec2{1920, 1080}, Vec2{1000, 1000}));

}  // namespace
}  // namespace brak::test
