// The game's own data files, loaded once per test program.
#pragma once

#include <gtest/gtest.h>

#include "core/catalogue.h"

namespace brak::test {

inline const GameData& gameData() {
  static const auto loaded = loadGameData(BRAKKALOR_DATA);
  EXPECT_TRUE(loaded) << loaded.error;
  return *loaded.value;
}

}  // namespace brak::test
