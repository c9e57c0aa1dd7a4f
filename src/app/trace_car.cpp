// The trace's "car" section: the player's car after each frame, while one exists. The car is the
// one that the steering buttons address (a keyboard car's touch variant claims them too, while
// disabled), read through the variant that drives it.
#include "app/trace_sections.h"
#include "car/car_controller.h"
#include "car/car_controller_mobile.h"

namespace brak {

void addCarSection(TraceWriter& trace) {
  trace.addSection([](nlohmann::ordered_json& line) {
    CarControllerMobile* touch = CarControllerMobile::instance.get();
    if (!touch) return;
    CarController* c = activeCarController(touch->gameObject());
    if (!c) return;
    const Transform& t = c->transform();
    float yaw = t.eulerAngles().y;  // 0 to 360
    if (yaw > 180) yaw -= 360;      // signed: positive turns toward +x, the player's left
    nlohmann::ordered_json car;
    car["x"] = t.position().x;
    car["yaw"] = yaw;
    car["speed"] = c->carSpeed;
    car["gear"] = c->gear;
    car["mayMove"] = c->isMayMove;
    car["enabled"] = c->enabled();
    line["car"] = std::move(car);
  });
}

}  // namespace brak
