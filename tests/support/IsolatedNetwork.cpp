/*
 * Decides whether the process runs inside the isolated test network, and words the refusal when it
 * does not. An empty answer from Problem() means inside. The Windows build judges by the adapters'
 * IPv4 addresses alone; the other build compares network namespaces and then looks for the
 * expected address on the expected interface. A failed address query counts as outside in both.
 */
#include "support/IsolatedNetwork.h"

#ifdef _WIN32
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
        // The buffer may move when it grows, so the pointer is taken again on each pass.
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
#else
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace
{
// The link's text identifies the namespace, so equal texts mean the same one. readlink adds no
// terminator, hence the string is built from the returned length. Empty on failure.
std::string NamespaceOf(const char* path)
{
    std::array<char, 64> target{};
    const ssize_t length = ::readlink(path, target.data(), target.size() - 1);
    return length > 0 ? std::string(target.data(), static_cast<std::size_t>(length)) : "";
}

bool HasOwnVethAddress()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next)
    {
        // An interface can be listed without an address, and the cast below holds only for IPv4.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        found = std::strcmp(entry->ifa_name, isolated::INTERFACE_NAME) == 0 &&
                ntohl(address->sin_addr.s_addr) == isolated::HOST_ADDRESS;
    }
    ::freeifaddrs(list);
    return found;
}
} // namespace

std::string isolated::Problem()
{
    const std::string own = NamespaceOf("/proc/self/ns/net");
    const std::string machine = NamespaceOf("/proc/1/ns/net");
    // An unreadable link of our own counts as not separate. An unreadable one of process 1 is
    // empty and so differs, which leaves the decision to the address check.
    const bool separate = !own.empty() && own != machine;
    if (separate && HasOwnVethAddress())
        return {};
    return "This test sends datagrams and runs only inside the isolated test network, never on "
           "the machine's own network. Run it through the wrapper, for example:\n"
           "    tools/netns/parvex-isolated ctest --test-dir build\n"
           "(or the README's test command, which does that for every test).";
}

#endif

// Runs ahead of each test's body, so tests on this fixture need no check of their own.
void IsolatedNetworkTest::SetUp()
{
    REQUIRE_ISOLATED_NETWORK();
}
