// A scenario fixture for runs from a prepared save: a first launch writes the starting state,
// then a test edits the file as an earlier session would have left it, and reads it back after.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "backends/desktop/sqlite_store.h"
#include "game_process.h"
#include "platform/clock.h"

namespace brak::test {

class PreparedSaveTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string save() const { return dir / "save.db"; }

  // A first visit to the main menu, as a new player's first launch makes it.
  void firstLaunch() {
    const GameRun r = runGame(dir, {"--headless", "--save", save(), "--frames", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  template <class F>
  void edit(F f) {
    ManualClock clock(0);
    auto store = SqliteStore::open(save(), clock);
    f(*store);
  }
  int readInt(std::string_view key) {
    ManualClock clock(0);
    return SqliteStore::open(save(), clock)->getInt(key);
  }
};

}  // namespace brak::test
