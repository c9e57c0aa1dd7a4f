// Every screen without a mouse, on the real game: a walk with the arrows reaches every button and
// slider that can be used there and no other (a panel in front keeps the focus to itself), Enter on
// each button does what a click on it does, Left on each slider moves its value a step and saves
// it while Enter there does nothing, and Escape does what the screen's back button does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/loopback_http.h"
#include "scenarios/focus_walk.h"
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
  std::string setup;              // script lines that bring the screen up
  int walkFrom;                   // the frame of the first arrow
  std::set<std::string> buttons;  // and sliders: every widget the focus reaches
  const char* back;               // the button that Escape stands for; null where Escape does something else
  Save save = Save::Fresh;
  bool online = false;
  int after = 60;  // frames watched after a press
  // Buttons whose press shows in nothing the trace holds: the carousel's left arrow on the first
  // car, the language arrows (they change the shown name only). Enter must still do as a click.
  std::set<std::string> inert = {};
  // Each slider of `buttons`, with the event that Left on it makes (the value a step down, kept).
  std::map<std::string, std::string> sliders = {};
  // How many of the walk's keys are pressed; 0 all of them (a screen that goes by itself, such as
  // the bonus video, takes only the first few).
  std::size_t walkLength = 0;
};
void PrintTo(const Screen& s, std::ostream* os) { *os << s.what; }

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
    return runScript(dir, GetParam().setup + "\n" + script,
                     {"--save", save(), "--seed", "5", "--scene", GetParam().scene, "--data", data.string(),
                      "--frames", std::to_string(frames)})
        .frames;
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
  const std::vector<std::string> keys = focusWalkKeys(s.walkLength);
  // The walk: the first frame the focus shows on each widget, and the keys that led there.
  std::string walk;
  int frame = s.walkFrom;
  std::vector<int> keyFrames;
  for (const std::string& k : keys) {
    walk += keyLines(frame, k);
    keyFrames.push_back(frame);
    frame += 2;
  }
  const auto frames = run(walk, frame + 5);
  std::set<std::string> reached;
  std::vector<std::pair<std::string, int>> firstAt;  // widget, frame of the key that reached it
  for (const auto& f : frames)
    if (f.contains("focus")) {
      const std::string name = f["focus"]["button"].get<std::string>();
      if (reached.insert(name).second) firstAt.emplace_back(name, f["frame"].get<int>());
    }
  EXPECT_EQ(reached, s.buttons) << "the widgets the arrows reach are those that can be used";

  for (const auto& [name, at] : firstAt) {
    if (!s.buttons.count(name)) continue;
    SCOPED_TRACE(name);
    // The keys up to the one that brought the focus there, then the next key on the next key's
    // frame.
    std::string prefix;
    std::size_t k = 0;
    for (; k < keyFrames.size() && keyFrames[k] <= at; ++k) prefix += keyLines(keyFrames[k], keys[k]);
    const int press = at + 2;
    const int end = press + s.after;
    const auto byEnter = run(prefix + keyLines(press, "Enter"), end);
    const auto untouched = run(prefix, end);
    ASSERT_GT(byEnter.size(), static_cast<std::size_t>(press));
    const nlohmann::json& before = byEnter[static_cast<std::size_t>(press - 1)];
    ASSERT_TRUE(before.contains("focus"));
    EXPECT_EQ(before["focus"]["button"], name) << "the focus is on it when Enter goes down";
    const auto sliderEvent = s.sliders.find(name);
    if (sliderEvent != s.sliders.end()) {
      EXPECT_EQ(seen(byEnter, press), seen(untouched, press)) << "Enter on a slider does nothing";
      const auto byLeft = run(prefix + keyLines(press, "Left"), end);
      ASSERT_GT(byLeft.size(), static_cast<std::size_t>(press + 1));
      const auto& events = byLeft[static_cast<std::size_t>(press)]["events"];
      EXPECT_TRUE(std::find(events.begin(), events.end(), sliderEvent->second) != events.end())
          << "Left moves the value a step and keeps it (" << sliderEvent->second << "): " << events.dump();
      EXPECT_EQ(byLeft[static_cast<std::size_t>(press + 1)]["focus"]["button"], name)
          << "and the focus stays on the slider";
      for (const char* leave : {"Up", "Down"}) {
        const auto byLeaving = run(prefix + keyLines(press, leave), end);
        ASSERT_GT(byLeaving.size(), static_cast<std::size_t>(press + 1));
        EXPECT_NE(byLeaving[static_cast<std::size_t>(press + 1)]["focus"]["button"], name)
            << leave << " moves the focus off the slider";
      }
      continue;
    }
    const auto byClick = run(prefix + std::to_string(press) + " click " + name + "\n", end);
    EXPECT_EQ(seen(byEnter, press), seen(byClick, press)) << "Enter does what a click does";
    if (!s.inert.count(name)) {
      EXPECT_NE(seen(byClick, press), seen(untouched, press)) << "and the click does something";
    }
  }
  for (const auto& [slider, event] : s.sliders) EXPECT_TRUE(s.buttons.count(slider)) << slider;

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
                "facebookButton", "hardnessButtons1", "hardnessButtons2", "quitButton"},
               nullptr},
        Screen{"QuitPanel",
               "MainMenu",
               "5 key Escape down\n6 key Escape up\n",
               20,
               {"yesButton", "noButton"},
               "noButton"},
        // Offline the leaderboard screen opens on this device's bests.
        Screen{"LeaderboardScreenOffline",
               "MainMenu",
               "25 click GPSLeaderboard\n",
               40,
               {"closeLeaderboardButton"},
               "closeLeaderboardButton"},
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
               {"BackToMenu", "Mute", "Accessibility", "musicSlider", "effectsSlider", "PreviousLanguage",
                "NextLanguage", "Apply", "SetQualitySettings0", "SetQualitySettings1", "ShowFps", "Controls",
                "Fullscreen", "ResetProgress", "Credits", "LikeUs"},
               "BackToMenu",
               Save::Fresh,
               false,
               60,
               {"PreviousLanguage", "NextLanguage"},
               {{"musicSlider", "save:MusicVolume=95"}, {"effectsSlider", "save:EffectsVolume=95"}}},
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
               {"ColourBlindPalette", "ReducedMotion", "LargeText", "SlowGameSpeed", "SteeringAssist",
                "BackToMenu"},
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
               {"Resume", "RestartLevel", "SettingsLevel", "BackToMenu", "Mute"},
               "BackToMenu",
               Save::Played},
        // The question the pause panel's ways out ask, in front of its buttons.
        Screen{"PauseLeave",
               "City",
               kFocusRunPause + "100 click BackToMenu\n",
               150,
               {"LeaveRun", "StayInRun"},
               "StayInRun",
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
               Save::Loan},
        // The bonus screen of the video that the finish panel offers: it goes by itself after 3
        // s, so the walk is short. Escape (and B) skip it; the screen under it sees no key.
        Screen{.what = "BonusVideo",
               .scene = "City",
               .setup = kFocusRunStart + "1250 click adsButton\n",
               .walkFrom = 1260,
               .buttons = {"SkipAdButton"},
               .back = "SkipAdButton",
               .save = Save::Played,
               .walkLength = 12}),
    [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace brak::test
