// The run controller of a level scene: prepares the scene, waits for the start tap, starts,
// pauses and resumes the run, keeps the score and the coins, owns the power-ups, raises the seven
// run events that the car and the spawner subscribe to, plays the crash and shows the finish
// panel, and leaves the scene again. One live instance per level scene, reached through
// `GameManager::instance`.
//
// The class is split by concern:
//   game_manager_lifecycle.cpp  creation, scene start, start, every frame, pause, crash,
//                               finish panel, leaving the scene
//   game_manager_score.cpp      points, coins, counters, bonus pop-up, best score, leaderboard
//   game_manager_powerups.cpp   shield, obstacle hiding, zombie clearing and effects, cackles,
//                               run events
//   game_manager_stages.cpp     the wall-tap stage and the race counting at the end of a run
//   game_manager_gifts.cpp      free gifts, the video and rate prizes, lent cars
//   game_manager_quests.cpp     the car's quest: start-screen block, counting, finish-panel prize,
//                               collecting the reward
//   game_manager_tutorials.cpp  the four one-time tutorials and their panel
//
// Index: events / scene-editor values / run state / operations by concern.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue.h"
#include "core/pickups.h"
#include "core/types.h"
#include "platform/animator.h"
#include "platform/behaviour.h"
#include "platform/camera.h"
#include "platform/event.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/widgets.h"

namespace brak {

struct AudioClip;
class DeviceHint;

class GameManager : public BehaviourOf<GameManager> {
 public:
  // The controller of the current level scene; claimed on creation when empty.
  static inline Ref<GameManager> instance;

  // --- Run events ---------------------------------------------------------------------------
  // Raised only through the operations below; raising with no subscriber does nothing.
  using HidingObstacles = Event<>;
  using RespawnPowerUps = Event<int>;  // index: the power-up pickup slot
  using ActivateSmokes = Event<>;
  using ActivateExhaust = Event<>;
  using DeactivateExhaust = Event<>;
  using TutorialWallTap = Event<>;
  using CheckMagnet = Event<>;

  HidingObstacles OnHide;
  RespawnPowerUps OnRespawnPowerUps;
  ActivateSmokes OnActivateSmokes;
  ActivateExhaust OnActivateExhaust;
  DeactivateExhaust OnDeactivateExhaust;
  TutorialWallTap OnTutorialWallTap;
  CheckMagnet OnCheckShield;

  // --- Scene-editor values (set by content/ when it builds the level) -----------------------
  GameObject* loadingPanel = nullptr;
  Transform* road = nullptr;  // the road container, tagged "MainRoad"
  GameObject* tempGiftCarPanel = nullptr;
  const Catalogue* carsSO = nullptr;  // the car catalogue
  Canvas* uiCanvas = nullptr;
  std::vector<Button*> buttons;  // 0: left touch button, 1: right touch button
  Button* startButton = nullptr;
  Button* replayKitButton = nullptr;
  Button* pauseButton = nullptr;
  Image* startPanel = nullptr;
  Button* shield4AdButton = nullptr;
  Label* scoreText = nullptr;
  Image* multiplierIcon = nullptr;  // zombie levels only
  Label* collectMultiplierText = nullptr;
  Image* rallyScoreforCoinsImage = nullptr;  // Rally only
  Label* collectScoreForCoinsText = nullptr;
  Label* coinText = nullptr;
  Image* finishPanel = nullptr;
  Label* finishScoreText = nullptr;
  Label* newHighscoreText = nullptr;
  GameObject* highScoreConfetti = nullptr;
  RenderTexture renderTexture;
  Camera* confettiCamera = nullptr;
  RawImage* confettiImage = nullptr;
  GameObject* top = nullptr;
  Label* bestScoreText = nullptr;
  // The level's best score on the start screen, filled at scene start.
  Label* startBestScoreText = nullptr;
  Image* pausePanel = nullptr;
  // On the pause panel: the question asked before a button leaves the run (its score would be
  // lost), a dialog in front of the panel's buttons, hidden until asked.
  GameObject* leaveRunPanel = nullptr;
  // On the pause panel: the sound switch, the Settings page's mute setting ("Mute"). Its icon
  // shows muteSprites[0] while the sound is on, [1] while muted, and its caption says which.
  std::array<std::string, 2> muteSprites{"sound", "mute"};
  Image* muteImage = nullptr;
  Label* muteText = nullptr;
  const Template* carCrashFxTemplate = nullptr;
  const Template* playerDeath = nullptr;
  GameObject* cameraCrackImage = nullptr;
  std::vector<Vec2> finishPanelsPosition;  // prize-panel slots, at least 3
  std::vector<int> carGroupCount;          // rarity group boundaries, at least 3
  Image* questFinishPanel = nullptr;
  Image* adsPanel = nullptr;
  Image* freeGiftPanel = nullptr;
  Image* winNewCarPanel = nullptr;
  Image* RateUsPanel = nullptr;
  std::vector<Button*> finishButtons;
  Button* randomButton = nullptr;
  Button* winNewCarButton = nullptr;
  Image* incScorePanel = nullptr;
  Label* incScoreText = nullptr;
  Animator* incScoreAnimator = nullptr;  // state "IncScore"
  const Template* shieldExplode = nullptr;
  const Template* zombieDeathTemplate = nullptr;  // absent in levels without zombies
  int wallTapScore = 0;
  int turn360Score = 0;
  int ballScore = 0;

  // Wall-tap stage interface.
  Image* wallTapPanel = nullptr;
  Label* wallTapText = nullptr;
  Image* wallTapMask = nullptr;
  Image* wallTapTimer = nullptr;
  Label* wallTapTimerText = nullptr;
  Animator* wallTapAnim = nullptr;

  // Quests: the list, the start screen's quest block and the finish panel's quest prize.
  const std::vector<QuestInfo>* quests = nullptr;
  GameObject* questPanel = nullptr;
  Label* questStartScoreText = nullptr;       // progress "/" target
  Label* localizeCurrentQuestType = nullptr;  // what is counted
  Label* questDurationText = nullptr;         // in one run, or in total
  Label* finishQuestScoreText = nullptr;
  Label* finishQuestType = nullptr;          // the task sentence
  Label* localizeFinishQuestType = nullptr;  // the same label, through its key
  Button* completeQuestRewardButton = nullptr;
  Label* questRewardCoinsText = nullptr;

  // Gifts, lent cars and the finish panel's prizes.
  Label* tempGiftCarText = nullptr;   // the lent car's name
  Label* tempGiftCarTitle = nullptr;  // what the panel is about: an offer or the loan's end
  Button* okGiftCarButton = nullptr;
  Label* localizeOkGiftCarText = nullptr;  // the confirm button's caption
  Button* laterButton = nullptr;
  Button* closeGiftCarButton = nullptr;         // the offer's corner cross: back to the whole finish panel
  RawImage* tempGiftCarImage = nullptr;         // shows the lent car's picture
  std::vector<GameObject*> tempGiftCarSprites;  // by car index: the picture (a still model)
  GameObject* tempGiftCarStage = nullptr;       // the camera that takes the picture
  Button* freeGiftButton = nullptr;
  Label* freeGiftTimerText = nullptr;
  Button* adsButton = nullptr;     // the video button of adsPanel
  Button* rateUsButton = nullptr;  // the rate button of RateUsPanel

  // Tutorial panel.
  GameObject* tutorialPanel = nullptr;
  Label* tutorialText = nullptr;
  Label* localizeTutorial = nullptr;  // the same label, through its key
  // On the tutorial's label: the first tutorial's text for the device used last ("Tap", the
  // steering keys or the gamepad's stick); off for the other tutorials.
  DeviceHint* tutorialTextHint = nullptr;
  Label* tutorialKeysText = nullptr;  // the desktop's steering keys, under the first tutorial
  Button* okTutorialButton = nullptr;

  // Sound clips, played through the sound manager.
  const AudioClip* pauseTapSound = nullptr;
  const AudioClip* highScoreSound = nullptr;
  const AudioClip* playerCameraHitSound = nullptr;
  const AudioClip* resultButtonSound = nullptr;
  const AudioClip* zombieHitSound = nullptr;
  // Each pickup's clip (its row's sound), by PickupKind.
  std::array<const AudioClip*, kPickupKindCount> pickupSounds{};
  const AudioClip* pickupSound(PickupKind kind) const { return pickupSounds[static_cast<std::size_t>(kind)]; }
  const AudioClip* gotItTutorialSound = nullptr;
  const AudioClip* ballHitSound = nullptr;
  const AudioClip* muteSound = nullptr;
  std::vector<const AudioClip*> levelSounds;  // level music, at least 1

  // --- Run state ------------------------------------------------------------------------------
  std::int32_t score = 0;
  std::int32_t highScore = 0;
  std::int32_t coins = 0;
  float startRoadPosition = 0;
  GameObject* player = nullptr;  // the death figure, made at the crash
  std::vector<Image*> finishPanels;
  std::vector<int> unlockedCars;
  int currentCar = 0;
  Transform* cameraTransform = nullptr;
  Camera* mainCamera = nullptr;
  bool isGameStarted = false;
  bool internetConnected = false;
  int raceCount = 0;
  int temporaryGiftRaceCount = 6;
  bool isPaused = false;
  std::string levelLeaderboard;  // empty outside a level
  // From the level row of the scene: a winding road, the rally rules, the geese of SkyRocks.
  bool windingRoad = false;
  bool rallyRoad = false;
  bool geese = false;
  // A run at the learner's pace ("SlowGameSpeed"): the scene's time runs at kLearnerSpeedFactor, the
  // finish panel says so in slowRunText, and the score reaches neither the best score nor the
  // leaderboard.
  bool slowRun = false;
  // A run with the steering assist ("SteeringAssist"): the car straightens by itself, so the run
  // is marked and kept from the records as a learner's run is (slowRunText says which).
  bool assistedRun = false;
  Label* slowRunText = nullptr;
  // The run counts for the best score, the leaderboard and the kept best replay.
  bool keepsRecords() const { return !slowRun && !assistedRun; }

  int collectMultiplier = 0;     // zombies smashed since the last clearing
  int collectScoreForCoins = 0;  // Rally: points since the last coin earned from points
  Vec3 defaultIncScorePanelPosition{};
  std::vector<Transform*> zombieDeathFx;  // 8 entries once made
  int zombieFxIndex = 0;

  bool hasShield = false;
  bool isHideObstacle = false;
  int adsShownCount = 0;

  bool isWallTapStage = false;
  bool startWallTapTimer = false;
  bool isWallTapStageFinished = false;
  float wallTapTime = 0;              // scaled seconds
  float wallTapTimerDuration = 1.5f;  // scaled seconds
  bool isShownWallTapTutorial = false;
  bool isShownZombielandTutorial = false;

  static inline const std::string firstTutorialText = "Tap left or right to avoid obstacles and fences";
  static inline const std::string secondTutorialText = "Collect 360 power-ups to gain more scores";
  static inline const std::string thirdTutorialText = "Wall Tap zones give you extra points as well";
  static inline const std::string zombieTutorial =
      "Smash 30 zombies to remove obstacles and receive more coins!";

  int firstQuests = 0;
  const QuestInfo* currentQuest = nullptr;  // null while the car has no active quest
  int questReward = 0;
  bool isBeaten = false;      // a one-run quest whose saved progress already reached its target
  int currentQuestScore = 0;  // progress of the active quest, this run included
  int giftCount = 0;
  std::uint64_t firstGiftTime = 0;  // local time of the first free gift, in ticks
  std::int64_t msToSecondGift = 240000;
  float secondsLeft = 0;  // until the second free gift
  std::string timerString;
  std::vector<int> epicPossibleCount;

  // --- Moments --------------------------------------------------------------------------------
  void OnCreate() override;
  void OnSceneStart() override;
  void OnFrame() override;
  void OnRemap(const RefMap& m) override;
  void OnDestroy() override;
  // The window lost the focus or was minimised, or the gamepad in use was unplugged: a running
  // run pauses as its pause button would, and stays paused when the window comes back.
  void OnAppPause(bool paused) override;

  // --- Lifecycle ------------------------------------------------------------------------------
  bool IsGameStarted() const { return isGameStarted; }
  float GetStartRoadPosition() const { return startRoadPosition; }
  int GetRaceCount() const { return raceCount; }
  void StartGame();
  void Pause();
  void Resume();
  // The menu button: from the finish panel straight to the main menu; from the pause panel, where
  // the run would be lost, only once the player says to leave (LeaveRun).
  void BackToMenu();
  void RestartLevel();
  void RandomLevel();
  void RouletteScene();
  void CarsLevel();
  // The pause panel's settings button: asks first, then leaves for the Settings page (whose back
  // button leads to the main menu).
  void SettingsLevel();
  // The pause panel's question: LeaveRun does what the button that asked (or Escape) would have
  // done without it; StayInRun (Escape too) closes it and keeps the run paused.
  void LeaveRun();
  void StayInRun();
  bool IsLeaveRunAsked() const;
  // The pause panel's sound switch: mutes or unmutes every sound, as the Settings page's does.
  void Mute();
  void CarCrashFx(Vec3 position);
  void RandomCars();
  // Requests the probe address and calls `action` with whether it answered without an error.
  Sequence checkInternetConnection(std::function<void(bool)> action);

  Sequence Crash();
  Sequence PlayerDeathAnim(float xOffset);
  void FinishPanelContent();
  void CalculetePanelPosition(std::vector<Image*>& panels);

  // --- Score ----------------------------------------------------------------------------------
  void IncreaseScore();
  void IncreaseCoin();
  void IncreaseCollectMultiplier(Vec3 position);
  void IncScoreAnim(int incScore, Vec3 position);
  Sequence IncreaseScoreAnim(int incScore);
  int Turn360Score() const { return turn360Score; }
  int BallScore() const { return ballScore; }
  void ReportScore(int score, const std::string& leaderboard);
  void ChooseLeaderboardGPS();

  // --- Power-ups and run events ---------------------------------------------------------------
  void SetHasShield(bool hasShield);
  bool GetHasShield() const { return hasShield; }
  void ShieldExplode(Vec3 position);
  // The obstacle-hiding sequence; the car starts it on itself.
  Sequence HideObstacles();
  bool GetIsHideObstacles() const { return isHideObstacle; }
  void ExecuteOnRespawnPowerUps(int index);
  void ShieldAd();
  void HandleShowResultShield();
  Sequence CollectHide();
  Sequence HideZombieFx(int index);
  Sequence GooseCackles();
  // Raises OnActivateExhaust and plays one exhaust sound, when someone listens.
  void ActivateExhaustFlames();

  // --- Wall-tap stage -------------------------------------------------------------------------
  bool IsWallTap() const { return isWallTapStage; }
  bool IsWallTapFinished() const { return isWallTapStageFinished; }
  void WallTapStage(bool value) { isWallTapStage = value; }
  void WallTapStageFinished(bool value) { isWallTapStageFinished = value; }
  void StartWallTapTimer();
  void WallTapZoneIn();
  void WallTapZoneOut();
  void FinishWallTap(const std::string& text);
  void ShowWallTapTutorial();
  // The banner and the timer's hiding are timed steps kept in fixed slots and run by one
  // sequence, so that a zone lost over many frames (a new banner and hide on each) allocates
  // nothing. Each call starts one more, alongside those still running.
  void WallTapIn();
  void WallTapOut();
  void HideTimer();

  // --- Quests, gifts and tutorials ------------------------------------------------------------
  // Makes car `index`'s quest the current one, giving it a new one when it holds none.
  void SelectQuest(int index);
  void RandomizeQuest(int carIndex);
  // The saved loan state ("TemporaryGift": 0 none, 1 a car is lent, 3 no more loans) and the
  // lent car ("TempCar").
  int loanState() const;
  int lentCar() const;
  // The car of this run holds a quest whose reward is not yet collected.
  bool HasActiveQuest() const;
  // Counts one step of `type` for the active quest (and plays the step's sound).
  void IncreaseQuest(QuestInfo::Type type);
  // Pays the active quest's reward: the quest is beaten, the coins count up.
  void QuestReward(int reward);
  // Writes the quest's task sentence into the finish panel.
  Sequence LocalizeQuestText();
  // Adds `giftAmount` coins at once and counts the display up to the new balance.
  Sequence Gift(int giftAmount);
  // The free gift: as Gift, counted in "Gift Count"; the very first one leads to the roulette.
  void FreeGift(int giftAmount, bool firstLaunchGift);
  Sequence Gift(int giftAmount, bool firstLaunchGift);
  // The countdown to the second free gift, every 0.02 real seconds until it is due.
  Sequence RewardTimer();
  float UpdateTimer();  // seconds until the second free gift
  void ShowAds();
  void HandleShowResult();
  void RateUs();
  void TempGiftCar();
  void EndGiftCar();
  void ShowTempGiftPanel(const std::string& tutorialText);
  void SetSecondTutorial();
  void SetThirdTutorial();
  // Shows the tutorial panel with `text`; the caller freezes the run itself.
  void ShowTutorial(const std::string& text);
  bool IsTutorialShown() const;
  // End-of-run race counting, then the temporary-car loans.
  void TempCar();

 private:
  void AdvanceWallTapTimer();  // every frame while isWallTapStage
  // The run is under way and may be paused: its pause button is there to press.
  bool RunCanPause() const;
  void BackKey();  // Escape (a gamepad's B): back on a panel, a pause in a running run

  // How the run is left once the player says so: the settings button, the menu button, or
  // Escape on the pause panel (each goes its own way, as it did before the question).
  enum class LeaveWay : std::uint8_t { Settings, Menu, BackKey };
  LeaveWay leaveWay_ = LeaveWay::Menu;
  void AskToLeave(LeaveWay way);
  void LeaveForSettings();
  void ShowMuteState();

  // One running banner (WallTapIn then WallTapOut) or timer hiding, waiting for its next step.
  struct WallTapStep {
    enum class Kind : std::uint8_t { Free, BannerIn, BannerOut, BannerHide, HideTimer };
    Kind kind = Kind::Free;
    std::uint64_t order = 0;       // started after every step of lower order
    std::uint64_t afterFrame = 0;  // a wait lasts at least until the next frame
    double due = 0;                // scaled seconds since boot
  };
  static constexpr int kWallTapSteps = 256;
  std::array<WallTapStep, kWallTapSteps> wallTapSteps_{};
  int wallTapQueued_ = 0;        // steps of wallTapSteps_ that are not Free: none, and a frame scans nothing
  std::size_t wallTapUsed_ = 0;  // slots from here on have never been taken, so they are Free
  // No queued step falls due before this (scaled seconds since boot): until then a frame scans nothing.
  double wallTapSoonest_ = std::numeric_limits<double>::infinity();
  std::uint64_t wallTapOrder_ = 0;
  bool wallTapStepsRunning_ = false;
  void QueueWallTapStep(WallTapStep::Kind kind, bool nextFrame, float seconds);
  void StartWallTapSteps();  // once a scene; later calls do nothing
  Sequence RunWallTapSteps();
  void LoadTutorialFlags();  // scene start

  void SetUpQuestPanel();                    // scene start: the quest block of the start screen
  void LoadGiftState();                      // scene start: gift and loan counters
  void BindPrizeButtons();                   // scene start: free gift and quest reward buttons
  void OkTutorial(const std::string& text);  // the tutorial panel's OK button
  void ConfirmTutorialByKey();               // every frame: Enter or Space over a tutorial
  void WriteQuestProgress();                 // end of a run without a loan
  void LendOrEndTemporaryCar();              // end of a run, after the race is counted
  bool FillQuestFinishPanel();               // finish panel: true when the car has an active quest
  void ShowQuestFinishLines();               // finish panel: progress, or the reward button
  // The car's quest keys, composed once at scene start so that counting a step mid-run builds none.
  std::string hasQuestKey_, questProgressKey_;
  bool IsRatePromptDue() const;      // finish panel: the rate prompt is due
  void ShowSecondGiftCountdown();    // finish panel: gift handed out once
  void EndTemporaryCar();            // RandomLevel with a temporary car
  void ShowTempCarPicture(int car);  // the lent car's picture on its panel
  void HideTempGiftPanel();
  // The lent car's offer closed without trying the car (its cross, the back key): the finish
  // panel comes back whole, with the score, its best-score line and the buttons the offer hid.
  void CloseTempGiftPanel();
  bool finishContentShown_ = false;  // FinishPanelContent ran this run
  bool newBestShown_ = false;        // this run's finish panel says "New best score!"

  void ExpireShieldAndOfferButton();  // scene start: the lent shield's expiry
  void MakeZombieFxPool();            // scene start: the smashed-zombie effects
  void FadeIntoLevel(int car, bool firstThreeOnly);
  // The level's best-score key, made at scene start.
  const std::string& bestScoreKey() const { return bestScoreKey_; }
  std::string bestScoreKey_;
  std::string otherTutorialText_;  // a tutorial text that is none of the four fields
  // What follows the screen's size: the confetti's picture and the bonus pop-up's default place.
  void FitToScreen();
  Subscription screenResized_;
};

}  // namespace brak
