// The desktop's local notifications: the schedule lives in a table of its own in the save file
// ("notifications"), so that a reminder outlives the process, and every frame the notifications
// that fell due are shown (through the desktop's notification service in a window) and moved on
// by their repeat interval or dropped. Headless runs record each scheduling in the trace as
// "notify:TITLE|MESSAGE|DELAY|REPEAT" (seconds; REPEAT 0 when it does not repeat) and show nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/event.h"
#include "platform/notifications.h"

struct sqlite3;

namespace brak {

class ScheduledNotifications final : public Notifications {
 public:
  // Shows one notification; false when it could not be shown.
  using Show = std::function<bool(const std::string& title, const std::string& message)>;
  using Trace = std::function<void(std::string_view)>;

  // `savePath` names the save file (":memory:" keeps the schedule for this process only). With a
  // `trace`, schedulings are recorded there; with a `show`, due notifications are shown.
  ScheduledNotifications(const std::string& savePath, Clock& clock, Event<>& frameStarted, Show show,
                         Trace trace);
  ~ScheduledNotifications() override;
  ScheduledNotifications(const ScheduledNotifications&) = delete;
  ScheduledNotifications& operator=(const ScheduledNotifications&) = delete;

  int GenerateNotificationId() override;
  void SendCustom(const NotificationSettings& settings) override;
  void Cancel(int id) override;
  int ScheduledCount() override { return static_cast<int>(entries_.size()); }

  // Shows what is due at the clock's time; runs at every frame start.
  void deliverDue();

  struct Entry {
    int id = 0;
    std::string channel, title, message;
    Ticks due = 0;
    double repeatSeconds = 0;  // 0: shown once
  };
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  void load();
  void store(const Entry& e);
  void erase(int id);
  bool exec(const char* sql);
  void failed(const char* what);

  Clock& clock_;
  Show show_;
  Trace trace_;
  sqlite3* db_ = nullptr;
  bool warned_ = false;
  std::vector<Entry> entries_;
  Subscription frameSub_;
  Event<>& frameStarted_;
};

// Shows a notification through the session bus's org.freedesktop.Notifications service. Without
// a session bus it logs one line and shows nothing from then on.
class DbusNotifier {
 public:
  DbusNotifier();
  ~DbusNotifier();
  DbusNotifier(const DbusNotifier&) = delete;
  DbusNotifier& operator=(const DbusNotifier&) = delete;
  bool show(const std::string& title, const std::string& message);

 private:
  void* bus_ = nullptr;
  bool tried_ = false;
};

}  // namespace brak
