#pragma once

// What the main-window tests share: devices played by a loopback peer on a port of the test's
// own, and main windows opened against that port whose workers are let go before the exit.

#include "support/UdpPeer.h"
#include "ui/qt/ParvexDlg.h"

#include <QListWidget>
#include <QObject>
#include <QString>
#include <QTest>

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

// A main window searching on the port of its own loopback peer, shown at once; `list` is its
// device list. Taken apart where it is opened: auto [peer, dlg, list] = OpenPlayedWindow();
struct CPlayedWindow
{
    explicit CPlayedWindow(COpenedWindows& windows);

    CUdpPeer peer{0};
    std::unique_ptr<CParvexDlg> dlg;
    QListWidget* list;
};

// The text control `id` of the main window shows.
QString Text(const CParvexDlg& dlg, int id);

// Saves the window's device list through its context menu's export, as a user who picks a new
// file would; returns the file's bytes, empty when nothing was saved.
QByteArray ExportDeviceList(CParvexDlg& dlg);

// The base of the test classes that open main windows: they run only inside the isolated
// network, and let the workers of their windows end before the program exits.
class CMainWindowTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RequireIsolatedNetwork(); }
    void cleanupTestCase() { QVERIFY(m_Windows.WorkersEnded()); }

protected:
    std::unique_ptr<CParvexDlg> OpenWindow(const CUdpPeer& peer) { return m_Windows.Open(peer); }
    CPlayedWindow OpenPlayedWindow() { return CPlayedWindow(m_Windows); }
    static QString Text(const CParvexDlg& dlg, int id) { return uitest::Text(dlg, id); }
    // Adds to `texts` every text the window's status line shows from now on, in order.
    static void RecordStatusTexts(const CParvexDlg& dlg, QStringList& texts);

    COpenedWindows m_Windows;
};
} // namespace uitest
