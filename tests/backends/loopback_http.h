// A small HTTP/1.1 server on 127.0.0.1 for tests: one thread, one connection at a time. Each
// request is recorded; the reply comes from a handler. A reply can be held back until the test
// releases it, or the connection closed without one.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brak::test {

// The constructor opens a listening socket and starts one thread, which waits in serve() for a
// connection or for a byte on the stop pipe and passes an accepted socket to handle(). There the
// request is read and recorded, the reply waits while replies are held, and the handler then
// decides what is sent. The test and the server thread share the request list and the hold flag
// under one mutex.
struct HttpRequest {
  std::string method, path, contentType, body;
};

struct HttpResponse {
  int status = 200;
  std::string body;
  bool hangUp = false;     // close the connection without answering
  std::string location{};  // a Location header, for a redirect
  bool unsized = false;    // no Content-Length: the body ends when the connection closes
};

class LoopbackHttp {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  explicit LoopbackHttp(Handler handler) : handler_(std::move(handler)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname() reads back below, so tests
    // running side by side do not clash.
    a.sin_port = 0;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 8);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    [[maybe_unused]] int r = ::pipe(stop_);
    // Started last: the socket already listens and the pipe exists, so serve() has both
    // descriptors and a client may connect once the constructor returns.
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackHttp() {
    // A reply still held would keep the thread waiting on cv_ and join() would never return, so
    // the hold ends first.
    release();
    [[maybe_unused]] auto n = ::write(stop_[1], "x", 1);
    thread_.join();
    ::close(listen_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }

  std::string url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int port() const { return port_; }

  // Replies wait until release() while held.
  void hold() {
    std::lock_guard l(m_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard l(m_);
      held_ = false;
    }
    cv_.notify_all();
  }

  std::vector<HttpRequest> requests() {
    std::lock_guard l(m_);
    return requests_;
  }

 private:
  void serve() {
    for (;;) {
      pollfd fds[2] = {{listen_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      const int c = ::accept(listen_, nullptr, nullptr);
      if (c < 0) continue;
      handle(c);
      ::close(c);
    }
  }

  void handle(int c) {
    std::string data;
    char buf[4096];
    std::size_t headerEnd;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return;
      data.append(buf, static_cast<std::size_t>(n));
      if (static_cast<unsigned char>(data[0]) == 0x16) {  // a TLS handshake: answer in plain text
        const char plain[] = "HTTP/1.1 200 X\r\nContent-Length: 5\r\n\r\nplain";
        ::send(c, plain, sizeof plain - 1, MSG_NOSIGNAL);
        return;
      }
    }
    HttpRequest req;
    const std::string head = data.substr(0, headerEnd);
    const auto sp1 = head.find(' ');
    const auto sp2 = head.find(' ', sp1 + 1);
    req.method = head.substr(0, sp1);
    // For "GET /a HTTP/1.1" sp1 is 3 and sp2 is 6, so the path is the 2 characters from index 4.
    req.path = head.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t length = 0;
    std::size_t pos = 0;
    while ((pos = head.find("\r\n", pos)) != std::string::npos) {
      pos += 2;
      const auto eol = head.find("\r\n", pos);
      const std::string line = head.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
      const auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      const std::string value = line.substr(line.find_first_not_of(' ', colon + 1));
      if (name == "content-length") length = std::stoul(value);
      if (name == "content-type") req.contentType = value;
    }
    // The reads above may already have brought part of the body; the loop fetches the rest up to
    // Content-Length. If the client closes early, the short body is still recorded.
    req.body = data.substr(headerEnd + 4);
    while (req.body.size() < length) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.body.append(buf, static_cast<std::size_t>(n));
    }
    {
      std::unique_lock l(m_);
      // Recorded before the wait, so a test can see the request through requests() while its reply
      // is held; the wait gives up the mutex meanwhile.
      requests_.push_back(req);
      cv_.wait(l, [&] { return !held_; });
    }
    // Called without the mutex, so a handler may itself call requests(), hold() or release().
    const HttpResponse res = handler_(req);
    if (res.hangUp) return;
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " X\r\nContent-Type: application/json\r\n";
    if (!res.location.empty()) out += "Location: " + res.location + "\r\n";
    if (!res.unsized) out += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n" + res.body;
    std::size_t sent = 0;
    while (sent < out.size()) {
      // send() may take only part of the data, hence the loop; MSG_NOSIGNAL turns a vanished
      // client into an error instead of a SIGPIPE that would end the test process.
      const ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
  }

  Handler handler_;
  int listen_ = -1;
  int port_ = 0;
  int stop_[2] = {-1, -1};
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  bool held_ = false;
  std::vector<HttpRequest> requests_;
};

}  // namespace brak::test
