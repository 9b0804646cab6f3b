/*
 * Carries out the command line's search, reset and locate actions and turns each result into an
 * exit status. Standard output gets only the result, which is the device list or an action's
 * result line; progress and explanations go to standard error and are dropped when quiet is set.
 * Each action works on its own copy of the broadcast plan from the settings. A search runs the
 * shared search loop with a progress listener attached, and that listener's counts and cycle
 * reports then feed the closing summary and the reasons given for an empty list.
 */
#include "cli/CliCommands.h"

#include "actions/LocateWorkers.h"
#include "actions/ResetWorker.h"
#include "cli/ConsoleOutput.h"
#include "cli/SearchDiagnosis.h"
#include "model/DeviceFormats.h"
#include "platform/HostAddresses.h"
#include "search/SearchLoop.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>

namespace
{
// The command line's own words go to standard error, each line beginning with this.
constexpr const char* PREFIX = "parvex-cli: ";

std::string Devices(int count)
{
    // Gives "no device", "1 device" or "5 devices", so callers can put the result straight into a
    // sentence.
    if (count == 0)
        return "no device";
    return std::to_string(count) + (count == 1 ? " device" : " devices");
}

// Progress of a search on standard error: one line per cycle, redrawn while the cycle runs
// when standard error is a terminal.
class CSearchProgress : public CSearchEvents
{
public:
    // The list is held by reference and must outlive this object. With quiet set, the terminal
    // check is skipped and m_bLive stays false.
    CSearchProgress(const CDeviceList& list, int cycles, bool quiet)
        : m_List(list), m_nCycles(cycles), m_bQuiet(quiet), m_bLive(!quiet && StatusLineIsLive())
    {
    }

    void OnRequestSent(const SearchCycleReport& report) override
    {
        // The devices found so far are those the last cycle left, until one is listed.
        const std::int32_t listed = m_Current.devicesListed;
        m_Current = report;
        m_Current.devicesListed = listed;
        // Not a final line, so it shows only on a live terminal; a redirected log gets just the
        // line from OnCycleEnded.
        Draw(report.sent ? "searching " + FormatAddress(report.destination) + "..."
                         : "the search request to " + FormatAddress(report.destination) +
                               " could not be sent; pausing 5 seconds",
             false);
    }

    void OnDeviceListed(const Device_Description&, std::int32_t index) override
    {
        // The index counts from zero: a device listed at index 4 makes five found so far.
        m_Current.devicesListed = index + 1;
        Draw("searching " + FormatAddress(m_Current.destination) + "...", false);
    }

    void OnListRewritten() override
    {
        // A rewrite reports no index, so the count is read from the list itself.
        m_Current.devicesListed = static_cast<std::int32_t>(m_List.Size());
        Draw("searching " + FormatAddress(m_Current.destination) + "...", false);
    }

    void OnCycleEnded(const SearchCycleReport& report) override
    {
        m_Current = report;
        m_Cycles.push_back(report);
        // Takes the cycle's own number. If the loop breaks off during cycle 3, this still holds 2,
        // and RunSearch names the failed cycle as Completed() + 1.
        m_nCompleted = report.cycle;
        if (!report.sent)
            ++m_nSendFailures;
        std::string what = "searched " + FormatAddress(report.destination);
        switch (report.end)
        {
        // A failed send replaces the "searched" wording, since nothing was searched; a failed
        // receive only adds to it, because the request did go out.
        case SearchCycleEnd::SendFailed:
            what =
                "the search request to " + FormatAddress(report.destination) + " could not be sent";
            break;
        case SearchCycleEnd::ReceiveFailed:
            what += ", but reading the replies failed";
            break;
        case SearchCycleEnd::Quiet:
        case SearchCycleEnd::Stopped:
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
    }

    int Completed() const { return m_nCompleted; }
    int SendFailures() const { return m_nSendFailures; }
    const std::vector<SearchCycleReport>& Cycles() const { return m_Cycles; }

private:
    // Builds the line from m_Current, so callers update that first. Quiet prints nothing, and
    // without a live terminal only final lines pass, one per ended cycle.
    void Draw(const std::string& what, bool final)
    {
        if (m_bQuiet || (!m_bLive && !final))
            return;
        const std::string line = std::string(PREFIX) + "cycle " + std::to_string(m_Current.cycle) +
                                 " of " + std::to_string(m_nCycles) + ": " + what + "; " +
                                 Devices(m_Current.devicesListed) + " found so far";
        // The carriage return and the erase sequence overwrite the previous line in place. Only a
        // final line gets a newline, which keeps it on screen while the next cycle draws below it.
        if (m_bLive)
            std::fprintf(stderr, "\r\033[K%s%s", line.c_str(), final ? "\n" : "");
        else
            std::fprintf(stderr, "%s\n", line.c_str());
        // A line still being redrawn has no newline, so it is flushed explicitly to appear at
        // once.
        std::fflush(stderr);
    }

    const CDeviceList& m_List;
    const int m_nCycles;
    const bool m_bQuiet;
    const bool m_bLive;
    // The report behind the line being drawn; its devicesListed is kept up to date by the list
    // events between cycle reports.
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

// Says what an action did and why the program ends with `status`, and returns it.
int SayOutcome(bool quiet, const std::string& what, int status, const std::string& reason)
{
    Say(quiet, what + "; " + ExitReason(status, reason));
    return status;
}

// The result line of an action on standard output: the text the window would show.
void PrintStatus(const std::string& text)
{
    std::cout << text << "\n";
    // Flushed so that the result line is out before the outcome text follows on standard error.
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
        // The empty test must come first, because front() on an empty view is undefined.
        if (text.empty() || text.front() < '0' || text.front() > '9')
            return std::nullopt;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        const auto used = static_cast<std::size_t>(end - text.data());
        // The error code catches numbers too large for unsigned, the value test catches 256 and
        // up, and the length test catches padded fields such as "0001".
        if (error != std::errc() || value > 255 || used > 3)
            return std::nullopt;
        // Earlier fields move up one byte per round: after "192.168" the value is (192 << 8) | 168
        // = 49320.
        address = (address << 8) | value;
        text.remove_prefix(used);
    }
    // Text left after the fourth field, such as ".5" or a trailing space, refuses the whole
    // address.
    if (!text.empty())
        return std::nullopt;
    return address;
}

int RunSearch(const CliSettings& settings, std::optional<int> cycles, OutputFormat format)
{
    // The settings are const while the search changes the rotation, so it works on a copy.
    CBroadcastPlan plan = settings.plan;
    if (!cycles)
    {
        // The rotation filled now is the one the search takes from, so every entry is reached.
        plan.SubnetRotation().RefillSubnetBroadcasts();
        cycles = AttemptsToReachEveryTarget(plan.GetBroadcastMode(),
                                            std::max(plan.SubnetRotation().GetSubnetCount(), 0));
    }
    CDeviceList list;
    CSearchProgress progress(list, *cycles, settings.bQuiet);
    SearchLoopParameters parameters;
    parameters.port = settings.nPort;
    // The callbacks capture plan by reference, so it must stay alive until the loop has returned.
    // They use the same copy whose rotation may have been filled above.
    parameters.mode = [&plan] { return plan.GetBroadcastMode(); };
    parameters.destination = [&plan](std::int32_t attempt)
    { return GetSearchAddress(attempt, plan); };
    // With last at 3, the reports of cycles 1 and 2 answer false and that of cycle 3 answers true.
    parameters.stop = [last = *cycles](const SearchCycleReport& report)
    { return report.cycle >= last; };
    // The host's addresses are read anew at each call, so a network change during the search is
    // seen.
    parameters.hostNetworks = [] { return CHostNetworks(platform::GetHostAddresses()); };
    CAnswerTracker answers;
    parameters.answers = &answers;
    const SearchLoopEnd end = RunSearchLoop(parameters, list, progress);
    if (end == SearchLoopEnd::OutOfMemory || end == SearchLoopEnd::Failed)
    {
        // What was listed may lack what the failed cycle brought, so no list is printed.
        const std::string why =
            end == SearchLoopEnd::OutOfMemory ? "the PC ran out of memory" : "an unexpected error";
        return SayOutcome(settings.bQuiet,
                          "search stopped in cycle " + std::to_string(progress.Completed() + 1) +
                              ": " + why + "; no list is printed",
                          EXIT_SEARCH_FAILED,
                          end == SearchLoopEnd::OutOfMemory ? "out of memory" : "search failed");
    }

    auto devices = list.SnapshotListed();
    // Answer records are looked up by IP address and MAC together. A device without a record keeps
    // the values from the snapshot.
    for (ListedDevice& listed : devices)
        if (const auto record = answers.Record(listed.device.ipaddr, listed.device.macaddr))
        {
            listed.answering = record->answering;
            listed.lastAnswer = record->lastAnswer;
        }
    switch (format)
    {
    case OutputFormat::Json:
        std::cout << model::FormatListedDevicesJson(devices);
        break;
    case OutputFormat::Csv:
        std::cout << model::FormatListedDevicesCsv(devices);
        break;
    case OutputFormat::Table:
        std::cout << model::FormatListedDevicesTable(devices);
        break;
    }
    // The list is flushed before the conflict lines go to standard error, which keeps the order
    // right when both streams share a terminal.
    std::cout.flush();

    for (const std::string& line : ConflictLines(devices))
        Say(settings.bQuiet, line);
    if (devices.empty())
    {
        const NoDeviceFacts facts{platform::GetHostAddresses(), plan.GetBroadcastMode(),
                                  plan.GetCustomBroadcast(), progress.Cycles()};
        for (const std::string& reason : NoDeviceReasons(facts))
            Say(settings.bQuiet, reason);
    }

    const int completed = progress.Completed();
    const int failures = progress.SendFailures();
    const int found = static_cast<int>(devices.size());
    // Only the number of devices decides the status. A search with one failed send out of three
    // cycles still ends with EXIT_FOUND if a device was listed.
    const int status = found > 0 ? EXIT_FOUND : EXIT_NOT_FOUND;
    std::string summary = "search ended after " + std::to_string(completed) +
                          (completed == 1 ? " cycle: " : " cycles: ") + Devices(found) + " found";
    if (failures > 0)
        summary += "; " + std::to_string(failures) + " of " + std::to_string(completed) +
                   " search requests could not be sent";
    // With no device found, a single failed send is enough to give "send failed" as the reason
    // instead of "no device answered".
    summary += "; " + ExitReason(status, found > 0      ? "devices found"
                                         : failures > 0 ? "send failed"
                                                        : "no device answered");
    Say(settings.bQuiet, summary);
    return status;
}

// Getting the request out already counts as success here, unlike RunLocate, which needs an
// acknowledgement for EXIT_FOUND.
int RunReset(const CliSettings& settings, const std::string& mac)
{
    CBroadcastPlan plan = settings.plan;
    const ActionResult result = actions::ResetDevice(plan, settings.nPort, mac);
    PrintStatus(actions::ResetResultText(result, mac));

    const std::string request = "reset request for \"" + mac + "\"";
    const std::string to = " to " + FormatAddress(result.destination);
    switch (result.outcome)
    {
    case ActionOutcome::Sent:
        return SayOutcome(settings.bQuiet, request + " sent" + to, EXIT_FOUND, "sent");
    case ActionOutcome::SendFailed:
        return SayOutcome(settings.bQuiet, request + " could not be sent" + to, EXIT_NOT_FOUND,
                          "send failed");
    // A refusal names no destination, only the length limit for the MAC text.
    default:
        return SayOutcome(settings.bQuiet,
                          request + " refused: a MAC text has at most " +
                              std::to_string(MAX_RESET_MAC_LENGTH) + " characters",
                          EXIT_NOT_FOUND, "refused");
    }
}

int RunLocate(const CliSettings& settings, std::uint32_t address)
{
    CBroadcastPlan plan = settings.plan;
    const ActionResult result = actions::LocateDevice(plan, settings.nPort, address);
    // The address stands for the description no reply has given, so the result text names it.
    PrintStatus(actions::LocateResultText(result, FormatAddress(address)));

    const std::string request = "locate request for " + FormatAddress(address);
    const std::string to = " to " + FormatAddress(result.destination);
    switch (result.outcome)
    {
    case ActionOutcome::Acknowledged:
        return SayOutcome(settings.bQuiet, request + " sent" + to + " and acknowledged", EXIT_FOUND,
                          "acknowledged");
    // The request went out, yet the status is EXIT_NOT_FOUND; scripts can tell this from a failed
    // send only by the text.
    case ActionOutcome::NotAcknowledged:
        return SayOutcome(settings.bQuiet,
                          request + " sent" + to + ", but no acknowledgement came within 2 seconds",
                          EXIT_NOT_FOUND, "not acknowledged");
    case ActionOutcome::SendFailed:
        return SayOutcome(settings.bQuiet, request + " could not be sent" + to, EXIT_NOT_FOUND,
                          "send failed");
    default:
        return SayOutcome(settings.bQuiet, request + " refused", EXIT_NOT_FOUND, "refused");
    }
}
