// The car carousel ("Cars"): a horizontal strip of panels, one per car and then the magnet and
// the shield, each holding its entry's 3D model. ScrollRectSelection centres the strip on an
// entry, glides it there, enlarges the centred model, labels it and decides what it offers:
// play with an owned car, or rewarded videos toward a video car. CarSelectionController relays
// the strip's drags.
//
// Sections: ScrollRectSelection, CarSelectionController.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "core/types.h"
#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/widgets.h"

namespace brak {

// ---- ScrollRectSelection ----------------------------------------------------------------------

class ScrollRectSelection : public BehaviourOf<ScrollRectSelection> {
 public:
  static inline Ref<ScrollRectSelection> instance;

  // Editor values.
  GameObject* loadingPanel = nullptr;
  Label* coinText = nullptr;
  Button* playButton = nullptr;
  Image* infinityImage = nullptr;
  Image* magnetImage = nullptr;  // the pictures of the two power-up entries
  Image* shieldImage = nullptr;
  std::string enabledMagnetSprite;  // the pictures once the power-up is owned
  std::string enabledShieldSprite;
  Button* adsPurchaseButton = nullptr;
  Label* adsPurchaseCurrent = nullptr;  // videos watched so far
  Label* adsPurchaseAmount = nullptr;   // videos needed
  std::vector<bool> adsPurchaseCarNumbers;
  std::vector<std::int32_t> adsPurchaseTarget;
  Label* currentCarText = nullptr;
  Label* allCarsCountText = nullptr;
  Label* carNameText = nullptr;
  Label* localizeCarName = nullptr;  // the name's localisation key (the power-ups' names)
  Label* localizeRarity = nullptr;
  Widget* panel = nullptr;        // the strip
  std::vector<Image*> carPanels;  // carousel order: cars, magnet, shield
  const Catalogue* carsSO = nullptr;
  const std::vector<QuestInfo>* quests = nullptr;
  std::vector<std::int32_t> carGroupsCount;  // end of common, end of rare
  const AudioClip* groupsCarSound = nullptr;
  const AudioClip* backSound = nullptr;
  const AudioClip* playSound = nullptr;
  const AudioClip* nextCarSound = nullptr;
  Button* leftButton = nullptr;
  Button* rightButton = nullptr;

  // Set at creation.
  std::int32_t startButton = 0;
  std::int32_t firstQuests = 0;
  std::vector<ShadowProjector*> carProjectors;  // per entry; null where a panel has none
  std::vector<Transform*> vehicles;             // per entry, the model

  bool isDragging = true;                 // false: the strip glides to the selected entry
  std::int32_t minButtonNum = 0;          // the selected entry
  std::int32_t buttonLength = 0;          // entries
  float lerpSpeed = 6.5f;                 // glide rate per second; the first drag sets 5
  std::int32_t currentCenterVehicle = 0;  // the entry whose model is enlarged
  std::int32_t adsShownCount = 0;

  // The panels stand this far apart, in interface pixels.
  static constexpr float kPanelSpacing = 1100;

  void NextCar();
  void PreviousCar();
  void GoToButton(int buttonIndex);
  void StartDrag();
  void EndDrag();
  void StartGame();
  void ShowAds();
  void BackToMenuButton();

  // The glide's step toward the strip position `position` (interface pixels).
  void LerpToButton(float position);
  void SetVehicle(int index);
  void ButtonChecker();
  // The rewarded video's success action.
  void HandleShowResult();

  bool isCar(int entry) const { return entry >= 0 && entry < buttonLength - 2; }
  // The entry whose panel lies nearest the strip's centre where the strip is now.
  int NearestEntry() const;

  void OnCreate() override;
  void OnSceneStart() override;
  void OnFrame() override;

 private:
  void setLabels(int entry);
  bool isUnlocked(int car) const;
  void unlock(int car);
  bool isVideoCar(int car) const;
  int videoTarget(int car) const;
  void hideActions();
  bool actionsShown_ = true;  // the gliding entry's actions are up (ButtonChecker ran)
  Sequence Bob(int entry, float delay);
};

// ---- CarSelectionController --------------------------------------------------------------------

// On the strip's drag area: relays drags to the carousel and lets the strip follow the finger
// sideways meanwhile.
class CarSelectionController : public BehaviourOf<CarSelectionController> {
 public:
  Widget* content = nullptr;  // the strip that follows the drag

  bool OnPointerDown(const PointerEvent&) override { return true; }
  bool OnDrag(const PointerEvent& e) override;
  bool OnEndDrag(const PointerEvent& e) override;
  void BackToMenu();
  void OnRemap(const RefMap& m) override { m(content); }
};

}  // namespace brak
