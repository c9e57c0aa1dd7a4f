// The accessibility options in the saved state: their keys, off until turned on, and a damaged
// value read as off.
#include "core/accessibility.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/memory_store.h"

namespace brak {
namespace {

TEST(Accessibility, EachOptionHasItsOwnKeyAndIsOffUntilTurnedOn) {
  MemoryStore store;
  const std::set<std::string> expected = {"ColourBlindPalette", "ReducedMotion", "LargeText", "SlowGameSpeed",
                                          "SteeringAssist"};
  std::set<std::string> seen;
  for (AccessOption o : kAccessOptions) {
    seen.emplace(accessKey(o));
    EXPECT_FALSE(accessOn(store, o)) << accessKey(o);
    EXPECT_FALSE(store.hasKey(accessKey(o)));  // reading stores nothing
  }
  EXPECT_EQ(seen, expected);
}

TEST(Accessibility, ToggleTurnsOneOptionOverAndStoresIt) {
  MemoryStore store;
  EXPECT_TRUE(toggleAccess(store, AccessOption::LargeText));
  EXPECT_EQ(store.getInt("LargeText"), 1);
  for (AccessOption o : kAccessOptions) EXPECT_EQ(accessOn(store, o), o == AccessOption::LargeText);
  EXPECT_FALSE(toggleAccess(store, AccessOption::LargeText));
  EXPECT_EQ(store.getInt("LargeText"), 0);
}

TEST(Accessibility, OnlyOneTurnsAnOptionOn) {
  struct Case {
    int stored;
    bool on;
  };
  for (const Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
    MemoryStore store;
    store.setInt("SlowGameSpeed", c.stored);
    EXPECT_EQ(accessOn(store, AccessOption::SlowGameSpeed), c.on) << c.stored;
    // A damaged value turns over to on, as the screen's switch shows it off.
    EXPECT_EQ(toggleAccess(store, AccessOption::SlowGameSpeed), !c.on);
  }
  MemoryStore text;
  text.setString("ReducedMotion", "1");
  EXPECT_FALSE(accessOn(text, AccessOption::ReducedMotion));
}

}  // namespace
}  // namespace brak
