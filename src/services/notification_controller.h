// The daily reminder of the main menu: schedules a local notification that a free spin waits a
// day from now, remembers when ("LastEnter"), and while the menu stays open for a full day grants
// the free reward again and schedules anew. Scheduling again replaces the earlier reminder.
#pragma once

#include <cstdint>

#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/owned_callback.h"
#include "platform/sequence.h"

namespace brak {

class NotificationController : public BehaviourOf<NotificationController> {
 public:
  // The controller of the live main menu; claimed on creation when empty.
  static inline Ref<NotificationController> instance;

  std::uint64_t lastOpenApp = 0;  // ticks of the last scheduling, local time
  float msToWait = 86400000.0f;   // 24 hours
  float sToWait = 86400;
  float secondsLeft = 0;  // until the next reward
  // Starts the main menu's free-reward sequence (its RewardCoins); set by the scene, owned by the
  // menu, so that it runs only while the menu is there.
  OwnedAction rewardCoins;

  // The reminder's channel: one reminder at a time, whatever the number of schedulings.
  static constexpr const char* kChannel = "daily-reward";

  void OnCreate() override;
  void OnSceneStart() override;
  void TimerNotification();
  float UpdateTimer() const;
  Sequence RewardTimer();
};

}  // namespace brak
