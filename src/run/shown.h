// Shows or hides a scene object or the object of a widget, doing nothing for a field the scene
// left empty: the run controller's panels are scene-editor values that a scene may lack.
#pragma once

#include "platform/object.h"

namespace brak::runui {

inline void show(GameObject* o, bool on) {
  if (o) o->setActive(on);
}
template <class B>
void show(B* b, bool on) {
  if (b) b->gameObject().setActive(on);
}

}  // namespace brak::runui
