/*
 * Sends one HTTP/1.1 request over a non-blocking TCP socket and collects the answer in memory,
 * with one deadline shared by the waits for connecting, sending and receiving. SendHttpRequest
 * connects, writes the message, and after each read tries to parse what has come so far: first the
 * head, then the body by its framing. The waits go through WaitFor, which polls the socket
 * together with the cancel descriptor, so another thread can end them. The parsers answer Done,
 * NeedMore or Bad: a partial answer leads to another read, a malformed one ends the request.
 */
#include "services/http/HttpClient.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>

#include "engine/FileWrite.h"

namespace services {

namespace {

using Clock = std::chrono::steady_clock;

// Header lines beyond this are no answer the game asked for.
constexpr size_t kMaxHeadBytes = 16u << 10;

// A null `error` discards the text. Callers that return a type other than bool put their own
// failure value after a comma, as in `return SetError(...), Progress::Bad`.
bool SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

bool IsControlOrSpace(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would pass the comparison with 0x20
  // without this conversion.
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7f;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Milliseconds left before the deadline, at least 0.
int MillisLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // A negative timeout would make poll wait without end, so a passed deadline has to become 0. The
  // upper bound, about 12 days, keeps the value inside an int.
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// After Failed, errno still holds poll's reason, and WaitText reads it from there.
enum class Wait { Ready, TimedOut, Cancelled, Failed };

// Waits until the socket can do `events`, the deadline passes or the cancel
// signal is raised.
Wait WaitFor(int fd, short events, Clock::time_point deadline, const HttpCancel* cancel) {
  for (;;) {
    pollfd fds[2] = {{fd, events, 0}, {cancel ? cancel->Descriptor() : -1, POLLIN, 0}};
    // Computed anew on each turn, so that a wait interrupted by a signal does not start the full
    // time again.
    const int millis = MillisLeft(deadline);
    const int n = ::poll(fds, cancel ? 2 : 1, millis);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Wait::Failed;
    }
    // Looked at before the socket, so a raised cancel wins even when data is ready.
    if (cancel && (fds[1].revents & POLLIN)) return Wait::Cancelled;
    if (n == 0) return Wait::TimedOut;
    // poll also reports errors and hang-ups that were not asked for. They count as Ready, and the
    // caller's next call on the socket finds out the reason.
    if (fds[0].revents) return Wait::Ready;
  }
}

std::string WaitText(Wait wait) {
  switch (wait) {
    case Wait::TimedOut:
      return "no answer in time";
    case Wait::Cancelled:
      return "cancelled";
    default:
      return std::strerror(errno);
  }
}

// A connected socket, or -1 with the reason.
int Connect(const HttpUrl& url, Clock::time_point deadline, const HttpCancel* cancel, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(url.port);
  // The lookup blocks, and neither the deadline nor the cancel signal reaches it. With AF_UNSPEC
  // it can return both IPv4 and IPv6 addresses, which are tried in the order given.
  const int lookup = ::getaddrinfo(url.host.c_str(), port.c_str(), &hints, &found);
  if (lookup != 0) {
    SetError(error, "cannot find " + url.host + " (" + ::gai_strerror(lookup) + ")");
    return -1;
  }
  std::string lastError = "no address";
  int connected = -1;
  for (addrinfo* a = found; a && connected < 0; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      lastError = std::strerror(errno);
      continue;
    }
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      connected = fd;
      break;
    }
    // EINPROGRESS is the normal result on a non-blocking socket: the attempt goes on and WaitFor
    // waits for its end. Another error rules out this address, and the next one is tried.
    if (errno != EINPROGRESS) {
      lastError = std::strerror(errno);
      ::close(fd);
      continue;
    }
    const Wait wait = WaitFor(fd, POLLOUT, deadline, cancel);
    int soError = 0;
    socklen_t length = sizeof soError;
    // Becoming writable says that the attempt ended, not that it worked; SO_ERROR tells the two
    // apart.
    if (wait == Wait::Ready && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 && soError == 0) {
      connected = fd;
      break;
    }
    lastError = wait == Wait::Ready ? std::strerror(soError) : WaitText(wait);
    ::close(fd);
    // The addresses share one deadline, so after a timeout there is nothing left for the next one.
    // A refused connection does go on to the next.
    if (wait == Wait::Cancelled || wait == Wait::TimedOut) break;
  }
  ::freeaddrinfo(found);
  if (connected < 0) SetError(error, "cannot connect to " + url.host + ":" + port + " (" + lastError + ")");
  return connected;
}

// NeedMore means that the data is fine so far but incomplete: the caller reads on and parses again
// from the start.
enum class Progress { Done, NeedMore, Bad };

// Decodes a chunked body from `data` into `out`.
Progress DecodeChunked(std::string_view data, std::string& out, size_t maxBytes) {
  // Decoding starts over on each call, because SendHttpRequest passes the whole body received so
  // far. For "4\r\nWiki\r\n0\r\n\r\n" the first size is 4 with its data at offset 3, `at` moves to
  // 3 + 4 + 2 = 9, the size there is 0, and the empty line at offset 12 gives Done.
  out.clear();
  size_t at = 0;
  for (;;) {
    const size_t lineEnd = data.find("\r\n", at);
    // A size line is short, so more than 64 bytes without a line end are taken as broken instead
    // of being waited on.
    if (lineEnd == std::string_view::npos) return data.size() - at > 64 ? Progress::Bad : Progress::NeedMore;
    std::string_view sizeText = data.substr(at, lineEnd - at);
    // A chunk size may be followed by extensions after a semicolon, which are ignored here.
    if (const size_t semicolon = sizeText.find(';'); semicolon != std::string_view::npos) sizeText = sizeText.substr(0, semicolon);
    sizeText = Trim(sizeText);
    size_t size = 0;
    const auto [end, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size, 16);
    if (ec != std::errc{} || end != sizeText.data() + sizeText.size() || sizeText.empty()) return Progress::Bad;
    // The size is tested on its own first: with a limit of 1 MiB, a value near the top of size_t
    // could wrap the sum in the second test to a small number.
    if (size > maxBytes || out.size() + size > maxBytes) return Progress::Bad;
    at = lineEnd + 2;
    if (size == 0) {
      // Trailer lines, then the empty line.
      for (;;) {
        const size_t trailerEnd = data.find("\r\n", at);
        if (trailerEnd == std::string_view::npos) return Progress::NeedMore;
        if (trailerEnd == at) return Progress::Done;
        at = trailerEnd + 2;
      }
    }
    // The two extra bytes are the line end after the chunk's data. A chunk is taken over when it
    // is there in full.
    if (data.size() < at + size + 2) return Progress::NeedMore;
    out.append(data.substr(at, size));
    if (data.substr(at + size, 2) != "\r\n") return Progress::Bad;
    at += size + 2;
  }
}

// What SendHttpRequest needs to find the end of the body; `bytes` is the offset in the received
// data at which the body starts.
struct Head {
  int status = 0;
  std::optional<size_t> contentLength;
  bool chunked = false;
  size_t bytes = 0;  // the head's length, blank line included
};

// Parses the status line and headers; NeedMore until the blank line came.
Progress ParseHead(std::string_view data, Head& head, std::string* error) {
  const size_t end = data.find("\r\n\r\n");
  if (end == std::string_view::npos) {
    // The limit applies while the blank line has not come; without it, endless header lines would
    // be collected up to the response limit.
    if (data.size() > kMaxHeadBytes) return SetError(error, "the answer's header is too long"), Progress::Bad;
    return Progress::NeedMore;
  }
  head.bytes = end + 4;
  std::string_view lines = data.substr(0, end);
  const size_t firstEnd = lines.find("\r\n");
  const std::string_view status = lines.substr(0, firstEnd);
  // "HTTP/1.1 200 OK"
  if (status.size() < 12 || status.substr(0, 7) != "HTTP/1." || status[8] != ' ') {
    return SetError(error, "the answer is not HTTP"), Progress::Bad;
  }
  // In "HTTP/1.1 200 OK" the code stands at offsets 9 to 11, hence the minimum of 12 characters
  // above. The minor version at offset 7 is not examined.
  const std::string_view code = status.substr(9, 3);
  const auto [ptr, ec] = std::from_chars(code.data(), code.data() + code.size(), head.status);
  if (ec != std::errc{} || ptr != code.data() + 3 || head.status < 100 || head.status > 599) {
    return SetError(error, "the answer has no status code"), Progress::Bad;
  }
  // An answer without headers has no line end after its status line, so there is nothing left to
  // walk through.
  std::string_view rest = firstEnd == std::string_view::npos ? std::string_view{} : lines.substr(firstEnd + 2);
  while (!rest.empty()) {
    const size_t lineEnd = rest.find("\r\n");
    const std::string_view line = rest.substr(0, lineEnd);
    rest = lineEnd == std::string_view::npos ? std::string_view{} : rest.substr(lineEnd + 2);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return SetError(error, "the answer has a broken header"), Progress::Bad;
    const std::string_view name = Trim(line.substr(0, colon));
    const std::string_view value = Trim(line.substr(colon + 1));
    if (EqualsIgnoringCase(name, "Content-Length")) {
      size_t length = 0;
      const auto [p, e] = std::from_chars(value.data(), value.data() + value.size(), length);
      if (e != std::errc{} || p != value.data() + value.size() || value.empty()) {
        return SetError(error, "the answer has a broken length"), Progress::Bad;
      }
      // The same length given twice is accepted; two different ones leave the end of the body
      // undecided.
      if (head.contentLength && *head.contentLength != length) {
        return SetError(error, "the answer has two lengths"), Progress::Bad;
      }
      head.contentLength = length;
    } else if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
      // A list such as "gzip, chunked" is refused as well, since nothing here could decode the
      // inner encoding.
      head.chunked = EqualsIgnoringCase(value, "chunked");
      if (!head.chunked) return SetError(error, "the answer's encoding is not understood"), Progress::Bad;
    }
  }
  return Progress::Done;
}

}  // namespace

std::optional<HttpUrl> ParseHttpUrl(std::string_view text, std::string* error) {
  // Host and target are copied as they are into the request line and the Host header, where a
  // space or line end would change the structure of the request.
  for (const char c : text) {
    if (IsControlOrSpace(c)) return SetError(error, "the address holds a space or control character"), std::nullopt;
  }
  constexpr std::string_view kScheme = "http://";
  if (text.size() < kScheme.size() || !EqualsIgnoringCase(text.substr(0, kScheme.size()), kScheme)) {
    return SetError(error, "only plain http:// addresses are supported"), std::nullopt;
  }
  text.remove_prefix(kScheme.size());
  if (text.find('#') != std::string_view::npos) return SetError(error, "the address holds a fragment"), std::nullopt;
  const size_t authorityEnd = text.find_first_of("/?");
  std::string_view authority = text.substr(0, authorityEnd);
  HttpUrl url;
  if (authorityEnd != std::string_view::npos) {
    url.target = std::string(text.substr(authorityEnd));
    if (url.target.front() == '?') url.target.insert(url.target.begin(), '/');
  }
  if (authority.find('@') != std::string_view::npos) {
    return SetError(error, "the address holds a user name"), std::nullopt;
  }
  std::string_view portText;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return SetError(error, "the address has a broken host"), std::nullopt;
    // An IPv6 address is stored without its brackets, the form getaddrinfo takes; SendHttpRequest
    // puts them back for the Host header.
    url.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return SetError(error, "the address has a broken host"), std::nullopt;
      portText = after.substr(1);
      if (portText.empty()) return SetError(error, "the address has no port after its colon"), std::nullopt;
    }
  } else {
    // Without brackets the first colon starts the port, so a bare "fe80::1" leaves ":1" as port
    // text and is refused below.
    const size_t colon = authority.find(':');
    url.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      portText = authority.substr(colon + 1);
      if (portText.empty()) return SetError(error, "the address has no port after its colon"), std::nullopt;
    }
  }
  if (url.host.empty()) return SetError(error, "the address has no host"), std::nullopt;
  if (!portText.empty()) {
    unsigned port = 0;
    const auto [ptr, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // Parsing into an unsigned lets 70000 be seen and refused; cut to 16 bits it would have become
    // port 4464.
    if (ec != std::errc{} || ptr != portText.data() + portText.size() || port == 0 || port > 65535) {
      return SetError(error, "the address has a bad port"), std::nullopt;
    }
    url.port = static_cast<uint16_t>(port);
  }
  return url;
}

HttpCancel::HttpCancel() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

HttpCancel::~HttpCancel() {
  if (fd_ >= 0) ::close(fd_);
}

void HttpCancel::Raise() {
  // Adding to the eventfd's counter makes it readable. Nothing here reads the counter back, so it
  // stays readable for later waits and requests, which is what makes a raise permanent.
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

bool HttpCancel::Raised() const {
  // A zero timeout only asks for the current state, and polling leaves the counter as it is.
  pollfd fd{fd_, POLLIN, 0};
  return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
}

std::optional<HttpResponse> SendHttpRequest(const HttpRequest& request, std::string* error, const HttpCancel* cancel) {
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(std::max(0.0, request.timeoutSeconds)));
  // Checked before Connect because the name lookup cannot be interrupted once it runs.
  if (cancel && cancel->Raised()) return SetError(error, "cancelled"), std::nullopt;
  const int fd = Connect(request.url, deadline, cancel, error);
  if (fd < 0) return std::nullopt;
  engine::FileDescriptor socket(fd);

  std::string message = request.method + " " + request.url.target + " HTTP/1.1\r\nHost: ";
  // ParseHttpUrl lets a colon into the host only from inside brackets, so here it marks an IPv6
  // address.
  const bool ipv6 = request.url.host.find(':') != std::string::npos;
  message += ipv6 ? "[" + request.url.host + "]" : request.url.host;
  if (request.url.port != 80) message += ":" + std::to_string(request.url.port);
  // "Connection: close" asks the server to close after its answer, which is how a body with
  // neither a length nor chunks finds its end.
  message += "\r\nUser-Agent: Gravitag\r\nAccept: */*\r\nConnection: close\r\n";
  // An empty POST or PUT still states a length of 0, so that the server does not have to guess
  // whether a body follows.
  if (!request.body.empty() || request.method == "POST" || request.method == "PUT") {
    if (!request.contentType.empty()) message += "Content-Type: " + request.contentType + "\r\n";
    message += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
  }
  message += "\r\n";
  message += request.body;

  std::string_view unsent = message;
  while (!unsent.empty()) {
    const Wait wait = WaitFor(fd, POLLOUT, deadline, cancel);
    if (wait != Wait::Ready) return SetError(error, "cannot send the request (" + WaitText(wait) + ")"), std::nullopt;
    // send may take just part of the message, and the loop goes on with the rest. MSG_NOSIGNAL
    // turns a connection closed by the server into an error; otherwise SIGPIPE could end the
    // process.
    const ssize_t sent = ::send(fd, unsent.data(), unsent.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return SetError(error, std::string("cannot send the request (") + std::strerror(errno) + ")"), std::nullopt;
    }
    unsent.remove_prefix(static_cast<size_t>(sent));
  }

  std::string received;
  Head head;
  bool headDone = false;
  HttpResponse response;
  char buffer[8192];
  for (;;) {
    bool closed = false;
    const Wait wait = WaitFor(fd, POLLIN, deadline, cancel);
    if (wait != Wait::Ready) return SetError(error, "cannot read the answer (" + WaitText(wait) + ")"), std::nullopt;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return SetError(error, std::string("cannot read the answer (") + std::strerror(errno) + ")"), std::nullopt;
    }
    // A close does not end the loop at once, since the data already received may form a complete
    // answer, or be a body that ends with the connection.
    if (got == 0) closed = true;
    received.append(buffer, static_cast<size_t>(got));
    // Counts the raw bytes, so the head and the chunk framing use up the limit too.
    if (received.size() > request.maxResponseBytes) {
      return SetError(error, "the answer is larger than " + std::to_string(request.maxResponseBytes) + " bytes"), std::nullopt;
    }
    if (!headDone) {
      const Progress progress = ParseHead(received, head, error);
      if (progress == Progress::Bad) return std::nullopt;
      if (progress == Progress::Done) headDone = true;
    }
    if (headDone) {
      // Taken anew on each turn, because appending can move the string's storage.
      const std::string_view body = std::string_view(received).substr(head.bytes);
      response.status = head.status;
      if (head.chunked) {
        const Progress progress = DecodeChunked(body, response.body, request.maxResponseBytes);
        if (progress == Progress::Bad) return SetError(error, "the answer's chunks are broken"), std::nullopt;
        if (progress == Progress::Done) return response;
      } else if (head.contentLength) {
        if (body.size() >= *head.contentLength) {
          // Bytes beyond the stated length are left out of the body.
          response.body = std::string(body.substr(0, *head.contentLength));
          return response;
        }
      } else if (closed || head.status == 204 || head.status == 304 || request.method == "HEAD") {
        // With no length and no chunks, a 204, a 304 or an answer to HEAD is complete with its
        // head and returns an empty body. Other answers come here once the connection has closed,
        // and their body is what arrived.
        if (!closed) return response;
        response.body = std::string(body);
        return response;
      }
    }
    // The connection ended before the framing was satisfied, for example after 60 bytes of a
    // stated length of 100.
    if (closed) return SetError(error, "the answer was cut short"), std::nullopt;
  }
}

}  // namespace services
