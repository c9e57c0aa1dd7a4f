// Full screen that the window system refuses: the offscreen surface is never full screen, as a
// window manager may refuse a window. The switch shows what the window took, and the save keeps
// the old state, so the next start does not open full screen against the refusal.
#include <gtest/gtest.h>

#include "backends/offscreen_world_test.h"
#include "core/keys.h"
#include "platform/display.h"
#include "shell/window_mode.h"

namespace brak::test {
namespace {

using WindowModeTest = OffscreenWorldTest<64, 64>;

TEST_F(WindowModeTest, AFullScreenTheWindowRefusesIsNeitherShownNorSaved) {
  if (IsSkipped()) return;
  world().provide<Display>(fe_.get());
  EXPECT_FALSE(fullscreenNow(world()));
  EXPECT_FALSE(toggleFullscreen(world()));
  EXPECT_FALSE(fullscreenNow(world()));
  EXPECT_FALSE(world().store().hasKey(keys::kFullscreen));
}

}  // namespace
}  // namespace brak::test
