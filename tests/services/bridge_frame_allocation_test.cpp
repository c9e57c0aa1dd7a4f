// The bridge's back ends at an idle frame start: they allocate nothing, so a running level's
// frame loop stays allocation-free with them in place.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "backends/desktop/curl_web.h"
#include "backends/desktop/external_native.h"
#include "backends/desktop/native_standin.h"
#include "engine/world_fixture.h"
#include "support/allocation_counter.h"

namespace brak {
namespace {

class IdleFrameTest : public test::WorldTest {};

TEST_F(IdleFrameTest, IdleBackEndsAllocateNothingAtFrameStart) {
  NativeStandin standin(world());
  standin.receiveOmbrelMessage(R"({"cmd":"7","name":"1"})");  // builds the overlay once...
  frames(70);                                                 // ...and lets the ad close
  ASSERT_EQ(standin.showing(), NativeStandin::Showing::Nothing);
  ExternalNative external(world().frameStarted(), "cat");
  ASSERT_TRUE(external.started());
  CurlWeb web(world().frameStarted(), CurlWeb::Config{});
  world().frameStarted().raise();

  const long before = test::threadAllocations();
  for (int i = 0; i < 100; ++i) world().frameStarted().raise();
  EXPECT_EQ(test::threadAllocations() - before, 0);
}

}  // namespace
}  // namespace brak
