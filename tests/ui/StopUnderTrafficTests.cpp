// Stop in the Qt window while the search's socket never rests: a stream of junk, or of device
// replies, from the simulator's flood. The search ends with "Device Search Stopped by User"
// while the stream still runs, and Start works again.

#include "PlayedDevices.h"
#include "UiTestHelpers.h"
#include "UiTestRegistry.h"

#include "search/ControlIds.h"
#include "search/SearchWorker.h"
#include "testkit/Simulator.h"
#include "testkit/TempDir.h"
#include "ui/qt/ParvexDlg.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <string>
#include <vector>

class CStopUnderTrafficTests : public uitest::CMainWindowTests
{
    Q_OBJECT

private slots:
    void stopEndsTheSearchWhileTheStreamGoesOn_data();
    void stopEndsTheSearchWhileTheStreamGoesOn();
};

namespace
{
struct StreamRow
{
    const char* name;
    std::vector<std::string> flood; // the simulator's flood options
};

// A minute of flood: far longer than any stop may take, so a stop that waited for the
// stream's end fails.
const StreamRow STREAMS[] = {
    {"junk",
     {"--flood", "2000", "--flood-seconds", "60", "--flood-junk", "100", "--flood-junk-kinds",
      "random,truncated,oversized,untagged"}},
    {"replies", {"--flood", "300", "--flood-seconds", "60", "--flood-junk", "0"}},
};
} // namespace

void CStopUnderTrafficTests::stopEndsTheSearchWhileTheStreamGoesOn_data()
{
    uitest::AddNamedRows(STREAMS, "stream");
}

void CStopUnderTrafficTests::stopEndsTheSearchWhileTheStreamGoesOn()
{
    QFETCH(int, stream);
    const StreamRow& row = STREAMS[static_cast<std::size_t>(stream)];
    std::vector<std::string> arguments = {"--count", "3"};
    arguments.insert(arguments.end(), row.flood.begin(), row.flood.end());
    CSimulator sim;
    QVERIFY2(sim.Start(arguments), sim.Error().c_str());
    auto dlg = m_Windows.Open(sim.Port());
    auto* list = dlg->Item<QListWidget>(IDC_DEVICE_LIST);
    QStringList statuses;
    RecordStatusTexts(*dlg, statuses);

    QTRY_VERIFY_WITH_TIMEOUT(list->count() >= 3, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        sim.WaitForFloodSummary(std::chrono::milliseconds(0)).find("flooding") != std::string::npos,
        10000);
    QTest::mouseClick(dlg->GetDlgItem(IDC_SEARCH_BUTTON), Qt::LeftButton);
    QVERIFY(statuses.contains(SEARCH_TEXT_ENDING));
    QTRY_COMPARE_WITH_TIMEOUT(Text(*dlg, IDC_STATUS), QString(SEARCH_TEXT_STOPPED), 20000);
    QVERIFY2(sim.WaitForFloodSummary(std::chrono::milliseconds(0)).find("over after") ==
                 std::string::npos,
             "the search ended only because the stream did");
    QCOMPARE(statuses.last(), QString(SEARCH_TEXT_STOPPED));
    QCOMPARE(statuses[statuses.size() - 2], QString(SEARCH_TEXT_ENDING));
    QVERIFY2(!statuses.contains(SEARCH_TEXT_NO_NETWORK), "no datagram counted as a failed read");
    QCOMPARE(Text(*dlg, IDC_SEARCH_BUTTON), QString(SEARCH_BUTTON_START));
    QVERIFY(list->count() >= 3);

    // Start works again: the list is emptied and the site listed anew. The stopped worker may
    // still be on its way out, having offered the start: it then begins the search as it leaves.
    QTest::mouseClick(dlg->GetDlgItem(IDC_SEARCH_BUTTON), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(Text(*dlg, IDC_SEARCH_BUTTON), QString(SEARCH_BUTTON_STOP), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(list->count() >= 3, 10000);
    dlg->close();
}

PARVEX_UI_TEST(CStopUnderTrafficTests);

#include "StopUnderTrafficTests.moc"
