#pragma once

#include <cstdint>
#include <vector>

namespace platform
{
// The computer's own IPv4 addresses (host order), in the order the system lists them.
// On Linux these are the addresses of the interfaces that are up, loopback left out: the
// host-name lookup there usually names only a loopback alias. Empty when there are none.
std::vector<std::uint32_t> GetHostAddresses();
} // namespace platform
