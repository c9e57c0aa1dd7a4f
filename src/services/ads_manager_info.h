// The publisher bridge: the only component that talks to the native layer. It registers a
// listener when it is created, sends commands as compact JSON messages and turns the answers
// into the success or failure callbacks that the game's screens passed in. A persistent
// singleton: a later copy destroys itself at once.
//
// One slot per callback: each request stores its callback in the slot, replacing whatever was
// pending; the slot is emptied when it fires. Callbacks fire on the main thread (the native
// layer delivers its messages at frame start). The bridge outlives every scene, so each callback
// is an OwnedAction of the behaviour that asked: an answer that comes after that behaviour's
// scene was replaced (a video watched to its end behind a restart) runs nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/behaviour.h"
#include "platform/native.h"
#include "platform/object.h"
#include "platform/owned_callback.h"
#include "platform/sequence.h"

namespace brak {

class AdsManagerInfo : public BehaviourOf<AdsManagerInfo> {
 public:
  using Action = OwnedAction;
  // A native message: members in the order they are written, all values text.
  using Message = std::vector<std::pair<std::string, std::string>>;

  static inline Ref<AdsManagerInfo> Instance;

  NativeLayer* jo = nullptr;  // the native layer (the world's NativeLayer service)
  bool hasInit = false;       // the init message has been sent
  Action onRewardedSuccessful;
  Action onRewardedFail;
  bool isOpen = true;  // off: the native layer is never contacted

  void OnCreate() override;

  // Requests; each does nothing when isOpen is false.
  void PlayAdsVideo(Action onSuccessful);
  void PlayAdsVideoFail(Action onFail);
  void AddInsertScreenAds(Action onSuccessful, const std::string& name);
  void ShowBanner(Action onSuccessful);
  void HideBanner(Action onSuccessful);

  // One message from the native layer (through ExActivityListener).
  void ReceiveJavaMessage(const std::string& message);
  // Fire and empty the success or the failure slot.
  void ReceiveVideoReward();
  void ReceiveVideoFail();

  // Fetches the remote switches from Const::SERVER_URL (a timed sequence; start it on the
  // bridge). The game itself never issues it; it serves tools and tests.
  Sequence RequestServer();

  // Sends the init message once.
  void checkInit();
  // Serialises `message` compactly and passes it to the native layer; traced as "native>...".
  void sendToNative(const Message& message);
};

}  // namespace brak
