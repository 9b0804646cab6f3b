#include "discovery/DiscoverySocket.h"

#include "discovery/DiscoveryRequests.h"
#include "discovery/ReplyParser.h"

CDiscoverySocket::CDiscoverySocket(std::uint16_t destinationPort, int receiveBufferRequest)
    : m_nDestPort(destinationPort), m_nReceiveBufferRequest(receiveBufferRequest)
{
}

CDiscoverySocket::~CDiscoverySocket()
{
    CloseSocket();
}

void CDiscoverySocket::CloseSocket()
{
    platform::CloseSocket(m_Socket);
    m_Socket = platform::NO_SOCKET;
    m_Queue.Clear(); // what the old socket read belongs to its own cycle
}

bool CDiscoverySocket::Open(std::uint32_t address)
{
    CloseSocket();
    m_bClosed = false;
    m_strLastSendError.clear();
    m_Socket = platform::OpenUdpSocket();
    if (m_Socket == platform::NO_SOCKET)
    {
        m_strLastSendError = platform::LastSocketErrorText();
        return false;
    }
    m_dwDestAddr = address;
    platform::AllowBroadcast(m_Socket); // refused broadcast shows as a failed send
    m_nGrantedReceiveBuffer = platform::GrowReceiveBuffer(m_Socket, m_nReceiveBufferRequest);
    return true;
}

bool CDiscoverySocket::SendRequest(const DiscoveryPacket& request)
{
    m_nLastLength = platform::SendDatagram(m_Socket, request.data(), DISCOVERY_PACKET_SIZE,
                                           m_dwDestAddr, m_nDestPort);
    if (m_nLastLength == -1)
    {
        m_strLastSendError = platform::LastSocketErrorText();
        m_bClosed = true; // the socket stays open until the next open or the destruction
        return false;
    }
    return true;
}

bool CDiscoverySocket::SendSearch(std::uint32_t address)
{
    DiscoveryPacket request;
    BuildSearchRequest(request);
    if (!Open(address))
    {
        m_bClosed = true;
        return false;
    }
    if (!SendRequest(request))
        return false;
    m_bArmed = true;
    return true;
}

int CDiscoverySocket::WaitAndRead()
{
    const int ready = platform::WaitReadable(m_Socket, m_Timeout.seconds, m_Timeout.microseconds);
    if (ready <= 0)
        return ready;
    m_nLastLength = platform::ReceiveDatagram(m_Socket, m_RecvBuffer.data(), DISCOVERY_PACKET_SIZE,
                                              nullptr, nullptr);
    return m_nLastLength < 0 ? -1 : 1;
}

void CDiscoverySocket::TakeWaitingDatagrams()
{
    // Oversized junk takes no room in the queue, so a stream of it is cut into rounds: the
    // caller's deadline is looked at between them.
    constexpr int OVERSIZED_A_ROUND = 256;
    int oversized = 0;
    while (!m_Queue.IsFull())
    {
        ReceivedDatagram& slot = m_Queue.Tail();
        slot.length =
            platform::ReceiveWaitingDatagram(m_Socket, slot.bytes.data(), DISCOVERY_PACKET_SIZE);
        if (slot.length == platform::NOTHING_WAITING)
            return;
        if (slot.length == platform::OVERSIZED_DATAGRAM)
        {
            ++m_nPassedOver; // junk: the system has dropped it whole, and the socket is fine
            if (++oversized == OVERSIZED_A_ROUND)
                return;
            continue;
        }
        m_Queue.Commit();
        if (slot.length < 0)
            return; // the caller sees the failure after every datagram read before it
    }
}

int CDiscoverySocket::NextDatagram(std::chrono::steady_clock::time_point deadline)
{
    for (;;)
    {
        TakeWaitingDatagrams();
        if (!m_Queue.IsEmpty())
            return 1;
        const auto left = std::chrono::ceil<std::chrono::microseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            return 0;
        m_Timeout.seconds = static_cast<int>(left / 1000000);
        m_Timeout.microseconds = static_cast<int>(left % 1000000);
        const int ready =
            platform::WaitReadable(m_Socket, m_Timeout.seconds, m_Timeout.microseconds);
        if (ready <= 0)
            return ready;
    }
}

int CDiscoverySocket::Receive(Device_Description& record)
{
    if (m_bClosed || m_Socket == platform::NO_SOCKET)
        return -1;
    // One deadline for the whole call: what is passed over takes from it, never adds to it.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(REPLY_WAIT_SECONDS);
    m_bArmed = false;
    for (;;)
    {
        const int result = NextDatagram(deadline);
        if (result != 1)
            return result;
        const ReceivedDatagram& datagram = m_Queue.Front();
        m_nLastLength = datagram.length;
        if (m_nLastLength < 0)
        {
            m_Queue.Pop();
            return -1;
        }
        // The text ends at its first zero byte or at the datagram's end, whichever is first,
        // so a reply without a zero byte never picks up an earlier datagram's tail.
        const bool whole = ParseReply(PacketText(datagram.bytes, m_nLastLength), m_Scratch);
        m_Queue.Pop();
        if (whole)
        {
            record = m_Scratch;
            return 1;
        }
        ++m_nPassedOver;
        // Junk queued faster than it is read would otherwise keep the wait open for ever.
        if (std::chrono::steady_clock::now() >= deadline)
            return 0;
    }
}

bool CDiscoverySocket::SendReset(std::uint32_t address, std::string_view mac)
{
    DiscoveryPacket request;
    if (!BuildResetRequest(request, mac))
        return false; // does not fit the request: sending part of it could reset another device
    if (!Open(address))
    {
        m_bClosed = true;
        return false;
    }
    if (!SendRequest(request))
        return false;
    CloseSocket();
    return true;
}

CDiscoverySocket::LocateAnswer CDiscoverySocket::SendLocateRequest(std::uint32_t address,
                                                                   std::string_view text)
{
    DiscoveryPacket request;
    if (!BuildLocateRequest(request, text))
        return LocateAnswer::NotSent;
    if (!Open(address))
    {
        m_bClosed = true;
        return LocateAnswer::NotSent;
    }
    if (!SendRequest(request))
        return LocateAnswer::NotSent;
    m_Timeout = Timeout{};
    // Only the first datagram of the wait is judged.
    const bool acknowledged =
        WaitAndRead() == 1 && PacketText(m_RecvBuffer, m_nLastLength) == PacketText(request);
    CloseSocket();
    return acknowledged ? LocateAnswer::Acknowledged : LocateAnswer::NotAcknowledged;
}
