// A click on "Start Search" while the stopped search is leaving: once the button reads
// "Start Search", the click must start a search, whatever the leaving worker still writes.

#include "FakeDevice.h"

#include "search/ControlIds.h"
#include "search/ParvexState.h"
#include "search/SearchWorker.h"
#include "support/IsolatedNetworkTest.h"
#include "support/NamedRows.h"
#include "testkit/RecordingWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace
{
using ::PrintTo;

const std::string BUTTON_START = "SetDlgItemText 1004 Start Search";
const std::string BUTTON_STOP = "SetDlgItemText 1004 Stop Search";
const std::string STOPPED = "SetDlgItemText 1005 Device Search Stopped by User";
const std::string ENDING = "SetDlgItemText 1005 Busy Ending Search...Please Wait";

// The recording window, plus the user's click on the search button right after one chosen
// call of the leaving worker, while that worker still waits in the window call: the moment
// a window's thread can take the click.
class CClickAfterWindow final : public CWindowOperations
{
public:
    CClickAfterWindow(std::shared_ptr<CRecordingWindow> shown, std::string trigger)
        : m_pShown(std::move(shown)), m_strTrigger(std::move(trigger))
    {
    }

    void Arm(std::function<void()> click) { m_Click = std::move(click); }

    void Apply(CWindowCall& call) override
    {
        m_pShown->Apply(call);
        if (m_Click && call.kind == CWindowCall::Kind::SetDlgItemText &&
            CRecordingWindow::SetTextCall(call.nId, call.strText) == m_strTrigger &&
            !m_bClicked.exchange(true))
            m_Click();
    }

private:
    std::shared_ptr<CRecordingWindow> m_pShown;
    const std::string m_strTrigger;
    std::function<void()> m_Click;
    std::atomic<bool> m_bClicked{false};
};

struct RaceRow
{
    const char* name;
    std::string clickAfter; // the leaving worker's call right before the user's click
};

class SearchButtonRace : public IsolatedNetworkTest, public ::testing::WithParamInterface<RaceRow>
{
};

TEST_P(SearchButtonRace, AClickOnStartSearchIsNeverLost)
{
    CFakeDevice watcher(0, 0);
    ASSERT_NE(watcher.Port(), 0);
    auto shown = std::make_shared<CRecordingWindow>();
    auto window = std::make_shared<CClickAfterWindow>(shown, GetParam().clickAfter);
    auto state = CParvexState::Create(
        window, [] { return std::vector<std::uint32_t>{}; }, watcher.Port());
    window->Arm([&state] { state->Session().OnSearchButtonClicked(); });

    state->OnInitDialog();
    ASSERT_TRUE(watcher.WaitForRequests(1, 5s));
    state->Session().OnSearchButtonClicked(); // stop; the worker ends after its 2 s wait

    // The search the click asked for runs: a second request goes out, the button offers a
    // stop and the status shows the search, not its end.
    EXPECT_TRUE(watcher.WaitForRequests(2, 8s)) << "the click started no search";
    ASSERT_TRUE(shown->WaitForCall(BUTTON_STOP, 1, 5s));
    EXPECT_TRUE(state->Session().IsSearchRunning());
    EXPECT_FALSE(state->Session().GetStopSearch());
    EXPECT_EQ(shown->Text(IDC_SEARCH_BUTTON), "Stop Search");
    const auto log = shown->Log();
    const auto start = std::find(log.begin(), log.end(), BUTTON_START);
    ASSERT_NE(start, log.end());
    EXPECT_EQ(std::count(start, log.end(), ENDING), 0) << "the click was taken for a stop";
    EXPECT_EQ(std::count(start, log.end(), STOPPED), 1);
    EXPECT_NE(std::find(std::find(start, log.end(), BUTTON_STOP), log.end(), "ResetDeviceLines"),
              log.end())
        << "a new search empties the list";

    state->Close();
    watcher.ReplyToLastRequester("<ipaddr>x</ipaddr>");
    EXPECT_TRUE(state->Workers().WaitForAll(4s));
}

INSTANTIATE_TEST_SUITE_P(BetweenTheLastCalls, SearchButtonRace,
                         ::testing::Values(RaceRow{"RightAfterTheLabelChanged", BUTTON_START},
                                           RaceRow{"RightAfterTheStoppedText", STOPPED}),
                         RowName{});
} // namespace
