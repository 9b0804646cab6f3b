#pragma once

#include <cstdint>
#include <string>

// The few socket calls the discovery channel makes, over the system's socket library; their
// caller holds a share of it (platform/SocketLibrary.h).
// Addresses are IPv4 numbers in host order; only this layer turns them into network order.
namespace platform
{
#ifdef _WIN32
using SocketHandle = std::uintptr_t;
#else
using SocketHandle = int;
#endif
extern const SocketHandle NO_SOCKET;

SocketHandle OpenUdpSocket();
void CloseSocket(SocketHandle socket);
bool AllowBroadcast(SocketHandle socket);

// Asks for a receive buffer of `bytes` and returns the size the system granted.
int GrowReceiveBuffer(SocketHandle socket, int bytes);

// The system's words for why the last socket call of this thread failed ("Network is
// unreachable"), read right after the call.
std::string LastSocketErrorText();

// Returns the number of bytes sent, or -1.
int SendDatagram(SocketHandle socket, const void* data, int length, std::uint32_t address,
                 std::uint16_t port);

// Waits until the socket can be read: 1 ready, 0 timed out, -1 failed.
int WaitReadable(SocketHandle socket, int seconds, int microseconds);

// Reads one datagram. Returns its length; OVERSIZED_DATAGRAM when it was longer than `room`
// (it is consumed whole, and the socket stays good); -1 when the read failed.
constexpr int OVERSIZED_DATAGRAM = -3;
int ReceiveDatagram(SocketHandle socket, void* buffer, int room, std::uint32_t* fromAddress,
                    std::uint16_t* fromPort);

// As ReceiveDatagram, but never waits: NOTHING_WAITING when no datagram is queued.
constexpr int NOTHING_WAITING = -2;
int ReceiveWaitingDatagram(SocketHandle socket, void* buffer, int room);
} // namespace platform
