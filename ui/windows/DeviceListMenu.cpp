#include "ui/windows/DeviceListMenu.h"

#include "model/DeviceFormats.h"
#include "model/DeviceListMenu.h"
#include "model/ResourceIds.h"
#include "platform/SystemErrorText.h"
#include "search/ParvexState.h"
#include "ui/windows/TemplateDialog.h"
#include "ui/windows/TextConversion.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <random>

namespace
{
// "CSV files (*.csv)\0*.csv\0All files (*.*)\0*.*\0", ending with a second zero.
std::wstring ExportFilter()
{
    std::wstring filter;
    for (const model::ExportFileType& type : model::ExportFileTypes())
    {
        const std::wstring pattern = WidenLatin1(type.pszPattern ? type.pszPattern : "*.*");
        filter += WidenLatin1(type.pszName) + L" (" + pattern + L")" + L'\0' + pattern + L'\0';
    }
    return filter;
}

std::wstring ChooseExportPath(HWND owner)
{
    // Long enough for a long path; the dialog says so when a name does not fit.
    std::wstring path(32768, L'\0');
    const std::wstring initial = WidenLatin1(model::EXPORT_DEFAULT_FILE_NAME);
    path.replace(0, initial.size(), initial);
    const std::wstring filter = ExportFilter();
    const std::wstring title = WidenLatin1(model::EXPORT_DIALOG_TITLE);
    const std::wstring extension = WidenLatin1(model::EXPORT_DEFAULT_EXTENSION);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str(); // the string's own zero ends the list
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = extension.c_str();
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!::GetSaveFileNameW(&dialog))
        return {};
    path.resize(std::wcslen(path.c_str()));
    return path;
}

// A new file of this program's own beside `path`, open for writing: its name is made up and
// CREATE_NEW refuses any name that is taken, so no file of anyone else is ever written over.
HANDLE CreateAside(const std::wstring& path, std::wstring& aside)
{
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        wchar_t suffix[32];
        std::swprintf(suffix, 32, L".%08x.tmp", static_cast<unsigned>(random()));
        aside = path + suffix;
        const HANDLE file = ::CreateFileW(aside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// Another program may hold the clipboard for a moment (a clipboard manager reading what was
// copied last): a copy waits a little for it rather than being lost.
bool OpenClipboardPatiently(HWND owner)
{
    for (int attempt = 0; attempt < 25; ++attempt)
    {
        if (::OpenClipboard(owner))
            return true;
        ::Sleep(10);
    }
    return false;
}

// Written aside and moved into place, so a failed save never leaves half a file.
DWORD SaveFile(const std::wstring& path, const std::string& bytes)
{
    std::wstring aside;
    const HANDLE file = CreateAside(path, aside);
    if (file == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    DWORD written = 0;
    const BOOL wrote =
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    DWORD error = wrote && written == bytes.size() ? ERROR_SUCCESS : ::GetLastError();
    ::CloseHandle(file);
    if (error == ERROR_SUCCESS &&
        !::MoveFileExW(aside.c_str(), path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = ::GetLastError();
    // Only the file made above: it is this program's own.
    if (error != ERROR_SUCCESS)
        ::DeleteFileW(aside.c_str());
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
    const bool listed = !m_pState->DeviceList().Empty();
    for (const model::DeviceListMenuItem& item : model::DeviceListMenuItems())
    {
        const bool enabled = item.nCommand == ID_COPY_DEVICE_DETAILS ? selected : listed;
        std::wstring text = WidenLatin1(item.pszText);
        if (item.pszShortcut)
            text += L"\t" + WidenLatin1(item.pszShortcut);
        ::AppendMenuW(menu, MF_STRING | (enabled ? 0 : MF_GRAYED),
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
    if (!m_pState->DeviceList().CopyEntry(m_pState->Window().GetSelectedDeviceLine(), device))
        return;
    // Lines for the clipboard end with CRLF.
    std::string lines;
    for (const char c : model::FormatDeviceDetails(device))
    {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    // As UTF-16: the system makes the code page's text from it for programs that ask for that,
    // where CF_TEXT would be read in the code page of whoever pastes.
    const std::wstring text = WidenUtf8(lines);
    if (!OpenClipboardPatiently(m_hOwner))
        return;
    ::EmptyClipboard();
    const std::size_t size = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size))
    {
        std::memcpy(::GlobalLock(memory), text.c_str(), size);
        ::GlobalUnlock(memory);
        if (!::SetClipboardData(CF_UNICODETEXT, memory))
            ::GlobalFree(memory);
    }
    ::CloseClipboard();
}

void CDeviceListMenu::OnExportDeviceList()
{
    // The copy is taken before the dialog opens: the list the user saw is the one saved.
    const auto devices = m_pState->DeviceList().Snapshot();
    const std::wstring path = m_ChooseExportPath(m_hOwner);
    if (path.empty())
        return;
    const DWORD error = SaveFile(path, model::FormatDeviceListExport(devices));
    if (error == ERROR_SUCCESS)
        return;
    const std::wstring message = L"The device list could not be saved to " + path + L": " +
                                 WidenAnsi(platform::SystemErrorText(error));
    ::MessageBoxW(m_hOwner, message.c_str(), CTemplateDialog::ApplicationName().c_str(),
                  MB_OK | MB_ICONWARNING);
}
