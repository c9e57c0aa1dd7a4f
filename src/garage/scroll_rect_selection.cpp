// Sections: how a locked car is had, creation, every frame, moving along the strip, actions,
// videos, the celebration, bobbing, drags.
#include "garage/scroll_rect_selection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/accessibility.h"
#include "core/keys.h"
#include "core/local_text.h"
#include "core/quests.h"
#include "core/saved_state_init.h"
#include "garage/garage_links.h"
#include "platform/log.h"
#include "platform/owned_callback.h"
#include "platform/random.h"
#include "platform/singleton.h"
#include "platform/store.h"
#include "platform/world.h"
#include "run/shown.h"
#include "services/ads_manager_info.h"

namespace brak {

namespace {

// The model of the centred car stands larger and a little higher than its neighbours.
constexpr float kCarScaleCentred = 100, kCarScaleAside = 70;
constexpr float kCarHeightCentred = -173, kCarHeightAside = -184;
// The shadow sizes are changed by factor, not set, so enlarging multiplies by this and shrinking
// divides by the same number. A size of 10 goes to 14 and back to 10.
constexpr float kCarShadowGrowth = 1.4f;
// The centred power-up comes toward the viewer.
constexpr float kPowerUpScaleCentred = 1.5f, kPowerUpScaleAside = 1;
constexpr float kPowerUpDepthCentred = -250;
constexpr float kPowerUpShadowGrowth = 1.1f;
// Within this many pixels of its target the gliding entry shows its actions; the glide goes on
// until it snaps onto the target within kSnap.
constexpr float kSettle = 50, kSnap = 3;
// Bobbing: a triangle wave of 40 pixels at 50 pixels a second, centred on 0.
constexpr float kBobSpan = 40, kBobSpeed = 50;
// The celebration's flash starts at this opacity and fades to nothing.
constexpr float kFlashAlpha = 0.7f;

// Folds a growing t into a wave that climbs from 0 to length and falls back, with period 2 *
// length. With length 40, t = 30 gives 30 and t = 70 gives 80 - 70 = 10. t must not be negative,
// since fmod keeps its sign.
float pingPong(float t, float length) {
  const float m = std::fmod(t, 2 * length);
  return m <= length ? m : 2 * length - m;
}

using runui::show;

}  // namespace

// ---- how a locked car is had ------------------------------------------------------------------

CarHint carHint(Store& store, const Catalogue& cars, int car) {
  // The range test comes first because the lookups below index by car. An index outside the
  // catalogue is answered like an owned car, with no hint.
  if (car < 0 || car >= cars.size() || garage::isUnlocked(store, cars, car)) return CarHint::None;
  const std::size_t c = static_cast<std::size_t>(car);
  // Tested before the rarity, so a common or rare video car points to its videos and not to the
  // roulette. The flag list may be shorter than the catalogue; a car past its end is no video car.
  if (c < cars.adsPurchaseCarNumbers.size() && cars.adsPurchaseCarNumbers[c]) return CarHint::Videos;
  if (cars.rarityOf(car) < 2) return CarHint::Roulette;
  // The gift spin is pending until the first spin (or the reveal's play) is made.
  return store.getInt(keys::kGameStartedFirstTime) == 1 ? CarHint::EpicGift : CarHint::EpicLent;
}

CarHintText carHintText(Store& store, const Catalogue& cars, int car) {
  switch (carHint(store, cars, car)) {
    case CarHint::None:
      return {};
    case CarHint::Roulette:
      return {"lockRoulette"};
    case CarHint::EpicGift:
      return {"lockEpicGift"};
    case CarHint::EpicLent:
      return {"lockEpicLent"};
    case CarHint::Videos: {
      const std::size_t c = static_cast<std::size_t>(car);
      // A car without a target entry counts as needing 0 videos, so it falls into the empty result
      // below.
      const int target = c < cars.adsPurchaseTarget.size() ? cars.adsPurchaseTarget[c] : 0;
      const int left = target - store.getInt(keys::kAdsShownCount);
      // None left: the car is the player's as soon as the strip settles on it.
      if (left <= 0) return {};
      // The singular has a key of its own. With a target of 5, 4 videos watched give "lockVideo"
      // with 1, and 2 watched give "lockVideos" with 3.
      return left == 1 ? CarHintText{"lockVideo", 1} : CarHintText{"lockVideos", left};
    }
  }
  return {};
}

// ---- creation -------------------------------------------------------------------------------

void ScrollRectSelection::OnCreate() {
  claimInstance(instance, this);
  world().setTimeScale(1);
  Store& store = world().store();

  // isCar takes the last two panels for the magnet and the shield by this count, so it must be set
  // before any entry is classified. `vehicles` and `carProjectors` run parallel to `carPanels` and
  // share its indices.
  buttonLength = static_cast<std::int32_t>(carPanels.size());
  vehicles.assign(carPanels.size(), nullptr);
  carProjectors.assign(carPanels.size(), nullptr);
  for (std::size_t i = 0; i < carPanels.size(); ++i) {
    GameObject& p = carPanels[i]->gameObject();
    // The model is the panel's first child. A panel without children keeps a null model, which the
    // code that places and bobs models tests for.
    if (p.childCount() > 0) vehicles[i] = &p.childAt(0).transform();
    carProjectors[i] = p.getInChildren<ShadowProjector>(true);
  }
  const int cars = carsSO ? carsSO->size() : 0;
  if (allCarsCountText) allCarsCountText->text = std::to_string(cars);

  // A car still lent is where the strip opens, and the loan ends here.
  if (store.getInt(keys::kTemporaryGift) == 1) {
    // The lent car is read before the loan is ended, so the strip opens on it whatever ending the
    // loan does to the saved state.
    startButton = store.getInt(keys::kTempCar);
    endTemporaryGiftLoan(store);
  } else {
    startButton = store.getInt(keys::kCurrentCar);
  }
  // The saved index must fit both the catalogue and the strip. std::max keeps car 0 valid without
  // a catalogue, so that case falls back only when the index is not 0 or the strip is empty.
  if (startButton < 0 || startButton >= std::max(cars, 1) || startButton >= buttonLength) {
    logLine("carousel: saved car " + std::to_string(startButton) + " is not in the strip; opening on car 0");
    startButton = 0;
  }

  adsShownCount = store.getInt(keys::kAdsShownCount);
  firstQuests = store.getInt(keys::kFirstQuests);

  if (panel) {
    // The strip is put in place at once, without a glide: entry 3 shifts it by -3300. isDragging
    // starts out true, so OnFrame leaves it there until the first move.
    panel->anchoredPosition.x += static_cast<float>(startButton) * -kPanelSpacing;
    panel->anchoredPosition.y = 0;
  }

  // Both are needed before the calls below: ButtonChecker and the car number read minButtonNum,
  // and the first SetVehicle shrinks the entry in currentCenterVehicle.
  minButtonNum = currentCenterVehicle = startButton;
  // The opening car is enlarged by hand because SetVehicle would first shrink and then enlarge the
  // same entry, and the two shadow factors would cancel out.
  if (isCar(startButton)) {
    if (Transform* v = vehicles[static_cast<std::size_t>(startButton)]) {
      v->setLocalScale({kCarScaleCentred, kCarScaleCentred, kCarScaleCentred});
      const Vec3 p = v->localPosition();
      v->setLocalPosition({p.x, kCarHeightCentred, p.z});
    }
    if (ShadowProjector* s = carProjectors[static_cast<std::size_t>(startButton)])
      s->orthographicSize *= kCarShadowGrowth;
  }

  // Must follow the reading of adsShownCount, which it compares with the selected car's target and
  // may unlock the car by.
  ButtonChecker();
  setLabels(startButton);

  if (coinText) coinText->text = std::to_string(store.getInt(keys::kCoins));
  if (leftButton) {
    // Handlers already on the button are dropped, so one press moves the strip by one entry.
    leftButton->onClick.clear();
    leftButton->onClick.subscribe([this] { PreviousCar(); });
  }
  if (rightButton) {
    rightButton->onClick.clear();
    rightButton->onClick.subscribe([this] { NextCar(); });
  }

  if (store.getInt(keys::kHasMagnet) == 1 && magnetImage) magnetImage->sprite = enabledMagnetSprite;
  if (store.getInt(keys::kHasShield) == 1 && shieldImage) shieldImage->sprite = enabledShieldSprite;

  // Below three panels there is no car beside the two power-ups, and with fewer than two the
  // indices would be negative. The shield starts 1.5 to 2 seconds after the magnet, so the two do
  // not bob in step.
  if (buttonLength >= 3) {
    start(Bob(buttonLength - 2, 0));
    start(Bob(buttonLength - 1, world().random().range(1.5f, 2.0f)));
  }
}

// Ownership is read from the store again, so a car unlocked since OnCreate gets its Play button
// here.
void ScrollRectSelection::OnSceneStart() { ButtonChecker(); }

// ---- every frame ------------------------------------------------------------------------------

void ScrollRectSelection::OnFrame() {
  if (world().input().getKeyDown(Key::Escape)) BackToMenuButton();
  // isDragging stands for two states in which the strip must be left alone: a finger is moving it,
  // or the last glide has arrived.
  if (!isDragging && minButtonNum >= 0 && minButtonNum < buttonLength)
    LerpToButton(-carPanels[static_cast<std::size_t>(minButtonNum)]->anchoredPosition.x);
}

// Each step covers a share of the remaining distance, so the glide slows as it nears the target.
// From 0 toward -1100 at rate 6.5 and a frame of 0.02 s, t is 0.13 and the strip moves to -143.
// The clamp keeps a long frame from overshooting.
void ScrollRectSelection::LerpToButton(float position) {
  if (!panel) return;
  const float from = panel->anchoredPosition.x;
  const float t = std::clamp(world().time().deltaTime * lerpSpeed, 0.0f, 1.0f);
  float x = from + (position - from) * t;
  // Shares of a shrinking distance need not ever reach the target. The snap makes x exactly equal
  // to it, which the comparison at the end relies on.
  if (std::fabs(position - x) < kSnap) x = position;
  // The flag lets ButtonChecker run once per glide instead of on each frame within kSettle.
  if (!actionsShown_ && std::fabs(position - x) < kSettle) {
    actionsShown_ = true;
    ButtonChecker();
  }
  panel->anchoredPosition.x = x;
  if (x == position) isDragging = true;  // centred: the glide is over
}

// Panel i is centred when the strip stands at minus the panel's x, so the sum of the two is its
// distance from the centre. With panels at 0, 1100 and 2200 and the strip at -1700, the distances
// are 1700, 600 and 500, and entry 2 wins. On a tie the lower index stays.
int ScrollRectSelection::NearestEntry() const {
  if (!panel || buttonLength <= 0) return minButtonNum;
  int nearest = minButtonNum;
  float best = std::numeric_limits<float>::infinity();
  for (int i = 0; i < buttonLength; ++i) {
    const float d =
        std::fabs(panel->anchoredPosition.x + carPanels[static_cast<std::size_t>(i)]->anchoredPosition.x);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  return nearest;
}

// ---- moving along the strip ---------------------------------------------------------------------

void ScrollRectSelection::NextCar() {
  // The strip does not wrap round: at the last entry the press does nothing, not even a sound.
  if (minButtonNum >= buttonLength - 1) return;
  garage::PlaySound(nextCarSound);
  // Clearing the two flags begins a new glide: OnFrame moves the strip again, and LerpToButton may
  // bring the actions up once more.
  isDragging = false;
  actionsShown_ = false;
  ++minButtonNum;
  LerpToButton(-carPanels[static_cast<std::size_t>(minButtonNum)]->anchoredPosition.x);
  SetVehicle(minButtonNum);
  hideActions();
}

void ScrollRectSelection::PreviousCar() {
  if (minButtonNum <= 0) return;
  garage::PlaySound(nextCarSound);
  isDragging = false;
  actionsShown_ = false;
  --minButtonNum;
  LerpToButton(-carPanels[static_cast<std::size_t>(minButtonNum)]->anchoredPosition.x);
  SetVehicle(minButtonNum);
  hideActions();
}

// Jumps to any entry, and OnFrame glides the whole distance. Choosing the entry already centred
// hides its actions only until the next frame, when LerpToButton finds the distance 0 and shows
// them again.
void ScrollRectSelection::GoToButton(int buttonIndex) {
  if (buttonIndex < 0 || buttonIndex >= buttonLength) {
    logLine("carousel: no entry " + std::to_string(buttonIndex));
    return;
  }
  garage::PlaySound(groupsCarSound);
  minButtonNum = buttonIndex;
  SetVehicle(buttonIndex);
  isDragging = false;
  actionsShown_ = false;
  hideActions();
}

// CarSelectionController calls this for every drag event, not just the first, so each step must
// bear repeating.
void ScrollRectSelection::StartDrag() {
  endCelebration();  // the badge stands over the centre, not on the card that moves
  lerpSpeed = 5;
  isDragging = true;
  show(playButton, false);
  show(adsPurchaseButton, false);
}

void ScrollRectSelection::EndDrag() {
  // Let go past half a card from the selected entry, the strip glides on to the entry nearest
  // the centre (the neighbour, in the drag's direction); else back to the selected one.
  if (const int nearest = NearestEntry(); nearest != minButtonNum) {
    garage::PlaySound(nextCarSound);
    minButtonNum = nearest;
    SetVehicle(nearest);
    hideActions();
  }
  isDragging = false;
  // Needed even when the selection did not change: StartDrag hid the buttons, and only a cleared
  // flag makes LerpToButton call ButtonChecker again.
  actionsShown_ = false;
}

void ScrollRectSelection::hideActions() {
  show(playButton, false);
  show(infinityImage, false);
  show(adsPurchaseButton, false);
}

// Shrinks the entry in currentCenterVehicle, then enlarges the new one. Since the shadow sizes are
// relative, an entry must be shrunk once for each time it was enlarged, which holds only while
// currentCenterVehicle is changed together with the models.
void ScrollRectSelection::SetVehicle(int index) {
  if (index < 0 || index >= buttonLength) return;
  auto place = [&](int entry, bool centred) {
    Transform* v = vehicles[static_cast<std::size_t>(entry)];
    ShadowProjector* s = carProjectors[static_cast<std::size_t>(entry)];
    if (isCar(entry)) {
      const float k = centred ? kCarScaleCentred : kCarScaleAside;
      if (v) {
        const Vec3 p = v->localPosition();
        v->setLocalPosition({p.x, centred ? kCarHeightCentred : kCarHeightAside, p.z});
        v->setLocalScale({k, k, k});
      }
      if (s)
        s->orthographicSize =
            centred ? s->orthographicSize * kCarShadowGrowth : s->orthographicSize / kCarShadowGrowth;
    } else {
      const float k = centred ? kPowerUpScaleCentred : kPowerUpScaleAside;
      if (v) {
        // Only the depth lasts here. Bob rewrites the height on its next frame but keeps x and z,
        // so the power-up goes on bobbing at its new depth.
        v->setLocalPosition(centred ? Vec3{0, 0, kPowerUpDepthCentred} : Vec3{0, 0, 0});
        v->setLocalScale({k, k, k});
      }
      if (s)
        s->orthographicSize =
            centred ? s->orthographicSize * kPowerUpShadowGrowth : s->orthographicSize / kPowerUpShadowGrowth;
    }
  };
  if (index != currentCenterVehicle) endCelebration();
  if (currentCenterVehicle >= 0 && currentCenterVehicle < buttonLength) place(currentCenterVehicle, false);
  place(index, true);
  currentCenterVehicle = index;
  setLabels(index);
}

void ScrollRectSelection::setLabels(int entry) {
  if (isCar(entry)) {
    if (currentCarText) {
      currentCarText->gameObject().setActive(true);
      // The number comes from minButtonNum and the rest from `entry`, so callers set minButtonNum
      // before they call SetVehicle. It counts from 1 for the player.
      currentCarText->text = std::to_string(minButtonNum + 1);
    }
    if (localizeCarName) localizeCarName->setKey("");
    const std::size_t e = static_cast<std::size_t>(entry);
    if (carNameText && carsSO && e < carsSO->displayNames.size()) carNameText->text = carsSO->displayNames[e];
    // The group ends are exclusive. With ends 10 and 18, car 9 is common, car 10 rare and car 18
    // epic. A missing end counts as 0, so without the list each car is labelled epic.
    const int endCommon = carGroupsCount.size() > 0 ? carGroupsCount[0] : 0;
    const int endRare = carGroupsCount.size() > 1 ? carGroupsCount[1] : 0;
    if (localizeRarity)
      localizeRarity->setKey(entry < endCommon ? "common" : entry < endRare ? "rare" : "epic");
  } else {
    if (currentCarText) currentCarText->gameObject().setActive(false);
    if (localizeRarity) localizeRarity->setKey("powerUps");
    if (localizeCarName) localizeCarName->setKey(entry == buttonLength - 2 ? "magnet" : "shield");
  }
  showLockHint(entry);
}

void ScrollRectSelection::showLockHint(int entry) {
  // Power-ups, owned cars and a missing catalogue all give an empty key, which hides the padlock.
  const CarHintText hint =
      isCar(entry) && carsSO ? carHintText(world().store(), *carsSO, entry) : CarHintText{};
  if (lockHint) lockHint->setActive(!hint.key.empty());
  if (lockHintText && !hint.key.empty())
    lockHintText->text = withNumber(localText(world(), hint.key), hint.number);
}

// ---- actions --------------------------------------------------------------------------------

bool ScrollRectSelection::isUnlocked(int car) const {
  return carsSO && garage::isUnlocked(world().store(), *carsSO, car);
}

void ScrollRectSelection::unlock(int car) {
  if (carsSO) garage::unlock(world().store(), *carsSO, car);
}

// Reads the carousel's own lists, while the padlock's hint reads those of the catalogue. The two
// must agree, or the hint and the video button would tell the player different things.
bool ScrollRectSelection::isVideoCar(int car) const {
  return car >= 0 && static_cast<std::size_t>(car) < adsPurchaseCarNumbers.size() &&
         adsPurchaseCarNumbers[static_cast<std::size_t>(car)];
}

// A missing target gives 0, which ButtonChecker takes as already reached.
int ScrollRectSelection::videoTarget(int car) const {
  return car >= 0 && static_cast<std::size_t>(car) < adsPurchaseTarget.size()
             ? adsPurchaseTarget[static_cast<std::size_t>(car)]
             : 0;
}

// Sets the buttons for the selected entry from its kind and ownership. It is not a pure display
// step: a video car whose target is met is unlocked here.
void ScrollRectSelection::ButtonChecker() {
  // Play comes once the celebration is over.
  if (celebrating_) {
    hideActions();
    return;
  }
  const int entry = minButtonNum;
  if (isCar(entry)) {
    if (isUnlocked(entry)) {
      show(playButton, true);
      show(infinityImage, false);
      show(adsPurchaseButton, false);
    } else if (!isVideoCar(entry)) {
      show(playButton, false);
      show(infinityImage, false);
      show(adsPurchaseButton, false);
    } else {
      show(playButton, false);
      show(infinityImage, false);
      show(adsPurchaseButton, true);
      if (adsPurchaseCurrent) adsPurchaseCurrent->text = std::to_string(adsShownCount);
      if (adsPurchaseAmount) adsPurchaseAmount->text = std::to_string(videoTarget(entry));
      // Videos watched elsewhere count too.
      if (adsShownCount >= videoTarget(entry)) {
        // This unlock comes without a celebration, which only a video finished on this screen
        // starts. The hint was set before the car was owned, so it is refreshed.
        unlock(entry);
        show(playButton, true);
        show(adsPurchaseButton, false);
        showLockHint(entry);
      }
    }
  } else if (entry >= 0 && entry < buttonLength) {
    const bool magnet = entry == buttonLength - 2;
    const bool owned = world().store().getInt(magnet ? keys::kHasMagnet : keys::kHasShield) == 1;
    show(playButton, false);
    show(infinityImage, true);
    if (owned) {
      if (Image* picture = magnet ? magnetImage : shieldImage)
        picture->sprite = magnet ? enabledMagnetSprite : enabledShieldSprite;
      show(adsPurchaseButton, false);
    }
  }
}

// Ownership is checked again here, so a call that does not come from a visible Play button cannot
// start a run with a locked car or a power-up.
void ScrollRectSelection::StartGame() {
  if (!carsSO || !isCar(minButtonNum) || !isUnlocked(minButtonNum)) {
    logLine("carousel: entry " + std::to_string(minButtonNum) + " is not an owned car; no run started");
    return;
  }
  // Stops a second press from starting the run twice while the scene fades.
  if (playButton) playButton->interactable = false;
  garage::PlaySound(playSound);
  garage::StopMusic();
  Store& store = world().store();
  if (quests) QuestBook{*quests, store, world().random(), firstQuests}.SelectQuest(minButtonNum);
  // OnCreate reads this key, so the carousel next opens on the car last played, unless a loan
  // takes precedence.
  store.setInt(keys::kCurrentCar, minButtonNum);
  garage::FadeIntoCarLevel(world(), *carsSO, minButtonNum, SceneChange::CarsPlay);
}

void ScrollRectSelection::BackToMenuButton() {
  garage::PlaySound(backSound);
  garage::StopLevelMusic();
  ChangeScene(world(), SceneChange::CarsBack, {}, loadingPanel);
}

// ---- videos ---------------------------------------------------------------------------------

void ScrollRectSelection::ShowAds() {
  AdsManagerInfo* ads = AdsManagerInfo::Instance.get();
  if (!ads) {
    logLine("carousel: no publisher bridge; no video");
    return;
  }
  // The success action may come after the scene is gone: it is this carousel's, and runs only
  // while the carousel is there.
  ads->PlayAdsVideo(OwnedAction(*this, [this] { HandleShowResult(); }));
}

void ScrollRectSelection::HandleShowResult() {
  logLine("Video completed - Offer a reward to the player");
  // One running count serves all video cars, and an unlock does not reset it. With targets of 5
  // and 12, the second car needs 7 more videos after the first.
  ++adsShownCount;
  world().store().setInt(keys::kAdsShownCount, adsShownCount);
  // The count is saved before this point, so the video counts whatever is selected. The entry is
  // the one selected when the video ends, which may differ from the one on which it was started.
  const int entry = minButtonNum;
  if (!isCar(entry) || !isVideoCar(entry) || isUnlocked(entry)) return;
  if (adsShownCount < videoTarget(entry)) {
    show(adsPurchaseButton, true);
    if (adsPurchaseCurrent) adsPurchaseCurrent->text = std::to_string(adsShownCount);
    showLockHint(entry);
  } else {
    // The unlock must come first: celebrate refreshes the padlock from the saved state, and
    // ButtonChecker later looks there for ownership.
    unlock(entry);
    celebrate(entry);
  }
}

// ---- the celebration ----------------------------------------------------------------------------

void ScrollRectSelection::celebrate(int car) {
  // Stops a celebration still running, so that two sequences never share the flag and the handle.
  endCelebration();
  // While this is set, ButtonChecker keeps the actions hidden, even if a glide settles meanwhile.
  celebrating_ = true;
  hideActions();
  showLockHint(car);  // owned now: the padlock goes
  if (unlockCelebration) unlockCelebration->setActive(true);
  if (unlockConfetti) unlockConfetti->setActive(true);
  garage::PlaySound(newCarSound);
  celebration_ = start(Celebrate(car));
}

void ScrollRectSelection::endCelebration() {
  if (celebration_) stop(celebration_);
  celebration_ = {};
  // A stopped sequence does not reach its own last lines, so the flag is cleared here; left set,
  // it would keep Play hidden on every entry.
  celebrating_ = false;
  if (unlockCelebration) unlockCelebration->setActive(false);
  if (unlockConfetti) unlockConfetti->setActive(false);
}

Sequence ScrollRectSelection::Celebrate(int car) {
  // Real time: the carousel runs at time scale 1, but the celebration does not depend on it.
  const bool flash = unlockFlash && !accessOn(world().store(), AccessOption::ReducedMotion);
  if (unlockFlash) unlockFlash->gameObject().setActive(flash);
  const double began = world().time().realtimeSinceStartup;
  for (float t = 0; t < kCelebrationSeconds;
       t = static_cast<float>(world().time().realtimeSinceStartup - began)) {
    // The opacity falls in a straight line from 0.7, through 0.35 at half of kFlashSeconds, to 0.
    // std::max holds it at 0 if the celebration outlasts the flash.
    if (flash) unlockFlash->color.a = kFlashAlpha * std::max(0.0f, 1 - t / kFlashSeconds);
    co_await Wait::NextFrame();
  }
  if (unlockFlash) unlockFlash->gameObject().setActive(false);
  // Cleared before ButtonChecker runs, which would otherwise hide the actions again. The empty
  // handle tells endCelebration that there is nothing left to stop.
  celebrating_ = false;
  celebration_ = {};
  // The badge and the confetti stay on the card until the strip moves; Play comes now.
  if (minButtonNum == car) ButtonChecker();
}

// ---- bobbing ----------------------------------------------------------------------------------

Sequence ScrollRectSelection::Bob(int entry, float delay) {
  if (delay > 0) co_await Wait::Seconds(delay);
  // Taken after the delay, so the wave starts at its lowest point, -20, whenever the entry begins.
  const double started = world().time().time;
  for (;;) {
    if (Transform* v = vehicles[static_cast<std::size_t>(entry)]) {
      const Vec3 p = v->localPosition();
      const float t = static_cast<float>(world().time().time - started);
      // After 1 s the wave has run 50 pixels, pingPong gives 30 and the height is 10; a full cycle
      // takes 1.6 s. x and z are read anew each frame, which preserves the depth SetVehicle gives
      // a centred power-up.
      v->setLocalPosition({p.x, -kBobSpan / 2 + pingPong(t * kBobSpeed, kBobSpan), p.z});
    }
    co_await Wait::NextFrame();
  }
}

// ---- drags ------------------------------------------------------------------------------------

bool CarSelectionController::OnDrag(const PointerEvent& e) {
  logLine("Mouse Drag");
  // Only the sideways part of the drag counts. `content` should be the carousel's `panel`, because
  // EndDrag finds the nearest entry from that widget's position.
  if (content) content->anchoredPosition.x += e.delta.x;
  if (ScrollRectSelection* s = ScrollRectSelection::instance.get()) s->StartDrag();
  return true;
}

bool CarSelectionController::OnEndDrag(const PointerEvent&) {
  logLine("End Drag");
  if (ScrollRectSelection* s = ScrollRectSelection::instance.get()) s->EndDrag();
  return true;
}

// Loads the menu directly, without the back sound and the loading panel that BackToMenuButton
// uses.
void CarSelectionController::BackToMenu() { world().loadScene("MainMenu"); }

}  // namespace brak
