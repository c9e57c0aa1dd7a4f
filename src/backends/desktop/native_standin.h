// The desktop stand-in for the native layer (the default), for a desktop with no publisher layer:
// it shows no advertisement and answers as the publisher's layer would.
//   {"cmd":"6"}  a rewarded video: a short bonus screen over everything, labelled as such, that
//                counts kVideoSeconds down beside a skip button; then {"cmd":"8","flag":"1"} when
//                it ran to its end, {"cmd":"8","flag":"0"} (no reward) when it was skipped
//   {"cmd":"7"}  an interstitial: nothing is shown; {"cmd":"9","flag":"1"} at the next frame start
//   {"cmd":"10"} / {"cmd":"11"}  a banner shown / hidden: remembered (bannerShown), never drawn
// Other commands need no answer. A request made while the bonus screen shows replaces it without
// an answer for the one replaced (the bridge's callback slot holds the newer request's callback
// by then). Answers reach the listener at a frame start. Times are real seconds, so the bonus
// screen counts down while the game's time scale is 0.
//
// Widget names, for input scripts: "NativeAdOverlay" (the canvas), "NativeAdPanel" (the bonus
// screen), "NativeAdText" (its title and countdown), "NativeAdNote", "SkipAdButton".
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

  enum class Showing { Nothing, Video };

  explicit NativeStandin(World& world);
  ~NativeStandin() override;
  NativeStandin(const NativeStandin&) = delete;
  NativeStandin& operator=(const NativeStandin&) = delete;

  void setListener(std::shared_ptr<NativeListener> listener) override;
  void receiveOmbrelMessage(const std::string& message) override;

  // The frame-start step: runs the bonus screen's clock and delivers the answers that are due.
  void frameStart();

  Showing showing() const { return showing_; }
  bool bannerShown() const { return banner_; }
  // Ends the bonus video now, without its reward, as the skip button does.
  void skip();

 private:
  void showVideo();
  void finish(bool watched);
  void buildOverlay();
  void refresh();
  void answer(std::string message) { outbox_.push_back(std::move(message)); }

  World& world_;
  Subscription subscription_;
  std::shared_ptr<NativeListener> listener_;
  std::deque<std::string> outbox_;
  Showing showing_ = Showing::Nothing;
  float remaining_ = 0;    // real seconds left of the bonus video
  int shownSeconds_ = -1;  // the countdown value on the label
  bool banner_ = false;
  Ref<GameObject> overlay_;
  Ref<GameObject> panel_;
  Label* text_ = nullptr;
  Label* note_ = nullptr;
  Label* skipText_ = nullptr;
};

}  // namespace brak
