// The game's clips with their samples, made once per test program: the test programs' own
// content::sounds() has names and lengths only (support/test_main.cpp).
#pragma once

#include "content/sounds.h"

namespace brak::test {

inline const content::SoundBank& synthesisedSounds() {
  static const content::SoundBank bank = content::makeSounds(true);
  return bank;
}

}  // namespace brak::test
