// The desktop's local notifications: the schedule lives in a table of its own in the save file
// ("notifications"), so that a reminder outlives the process, and every frame the notifications
// that fell due are shown (through the desktop's notification service in a window) and moved on
// by their repeat interval or dropped. Headless runs record each scheduling in the trace as
// "notify:TITLE|MESSAGE|DELAY|REPEAT" (seconds; REPEAT 0 when it does not repeat) and show nothing.
//
// What happens to bad rows and failed writes, each logged in one line and none of it fatal:
// - a row whose due time lies outside the dates a clock can show (year 1 to 9999), whose repeat
//   interval is neither 0 (once) nor between kShortestRepeatSeconds and kLongestRepeatSeconds,
//   or whose id or columns are not numbers the game writes, is dropped (and deleted from the file);
// - a repeating reminder missed while the game was closed is shown once, then keeps its rhythm:
//   its next time is the first on its grid at least half an interval from now, worked out in one
//   step with checked bounds;
// - when more than kShownAtOnce reminders are due at the same moment, the kShownAtOnce latest are
//   shown and the rest are dropped as stale (a repeating one moves on to its next time);
// - a write that fails (a lock held by another program, a full disk, a file or folder that cannot
//   be written) keeps the schedule in memory; the first failure logs one line, save() retries
//   (the game calls it every second and at scene changes), every later write retries too, and
//   flush() waits a bounded time at the end of a session and logs what is still unwritten. A file
//   that cannot be read at the start is read when a retry gets through, its rows merged in.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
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

  // Retries the writes that failed, and reads the file if it could not be read at the start.
  void save();
  // Writes are waiting, or the file's rows are still unread: save() has work to do.
  bool hasPending() const { return !pending_.empty() || !read_; }
  // Retries the waiting writes until they are stored or `wait` has passed (at least once), then
  // logs what is still unwritten. For the end of a session. True when nothing is left waiting.
  bool flush(std::chrono::milliseconds wait);

  // At most this many reminders are shown at one moment; the others due then are stale.
  static constexpr int kShownAtOnce = 3;
  // The repeat intervals a row may hold, in seconds (0 also: shown once).
  static constexpr double kShortestRepeatSeconds = 1;
  static constexpr double kLongestRepeatSeconds = 10 * 366 * 86400.0;  // ten years

  struct Entry {
    int id = 0;
    std::string channel, title, message;
    Ticks due = 0;
    double repeatSeconds = 0;  // 0: shown once
  };
  // The schedule, in id order.
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  // Opens the file when no writable connection is open, and reads its rows if not read yet.
  bool attach();
  // Reads the file's rows into the schedule; a row whose id or channel the schedule holds
  // already loses to it. False when the table cannot be made or read.
  bool load(sqlite3* db);
  // Marks an id whose row must be made to match the schedule, then writes everything waiting.
  void persist(int id);
  // Writes every waiting id in one transaction; true when they all got through.
  bool writePending();
  void failed(const std::string& what);
  Entry* find(int id);
  void insert(Entry e);
  void remove(int id);
  void noteEarliest();

  std::string path_;
  Clock& clock_;
  Show show_;
  Trace trace_;
  sqlite3* db_ = nullptr;
  bool read_ = false;               // the file's rows are in the schedule
  bool failing_ = false;            // a failure was logged; quiet until writes get through again
  std::set<std::int64_t> pending_;  // ids whose rows do not match the schedule yet
  std::string why_;                 // SQLite's word on the last open or read that failed
  std::vector<Entry> entries_;
  Ticks earliest_ = 0;  // the soonest due time of the schedule
  Subscription frameSub_;
  Event<>& frameStarted_;
};

// Shows a notification through the org.freedesktop.Notifications service of the session bus
// (or of the bus at `address`), naming the game's desktop entry. Texts that are not UTF-8 are
// repaired (each bad byte becomes U+FFFD) and cut to a few KiB, since libdbus aborts the process
// on a string that is not UTF-8. Without a bus it logs one line and shows nothing from then on.
// The connection is private to this object: it is flushed and closed when the object goes.
class DbusNotifier {
 public:
  explicit DbusNotifier(std::string address = {});
  ~DbusNotifier();
  DbusNotifier(const DbusNotifier&) = delete;
  DbusNotifier& operator=(const DbusNotifier&) = delete;
  bool show(const std::string& title, const std::string& message);

 private:
  std::string address_;
  void* bus_ = nullptr;
  bool tried_ = false;
};

// `text` as valid UTF-8 of at most `maxBytes` bytes: every byte that does not begin or continue a
// well-formed sequence, and NUL, becomes U+FFFD; a longer text is cut at a character's start.
std::string repairedUtf8(std::string_view text, std::size_t maxBytes);

}  // namespace brak
