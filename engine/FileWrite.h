#pragma once

#include <string_view>

namespace engine {

// Writes every byte to a file descriptor, going on after interrupted writes;
// false on any other failure (errno tells why).
bool WriteAll(int fd, std::string_view bytes);

}  // namespace engine
