#include "tools/sim/SimFlood.h"

#include "discovery/DiscoveryProtocol.h"
#include "tools/sim/SimDevice.h"
#include "tools/sim/SimFaults.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace
{
// Per turn of the server's loop: small enough that requests and a stop signal are still read
// within a fraction of a millisecond at any rate.
constexpr std::uint64_t FLOOD_BATCH = 256;
// Per call of the sender, which hands them to the system in one go where it can.
constexpr std::size_t SEND_CALL_BATCH = 64;

constexpr std::uint32_t FLOOD_ADDRESS_BASE = 0x64400000U; // 100.64.0.0, shared address space
constexpr std::uint32_t FLOOD_NETMASK = 0xFFC00000U;
constexpr std::uint32_t FLOOD_GATEWAY = 0x64400001U;
constexpr std::array<std::string_view, 3> FLOOD_TYPES = {"TSQ", "Corvane", "Flood-X"};

struct JunkName
{
    std::string_view name;
    std::uint8_t bit;
};

constexpr std::array<JunkName, 4> JUNK_NAMES = {{
    {"random", FLOOD_JUNK_RANDOM},
    {"truncated", FLOOD_JUNK_TRUNCATED},
    {"oversized", FLOOD_JUNK_OVERSIZED},
    {"untagged", FLOOD_JUNK_UNTAGGED},
}};

// Junk kinds in the order in which a flood takes them round.
constexpr std::array<FloodDatagramKind, 4> JUNK_KINDS = {
    FloodDatagramKind::Random, FloodDatagramKind::Truncated, FloodDatagramKind::Oversized,
    FloodDatagramKind::Untagged};

void AppendText(SimDatagram& datagram, std::string_view text)
{
    datagram.insert(datagram.end(), text.begin(), text.end());
}

// The low `digits` hexadecimal digits of `value`, lower case, leading zeros kept.
void AppendHex(SimDatagram& datagram, std::uint32_t value, int digits)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        datagram.push_back(static_cast<std::uint8_t>(DIGITS[(value >> shift) & 0x0FU]));
}

// `value` in decimal, padded with zeros to at least `width` digits.
void AppendDecimal(SimDatagram& datagram, std::uint64_t value, int width)
{
    std::array<char, 20> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    for (auto count = end - digits.data(); count < width; ++count)
        datagram.push_back('0');
    datagram.insert(datagram.end(), digits.data(), end);
}

double Seconds(CSimFlood::Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

unsigned long long Count(std::uint64_t value)
{
    return static_cast<unsigned long long>(value);
}
} // namespace

bool ParseFloodJunkKinds(std::string_view list, std::uint8_t& kinds, std::string& error)
{
    std::uint8_t parsed = 0;
    while (true)
    {
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        const auto found =
            std::find_if(JUNK_NAMES.begin(), JUNK_NAMES.end(),
                         [name](const JunkName& entry) { return entry.name == name; });
        if (found == JUNK_NAMES.end())
        {
            error = "unknown junk kind '" + std::string(name) +
                    "'; a list of random, truncated, oversized, untagged";
            return false;
        }
        parsed = static_cast<std::uint8_t>(parsed | found->bit);
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    kinds = parsed;
    return true;
}

int SoonerWait(int first, int second)
{
    if (first < 0)
        return second;
    if (second < 0)
        return first;
    return std::min(first, second);
}

CSimFlood::CSimFlood(SimFloodOptions options) : m_Options(options), m_nFloodsLeft(options.times)
{
    if (m_Options.junkKinds == 0)
        m_Options.junkKinds = FLOOD_JUNK_ALL;
    m_Options.junkPercent = std::clamp(m_Options.junkPercent, 0, 100);
    for (std::size_t bit = 0; bit < JUNK_KINDS.size(); ++bit)
        if (m_Options.junkKinds & (1U << bit))
            m_JunkKinds[m_nJunkKinds++] = JUNK_KINDS[bit];
    m_Datagram.reserve(FLOOD_OVERSIZE_BYTES);
    m_Batch.resize(SEND_CALL_BATCH);
    for (SimDatagram& datagram : m_Batch)
        datagram.reserve(FLOOD_OVERSIZE_BYTES);
}

void CSimFlood::OnSearch(std::uint32_t address, std::uint16_t port, Clock::time_point now)
{
    if (!Enabled())
        return;
    if (m_bRunning)
    {
        // The search that sent this has a new socket; the old one no longer reads.
        m_dwAddress = address;
        m_nPort = port;
        std::fprintf(stderr, "parvex-sim: flood turned to %s:%u\n", DottedAddress(address).c_str(),
                     port);
        return;
    }
    if (m_nFloodsLeft <= 0)
        return;
    --m_nFloodsLeft;
    m_bRunning = true;
    m_dwAddress = address;
    m_nPort = port;
    m_Start = now;
    m_End = now + std::chrono::seconds(m_Options.seconds);
    m_nTotal =
        static_cast<std::uint64_t>(m_Options.rate) * static_cast<std::uint64_t>(m_Options.seconds);
    m_nSent = 0;
    m_nFailed = 0;
    std::fill(std::begin(m_nKinds), std::end(m_nKinds), 0);
    std::fprintf(stderr, "parvex-sim: flooding %s:%u with %d datagrams/s for %d s, %d%% junk\n",
                 DottedAddress(address).c_str(), port, m_Options.rate, m_Options.seconds,
                 m_Options.junkPercent);
}

std::uint64_t CSimFlood::DueBy(Clock::time_point now) const
{
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::min(now, m_End) - m_Start);
    if (elapsed.count() <= 0)
        return 0;
    // At most 60 s in nanoseconds times a million a second: well inside 64 bits.
    const std::uint64_t due = static_cast<std::uint64_t>(elapsed.count()) *
                              static_cast<std::uint64_t>(m_Options.rate) / 1000000000ULL;
    return std::min(due, m_nTotal);
}

void CSimFlood::SendDue(Clock::time_point now, const Sender& send)
{
    if (!m_bRunning)
        return;
    const std::uint64_t due = DueBy(now);
    std::uint64_t budget = FLOOD_BATCH;
    while (budget > 0 && m_nSent < due)
    {
        const auto count = static_cast<std::size_t>(
            std::min({budget, due - m_nSent, static_cast<std::uint64_t>(m_Batch.size())}));
        for (std::size_t i = 0; i < count; ++i)
        {
            const FloodDatagramKind kind = Build(m_nNextIndex++);
            ++m_nKinds[static_cast<int>(kind)];
            std::swap(m_Datagram, m_Batch[i]); // the two buffers trade places; nothing is copied
        }
        const std::size_t sent =
            send(std::span<const SimDatagram>(m_Batch.data(), count), m_dwAddress, m_nPort);
        m_nFailed += count - std::min(sent, count);
        m_nSent += count;
        budget -= count;
    }
    // Whatever the pace could not keep up with is left out: the flood ends on time.
    if (now >= m_End)
        Finish(now);
}

int CSimFlood::MillisecondsToNextSend(Clock::time_point now) const
{
    if (!m_bRunning)
        return -1;
    if (now >= m_End || m_nSent < DueBy(now))
        return 0;
    const auto rate = static_cast<std::uint64_t>(m_Options.rate);
    const std::chrono::nanoseconds offset((m_nSent + 1) * 1000000000ULL / rate);
    const Clock::time_point next = std::min(m_Start + offset, m_End);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

void CSimFlood::Finish(Clock::time_point now)
{
    m_bRunning = false;
    std::fprintf(stderr,
                 "parvex-sim: flood to %s:%u over after %.3f s: %llu datagrams sent, %llu failed, "
                 "of %llu at full pace; %llu devices, %llu random, %llu truncated, %llu "
                 "oversized, %llu untagged\n",
                 DottedAddress(m_dwAddress).c_str(), m_nPort, Seconds(now - m_Start),
                 Count(m_nSent - m_nFailed), Count(m_nFailed), Count(m_nTotal), Count(m_nKinds[0]),
                 Count(m_nKinds[1]), Count(m_nKinds[2]), Count(m_nKinds[3]), Count(m_nKinds[4]));
}

std::uint32_t CSimFlood::NextRandom()
{
    // xorshift64*: fast, and the same junk on every run.
    m_nRandomState ^= m_nRandomState >> 12;
    m_nRandomState ^= m_nRandomState << 25;
    m_nRandomState ^= m_nRandomState >> 27;
    return static_cast<std::uint32_t>((m_nRandomState * 0x2545F4914F6CDD1DULL) >> 32);
}

void CSimFlood::BuildReply(std::uint64_t device, int leftOut)
{
    // Written straight into the reused datagram, without a formatting call: at hundreds of
    // thousands a second the building shows beside the sending. About 230 bytes, well within
    // the room reserved.
    const auto number = static_cast<std::uint32_t>(device);
    m_Datagram.clear();
    for (int tag = 0; tag < SIM_TAG_COUNT; ++tag)
    {
        if (tag == leftOut)
            continue;
        const std::string_view name = SIM_TAG_NAMES[static_cast<std::size_t>(tag)];
        AppendText(m_Datagram, "<");
        AppendText(m_Datagram, name);
        AppendText(m_Datagram, ">");
        switch (tag)
        {
        case SIM_TAG_IPADDR:
            AppendHex(m_Datagram, FLOOD_ADDRESS_BASE + number, 8);
            break;
        case SIM_TAG_NETMASK:
            AppendHex(m_Datagram, FLOOD_NETMASK, 8);
            break;
        case SIM_TAG_GATEWAY:
            AppendHex(m_Datagram, FLOOD_GATEWAY, 8);
            break;
        case SIM_TAG_IPTYPE:
            AppendText(m_Datagram, "1");
            break;
        case SIM_TAG_MACADDR:
            AppendText(m_Datagram, "02:fd");
            for (int shift = 24; shift >= 0; shift -= 8)
            {
                AppendText(m_Datagram, ":");
                AppendHex(m_Datagram, number >> shift, 2);
            }
            break;
        case SIM_TAG_DESC:
            AppendText(m_Datagram, "Flood device ");
            AppendDecimal(m_Datagram, device, 1);
            break;
        case SIM_TAG_TYPE:
            AppendText(m_Datagram, FLOOD_TYPES[device % FLOOD_TYPES.size()]);
            break;
        default:
            AppendText(m_Datagram, "FL-");
            AppendDecimal(m_Datagram, device, 10);
            break;
        }
        AppendText(m_Datagram, "</");
        AppendText(m_Datagram, name);
        AppendText(m_Datagram, ">");
    }
    m_Datagram.push_back(0);
}

FloodDatagramKind CSimFlood::Build(std::uint64_t index)
{
    const auto percent = static_cast<std::uint64_t>(m_Options.junkPercent);
    // Exactly `percent` of every hundred datagrams are junk, spread evenly.
    const bool junk = (index + 1) * percent / 100 > index * percent / 100;
    FloodDatagramKind kind = FloodDatagramKind::Device;
    if (junk)
        kind = m_JunkKinds[(index * percent / 100) % m_nJunkKinds];

    switch (kind)
    {
    case FloodDatagramKind::Random:
    {
        const std::size_t length = 1 + NextRandom() % DISCOVERY_PACKET_SIZE;
        m_Datagram.resize(length);
        for (std::uint8_t& byte : m_Datagram)
            byte = static_cast<std::uint8_t>(NextRandom());
        break;
    }
    case FloodDatagramKind::Truncated:
    {
        BuildReply(m_nNextDevice++, -1);
        // Cut anywhere before the end of the last element's closing tag; the zero byte goes too.
        const std::size_t whole = m_Datagram.size() - 1;
        m_Datagram.resize(1 + NextRandom() % (whole - 1));
        break;
    }
    case FloodDatagramKind::Oversized:
        BuildReply(m_nNextDevice++, -1);
        m_Datagram.resize(FLOOD_OVERSIZE_BYTES, 0);
        break;
    case FloodDatagramKind::Untagged:
        BuildReply(m_nNextDevice++, static_cast<int>(m_nUntagged++ % SIM_TAG_COUNT));
        break;
    case FloodDatagramKind::Device:
        BuildReply(m_nNextDevice++, -1);
        break;
    }
    return kind;
}
