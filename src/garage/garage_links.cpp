/*
 * Stateless helpers: sounds go through SoundManager::instance and are skipped while it is empty,
 * and ownership lives in the Store. Functions that take a car index check it against the catalogue
 * first, so a bad index reads as locked, writes nothing and starts no level.
 */
#include "garage/garage_links.h"

#include <string>

#include "core/keys.h"
#include "core/local_text.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"
#include "platform/world.h"
#include "services/scene_fader.h"
#include "services/sound_manager.h"

namespace brak::garage {

void PlaySound(const AudioClip* clip) {
  if (SoundManager* s = SoundManager::instance.get(); s && clip) s->PlayButtonSound(clip);
}

void StopMusic() {
  if (SoundManager* s = SoundManager::instance.get()) s->StopCarSound();
}

void StopLevelMusic() {
  if (SoundManager* s = SoundManager::instance.get(); s && s->IsLevelSound()) s->StopCarSound();
}

bool isUnlocked(Store& store, const Catalogue& cars, int car) {
  if (car < 0 || car >= cars.size()) return false;
  // The starting car is owned from the first launch on, whatever the store says.
  if (car == 0) return true;
  // The key is built from the car's name, not its index, so reordering the catalogue keeps
  // ownership while renaming a car loses it. A value other than 1 counts as locked.
  return store.getInt(keys::carUnlock(cars.cars[static_cast<std::size_t>(car)].carName)) == 1;
}

void unlock(Store& store, const Catalogue& cars, int car) {
  if (car < 0 || car >= cars.size()) return;
  store.setInt(keys::carUnlock(cars.cars[static_cast<std::size_t>(car)].carName), 1);
}

std::string drivesText(World& world, const LevelSettings& car) {
  const std::string separator = localText(world, "levelSeparator");
  std::string list;
  // The separator goes before every level but the first, so a single level shows none.
  for (std::size_t i = 0; i < car.level.size(); ++i) {
    if (i > 0) list += separator;
    list += localText(world, levelTitleKey(car.level[i]));
  }
  std::string text = localText(world, "drives");
  if (!fillMark(text, "{levels}", list))
    text = list;  // a language file without the mark still names the levels
  return text;
}

void FadeIntoCarLevel(World& world, const Catalogue& cars, int car, SceneChange change) {
  if (car < 0 || car >= cars.size() || cars.cars[static_cast<std::size_t>(car)].level.empty()) {
    logLine("garage: car " + std::to_string(car) + " has no level to start");
    return;
  }
  const LevelSettings& rec = cars.cars[static_cast<std::size_t>(car)];
  // The fader gets this car's panel before the change is requested; without a fader the change is
  // still requested.
  if (SceneFader* f = SceneFader::instance.get()) f->SetUpAnimator(rec.fadePanel);
  const int n = static_cast<int>(rec.level.size());
  // A lone level draws no random number; otherwise n is exclusive, so the index stays within the
  // list.
  const int index = n == 1 ? 0 : world.random().range(0, n);
  ChangeScene(world, change, levelName(rec.level[static_cast<std::size_t>(index)]));
}

}  // namespace brak::garage
