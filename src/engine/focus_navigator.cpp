// Sections: gathering, choosing a widget, following the screen, keys.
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
constexpr std::size_t kRoomHits = 1024, kRoomWidgets = 256, kRoomCovered = 16;

bool readsBefore(const Rect& a, const Rect& b) {
  const Vec2 ca = a.center(), cb = b.center();
  if (std::fabs(ca.y - cb.y) > kRowSlack) return ca.y > cb.y;  // the origin is at the bottom
  return ca.x < cb.x;
}

bool overlap(float a0, float a1, float b0, float b1) { return a0 < b1 && b0 < a1; }
}  // namespace

FocusNavigator::FocusNavigator(World& world) : world_(world) {
  hits_.reserve(kRoomHits);
  candidates_.reserve(kRoomWidgets);
  targets_.reserve(kRoomWidgets);
  covered_.reserve(kRoomCovered);
}

void FocusNavigator::Name::assign(std::string_view s) {
  length = static_cast<std::uint8_t>(std::min(s.size(), kNameRoom));
  std::copy_n(s.data(), length, text.data());
}

// ---- gathering ------------------------------------------------------------------------------

void FocusNavigator::sceneCheck() {
  if (world_.sceneLoads() == sceneLoads_) return;
  // A new screen: its widgets are new, and a key wait of the old one is over. Whether the focus
  // shows goes on, so that a player on the keys finds it on the next screen too.
  sceneLoads_ = world_.sceneLoads();
  current_.reset();
  covered_.clear();
  held_ = false;
  steering_ = false;
}

void FocusNavigator::gather() {
  hits_.clear();
  candidates_.clear();
  targets_.clear();
  steering_ = false;
  world_.forEachObject([this](GameObject& o) {
    if (const Widget* w = widget_hits::hitTarget(o))
      hits_.push_back({&o, w->screenRect(), widget_hits::canvasOrder(o)});
    if (!o.activeInHierarchy() || !o.get<Widget>()) return;
    if (const Focusable f = Focusable::of(o); f && f.isInteractable()) candidates_.push_back(f);
  });
  for (const Focusable& f : candidates_) {
    if (!reachable(*f.object())) continue;
    if (const Button* b = f.button) {
      if (b->holdsArrows) steering_ = true;
      if (!b->focusable || b->holdsArrows) continue;
    }
    targets_.push_back({f, f.rect()});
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

bool FocusNavigator::reachable(const GameObject& widget) const {
  const Vec2 c = widget.get<Widget>()->screenRect().center();
  const Vec2 screen = Canvas::screenSize();
  if (c.x < 0 || c.y < 0 || c.x > screen.x || c.y > screen.y) return false;
  for (const GameObject* o = topAt(c); o; o = o->parent())
    if (o == &widget) return true;
  return false;
}

// ---- choosing a widget ----------------------------------------------------------------------

const FocusNavigator::Target* FocusNavigator::targetOf(const GameObject* o) const {
  if (!o) return nullptr;
  for (const Target& t : targets_)
    if (t.widget.object() == o) return &t;
  return nullptr;
}

const FocusNavigator::Target* FocusNavigator::defaultTarget() const {
  const Target* first = nullptr;
  const Target* marked = nullptr;
  for (const Target& t : targets_) {
    if (!first || readsBefore(t.rect, first->rect)) first = &t;
    if (t.widget.button && t.widget.button->focusDefault && (!marked || readsBefore(t.rect, marked->rect)))
      marked = &t;
  }
  return marked ? marked : first;
}

const FocusNavigator::Target* FocusNavigator::backTarget() const {
  for (const Target& t : targets_)
    if (t.widget.button && t.widget.button->backKey) return &t;
  return nullptr;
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
    if (t.widget.object()->name() != place->widget.view()) continue;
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
    if (t.widget.object()->parent() != parent) continue;
    const Vec2 d = t.rect.center() - from;
    const float distance = d.x * d.x + d.y * d.y;
    if (!best || distance < bestDistance) best = &t, bestDistance = distance;
  }
  return best;
}

// The nearest widget in direction d: one in the same row (or column, up and down) before any
// other, then the distance that way, with a step sideways counting double outside the row.
const FocusNavigator::Target* FocusNavigator::toward(const Target& from, Dir d) const {
  const Rect& a = from.rect;
  const Vec2 c = a.center();
  const Target* best = nullptr;
  float bestScore = 0;
  bool bestInLine = false;
  for (const Target& t : targets_) {
    if (t.widget.object() == from.widget.object()) continue;
    const Rect& b = t.rect;
    const Vec2 tc = b.center();
    const bool horizontal = d == Dir::Left || d == Dir::Right;
    float along = horizontal ? tc.x - c.x : tc.y - c.y;
    if (d == Dir::Left || d == Dir::Down) along = -along;
    // Beyond this widget's own edge that way: a widget above and a little to the left is up, not
    // left.
    if (along < 1 || along <= (horizontal ? a.w : a.h) / 2) continue;
    const bool shareLine =
        horizontal ? overlap(a.y, a.y + a.h, b.y, b.y + b.h) : overlap(a.x, a.x + a.w, b.x, b.x + b.w);
    const float sideways = std::fabs(horizontal ? tc.y - c.y : tc.x - c.x);
    // Among widgets that share the line, the one most in line.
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
  current_ = Ref<GameObject>(t->widget.object());
  currentRect_ = t->rect;
}

void FocusNavigator::follow() {
  GameObject* cur = current_.get();
  if (const Target* t = targetOf(cur)) {
    currentRect_ = t->rect;
    return;
  }
  // A panel in front closed: the widget it covered has the focus again.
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
  const Focusable f = Focusable::of(*cur);
  if (f && cur->activeInHierarchy() && f.isInteractable()) {
    // Shown and usable, but a panel in front covers it: the panel takes the focus and gives it
    // back when it closes.
    if (covered_.size() < kRoomCovered) covered_.push_back(current_);
    set(defaultTarget());
    return;
  }
  if (const Button* b = f.button; b && (b->leftStep || b->rightStep)) {
    // The carousel between two cars hides the centred car's button: the focus keeps its place,
    // or moves to the button that shows there instead (play, or the video).
    for (const Target& t : targets_)
      if (t.widget.button && t.widget.button->leftStep == b->leftStep &&
          t.widget.button->rightStep == b->rightStep) {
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
  p->widget.assign(o->name());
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

Focusable FocusNavigator::shownOn() const {
  if (!shown_ || steering_) return {};
  GameObject* o = current_.get();
  return o ? Focusable::of(*o) : Focusable{};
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
  const bool back = input.getKeyDown(Key::Escape);
  if (held_ || (!dir && !confirm && !back)) return nullptr;
  gather();
  // An overlay that the screen under it knows nothing of answers the back key itself, and a
  // confirming key meant for that screen does not reach it through the overlay.
  if (const Target* way = backTarget()) {
    if (back) {
      input.takeKeyDown(Key::Escape);
      input.takeKeyDown(Key::Enter);
      input.takeKeyDown(Key::Space);
      return way->widget.object();
    }
    if (confirm && !shown_) {
      input.takeKeyDown(Key::Enter);
      input.takeKeyDown(Key::Space);
      return nullptr;
    }
  }
  // Escape is the screen's, and so is Enter while no focus shows: it presses the default button
  // there.
  if (!dir && (!confirm || !shown_)) return nullptr;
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
    const bool sideways = *dir == Dir::Left || *dir == Dir::Right;
    const Target* from = targetOf(current_.get());
    if (from && from->widget.slider && sideways) {
      // A slider keeps the focus on Left and Right: they move its value a step (which its
      // listeners keep), and Up and Down leave it.
      from->widget.slider->step(*dir == Dir::Left ? -1 : 1);
      return nullptr;
    }
    const Focusable f = Focusable::of(*current_);
    if (const Button* b = f.button; b && sideways && (b->leftStep || b->rightStep)) {
      Button* step = *dir == Dir::Left ? b->leftStep : b->rightStep;
      return step && step->isInteractable() ? &step->gameObject() : nullptr;
    }
    const Target parked{f, currentRect_};
    if (const Target* t = toward(from ? *from : parked, *dir)) {
      set(t);
      // Widgets the player moved among are not under a panel any more.
      std::erase_if(covered_, [this](const Ref<GameObject>& r) { return targetOf(r.get()) != nullptr; });
      remember();
    }
    return nullptr;
  }
  if (!current_) return nullptr;
  input.takeKeyDown(Key::Enter);
  input.takeKeyDown(Key::Space);
  // Enter on a slider does nothing: its value moves by Left and Right alone.
  const Target* t = targetOf(current_.get());
  return t && t->widget.button ? current_.get() : nullptr;
}

}  // namespace brak
