// Sections: the schedule's rules; the table (opening, reading, writing with retries); the
// schedule; the session bus.
#include "backends/desktop/scheduled_notifications.h"

#include <dbus/dbus.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <thread>

#include "backends/desktop/sqlite_store.h"
#include "platform/log.h"

namespace brak {

namespace {

// ---- the schedule's rules --------------------------------------------------------------------

// Seconds to ticks for a value already checked to be small enough (ten years is 3.2e15 ticks).
Ticks secondsToTicks(double s) {
  return static_cast<Ticks>(std::llround(s * static_cast<double>(kTicksPerSecond)));
}

std::string wholeSeconds(double s) { return std::to_string(std::llround(s)); }

bool reminderRepeatInRange(double s) {
  return s == 0 || (s >= ScheduledNotifications::kShortestRepeatSeconds &&
                    s <= ScheduledNotifications::kLongestRepeatSeconds);
}

bool reminderDueInRange(Ticks t) { return t >= 0 && t <= kLatestTicks; }

// The next time of a repeating reminder shown at `now`: the first time on its grid (`due` plus
// whole intervals) at least half an interval after `now`, so that a reminder caught up after a
// closed spell is not shown twice in a row. Every sum stays below 2^63: `due` and `now` are at
// most kLatestTicks (3.2e18) and `step` at most ten years (3.2e15). -1 when the next time, or
// `now`, lies past the dates a clock can show.
Ticks nextReminderDue(Ticks due, Ticks step, Ticks now) {
  if (!reminderDueInRange(now) || !reminderDueInRange(due) || step <= 0) return -1;
  if (due > now) return due;
  const Ticks behind = now - due + step / 2;
  const Ticks next = due + (behind / step + 1) * step;
  return reminderDueInRange(next) ? next : -1;
}

// A column as the log shows it: its text form, or the type of a BLOB or NULL.
std::string reminderColumnText(sqlite3_stmt* st, int col) {
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL:
      return "NULL";
    case SQLITE_BLOB:
      return "a BLOB";
    default: {
      const auto* t = static_cast<const char*>(static_cast<const void*>(sqlite3_column_text(st, col)));
      return t ? std::string(
                     t, std::min<std::size_t>(static_cast<std::size_t>(sqlite3_column_bytes(st, col)), 40))
               : std::string();
    }
  }
}

}  // namespace

// ---- the table -------------------------------------------------------------------------------

ScheduledNotifications::ScheduledNotifications(const std::string& savePath, Clock& clock,
                                               Event<>& frameStarted, Show show, Trace trace)
    : path_(savePath),
      clock_(clock),
      show_(std::move(show)),
      trace_(std::move(trace)),
      frameStarted_(frameStarted) {
  if (!attach())
    failed("cannot read the reminders in " + path_ + " (" + why_ +
           "); new ones are kept in memory and written when the file can be");
  frameSub_ = frameStarted_.subscribe([this] { deliverDue(); });
}

ScheduledNotifications::~ScheduledNotifications() {
  // The subscription captures `this`, so it must end before the object does.
  frameStarted_.unsubscribe(frameSub_);
  if (db_) sqlite3_close(db_);
}

void ScheduledNotifications::failed(const std::string& what) {
  if (!failing_) logLine("notifications: " + what);
  failing_ = true;
  // Later tries are quick ones: the retries on the timer and at the end wait for the lock.
  if (db_) sqlite3_busy_timeout(db_, 0);
}

bool ScheduledNotifications::attach() {
  // A connection that SQLite opened read-only stays so: only a fresh one sees the file writable.
  if (db_ && read_ && sqlite3_db_readonly(db_, "main") == 1) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
  if (!db_) {
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      why_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      return false;
    }
    sqlite3_busy_timeout(db_, failing_ ? 0 : SqliteStore::kBusyTimeoutMs);
  }
  if (read_) return true;
  // A file that cannot be written may still hold the table: then it is read all the same.
  const bool readOnly = sqlite3_db_readonly(db_, "main") == 1;
  if (sqlite3_exec(db_, SqliteStore::ifMissing(SqliteStore::kNotificationsTable).c_str(), nullptr, nullptr,
                   nullptr) != SQLITE_OK &&
      !readOnly) {
    why_ = sqlite3_errmsg(db_);
    return false;
  }
  read_ = load(db_);
  if (!read_) why_ = sqlite3_errmsg(db_);
  if (!read_ && readOnly) {
    // A read-only folder cannot hold the locks of a WAL file: read it as a file nobody changes.
    sqlite3* file = nullptr;
    if (sqlite3_open_v2(SqliteStore::immutableUri(path_).c_str(), &file,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK)
      read_ = load(file);
    sqlite3_close(file);
  }
  return read_;
}

bool ScheduledNotifications::load(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT id, channel, title, message, due, repeat_seconds FROM notifications", -1,
                         &st, nullptr) != SQLITE_OK) {
    // A read-only file without the table holds no reminders; any other failure is a failure.
    const std::string why = sqlite3_errmsg(db);
    return sqlite3_db_readonly(db, "main") == 1 && why.find("no such table") != std::string::npos;
  }
  std::vector<Entry> rows;
  std::vector<sqlite3_int64> dropped;  // their ids
  std::string firstDropped;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Entry e;
    const sqlite3_int64 id = sqlite3_column_int64(st, 0);
    e.id = static_cast<int>(std::clamp<sqlite3_int64>(id, INT_MIN, INT_MAX));
    auto text = [&](int col) {
      const auto* t = static_cast<const char*>(static_cast<const void*>(sqlite3_column_text(st, col)));
      return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(st, col))) : std::string();
    };
    e.channel = text(1);
    e.title = text(2);
    e.message = text(3);
    const int dueType = sqlite3_column_type(st, 4), repeatType = sqlite3_column_type(st, 5);
    const bool numbers = (dueType == SQLITE_INTEGER || dueType == SQLITE_FLOAT) &&
                         (repeatType == SQLITE_INTEGER || repeatType == SQLITE_FLOAT);
    // A REAL due time is read only when it lies in range: past 2^63 the conversion saturates.
    const double dueReal = sqlite3_column_double(st, 4);
    e.due = dueType == SQLITE_FLOAT && !(dueReal >= 0 && dueReal <= static_cast<double>(kLatestTicks))
                ? -1
                : sqlite3_column_int64(st, 4);
    e.repeatSeconds = sqlite3_column_double(st, 5);
    if (numbers && id == e.id && reminderDueInRange(e.due) && reminderRepeatInRange(e.repeatSeconds)) {
      rows.push_back(std::move(e));
      continue;
    }
    if (dropped.empty())
      firstDropped = "id " + std::to_string(id) + ", due " + reminderColumnText(st, 4) + ", repeat " +
                     reminderColumnText(st, 5);
    dropped.push_back(id);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return false;
  for (Entry& e : rows) {
    if (pending_.count(e.id) || find(e.id)) continue;  // this session's schedule wins
    const bool channelTaken =
        !e.channel.empty() &&
        std::any_of(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.channel == e.channel; });
    if (channelTaken) {
      pending_.insert(e.id);  // the row goes: its channel is scheduled anew
      continue;
    }
    insert(std::move(e));
  }
  if (!dropped.empty()) {
    logLine("notifications: dropped " + std::to_string(dropped.size()) + " reminder" +
            (dropped.size() == 1 ? "" : "s") + " of " + path_ +
            " whose time or repeat interval is out of range (the first: " + firstDropped + ")");
    for (const sqlite3_int64 id : dropped)
      if (!pending_.count(id)) pending_.insert(id);
  }
  noteEarliest();
  return true;
}

void ScheduledNotifications::persist(int id) {
  pending_.insert(id);
  writePending();
}

bool ScheduledNotifications::writePending() {
  if (!attach()) {
    failed("could not write the reminders to " + path_ + " (" + why_ +
           "); keeping them in memory and retrying, further failures not logged");
    return false;
  }
  if (pending_.empty()) return true;
  const std::size_t waiting = pending_.size();
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* del = nullptr;
  bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_prepare_v2(db_,
                                "INSERT OR REPLACE INTO notifications(id, channel, title, message, due, "
                                "repeat_seconds) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                -1, &upsert, nullptr) == SQLITE_OK;
  ok = ok &&
       sqlite3_prepare_v2(db_, "DELETE FROM notifications WHERE id = ?1", -1, &del, nullptr) == SQLITE_OK;
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
    const Entry* e = *it >= INT_MIN && *it <= INT_MAX ? find(static_cast<int>(*it)) : nullptr;
    if (e) {
      sqlite3_bind_int(upsert, 1, e->id);
      sqlite3_bind_text(upsert, 2, e->channel.data(), static_cast<int>(e->channel.size()), SQLITE_STATIC);
      sqlite3_bind_text(upsert, 3, e->title.data(), static_cast<int>(e->title.size()), SQLITE_STATIC);
      sqlite3_bind_text(upsert, 4, e->message.data(), static_cast<int>(e->message.size()), SQLITE_STATIC);
      sqlite3_bind_int64(upsert, 5, e->due);
      sqlite3_bind_double(upsert, 6, e->repeatSeconds);
      ok = sqlite3_step(upsert) == SQLITE_DONE;
      sqlite3_reset(upsert);
    } else {
      sqlite3_bind_int64(del, 1, *it);
      ok = sqlite3_step(del) == SQLITE_DONE;
      sqlite3_reset(del);
    }
  }
  sqlite3_finalize(upsert);
  sqlite3_finalize(del);
  ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    const std::string why = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    failed("could not write the reminders to " + path_ + " (" + why +
           "); keeping them in memory and retrying, further failures not logged");
    return false;
  }
  pending_.clear();
  if (failing_) {
    failing_ = false;
    sqlite3_busy_timeout(db_, SqliteStore::kBusyTimeoutMs);
    logLine("notifications: writes to " + path_ + " work again; stored " + std::to_string(waiting) +
            " reminder change" + (waiting == 1 ? "" : "s") + " that had waited");
  }
  return true;
}

void ScheduledNotifications::save() {
  if (hasPending()) writePending();
}

bool ScheduledNotifications::flush(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!pending_.empty()) {
    if (writePending()) break;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (pending_.empty()) return true;
  std::string ids;
  std::size_t named = 0;
  for (const std::int64_t id : pending_) {
    if (++named > 5) {
      ids += ", ...";
      break;
    }
    ids += (ids.empty() ? "" : ", ") + std::to_string(id);
  }
  const bool one = pending_.size() == 1;
  logLine("notifications: " + std::to_string(pending_.size()) + " reminder change" + (one ? "" : "s") +
          " could not be written to " + path_ + " and " + (one ? "is" : "are") +
          " lost when the game ends (" + (one ? "id " : "ids ") + ids + ")");
  return false;
}

// ---- the schedule ----------------------------------------------------------------------------

ScheduledNotifications::Entry* ScheduledNotifications::find(int id) {
  const auto it =
      std::lower_bound(entries_.begin(), entries_.end(), id, [](const Entry& e, int v) { return e.id < v; });
  return it != entries_.end() && it->id == id ? &*it : nullptr;
}

void ScheduledNotifications::insert(Entry e) {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), e.id,
                                   [](const Entry& x, int v) { return x.id < v; });
  if (it != entries_.end() && it->id == e.id)
    *it = std::move(e);
  else
    entries_.insert(it, std::move(e));
}

void ScheduledNotifications::remove(int id) {
  const auto it =
      std::lower_bound(entries_.begin(), entries_.end(), id, [](const Entry& e, int v) { return e.id < v; });
  if (it != entries_.end() && it->id == id) entries_.erase(it);
}

void ScheduledNotifications::noteEarliest() {
  earliest_ = kLatestTicks;
  for (const Entry& e : entries_) earliest_ = std::min(earliest_, e.due);
}

int ScheduledNotifications::GenerateNotificationId() {
  if (entries_.empty()) return 1;
  // Ids are in order: one past the last, or else the first gap from 1 (ids of other writers may
  // reach the top of the range).
  if (entries_.back().id >= 1 && entries_.back().id < INT_MAX) return entries_.back().id + 1;
  int id = 1;
  for (const Entry& e : entries_)
    if (e.id == id) ++id;
  return id;
}

void ScheduledNotifications::SendCustom(const NotificationSettings& s) {
  const double delay = std::max(0.0, s.delaySeconds);
  const double repeat = s.repeat ? std::max(0.0, s.repeatIntervalSeconds) : 0;
  const Ticks now = clock_.now();
  if (!(delay <= static_cast<double>(kLatestTicks - std::min(now, kLatestTicks)) / kTicksPerSecond) ||
      !reminderRepeatInRange(repeat)) {
    logLine("notifications: the reminder \"" + s.title + "\" is not scheduled: its delay (" +
            std::to_string(delay) + " s) or repeat interval (" + std::to_string(repeat) +
            " s) is out of range");
    return;
  }
  Entry e;
  e.id = s.id;
  e.channel = s.channel;
  e.title = s.title;
  e.message = s.message;
  e.due = now + secondsToTicks(delay);
  e.repeatSeconds = repeat;
  auto same = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& x) {
    return (!e.channel.empty() && x.channel == e.channel) || x.id == e.id;
  });
  if (same != entries_.end()) {
    // A channel keeps one notification under its first identifier.
    if (!e.channel.empty() && same->channel == e.channel) e.id = same->id;
    const int old = same->id;
    remove(old);
    pending_.insert(old);
  }
  const int id = e.id;
  insert(std::move(e));
  noteEarliest();
  persist(id);
  if (trace_)
    trace_("notify:" + s.title + "|" + s.message + "|" + wholeSeconds(s.delaySeconds) + "|" +
           wholeSeconds(repeat));
}

void ScheduledNotifications::Cancel(int id) {
  remove(id);
  noteEarliest();
  persist(id);
}

void ScheduledNotifications::deliverDue() {
  if (!show_ || entries_.empty()) return;
  const Ticks now = clock_.now();
  if (now < earliest_) return;
  std::vector<Entry*> due;
  for (Entry& e : entries_)
    if (e.due <= now) due.push_back(&e);
  // The latest are the ones still worth showing; the order among equals is the ids'.
  std::stable_sort(due.begin(), due.end(), [](const Entry* a, const Entry* b) { return a->due > b->due; });
  const std::size_t shown = std::min<std::size_t>(due.size(), kShownAtOnce);
  for (std::size_t i = 0; i < shown; ++i) show_(due[i]->title, due[i]->message);
  if (due.size() > shown)
    logLine("notifications: " + std::to_string(due.size()) + " reminders were due at once; showed the " +
            std::to_string(shown) + " latest and dropped the rest as stale");
  // A one-off is done; a repeating one moves on. Either leaves due -1 when it goes.
  std::size_t outOfRange = 0;
  for (Entry* e : due) {
    pending_.insert(e->id);
    e->due = e->repeatSeconds == 0
                 ? -1
                 : nextReminderDue(e->due, std::max<Ticks>(1, secondsToTicks(e->repeatSeconds)), now);
    if (e->due < 0 && e->repeatSeconds != 0) ++outOfRange;
  }
  if (outOfRange > 0)
    logLine("notifications: dropped " + std::to_string(outOfRange) + " repeating reminder" +
            (outOfRange == 1 ? "" : "s") + " whose next time would be past the year 9999");
  std::erase_if(entries_, [](const Entry& e) { return e.due < 0; });
  noteEarliest();
  writePending();
}

// ---- the session bus -------------------------------------------------------------------------

std::string repairedUtf8(std::string_view text, std::size_t maxBytes) {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
  std::string out;
  out.reserve(std::min(text.size(), maxBytes));
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    std::size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (c >= 0x01 && c < 0x80) {
      len = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;  // no overlong forms
      if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    }
    bool good = len > 0 && i + len <= n;
    for (std::size_t k = 1; good && k < len; ++k) {
      const unsigned char b = p[i + k];
      good = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
    }
    const std::size_t take = good ? len : 1;
    const std::size_t grows = good ? len : sizeof kReplacement - 1;
    if (out.size() + grows > maxBytes) break;
    if (good)
      out.append(text.data() + i, len);
    else
      out.append(kReplacement, sizeof kReplacement - 1);
    i += take;
  }
  return out;
}

DbusNotifier::DbusNotifier(std::string address) : address_(std::move(address)) {}

DbusNotifier::~DbusNotifier() {
  // A private connection must be closed before its last reference goes, or libdbus aborts.
  if (auto* bus = static_cast<DBusConnection*>(bus_)) {
    dbus_connection_flush(bus);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
  }
}

bool DbusNotifier::show(const std::string& title, const std::string& message) {
  auto* bus = static_cast<DBusConnection*>(bus_);
  if (!bus) {
    if (tried_) return false;
    tried_ = true;
    DBusError err;
    dbus_error_init(&err);
    if (address_.empty()) {
      bus = dbus_bus_get_private(DBUS_BUS_SESSION, &err);
    } else if ((bus = dbus_connection_open_private(address_.c_str(), &err)) &&
               !dbus_bus_register(bus, &err)) {
      dbus_connection_close(bus);
      dbus_connection_unref(bus);
      bus = nullptr;
    }
    if (!bus) {
      logLine(std::string("notifications: no session bus (") + (err.message ? err.message : "unknown") +
              "); reminders are not shown");
      dbus_error_free(&err);
      return false;
    }
    dbus_connection_set_exit_on_disconnect(bus, false);
    bus_ = bus;
  }
  DBusMessage* m =
      dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                   "org.freedesktop.Notifications", "Notify");
  if (!m) return false;
  // The reply (the server's id for it) is of no use: no reply is asked for, none waits unread.
  dbus_message_set_no_reply(m, true);
  // Servers show a few lines: 4 KiB is far more than any shows, and bounds what a bad row sends.
  constexpr std::size_t kMaxText = 4096;
  const std::string summaryText = repairedUtf8(title, kMaxText);
  const std::string bodyText = repairedUtf8(message, kMaxText);
  const char* app = "Brakkalor";
  const char* icon = "";
  const char* summary = summaryText.c_str();
  const char* body = bodyText.c_str();
  const char* entryKey = "desktop-entry";
  const char* entry = BRAKKALOR_APP_ID;
  const dbus_uint32_t replaces = 0;
  const dbus_int32_t timeout = -1;
  DBusMessageIter args, actions, hints, pair, value;
  dbus_message_iter_init_append(m, &args);
  bool ok = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &body);
  ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions) &&
       dbus_message_iter_close_container(&args, &actions);
  // The desktop entry lets the server show the game's name and icon and group its notifications.
  ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
       dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &pair) &&
       dbus_message_iter_append_basic(&pair, DBUS_TYPE_STRING, &entryKey) &&
       dbus_message_iter_open_container(&pair, DBUS_TYPE_VARIANT, "s", &value) &&
       dbus_message_iter_append_basic(&value, DBUS_TYPE_STRING, &entry) &&
       dbus_message_iter_close_container(&pair, &value) && dbus_message_iter_close_container(&hints, &pair) &&
       dbus_message_iter_close_container(&args, &hints);
  ok = ok && dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);
  if (ok) ok = dbus_connection_send(bus, m, nullptr);
  if (ok) dbus_connection_flush(bus);
  dbus_message_unref(m);
  // Whatever the bus sent us (its signals) is read and dropped, so that nothing piles up.
  dbus_connection_read_write(bus, 0);
  while (DBusMessage* in = dbus_connection_pop_message(bus)) dbus_message_unref(in);
  return ok;
}

}  // namespace brak
