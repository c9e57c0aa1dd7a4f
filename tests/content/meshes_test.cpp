// The procedural meshes and looks as the game registers them: every car dressed in its own
// colour with turning wheels, every level under its own sky, every mesh a whole set of
// triangles facing outward.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "content/meshes.h"
#include "content/scenes.h"
#include "core/catalogue.h"
#include "core/types.h"
#include "support/game_data.h"

namespace brak::test {
namespace {

using content::meshId;
using content::MeshKind;
using content::RoadTheme;

// The index i ties everything together: the car's settings, its entry in extras and the variant of
// its body mesh must all stand at the same place in the catalogue.
TEST(Meshes, EveryCarTemplateWearsItsOwnBodyColourAndFourWheels) {
  const GameData& data = gameData();
  SceneRegistry scenes;
  TemplateLibrary templates;
  content::registerAll(scenes, templates, data, "MainMenu");
  std::set<std::tuple<std::size_t, int, int, int>> looks;  // vertex count and paint, per car
  for (int i = 0; i < data.catalogue.size(); ++i) {
    const LevelSettings& car = data.catalogue.cars[static_cast<std::size_t>(i)];
    const Template* t = templates.find(car.carTemplate);
    ASSERT_NE(t, nullptr) << car.carTemplate;
    const Visual* body = t->root().getInChildren<Visual>(true);
    ASSERT_NE(body, nullptr) << car.carName << " has no body";
    EXPECT_EQ(body->kind, meshId(MeshKind::Car)) << car.carName;
    EXPECT_EQ(body->variant, i);
    // The colour is packed with red in bits 16 to 23 and blue in the lowest eight, so 0xff8000
    // expects a red of 1.0 and a blue of 0.0.
    const std::uint32_t rgb = data.catalogue.extras[static_cast<std::size_t>(i)].colour;
    EXPECT_NEAR(body->color.r, static_cast<float>((rgb >> 16) & 0xff) / 255.0f, 1e-3f) << car.carName;
    EXPECT_NEAR(body->color.b, static_cast<float>(rgb & 0xff) / 255.0f, 1e-3f) << car.carName;
    int wheels = 0;
    for (const char* name : {"FrontWheelLeft", "FrontWheelRight", "RearWheelLeft", "RearWheelRight"}) {
      const GameObject* w = t->root().child(name);
      // A missing wheel is not reported here; it leaves the count below four, which fails after
      // the loop.
      if (!w) continue;
      const Visual* v = w->get<Visual>();
      ASSERT_NE(v, nullptr) << car.carName << " " << name;
      EXPECT_EQ(v->kind, meshId(MeshKind::Wheel));
      // The wheel object sits at the wheel's centre, so that spinning it turns it in place.
      EXPECT_EQ(v->offset, Vec3{});
      ++wheels;
    }
    EXPECT_EQ(wheels, 4) << car.carName;
    // The body is built at unit size just to count its vertices. Together with the paint in steps
    // of 1/255 that makes the car's look, so two cars may share a colour if their vertex counts
    // differ.
    MeshData m;
    content::buildMesh(meshId(MeshKind::Car), i, Vec3::one(), m);
    looks.insert({m.vertices.size(), static_cast<int>(body->color.r * 255),
                  static_cast<int>(body->color.g * 255), static_cast<int>(body->color.b * 255)});
  }
  // Equal looks fall together in the set, which then holds fewer entries than there are cars.
  EXPECT_EQ(looks.size(), static_cast<std::size_t>(data.catalogue.size())) << "two cars look the same";
}

TEST(Meshes, EveryRoadTemplateShowsItsThemeAndEveryLevelItsOwnSky) {
  const GameData& data = gameData();
  SceneRegistry scenes;
  TemplateLibrary templates;
  content::registerAll(scenes, templates, data, "MainMenu");
  // Roads are reached through the cars that list them, so a road listed by several cars is checked
  // once for each.
  for (const LevelSettings& car : data.catalogue.cars)
    for (const std::string& road : car.roads) {
      const Template* t = templates.find(road);
      ASSERT_NE(t, nullptr) << road;
      const Visual* v = t->root().get<Visual>();
      ASSERT_NE(v, nullptr) << road;
      EXPECT_EQ(v->kind, meshId(MeshKind::Road));
      // The variant of a road's visual is the number of the theme read from the template's name.
      EXPECT_EQ(v->variant, static_cast<int>(content::roadThemeOf(road))) << road;
    }
  // The ending after the theme's name does not change the theme, and a name with no known theme
  // falls back to City.
  EXPECT_EQ(content::roadThemeOf("road/winter-b"), RoadTheme::Winter);
  EXPECT_EQ(content::roadThemeOf("road/nowhere-a"), RoadTheme::City);

  std::set<std::tuple<int, int, int>> skies;
  for (int i = 0; i < kLevelCount; ++i) {
    const SceneLook l = content::lookForScene(levelName(static_cast<Levels>(i)));
    // Only the top colour of the sky is compared, cut down to whole steps of 1/255, so two skies
    // closer than that can count as the same.
    skies.insert({static_cast<int>(l.skyTop.r * 255), static_cast<int>(l.skyTop.g * 255),
                  static_cast<int>(l.skyTop.b * 255)});
    EXPECT_LT(l.fogStart, l.fogEnd);
  }
  EXPECT_EQ(skies.size(), static_cast<std::size_t>(kLevelCount)) << "two levels share a sky";
}

TEST(Meshes, TrianglesAreWholeAndFaceOutward) {
  // Wound counter-clockwise about their normals, which the renderer's back-face culling needs.
  for (int k = 1; k < static_cast<int>(MeshKind::Count); ++k)
    for (int variant : {0, 5, 30}) {
      // A fresh mesh for each build keeps the triangles of one kind out of the checks on the next.
      MeshData m;
      content::buildMesh(meshId(static_cast<MeshKind>(k)), variant, {30, 3, 230}, m);
      ASSERT_EQ(m.indices.size() % 3, 0u) << "kind " << k;
      // Without this an empty mesh would pass, since the loop below would have nothing to look at.
      ASSERT_FALSE(m.indices.empty()) << "kind " << k;
      int wrong = 0;
      for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        // The largest of the three indices is checked before any of them is used, and a failed
        // ASSERT leaves the test, so the reads below stay within the vertices.
        ASSERT_LT(std::max({m.indices[i], m.indices[i + 1], m.indices[i + 2]}), m.vertices.size());
        const MeshVertex& va = m.vertices[m.indices[i]];
        const Vec3 a = va.position, b = m.vertices[m.indices[i + 1]].position,
                   c = m.vertices[m.indices[i + 2]].position;
        // This points to the side from which a, b and c run counter-clockwise: (0,0,0), (1,0,0),
        // (0,1,0) give (0,0,1). Its length is twice the triangle's area, so near zero it has no
        // useful direction.
        const Vec3 n = cross(b - a, c - a);
        if (n.length() < 1e-9f) continue;  // degenerate slivers do no harm
        // The first vertex's normal stands for the triangle, and one at a right angle to the face
        // counts as wrong too. Counting gives one failure per mesh instead of one per triangle.
        if (dot(n, va.normal) <= 0) ++wrong;
        EXPECT_NEAR(va.normal.length(), 1.0f, 1e-3f);
      }
      EXPECT_EQ(wrong, 0) << "kind " << k << " variant " << variant;
    }
}

}  // namespace
}  // namespace brak::test
