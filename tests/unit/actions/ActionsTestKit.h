#pragma once

// What the action tests share: a main window's state with a recording window, devices put
// into its list as the search would, the status line's history, and a fake desktop.

#include "actions/BrowserServices.h"
#include "discovery/DeviceDescription.h"
#include "search/ControlIds.h"
#include "search/DeviceList.h"
#include "search/ParvexState.h"
#include "support/TestDevices.h"
#include "testkit/RecordingWindow.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace kit
{
struct StatusWrite
{
    std::string text;
    std::chrono::steady_clock::time_point at;
};

class CMainWindow
{
public:
    explicit CMainWindow(std::uint16_t discoveryPort = DISCOVERY_PORT,
                         std::vector<std::uint32_t> hostAddresses = {0x0A4D0001})
        : m_pWindow(std::make_shared<CRecordingWindow>()),
          m_pState(CParvexState::Create(
              m_pWindow, [hostAddresses] { return hostAddresses; }, discoveryPort))
    {
    }
    ~CMainWindow()
    {
        // A test that failed early may leave workers behind; none may outlive its window.
        m_pState->Close();
        m_pState->Workers().WaitForAll(std::chrono::seconds(5));
    }
    CMainWindow(const CMainWindow&) = delete;
    CMainWindow& operator=(const CMainWindow&) = delete;

    CParvexState* State() const { return m_pState.get(); }
    CRecordingWindow& Window() const { return *m_pWindow; }

    // A device as the search lists it: its entry and its line.
    void List(const Device_Description& device) { m_pState->View().ListDevice(device); }

    // The moment the search has emptied the list but the window still shows its lines and
    // their selection.
    void EmptyListKeepingLines()
    {
        const auto shown = m_pWindow->Snapshot();
        m_pState->View().ClearDeviceList();
        for (const auto& line : shown.lines)
            m_pWindow->AddDeviceLine(line);
        m_pWindow->UserSelectLine(shown.selectedLine);
    }

    std::vector<StatusWrite> StatusWrites() const
    {
        const std::string prefix = "SetDlgItemText " + std::to_string(IDC_STATUS) + " ";
        std::vector<StatusWrite> writes;
        for (const auto& call : m_pWindow->Snapshot().log)
            if (call.text.rfind(prefix, 0) == 0)
                writes.push_back({call.text.substr(prefix.size()), call.at});
        return writes;
    }
    std::vector<std::string> StatusTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& write : StatusWrites())
            texts.push_back(write.text);
        return texts;
    }

private:
    std::shared_ptr<CRecordingWindow> m_pWindow;
    std::shared_ptr<CParvexState> m_pState;
};

// A device of the given kind, its type the one that kind's replies carry.
inline Device_Description DeviceOfKind(std::uint32_t ipaddr, std::int32_t kind,
                                       std::string desc = "Press line 3",
                                       std::string mac = "02:1a:2b:3c:4d:5e")
{
    const char* type = kind == DEVICE_KIND_T5        ? "TSQ"
                       : kind == DEVICE_KIND_CORVANE ? "Corvane"
                                                     : "Other";
    return MakeDevice(ipaddr, std::move(mac), std::move(desc), type, "SN1", 0xFFFFFF00, 0, 0, kind);
}

// A desktop that records what it is asked to start and answers a set registered command.
class CFakeDesktop
{
public:
    CFakeDesktop()
        : m_Services{[this](const platform::ShellRequest& request)
                     {
                         m_Opened.push_back(request);
                         return true;
                     },
                     [this]
                     {
                         ++m_nReads;
                         return m_strRegistered;
                     }}
    {
    }
    CFakeDesktop(const CFakeDesktop&) = delete;
    CFakeDesktop& operator=(const CFakeDesktop&) = delete;

    const BrowserServices& Services() const { return m_Services; }
    void Register(std::string command) { m_strRegistered = std::move(command); }
    const std::vector<platform::ShellRequest>& Opened() const { return m_Opened; }
    int Reads() const { return m_nReads; }

private:
    std::vector<platform::ShellRequest> m_Opened;
    std::string m_strRegistered;
    int m_nReads = 0;
    BrowserServices m_Services;
};
} // namespace kit

namespace platform
{
inline void PrintTo(const ShellRequest& request, std::ostream* out)
{
    *out << "{verb \"" << request.verb << "\", file \"" << request.file << "\", parameters \""
         << request.parameters << "\", show " << request.showCommand << "}";
}
} // namespace platform
