#include "app/game.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "app/replay_session.h"
#include "app/trace_sections.h"
#include "autopilot/autopilot.h"
#include "backends/desktop/curl_web.h"
#include "backends/desktop/external_native.h"
#include "backends/desktop/local_leaderboard.h"
#include "backends/desktop/native_standin.h"
#include "backends/desktop/save_path.h"
#include "backends/desktop/scheduled_notifications.h"
#include "backends/desktop/sqlite_store.h"
#include "backends/headless/audio.h"
#include "backends/headless/input_script.h"
#include "backends/headless/trace_writer.h"
#include "backends/sdl/openal_audio.h"
#include "backends/sdl/sdl_front_end.h"
#include "content/boot_services.h"
#include "content/meshes.h"
#include "content/scenes.h"
#include "content/sounds.h"
#include "core/catalogue.h"
#include "core/keys.h"
#include "core/types.h"
#include "core/version.h"
#include "engine/engine_world.h"
#include "engine/locale_table.h"
#include "engine/watched_store.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/widgets.h"
#include "run/game_manager.h"
#include "services/bridge_settings.h"

#ifndef BRAKKALOR_SOURCE_DATA
#define BRAKKALOR_SOURCE_DATA "data"
#endif
// Where an installed game keeps its data, relative to the folder of its executable.
#ifndef BRAKKALOR_INSTALLED_DATA
#define BRAKKALOR_INSTALLED_DATA "../share/brakkalor/data"
#endif
// The build folder: only a binary inside it may fall back to the source tree's data.
#ifndef BRAKKALOR_BUILD_TREE
#define BRAKKALOR_BUILD_TREE ""
#endif

namespace brak {

namespace {
// Whether `path` lies inside the folder `root` (both taken as the file system resolves them).
bool dataDirWithin(const std::filesystem::path& path, const std::filesystem::path& root) {
  std::error_code ec;
  const auto p = std::filesystem::weakly_canonical(path, ec);
  if (ec || root.empty()) return false;
  const auto r = std::filesystem::weakly_canonical(root, ec);
  if (ec) return false;
  return std::mismatch(r.begin(), r.end(), p.begin(), p.end()).first == r.end();
}
}  // namespace

std::filesystem::path resolveDataDir(const std::string& given) {
  namespace fs = std::filesystem;
  if (!given.empty()) return given;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return BRAKKALOR_SOURCE_DATA;
  const fs::path bin = exe.parent_path();
  const fs::path installed = (bin / BRAKKALOR_INSTALLED_DATA).lexically_normal();
  for (const fs::path& candidate : {bin / "data", installed})
    if (fs::exists(candidate / "catalogue.json", ec)) return candidate;
  // Outside the build folder a missing installation is reported where the data belongs.
  return dataDirWithin(exe, BRAKKALOR_BUILD_TREE) ? fs::path(BRAKKALOR_SOURCE_DATA) : installed;
}

namespace {
bool hasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

// A stop asked for by a signal: SIGTERM, SIGINT (Ctrl-C) or SIGHUP (the terminal went away). The
// frame loop ends before the next frame and the run stops as after its last one: the trace is
// finished, the save flushed and the native layer's process group ended, none of which a death by
// the signal itself would do. The exit status is then 128 plus the signal's number, as a shell
// reports it.
volatile std::sig_atomic_t stopSignal = 0;
extern "C" void onStopSignal(int signal) { stopSignal = signal; }

// Installs the handler for the run and puts back what was there before when it ends.
class StopSignals {
 public:
  StopSignals() {
    stopSignal = 0;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &previous_[i]);
  }
  ~StopSignals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &previous_[i], nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
  struct sigaction previous_[std::size(kSignals)]{};
};

// Restores the log sink, and the log's steady clock, when the run ends, however it ends.
struct LogSinkGuard {
  LogSink previous;
  ~LogSinkGuard() {
    clearLogClock();
    setLogSink(std::move(previous));
  }
};
}  // namespace

namespace {
// Reads the replay that --replay or --verify-replay names and checks that this build can play it.
// Empty when it can; else the message for a broken or refused file.
std::string loadReplayFor(const std::string& path, Replay& out) {
  ReplayRead read = readReplay(path);
  if (!read) return "broken replay: " + read.error;
  const Replay& r = read.replay;
  if (r.rules != kGameRulesVersion)
    return "the replay " + path + " was recorded under game rules version " + std::to_string(r.rules) +
           " (release " + r.game + "); this build plays rules version " + std::to_string(kGameRulesVersion) +
           " and would not replay it faithfully";
  if (!levelFromName(r.level))
    return "broken replay: " + path + ": line 1: \"level\" names no level (\"" + r.level + "\")";
  out = std::move(read.replay);
  return {};
}
}  // namespace

int runGame(const Options& given) {
  const StopSignals stopSignals;
  Options o = given;
  const std::string replayPath = !o.replay.empty() ? o.replay : o.verifyReplay;
  const bool replaying = !replayPath.empty();
  const bool verifying = !o.verifyReplay.empty();
  Replay replay;
  if (replaying) {
    const std::string why = loadReplayFor(replayPath, replay);
    if (!why.empty()) {
      std::fprintf(stderr, "brakkalor: %s\n", why.c_str());
      return 2;
    }
    // The run is played from a fresh world in memory: the player's save is never touched.
    o.scene = replay.level;
    o.save = ":memory:";
    o.seed = replay.seed;
    o.dt = replay.dt;
    o.width = replay.width;
    o.height = replay.height;
    if (verifying) o.headless = true;
  }
  const auto dataDir = resolveDataDir(o.data);
  // Which copy of the data a run uses is the first thing to know when an installed game
  // misbehaves; the line goes to stderr only, so that traces do not depend on the install path.
  std::fprintf(stderr, "brakkalor: data from %s\n", dataDir.string().c_str());
  auto loaded = loadGameData(dataDir);
  if (!loaded) {
    std::fprintf(stderr, "brakkalor: %s\n", loaded.error.c_str());
    return 1;
  }
  const GameData& data = *loaded.value;
  auto locales = loadLocales(dataDir / "locales");
  if (!locales.value) {
    std::fprintf(stderr, "brakkalor: %s\n", locales.error.c_str());
    return 1;
  }

  InputScript script;
  if (!o.input.empty()) {
    script = loadInputScript(o.input);
    if (!script.error.empty()) {
      std::fprintf(stderr, "brakkalor: bad input script: %s\n", script.error.c_str());
      return 2;
    }
  }

  const bool inMemory = o.save == ":memory:";
  if (!o.save.empty() && !inMemory) {
    // A save file asked for by name must be kept: a folder that cannot be made is a bad argument,
    // and so is anything but a regular file (a FIFO would stop the game in its first read).
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path parent = fs::path(o.save).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
      std::fprintf(stderr, "brakkalor: --save: the folder %s does not exist and cannot be made\n",
                   parent.string().c_str());
      return 2;
    }
    if (const std::string why = saveFileRefusal(o.save); !why.empty()) {
      std::fprintf(stderr, "brakkalor: --save: %s\n", why.c_str());
      return 2;
    }
  }
  // One session per save: a second one would keep counts of its own and write over the first's.
  // The default save is locked too where it is used: headless, or in a window (the demo, which
  // runs where no window opens, keeps its state in memory).
  const bool windowWanted = !o.headless && hasDisplay();
  std::unique_ptr<SaveLock> saveLock;
  if (!inMemory && (!o.save.empty() || o.headless || windowWanted)) {
    const std::string save = o.save.empty() ? defaultSavePath() : o.save;
    saveLock = std::make_unique<SaveLock>(save);
    if (saveLock->heldElsewhere()) {
      const std::string message = "The game is already running on the save " + save +
                                  ". Close it first, or name another save with --save.";
      std::fprintf(stderr, "brakkalor: the game is already running on the save %s (%s is held)\n",
                   save.c_str(), saveLock->path().c_str());
      // Without a display the box fails, and the line above is all there is.
      if (!o.headless) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Brakkalor", message.c_str(), nullptr);
      return 1;
    }
    if (!saveLock->problem().empty())
      std::fprintf(stderr, "brakkalor: %s; going on without the save's lock\n", saveLock->problem().c_str());
  }

  // An output that cannot be written is found before anything runs (or is written to the save):
  // exit 1, as for a trace that fails later on.
  TraceWriter trace;
  if (!o.trace.empty()) {
    errno = 0;
    if (!trace.open(o.trace)) {
      const int why = errno;
      std::fprintf(stderr, "brakkalor: the trace cannot be written to %s%s%s\n", o.trace.c_str(),
                   why != 0 ? ": " : "", why != 0 ? std::strerror(why) : "");
      return 1;
    }
  }

  // A window where there is a display. Without one (or when no GL 3.3 context can be had) a run
  // asked for a window falls back to the headless demo, which prints what happens. Headless runs
  // that want screenshots render them offscreen through EGL.
  const RenderContent look{content::buildMesh, content::meshBakesSize, content::lookForScene};
  std::unique_ptr<SdlFrontEnd> front;
  std::string whyNoWindow = "no display";
  if (!o.headless && hasDisplay())
    front = SdlFrontEnd::open(SdlFrontEnd::Mode::Window, o.width, o.height, look, whyNoWindow);
  const bool windowed = front != nullptr;
  const bool demo = !o.headless && !windowed;
  if (demo) std::fprintf(stderr, "brakkalor: %s; running the headless demo\n", whyNoWindow.c_str());
  // The demo shows the game being played: unless a scene or the autopilot was asked for, the
  // autopilot drives a City run rather than leaving the menu idle.
  std::string firstScene = o.scene;
  bool autopilotOn = o.autopilot;
  if (demo && o.scene == "MainMenu" && !o.autopilot && !replaying) {
    firstScene = "City";
    autopilotOn = true;
    std::fprintf(stderr, "brakkalor: the autopilot drives a City run\n");
  }
  if (!windowed && !o.screenshots.empty()) {
    std::string why;
    front = SdlFrontEnd::open(SdlFrontEnd::Mode::Offscreen, o.width, o.height, look, why);
    if (!front) std::fprintf(stderr, "brakkalor: no screenshots: %s\n", why.c_str());
  }
  bool screenshotsOk = o.screenshots.empty() || front != nullptr;

  // Only a window has a sound device to play the clips: headless, their lengths are enough.
  content::setSoundSamplesWanted(windowed);
  // A window synthesises them once and keeps them in the user's cache folder for later starts.
  if (windowed) content::setSoundCacheDir(defaultCacheDir());

  Random random(o.seed);
  // A window runs on the machine's date; headless runs on a fixed one.
  ManualClock clock(o.clock.value_or(windowed ? SystemClock().now() : kHeadlessStartTicks));
  const auto frameTicks = static_cast<Ticks>(std::llround(static_cast<double>(o.dt) * kTicksPerSecond));

  // The demo plays by itself: it must not spend the player's coins or count races in their save.
  const std::string savePath = !o.save.empty() ? o.save : demo ? std::string(":memory:") : defaultSavePath();
  if (demo && o.save.empty()) saveLock.reset();
  if (demo && o.save.empty())
    std::fprintf(stderr, "brakkalor: the demo keeps its saved state in memory (--save PATH keeps it)\n");
  auto store = SqliteStore::open(savePath, clock, [](std::string_view key) { return !keys::holdsText(key); });
  EngineWorld* world = nullptr;
  RunStateStore runStore(*store);
  WatchedStore watched(runStore, [&](std::string_view e) {
    if (world) world->trace(e);
  });
  // Silent until the window brings a sound device; it reports each clip started to the trace.
  HeadlessAudio audio([&](std::string_view e) {
    if (world) world->trace(e);
  });
  // A window plays through the sound card, every clip uploaded before the boot scene; with no
  // device the run keeps the silent one (the device has logged one line). It outlives the world.
  std::unique_ptr<OpenAlAudio> speakers;
  if (windowed)
    speakers = openSpeakers(content::sounds().all(), [&](std::string_view e) {
      if (world) world->trace(e);
    });

  TemplateLibrary templates;
  SceneRegistry scenes;
  content::registerAll(scenes, templates, data, firstScene);
  if (!scenes.find(firstScene)) {
    std::string known;
    for (const auto& name : scenes.names()) known += (known.empty() ? "" : ", ") + name;
    std::fprintf(stderr, "brakkalor: --scene: unknown scene \"%s\"; the scenes are %s\n", o.scene.c_str(),
                 known.c_str());
    return 2;
  }
  if (!windowed) Canvas::screenSize() = {static_cast<float>(o.width), static_cast<float>(o.height)};

  EngineWorld engine(random, clock, watched, templates, scenes);
  world = &engine;
  // The interface speaks the player's language from the first scene on.
  LocaleTable localisation(engine, watched, std::move(*locales.value));
  engine.provide<Localisation>(&localisation);
  localisation.ApplyLanguage(localisation.GetPlayerLanguage());
  LocalLeaderboard leaderboard(watched, *store, clock);
  engine.provide<Leaderboard>(&leaderboard);
  engine.provide<Audio>(speakers ? static_cast<Audio*>(speakers.get()) : &audio);
  addLevelSections(trace);
  addMenuSection(trace, engine);
  engine.setTracing(trace.isOpen() || demo);

  LogSinkGuard guard{setLogSink([&](std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    if (engine.isTracing()) engine.trace("log:" + std::string(text));
  })};
  // The log counts its flood limits in the game's unscaled seconds, as the frames give them.
  setLogClock(engine.time().realtimeSinceStartup);

  // The publisher bridge's back ends: ids and addresses from data/settings.json; the native layer
  // is the desktop stand-in unless --native-layer names a program. Headless runs take web
  // replies in lockstep with the frames, so that they replay; a window never waits for them.
  const BridgeSettings bridgeSettings = loadBridgeSettings(dataDir / "settings.json");
  if (!bridgeSettings.refusal.empty()) {
    std::fprintf(stderr, "brakkalor: %s\n", bridgeSettings.refusal.c_str());
    return 1;
  }
  applyBridgeSettings(bridgeSettings);
  CurlWeb web(engine.frameStarted(), {bridgeSettings.probeUrl, bridgeSettings.probeTimeoutSeconds,
                                      bridgeSettings.requestTimeoutSeconds, /*lockstep=*/!windowed});
  engine.provide<Web>(&web);
  // A level run logs its web failures whatever the session logged before it, as its replay does.
  struct LevelBuilding {
    Event<std::string_view>& event;
    Subscription subscription;
    ~LevelBuilding() { event.unsubscribe(subscription); }  // before the web back end goes
  } levelBuilding{engine.sceneBuilding(), engine.sceneBuilding().subscribe([&web](std::string_view scene) {
                    if (levelFromName(scene)) web.reportFailuresAnew();
                  })};
  std::unique_ptr<NativeLayer> native;
  if (o.nativeLayer.empty())
    native = std::make_unique<NativeStandin>(engine);
  else
    native = std::make_unique<ExternalNative>(engine.frameStarted(), o.nativeLayer,
                                              [&engine](std::string_view e) { engine.trace(e); });
  engine.provide<NativeLayer>(native.get());

  // Reminders: kept in the save file; a window shows them through the desktop's notification
  // service when they fall due, a headless run records each scheduling in the trace.
  DbusNotifier desktop;
  // The store's file, or ":memory:" where it keeps nothing (the demo, a save left untouched).
  ScheduledNotifications notifications(
      store->path(), clock, engine.frameStarted(),
      windowed ? ScheduledNotifications::Show(
                     [&desktop](const std::string& t, const std::string& m) { return desktop.show(t, m); })
               : ScheduledNotifications::Show(),
      windowed ? ScheduledNotifications::Trace()
               : ScheduledNotifications::Trace([&engine](std::string_view e) { engine.trace(e); }));
  engine.provide<Notifications>(&notifications);

  Autopilot autopilot(autopilotOn);
  // Every finished run leaves its replay beside the save; a save in memory keeps none.
  std::unique_ptr<ReplayShelf> shelf;
  if (!replaying && store->path() != ":memory:")
    shelf = std::make_unique<ReplayShelf>(ReplayShelf::besideSave(store->path()));
  const ReplaySession::Parts replayParts{engine, random,  clock,    runStore, trace,
                                         o.seed, o.width, o.height, o.dt,     windowed};
  std::unique_ptr<ReplaySession> replays =
      replaying ? std::make_unique<ReplaySession>(replayParts, std::move(replay))
                : std::make_unique<ReplaySession>(replayParts, shelf.get());
  std::unique_ptr<BestReplays> bestReplays;
  if (shelf) {
    bestReplays = std::make_unique<BestReplays>(*shelf, dataDir.string(), !windowed);
    engine.provide<Replays>(bestReplays.get());
  }
  Input ignored;  // what the player does in a window while a replay plays
  engine.loadSceneNow(content::kBootScene);
  // The player learns once, on screen, that this session's progress waits in memory.
  if (!store->canWrite()) content::showSaveNotice(engine);
  if (windowed) front->onAppPause = [&engine](bool paused) { engine.appPause(paused); };
  const std::uint64_t frames = o.frames.value_or(windowed || replaying ? UINT64_MAX : 3600);
  // Boot reaches the level within a few frames; a replay whose level never comes is broken.
  constexpr std::uint64_t kReplayBootFrames = 120;
  std::uint64_t ran = 0;
  std::size_t nextCommand = 0;
  constexpr auto kRetryEvery = std::chrono::seconds(1);
  constexpr auto kShutdownWait = std::chrono::seconds(5);
  auto lastRetry = std::chrono::steady_clock::now();
  std::string lastScene = engine.sceneName();
  for (std::uint64_t f = 0; f < frames; ++f) {
    if (stopSignal != 0) break;
    if (windowed && !front->poll(replaying ? ignored : engine.input())) break;  // the window was closed
    ignored.beginFrame(0);
    ignored.clearPointers();
    if (replays->playing() && replays->over()) {
      if (!windowed) break;
      front->present(engine);  // the finished run stays on screen until the window is closed
      continue;
    }
    if (replays->playing() && !replays->started() && f >= kReplayBootFrames) {
      std::fprintf(stderr, "brakkalor: broken replay: %s: the level %s never started\n", replayPath.c_str(),
                   replays->replay().level.c_str());
      return 2;
    }
    // A window takes a script's resize as the window's new size; headless, the virtual screen does.
    const auto resizeWindow = [&front](Vec2 size) {
      front->resizeWindow(static_cast<int>(size.x), static_cast<int>(size.y));
    };
    if (feedInputScript(script, nextCommand, f, engine.input(),
                        windowed ? std::function<void(Vec2)>(resizeWindow) : std::function<void(Vec2)>()))
      break;
    if (bestReplays) bestReplays->poll();  // a replay's copy of the game is reaped once it ends
    // A replay's recorded inputs hold what the autopilot did, and its P key must not wake it.
    if (!replaying) autopilot.drive(engine);
    // In a window a frame lasts the real time it took (the first one the nominal step), in whole
    // microseconds so that a replay holds it; a replay's frames last what they lasted.
    float dt = windowed && f > 0 ? front->frameSeconds() : o.dt;
    if (windowed && f == 0) front->frameSeconds();
    dt = replays->beforeFrame(f, dt);
    clock.advance(windowed || replaying
                      ? static_cast<Ticks>(std::llround(static_cast<double>(dt) * kTicksPerSecond))
                      : frameTicks);
    setLogClock(engine.time().realtimeSinceStartup);
    engine.frame(dt);
    ++ran;
    const auto events = engine.takeEvents();
    // A replay's trace holds the run's frames, numbered as the recorded session numbered them.
    if (!replays->playing() || replays->tracesRun(f)) trace.write(replays->traceFrame(f), engine, events);
    replays->afterFrame(f);
    if (demo)
      for (const auto& e : events)
        if (e.rfind("log:", 0) != 0)
          std::fprintf(stderr, "[%llu] %s\n", static_cast<unsigned long long>(f), e.c_str());
    if (front && !windowed) front->renderer().observe(engine);  // effects play on between shots
    if (front)
      for (const auto& shot : o.screenshots)
        if (shot.frame == f && !front->screenshot(engine, shot.file)) screenshotsOk = false;
    if (windowed) front->present(engine);
    if (engine.quitRequested()) break;
    // Writes that failed (a lock held by another program, a full disk) are retried every second
    // of real time and at every scene change, not only when a later write comes.
    const auto now = std::chrono::steady_clock::now();
    const bool sceneLoaded = engine.sceneName() != lastScene;
    if (store->hasPending() && (now - lastRetry >= kRetryEvery || sceneLoaded)) {
      store->save();
      lastRetry = now;
    }
    // A scene load is a pause the player expects: the write-ahead log is emptied into the file.
    if (sceneLoaded) store->checkpoint();
    lastScene = engine.sceneName();
  }
  const int stoppedBy = stopSignal;
  if (stoppedBy != 0)
    std::fprintf(stderr, "brakkalor: stopped by signal %d (%s)\n", stoppedBy, strsignal(stoppedBy));
  // The last writes of the session get a few seconds to get through; each key that still fails
  // is logged.
  store->flush(kShutdownWait);

  if (verifying) {
    const Replay& r = replays->replay();
    const ReplaySession::Outcome& got = replays->outcome();
    const bool match = replays->over() && got.endFrame && *got.endFrame == r.endFrame &&
                       got.score == r.score && got.digest == r.digest;
    nlohmann::ordered_json line;
    line["verify"] = match ? "match" : "mismatch";
    line["score"] = got.score;
    line["recordedScore"] = r.score;
    line["endFrame"] = got.endFrame ? nlohmann::ordered_json(*got.endFrame) : nlohmann::ordered_json();
    line["recordedEndFrame"] = r.endFrame;
    line["digest"] = digestText(got.digest);
    line["recordedDigest"] = digestText(r.digest);
    // The options that shaped the run: a run at the learner's pace replays as faithfully as any,
    // but it is not one to rank beside the others.
    std::string shapedBy;
    nlohmann::ordered_json options = nlohmann::ordered_json::array();
    for (const AccessOption option : playShapingOptions(r)) {
      options.push_back(accessKey(option));
      shapedBy += (shapedBy.empty() ? "" : ", ") + std::string(accessKey(option));
    }
    line["options"] = std::move(options);
    std::printf("%s\n", line.dump().c_str());
    if (match)
      std::fprintf(stderr,
                   "brakkalor: the replay verifies: score %d, end frame %llu and digest as recorded%s\n",
                   got.score, static_cast<unsigned long long>(r.endFrame),
                   shapedBy.empty() ? "" : ("; played with " + shapedBy + " on, not a ranked run").c_str());
    else
      std::fprintf(stderr,
                   "brakkalor: the replay does not match: score %d (recorded %d), end frame %s (recorded "
                   "%llu), digest %s (recorded %s)\n",
                   got.score, r.score, got.endFrame ? std::to_string(*got.endFrame).c_str() : "never reached",
                   static_cast<unsigned long long>(r.endFrame), digestText(got.digest).c_str(),
                   digestText(r.digest).c_str());
    if (!trace.finish()) return 1;
    if (stoppedBy != 0) return 128 + stoppedBy;
    return match ? 0 : 1;
  }
  // The score is the running level's; outside a level there is none.
  nlohmann::ordered_json summary;
  summary["frames"] = ran;
  summary["scene"] = engine.sceneName();
  summary["score"] = GameManager::instance ? GameManager::instance->score : 0;
  summary["coins"] = watched.getInt(keys::kCoins);
  std::printf("%s\n", summary.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  if (stoppedBy != 0) {
    if (!trace.finish())
      std::fprintf(stderr, "brakkalor: the trace could not be written to %s\n", o.trace.c_str());
    return 128 + stoppedBy;
  }
  for (const auto& shot : o.screenshots)
    if (shot.frame >= ran) {
      std::fprintf(stderr, "brakkalor: the run ended before frame %llu of %s\n",
                   static_cast<unsigned long long>(shot.frame), shot.file.c_str());
      screenshotsOk = false;
    }
  if (!screenshotsOk) {
    std::fprintf(stderr, "brakkalor: a screenshot could not be written\n");
    return 1;
  }
  if (!trace.finish()) {
    std::fprintf(stderr, "brakkalor: the trace could not be written to %s\n", o.trace.c_str());
    return 1;
  }
  return 0;
}

}  // namespace brak
