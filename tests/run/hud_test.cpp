// What the level's screen shows beyond the run itself: the frame-rate read-out, only when the
// settings turned it on.
#include <gtest/gtest.h>

#include "core/keys.h"
#include "run_fixture.h"
#include "shell/settings_behaviours.h"

namespace brak::test {
namespace {

TEST_F(RunTest, TheFrameRateReadOutShowsOnlyWhenTurnedOn) {
  for (int on : {0, 1}) {
    SCOPED_TRACE(on);
    world_.reset();
    store.setInt(keys::kShowFps, on);
    load("City");
    GameObject* fps = world().find("fpsText");
    EXPECT_EQ(fps != nullptr, on == 1);
    if (!fps) continue;
    seconds(2.2f);
    EXPECT_EQ(fps->get<Label>()->text, "FPS: 60");
    EXPECT_NE(fps->get<MobileUtilsScript>(), nullptr);
  }
}

}  // namespace
}  // namespace brak::test
