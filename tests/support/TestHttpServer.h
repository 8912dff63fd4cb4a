/*
 * Answers HTTP requests on a thread of its own, so a client under test can talk to a real socket.
 * The constructor opens the port and starts the thread; Run accepts a client, Serve reads one
 * request, asks the handler, records the request and sends the answer. The test thread shares the
 * request list with it under a mutex. Blocking waits for a client also watch an eventfd, through
 * which the destructor stops the thread.
 */
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct ReceivedRequest {
  std::string method;
  std::string target;
  std::string head;  // request line and headers
  std::string body;
};

// A small HTTP server on 127.0.0.1 for the client's tests, one connection at
// a time. The handler returns the raw bytes to answer with (so a test can
// answer with anything, broken answers included); an empty answer keeps the
// connection open without a word until the server stops.
class TestHttpServer {
 public:
  using Handler = std::function<std::string(const ReceivedRequest&)>;

  // The port is left at 0, so the system picks a free one and getsockname reads it back; test runs
  // side by side do not collide. The thread starts last, when the fields it uses are set.
  explicit TestHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot start the test HTTP server");
    }
    port_ = ntohs(address.sin_port);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { Run(); });
  }
  ~TestHttpServer() {
    const uint64_t one = 1;
    // Nobody reads the eventfd, so it stays readable after this one write and each later Wait
    // returns false. The descriptors are closed after the join, as the thread polls them until
    // then.
    [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof one);
    thread_.join();
    ::close(listener_);
    ::close(stop_);
  }

  uint16_t Port() const { return port_; }
  std::string Url(const std::string& target = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + target; }

  std::vector<ReceivedRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // True once `count` requests have come, within `seconds` of real time.
  bool WaitForRequests(size_t count, double seconds) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return requests_.size() >= count; });
  }

  static std::string Response(int status, const std::string& body, const std::string& contentType = "application/json") {
    return "HTTP/1.1 " + std::to_string(status) + " Something\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }

 private:
  // Waits for the socket or the stop signal; false once stopping.
  bool Wait(int fd) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_, POLLIN, 0}};
    // poll is repeated when it fails, for example when a signal interrupts it. It has no timeout;
    // the stop signal ends the wait.
    while (::poll(fds, 2, -1) < 0) {
    }
    // The stop signal wins even when `fd` is ready too.
    return !(fds[1].revents & POLLIN);
  }

  void Run() {
    while (Wait(listener_)) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      Serve(client);
      ::close(client);
    }
  }

  void Serve(int client) {
    std::string data;
    char buffer[4096];
    ReceivedRequest request;
    // A request may come in pieces, so data is gathered until head, blank line and body are
    // complete: a head of 100 bytes with Content-Length 20 needs 124. A client that closes earlier
    // is dropped without a record.
    for (;;) {
      if (!Wait(client)) return;
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      data.append(buffer, static_cast<size_t>(got));
      const size_t headEnd = data.find("\r\n\r\n");
      if (headEnd == std::string::npos) continue;
      request.head = data.substr(0, headEnd);
      size_t length = 0;
      const size_t at = request.head.find("Content-Length: ");
      // 16 is the length of "Content-Length: ". The name is matched in exactly this spelling;
      // without it the body counts as empty.
      if (at != std::string::npos) length = std::stoul(request.head.substr(at + 16));
      if (data.size() < headEnd + 4 + length) continue;
      request.body = data.substr(headEnd + 4, length);
      const size_t space = request.head.find(' ');
      request.method = request.head.substr(0, space);
      // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2
      // characters from 4, "/a".
      request.target = request.head.substr(space + 1, request.head.find(' ', space + 1) - space - 1);
      break;
    }
    // The handler runs on the server's thread and without the lock. Recording comes before
    // sending, so a client that has its answer can rely on finding the request in Requests().
    const std::string answer = handler_(request);
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    arrived_.notify_all();
    if (answer.empty()) {
      // Silent until the server stops or the client gives up.
      while (Wait(client) && ::recv(client, buffer, sizeof buffer, 0) > 0) {
      }
      return;
    }
    std::string_view rest = answer;
    while (!rest.empty()) {
      // send may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a write to a
      // closed connection into an error instead of a SIGPIPE that would end the test process.
      const ssize_t sent = ::send(client, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (sent <= 0) return;
      rest.remove_prefix(static_cast<size_t>(sent));
    }
  }

  Handler handler_;
  int listener_ = -1;
  int stop_ = -1;
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<ReceivedRequest> requests_;
  std::thread thread_;
};

}  // namespace testing_support
