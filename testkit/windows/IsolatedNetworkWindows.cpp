#include "testkit/IsolatedNetwork.h"

#include <winsock2.h>

#include <iphlpapi.h>
#include <ws2tcpip.h>

#include <vector>

namespace
{
// Windows has no network namespaces of its own: under wine, its adapters are those of the
// namespace wine runs in. Inside ours those are loopback and 10.77.0.1 alone; anywhere else
// the machine's own address shows up.
bool OnlyIsolatedAddresses()
{
    ULONG size = 16 * 1024;
    std::vector<unsigned char> room;
    IP_ADAPTER_ADDRESSES* adapters = nullptr;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // A second call only when the first said how much more room it needs.
    for (int call = 0; call < 2 && result == ERROR_BUFFER_OVERFLOW; ++call)
    {
        room.resize(size);
        adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(room.data());
        result = ::GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST,
                                        nullptr, adapters, &size);
    }
    if (result != NO_ERROR)
        return false;
    bool ours = false;
    for (auto* adapter = adapters; adapter; adapter = adapter->Next)
        for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next)
        {
            const auto* address = reinterpret_cast<const sockaddr_in*>(unicast->Address.lpSockaddr);
            const std::uint32_t value = ntohl(address->sin_addr.s_addr);
            if (value == isolated::HOST_ADDRESS)
                ours = true;
            else if ((value >> 24) != 127)
                return false;
        }
    return ours;
}
} // namespace

std::string isolated::Problem()
{
    if (OnlyIsolatedAddresses())
        return {};
    return "This test sends datagrams and runs only inside the isolated test network, never on "
           "the machine's own network. Run it under wine through the wrapper:\n"
           "    tools/netns/parvex-isolated /usr/lib/wine/wine64 TEST.exe";
}
