#pragma once

// A fixture for tests that open the main window: its searches go to a peer of the test's own on
// the loopback address, not to the devices' port, inside the isolated network.

#include "support/IsolatedNetworkTest.h"
#include "support/UdpPeer.h"
#include "ui/windows/ParvexDlg.h"

#include <commctrl.h>

#include <cstdint>
#include <vector>

class LoopbackWindowTest : public IsolatedNetworkTest
{
protected:
    static void SetUpTestSuite()
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_INTERNET_CLASSES};
        ::InitCommonControlsEx(&controls);
    }

    CUdpPeer m_Peer{0x7F000001, 0};
    CParvexDlg::Network Network() const
    {
        return {m_Peer.Port(), [] { return std::vector<std::uint32_t>{0x7F000001}; }};
    }
};
