// A device's texts in the Windows window, whatever the PC's code page (run-windows-tests runs
// these under the Western, Cyrillic and Japanese ones): its bytes are read as
// Latin-1 (byte N is U+00NN) in the list and the details, the clipboard copy gets the same
// characters as UTF-16 (control characters shown as \xNN), and the export keeps its UTF-8 mark
// and bytes, also in a folder whose name the code page cannot spell. The main window starts a
// search worker, so these run only inside the isolated network, on a port of the test's own.

#include "model/DeviceFormats.h"
#include "model/ResourceIds.h"
#include "search/ControlIds.h"
#include "search/DeviceList.h"
#include "support/IsolatedNetworkTest.h"
#include "support/LoopbackWindowTest.h"
#include "support/TestDevices.h"
#include "support/UdpPeer.h"
#include "testkit/WindowDriver.h"
#include "ui/windows/ParvexDlg.h"
#include "ui/windows/Win32WindowOperations.h"
#include "ui/windows/Win32WindowServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
struct TextRow
{
    const char* name;
    std::string bytes;    // what the device sends as its description and serial number
    std::wstring shown;   // the list and the details
    std::wstring copied;  // the clipboard copy
    std::string exported; // the export's cell, UTF-8
};

const TextRow TEXT_ROWS[] = {
    {"Latin-1 letters",
     "Caf\xE9 Stra\xDF"
     "e",
     L"Caf\u00E9 Stra\u00DFe", L"Caf\u00E9 Stra\u00DFe",
     "Caf\xC3\xA9 Stra\xC3\x9F"
     "e"},
    // Windows 1252 would show a C1 byte as a letter of its own (0x85 as an ellipsis).
    {"C1 control byte",
     "Line\x85"
     "3",
     L"Line\u0085"
     L"3",
     L"Line\\x85"
     L"3",
     "Line\\x85"
     "3"},
    // U+202E as UTF-8 is three Latin-1 characters, one of them C1: nothing is turned round.
    {"right-to-left override sent as text",
     "\xE2\x80\xAE"
     "evil",
     L"\u00E2\u0080\u00AE"
     L"evil",
     L"\u00E2\\x80\u00AE"
     L"evil",
     "\xC3\xA2\\x80\xC2\xAE"
     "evil"},
};

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::wstring Widen(const char* ascii)
{
    return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii));
}

class DeviceTexts : public LoopbackWindowTest
{
};
} // namespace

TEST_F(DeviceTexts, ReachListDetailsClipboardAndExportAsLatin1)
{
    // run-windows-tests runs these again under other code pages and says which here, so that a
    // run meant for Cyrillic or Japanese cannot pass under Western.
    if (const char* codePage = std::getenv("PARVEX_TEST_CODE_PAGE"))
    {
        EXPECT_EQ(::GetACP(), static_cast<UINT>(std::atoi(codePage)));
    }
    // A folder name outside every single-byte code page.
    const auto folder =
        std::filesystem::temp_directory_path() /
        (L"parvex-Ger\u00E4te-\u8BBE\u5907-\u0394-" + std::to_wstring(::GetCurrentProcessId()));
    for (const TextRow& row : TEXT_ROWS)
    {
        SCOPED_TRACE(row.name);
        CParvexDlg dlg(Network());
        const HWND window = dlg.Create();
        ASSERT_NE(window, nullptr);
        const Device_Description device =
            MakeDevice(0x0A4D0015, "00:1b:2c:00:00:15", row.bytes, "TSQ", row.bytes);
        // Listed and shown on the window's thread, as the search does.
        dlg.State()->View().ListDevice(device);
        dlg.Operations()->SelectDeviceLine(0);
        dlg.State()->View().ShowDeviceDetails(0);

        const HWND list = ::GetDlgItem(window, IDC_DEVICE_LIST);
        EXPECT_EQ(driver::WideLine(list, 0), L"TSQ:  " + row.shown);
        EXPECT_EQ(driver::WideItemText(window, IDC_SERIAL_NUMBER), row.shown);
        EXPECT_EQ(driver::WideItemText(window, IDC_DETAILS_CAPTION),
                  Widen(DETAILS_CAPTION_PREFIX) + row.shown);

        ASSERT_TRUE(::OpenClipboard(nullptr));
        ::EmptyClipboard();
        ::CloseClipboard();
        ::SendMessageW(list, WM_CHAR, 3, 1); // Ctrl+C
        const std::wstring copied = driver::ClipboardText();
        EXPECT_NE(copied.find(L"Description: " + row.copied + L"\r\n"), std::wstring::npos)
            << "clipboard holds " << copied.size() << " characters";
        EXPECT_NE(copied.find(L"Serial Number: " + row.copied + L"\r\n"), std::wstring::npos);

        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const auto path = folder / L"devices.csv";
        dlg.Services().m_ChooseSavePath = [&](HWND, const auto&) { return path.wstring(); };
        dlg.Presenter().OnMenuCommand(ID_EXPORT_DEVICE_LIST);
        const std::string saved = ReadFile(path);
        EXPECT_EQ(saved, model::FormatDeviceListExport({device}));
        EXPECT_EQ(saved.rfind(model::UTF8_BYTE_ORDER_MARK, 0), 0u) << "starts with the UTF-8 mark";
        EXPECT_NE(saved.find("," + row.exported + ",TSQ," + row.exported + "\r\n"),
                  std::string::npos)
            << saved;
        std::filesystem::remove_all(folder);
        dlg.DestroyWindow();
    }
}
