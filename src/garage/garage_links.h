// What the garage screens share: the sound manager's button sounds, the scene fader's way into a
// car's level, the coin balance and the saved unlock flags. Each copes with the service being
// absent (a test world, a scene entered without the boot scene).
#pragma once

#include <string>
#include <string_view>

#include "core/catalogue.h"
#include "services/scene_fader.h"

namespace brak {

class World;
class Store;
struct AudioClip;
struct QuestInfo;

namespace garage {

void PlaySound(const AudioClip* clip);
// Stops the sound manager's music: the menu's before a run, the level's on the way back.
void StopMusic();
void StopLevelMusic();  // only when the level's music is playing

// Whether "Car Unlock" + the car's name reads 1; the starting car (0) always is.
bool isUnlocked(Store& store, const Catalogue& cars, int car);
void unlock(Store& store, const Catalogue& cars, int car);

// "Drives: City, Port": the car's levels by their interface names, in catalogue order.
std::string drivesText(World& world, const LevelSettings& car);

// Hands the fader the car's fade panel and fades into one of the car's levels (the only one, or
// one at random) through `change`. Logs and does nothing for a car without levels.
void FadeIntoCarLevel(World& world, const Catalogue& cars, int car, SceneChange change);

}  // namespace garage
}  // namespace brak
