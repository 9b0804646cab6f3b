/*
 * Decides whether the process sits in the isolated test network: its network namespace must differ
 * from that of process 1, and one interface must carry both the expected name and the expected
 * address. Problem() gives an empty text when both hold, otherwise the text to show the user.
 */
#include "testkit/IsolatedNetwork.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace
{
std::string NamespaceOf(const char* path)
{
    std::array<char, 64> target{};
    // readlink writes no terminator, so the text is built from the length it returns; a failed
    // read gives an empty text.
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
        // An interface can be listed without an address, and only AF_INET entries may be read as
        // sockaddr_in.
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
    // If the link of process 1 cannot be read, its text is empty and differs from ours; the
    // interface check then decides alone.
    const bool separate = !own.empty() && own != machine;
    if (separate && HasOwnVethAddress())
        return {};
    return "This test sends datagrams and runs only inside the isolated test network, never on "
           "the machine's own network. Run it through the wrapper, for example:\n"
           "    tools/netns/parvex-isolated ctest --test-dir build\n"
           "(or the README's test command, which does that for every test).";
}
