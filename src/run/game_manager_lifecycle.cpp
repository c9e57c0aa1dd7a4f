// GameManager, the run's lifecycle: creation, scene start, the start tap, the every-frame checks,
// pause and resume, the crash with its two sequences, the finish panel content and every way of
// leaving the scene.
//
// Sections: creation / scene start / start of the run / every frame / pause and resume / crash /
// finish panel / leaving the scene / connectivity probe.
#include <cstdio>
#include <string>

#include "core/accessibility.h"
#include "core/keys.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/singleton.h"
#include "platform/store.h"
#include "platform/world.h"
#include "run/game_manager.h"
#include "run/run_links.h"
#include "run/shown.h"
#include "services/device_hint.h"
#include "services/scene_fader.h"
#include "services/time_scale_independent_wait.h"

namespace brak {

using runui::show;

namespace {

Widget* widgetOf(Button* b) { return b ? b->gameObject().get<Widget>() : nullptr; }

}  // namespace

// ---- creation ---------------------------------------------------------------------------------

void GameManager::OnCreate() {
  claimInstance(instance, this);
  world().setTimeScale(1);

  if (renderTexture.name.empty()) renderTexture.name = "ConfettiTexture";
  if (confettiCamera) confettiCamera->targetTexture = renderTexture.name;
  if (confettiImage) confettiImage->texture = renderTexture.name;
  FitToScreen();
  screenResized_ = world().screenResized().subscribe([this] { FitToScreen(); });

  const LevelInfo* level = levelInfo(world().sceneName());
  windingRoad = level && isWinding(level->road);
  rallyRoad = level && level->road == RoadKind::Rally;
  geese = level && level->geese;

  // On a winding road the music starts with the run.
  if (!windingRoad && !levelSounds.empty())
    runlink::PlayCarSound(levelSounds[static_cast<std::size_t>(
        world().random().range(0, static_cast<int>(levelSounds.size())))]);
}

void GameManager::OnRemap(const RefMap& m) {
  // Level controllers are built straight into their scene, never copied from a template; the
  // object fields are re-pointed all the same so that a copy would be self-contained.
  m(loadingPanel);
  m(tempGiftCarPanel);
  m(highScoreConfetti);
  m(top);
  m(cameraCrackImage);
  m(player);
  m(tutorialPanel);
  m(tutorialText);
  m(localizeTutorial);
  m(tutorialKeysText);
  m(tutorialTextHint);
  m(okTutorialButton);
  m(questPanel);
  m(tempGiftCarStage);
  m(leaveRunPanel);
  m(muteImage);
  m(muteText);
  m(tempGiftCarImage);
  for (GameObject*& o : tempGiftCarSprites) m(o);
  for (Label** l : {&questStartScoreText, &localizeCurrentQuestType, &questDurationText,
                    &finishQuestScoreText, &finishQuestType, &localizeFinishQuestType, &questRewardCoinsText,
                    &tempGiftCarText, &tempGiftCarTitle, &localizeOkGiftCarText, &freeGiftTimerText})
    m(*l);
  for (Button** b : {&completeQuestRewardButton, &okGiftCarButton, &laterButton, &closeGiftCarButton,
                     &freeGiftButton, &adsButton, &rateUsButton})
    m(*b);
  for (Button*& b : buttons) m(b);
  for (Button*& b : finishButtons) m(b);
  for (Button** b :
       {&startButton, &replayKitButton, &pauseButton, &shield4AdButton, &randomButton, &winNewCarButton})
    m(*b);
  for (Image** i : {&startPanel, &multiplierIcon, &rallyScoreforCoinsImage, &finishPanel, &pausePanel,
                    &questFinishPanel, &adsPanel, &freeGiftPanel, &winNewCarPanel, &RateUsPanel,
                    &incScorePanel, &wallTapPanel, &wallTapMask, &wallTapTimer})
    m(*i);
  for (Label** l : {&scoreText, &collectMultiplierText, &collectScoreForCoinsText, &coinText,
                    &finishScoreText, &newHighscoreText, &bestScoreText, &startBestScoreText, &incScoreText,
                    &wallTapText, &wallTapTimerText, &slowRunText})
    m(*l);
  m(confettiCamera);
  m(confettiImage);
  m(uiCanvas);
  m(mainCamera);
  m(incScoreAnimator);
  m(wallTapAnim);
}

void GameManager::OnDestroy() { world().screenResized().unsubscribe(screenResized_); }

void GameManager::FitToScreen() {
  const Vec2 screen = Canvas::screenSize();
  renderTexture.width = static_cast<int>(screen.x);
  renderTexture.height = static_cast<int>(screen.y);
  if (confettiCamera) {
    confettiCamera->targetWidth = renderTexture.width;
    confettiCamera->targetHeight = renderTexture.height;
  }
  // The bonus pop-up's default place, in screen pixels from the bottom left: the middle, 310 up.
  const int middle = static_cast<int>(screen.x) / 2;  // whole pixels, rounded down
  defaultIncScorePanelPosition = {static_cast<float>(middle), 310, 0};
}

// ---- scene start ------------------------------------------------------------------------------

void GameManager::OnSceneStart() {
  Store& store = world().store();

  // The learner's pace slows this scene's clock; the next scene runs at full speed again.
  slowRun = accessOn(store, AccessOption::SlowGameSpeed);
  if (slowRun) {
    world().setSpeedFactor(kLearnerSpeedFactor);
    logLine("Slow game speed: x" + std::to_string(kLearnerSpeedFactor).substr(0, 4));
  }
  // The car reads the assist itself; the run only marks it. The note is chosen here, where a
  // scene may allocate, rather than at the finish.
  assistedRun = accessOn(store, AccessOption::SteeringAssist);
  if (assistedRun) {
    logLine("Steering assist: on");
    if (slowRunText) slowRunText->setKey(slowRun ? "assistsRunNote" : "steeringAssistNote");
  }

  // The main camera.
  if (GameObject* cam = world().findWithTag("MainCamera")) {
    mainCamera = cam->get<Camera>();
    cameraTransform = &cam->transform();
  }
  if (!mainCamera) logLine("GameManager: the scene has no main camera");
  if (geese) start(GooseCackles());

  // The connectivity probe.
  start(checkInternetConnection([this](bool connected) { internetConnected = connected; }));

  // Tutorial flags.
  LoadTutorialFlags();
  StartWallTapSteps();  // made now, so that the first zone allocates nothing
  // The tutorial's OK button takes a new handler each time a tutorial shows.
  if (okTutorialButton) okTutorialButton->onClick.reserve(2);
  // The finish panel's lists, made now for every car and panel.
  finishPanels.reserve(8);
  unlockedCars.reserve(carsSO ? static_cast<std::size_t>(carsSO->size()) : 64);
  // The effects made mid-run (a crash, a shield's burst, a zombie run over): their room now.
  for (const Template* t : {carCrashFxTemplate, playerDeath, shieldExplode, zombieDeathTemplate})
    if (t) world().reserve(*t, 1);

  // The touch buttons each cover one half of the screen, the start button all of it, by their
  // anchors, so that they keep covering it when the window is resized.
  for (std::size_t i = 0; i < buttons.size() && i < 2; ++i) {
    Widget* wd = widgetOf(buttons[i]);
    if (!wd) continue;
    wd->fill();
    if (i == 0) wd->anchorMax.x = 0.5f;
    if (i == 1) wd->anchorMin.x = 0.5f;
  }
  if (Widget* sb = widgetOf(startButton)) sb->fill();

  // The car of this run.
  currentCar = store.getInt(keys::kTemporaryGift) == 1 ? store.getInt(keys::kTempCar)
                                                       : store.getInt(keys::kCurrentCar);
  if (carsSO && (currentCar < 0 || currentCar >= carsSO->size())) {
    logLine("GameManager: saved car " + std::to_string(currentCar) + " is not in the catalogue; using car 0");
    currentCar = 0;
  }

  // Score and the level's best score.
  score = 0;
  bestScoreKey_ = keys::bestScore(world().sceneName());  // made once: the finish reads it in a frame
  const std::string& best = bestScoreKey_;
  if (store.hasKey(best))
    highScore = store.getInt(best);
  else
    store.setInt(best, 0);
  if (startBestScoreText) startBestScoreText->text = std::to_string(highScore);

  // Quests handed out in list order so far.
  firstQuests = store.hasKey(keys::kFirstQuests) ? store.getInt(keys::kFirstQuests) : 0;

  // Coins.
  if (store.hasKey(keys::kCoins)) {
    coins = store.getInt(keys::kCoins);
  } else {
    store.setInt(keys::kCoins, 0);
    coins = 0;
  }
  if (coinText) coinText->text = std::to_string(coins);

  // Videos watched, and no wall-tap stage yet.
  adsShownCount = store.hasKey(keys::kAdsShownCount) ? store.getInt(keys::kAdsShownCount) : 0;
  isWallTapStage = false;

  // The car's quest, the gift state and the prize buttons.
  SetUpQuestPanel();
  LoadGiftState();
  BindPrizeButtons();
  if (winNewCarButton) {
    winNewCarButton->onClick.clear();
    winNewCarButton->onClick.subscribe([this] { RouletteScene(); });
  }

  // The smashed-zombie effects, the race count, the lent shield, the level's leaderboard.
  if (zombieDeathTemplate) MakeZombieFxPool();
  raceCount = store.hasKey(keys::kRaceCount) ? store.getInt(keys::kRaceCount) : 0;
  ExpireShieldAndOfferButton();
  ChooseLeaderboardGPS();
  ShowMuteState();
}

// ---- start of the run -------------------------------------------------------------------------

void GameManager::StartGame() {
  Store& store = world().store();
  if (!rallyRoad) show(shield4AdButton, false);
  show(replayKitButton, false);

  if (windingRoad) {
    world().setTimeScale(1);
    if (!levelSounds.empty())
      runlink::PlayCarSound(levelSounds[static_cast<std::size_t>(
          world().random().range(0, static_cast<int>(levelSounds.size())))]);
    if (OnActivateSmokes.hasSubscribers()) OnActivateSmokes.raise();
  }

  runlink::CarAccelerateSound();
  show(pausePanel, false);
  show(pauseButton, true);

  if (store.getInt(keys::kGameStartedFirstTime) != 1 || store.getInt(keys::kShownFirstTutorial) != 0) {
    const LevelInfo* level = levelInfo(world().sceneName());
    if (!isShownZombielandTutorial && level && level->zombieTutorial) {
      ShowTutorial(zombieTutorial);
      store.setInt(keys::kShownZombieTutorial, 1);
      world().setTimeScale(0);
    }
    isGameStarted = true;
    show(startButton, false);
    show(startPanel, false);
  } else {
    // The very first run of a new player: the tutorial's OK button starts it.
    ShowTutorial(firstTutorialText);
    store.setInt(keys::kShownFirstTutorial, 1);
    show(startButton, false);
    show(startPanel, false);
    world().setTimeScale(0);
  }

  startRoadPosition = road ? road->position().z : 0;
  if (rallyRoad) show(rallyScoreforCoinsImage, true);
}

// ---- every frame ------------------------------------------------------------------------------

void GameManager::OnFrame() {
  const Input& in = world().input();
  if (in.getKeyDown(Key::Escape)) BackKey();
  if (isWallTapStage) AdvanceWallTapTimer();
  if (IsTutorialShown()) {
    ConfirmTutorialByKey();
    return;
  }
  // Desktop keys: Space, Pause and the pause action's key (P) pause the run and resume it, and
  // Space, a confirming key, gives the start tap before the run; Enter presses the default button
  // of the panel in front (restart on the finish panel, the start tap before the run).
  if (in.getKeyDown(Key::Space) || in.getKeyDown(Key::Pause)) {
    if (isPaused)
      Resume();
    else if (RunCanPause())
      pauseButton->click();
    else if (in.getKeyDown(Key::Space) && startButton && startButton->isInteractable())
      startButton->click();
  } else if (in.getKeyDown(Key::Enter) && !isPaused) {
    if (finishPanel && finishPanel->gameObject().activeSelf() && !finishButtons.empty() &&
        finishButtons.front())
      finishButtons.front()->click();
    else if (startButton && startButton->isInteractable())
      startButton->click();
  }
}

// ---- pause and resume -------------------------------------------------------------------------

bool GameManager::RunCanPause() const { return !isPaused && pauseButton && pauseButton->isInteractable(); }

void GameManager::BackKey() {
  if (tempGiftCarPanel && tempGiftCarPanel->activeSelf()) {
    // On the offer it presses the cross, at the loan's end "later".
    if (laterButton && laterButton->isInteractable())
      laterButton->click();
    else if (closeGiftCarButton && closeGiftCarButton->isInteractable())
      closeGiftCarButton->click();
    else
      CloseTempGiftPanel();
  } else if (IsLeaveRunAsked()) {
    StayInRun();
  } else if (isPaused) {
    AskToLeave(LeaveWay::BackKey);
  } else if (finishPanel && finishPanel->gameObject().activeSelf()) {
    // As the finish panel's Menu button.
    if (finishButtons.size() > 1 && finishButtons[1]) finishButtons[1]->click();
  } else if (RunCanPause()) {
    pauseButton->click();
  }
}

void GameManager::OnAppPause(bool paused) {
  if (paused && RunCanPause()) Pause();
}

void GameManager::Pause() {
  world().setTimeScale(0);
  isPaused = true;
  runlink::PlayButtonSound(pauseTapSound);
  runlink::PauseCarSound();
  runlink::PauseEngineSound();
  show(pausePanel, true);
  logLine("游戏暂停=========================");
  runlink::AddInsertScreenAds("1");
  show(pauseButton, false);
  if (startWallTapTimer) show(wallTapMask, false);
}

void GameManager::Resume() {
  isPaused = false;
  // Resumed by its key over the question: the question goes with the panel.
  show(leaveRunPanel, false);
  show(pausePanel, false);
  show(pauseButton, true);
  if (startWallTapTimer) show(wallTapMask, true);
  world().setTimeScale(1);
  runlink::PlayButtonSound(pauseTapSound);
  runlink::ResumeCarSound();
  runlink::ResumeEngineSound();
}

// Each way out of a paused run asks first: the run's score and coins are not kept.
void GameManager::AskToLeave(LeaveWay way) {
  leaveWay_ = way;
  if (!leaveRunPanel) {
    LeaveRun();  // a scene built without the question leaves at once
    return;
  }
  runlink::PlayButtonSound(pauseTapSound);
  show(leaveRunPanel, true);
}

bool GameManager::IsLeaveRunAsked() const { return leaveRunPanel && leaveRunPanel->activeSelf(); }

void GameManager::LeaveRun() {
  if (leaveRunPanel && !IsLeaveRunAsked()) return;  // answered already (a second press in the frame)
  show(leaveRunPanel, false);
  switch (leaveWay_) {
    case LeaveWay::Settings:
      LeaveForSettings();
      break;
    case LeaveWay::Menu:
      ChangeScene(world(), SceneChange::LevelMenuButton);
      break;
    case LeaveWay::BackKey:
      ChangeScene(world(), SceneChange::LevelBackKey, {}, loadingPanel);
      break;
  }
}

void GameManager::StayInRun() {
  if (!IsLeaveRunAsked()) return;
  runlink::PlayButtonSound(pauseTapSound);
  show(leaveRunPanel, false);
}

void GameManager::Mute() {
  runlink::PlayButtonSound(muteSound);
  runlink::ToggleMute();
  ShowMuteState();
}

void GameManager::ShowMuteState() {
  const bool muted = runlink::IsMute();
  if (muteImage) muteImage->sprite = muteSprites[muted ? 1 : 0];
  if (muteText) muteText->setKey(muted ? "soundOff" : "soundOn");
}

// ---- crash ------------------------------------------------------------------------------------

void GameManager::CarCrashFx(Vec3 position) {
  if (carCrashFxTemplate)
    world().instantiate(*carCrashFxTemplate, position,
                        carCrashFxTemplate->root().transform().localRotation());
  if (playerDeath)
    player = &world().instantiate(*playerDeath, position, playerDeath->root().transform().localRotation());
  start(Crash());
  start(PlayerDeathAnim(position.x));
}

Sequence GameManager::Crash() {
  runlink::StopEngineSound();
  runlink::PlayCrashSound();
  co_await Wait::Seconds(3);

  Store& store = world().store();
  store.setInt(keys::kCoins, coins);
  world().setTimeScale(0);
  logLine("游戏结束===============================");
  runlink::AddInsertScreenAds("native");

  show(finishPanel, true);
  show(pauseButton, false);
  show(scoreText, false);
  show(multiplierIcon, false);
  show(rallyScoreforCoinsImage, false);
  if (finishScoreText) finishScoreText->text = std::to_string(score);

  const std::string& best = bestScoreKey();
  if (!keepsRecords()) {
    // Not a score of the game's own pace or of the player's own steering: it is shown, with the
    // note in the best score's row, and kept from the records.
    show(slowRunText, true);
  } else if (store.getInt(best) < score) {
    show(confettiCamera, true);
    show(confettiImage, true);  // only while its camera draws into it
    world().setTimeScale(1);    // the confetti animates behind the finish panel
    show(highScoreConfetti, true);
    show(newHighscoreText, true);
    newBestShown_ = true;
    runlink::PlayButtonSound(highScoreSound);
    store.setInt(best, score);
    ReportScore(score, levelLeaderboard);
  } else {
    show(top, true);
    if (bestScoreText) bestScoreText->text = std::to_string(highScore);
  }

  TempCar();
  co_await Wait::NextFrame();

  const bool tempCarOffer = store.getInt(keys::kTemporaryGift) == 1 &&
                            (raceCount == temporaryGiftRaceCount || raceCount == temporaryGiftRaceCount + 3);
  if (!tempCarOffer) FinishPanelContent();
}

Sequence GameManager::PlayerDeathAnim(float xOffset) {
  co_await Wait::Seconds(0.1f);
  const float side = xOffset < 0 ? 0.8f : -0.9f;
  Ref<GameObject> figure(player);
  if (!figure || !cameraTransform) co_return;

  while (figure && distance(figure->transform().position(), cameraTransform->position()) > 2.1f) {
    const Vec3 cam = cameraTransform->position();
    const Vec3 target{cam.x + side, cam.y + 0.5f, cam.z};
    Transform& t = figure->transform();
    t.setPosition(moveTowards(t.position(), target, 20 * world().time().deltaTime));
    co_await Wait::NextFrame();
  }
  if (!figure) co_return;

  runlink::PlayButtonSound(playerCameraHitSound);
  if (cameraCrackImage) {
    Vec3 screen =
        mainCamera ? mainCamera->WorldToScreenPointUnshifted(figure->transform().position()) : Vec3{};
    screen += Vec3{0, 350, 0};
    if (auto* wd = cameraCrackImage->get<Widget>()) wd->anchoredPosition = {screen.x, screen.y};
    const Vec3 at = figure->transform().position();
    logFormat("(%.2f, %.2f, %.2f) (%.2f, %.2f, %.2f)", static_cast<double>(screen.x),
              static_cast<double>(screen.y), static_cast<double>(screen.z), static_cast<double>(at.x),
              static_cast<double>(at.y), static_cast<double>(at.z));
    cameraCrackImage->setActive(true);
  }
  if (auto* anim = figure->getInChildren<Animator>()) anim->Play("SlapTrainDies02");
  co_await Wait::Seconds(0.5f);

  // The figure slides down the cracked screen, a fixed step per frame whatever the time scale.
  while (figure && cameraTransform &&
         distance(figure->transform().position(), cameraTransform->position()) > 1) {
    figure->transform().translate(-transform().up() / 50, true);
    co_await Wait::NextFrame();
  }
}

// ---- finish panel -----------------------------------------------------------------------------

void GameManager::FinishPanelContent() {
  finishContentShown_ = true;
  finishPanels.clear();
  if (FillQuestFinishPanel()) {
    show(questFinishPanel, true);
    if (questFinishPanel) finishPanels.push_back(questFinishPanel);
  } else {
    show(questFinishPanel, false);
  }

  show(adsPanel, true);
  if (adsPanel) finishPanels.push_back(adsPanel);

  if (giftCount > 1) {
    if (coins >= 100) {
      show(freeGiftPanel, false);
      show(RateUsPanel, false);
      show(winNewCarPanel, true);
      if (winNewCarPanel) finishPanels.push_back(winNewCarPanel);
    } else if (IsRatePromptDue()) {
      show(freeGiftPanel, false);
      show(winNewCarPanel, false);
      show(RateUsPanel, true);
      if (RateUsPanel) finishPanels.push_back(RateUsPanel);
    }
  } else if (world().store().getInt(keys::kShownWallTapTutorial) == 1) {
    show(freeGiftPanel, true);
    show(RateUsPanel, false);
    show(winNewCarPanel, false);
    if (freeGiftPanel) finishPanels.push_back(freeGiftPanel);
    if (giftCount == 1) ShowSecondGiftCountdown();
  }

  if (!finishPanels.empty()) CalculetePanelPosition(finishPanels);
  RandomCars();
}

void GameManager::CalculetePanelPosition(std::vector<Image*>& panels) {
  const std::size_t n = panels.size();
  for (std::size_t slot = 0; slot < n; ++slot) {
    const int pick = world().random().range(0, static_cast<int>(panels.size()));
    Image* panel = panels[static_cast<std::size_t>(pick)];
    if (slot < finishPanelsPosition.size())
      panel->anchoredPosition = finishPanelsPosition[slot];
    else
      logLine("GameManager: more prize panels than finish panel slots");
    panels.erase(panels.begin() + pick);
  }
}

void GameManager::RandomCars() {
  if (!carsSO) return;
  Store& store = world().store();
  const int current = store.getInt(keys::kCurrentCar);
  keys::KeyBuffer key;
  for (int i = 0; i < carsSO->size(); ++i) {
    if (i == current) continue;
    if (store.getInt(keys::carUnlock(carsSO->cars[static_cast<std::size_t>(i)].carName, key)) == 1)
      unlockedCars.push_back(i);
  }
  if (unlockedCars.size() > 2 && randomButton) {
    randomButton->gameObject().setActive(true);
    randomButton->onClick.clear();
    randomButton->onClick.subscribe([this] { RandomLevel(); });
  }
}

// ---- leaving the scene ------------------------------------------------------------------------

void GameManager::FadeIntoLevel(int car, bool firstThreeOnly) {
  if (!carsSO || car < 0 || car >= carsSO->size()) {
    logLine("GameManager: no car " + std::to_string(car) + " to restart with; back to the main menu");
    ChangeScene(world(), SceneChange::LevelMenuButton);
    return;
  }
  const LevelSettings& rec = carsSO->cars[static_cast<std::size_t>(car)];
  if (rec.level.empty()) {
    logLine("GameManager: car " + rec.carName + " has no level; back to the main menu");
    ChangeScene(world(), SceneChange::LevelMenuButton);
    return;
  }
  const int n = static_cast<int>(rec.level.size());
  int index = 0;
  if (n != 1) index = world().random().range(0, firstThreeOnly ? (n < 3 ? n : 3) : n);
  runlink::FadeIntoLevel(world(), rec.fadePanel, levelName(rec.level[static_cast<std::size_t>(index)]));
}

void GameManager::RestartLevel() {
  runlink::PlayButtonSound(resultButtonSound);
  world().setTimeScale(1);
  Store& store = world().store();
  const int car = store.getInt(keys::kTemporaryGift) == 1 ? store.getInt(keys::kTempCar)
                                                          : store.getInt(keys::kCurrentCar);
  FadeIntoLevel(car, false);
}

void GameManager::RandomLevel() {
  runlink::PlayButtonSound(resultButtonSound);
  world().setTimeScale(1);
  if (unlockedCars.empty()) {
    logLine("GameManager: no other unlocked car to pick");
    return;
  }
  Store& store = world().store();
  const int car = unlockedCars[static_cast<std::size_t>(
      world().random().range(0, static_cast<int>(unlockedCars.size())))];
  store.setInt(keys::kCurrentCar, car);
  if (store.getInt(keys::kTemporaryGift) == 1) EndTemporaryCar();
  SelectQuest(car);
  FadeIntoLevel(car, true);
}

void GameManager::RouletteScene() {
  if (winNewCarButton) {
    winNewCarButton->interactable = false;
    winNewCarButton->setEnabled(false);
  }
  runlink::PlayButtonSound(resultButtonSound);
  world().setTimeScale(1);
  ChangeScene(world(), SceneChange::LevelWinNewCar);
}

void GameManager::CarsLevel() {
  runlink::PlayButtonSound(resultButtonSound);
  world().setTimeScale(1);
  ChangeScene(world(), SceneChange::LevelMenuPage, menuName(Menus::Cars), loadingPanel);
}

void GameManager::SettingsLevel() {
  if (isPaused)
    AskToLeave(LeaveWay::Settings);
  else
    LeaveForSettings();
}

void GameManager::LeaveForSettings() {
  runlink::PlayButtonSound(resultButtonSound);
  ChangeScene(world(), SceneChange::LevelMenuPage, menuName(Menus::Settings), loadingPanel);
}

void GameManager::BackToMenu() {
  if (isPaused)
    AskToLeave(LeaveWay::Menu);
  else
    ChangeScene(world(), SceneChange::LevelMenuButton);
}

// ---- connectivity probe -----------------------------------------------------------------------

Sequence GameManager::checkInternetConnection(std::function<void(bool)> action) {
  bool result = false, done = false;
  co_await runlink::ProbeInternet(world(), result, done);
  if (action) action(done && result);
}

}  // namespace brak
