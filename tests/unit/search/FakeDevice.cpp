/*
 * Plays a discovery device over UDP: a thread receives datagrams, records the search requests
 * among them and answers each with the replies its script returns for that request's number. The
 * record is shared with the test's thread under one lock, so a test can count requests, wait for
 * them or have a reply sent to the latest requester. A stream with its own thread can keep such
 * replies flowing, and must end before the device it sends through.
 */
#include "FakeDevice.h"

#include "discovery/DiscoveryProtocol.h"

// Run starts within the initializer list, so the header has to declare m_Thread after every member
// that Run uses.
CFakeDevice::CFakeDevice(std::uint32_t address, std::uint16_t port, Script script,
                         std::chrono::milliseconds replyDelay)
    : m_Peer(address, port), m_Script(std::move(script)), m_ReplyDelay(replyDelay),
      m_Thread([this] { Run(); })
{
}

CFakeDevice::~CFakeDevice()
{
    m_bStop = true;
    m_Thread.join();
}

bool IsSearchRequest(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() != DISCOVERY_PACKET_SIZE || bytes[0] != REQUEST_LEAD_BYTE ||
        bytes[1] != CMD_SEARCH)
        return false;
    for (std::size_t i = 2; i < bytes.size(); ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

void CFakeDevice::Run()
{
    while (!m_bStop)
    {
        const auto request = m_Peer.Receive(std::chrono::milliseconds(20));
        if (!request || !IsSearchRequest(request->bytes))
            continue;
        int number = 0;
        {
            std::lock_guard lock(m_Lock);
            // Numbered by the count before it is added, so the script sees the first request as 0.
            // Recording comes before the delay, so a waiting test can act while the replies are
            // still pending.
            number = static_cast<int>(m_RequestTimes.size());
            m_RequestTimes.push_back(std::chrono::steady_clock::now());
            m_LastRequest = *request;
        }
        m_Changed.notify_all();
        if (!m_Script)
            continue;
        if (m_ReplyDelay.count() > 0)
            std::this_thread::sleep_for(m_ReplyDelay);
        for (const std::string& reply : m_Script(number))
            m_Peer.Reply(*request, reply);
    }
}

int CFakeDevice::Requests() const
{
    std::lock_guard lock(m_Lock);
    return static_cast<int>(m_RequestTimes.size());
}

std::vector<std::chrono::steady_clock::time_point> CFakeDevice::RequestTimes() const
{
    std::lock_guard lock(m_Lock);
    return m_RequestTimes;
}

bool CFakeDevice::WaitForRequests(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_Lock);
    return m_Changed.wait_for(lock, timeout,
                              [&] { return static_cast<int>(m_RequestTimes.size()) >= count; });
}

bool CFakeDevice::ReplyToLastRequester(const std::string& reply)
{
    CUdpPeer::Datagram last;
    {
        std::lock_guard lock(m_Lock);
        if (m_RequestTimes.empty())
            return false;
        last = m_LastRequest;
    }
    return m_Peer.Reply(last, reply);
}

CDatagramStream::CDatagramStream(CFakeDevice& device, std::vector<std::string> datagrams,
                                 std::chrono::milliseconds interval, std::chrono::seconds bound)
    : m_Device(device), m_Datagrams(std::move(datagrams)), m_Interval(interval), m_Bound(bound),
      m_Thread([this] { Run(); })
{
}

CDatagramStream::~CDatagramStream()
{
    Stop();
}

void CDatagramStream::Stop()
{
    m_bStop = true;
    // The destructor calls Stop again after a test's own call; a thread already joined is not
    // joinable, so the second call does nothing.
    if (m_Thread.joinable())
        m_Thread.join();
}

void CDatagramStream::Run()
{
    const auto end = std::chrono::steady_clock::now() + m_Bound;
    for (std::size_t next = 0; !m_bStop; std::this_thread::sleep_for(m_Interval))
    {
        if (std::chrono::steady_clock::now() >= end)
        {
            m_bRanOut = true;
            return;
        }
        // Before the first request there is nobody to send to.
        if (m_Device.ReplyToLastRequester(m_Datagrams[next % m_Datagrams.size()]))
        {
            // Only a sent datagram moves the index on, so one that found no requester is tried
            // again after the interval; three datagrams go out as 0, 1, 2, 0.
            ++next;
            ++m_nSent;
        }
    }
}

std::vector<std::string> JunkDatagrams()
{
    std::string untagged = MakeReply(0x0A4D0077, "02:00:00:00:00:77", "Untagged");
    untagged.erase(untagged.find("<sn>"));
    std::string oversized = MakeReply(0x0A4D0078, "02:00:00:00:00:78", "Oversized");
    oversized.resize(600, 'x');
    return {"\x01\x02 not a reply", untagged, oversized};
}
