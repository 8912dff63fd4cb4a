#pragma once

#include <string_view>

namespace engine {

// Owns a POSIX descriptor, so every early return closes it.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now and reports the result: on some file systems a failed write
  // only shows up here.
  bool Close();

 private:
  int fd_ = -1;
};

// Writes every byte to a file descriptor, going on after interrupted writes;
// false on any other failure (errno tells why).
bool WriteAll(int fd, std::string_view bytes);

}  // namespace engine
