/*
 * Runs the main menu from its creation to the choice of the next scene. OnCreate prepares the
 * saved state, finds the current car's record and binds the buttons; OnSceneStart may then sign
 * the player in, and OnFrame turns Escape and Enter into panel changes and button presses. The
 * chosen difficulty, the coins and a corrected car go into the store before ChangeScene is called,
 * directly or from a timed sequence. The quit and error panels share isQuitPanel, and
 * internetConnected stays false until the connectivity probe has answered.
 */
#include "shell/main_menu_controller.h"

#include <string>

#include "core/keys.h"
#include "core/quests.h"
#include "core/saved_state_init.h"
#include "core/settings.h"
#include "platform/input.h"
#include "platform/leaderboard.h"
#include "platform/log.h"
#include "platform/owned_callback.h"
#include "platform/quality.h"
#include "platform/random.h"
#include "platform/singleton.h"
#include "platform/store.h"
#include "platform/web.h"
#include "platform/world.h"
#include "services/ads_manager_info.h"
#include "services/scene_fader.h"
#include "services/sound_manager.h"
#include "services/time_scale_independent_wait.h"
#include "shell/gps_login.h"
#include "shell/leaderboard_screen.h"
#include "track/spawner_tuning.h"

namespace brak {

namespace {
// Seconds of unscaled time between a menu button's press and the start of its scene's load.
constexpr float kSelectMenuDelay = 0.1f;
// Shown coins added per frame while the daily reward counts up, in steps of one.
constexpr int kRewardStepsPerFrame = 4;
}  // namespace

// Every pointer to a scene object has to be listed here, or it would keep its old target after a
// remap. The loop takes each button by reference so that the vector's own slot is rewritten.
void MainMenuController::OnRemap(const RefMap& m) {
  m(coinText);
  m(errorPanel);
  m(okButton);
  for (Button*& b : hardnessButtons) m(b);
  m(hardnessHint);
  m(startGame);
  m(carsButton);
  m(carsRoulette);
  m(settingsButton);
  m(facebookButton);
  m(quitPanel);
  m(yesButton);
  m(noButton);
  m(loadingPanel);
  m(checkGPSButton);
  m(leaderboardButton);
  m(quitButton);
  m(bestScoreText);
  m(leaderboardScreen);
}

void MainMenuController::OnCreate() {
  claimInstance(instance, this);
  world().setTimeScale(1);

  Store& store = world().store();
  QualitySettings::setLevel(loadSetting(store, Setting::Quality), true);  // an absent one is written
  QualitySettings::setRenderScale(loadSetting(store, Setting::RenderScale));

  start(CheckInternetConnection());

  if (SoundManager* sound = SoundManager::instance.get(); sound && !sound->IsMainMenuSound())
    sound->MenuSound(levelSound, Menus::MainMenu);

  const Catalogue& cars = *soLevelSettings;
  // Has to run before the reads below, which take the car, difficulty and coins from the store it
  // initialises.
  runFirstLaunchInit(store, cars);
  const int current = store.getInt(keys::kCurrentCar);
  // An index outside the catalogue falls back to the first car: with five cars, a saved 2 gives
  // the third record, while 5 or -1 gives the first. The catalogue must not be empty, since the
  // fallback and the unlock below both use its first entry.
  levelSettings = &cars.cars[static_cast<std::size_t>(current >= 0 && current < cars.size() ? current : 0)];
  if (SceneFader* fader = SceneFader::instance.get()) fader->SetUpAnimator(levelSettings->fadePanel);

  // Written on every creation, so car 0, which StartGame falls back to, counts as unlocked.
  store.setInt(keys::carUnlock(cars.cars.front().carName), 1);

  auto rebind = [](Button* b, auto f) {
    if (!b) return;
    // Earlier subscribers are dropped, so one press runs one handler.
    b->onClick.clear();
    b->onClick.subscribe(std::move(f));
  };
  rebind(startGame, [this] { StartGame(); });
  rebind(carsButton, [this] { start(SelectMenu(Menus::Cars, carsButtonSound)); });
  rebind(carsRoulette, [this] { start(SelectMenu(Menus::Roulette, rouletteButtonSound)); });
  rebind(settingsButton, [this] {
    if (AdsManagerInfo* bridge = AdsManagerInfo::Instance.get()) bridge->AddInsertScreenAds({}, "1");
    start(SelectMenu(Menus::Settings, settingsButtonSound));
  });
  rebind(facebookButton, [this] {
    if (SoundManager* sound = SoundManager::instance.get()) sound->PlayButtonSound(facebookButtonSound);
  });
  rebind(yesButton, [this] { QuitGame(); });
  rebind(noButton, [this] {
    ReturnToMainMenu();
    isQuitPanel = false;
  });
  rebind(leaderboardButton, [this] { GPSLeaderboard(); });
  rebind(quitButton, [this] {
    if (!isQuitPanel) OpenQuitPanel();
  });
  for (std::size_t i = 0; i < hardnessButtons.size(); ++i)
    rebind(hardnessButtons[i], [this, i] { SetHardness(static_cast<int>(i)); });

  ShowHardness(store.getInt(keys::kHardness));

  coins = store.getInt(keys::kCoins);
  if (coinText) coinText->text = std::to_string(coins);
  ShowBestScore();
}

void MainMenuController::OnSceneStart() {
  GPSLogin* login = GPSLogin::instance.get();
  if (login && !login->GetIsGPSLogin()) {
    // The first visit signs the player in and opens nothing: the screen waits for its button.
    Leaderboard* board = world().service<Leaderboard>();
    if (board && !board->isSignedIn() && (internetConnected || board->opensOffline()))
      board->signIn(OwnedCallback<bool>(*this, [this](bool ok) { OnConnectionResponse(ok); }));
    // Set even when no sign-in was attempted, so later visits skip this block. The leaderboard
    // buttons also need it before they will open the error panel.
    login->SetIsGPSLogin(true);
  }
}

void MainMenuController::OnFrame() {
  const Input& in = world().input();
  if (in.getKeyDown(Key::Escape)) {
    if (leaderboardScreen && (leaderboardScreen->messageShown() || leaderboardScreen->isOpen())) {
      leaderboardScreen->Back();
    } else if (isQuitPanel) {
      isQuitPanel = false;
      ReturnToMainMenu();
    } else {
      OpenQuitPanel();
    }
    // Escape wins when both keys go down in one frame; Enter is then not looked at.
    return;
  }
  if (in.getKeyDown(Key::Enter)) {
    // The panel in front decides: the leaderboard screen, the error panel, the quit panel, then
    // the menu itself.
    if (leaderboardScreen && (leaderboardScreen->messageShown() || leaderboardScreen->isOpen())) {
      leaderboardScreen->Back();
    } else if (errorPanel && errorPanel->activeSelf() && okButton) {
      pressByKey(*okButton);
    } else if (quitPanel && quitPanel->activeSelf() && yesButton) {
      pressByKey(*yesButton);
    } else if (startGame && startGame->isInteractable()) {
      pressByKey(*startGame);
    }
  }
}

void MainMenuController::pressByKey(Button& b) {
  // As a click on it, next frame: the button's press animation plays as it would for a finger.
  PointerAction click;
  click.kind = PointerAction::Kind::Click;
  click.widget = b.gameObject().name();
  world().input().queuePointer(std::move(click));
}

Sequence MainMenuController::CheckInternetConnection() {
  Web* web = world().service<Web>();
  if (!web) {
    internetConnected = false;
    co_return;
  }
  WebCallRef call = web->probe();
  // A reply comes at a frame start at the earliest, so the scene's start never sees it.
  do {
    co_await Wait::NextFrame();
  } while (call && !call->done);
  // Without a call the loop ends after one frame and this gives false. A reply also has to be ok
  // and carry no error text to count as a connection.
  internetConnected = call && call->reply.ok && call->reply.error.empty();
}

Sequence MainMenuController::SelectMenu(Menus menu, const AudioClip* clip) {
  co_await TimeScaleIndependentWait::WaitForRealSeconds(kSelectMenuDelay);
  if (SoundManager* sound = SoundManager::instance.get()) sound->PlayButtonSound(clip);
  ChangeScene(world(), SceneChange::MainMenuButton, menuName(menu), loadingPanel);
}

void MainMenuController::StartGame() {
  // Done first, because OnFrame tests isInteractable before it lets Enter press this button again.
  if (startGame) startGame->interactable = false;
  Store& store = world().store();
  const Catalogue& cars = *soLevelSettings;
  int current = store.getInt(keys::kCurrentCar);
  // The range test has to come first, as the unlock lookup indexes the catalogue with the same
  // value. A car that is out of range or not unlocked is replaced by car 0 in the store too.
  if (current < 0 || current >= cars.size() ||
      store.getInt(keys::carUnlock(cars.cars[static_cast<std::size_t>(current)].carName)) != 1) {
    current = 0;
    store.setInt(keys::kCurrentCar, 0);
  }
  // Stands in when the scene sets no quest list; as both branches of the choice below are existing
  // vectors, neither is copied.
  static const std::vector<QuestInfo> kNoQuests;
  firstQuests = store.getInt(keys::kFirstQuests);
  QuestBook{quests ? *quests : kNoQuests, store, world().random(), firstQuests}.SelectQuest(current);

  if (SoundManager* sound = SoundManager::instance.get()) sound->StopCarSound();

  const std::vector<Levels>& levels = levelSettings->level;
  if (levels.size() == 1) {
    level = levels.front();
  } else if (!levels.empty()) {
    // The size is passed as the upper bound, so the index relies on range leaving that bound out:
    // with three levels it must be 0, 1 or 2. A single level is taken above without using up a
    // random number.
    level = levels[static_cast<std::size_t>(world().random().range(0, static_cast<int>(levels.size())))];
  } else {
    logLine("MainMenu: the current car names no level; starting City");
    level = Levels::City;
  }

  if (SoundManager* sound = SoundManager::instance.get()) sound->PlayButtonSound(playButtonSound);
  ChangeScene(world(), SceneChange::MainMenuStart, levelName(level));
}

void MainMenuController::SetHardness(int hardness) {
  world().store().setInt(keys::kHardness, hardness);
  ShowHardness(hardness);
}

// The saved difficulty's button is the one that cannot be chosen again; a value that is no
// button's greys none, and the hint names what the levels play for it.
void MainMenuController::ShowHardness(int saved) {
  // With 1 saved, buttons 0 and 2 can be pressed and button 1 cannot.
  for (std::size_t i = 0; i < hardnessButtons.size(); ++i)
    if (hardnessButtons[i]) hardnessButtons[i]->interactable = static_cast<int>(i) != saved;
  // The saved value may be out of range, so it goes through playedHardness first, whose result
  // must be 0, 1 or 2 to index the three hints.
  if (hardnessHint) hardnessHint->setKey(kHardnessHints[static_cast<std::size_t>(playedHardness(saved))]);
}

void MainMenuController::GPSLeaderboard() {
  Leaderboard* board = world().service<Leaderboard>();
  // A screen that the game draws shows this device's bests whether or not a server answers: no
  // probe decides whether it opens.
  if (internetConnected || (board && board->opensOffline())) {
    // Reached when the probe succeeded but there is no leaderboard service: the press then does
    // nothing, not even open the error panel.
    if (!board) return;
    // A player who signed out sees the screen signed out: its Sign in button signs in.
    if (board->isSignedIn() || board->signedOut()) {
      board->showLeaderboard({});
    } else {
      // The completion may come after this menu is gone: it then only shows the leaderboards.
      board->signIn([board, respond = OwnedCallback<bool>(
                                *this, [this](bool ok) { OnConnectionResponse(ok); })](bool ok) {
        respond(ok);
        board->showLeaderboard({});
      });
    }
    return;
  }
  GPSLogin* login = GPSLogin::instance.get();
  if (login && login->GetIsGPSLogin()) OpenErrorPanel();
}

// Differs from GPSLeaderboard in three ways: only the probe's result lets it go on, a signed-out
// player is asked to sign in again, and a completed sign-in updates the button without opening the
// leaderboards.
void MainMenuController::IOSGSLeaderboard() {
  Leaderboard* board = world().service<Leaderboard>();
  if (internetConnected) {
    if (!board) return;
    if (board->isSignedIn())
      board->showLeaderboard({});
    else
      board->signIn(OwnedCallback<bool>(*this, [this](bool ok) { OnConnectionResponse(ok); }));
    return;
  }
  GPSLogin* login = GPSLogin::instance.get();
  if (login && login->GetIsGPSLogin()) OpenErrorPanel();
}

void MainMenuController::OnConnectionResponse(bool authenticated) {
  if (checkGPSButton) checkGPSButton->gameObject().setActive(authenticated);
}

void MainMenuController::Reward() { start(RewardCoins()); }

Sequence MainMenuController::RewardCoins() {
  // The full reward is in the store before the count starts, so leaving the menu midway loses no
  // coins. From 250 the balance becomes 350 at once, while the label climbs by 4 a frame and gets
  // there in 25 frames.
  int shown = coins;
  coins += kRewardCoins;
  world().store().setInt(keys::kCoins, coins);
  while (shown < coins) {
    for (int step = 0; step < kRewardStepsPerFrame && shown < coins; ++step) {
      ++shown;
      if (coinText) coinText->text = std::to_string(shown);
    }
    co_await Wait::NextFrame();
  }
  co_await TimeScaleIndependentWait::WaitForRealSeconds(kSelectMenuDelay);
  if (SoundManager* sound = SoundManager::instance.get()) sound->PlayButtonSound(rouletteButtonSound);
  ChangeScene(world(), SceneChange::MainMenuDailyReward, {}, loadingPanel);
}

// Leaves isQuitPanel alone; the callers, Escape and the No button, clear it themselves.
void MainMenuController::ReturnToMainMenu() {
  if (quitPanel) quitPanel->setActive(false);
  ShowMenuButtons(true);
}

void MainMenuController::QuitGame() {
  logLine("MainMenu: quitting");
  // Comes before quit so that the session's changes are written while the application is still
  // running.
  world().store().save();
  world().quit();
}

void MainMenuController::OpenQuitPanel() {
  if (quitPanel) quitPanel->setActive(true);
  ShowMenuButtons(false);
  isQuitPanel = true;
}

void MainMenuController::OpenErrorPanel() {
  if (errorPanel) errorPanel->setActive(true);
  ShowMenuButtons(false);
  // The shared flag keeps Escape from opening the quit panel on top of this one.
  isQuitPanel = true;
  if (okButton) {
    // The panel can open more than once per visit; without the clear, each opening would add
    // another handler.
    okButton->onClick.clear();
    okButton->onClick.subscribe([this] {
      isQuitPanel = false;
      if (errorPanel) errorPanel->setActive(false);
      ShowMenuButtons(true);
    });
  }
}

void MainMenuController::ShowMenuButtons(bool shown) {
  // The settings, leaderboard and difficulty buttons are not in this list and stay as they are
  // while a panel is open.
  for (Button* b : {carsButton, startGame, carsRoulette, facebookButton, quitButton})
    if (b) b->gameObject().setActive(shown);
}

void MainMenuController::ShowBestScore() {
  // With no record or no level there is no key to look up, and the label keeps its text.
  if (!bestScoreText || !levelSettings || levelSettings->level.empty()) return;
  bestScoreText->text = std::to_string(world().store().getInt(keys::bestScore(levelSettings->level.front())));
}

}  // namespace brak
