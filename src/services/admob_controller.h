// A second ad component that the car carousel (banner) and the end of a run (interstitial)
// call. This game serves no ads through it: its requests have no effect and no interstitial is
// ever loaded. Its ad-opened and ad-closed handlers pause and resume the car and engine sounds.
// A persistent singleton: a later copy destroys itself at once.
#pragma once

#include "platform/behaviour.h"
#include "platform/object.h"

namespace brak {

class AdmobController : public BehaviourOf<AdmobController> {
 public:
  static inline Ref<AdmobController> instance;

  void OnCreate() override;

  void RequestBanner(bool small) { (void)small; }
  void DestroyBanner() {}
  void RequestInterstitial() {}
  void DestroyInterstitial() {}
  void ShowInterstitial() {}
  bool IsLoadedInterstitial() const { return false; }

  void HandleOnAdOpened();
  void HandleOnAdClosed();
};

}  // namespace brak
