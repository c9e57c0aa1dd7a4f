/*
 * Keeps one timestamp, lastOpenApp, in memory and in the store, and derives the remaining wait
 * from it. OnSceneStart restores the stamp, or has TimerNotification write a new one, before
 * starting RewardTimer, whose first step already reads it. RewardTimer polls UpdateTimer each
 * frame, grants the reward, then stamps and schedules again for its next run.
 */
#include "services/notification_controller.h"

#include <charconv>
#include <string>

#include "core/keys.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/notifications.h"
#include "platform/singleton.h"
#include "platform/store.h"
#include "platform/world.h"

namespace brak {

void NotificationController::OnCreate() { claimInstance(instance, this); }

void NotificationController::OnSceneStart() {
  Store& store = world().store();
  bool restored = false;
  if (store.hasKey(keys::kLastEnter)) {
    const std::string text = store.getString(keys::kLastEnter);
    const char* end = text.data() + text.size();
    // The whole text must parse: "12x" yields 12 but stops before the x, so ptr differs from end
    // and a new stamp replaces the 12.
    const auto [ptr, ec] = std::from_chars(text.data(), end, lastOpenApp);
    restored = !text.empty() && ec == std::errc() && ptr == end;
    if (!restored) logLine("NotificationController: \"LastEnter\" is not a number; scheduling anew");
  }
  if (!restored) TimerNotification();
  start(RewardTimer());
}

void NotificationController::TimerNotification() {
  // Stamped and saved before the service is looked up, so the in-menu countdown also works without
  // notifications.
  lastOpenApp = static_cast<std::uint64_t>(world().clock().now());
  world().store().setString(keys::kLastEnter, std::to_string(lastOpenApp));
  Notifications* service = world().service<Notifications>();
  if (!service) return;
  NotificationSettings s;
  s.id = service->GenerateNotificationId();
  s.channel = kChannel;
  s.delaySeconds = sToWait;
  s.title = "Brakkalor";
  s.message = "Get your free spin";
  s.smallIcon = "icon_skull";
  s.smallIconColor = Color{0, 0.5f, 0, 1};
  s.largeIcon = "app_icon";
  s.inexact = true;
  s.repeat = true;
  s.repeatIntervalSeconds = sToWait;
  s.sound = true;
  s.vibrate = true;
  s.vibration = {1000, 1000};
  s.light = true;
  s.lightOnMs = 3000;
  s.lightOffMs = 3000;
  s.lightColor = Color{0, 1, 0, 1};
  s.groupSummary = "{0} new notifications";
  service->SendCustom(s);
}

float NotificationController::UpdateTimer() const {
  const std::uint64_t now = static_cast<std::uint64_t>(world().clock().now());
  // Signed: a clock set back before the scheduling reads as the whole day still to wait.
  const long long elapsedMs = static_cast<long long>(now - lastOpenApp) / 10000;
  // One hour after the stamp, (86400000 - 3600000) / 1000 leaves 82800 seconds.
  return (msToWait - static_cast<float>(elapsedMs)) / 1000.0f;
}

// A coroutine that ends by starting a fresh run of itself, which clang takes for a call that
// never returns.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winfinite-recursion"
#endif
Sequence NotificationController::RewardTimer() {
  for (;;) {
    secondsLeft = UpdateTimer();
    if (secondsLeft <= 0) break;
    co_await Wait::NextFrame();
  }
  co_await Wait::Seconds(1);
  rewardCoins();
  // Must precede the restart: with the old stamp the new run would find no time left and grant the
  // reward again a second later.
  TimerNotification();
  start(RewardTimer());
}
#ifdef __clang__
#pragma clang diagnostic pop
#endif

}  // namespace brak
