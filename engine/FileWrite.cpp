/*
 * Wraps POSIX close and write so that repeated closes and partial writes are handled here.
 */
#include "engine/FileWrite.h"

#include <unistd.h>

#include <cerrno>

namespace engine {

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileDescriptor::Close() {
  const int fd = fd_;
  // Forgotten even when close fails, so the destructor cannot close a reused number.
  fd_ = -1;
  return fd >= 0 && ::close(fd) == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    // If 3 of 10 bytes went out, the next pass sends the remaining 7.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace engine
