/*
 * Checks the recording window that other tests rely on in place of a real dialog: how it copies
 * text out, how its list box and drop-down keep their entries and selection, and how its log and
 * waits work. The parameterised test types a text into a field and reads it back through a bounded
 * buffer. The other two drive the controls directly and write from a second thread while the
 * test's thread waits. Expectations use the log's format, which is the call's name, the control's
 * number and then the text if there is one.
 */
#include "testkit/RecordingWindow.h"

#include "search/ControlIds.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

#include <ostream>

#include <thread>

using namespace std::chrono_literals;

namespace
{
using ::PrintTo;

struct CopyRow
{
    const char* name;
    std::string text;
    int capacity;
    std::string copied;
};

class RecordingGetText : public ::testing::TestWithParam<CopyRow>
{
};

TEST_P(RecordingGetText, CopiesAtMostCapacityLessOneAndAZero)
{
    const CopyRow& row = GetParam();
    CRecordingWindow window;
    window.UserTypeText(IDC_RESET_MAC, row.text);
    char buffer[64];
    // Filling the buffer with a letter that no row uses makes a write past the capacity visible.
    std::fill(std::begin(buffer), std::end(buffer), 'z');

    const int count = window.GetDlgItemText(IDC_RESET_MAC, buffer, row.capacity);

    EXPECT_EQ(count, static_cast<int>(row.copied.size()));
    EXPECT_EQ(std::string(buffer), row.copied);
    // Index `capacity` is the first byte the call may not touch: with capacity 32, the 31 letters
    // and the zero fill indexes 0 to 31, and index 32 must still hold 'z'. Rows therefore need a
    // capacity below 64.
    EXPECT_EQ(buffer[row.capacity], 'z') << "nothing written past the capacity";
    // The typed text leaves no entry, so the log holds the read alone.
    EXPECT_EQ(window.Log(), std::vector<std::string>{"GetDlgItemText 1015"});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RecordingGetText,
    ::testing::Values(CopyRow{"FortyIntoThirtyTwo", std::string(40, 'a'), 32, std::string(31, 'a')},
                      CopyRow{"Fits", "02:1a", 32, "02:1a"},
                      CopyRow{"ExactlyCapacityLessOne", std::string(31, 'b'), 32,
                              std::string(31, 'b')},
                      CopyRow{"CapacityOne", "abc", 1, ""}, CopyRow{"Empty", "", 8, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordingWindow, ListBoxAndDropDownBehaveLikeTheControls)
{
    CRecordingWindow window;
    EXPECT_EQ(window.Text(IDC_SEARCH_BUTTON), "Stop Search");
    EXPECT_EQ(window.GetSelectedDeviceLine(), -1);
    window.AddDeviceLine("Z line");
    window.AddDeviceLine("A line");
    window.SelectDeviceLine(0);
    EXPECT_EQ(window.Lines(), (std::vector<std::string>{"Z line", "A line"})) << "never sorted";
    EXPECT_EQ(window.GetSelectedDeviceLine(), 0);
    window.SelectDeviceLine(5);
    EXPECT_EQ(window.SelectedLine(), -1);
    window.SelectDeviceLine(1);
    window.ResetDeviceLines();
    EXPECT_EQ(window.GetSelectedDeviceLine(), -1);
    EXPECT_TRUE(window.Lines().empty());

    EXPECT_EQ(window.AddString("Locate"), 0);
    window.SetCurSel(0);
    // "Blink" sorts before "Locate" and takes index 0, which pushes the selected "Locate" from 0
    // to 1.
    EXPECT_EQ(window.AddString("Blink"), 0) << "the drop-down list is sorted";
    EXPECT_EQ(window.GetCurSel(), 1) << "the selection stays with its entry";
    EXPECT_EQ(window.AddString("Reset"), 2);
    EXPECT_EQ(window.Snapshot().comboEntries,
              (std::vector<std::string>{"Blink", "Locate", "Reset"}));
    window.SetCheck(1);
    EXPECT_EQ(window.GetCheck(), 1);
}

TEST(RecordingWindow, WaitUntilWakesOnAnotherThreadsCallAndTimesOut)
{
    CRecordingWindow window;
    EXPECT_FALSE(window.WaitForText(IDC_STATUS, "never", 20ms));
    std::thread writer(
        [&]
        {
            std::this_thread::sleep_for(20ms);
            window.SetDlgItemText(IDC_STATUS, "one");
            window.SetDlgItemText(IDC_STATUS, "two");
        });
    // Waiting for the second text means that both calls are in the log when it is compared below.
    EXPECT_TRUE(window.WaitForCall("SetDlgItemText 1005 two", 1, 5s));
    writer.join();
    EXPECT_EQ(window.Log(),
              (std::vector<std::string>{"SetDlgItemText 1005 one", "SetDlgItemText 1005 two"}));
}
} // namespace
