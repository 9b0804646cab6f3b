#include "tools/sim/SimServer.h"

#include "platform/DatagramDestination.h"
#include "tools/sim/SimFlood.h"

#include <nlohmann/json.hpp>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>

// The parts of the server that every system shares: the devices' answers and their pacing, and
// the ready file. The socket and the wait for work are SimServerPosix.cpp's and
// SimServerWindows.cpp's.

namespace
{
// Enough for the largest UDP datagram, so that a datagram's real length is always logged.
constexpr std::size_t RECEIVE_ROOM = 65536;
// Per turn of the loop; a burst of 10,000 replies still lets requests in between.
constexpr int SEND_BATCH = 256;
// Requests that queue up behind slow answers are bounded, so a flood cannot grow memory.
constexpr std::size_t MAX_PENDING_ANSWERS = 1024;
// Send failures reported one by one; the summary at the stop counts them all.
constexpr long long SEND_FAILURES_SHOWN = 20;

long ProcessId()
{
#ifdef _WIN32
    return ::_getpid();
#else
    return ::getpid();
#endif
}
} // namespace

CSimServer::CSimServer(std::vector<SimDevice> devices, SimServerOptions options, CSimLog& log)
    : m_Devices(std::move(devices)), m_Options(std::move(options)), m_Log(log),
      m_ReceiveBuffer(RECEIVE_ROOM)
{
    m_SearchReplies.reserve(m_Devices.size());
    for (const SimDevice& device : m_Devices)
        m_SearchReplies.push_back(BuildSearchReply(device));
}

bool CSimServer::WriteReadyFile(std::string& error) const
{
    nlohmann::ordered_json ready;
    ready["port"] = m_nPort;
    ready["bind"] = DottedAddress(m_Options.bindAddress);
    ready["devices"] = m_Devices.size();
    ready["pid"] = ProcessId();
    // Written aside and renamed, so that a reader never sees half a file.
    const std::string aside = m_Options.readyFile + ".part";
    {
        std::ofstream file(aside, std::ios::trunc);
        file << ready.dump() << '\n';
        if (!file.flush())
        {
            error = aside + ": cannot be written";
            return false;
        }
    }
    // Replaces a ready file left from an earlier run, on Windows too, where std::rename
    // refuses to.
    std::error_code failure;
    std::filesystem::rename(aside, m_Options.readyFile, failure);
    if (failure)
    {
        error = m_Options.readyFile + ": cannot be written: " + failure.message();
        return false;
    }
    return true;
}

void CSimServer::Answer(std::uint32_t sourceAddress, std::uint16_t sourcePort,
                        std::uint32_t destination, std::span<const std::uint8_t> datagram,
                        const SimRequest& request)
{
    PendingAnswer answer;
    answer.address = sourceAddress;
    answer.port = sourcePort;
    answer.due = Clock::now() + std::chrono::milliseconds(m_Options.replyDelayMs);
    if (request.kind == SimRequestKind::Search)
    {
        if (m_pFlood)
            m_pFlood->OnSearch(sourceAddress, sourcePort, Clock::now());
        if (m_Devices.empty())
            return;
        const long long search = ++m_nSearches;
        const auto answers = [&](const SimDevice& d)
        { return d.Hears(destination) && d.AnswersSearch(search); };
        const bool allHear = std::all_of(m_Devices.begin(), m_Devices.end(), answers);
        if (allHear)
            answer.search = true;
        else
        {
            for (std::size_t i = 0; i < m_Devices.size(); ++i)
                if (answers(m_Devices[i]))
                    answer.datagrams.push_back(m_SearchReplies[i]);
            if (answer.datagrams.empty())
                return;
        }
    }
    else if (request.kind == SimRequestKind::Locate)
    {
        for (const SimDevice& device : m_Devices)
            if (device.Hears(destination))
                for (SimDatagram& reply : BuildLocateAnswer(device, datagram, request.payload))
                    answer.datagrams.push_back(std::move(reply));
        if (answer.datagrams.empty())
            return;
    }
    else
    {
        return; // a reset is only logged; the devices stay up
    }
    if (m_Pending.size() >= MAX_PENDING_ANSWERS)
    {
        ++m_nDropped;
        return;
    }
    m_Pending.push_back(std::move(answer));
}

int CSimServer::MillisecondsToNextSend() const
{
    if (m_Pending.empty())
        return -1;
    Clock::time_point first = m_Pending.front().due;
    for (const PendingAnswer& answer : m_Pending)
        first = std::min(first, answer.due);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(first - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

void CSimServer::SendEverythingDue()
{
    SendDue();
    if (!m_pFlood)
        return;
    m_pFlood->SendDue(Clock::now(),
                      [this](std::span<const SimDatagram> datagrams, std::uint32_t address,
                             std::uint16_t port) { return SendMany(datagrams, address, port); });
}

void CSimServer::SendDue()
{
    int budget = SEND_BATCH;
    const auto gap = std::chrono::milliseconds(m_Options.replyGapMs);
    for (PendingAnswer& answer : m_Pending)
    {
        const std::size_t total = answer.search ? m_SearchReplies.size() : answer.datagrams.size();
        while (budget > 0 && answer.next < total && answer.due <= Clock::now())
        {
            const SimDatagram& datagram =
                answer.search ? m_SearchReplies[answer.next] : answer.datagrams[answer.next];
            Send(datagram, answer.address, answer.port);
            ++answer.next;
            --budget;
            if (gap.count() > 0)
                answer.due = Clock::now() + gap;
        }
    }
    std::erase_if(m_Pending,
                  [this](const PendingAnswer& answer) {
                      return answer.next >=
                             (answer.search ? m_SearchReplies.size() : answer.datagrams.size());
                  });
}

bool CSimServer::FinishStart(std::string& error)
{
    if (!m_Options.readyFile.empty() && !WriteReadyFile(error))
        return false;
    std::fprintf(stderr, "parvex-sim: %zu devices answering on %s:%u\n", m_Devices.size(),
                 DottedAddress(m_Options.bindAddress).c_str(), m_nPort);
    return true;
}

int CSimServer::MillisecondsToWait() const
{
    return m_pFlood ? SoonerWait(MillisecondsToNextSend(),
                                 m_pFlood->MillisecondsToNextSend(Clock::now()))
                    : MillisecondsToNextSend();
}

void CSimServer::OnRequest(std::span<const std::uint8_t> datagram, std::uint32_t sourceAddress,
                           std::uint16_t sourcePort, std::uint32_t destination)
{
    ++m_nReceived;
    const SimRequest request = ClassifyRequest(datagram);
    m_Log.LogDatagram(sourceAddress, sourcePort, destination, datagram, request);
    Answer(sourceAddress, sourcePort, destination, datagram, request);
}

void CSimServer::ReportSendFailure(std::size_t bytes, std::uint32_t address, std::uint16_t port,
                                   const std::string& why)
{
    if (++m_nSendFailures <= SEND_FAILURES_SHOWN)
        std::fprintf(stderr, "parvex-sim: send of %zu bytes to %s:%u failed: %s\n", bytes,
                     DottedAddress(address).c_str(), port, why.c_str());
}

void CSimServer::ReportStop(const std::string& by) const
{
    std::fprintf(stderr,
                 "parvex-sim: stopped by %s after %lld datagrams received, %lld sent, %lld send "
                 "failures, %lld requests dropped\n",
                 by.c_str(), m_nReceived, m_nSent, m_nSendFailures, m_nDropped);
    std::fflush(stderr);
}

void CSimServer::ReloadDevices()
{
    if (!m_Loader)
    {
        std::fprintf(stderr, "parvex-sim: reload asked for, but the devices come from no file\n");
        std::fflush(stderr);
        return;
    }
    std::vector<SimDevice> devices;
    std::string error;
    if (!m_Loader(devices, error))
    {
        std::fprintf(stderr, "parvex-sim: reload failed, the devices stay as they were: %s\n",
                     error.c_str());
        std::fflush(stderr);
        return;
    }
    // An answer under way keeps its own copy of what is left of it.
    for (PendingAnswer& answer : m_Pending)
        if (answer.search)
        {
            answer.datagrams.assign(m_SearchReplies.begin() +
                                        static_cast<std::ptrdiff_t>(answer.next),
                                    m_SearchReplies.end());
            answer.search = false;
            answer.next = 0;
        }
    m_Devices = std::move(devices);
    m_SearchReplies.clear();
    for (const SimDevice& device : m_Devices)
        m_SearchReplies.push_back(BuildSearchReply(device));
    std::fprintf(stderr, "parvex-sim: reloaded, %zu devices answering\n", m_Devices.size());
    std::fflush(stderr);
}

std::string ReloadEventName(long processId)
{
    return "parvex-sim-reload-" + std::to_string(processId);
}

void CSimServer::ReadRequests()
{
    // At most a batch a turn, so answers that fall due keep going out under a flood of requests.
    constexpr int RECEIVE_BATCH = 256;
    for (int count = 0; count < RECEIVE_BATCH; ++count)
    {
        std::uint32_t source = 0;
        std::uint16_t sourcePort = 0;
        std::uint32_t destination = 0;
        const int length = platform::ReceiveWithDestination(
            m_hSocket, m_ReceiveBuffer.data(), static_cast<int>(m_ReceiveBuffer.size()), &source,
            &sourcePort, &destination);
        if (length < 0)
            return; // drained, or an error that the next turn of the loop sees again
        OnRequest({m_ReceiveBuffer.data(), static_cast<std::size_t>(length)}, source, sourcePort,
                  destination);
    }
}
