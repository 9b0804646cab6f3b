#pragma once

#include <netinet/in.h>

#include <cstdint>

namespace platform
{
// The socket address of a host-order IPv4 address and port.
inline sockaddr_in MakeIPv4Address(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(address);
    return target;
}
} // namespace platform
