#pragma once

#include "platform/UdpSocket.h"

#include <cstdint>

// The address a datagram was sent to: 255.255.255.255, a subnet broadcast or one of this
// computer's own addresses, which a socket bound to every address cannot otherwise tell apart.
namespace platform
{
// Asks the system to name that address with every datagram the socket receives from now on.
bool ReportDestinations(SocketHandle socket);

// Reads one datagram that is waiting, with its sender and the address it was sent to (0 when
// the system does not say). Returns its length, or -1 when none was waiting, the read failed
// or the datagram was longer than `room`. Callers wait for the socket first: on POSIX the read
// never waits, on Windows it waits only on a blocking socket.
int ReceiveWithDestination(SocketHandle socket, void* buffer, int room, std::uint32_t* fromAddress,
                           std::uint16_t* fromPort, std::uint32_t* toAddress);
} // namespace platform
