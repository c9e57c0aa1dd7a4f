// GameManager, power-ups and run events: the shield (picked up, owned, or lent for three races),
// obstacle hiding, the clearing after 30 zombies, the zombie smash-effect pool, the goose cackles
// of SkyRocks and the raises of the run events.
#include <cstdint>
#include <limits>
#include <string>

#include "core/keys.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"
#include "platform/world.h"
#include "run/game_manager.h"
#include "run/run_links.h"

namespace brak {

// ---- shield -----------------------------------------------------------------------------------

void GameManager::ExpireShieldAndOfferButton() {
  Store& store = world().store();
  // In 64 bits: a damaged saved count near the integer limit must not wrap into an expiry.
  if (static_cast<std::int64_t>(raceCount) >=
      static_cast<std::int64_t>(store.getInt(keys::kRaceCountOnStartShieldReward)) + 3)
    store.setInt(keys::kTempShield, 0);
  if (!rallyRoad && store.getInt(keys::kHasShield) == 0 && store.getInt(keys::kTempShield) == 0 &&
      shield4AdButton) {
    shield4AdButton->gameObject().setActive(true);
    shield4AdButton->onClick.clear();
    shield4AdButton->onClick.subscribe([this] { ShieldAd(); });
  }
}

void GameManager::SetHasShield(bool value) {
  runlink::PlayButtonSound(pickupSound(PickupKind::Shield));
  hasShield = value;
}

void GameManager::ShieldExplode(Vec3 position) {
  if (!shieldExplode) return;
  world().instantiate(*shieldExplode, position, shieldExplode->root().transform().localRotation());
}

// The button grants the lent shield directly; it counts as one video watched.
void GameManager::ShieldAd() {
  runlink::PlayButtonSound(resultButtonSound);
  runlink::PauseCarSound();
  if (shield4AdButton) shield4AdButton->gameObject().setActive(false);
  logLine("看视频获得=-------------------");
  HandleShowResultShield();
}

void GameManager::HandleShowResultShield() {
  Store& store = world().store();
  store.setInt(keys::kTempShield, 1);
  if (OnCheckShield.hasSubscribers()) OnCheckShield.raise();
  store.setInt(keys::kRaceCountOnStartShieldReward, raceCount);
  runlink::ResumeCarSound();
  logLine("Video completed - Offer a reward to the player");
  if (adsShownCount < std::numeric_limits<int>::max()) ++adsShownCount;  // a damaged saved count stays put
  store.setInt(keys::kAdsShownCount, adsShownCount);
  IncreaseQuest(QuestInfo::Type::Ads);
}

// ---- obstacle hiding and the zombie clearing ---------------------------------------------------

Sequence GameManager::HideObstacles() {
  const PickupInfo& hiding = pickupInfo(PickupKind::Hiding);
  runlink::PlayButtonSound(pickupSound(hiding.kind));
  isHideObstacle = true;
  if (OnHide.hasSubscribers()) OnHide.raise();
  co_await Wait::Seconds(hiding.seconds);
  isHideObstacle = false;
}

Sequence GameManager::CollectHide() {
  if (OnHide.hasSubscribers()) OnHide.raise();
  co_await Wait::RealSeconds(1);
  collectMultiplier = 0;
  if (multiplierIcon) multiplierIcon->gameObject().setActive(false);
}

// ---- zombie smash effects ---------------------------------------------------------------------

void GameManager::MakeZombieFxPool() {
  zombieDeathFx.clear();
  const Quat rot = zombieDeathTemplate->root().transform().localRotation();
  for (int i = 0; i < 8; ++i) {
    GameObject& fx = world().instantiate(*zombieDeathTemplate, Vec3{0, -100, 0}, rot);
    if (road) fx.transform().setParent(road, true);
    fx.transform().setRotation(rot);
    zombieDeathFx.push_back(&fx.transform());
  }
}

Sequence GameManager::HideZombieFx(int index) {
  co_await Wait::RealSeconds(2);
  if (index >= 0 && index < static_cast<int>(zombieDeathFx.size()))
    zombieDeathFx[static_cast<std::size_t>(index)]->gameObject().setActive(false);
}

// ---- goose cackles (SkyRocks) -----------------------------------------------------------------

Sequence GameManager::GooseCackles() {
  co_await Wait::Seconds(3);
  for (;;) {
    co_await Wait::Seconds(world().random().range(0.0f, 3.0f));
    runlink::PlayGooseCackle();
  }
}

// ---- run events -------------------------------------------------------------------------------

void GameManager::ExecuteOnRespawnPowerUps(int index) {
  if (OnRespawnPowerUps.hasSubscribers()) OnRespawnPowerUps.raise(index);
}

void GameManager::ActivateExhaustFlames() {
  if (!OnActivateExhaust.hasSubscribers()) return;
  OnActivateExhaust.raise();
  runlink::PlayExhaustSound();
}

void GameManager::ShowWallTapTutorial() {
  if (OnTutorialWallTap.hasSubscribers()) OnTutorialWallTap.raise();
}

}  // namespace brak
