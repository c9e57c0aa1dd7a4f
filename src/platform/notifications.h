// Local notifications: reminders that the desktop shows at a set time, also when the game is not
// in front. A notification with a channel replaces the one already scheduled on that channel
// (keeping its identifier), so that a daily reminder scheduled again never piles up.
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"

namespace brak {

struct NotificationSettings {
  int id = 0;
  std::string channel;  // empty: an independent notification
  double delaySeconds = 0;
  std::string title;
  std::string message;
  std::string smallIcon;
  Color smallIconColor{};
  std::string largeIcon;
  bool inexact = false;  // the device may shift it to save power
  bool repeat = false;
  double repeatIntervalSeconds = 0;
  bool sound = false;
  bool vibrate = false;
  std::vector<int> vibration;  // milliseconds on, off, on...
  bool light = false;
  int lightOnMs = 0;
  int lightOffMs = 0;
  Color lightColor{};
  std::string groupSummary;
};

class Notifications {
 public:
  virtual ~Notifications() = default;
  // An identifier no scheduled notification holds.
  virtual int GenerateNotificationId() = 0;
  // Schedules `settings.delaySeconds` from now; on a channel already in use it replaces that
  // notification and keeps its identifier.
  virtual void SendCustom(const NotificationSettings& settings) = 0;
  virtual void Cancel(int id) = 0;
  // How many notifications are scheduled.
  virtual int ScheduledCount() = 0;
};

}  // namespace brak
