// What each accessibility option changes in the scenes and templates the game builds, with the
// option off and on: the palette's pickups, wall-tap arrows and rarities, reduced motion's arrows,
// flashing buttons and confetti, and the larger text of every label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/meshes.h"
#include "content/scenes.h"
#include "content/ui.h"
#include "core/accessibility.h"
#include "core/catalogue.h"
#include "engine/world_fixture.h"
#include "platform/render.h"
#include "platform/widgets.h"
#include "track/roads.h"
#include "ui/button_flick.h"

namespace brak::test {
namespace {

using content::meshId;
using content::MeshKind;

// Runs each check twice, once with its accessibility option off and once on, and picks the
// expected values by that parameter. Where a test depends on an option, it stores the setting
// first and then loads the scene whose objects it inspects, because the load has to find the
// setting in place. Objects come either from a whole registered scene or from a single template
// copied into a nearly empty one. The game data is loaded once and shared by all the tests.
const GameData& lookGameData() {
  static const auto loaded = loadGameData(BRAKKALOR_DATA);
  EXPECT_TRUE(loaded) << loaded.error;
  return *loaded.value;
}

class AccessibilityLookTest : public WorldTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    content::registerAll(scenes, templates, lookGameData(), "MainMenu");
    // An empty scene, so that a copied template can be examined without a level around it.
    scenes.add("Blank", [](World&) {});
  }
  // The text scale is one for every label of the process: the next test starts from 1.
  void TearDown() override { Label::textScale() = 1; }
  bool on() const { return GetParam(); }
  // Off is stored as an explicit 0 instead of a missing key.
  void turn(AccessOption o) { store.setInt(accessKey(o), on() ? 1 : 0); }
  GameObject& copyOf(const std::string& name) {
    const Template* t = templates.find(name);
    EXPECT_NE(t, nullptr) << name;
    return world().instantiate(*t, {}, Quat::identity());
  }
  // Returns every match, so that a test can assert the count before it indexes, and a duplicate
  // shows up as a failure.
  std::vector<GameObject*> named(const std::string& name) {
    std::vector<GameObject*> out;
    world().forEachObject([&](GameObject& o) {
      if (o.name() == name) out.push_back(&o);
    });
    return out;
  }
};

TEST_P(AccessibilityLookTest, ThePaletteRestylesEveryPickup) {
  turn(AccessOption::ColourBlindPalette);
  ASSERT_TRUE(world().loadSceneNow("Blank"));
  const LevelSettings& car = lookGameData().catalogue.cars.front();
  int checked = 0;
  for (const std::string& name :
       {std::string("pickup/coin"), car.turn360, car.shield, car.hideObstaclesPowerUp}) {
    // A car may leave a pickup name empty; such an entry has no template to copy.
    if (name.empty()) continue;
    GameObject& o = copyOf(name);
    ASSERT_NE(o.get<Visual>(), nullptr) << name;
    EXPECT_EQ(o.get<Visual>()->variant, on() ? content::kSafePaletteVariant : 0) << name;
    ++checked;
  }
  // Keeps the loop from passing on skipped names alone: the coin and at least one of the car's own
  // pickups must have been looked at.
  EXPECT_GE(checked, 2);
}

TEST_P(AccessibilityLookTest, TheSafePickupsDrawInOtherColoursWithTheSameShape) {
  // The meshes are built directly, with both variants side by side, so the stored option plays no
  // part and both runs check the same thing.
  for (MeshKind kind :
       {MeshKind::Coin, MeshKind::Turn360, MeshKind::Shield, MeshKind::Hide, MeshKind::Magnet}) {
    MeshData usual, safe;
    content::buildMesh(meshId(kind), 0, Vec3::one(), usual);
    content::buildMesh(meshId(kind), content::kSafePaletteVariant, Vec3::one(), safe);
    // Must stop the test on a mismatch, since the loop below indexes both meshes by the size of
    // the first.
    ASSERT_EQ(usual.vertices.size(), safe.vertices.size());
    int recoloured = 0;
    for (std::size_t i = 0; i < usual.vertices.size(); ++i) {
      EXPECT_EQ(usual.vertices[i].position, safe.vertices[i].position);
      if (!(usual.vertices[i].color == safe.vertices[i].color)) ++recoloured;
    }
    // One differing vertex is enough: parts of a pickup may keep their colour.
    EXPECT_GT(recoloured, 0) << static_cast<int>(kind);
  }
}

TEST_P(AccessibilityLookTest, WallTapArrowsTakeTheSafeCoatAndStopFlashingWithReducedMotion) {
  struct Case {
    AccessOption option;
    Color first;   // the first coat once made
    bool flashes;  // whether the coats swap while shown
  };
  // Each option changes one thing only: the palette turns the first coat white but leaves the
  // flashing, while reduced motion keeps the yellow coat and stops the swaps.
  const Case cases[] = {
      {AccessOption::ColourBlindPalette, on() ? Color::white() : Color{1, 0.85f, 0.1f, 1}, true},
      {AccessOption::ReducedMotion, Color{1, 0.85f, 0.1f, 1}, !on()},
  };
  const std::string road = lookGameData().catalogue.cars.front().roads.front();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(accessKey(c.option)));
    // The store outlives the scene load, so without this the palette set by the first case would
    // still colour the arrows of the second.
    for (AccessOption o : kAccessOptions) store.deleteKey(accessKey(o));
    turn(c.option);
    ASSERT_TRUE(world().loadSceneNow("Blank"));
    GameObject& segment = copyOf(road);
    GameObject* arrows = segment.child(kArrowsLeftName);
    ASSERT_NE(arrows, nullptr);
    arrows->setActive(true);
    Visual& v = *arrows->childAt(0).get<Visual>();
    EXPECT_EQ(v.materials.front().color, c.first);
    // Two thirds of a second: the coats swap every 0.3 s.
    int swaps = 0;
    for (int i = 0; i < 40; ++i) {
      const Color before = v.materials.front().color;
      frames(1);
      // Compared frame by frame, because the coats swap at about 0.3 s and 0.6 s: after two swaps
      // the first one is back, and a look at the start and end alone would miss both.
      swaps += v.materials.front().color == before ? 0 : 1;
    }
    EXPECT_EQ(swaps > 0, c.flashes) << swaps;
  }
}

TEST_P(AccessibilityLookTest, FlashingButtonsHoldStillWithReducedMotion) {
  turn(AccessOption::ReducedMotion);
  scenes.add("Flick", [](World& w) {
    GameObject& o = w.create("prize");
    o.add<Image>();
    o.add<ButtonFlick>().buttonColors = {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}};
  });
  ASSERT_TRUE(world().loadSceneNow("Flick"));
  Image& image = *world().find("prize")->get<Image>();
  std::vector<Color> seen;
  // Four samples half a second apart give three comparisons; with reduced motion all of them must
  // be equal.
  for (int i = 0; i < 4; ++i) {
    frames(30);
    seen.push_back(image.color);
  }
  int changes = 0;
  for (std::size_t i = 1; i < seen.size(); ++i) changes += seen[i] == seen[i - 1] ? 0 : 1;
  if (on())
    EXPECT_EQ(changes, 0);
  else
    EXPECT_GT(changes, 0);
}

TEST_P(AccessibilityLookTest, LevelsSoftenTheConfettiAndRecolourTheWallTapTimer) {
  // Both options fit in one load because they are checked on different objects: the confetti and
  // the timer.
  turn(AccessOption::ReducedMotion);
  turn(AccessOption::ColourBlindPalette);
  ASSERT_TRUE(world().loadSceneNow("City"));
  const auto confetti = named("highScoreConfetti");
  ASSERT_EQ(confetti.size(), 1u);
  EXPECT_EQ(confetti[0]->get<Visual>()->variant, on() ? content::kSoftConfettiVariant : 0);
  const auto timer = named("wallTapTimer");
  ASSERT_EQ(timer.size(), 1u);
  EXPECT_EQ(timer[0]->get<Image>()->color == safe_colour::kOrange, on());
  // Fewer, paler pieces.
  MeshData bright, soft;
  content::buildMesh(meshId(MeshKind::Confetti), 0, {12, 8, 2}, bright);
  content::buildMesh(meshId(MeshKind::Confetti), content::kSoftConfettiVariant, {12, 8, 2}, soft);
  // Both meshes have the same scale, so the soft one must have fewer than half the vertices: with
  // 1000 in the bright one, at most 499.
  EXPECT_LT(soft.vertices.size() * 2, bright.vertices.size());
}

TEST_P(AccessibilityLookTest, RaritiesShowByColourAndByMarks) {
  turn(AccessOption::ColourBlindPalette);
  ASSERT_TRUE(world().loadSceneNow("Cars"));
  const Color rare = content::ui::rarityColour(world(), 1);
  // Together with the next line this requires exactly one of the two blues or rare colours to
  // match in each run.
  EXPECT_EQ(rare == safe_colour::kBlue, on());
  EXPECT_EQ(rare == content::ui::kRareColour, !on());
  // One to three stars on every car's panel, and a mark on each power-up's.
  const int entries = lookGameData().catalogue.size() + 2;
  const auto marks = named("RarityMark");
  if (on())
    EXPECT_GE(static_cast<int>(marks.size()), entries);
  else
    EXPECT_TRUE(marks.empty());
  // Compares all six pairs of the four rarities, so that no two share a colour in either palette.
  for (int g = 0; g < 4; ++g)
    for (int h = g + 1; h < 4; ++h)
      EXPECT_FALSE(content::ui::rarityColour(world(), g) == content::ui::rarityColour(world(), h));
}

TEST_P(AccessibilityLookTest, LargerTextScalesEveryLabelAndKeepsItsFloorAndBox) {
  turn(AccessOption::LargeText);
  ASSERT_TRUE(world().loadSceneNow("Settings"));
  struct Case {
    const char* name;
    int size;  // as built without the option
  };
  for (const Case& c : {Case{"Title", 56}, Case{"SoundTitle", 34}, Case{"AccessibilityLabel", 30}}) {
    const auto found = named(c.name);
    ASSERT_EQ(found.size(), 1u) << c.name;
    const Label& l = *found[0]->get<Label>();
    // The built size stays as it was; only the shown size carries the scale, so 56 is still 56
    // here and is shown as 70 with the option on.
    EXPECT_EQ(l.fontSize, c.size) << c.name;
    EXPECT_EQ(l.shownFontSize(), on() ? static_cast<int>(std::lround(c.size * kLargeTextScale)) : c.size)
        << c.name;
    // Half the built size but at least 12, taken before scaling: 56 gives 28 and 30 gives 15, with
    // the option off or on.
    EXPECT_EQ(l.fontFloor(), std::max(12, c.size / 2)) << c.name;
    // The box height does not grow with the option: 56 gives 89.6, while the accessibility label
    // has a fixed 46.
    EXPECT_FLOAT_EQ(l.sizeDelta.y, c.name == std::string("AccessibilityLabel") ? 58 - 12 : c.size * 1.6f);
  }
}

// Labels that no scene builds (kept across loads, or made from a template mid-scene, as the fade
// panels' car names are) are drawn larger too.
TEST_P(AccessibilityLookTest, LargerTextReachesLabelsKeptAcrossScenesAndMadeFromTemplates) {
  // This first load comes before the option is stored, so the kept label is made at the usual
  // scale.
  ASSERT_TRUE(world().loadSceneNow("Settings"));
  GameObject& kept = world().create("KeptMark");
  world().keepAcrossLoads(kept);
  Label& mark = kept.add<Label>();
  mark.fontSize = 40;
  turn(AccessOption::LargeText);
  ASSERT_TRUE(world().loadSceneNow("Settings"));
  // The second load did not rebuild this label, so its larger size has to come from the shared
  // scale and not from the way it was built.
  EXPECT_EQ(mark.shownFontSize(), on() ? 50 : 40);
  const std::string& panel = lookGameData().catalogue.cars.front().fadePanel;
  ASSERT_FALSE(panel.empty());
  copyOf(panel);
  const auto names = named("carName");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0]->get<Label>()->shownFontSize(), on() ? 80 : 64);
}

// Bool() supplies false and then true, which end the test names as Off and On.
INSTANTIATE_TEST_SUITE_P(OffAndOn, AccessibilityLookTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
}  // namespace brak::test
