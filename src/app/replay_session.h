// Replays in the running game: recording each level run from the moment its scene is built to the
// frame its finish panel comes up, and playing a recorded run back into a fresh world.
//
// A run depends on the random state, the clock, the frame loop's clocks, the held keys and the
// saved keys it reads, all taken when the level's scene is about to be built; then on its inputs
// and frame lengths. The same code notes what a run reads and digests its end in both directions,
// so that a played-back run ends with the recorded digest exactly when it ran the same.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/desktop/replay_file.h"
#include "backends/desktop/replay_shelf.h"
#include "backends/headless/trace_writer.h"
#include "core/accessibility.h"
#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/replays.h"
#include "platform/store.h"

namespace brak {

// The store the world writes through: passes everything to the inner store and notes the keys
// touched. A run's state is every key the session had touched when the run began (persistent
// services read theirs at boot) with its value then, and every key the run touched first with
// its value before that touch.
class RunStateStore final : public Store {
 public:
  explicit RunStateStore(Store& inner) : inner_(&inner) {}

  std::int32_t getInt(std::string_view key) override;
  void setInt(std::string_view key, std::int32_t value) override;
  std::string getString(std::string_view key) override;
  void setString(std::string_view key, std::string_view value) override;
  bool hasKey(std::string_view key) override;
  void deleteKey(std::string_view key) override;
  void save() override { inner_->save(); }

  // A run begins: takes the values of the keys touched so far and notes the run's own touches.
  void beginNoting();
  void stopNoting() { noting_ = false; }
  // The run's state: the keys above with their values, sorted by key (absent ones left out).
  std::vector<std::pair<std::string, Replay::Value>> before() const;
  // The keys the run touched with their values now: what a digest covers.
  std::string touchedNow();
  // Serves from a memory store holding exactly `state`, in place of the inner store (playback).
  void replaceWith(const std::vector<std::pair<std::string, Replay::Value>>& state);

 private:
  void note(std::string_view key);
  void keepBefore(std::string_view key);

  Store* inner_;
  std::unique_ptr<MemoryStore> own_;  // playback's store
  bool noting_ = false;
  std::unique_ptr<MemoryStore> touched_ = std::make_unique<MemoryStore>();  // the keys the run touched
  std::unique_ptr<MemoryStore> before_ = std::make_unique<MemoryStore>();   // the run's state
  // Every key the session touched. The key sets live in recycled memory, so that a key first
  // touched in a running level's frame takes room kept for it.
  std::unique_ptr<MemoryStore> seen_ = std::make_unique<MemoryStore>();
};

// The accessibility options that change play (accessChangesPlay) and were on in the run's saved
// state: a run shaped by any of them is never kept as a level's best, and checking it says so.
std::vector<AccessOption> playShapingOptions(const Replay& replay);

class ReplaySession {
 public:
  struct Parts {
    EngineWorld& engine;
    Random& random;
    ManualClock& clock;
    RunStateStore& store;
    TraceWriter& trace;  // its sections give the end state's digest
    std::uint64_t seed;
    int width, height;
    float dt;       // a headless frame's length
    bool windowed;  // frames last the real time they took: each one's length is recorded
  };
  // Records every finished run into `shelf` (null: records nothing).
  ReplaySession(const Parts& parts, ReplayShelf* shelf);
  // Plays `replay` back.
  ReplaySession(const Parts& parts, Replay replay);
  ~ReplaySession();
  ReplaySession(const ReplaySession&) = delete;
  ReplaySession& operator=(const ReplaySession&) = delete;

  // The loop calls these around each engine frame: `frame` counts from 0 at boot.
  // Playback queues the frame's inputs and gives the frame's length; else `dt` is kept.
  float beforeFrame(std::uint64_t frame, float dt);
  void afterFrame(std::uint64_t frame);

  bool playing() const { return playback_.has_value(); }
  // Playback: the level was built and the run is under way (or over).
  bool started() const { return runStart_.has_value(); }
  // Playback: the run's end frame was reached (its finish panel, or too far past the recorded end).
  bool over() const { return over_; }
  // The trace frame of the session frame `frame`: playback numbers its lines as the recorded
  // session did.
  std::uint64_t traceFrame(std::uint64_t frame) const;
  // Playback has reached the run's first frame: trace lines from here on belong to the run.
  bool tracesRun(std::uint64_t frame) const { return runStart_ && frame >= *runStart_; }

  struct Outcome {
    std::int32_t score = 0;
    std::optional<std::uint64_t> endFrame;  // none when the finish panel never came
    std::uint64_t digest = 0;
  };
  const Outcome& outcome() const { return outcome_; }
  const Replay& replay() const { return *playback_; }
  // Called with each finished run's replay as it is kept (`best`: as the level's best).
  std::function<void(const Replay& run, const std::string& text, bool best)> runKept;
  // Frames past the recorded end after which playback gives up waiting for the finish panel.
  static constexpr std::uint64_t kGraceFrames = 600;

 private:
  void sceneBuilding(std::string_view scene);
  void finish(std::uint64_t runFrame);
  std::uint64_t digestNow();

  Parts p_;
  ReplayShelf* shelf_ = nullptr;
  std::optional<Replay> playback_;
  Subscription building_;
  std::uint64_t frame_ = 0;  // the session frame under way, or the next one between frames
  bool inFrame_ = false;
  std::optional<std::uint64_t> runStart_;  // session frame of the run's frame 0
  bool recording_ = false;
  bool overflow_ = false;
  bool over_ = false;
  std::size_t nextInput_ = 0;
  Replay rec_;           // what is being recorded
  Input::Held recHeld_;  // the keys held as the recorded changes leave them
  std::vector<std::string> widgetNames_;
  std::int32_t bestAtStart_ = 0;
  Outcome outcome_;
};

// The leaderboard's watch buttons: each level's best run, kept on the shelf, is played by a
// second copy of the game (`--replay FILE`) in a window of its own, so that the player's session
// and save are left as they are. A headless session starts it headless. One copy plays at a
// time: while it runs, another watch starts nothing; it is reaped as soon as it ends.
class BestReplays final : public Replays {
 public:
  BestReplays(ReplayShelf& shelf, std::string dataDir, bool headless)
      : shelf_(shelf), dataDir_(std::move(dataDir)), headless_(headless) {}
  ~BestReplays() override;
  BestReplays(const BestReplays&) = delete;
  BestReplays& operator=(const BestReplays&) = delete;

  bool hasBest(std::string_view level) const override { return !shelf_.bestOf(level).empty(); }
  Watch watchBest(std::string_view level) override;
  void forgetAll() override;
  // Checks a fetched run's replay in a copy of the game (`--verify-replay FILE`, the same check the
  // server makes) and, once it verifies, plays it as the best runs are played. The check runs
  // beside the session; poll() reaps it and starts the playing copy.
  Watch watchVerified(const std::filesystem::path& file);
  // Called when a fetched run's check finds that it does not verify here.
  std::function<void()> fetchedRefused;
  bool checking() const { return checker_ > 0; }
  // Reaps the copy once it has ended (the loop calls it every frame; one system call while a copy
  // runs, none otherwise).
  void poll();
  bool playing() const { return child_ > 0; }
  // Waits up to `wait` for the check of a fetched run to end, and starts its playing copy once it
  // verifies (the end of a headless session, whose frames take no time).
  void finishCheck(std::chrono::milliseconds wait);

 private:
  ReplayShelf& shelf_;
  std::string dataDir_;
  bool headless_;
  int child_ = 0;    // the process id of the copy playing, until it is reaped
  int checker_ = 0;  // the copy checking a fetched replay, until it is reaped
  std::filesystem::path checked_;
  // Starts this program again with `args`, its output to /dev/null; its process id, or 0.
  int spawn(const std::vector<std::string>& args);
};

}  // namespace brak
