// The roulette ("Roulette"): a spin costs 100 coins, decides the car at once and unlocks it, then
// runs an endless vertical strip of group labels up until the won group's label stops under the
// centre mark, and opens the new-car reveal. The draw avoids owned cars until `repeatCarNumber`
// spins were made, never offers the starting car nor the video cars, and a new player's first
// spin is a gift that lands on an epic car. Before a spin the screen shows each group's chance
// and how many cars it can still give, computed by the same rule the draw follows.
//
// Sections: the draw's rule, RouletteController.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/catalogue.h"
#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace brak {

// ---- the draw's rule --------------------------------------------------------------------------

// The ordinary draw's value a (0 to 100) picks a group: common when a <= commonNum and the
// common list has candidates, else rare; past commonNum rare when a <= rareNum and the rare list
// has candidates, else common. 0 when neither list has one.
int rouletteGroupFor(int a, int commonNum, int rareNum, bool commonLeft, bool rareLeft);

// The chance board, per group (common, rare, epic): the chance in percent that the next spin's car
// is of the group, and the cars of the group that the player still lacks among those the
// roulette deals in (all but the starting car and the common and rare video cars; the gift spin
// may give any epic car). A group the next spin cannot give shows 0 % beside the cars it holds.
struct RouletteOdds {
  std::array<float, 3> percent{};
  std::array<int, 3> cars{};
};

// ---- RouletteController -----------------------------------------------------------------------

class RouletteController : public BehaviourOf<RouletteController> {
 public:
  static inline Ref<RouletteController> instance;

  // Editor values.
  GameObject* loadingPanel = nullptr;
  Button* spinButton = nullptr;
  Label* allUnlockedText = nullptr;
  Label* coinText = nullptr;
  Widget* panel = nullptr;       // the strip
  std::vector<Label*> carTypes;  // the strip's labels, equally spaced
  const Catalogue* carsSO = nullptr;
  Widget* center = nullptr;  // the centre mark
  std::int32_t commonNum = 70;
  std::int32_t rareNum = 100;
  std::int32_t commonCount = 0, rareCount = 0, epicCount = 0;
  std::array<std::int32_t, 2> adsCarCount{};
  std::int32_t repeatCarNumber = 18;
  const AudioClip* backSound = nullptr;
  const AudioClip* startSpinSound = nullptr;
  // The chance board: per group its chance and the cars it can still give (may be null).
  std::array<Label*, 3> chanceTexts{};
  std::array<Label*, 3> carsLeftTexts{};
  // Interface pixels per world unit of the canvas: the endless strip's band is measured in
  // world units.
  float pixelsPerWorldUnit = 128;

  // Built at scene start.
  std::vector<std::int32_t> commonPossibleCount;
  std::vector<std::int32_t> rarePossibleCount;

  std::int32_t carType = 0;  // 1 common, 2 rare, 3 epic
  std::int32_t rollCarNum = 0;
  bool correctCar = false;
  float targetPanelPosition = 10000;
  bool isSpin = false;
  std::int32_t typesDistance = 0;
  std::int32_t buttonLength = 0;
  std::int32_t coins = 0;
  std::int32_t rollCount = 0, commonCarRollCount = 0, rareCarRollCount = 0, epicCarRollCount = 0;

  // The price of a spin in coins, and the strip heights that centre each group's label.
  static constexpr std::int32_t kSpinPrice = 100;
  static constexpr float kRareHeight = 189, kCommonHeight = 378, kEpicHeight = 567;
  static constexpr float kCommonTarget = 15119, kRareTarget = 15497, kEpicTarget = 15308;

  void CreateSpin();
  void BackToMenu();
  // The candidate lists and the spin button's state for the current saved state.
  void BuildCandidates();
  // The next spin's chances per group, through the draw's own rule (the gift spin, or
  // rouletteGroupFor over the candidate lists), and the locked cars of each group.
  RouletteOdds Odds() const;
  // The group (0 common, 1 rare, 2 epic) whose cars the roulette deals `car` in, or -1 for a car
  // it never gives (the starting car, the common and rare video cars). The candidate lists and
  // the board both sort cars by it.
  int RouletteGroupOf(int car) const;
  bool IsGiftSpin() const;

  void OnCreate() override;
  void OnSceneStart() override;
  void OnFrame() override;

 private:
  void drawOrdinary();
  void pick(int group);
  void showOdds();
  bool isLocked(int car) const;
  Sequence DisablePressAnimation();
};

}  // namespace brak
