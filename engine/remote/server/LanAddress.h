#pragma once

#include <string>

namespace engine::remote {

// The machine's IPv4 address on the local network, for the address phones
// type or scan: the first interface that is up, not the loopback, with a
// private address if there is one. "127.0.0.1" when there is none (only
// this machine can join then).
std::string LanAddress();

}  // namespace engine::remote
