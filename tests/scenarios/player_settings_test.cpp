// The settings a desktop player expects, on the real game: the music and effects volumes and the
// full-screen switch are saved as they are set (and a first launch writes none of them), the
// full-screen key saves the switch too, the main menu's quit button opens the quit panel, and
// "Reset progress" behind its confirmation takes the progress (the scores kept for the
// leaderboards and the replays too) and keeps the settings, the main menu then writing the
// starting state as on a first launch.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game_process.h"
#include "prepared_save.h"

namespace brak::test {
namespace {

bool seen(const std::vector<std::string>& events, const std::string& e) {
  return std::find(events.begin(), events.end(), e) != events.end();
}

// Every row of saved_state, as text, by key; and the row count of another table.
std::map<std::string, std::string> rowsOf(const std::string& path) {
  std::map<std::string, std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << path;
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT key, CAST(value AS TEXT) FROM saved_state", -1, &s, nullptr);
  while (s && sqlite3_step(s) == SQLITE_ROW)
    rows[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] =
        reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return rows;
}

int countRows(const std::string& path, const char* table) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  int n = -1;
  if (sqlite3_prepare_v2(db, (std::string("SELECT count(*) FROM ") + table).c_str(), -1, &s, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    n = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  sqlite3_close(db);
  return n;
}

class PlayerSettings : public PreparedSaveTest {
 protected:
  struct Run {
    GameRun process;
    std::vector<nlohmann::json> frames;
    std::vector<std::string> events;
  };
  Run run(const std::string& scene, const std::string& script, int frames, const std::string& savePath = "") {
    ScriptedRun scripted = runScript(dir, script,
                                     {"--save", savePath.empty() ? save() : savePath, "--seed", "4",
                                      "--scene", scene, "--frames", std::to_string(frames)});
    Run r;
    r.process = std::move(scripted.game);
    r.frames = std::move(scripted.frames);
    r.events = traceEvents(r.frames);
    return r;
  }
};

TEST_F(PlayerSettings, TheVolumesAndFullScreenAreSavedAsTheyAreSet) {
  struct Case {
    const char* scene;
    const char* script;
    std::vector<std::string> saves;  // in order
  };
  const Case cases[] = {
      // A click on a slider's middle sets half; the read-out follows.
      {"Settings", "5 click musicSlider\n", {"save:MusicVolume=50"}},
      {"Settings", "5 click effectsSlider\n", {"save:EffectsVolume=50"}},
      // The switch turns over, and the next launch reads the state it left.
      {"Settings", "5 click Fullscreen\n", {"save:Fullscreen=1"}},
      {"Settings", "5 click Fullscreen\n10 click Fullscreen\n", {"save:Fullscreen=0", "save:Fullscreen=1"}},
      // The full-screen key on any screen, in a run too, turns it over as the switch does.
      {"MainMenu", "5 keyboard F11 down\n6 keyboard F11 up\n", {"save:Fullscreen=0"}},
      {"City", "40 keyboard F11 down\n41 keyboard F11 up\n", {"save:Fullscreen=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + ": " + c.script);
    const Run r = run(c.scene, c.script, 60);
    std::vector<std::string> saves;
    for (const std::string& e : r.events)
      if (e.rfind("save:MusicVolume", 0) == 0 || e.rfind("save:EffectsVolume", 0) == 0 ||
          e.rfind("save:Fullscreen", 0) == 0)
        saves.push_back(e);
    EXPECT_EQ(saves, c.saves);
  }
  EXPECT_EQ(readInt("MusicVolume"), 50);
  EXPECT_EQ(readInt("EffectsVolume"), 50);
  EXPECT_EQ(readInt("Fullscreen"), 1);
}

// A first launch that visits the menu, the settings, the accessibility page and a run writes
// none of the new settings: each absent one reads as its default.
TEST_F(PlayerSettings, AFirstLaunchWritesNoneOfTheNewSettings) {
  const Run r =
      run("MainMenu",
          "20 click settingsButton\n60 click Accessibility\n100 click BackToMenu\n140 click BackToMenu\n"
          "200 click startGame\n",
          400);
  ASSERT_TRUE(seen(r.events, "scene:Accessibility"));
  ASSERT_TRUE(seen(r.events, "scene:City"));
  ASSERT_TRUE(seen(r.events, "save:GameStartedFirstTime=1"));
  for (const std::string& e : r.events)
    for (const char* key : {"MusicVolume", "EffectsVolume", "Fullscreen", "SteeringAssist"})
      EXPECT_EQ(e.find(std::string("save:") + key), std::string::npos) << e;
}

TEST_F(PlayerSettings, TheMainMenusQuitButtonOpensTheQuitPanel) {
  Run r = run("MainMenu", "10 click quitButton\n", 30);
  ASSERT_GE(r.frames.size(), 30u);
  EXPECT_EQ(r.frames[9].at("menu").at("panel"), "none");
  EXPECT_EQ(r.frames[11].at("menu").at("panel"), "quit");
  // Its no closes it as Escape does; its yes ends the game.
  r = run("MainMenu", "10 click quitButton\n15 click noButton\n20 click quitButton\n25 click yesButton\n",
          100);
  EXPECT_EQ(r.frames[16].at("menu").at("panel"), "none");
  EXPECT_TRUE(seen(r.events, "log:MainMenu: quitting"));
  EXPECT_LT(r.frames.size(), 30u);
}

TEST_F(PlayerSettings, ResetProgressTakesTheProgressAndKeepsTheSettings) {
  // A player's save after some play: coins, cars, a best score on the leaderboard, quests, gifts,
  // tutorials seen, and their settings and a key binding.
  firstLaunch();
  edit([](Store& s) {
    for (const char* shown : {"ShownFirstTutorial", "Shown360Tutorial", "ShownWallTapTutorial"})
      s.setInt(shown, 1);
  });
  ASSERT_EQ(run("City", "30 click startButton\n", 1500).process.status, 0);  // a best score and replays
  const std::map<std::string, int> settings = {
      {"Quality", 0},    {"Mute", 1},     {"ShowFPS", 1},   {"MusicVolume", 30},   {"EffectsVolume", 70},
      {"Fullscreen", 1}, {"Hardness", 2}, {"LargeText", 0}, {"SteeringAssist", 1}, {"ColourBlindPalette", 1}};
  edit([&](Store& s) {
    for (const auto& [key, value] : settings) s.setInt(key, value);
    s.setString("locale", "15");
    s.setString("Key Back", "J");
    s.setInt("Coins", 4321);
    s.setInt("Car UnlockBramble", 1);
    s.setInt("Current Car", 2);
    s.setInt("Car0Has Quest", 1);
    s.setInt("Quest BeatenScore500Run", 1);
    s.setInt("Gift Count", 2);
    s.setInt("RollCount", 3);
  });
  const auto before = rowsOf(save());
  ASSERT_GT(std::stoi(before.at("Best ScoreCity")), 0);
  ASSERT_EQ(countRows(save(), "leaderboard"), 1);
  const std::filesystem::path replays = std::filesystem::path(save()).parent_path() / "replays";
  ASSERT_FALSE(std::filesystem::is_empty(replays));

  // No and Escape close the confirmation and keep everything.
  Run r = run("Settings",
              "5 click ResetProgress\n10 click resetNoButton\n15 click ResetProgress\n"
              "20 key Escape down\n21 key Escape up\n",
              40);
  EXPECT_FALSE(seen(r.events, "scene:MainMenu"));
  EXPECT_EQ(rowsOf(save()), before);

  r = run("Settings", "5 click ResetProgress\n10 click resetYesButton\n", 60);
  EXPECT_TRUE(seen(r.events, "scene:MainMenu"));
  EXPECT_TRUE(seen(r.events, "delete:Coins"));
  const auto after = rowsOf(save());

  // What a first launch writes, on a save of its own.
  const std::string freshSave = dir / "fresh.db";
  ASSERT_EQ(run("MainMenu", "", 50, freshSave).process.status, 0);
  auto expected = rowsOf(freshSave);
  for (const auto& [key, value] : settings) expected[key] = std::to_string(value);
  expected["locale"] = "15";
  expected["Key Back"] = "J";
  // The menu notes when it was entered: the time differs from one session to the next.
  EXPECT_EQ(after.count("LastEnter"), 1u);
  expected.erase("LastEnter");
  auto compared = after;
  compared.erase("LastEnter");
  EXPECT_EQ(compared, expected);
  EXPECT_EQ(countRows(save(), "leaderboard"), 0);
  EXPECT_TRUE(std::filesystem::is_empty(replays));
}

}  // namespace
}  // namespace brak::test
