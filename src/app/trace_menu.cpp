// The trace's "menu" section: the main menu's state after each frame of the "MainMenu" scene.
#include "app/trace_sections.h"
#include "shell/leaderboard_screen.h"
#include "shell/main_menu_controller.h"

namespace brak {

void addMenuSection(TraceWriter& trace) {
  trace.addSection([](nlohmann::ordered_json& line) {
    const MainMenuController* m = MainMenuController::instance.get();
    if (!m) return;
    // The panel in front: the leaderboard screen over the error panel over the quit panel.
    const char* panel = "none";
    if (m->leaderboardScreen && m->leaderboardScreen->isOpen())
      panel = "leaderboard";
    else if (m->errorPanel && m->errorPanel->activeSelf())
      panel = "error";
    else if (m->quitPanel && m->quitPanel->activeSelf())
      panel = "quit";
    nlohmann::ordered_json menu;
    menu["coins"] = m->coinText ? m->coinText->text : std::to_string(m->coins);
    menu["connected"] = m->internetConnected;
    menu["panel"] = panel;
    menu["loading"] = m->loadingPanel && m->loadingPanel->activeSelf();
    line["menu"] = std::move(menu);
  });
}

}  // namespace brak
