/*
 * Plays ads as in-game widgets and queues an answer for each one that ends. A command changes
 * showing_, remaining_ or banner_, and refresh then makes the widgets match, building them only
 * once something has to show. At each frame start the running ad is counted down first and outbox_
 * is emptied after it, so an ad that runs out is answered in that same step. Skipping takes the
 * same path through finish, which only queues the answer and never calls the listener itself.
 */
#include "backends/desktop/native_standin.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/widgets.h"
#include "platform/world.h"

namespace brak {
namespace {

// Above every scene's canvases.
constexpr int kOverlayOrder = 1000;

const char* const kWatched = R"({"cmd":"8","flag":"1"})";
const char* const kSkipped = R"({"cmd":"8","flag":"0"})";
const char* const kClosed = R"({"cmd":"9","flag":"1"})";

// The command number of a message from the game, or nothing when it has none.
bool commandOf(const std::string& message, int& cmd) {
  // With exceptions off, bad JSON comes back as a discarded value, so a malformed message is
  // refused here instead of throwing.
  const auto j = nlohmann::json::parse(message, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  const auto it = j.find("cmd");
  if (it == j.end() || !it->is_string()) return false;
  const auto& text = it->get_ref<const std::string&>();
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), cmd);
  // The whole text has to be the number: "10" passes, while "10x" and an empty text fail.
  return ec == std::errc() && end == text.data() + text.size();
}

Label& addLabel(World& w, GameObject& parent, const char* name, Vec2 anchor, Vec2 size, int fontSize) {
  auto& label = w.create(name, &parent).add<Label>();
  label.anchorMin = label.anchorMax = anchor;
  label.sizeDelta = size;
  label.fontSize = fontSize;
  return label;
}

}  // namespace

NativeStandin::NativeStandin(World& world) : world_(world) {
  subscription_ = world_.frameStarted().subscribe([this] { frameStart(); });
}

// The subscribed callback holds a bare this, so it must be gone before the object is.
NativeStandin::~NativeStandin() { world_.frameStarted().unsubscribe(subscription_); }

void NativeStandin::setListener(std::shared_ptr<NativeListener> listener) { listener_ = std::move(listener); }

void NativeStandin::receiveOmbrelMessage(const std::string& message) {
  int cmd = 0;
  if (!commandOf(message, cmd)) {
    logLine("native stand-in: not a command message, ignored: " + message);
    return;
  }
  switch (cmd) {
    case 6:
      show(Showing::Video);
      break;
    case 7:
      show(Showing::Interstitial);
      break;
    case 10:
    case 11:
      banner_ = cmd == 10;
      refresh();
      break;
    default:  // init and the failure-callback notice need no answer
      break;
  }
}

void NativeStandin::show(Showing what) {
  showing_ = what;
  remaining_ = what == Showing::Video ? kVideoSeconds : kInterstitialSeconds;
  // No countdown value is -1 here, so the refresh below is sure to write the labels, even when the
  // new ad starts at the same second the old one showed.
  shownSeconds_ = -1;
  refresh();
}

void NativeStandin::skip() {
  if (showing_ == Showing::Nothing) return;
  finish(false);
}

void NativeStandin::finish(bool watched) {
  if (showing_ == Showing::Video)
    answer(watched ? kWatched : kSkipped);
  else if (showing_ == Showing::Interstitial)
    answer(kClosed);
  // Cleared only after the answer is chosen from it, and before refresh, which hides the panel
  // when nothing shows.
  showing_ = Showing::Nothing;
  refresh();
}

void NativeStandin::frameStart() {
  if (showing_ != Showing::Nothing) {
    remaining_ -= world_.time().unscaledDeltaTime;
    if (remaining_ <= 0)
      finish(true);
    else
      refresh();
  }
  // The listener may ask for another ad while handling an answer; that one waits its turn.
  while (!outbox_.empty()) {
    // Taken off the queue before the call, because the listener may start or skip an ad and so
    // append to outbox_ while it runs.
    std::string message = std::move(outbox_.front());
    outbox_.pop_front();
    if (listener_) listener_->sendToOmbrel(message);
  }
}

void NativeStandin::buildOverlay() {
  World& w = world_;
  GameObject& root = w.create("NativeAdOverlay");
  root.add<Canvas>().sortingOrder = kOverlayOrder;
  w.keepAcrossLoads(root);
  overlay_ = Ref<GameObject>(&root);

  GameObject& panel = w.create("NativeAdPanel", &root);
  auto& shade = panel.add<Image>();
  shade.fill();
  shade.color = {0.05f, 0.05f, 0.08f, 0.92f};
  shade.raycastTarget = true;  // the game under the ad takes no input
  panel_ = Ref<GameObject>(&panel);
  text_ = &addLabel(w, panel, "NativeAdText", {0.5f, 0.6f}, {900, 80}, 44);

  GameObject& skip = w.create("SkipAdButton", &panel);
  auto& face = skip.add<Image>();
  face.anchorMin = face.anchorMax = {0.5f, 0.3f};
  face.sizeDelta = {240, 80};
  face.color = {0.85f, 0.85f, 0.85f, 1};
  face.raycastTarget = true;
  skip.add<Button>().onClick.subscribe([this] { this->skip(); });
  skipText_ = &addLabel(w, skip, "SkipAdText", {0.5f, 0.5f}, {240, 80}, 32);
  skipText_->color = {0.1f, 0.1f, 0.1f, 1};

  GameObject& banner = w.create("NativeBanner", &root);
  auto& strip = banner.add<Image>();
  strip.anchorMin = {0.2f, 0};
  strip.anchorMax = {0.8f, 0};
  strip.pivot = {0.5f, 0};
  strip.sizeDelta = {0, 60};
  strip.color = {0.9f, 0.8f, 0.2f, 0.9f};
  addLabel(w, banner, "NativeBannerText", {0.5f, 0.5f}, {600, 50}, 28).text = "Banner";
  bannerObject_ = Ref<GameObject>(&banner);
}

void NativeStandin::refresh() {
  const bool needed = showing_ != Showing::Nothing || banner_;
  // A widget that has been destroyed empties its Ref. What is left of the overlay is then removed
  // and all of it rebuilt, which also renews the bare text_ and skipText_ pointers before they are
  // used below.
  if (!overlay_ || !panel_ || !bannerObject_) {
    if (!needed) return;
    if (overlay_) overlay_->destroy();
    buildOverlay();
  }
  panel_->setActive(showing_ != Showing::Nothing);
  bannerObject_->setActive(banner_);
  if (showing_ == Showing::Nothing) return;
  // The text changes once a second, not every frame.
  const int seconds = static_cast<int>(std::ceil(remaining_));
  // Rounding up makes a 3 second video read 3, 2, 1: with 2.4 seconds left the label still says 3.
  if (seconds == shownSeconds_) return;
  shownSeconds_ = seconds;
  if (showing_ == Showing::Video) {
    text_->text = "Rewarded video  " + std::to_string(seconds);
    skipText_->text = "Skip";
  } else {
    text_->text = "Advertisement";
    skipText_->text = "Close";
  }
}

}  // namespace brak
