#include "backends/desktop/curl_web.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include <curl/curl.h>

#include "platform/log.h"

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

// The one summary of every way a host is not reached: the same line whatever the cause.
constexpr const char* kUnreachable =
    "the host could not be reached (no network, an unknown name, or no answer in time)";

// At least 1, because libcurl reads a time-out of 0 as "no limit" or "use the default": 0.0002 s
// rounds to 0 and becomes 1 ms, while 3 s gives 3000.
long millis(float seconds) { return std::max(1L, std::lround(static_cast<double>(seconds) * 1000.0)); }

// A request's reply, with what kind of failure it was (empty when it succeeded) and a line for
// the log that says the same every time that kind recurs (no elapsed times, no byte counts).
struct Outcome {
  WebReply reply;
  std::string kind;
  std::string summary;
};

Outcome perform(const std::string& url, const std::string& form, bool post, float timeoutSeconds,
                const std::atomic<bool>& stopping) {
  Outcome out;
  WebReply& reply = out.reply;
  const auto fail = [&](std::string kind, std::string summary, std::string error) {
    out.kind = std::move(kind);
    out.summary = std::move(summary);
    reply.ok = false;
    reply.error = std::move(error);
  };
  CURL* h = curl_easy_init();
  if (!h) {
    fail("init", "cannot start a web request", "cannot start a web request");
    return out;
  }
  Transfer t;
  t.stopping = &stopping;
  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  // Plain and secure web only, also after a redirect: never file://, ftp:// or any other scheme.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, millis(timeoutSeconds));
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, millis(timeoutSeconds));
  curl_easy_setopt(h, CURLOPT_USERAGENT, "brakkalor/0.1");
  // A reply that announces a body past the cap is refused before any of it is read; one that
  // does not announce its length is cut by the write callback.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(CurlWeb::kMaxReplyBytes));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  if (post) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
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

  const std::string cap = std::to_string(CurlWeb::kMaxReplyBytes);
  if (t.tooLong || rc == CURLE_FILESIZE_EXCEEDED) {
    fail("too long", "the reply is longer than " + cap + " bytes",
         url + ": the reply is longer than " + cap + " bytes");
  } else if (rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY ||
             rc == CURLE_COULDNT_CONNECT || rc == CURLE_OPERATION_TIMEDOUT) {
    // One kind: which of these an offline machine gives depends on how busy it is (a name that
    // resolves nowhere fails at once when the machine is idle and times out when it is loaded),
    // and a headless trace that logs it must be the same on every run.
    fail("unreachable", kUnreachable, url + ": " + (errorText[0] ? errorText : curl_easy_strerror(rc)));
  } else if (rc != CURLE_OK) {
    fail("curl " + std::to_string(static_cast<int>(rc)), curl_easy_strerror(rc),
         url + ": " + (errorText[0] ? errorText : curl_easy_strerror(rc)));
  } else if (reply.httpStatus < 200 || reply.httpStatus >= 300) {
    // The form post follows no redirect, so a 3xx is no answer either.
    const std::string status = "HTTP " + std::to_string(reply.httpStatus);
    fail(status, status, url + ": " + status);
  } else if (!post && (reply.httpStatus != 204 || !t.body.empty())) {
    // Only the probe's own answer means online: a sign-in page (a hotel's or a train's portal)
    // answers 200 with a page of its own.
    fail("probe answer", "the answer is not the probe's 204 with no body (a sign-in page?)",
         url + ": HTTP " + std::to_string(reply.httpStatus) + " with " + std::to_string(t.body.size()) +
             " bytes, not the probe's 204 with no body");
  } else {
    reply.ok = true;
  }
  if (reply.ok) reply.text = std::move(t.body);
  return out;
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
  bool probe = false;
  WebReply reply;             // written by the worker before `finished`
  std::string kind, summary;  // of a failure, likewise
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
  if (config_.probeUrl.empty()) {
    auto call = std::make_shared<WebCall>();
    call->done = true;
    call->reply.error = "no probe address in the settings";
    return call;
  }
  if (!config_.sendProbe) {
    auto job = std::make_unique<Job>();
    job->call = std::make_shared<WebCall>();
    WebCallRef call = job->call;
    job->probe = true;
    job->reply.error = config_.probeUrl + ": not sent (no leaderboard server is configured)";
    job->kind = "unreachable";
    job->summary = kUnreachable;
    job->finished = true;
    jobs_.push_back(std::move(job));
    return call;
  }
  return launch(config_.probeUrl, {}, false, config_.probeTimeoutSeconds);
}

bool CurlWeb::onThisMachine(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return false;
  std::string_view host = url.substr(scheme + 3);
  host = host.substr(0, host.find_first_of("/?#"));
  if (host.find('@') != std::string_view::npos) return false;
  if (host.rfind("[::1]", 0) == 0) return host.size() == 5 || host[5] == ':';
  host = host.substr(0, host.find(':'));
  if (host == "localhost") return true;
  // 127.a.b.c in dotted decimal.
  if (host.rfind("127.", 0) != 0) return false;
  int parts = 0;
  for (std::size_t i = 0; i < host.size();) {
    std::size_t j = i;
    while (j < host.size() && host[j] >= '0' && host[j] <= '9') ++j;
    if (j == i || j - i > 3 || std::stoi(std::string(host.substr(i, j - i))) > 255) return false;
    ++parts;
    if (j == host.size()) break;
    if (host[j] != '.') return false;
    i = j + 1;
    if (i == host.size()) return false;
  }
  return parts == 4;
}

WebCallRef CurlWeb::postForm(const std::string& url, const WebFormFields& fields) {
  return launch(url, encodeForm(fields), true, config_.requestTimeoutSeconds);
}

WebCallRef CurlWeb::launch(std::string url, std::string form, bool post, float timeoutSeconds) {
  auto job = std::make_unique<Job>();
  job->call = std::make_shared<WebCall>();
  WebCallRef call = job->call;
  job->probe = !post;
  if (jobs_.size() >= kMaxInFlight) {
    // Refused, and reported like any failure at the next frame start.
    job->reply.error = url + ": too many web requests in flight";
    job->kind = "busy";
    job->summary = "too many web requests in flight";
    job->finished = true;
    jobs_.push_back(std::move(job));
    return call;
  }
  Job* raw = job.get();
  jobs_.push_back(std::move(job));
  raw->worker = std::thread([this, raw, url = std::move(url), form = std::move(form), post, timeoutSeconds] {
    Outcome outcome = perform(url, form, post, timeoutSeconds, stopping_);
    {
      std::lock_guard lock(mutex_);
      raw->reply = std::move(outcome.reply);
      raw->kind = std::move(outcome.kind);
      raw->summary = std::move(outcome.summary);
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
    if (job.worker.joinable()) job.worker.join();
    if (!job.kind.empty()) reportFailure(job);
    job.call->reply = std::move(job.reply);
    job.call->done = true;
    it = jobs_.erase(it);
  }
}

void CurlWeb::reportFailure(const Job& job) {
  // Once per kind and request: an offline machine fails every probe the same way, and the log
  // (and the trace) should say so once, not at every visit to the menu. Logged here, at a
  // frame start, so that a headless run logs it on the same frame every time.
  const std::string key = (job.probe ? "probe " : "post ") + job.kind;
  if (!reported_.insert(key).second) return;
  if (job.probe && !config_.sendProbe) {
    // Nothing was asked of anyone: the line says so rather than blame a host it never tried.
    logLine(
        "web: the connectivity probe is not sent: no leaderboard server is set, so the game "
        "contacts no one");
    return;
  }
  const std::string what = job.probe ? "the connectivity probe (" + config_.probeUrl + ")" : "a form post";
  logLine("web: " + what + " failed: " + job.summary + "; later failures of this kind are not logged");
}

}  // namespace brak
