#pragma once

namespace server {

// Wakes the service loop from another thread while it waits for datagrams:
// an eventfd that the loop polls beside its socket.
class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  // Safe from any thread.
  void Notify();
  // Called by the waiting thread after it woke.
  void Clear();
  int Fd() const { return fd; }

 private:
  int fd = -1;  // owned
};

}  // namespace server
