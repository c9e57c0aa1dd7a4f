// Recycled memory for scene parts: a Ref never mistakes a new object in a dead one's memory for
// it, and a template reserved once is copied and destroyed over and over without allocating.
#include <gtest/gtest.h>

#include "engine/world_fixture.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "support/allocation_counter.h"

#if defined(__SANITIZE_ADDRESS__)
#define BRAK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRAK_TEST_ASAN 1
#endif
#endif
#ifdef BRAK_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include "platform/recycled.h"

namespace brak::test {
namespace {

using Recycled = WorldTest;

// A pillar-like template: a root with a long name, a child with a volume and a body, a
// behaviour that points at its child.
class BallHolder : public BehaviourOf<BallHolder> {
 public:
  GameObject* ball = nullptr;
  void OnRemap(const RefMap& map) override { map(ball); }
};

Template& pillarLike(TemplateLibrary& templates) {
  Template& t = templates.add("pillar/a-rather-long-template-name");
  GameObject& ball = t.root().createChild("Ball with a long name too");
  ball.add<BoxVolume>().size = {1, 1, 1};
  ball.add<RigidBody>();
  t.root().add<BallHolder>().ball = &ball;
  return t;
}

TEST_F(Recycled, ARefToARemovedObjectStaysEmptyWhenItsMemoryIsReused) {
  for (int round = 0; round < 50; ++round) {
    GameObject& old = world().create("old");
    const Ref<GameObject> toOld(&old);
    const GameObject* oldAddress = &old;
    old.destroy();
    EXPECT_TRUE(toOld) << "destroyed objects are removed at the end of the frame";
    frames(1);
    EXPECT_FALSE(toOld);
    GameObject& fresh = world().create("fresh");
    const Ref<GameObject> toFresh(&fresh);
    EXPECT_FALSE(toOld) << "round " << round << (oldAddress == &fresh ? ", the same address" : "");
    EXPECT_EQ(toFresh.get(), &fresh);
    fresh.destroy();
    frames(1);
  }
}

TEST_F(Recycled, AReservedTemplateIsCopiedAndDestroyedWithoutAllocating) {
  const Template& t = pillarLike(templates);
  world().reserve(t, 2);
  frames(2);
  // The first copy and frame make the world's own lists; from then on nothing is asked for.
  world().instantiate(t, {}, Quat::identity()).destroy();
  frames(1);
  const long before = threadAllocations();
  armAllocationTrap();  // names the first allocation, should there be one
  for (int i = 0; i < 200; ++i) {
    GameObject& a = world().instantiate(t, {1, 0, 0}, Quat::identity());
    GameObject& b = world().instantiate(t, {-1, 0, 0}, Quat::identity());
    ASSERT_EQ(a.get<BallHolder>()->ball, a.child("Ball with a long name too"));
    ASSERT_EQ(a.name(), "pillar/a-rather-long-template-name");
    frames(1);
    a.destroy();
    b.destroy();
    frames(1);
  }
  disarmAllocationTrap();
  EXPECT_EQ(threadAllocations() - before, 0) << takeAllocationTrap();
  EXPECT_EQ(world().reservedTemplates().size(), 1u);
}

// A block back in its list is poisoned under AddressSanitizer (past the list's link), so a
// destroyed part used again is reported although its memory never went back to the system.
TEST(RecycledMemory, AnIdleBlockIsPoisonedUnderTheSanitizer) {
#ifdef BRAK_TEST_ASAN
  for (const std::size_t bytes : {std::size_t{24}, std::size_t{100}, std::size_t{4096}}) {
    void* block = recycled::take(bytes);
    EXPECT_FALSE(__asan_address_is_poisoned(block)) << bytes;
    recycled::give(block, bytes);
    // All but the list's link, which the leak checker follows.
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(block) + sizeof(void*))) << bytes;
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(block) + bytes - 1)) << bytes;
    void* again = recycled::take(bytes);
    EXPECT_EQ(again, block) << "the last block given back is the next taken";
    EXPECT_FALSE(__asan_address_is_poisoned(static_cast<char*>(again) + bytes - 1)) << bytes;
    recycled::give(again, bytes);
  }
#else
  GTEST_SKIP() << "only a sanitizer build poisons idle blocks";
#endif
}

}  // namespace
}  // namespace brak::test
