// Every screen without a mouse, on the real game: a walk with the arrows reaches every button that
// can be pressed there and no other (a panel in front keeps the focus to itself), Enter on each of
// them does what a click on it does, and Escape does what the screen's back button does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/loopback_http.h"
#include "scenarios/prepared_save.h"

namespace brak::test {
namespace {

namespace fs = std::filesystem;

// A first launch's save; with coins for a spin; past the tutorials; past them and at the race
// that offers a lent car.
enum class Save { Fresh, Coins, Played, Loan };

struct Screen {
  const char* what;
  const char* scene;
  std::string setup;  // script lines that bring the screen up
  int walkFrom;       // the frame of the first arrow
  std::set<std::string> buttons;
  const char* back;  // the button that Escape stands for; null where Escape does something else
  Save save = Save::Fresh;
  bool online = false;
  int after = 60;  // frames watched after a press
  // Buttons whose press shows in nothing the trace holds: the carousel's left arrow on the first
  // car, the language arrows (they change the shown name only). Enter must still do as a click.
  std::set<std::string> inert = {};
};
void PrintTo(const Screen& s, std::ostream* os) { *os << s.what; }

// The arrows up and left into the corner, then a snake down and up the columns, one along the
// rows, and from each bottom button up a few steps along each row: every button of a screen's
// layout lies on it.
std::vector<std::string> walkKeys() {
  std::vector<std::string> keys(6, "Up");
  keys.insert(keys.end(), 8, "Left");
  for (int i = 0; i < 9; ++i) {
    keys.insert(keys.end(), 7, "Down");
    keys.push_back("Right");
    keys.insert(keys.end(), 7, "Up");
    keys.push_back("Right");
  }
  keys.insert(keys.end(), 8, "Left");
  for (int i = 0; i < 9; ++i) {
    keys.insert(keys.end(), 8, "Right");
    keys.push_back("Down");
    keys.insert(keys.end(), 8, "Left");
    keys.push_back("Down");
  }
  // From each button of the bottom row, up one row at a time, a few steps each way along it.
  for (int column = 0; column < 4; ++column) {
    keys.insert(keys.end(), 7, "Down");
    keys.insert(keys.end(), 8, "Left");
    keys.insert(keys.end(), static_cast<std::size_t>(column), "Right");
    for (int row = 0; row < 5; ++row) {
      keys.push_back("Up");
      keys.insert(keys.end(), 3, "Right");
      keys.insert(keys.end(), 3, "Left");
    }
  }
  return keys;
}

std::string keyLines(int frame, const std::string& key) {
  return std::to_string(frame) + " key " + key + " down\n" + std::to_string(frame + 1) + " key " + key +
         " up\n";
}

class FocusScreens : public PreparedSaveTest, public ::testing::WithParamInterface<Screen> {
 protected:
  void SetUp() override {
    const Screen& s = GetParam();
    if (s.online)
      server = std::make_unique<LoopbackHttp>([](const HttpRequest&) { return HttpResponse{204, ""}; });
    data = dir.path() / "data";
    fs::copy(BRAKKALOR_DATA, data, fs::copy_options::recursive);
    nlohmann::json settings;
    std::ifstream(data / "settings.json") >> settings;
    // Offline nothing listens on port 1 of the loopback, and the probe fails at once.
    settings["PROBE_URL"] = server ? server->url("/generate_204") : "http://127.0.0.1:1/";
    settings["PROBE_TIMEOUT_SECONDS"] = 2;
    std::ofstream(data / "settings.json", std::ios::trunc) << settings.dump();
    firstLaunch();
    edit([&](Store& st) {
      if (s.save == Save::Coins) st.setInt("Coins", 500);
      if (s.save == Save::Played || s.save == Save::Loan) st.setInt("GameStartedFirstTime", 0);
      if (s.save == Save::Loan) st.setInt("RaceCount", 5);
    });
    fs::copy_file(save(), dir / "prepared.db");
  }

  // Runs the screen's setup and `script` from the prepared save.
  std::vector<nlohmann::json> run(const std::string& script, int frames) {
    fs::copy_file(dir / "prepared.db", save(), fs::copy_options::overwrite_existing);
    std::ofstream(dir / "input.txt", std::ios::trunc) << GetParam().setup << "\n" << script;
    const GameRun r =
        runGame(dir, {"--headless", "--save", save(), "--seed", "5", "--scene", GetParam().scene, "--data",
                      data.string(), "--frames", std::to_string(frames), "--input", dir / "input.txt",
                      "--trace", dir / "trace.jsonl"});
    EXPECT_EQ(r.status, 0) << r.err;
    return readTrace(dir / "trace.jsonl");
  }

  // What a player sees happen from `from` on: the events, the scene and the panel in front of
  // each frame (not the focus, which a click hides, nor the car, whose start an Enter and a click
  // take at different moments of a frame).
  static std::vector<std::string> seen(const std::vector<nlohmann::json>& frames, std::size_t from) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < frames.size(); ++i) {
      std::string line = frames[i]["scene"].get<std::string>() + frames[i]["events"].dump();
      if (frames[i].contains("menu") && frames[i]["menu"].contains("panel"))
        line += frames[i]["menu"]["panel"].get<std::string>();
      out.push_back(std::move(line));
    }
    return out;
  }

  fs::path data;
  std::unique_ptr<LoopbackHttp> server;
};

TEST_P(FocusScreens, TheArrowsReachEveryButtonEnterPressesEachAndEscapeIsTheBackButton) {
  const Screen& s = GetParam();
  // The walk: the first frame the focus shows on each button, and the keys that led there.
  std::string walk;
  int frame = s.walkFrom;
  std::vector<int> keyFrames;
  for (const std::string& k : walkKeys()) {
    walk += keyLines(frame, k);
    keyFrames.push_back(frame);
    frame += 2;
  }
  const auto frames = run(walk, frame + 5);
  std::set<std::string> reached;
  std::vector<std::pair<std::string, int>> firstAt;  // button, frame of the key that reached it
  for (const auto& f : frames)
    if (f.contains("focus")) {
      const std::string name = f["focus"]["button"].get<std::string>();
      if (reached.insert(name).second) firstAt.emplace_back(name, f["frame"].get<int>());
    }
  EXPECT_EQ(reached, s.buttons) << "the buttons the arrows reach are those that can be pressed";

  for (const auto& [name, at] : firstAt) {
    if (!s.buttons.count(name)) continue;
    SCOPED_TRACE(name);
    // The keys up to the one that brought the focus there, then Enter on the next key's frame.
    std::string prefix;
    std::size_t k = 0;
    for (; k < keyFrames.size() && keyFrames[k] <= at; ++k) prefix += keyLines(keyFrames[k], walkKeys()[k]);
    const int press = at + 2;
    const int end = press + s.after;
    const auto byEnter = run(prefix + keyLines(press, "Enter"), end);
    const auto byClick = run(prefix + std::to_string(press) + " click " + name + "\n", end);
    const auto untouched = run(prefix, end);
    ASSERT_GT(byClick.size(), static_cast<std::size_t>(press));
    const nlohmann::json& before = byEnter[static_cast<std::size_t>(press - 1)];
    ASSERT_TRUE(before.contains("focus"));
    EXPECT_EQ(before["focus"]["button"], name) << "the focus is on it when Enter goes down";
    EXPECT_EQ(seen(byEnter, press), seen(byClick, press)) << "Enter does what a click does";
    if (!s.inert.count(name)) {
      EXPECT_NE(seen(byClick, press), seen(untouched, press)) << "and the click does something";
    }
  }

  if (s.back) {
    const int press = s.walkFrom;
    const auto byEscape = run("\n" + keyLines(press, "Escape"), press + s.after);
    const auto byBack = run("\n" + std::to_string(press) + " click " + s.back + "\n", press + s.after);
    // The same events in the same order, and the same screen at the end (the back key may take
    // its way a frame or two later, through the loading panel).
    const std::vector<nlohmann::json> escapeAfter(byEscape.begin() + press, byEscape.end());
    const std::vector<nlohmann::json> backAfter(byBack.begin() + press, byBack.end());
    EXPECT_EQ(traceEvents(escapeAfter), traceEvents(backAfter)) << "Escape does what " << s.back << " does";
    EXPECT_EQ(byEscape.back()["scene"], byBack.back()["scene"]);
  }
}

const std::string kFocusRunStart = "20 click startButton\n";
const std::string kFocusRunPause = kFocusRunStart + "40 key Space down\n41 key Space up\n";

INSTANTIATE_TEST_SUITE_P(
    Screens, FocusScreens,
    ::testing::Values(
        Screen{"MainMenu",
               "MainMenu",
               "",
               20,
               {"startGame", "carsButton", "carsRoulette", "settingsButton", "GPSLeaderboard",
                "facebookButton", "hardnessButtons1", "hardnessButtons2"},
               nullptr},
        Screen{"QuitPanel",
               "MainMenu",
               "5 key Escape down\n6 key Escape up\n",
               20,
               {"yesButton", "noButton"},
               "noButton"},
        Screen{"ErrorPanel", "MainMenu", "25 click GPSLeaderboard\n", 40, {"okButton"}, nullptr},
        Screen{"LeaderboardScreen",
               "MainMenu",
               "25 click GPSLeaderboard\n",
               40,
               {"closeLeaderboardButton"},
               "closeLeaderboardButton",
               Save::Fresh,
               true},
        Screen{"Cars",
               "Cars",
               "",
               20,
               {"playButton", "leftButton", "rightButton", "BackButton", "CommonButton", "RareButton",
                "EpicButton", "PowerUpsButton"},
               "BackButton",
               Save::Fresh,
               false,
               60,
               {"leftButton"}},
        Screen{"Roulette",
               "Roulette",
               "",
               20,
               {"spinButton", "BackButton"},
               "BackButton",
               Save::Coins,
               false,
               300},
        Screen{
            "RouletteNewCar", "RouletteNewCar", "", 20, {"playButton", "BackToRoulette"}, "BackToRoulette"},
        Screen{"Settings",
               "Settings",
               "",
               20,
               {"BackToMenu", "Mute", "Accessibility", "PreviousLanguage", "NextLanguage", "Apply",
                "SetQualitySettings0", "SetQualitySettings1", "ShowFps", "Controls", "Credits", "LikeUs"},
               "BackToMenu",
               Save::Fresh,
               false,
               60,
               {"PreviousLanguage", "NextLanguage"}},
        Screen{"Credits", "Credits", "", 20, {"Soundtrack", "SpecialThanks", "BackToMenu"}, "BackToMenu"},
        Screen{"Controls",
               "Controls",
               "",
               20,
               {"BindSteerLeft", "BindSteerRight", "BindBack", "BindPause", "BindAutopilot", "BindFullscreen",
                "ResetToDefaults", "BackToMenu"},
               "BackToMenu"},
        Screen{"Accessibility",
               "Accessibility",
               "",
               20,
               {"ColourBlindPalette", "ReducedMotion", "LargeText", "SlowGameSpeed", "BackToMenu"},
               "BackToMenu"},
        Screen{"StartPanel", "City", "", 20, {"startButton", "shield4AdButton"}, nullptr},
        Screen{"Tutorial",
               "MainMenu",
               "20 key Enter down\n21 key Enter up\n150 click startButton\n",
               200,
               {"okTutorialButton"},
               nullptr},
        Screen{"PausePanel",
               "City",
               kFocusRunPause,
               150,
               {"Resume", "RestartLevel", "SettingsLevel", "BackToMenu"},
               "BackToMenu",
               Save::Played},
        Screen{"FinishPanel",
               "City",
               kFocusRunStart,
               1250,
               {"RestartLevel", "BackToMenu", "CarsLevel", "adsButton"},
               nullptr,
               Save::Played},
        Screen{"LoanOffer",
               "City",
               kFocusRunStart,
               1250,
               {"closeGiftCarButton", "okGiftCarButton"},
               "closeGiftCarButton",
               Save::Loan}),
    [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace brak::test
