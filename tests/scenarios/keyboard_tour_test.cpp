// A new player goes through every screen with the keyboard alone, on the real game: the menu, the
// cars and back, the roulette and back, the settings with their credits, controls and
// accessibility pages, a run with its tutorials, the finish panel's restart, a second run and the
// way back to the menu. The script holds keys only: no click, no touch.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scenarios/game_process.h"

namespace brak::test {
namespace {

// "@F" moves to frame F; every other word is a key pressed there and let go a frame later, the
// next key two frames on.
std::string keyScript(const std::string& plan) {
  std::istringstream words(plan);
  std::string w, out;
  int frame = 20;
  while (words >> w) {
    if (w[0] == '@') {
      frame = std::stoi(w.substr(1));
      continue;
    }
    out +=
        std::to_string(frame) + " key " + w + " down\n" + std::to_string(frame + 1) + " key " + w + " up\n";
    frame += 2;
  }
  return out;
}

TEST(KeyboardTour, ANewPlayerGoesThroughEveryScreenWithTheKeyboardAlone) {
  ScratchDir dir;
  const std::string plan =
      "Left Left Enter "                           // the menu: the focus to Cars, pressed
      "@120 Escape "                               // back from the carousel
      "@200 Right Right Enter "                    // the focus is on Cars again: on to Roulette
      "@320 Escape "                               // back
      "@400 Up Up Enter "                          // Leaderboards, Settings
      "@520 Down Down Down Down Down Left Enter "  // down the settings to Credits
      "@640 Escape "                               // back to the settings, on Credits
      "@720 Up Right Enter "                       // Controls
      "@840 Escape "                               //
      "@920 Up Up Up Enter "                       // Accessibility
      "@1040 Escape @1120 Escape "                 // back to the settings, back to the menu
      "@1200 Down Down Left Enter "                // on Settings still: down to Roulette, Play
      "@1400 Enter @1460 Enter @1830 Enter "       // the start tap, the first tutorial, the 360 one
      "@2300 Down Enter @2400 Enter "              // the finish panel: skip the video, restart
      "@2520 Enter "                               // the second run's start tap
      "@3320 Down Right Enter";                    // its finish panel: Menu
  std::ofstream(dir / "input.txt") << keyScript(plan);
  const GameRun r = runGame(dir, {"--headless", "--save", dir / "save.db", "--seed", "5", "--frames", "3500",
                                  "--input", dir / "input.txt", "--trace", dir / "trace.jsonl"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = readTrace(dir / "trace.jsonl");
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
}

}  // namespace
}  // namespace brak::test
