#include "platform/HostAddresses.h"

#include "platform/SocketLibrary.h"

#include <winsock2.h>

#include <array>
#include <cstring>

namespace platform
{
std::vector<std::uint32_t> GetHostAddresses()
{
    // The host name's address list names every adapter's address here. The lookup needs the
    // socket library, which a live channel keeps started; take a share of our own for it.
    const CSocketLibrary library;
    std::vector<std::uint32_t> addresses;
    std::array<char, 128> szHostName{};
    if (::gethostname(szHostName.data(), static_cast<int>(szHostName.size())) == 0)
    {
        const hostent* host = ::gethostbyname(szHostName.data());
        if (host && host->h_addrtype == AF_INET)
            for (char** entry = host->h_addr_list; *entry; ++entry)
            {
                in_addr address;
                std::memcpy(&address, *entry, sizeof address);
                addresses.push_back(ntohl(address.s_addr));
            }
    }
    return addresses;
}
} // namespace platform
