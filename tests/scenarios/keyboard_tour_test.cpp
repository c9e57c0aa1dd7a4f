// A new player goes through every screen with the keyboard alone, and again with a gamepad alone,
// on the real game: the menu, the cars and back, the roulette and back, the settings with their
// credits, controls and accessibility pages, a run with its tutorials, the finish panel's restart,
// a second run and the way back to the menu. The script holds keys only (or pad buttons only): no
// click, no touch.
//
// The tour finds its way as a player does, by what the screen shows: each step runs the game on
// the script so far and reads the trace (where the focus is, which scene is in front, whether the
// run is held by a tutorial), so that a screen whose buttons moved or grew in number is still
// crossed, by the shortest way the arrows take there.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "scenarios/focus_walk.h"
#include "scenarios/game_process.h"

namespace brak::test {
namespace {

using TraceLine = nlohmann::json;

class KeyTour {
 public:
  // The game's data, with the connectivity probe sent where nothing listens (port 1 of the
  // loopback), so that it fails at once: each run of the tour probes at each menu visit.
  // The tour's presses: keys, or the gamepad's buttons that stand for them.
  using Lines = std::string (*)(int frame, const std::string& key);
  KeyTour(const ScratchDir& dir, Lines lines) : dir_(dir), data_(dir / "data"), lines_(lines) {
    std::filesystem::copy(BRAKKALOR_DATA, data_, std::filesystem::copy_options::recursive);
    nlohmann::json settings;
    std::ifstream(data_ / "settings.json") >> settings;
    settings["PROBE_URL"] = "http://127.0.0.1:1/";
    std::ofstream(data_ / "settings.json", std::ios::trunc) << settings.dump();
  }

  int frame() const { return frame_; }
  void press(const std::string& key) {
    script_ += lines_(frame_, key);
    frame_ += 2;
  }
  void wait(int frames) { frame_ += frames; }

  // The game on the script so far and `extra`, up to `frames` frames past the current one.
  std::vector<TraceLine> run(const std::string& extra, int frames) const {
    std::filesystem::remove(dir_ / "save.db");
    std::filesystem::remove(dir_ / "save.db-wal");
    std::filesystem::remove(dir_ / "save.db-shm");
    return runScript(dir_, script_ + extra,
                     {"--save", dir_ / "save.db", "--seed", "5", "--data", data_.string(), "--frames",
                      std::to_string(frame_ + frames)})
        .frames;
  }

  // Waits, at most `limit` frames, for the first frame from now on that `holds`; false when none
  // does.
  bool waitFor(const std::function<bool(const TraceLine&)>& holds, int limit) {
    const auto lines = run("", limit);
    for (const TraceLine& l : lines)
      if (l["frame"].get<int>() >= frame_ && holds(l)) {
        frame_ = l["frame"].get<int>();
        return true;
      }
    return false;
  }
  bool waitForEvent(const std::string& event, int limit) {
    return waitFor(
        [&](const TraceLine& l) {
          for (const auto& e : l["events"])
            if (e == event) return true;
          return false;
        },
        limit);
  }
  // A scene came in front and has settled (its fade is over): the keys are its own.
  bool arrive(const std::string& scene) {
    if (!waitForEvent("scene:" + scene, 600)) return false;
    wait(kSettle);
    return true;
  }

  // Moves the focus onto `widget` of the screen in front: a walk with the arrows over the screen
  // shows where each arrow leads from each widget, and the tour takes the shortest way from where
  // the focus is (or is not yet shown).
  bool focusOn(const std::string& widget) {
    // The walk's first keys find most widgets; the whole walk the rest.
    return focusOn(widget, kShortWalk) || focusOn(widget, 0);
  }

  static constexpr int kSettle = 60;  // frames for a new screen's fade
  static constexpr std::size_t kShortWalk = 120;

 private:
  bool focusOn(const std::string& widget, std::size_t walkLength) {
    const std::vector<std::string> keys = focusWalkKeys(walkLength);
    std::string walk;
    for (std::size_t i = 0; i < keys.size(); ++i) walk += lines_(frame_ + 2 * static_cast<int>(i), keys[i]);
    const auto lines = run(walk, 2 * static_cast<int>(keys.size()) + 2);
    auto focusAt = [&](int f) -> std::string {
      const TraceLine& l = lines.at(static_cast<std::size_t>(f));
      return l.contains("focus") ? l["focus"]["button"].get<std::string>() : std::string();
    };
    std::map<std::pair<std::string, std::string>, std::string> leadsTo;  // (from, key) -> to
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const int at = frame_ + 2 * static_cast<int>(i);
      leadsTo.emplace(std::pair{focusAt(at - 1), keys[i]}, focusAt(at + 1));
    }
    // Breadth first from where the focus is now ("" while it is not shown).
    const std::string start = focusAt(frame_ - 1);
    std::map<std::string, std::pair<std::string, std::string>> cameFrom{{start, {"", ""}}};
    std::deque<std::string> open{start};
    while (!open.empty() && !cameFrom.count(widget)) {
      const std::string from = open.front();
      open.pop_front();
      for (const auto& [edge, to] : leadsTo)
        if (edge.first == from && !cameFrom.count(to)) {
          cameFrom[to] = {from, edge.second};
          open.push_back(to);
        }
    }
    if (!cameFrom.count(widget)) return false;
    std::vector<std::string> way;
    for (std::string at = widget; at != start; at = cameFrom[at].first) way.push_back(cameFrom[at].second);
    for (auto k = way.rbegin(); k != way.rend(); ++k) press(*k);
    return true;
  }

  const ScratchDir& dir_;
  std::filesystem::path data_;
  Lines lines_;
  std::string script_;
  int frame_ = 0;
};

bool heldByATutorial(const TraceLine& l) { return l.contains("run") && l["timeScale"].get<double>() == 0; }

// The whole tour, pressed through `lines`, whose script may hold only `verb` lines.
void tourEveryScreen(KeyTour::Lines lines, const std::string& verb) {
  ScratchDir dir;
  KeyTour tour(dir, lines);
  ASSERT_TRUE(tour.arrive("MainMenu"));
  // Each page of the menu, and back.
  for (const char* page : {"Cars", "Roulette"}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(tour.focusOn(page == std::string("Cars") ? "carsButton" : "carsRoulette"));
    tour.press("Enter");
    ASSERT_TRUE(tour.arrive(page));
    tour.press("Escape");
    ASSERT_TRUE(tour.arrive("MainMenu"));
  }
  ASSERT_TRUE(tour.focusOn("settingsButton"));
  tour.press("Enter");
  ASSERT_TRUE(tour.arrive("Settings"));
  // The settings' own pages, each left with Escape back to the settings.
  for (const char* page : {"Credits", "Controls", "Accessibility"}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(tour.focusOn(page));
    tour.press("Enter");
    ASSERT_TRUE(tour.arrive(page));
    tour.press("Escape");
    ASSERT_TRUE(tour.arrive("Settings"));
  }
  tour.press("Escape");
  ASSERT_TRUE(tour.arrive("MainMenu"));
  ASSERT_TRUE(tour.focusOn("startGame"));
  tour.press("Enter");
  ASSERT_TRUE(tour.arrive("City"));
  tour.press("Enter");  // the start tap
  // The first tutorial holds the run at once, the 360 one further on; Enter confirms each.
  for (int tutorial = 0; tutorial < 2; ++tutorial) {
    ASSERT_TRUE(tour.waitFor(heldByATutorial, 1200)) << "tutorial " << tutorial;
    tour.wait(20);
    tour.press("Enter");
    tour.wait(10);
  }
  // The finish panel: restart, then the second run's start tap.
  ASSERT_TRUE(tour.waitForEvent("sound:crashClip", 2000));
  tour.wait(240);
  ASSERT_TRUE(tour.focusOn("RestartLevel"));
  tour.press("Enter");
  ASSERT_TRUE(tour.arrive("City"));
  tour.press("Enter");
  // Its finish panel: back to the menu.
  ASSERT_TRUE(tour.waitForEvent("sound:crashClip", 2000));
  tour.wait(240);
  ASSERT_TRUE(tour.focusOn("BackToMenu"));
  tour.press("Enter");
  tour.wait(120);

  const auto frames = tour.run("", 0);
  std::vector<std::string> scenes;
  int tutorialsConfirmed = 0, crashes = 0;
  for (const std::string& e : traceEvents(frames)) {
    if (e.rfind("scene:", 0) == 0 && e != "scene:Boot") scenes.push_back(e.substr(6));
    tutorialsConfirmed += e == "sound:gotItTutorialSound";
    crashes += e == "sound:crashClip";
  }
  const std::vector<std::string> expected = {
      "MainMenu", "Cars",     "MainMenu",      "Roulette", "MainMenu", "Settings", "Credits", "Settings",
      "Controls", "Settings", "Accessibility", "Settings", "MainMenu", "City",     "City",    "MainMenu"};
  EXPECT_EQ(scenes, expected);
  EXPECT_EQ(tutorialsConfirmed, 2) << "the first tutorial and the 360 one, each by Enter";
  EXPECT_EQ(crashes, 2) << "two runs played to their finish panel";
  std::istringstream script(readText(dir / "input.txt"));
  for (std::string line; std::getline(script, line);) {
    std::istringstream words(line);
    std::string frame, used;
    words >> frame >> used;
    EXPECT_EQ(used, verb) << "one device only: " << line;
  }
}

TEST(KeyboardTour, ANewPlayerGoesThroughEveryScreenWithTheKeyboardAlone) { tourEveryScreen(keyLines, "key"); }

TEST(GamepadScenarioTour, ANewPlayerGoesThroughEveryScreenWithAGamepadAlone) {
  tourEveryScreen(padLines, "pad");
}

}  // namespace
}  // namespace brak::test
