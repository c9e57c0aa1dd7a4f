/*
 * Runs HTTP requests on worker threads and brings their results back to the main thread. A request
 * becomes a job in a main-thread list, its worker does the blocking transfer and then marks the
 * job finished, and the frame-start step joins that worker and fills in the caller's call object.
 * The worker touches only its own job, the shared stop flag, and the mutex and condition variable
 * that announce completion. Teardown must therefore raise the flag and join each worker before
 * those members go away.
 */
#include "backends/desktop/curl_web.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <curl/curl.h>

namespace brak {
namespace {

struct Transfer {
  std::string body;
  bool tooLong = false;
  const std::atomic<bool>* stopping = nullptr;
};

// Returning anything other than n makes libcurl fail the transfer, so an endless reply cannot fill
// memory. A body of exactly the limit passes: with 262000 of 262144 bytes held, a chunk of 144 is
// kept and one of 145 is refused whole.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t.body.size() + n > CurlWeb::kMaxReplyBytes) {
    t.tooLong = true;
    return 0;  // ends the transfer with a write error
  }
  t.body.append(data, n);
  return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A non-zero answer aborts the transfer: the back end is being torn down.
  return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;
}

// At least 1, because libcurl reads a time-out of 0 as "no limit" or "use the default": 0.0002 s
// rounds to 0 and becomes 1 ms, while 3 s gives 3000.
long millis(float seconds) { return std::max(1L, std::lround(static_cast<double>(seconds) * 1000.0)); }

WebReply perform(const std::string& url, const std::string& form, bool post, float timeoutSeconds,
                 const std::atomic<bool>& stopping) {
  WebReply reply;
  CURL* h = curl_easy_init();
  if (!h) {
    reply.error = "cannot start a web request";
    return reply;
  }
  Transfer t;
  t.stopping = &stopping;
  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Without this libcurl may use signals for time-outs, which is unsafe in a process with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, millis(timeoutSeconds));
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, millis(timeoutSeconds));
  curl_easy_setopt(h, CURLOPT_USERAGENT, "brakkalor/0.1");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  // The progress callback is called only when this is 0; without it the stop flag would go unseen
  // until the time-out.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  if (post) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // The size has to be set before COPYPOSTFIELDS, which uses it to know how many bytes to copy.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
    curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, form.c_str());
  } else {
    // The probe may be redirected (a portal, a moved page), a few times at most.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 3L);
  }
  const CURLcode rc = curl_easy_perform(h);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.httpStatus);
  curl_easy_cleanup(h);

  // Tested before rc, since the refused chunk also shows up there as a plain write error that
  // would hide the real cause.
  if (t.tooLong) {
    reply.error = url + ": the reply is longer than " + std::to_string(CurlWeb::kMaxReplyBytes) + " bytes";
  } else if (rc != CURLE_OK) {
    reply.error = url + ": " + (errorText[0] ? errorText : curl_easy_strerror(rc));
  } else if (reply.httpStatus >= 400) {
    reply.error = url + ": HTTP " + std::to_string(reply.httpStatus);
  } else {
    reply.ok = true;
  }
  reply.text = std::move(t.body);
  return reply;
}

std::string encodeForm(const WebFormFields& fields) {
  std::string out;
  CURL* h = curl_easy_init();
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    // Only names need escaping, as the values are numbers: {"a b", 3} and {"c", 4} give
    // "a%20b=3&c=4". If libcurl cannot escape a name, it goes in as it stands.
    char* escaped = h ? curl_easy_escape(h, name.c_str(), static_cast<int>(name.size())) : nullptr;
    out += escaped ? escaped : name;
    curl_free(escaped);
    out += '=';
    out += std::to_string(value);
  }
  if (h) curl_easy_cleanup(h);
  return out;
}

}  // namespace

struct CurlWeb::Job {
  std::shared_ptr<WebCall> call;
  WebReply reply;  // written by the worker before `finished`
  std::atomic<bool> finished{false};
  std::thread worker;
};

CurlWeb::CurlWeb(Event<>& frameStarted, Config config)
    : frameStarted_(frameStarted), config_(std::move(config)) {
  static std::once_flag once;
  // Global set-up is done once per process, before a worker can exist, so that no two threads end
  // up doing it implicitly at the same time.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  subscription_ = frameStarted_.subscribe([this] { deliver(); });
}

// Unsubscribing first rules out a delivery during teardown. Calls still in flight are not marked
// done.
CurlWeb::~CurlWeb() {
  frameStarted_.unsubscribe(subscription_);
  stopping_ = true;
  for (auto& job : jobs_)
    if (job->worker.joinable()) job->worker.join();
}

WebCallRef CurlWeb::probe() {
  // This call is done on return, unlike those from launch, which complete at a frame start.
  if (config_.probeUrl.empty()) {
    auto call = std::make_shared<WebCall>();
    call->done = true;
    call->reply.error = "no probe address in the settings";
    return call;
  }
  return launch(config_.probeUrl, {}, false, config_.probeTimeoutSeconds);
}

WebCallRef CurlWeb::postForm(const std::string& url, const WebFormFields& fields) {
  return launch(url, encodeForm(fields), true, config_.requestTimeoutSeconds);
}

WebCallRef CurlWeb::launch(std::string url, std::string form, bool post, float timeoutSeconds) {
  auto job = std::make_unique<Job>();
  job->call = std::make_shared<WebCall>();
  WebCallRef call = job->call;
  if (jobs_.size() >= kMaxInFlight) {
    // Refused, and reported like any failure at the next frame start.
    job->reply.error = url + ": too many web requests in flight";
    job->finished = true;
    jobs_.push_back(std::move(job));
    return call;
  }
  // The job lives on the heap behind a unique_ptr, so this pointer holds while the list changes;
  // the job is erased only after its worker is joined.
  Job* raw = job.get();
  jobs_.push_back(std::move(job));
  raw->worker = std::thread([this, raw, url = std::move(url), form = std::move(form), post, timeoutSeconds] {
    WebReply reply = perform(url, form, post, timeoutSeconds, stopping_);
    {
      // Setting the flag under the mutex keeps it from changing between the waiter's check and its
      // sleep, which would lose the wake-up.
      std::lock_guard lock(mutex_);
      raw->reply = std::move(reply);
      raw->finished = true;
    }
    finished_.notify_all();
  });
  return call;
}

void CurlWeb::deliver() {
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    Job& job = **it;
    if (config_.lockstep && !job.finished) {
      std::unique_lock lock(mutex_);
      finished_.wait(lock, [&] { return job.finished.load(); });
    }
    if (!job.finished) {
      ++it;
      continue;
    }
    // A refused job has no thread to join. For the others the join is short, as the worker has at
    // most its notification left to do.
    if (job.worker.joinable()) job.worker.join();
    job.call->reply = std::move(job.reply);
    job.call->done = true;
    it = jobs_.erase(it);
  }
}

}  // namespace brak
