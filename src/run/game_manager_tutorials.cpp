// GameManager, the four one-time tutorials: the panel that freezes the run, its OK button, and the
// turn-360 and wall-tap tutorials that the spawner and the wall-tap banner ask for. Each flag is
// written when its tutorial shows, so that leaving the scene over a tutorial does not repeat it.
//
// Sections: flags / the panel / the OK button / the tutorials shown mid-run.
#include <string>

#include "core/keys.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/world.h"
#include "run/game_manager.h"
#include "run/run_links.h"
#include "run/shown.h"
#include "services/device_hint.h"

namespace brak {

using runui::show;

// ---- flags ------------------------------------------------------------------------------------

void GameManager::LoadTutorialFlags() {
  Store& store = world().store();
  isShownWallTapTutorial = store.getInt(keys::kShownWallTapTutorial) == 1;
  isShownZombielandTutorial = store.getInt(keys::kShownZombieTutorial) == 1;
}

// ---- the panel --------------------------------------------------------------------------------

void GameManager::ShowTutorial(const std::string& text) {
  runlink::PauseEngineSound();
  Label* label = localizeTutorial ? localizeTutorial : tutorialText;
  if (label) {
    std::string_view key;
    if (text == firstTutorialText) key = "tutorial1";
    if (text == secondTutorialText) key = "tutorial2";
    if (text == thirdTutorialText) key = "tutorial3";
    if (text == zombieTutorial) key = "tutorialZombie";
    // Any other text stands as it is given; an earlier tutorial's key must not replace it.
    label->text = text;
    label->setKey(key);
  }
  // The first tutorial tells how to steer: "Tap" for a touch or a mouse, else the steering keys
  // or the gamepad's stick, following the device used last while it shows.
  if (tutorialTextHint) {
    const bool first = text == firstTutorialText;
    tutorialTextHint->setEnabled(first);
    if (first) tutorialTextHint->Refresh();
  }
  // The keys that steer, on a desktop, under the first tutorial only.
  show(tutorialKeysText, text == firstTutorialText);
  show(tutorialPanel, true);
  show(pauseButton, false);
  if (okTutorialButton) {
    okTutorialButton->onClick.clear();
    // The handler names the shown text by the member that holds it, so that it carries no copy.
    const std::string* shown = nullptr;
    for (const std::string* field :
         {&firstTutorialText, &secondTutorialText, &thirdTutorialText, &zombieTutorial})
      if (!shown && text == *field) shown = field;
    if (!shown) {
      otherTutorialText_ = text;
      shown = &otherTutorialText_;
    }
    okTutorialButton->onClick.subscribe([this, shown] { OkTutorial(*shown); });
  } else {
    logLine("GameManager: the tutorial panel has no OK button");
  }
}

bool GameManager::IsTutorialShown() const { return tutorialPanel && tutorialPanel->activeInHierarchy(); }

// ---- the OK button ----------------------------------------------------------------------------

void GameManager::OkTutorial(const std::string& text) {
  runlink::PlayButtonSound(gotItTutorialSound);
  runlink::ResumeEngineSound();
  world().setTimeScale(1);
  show(tutorialPanel, false);
  show(pauseButton, true);
  if (!isGameStarted) isGameStarted = true;  // the first run starts here, after the first tutorial
  if (text == thirdTutorialText) ShowWallTapTutorial();
}

// Enter or Space presses the shown tutorial's OK button, as a click on it would.
void GameManager::ConfirmTutorialByKey() {
  const Input& in = world().input();
  if (!IsTutorialShown() || !okTutorialButton) return;
  if (in.getKeyDown(Key::Enter) || in.getKeyDown(Key::Space)) okTutorialButton->click();
}

// ---- the tutorials shown mid-run --------------------------------------------------------------

void GameManager::SetSecondTutorial() {
  world().setTimeScale(0);
  ShowTutorial(secondTutorialText);
  world().store().setInt(keys::kShown360Tutorial, 1);
}

void GameManager::SetThirdTutorial() {
  world().setTimeScale(0);
  ShowTutorial(thirdTutorialText);
  world().store().setInt(keys::kShownWallTapTutorial, 1);
}

}  // namespace brak
