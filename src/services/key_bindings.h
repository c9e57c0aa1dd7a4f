// The player's key bindings in the saved state: one text key per action holding the name of the
// keyboard key bound to it ("J", "F5"); an action with no key stored has its default. Loading
// checks the stored set, so that a save edited by hand or from another build cannot leave an
// action without a key or two actions on one.
#pragma once

#include <string_view>

#include "platform/input.h"

namespace brak {

class Store;

// The saved-state key of an action's binding.
std::string_view bindingKey(Action a);
// The localisation key of an action's name ("steer left").
std::string_view actionNameKey(Action a);

// Reads the bindings from `store` into `bindings`, the stored keys taken as one set (a swap of
// two actions' keys stands). A stored value that is not a key's name, is a reserved key, or is
// held by another action of the resulting set logs one line and leaves that action at its
// default: an action at its default keeps its key against a stored one, and of two stored keys
// alike the earlier action's stands. The result never puts two actions on one key. Nothing is
// written.
void loadKeyBindings(Store& store, KeyBindings& bindings);
// Writes one action's binding; an action at its default has its key deleted instead.
void saveKeyBinding(Store& store, const KeyBindings& bindings, Action a);
// Deletes every stored binding (the defaults then stand).
void clearKeyBindings(Store& store);

// A key's name as the interface shows it: "Num1" is "1", every other name as it is.
std::string_view keyCaption(KeyCode code);

}  // namespace brak
