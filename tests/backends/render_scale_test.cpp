// The render scale: the screen cameras draw at the scale and are stretched over the frame, while
// the interface keeps every pixel; which scale a frame gets on which renderer and quality.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "backends/offscreen_world_test.h"
#include "backends/sdl/sdl_front_end.h"
#include "content/meshes.h"
#include "platform/camera.h"
#include "platform/quality.h"
#include "platform/render.h"
#include "platform/widgets.h"

namespace brak::test {
namespace {

TEST(RenderScale, EachQualityPicksItsScaleOnASoftwareRendererInAWindowOnly) {
  struct Case {
    int percent;  // the setting; 0: automatic
    int level;    // 0 Low, 1 Medium, 2 High
    bool softwareWindow;
    float scale;
  };
  const Case cases[] = {
      // Automatic: full size everywhere while the stretch costs llvmpipe what the pixels save.
      {0, 0, true, 1.0f},   {0, 1, true, 1.0f},   {0, 2, true, 1.0f},
      {0, 0, false, 1.0f},  {0, 1, false, 1.0f},  // a GPU, or a picture taken offscreen
      {50, 2, false, 0.5f}, {75, 0, true, 0.75f}, {100, 0, true, 1.0f},
      {20, 2, true, 0.5f},  {180, 2, true, 1.0f},  // outside 50 to 100: the nearer end
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(QualitySettings::sceneScale(c.percent, c.level, c.softwareWindow), c.scale)
        << c.percent << "% at level " << c.level << (c.softwareWindow ? " in a software window" : "");
}

TEST(RenderScale, MesasSoftwareRasterisersAreKnownByName) {
  struct Case {
    std::string_view glRenderer;
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isSoftwareRenderer(c.glRenderer), c.software) << c.glRenderer;
}

struct ScalePixel {
  int r, g, b;
};

class RenderScaleTest : public OffscreenWorldTest<320, 180> {
 protected:
  // A grey sky, a red box on the left half of the picture, and on the right half a black panel
  // with white text.
  void SetUp() override {
    OffscreenWorldTest::SetUp();
    if (IsSkipped()) return;
    GameObject& cam = world().create("Main Camera");
    cam.transform().setPosition({0, 3, 8});
    cam.transform().setEulerAngles({12, 180, 0});
    cam.add<Camera>().fieldOfView = 60;
    auto& env = world().create("Environment").add<Environment>();
    env.look.skyTop = env.look.horizon = env.look.fog = {0.6f, 0.6f, 0.6f, 1};
    GameObject& box = world().create("Box");
    box.transform().setPosition({3, 1.5f, -2});
    auto& v = box.add<Visual>();
    v.kind = MeshId::Box;
    v.color = {0.9f, 0.05f, 0.05f, 1};
    v.size = {2.5f, 2.5f, 2.5f};
    GameObject& canvas = world().create("Canvas");
    canvas.add<Canvas>();
    auto& panel = world().create("Panel", &canvas).add<Image>();
    panel.color = Color::black();
    panel.anchorMin = {0.55f, 0.3f};
    panel.anchorMax = {0.95f, 0.7f};
    panel.sizeDelta = {0, 0};
    auto& label = world().create("Title", &canvas).add<Label>();
    label.text = "HELLO";
    label.fontSize = 30;
    label.color = Color::white();
    label.anchorMin = label.anchorMax = {0.75f, 0.5f};
    label.sizeDelta = {110, 50};
    world().frame(1.0f / 60);
  }
  std::vector<std::uint8_t> renderAt(float scale) {
    std::vector<std::uint8_t> rgba;
    fe_->renderer().setSceneScale(scale);
    EXPECT_TRUE(fe_->renderer().renderToImage(world(), kW, kH, rgba));
    fe_->renderer().setSceneScale(1);
    return rgba;
  }
  static ScalePixel at(const std::vector<std::uint8_t>& rgba, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  static bool isSky(ScalePixel p) {
    return std::abs(p.r - 153) <= 6 && std::abs(p.g - 153) <= 6 && std::abs(p.b - 153) <= 6;
  }
  static bool reddish(ScalePixel p) { return p.r > 120 && p.r > p.g * 2 && p.r > p.b * 2; }
  // The rows of the left half in which the box's outer edge, met from the left, comes after a
  // pixel that is neither sky nor box: a blended edge. `rows`: the rows that meet the box.
  static int blendedEdges(const std::vector<std::uint8_t>& rgba, int& rows) {
    int blended = 0;
    rows = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW / 2; ++x) {
        const ScalePixel p = at(rgba, x, y);
        if (isSky(p)) continue;
        ++rows;
        blended += reddish(p) ? 0 : 1;
        break;
      }
    return blended;
  }
};

TEST_F(RenderScaleTest, AScaledFrameDrawsTheSceneSmallerAndTheInterfaceAtFullSize) {
  const std::vector<std::uint8_t> full = renderAt(1.0f), half = renderAt(0.5f);
  // The interface over the panel is the same pixel for pixel: its text as sharp at half scale.
  const int x0 = kW * 55 / 100, x1 = kW * 95 / 100, y0 = kH * 30 / 100, y1 = kH * 70 / 100;
  int differ = 0, white = 0;
  for (int y = y0 + 1; y < y1 - 1; ++y)
    for (int x = x0 + 1; x < x1 - 1; ++x) {
      const ScalePixel a = at(full, x, y), b = at(half, x, y);
      differ += a.r != b.r || a.g != b.g || a.b != b.b;
      white += a.r > 200 && a.g > 200 && a.b > 200;
    }
  EXPECT_GT(white, 50) << "the label should show on its panel";
  EXPECT_EQ(differ, 0) << "the interface should keep every pixel at half scale";
  // The box fills as much of the frame at half scale, stretched back to full size...
  int redFull = 0, redHalf = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW / 2; ++x) {
      redFull += reddish(at(full, x, y));
      redHalf += reddish(at(half, x, y));
    }
  EXPECT_GT(redFull, 1000);
  EXPECT_NEAR(redHalf, redFull, redFull / 10);
  // ...but drawn at half the pixels each way: its edge, hard at full scale, is blended where
  // the half-size picture is stretched.
  int rowsFull = 0, rowsHalf = 0;
  const int blendedFull = blendedEdges(full, rowsFull), blendedHalf = blendedEdges(half, rowsHalf);
  ASSERT_GT(rowsFull, 30);
  EXPECT_EQ(blendedFull, 0);
  EXPECT_GT(blendedHalf, rowsHalf / 2);
}

}  // namespace
}  // namespace brak::test
