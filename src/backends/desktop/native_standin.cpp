#include "backends/desktop/native_standin.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/localisation.h"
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

// The text of `key` in the player's language; `english` where there is no localisation.
std::string textOf(World& w, std::string_view key, std::string_view english) {
  const Localisation* loc = w.service<Localisation>();
  const std::string* t = loc ? loc->find(key) : nullptr;
  return t ? *t : std::string(english);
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
      showVideo();
      break;
    case 7:
      // No advertisement to show: the interstitial is over as soon as it was asked for. A bonus
      // video on screen gives way to it, as one ad gives way to the next.
      showing_ = Showing::Nothing;
      refresh();
      answer(kClosed);
      break;
    case 10:
    case 11:
      banner_ = cmd == 10;
      break;
    default:  // init and the failure-callback notice need no answer
      break;
  }
}

void NativeStandin::showVideo() {
  showing_ = Showing::Video;
  remaining_ = kVideoSeconds;
  shownSeconds_ = -1;
  refresh();
}

void NativeStandin::skip() {
  if (showing_ == Showing::Nothing) return;
  finish(false);
}

void NativeStandin::finish(bool watched) {
  if (showing_ == Showing::Video) answer(watched ? kWatched : kSkipped);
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
  // The listener may ask for another video while handling an answer; that one waits its turn.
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
  shade.color = {0.05f, 0.07f, 0.12f, 1};
  shade.raycastTarget = true;  // the game under the bonus screen takes no pointer input
  panel_ = Ref<GameObject>(&panel);
  text_ = &addLabel(w, panel, "NativeAdText", {0.5f, 0.62f}, {1000, 90}, 56);
  text_->color = {1, 0.85f, 0.3f, 1};
  note_ = &addLabel(w, panel, "NativeAdNote", {0.5f, 0.5f}, {1000, 60}, 30);
  note_->color = {0.8f, 0.85f, 0.95f, 1};

  GameObject& skip = w.create("SkipAdButton", &panel);
  auto& face = skip.add<Image>();
  face.anchorMin = face.anchorMax = {0.5f, 0.3f};
  face.sizeDelta = {260, 80};
  face.color = {0.85f, 0.85f, 0.85f, 1};
  face.raycastTarget = true;
  skip.add<Button>().onClick.subscribe([this] { this->skip(); });
  skipText_ = &addLabel(w, skip, "SkipAdText", {0.5f, 0.5f}, {240, 80}, 32);
  skipText_->color = {0.1f, 0.1f, 0.1f, 1};
}

void NativeStandin::refresh() {
  const bool needed = showing_ != Showing::Nothing;
  if (!overlay_ || !panel_) {
    if (!needed) return;
    if (overlay_) overlay_->destroy();
    buildOverlay();
  }
  panel_->setActive(needed);
  if (!needed) return;
  // The text changes once a second, not every frame.
  const int seconds = static_cast<int>(std::ceil(remaining_));
  if (seconds == shownSeconds_) return;
  shownSeconds_ = seconds;
  std::string title = textOf(world_, "bonusVideo", "Bonus video \u2014 AAA s");
  if (const auto at = title.find("AAA"); at != std::string::npos)
    title.replace(at, 3, std::to_string(seconds));
  text_->text = std::move(title);
  note_->text = textOf(world_, "bonusVideoNote", "Stay to the end for the reward. Skipping gives none.");
  skipText_->text = textOf(world_, "skip", "Skip");
}

}  // namespace brak
