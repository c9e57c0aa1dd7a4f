// The trace's "menu" section, in the menu scenes (the main menu, the garage, the settings and the
// credits): the saved coin balance and the seconds until the daily reward (null where no reminder
// runs); in the main menu also its connection, the panel in front and whether a scene loads.
#include "app/trace_sections.h"
#include "core/keys.h"
#include "core/types.h"
#include "platform/store.h"
#include "services/notification_controller.h"
#include "shell/leaderboard_screen.h"
#include "shell/main_menu_controller.h"

namespace brak {

void addMenuSection(TraceWriter& trace, World& world) {
  trace.addSection([&world](nlohmann::ordered_json& line) {
    bool menu = false;
    for (std::string_view name : kMenuNames) menu = menu || world.sceneName() == name;
    if (!menu) return;
    nlohmann::ordered_json section;
    section["coins"] = world.store().getInt(keys::kCoins);
    const NotificationController* reminder = NotificationController::instance.get();
    section["secondsToReward"] =
        reminder ? nlohmann::ordered_json(reminder->secondsLeft) : nlohmann::ordered_json(nullptr);
    if (const MainMenuController* m = MainMenuController::instance.get()) {
      // The panel in front: the leaderboard screen over the error panel over the quit panel.
      const char* panel = "none";
      if (m->leaderboardScreen && m->leaderboardScreen->isOpen())
        panel = "leaderboard";
      else if (m->errorPanel && m->errorPanel->activeSelf())
        panel = "error";
      else if (m->quitPanel && m->quitPanel->activeSelf())
        panel = "quit";
      section["connected"] = m->internetConnected;
      section["panel"] = panel;
      section["loading"] = m->loadingPanel && m->loadingPanel->activeSelf();
    }
    line["menu"] = std::move(section);
  });
}

}  // namespace brak
