// A world drawn by the offscreen front end (EGL, SDL_VIDEODRIVER=offscreen) at kW x kH pixels,
// with the virtual screen set to that size for the test and put back after it. Where no GL 3.3
// context can be made the test is skipped, with the reason.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backends/sdl/sdl_front_end.h"
#include "content/meshes.h"
#include "content/render_content.h"
#include "content/sprite_looks.h"
#include "engine/world_fixture.h"
#include "platform/widgets.h"

namespace brak::test {

template <int W, int H>
class OffscreenWorldTest : public WorldTest {
 protected:
  static constexpr int kW = W, kH = H;

  // A fixture that adds to it checks IsSkipped() after calling it.
  void SetUp() override {
    WorldTest::SetUp();
    saved_ = Canvas::screenSize();
    Canvas::screenSize() = {kW, kH};
    std::string why;
    fe_ = SdlFrontEnd::open(SdlFrontEnd::Mode::Offscreen, kW, kH, content::renderContent(), why);
    if (!fe_) GTEST_SKIP() << "no offscreen GL 3.3 here: " << why;
  }
  void TearDown() override {
    fe_.reset();
    Canvas::screenSize() = saved_;
  }

  std::unique_ptr<SdlFrontEnd> fe_;

 private:
  Vec2 saved_;
};

}  // namespace brak::test
