#include "platform/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/widget_hits.h"
#include "platform/localisation.h"
#include "platform/object.h"
#include "platform/world.h"

namespace brak {

Vec2& Canvas::screenSize() {
  static Vec2 size{1280, 720};
  return size;
}

Rect Widget::screenRect() const {
  Rect parent{0, 0, Canvas::screenSize().x, Canvas::screenSize().y};
  for (GameObject* p = gameObject().parent(); p; p = p->parent()) {
    if (p->get<Canvas>()) break;
    if (auto* w = p->get<Widget>()) {
      parent = w->screenRect();
      break;
    }
  }
  const float x0 = parent.x + parent.w * anchorMin.x;
  const float y0 = parent.y + parent.h * anchorMin.y;
  const float x1 = parent.x + parent.w * anchorMax.x;
  const float y1 = parent.y + parent.h * anchorMax.y;
  // Scales shrink or grow a widget and everything under it (a pressed button's tween, a panel
  // fitted to a small screen): the parents' scales apply to this widget's own pixel sizes and
  // offsets, and its own scale to its rectangle about its pivot.
  float sx = 1, sy = 1;
  for (GameObject* p = gameObject().parent(); p && !p->get<Canvas>(); p = p->parent()) {
    sx *= p->transform().localScale().x;
    sy *= p->transform().localScale().y;
  }
  const Vec3 scale = transform().localScale();
  const float w = ((x1 - x0) + sizeDelta.x * sx) * scale.x;
  const float h = ((y1 - y0) + sizeDelta.y * sy) * scale.y;
  // The anchored position places the pivot relative to the anchors' own pivot point.
  const float px = x0 + (x1 - x0) * pivot.x + anchoredPosition.x * sx;
  const float py = y0 + (y1 - y0) * pivot.y + anchoredPosition.y * sy;
  return {px - w * pivot.x, py - h * pivot.y, w, h};
}

void Label::refresh() {
  if (localizeKey.empty()) return;
  Localisation* loc = world().service<Localisation>();
  if (!loc) return;
  if (const std::string* t = loc->find(localizeKey)) text = *t;
}

void Label::setKey(std::string_view key) {
  localizeKey.assign(key);
  refresh();
}

int Label::fontFloor() const {
  if (minFontSize > 0) return std::min(minFontSize, fontSize);
  return std::min(fontSize, std::max(12, fontSize / 2));
}

int Label::shownFontSize() const {
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * textScale())));
}

float& Label::textScale() {
  static float scale = 1;
  return scale;
}

Rect Button::focusRect() const {
  if (focusFrame) return focusFrame->screenRect();
  const Widget* w = gameObject().get<Widget>();
  return w ? w->screenRect() : Rect{};
}

Focusable Focusable::of(GameObject& o) {
  if (Button* b = o.get<Button>()) return {b, nullptr};
  if (Slider* s = o.get<Slider>()) return {nullptr, s};
  return {};
}

GameObject* Focusable::object() const {
  if (button) return &button->gameObject();
  return slider ? &slider->gameObject() : nullptr;
}

Rect Focusable::rect() const {
  if (button) return button->focusRect();
  const Widget* w = slider ? slider->gameObject().get<Widget>() : nullptr;
  return w ? w->screenRect() : Rect{};
}

bool Focusable::isInteractable() const {
  if (button) return button->isInteractable();
  return slider && slider->isInteractable();
}

bool Button::isInteractable() const {
  return interactable && isActiveAndEnabled() && widget_hits::groupsAllowInput(gameObject());
}

void Button::click() {
  if (isInteractable()) onClick.raise();
}

bool Button::OnPointerDown(const PointerEvent&) {
  pressed_ = isInteractable();
  return true;
}

bool Button::OnPointerUp(const PointerEvent&) {
  pressed_ = false;
  return true;
}

bool Button::OnPointerClick(const PointerEvent&) {
  // A button that cannot be used still takes the click, so nothing under it gets it.
  click();
  return true;
}

}  // namespace brak
