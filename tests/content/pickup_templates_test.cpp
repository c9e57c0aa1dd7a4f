// The pickups as content makes them from their rows: every row's mesh, effect and clip name
// something content has, and every pickup template of the catalogue carries its row's tag,
// volume and mesh, and turns to the colour-blind-safe palette with the others.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/meshes.h"
#include "content/scenes.h"
#include "content/sounds.h"
#include "core/pickups.h"
#include "platform/physics.h"
#include "support/game_data.h"
#include "ui/decor_behaviours.h"

namespace brak::test {
namespace {

using content::meshId;
using content::MeshKind;
using content::meshNamed;

// Both lookups signal a miss in their own way: meshNamed answers MeshKind::Count and the sounds
// answer nullptr. An effect may be empty, which means the row has none; a mesh may not.
TEST(PickupTemplates, EveryRowNamesAMeshAnEffectAndAClipThatContentHas) {
  for (const PickupInfo& p : pickups()) {
    const MeshKind mesh = meshNamed(p.mesh);
    EXPECT_NE(mesh, MeshKind::Count) << p.tag << ": no mesh named " << p.mesh;
    EXPECT_NE(mesh, MeshKind::None) << p.tag;
    if (!p.effect.empty()) {
      EXPECT_NE(meshNamed(p.effect), MeshKind::Count) << p.tag << ": " << p.effect;
    }
    EXPECT_NE(content::sounds().named(p.sound), nullptr) << p.tag << ": no clip named " << p.sound;
  }
  // These two lookups must miss. If either one answered something for any name at all, the loop
  // above would pass for a misspelt row too.
  EXPECT_EQ(content::sounds().named("noSuchSound"), nullptr);
  EXPECT_EQ(meshNamed("NoSuchMesh"), MeshKind::Count);
}

TEST(PickupTemplates, EachTemplateCarriesItsRowsTagVolumeAndMesh) {
  const GameData& data = gameData();
  SceneRegistry scenes;
  TemplateLibrary templates;
  content::registerAll(scenes, templates, data, "MainMenu");
  for (const PickupInfo& p : pickups()) {
    std::set<std::string> names;
    // levelTemplate is a pointer to a LevelSettings member, so such a pickup takes its template
    // from each car. The set folds cars that share a template into one check, and empty names are
    // skipped.
    if (p.levelTemplate) {
      for (const LevelSettings& car : data.catalogue.cars)
        if (!(car.*p.levelTemplate).empty()) names.insert(car.*p.levelTemplate);
    } else {
      names.insert(std::string(p.templateName));
    }
    EXPECT_FALSE(names.empty()) << p.tag << ": no car has one";
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      const Template* t = templates.find(name);
      // ASSERT leaves the test at once, so the null pointer is not dereferenced on the next line;
      // the box, visual and style below are guarded the same way.
      ASSERT_NE(t, nullptr);
      const GameObject& root = t->root();
      EXPECT_EQ(root.tag(), p.tag);
      const BoxVolume* box = root.get<BoxVolume>();
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(box->isTrigger);
      EXPECT_EQ(box->size, (Vec3{p.volume, p.volume, p.volume}));
      const Visual* v = root.get<Visual>();
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->kind, meshId(meshNamed(p.mesh)));
      const SafePaletteStyle* safe = root.get<SafePaletteStyle>();
      ASSERT_NE(safe, nullptr);
      EXPECT_EQ(safe->variant, content::kSafePaletteVariant);
    }
  }
}

}  // namespace
}  // namespace brak::test
