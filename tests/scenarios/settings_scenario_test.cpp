// The settings and credits screens on the real game: the language chosen there is stored and is
// the one the screen opens on after a restart; the screens lead where their buttons say.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game_process.h"

namespace brak::test {
namespace {

class SettingsScenario : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::vector<std::string> run(const std::string& scene, const std::string& script, int frames) {
    return traceEvents(
        runScript(dir, script,
                  {"--save", dir / "save.db", "--scene", scene, "--frames", std::to_string(frames)},
                  {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            .frames);
  }
  static bool has(const std::vector<std::string>& events, const std::string& e) {
    return std::find(events.begin(), events.end(), e) != events.end();
  }
};

TEST_F(SettingsScenario, TheChosenLanguageIsStoredAndTheChooserOpensOnItAfterARestart) {
  // English (the system's here) is entry 1; one step on is Russian.
  auto events = run("Settings", "5 click NextLanguage\n8 click Apply\n", 12);
  EXPECT_TRUE(has(events, "save:locale=30"));
  // A new launch on the same save: Apply at once stores the entry the chooser opened on.
  events = run("Settings", "5 click Apply\n", 8);
  EXPECT_TRUE(has(events, "save:locale=30"));
}

TEST_F(SettingsScenario, TheButtonsAndTheBackKeyLeadWhereTheySay) {
  struct Case {
    const char* scene;
    const char* script;
    const char* lands;
  };
  for (const Case& c : {Case{"Settings", "5 click Credits\n", "scene:Credits"},
                        Case{"Settings", "5 click BackToMenu\n", "scene:MainMenu"},
                        Case{"Settings", "5 key Escape down\n6 key Escape up\n", "scene:MainMenu"},
                        Case{"Credits", "5 key Escape down\n6 key Escape up\n", "scene:Settings"},
                        Case{"Credits", "5 click BackToMenu\n", "scene:Settings"},
                        Case{"Settings", "5 click Controls\n", "scene:Controls"},
                        Case{"Controls", "5 key Escape down\n6 key Escape up\n", "scene:Settings"},
                        Case{"Controls", "5 click BackToMenu\n", "scene:Settings"}}) {
    SCOPED_TRACE(std::string(c.scene) + ": " + c.script);
    const auto events = run(c.scene, c.script, 30);
    EXPECT_TRUE(has(events, c.lands));
  }
}

TEST_F(SettingsScenario, QualityMuteAndTheFrameRateReadOutAreStored) {
  const auto events = run("Settings", "5 click SetQualitySettings0\n7 click Mute\n8 click ShowFps\n", 10);
  EXPECT_TRUE(has(events, "save:Quality=0"));
  EXPECT_TRUE(has(events, "save:Mute=1"));
  EXPECT_TRUE(has(events, "save:ShowFPS=1"));
}

}  // namespace
}  // namespace brak::test
