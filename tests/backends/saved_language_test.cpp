// The language the player chose is in the save file and is the language of the next launch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "backends/desktop/sqlite_store.h"
#include "engine/world_fixture.h"
#include "platform/widgets.h"
#include "support/locales.h"

namespace brak::test {
namespace {

class SavedLanguageTest : public WorldTest {};

TEST_F(SavedLanguageTest, TheChosenLanguageSurvivesARestart) {
  namespace fs = std::filesystem;
  std::string dir = (fs::temp_directory_path() / "brak_language_XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string file = (fs::path(dir) / "saved_state.db").string();
  auto noEnv = [](const char*) -> const char* { return nullptr; };
  {
    auto save = SqliteStore::open(file, clock);
    LocaleTable first(world(), *save, gameLocales(), noEnv);
    EXPECT_EQ(first.GetPlayerLanguage(), language::kEnglish);
    first.SetPlayerLanguage(language::kRussian);
  }
  // A new process: a new store on the same file, a new world and a new table.
  auto save = SqliteStore::open(file, clock);
  EngineWorld again(random, clock, *save, templates, scenes);
  LocaleTable second(again, *save, gameLocales(), noEnv);
  again.provide<Localisation>(&second);
  second.ApplyLanguage(second.GetPlayerLanguage());
  EXPECT_EQ(second.currentLanguage(), language::kRussian);
  Label& l = again.create("l").add<Label>();
  l.setKey("restart");
  EXPECT_EQ(l.text, second.texts(language::kRussian)->at("restart"));
  EXPECT_NE(l.text, "Restart");
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace brak::test
