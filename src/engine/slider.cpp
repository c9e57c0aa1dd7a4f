// The slider widget: a whole-number value set by a press or a drag along the widget, or by steps.
#include <algorithm>
#include <cmath>

#include "engine/widget_hits.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace brak {

void Slider::setValue(int v) {
  value_ = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  show();
}

void Slider::step(int steps) {
  if (!isInteractable() || steps == 0) return;
  const int before = value_;
  // In 64 bits, so that a large count of steps cannot overflow before the clamp.
  const long long to = static_cast<long long>(value_) + static_cast<long long>(steps) * stepSize;
  const long long lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  setValue(static_cast<int>(std::clamp(to, lo, hi)));
  if (value_ == before) return;
  onValueChanged.raise(value_);
  onValueCommitted.raise(value_);
}

bool Slider::isInteractable() const {
  return interactable && isActiveAndEnabled() && widget_hits::groupsAllowInput(gameObject());
}

void Slider::moveTo(float screenX) {
  const Widget* track = gameObject().get<Widget>();
  if (!track || maxValue <= minValue) return;
  const Rect r = track->screenRect();
  const float share = r.w > 0 ? std::clamp((screenX - r.x) / r.w, 0.0f, 1.0f) : 0.0f;
  const int before = value_;
  setValue(minValue + static_cast<int>(std::lround(share * static_cast<float>(maxValue - minValue))));
  if (value_ == before) return;
  moved_ = true;
  onValueChanged.raise(value_);
}

bool Slider::OnPointerDown(const PointerEvent& e) {
  // A slider that cannot be used still takes the press, so nothing under it gets it.
  pressed_ = isInteractable();
  moved_ = false;
  if (pressed_) moveTo(e.position.x);
  return true;
}

bool Slider::OnDrag(const PointerEvent& e) {
  if (pressed_ && isInteractable()) moveTo(e.position.x);
  return true;
}

bool Slider::OnPointerUp(const PointerEvent&) {
  const bool commit = pressed_ && moved_;
  pressed_ = moved_ = false;
  if (commit) onValueCommitted.raise(value_);
  return true;
}

void Slider::OnRemap(const RefMap& m) {
  m(fillRect);
  m(handleRect);
}

void Slider::show() {
  const float span = static_cast<float>(maxValue - minValue);
  const float share = span > 0 ? static_cast<float>(value_ - minValue) / span : 0.0f;
  if (fillRect) {
    fillRect->anchorMin = {0, 0};
    fillRect->anchorMax = {share, 1};
    fillRect->sizeDelta = {0, 0};
    fillRect->anchoredPosition = {0, 0};
  }
  if (handleRect) {
    handleRect->anchorMin = handleRect->anchorMax = {share, 0.5f};
    handleRect->anchoredPosition = {0, 0};
  }
}

}  // namespace brak
