// A small Windows helper of the soak run, cross-built with mingw-w64 and run under wine beside
// parvex.exe:
//   soak-probe counts PROGRAM.exe     "handles N table N gdi N user N windows N" of the first
//                                     process of that name: GetProcessHandleCount, its entries in
//                                     the system's handle table, GetGuiResources, and its
//                                     top-level windows with their children (wine answers 0 to
//                                     GetProcessHandleCount and GetGuiResources)
//   soak-probe rect TITLE [ID]        screen rectangle "X Y W H" of the visible top-level window
//                                     of that title, or of its child control ID
//   soak-probe title PROGRAM.exe      titles of that process's visible top-level windows, one a
//   line
// Exit status 1 when the process or window is not there.
#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
DWORD FindProcess(const char* name)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = Process32First(snapshot, &entry); more && found == 0;
         more = Process32Next(snapshot, &entry))
        if (_stricmp(entry.szExeFile, name) == 0)
            found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

// The system's handle table as NtQuerySystemInformation class 16 gives it.
struct HandleEntry
{
    ULONG ownerProcessId;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    PVOID object;
    ULONG access;
};

struct HandleTable
{
    ULONG count;
    HandleEntry entries[1];
};

using QuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

// -1 when the table cannot be read.
long CountTableHandles(DWORD processId)
{
    const auto query = reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr)
        return -1;
    constexpr ULONG SYSTEM_HANDLE_INFORMATION = 16;
    constexpr LONG INFO_LENGTH_MISMATCH = static_cast<LONG>(0xC0000004);
    std::vector<unsigned char> buffer(1 << 16);
    for (int attempt = 0; attempt < 12; ++attempt)
    {
        ULONG needed = 0;
        const LONG status = query(SYSTEM_HANDLE_INFORMATION, buffer.data(),
                                  static_cast<ULONG>(buffer.size()), &needed);
        if (status == INFO_LENGTH_MISMATCH)
        {
            buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
            continue;
        }
        if (status < 0)
            return -1;
        const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
        long count = 0;
        for (ULONG index = 0; index < table->count; ++index)
            if (table->entries[index].ownerProcessId == processId)
                ++count;
        return count;
    }
    return -1;
}

struct WindowSearch
{
    DWORD processId = 0;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId)
        search->windows.push_back(window);
    return TRUE;
}

BOOL CALLBACK CountChild(HWND, LPARAM data)
{
    ++*reinterpret_cast<int*>(data);
    return TRUE;
}

std::vector<HWND> TopLevelWindows(DWORD processId)
{
    WindowSearch search;
    search.processId = processId;
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

int Counts(const char* name)
{
    const DWORD processId = FindProcess(name);
    if (processId == 0)
        return 1;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (process == nullptr)
        return 1;
    DWORD handles = 0;
    if (!GetProcessHandleCount(process, &handles))
        handles = 0;
    const DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
    const DWORD user = GetGuiResources(process, GR_USEROBJECTS);
    CloseHandle(process);
    int windows = 0;
    for (HWND window : TopLevelWindows(processId))
    {
        ++windows;
        EnumChildWindows(window, CountChild, reinterpret_cast<LPARAM>(&windows));
    }
    std::printf("handles %lu table %ld gdi %lu user %lu windows %d\n",
                static_cast<unsigned long>(handles), CountTableHandles(processId),
                static_cast<unsigned long>(gdi), static_cast<unsigned long>(user), windows);
    return 0;
}

int Rect(const char* title, const char* id)
{
    HWND window = FindWindowA(nullptr, title);
    if (window == nullptr || !IsWindowVisible(window))
        return 1;
    if (id != nullptr)
    {
        window = GetDlgItem(window, std::atoi(id));
        if (window == nullptr)
            return 1;
    }
    RECT rect{};
    if (!GetWindowRect(window, &rect))
        return 1;
    std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top);
    return 0;
}

int Titles(const char* name)
{
    const DWORD processId = FindProcess(name);
    if (processId == 0)
        return 1;
    for (HWND window : TopLevelWindows(processId))
    {
        if (!IsWindowVisible(window))
            continue;
        char text[256] = {};
        GetWindowTextA(window, text, sizeof text);
        std::printf("%s\n", text);
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    int status = 2;
    if (command == "counts" && argc == 3)
        status = Counts(argv[2]);
    else if (command == "rect" && (argc == 3 || argc == 4))
        status = Rect(argv[2], argc == 4 ? argv[3] : nullptr);
    else if (command == "title" && argc == 3)
        status = Titles(argv[2]);
    else
        std::fprintf(stderr, "usage: soak-probe counts PROGRAM.exe | rect TITLE [ID] | title "
                             "PROGRAM.exe\n");
    std::fflush(stdout);
    return status;
}
