#include "actions/OpenInBrowser.h"

#include "actions/BrowserLauncher.h"
#include "actions/DeviceActions.h"
#include "actions/SelectedDevice.h"
#include "search/ControlIds.h"
#include "search/DeviceList.h"
#include "search/ParvexState.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

namespace
{
const std::string NO_DEVICES_TO_OPEN = "No Devices available to open";
const std::string OPEN_FAILED = "ERROR trying to open selected device";
} // namespace

std::int32_t OpenDeviceInBrowser(std::vector<Device_Description> list, std::int32_t selection,
                                 std::int32_t newWindow, const BrowserServices& services)
{
    std::array<char, URL_BUFFER_SIZE> URLBuffer{};
    std::strncpy(URLBuffer.data(), "http://", URLBuffer.size() - 1);
    try
    {
        CBrowserLauncher launcher(services);
        // The list may have been emptied between the reading of the selection and the copy.
        if (selection < 0 || static_cast<std::size_t>(selection) >= list.size())
            return OPEN_NO_SELECTION;
        const Device_Description device = list[static_cast<std::size_t>(selection)];

        const std::string dotted = FormatAddress(device.ipaddr);
        const std::size_t used = std::strlen(URLBuffer.data());
        const int appended =
            std::snprintf(URLBuffer.data() + used, URLBuffer.size() - used, "%s", dotted.c_str());
        if (appended < 0 || used + static_cast<std::size_t>(appended) >= URLBuffer.size())
            return OPEN_ERROR; // cannot happen for four bytes, but never hand on a cut address

        if (newWindow != 0)
            launcher.OpenInNewWindow(URLBuffer.data());
        else if (services.shellOpen)
            services.shellOpen({"open", URLBuffer.data(), "", platform::SW_SHOWMAXIMIZED});
    }
    catch (const std::bad_alloc&)
    {
        return OPEN_ERROR;
    }
    return OPEN_HANDED_ON;
}

namespace actions
{
void OnDblclkDeviceList(CParvexState* state, const BrowserServices& services)
{
    const int newWindow = state->Window().GetCheck();
    std::int32_t result = OPEN_ERROR;
    try
    {
        // The page opened is that of the device selected, found by its address and MAC text
        // in the copy, not whatever entry stands at the selected index by then.
        const std::optional<DeviceIdentity> selected = TakeSelectedDevice(state);
        std::vector<Device_Description> list = state->DeviceList().Snapshot();
        const std::int32_t selection = selected ? IndexOfDevice(list, *selected) : -1;
        if (selected && selection < 0)
        {
            state->Window().SetDlgItemText(IDC_STATUS, SELECTED_DEVICE_GONE);
            return;
        }
        result = OpenDeviceInBrowser(std::move(list), selection, newWindow, services);
    }
    catch (const std::bad_alloc&)
    {
        // No memory for the copy of the list: reported like any other failure to open.
    }
    if (result == OPEN_NO_SELECTION)
        state->Window().SetDlgItemText(IDC_STATUS, NO_DEVICES_TO_OPEN);
    else if (result == OPEN_ERROR)
        state->Window().SetDlgItemText(IDC_STATUS, OPEN_FAILED);
}

void OnDblclkDeviceList(CParvexState* state)
{
    OnDblclkDeviceList(state, DesktopBrowserServices());
}
} // namespace actions
