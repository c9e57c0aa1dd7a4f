/*
 * Checks that raising an event calls its handlers in subscription order, and that a handler may
 * unsubscribe itself or another, or add a new one, in the middle of a raise.
 */
#include <gtest/gtest.h>

#include "platform/event.h"

namespace brak {
namespace {

TEST(Event, HandlersRunInSubscriptionOrderAndMayLeaveDuringARaise) {
  Event<int> e;
  std::vector<std::string> calls;
  EXPECT_FALSE(e.hasSubscribers());
  e.raise(1);  // nobody listens: nothing happens

  Subscription a, b, c, late;
  a = e.subscribe([&](int v) {
    calls.push_back("a" + std::to_string(v));
    e.unsubscribe(a);  // itself
    e.unsubscribe(b);  // and the next one, before it runs
  });
  b = e.subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
  c = e.subscribe([&](int v) {
    calls.push_back("c" + std::to_string(v));
    // The guard adds one extra handler at most. It joins during the first raise but first runs in
    // the second, as the expected lists show.
    if (!late) late = e.subscribe([&](int w) { calls.push_back("late" + std::to_string(w)); });
  });
  EXPECT_EQ(e.subscriberCount(), 3u);
  e.raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c1"}));
  EXPECT_EQ(e.subscriberCount(), 2u);
  e.raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c1", "c2", "late2"}));
  e.unsubscribe(c);
  e.unsubscribe(c);  // twice is harmless
  e.unsubscribe(late);
  EXPECT_FALSE(e.hasSubscribers());
}

}  // namespace
}  // namespace brak
