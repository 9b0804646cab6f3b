#include "ui/windows/DeviceListMenu.h"

#include "model/DeviceFormats.h"
#include "model/DeviceListMenu.h"
#include "model/ResourceIds.h"
#include "platform/SystemErrorText.h"
#include "search/ParvexState.h"
#include "ui/windows/TemplateDialog.h"

#include <commdlg.h>

#include <cstring>

namespace
{
// "CSV files (*.csv)\0*.csv\0All files (*.*)\0*.*\0", ending with a second zero.
std::string ExportFilter()
{
    std::string filter;
    for (const ExportFileType& type : ExportFileTypes())
    {
        const std::string pattern = type.pszPattern ? type.pszPattern : "*.*";
        filter += std::string(type.pszName) + " (" + pattern + ")" + '\0' + pattern + '\0';
    }
    return filter;
}

std::string ChooseExportPath(HWND owner)
{
    char path[MAX_PATH] = {};
    std::strncpy(path, EXPORT_DEFAULT_FILE_NAME, MAX_PATH - 1);
    const std::string filter = ExportFilter();
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str(); // the string's own zero ends the list
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrTitle = EXPORT_DIALOG_TITLE;
    dialog.lpstrDefExt = EXPORT_DEFAULT_EXTENSION;
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    return ::GetSaveFileNameA(&dialog) ? std::string(path) : std::string();
}

// Written aside and moved into place, so a failed save never leaves half a file.
DWORD SaveFile(const std::string& path, const std::string& bytes)
{
    const std::string aside = path + ".part";
    const HANDLE file = ::CreateFileA(aside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    DWORD written = 0;
    const BOOL wrote =
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    DWORD error = wrote && written == bytes.size() ? ERROR_SUCCESS : ::GetLastError();
    ::CloseHandle(file);
    if (error == ERROR_SUCCESS &&
        !::MoveFileExA(aside.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        error = ::GetLastError();
    if (error != ERROR_SUCCESS)
        ::DeleteFileA(aside.c_str());
    return error;
}
} // namespace

CDeviceListMenu::CDeviceListMenu(HWND owner, HWND list, std::shared_ptr<CParvexState> state)
    : m_ChooseExportPath(ChooseExportPath), m_hOwner(owner), m_hList(list),
      m_pState(std::move(state))
{
}

void CDeviceListMenu::OnContextMenu(POINT screen)
{
    if (screen.x == -1 && screen.y == -1)
    {
        // From the keyboard: at the list's top-left corner.
        RECT list{};
        ::GetWindowRect(m_hList, &list);
        screen = {list.left + 4, list.top + 4};
    }
    const HMENU menu = ::CreatePopupMenu();
    const bool selected = m_pState->Window().GetSelectedDeviceLine() >= 0;
    const bool listed = m_pState->HasDevices();
    for (const DeviceListMenuItem& item : DeviceListMenuItems())
    {
        const bool enabled = item.nCommand == ID_COPY_DEVICE_DETAILS ? selected : listed;
        std::string text = item.pszText;
        if (item.pszShortcut)
            text += std::string("\t") + item.pszShortcut;
        ::AppendMenuA(menu, MF_STRING | (enabled ? 0 : MF_GRAYED),
                      static_cast<UINT_PTR>(item.nCommand), text.c_str());
    }
    const int command = static_cast<int>(::TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hOwner, nullptr));
    ::DestroyMenu(menu);
    OnCommand(command);
}

bool CDeviceListMenu::OnCommand(int id)
{
    if (id == ID_COPY_DEVICE_DETAILS)
        OnCopyDeviceDetails();
    else if (id == ID_EXPORT_DEVICE_LIST)
        OnExportDeviceList();
    else
        return false;
    return true;
}

void CDeviceListMenu::OnCopyDeviceDetails()
{
    Device_Description device;
    if (!m_pState->CopyDevice(m_pState->Window().GetSelectedDeviceLine(), device))
        return;
    // Lines for the clipboard end with CRLF.
    std::string text;
    for (const char c : FormatDeviceDetails(device))
    {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    if (!::OpenClipboard(m_hOwner))
        return;
    ::EmptyClipboard();
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1))
    {
        std::memcpy(::GlobalLock(memory), text.c_str(), text.size() + 1);
        ::GlobalUnlock(memory);
        if (!::SetClipboardData(CF_TEXT, memory))
            ::GlobalFree(memory);
    }
    ::CloseClipboard();
}

void CDeviceListMenu::OnExportDeviceList()
{
    // The copy is taken before the dialog opens: the list the user saw is the one saved.
    const auto devices = m_pState->DeviceSnapshot();
    const std::string path = m_ChooseExportPath(m_hOwner);
    if (path.empty())
        return;
    const DWORD error = SaveFile(path, FormatDeviceListExport(devices));
    if (error == ERROR_SUCCESS)
        return;
    const std::string message =
        "The device list could not be saved to " + path + ": " + platform::SystemErrorText(error);
    ::MessageBoxA(m_hOwner, message.c_str(), CTemplateDialog::ApplicationName().c_str(),
                  MB_OK | MB_ICONWARNING);
}
