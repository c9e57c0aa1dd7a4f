// The new-car reveal ("RouletteNewCar"), after every roulette spin: the won car ("Roll Car")
// grows from half size on a stage with its name, its rarity in the carousel's colour and the
// levels it drives, and, when the spin unlocked it ("New" 1), a "new" badge and its sound. Play
// starts a run with it; back returns to the roulette.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/catalogue.h"
#include "core/types.h"
#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace brak {

class NewCarMenuController : public BehaviourOf<NewCarMenuController> {
 public:
  static inline Ref<NewCarMenuController> instance;

  // Editor values.
  Button* playButton = nullptr;
  Label* coinText = nullptr;
  GameObject* newImage = nullptr;
  Label* carNameText = nullptr;
  Label* rarityText = nullptr;  // "Common", "Rare" or "Epic"
  Label* levelsText = nullptr;  // "Drives: City, Port"
  // The rarities' colours on the carousel (common, rare, epic), in the colour-blind-safe set
  // when the player chose it.
  std::array<Color, 3> rarityColours{Color::white(), Color::white(), Color::white()};
  const Catalogue* carsSO = nullptr;
  const std::vector<QuestInfo>* quests = nullptr;
  const AudioClip* backSound = nullptr;
  const AudioClip* startGameSound = nullptr;
  const AudioClip* newCarSound = nullptr;
  // Where the car copies stand (the stage); null: the scene's root.
  GameObject* stage = nullptr;

  // Set at creation.
  std::vector<GameObject*> cars;  // one hidden copy of every catalogue car
  std::int32_t firstQuests = 0;
  std::int32_t rollCar = 0;

  // The copies' turn on the stage, degrees about x, y and z.
  static constexpr Vec3 kStageAngles{-12, 46, -12};

  void StartGame();
  void BackToRoulette();
  // Names `car` on the labels: its name, rarity and levels.
  void ShowCarLabels(int car);

  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace brak
