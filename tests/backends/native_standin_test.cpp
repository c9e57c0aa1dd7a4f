// The desktop stand-in native layer with the real bridge: the bonus screen it shows for a rewarded
// video, the answers it gives when that is watched or skipped, interstitials that show nothing
// and close at once, real-time playback while the game is paused, input blocking, the banner
// that is never drawn, and persistence across scene loads.

#include "backends/desktop/native_standin.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/world_fixture.h"
#include "platform/widgets.h"
#include "services/ads_manager_info.h"
#include "services/const.h"
#include "support/locales.h"

namespace brak {
namespace {

// The tests ask the bridge for ads, step the world in frames of 1/60 s, and check the callbacks
// that ran, the objects on screen and the traced messages. A request is traced as a "native>" line
// and its answer as a "native<" line at a later frame start, so a test runs frames before it
// expects a callback. The fixture's Boot scene holds the bridge and a button that counts the
// clicks getting past the overlay.
constexpr float kDt = 1.0f / 60.0f;
constexpr int kVideoFrames = static_cast<int>(NativeStandin::kVideoSeconds * 60);

class StandinTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Const::ResetSwitches();
    world().setTracing(true);
    world().provide<NativeLayer>(&standin);
    scenes.add("Boot", [this](World& w) {
      w.create("AdsManagerInfo").add<AdsManagerInfo>();
      GameObject& canvas = w.create("Canvas");
      canvas.add<Canvas>();
      // This button lies where the tests click, at (200, 200), so underClicks tells whether a
      // click reached the game's own screen or was stopped above it.
      GameObject& under = w.create("Under", &canvas);
      auto& image = under.add<Image>();
      image.fill();
      image.raycastTarget = true;
      under.add<Button>().onClick.subscribe([this] { ++underClicks; });
    });
    scenes.add("Other", [](World&) {});
    world().loadSceneNow("Boot");
    // The bridge is created by the Boot scene, so it can only be fetched after the load; the trace
    // is then emptied so that tests see their own messages alone.
    bridge = AdsManagerInfo::Instance.get();
    world().takeEvents();
  }
  // The native messages of the trace since the last call.
  std::vector<std::string> nativeEvents() {
    std::vector<std::string> out;
    // takeEvents() empties the trace, so lines that are not native are dropped here too and a
    // second call sees only what came later.
    for (const auto& e : world().takeEvents())
      if (e.rfind("native", 0) == 0) out.push_back(e);
    return out;
  }
  bool shown(const char* name) { return world().find(name) != nullptr; }
  void clickAt(Vec2 p) {
    world().input().queuePointer({PointerAction::Kind::Click, p, 0, {}});  // down, up and click
    frames(1, kDt);
  }

  // A callback of the test's own, owned by the bridge (it lasts the whole test).
  template <class F>
  AdsManagerInfo::Action owned(F f) {
    return AdsManagerInfo::Action(*bridge, std::move(f));
  }

  NativeStandin standin{world()};
  AdsManagerInfo* bridge = nullptr;
  int rewards = 0;
  int underClicks = 0;
};

TEST_F(StandinTest, AWatchedVideoRewardsOnceAfterItsLength) {
  bridge->PlayAdsVideo(owned([&] { ++rewards; }));
  EXPECT_EQ(standin.showing(), NativeStandin::Showing::Video);
  frames(1, kDt);
  EXPECT_TRUE(shown("NativeAdPanel"));
  EXPECT_TRUE(shown("SkipAdButton"));
  // With the frame above this makes kVideoFrames - 9, just short of the end; the 12 frames after
  // it reach kVideoFrames + 3, so the reward must fall between the two checks.
  frames(kVideoFrames - 10, kDt);
  EXPECT_EQ(rewards, 0);
  frames(12, kDt);
  EXPECT_EQ(rewards, 1);
  EXPECT_FALSE(shown("NativeAdPanel"));
  EXPECT_EQ(nativeEvents(),
            (std::vector<std::string>{R"(native>{"cmd":"6"})", R"(native<{"cmd":"8","flag":"1"})"}));
  frames(kVideoFrames, kDt);
  EXPECT_EQ(rewards, 1);
}

TEST_F(StandinTest, TheVideoPlaysInRealTimeWhileTheGameIsPaused) {
  world().setTimeScale(0);
  bridge->PlayAdsVideo(owned([&] { ++rewards; }));
  // Scaled time stands still at time scale 0, so a countdown using it would never end and the
  // reward would not come.
  frames(kVideoFrames + 2, kDt);
  EXPECT_EQ(rewards, 1);
}

TEST_F(StandinTest, SkippingAVideoAnswersWithoutTheRewardFlag) {
  bridge->PlayAdsVideo(owned([&] { ++rewards; }));
  frames(10, kDt);
  auto* skip = world().find("SkipAdButton");
  ASSERT_NE(skip, nullptr);
  const Vec2 p = skip->get<Image>()->screenRect().center();
  clickAt(p);      // the skip button takes the click
  frames(1, kDt);  // its answer arrives at the next frame start
  EXPECT_EQ(rewards, 0);
  EXPECT_TRUE(bridge->onRewardedSuccessful);  // a skipped video leaves the slot as it was
  EXPECT_EQ(underClicks, 0);
  EXPECT_EQ(nativeEvents(),
            (std::vector<std::string>{R"(native>{"cmd":"6"})", R"(native<{"cmd":"8","flag":"0"})"}));
  EXPECT_FALSE(shown("NativeAdPanel"));
}

TEST_F(StandinTest, TheOverlayTakesTheInputOfTheScreenUnderIt) {
  // A control click: it proves that this spot hits the button when no video is up, so the count
  // staying at 1 after the second click shows that the overlay stopped it.
  clickAt({200, 200});
  EXPECT_EQ(underClicks, 1);
  bridge->PlayAdsVideo(owned([&] { ++rewards; }));
  frames(1, kDt);
  clickAt({200, 200});
  EXPECT_EQ(underClicks, 1);
  EXPECT_EQ(standin.showing(), NativeStandin::Showing::Video);
}

TEST_F(StandinTest, TheBonusScreenSaysWhatItIsAndCountsDownInThePlayersLanguage) {
  auto locales = test::provideLocales(world(), store);
  auto textOf = [&](const char* name) {
    GameObject* o = world().find(name);
    return o && o->get<Label>() ? o->get<Label>()->text : std::string("(none)");
  };
  struct Case {
    int language;
    int framesIn;  // after the request
    const char* title;
    const char* skip;
  };
  // The title fits a 3 second video with the time left rounded up: 70 frames are about 1.17 s,
  // leaving 1.83 s, shown as 2; 130 frames leave about 0.83 s, shown as 1.
  const Case cases[] = {
      {language::kEnglish, 1, "Bonus video \u2014 3 s", "Skip"},
      {language::kEnglish, 70, "Bonus video \u2014 2 s", "Skip"},
      {language::kEnglish, 130, "Bonus video \u2014 1 s", "Skip"},
      {language::kGerman, 1, "Bonusvideo \u2013 3 s", "\u00dcberspringen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.language) + " after " + std::to_string(c.framesIn) + " frames");
    locales->ApplyLanguage(c.language);
    bridge->PlayAdsVideo(owned([&] { ++rewards; }));
    frames(c.framesIn, kDt);
    EXPECT_EQ(textOf("NativeAdText"), c.title);
    EXPECT_EQ(textOf("SkipAdText"), c.skip);
    EXPECT_NE(textOf("NativeAdNote"), "(none)");
    // Each video is ended here, and the frame after it delivers the answer, so the next case
    // starts from a fresh countdown.
    standin.skip();
    frames(1, kDt);
  }
  EXPECT_EQ(rewards, 0) << "every one was skipped";
}

TEST_F(StandinTest, AnInterstitialShowsNothingAndClosesAtTheNextFrameStart) {
  int closed = 0, failed = 0;
  // The failure callback is handed over as well, so the test can tell that the answer with cmd 9
  // runs only the closing one.
  bridge->PlayAdsVideoFail(owned([&] { ++failed; }));
  bridge->AddInsertScreenAds(owned([&] { ++closed; }), "native");
  EXPECT_EQ(standin.showing(), NativeStandin::Showing::Nothing);
  frames(1, kDt);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(failed, 0);
  EXPECT_FALSE(shown("NativeAdPanel"));
  EXPECT_EQ(nativeEvents(),
            (std::vector<std::string>{R"(native>{"cmd":"-6"})", R"(native>{"cmd":"7","name":"native"})",
                                      R"(native<{"cmd":"9","flag":"1"})"}));
  // Nothing stands between the player and the screen.
  clickAt({200, 200});
  EXPECT_EQ(underClicks, 1);
  frames(120, kDt);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(nativeEvents().empty());
}

TEST_F(StandinTest, AnInterstitialAskedForDuringABonusVideoEndsItWithoutAReward) {
  bridge->PlayAdsVideo(owned([&] { ++rewards; }));
  frames(30, kDt);
  int closed = 0;
  bridge->AddInsertScreenAds(owned([&] { ++closed; }), "1");
  EXPECT_EQ(standin.showing(), NativeStandin::Showing::Nothing);
  frames(1, kDt);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(shown("NativeAdPanel"));
  // A full video length passes after the interstitial, so a countdown left running would show up
  // as a reward or as an answer with cmd 8.
  frames(kVideoFrames, kDt);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(nativeEvents(),
            (std::vector<std::string>{R"(native>{"cmd":"6"})", R"(native>{"cmd":"7","name":"1"})",
                                      R"(native<{"cmd":"9","flag":"1"})"}));
}

TEST_F(StandinTest, ABannerIsRememberedButNeverDrawn) {
  bridge->ShowBanner({});
  frames(1, kDt);
  EXPECT_TRUE(standin.bannerShown());
  EXPECT_EQ(world().find("NativeAdOverlay"), nullptr) << "nothing is drawn for it";
  bridge->HideBanner({});
  frames(1, kDt);
  EXPECT_FALSE(standin.bannerShown());
  EXPECT_EQ(nativeEvents(), (std::vector<std::string>{R"(native>{"cmd":"10"})", R"(native>{"cmd":"11"})"}));
}

TEST_F(StandinTest, TheOverlayOutlivesASceneLoad) {
  bridge->PlayAdsVideo(owned([&] { ++rewards; }));
  frames(5, kDt);
  world().loadScene("Other");
  frames(kVideoFrames, kDt);
  EXPECT_EQ(world().sceneName(), "Other");
  EXPECT_EQ(rewards, 1);
  bridge->PlayAdsVideo(owned([&] { ++rewards; }));
  frames(1, kDt);
  EXPECT_TRUE(shown("NativeAdPanel"));
}

TEST_F(StandinTest, MessagesThatAreNotCommandsAreIgnored) {
  standin.receiveOmbrelMessage("nonsense");
  // Valid JSON, but cmd is the number 6, while the bridge sends the string "6"; it must not start
  // a video. The two frames below leave time for a late answer to appear.
  standin.receiveOmbrelMessage(R"({"cmd":6})");
  EXPECT_EQ(standin.showing(), NativeStandin::Showing::Nothing);
  frames(2, kDt);
  EXPECT_TRUE(nativeEvents().empty());
}

}  // namespace
}  // namespace brak
