// The trace's "menu" section: in the menu scenes (the main menu, the garage, the settings and the
// credits), the coin balance and the seconds until the daily reward (null where no reminder runs).
#include "app/trace_sections.h"
#include "core/keys.h"
#include "core/types.h"
#include "platform/store.h"
#include "services/notification_controller.h"

namespace brak {

void addMenuSection(TraceWriter& trace, World& world) {
  trace.addSection([&world](nlohmann::ordered_json& line) {
    bool menu = false;
    for (std::string_view name : kMenuNames) menu = menu || world.sceneName() == name;
    if (!menu) return;
    nlohmann::ordered_json section;
    section["coins"] = world.store().getInt(keys::kCoins);
    const NotificationController* reminder = NotificationController::instance.get();
    section["secondsToReward"] = reminder ? nlohmann::ordered_json(reminder->secondsLeft) : nlohmann::ordered_json(nullptr);
    line["menu"] = std::move(section);
  });
}

}  // namespace brak
