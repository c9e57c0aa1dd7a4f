// The main menu's controller: the hub every screen returns to. On creation it applies the saved
// graphics quality, checks connectivity, starts the menu music, runs the saved state's
// first-launch initialisation, hands the current car's fade panel to the scene fader, binds its
// buttons and shows the coin balance. Its buttons open the carousel, the roulette and the
// settings, start a run with the current car, show the leaderboards, set the difficulty and quit
// (the quit button opens the quit panel, whose yes ends the game).
//
// Keys: Escape opens and closes the quit panel (and clears the error panel's hold on the
// buttons); Enter presses the default button of the panel in front (OK, yes, the leaderboard
// screen's close button, else start).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/catalogue.h"
#include "core/types.h"
#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/sequence.h"
#include "platform/widgets.h"

namespace brak {

class LeaderboardScreen;

class MainMenuController : public BehaviourOf<MainMenuController> {
 public:
  // The controller of the current main menu; claimed on creation when empty.
  static inline Ref<MainMenuController> instance;

  // Scene-editor values.
  Label* coinText = nullptr;
  GameObject* errorPanel = nullptr;
  Button* okButton = nullptr;
  std::vector<Button*> hardnessButtons;  // index = difficulty value
  Label* hardnessHint = nullptr;         // under the buttons: what the difficulty played changes
  Button* startGame = nullptr;
  Button* carsButton = nullptr;
  Button* carsRoulette = nullptr;
  Button* settingsButton = nullptr;
  Button* facebookButton = nullptr;
  GameObject* quitPanel = nullptr;
  Button* yesButton = nullptr;
  Button* noButton = nullptr;
  GameObject* loadingPanel = nullptr;
  Button* checkGPSButton = nullptr;
  Button* leaderboardButton = nullptr;
  Button* quitButton = nullptr;                // opens the quit panel, as Escape does
  const Catalogue* soLevelSettings = nullptr;  // the car catalogue
  const std::vector<QuestInfo>* quests = nullptr;
  const AudioClip* levelSound = nullptr;  // menu music
  const AudioClip* playButtonSound = nullptr;
  const AudioClip* carsButtonSound = nullptr;
  const AudioClip* rouletteButtonSound = nullptr;
  const AudioClip* facebookButtonSound = nullptr;
  const AudioClip* settingsButtonSound = nullptr;
  // The best score of the current car's first level, under the start button.
  Label* bestScoreText = nullptr;
  // The leaderboard service's screen over the menu; Escape and Enter close it first.
  LeaderboardScreen* leaderboardScreen = nullptr;

  // Taken at creation.
  std::int32_t coins = 0;
  const LevelSettings* levelSettings = nullptr;  // record of the current car
  Levels level = Levels::City;                   // the level of the run being started
  int firstQuests = 0;                           // copy of "FirstQuests"
  bool internetConnected = false;
  bool isQuitPanel = false;  // the quit panel or the error panel is open

  // Waits 0.1 real seconds, plays `clip`, shows the loading panel and loads `menu` in the
  // background.
  Sequence SelectMenu(Menus menu, const AudioClip* clip);
  void StartGame();
  void SetHardness(int hardness);
  void GPSLeaderboard();
  void IOSGSLeaderboard();
  void OnConnectionResponse(bool authenticated);
  void Reward();
  // Adds 100 coins to the saved balance at once, counts the shown balance up 4 a frame, then
  // opens the roulette.
  Sequence RewardCoins();
  void ReturnToMainMenu();
  // Closes the saved state and ends the application with status 0.
  void QuitGame();
  bool GetIsInternetConnected() const { return internetConnected; }

  void OnCreate() override;
  void OnSceneStart() override;
  void OnFrame() override;
  void OnRemap(const RefMap& m) override;

  // The difficulty buttons' count: easy, normal, hard; and the hint of each, by difficulty.
  static constexpr int kHardnessLevels = 3;
  static constexpr std::array<std::string_view, kHardnessLevels> kHardnessHints = {"easyHint", "normalHint",
                                                                                   "hardHint"};
  static constexpr int kRewardCoins = 100;

 private:
  Sequence CheckInternetConnection();
  void OpenQuitPanel();
  void OpenErrorPanel();
  void ShowMenuButtons(bool shown);
  void ShowBestScore();
  // Greys the button of `saved` and says what the difficulty it plays changes.
  void ShowHardness(int saved);
  void pressByKey(Button& b);
};

}  // namespace brak
