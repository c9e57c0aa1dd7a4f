// The bridge's back ends at an idle frame start: they allocate nothing, so a running level's
// frame loop stays allocation-free with them in place.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "backends/desktop/curl_web.h"
#include "backends/desktop/external_native.h"
#include "backends/desktop/native_standin.h"
#include "engine/world_fixture.h"

// Counts heap allocations made on the thread that turned counting on.
static thread_local bool t_counting = false;
static thread_local long t_allocations = 0;
void* operator new(std::size_t n) {
  if (t_counting) ++t_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (t_counting) ++t_allocations;
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace brak {
namespace {

class IdleFrameTest : public test::WorldTest {};

TEST_F(IdleFrameTest, IdleBackEndsAllocateNothingAtFrameStart) {
  NativeStandin standin(world());
  standin.receiveOmbrelMessage(R"({"cmd":"7","name":"1"})");  // builds the overlay once...
  frames(70);                                                    // ...and lets the ad close
  ASSERT_EQ(standin.showing(), NativeStandin::Showing::Nothing);
  ExternalNative external(world().frameStarted(), "cat");
  ASSERT_TRUE(external.started());
  CurlWeb web(world().frameStarted(), CurlWeb::Config{});
  world().frameStarted().raise();

  t_allocations = 0;
  t_counting = true;
  for (int i = 0; i < 100; ++i) world().frameStarted().raise();
  t_counting = false;
  EXPECT_EQ(t_allocations, 0);
}

}  // namespace
}  // namespace brak
