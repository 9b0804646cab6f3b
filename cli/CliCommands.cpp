#include "cli/CliCommands.h"

#include "actions/LocateWorkers.h"
#include "actions/ResetWorker.h"
#include "cli/ConsoleOutput.h"
#include "cli/ConsoleWindow.h"
#include "cli/SearchDiagnosis.h"
#include "model/DeviceFormats.h"
#include "platform/HostAddresses.h"
#include "search/ControlIds.h"
#include "search/ParvexState.h"
#include "search/SearchObserver.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>

using namespace std::chrono_literals;

namespace
{
// The command line's own words go to standard error, each line beginning with this.
constexpr const char* PREFIX = "parvex-cli: ";

std::string Devices(int count)
{
    if (count == 0)
        return "no device";
    return std::to_string(count) + (count == 1 ? " device" : " devices");
}

// Progress of a search on standard error: one line per cycle, redrawn while the cycle runs
// when standard error is a terminal. Called on the search worker's thread.
class CSearchProgress : public CSearchObserver
{
public:
    CSearchProgress(int cycles, bool quiet)
        : m_nCycles(cycles), m_bQuiet(quiet), m_bLive(!quiet && StatusLineIsLive())
    {
    }

    void OnCycleSent(const SearchCycleReport& report) override
    {
        std::lock_guard lock(m_Lock);
        // The devices found so far are those the last cycle left, until one is listed.
        const std::int32_t listed = m_Current.devicesListed;
        m_Current = report;
        m_Current.devicesListed = listed;
        Draw(report.sent ? "searching " + FormatAddress(report.destination) + "..."
                         : "the search request to " + FormatAddress(report.destination) +
                               " could not be sent; pausing 5 seconds",
             false);
    }

    void OnDeviceListed(std::int32_t devicesListed) override
    {
        std::lock_guard lock(m_Lock);
        m_Current.devicesListed = devicesListed;
        Draw("searching " + FormatAddress(m_Current.destination) + "...", false);
    }

    bool OnCycleEnded(const SearchCycleReport& report) override
    {
        std::lock_guard lock(m_Lock);
        m_Current = report;
        m_Cycles.push_back(report);
        m_nCompleted = report.cycle;
        if (!report.sent)
            ++m_nSendFailures;
        std::string what = "searched " + FormatAddress(report.destination);
        switch (report.end)
        {
        case SearchCycleEnd::SendFailed:
            what =
                "the search request to " + FormatAddress(report.destination) + " could not be sent";
            break;
        case SearchCycleEnd::ReceiveFailed:
            what += ", but reading the replies failed";
            break;
        case SearchCycleEnd::Quiet:
            break;
        }
        if (report.newConflicts > 0)
            what += "; " + std::to_string(report.newConflicts) +
                    (report.newConflicts == 1 ? " reply" : " replies") +
                    " disagreed with a listed device on an address or a MAC text: both are "
                    "listed, marked";
        if (report.listFull)
            what += "; the device list is full, further devices are not listed";
        Draw(what, true);
        return report.cycle < m_nCycles;
    }

    int Completed() const
    {
        std::lock_guard lock(m_Lock);
        return m_nCompleted;
    }
    int SendFailures() const
    {
        std::lock_guard lock(m_Lock);
        return m_nSendFailures;
    }
    std::vector<SearchCycleReport> Cycles() const
    {
        std::lock_guard lock(m_Lock);
        return m_Cycles;
    }

private:
    void Draw(const std::string& what, bool final)
    {
        if (m_bQuiet || (!m_bLive && !final))
            return;
        const std::string line = std::string(PREFIX) + "cycle " + std::to_string(m_Current.cycle) +
                                 " of " + std::to_string(m_nCycles) + ": " + what + "; " +
                                 Devices(m_Current.devicesListed) + " found so far";
        if (m_bLive)
            std::fprintf(stderr, "\r\033[K%s%s", line.c_str(), final ? "\n" : "");
        else
            std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }

    const int m_nCycles;
    const bool m_bQuiet;
    const bool m_bLive;
    mutable std::mutex m_Lock;
    SearchCycleReport m_Current;
    std::vector<SearchCycleReport> m_Cycles;
    int m_nCompleted = 0;
    int m_nSendFailures = 0;
};

void Say(bool quiet, const std::string& text)
{
    if (!quiet)
        std::fprintf(stderr, "%s%s\n", PREFIX, text.c_str());
}

std::string ExitReason(int status, const std::string& reason)
{
    return "exit status " + std::to_string(status) + " (" + reason + ")";
}

std::shared_ptr<CParvexState> MakeState(const CliSettings& settings,
                                        const std::shared_ptr<CConsoleWindow>& console)
{
    auto state = CParvexState::Create(console, {}, settings.nPort);
    // The address before the mode, as the settings dialog does.
    state->SetCustomBroadcast(settings.dwCustomBroadcast);
    state->SetBroadcastMode(settings.nBroadcastMode);
    return state;
}

// The result line of an action on standard output: the text the window would show.
void PrintStatus(const CConsoleWindow& console)
{
    std::cout << console.Text(IDC_STATUS) << "\n";
    std::cout.flush();
}
} // namespace

std::optional<std::uint32_t> ParseDottedAddress(std::string_view text)
{
    std::uint32_t address = 0;
    for (int field = 0; field < 4; ++field)
    {
        if (field > 0)
        {
            if (text.empty() || text.front() != '.')
                return std::nullopt;
            text.remove_prefix(1);
        }
        if (text.empty() || text.front() < '0' || text.front() > '9')
            return std::nullopt;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        const auto used = static_cast<std::size_t>(end - text.data());
        if (error != std::errc() || value > 255 || used > 3)
            return std::nullopt;
        address = (address << 8) | value;
        text.remove_prefix(used);
    }
    if (!text.empty())
        return std::nullopt;
    return address;
}

int RunSearch(const CliSettings& settings, std::optional<int> cycles, OutputFormat format)
{
    auto console = std::make_shared<CConsoleWindow>();
    auto state = MakeState(settings, console);
    if (!cycles)
    {
        // The rotation filled now is the one the search takes from, so every entry is reached.
        state->SubnetRotation().RefillSubnetBroadcasts();
        cycles = AttemptsToReachEveryTarget(settings.nBroadcastMode,
                                            std::max(state->SubnetRotation().GetSubnetCount(), 0));
    }
    auto progress = std::make_shared<CSearchProgress>(*cycles, settings.bQuiet);
    state->SetSearchObserver(progress);

    state->OnSearchButtonClicked(); // no search runs yet: this starts one
    // Every cycle ends by itself (a 2-second wait or a 5-second pause); the last one ends the
    // search.
    while (!state->Workers().WaitForAll(1s))
    {
    }

    const auto devices = state->m_DeviceList.SnapshotListed();
    switch (format)
    {
    case OutputFormat::Json:
        std::cout << FormatListedDevicesJson(devices);
        break;
    case OutputFormat::Csv:
        std::cout << FormatListedDevicesCsv(devices);
        break;
    case OutputFormat::Table:
        std::cout << FormatListedDevicesTable(devices);
        break;
    }
    std::cout.flush();
    state->Close();

    for (const std::string& line : ConflictLines(devices))
        Say(settings.bQuiet, line);
    if (devices.empty())
    {
        NoDeviceFacts facts{platform::GetHostAddresses(), settings.nBroadcastMode,
                            settings.dwCustomBroadcast, progress->Cycles()};
        for (const std::string& reason : NoDeviceReasons(facts))
            Say(settings.bQuiet, reason);
    }

    const int completed = progress->Completed();
    const int failures = progress->SendFailures();
    const int found = static_cast<int>(devices.size());
    const int status = found > 0 ? EXIT_FOUND : EXIT_NOT_FOUND;
    std::string summary = "search ended after " + std::to_string(completed) +
                          (completed == 1 ? " cycle: " : " cycles: ") + Devices(found) + " found";
    if (failures > 0)
        summary += "; " + std::to_string(failures) + " of " + std::to_string(completed) +
                   " search requests could not be sent";
    summary += "; " + ExitReason(status, found > 0      ? "devices found"
                                         : failures > 0 ? "send failed"
                                                        : "no device answered");
    Say(settings.bQuiet, summary);
    return status;
}

int RunReset(const CliSettings& settings, const std::string& mac)
{
    auto console = std::make_shared<CConsoleWindow>();
    auto state = MakeState(settings, console);
    console->SetDlgItemText(IDC_RESET_MAC, mac);
    const ActionResult result = ResetDevice(state.get());
    PrintStatus(*console);
    state->Close();

    const std::string request = "reset request for \"" + mac + "\"";
    const std::string to = " to " + FormatAddress(result.destination);
    switch (result.outcome)
    {
    case ActionOutcome::Sent:
        Say(settings.bQuiet, request + " sent" + to + "; " + ExitReason(EXIT_FOUND, "sent"));
        return EXIT_FOUND;
    case ActionOutcome::SendFailed:
        Say(settings.bQuiet,
            request + " could not be sent" + to + "; " + ExitReason(EXIT_NOT_FOUND, "send failed"));
        return EXIT_NOT_FOUND;
    default:
        Say(settings.bQuiet, request + " refused: a MAC text has at most " +
                                 std::to_string(MAX_RESET_MAC_LENGTH) + " characters; " +
                                 ExitReason(EXIT_NOT_FOUND, "refused"));
        return EXIT_NOT_FOUND;
    }
}

int RunLocate(const CliSettings& settings, std::uint32_t address)
{
    auto console = std::make_shared<CConsoleWindow>();
    auto state = MakeState(settings, console);

    // The locate worker blinks the selected device of the list: list the one named here. Its
    // address stands for the description no reply has given, so the result text names it.
    Device_Description device;
    device.ipaddr = address;
    device.kind = DEVICE_KIND_T5;
    device.type = "TSQ";
    device.desc = FormatAddress(address);
    AddDevice(state->m_DeviceList, device);
    console->AddDeviceLine(DeviceLine(device));
    console->SelectDeviceLine(0);

    const ActionResult result = LocateT5Device(state.get());
    PrintStatus(*console);
    state->Close();

    const std::string request = "locate request for " + FormatAddress(address);
    const std::string to = " to " + FormatAddress(result.destination);
    switch (result.outcome)
    {
    case ActionOutcome::Acknowledged:
        Say(settings.bQuiet, request + " sent" + to + " and acknowledged; " +
                                 ExitReason(EXIT_FOUND, "acknowledged"));
        return EXIT_FOUND;
    case ActionOutcome::NotAcknowledged:
        Say(settings.bQuiet, request + " sent" + to +
                                 ", but no acknowledgement came within 2 seconds; " +
                                 ExitReason(EXIT_NOT_FOUND, "not acknowledged"));
        return EXIT_NOT_FOUND;
    case ActionOutcome::SendFailed:
        Say(settings.bQuiet,
            request + " could not be sent" + to + "; " + ExitReason(EXIT_NOT_FOUND, "send failed"));
        return EXIT_NOT_FOUND;
    default:
        Say(settings.bQuiet, request + " refused; " + ExitReason(EXIT_NOT_FOUND, "refused"));
        return EXIT_NOT_FOUND;
    }
}
