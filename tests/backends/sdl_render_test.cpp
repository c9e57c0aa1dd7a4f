// Offscreen rendering through EGL (SDL_VIDEODRIVER=offscreen): a small known scene puts the
// expected colours where they belong, +x shows on the left, widgets and render textures show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backends/offscreen_world_test.h"
#include "backends/sdl/gl_screenshot.h"
#include "backends/sdl/sdl_front_end.h"
#include "backends/sdl/text_cache.h"
#include "content/meshes.h"
#include "engine/world_fixture.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/quality.h"
#include "platform/render.h"
#include "platform/widgets.h"

namespace brak::test {
namespace {

using content::meshId;
using content::MeshKind;
using content::RoadTheme;

// How much of the pixel whose centre lies at (px, py) from the box's lower left corner a rounded
// box of r's size covers: corners of min(14, 20 % of the shorter side), covered as far as the
// centre lies inside the outline, with a pixel-wide ramp across it.
float roundedBoxCover(float px, float py, const Rect& r) {
  const float rad = std::min(14.0f, std::min(r.w, r.h) * 0.2f);
  const float qx = std::fabs(px - r.w / 2) - (r.w / 2 - rad), qy = std::fabs(py - r.h / 2) - (r.h / 2 - rad);
  const float d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - rad;
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}

struct Pixel {
  int r, g, b;
};

class SdlRenderTest : public OffscreenWorldTest<320, 180> {
 protected:
  // The main camera behind the car, looking toward -z and a little down.
  Camera& mainCamera() {
    GameObject& o = world().create("Main Camera");
    o.transform().setPosition({0, 3, 8});
    o.transform().setEulerAngles({12, 180, 0});
    auto& c = o.add<Camera>();
    c.fieldOfView = 60;
    // A grey sky, so that only painted things carry strong colours.
    auto& env = world().create("Environment").add<Environment>();
    env.look.skyTop = env.look.horizon = env.look.fog = {0.6f, 0.6f, 0.6f, 1};
    return c;
  }
  Visual& visual(const std::string& name, MeshKind kind, Vec3 pos, Color color = Color::white()) {
    GameObject& o = world().create(name);
    o.transform().setPosition(pos);
    auto& v = o.add<Visual>();
    v.kind = meshId(kind);
    v.color = color;
    return v;
  }
  void render() {
    world().frame(1.0f / 60);
    ASSERT_TRUE(fe_->renderer().renderToImage(world(), kW, kH, pixels_));
    if (const char* dir = std::getenv("BRAKKALOR_RENDER_OUT"))
      writePng(
          std::string(dir) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png",
          kW, kH, pixels_);
  }
  // x from the left, y from the top.
  Pixel at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }
  // How many pixels of a region are near a colour.
  int count(int x0, int y0, int x1, int y1, Pixel want, int tol = 40) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Pixel p = at(x, y);
        if (std::abs(p.r - want.r) <= tol && std::abs(p.g - want.g) <= tol && std::abs(p.b - want.b) <= tol)
          ++n;
      }
    return n;
  }
  // How many pixels are off by more than 3 in a channel from what `want` gives them. `want` takes
  // the pixel's centre from the lower left corner of `r` and gives its colour (0..1), or false
  // for a pixel that is not checked.
  template <class Want>
  int pixelsOff(const Rect& r, Want want) const {
    int wrong = 0;
    for (int row = 0; row < kH; ++row)
      for (int x = 0; x < kW; ++x) {
        const float px = static_cast<float>(x) + 0.5f - r.x,
                    py = static_cast<float>(kH - 1 - row) + 0.5f - r.y;
        float rgb[3];
        if (!want(px, py, rgb)) continue;
        const Pixel p = at(x, row);
        const int got[3] = {p.r, p.g, p.b};
        for (int ch = 0; ch < 3; ++ch)
          if (std::abs(got[ch] - static_cast<int>(std::lround(rgb[ch] * 255))) > 3) {
            ++wrong;
            break;
          }
      }
    return wrong;
  }
  static bool reddish(Pixel p) { return p.r > 120 && p.r > p.g * 2 && p.r > p.b * 2; }
  int countIf(int x0, int y0, int x1, int y1, bool (*f)(Pixel)) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += f(at(x, y)) ? 1 : 0;
    return n;
  }

  std::vector<std::uint8_t> pixels_;
};

TEST_F(SdlRenderTest, RoadLiesInTheLowerMiddleUnderTheSky) {
  mainCamera();
  auto& road = visual("Road", MeshKind::Road, {0, 0, -100});
  road.variant = static_cast<int>(RoadTheme::City);
  road.size = {24, 1, 230};
  render();
  // City asphalt is dark grey; the sky above the horizon is blue.
  const Pixel low = at(kW / 2, kH - 10);
  EXPECT_LT(std::abs(low.r - low.b), 30);
  EXPECT_LT(low.r, 110) << "the road should be dark grey under the camera";
  const Pixel sky = at(kW / 2, 5);
  EXPECT_GT(sky.r + sky.g + sky.b, 400) << "the grey sky should be light at the top";
}

TEST_F(SdlRenderTest, PositiveXShowsOnTheLeftHalf) {
  mainCamera();
  visual("LeftBox", MeshKind::Box, {4, 1, -6}, {0.9f, 0.05f, 0.05f, 1}).size = {1.5f, 1.5f, 1.5f};
  render();
  const int left = countIf(0, 0, kW / 2, kH, reddish);
  const int right = countIf(kW / 2, 0, kW, kH, reddish);
  EXPECT_GT(left, 200);
  EXPECT_EQ(right, 0);
}

TEST_F(SdlRenderTest, TheLowerGraphicsQualitiesDrawTheFogNearer) {
  Camera& cam = mainCamera();
  cam.gameObject().transform().setEulerAngles({0, 180, 0});
  auto& env = *world().find("Environment")->get<Environment>();
  env.look.fogStart = 40;
  env.look.fogEnd = 200;
  // A large red box 150 m ahead: seen through thin fog at the top quality, past the fog (and not
  // drawn at all) at the lowest.
  visual("FarBox", MeshKind::Box, {0, 3, -142}, {0.9f, 0.05f, 0.05f, 1}).size = {20, 20, 2};
  const int saved = QualitySettings::level();
  int red[3] = {};
  for (int level = 0; level < 3; ++level) {
    QualitySettings::setLevel(level, true);
    render();
    red[level] = countIf(0, 0, kW, kH, [](Pixel p) { return p.r > p.g + 25 && p.r > p.b + 25; });
  }
  QualitySettings::setLevel(saved, true);
  EXPECT_EQ(red[0], 0);
  EXPECT_GT(red[2], 100);
  EXPECT_GE(red[2], red[1]);
}

TEST_F(SdlRenderTest, CarAheadOfTheCameraShowsItsPaintInTheMiddle) {
  mainCamera();
  auto& car = visual("Car", MeshKind::Car, {0, 0, 2}, {0.1f, 0.3f, 0.95f, 1});
  car.variant = 1;
  render();
  auto bluish = [](Pixel p) { return p.b > 100 && p.b > p.r * 2 && p.b > p.g + 20; };
  int middle = 0, edges = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool b = bluish(at(x, y));
      if (x > kW / 4 && x < kW * 3 / 4 && y > kH / 3) middle += b;
      if (x < kW / 8 || x > kW * 7 / 8) edges += b;
    }
  EXPECT_GT(middle, 500) << "the car's paint should fill the middle of the picture";
  EXPECT_EQ(edges, 0);
}

TEST_F(SdlRenderTest, ObjectsBehindTheCameraAreNotDrawn) {
  mainCamera();
  visual("Behind", MeshKind::Box, {0, 3, 14}, {0.9f, 0.05f, 0.05f, 1}).size = {6, 6, 1};
  render();
  EXPECT_EQ(countIf(0, 0, kW, kH, reddish), 0);
  EXPECT_GE(fe_->renderer().stats().culled, 1);
}

TEST_F(SdlRenderTest, WidgetsDrawOnTopWithGroupAlphaAndFill) {
  GameObject& canvas = world().create("Canvas");
  canvas.add<Canvas>();
  GameObject& panel = world().create("Panel", &canvas);
  auto& img = panel.add<Image>();
  img.color = {0, 1, 0, 1};
  img.anchorMin = {0, 0};
  img.anchorMax = {0.5f, 1};
  img.sizeDelta = {0, 0};
  img.fillAmount = 0.5f;  // only the left quarter of the screen
  GameObject& faded = world().create("Faded", &canvas);
  faded.add<WidgetGroup>().alpha = 0;
  auto& hidden = faded.add<Image>();
  hidden.color = {1, 0, 0, 1};
  hidden.fill();
  render();
  EXPECT_EQ(count(0, 0, kW / 4 - 2, kH, {0, 255, 0}, 10), (kW / 4 - 2) * kH);
  EXPECT_EQ(count(kW / 4 + 2, 0, kW, kH, {0, 255, 0}, 60), 0);
  EXPECT_EQ(countIf(0, 0, kW, kH, reddish), 0) << "a group at alpha 0 hides its image";
}

// A sprite is drawn in the shape that the content's look of its name gives, never one guessed
// from the words in the name: "coin" is a disc, a name with "coin" and "round" in it that has no
// look is a rounded box.
TEST_F(SdlRenderTest, ASpriteTakesTheShapeOfItsLookNotOfTheWordsInItsName) {
  GameObject& canvas = world().create("Canvas");
  canvas.add<Canvas>();
  struct Case {
    const char* sprite;
    float x;    // the middle's offset from the screen's, virtual pixels
    bool disc;  // its corners stay empty
  };
  const Case cases[] = {{"coin", -60, true}, {"roundCoinDot", 60, false}};
  for (const Case& c : cases) {
    auto& img = world().create(c.sprite, &canvas).add<Image>();
    img.sprite = c.sprite;
    img.color = {0.9f, 0.05f, 0.05f, 1};
    img.sizeDelta = {80, 80};
    img.anchoredPosition = {c.x, 0};
  }
  render();
  for (const Case& c : cases) {
    // 8 pixels in from the lower left corner, 45 from the middle: outside a disc of 40, inside
    // a box with corners of 17.6.
    const int x0 = kW / 2 + static_cast<int>(c.x) - 40, bottom = kH / 2 + 40;
    EXPECT_EQ(reddish(at(x0 + 8, bottom - 8)), !c.disc) << c.sprite;
    EXPECT_TRUE(reddish(at(x0 + 40, bottom - 6))) << c.sprite << ": the middle of its lower edge";
  }
}

// A mask shows its subtree only inside its rectangle, a mask within it only where both meet, and
// what is drawn after the masked subtree is not clipped.
TEST_F(SdlRenderTest, AMaskShowsItsSubtreeOnlyInsideItsRectangle) {
  GameObject& canvas = world().create("Canvas");
  canvas.add<Canvas>();
  auto widget = [&](GameObject& parent, const char* name, Vec2 at, Vec2 size, Color c) -> GameObject& {
    GameObject& o = world().create(name, &parent);
    auto& i = o.add<Image>();
    i.color = c;
    i.anchoredPosition = at;
    i.sizeDelta = size;
    return o;
  };
  const Color clear{0, 0, 0, 0}, red{1, 0, 0, 1};
  // The outer mask spans x 110..210, y 60..120 (from the bottom left of the 320 x 180 screen).
  GameObject& outer = widget(canvas, "Outer", {0, 0}, {100, 60}, clear);
  outer.add<RectMask>();
  widget(outer, "Big", {0, 0}, {300, 160}, red);
  // The inner one lies half outside the outer to the right: x 190..230, y 80..100, so only
  // x 190..210 of its green child shows.
  GameObject& inner = widget(outer, "Inner", {50, 0}, {40, 20}, clear);
  inner.add<RectMask>();
  widget(inner, "Green", {0, 0}, {200, 200}, {0, 1, 0, 1});
  widget(canvas, "After", {-130, 0}, {40, 40}, {0, 0, 1, 1});  // x 10..50: no mask over it
  render();
  // Rows from the top: y 60..120 from the bottom is rows 60..120 too on a 180-high screen, and
  // y 80..100 rows 80..100.
  EXPECT_EQ(countIf(0, 0, kW, kH, reddish), 100 * 60 - 20 * 20);
  EXPECT_EQ(countIf(110, 60, 210, 120, reddish), 100 * 60 - 20 * 20) << "red outside the outer mask";
  EXPECT_EQ(count(0, 0, kW, kH, {0, 255, 0}, 10), 20 * 20);
  EXPECT_EQ(count(190, 80, 210, 100, {0, 255, 0}, 10), 20 * 20) << "green outside where the masks meet";
  // Inside its rounded corners.
  EXPECT_EQ(count(15, 75, 45, 105, {0, 0, 255}, 10), 30 * 30) << "the widget after the masks was clipped";
}

// A box is drawn in parts (its plain inside, its rounded edges and corners), which must meet
// without a pixel drawn twice or left out, wherever the box stands: every pixel has the colour
// that the box's rounded outline gives it, over black.
TEST_F(SdlRenderTest, BoxesAtAnyPositionShowTheirRoundedOutlineWithoutSeams) {
  struct Case {
    Rect box;  // pixels from the bottom left
    float alpha;
  };
  const Case cases[] = {
      {{40, 30, 120, 80}, 1.0f},         {{40.3f, 30.6f, 120.4f, 80.2f}, 1.0f},
      {{40.5f, 30.5f, 121, 81}, 0.5f},   {{10.7f, 20.2f, 60.6f, 30.3f}, 0.22f},
      {{100.25f, 50.75f, 25, 25}, 0.8f}, {{0, 0, 200, 100}, 0.6f},
  };
  const float c[3] = {1.0f, 0.5f, 0.25f};
  for (const Case& k : cases) {
    GameObject& canvas = world().create("Canvas");
    canvas.add<Canvas>();
    auto& back = world().create("Back", &canvas).add<Image>();
    back.color = {0, 0, 0, 1};
    back.fill();
    auto& img = world().create("Box", &canvas).add<Image>();
    img.color = {c[0], c[1], c[2], k.alpha};
    img.anchorMin = img.anchorMax = img.pivot = {0, 0};
    img.anchoredPosition = {k.box.x, k.box.y};
    img.sizeDelta = {k.box.w, k.box.h};
    render();
    // Blended over black.
    const Rect r = img.screenRect();
    const int wrong = pixelsOff(r, [&](float px, float py, float* rgb) {
      // A centre on the box's edge is the rasteriser's to give either way.
      if (px <= 0 || py <= 0 || px >= r.w || py >= r.h) return false;
      const float cover = roundedBoxCover(px, py, r) * k.alpha;
      for (int ch = 0; ch < 3; ++ch) rgb[ch] = c[ch] * cover;
      return true;
    });
    EXPECT_EQ(wrong, 0) << "box at " << k.box.x << ", " << k.box.y << " of " << k.box.w << " x " << k.box.h
                        << ", alpha " << k.alpha;
    canvas.destroy();  // gone by the next case's frame
  }
}

// A see-through backdrop with a box over it (a dimmed screen behind a panel) is drawn with a hole
// under the box's flat inside, which gets the two colours blended in one: every pixel, in the
// hole, on its edges and around it, has the colour that blending the backdrop and then the box
// over the background gives.
TEST_F(SdlRenderTest, ABoxOverASeeThroughBackdropBlendsAsIfBothWereDrawn) {
  struct Case {
    Rect box;  // pixels from the bottom left
    float dim, alpha;
  };
  const Case cases[] = {
      {{40, 30, 120, 80}, 0.6f, 0.95f},
      {{40.3f, 30.6f, 120.4f, 80.2f}, 0.6f, 1.0f},
      {{10.7f, 20.2f, 260.6f, 130.3f}, 0.3f, 0.5f},
  };
  const float back[3] = {0.2f, 0.7f, 0.4f}, dimC[3] = {0, 0, 0.1f}, boxC[3] = {1.0f, 0.5f, 0.25f};
  for (const Case& k : cases) {
    GameObject& canvas = world().create("Canvas");
    canvas.add<Canvas>();
    auto& bg = world().create("Back", &canvas).add<Image>();
    bg.color = {back[0], back[1], back[2], 1};
    bg.fill();
    GameObject& dim = world().create("Dim", &canvas);
    auto& dimImg = dim.add<Image>();
    dimImg.color = {dimC[0], dimC[1], dimC[2], k.dim};
    dimImg.fill();
    auto& img = world().create("Box", &dim).add<Image>();
    img.color = {boxC[0], boxC[1], boxC[2], k.alpha};
    img.anchorMin = img.anchorMax = img.pivot = {0, 0};
    img.anchoredPosition = {k.box.x, k.box.y};
    img.sizeDelta = {k.box.w, k.box.h};
    render();
    const Rect r = img.screenRect();
    const int wrong = pixelsOff(r, [&](float px, float py, float* rgb) {
      if (px == 0 || py == 0 || px == r.w || py == r.h) return false;  // the rasteriser's to give
      const bool inside = px > 0 && py > 0 && px < r.w && py < r.h;
      const float cover = inside ? roundedBoxCover(px, py, r) * k.alpha : 0.0f;
      for (int ch = 0; ch < 3; ++ch) {
        const float dimmed = k.dim * dimC[ch] + (1 - k.dim) * back[ch];
        rgb[ch] = cover * boxC[ch] + (1 - cover) * dimmed;
      }
      return true;
    });
    EXPECT_EQ(wrong, 0) << "box at " << k.box.x << ", " << k.box.y << " of " << k.box.w << " x " << k.box.h
                        << ", backdrop alpha " << k.dim << ", box alpha " << k.alpha;
    canvas.destroy();
  }
}

// A see-through colour over the whole screen darkens everything drawn before it (the sky, a lit
// box bright enough to pass white, a panel, a label, a box behind a see-through one) as blending
// it over the finished picture would: whether it is folded into the colours under it or, with a
// render texture's picture before it, blended.
TEST_F(SdlRenderTest, ADimmedScreenShowsWhatIsUnderItAsIfBlendedOverIt) {
  struct Case {
    const char* what;
    Color dim;
    bool renderTextureBefore;
  };
  const Case cases[] = {
      {"black at 0.65", {0, 0, 0, 0.65f}, false},
      {"blue at 0.3", {0.1f, 0.2f, 0.6f, 0.3f}, false},
      {"black at 0.6 after a render texture", {0, 0, 0, 0.6f}, true},
  };
  mainCamera();
  visual("Road", MeshKind::Road, {0, 0, -20}).size = {1, 1, 40};
  visual("Lit", MeshKind::Box, {2, 1, -4}, {1, 1, 1, 1}).size = {2, 2, 2};
  GameObject& canvas = world().create("Canvas");
  canvas.add<Canvas>();
  auto& panel = world().create("Panel", &canvas).add<Image>();
  panel.color = {0.9f, 0.4f, 0.1f, 0.8f};
  panel.anchorMin = panel.anchorMax = panel.pivot = {0, 0};
  panel.anchoredPosition = {10, 10};
  panel.sizeDelta = {110, 60};
  auto& glass = world().create("Glass", &panel.gameObject()).add<Image>();
  glass.color = {0.2f, 0.9f, 0.9f, 0.5f};
  glass.fill();
  auto& caption = world().create("Caption", &canvas).add<Label>();
  caption.text = "Dimmed";
  caption.fontSize = 24;
  caption.color = {1, 1, 0.6f, 1};
  caption.anchorMin = caption.anchorMax = {0.5f, 0.85f};
  caption.sizeDelta = {200, 40};
  for (const Case& k : cases) {
    std::vector<GameObject*> made;
    if (k.renderTextureBefore) {
      GameObject& cc = world().create("TextureCamera");
      auto& cam = cc.add<Camera>();
      cam.targetTexture = "picture";
      cam.backgroundColor = {0.3f, 0.8f, 0.2f, 1};
      auto& raw = world().create("Picture", &canvas).add<RawImage>();
      raw.texture = "picture";
      raw.anchorMin = raw.anchorMax = raw.pivot = {1, 0};
      raw.sizeDelta = {70, 70};
      made = {&cc, &raw.gameObject()};
    }
    render();
    const std::vector<std::uint8_t> clear = pixels_;
    auto& dim = world().create("Dim", &canvas).add<Image>();
    dim.color = k.dim;
    dim.fill();
    render();
    int wrong = 0;
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
      if (i % 4 == 3) continue;
      const float under = static_cast<float>(clear[i]) / 255;
      const float d = i % 4 == 0 ? k.dim.r : i % 4 == 1 ? k.dim.g : k.dim.b;
      const long want = std::lround((under * (1 - k.dim.a) + d * k.dim.a) * 255);
      wrong += std::abs(static_cast<long>(pixels_[i]) - want) > 3;
    }
    EXPECT_EQ(wrong, 0) << k.what;
    dim.gameObject().destroy();
    for (GameObject* o : made) o->destroy();
  }
}

TEST_F(SdlRenderTest, ButtonTintsItsImageWhenNotInteractable) {
  GameObject& canvas = world().create("Canvas");
  canvas.add<Canvas>();
  GameObject& b = world().create("Button", &canvas);
  auto& img = b.add<Image>();
  img.color = Color::white();
  img.fill();
  auto& button = b.add<Button>();
  button.disabledColor = {0.5f, 0.5f, 0.5f, 1};
  button.interactable = false;
  render();
  const Pixel p = at(kW / 2, kH / 2);
  EXPECT_NEAR(p.r, 128, 3);
  button.interactable = true;
  render();
  EXPECT_EQ(at(kW / 2, kH / 2).r, 255);
}

TEST_F(SdlRenderTest, LabelTextIsDrawnInsideItsRectangle) {
  GameObject& canvas = world().create("Canvas");
  canvas.add<Canvas>();
  GameObject& bg = world().create("Bg", &canvas);
  auto& img = bg.add<Image>();
  img.color = Color::black();
  img.fill();
  GameObject& t = world().create("Title", &canvas);
  auto& label = t.add<Label>();
  label.text = "HELLO";
  label.fontSize = 40;
  label.color = Color::white();
  label.anchorMin = label.anchorMax = {0.5f, 0.5f};
  label.sizeDelta = {300, 60};
  render();
  const int inside = count(20, kH / 2 - 30, kW - 20, kH / 2 + 30, {255, 255, 255}, 30);
  const int outside = count(0, 0, kW, kH / 2 - 40, {255, 255, 255}, 30);
  EXPECT_GT(inside, 150) << "the label should put white text in the middle";
  EXPECT_EQ(outside, 0);
}

TEST_F(SdlRenderTest, TheBonusPopUpRisesWhileItsStatePlays) {
  GameObject& canvas = world().create("Canvas");
  canvas.add<Canvas>();
  GameObject& pop = world().create("incScorePanel", &canvas);
  auto& img = pop.add<Image>();
  img.color = {0.9f, 0.05f, 0.05f, 1};
  img.sizeDelta = {40, 20};  // in the middle: rows 80 to 100 from the top
  auto& anim = pop.add<Animator>();
  anim.states = {{"IncScore", 1.0f, false}};
  render();
  EXPECT_GT(countIf(kW / 2 - 15, 82, kW / 2 + 15, 98, reddish), 300) << "at rest it sits in the middle";
  anim.Play("IncScore");
  frames(30);  // half way: risen by about 50 virtual pixels and still shown
  render();
  EXPECT_EQ(countIf(0, kH / 2 + 12, kW, kH, reddish), 0);
  EXPECT_GT(countIf(kW / 2 - 15, 10, kW / 2 + 15, kH / 2 - 15, reddish), 200) << "it should have risen";
}

TEST_F(SdlRenderTest, ChineseTextIsDrawnWithTheCjkFont) {
  // DejaVu has no ideographs; without the CJK face this label would come out as empty boxes or
  // nothing at all.
  if (TextCache::fontFile("DejaVuSans", true).find("wqy") == std::string::npos)
    GTEST_SKIP() << "fonts-wqy-microhei is not installed";
  EXPECT_TRUE(TextCache::hasCjk("\u6e38\u620f\u6682\u505c"));
  EXPECT_FALSE(TextCache::hasCjk("Caf\u00e9 \u2192 OK"));
  GameObject& canvas = world().create("Canvas");
  canvas.add<Canvas>();
  GameObject& bg = world().create("Bg", &canvas);
  auto& img = bg.add<Image>();
  img.color = Color::black();
  img.fill();
  auto& label = world().create("Paused", &canvas).add<Label>();
  label.text = "\u6e38\u620f\u6682\u505c";  // "game paused"
  label.fontSize = 48;
  label.sizeDelta = {300, 80};
  render();
  const int white = count(kW / 2 - 120, kH / 2 - 40, kW / 2 + 120, kH / 2 + 40, {255, 255, 255}, 60);
  EXPECT_GT(white, 300) << "the ideographs should be drawn";
}

TEST_F(SdlRenderTest, CameraDrawsIntoARenderTextureThatARawImageShows) {
  // The confetti camera draws layer 1 into "confetti"; the main camera does not see layer 1.
  mainCamera();
  GameObject& cc = world().create("ConfettiCamera");
  cc.transform().setPosition({100, 0, 10});
  cc.transform().setEulerAngles({0, 180, 0});
  auto& cam = cc.add<Camera>();
  cam.targetTexture = "confetti";
  cam.targetWidth = 64;
  cam.targetHeight = 64;
  cam.backgroundColor = {0, 0, 0, 0};
  auto& box = visual("Paper", MeshKind::Box, {100, 0, 0}, {1, 0.9f, 0, 1});
  box.size = {30, 30, 1};
  box.layer = 1;
  GameObject& canvas = world().create("Canvas");
  canvas.add<Canvas>().sortingOrder = 5;
  GameObject& ri = world().create("confettiImage", &canvas);
  auto& raw = ri.add<RawImage>();
  raw.texture = "confetti";
  raw.anchorMin = {0, 0};
  raw.anchorMax = {0.25f, 0.25f};
  raw.sizeDelta = {0, 0};
  render();
  auto yellow = [](Pixel p) { return p.r > 120 && p.g > 100 && p.b < 60; };
  EXPECT_GT(countIf(0, kH * 3 / 4, kW / 4, kH, yellow), (kW / 4) * (kH / 4) * 8 / 10);
  EXPECT_EQ(countIf(kW / 4 + 2, 0, kW, kH * 3 / 4 - 2, yellow), 0);
}

TEST_F(SdlRenderTest, ARenderTextureBeginsEmptyInEachScene) {
  // Each scene holds a camera that may draw yellow paper into "confetti" and a raw image that
  // shows it over the whole screen; the camera draws only when `drawn` says so.
  bool drawn = true;
  scenes.add("Level", [&drawn](World& w) {
    GameObject& cc = w.create("ConfettiCamera");
    cc.transform().setPosition({100, 0, 10});
    cc.transform().setEulerAngles({0, 180, 0});
    auto& cam = cc.add<Camera>();
    cam.targetTexture = "confetti";
    cam.backgroundColor = {0, 0, 0, 0};
    cc.add<CameraLayers>().mask = 1u << 1;
    cc.setActive(drawn);
    GameObject& paper = w.create("Paper");
    paper.transform().setPosition({100, 0, 0});
    auto& v = paper.add<Visual>();
    v.kind = meshId(MeshKind::Box);
    v.color = {1, 0.9f, 0, 1};
    v.size = {30, 30, 1};
    v.layer = 1;
    GameObject& canvas = w.create("Canvas");
    canvas.add<Canvas>();
    auto& raw = w.create("confettiImage", &canvas).add<RawImage>();
    raw.texture = "confetti";
    raw.fill();
  });
  auto yellow = [](Pixel p) { return p.r > 120 && p.g > 100 && p.b < 60; };
  world().loadScene("Level");
  render();
  ASSERT_GT(countIf(0, 0, kW, kH, yellow), kW * kH * 8 / 10) << "the first scene's camera draws";
  drawn = false;
  world().loadScene("Level");
  render();
  EXPECT_EQ(countIf(0, 0, kW, kH, yellow), 0) << "the next scene shows the last scene's picture";
}

TEST_F(SdlRenderTest, ALaterScreenCameraWithAClearBackgroundDrawsOverTheFirst) {
  mainCamera();
  visual("Left", MeshKind::Box, {4, 1, -6}, {0.9f, 0.05f, 0.05f, 1}).size = {1.5f, 1.5f, 1.5f};
  GameObject& over = world().create("Overlay Camera");
  over.transform().setPosition({0, 3, 8});
  over.transform().setEulerAngles({12, 180, 0});
  auto& cam = over.add<Camera>();
  cam.depth = 5;
  cam.backgroundColor = Color::clear();
  over.add<CameraLayers>().mask = 1u << 2;
  auto& right = visual("Right", MeshKind::Box, {-4, 1, -6}, {1, 0.9f, 0, 1});
  right.size = {1.5f, 1.5f, 1.5f};
  right.layer = 2;
  render();
  auto yellow = [](Pixel p) { return p.r > 120 && p.g > 100 && p.b < 60; };
  EXPECT_GT(countIf(0, 0, kW / 2, kH, reddish), 200) << "the first camera's picture stays";
  EXPECT_GT(countIf(kW / 2, 0, kW, kH, yellow), 200) << "the second camera's layer is drawn over it";
}

TEST_F(SdlRenderTest, EveryObjectKindShowsWhereItStands) {
  // A gallery of every kind that stands on its own (roads and scenery are tested elsewhere), on a
  // grey floor.
  Camera& cam = mainCamera();
  cam.transform().setPosition({0, 26, 30});
  cam.transform().setEulerAngles({45, 180, 0});
  std::vector<std::pair<MeshKind, Vec3>> placed;
  int n = 0;
  for (int k = static_cast<int>(MeshKind::Car); k < static_cast<int>(MeshKind::Count); ++k) {
    const auto kind = static_cast<MeshKind>(k);
    if (kind == MeshKind::Road || kind == MeshKind::RoadBorder || kind == MeshKind::RoadMarking ||
        kind == MeshKind::Scenery || kind == MeshKind::Confetti)
      continue;
    const Vec3 at{(static_cast<float>(n % 8) - 3.5f) * 5.5f, 0.5f, -static_cast<float>(n / 8) * 6.0f + 8};
    Visual& v = visual("Kind" + std::to_string(k), kind, at, {0.2f, 0.8f, 0.3f, 1});
    v.variant = k % 7;
    if (kind == MeshKind::ExhaustFlame) v.size = {4, 4, 4};  // a hand's length of flame otherwise
    placed.emplace_back(kind, at);
    ++n;
  }
  render();
  for (const auto& [kind, where] : placed) {
    const Vec3 sp = cam.WorldToScreenPoint(where + Vec3{0, 0.5f, 0});
    const int x = static_cast<int>(sp.x), y = kH - 1 - static_cast<int>(sp.y);
    int shown = 0;
    for (int dy = -6; dy <= 6; ++dy)
      for (int dx = -6; dx <= 6; ++dx) {
        const int px = std::clamp(x + dx, 0, kW - 1), py = std::clamp(y + dy, 0, kH - 1);
        const Pixel p = at(px, py);
        shown += (std::abs(p.r - 153) + std::abs(p.g - 153) + std::abs(p.b - 153)) > 30;
      }
    EXPECT_GT(shown, 3) << "kind " << static_cast<int>(kind) << " does not show at " << x << "," << y;
  }
}

TEST_F(SdlRenderTest, EveryMeshKindBuildsAndDraws) {
  mainCamera();
  for (int k = 1; k < static_cast<int>(MeshKind::Count); ++k) {
    MeshData m;
    content::buildMesh(meshId(static_cast<MeshKind>(k)), 0, {24, 1, 230}, m);
    EXPECT_FALSE(m.vertices.empty()) << "kind " << k;
    EXPECT_EQ(m.indices.size() % 3, 0u) << "kind " << k;
  }
  for (int car = 0; car < 31; ++car) {
    MeshData m;
    content::buildMesh(meshId(MeshKind::Car), car, Vec3::one(), m);
    EXPECT_GT(m.vertices.size(), 100u) << "car " << car;
  }
}

}  // namespace
}  // namespace brak::test

namespace brak::test {
namespace {

// A model inside an interface panel: drawn in the widget pass at its panel's place (+x toward
// the screen's left, as in the world), over the panel and under the widgets after it, with its
// shadow under it; no camera needed.
class SdlInterfaceModelTest : public SdlRenderTest {
 protected:
  GameObject& panelAt(Vec2 position) {
    GameObject& canvas = world().create("Canvas");
    canvas.add<Canvas>();
    GameObject& panel = world().create("Panel", &canvas);
    auto& img = panel.add<Image>();
    img.color = {0.1f, 0.1f, 0.1f, 1};
    img.anchorMin = img.anchorMax = {0.5f, 0.5f};
    img.anchoredPosition = position;
    img.sizeDelta = {100, 100};
    return panel;
  }
};

TEST_F(SdlInterfaceModelTest, AModelShowsWhereItsPanelStandsAndPlusXIsOnTheLeft) {
  GameObject& panel = panelAt({-80, 0});  // left of the middle
  GameObject& model = world().create("Model", &panel);
  model.transform().setLocalPosition({20, 0, 0});  // 20 pixels further left
  model.transform().setLocalScale({30, 30, 30});
  auto& v = model.add<Visual>();
  v.kind = meshId(MeshKind::Box);
  v.color = {0.9f, 0.05f, 0.05f, 1};
  render();
  // The panel spans x 30..130 (from the left); the box's 30 pixels stand at 55..85.
  EXPECT_GT(countIf(55, 75, 85, 105, reddish), 450);
  EXPECT_EQ(countIf(kW / 2, 0, kW, kH, reddish), 0);
  EXPECT_EQ(countIf(90, 0, kW, kH, reddish), 0) << "local +x moves the model toward the left";
}

TEST_F(SdlInterfaceModelTest, AModelOffTheScreenIsCulledAndAShadowDarkensUnderIt) {
  GameObject& panel = panelAt({0, 0});
  GameObject& model = world().create("Model", &panel);
  model.transform().setLocalPosition({-2000, 0, 0});
  model.transform().setLocalScale({30, 30, 30});
  model.add<Visual>().kind = meshId(MeshKind::Box);
  GameObject& shadow = world().create("Shadow", &panel);
  shadow.transform().setLocalPosition({0, -30, 0});
  auto& sp = shadow.add<ShadowProjector>();
  sp.orthographicSize = 40;
  sp.strength = 1;
  render();
  EXPECT_EQ(fe_->renderer().stats().drawn, 0);
  EXPECT_GE(fe_->renderer().stats().culled, 1);
  // The shadow's middle, 30 pixels below the panel's centre, is darker than the panel; its rim
  // fades into the panel.
  const Pixel mid = at(kW / 2, kH / 2 + 30);
  const Pixel edge = at(kW / 2, kH / 2 + 5);
  EXPECT_LT(mid.r + mid.g + mid.b, 30);
  EXPECT_GT(edge.r + edge.g + edge.b, 60);
}

// Confetti inside an interface (the carousel's celebration) falls as in a scene: a second later
// the pieces stand elsewhere. Other interface models keep still (the frame before shows that).
TEST_F(SdlInterfaceModelTest, ConfettiInAnInterfaceFallsAsTheSecondsPass) {
  GameObject& panel = panelAt({0, 0});
  panel.get<Image>()->sizeDelta = {300, 160};
  GameObject& model = world().create("Confetti", &panel);
  model.transform().setLocalPosition({0, 0, -100});
  model.transform().setLocalScale({20, 20, 20});
  auto& v = model.add<Visual>();
  v.kind = meshId(MeshKind::Confetti);
  v.size = {12, 6, 1};
  render();
  const std::vector<unsigned char> first = pixels_;
  ASSERT_GT(countIf(0, 0, kW, kH,
                    [](Pixel p) {
                      return std::max({p.r, p.g, p.b}) > 120;
                    }),
            100)
      << "the pieces show";
  for (int i = 0; i < 60; ++i) render();  // shown every frame, as on a screen
  int moved = 0;
  for (std::size_t i = 0; i < first.size(); ++i) moved += first[i] != pixels_[i];
  EXPECT_GT(moved, 400) << "the pieces stood still for a second";
}

TEST_F(SdlInterfaceModelTest, AWidgetScaledByItsTransformShrinksAboutItsCentre) {
  GameObject& panel = panelAt({0, 0});
  panel.get<Image>()->color = {0, 1, 0, 1};
  panel.transform().setLocalScale({0.5f, 0.5f, 0.5f});
  render();
  // 100 pixels shrunk to 50 about the middle of the screen.
  EXPECT_EQ(count(kW / 2 - 20, kH / 2 - 20, kW / 2 + 20, kH / 2 + 20, {0, 255, 0}, 10), 40 * 40);
  EXPECT_EQ(count(kW / 2 - 48, kH / 2 - 5, kW / 2 - 30, kH / 2 + 5, {0, 255, 0}, 60), 0);
}

// A portrait screen sees as far across as a 16:9 one: a box 10 m to the side and 12 m ahead (the
// road's edge beside the car) is drawn, and where WorldToScreenPoint says.
TEST_F(SdlRenderTest, APortraitScreenSeesAsFarAcrossAsAWideOne) {
  constexpr int w = 180, h = 320;
  Canvas::screenSize() = {w, h};  // the fixture puts it back
  Camera& cam = mainCamera();
  cam.gameObject().transform().setEulerAngles({0, 180, 0});
  const Vec3 where{10, 3, -4};  // level with the camera, which stands at z 8
  visual("SideBox", MeshKind::Box, where, {0.9f, 0.05f, 0.05f, 1}).size = {1.5f, 1.5f, 1.5f};
  world().frame(1.0f / 60);
  std::vector<std::uint8_t> rgba;
  ASSERT_TRUE(fe_->renderer().renderToImage(world(), w, h, rgba));
  const Vec3 sp = cam.WorldToScreenPoint(where);
  int red = 0, nearIt = 0;
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = (static_cast<std::size_t>(row) * w + static_cast<std::size_t>(x)) * 4;
      if (!reddish({rgba[i], rgba[i + 1], rgba[i + 2]})) continue;
      ++red;
      nearIt += std::abs(static_cast<float>(x) - sp.x) < 12 &&
                std::abs(static_cast<float>(h - 1 - row) - sp.y) < 12;
    }
  EXPECT_GT(red, 30);
  EXPECT_EQ(nearIt, red) << "drawn away from " << sp.x << "," << sp.y;
}

// A camera's view offset draws exactly the picture that the camera moved by it would, and
// WorldToScreenPoint projects through it while the camera's transform stays put.
TEST_F(SdlRenderTest, AViewOffsetDrawsAsTheCameraMovedByIt) {
  Camera& cam = mainCamera();
  const Vec3 where{1.5f, 0.5f, -4};
  visual("Road", MeshKind::Road, {0, 0, -10}).size = {12, 1, 40};
  visual("SideBox", MeshKind::Box, where, {0.9f, 0.05f, 0.05f, 1});
  Transform& t = cam.transform();
  const Vec3 home = t.position();
  const Vec3 offset{0.7f, 0, 0};
  struct Shot {
    Vec3 position, offset;
  };
  std::vector<std::uint8_t> pictures[3];
  Vec3 projected[3];
  const Shot shots[3] = {{home, {}}, {{home.x + offset.x, home.y, home.z}, {}}, {home, offset}};
  for (int i = 0; i < 3; ++i) {
    t.setPosition(shots[i].position);
    cam.viewOffset = shots[i].offset;
    render();
    pictures[i] = pixels_;
    projected[i] = cam.WorldToScreenPoint(where);
    EXPECT_EQ(cam.WorldToScreenPointUnshifted(where), i == 1 ? projected[1] : projected[0]) << i;
  }
  EXPECT_EQ(t.position(), home);
  EXPECT_NE(pictures[0], pictures[1]) << "the move should show";
  EXPECT_EQ(pictures[2], pictures[1]) << "the offset should draw as the move";
  EXPECT_EQ(projected[2], projected[1]);
  EXPECT_GT(std::abs(projected[2].x - projected[0].x), 5);
}

// The benchmarks' floor frame covers every pixel, its colour blended from the quad's corners as
// a mesh's is; were it clipped or culled, it would time a bare clear and hide what a budget needs.
TEST_F(SdlRenderTest, TheFloorFrameCoversEveryPixelWithItsCornersColours) {
  fe_->renderer().fillOffscreen(kW, kH);
  ASSERT_TRUE(fe_->renderer().readOffscreen(kW, kH, pixels_));
  EXPECT_EQ(count(0, 0, kW, kH, {0, 0, 0}, 10), 0) << "pixels left as cleared";
  struct Corner {
    int x, y;
    Pixel want;
  };
  for (const Corner& c : {Corner{0, kH - 1, {51, 77, 102}}, Corner{kW - 1, kH - 1, {128, 77, 51}},
                          Corner{kW - 1, 0, {77, 153, 77}}, Corner{0, 0, {153, 153, 179}}}) {
    const Pixel p = at(c.x, c.y);
    EXPECT_EQ(count(c.x, c.y, c.x + 1, c.y + 1, c.want, 6), 1)
        << c.x << "," << c.y << " is " << p.r << " " << p.g << " " << p.b;
  }
  std::vector<std::uint8_t> other;
  EXPECT_FALSE(fe_->renderer().readOffscreen(kW + 1, kH, other)) << "a size the buffer does not have";
}

}  // namespace
}  // namespace brak::test
