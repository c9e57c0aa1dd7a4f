/*
 * Shows the car that the last spin stored and starts a run with it. OnCreate reads the saved
 * result, builds one hidden copy per catalogue car and reveals the won one at half scale; OnFrame
 * then grows it. StartGame saves the choice before it requests the level, while BackToRoulette
 * leaves without writing to the store. The index rollCar ties the copies, the catalogue and the
 * labels together.
 */
#include "garage/new_car_menu_controller.h"

#include <algorithm>
#include <string>

#include "car/car_controller_keyboard.h"
#include "car/car_controller_mobile.h"
#include "core/keys.h"
#include "core/quests.h"
#include "core/saved_state_init.h"
#include "garage/garage_links.h"
#include "platform/log.h"
#include "platform/singleton.h"
#include "platform/store.h"
#include "platform/world.h"

namespace brak {

void NewCarMenuController::OnCreate() {
  claimInstance(instance, this);
  Store& store = world().store();
  rollCar = store.getInt(keys::kRollCar);
  const int n = carsSO ? carsSO->size() : 0;
  // Filled with nulls up front so that a car whose template is missing keeps its slot and later
  // indexes still match the catalogue.
  cars.assign(static_cast<std::size_t>(n), nullptr);

  for (int i = 0; i < n; ++i) {
    const Template* t = world().findTemplate(carsSO->cars[static_cast<std::size_t>(i)].carTemplate);
    if (!t) {
      logLine("new car: no template " + carsSO->cars[static_cast<std::size_t>(i)].carTemplate);
      continue;
    }
    GameObject& copy = world().instantiate(*t, {}, Quat{}, stage);
    // A show car: it neither drives nor steers.
    if (auto* c = copy.get<CarControllerMobile>()) c->setEnabled(false);
    if (auto* c = copy.get<CarControllerKeyboard>()) c->setEnabled(false);
    // The second and third parts of every car template are the tyre smokes.
    for (std::size_t k = 1; k <= 2 && k < copy.childCount(); ++k) copy.childAt(k).setActive(false);
    copy.transform().setLocalEulerAngles(kStageAngles);
    copy.setActive(false);
    cars[static_cast<std::size_t>(i)] = &copy;
  }

  // Only the member falls back to car 0; the stored value stays as it was.
  if (rollCar < 0 || rollCar >= n) {
    logLine("new car: \"Roll Car\" " + std::to_string(rollCar) + " is not a car; showing car 0");
    rollCar = 0;
  }
  if (n > 0) {
    // CreateSpin normally unlocks the car already, so this writes only when the stored flag is
    // absent. Car 0 always counts as unlocked.
    if (!garage::isUnlocked(store, *carsSO, rollCar)) garage::unlock(store, *carsSO, rollCar);
    if (GameObject* shown = cars[static_cast<std::size_t>(rollCar)]) {
      shown->setActive(true);
      shown->transform().setLocalScale({0.5f, 0.5f, 0.5f});
    }
    ShowCarLabels(rollCar);
  }
  if (coinText) coinText->text = std::to_string(store.getInt(keys::kCoins));
  firstQuests = store.getInt(keys::kFirstQuests);

  // The flag is only read here and each spin rewrites it, so entering again before another spin
  // shows the badge again.
  const bool isNew = store.getInt(keys::kNew) == 1;
  if (newImage) newImage->setActive(isNew);
  if (isNew) garage::PlaySound(newCarSound);
}

void NewCarMenuController::ShowCarLabels(int car) {
  if (!carsSO || car < 0 || car >= carsSO->size()) return;
  const std::size_t c = static_cast<std::size_t>(car);
  // The name as the carousel and the loan offer show it.
  if (carNameText)
    carNameText->text = c < carsSO->displayNames.size() ? carsSO->displayNames[c] : carsSO->cars[c].carName;
  const int rarity = carsSO->rarityOf(car);
  if (rarityText) {
    rarityText->setKey(rarityKey(rarity));
    rarityText->color = rarityColours[static_cast<std::size_t>(rarity)];
  }
  if (levelsText) levelsText->text = garage::drivesText(world(), carsSO->cars[c]);
}

void NewCarMenuController::OnFrame() {
  const float t = std::clamp(world().time().deltaTime, 0.0f, 1.0f);
  for (GameObject* c : cars) {
    if (!c || !c->activeSelf()) continue;
    const Vec3 s = c->transform().localScale();
    // Closes a share t of the remaining gap: from 0.5 with a 0.02 s frame the scale becomes 0.51.
    // The steps shrink as it nears 1, and the clamp keeps a frame longer than a second from
    // overshooting.
    c->transform().setLocalScale(s + (Vec3::one() - s) * t);
  }
  if (world().input().getKeyDown(Key::Escape)) BackToRoulette();
}

void NewCarMenuController::BackToRoulette() {
  garage::PlaySound(backSound);
  ChangeScene(world(), SceneChange::NewCarBack);
}

void NewCarMenuController::StartGame() {
  if (!carsSO || rollCar < 0 || rollCar >= carsSO->size()) return;
  // Button::click raises nothing while this is false, so a second press during the fade cannot
  // start the run again.
  if (playButton) playButton->interactable = false;
  garage::PlaySound(startGameSound);
  Store& store = world().store();
  // IsGiftSpin reads this flag, so starting a run makes the next spin an ordinary draw.
  if (store.getInt(keys::kGameStartedFirstTime) == 1) store.setInt(keys::kGameStartedFirstTime, 0);
  endTemporaryGiftLoan(store);
  garage::StopMusic();
  if (quests) QuestBook{*quests, store, world().random(), firstQuests}.SelectQuest(rollCar);
  store.setInt(keys::kCurrentCar, rollCar);
  garage::FadeIntoCarLevel(world(), *carsSO, rollCar, SceneChange::NewCarPlay);
}

}  // namespace brak
