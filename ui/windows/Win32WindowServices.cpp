#include "ui/windows/Win32WindowServices.h"

#include "platform/SystemErrorText.h"
#include "ui/windows/TemplateDialog.h"
#include "ui/windows/TextConversion.h"
#include "ui/windows/VPNDlg.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <random>

namespace
{
// "CSV files (*.csv)\0*.csv\0All files (*.*)\0*.*\0", ending with a second zero.
std::wstring Filter(const model::SaveDialogRequest& request)
{
    std::wstring filter;
    for (const model::ExportFileType& type : request.fileTypes)
    {
        const std::wstring pattern = WidenLatin1(type.pszPattern ? type.pszPattern : "*.*");
        filter += WidenLatin1(type.pszName) + L" (" + pattern + L")" + L'\0' + pattern + L'\0';
    }
    return filter;
}

std::wstring AskWithSaveDialog(HWND owner, const model::SaveDialogRequest& request)
{
    // Long enough for a long path; the dialog says so when a name does not fit.
    std::wstring path(32768, L'\0');
    const std::wstring initial = WidenLatin1(request.pszFileName);
    path.replace(0, initial.size(), initial);
    const std::wstring filter = Filter(request);
    const std::wstring title = WidenLatin1(request.pszTitle);
    const std::wstring extension = WidenLatin1(request.pszExtension);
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

// Written aside and moved into place, so a failed save never leaves half a file.
DWORD SaveFile(const std::wstring& path, const std::string& bytes)
{
    // A file marked read-only is the user's word that it must stay as it is; Windows refuses
    // to move another over it, and so does this on any system that would not.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return ERROR_ACCESS_DENIED;
    std::wstring aside;
    const HANDLE file = CreateAside(path, aside);
    if (file == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    DWORD written = 0;
    const BOOL wrote =
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // A write that took less than it was given found no more room.
    DWORD error = !wrote                      ? ::GetLastError()
                  : written != bytes.size()   ? ERROR_HANDLE_DISK_FULL
                  : !::FlushFileBuffers(file) ? ::GetLastError()
                                              : ERROR_SUCCESS;
    if (!::CloseHandle(file) && error == ERROR_SUCCESS)
        error = ::GetLastError();
    if (error == ERROR_SUCCESS &&
        !::MoveFileExW(aside.c_str(), path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = ::GetLastError();
    // Only the file made above: it is this program's own.
    if (error != ERROR_SUCCESS)
        ::DeleteFileW(aside.c_str());
    return error;
}

model::WriteError WriteErrorOf(DWORD error)
{
    model::WriteError written{model::WriteFailure::Other,
                              NarrowToUtf8(WidenAnsi(platform::SystemErrorText(error)))};
    switch (error)
    {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        written.kind = model::WriteFailure::DiskFull;
        break;
    case ERROR_ACCESS_DENIED:
        written.kind = model::WriteFailure::NoPermission;
        break;
    case ERROR_WRITE_PROTECT:
        written.kind = model::WriteFailure::ReadOnly;
        break;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
        written.kind = model::WriteFailure::FolderGone;
        break;
    default:
        break;
    }
    // The system's words end with a line break of their own.
    while (!written.detail.empty() &&
           (written.detail.back() == '\n' || written.detail.back() == '\r' ||
            written.detail.back() == ' ' || written.detail.back() == '.'))
        written.detail.pop_back();
    return written;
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
} // namespace

CWin32WindowServices::CWin32WindowServices(HWND owner)
    : m_ChooseSavePath(AskWithSaveDialog), m_hOwner(owner)
{
}

std::optional<std::string> CWin32WindowServices::SetClipboardText(const std::string& text)
{
    // Lines for the clipboard end with CRLF.
    std::string lines;
    for (const char c : text)
    {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    // As UTF-16: the system makes the code page's text from it for programs that ask for that,
    // where CF_TEXT would be read in the code page of whoever pastes.
    const std::wstring wide = WidenUtf8(lines);
    const std::size_t size = (wide.size() + 1) * sizeof(wchar_t);
    // Made before the clipboard is opened, so that it is held no longer than the handing over.
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory)
        return "there is no memory for it";
    void* const locked = ::GlobalLock(memory);
    if (!locked)
    {
        ::GlobalFree(memory);
        return "there is no memory for it";
    }
    std::memcpy(locked, wide.c_str(), size);
    ::GlobalUnlock(memory);
    if (!OpenClipboardPatiently(m_hOwner))
    {
        ::GlobalFree(memory);
        return "another program is using the clipboard. Try again in a moment";
    }
    std::optional<std::string> problem;
    if (!::EmptyClipboard())
        problem =
            "the clipboard could not be emptied (" + WriteErrorOf(::GetLastError()).detail + ")";
    // Once the clipboard has taken the memory it is the clipboard's; until then it is ours.
    else if (!::SetClipboardData(CF_UNICODETEXT, memory))
        problem = "the clipboard refused the text (" + WriteErrorOf(::GetLastError()).detail + ")";
    if (problem)
        ::GlobalFree(memory);
    ::CloseClipboard();
    return problem;
}

std::optional<std::string>
CWin32WindowServices::AskSavePath(const model::SaveDialogRequest& request)
{
    const std::wstring path = m_ChooseSavePath(m_hOwner, request);
    if (path.empty())
        return std::nullopt;
    return NarrowToUtf8(path);
}

std::optional<model::WriteError> CWin32WindowServices::WriteWholeFile(const std::string& path,
                                                                      const std::string& bytes)
{
    const DWORD error = SaveFile(WidenUtf8(path), bytes);
    if (error == ERROR_SUCCESS)
        return std::nullopt;
    return WriteErrorOf(error);
}

void CWin32WindowServices::ShowWarning(const std::string& text)
{
    CTemplateDialog::ShowWarning(m_hOwner, WidenUtf8(text));
}

void CWin32WindowServices::RunSettingsDialog(CBroadcastPlan& settings)
{
    CVPNDlg vpndlg(&settings);
    vpndlg.DoModal(m_hOwner);
}
