/*
 * Plays the client side of a WebSocket connection over a blocking loopback socket. Open sends the
 * upgrade request and keeps the socket in fd_ once the server answers 101; the senders then build
 * masked frames by hand, and ReceiveText takes frames apart through ReadExact. Request works apart
 * from this, on a short-lived socket of its own. A negative fd_ means closed throughout, and the
 * receiving side sets it when the server ends the connection, which is what WaitClosed watches
 * for.
 */
#include "WebSocketPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace engine::remote {

namespace {

// Returns a connected socket that the caller must close, or -1.
int ConnectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  // Sends small frames at once instead of holding them back to be merged with later data.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

bool WriteAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    // send may take only part of the data, so the loop continues from what was accepted.
    // MSG_NOSIGNAL turns a connection closed by the server into a failed send instead of a SIGPIPE
    // that would end the process.
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// A steady clock, so changing the system time cannot shift a deadline.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Reads until the end of the headers, or the stream, or the timeout.
std::string ReadHead(int fd, std::string* rest, double timeoutSeconds) {
  std::string data;
  const double until = Now() + timeoutSeconds;
  while (data.find("\r\n\r\n") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    // Recomputed from one deadline on each pass, so a server that trickles bytes cannot stretch
    // the total wait.
    const int waitMs = static_cast<int>((until - Now()) * 1000.0);
    if (waitMs <= 0 || ::poll(&p, 1, waitMs) <= 0) break;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  // One recv can reach past the blank line; those extra bytes go to `rest`. Without a blank line,
  // whatever came is returned and `rest` stays untouched.
  const size_t end = data.find("\r\n\r\n");
  if (end == std::string::npos) return data;
  *rest = data.substr(end + 4);
  return data.substr(0, end + 4);
}

}  // namespace

WebSocketPeer::~WebSocketPeer() { Close(); }

// A failed connection or an unreadable status line leaves status at 0.
WebSocketPeer::Reply WebSocketPeer::Request(int port, const std::string& method, const std::string& path) {
  Reply reply;
  const int fd = ConnectLoopback(port);
  if (fd < 0) return reply;
  WriteAll(fd, method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  std::string body;
  reply.headers = ReadHead(fd, &body, 5.0);
  // The rest of the stream is the body (the server closes after it).
  const double until = Now() + 5.0;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    const int waitMs = static_cast<int>((until - Now()) * 1000.0);
    if (waitMs <= 0 || ::poll(&p, 1, waitMs) <= 0) break;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    body.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  reply.body = body;
  // In "HTTP/1.1 404" the code starts at index 9, and atoi stops at the space after it.
  if (reply.headers.rfind("HTTP/1.", 0) == 0 && reply.headers.size() > 12) reply.status = std::atoi(reply.headers.c_str() + 9);
  return reply;
}

bool WebSocketPeer::Open(int port, const std::string& path) {
  // Reopening would otherwise leak the previous descriptor.
  Close();
  fd_ = ConnectLoopback(port);
  if (fd_ < 0) return false;
  WriteAll(fd_, "GET " + path +
                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
  std::string rest;
  const std::string head = ReadHead(fd_, &rest, 5.0);
  // Any answer but 101 counts as a refusal, and the socket is closed so that IsOpen agrees with
  // the result.
  if (head.rfind("HTTP/1.1 101", 0) != 0) {
    Close();
    return false;
  }
  return true;
}

void WebSocketPeer::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Marks the peer closed, so a second Close or the destructor does not close a descriptor number
  // that may since have been reused.
  fd_ = -1;
}

bool WebSocketPeer::SendFrame(int opcode, const std::string& payload, bool final) {
  if (fd_ < 0) return false;
  std::string frame;
  // The top bit marks the last fragment and the low four bits hold the opcode: a final text frame
  // starts with 0x81, an unfinished one with 0x01.
  frame.push_back(static_cast<char>((final ? 0x80 : 0x00) | (opcode & 0x0F)));
  const size_t n = payload.size();
  // Uses the shortest length form that fits, high byte first. 125 bytes give 0xFD alone, while 300
  // give 0xFE, 0x01, 0x2C.
  if (n < 126) {
    frame.push_back(static_cast<char>(0x80 | n));
  } else if (n < 65536) {
    frame.push_back(static_cast<char>(0x80 | 126));
    frame.push_back(static_cast<char>(n >> 8));
    frame.push_back(static_cast<char>(n & 0xFF));
  } else {
    frame.push_back(static_cast<char>(0x80 | 127));
    for (int i = 7; i >= 0; --i) frame.push_back(static_cast<char>((static_cast<uint64_t>(n) >> (8 * i)) & 0xFF));
  }
  // The protocol requires clients to mask their payload; a fixed mask keeps the bytes repeatable.
  // Each byte is XORed with mask byte i % 4, so a leading 'H' (0x48) goes out as 0x5A.
  const char mask[4] = {0x12, 0x34, 0x56, 0x78};
  frame.append(mask, 4);
  for (size_t i = 0; i < n; ++i) frame.push_back(static_cast<char>(payload[i] ^ mask[i % 4]));
  return WriteAll(fd_, frame);
}

bool WebSocketPeer::SendRaw(const std::string& bytes) { return fd_ >= 0 && WriteAll(fd_, bytes); }

// Uses the 64-bit length form whatever the size, so the announced length is independent of the
// bytes that follow.
bool WebSocketPeer::SendHeaderOnly(uint64_t payloadBytes, uint64_t sendBytes) {
  if (fd_ < 0) return false;
  std::string frame;
  frame.push_back(static_cast<char>(0x81));
  frame.push_back(static_cast<char>(0x80 | 127));
  for (int i = 7; i >= 0; --i) frame.push_back(static_cast<char>((payloadBytes >> (8 * i)) & 0xFF));
  frame.append("\0\0\0\0", 4);
  if (!WriteAll(fd_, frame)) return false;
  // From one small buffer, so the sender's own memory does not grow with it.
  const std::string chunk(64 * 1024, 'x');
  for (uint64_t sent = 0; sent < sendBytes; sent += chunk.size()) {
    // Cuts the last piece to size: for 100000 bytes it sends 65536, then 34464.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), sendBytes - sent));
    if (!WriteAll(fd_, chunk.substr(0, n))) return false;
  }
  return true;
}

// False has two meanings told apart by fd_: after a timeout the socket stays open, after the end
// of the stream or an error it is closed.
bool WebSocketPeer::ReadExact(char* out, size_t count, double timeoutSeconds) {
  const double until = Now() + timeoutSeconds;
  size_t got = 0;
  while (got < count) {
    pollfd p{fd_, POLLIN, 0};
    const int waitMs = static_cast<int>((until - Now()) * 1000.0);
    if (waitMs <= 0 || ::poll(&p, 1, waitMs) <= 0) return false;
    const ssize_t n = ::recv(fd_, out + got, count - got, 0);
    if (n <= 0) {
      Close();
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

std::optional<std::string> WebSocketPeer::ReceiveText(double timeoutSeconds) {
  while (fd_ >= 0) {
    unsigned char head[2];
    if (!ReadExact(reinterpret_cast<char*>(head), 2, timeoutSeconds)) return std::nullopt;
    // Drops the mask bit; the payload is taken as it comes, since servers send theirs unmasked.
    uint64_t length = head[1] & 0x7F;
    if (length == 126 || length == 127) {
      unsigned char ext[8];
      const size_t bytes = length == 126 ? 2 : 8;
      if (!ReadExact(reinterpret_cast<char*>(ext), bytes, timeoutSeconds)) return std::nullopt;
      length = 0;
      // Builds the number from the high byte down: 0x01, 0x2C becomes 300.
      for (size_t i = 0; i < bytes; ++i) length = (length << 8) | ext[i];
    }
    // Checked before the payload is allocated. The unread payload would hide where the next frame
    // starts, so the connection is given up.
    if (length > (1u << 20)) {
      Close();
      return std::nullopt;
    }
    std::string payload(static_cast<size_t>(length), '\0');
    if (length && !ReadExact(payload.data(), payload.size(), timeoutSeconds)) return std::nullopt;
    const int opcode = head[0] & 0x0F;
    if (opcode == 0x8) {
      Close();
      return std::nullopt;
    }
    // Other frames, such as pings or binary ones, have been read whole by now and are dropped, and
    // the loop goes on to the next header.
    if (opcode == 0x1) return payload;
  }
  return std::nullopt;
}

bool WebSocketPeer::WaitClosed(double timeoutSeconds) {
  // ReceiveText does the waiting: messages that still arrive are thrown away, and it closes fd_
  // when it meets a close frame or the end of the stream.
  const double until = Now() + timeoutSeconds;
  while (fd_ >= 0 && Now() < until) ReceiveText(until - Now());
  return fd_ < 0;
}

}  // namespace engine::remote
