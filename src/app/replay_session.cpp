// Sections: the noting store, recording, playback, the end of a run.
#include "app/replay_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "core/keys.h"
#include "core/types.h"
#include "core/version.h"
#include "platform/log.h"
#include "run/game_manager.h"

namespace brak {

// ---- the noting store -------------------------------------------------------------------------

void RunStateStore::note(std::string_view key) {
  // Recorded whether or not a run is being noted, because beginNoting later copies the value of
  // each key in this set. A key first read at boot would otherwise be lost to the run's state.
  if (!seen_->hasKey(key)) seen_->setInt(key, 1);
  // Only the first touch within a run counts. Later touches would find a value the run may already
  // have changed.
  if (!noting_ || touched_->hasKey(key)) return;
  touched_->setInt(key, 1);
  // A key already in before_ got its value in beginNoting, at the start of the run. A key new to
  // the session gets it here, just ahead of the access that called note.
  if (!before_->find(key)) keepBefore(key);
}

void RunStateStore::keepBefore(std::string_view key) {
  // An absent key gets no entry, so a key the run creates does not show up in its starting state.
  if (!inner_->hasKey(key)) return;
  // The two kinds of value have separate getters, so the key itself must tell which one to call.
  if (keys::holdsText(key))
    before_->setString(key, inner_->getString(key));
  else
    before_->setInt(key, inner_->getInt(key));
}

std::int32_t RunStateStore::getInt(std::string_view key) {
  // Reads are noted as well as writes, since a run's course can depend on a value it never
  // changes.
  note(key);
  return inner_->getInt(key);
}
void RunStateStore::setInt(std::string_view key, std::int32_t value) {
  // This must come before the write: note copies the current value from the inner store, and after
  // setInt that would be the new one.
  note(key);
  inner_->setInt(key, value);
}
std::string RunStateStore::getString(std::string_view key) {
  note(key);
  return inner_->getString(key);
}
void RunStateStore::setString(std::string_view key, std::string_view value) {
  note(key);
  inner_->setString(key, value);
}
bool RunStateStore::hasKey(std::string_view key) {
  // Asking whether a key exists also counts as a touch, because the answer can steer the run.
  note(key);
  return inner_->hasKey(key);
}
void RunStateStore::deleteKey(std::string_view key) {
  // Noted first so that the value about to be deleted is still there to copy. touchedNow then
  // reports the key as absent.
  note(key);
  inner_->deleteKey(key);
}

void RunStateStore::beginNoting() {
  touched_ = std::make_unique<MemoryStore>();
  before_ = std::make_unique<MemoryStore>();
  // seen_ is kept from run to run, while the other two sets start empty. touched_ stays empty
  // here, so keys read only before the run enter its state but not its digest.
  seen_->forEach([this](std::string_view key, const MemoryStore::Value&) { keepBefore(key); });
  noting_ = true;
}

std::vector<std::pair<std::string, Replay::Value>> RunStateStore::before() const {
  std::vector<std::pair<std::string, Replay::Value>> out;
  before_->forEach([&](std::string_view key, const MemoryStore::Value& v) {
    if (const auto* n = std::get_if<std::int32_t>(&v))
      out.emplace_back(std::string(key), *n);
    else
      out.emplace_back(std::string(key), std::get<std::string>(v));
  });
  return out;
}

// Reads inner_ directly, so building the text adds no touches of its own. A run that touched three
// keys might give the lines coins=5, name="A" and gift absent, each ended by a newline.
std::string RunStateStore::touchedNow() {
  std::string out;
  touched_->forEach([&](std::string_view key, const MemoryStore::Value&) {
    out += key;
    if (!inner_->hasKey(key))
      out += " absent";
    else if (keys::holdsText(key))
      out += "=\"" + inner_->getString(key) + '"';
    else
      out += '=' + std::to_string(inner_->getInt(key));
    out += '\n';
  });
  return out;
}

void RunStateStore::replaceWith(const std::vector<std::pair<std::string, Replay::Value>>& state) {
  // This frees the previous playback store, which inner_ may still point to, so nothing may use
  // inner_ until it is set again at the end.
  own_ = std::make_unique<MemoryStore>();
  for (const auto& [key, value] : state) {
    if (const auto* n = std::get_if<std::int32_t>(&value))
      own_->setInt(key, *n);
    else
      own_->setString(key, std::get<std::string>(value));
  }
  inner_ = own_.get();
}

// ---- recording --------------------------------------------------------------------------------

namespace {
// What a recorded input costs in the file at most, and a window frame's length: a run that would
// pass the file's cap stops recording early rather than growing without bound.
constexpr std::size_t kInputLineBytes = 4;
constexpr std::size_t kFrameLengthBytes = 8;
constexpr std::size_t kReservedInputs = 2048;
// Room taken up front keeps the vector from reallocating during play. 32768 frames last about nine
// minutes at 60 frames a second.
constexpr std::size_t kReservedFrames = 1u << 15;

bool isLevelScene(std::string_view scene) { return levelFromName(scene).has_value(); }
}  // namespace

ReplaySession::ReplaySession(const Parts& parts, ReplayShelf* shelf) : p_(parts), shelf_(shelf) {
  // The callback captures this, so the destructor has to unsubscribe before the object goes away.
  building_ = p_.engine.sceneBuilding().subscribe([this](std::string_view s) { sceneBuilding(s); });
}

ReplaySession::ReplaySession(const Parts& parts, Replay replay) : p_(parts), playback_(std::move(replay)) {
  building_ = p_.engine.sceneBuilding().subscribe([this](std::string_view s) { sceneBuilding(s); });
  // Boot reads the saved state as the run's session had it.
  p_.store.replaceWith(playback_->state);
}

ReplaySession::~ReplaySession() { p_.engine.sceneBuilding().unsubscribe(building_); }

// Start of a run in both directions. In playback it puts the recorded starting conditions in
// place; otherwise it drops any recording still under way and, for a level scene with a shelf,
// captures those conditions into rec_.
void ReplaySession::sceneBuilding(std::string_view scene) {
  // The level's first frame is the next one when the scene is built inside a frame.
  const std::uint64_t first = inFrame_ ? frame_ + 1 : frame_;
  if (playback_) {
    // Playback starts once, at the first build of the recorded level. Other scenes pass by, and
    // building the level again does not rewind the run.
    if (runStart_ || scene != playback_->level) return;
    const Replay& r = *playback_;
    // A second replacement after the constructor's: it discards whatever boot and earlier scenes
    // wrote. It has to precede beginNoting, which copies values out of the store now in place.
    p_.store.replaceWith(r.state);
    p_.store.beginNoting();
    p_.random.setState(r.random);
    p_.clock.set(r.clock);
    p_.engine.setLoopClocks({r.time, r.timeScale, r.accumulator});
    p_.engine.input().setHeld(r.held);
    runStart_ = first;
    return;
  }
  // Any scene change ends an unfinished recording. With runStart_ empty, beforeFrame and
  // afterFrame do nothing for scenes that are not levels.
  recording_ = false;
  runStart_.reset();
  p_.store.stopNoting();
  if (!shelf_ || !isLevelScene(scene)) return;
  rec_ = Replay{};
  rec_.rules = kGameRulesVersion;
  rec_.game = kGameVersion;
  rec_.level = std::string(scene);
  // These reads come before beginNoting, which empties the touched set, so they do not enter the
  // digest. Playback makes no such reads and would otherwise end with a different one.
  rec_.car = p_.store.getInt(keys::kTemporaryGift) == 1 ? p_.store.getInt(keys::kTempCar)
                                                        : p_.store.getInt(keys::kCurrentCar);
  // Taken now because the saved best may already include this run's score by the time finish
  // compares them.
  bestAtStart_ = p_.store.getInt(keys::bestScore(scene));
  rec_.seed = p_.seed;
  rec_.startFrame = first;
  rec_.width = p_.width;
  rec_.height = p_.height;
  rec_.dt = p_.dt;
  rec_.clock = p_.clock.now();
  rec_.random = p_.random.state();
  const EngineWorld::LoopClocks c = p_.engine.loopClocks();
  rec_.time = c.time;
  rec_.timeScale = c.timeScale;
  rec_.accumulator = c.accumulator;
  rec_.held = p_.engine.input().held();
  recHeld_ = rec_.held;
  rec_.inputs.reserve(kReservedInputs);
  if (p_.windowed) rec_.frameMicros.reserve(kReservedFrames);
  p_.store.beginNoting();
  recording_ = true;
  overflow_ = false;
  runStart_ = first;
}

float ReplaySession::beforeFrame(std::uint64_t frame, float dt) {
  frame_ = frame;
  inFrame_ = true;
  if (playback_) {
    // The check against runStart_ also protects the unsigned subtraction below, which would wrap
    // for an earlier frame.
    if (!runStart_ || frame < *runStart_ || over_) return playback_->dt;
    // Inputs are numbered from the run's first frame: with a start at session frame 120, frame 125
    // is run frame 5.
    const std::uint64_t r = frame - *runStart_;
    const auto& inputs = playback_->inputs;
    Input& input = p_.engine.input();
    for (; nextInput_ < inputs.size() && inputs[nextInput_].frame <= r; ++nextInput_) {
      const ReplayInput& in = inputs[nextInput_];
      // An input whose frame has passed is skipped rather than queued late.
      if (in.frame < r) continue;
      if (in.isKey)
        input.queueKey(in.key, in.down);
      else
        input.queuePointer(in.pointer);
    }
    return playback_->frameSeconds(r);
  }
  if (!recording_ || !runStart_ || frame < *runStart_) return dt;
  const std::uint64_t r = frame - *runStart_;
  Input& input = p_.engine.input();
  for (const auto& k : input.pendingKeys()) {
    // A change to the state the key is already in does nothing: it is left out.
    bool& held = recHeld_.keys[static_cast<std::size_t>(k.key)];
    if (held == k.down) continue;
    // recHeld_ follows the changes within one frame too, so a press and release of the same key
    // are both recorded, while a repeated press is dropped.
    held = k.down;
    ReplayInput in;
    in.frame = r;
    in.isKey = true;
    in.key = k.key;
    in.down = k.down;
    rec_.inputs.push_back(std::move(in));
  }
  for (const auto& pa : input.pendingPointers()) {
    ReplayInput in;
    in.frame = r;
    in.isKey = false;
    in.pointer = pa;
    rec_.inputs.push_back(std::move(in));
  }
  // The frame is run with the rounded length that is recorded, not the measured one, so that
  // playback can repeat it. A dt of 0.0166667 s becomes 16667 microseconds, and a stall of 3 s is
  // cut to 1 s.
  if (p_.windowed) {
    const auto micros =
        static_cast<std::uint32_t>(std::clamp(std::lround(static_cast<double>(dt) * 1e6), 100L, 1'000'000L));
    rec_.frameMicros.push_back(micros);
    dt = static_cast<float>(micros) / 1e6f;
  }
  // An estimate from the counts so far: 1000 inputs and 6000 window frames count as 4000 + 48000 =
  // 52000 bytes. finish measures the real text. Headless runs have no frame lengths, so only their
  // inputs add to the sum.
  if (rec_.inputs.size() * kInputLineBytes + rec_.frameMicros.size() * kFrameLengthBytes > kMaxReplayBytes ||
      r >= kMaxReplayEndFrame) {
    logLine("replays: this run's replay would pass " + std::to_string(kMaxReplayBytes >> 10) + " KiB (" +
            std::to_string(rec_.inputs.size()) + " inputs in " + std::to_string(r + 1) +
            " frames); it is not kept");
    recording_ = false;
    p_.store.stopNoting();
  }
  return dt;
}

// ---- the end of a run -------------------------------------------------------------------------

std::uint64_t ReplaySession::digestNow() {
  // The frame number is fixed at 0, so the digest does not depend on when in the session the run
  // ended. The replace handler keeps text that is not valid UTF-8 from throwing.
  const std::string line =
      p_.trace.line(0, p_.engine, {}).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::uint64_t h = replayDigest(line);
  const Random::State s = p_.random.state();
  for (const std::uint32_t w : s) {
    // Each word is split low byte first by shifts, so the digest is the same whatever the
    // machine's byte order: 0x01020304 gives 04 03 02 01.
    const unsigned char bytes[4] = {static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8),
                                    static_cast<unsigned char>(w >> 16), static_cast<unsigned char>(w >> 24)};
    h = replayDigest(std::string_view(reinterpret_cast<const char*>(bytes), 4), h);
  }
  return replayDigest(p_.store.touchedNow(), h);
}

void ReplaySession::afterFrame(std::uint64_t frame) {
  inFrame_ = false;
  // A scene built between frames starts its run at this frame number, the same one sceneBuilding
  // computes for a build inside the frame just ended.
  frame_ = frame + 1;
  if (!runStart_ || frame < *runStart_ || over_) return;
  if (!playback_ && !recording_) return;
  const std::uint64_t r = frame - *runStart_;
  GameManager* gm = GameManager::instance.get();
  // The scene name is compared too, so a panel counts only while the run's own level is the
  // current scene.
  const bool finished = gm && gm->finishPanel && gm->finishPanel->gameObject().activeSelf() &&
                        p_.engine.sceneName() == (playback_ ? playback_->level : rec_.level);
  if (playback_) {
    if (finished) {
      // The outcome is fixed on the first frame that shows the panel, and over_ keeps later frames
      // from changing it. The recorder digests at the same point, which makes the two comparable.
      outcome_ = {gm->score, r, digestNow()};
      over_ = true;
    } else if (r >= playback_->endFrame + kGraceFrames) {
      // With a recorded end at run frame 3000, playback gives up at frame 3600 and leaves the end
      // frame empty. The score is 0 if there is no game manager.
      outcome_ = {gm ? gm->score : 0, std::nullopt, digestNow()};
      over_ = true;
    }
    return;
  }
  if (finished) finish(r);
}

std::vector<AccessOption> playShapingOptions(const Replay& replay) {
  std::vector<AccessOption> out;
  for (const AccessOption option : kAccessOptions) {
    if (!accessChangesPlay(option)) continue;
    for (const auto& [key, value] : replay.state)
      if (key == accessKey(option) && std::holds_alternative<std::int32_t>(value) &&
          std::get<std::int32_t>(value) == 1)  // only 1 turns an option on, as accessOn reads it
        out.push_back(option);
  }
  return out;
}

// Called only from afterFrame once the finish panel is up, which guarantees a game manager, and
// only while recording, which guarantees a shelf.
void ReplaySession::finish(std::uint64_t runFrame) {
  recording_ = false;
  GameManager* gm = GameManager::instance.get();
  rec_.endFrame = runFrame;
  rec_.score = gm->score;
  rec_.digest = digestNow();
  rec_.state = p_.store.before();
  p_.store.stopNoting();
  const std::string text = writeReplay(rec_);
  if (text.empty() || text.size() > kMaxReplayBytes) {
    logLine("replays: this run's replay would pass " + std::to_string(kMaxReplayBytes >> 10) +
            " KiB; it is not kept");
    return;
  }
  // What is kept must play: a file this game cannot read back is never left for the watch button.
  if (const ReplayRead back = parseReplay(text); !back) {
    logLine("replays: this run's replay does not read back (" + back.error + "); it is not kept");
    return;
  }
  // A learner's or an assisted run (or one shaped by any option that changes play) is kept among
  // the last runs, never as the level's best: the leaderboard's watch button plays the run that
  // made the score it shows.
  const bool best = playShapingOptions(rec_).empty() &&
                    (rec_.score > bestAtStart_ ||
                     (rec_.score > 0 && rec_.score == bestAtStart_ && shelf_->bestOf(rec_.level).empty()));
  shelf_->keep(rec_.level, text, best);
  if (runKept) runKept(rec_, text, best);
}

std::uint64_t ReplaySession::traceFrame(std::uint64_t frame) const {
  if (!playback_ || !runStart_) return frame;
  // With a recorded start at 200 and a start here at 150, frame 155 is traced as 205. Unsigned
  // wrapping also makes frame 149 come out as 199.
  return playback_->startFrame + (frame - *runStart_);
}

// ---- the leaderboard's watch buttons -----------------------------------------------------------

BestReplays::~BestReplays() { poll(); }

void BestReplays::forgetAll() {
  const int removed = shelf_.removeAll();
  logLine("replays: " + std::to_string(removed) + " kept replays deleted");
}

void BestReplays::poll() {
  // With WNOHANG, waitpid gives 0 while the copy runs. Both a reaped copy and an error clear the
  // id, so a process that can no longer be waited for does not block later watches.
  if (child_ > 0 && ::waitpid(child_, nullptr, WNOHANG) != 0) child_ = 0;
  int status = 0;
  if (checker_ > 0 && ::waitpid(checker_, &status, WNOHANG) != 0) {
    checker_ = 0;
    // A check that was killed by a signal is refused just like one that exits with a nonzero
    // status.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      logLine("replays: the fetched run " + checked_.filename().string() +
              " does not verify here; not played");
      if (fetchedRefused) fetchedRefused();
      return;
    }
    std::vector<std::string> args{"brakkalor", "--replay", checked_.string(), "--data", dataDir_};
    if (headless_) args.push_back("--headless");
    child_ = spawn(args);
    if (child_ > 0) logLine("replays: playing the fetched run " + checked_.filename().string());
  }
}

void BestReplays::finishCheck(std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  while (checker_ > 0 && std::chrono::steady_clock::now() < until) {
    poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Catches a check that ended during the last sleep, and still polls once when `wait` is zero.
  poll();
}

int BestReplays::spawn(const std::vector<std::string>& given) {
  // posix_spawn takes pointers to mutable characters, so the strings are copied. They must stay
  // alive and unchanged until the call returns, as argv points into them.
  std::vector<std::string> args = given;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The copy's own summary and log lines stay out of this session's output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // The link names the running program itself, so the copy does not depend on the working
  // directory or on PATH. Failure comes back as the return value, not through errno.
  const int failed = ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : 0;
}

Replays::Watch BestReplays::watchVerified(const std::filesystem::path& file) {
  // Reaps a copy that has just ended, so that it does not make this request answer AlreadyPlaying.
  poll();
  if (child_ > 0 || checker_ > 0) return Watch::AlreadyPlaying;
  // Kept because poll needs the path later, both to start the playing copy and for its log lines.
  checked_ = file;
  checker_ = spawn({"brakkalor", "--verify-replay", file.string(), "--data", dataDir_});
  if (checker_ <= 0) return Watch::Unplayable;
  logLine("replays: checking the fetched run " + file.filename().string());
  // Here this means that the check has started; poll starts the playing copy only after it passes.
  return Watch::Started;
}

Replays::Watch BestReplays::watchBest(std::string_view level) {
  poll();
  if (child_ > 0) {
    logLine("replays: a replay is already playing; the best " + std::string(level) +
            " run waits until it ends");
    return Watch::AlreadyPlaying;
  }
  const std::filesystem::path file = shelf_.bestOf(level);
  if (file.empty()) return Watch::Unplayable;
  const ReplayRead read = readReplay(file);
  if (!read) {
    logLine("replays: the best " + std::string(level) + " run cannot be played: " + read.error);
    return Watch::Unplayable;
  }
  // The file is read here first, so an old or foreign run is refused with a logged reason instead
  // of opening a second copy that could not repeat it.
  if (read.replay.rules != kGameRulesVersion || !levelFromName(read.replay.level)) {
    logLine("replays: the best " + std::string(level) +
            " run cannot be played: it was recorded under game rules " + std::to_string(read.replay.rules) +
            " (this game plays " + std::to_string(kGameRulesVersion) + ") or on an unknown level");
    return Watch::Unplayable;
  }
  std::vector<std::string> args{"brakkalor", "--replay", file.string(), "--data", dataDir_};
  if (headless_) args.push_back("--headless");
  const int pid = spawn(args);
  // child_ is set only after a successful start, so a failure leaves playing() false and the
  // button can be tried again.
  if (pid <= 0) {
    logLine("replays: the game could not be started to play the best " + std::string(level) + " run");
    return Watch::Unplayable;
  }
  child_ = pid;
  logLine("replays: playing the best " + std::string(level) + " run, score " +
          std::to_string(read.replay.score));
  return Watch::Started;
}

}  // namespace brak
