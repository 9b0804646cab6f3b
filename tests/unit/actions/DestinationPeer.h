#pragma once

#include "platform/SocketLibrary.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Plays the devices' side on one port of every address of the test network (bound to 0.0.0.0)
// and tells, for each datagram, the address it was sent to: 255.255.255.255, a subnet
// broadcast or a unicast address all arrive here alike.
class CDestinationPeer
{
public:
    struct Datagram
    {
        std::vector<std::uint8_t> bytes;
        std::uint32_t fromAddress = 0;
        std::uint16_t fromPort = 0;
        std::uint32_t toAddress = 0;
    };

    CDestinationPeer();
    ~CDestinationPeer();
    CDestinationPeer(const CDestinationPeer&) = delete;
    CDestinationPeer& operator=(const CDestinationPeer&) = delete;

    std::uint16_t Port() const { return m_nPort; }
    std::optional<Datagram> Receive(std::chrono::milliseconds timeout);
    // Sends `bytes` back to where `request` came from.
    bool Reply(const Datagram& request, std::string_view bytes);
    bool Echo(const Datagram& request)
    {
        return Reply(request, std::string_view(reinterpret_cast<const char*>(request.bytes.data()),
                                               request.bytes.size()));
    }

private:
    platform::CSocketLibrary m_SocketLibrary; // made before the socket, given back after it
    int m_Socket = -1;
    std::uint16_t m_nPort = 0;
};
