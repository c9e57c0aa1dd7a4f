// Sections: gathering, choosing a button, following the screen, keys.
#include "engine/focus_navigator.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/widget_hits.h"
#include "platform/world.h"

namespace brak {

namespace {
// Two centres less than this far apart up or down stand in one row of reading order (pixels).
constexpr float kRowSlack = 12;
// How much a step sideways counts against a step in the direction asked for.
constexpr float kAcrossWeight = 2;
constexpr float kInLineWeight = 0.01f;
constexpr std::size_t kRoomHits = 1024, kRoomButtons = 256, kRoomCovered = 16;

bool readsBefore(const Rect& a, const Rect& b) {
  const Vec2 ca = a.center(), cb = b.center();
  if (std::fabs(ca.y - cb.y) > kRowSlack) return ca.y > cb.y;  // the origin is at the bottom
  return ca.x < cb.x;
}

bool overlap(float a0, float a1, float b0, float b1) { return a0 < b1 && b0 < a1; }
}  // namespace

FocusNavigator::FocusNavigator(World& world) : world_(world) {
  hits_.reserve(kRoomHits);
  buttons_.reserve(kRoomButtons);
  targets_.reserve(kRoomButtons);
  covered_.reserve(kRoomCovered);
}

void FocusNavigator::Name::assign(std::string_view s) {
  length = static_cast<std::uint8_t>(std::min(s.size(), kNameRoom));
  std::copy_n(s.data(), length, text.data());
}

// ---- gathering ------------------------------------------------------------------------------

void FocusNavigator::sceneCheck() {
  if (world_.sceneLoads() == sceneLoads_) return;
  // A new screen: its buttons are new, and a key wait of the old one is over. Whether the focus
  // shows goes on, so that a player on the keys finds it on the next screen too.
  sceneLoads_ = world_.sceneLoads();
  current_.reset();
  covered_.clear();
  held_ = false;
  steering_ = false;
}

void FocusNavigator::gather() {
  hits_.clear();
  buttons_.clear();
  targets_.clear();
  steering_ = false;
  world_.forEachObject([this](GameObject& o) {
    if (const Widget* w = widget_hits::hitTarget(o))
      hits_.push_back({&o, w->screenRect(), widget_hits::canvasOrder(o)});
    if (!o.activeInHierarchy()) return;
    if (Button* b = o.get<Button>(); b && o.get<Widget>() && b->isInteractable()) buttons_.push_back(b);
  });
  for (Button* b : buttons_) {
    if (!reachable(*b)) continue;
    if (b->holdsArrows) steering_ = true;
    if (b->focusable && !b->holdsArrows) targets_.push_back({b, b->focusRect()});
  }
}

GameObject* FocusNavigator::topAt(Vec2 p) const {
  const Hit* best = nullptr;
  for (const Hit& h : hits_) {
    if (!h.rect.contains(p) || !widget_hits::insideMasks(*h.object, p)) continue;
    if (!best || h.order >= best->order) best = &h;  // later in hierarchy order is drawn on top
  }
  return best ? best->object : nullptr;
}

bool FocusNavigator::reachable(const Button& b) const {
  const Vec2 c = b.gameObject().get<Widget>()->screenRect().center();
  const Vec2 screen = Canvas::screenSize();
  if (c.x < 0 || c.y < 0 || c.x > screen.x || c.y > screen.y) return false;
  for (const GameObject* o = topAt(c); o; o = o->parent())
    if (o == &b.gameObject()) return true;
  return false;
}

// ---- choosing a button ----------------------------------------------------------------------

const FocusNavigator::Target* FocusNavigator::targetOf(const GameObject* o) const {
  if (!o) return nullptr;
  for (const Target& t : targets_)
    if (&t.button->gameObject() == o) return &t;
  return nullptr;
}

const FocusNavigator::Target* FocusNavigator::defaultTarget() const {
  const Target* first = nullptr;
  const Target* marked = nullptr;
  for (const Target& t : targets_) {
    if (!first || readsBefore(t.rect, first->rect)) first = &t;
    if (t.button->focusDefault && (!marked || readsBefore(t.rect, marked->rect))) marked = &t;
  }
  return marked ? marked : first;
}

FocusNavigator::Place* FocusNavigator::placeOf(std::string_view scene) {
  for (Place& p : places_)
    if (p.scene.length > 0 && p.scene.view() == scene) return &p;
  return nullptr;
}

const FocusNavigator::Target* FocusNavigator::rememberedTarget() const {
  const Place* place = const_cast<FocusNavigator*>(this)->placeOf(world_.sceneName());
  if (!place) return nullptr;
  const Target* best = nullptr;
  float bestDistance = 0;
  for (const Target& t : targets_) {
    if (t.button->gameObject().name() != place->button.view()) continue;
    const Vec2 d = t.rect.center() - place->centre;
    const float distance = d.x * d.x + d.y * d.y;
    if (!best || distance < bestDistance) best = &t, bestDistance = distance;
  }
  return best;
}

const FocusNavigator::Target* FocusNavigator::nearest(Vec2 from, const GameObject* parent) const {
  const Target* best = nullptr;
  float bestDistance = 0;
  for (const Target& t : targets_) {
    if (t.button->gameObject().parent() != parent) continue;
    const Vec2 d = t.rect.center() - from;
    const float distance = d.x * d.x + d.y * d.y;
    if (!best || distance < bestDistance) best = &t, bestDistance = distance;
  }
  return best;
}

// The nearest button in direction d: a button in the same row (or column, up and down) before any
// other, then the distance that way, with a step sideways counting double outside the row.
const FocusNavigator::Target* FocusNavigator::toward(const Target& from, Dir d) const {
  const Rect& a = from.rect;
  const Vec2 c = a.center();
  const Target* best = nullptr;
  float bestScore = 0;
  bool bestInLine = false;
  for (const Target& t : targets_) {
    if (t.button == from.button) continue;
    const Rect& b = t.rect;
    const Vec2 tc = b.center();
    const bool horizontal = d == Dir::Left || d == Dir::Right;
    float along = horizontal ? tc.x - c.x : tc.y - c.y;
    if (d == Dir::Left || d == Dir::Down) along = -along;
    // Beyond this button's own edge that way: a button above and a little to the left is up, not
    // left.
    if (along < 1 || along <= (horizontal ? a.w : a.h) / 2) continue;
    const bool shareLine =
        horizontal ? overlap(a.y, a.y + a.h, b.y, b.y + b.h) : overlap(a.x, a.x + a.w, b.x, b.x + b.w);
    const float sideways = std::fabs(horizontal ? tc.y - c.y : tc.x - c.x);
    // Among buttons that share the line, the one most in line.
    const float score = along + kAcrossWeight * (shareLine ? 0 : sideways) + kInLineWeight * sideways;
    if (!best || (shareLine && !bestInLine) || (shareLine == bestInLine && score < bestScore)) {
      best = &t;
      bestScore = score;
      bestInLine = shareLine;
    }
  }
  return best;
}

// ---- following the screen -------------------------------------------------------------------

void FocusNavigator::set(const Target* t) {
  if (!t) {
    current_.reset();
    return;
  }
  current_ = Ref<GameObject>(&t->button->gameObject());
  currentRect_ = t->rect;
}

void FocusNavigator::follow() {
  GameObject* cur = current_.get();
  if (const Target* t = targetOf(cur)) {
    currentRect_ = t->rect;
    return;
  }
  // A panel in front closed: the button it covered has the focus again.
  for (std::size_t i = covered_.size(); i-- > 0;)
    if (const Target* t = targetOf(covered_[i].get())) {
      set(t);
      covered_.resize(i);
      return;
    }
  if (!cur) {
    if (shown_) {
      const Target* t = rememberedTarget();
      set(t ? t : defaultTarget());
    }
    return;
  }
  Button* b = cur->get<Button>();
  if (b && cur->activeInHierarchy() && b->isInteractable()) {
    // Shown and usable, but a panel in front covers it: the panel takes the focus and gives it
    // back when it closes.
    if (covered_.size() < kRoomCovered) covered_.push_back(current_);
    set(defaultTarget());
    return;
  }
  if (b && (b->leftStep || b->rightStep)) {
    // The carousel between two cars hides the centred car's button: the focus keeps its place,
    // or moves to the button that shows there instead (play, or the video).
    for (const Target& t : targets_)
      if (t.button->leftStep == b->leftStep && t.button->rightStep == b->rightStep) {
        set(&t);
        return;
      }
    return;
  }
  // Gone, or turned off (a difficulty once chosen): its nearest neighbour on the same panel.
  const Target* t = nearest(currentRect_.center(), cur->parent());
  set(t ? t : defaultTarget());
}

void FocusNavigator::remember() {
  const GameObject* o = covered_.empty() ? current_.get() : covered_.front().get();
  if (!o) return;
  const std::string& scene = world_.sceneName();
  Place* p = placeOf(scene);
  if (!p) {
    p = &places_[nextPlace_];
    nextPlace_ = (nextPlace_ + 1) % kScreens;
    p->scene.assign(scene);
  }
  p->button.assign(o->name());
  const Widget* w = o->get<Widget>();
  p->centre = w ? w->screenRect().center() : Vec2{};
}

void FocusNavigator::dropSteering() {
  shown_ = false;
  current_.reset();
  covered_.clear();
}

void FocusNavigator::forget() {
  dropSteering();
  if (Place* p = placeOf(world_.sceneName())) *p = Place{};
}

Button* FocusNavigator::shownOn() const {
  if (!shown_ || steering_) return nullptr;
  GameObject* o = current_.get();
  return o ? o->get<Button>() : nullptr;
}

void FocusNavigator::endFrame() {
  sceneCheck();
  if (held_ || (!shown_ && !current_ && covered_.empty())) return;
  gather();
  if (steering_) {
    dropSteering();
    return;
  }
  follow();
  remember();
}

// ---- keys -----------------------------------------------------------------------------------

GameObject* FocusNavigator::beginFrame(Input& input, bool pointerUsed) {
  sceneCheck();
  if (pointerUsed) shown_ = false;
  std::optional<Dir> dir;
  if (input.getKeyDown(Key::Up)) dir = Dir::Up;
  if (input.getKeyDown(Key::Down)) dir = Dir::Down;
  if (input.getKeyDown(Key::Left) || input.getKeyDown(Key::PadLeft)) dir = Dir::Left;
  if (input.getKeyDown(Key::Right) || input.getKeyDown(Key::PadRight)) dir = Dir::Right;
  const bool confirm = input.getKeyDown(Key::Enter) || input.getKeyDown(Key::Space);
  if (held_ || (!dir && !confirm)) return nullptr;
  // Enter while no focus shows is the screen's own: it presses the default button there.
  if (!dir && !shown_) return nullptr;
  gather();
  if (steering_) {
    dropSteering();
    return nullptr;
  }
  follow();
  if (dir) {
    if (!shown_ || !current_) {
      // The first press shows the focus, where it was or on the screen's default button.
      shown_ = true;
      if (!current_) {
        const Target* t = rememberedTarget();
        set(t ? t : defaultTarget());
      }
      remember();
      return nullptr;
    }
    Button* b = current_->get<Button>();
    if (b && (*dir == Dir::Left || *dir == Dir::Right) && (b->leftStep || b->rightStep)) {
      Button* step = *dir == Dir::Left ? b->leftStep : b->rightStep;
      return step && step->isInteractable() ? &step->gameObject() : nullptr;
    }
    const Target* from = targetOf(current_.get());
    const Target parked{b, currentRect_};
    if (const Target* t = toward(from ? *from : parked, *dir)) {
      set(t);
      // Buttons the player moved among are not under a panel any more.
      std::erase_if(covered_, [this](const Ref<GameObject>& r) { return targetOf(r.get()) != nullptr; });
      remember();
    }
    return nullptr;
  }
  if (!current_) return nullptr;
  input.takeKeyDown(Key::Enter);
  input.takeKeyDown(Key::Space);
  return targetOf(current_.get()) ? current_.get() : nullptr;
}

}  // namespace brak
