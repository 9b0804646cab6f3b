#pragma once

// What the main-window tests share: devices played by a loopback peer on a port of the test's
// own, and main windows opened against that port whose workers are let go before the exit.

#include "support/UdpPeer.h"
#include "ui/qt/ParvexDlg.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Device
{
    std::uint32_t ipaddr;
    const char* mac;
    std::string desc;
    const char* type;
    const char* sn;
};

extern const Device PRESS_1;
extern const Device PRESS_2;

std::string ReplyOf(const Device& device);
bool IsSearchRequest(const CUdpPeer::Datagram& datagram);
bool IsResetRequest(const CUdpPeer::Datagram& datagram);

// Serves the window's event loop and plays the devices: every search request is answered
// with `devices`. Stops when `done` holds or after `timeoutMs`; returns `done()`.
bool Serve(CUdpPeer& peer, const std::vector<Device>& devices, const std::function<bool()>& done,
           int timeoutMs = 5000, const std::function<void(const CUdpPeer::Datagram&)>& seen = {});

namespace uitest
{
// Fails the current test (meant for initTestCase) unless it runs inside the isolated network,
// since the main window's workers send datagrams.
void RequireIsolatedNetwork();

// Main windows searching on `peer`'s port, shown at once. Workers of closed windows end after
// their current reply wait: WorkersEnded waits for them before the test program exits.
class COpenedWindows
{
public:
    std::unique_ptr<CParvexDlg> Open(const CUdpPeer& peer);
    std::unique_ptr<CParvexDlg> Open(std::uint16_t discoveryPort);
    bool WorkersEnded() const;

private:
    std::vector<std::shared_ptr<CParvexState>> m_States;
};

// The text control `id` of the main window shows.
QString Text(const CParvexDlg& dlg, int id);
} // namespace uitest
