// Fuzzes the way from a raw datagram to a merged device list entry: every input is sent on
// loopback to a live channel, read by its Receive and merged as the search worker merges.
// Runs only inside the isolated test network.
#include "discovery/DiscoverySocket.h"
#include "search/DeviceList.h"
#include "support/UdpPeer.h"
#include "testkit/IsolatedNetwork.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

using namespace std::chrono_literals;

namespace
{
// Sent after every input, so each Receive ends at once instead of waiting two seconds after
// an input that is no whole reply.
const std::string SENTINEL = MakeReply(0xFFFFFFFE, "end-of-input", "", "", "");

struct Rig
{
    std::unique_ptr<CUdpPeer> device;
    std::unique_ptr<CDiscoverySocket> channel;
    std::uint32_t channelAddress = 0;
    std::uint16_t channelPort = 0;
    CDeviceList list;
};

void Check(bool holds, const char* what)
{
    if (!holds)
    {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

Rig& TheRig()
{
    static Rig* rig = [] {
        const std::string problem = isolated::Problem();
        if (!problem.empty())
        {
            std::fprintf(stderr, "%s\n", problem.c_str());
            std::exit(1);
        }
        auto* made = new Rig;
        made->device = std::make_unique<CUdpPeer>(isolated::LOOPBACK);
        made->channel = std::make_unique<CDiscoverySocket>(made->device->Port());
        Check(made->channel->SendSearch(isolated::LOOPBACK), "search request sent");
        const auto request = made->device->Receive(2s);
        Check(request.has_value(), "search request received");
        made->channelAddress = request->fromAddress;
        made->channelPort = request->fromPort;
        return made;
    }();
    return *rig;
}

void CheckListInvariants(const CDeviceList& list)
{
    const auto entries = list.Snapshot();
    std::set<std::uint32_t> addresses;
    std::set<std::string> macs;
    for (const auto& entry : entries)
    {
        Check(addresses.insert(entry.ipaddr).second, "no two entries share an address");
        Check(macs.insert(entry.macaddr).second, "no two entries share a MAC text");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Rig& rig = TheRig();
    const std::string input(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 2048));
    rig.device->SendTo(input, rig.channelAddress, rig.channelPort);
    rig.device->SendTo(SENTINEL, rig.channelAddress, rig.channelPort);

    Device_Description record;
    for (int reads = 0; reads < 3; ++reads)
    {
        const int result = rig.channel->Receive(record);
        Check(result != 0, "the sentinel always arrives");
        if (result == -1)
        {
            Check(input.size() > DISCOVERY_PACKET_SIZE, "only an oversized datagram fails a read");
            continue;
        }
        if (record.macaddr == "end-of-input" && record.ipaddr == 0xFFFFFFFE)
            break;
        if (AddDevice(rig.list, record) == ADD_CONFLICT)
            rig.list.Clear();
        if (rig.list.Size() > 4096)
            rig.list.Clear();
    }
    CheckListInvariants(rig.list);
    return 0;
}
