// Web requests: the connectivity probe and a form post with integer fields that returns text.
// Requests never block the frame loop: each one returns a call record at once, which the back end
// fills in on the main thread at the start of a later frame (World::frameStarted). Timed
// sequences wait for it with `co_await WaitForWeb(call)`.
//
//   Sequence checkInternetConnection(std::function<void(bool)> action) {
//     Web* web = world().service<Web>();
//     if (!web) { action(false); co_return; }      // no back end: treat as offline
//     auto call = web->probe();
//     co_await WaitForWeb(call);
//     action(call->reply.ok);
//   }
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/sequence.h"

namespace brak {

struct WebReply {
  bool ok = false;      // the request finished without a transport or HTTP error
  long httpStatus = 0;  // 0 when no reply arrived
  std::string text;     // the reply body (capped by the back end)
  std::string error;    // what went wrong, for the log; empty when ok
};

// One request in flight. `done` turns true, and `reply` is filled, at a frame start.
struct WebCall {
  bool done = false;
  WebReply reply;
};
using WebCallRef = std::shared_ptr<const WebCall>;

// Form fields, in the order they are sent.
using WebFormFields = std::vector<std::pair<std::string, int>>;

class Web {
 public:
  virtual ~Web() = default;
  // Requests the probe address (a setting of the back end, with its own short time-out).
  // `reply.ok` is false when the device is offline.
  virtual WebCallRef probe() = 0;
  // Posts `fields` as a URL-encoded form to `url` and returns the reply text.
  virtual WebCallRef postForm(const std::string& url, const WebFormFields& fields) = 0;
};

// Waits, a frame at a time, until the call is done. It is itself a nested sequence: inside a
// sequence that is already nested, loop on `call->done` with Wait::NextFrame() instead.
inline Sequence WaitForWeb(WebCallRef call) {
  while (call && !call->done) co_await Wait::NextFrame();
}

}  // namespace brak
