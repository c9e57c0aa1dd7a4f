// The garage's scenes: the car carousel "Cars", the roulette "Roulette" and the new-car reveal
// "RouletteNewCar".
#pragma once

#include "core/catalogue.h"
#include "platform/scene.h"

namespace brak::content {

void registerGarageScenes(SceneRegistry& scenes, const GameData& data);

}  // namespace brak::content
