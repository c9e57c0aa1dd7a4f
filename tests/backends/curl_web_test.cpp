// The curl web back end against a loopback HTTP server started by the test: the form it posts,
// replies handed over only at frame starts, lockstep delivery, errors and time-outs, and the
// bridge's RequestServer end to end. Sections: helpers; form post; delivery; errors; probe;
// RequestServer.

#include "backends/desktop/curl_web.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/loopback_http.h"
#include "engine/world_fixture.h"
#include "services/ads_manager_info.h"
#include "services/const.h"
#include "support/log_capture.h"

namespace brak {
namespace {

using namespace std::chrono_literals;

// ---- helpers ----

// Raises frame starts until the call is done; gives up after a few seconds.
bool pump(Event<>& frameStarted, const WebCallRef& call, int* frames = nullptr) {
  // The 8 s limit is longer than both time-outs set in config(), 2 s for a probe and 3 s for a
  // request, so a call that runs into its own time-out still ends inside this loop. The steady
  // clock keeps the limit right if the system time is changed.
  const auto until = std::chrono::steady_clock::now() + 8s;
  int n = 0;
  while (!call->done && std::chrono::steady_clock::now() < until) {
    frameStarted.raise();
    ++n;
    // The pause gives the worker time to run instead of spinning on frame starts. It is skipped
    // once the call is done.
    if (!call->done) std::this_thread::sleep_for(1ms);
  }
  if (frames) *frames = n;
  return call->done;
}

// With no arguments the probe address is empty, which suits tests that only post forms. With
// lockstep off, a frame start returns without waiting for the worker.
CurlWeb::Config config(std::string probeUrl = {}, bool lockstep = false) {
  CurlWeb::Config c;
  c.probeUrl = std::move(probeUrl);
  c.probeTimeoutSeconds = 2;
  c.requestTimeoutSeconds = 3;
  c.lockstep = lockstep;
  return c;
}

// A loopback port that nothing listens on: bound, then closed.
std::string closedPortUrl() {
  // Declared outside the inner scope so that the number outlives the server, whose destructor runs
  // at the closing brace, before the URL is built.
  int port = 0;
  {
    test::LoopbackHttp probe([](const test::HttpRequest&) { return test::HttpResponse{}; });
    port = probe.port();
  }
  return "http://127.0.0.1:" + std::to_string(port) + "/";
}

// ---- form post ----

TEST(CurlWeb, PostsIntegerFieldsAsAUrlEncodedForm) {
  test::LoopbackHttp server([](const test::HttpRequest&) {
    return test::HttpResponse{200, R"({"status":"1"})"};
  });
  Event<> frameStarted;
  CurlWeb web(frameStarted, config());
  const WebCallRef call =
      web.postForm(server.url("/switch"), {{"gameid", 7}, {"platid", -8}, {"versionnumber", 9}});
  ASSERT_TRUE(pump(frameStarted, call));
  EXPECT_TRUE(call->reply.ok) << call->reply.error;
  EXPECT_EQ(call->reply.httpStatus, 200);
  EXPECT_EQ(call->reply.text, R"({"status":"1"})");
  const auto requests = server.requests();
  // Fatal on purpose, because the lines below index requests[0].
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/switch");
  EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
  // The fields keep the order in which they were passed, and the minus sign of -8 goes out as it
  // is.
  EXPECT_EQ(requests[0].body, "gameid=7&platid=-8&versionnumber=9");
}

// ---- delivery ----

TEST(CurlWeb, RepliesArriveOnlyAtAFrameStartAndFramesGoOnMeanwhile) {
  test::LoopbackHttp server([](const test::HttpRequest&) { return test::HttpResponse{200, "ok"}; });
  // Held before the post, so that no reply can come in during the thirty frames below.
  server.hold();
  Event<> frameStarted;
  CurlWeb web(frameStarted, config());
  const WebCallRef call = web.postForm(server.url(), {{"a", 1}});
  for (int i = 0; i < 30; ++i) {
    frameStarted.raise();  // returns at once although the server has not answered
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_FALSE(call->done);
  EXPECT_EQ(web.inFlight(), 1u);
  server.release();
  // The worker finishes on its own, but the call changes only inside a frame start.
  while (server.requests().empty()) std::this_thread::sleep_for(1ms);
  // By now the server has logged the request. The pause lets its answer reach the worker, so that
  // the check below shows a finished transfer waiting for a frame start and not one still under
  // way.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(call->done);
  ASSERT_TRUE(pump(frameStarted, call));
  EXPECT_EQ(call->reply.text, "ok");
  EXPECT_EQ(web.inFlight(), 0u);
}

TEST(CurlWeb, LockstepHandsEachReplyOverAtTheFirstFrameStart) {
  test::LoopbackHttp server([](const test::HttpRequest&) { return test::HttpResponse{200, "late"}; });
  server.hold();
  Event<> frameStarted;
  CurlWeb web(frameStarted, config({}, /*lockstep=*/true));
  const WebCallRef call = web.postForm(server.url(), {{"a", 1}});
  // The release has to come from a second thread, because raise() blocks this one until the reply
  // is in. The 200 ms stay well under the 3 s request time-out, so the call ends with the reply.
  std::thread releaser([&] {
    std::this_thread::sleep_for(200ms);
    server.release();
  });
  frameStarted.raise();  // waits for the worker
  // Joined before the locals that the lambda captured by reference go away; destroying a thread
  // that is still joinable would end the program.
  releaser.join();
  EXPECT_TRUE(call->done);
  EXPECT_EQ(call->reply.text, "late");
}

// ---- errors ----

TEST(CurlWeb, FailuresAreReportedWithTheirReason) {
  // Ten bytes over the limit, so the reply is refused for its length although its status is 200.
  const std::string big(CurlWeb::kMaxReplyBytes + 10, 'x');
  struct Case {
    test::HttpResponse response;
    const char* reason;
  };
  const Case cases[] = {
      {{500, "oops"}, "HTTP 500"},
      {{404, ""}, "HTTP 404"},
      {{200, "", true}, ""},  // the server hangs up: a transport error
      {{200, big}, "longer than"},
  };
  // Each case gets its own server and client, so nothing carries over. The handler holds c by
  // reference, which is sound because the server dies within the same iteration.
  for (const Case& c : cases) {
    test::LoopbackHttp server([&](const test::HttpRequest&) { return c.response; });
    Event<> frameStarted;
    CurlWeb web(frameStarted, config());
    const WebCallRef call = web.postForm(server.url(), {{"a", 1}});
    ASSERT_TRUE(pump(frameStarted, call));
    EXPECT_FALSE(call->reply.ok) << c.reason;
    EXPECT_FALSE(call->reply.error.empty());
    // An empty reason is found at position 0 in any string, so for the hang-up case this line
    // proves nothing, and the check for a non-empty error above is the one that counts.
    EXPECT_NE(call->reply.error.find(c.reason), std::string::npos) << call->reply.error;
  }
}

TEST(CurlWeb, RefusedConnectionAndForeignSchemesFail) {
  Event<> frameStarted;
  CurlWeb web(frameStarted, config());
  for (const std::string& url :
       {closedPortUrl(), std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/")}) {
    const WebCallRef call = web.postForm(url, {{"a", 1}});
    ASSERT_TRUE(pump(frameStarted, call));
    EXPECT_FALSE(call->reply.ok) << url;
    // If the file scheme were let through, the contents of the local file could turn up here as
    // the reply.
    EXPECT_TRUE(call->reply.text.empty()) << url;
  }
}

TEST(CurlWeb, HttpsIsSpokenAndAPlainServerFailsTheHandshake) {
  test::LoopbackHttp server([](const test::HttpRequest&) { return test::HttpResponse{200, "plain"}; });
  Event<> frameStarted;
  CurlWeb web(frameStarted, config());
  const WebCallRef call =
      web.postForm("https://127.0.0.1:" + std::to_string(server.port()) + "/", {{"a", 1}});
  ASSERT_TRUE(pump(frameStarted, call));
  EXPECT_FALSE(call->reply.ok);
  // The server answers in plain HTTP only. Getting its body would mean that the client had dropped
  // to an unencrypted connection for an https address.
  EXPECT_NE(call->reply.text, "plain");
  EXPECT_NE(call->reply.error.find("SSL"), std::string::npos) << call->reply.error;
}

TEST(CurlWeb, RequestsBeyondTheLimitAreRefusedAndTeardownDoesNotWait) {
  test::LoopbackHttp server([](const test::HttpRequest&) { return test::HttpResponse{200, "x"}; });
  server.hold();
  Event<> frameStarted;
  auto web = std::make_unique<CurlWeb>(frameStarted, config());
  std::vector<WebCallRef> calls;
  // The <= makes one call more than the limit: indices 0 to kMaxInFlight - 1 fill it, and the
  // last, at kMaxInFlight, is the one refused.
  for (std::size_t i = 0; i <= CurlWeb::kMaxInFlight; ++i)
    calls.push_back(web->postForm(server.url(), {{"i", 1}}));
  // One frame start must be enough to hand over the refusal, while the accepted calls stay open
  // because the server is still held.
  frameStarted.raise();
  EXPECT_TRUE(calls.back()->done);
  EXPECT_NE(calls.back()->reply.error.find("too many"), std::string::npos);
  EXPECT_FALSE(calls.front()->done);
  web.reset();  // aborts the transfers still waiting for the held server
  // The references in the vector are read after the client is gone. An aborted call stays not
  // done, so code waiting on one gets no reply from the teardown. The < leaves out the refused
  // call, which was done already.
  for (std::size_t i = 0; i < CurlWeb::kMaxInFlight; ++i) EXPECT_FALSE(calls[i]->done);
}

// ---- probe ----

TEST(CurlWeb, ProbeReportsOnlineAndOffline) {
  // Status 204 with an empty body must count as online, so success cannot depend on there being
  // any text.
  test::LoopbackHttp server([](const test::HttpRequest&) { return test::HttpResponse{204, ""}; });
  Event<> frameStarted;
  {
    CurlWeb web(frameStarted, config(server.url("/generate_204")));
    const WebCallRef call = web.probe();
    ASSERT_TRUE(pump(frameStarted, call));
    EXPECT_TRUE(call->reply.ok) << call->reply.error;
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].path, "/generate_204");
  }
  {
    CurlWeb web(frameStarted, config(closedPortUrl()));
    const WebCallRef call = web.probe();
    ASSERT_TRUE(pump(frameStarted, call));
    EXPECT_FALSE(call->reply.ok);
  }
  {
    // Without a probe address the call is already done when probe() returns. No frame start is
    // raised here, unlike in the two blocks above.
    CurlWeb web(frameStarted, config(""));
    const WebCallRef call = web.probe();
    EXPECT_TRUE(call->done);
    EXPECT_FALSE(call->reply.ok);
  }
}

TEST(CurlWeb, ASilentProbeTimesOutAsOffline) {
  test::LoopbackHttp server([](const test::HttpRequest&) { return test::HttpResponse{200, ""}; });
  server.hold();
  Event<> frameStarted;
  CurlWeb::Config c = config(server.url());
  c.probeTimeoutSeconds = 0.3f;
  c.lockstep = true;  // the frame start waits, but no longer than the time-out
  CurlWeb web(frameStarted, c);
  const WebCallRef call = web.probe();
  // A single frame start, with no pump(): in lockstep it blocks until the worker gives up after
  // about 0.3 s, and hands that failure over.
  frameStarted.raise();
  EXPECT_TRUE(call->done);
  EXPECT_FALSE(call->reply.ok);
  // The first letter is left out so that both "Timed out" and "timed out" match.
  EXPECT_NE(call->reply.error.find("imed out"), std::string::npos) << call->reply.error;
}

// ---- what is logged ----

// Every kind of failure, of the probe and of the form post, is named in the log: once, however
// often it recurs in the session. Only the probe's own answer, 204 with no body, is online.
TEST(CurlWeb, EachKindOfFailureIsLoggedOnceASession) {
  const std::string huge(100u << 20, 'x');  // 100 MiB
  struct Case {
    const char* name;
    bool probe;
    test::HttpResponse response;  // a location of "self" redirects to the same address
    const char* logged;
    bool https = false;  // spoken to the plain server
    bool hold = false;   // the server never answers
  };
  const Case cases[] = {
      {"HTTP 500", true, {500, "oops"}, "HTTP 500"},
      {"HTTP 404", true, {404, ""}, "HTTP 404"},
      {"a sign-in page", true, {200, "<html>Sign in to the hotel's network</html>"}, "not the probe's 204"},
      {"200 with no body", true, {200, ""}, "not the probe's 204"},
      {"a redirect loop", true, {302, "", false, "self"}, "redirects"},
      {"a redirect to a file", true, {302, "", false, "file:///etc/hostname"}, "Unsupported protocol"},
      {"a body of 100 MiB", true, {200, huge}, "longer than 262144 bytes"},
      {"a body of unknown length", true, {200, std::string(1u << 20, 'x'), false, "", true}, "longer than"},
      {"TLS to a plain port", true, {204, ""}, "SSL", true},
      {"a time-out", true, {204, ""}, "could not be reached", false, true},
      {"a post's HTTP 503", false, {503, R"({"status":"1"})"}, "HTTP 503"},
      {"a post redirected", false, {302, "", false, "self"}, "HTTP 302"},
      {"a post's reply past the cap",
       false,
       {200, std::string(CurlWeb::kMaxReplyBytes + 1, '{')},
       "longer than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string self;
    test::LoopbackHttp server([&](const test::HttpRequest&) {
      test::HttpResponse r = c.response;
      if (r.location == "self") r.location = self;
      return r;
    });
    self = c.https ? "https://127.0.0.1:" + std::to_string(server.port()) + "/" : server.url("/");
    if (c.hold) server.hold();
    CurlWeb::Config settings = config(self);
    if (c.hold) settings.probeTimeoutSeconds = settings.requestTimeoutSeconds = 0.3f;
    test::LogCapture log;
    {
      Event<> frameStarted;
      CurlWeb web(frameStarted, settings);
      for (int attempt = 0; attempt < 2; ++attempt) {
        const WebCallRef call = c.probe ? web.probe() : web.postForm(self, {{"a", 1}});
        ASSERT_TRUE(pump(frameStarted, call));
        EXPECT_FALSE(call->reply.ok) << call->reply.error;
        EXPECT_TRUE(call->reply.text.empty());
      }
    }
    server.release();
    std::vector<std::string> webLines;
    for (const auto& l : log.lines)
      if (l.rfind("web: ", 0) == 0) webLines.push_back(l);
    EXPECT_EQ(webLines.size(), 1u) << "logged " << webLines.size() << " times";
    if (webLines.empty()) continue;
    EXPECT_NE(
        webLines[0].find(c.probe ? "the connectivity probe (" + self + ") failed" : "a form post failed"),
        std::string::npos)
        << webLines[0];
    EXPECT_NE(webLines[0].find(c.logged), std::string::npos) << webLines[0];
  }
}

// The probe's answer is online and logs nothing; the form post still takes a JSON reply of any
// sane size, up to the cap.
TEST(CurlWeb, TheAnswersThatCountAreTakenWithoutALogLine) {
  std::string json = R"({"status":"1","data":{"pad":")" + std::string(200 * 1024, 'x') + R"("}})";
  test::LoopbackHttp server([&](const test::HttpRequest& r) {
    return r.method == "GET" ? test::HttpResponse{204, ""} : test::HttpResponse{201, json};
  });
  test::LogCapture log;
  Event<> frameStarted;
  CurlWeb web(frameStarted, config(server.url("/generate_204")));
  const WebCallRef probe = web.probe();
  ASSERT_TRUE(pump(frameStarted, probe));
  EXPECT_TRUE(probe->reply.ok) << probe->reply.error;
  const WebCallRef post = web.postForm(server.url("/state"), {{"gameid", 1}});
  ASSERT_TRUE(pump(frameStarted, post));
  EXPECT_TRUE(post->reply.ok) << post->reply.error;
  EXPECT_EQ(post->reply.text, json);
  for (const auto& l : log.lines) EXPECT_NE(l.rfind("web: ", 0), 0u) << l;
}

// Different kinds each have their line, the probe's apart from the post's.
TEST(CurlWeb, EveryKindHasItsOwnLine) {
  int status = 500;
  test::LoopbackHttp server([&](const test::HttpRequest&) { return test::HttpResponse{status, ""}; });
  test::LogCapture log;
  Event<> frameStarted;
  CurlWeb web(frameStarted, config(server.url()));
  for (const int s : {500, 404, 500, 404}) {
    status = s;
    ASSERT_TRUE(pump(frameStarted, web.probe()));
    ASSERT_TRUE(pump(frameStarted, web.postForm(server.url(), {{"a", 1}})));
  }
  std::vector<std::string> webLines;
  for (const auto& l : log.lines)
    if (l.rfind("web: ", 0) == 0) webLines.push_back(l.substr(0, l.find(':', 5)));
  EXPECT_EQ(webLines.size(), 4u);
  EXPECT_EQ(log.lines.size(), 4u);
}

// A host that cannot be reached fails one way on an idle machine and another on a busy one (a
// refused or unresolved connection at once, or a time-out): the log names them as one kind, so
// that a headless trace is the same however loaded the machine is. The reply keeps curl's words.
TEST(CurlWeb, AnUnreachableHostIsOneKindWhetherRefusedOrTimedOut) {
  test::LoopbackHttp silent([](const test::HttpRequest&) { return test::HttpResponse{204, ""}; });
  silent.hold();
  CurlWeb::Config c = config();
  c.requestTimeoutSeconds = 0.3f;
  test::LogCapture log;
  std::vector<std::string> errors;
  {
    Event<> frameStarted;
    CurlWeb web(frameStarted, c);
    for (const std::string& url : {closedPortUrl(), silent.url("/")}) {
      const WebCallRef call = web.postForm(url, {{"a", 1}});
      ASSERT_TRUE(pump(frameStarted, call));
      EXPECT_FALSE(call->reply.ok);
      errors.push_back(call->reply.error);
    }
  }
  silent.release();
  EXPECT_NE(errors[0], errors[1]) << "the replies say what happened";
  std::vector<std::string> webLines;
  for (const auto& l : log.lines)
    if (l.rfind("web: ", 0) == 0) webLines.push_back(l);
  ASSERT_EQ(webLines.size(), 1u);
  EXPECT_NE(webLines[0].find("could not be reached"), std::string::npos) << webLines[0];
}

// With no leaderboard server set the probe is answered at the next frame as unreachable, and
// the log says that nothing was sent: it names no host, since none was asked.
TEST(CurlWeb, AProbeThatIsNotSentSaysSoAndNamesNoHost) {
  CurlWeb::Config c = config();
  c.probeUrl = "https://probe.invalid/generate_204";
  c.sendProbe = false;
  test::LogCapture log;
  Event<> frameStarted;
  CurlWeb web(frameStarted, c);
  for (int i = 0; i < 2; ++i) {
    const WebCallRef call = web.probe();
    ASSERT_TRUE(pump(frameStarted, call));
    EXPECT_FALSE(call->reply.ok);
  }
  std::vector<std::string> webLines;
  for (const auto& l : log.lines)
    if (l.rfind("web: ", 0) == 0) webLines.push_back(l);
  ASSERT_EQ(webLines.size(), 1u) << "once, not at every probe";
  EXPECT_NE(webLines[0].find("not sent"), std::string::npos) << webLines[0];
  EXPECT_EQ(webLines[0].find("probe.invalid"), std::string::npos) << webLines[0];
}

// ---- RequestServer ----

class RequestServerTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The switches and ids are static and outlive each test, so they are set afresh here. The
    // three ids differ, so a swapped field would show in the posted body.
    Const::ResetSwitches();
    Const::GAME_ID = 11;
    Const::PLAT_ID = 22;
    Const::VERSION_CODE = 33;
    web = std::make_unique<CurlWeb>(world().frameStarted(), config());
    // The world gets a plain pointer and the fixture keeps ownership. This comes before the scene
    // is loaded, so the service is in place when the bridge is created.
    world().provide<Web>(web.get());
    scenes.add("Boot", [](World& w) { w.create("AdsManagerInfo").add<AdsManagerInfo>(); });
    world().loadSceneNow("Boot");
  }
  void TearDown() override {
    web.reset();  // before the world whose frame-start event it listens to
    world_.reset();
    Const::SERVER_URL.clear();
  }
  // Runs RequestServer on the bridge to its end.
  void request() {
    AdsManagerInfo& bridge = *AdsManagerInfo::Instance;
    bridge.start(bridge.RequestServer());
    const auto until = std::chrono::steady_clock::now() + 8s;
    // When nothing was posted, as with an empty SERVER_URL, inFlight() is zero at once and only
    // the two closing frames run.
    while (web->inFlight() > 0 && std::chrono::steady_clock::now() < until) {
      frames(1);
      std::this_thread::sleep_for(1ms);
    }
    frames(2);  // the sequence resumes on the frame after the hand-over
  }
  std::unique_ptr<CurlWeb> web;
};

TEST_F(RequestServerTest, PostsTheIdsAndAppliesTheReply) {
  test::LogCapture log;
  const std::string reply =
      R"({"status":"1","data":{"1002":{"status":"1"},"1011":{"status":"1"},"1014":{"status":"0"}}})";
  test::LoopbackHttp server([&](const test::HttpRequest&) { return test::HttpResponse{200, reply}; });
  Const::SERVER_URL = server.url("/state");
  request();
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].body, "gameid=11&platid=22&versionnumber=33");
  // The reply mixes "1" and "0", and the switches end up mixed too, so a handler that set them all
  // alike would fail here.
  EXPECT_TRUE(Const::adShow);
  EXPECT_TRUE(Const::permanent_banner);
  EXPECT_TRUE(Const::forceToExit);
  EXPECT_FALSE(Const::autoVedio);
  EXPECT_TRUE(log.contains("===================" + reply));
}

// The 503 case carries a body that would be valid with status 200, which shows that the HTTP
// status decides before the text is used.
TEST_F(RequestServerTest, BadRepliesAndFailuresAreLoggedAndChangeNothing) {
  struct Case {
    test::HttpResponse response;
    const char* logged;
  };
  const Case cases[] = {
      {{200, "<html>maintenance</html>"}, "RequestServer: malformed reply"},
      {{503, R"({"status":"1"})"}, "HTTP 503"},
      {{200, "", true}, "RequestServer: "},
  };
  for (const Case& c : cases) {
    test::LogCapture log;
    test::LoopbackHttp server([&](const test::HttpRequest&) { return c.response; });
    Const::SERVER_URL = server.url();
    // Set to true, unlike adShow, which is expected to stay false. Between them the two checks
    // catch a failure path that turns switches on as well as one that clears them.
    Const::forceToExit = true;
    request();
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(Const::adShow) << c.logged;
    EXPECT_TRUE(Const::forceToExit) << c.logged;
    EXPECT_TRUE(log.contains(c.logged)) << c.logged;
  }
}

TEST_F(RequestServerTest, NoServerAddressSendsNothing) {
  test::LogCapture log;
  Const::SERVER_URL.clear();
  request();
  EXPECT_EQ(web->inFlight(), 0u);
  EXPECT_TRUE(log.contains("no SERVER_URL"));
}

}  // namespace
}  // namespace brak
