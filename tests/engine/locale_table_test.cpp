// The localisation component: the language files' checks, the player's language from the saved
// state or the system, and labels that follow the language without the scene being rebuilt.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/locale_table.h"
#include "platform/widgets.h"
#include "support/locales.h"
#include "world_fixture.h"

namespace brak::test {
namespace {

// Eleven files that each hold `{"hello": "<tag> hello AAA", "bye": "<tag> bye"}`.
std::vector<std::string> files() {
  std::vector<std::string> out;
  // The texts follow the order of kLanguages, so an index into this list picks the language; entry
  // 2, for example, is read as ru.json.
  for (const Language& l : kLanguages)
    out.push_back(R"({"hello": ")" + std::string(l.tag) + R"( hello AAA", "bye": ")" + std::string(l.tag) +
                  R"( bye"})");
  return out;
}

TEST(LocaleFiles, ABrokenFileIsRefusedNamingTheFileAndTheEntry) {
  // The unbroken set must load first; a refusal below is then due to the one file that the case
  // replaces.
  ASSERT_TRUE(parseLocales(files(), "locales").value);
  struct Case {
    std::size_t file;
    std::string text;
    std::string error;
  };
  // The English file, which no case replaces, sets the rules for the others: its keys must all be
  // there with no extra ones, and a text whose English form holds "AAA" must hold it too. "no
  // number" in ja.json breaks that last rule.
  const std::vector<Case> cases = {
      {0, "{", "de.json: not valid JSON"},
      {2, "[1]", "ru.json: the file must be an object"},
      {3, R"({"hello": 5, "bye": "x"})", "id.json: entry \"hello\" is not a text"},
      {4, R"({"hello": "AAA", "bye": ""})", "es.json: entry \"bye\" is empty"},
      {5, R"({"hello": "AAA"})", "ko.json: entry \"bye\" is missing"},
      {6, R"({"hello": "no number", "bye": "x"})", "ja.json: entry \"hello\" must hold \"AAA\""},
      {7, R"({"hello": "AAA", "bye": "x", "extra": "y"})", "pt.json: entry \"extra\" is not an English key"},
  };
  for (const Case& c : cases) {
    auto texts = files();
    texts[c.file] = c.text;
    const LoadedLocales loaded = parseLocales(texts, "locales");
    EXPECT_FALSE(loaded.value) << c.text;
    // The error is searched for the expected part, since it may carry the folder's path in front.
    EXPECT_NE(loaded.error.find(c.error), std::string::npos) << loaded.error;
  }
}

TEST(LocaleFiles, TheGamesOwnFilesLoad) {
  const LoadedLocales loaded = loadLocales(std::filesystem::path(BRAKKALOR_DATA) / "locales");
  ASSERT_TRUE(loaded.value) << loaded.error;
  // The texts the game quotes stay exactly as quoted in English.
  const auto& en = loaded.value->byLanguage[1];
  EXPECT_EQ(en.at("tutorial1"), "Tap left or right to avoid obstacles and fences");
  EXPECT_EQ(en.at("tutorialZombie"), "Smash 30 zombies to remove obstacles and receive more coins!");
  EXPECT_EQ(en.at("walltapZone"), "Wall Tap Zone!");
  EXPECT_EQ(en.at("tryAgain"), "Try again later!");
  // And no language is an English copy.
  for (std::size_t i = 0; i < kLanguages.size(); ++i) {
    // Index 1 is English itself, which would match on every entry.
    if (i == 1) continue;
    int same = 0;
    for (const auto& [key, text] : loaded.value->byLanguage[i]) same += text == en.at(key);
    // Some texts may be the same in both languages. The limit is a quarter, rounded down: with 200
    // entries it is 50, so up to 49 may match.
    EXPECT_LT(same, static_cast<int>(en.size()) / 4) << kLanguages[i].tag;
  }
}

// A language file is read as every data file is: a regular file of at most 16 MiB, nested no
// deeper than 64. A FIFO, a folder or a sparse giant is refused at once, named by what it is, and
// is never read into memory.
TEST(LocaleFiles, AFileThatIsNotARegularFileOfBoundedSizeIsRefusedAsItIs) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs at the same time from sharing the folder.
  const fs::path dir = fs::temp_directory_path() / ("brakkalor-locales-" + std::to_string(::getpid()));
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // makes en.json
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "en.json: is a device, FIFO or socket, not a regular file"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "en.json: is a folder, not a file"},
      {"17 MiB", [](const fs::path& p) { std::ofstream(p) << std::string((17u << 20), ' '); },
       "en.json: is larger than 16 MiB"},
      {"a sparse 3 GiB file",
       [](const fs::path& p) {
         // Extending an empty file gives it the size without writing the bytes, so where the file
         // system supports sparse files the case takes almost no disk space.
         std::ofstream(p).close();
         fs::resize_file(p, 3ull << 30);
       },
       "en.json: is larger than 16 MiB"},
      {"nested 100 deep",
       [](const fs::path& p) { std::ofstream(p) << std::string(100, '[') << std::string(100, ']'); },
       "en.json: nests lists and objects deeper than 64"},
      {"missing", [](const fs::path&) {}, "en.json: no such file"},
  };
  for (const Case& c : cases) {
    // A FIFO, folder or file left as en.json by the case before would get in the way of the next,
    // so the folder is built anew.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The other languages link to the game's own files, so en.json is the one thing wrong in the
    // folder.
    for (const auto& entry : fs::directory_iterator(fs::path(BRAKKALOR_DATA) / "locales"))
      if (entry.path().filename() != "en.json")
        fs::create_symlink(entry.path(), dir / entry.path().filename());
    // An ASSERT inside a maker returns from that lambda alone; the checks below still run after
    // it.
    c.make(dir / "en.json");
    // The time limit guards against a file being read through before it is refused. Opening a FIFO
    // that has no writer in the ordinary blocking way would not return at all.
    const auto before = std::chrono::steady_clock::now();
    const LoadedLocales loaded = loadLocales(dir);
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_FALSE(loaded.value) << c.name;
    EXPECT_NE(loaded.error.find((dir / "en.json").string() + ": "), std::string::npos) << loaded.error;
    EXPECT_NE(loaded.error.find(c.error), std::string::npos) << c.name << ": " << loaded.error;
    EXPECT_LT(took, std::chrono::seconds(1)) << c.name;
  }
  fs::remove_all(dir);
}

TEST(SystemLanguage, FollowsTheLocaleEnvironmentLikeGlibc) {
  struct Case {
    std::map<std::string, std::string> env;
    int expected;  // 0: none of ours
  };
  // LC_ALL goes before LC_MESSAGES and that before LANG, so POSIX in LC_ALL hides a German LANG.
  // LANGUAGE is a list tried from the left: "fr:de" gives French, and "sv:pt_BR" passes over
  // Swedish, which is not offered, and matches Portuguese without its country.
  const std::vector<Case> cases = {
      {{}, 0},
      {{{"LANG", "de_DE.UTF-8"}}, language::kGerman},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "ru"}}, 0},  // the C locale ignores LANGUAGE
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fr:de"}}, language::kFrench},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "sv:pt_BR"}}, language::kPortuguese},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, language::kJapanese},
      {{{"LC_ALL", "tr_TR.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, language::kTurkish},
      {{{"LANG", "zh_CN.UTF-8"}}, language::kChinese},
      {{{"LANG", "sv_SE.UTF-8"}}, 0},
      {{{"LC_ALL", "POSIX"}, {"LANG", "de_DE"}}, 0},
  };
  for (const Case& c : cases) {
    // Stands in for getenv: an unset variable is null, and the pointers it returns stay valid
    // because the case outlives the call.
    const Language* l = systemLanguage([&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(l ? l->code : 0, c.expected) << (c.env.count("LANG") ? c.env.at("LANG") : "");
  }
}

class LocaleTableTest : public WorldTest {
 protected:
  // Every call builds a new table over the fixture's one store, so a second call behaves as a
  // later launch that finds what the first one saved. LANG is the one variable set, and a null
  // lang leaves it unset too.
  LocaleTable table(const char* lang) {
    return LocaleTable(world(), store, *parseLocales(files(), "locales").value,
                       [lang](const char* name) -> const char* {
                         return std::string_view(name) == "LANG" ? lang : nullptr;
                       });
  }
};

TEST_F(LocaleTableTest, ThePlayersLanguageIsTheSavedOneElseTheSystemsElseEnglish) {
  EXPECT_EQ(table(nullptr).GetPlayerLanguage(), language::kEnglish);
  EXPECT_EQ(table("ko_KR.UTF-8").GetPlayerLanguage(), language::kKorean);
  LocaleTable t = table("ko_KR.UTF-8");
  t.SetPlayerLanguage(language::kRussian);
  // Setting the language writes it to the store at once, and the saved Russian then goes before
  // the Korean system language.
  EXPECT_EQ(store.getInt("locale"), language::kRussian);
  EXPECT_EQ(t.GetPlayerLanguage(), language::kRussian);
  EXPECT_EQ(table(nullptr).GetPlayerLanguage(), language::kRussian);  // a later launch
  store.setInt("locale", 99);                                         // not one of ours
  // The store is read again on each call, so the bad value is noticed by the same table; it falls
  // back to the system's Korean, not to the Russian set before or to English.
  EXPECT_EQ(t.GetPlayerLanguage(), language::kKorean);
}

TEST_F(LocaleTableTest, ApplyingALanguageRefreshesLiveLabelsAndLaterOnes) {
  LocaleTable t = table(nullptr);
  // Labels find their texts through this service, so it is provided before the first setKey.
  world().provide<Localisation>(&t);
  GameObject& a = world().create("a");
  Label& keyed = a.add<Label>();
  keyed.setKey("bye");
  GameObject& b = world().create("b");
  Label& fixed = b.add<Label>();
  fixed.text = "12";
  // setKey fills in the text at once, in English, before a language has been applied.
  EXPECT_EQ(keyed.text, "en bye");
  t.ApplyLanguage(language::kTurkish);
  EXPECT_EQ(keyed.text, "tr bye");
  // A label without a key keeps the text it was given when the language changes.
  EXPECT_EQ(fixed.text, "12");
  t.ApplyLanguage(12345);  // unknown: nothing changes
  EXPECT_EQ(t.currentLanguage(), language::kTurkish);
  a.setActive(false);  // hidden labels follow too
  t.ApplyLanguage(language::kChinese);
  EXPECT_EQ(keyed.text, "zh bye");
  GameObject& c = world().create("c");
  Label& later = c.add<Label>();
  later.setKey("hello");
  EXPECT_EQ(later.text, "zh hello AAA");
  later.setKey("");  // no key: the text stays
  EXPECT_EQ(later.text, "zh hello AAA");
}

}  // namespace
}  // namespace brak::test
