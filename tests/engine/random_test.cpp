/*
 * Checks the bounds of whole and real draws over many samples, and that a seed fixes the sequence.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/random.h"

namespace brak {
namespace {

TEST(Random, IntegerDrawsGiveAToBMinusOneAndRealDrawsIncludeBothEnds) {
  Random r(42);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
  // An empty or reversed range gives its lower bound.
  EXPECT_EQ(r.range(5, 5), 5);
  EXPECT_EQ(r.range(5, 2), 5);
  // The span here is 4294967295, more than an int holds.
  EXPECT_GE(r.range(-2147483647 - 1, 2147483647), -2147483647 - 1);

  float lo = 1, hi = 0;
  for (int i = 0; i < 200000; ++i) {
    const float v = r.range(0.0f, 1.0f);
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // Of 200000 even draws about 20 fall below 0.0001, so a miss is very unlikely.
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1 - 1e-4f);
}

TEST(Random, TheSameSeedGivesTheSameDraws) {
  Random a(9), b(9), c(10);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const int x = a.range(0, 1000);
    EXPECT_EQ(x, b.range(0, 1000));
    differs |= x != c.range(0, 1000);
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace brak
