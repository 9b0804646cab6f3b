// A listed device that stops answering is marked on its line, in its place, and the mark goes
// at its next reply; one lost reply marks nothing; a reset device's line says so until it
// answers again, and the status line then says it is back.

#include "SearchFixture.h"

#include "actions/DeviceActions.h"
#include "search/ControlIds.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <regex>

namespace
{
using namespace std::chrono_literals;
using ::PrintTo;

const std::string MAC = "02:00:00:00:00:31";
const std::string REPLY = MakeReply(0x0A4D0031, MAC);
const std::string PLAIN_LINE = "TSQ:  Press";
const std::regex SILENT_LINE("TSQ:  Press  \\(no answer since \\d\\d:\\d\\d:\\d\\d\\)");
const std::regex RESET_LINE("TSQ:  Press  \\(reset sent \\d\\d:\\d\\d:\\d\\d\\)");

struct SilentRow
{
    const char* name;
    // Which search requests the device answers; the rotation's first two reach it by both of
    // its destinations.
    std::function<bool(int request)> answers;
    bool reset;   // a reset is sent once it has answered twice
    int requests; // the search requests the row watches
    bool marked;  // its line is marked on the way
};

const SilentRow SILENT_ROWS[] = {
    {"goes_silent_and_returns", [](int request) { return request <= 1 || request >= 5; }, false, 6,
     true},
    {"one_lost_reply_marks_nothing", [](int request) { return request != 1; }, false, 5, false},
    {"reset_device_comes_back", [](int request) { return request <= 1 || request >= 4; }, true, 6,
     true},
};

class SilentDevices : public CSearchFixture, public ::testing::WithParamInterface<SilentRow>
{
};

bool LineMatches(const CRecordingWindow::State& state, const std::regex& line)
{
    return state.lines.size() == 1 && std::regex_match(state.lines[0], line);
}
} // namespace

TEST_P(SilentDevices, LineIsMarkedInPlaceUntilTheNextReply)
{
    const SilentRow& row = GetParam();
    // A marked row keeps the device silent until the test has seen the mark and done with it: a
    // slow test thread would otherwise find it already gone. Shared: the device outlives the
    // test body.
    const auto released = std::make_shared<std::atomic<bool>>(!row.marked);
    CFakeDevice& device =
        Device(ANY_ADDRESS,
               [&row, released](int request)
               {
                   const bool answers = row.answers(request) && (request <= 1 || *released);
                   return answers ? std::vector<std::string>{REPLY} : std::vector<std::string>{};
               });
    m_pState->OnInitDialog();
    if (row.reset)
    {
        // The third request begins once the second cycle has taken its reply.
        ASSERT_TRUE(device.WaitForRequests(3, 8s));
        m_pWindow->UserTypeText(IDC_RESET_MAC, MAC);
        actions::OnResetDevice(m_pState.get());
        ASSERT_TRUE(m_pWindow->WaitUntil(
            [](const auto& state) { return LineMatches(state, RESET_LINE); }, 4s))
            << ::testing::PrintToString(m_pWindow->Log());
    }
    if (row.marked && !row.reset)
    {
        ASSERT_TRUE(m_pWindow->WaitUntil(
            [](const auto& state) { return LineMatches(state, SILENT_LINE); }, 16s))
            << ::testing::PrintToString(m_pWindow->Log());
        // Selected, it says since when and what to check. The next cycle's text may follow it
        // at once, so the call is read, not the field.
        m_pWindow->UserSelectLine(0);
        m_pState->View().OnDeviceSelChange();
        std::string status;
        for (const auto& call : m_pWindow->Snapshot().log)
            if (call.text.find("SetDlgItemText 1005 " + MAC) == 0)
                status = call.text;
        EXPECT_NE(status.find(MAC + " at 10.77.0.49 has not answered since "), std::string::npos)
            << status;
        for (const char* check : {"power", "cable", "address has changed"})
            EXPECT_NE(status.find(check), std::string::npos) << check << " in " << status;
    }
    // Every request counted from here on finds the device free to answer (it is counted before
    // it is answered); each request begins after the cycle before it has ended, marks drawn.
    *released = true;
    const int answeredBy = std::max(row.requests, device.Requests() + 1);
    ASSERT_TRUE(device.WaitForRequests(answeredBy + 1, 20s));
    const auto state = m_pWindow->Snapshot();
    EXPECT_EQ(state.lines, std::vector<std::string>{PLAIN_LINE}) << "the mark has gone";
    // The next cycle's text follows it on the status line, but it was said.
    const std::regex back("SetDlgItemText 1005 " + MAC +
                          " at 10\\.77\\.0\\.49 is back, \\d+ s after its reset");
    bool everMarked = false;
    bool saidBack = false;
    for (const auto& call : state.log)
    {
        everMarked = everMarked || call.text.find("SetDeviceLine 0 TSQ:  Press  (") == 0;
        saidBack = saidBack || std::regex_match(call.text, back);
    }
    EXPECT_EQ(saidBack, row.reset) << ::testing::PrintToString(m_pWindow->Log());
    EXPECT_EQ(everMarked, row.marked) << ::testing::PrintToString(m_pWindow->Log());
    EXPECT_EQ(state.Count("AddDeviceLine " + PLAIN_LINE), 1) << "one line, kept in its place";
}

INSTANTIATE_TEST_SUITE_P(Rows, SilentDevices, ::testing::ValuesIn(SILENT_ROWS), RowName{});
