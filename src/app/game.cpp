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
#include <optional>

#include <SDL.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "app/replay_session.h"
#include "app/session_log.h"
#include "app/trace_sections.h"
#include "autopilot/autopilot.h"
#include "backends/desktop/curl_web.h"
#include "backends/desktop/external_native.h"
#include "backends/desktop/local_leaderboard.h"
#include "backends/desktop/native_standin.h"
#include "backends/desktop/online_leaderboard.h"
#include "backends/desktop/save_path.h"
#include "backends/desktop/scheduled_notifications.h"
#include "backends/desktop/sqlite_store.h"
#include "backends/headless/headless_audio.h"
#include "backends/headless/input_script.h"
#include "backends/headless/trace_writer.h"
#include "backends/sdl/openal_audio.h"
#include "backends/sdl/sdl_front_end.h"
#include "content/boot_services.h"
#include "content/meshes.h"
#include "content/render_content.h"
#include "content/scenes.h"
#include "content/sounds.h"
#include "content/sprite_looks.h"
#include "core/catalogue.h"
#include "core/keys.h"
#include "core/level_info.h"
#include "core/settings.h"
#include "core/types.h"
#include "core/version.h"
#include "engine/engine_world.h"
#include "engine/locale_table.h"
#include "engine/watched_store.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/widgets.h"
#include "run/game_manager.h"
#include "services/brakkalor_gps.h"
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
    // Once: a second signal during the shutdown (the save's last writes) ends the game at once.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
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
  explicit LogSinkGuard(LogSink p) : previous(std::move(p)) {}
  LogSinkGuard(const LogSinkGuard&) = delete;
  LogSinkGuard& operator=(const LogSinkGuard&) = delete;
  LogSink previous;
  ~LogSinkGuard() {
    clearLogClock();
    setLogSink(std::move(previous));
  }
};
}  // namespace

namespace {
// What the demo tells at its end, in place of every event it played: the runs, how many ended in
// a crash, the best score.
class DemoTally {
 public:
  // One frame's events, and the running level's score after it.
  void count(const std::vector<std::string>& events) {
    for (const std::string& e : events) {
      if (e.starts_with("scene:")) {
        const std::string_view scene = std::string_view(e).substr(6);
        if (levelFromName(scene)) {
          ++runs_;
          level_ = scene;
        }
      }
      crashes_ += e == "sound:crashClip";
    }
    if (const GameManager* gm = GameManager::instance.get())
      best_ = std::max({best_, static_cast<int>(gm->score), static_cast<int>(gm->highScore)});
  }

  std::string describe(std::uint64_t frames, float dt, int score, int coins) const {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.0f", static_cast<double>(frames) * static_cast<double>(dt));
    std::string line = "the demo played " + std::to_string(frames) + " frames (" + seconds + " s): ";
    if (runs_ == 0) return line + "no run, " + std::to_string(coins) + " coins";
    const auto plural = [](int n, const char* one, const char* many) {
      return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    return line + plural(runs_, "run", "runs") + " of " + level_ + ", " +
           (crashes_ == 0 ? std::string("no crash") : plural(crashes_, "crash", "crashes")) + ", score " +
           std::to_string(score) + ", best score " + std::to_string(std::max(best_, score)) + ", " +
           std::to_string(coins) + " coins";
  }

 private:
  int runs_ = 0;     // level scenes loaded: the first run and each restart
  int crashes_ = 0;  // the crash clip starts once a crash
  int best_ = 0;
  std::string level_;
};

// Checks that this build can play the replay read from `path`. Empty when it can; else the
// message for a refused file.
std::string refusalOfReplay(const std::string& path, const Replay& r) {
  if (r.rules != kGameRulesVersion)
    return "the replay " + path + " was recorded under game rules version " + std::to_string(r.rules) +
           " (release " + r.game + "); this build plays rules version " + std::to_string(kGameRulesVersion) +
           " and would not replay it faithfully";
  if (!levelFromName(r.level))
    return "broken replay: " + path + ": line 1: \"level\" names no level (\"" + r.level + "\")";
  return {};
}

// Reads the replay that --replay or --verify-replay names and checks that this build can play it.
// Empty when it can; else the message for a broken or refused file.
std::string loadReplayFor(const std::string& path, Replay& out) {
  ReplayRead read = readReplay(path);
  if (!read) return "broken replay: " + read.error;
  if (std::string why = refusalOfReplay(path, read.replay); !why.empty()) return why;
  out = std::move(read.replay);
  return {};
}

// The command line as the session plays it, and the replay it plays, if any.
struct Launch {
  Options o;
  std::string replayPath;  // --replay's file, or --verify-replay's; empty for a session of play
  Replay replay;
  bool replayRead = false;        // `replay` holds replayPath's file already read
  PreparedGame::Parts* prepared;  // what the session starts from, when not null
};

// A stage's answer: the exit status when the session ends there, nothing when it goes on.
using Stop = std::optional<int>;

// A replay sets the level, seed, step and screen of the session, so that it plays the recorded
// run; a broken replay, or one this build would not play faithfully, ends it with status 2.
Stop takeReplay(Launch& launch) {
  if (launch.replayPath.empty()) return std::nullopt;
  Options& o = launch.o;
  const Replay& replay = launch.replay;
  const std::string why = launch.replayRead ? refusalOfReplay(launch.replayPath, launch.replay)
                                            : loadReplayFor(launch.replayPath, launch.replay);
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
  if (!o.verifyReplay.empty()) o.headless = true;
  return std::nullopt;
}

// Boot reaches the level within a few frames; a replay whose level never comes is broken.
constexpr std::uint64_t kReplayBootFrames = 120;
constexpr auto kRetryEvery = std::chrono::seconds(1);    // real time between retries of failed writes
constexpr double kIdleMenuRate = 20;                     // frames a second of a main menu left alone
constexpr auto kShutdownWait = std::chrono::seconds(5);  // real time in all for the last writes

// A level run logs its web failures whatever the session logged before it, as its replay does.
struct LevelBuilding {
  LevelBuilding(Event<std::string_view>& e, Subscription s) : event(e), subscription(s) {}
  LevelBuilding(const LevelBuilding&) = delete;
  LevelBuilding& operator=(const LevelBuilding&) = delete;
  Event<std::string_view>& event;
  Subscription subscription;
  ~LevelBuilding() { event.unsubscribe(subscription); }  // before the web back end goes
};

}  // namespace

struct PreparedGame::Parts {
  std::filesystem::path dataDir;
  Loaded<GameData> loaded;
  LoadedLocales locales;
  TemplateLibrary templates;
  SceneRegistry scenes;  // every scene but the boot scene, which names the session's first scene
  std::string error;
  bool spent = false;
};

PreparedGame::PreparedGame() : parts_(std::make_unique<Parts>()) {}
PreparedGame::~PreparedGame() = default;
const std::string& PreparedGame::error() const { return parts_->error; }

std::unique_ptr<PreparedGame> PreparedGame::prepare(const std::string& dataDir) {
  std::unique_ptr<PreparedGame> prepared(new PreparedGame());
  Parts& p = *prepared->parts_;
  p.dataDir = resolveDataDir(dataDir);
  p.loaded = loadGameData(p.dataDir);
  if (!p.loaded) {
    p.error = p.loaded.error;
    return prepared;
  }
  p.locales = loadLocales(p.dataDir / "locales");
  if (!p.locales.value) {
    p.error = p.locales.error;
    return prepared;
  }
  // Headless sessions only: the clips' lengths without their samples, made once for the process.
  content::setSoundSamplesWanted(false);
  content::sounds();
  content::registerScenes(p.scenes, p.templates, *p.loaded.value);
  // The web library's set-up (its TLS library's among it), which a session's web back end would
  // otherwise do first thing: counted, so that the session's own call finds it done.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  return prepared;
}

namespace {
// One session of the game, from its console to its summary line, run as a sequence of stages.
// The parts are members in the order the stages make them, so that however the session ends
// they go in the reverse order: the world before the store it writes to and the speakers it
// plays on, the traced log sink before the world, the console's own sink last.
class Session {
 public:
  explicit Session(Launch launch);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Reads the game data, the languages and the input script: a broken one ends the session
  // before anything is written.
  Stop readInputs();
  // Takes the save's lock, so that a second session cannot keep counts of its own and write over
  // this one's; a save that cannot be kept is a bad argument.
  Stop claimSave();
  // Starts the log file once the session is sure to run on its save.
  void openLogFile();
  // Opens the trace before anything runs, so that an output that cannot be written costs nothing.
  Stop openTrace();
  // Picks a window, the headless demo or a headless run, the screenshots' renderer, the clips'
  // samples and the first scene.
  void pickBackEnds();
  // Builds the world on its back ends (the save, the speakers, the web, the native layer, the
  // reminders, the replays) and loads the boot scene.
  Stop boot();
  // Drives the frames until the last one, a quit, a closed window or a stop signal.
  Stop loop();
  // Gives the session's last writes a few seconds to get through.
  void shutDown();
  // Prints the replay's verdict or the summary line and returns the exit status.
  int report();

 private:
  void tell(const std::string& line) { console.tell("brakkalor: " + line); }
  int verdict();

  // The launch, and what readInputs, claimSave and openTrace make of it.
  PreparedGame::Parts* const prepared;  // the data, languages, templates and scenes, when not null
  Options o;
  const std::string replayPath;
  const bool replaying;
  const bool verifying;
  Replay replay;
  SessionLog console;
  LogSinkGuard consoleSink;
  std::filesystem::path dataDir;
  Loaded<GameData> loaded;
  LoadedLocales locales;
  InputScript script;
  std::unique_ptr<SaveLock> saveLock;
  TraceWriter trace;

  // What pickBackEnds chose.
  std::unique_ptr<SdlFrontEnd> front;  // the window, or the offscreen renderer of screenshots
  bool windowed = false;
  bool demo = false;
  std::string firstScene;
  bool autopilotOn = false;
  bool screenshotsOk = true;

  // What boot makes, in this order.
  std::optional<Random> random;
  std::optional<ManualClock> clock;
  Ticks frameTicks = 0;
  std::unique_ptr<SqliteStore> store;
  EngineWorld* world = nullptr;  // the engine once made: the store and the sounds trace into it
  std::optional<RunStateStore> runStore;
  std::optional<WatchedStore> watched;
  std::optional<HeadlessAudio> audio;
  std::unique_ptr<OpenAlAudio> speakers;
  TemplateLibrary ownTemplates;  // a session without a prepared start builds its own
  SceneRegistry ownScenes;
  TemplateLibrary& templates;
  SceneRegistry& scenes;
  std::optional<EngineWorld> engine;
  std::optional<LocaleTable> localisation;
  std::optional<LocalLeaderboard> leaderboard;
  std::optional<LogSinkGuard> guard;
  std::optional<CurlWeb> web;
  std::optional<OnlineLeaderboard> online;
  std::optional<LevelBuilding> levelBuilding;
  std::unique_ptr<NativeLayer> native;
  std::optional<DbusNotifier> desktop;
  std::optional<ScheduledNotifications> notifications;
  std::optional<Autopilot> autopilot;
  std::unique_ptr<ReplayShelf> shelf;
  std::unique_ptr<ReplaySession> replays;
  std::unique_ptr<BestReplays> bestReplays;
  Input ignored;  // what the player does in a window while a replay plays

  // What the loop and shutDown leave for report.
  std::uint64_t ran = 0;  // frames run
  DemoTally tally;
  int stoppedBy = 0;
};

// A player's session (a window, or the demo) keeps the terminal quiet and its log in a file;
// headless, everything goes to stderr. Lines logged before the file opens wait for it.
Session::Session(Launch launch)
    : prepared(launch.prepared),
      o(std::move(launch.o)),
      replayPath(std::move(launch.replayPath)),
      replaying(!replayPath.empty()),
      verifying(!o.verifyReplay.empty()),
      replay(std::move(launch.replay)),
      console(!o.headless, o.verbose),
      consoleSink{setLogSink([this](std::string_view text) { console.note(text); })},
      templates(prepared ? prepared->templates : ownTemplates),
      scenes(prepared ? prepared->scenes : ownScenes) {}

Stop Session::readInputs() {
  dataDir = prepared ? prepared->dataDir : resolveDataDir(o.data);
  // Which copy of the data a run uses is the first thing to know when an installed game
  // misbehaves; the line stays out of the trace, so that traces do not depend on the install path.
  console.note("brakkalor: data from " + dataDir.string());
  if (!prepared) {
    loaded = loadGameData(dataDir);
    if (!loaded) {
      tell(loaded.error);
      return 1;
    }
    locales = loadLocales(dataDir / "locales");
    if (!locales.value) {
      tell(locales.error);
      return 1;
    }
  }

  if (!o.input.empty()) {
    script = loadInputScript(o.input);
    if (!script.error.empty()) {
      tell("bad input script: " + script.error);
      return 2;
    }
  }
  return std::nullopt;
}

Stop Session::claimSave() {
  const bool inMemory = o.save == ":memory:";
  if (!o.save.empty() && !inMemory) {
    // A save file asked for by name must be kept: a folder that cannot be made is a bad argument,
    // and so is anything but a regular file (a FIFO would stop the game in its first read).
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path parent = fs::path(o.save).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
      tell("--save: the folder " + parent.string() + " does not exist and cannot be made");
      return 2;
    }
    if (const std::string why = saveFileRefusal(o.save); !why.empty()) {
      tell("--save: " + why);
      return 2;
    }
  }
  // One session per save: a second one would keep counts of its own and write over the first's.
  // The default save is locked too where it is used: headless, or in a window (the demo, which
  // runs where no window opens, keeps its state in memory).
  const bool windowWanted = !o.headless && hasDisplay();
  if (!inMemory && (!o.save.empty() || o.headless || windowWanted)) {
    const std::string save = o.save.empty() ? defaultSavePath() : o.save;
    saveLock = std::make_unique<SaveLock>(save);
    if (saveLock->heldElsewhere()) {
      const std::string message = "The game is already running on the save " + save +
                                  ". Close it first, or name another save with --save.";
      tell("the game is already running on the save " + save + " (" + saveLock->path() + " is held)");
      // Without a display the box fails, and the line above is all there is.
      if (!o.headless) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Brakkalor", message.c_str(), nullptr);
      return 1;
    }
    if (!saveLock->problem().empty())
      console.note("brakkalor: " + saveLock->problem() + "; going on without the save's lock");
  }
  return std::nullopt;
}

// A second copy refused by claimSave leaves the first one's log where it is. A replay watched
// from the leaderboard runs beside the session that started it, and keeps a log of its own.
void Session::openLogFile() {
  if (!o.log.empty())
    console.openFile(o.log);
  else if (!o.headless)
    console.openFile(std::filesystem::path(defaultStateDir()) / (replaying ? "replay.log" : "brakkalor.log"));
  else
    console.withoutFile();
}

// An output that cannot be written is found before anything runs (or is written to the save):
// exit 1, as for a trace that fails later on.
Stop Session::openTrace() {
  if (!o.trace.empty()) {
    errno = 0;
    if (!trace.open(o.trace)) {
      const int why = errno;
      tell("the trace cannot be written to " + o.trace +
           (why != 0 ? std::string(": ") + std::strerror(why) : ""));
      return 1;
    }
  }
  return std::nullopt;
}

// A window where there is a display. Without one (or when no GL 3.3 context can be had) a run
// asked for a window falls back to the headless demo, which says why in one line and sums up
// what happened at its end. Headless runs that want screenshots render them offscreen through EGL.
void Session::pickBackEnds() {
  const RenderContent look = content::renderContent();
  const bool display = hasDisplay();
  std::string whyNoWindow = "no display (DISPLAY and WAYLAND_DISPLAY unset)";
  if (!o.headless && display)
    front = SdlFrontEnd::open(SdlFrontEnd::Mode::Window, o.width, o.height, look, whyNoWindow);
  windowed = front != nullptr;
  demo = !o.headless && !windowed;
  // The demo shows the game being played: unless a scene or the autopilot was asked for, the
  // autopilot drives a City run rather than leaving the menu idle.
  firstScene = o.scene;
  autopilotOn = o.autopilot;
  if (demo && o.scene == "MainMenu" && !o.autopilot && !replaying) {
    firstScene = "City";
    autopilotOn = true;
  }
  if (demo) {
    const std::string what = replaying ? "a replay of " + replayPath
                             : firstScene == "City" && autopilotOn && o.scene == "MainMenu"
                                 ? std::string("the autopilot drives a City run")
                                 : "the scene " + firstScene + (autopilotOn ? ", the autopilot driving" : "");
    tell(whyNoWindow + "; running the headless demo: " + what +
         (o.save.empty() ? ", its progress kept in memory" : "") +
         (display ? "; see --help" : ". Start the game in a desktop session for a window, or see --help"));
  }
  if (!windowed && !o.screenshots.empty()) {
    std::string why;
    front = SdlFrontEnd::open(SdlFrontEnd::Mode::Offscreen, o.width, o.height, look, why);
    if (!front) tell("no screenshots: " + why);
  }
  screenshotsOk = o.screenshots.empty() || front != nullptr;

  // Only a window has a sound device to play the clips: headless, their lengths are enough.
  content::setSoundSamplesWanted(windowed);
  // A window synthesises them once and keeps them in the user's cache folder for later starts.
  if (windowed) content::setSoundCacheDir(defaultCacheDir());
}

Stop Session::boot() {
  random.emplace(o.seed);
  // A window runs on the machine's date; headless runs on a fixed one.
  clock.emplace(o.clock.value_or(windowed ? SystemClock().now() : kHeadlessStartTicks));
  frameTicks = static_cast<Ticks>(std::llround(static_cast<double>(o.dt) * kTicksPerSecond));

  // The demo plays by itself: it must not spend the player's coins or count races in their save.
  const std::string savePath = !o.save.empty() ? o.save : demo ? std::string(":memory:") : defaultSavePath();
  if (demo && o.save.empty()) saveLock.reset();
  store = SqliteStore::open(savePath, *clock, [](std::string_view key) { return !keys::holdsText(key); });
  runStore.emplace(*store);
  watched.emplace(*runStore, [this](std::string_view e) {
    if (world) world->trace(e);
  });
  // Silent until the window brings a sound device; it reports each clip started to the trace.
  audio.emplace([this](std::string_view e) {
    if (world) world->trace(e);
  });
  // A window plays through the sound card, every clip uploaded before the boot scene; with no
  // device the run keeps the silent one (the device has logged one line). It outlives the world.
  if (windowed)
    speakers = openSpeakers(content::sounds().all(), [this](std::string_view e) {
      if (world) world->trace(e);
    });

  if (prepared)
    content::registerBootScene(scenes, firstScene);
  else
    content::registerAll(scenes, templates, *loaded.value, firstScene);
  if (!scenes.find(firstScene)) {
    std::string known;
    for (const auto& name : scenes.names()) known += (known.empty() ? "" : ", ") + name;
    tell("--scene: unknown scene \"" + o.scene + "\"; the scenes are " + known);
    return 2;
  }
  if (!windowed) Canvas::screenSize() = {static_cast<float>(o.width), static_cast<float>(o.height)};

  engine.emplace(*random, *clock, *watched, templates, scenes);
  world = &*engine;
  // The interface speaks the player's language from the first scene on.
  localisation.emplace(*engine, *watched, std::move(*(prepared ? prepared->locales : locales).value));
  engine->provide<Localisation>(&*localisation);
  localisation->ApplyLanguage(localisation->GetPlayerLanguage());
  leaderboard.emplace(*watched, *store, *clock);
  engine->provide<Leaderboard>(&*leaderboard);
  engine->provide<Audio>(speakers ? static_cast<Audio*>(speakers.get()) : &*audio);
  // A window opens full screen when the player left it so, or when --fullscreen says so for this
  // session (--windowed: not). The save is read past the run's notes: no run depends on it. A
  // replay's window is the watcher's own: its recorded keys never reach it (F11 is answered below).
  if (windowed) {
    front->setFullscreen(o.fullscreen.value_or(settingOn(*store, Setting::Fullscreen)));
    if (!replaying) engine->provide<Display>(front.get());
  }
  addLevelSections(trace);
  addMenuSection(trace, *engine);
  addFocusSection(trace, *engine);
  engine->setTracing(trace.isOpen() || demo);

  // From here log lines are traced too; the guard hands them back to the console alone before
  // the engine goes.
  guard.emplace(setLogSink([this](std::string_view text) {
    console.note(text);
    if (engine->isTracing()) engine->trace("log:" + std::string(text));
  }));
  // The log counts its flood limits in the game's unscaled seconds, as the frames give them.
  setLogClock(engine->time().realtimeSinceStartup);

  // The publisher bridge's back ends: ids and addresses from data/settings.json; the native layer
  // is the desktop stand-in unless --native-layer names a program. Headless runs take web
  // replies in lockstep with the frames, so that they replay; a window never waits for them.
  const BridgeSettings bridgeSettings = loadBridgeSettings(dataDir / "settings.json");
  if (!bridgeSettings.refusal.empty()) {
    tell(bridgeSettings.refusal);
    return 1;
  }
  applyBridgeSettings(bridgeSettings);
  // With a leaderboard server the probe asks its health path; with none, nobody is contacted (but
  // a probe address on this machine, as tests give).
  const std::string server = o.server.value_or(bridgeSettings.leaderboardServer);
  CurlWeb::Config webConfig{bridgeSettings.probeUrl, bridgeSettings.probeTimeoutSeconds,
                            bridgeSettings.requestTimeoutSeconds, /*lockstep=*/!windowed};
  if (!server.empty()) {
    webConfig.probeUrl = (server.back() == '/' ? server.substr(0, server.size() - 1) : server) + "/v1/health";
  } else {
    webConfig.sendProbe = CurlWeb::onThisMachine(webConfig.probeUrl);
  }
  web.emplace(engine->frameStarted(), std::move(webConfig));
  engine->provide<Web>(&*web);
  levelBuilding.emplace(engine->sceneBuilding(),
                        engine->sceneBuilding().subscribe([this](std::string_view scene) {
                          if (levelFromName(scene)) web->reportFailuresAnew();
                        }));
  if (o.nativeLayer.empty())
    native = std::make_unique<NativeStandin>(*engine);
  else
    native = std::make_unique<ExternalNative>(engine->frameStarted(), o.nativeLayer,
                                              [this](std::string_view e) { engine->trace(e); });
  engine->provide<NativeLayer>(native.get());

  // Reminders: kept in the save file (in memory where the saved state is, as in the demo); a
  // window shows them through the desktop's notification service when they fall due, a headless
  // run records each scheduling in the trace.
  desktop.emplace();
  // The store's file, or ":memory:" where it keeps nothing (the demo, a save left untouched).
  notifications.emplace(
      store->path(), *clock, engine->frameStarted(),
      windowed ? ScheduledNotifications::Show(
                     [this](const std::string& t, const std::string& m) { return desktop->show(t, m); })
               : ScheduledNotifications::Show(),
      windowed ? ScheduledNotifications::Trace()
               : ScheduledNotifications::Trace([this](std::string_view e) { engine->trace(e); }));
  engine->provide<Notifications>(&*notifications);

  autopilot.emplace(autopilotOn);
  // Every finished run leaves its replay beside the save; a save in memory keeps none.
  if (!replaying && store->path() != ":memory:")
    shelf = std::make_unique<ReplayShelf>(ReplayShelf::besideSave(store->path()));
  const ReplaySession::Parts replayParts{*engine, *random, *clock,   *runStore, trace,
                                         o.seed,  o.width, o.height, o.dt,      windowed};
  replays = replaying ? std::make_unique<ReplaySession>(replayParts, std::move(replay))
                      : std::make_unique<ReplaySession>(replayParts, shelf.get());
  if (shelf) {
    bestReplays = std::make_unique<BestReplays>(*shelf, dataDir.string(), !windowed);
    engine->provide<Replays>(bestReplays.get());
  }
  // The online leaderboards, for a session of play on a server: a replay's world uploads nothing.
  if (!server.empty() && !replaying) {
    OnlineLeaderboard::Config c;
    c.server = server;
    if (store->path() != ":memory:") c.keyFile = store->path() + ".key";
    c.player = o.player;
    for (const LevelInfo& info : kLevelInfos)
      c.levels.emplace_back(leaderboardOf(info.level), std::string(info.scene));
    c.requestTimeoutSeconds = bridgeSettings.requestTimeoutSeconds;
    c.lockstep = !windowed;
    online.emplace(*leaderboard, *store, engine->frameStarted(), std::move(c));
    engine->provide<Leaderboard>(&*online);
    replays->runKept = [this](const Replay& run, const std::string& text, bool best) {
      const auto level = levelFromName(run.level);
      if (best && level)
        online->runRecorded(leaderboardOf(*level), run.level, run.score,
                            static_cast<std::int64_t>(run.endFrame), text);
    };
    if (shelf && bestReplays) {
      online->fetchedDir = shelf->dir() / "online";
      online->playFetched = [this](const std::filesystem::path& file) {
        const Replays::Watch started = bestReplays->watchVerified(file);
        if (started != Replays::Watch::Started)
          online->watchFailed.raise(started == Replays::Watch::AlreadyPlaying
                                        ? Leaderboard::WatchFailure::AlreadyPlaying
                                        : Leaderboard::WatchFailure::NotVerified);
      };
      bestReplays->fetchedRefused = [this] {
        online->watchFailed.raise(Leaderboard::WatchFailure::NotVerified);
      };
    }
  }
  engine->loadSceneNow(content::kBootScene);
  // The player learns once, on screen, that this session's progress waits in memory.
  if (!store->canWrite()) content::showSaveNotice(*engine);
  return std::nullopt;
}

Stop Session::loop() {
  const std::uint64_t frames = o.frames.value_or(windowed || replaying ? UINT64_MAX : 3600);
  std::size_t nextCommand = 0;
  auto lastRetry = std::chrono::steady_clock::now();
  auto lastReap = lastRetry;
  std::string lastScene = engine->sceneName();
  // A window takes a script's resize as the window's new size; headless, the virtual screen does.
  const std::function<void(Vec2)> resizeWindow = windowed ? std::function<void(Vec2)>([this](Vec2 size) {
    front->resizeWindow(static_cast<int>(size.x), static_cast<int>(size.y));
  })
                                                          : std::function<void(Vec2)>();
  for (std::uint64_t f = 0; f < frames; ++f) {
    if (stopSignal != 0) break;
    if (windowed && !front->poll(replaying ? ignored : engine->input())) break;  // the window was closed
    ignored.beginFrame(0);
    ignored.clearPointers();
    if (windowed && replaying && ignored.getKeyDown(Key::F11)) front->setFullscreen(!front->fullscreen());
    if (replays->playing() && replays->over()) {
      if (!windowed) break;
      front->present(*engine);  // the finished run stays on screen until the window is closed
      continue;
    }
    if (replays->playing() && !replays->started() && f >= kReplayBootFrames) {
      tell("broken replay: " + replayPath + ": the level " + replays->replay().level + " never started");
      return 2;
    }
    if (feedInputScript(script, nextCommand, f, engine->input(), resizeWindow)) break;
    // A replay's recorded inputs hold what the autopilot did, and its key (F2) must not wake it.
    if (!replaying) autopilot->drive(*engine);
    // In a window a frame lasts the real time it took (the first one the nominal step), in whole
    // microseconds so that a replay holds it; a replay's frames last what they lasted.
    float dt = windowed && f > 0 ? front->frameSeconds() : o.dt;
    if (windowed && f == 0) front->frameSeconds();
    dt = replays->beforeFrame(f, dt);
    clock->advance(windowed || replaying
                       ? static_cast<Ticks>(std::llround(static_cast<double>(dt) * kTicksPerSecond))
                       : frameTicks);
    setLogClock(engine->time().realtimeSinceStartup);
    engine->frame(dt);
    ++ran;
    const auto events = engine->takeEvents();
    // A replay's trace holds the run's frames, numbered as the recorded session numbered them.
    if (!replays->playing() || replays->tracesRun(f)) trace.write(replays->traceFrame(f), *engine, events);
    replays->afterFrame(f);
    if (demo) tally.count(events);
    if (front && !windowed) front->renderer().observe(*engine);  // effects play on between shots
    if (front)
      for (const auto& shot : o.screenshots)
        if (shot.frame == f && !front->screenshot(*engine, shot.file)) screenshotsOk = false;
    if (windowed) {
      // The main menu holds still but for its flashing play button: left alone, it is drawn at
      // a lower rate, and at once again when the player moves.
      front->setIdleRate(engine->sceneName() == menuName(Menus::MainMenu) ? kIdleMenuRate : 0);
      front->present(*engine);
    }
    if (engine->quitRequested()) break;
    // Writes that failed (a lock held by another program, a full disk) are retried every second
    // of real time and at every scene change, not only when a later write comes: the saved
    // state's and the reminders'. The clock is read only when something waits on it: a
    // verification, with neither, plays its frames without it.
    const bool pending = store->hasPending() || notifications->hasPending();
    const auto now = pending || bestReplays ? std::chrono::steady_clock::now() : lastRetry;
    const bool sceneLoaded = engine->sceneName() != lastScene;
    if (pending && (now - lastRetry >= kRetryEvery || sceneLoaded)) {
      if (store->hasPending()) store->save();
      if (notifications->hasPending()) notifications->save();
      lastRetry = now;
    }
    // A replay's copy of the game is reaped once it ends, looked for once a second. A headless
    // session's frames take no real time: the check of a fetched run ends before the next frame,
    // so that its verdict comes at the frame a script expects.
    if (bestReplays && !windowed && bestReplays->checking()) bestReplays->finishCheck(kShutdownWait);
    if (bestReplays && now - lastReap >= kRetryEvery) {
      bestReplays->poll();
      lastReap = now;
    }
    // A scene load is a pause the player expects: the write-ahead log is emptied into the file.
    if (sceneLoaded) store->checkpoint();
    lastScene = engine->sceneName();
  }
  return std::nullopt;
}

// The last writes of the session get a few seconds in all to get through; each key that still
// fails is logged, and the reminders that could not be written.
void Session::shutDown() {
  stoppedBy = stopSignal;
  if (stoppedBy != 0)
    console.note("brakkalor: stopped by signal " + std::to_string(stoppedBy) + " (" + strsignal(stoppedBy) +
                 ")");
  const auto shutdownBy = std::chrono::steady_clock::now() + kShutdownWait;
  // Uploads under way get their answer (a frame-free wait: the session has ended).
  if (online) online->drain(kShutdownWait);
  // A headless session's fetched run gets its check's verdict, and its playing copy is started.
  if (bestReplays && !windowed) bestReplays->finishCheck(kShutdownWait);
  store->flush(kShutdownWait);
  notifications->flush(std::max(
      std::chrono::milliseconds(0),
      std::chrono::duration_cast<std::chrono::milliseconds>(shutdownBy - std::chrono::steady_clock::now())));
}

int Session::report() {
  if (verifying) return verdict();
  // The score is the running level's; outside a level there is none.
  nlohmann::ordered_json summary;
  summary["frames"] = ran;
  summary["scene"] = engine->sceneName();
  summary["score"] = GameManager::instance ? GameManager::instance->score : 0;
  summary["coins"] = watched->getInt(keys::kCoins);
  if (demo) {
    // A run's coins reach the save at its crash; until then the run holds the balance.
    const int coins = GameManager::instance ? GameManager::instance->coins : summary["coins"].get<int>();
    tell(tally.describe(ran, o.dt, summary["score"].get<int>(), coins));
    if (const auto file = console.filePath(); !file.empty())
      tell("the game's log is in " + file.string() + " (--verbose prints it here)");
  }
  std::printf("%s\n", summary.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  if (stoppedBy != 0) {
    if (!trace.finish()) tell("the trace could not be written to " + o.trace);
    return 128 + stoppedBy;
  }
  for (const auto& shot : o.screenshots)
    if (shot.frame >= ran) {
      tell("the run ended before frame " + std::to_string(shot.frame) + " of " + shot.file);
      screenshotsOk = false;
    }
  if (!screenshotsOk) {
    tell("a screenshot could not be written");
    return 1;
  }
  if (!trace.finish()) {
    tell("the trace could not be written to " + o.trace);
    return 1;
  }
  return 0;
}

// --verify-replay's line on stdout, and its status: 0 when the run played as recorded.
int Session::verdict() {
  const Replay& r = replays->replay();
  const ReplaySession::Outcome& got = replays->outcome();
  const bool match = replays->over() && got.endFrame && *got.endFrame == r.endFrame && got.score == r.score &&
                     got.digest == r.digest;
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
    console.note("brakkalor: the replay verifies: score " + std::to_string(got.score) + ", end frame " +
                 std::to_string(r.endFrame) + " and digest as recorded" +
                 (shapedBy.empty() ? "" : "; played with " + shapedBy + " on, not a ranked run"));
  else
    console.note("brakkalor: the replay does not match: score " + std::to_string(got.score) + " (recorded " +
                 std::to_string(r.score) + "), end frame " +
                 (got.endFrame ? std::to_string(*got.endFrame) : std::string("never reached")) +
                 " (recorded " + std::to_string(r.endFrame) + "), digest " + digestText(got.digest) +
                 " (recorded " + digestText(r.digest) + ")");
  if (!trace.finish()) return 1;
  if (stoppedBy != 0) return 128 + stoppedBy;
  return match ? 0 : 1;
}

// The session's stages, in order, until one ends it.
int play(Launch launch) {
  Session session(std::move(launch));
  if (const Stop stop = session.readInputs()) return *stop;
  if (const Stop stop = session.claimSave()) return *stop;
  session.openLogFile();
  if (const Stop stop = session.openTrace()) return *stop;
  session.pickBackEnds();
  if (const Stop stop = session.boot()) return *stop;
  if (const Stop stop = session.loop()) return *stop;
  session.shutDown();
  return session.report();
}
}  // namespace

int runGame(const Options& given) {
  const StopSignals stopSignals;
  Launch launch{given, !given.replay.empty() ? given.replay : given.verifyReplay, {}, false, nullptr};
  if (const Stop stop = takeReplay(launch)) return *stop;
  return play(std::move(launch));
}

int runGame(const Options& given, PreparedGame& prepared, std::optional<Replay> replay) {
  const StopSignals stopSignals;
  Launch launch{given, !given.replay.empty() ? given.replay : given.verifyReplay, {}, false, nullptr};
  if (replay && !launch.replayPath.empty()) {
    launch.replay = std::move(*replay);
    launch.replayRead = true;
  }
  if (const Stop stop = takeReplay(launch)) return *stop;
  // The start's clips have no samples: a window reads the data itself.
  PreparedGame::Parts& parts = prepared.parts();
  if (launch.o.headless && parts.error.empty() && !parts.spent) {
    parts.spent = true;
    launch.prepared = &parts;
  }
  return play(std::move(launch));
}

}  // namespace brak
