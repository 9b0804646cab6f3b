#include "cli/CliCommands.h"

#include "actions/DeviceActions.h"
#include "actions/LocateWorkers.h"
#include "actions/ResetWorker.h"
#include "cli/ConsoleOutput.h"
#include "cli/ConsoleWindow.h"
#include "model/DeviceFormats.h"
#include "search/ControlIds.h"
#include "search/ParvexState.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

using namespace std::chrono_literals;

namespace
{
// Long enough for any worker to finish: a reset's 3-second pause, a search cycle's last
// 2-second wait plus a failed cycle's 5-second pause.
constexpr auto WORKER_END_TIMEOUT = 60s;

// Status texts on standard error: a live line with the device count on a terminal, one line
// per change otherwise; nothing with --quiet.
CConsoleWindow::StatusSink MakeStatusSink(bool quiet)
{
    if (quiet)
        return {};
    const bool live = StatusLineIsLive();
    return [live, last = std::string()](const std::string& status, int devices) mutable
    {
        if (live)
        {
            std::fprintf(stderr, "\r\033[K%s  [%d found]", status.c_str(), devices);
            std::fflush(stderr);
        }
        else if (status != last)
            std::fprintf(stderr, "%s\n", status.c_str());
        last = status;
    };
}

void EndLiveLine(bool quiet)
{
    if (!quiet && StatusLineIsLive())
        std::fprintf(stderr, "\n");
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
// Waits for the action's worker, prints the status text it left and closes the window state.
std::string FinishAction(const CliSettings& settings, const CConsoleWindow& console,
                         CParvexState& state)
{
    state.WaitForWorkers(WORKER_END_TIMEOUT);
    EndLiveLine(settings.bQuiet);
    std::string status = console.Text(IDC_STATUS);
    std::cout << status << "\n";
    state.Close();
    return status;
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

int RunSearch(const CliSettings& settings, int cycles, OutputFormat format)
{
    auto console = std::make_shared<CConsoleWindow>(MakeStatusSink(settings.bQuiet));
    auto state = MakeState(settings, console);

    state->OnSearchButtonClicked(); // no search runs yet: this starts one
    // Ask for the stop while the last cycle runs: the worker reads it when that cycle ends.
    while (console->CyclesBegun() < cycles && state->IsSearchRunning())
        std::this_thread::sleep_for(20ms);
    if (state->IsSearchRunning())
        state->OnSearchButtonClicked();
    state->WaitForWorkers(WORKER_END_TIMEOUT);
    EndLiveLine(settings.bQuiet);

    const auto devices = state->m_DeviceList.Snapshot();
    switch (format)
    {
    case OutputFormat::Json:
        std::cout << FormatDevicesJson(devices);
        break;
    case OutputFormat::Csv:
        std::cout << FormatDevicesCsv(devices);
        break;
    case OutputFormat::Table:
        std::cout << FormatDevicesTable(devices);
        break;
    }
    std::cout.flush();
    state->Close();
    return devices.empty() ? EXIT_NOT_FOUND : EXIT_FOUND;
}

int RunReset(const CliSettings& settings, const std::string& mac)
{
    auto console = std::make_shared<CConsoleWindow>(MakeStatusSink(settings.bQuiet));
    auto state = MakeState(settings, console);
    console->SetDlgItemText(IDC_RESET_MAC, mac);
    OnResetDevice(state.get());
    const std::string status = FinishAction(settings, *console, *state);
    return status == RESET_SENT ? EXIT_FOUND : EXIT_NOT_FOUND;
}

int RunLocate(const CliSettings& settings, std::uint32_t address)
{
    auto console = std::make_shared<CConsoleWindow>(MakeStatusSink(settings.bQuiet));
    auto state = MakeState(settings, console);

    // The locate worker blinks the selected device of the list: list the one named here.
    Device_Description device;
    device.ipaddr = address;
    device.kind = DEVICE_KIND_T5;
    device.type = "TSQ";
    AddDevice(state->m_DeviceList, device);
    console->AddDeviceLine(DeviceLine(device));
    console->SelectDeviceLine(0);

    ActionTable actions;
    PrepareActions(state.get(), actions);
    OnExecute(state.get(), actions);
    const std::string status = FinishAction(settings, *console, *state);
    return status.rfind(T5_BLINKING, 0) == 0 ? EXIT_FOUND : EXIT_NOT_FOUND;
}
