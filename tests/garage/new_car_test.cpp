// The new-car reveal: the hidden copies, the growing won car, its name, rarity and levels, the
// badge, play and back.
#include <gtest/gtest.h>

#include <cmath>

#include "content/ui.h"
#include "core/accessibility.h"
#include "garage/garage_fixture.h"
#include "garage/new_car_menu_controller.h"
#include "platform/store.h"
#include "support/locales.h"

namespace brak::test {
namespace {

// Adds access to the reveal's controller. The tests below store the rolled car, open
// RouletteNewCar and then check the controller, the labels and the store.
class NewCarTest : public GarageTest {
 protected:
  // Looks the controller up through its static instance on each call, so call it after
  // open("RouletteNewCar") and again after a reopening, when the earlier reference no longer
  // belongs to the current scene.
  NewCarMenuController& reveal() {
    NewCarMenuController* n = NewCarMenuController::instance.get();
    EXPECT_NE(n, nullptr);
    return *n;
  }
};

TEST_F(NewCarTest, OnlyTheWonCarShowsAndItGrowsFromHalfSize) {
  store.setInt(keys::kRollCar, 22);
  store.setInt(keys::kNew, 1);
  open("RouletteNewCar");
  NewCarMenuController& n = reveal();
  // The loop and car 22 below index n.cars by catalogue number, so a list of another length has to
  // end the test here.
  ASSERT_EQ(static_cast<int>(n.cars.size()), cat().size());
  for (int i = 0; i < cat().size(); ++i)
    EXPECT_EQ(n.cars[static_cast<std::size_t>(i)]->activeSelf(), i == 22) << i;
  GameObject& car = *n.cars[22];
  EXPECT_FLOAT_EQ(car.transform().localScale().x, 0.5f);
  // The smokes are hidden on the stage, the wheels are not.
  EXPECT_EQ(car.childAt(1).name(), "SmokeLeft");
  EXPECT_EQ(car.childAt(2).name(), "SmokeRight");
  EXPECT_FALSE(car.childAt(1).activeSelf());
  EXPECT_FALSE(car.childAt(2).activeSelf());
  EXPECT_TRUE(car.child("FrontWheelLeft")->activeSelf());
  // The test never calls own(22), so the car is expected to be owned by the time the reveal is
  // open, before play is pressed.
  EXPECT_TRUE(owned(22));
  EXPECT_EQ(widget<Label>("carNameText").text, cat().displayNames[22]);
  // Begins at the starting scale, so the very first frame must already make the car larger.
  float last = 0.5f;
  // With 1/60 s frames the gap to full size shrinks by the factor 59/60 each time: after 120
  // frames about 0.133 of the first 0.5 is left, so the scale is near 0.933 and still short of 1.
  for (int i = 0; i < 120; ++i) {
    frames(1);
    const float s = car.transform().localScale().x;
    EXPECT_GT(s, last);
    last = s;
  }
  // Each frame covers a frame time's share of the rest of the way.
  EXPECT_NEAR(last, 1 - 0.5 * std::pow(1 - 1.0 / 60, 120), 1e-3);
}

// The reveal names the car as the carousel does, its rarity in the carousel's colour (the
// colour-blind-safe one with that palette) and the levels it drives.
TEST_F(NewCarTest, TheRevealNamesTheRarityInItsColourAndTheLevels) {
  auto texts = provideLocales(world(), store);
  struct Case {
    int car;
    int palette;
    const char* name;
    const char* rarity;
    Color colour;
    const char* levels;
  };
  // Car 3 comes up under both palettes with the same texts, so between those two rows just the
  // colour may differ. Car 27 covers an epic car under palette 1.
  const Case cases[] = {
      {3, 0, "Pangolin", "Common", content::ui::kCommonColour, "Drives: Desert"},
      {17, 0, "Ghoul Hound", "Rare", content::ui::kRareColour, "Drives: Zombieland, War desert, Desert"},
      {22, 0, "Basilisk", "Epic", content::ui::kEpicColour, "Drives: Sky rocks, Touge, Rally"},
      {3, 1, "Pangolin", "Common", safe_colour::kGrey, "Drives: Desert"},
      {27, 1, "Obsidian", "Epic", safe_colour::kReddishPurple, "Drives: Formula, City, Bridge"},
  };
  for (const Case& c : cases) {
    store.setInt(keys::kColourBlindPalette, c.palette);
    store.setInt(keys::kRollCar, c.car);
    open("RouletteNewCar");
    EXPECT_EQ(widget<Label>("carNameText").text, c.name);
    EXPECT_EQ(widget<Label>("carRarityText").text, c.rarity) << c.car;
    const Color shown = widget<Label>("carRarityText").color;
    // Compares red, green and blue and leaves alpha out, so a label that is partly faded still
    // passes.
    EXPECT_TRUE(shown.r == c.colour.r && shown.g == c.colour.g && shown.b == c.colour.b)
        << c.car << " palette " << c.palette;
    EXPECT_EQ(widget<Label>("carLevelsText").text, c.levels);
  }
  // Every language names each level as its other screens do, in the list its file gives.
  store.setInt(keys::kRollCar, 14);  // four levels
  // The language is applied before the scene is opened again, so the labels are built from that
  // language's texts.
  for (const Language& lang : kLanguages) {
    texts->ApplyLanguage(lang.code);
    open("RouletteNewCar");
    const std::string levels = widget<Label>("carLevelsText").text;
    // A placeholder still in the text would mean that the level list was never put into the
    // sentence.
    EXPECT_EQ(levels.find("{levels}"), std::string::npos) << lang.tag;
    // The search moves past each name it finds, so the names must come in the order of the car's
    // level list. A missing name leaves the position alone, and the names after it are still
    // checked.
    std::size_t from = 0;
    for (Levels l : cat().cars[14].level) {
      const std::string* name = texts->find(levelTitleKey(l));
      ASSERT_NE(name, nullptr);
      const std::size_t at = levels.find(*name, from);
      EXPECT_NE(at, std::string::npos) << lang.tag << ": " << levels << " lacks " << *name;
      if (at != std::string::npos) from = at + name->size();
    }
    EXPECT_EQ(widget<Label>("carRarityText").text, *texts->find("rare")) << lang.tag;
  }
}

TEST_F(NewCarTest, TheBadgeShowsOnlyForANewCar) {
  // The rolled car is the same in both rounds, so the badge can depend on nothing but the kNew
  // flag.
  for (int isNew : {0, 1}) {
    store.setInt(keys::kRollCar, 5);
    store.setInt(keys::kNew, isNew);
    open("RouletteNewCar");
    EXPECT_EQ(shown("newImage"), isNew == 1);
  }
}

TEST_F(NewCarTest, PlayMakesTheWonCarCurrentAndEndsTheFirstTimeAndTheLoan) {
  own(3);
  store.setInt(keys::kCurrentCar, 3);
  store.setInt(keys::kRollCar, 12);
  store.setInt(keys::kGameStartedFirstTime, 1);
  store.setInt(keys::kTemporaryGift, 1);
  store.setInt(keys::kRaceCount, 9);
  open("RouletteNewCar");
  // No frame runs between the click and the checks below, so the click itself must lock the button
  // and write the store. The scene change needs the two frames that follow.
  widget<Button>("playButton").click();
  EXPECT_FALSE(widget<Button>("playButton").interactable);
  EXPECT_EQ(store.getInt(keys::kCurrentCar), 12);
  EXPECT_EQ(store.getInt(keys::kGameStartedFirstTime), 0);
  EXPECT_EQ(store.getInt(keys::kTemporaryGift), 0);
  EXPECT_EQ(store.getInt(keys::kTemporaryGiftRaceCount), 15);
  EXPECT_EQ(store.getInt(keys::carHasQuest(12)), 1);
  frames(2);
  EXPECT_EQ(world().sceneName(), levelName(cat().cars[12].level.front()));
}

TEST_F(NewCarTest, TheBackKeyReturnsToTheRoulette) {
  store.setInt(keys::kRollCar, 2);
  open("RouletteNewCar");
  // The key is just queued here; the frames after it deliver the press and let the Roulette scene
  // load.
  world().input().queueKey(Key::Escape, true);
  frames(2);
  EXPECT_EQ(world().sceneName(), "Roulette");
}

TEST_F(NewCarTest, ABadRollCarShowsTheStartingCar) {
  // 999 lies outside the catalogue. It must fall back to car 0 and not be used as an index into
  // the cars.
  store.setInt(keys::kRollCar, 999);
  open("RouletteNewCar");
  EXPECT_EQ(reveal().rollCar, 0);
  EXPECT_TRUE(reveal().cars[0]->activeSelf());
}

}  // namespace
}  // namespace brak::test
