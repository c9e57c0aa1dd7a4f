// Singletons. Screen controllers claim a static `instance` when it is empty; persistent
// services also survive scene loads and destroy any later copy of themselves at once, so the
// first one stays. An `instance` reads as empty again once its object is gone.
#pragma once

#include "platform/object.h"
#include "platform/world.h"

namespace brak {

// For a screen controller's OnCreate: claims `instance` when it is empty.
template <class T>
void claimInstance(Ref<T>& instance, T* self) {
  if (!instance) instance = Ref<T>(self);
}

// For a persistent service's OnCreate. Returns false when another copy already holds
// `instance`: this copy's object is then destroyed at once and the caller should stop.
template <class T>
bool claimPersistentInstance(Ref<T>& instance, T* self) {
  if (instance && instance.get() != self) {
    self->gameObject().destroy();
    return false;
  }
  instance = Ref<T>(self);
  self->world().keepAcrossLoads(self->gameObject());
  return true;
}

}  // namespace brak
