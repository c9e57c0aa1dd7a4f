/*
 * Keeps a list of reminders in memory and mirrors each change to a table in the save file. The
 * constructor opens the file, loads earlier reminders and subscribes to the frame event; from then
 * on each frame checks the list for due entries. The list is what the methods consult, and the
 * table is read only at the start, so without a database scheduling still works until the process
 * ends. A separate class sends a single notification over the session bus and connects on first
 * use.
 */
#include "backends/desktop/scheduled_notifications.h"

#include <dbus/dbus.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace brak {

namespace {
// The saved state's own check accepts only certain tables in this file, this name among them, and
// treats other objects as corruption. Renaming the table or adding an index here would get the
// whole save moved aside unless that check changes too. `due` is in clock ticks, `repeat_seconds`
// in seconds.
constexpr const char* kCreateNotifications =
    "CREATE TABLE IF NOT EXISTS notifications(id INTEGER PRIMARY KEY NOT NULL, channel TEXT NOT NULL, "
    "title TEXT NOT NULL, message TEXT NOT NULL, due INTEGER NOT NULL, repeat_seconds REAL NOT NULL)";

// Rounds to the nearest tick instead of cutting off, so a product just under a whole tick does not
// lose one.
Ticks secondsToTicks(double s) {
  return static_cast<Ticks>(std::llround(s * static_cast<double>(kTicksPerSecond)));
}

std::string seconds(double s) { return std::to_string(std::llround(s)); }
}  // namespace

ScheduledNotifications::ScheduledNotifications(const std::string& savePath, Clock& clock,
                                               Event<>& frameStarted, Show show, Trace trace)
    : clock_(clock), show_(std::move(show)), trace_(std::move(trace)), frameStarted_(frameStarted) {
  if (sqlite3_open_v2(savePath.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // Reported before the close, since the message is read from db_. SQLite usually hands out a
    // connection even when opening fails, so it must still be closed.
    failed("the save file cannot be opened");
    sqlite3_close(db_);
    // A null db_ is what makes store() and erase() do nothing later on.
    db_ = nullptr;
  } else {
    // Another connection may hold a lock on the save file; a statement waits up to 200 ms for it
    // before failing.
    sqlite3_busy_timeout(db_, 200);
    if (!exec(kCreateNotifications)) failed("the notification table cannot be made");
    load();
  }
  frameSub_ = frameStarted_.subscribe([this] { deliverDue(); });
}

ScheduledNotifications::~ScheduledNotifications() {
  // The subscription captures `this`, so it must end before the object does.
  frameStarted_.unsubscribe(frameSub_);
  if (db_) sqlite3_close(db_);
}

// Logs the first failure only; later ones are silent for the life of the object.
void ScheduledNotifications::failed(const char* what) {
  if (warned_) return;
  warned_ = true;
  logLine(std::string("notifications: ") + what +
          (db_ ? std::string(": ") + sqlite3_errmsg(db_) : std::string()) +
          "; reminders are kept for this session only");
}

bool ScheduledNotifications::exec(const char* sql) {
  return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void ScheduledNotifications::load() {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(
          db_, "SELECT id, channel, title, message, due, repeat_seconds FROM notifications ORDER BY id", -1,
          &st, nullptr) != SQLITE_OK) {
    failed("the notification table cannot be read");
    return;
  }
  while (sqlite3_step(st) == SQLITE_ROW) {
    Entry e;
    e.id = sqlite3_column_int(st, 0);
    auto text = [&](int col) {
      const unsigned char* t = sqlite3_column_text(st, col);
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    e.channel = text(1);
    e.title = text(2);
    e.message = text(3);
    e.due = sqlite3_column_int64(st, 4);
    // A negative interval in the file becomes 0, which means shown once.
    e.repeatSeconds = std::max(0.0, sqlite3_column_double(st, 5));
    entries_.push_back(std::move(e));
  }
  sqlite3_finalize(st);
}

// Writes the entry as a whole row; an existing row with the same id is replaced.
void ScheduledNotifications::store(const Entry& e) {
  if (!db_) return;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(
          db_,
          "INSERT OR REPLACE INTO notifications(id, channel, title, message, due, repeat_seconds) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
          -1, &st, nullptr) != SQLITE_OK) {
    failed("a notification cannot be saved");
    return;
  }
  sqlite3_bind_int(st, 1, e.id);
  sqlite3_bind_text(st, 2, e.channel.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 3, e.title.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 4, e.message.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(st, 5, e.due);
  sqlite3_bind_double(st, 6, e.repeatSeconds);
  if (sqlite3_step(st) != SQLITE_DONE) failed("a notification cannot be saved");
  sqlite3_finalize(st);
}

void ScheduledNotifications::erase(int id) {
  if (!db_) return;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "DELETE FROM notifications WHERE id = ?1", -1, &st, nullptr) != SQLITE_OK)
    return;
  sqlite3_bind_int(st, 1, id);
  if (sqlite3_step(st) != SQLITE_DONE) failed("a notification cannot be removed");
  sqlite3_finalize(st);
}

// One more than the highest id in the list: ids 2 and 5 give 6, an empty list gives 1. Nothing is
// reserved, so a second call before SendCustom returns the same id.
int ScheduledNotifications::GenerateNotificationId() {
  int id = 1;
  for (const Entry& e : entries_) id = std::max(id, e.id + 1);
  return id;
}

void ScheduledNotifications::SendCustom(const NotificationSettings& s) {
  Entry e;
  e.id = s.id;
  e.channel = s.channel;
  e.title = s.title;
  e.message = s.message;
  // A negative delay counts as none, making the reminder due at once.
  e.due = clock_.now() + secondsToTicks(std::max(0.0, s.delaySeconds));
  e.repeatSeconds = s.repeat ? std::max(0.0, s.repeatIntervalSeconds) : 0;
  // An entry is replaced when it shares a non-empty channel or the id. If channel "daily" holds id
  // 3 and a new one arrives with id 7, the new text and time are kept under id 3, so a later
  // Cancel needs 3.
  auto same = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& x) {
    return (!e.channel.empty() && x.channel == e.channel) || x.id == e.id;
  });
  if (same != entries_.end()) {
    // A channel keeps one notification under its first identifier.
    if (!e.channel.empty() && same->channel == e.channel) e.id = same->id;
    erase(same->id);
    *same = e;
  } else {
    entries_.push_back(e);
  }
  store(e);
  if (trace_)
    trace_("notify:" + e.title + "|" + e.message + "|" + seconds(s.delaySeconds) + "|" +
           seconds(e.repeatSeconds));
}

void ScheduledNotifications::Cancel(int id) {
  std::erase_if(entries_, [&](const Entry& e) { return e.id == id; });
  erase(id);
}

void ScheduledNotifications::deliverDue() {
  // Without a `show`, due entries stay in the list unchanged instead of being dropped.
  if (!show_ || entries_.empty()) return;
  const Ticks now = clock_.now();
  // The index moves on only when the entry stays; removing one shifts the next into the same
  // place.
  for (std::size_t i = 0; i < entries_.size();) {
    Entry& e = entries_[i];
    if (e.due > now) {
      ++i;
      continue;
    }
    // `e` refers into entries_, so the callback must not schedule or cancel anything.
    show_(e.title, e.message);
    // The due time moves in whole steps until it is past now. Due at 100 s, repeating every 60 s
    // and seen at 250 s, it goes to 160, 220 and 280: one showing, the next at 280. The step is at
    // least one tick, since a tiny interval rounded to zero would loop forever.
    if (e.repeatSeconds > 0) {
      // A reminder missed while the game was closed is shown once, then keeps its daily rhythm.
      const Ticks step = std::max<Ticks>(1, secondsToTicks(e.repeatSeconds));
      while (e.due <= now) e.due += step;
      store(e);
      ++i;
    } else {
      // The row goes first because `e` is no longer valid once the list entry is erased.
      erase(e.id);
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

// ---- the session bus --------------------------------------------------------------------------

DbusNotifier::DbusNotifier() = default;

DbusNotifier::~DbusNotifier() {
  if (bus_) dbus_connection_unref(static_cast<DBusConnection*>(bus_));
}

// True means the message was handed to the bus, not that it was displayed: no reply is awaited.
bool DbusNotifier::show(const std::string& title, const std::string& message) {
  if (!bus_) {
    if (tried_) return false;
    // Set before connecting, so a failed attempt is not repeated and logged for each reminder.
    tried_ = true;
    DBusError err;
    dbus_error_init(&err);
    bus_ = dbus_bus_get_private(DBUS_BUS_SESSION, &err);
    if (!bus_) {
      logLine(std::string("notifications: no session bus (") + (err.message ? err.message : "unknown") +
              "); reminders are not shown");
      dbus_error_free(&err);
      return false;
    }
    // By default libdbus ends the process when a bus connection drops; losing the bus must not
    // close the game.
    dbus_connection_set_exit_on_disconnect(static_cast<DBusConnection*>(bus_), false);
  }
  DBusMessage* m =
      dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                   "org.freedesktop.Notifications", "Notify");
  if (!m) return false;
  const char* app = "Brakkalor";
  const char* icon = "";
  const char* summary = title.c_str();
  const char* body = message.c_str();
  // Zero asks for a new notification instead of replacing one, and the timeout of -1 leaves its
  // duration to the notification service.
  const dbus_uint32_t replaces = 0;
  const dbus_int32_t timeout = -1;
  DBusMessageIter args, actions, hints;
  dbus_message_iter_init_append(m, &args);
  // The order and types must match Notify's signature: string, uint32, three strings, an array of
  // strings, a dictionary, int32. The first append that fails stops the rest.
  bool ok = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &body);
  // Actions and hints are empty but must still be present, so each container is opened and closed
  // at once.
  ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions) &&
       dbus_message_iter_close_container(&args, &actions);
  ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
       dbus_message_iter_close_container(&args, &hints);
  ok = ok && dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);
  if (ok) ok = dbus_connection_send(static_cast<DBusConnection*>(bus_), m, nullptr);
  // Sending only queues the message; the flush writes it out, as no main loop here would do so.
  if (ok) dbus_connection_flush(static_cast<DBusConnection*>(bus_));
  // Drops this function's own reference whether or not sending worked; a queued message is held by
  // the connection.
  dbus_message_unref(m);
  return ok;
}

}  // namespace brak
