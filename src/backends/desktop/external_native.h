// An external native layer: a program the player names with --native-layer CMD. The game starts
// it as a child process and speaks one JSON message per line both ways: what the game sends
// goes to the child's standard input, and each line the child prints on its standard output comes
// back as a message. Lines that are not JSON are logged and ignored. The child's standard error
// is the game's.
//
// CMD is split into arguments without a shell: words are separated by blanks; '...' keeps its
// text as it stands; "..." keeps blanks, with \" and \\ as escapes; outside quotes a backslash
// keeps the next character. No variables, globs, pipes or redirections; the first word is looked
// up on PATH. For shell features, name a shell: --native-layer "sh -c '...'".
//
// A reader thread moves the child's lines into a locked queue; they reach the listener on the
// main thread at a frame start. The child runs in a process group of its own (and, on Linux, gets
// SIGTERM should the game die first). When the game ends, the child's input is closed; after half
// a second the whole group, with whatever the layer started, is sent SIGTERM, and SIGKILL half a
// second later if any of it is still there. Should the game die without doing so (SIGKILL, a
// crash), a watchdog process that notices the game is gone does the same to the group.
#pragma once

#include <sys/types.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/event.h"
#include "platform/native.h"

namespace brak {

class ExternalNative final : public NativeLayer {
 public:
  // A message of the bridge is a compact object of a few short strings: a longer line is dropped.
  static constexpr std::size_t kMaxLineBytes = std::size_t{8} * 1024;
  static constexpr std::size_t kMaxQueuedLines = 1024;  // undelivered lines beyond this are dropped
  // What one frame hands over at most, so that a flood reaches the trace at 8 KiB a frame at
  // most; the rest of that frame's lines are dropped and counted. A line of the longest kind
  // always passes alone.
  static constexpr std::size_t kMaxLinesPerFrame = 64;
  static constexpr std::size_t kMaxBytesPerFrame = kMaxLineBytes;

  // Starts `command` at once; a command that cannot start gives one log line, and messages to it
  // are then dropped with a log line each. `trace`, when given, records each frame's count of
  // dropped lines as the event "native-dropped:N", which no flood of the log holds back.
  using Trace = std::function<void(std::string_view)>;
  ExternalNative(Event<>& frameStarted, const std::string& command, Trace trace = {});
  ~ExternalNative() override;
  ExternalNative(const ExternalNative&) = delete;
  ExternalNative& operator=(const ExternalNative&) = delete;

  void setListener(std::shared_ptr<NativeListener> listener) override;
  void receiveOmbrelMessage(const std::string& message) override;

  // The frame-start step: hands the lines that arrived to the listener.
  void deliver();
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  pid_t watchdogPid() const { return watchdog_; }

  // The arguments of a command line, or nothing when a quote is left open or it is empty.
  static std::optional<std::vector<std::string>> splitCommand(std::string_view command);

 private:
  // What the reader thread hands over: a line, or a note for the log.
  struct Incoming {
    std::string text;
    bool isNote = false;
  };
  void readLoop();
  void stopChild();
  void startWatchdog();
  void stopWatchdog();

  Event<>& frameStarted_;
  Trace trace_;
  Subscription subscription_;
  std::shared_ptr<NativeListener> listener_;
  pid_t pid_ = -1;
  pid_t watchdog_ = -1;                 // ends the layer's group should the game die without doing so
  int toWatchdog_ = -1;                 // the game's end of the watchdog's pipe
  int toChild_ = -1;                    // the child's standard input, our end
  int fromChild_ = -1;                  // the child's standard output, our end
  int wakeRead_ = -1, wakeWrite_ = -1;  // ends the reader thread's wait
  bool writeFailed_ = false;
  bool reaped_ = false;  // the child has exited and was waited for
  std::thread reader_;
  std::mutex mutex_;
  std::deque<Incoming> queue_;  // guarded by mutex_
  std::deque<Incoming>
      inbox_;               // main thread: the lines being delivered (kept, so idle frames allocate nothing)
  bool queueFull_ = false;  // guarded by mutex_: lines are being dropped
};

}  // namespace brak
