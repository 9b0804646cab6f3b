#pragma once

#include "platform/SocketLibrary.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A plain UDP socket for tests that play the device's side of an exchange on loopback.
class CUdpPeer
{
public:
    struct Datagram
    {
        std::vector<std::uint8_t> bytes;
        std::uint32_t fromAddress = 0;
        std::uint16_t fromPort = 0;
        std::uint32_t toAddress = 0; // the address it was sent to; 0 where the system does not say
    };

    // Bound to `address`:`port`; address 0 is every address, port 0 lets the system choose one.
    explicit CUdpPeer(std::uint32_t address = 0x7F000001, std::uint16_t port = 0);
    ~CUdpPeer();
    CUdpPeer(const CUdpPeer&) = delete;
    CUdpPeer& operator=(const CUdpPeer&) = delete;

    std::uint16_t Port() const { return m_nPort; }
    std::optional<Datagram> Receive(std::chrono::milliseconds timeout);
    bool SendTo(std::string_view bytes, std::uint32_t address, std::uint16_t port);
    bool Reply(const Datagram& request, std::string_view bytes)
    {
        return SendTo(bytes, request.fromAddress, request.fromPort);
    }

private:
#ifdef _WIN32
    std::uintptr_t Native() const
    {
        return static_cast<std::uintptr_t>(m_Socket);
    }
#else
    int Native() const
    {
        return static_cast<int>(m_Socket);
    }
#endif
    platform::CSocketLibrary m_SocketLibrary; // made before the socket, given back after it
    std::intptr_t m_Socket = -1;
    std::uint32_t m_dwAddress = 0; // what it was bound to
    std::uint16_t m_nPort = 0;
};

// A device reply with the eight elements.
std::string MakeReply(std::uint32_t ipaddr, std::string_view mac, std::string_view desc = "Press",
                      std::string_view type = "TSQ", std::string_view sn = "SN1",
                      std::uint32_t netmask = 0xFFFFFF00, std::uint32_t gateway = 0);
