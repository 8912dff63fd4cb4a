#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine::remote {

// A phone's connection written by hand for the tests and the benchmark:
// plain sockets on loopback, so they can send what no browser would (a
// wrong code, a binary frame, a flood, a frame too long). Blocking, with
// timeouts; one thread at a time.
class WebSocketPeer {
 public:
  WebSocketPeer() = default;
  ~WebSocketPeer();
  WebSocketPeer(const WebSocketPeer&) = delete;
  WebSocketPeer& operator=(const WebSocketPeer&) = delete;

  // An HTTP request on a connection of its own: the status and the body.
  struct Reply {
    int status = 0;
    std::string headers;
    std::string body;
  };
  static Reply Request(int port, const std::string& method, const std::string& path);

  // Opens the socket at `path`; false when the server refuses the upgrade.
  bool Open(int port, const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  bool SendText(const std::string& text) { return SendFrame(0x1, text, true); }
  // Bytes as they are, framed or not.
  bool SendRaw(const std::string& bytes);
  bool SendFrame(int opcode, const std::string& payload, bool final);
  // Sends a header announcing `payloadBytes` and the first `sendBytes` of
  // them; false once the server has stopped taking them.
  bool SendHeaderOnly(uint64_t payloadBytes, uint64_t sendBytes);
  // The next text message, or nothing by the timeout or when the socket ends.
  std::optional<std::string> ReceiveText(double timeoutSeconds);
  // Waits until the server has closed the socket (its close frame or the end
  // of the stream); false by the timeout.
  bool WaitClosed(double timeoutSeconds);

 private:
  bool ReadExact(char* out, size_t count, double timeoutSeconds);
  int fd_ = -1;
};

}  // namespace engine::remote
