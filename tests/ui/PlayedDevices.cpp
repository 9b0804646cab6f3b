#include "PlayedDevices.h"

#include "UiTestHelpers.h"

#include "model/ResourceIds.h"
#include "search/ControlIds.h"
#include "testkit/IsolatedNetwork.h"
#include "ui/qt/DeviceListMenu.h"
#include "ui/qt/QtWindowServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>

const Device PRESS_1{0x0A4D0015, "00:1b:2c:00:00:15", "Press line 1", "TSQ", "SN-0015"};
const Device PRESS_2{0x0A4D0016, "00:1b:2c:00:00:16", "Press line 2", "Corvane", "SN-0016"};

std::string ReplyOf(const Device& device)
{
    return MakeReply(device.ipaddr, device.mac, device.desc, device.type, device.sn, 0xFFFFFF00,
                     0x0A4D0001);
}

bool IsSearchRequest(const CUdpPeer::Datagram& datagram)
{
    return datagram.bytes.size() == 512 && datagram.bytes[0] == 0xFF && datagram.bytes[1] == 0x01;
}

bool IsResetRequest(const CUdpPeer::Datagram& datagram)
{
    static const std::vector<std::uint8_t> word{0xFF, 'R', 'E', 'S', 'E', 'T'};
    return datagram.bytes.size() == 512 &&
           std::equal(word.begin(), word.end(), datagram.bytes.begin());
}

bool Serve(CUdpPeer& peer, const std::vector<Device>& devices, const std::function<bool()>& done,
           int timeoutMs, const std::function<void(const CUdpPeer::Datagram&)>& seen)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (auto datagram = peer.Receive(std::chrono::milliseconds(5)))
        {
            if (seen)
                seen(*datagram);
            if (IsSearchRequest(*datagram))
            {
                for (const Device& device : devices)
                    peer.Reply(*datagram, ReplyOf(device));
            }
        }
    }
    return done();
}

std::unique_ptr<CParvexDlg> uitest::COpenedWindows::Open(const CUdpPeer& peer)
{
    return Open(peer.Port());
}

std::unique_ptr<CParvexDlg> uitest::COpenedWindows::Open(std::uint16_t discoveryPort)
{
    CParvexDlg::Network network;
    network.nDiscoveryPort = discoveryPort;
    auto dlg = std::make_unique<CParvexDlg>(network);
    m_States.push_back(dlg->State());
    dlg->show();
    return dlg;
}

bool uitest::COpenedWindows::WorkersEnded() const
{
    return std::all_of(m_States.begin(), m_States.end(),
                       [](const auto& state)
                       { return state->Workers().WaitForAll(std::chrono::seconds(5)); });
}

uitest::CPlayedWindow::CPlayedWindow(COpenedWindows& windows)
    : dlg(windows.Open(peer)), list(dlg->Item<QListWidget>(IDC_DEVICE_LIST))
{
}

void uitest::CMainWindowTests::RecordStatusTexts(const CParvexDlg& dlg, QStringList& texts)
{
    auto* status = dlg.Item<QLineEdit>(IDC_STATUS);
    QObject::connect(status, &QLineEdit::textChanged, status,
                     [&texts](const QString& text) { texts << text; });
}

QString uitest::Text(const CParvexDlg& dlg, int id)
{
    return ControlText(dlg.GetDlgItem(id));
}

QByteArray uitest::ExportDeviceList(CParvexDlg& dlg)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath("devices.csv");
    dlg.Services().SetChooseSavePath([path](QWidget*, const auto&) { return path; });
    dlg.DeviceListMenu().Action(ID_EXPORT_DEVICE_LIST)->trigger();
    QFile saved(path);
    return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
}

void uitest::RequireIsolatedNetwork()
{
    const std::string problem = isolated::Problem();
    if (!problem.empty())
        QFAIL(problem.c_str());
}
