// The web back end: libcurl on worker threads. Each request runs on its own thread with TLS
// verification on and a whole-request time-out; its reply is handed to its WebCall on the main
// thread at a frame start, so the frame loop never waits for the network.
//
// What counts as an answer: the probe's only online answer is 204 with no body (a redirect is
// followed three times at most, to http or https only); the form post's is a 2xx reply, which it
// does not follow redirects to. Every reply is capped at kMaxReplyBytes. Each kind of failure
// (a time-out, HTTP 500, a TLS failure, ...) is logged once, at the frame it is handed over on,
// and once more in each level run (reportFailuresAnew).
//
// Lockstep mode (headless runs): a reply is handed over at the first frame start after its
// request, waiting there for the worker if it has not finished (at most the request's time-out),
// so that a run with the same inputs sees its replies on the same frames.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "platform/event.h"
#include "platform/web.h"

namespace brak {

class CurlWeb final : public Web {
 public:
  struct Config {
    std::string probeUrl;
    float probeTimeoutSeconds = 3;     // whole probe, real seconds
    float requestTimeoutSeconds = 10;  // whole form post, real seconds
    bool lockstep = false;
    // False: the probe is never sent, and is answered at the next frame start as a host that
    // could not be reached (logged as such a failure is). A game with no leaderboard server
    // contacts nobody, and its traces are the ones an offline machine gave when it did.
    bool sendProbe = true;
  };
  // The address names this machine (localhost, 127.0.0.0/8, [::1]): a probe there reaches no one
  // else.
  static bool onThisMachine(std::string_view url);
  static constexpr std::size_t kMaxInFlight = 8;                          // more are refused at once
  static constexpr std::size_t kMaxReplyBytes = std::size_t{256} * 1024;  // a longer reply is an error

  // Hands replies over when `frameStarted` is raised; the event must outlive this back end.
  CurlWeb(Event<>& frameStarted, Config config);
  ~CurlWeb() override;
  CurlWeb(const CurlWeb&) = delete;
  CurlWeb& operator=(const CurlWeb&) = delete;

  WebCallRef probe() override;
  WebCallRef postForm(const std::string& url, const WebFormFields& fields) override;

  // The frame-start step: fills in the calls whose replies have arrived.
  void deliver();
  // Logs each kind of failure once more from here on: the game calls it as a level is built, so
  // that a run logs the same failures whatever the session did before it, and its replay leaves
  // the same trace lines.
  void reportFailuresAnew() { reported_.clear(); }
  std::size_t inFlight() const { return jobs_.size(); }

 private:
  struct Job;
  WebCallRef launch(std::string url, std::string form, bool post, float timeoutSeconds);
  void reportFailure(const Job& job);

  Event<>& frameStarted_;
  Subscription subscription_;
  Config config_;
  std::list<std::unique_ptr<Job>> jobs_;  // main thread only
  std::set<std::string> reported_;        // the kinds of failure logged so far
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable finished_;
};

}  // namespace brak
