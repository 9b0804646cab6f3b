#pragma once

#include "support/UdpPeer.h"

#include <string_view>

// Plays the devices' side on one port of every address of the test network (bound to 0.0.0.0)
// and tells, for each datagram, the address it was sent to: 255.255.255.255, a subnet
// broadcast or a unicast address all arrive here alike.
class CDestinationPeer : public CUdpPeer
{
public:
    CDestinationPeer() : CUdpPeer(0, 0) {}

    // Sends the request's own bytes back to where it came from.
    bool Echo(const Datagram& request)
    {
        return Reply(request, std::string_view(reinterpret_cast<const char*>(request.bytes.data()),
                                               request.bytes.size()));
    }
};
