#pragma once

#include <string>

#include "server/protocol/Types.h"

namespace server {

// Fresh random bytes from the kernel's generator, for rejoin tokens, redirect
// tickets and node ids.
net::protocol::Token NewToken();

// Compares two tokens in a time that does not depend on where they differ,
// so that a client cannot find a token byte by byte.
bool SameToken(const net::protocol::Token& a, const net::protocol::Token& b);

// Lower-case hexadecimal, as the directory keeps tickets. Never log it.
std::string HexOf(const net::protocol::Token& token);

}  // namespace server
