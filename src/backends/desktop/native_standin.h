// The desktop stand-in for the native layer (the default). It shows a small in-game "video"
// overlay on top of everything and answers as the publisher's layer would:
//   {"cmd":"6"}  a rewarded video: plays kVideoSeconds, with a skip button; then
//                {"cmd":"8","flag":"1"} when watched to the end, {"cmd":"8","flag":"0"} when skipped
//   {"cmd":"7"}  an interstitial: shows kInterstitialSeconds (or until closed); then
//                {"cmd":"9","flag":"1"}
//   {"cmd":"10"} / {"cmd":"11"}  shows / hides a banner strip that takes no input
// Other commands need no answer. A request made while an ad shows replaces it without an answer
// for the one replaced (the bridge's callback slot holds the newer request's callback by then).
// Answers reach the listener at a frame start. Times are real seconds, so ads run while the
// game's time scale is 0.
//
// Widget names, for input scripts: "NativeAdOverlay" (the canvas), "NativeAdPanel",
// "NativeAdText", "SkipAdButton", "NativeBanner".
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/event.h"
#include "platform/native.h"
#include "platform/object.h"

namespace brak {

class World;
class Label;

class NativeStandin final : public NativeLayer {
 public:
  static constexpr float kVideoSeconds = 3;
  static constexpr float kInterstitialSeconds = 1;

  enum class Showing { Nothing, Video, Interstitial };

  explicit NativeStandin(World& world);
  ~NativeStandin() override;
  NativeStandin(const NativeStandin&) = delete;
  NativeStandin& operator=(const NativeStandin&) = delete;

  void setListener(std::shared_ptr<NativeListener> listener) override;
  void receiveOmbrelMessage(const std::string& message) override;

  // The frame-start step: runs the overlay's clock and delivers the answers that are due.
  void frameStart();

  Showing showing() const { return showing_; }
  bool bannerShown() const { return banner_; }
  // Ends the ad now as the skip (or close) button does.
  void skip();

 private:
  void show(Showing what);
  void finish(bool watched);
  void buildOverlay();
  void refresh();
  void answer(std::string message) { outbox_.push_back(std::move(message)); }

  World& world_;
  Subscription subscription_;
  std::shared_ptr<NativeListener> listener_;
  std::deque<std::string> outbox_;
  Showing showing_ = Showing::Nothing;
  float remaining_ = 0;    // real seconds left of the ad on screen
  int shownSeconds_ = -1;  // the countdown value on the label
  bool banner_ = false;
  Ref<GameObject> overlay_;
  Ref<GameObject> panel_;
  Ref<GameObject> bannerObject_;
  Label* text_ = nullptr;
  Label* skipText_ = nullptr;
};

}  // namespace brak
