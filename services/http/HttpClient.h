#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace services {

// Where a plain HTTP request goes.
struct HttpUrl {
  std::string host;
  uint16_t port = 80;
  std::string target = "/";  // path and query, as sent in the request line
};

// Parses "http://host[:port][/path][?query]". nullopt, with the reason in
// `error`, for anything else: another scheme (the game speaks plain HTTP
// only), user information, a fragment, spaces or control characters.
std::optional<HttpUrl> ParseHttpUrl(std::string_view text, std::string* error = nullptr);

// Lets another thread end a request in progress at once (the game shutting
// down while a post waits on a slow server). Raising it is permanent.
class HttpCancel {
 public:
  HttpCancel();
  ~HttpCancel();
  HttpCancel(const HttpCancel&) = delete;
  HttpCancel& operator=(const HttpCancel&) = delete;
  void Raise();
  bool Raised() const;
  // Readable once raised; for poll.
  int Descriptor() const { return fd_; }

 private:
  int fd_ = -1;  // an eventfd, owned
};

struct HttpRequest {
  std::string method = "GET";
  HttpUrl url;
  std::string contentType;  // sent with a body
  std::string body;
  double timeoutSeconds = 5.0;          // the whole exchange, from connecting on
  size_t maxResponseBytes = 1u << 20;   // head and body together
};

struct HttpResponse {
  int status = 0;
  std::string body;  // de-chunked
};

// Sends one HTTP/1.1 request ("Connection: close") and reads the whole
// answer. Blocks the calling thread for at most the timeout (name lookup
// aside), or until `cancel` is raised. nullopt, with the reason in `error`,
// when no well-formed answer came; any status code counts as an answer.
std::optional<HttpResponse> SendHttpRequest(const HttpRequest& request, std::string* error = nullptr,
                                            const HttpCancel* cancel = nullptr);

}  // namespace services
