// WatchedStore: every write reaches the inner store and is reported as one trace event, in order.
// The store contract shared by all back ends is checked in tests/backends/sqlite_store_test.cpp.

#include "engine/watched_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/memory_store.h"

namespace brak {
namespace {

struct Watched {
  MemoryStore inner;
  std::vector<std::string> events;
  WatchedStore store{inner, [this](std::string_view e) { events.emplace_back(e); }};
};

TEST(WatchedStoreTest, ReportsEachWriteInOrderWithExactText) {
  Watched w;
  w.store.setInt("coins", 42);
  w.store.setInt("low", std::numeric_limits<std::int32_t>::min());
  w.store.setString("name", "Ana Lu ");
  w.store.setString("empty", "");
  w.store.setInt("coins", 42);          // the same value again is still a write
  w.store.setString("coins", "a=b;c");  // the other type, with separators in the text
  w.store.deleteKey("low");
  w.store.deleteKey("never-written");  // absent: nothing changes, nothing is reported
  w.store.deleteKey("low");            // already gone
  // Reads and save() are not writes.
  (void)w.store.getInt("coins");
  (void)w.store.getString("name");
  (void)w.store.hasKey("name");
  w.store.save();

  const std::vector<std::string> want = {
      "save:coins=42", "save:low=-2147483648", "save:name=Ana Lu ", "save:empty=",
      "save:coins=42", "save:coins=a=b;c",     "delete:low",
  };
  EXPECT_EQ(w.events, want);
}

TEST(WatchedStoreTest, WritesReachTheInnerStoreAndReadsPassThrough) {
  MemoryStore inner;
  inner.setInt("best", 900);
  inner.setString("car", "Vega");
  WatchedStore store(inner, {});  // no listener: still a working store

  EXPECT_EQ(store.getInt("best"), 900);
  EXPECT_EQ(store.getString("car"), "Vega");
  EXPECT_TRUE(store.hasKey("car"));
  EXPECT_FALSE(store.hasKey("absent"));

  store.setInt("best", 1000);
  store.setString("name", "Mo");
  store.deleteKey("car");
  EXPECT_EQ(inner.getInt("best"), 1000);
  EXPECT_EQ(inner.getString("name"), "Mo");
  EXPECT_FALSE(inner.hasKey("car"));
}

TEST(WatchedStoreTest, ListenerSeesTheWriteAlreadyTaken) {
  MemoryStore inner;
  std::vector<std::string> seen;
  WatchedStore* self = nullptr;
  WatchedStore store(inner, [&](std::string_view e) {
    seen.push_back(std::string(e) + " -> " + std::to_string(self->getInt("coins")) + "," +
                   (self->hasKey("coins") ? "present" : "absent"));
  });
  self = &store;
  store.setInt("coins", 7);
  store.deleteKey("coins");
  EXPECT_EQ(seen, (std::vector<std::string>{"save:coins=7 -> 7,present", "delete:coins -> 0,absent"}));
}

// Counts save() calls, so that the pass-through can be seen.
class SaveCounter final : public Store {
 public:
  int saves = 0;
  std::int32_t getInt(std::string_view) override { return 0; }
  void setInt(std::string_view, std::int32_t) override {}
  std::string getString(std::string_view) override { return {}; }
  void setString(std::string_view, std::string_view) override {}
  bool hasKey(std::string_view) override { return false; }
  void deleteKey(std::string_view) override {}
  void save() override { ++saves; }
};

TEST(WatchedStoreTest, SaveReachesTheInnerStore) {
  SaveCounter inner;
  WatchedStore store(inner, {});
  store.save();
  store.save();
  EXPECT_EQ(inner.saves, 2);
}

}  // namespace
}  // namespace brak
