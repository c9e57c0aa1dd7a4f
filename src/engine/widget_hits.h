// What a pointer at a point of the virtual screen reaches: the topmost shown widget that takes
// pointer hits there, through groups that let hits pass and inside every mask over it. Pointer
// routing and the keyboard focus ask the same questions, so that the focus only goes where a
// finger could press.
#pragma once

#include "platform/object.h"
#include "platform/widgets.h"

namespace brak::widget_hits {

// A group above `o` (or on it) lets pointer hits through to what lies under it.
inline bool blockedAbove(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (auto* g = p->get<WidgetGroup>(); g && g->isActiveAndEnabled() && !g->blocksRaycasts) return true;
  return false;
}

// No group above `o` (or on it) turns input off: its buttons and sliders may be used.
inline bool groupsAllowInput(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (auto* g = p->get<WidgetGroup>(); g && g->isActiveAndEnabled() && !g->interactable) return false;
  return true;
}

// Whether p lies inside the rectangle of every mask over `o` (its own included).
inline bool insideMasks(const GameObject& o, Vec2 p) {
  for (const GameObject* m = &o; m; m = m->parent())
    if (auto* r = m->get<RectMask>(); r && r->isActiveAndEnabled())
      if (auto* w = m->get<Widget>(); w && !w->screenRect().contains(p)) return false;
  return true;
}

// The sorting order of the canvas `o` lies on: higher is drawn, and hit, first.
inline int canvasOrder(const GameObject& o) {
  int order = 0;
  for (const GameObject* p = &o; p; p = p->parent())
    if (auto* c = p->get<Canvas>()) order = c->sortingOrder;
  return order;
}

// A shown widget that takes pointer hits, on `o`; null for any other object.
inline const Widget* hitTarget(const GameObject& o) {
  if (!o.activeInHierarchy()) return nullptr;
  auto* w = o.get<Widget>();
  if (!w || !w->raycastTarget || !w->isActiveAndEnabled() || blockedAbove(o)) return nullptr;
  return w;
}

}  // namespace brak::widget_hits
