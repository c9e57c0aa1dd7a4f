// The publisher bridge against a recording native layer: start-up calls, the messages each
// request sends, how answers fire the callback slots, isOpen, the trace, and the persistent
// singleton. Sections: fixture; start-up; requests; answers; trace and singleton.

#include "services/ads_manager_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/world_fixture.h"
#include "platform/audio.h"
#include "platform/native.h"
#include "services/admob_controller.h"
#include "services/const.h"
#include "services/sound_manager.h"
#include "support/log_capture.h"

namespace brak {
namespace {

// ---- fixture ----

// Records what the bridge calls, in order; `answer` plays the native side.
class RecordingNative : public NativeLayer {
 public:
  // Registration goes into the same list as the messages, so a test can check that the listener
  // was set before the first message went out. The kept pointer is the way `answer` gets back into
  // the bridge.
  void setListener(std::shared_ptr<NativeListener> l) override {
    calls.push_back("setListener");
    listener = std::move(l);
  }
  // A message is logged twice: `calls` shows its place relative to the registration, while `sent`
  // holds messages alone, so its size and last entry can be read without counting the
  // registration.
  void receiveOmbrelMessage(const std::string& m) override {
    calls.push_back(m);
    sent.push_back(m);
  }
  // Needs a registered listener, so an open bridge must have been booted first; until then the
  // pointer is null.
  void answer(const std::string& m) { listener->sendToOmbrel(m); }

  std::vector<std::string> calls;
  std::vector<std::string> sent;
  std::shared_ptr<NativeListener> listener;
};

class BridgeTest : public test::WorldTest {
 protected:
  // The switches are static members of Const, so a value set by one test would carry over into the
  // next without the reset. The native layer is provided before any scene loads, because the
  // bridge contacts it during boot().
  void SetUp() override {
    WorldTest::SetUp();
    Const::ResetSwitches();
    world().provide<NativeLayer>(&native);
  }
  // Builds a scene holding the bridge; `isOpen` is set as a scene editor would, before creation.
  // The scene also holds `screen`, the object that owns the callbacks, as a scene's menu would.
  AdsManagerInfo& boot(bool isOpen = true) {
    // The builder runs when the scene is loaded, not here. `isOpen` is captured by value, since it
    // is a parameter of boot(), while `screen` is written through `this`.
    scenes.add("Boot", [this, isOpen](World& w) {
      w.create("AdsManagerInfo").add<AdsManagerInfo>().isOpen = isOpen;
      screen = &w.create("Screen");
    });
    // The tests read the recorded calls straight after boot() with no frame in between, so
    // registration and the init message must both happen within this load.
    world().loadSceneNow("Boot");
    return *AdsManagerInfo::Instance;
  }
  // Ties a callback to whichever object `screen` points to at this moment. boot() must have run,
  // or the pointer is null; a test that loads another scene with a screen gets callbacks owned by
  // the new one.
  template <class F>
  AdsManagerInfo::Action owned(F f) {
    return AdsManagerInfo::Action(*screen, std::move(f));
  }

  RecordingNative native;
  // Both counters are raised by the callbacks below and are set back to zero by the tests that
  // loop over cases.
  int successes = 0;
  int failures = 0;
  GameObject* screen = nullptr;
  AdsManagerInfo::Action onSuccess() {
    return owned([this] { ++successes; });
  }
  AdsManagerInfo::Action onFail() {
    return owned([this] { ++failures; });
  }
};

// ---- start-up ----

TEST_F(BridgeTest, RegistersTheListenerThenSendsTheInitMessageOnce) {
  test::LogCapture log;
  AdsManagerInfo& bridge = boot();
  // The whole list is compared, so this checks the order and also that nothing else was called.
  // The exit value is "0" because SetUp reset forceToExit.
  EXPECT_EQ(native.calls, (std::vector<std::string>{"setListener", R"({"cmd":"2","exit":"0"})"}));
  EXPECT_TRUE(bridge.hasInit);
  EXPECT_TRUE(log.contains("==================================checkInit false"));
  // The second call finds hasInit already set and sends nothing. The logged word is the flag as it
  // stood on entry: false for the call made during boot, true for this one.
  bridge.checkInit();
  EXPECT_EQ(native.sent.size(), 1u);
  EXPECT_TRUE(log.contains("==================================checkInit true"));
}

TEST_F(BridgeTest, InitMessageCarriesForceToExitSetBeforeCreation) {
  // Must come before boot(), since the message is built and sent while the scene loads; a later
  // change would leave the exit value at "0".
  Const::forceToExit = true;
  boot();
  ASSERT_EQ(native.sent.size(), 1u);
  EXPECT_EQ(native.sent[0], R"({"cmd":"2","exit":"1"})");
}

TEST_F(BridgeTest, ClosedBridgeNeverContactsTheNativeLayer) {
  AdsManagerInfo& bridge = boot(false);
  bridge.PlayAdsVideo(onSuccess());
  bridge.PlayAdsVideoFail(onFail());
  bridge.AddInsertScreenAds(onSuccess(), "native");
  bridge.ShowBanner(onSuccess());
  bridge.HideBanner(onSuccess());
  // `calls` is checked rather than `sent`, so even registering the listener would fail the test.
  // The slots checked below must stay empty as well: a closed bridge does not keep a callback that
  // no answer could ever reach.
  EXPECT_TRUE(native.calls.empty());
  EXPECT_FALSE(bridge.hasInit);
  EXPECT_FALSE(bridge.onRewardedSuccessful);
  EXPECT_FALSE(bridge.onRewardedFail);
}

TEST_F(BridgeTest, NoNativeLayerMeansNoAdsAndOneLogLine) {
  test::LogCapture log;
  // Replaces the fake that SetUp provided. The bridge is open here, so the missing layer is what
  // stops the requests, not the switch.
  world().provide<NativeLayer>(nullptr);
  AdsManagerInfo& bridge = boot();
  bridge.PlayAdsVideo(onSuccess());
  EXPECT_TRUE(native.calls.empty());
  EXPECT_TRUE(log.contains("AdsManagerInfo: no native layer"));
}

// ---- requests ----

TEST_F(BridgeTest, EachRequestSendsItsMessageAndFillsItsSlot) {
  AdsManagerInfo& bridge = boot();
  // `failureSlot` names the slot the request fills: true for onRewardedFail, false for
  // onRewardedSuccessful. The other slot must stay empty.
  struct Case {
    std::function<void()> request;
    const char* message;
    bool failureSlot;
  };
  const Case cases[] = {
      {[&] { bridge.PlayAdsVideo(onSuccess()); }, R"({"cmd":"6"})", false},
      {[&] { bridge.PlayAdsVideoFail(onFail()); }, R"({"cmd":"-6"})", true},
      {[&] { bridge.AddInsertScreenAds(onSuccess(), "native"); }, R"({"cmd":"7","name":"native"})", false},
      {[&] { bridge.AddInsertScreenAds(onSuccess(), "1"); }, R"({"cmd":"7","name":"1"})", false},
      {[&] { bridge.ShowBanner(onSuccess()); }, R"({"cmd":"10"})", false},
      {[&] { bridge.HideBanner(onSuccess()); }, R"({"cmd":"11"})", false},
  };
  for (const Case& c : cases) {
    // Without emptying both slots, a callback left by the row before would spoil the check. After
    // the "6" row the success slot is full, and the "-6" row expects it empty.
    bridge.onRewardedSuccessful = {};
    bridge.onRewardedFail = {};
    c.request();
    EXPECT_EQ(native.sent.back(), c.message);
    EXPECT_EQ(static_cast<bool>(bridge.onRewardedFail), c.failureSlot) << c.message;
    EXPECT_EQ(static_cast<bool>(bridge.onRewardedSuccessful), !c.failureSlot) << c.message;
  }
}

TEST_F(BridgeTest, ANameWithQuotesIsEscapedInTheMessage) {
  AdsManagerInfo& bridge = boot();
  // The C++ literal holds a real quote and a real line break. The expected text is a raw literal,
  // so its backslashes are characters of the message: the quote becomes \" and the line break
  // becomes the two characters \n.
  bridge.AddInsertScreenAds(onSuccess(), "a\"b\n");
  EXPECT_EQ(native.sent.back(), R"({"cmd":"7","name":"a\"b\n"})");
}

// ---- answers ----

TEST_F(BridgeTest, AnswersFireTheRightSlot) {
  // The two numbers say how often each callback runs for one answer when both slots are full.
  struct Case {
    const char* answer;
    int successes, failures;
  };
  // Commands 8 and 9 treat a missing or zero flag differently. For 8 nothing runs, so {"cmd":"8"}
  // gives 0 and 0; for 9 it counts as a failure, so {"cmd":"9"} gives 0 and 1. Text that cannot be
  // read, or a command that is not exactly "8" or "9", runs nothing.
  const Case cases[] = {
      {R"({"cmd":"8","flag":"1"})", 1, 0},  // watched: the reward
      {R"({"cmd":"8","flag":"0"})", 0, 0},  // closed early: nothing at all
      {R"({"cmd":"8"})", 0, 0},
      {R"({"cmd":"9","flag":"1"})", 1, 0},
      {R"({"cmd":"9","flag":"0"})", 0, 1},  // the failure callback, not the success one
      {R"({"cmd":"9"})", 0, 1},
      {R"({"cmd":"6","flag":"1"})", 0, 0},  // not an answer
      {R"({"flag":"1"})", 0, 0},
      {R"({"cmd":"eight","flag":"1"})", 0, 0},
      {R"({"cmd":"8 ","flag":"1"})", 0, 0},
      {R"({"cmd":8,"flag":"1"})", 0, 0},  // values must be text
      {R"(["cmd","8"])", 0, 0},
      {"not json", 0, 0},
      {"", 0, 0},
  };
  AdsManagerInfo& bridge = boot();
  for (const Case& c : cases) {
    successes = failures = 0;
    // Both slots are filled again for each row, because the row before may have used one up. With
    // both full, an answer that fired the wrong slot would show in the counts.
    bridge.PlayAdsVideo(onSuccess());
    bridge.PlayAdsVideoFail(onFail());
    native.answer(c.answer);
    EXPECT_EQ(successes, c.successes) << c.answer;
    EXPECT_EQ(failures, c.failures) << c.answer;
    // A slot that fired is empty; one that did not keeps its callback.
    EXPECT_EQ(static_cast<bool>(bridge.onRewardedSuccessful), c.successes == 0) << c.answer;
    EXPECT_EQ(static_cast<bool>(bridge.onRewardedFail), c.failures == 0) << c.answer;
  }
}

TEST_F(BridgeTest, AWatchedVideoRewardsExactlyOnce) {
  AdsManagerInfo& bridge = boot();
  bridge.PlayAdsVideo(onSuccess());
  native.answer(R"({"cmd":"8","flag":"1"})");
  // The first answer emptied the slot, so the repeated one finds no callback and the count stays
  // at 1.
  native.answer(R"({"cmd":"8","flag":"1"})");
  EXPECT_EQ(successes, 1);
}

TEST_F(BridgeTest, MalformedMessagesAreLogged) {
  test::LogCapture log;
  boot();
  native.answer("{oops");
  EXPECT_TRUE(log.contains("======================ReceiveJavaMessage erro {oops"));
  // The line checked above cannot satisfy this one, because there the equals signs are followed by
  // words and not by the brace. The raw text must therefore be logged on its own too.
  EXPECT_TRUE(log.contains("=============={oops"));
}

TEST_F(BridgeTest, AnInterstitialReplacesAPendingVideoCallback) {
  AdsManagerInfo& bridge = boot();
  int video = 0, interstitial = 0;
  bridge.PlayAdsVideo(owned([&] { ++video; }));
  // Videos and interstitials share the one success slot, so the later request overwrites the
  // earlier callback. The answer then runs the interstitial's callback, and the video's is lost.
  bridge.AddInsertScreenAds(owned([&] { ++interstitial; }), "1");
  native.answer(R"({"cmd":"8","flag":"1"})");
  EXPECT_EQ(video, 0);
  EXPECT_EQ(interstitial, 1);
}

TEST_F(BridgeTest, ACallbackMayPlaceTheNextRequest) {
  AdsManagerInfo& bridge = boot();
  int second = 0;
  // Works only if the slot is emptied before the callback runs. Were it emptied afterwards, the
  // inner request's callback would be wiped out as soon as it was stored.
  bridge.PlayAdsVideo(owned([&] { bridge.PlayAdsVideo(owned([&] { ++second; })); }));
  native.answer(R"({"cmd":"8","flag":"1"})");
  EXPECT_TRUE(bridge.onRewardedSuccessful);  // the new request's callback waits for its answer
  native.answer(R"({"cmd":"8","flag":"1"})");
  EXPECT_EQ(second, 1);
}

TEST_F(BridgeTest, AFailingCallbackIsLoggedAndTheSlotEmptied) {
  test::LogCapture log;
  AdsManagerInfo& bridge = boot();
  // The exception must be caught inside the bridge; otherwise it would pass through `answer` and
  // end the test. The slot is empty afterwards, so a failing callback is not tried again by the
  // next answer.
  bridge.PlayAdsVideo(owned([] { throw std::runtime_error("boom"); }));
  native.answer(R"({"cmd":"8","flag":"1"})");
  EXPECT_TRUE(log.contains("an ad callback failed: boom"));
  EXPECT_FALSE(bridge.onRewardedSuccessful);
}

TEST_F(BridgeTest, AnAnswerThatComesAfterTheScreenThatAskedIsGoneRunsNothing) {
  // The screen goes by a scene load (its scene replaced) or by being destroyed in the frame the
  // answer comes; the bridge, kept across loads, must not call into it either way.
  struct Case {
    const char* what;
    bool sceneReplaced;
  };
  const Case cases[] = {{"its scene replaced", true}, {"destroyed this frame", false}};
  AdsManagerInfo& bridge = boot();
  // Loading this scene points `screen` at its new object, so the callbacks made below belong to
  // that object and not to the one from boot().
  scenes.add("Level", [this](World& w) { screen = &w.create("Screen"); });
  scenes.add("Other", [](World& w) { w.create("OtherScreen"); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(world().loadSceneNow("Level"));
    ASSERT_EQ(AdsManagerInfo::Instance.get(), &bridge) << "the bridge outlives the scene";
    successes = failures = 0;
    // Both slots are filled because the two answers below aim at one each: command 8 with flag 1
    // at success, command 9 with flag 0 at failure.
    bridge.PlayAdsVideo(onSuccess());
    bridge.PlayAdsVideoFail(onFail());
    if (c.sceneReplaced)
      ASSERT_TRUE(world().loadSceneNow("Other"));
    else
      screen->destroy();
    // No frame runs after destroy() in the second case, so the bridge has to notice an owner that
    // is marked as destroyed within the same frame.
    native.answer(R"({"cmd":"8","flag":"1"})");
    native.answer(R"({"cmd":"9","flag":"0"})");
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(bridge.onRewardedSuccessful) << "the slot is emptied all the same";
    EXPECT_FALSE(bridge.onRewardedFail);

    // A screen that is there gets its answer as before.
    ASSERT_TRUE(world().loadSceneNow("Level"));
    // Shows that the skipped callbacks did no lasting harm: a fresh request from a living screen
    // is rewarded once.
    bridge.PlayAdsVideo(onSuccess());
    native.answer(R"({"cmd":"8","flag":"1"})");
    EXPECT_EQ(successes, 1);
  }
}

// ---- trace and singleton ----

TEST_F(BridgeTest, TraceShowsEachMessageExactlyAsSentAndReceived) {
  // Switched on before boot(), or the init message would be missing from the trace.
  world().setTracing(true);
  AdsManagerInfo& bridge = boot();
  bridge.AddInsertScreenAds(onSuccess(), "native");
  // The space after the comma is deliberate input: the trace must show the text as it came, and a
  // version parsed and written out again could lose it.
  native.answer(R"({"cmd":"9", "flag":"1"})");
  std::vector<std::string> nativeEvents;
  // The world's trace holds other events too. rfind with position 0 can match at the start alone,
  // so this keeps the entries that begin with "native".
  for (const auto& e : world().takeEvents())
    if (e.rfind("native", 0) == 0) nativeEvents.push_back(e);
  EXPECT_EQ(nativeEvents, (std::vector<std::string>{R"(native>{"cmd":"2","exit":"0"})",
                                                    R"(native>{"cmd":"7","name":"native"})",
                                                    R"(native<{"cmd":"9", "flag":"1"})"}));
}

TEST_F(BridgeTest, AMessageWithNoBridgeIsDropped) {
  test::LogCapture log;
  boot();
  // This copy of the shared pointer keeps the listener alive after the bridge is gone, as a native
  // layer still holding it would.
  auto listener = native.listener;
  AdsManagerInfo::Instance->gameObject().destroy();
  // The destruction takes effect with the next frame; the assertion below makes sure the bridge is
  // really gone before the message is delivered.
  frames(1);
  ASSERT_FALSE(AdsManagerInfo::Instance);
  listener->sendToOmbrel(R"({"cmd":"8","flag":"1"})");
  EXPECT_TRUE(log.contains("no publisher bridge; message dropped"));
}

TEST_F(BridgeTest, ALaterCopyDestroysItselfAndTheFirstStays) {
  AdsManagerInfo& first = boot();
  // The bridge from boot() is kept across the load, so this scene adds a second one beside it.
  scenes.add("Next", [](World& w) { w.create("AdsManagerInfo").add<AdsManagerInfo>(); });
  world().loadSceneNow("Next");
  frames(1);
  EXPECT_EQ(AdsManagerInfo::Instance.get(), &first);
  // The copy must give way before it contacts the native layer: a second init message would make
  // this 2.
  EXPECT_EQ(native.sent.size(), 1u);  // one init message only
  int found = 0;
  world().forEachObject([&](GameObject& o) {
    // An object already marked as destroyed may still be visited, so it is left out of the count.
    if (o.name() == "AdsManagerInfo" && !o.isDestroyed()) ++found;
  });
  EXPECT_EQ(found, 1);
}

TEST_F(BridgeTest, AdmobControllerServesNoAdsAndStaysSingle) {
  scenes.add("A", [](World& w) {
    // Both controllers come from the same scene, so one has to give way to the other without a
    // scene load between them.
    w.create("AdmobController").add<AdmobController>();
    w.create("AdmobController").add<AdmobController>();
  });
  world().loadSceneNow("A");
  frames(1);
  ASSERT_TRUE(AdmobController::instance);
  int found = 0;
  world().forEachObject([&](GameObject& o) {
    if (o.name() == "AdmobController" && !o.isDestroyed()) ++found;
  });
  EXPECT_EQ(found, 1);
  EXPECT_FALSE(AdmobController::instance->IsLoadedInterstitial());
}

TEST_F(BridgeTest, AdmobHandlersPauseAndResumeMusicAndEngine) {
  // Static because the outputs are given its address, and the world that owns them belongs to the
  // fixture and so outlives the test body.
  static const AudioClip clip{"music", 10, 0, {}};
  scenes.add("A", [](World& w) {
    GameObject& o = w.create("SoundManager");
    auto& sound = o.add<SoundManager>();
    sound.carSound = &w.create("carSound", &o).add<AudioOutput>();
    sound.carEngine = &w.create("carEngine", &o).add<AudioOutput>();
    w.create("AdmobController").add<AdmobController>();
  });
  world().loadSceneNow("A");
  SoundManager& sound = *SoundManager::instance;
  // Both outputs must be playing before the ad opens, or the change to paused and back would prove
  // nothing.
  for (AudioOutput* out : {sound.carSound, sound.carEngine}) {
    out->setClip(&clip);
    out->Play();
  }
  AdmobController::instance->HandleOnAdOpened();
  EXPECT_TRUE(sound.carSound->isPaused());
  EXPECT_TRUE(sound.carEngine->isPaused());
  AdmobController::instance->HandleOnAdClosed();
  EXPECT_EQ(sound.carSound->state(), AudioOutput::State::Playing);
  EXPECT_EQ(sound.carEngine->state(), AudioOutput::State::Playing);
}

}  // namespace
}  // namespace brak
