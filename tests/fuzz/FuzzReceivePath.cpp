// Fuzzes the way from a raw datagram to a merged device list entry: every input is sent on
// loopback to a live channel, read by its Receive and merged as the search merges it.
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
    static Rig* rig = []
    {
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
    const auto listed = list.SnapshotListed();
    std::set<DeviceIdentity> devices;
    for (std::size_t i = 0; i < listed.size(); ++i)
    {
        const Device_Description& device = listed[i].device;
        Check(devices.insert({device.ipaddr, device.macaddr}).second, "no device is listed twice");
        Check(list.IndexOf(device.ipaddr, device.macaddr) == static_cast<std::int32_t>(i),
              "every entry is found where it is");
    }
    for (const ListedDevice& entry : listed)
        for (const DeviceConflict& partner : entry.conflicts)
            Check(devices.contains({partner.ipaddr, partner.macaddr}), "every partner is listed");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Rig& rig = TheRig();
    const std::string input(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 2048));
    rig.device->SendTo(input, rig.channelAddress, rig.channelPort);
    rig.device->SendTo(SENTINEL, rig.channelAddress, rig.channelPort);

    // Each input is a cycle of its own, so a conflict may drop the devices of earlier ones.
    rig.list.BeginCycle();
    Device_Description record;
    for (int reads = 0; reads < 3; ++reads)
    {
        const int result = rig.channel->Receive(record);
        Check(result != 0, "the sentinel always arrives");
        Check(result != -1, "no datagram fails a read: an oversized one is passed over");
        if (record.macaddr == "end-of-input" && record.ipaddr == 0xFFFFFFFE)
            break;
        rig.list.MergeReply(record);
        if (rig.list.Size() > 4096)
            rig.list.Clear();
    }
    CheckListInvariants(rig.list);
    return 0;
}
