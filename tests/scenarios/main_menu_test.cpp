// Whole-game headless runs of the main menu: the start button into the current car's level, the
// quit panel with Escape and its yes button (a clean exit), the settings and credits pages and
// back, the leaderboard button offline and online, and the garage buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/loopback_http.h"
#include "scenarios/game_process.h"

namespace brak::test {
namespace {

namespace fs = std::filesystem;

class MenuScenario : public ::testing::Test {
 protected:
  // Runs the game from a fresh save into the main menu with `script` as the input; `probeUrl`
  // replaces the connectivity probe's address.
  std::vector<nlohmann::json> play(const std::string& script, int frames, const std::string& probeUrl) {
    const fs::path data = dir.path() / "data";
    fs::copy(BRAKKALOR_DATA, data, fs::copy_options::recursive);
    nlohmann::json settings;
    std::ifstream(data / "settings.json") >> settings;
    settings["PROBE_URL"] = probeUrl;
    settings["PROBE_TIMEOUT_SECONDS"] = 2;
    std::ofstream(data / "settings.json", std::ios::trunc) << settings.dump();
    ScriptedRun r = runScript(dir, script,
                              {"--save", dir / "save.db", "--seed", "5", "--data", data.string(), "--frames",
                               std::to_string(frames)});
    last = std::move(r.game);
    return std::move(r.frames);
  }
  // Nothing listens on port 1 of the loopback: the probe fails at once.
  std::vector<nlohmann::json> playOffline(const std::string& script, int frames) {
    return play(script, frames, "http://127.0.0.1:1/");
  }

  ScratchDir dir;
  GameRun last;
};

TEST_F(MenuScenario, TheStartButtonRunsTheFirstCarsLevelThroughTheFader) {
  const auto frames = playOffline("20 click startGame\n", 200);
  ASSERT_GT(frames.size(), 20u);
  EXPECT_EQ(frames[10]["scene"], "MainMenu");
  EXPECT_EQ(frames[10]["menu"]["coins"], 0);
  EXPECT_TRUE(hasEvent(frames[20], "sound:playButtonSound"));
  const auto city = firstWith(frames, "scene:City", 20);
  ASSERT_TRUE(city) << last.err;
  // Covered for a second of real time first.
  EXPECT_GE(*city - 20, 59u);
  EXPECT_LE(*city - 20, 62u);
}

TEST_F(MenuScenario, EscapeOpensTheQuitPanelAndYesEndsTheGameCleanly) {
  const auto frames = playOffline(
      "10 key Escape down\n11 key Escape up\n"
      "20 key Escape down\n21 key Escape up\n"
      "30 key Escape down\n31 key Escape up\n"
      "40 click yesButton\n",
      300);
  ASSERT_GE(frames.size(), 40u);
  EXPECT_EQ(frames[15]["menu"]["panel"], "quit");
  EXPECT_EQ(frames[25]["menu"]["panel"], "none");
  EXPECT_EQ(frames[35]["menu"]["panel"], "quit");
  // The yes button ends the run at once, with the summary line and status 0.
  EXPECT_EQ(frames.size(), 41u);
  EXPECT_NE(last.out.find("\"frames\":41,\"scene\":\"MainMenu\""), std::string::npos) << last.out;
  EXPECT_NE(last.err.find("MainMenu: quitting"), std::string::npos);
}

TEST_F(MenuScenario, SettingsAndCreditsLeadBackToTheMenu) {
  const auto frames = playOffline(
      "10 click settingsButton\n"
      "60 click Credits\n"
      "110 key Escape down\n111 key Escape up\n"
      "160 click BackToMenu\n",
      240);
  const auto settings = firstWith(frames, "scene:Settings");
  ASSERT_TRUE(settings) << last.err;
  EXPECT_TRUE(hasEvent(frames[*settings - 1], "sound:settingsButtonSound") ||
              firstWith(frames, "sound:settingsButtonSound").value_or(999) < *settings);
  const auto credits = firstWith(frames, "scene:Credits", *settings);
  ASSERT_TRUE(credits);
  const auto back = firstWith(frames, "scene:Settings", *credits);
  ASSERT_TRUE(back);
  const auto menu = firstWith(frames, "scene:MainMenu", *back);
  ASSERT_TRUE(menu);
  EXPECT_EQ(frames.back()["scene"], "MainMenu");
  EXPECT_EQ(frames.back()["menu"]["panel"], "none");
}

// Offline the screen opens on this computer's bests, as online; its button closes it.
TEST_F(MenuScenario, OfflineTheLeaderboardButtonShowsTheScreenAndItsButtonClosesIt) {
  const auto frames = playOffline("30 click GPSLeaderboard\n40 click closeLeaderboardButton\n", 60);
  ASSERT_EQ(frames.size(), 60u);
  EXPECT_FALSE(frames[20]["menu"]["connected"].get<bool>());
  EXPECT_EQ(frames[20]["menu"]["panel"], "none");  // the first visit's automatic call showed nothing
  EXPECT_EQ(frames[35]["menu"]["panel"], "leaderboard");
  EXPECT_EQ(frames[50]["menu"]["panel"], "none");
  EXPECT_TRUE(firstWith(frames, "log:Leaderboard: 0 leaderboards kept"));
}

TEST_F(MenuScenario, OnlineTheLeaderboardButtonShowsTheScreenAndEscapeClosesIt) {
  LoopbackHttp server([](const HttpRequest&) { return HttpResponse{204, ""}; });
  const auto frames = play("30 click GPSLeaderboard\n40 key Escape down\n41 key Escape up\n", 60,
                           server.url("/generate_204"));
  ASSERT_EQ(frames.size(), 60u);
  EXPECT_TRUE(frames[20]["menu"]["connected"].get<bool>()) << last.err;
  EXPECT_EQ(frames[35]["menu"]["panel"], "leaderboard");
  EXPECT_EQ(frames[50]["menu"]["panel"], "none");
  EXPECT_TRUE(firstWith(frames, "log:Leaderboard: 0 leaderboards kept"));
}

TEST_F(MenuScenario, ALevelsSettingsButtonOpensTheSettingsPageAndItsBackButtonTheMenu) {
  const auto frames = playOffline(
      "20 click startGame\n"
      "150 click startButton\n"       // a new player's first run shows its tutorial
      "200 click okTutorialButton\n"  // which starts the run
      "240 click pauseButton\n"
      "250 click SettingsLevel\n"
      "260 click LeaveRun\n"  // the pause panel asks before the run is left
      "300 click BackToMenu\n",
      380);
  const auto city = firstWith(frames, "scene:City");
  ASSERT_TRUE(city) << last.err;
  const auto settings = firstWith(frames, "scene:Settings", *city);
  ASSERT_TRUE(settings) << last.err;
  EXPECT_GT(*settings, 260u);
  EXPECT_LT(*settings, 270u);
  const auto menu = firstWith(frames, "scene:MainMenu", *settings);
  ASSERT_TRUE(menu);
  EXPECT_EQ(frames.back()["scene"], "MainMenu");
  EXPECT_FLOAT_EQ(frames.back()["timeScale"].get<float>(), 1.0f);
}

// Needs the "Cars" and "Roulette" scenes of the garage: skipped where the game has none yet.
TEST_F(MenuScenario, TheGarageButtonsOpenTheCarouselAndTheRoulette) {
  for (const auto& [button, scene] :
       {std::pair{"carsButton", "Cars"}, std::pair{"carsRoulette", "Roulette"}}) {
    SCOPED_TRACE(button);
    std::filesystem::remove_all(dir.path() / "data");
    std::filesystem::remove(dir / "save.db");
    const auto frames = playOffline(std::string("10 click ") + button + "\n", 80);
    if (firstWith(frames, std::string("log:scene ") + scene + " does not exist"))
      GTEST_SKIP() << "the game has no \"" << scene << "\" scene yet";
    const auto at = firstWith(frames, std::string("scene:") + scene);
    ASSERT_TRUE(at) << last.err;
    // The loading panel shows from the load's start until the new scene replaces the menu.
    EXPECT_TRUE(frames[*at - 1]["menu"]["loading"].get<bool>());
  }
}

}  // namespace
}  // namespace brak::test
