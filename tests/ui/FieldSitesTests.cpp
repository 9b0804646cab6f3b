// The Qt window at the sites of the field trouble, against the simulator: every device listed
// with its marks within the cycle that makes the listing, the list left alone in the cycles
// after, and a click on a marked line saying on the status line what to do, for as long as it
// stays selected, as its tooltip says too.

#include "PlayedDevices.h"
#include "UiTestHelpers.h"
#include "UiTestRegistry.h"

#include "search/ControlIds.h"
#include "support/FieldSites.h"
#include "support/IsolatedNetworkTest.h"
#include "testkit/Simulator.h"
#include "testkit/TempDir.h"
#include "ui/qt/ParvexDlg.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

class CFieldSitesTests : public uitest::CMainWindowTests
{
    Q_OBJECT

private slots:
    void listsEveryDeviceMarkedAndSettles_data();
    void listsEveryDeviceMarkedAndSettles();
};

namespace
{
QStringList Lines(const QListWidget& list)
{
    QStringList lines;
    for (int row = 0; row < list.count(); ++row)
        lines << list.item(row)->text();
    return lines;
}

int Searches(const CSimulator& sim)
{
    int count = 0;
    for (const auto& line : sim.Log().Lines())
        count += !line.is_discarded() && line.value("kind", "") == "search";
    return count;
}
} // namespace

void CFieldSitesTests::listsEveryDeviceMarkedAndSettles_data()
{
    uitest::AddNamedRows(FieldSites(), "site");
}

void CFieldSitesTests::listsEveryDeviceMarkedAndSettles()
{
    QFETCH(int, site);
    const FieldSite& row = FieldSites()[static_cast<std::size_t>(site)];
    QStringList expected;
    for (const SiteListing& listed : row.listed)
        expected << QString::fromStdString(listed.line);
    CTempDir files;
    CSimulator sim;
    QVERIFY2(sim.Start({"--devices", files.Write("devices.json", row.devices)}),
             sim.Error().c_str());
    auto dlg = m_Windows.Open(sim.Port());
    auto* list = dlg->Item<QListWidget>(IDC_DEVICE_LIST);

    // The first line stays selected with its details shown, as its device's newest reply has
    // them; a moved device's line reads as before, so its new address tells the listings apart.
    const QString firstAddress = QString::fromStdString(row.listed.front().ipaddr);
    const QString firstNetmask = QString::fromStdString(row.listed.front().netmask);
    QTRY_VERIFY_WITH_TIMEOUT(Lines(*list) == expected &&
                                 uitest::Text(*dlg, IDC_IP_ADDRESS) == firstAddress &&
                                 uitest::Text(*dlg, IDC_SUBNET_MASK) == firstNetmask,
                             3000 * (row.cycles + 1));
    QVERIFY2(Searches(sim) <= row.cycles, "listed within the cycle, not a later one");

    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy removals(list->model(), &QAbstractItemModel::rowsRemoved);
    const int searched = Searches(sim);
    QTRY_VERIFY_WITH_TIMEOUT(Searches(sim) >= searched + 2, 8000);
    QTest::qWait(300); // the last cycle's replies
    QCOMPARE(Lines(*list), expected);
    QCOMPARE(resets.count() + removals.count(), 0);

    // A click on a marked line: the status line names the partners, or this computer's
    // network.
    for (int line = 0; line < list->count(); ++line)
    {
        const SiteListing& listed = row.listed[static_cast<std::size_t>(line)];
        QStringList named;
        for (const auto& [ipaddr, macaddr] : listed.conflictsWith)
            named << QString::fromStdString(ipaddr == listed.ipaddr ? macaddr : ipaddr);
        if (!listed.onLocalNetwork)
            named << "this computer on 10.77.0.0/24";
        // The line's tooltip says the same as the status line; an unmarked line has none.
        const QString tip = list->item(line)->toolTip();
        if (named.isEmpty())
        {
            QCOMPARE(tip, QString());
            continue;
        }
        list->clearSelection(); // a click on the selected line changes no selection
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(line)).center());
        const QString status = uitest::Text(*dlg, IDC_STATUS);
        QCOMPARE(tip, status);
        for (const QString& text : named)
            QVERIFY2(status.contains(text), qPrintable(status + " lacks " + text));
        // The words outlast the search's next cycle.
        const int clicked = Searches(sim);
        QTRY_VERIFY_WITH_TIMEOUT(Searches(sim) >= clicked + 1, 5000);
        QTest::qWait(300); // that cycle's status text
        QCOMPARE(uitest::Text(*dlg, IDC_STATUS), status);
    }
    dlg->close();
}

PARVEX_UI_TEST(CFieldSitesTests);

#include "FieldSitesTests.moc"
