#pragma once

#include "discovery/DatagramQueue.h"
#include "discovery/DeviceDescription.h"
#include "discovery/DiscoveryProtocol.h"
#include "platform/SocketLibrary.h"
#include "platform/UdpSocket.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// The discovery channel: one per worker, used on that worker's thread only. Each send opens
// a fresh socket (so each search cycle, reset and locate has a local port of its own), and the
// replies to a search are read on the same socket.
class CDiscoverySocket
{
public:
    // Every channel socket asks for this much receive room, so that a burst of replies from a
    // large site is not dropped by the system's small default buffer.
    static constexpr int RECEIVE_BUFFER_REQUEST = 16 * 1024 * 1024;

    explicit CDiscoverySocket(std::uint16_t destinationPort = DISCOVERY_PORT,
                              int receiveBufferRequest = RECEIVE_BUFFER_REQUEST);
    ~CDiscoverySocket();
    CDiscoverySocket(const CDiscoverySocket&) = delete;
    CDiscoverySocket& operator=(const CDiscoverySocket&) = delete;

    bool SendSearch(std::uint32_t address);

    // 1: a whole reply was read into `record`; 0: no reply came within 2 seconds of the call;
    // -1: the channel, the wait or the read failed.
    // A datagram that is no reply (one that lacks any of the eight elements, or one longer
    // than 512 bytes) is passed over without ending or restarting the wait, so a stream of
    // them cannot hold the call open; `record` is not touched, so a record never mixes the
    // values of two replies.
    // Each call first takes every datagram the system holds into the channel's own queue, so
    // a caller that is slow between calls loses no reply of a burst; the order stays the
    // order of arrival, a failed read included.
    int Receive(Device_Description& record);

    // False, with nothing sent, for a MAC text of more than 25 characters.
    bool SendReset(std::uint32_t address, std::string_view mac);

    enum class LocateAnswer
    {
        Acknowledged,    // the first datagram within 2 seconds was the request sent back
        NotAcknowledged, // the request went out; no such datagram came, or the wait failed
        NotSent          // no socket, a text that does not fit, or a failed send
    };
    // Acknowledged only when the first datagram within 2 seconds is the request sent back.
    LocateAnswer SendLocateRequest(std::uint32_t address, std::string_view text);

    // Observers for tests and diagnostics.
    bool HoldsSocket() const { return m_Socket != platform::NO_SOCKET; }
    bool IsClosed() const { return m_bClosed; }
    bool IsArmed() const { return m_bArmed; }
    int GrantedReceiveBuffer() const { return m_nGrantedReceiveBuffer; }
    int PassedOverCount() const { return m_nPassedOver; }
    // Why the last open or send failed, in the system's words; empty after one that worked.
    const std::string& LastSendError() const { return m_strLastSendError; }

private:
    bool Open(std::uint32_t address);
    void CloseSocket();
    bool SendRequest(const DiscoveryPacket& request);
    int WaitAndRead();
    void TakeWaitingDatagrams();
    int NextDatagram(std::chrono::steady_clock::time_point deadline);

    struct Timeout
    {
        int seconds = REPLY_WAIT_SECONDS;
        int microseconds = 0;
    };

    // Keeps the socket library started for the channel's life (made first, given back last).
    platform::CSocketLibrary m_SocketLibrary;
    Timeout m_Timeout;
    platform::SocketHandle m_Socket = platform::NO_SOCKET;
    std::uint32_t m_dwDestAddr = 0;
    std::uint16_t m_nDestPort;
    int m_nReceiveBufferRequest;
    int m_nLastLength = 0;
    int m_nGrantedReceiveBuffer = 0;
    int m_nPassedOver = 0;
    DiscoveryPacket m_RecvBuffer{};
    CDatagramQueue m_Queue;       // read from the system, not yet handed out by Receive
    Device_Description m_Scratch; // a reply is parsed here first and kept only when whole
    std::string m_strLastSendError;
    bool m_bClosed = true;
    bool m_bArmed = true;
};
