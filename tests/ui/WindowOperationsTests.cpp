// The window operations on a window built from the main template, reached as the core reaches
// them, through a gate: what each does, the selection rule, calls from workers (in order, also
// while a modal dialog is open), and what happens once the gate is closed.

#include "UiTestHelpers.h"
#include "UiTestRegistry.h"

#include "search/ControlIds.h"
#include "search/WindowGate.h"
#include "ui/qt/AboutDlg.h"
#include "ui/qt/QtWindowOperations.h"
#include "ui/qt/TemplateDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

struct CWindow
{
    CWindow()
        : operations(std::make_shared<CWindowGate>(std::make_shared<CQtWindowOperations>(dialog)))
    {
    }
    ~CWindow() { operations->Close(); }

    QListWidget* List() const { return dialog.Item<QListWidget>(IDC_DEVICE_LIST); }
    QString Text(int id) const { return uitest::ControlText(dialog.GetDlgItem(id)); }
    QStringList Lines() const
    {
        QStringList lines;
        for (int i = 0; i < List()->count(); ++i)
            lines << List()->item(i)->text();
        return lines;
    }

    CTemplateDialog dialog{model::MainDialogTemplate()};
    std::shared_ptr<CWindowGate> operations;
};

std::string ReadText(CWindowOperations& operations, int id, int capacity)
{
    std::array<char, 128> buffer{};
    buffer.fill('#');
    const int copied = operations.GetDlgItemText(id, buffer.data(), capacity);
    if (capacity > 0 && buffer[static_cast<std::size_t>(copied)] != '\0')
        return "<not terminated>";
    return std::string(buffer.data(), static_cast<std::size_t>(std::max(copied, 0)));
}
} // namespace

class CWindowOperationsTests : public QObject
{
    Q_OBJECT

private slots:
    void setTextReachesEachKindOfControl_data();
    void setTextReachesEachKindOfControl();
    void getTextCopiesAtMostCapacityLessOne_data();
    void getTextCopiesAtMostCapacityLessOne();
    void textsAreLatin1BytesShownPlainly();
    void aLongTextShowsItsStart();
    void linesStayInTheOrderAdded();
    void aRewrittenLineKeepsItsPlaceAndSelection();
    void selectionByOperationRaisesNoSelectionChange();
    void selectionByUserRaisesItOnce();
    void checkBox();
    void dropDownKeepsEntriesSorted();
    void workerCallsRunOnTheWindowThreadInOrder();
    void workerCallsRunWhileAModalDialogIsOpen();
    void afterCloseCallsReturnAtOnce();
    void closeWakesAWaitingWorker();
};

void CWindowOperationsTests::setTextReachesEachKindOfControl_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("status edit 1005") << IDC_STATUS;
    QTest::newRow("search button 1004") << IDC_SEARCH_BUTTON;
    QTest::newRow("details caption 1012") << IDC_DETAILS_CAPTION;
    QTest::newRow("serial number 1002") << IDC_SERIAL_NUMBER;
    QTest::newRow("MAC edit 1015") << IDC_RESET_MAC;
}

void CWindowOperationsTests::setTextReachesEachKindOfControl()
{
    QFETCH(int, id);
    CWindow window;
    window.operations->SetDlgItemText(id, "Start Search");
    QCOMPARE(window.Text(id), QString("Start Search"));
    QCOMPARE(ReadText(*window.operations, id, 64), std::string("Start Search"));
    // The whole text is replaced, never appended to.
    window.operations->SetDlgItemText(id, "x");
    QCOMPARE(window.Text(id), QString("x"));
}

void CWindowOperationsTests::getTextCopiesAtMostCapacityLessOne_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QString>("expected");
    const QString forty = "0123456789012345678901234567890123456789";
    QTest::newRow("40 characters into 32: the first 31") << forty << 32 << forty.left(31);
    QTest::newRow("fits with room to spare") << "02:1a:2b:3c:4d:5e" << 32 << "02:1a:2b:3c:4d:5e";
    QTest::newRow("exactly capacity - 1") << forty.left(31) << 32 << forty.left(31);
    QTest::newRow("capacity 1 holds only the zero byte") << "abc" << 1 << "";
    QTest::newRow("empty edit") << "" << 32 << "";
}

void CWindowOperationsTests::getTextCopiesAtMostCapacityLessOne()
{
    QFETCH(QString, text);
    QFETCH(int, capacity);
    QFETCH(QString, expected);
    CWindow window;
    window.dialog.Item<QLineEdit>(IDC_RESET_MAC)->setText(text);
    std::array<char, 64> buffer{};
    buffer.fill('#');
    const int copied = window.operations->GetDlgItemText(IDC_RESET_MAC, buffer.data(), capacity);
    QCOMPARE(copied, int(expected.size()));
    QCOMPARE(QByteArray(buffer.data(), copied), expected.toLatin1());
    QCOMPARE(buffer[static_cast<std::size_t>(copied)], '\0');
    // Nothing is written past the capacity.
    QCOMPARE(buffer[static_cast<std::size_t>(capacity)], '#');
}

void CWindowOperationsTests::textsAreLatin1BytesShownPlainly()
{
    CWindow window;
    window.operations->SetDlgItemText(IDC_DETAILS_CAPTION, "Device Details:  Caf\xe9 <b>x</b>");
    auto* caption = window.dialog.Item<QLabel>(IDC_DETAILS_CAPTION);
    QCOMPARE(caption->text(), QString::fromUtf8("Device Details:  Caf\u00e9 <b>x</b>"));
    QCOMPARE(caption->textFormat(), Qt::PlainText);

    window.operations->AddDeviceLine("TSQ:  <i>Press</i> \xb5");
    QCOMPARE(window.Lines(), QStringList{QString::fromUtf8("TSQ:  <i>Press</i> \u00b5")});

    // The MAC edit gives back the bytes that were put in.
    window.dialog.Item<QLineEdit>(IDC_RESET_MAC)->setText(QString::fromUtf8("\u00e902:1a"));
    QCOMPARE(ReadText(*window.operations, IDC_RESET_MAC, 32), std::string("\xe9"
                                                                          "02:1a"));
    // Unknown identifiers read as empty text.
    QCOMPARE(ReadText(*window.operations, 4242, 32), std::string());
}

void CWindowOperationsTests::aLongTextShowsItsStart()
{
    CWindow window;
    auto* status = window.dialog.Item<QLineEdit>(IDC_STATUS);
    const std::string says = "10.77.0.50 is used by 02:00:00:00:00:02 and 02:00:00:00:00:01: give "
                             "one of them another address on its web page, with the other one "
                             "unplugged";
    window.operations->SetDlgItemText(IDC_STATUS, says);
    QCOMPARE(status->text(), QString::fromStdString(says));
    // The field scrolls to keep its cursor in view: at 0, the text's start is what shows.
    QCOMPARE(status->cursorPosition(), 0);
}

void CWindowOperationsTests::linesStayInTheOrderAdded()
{
    CWindow window;
    QCOMPARE(window.operations->GetSelectedDeviceLine(), -1);
    window.operations->AddDeviceLine("Zeta:  last by name");
    window.operations->AddDeviceLine("Alpha:  first by name");
    window.operations->AddDeviceLine("Mid:  middle");
    QCOMPARE(window.Lines(),
             (QStringList{"Zeta:  last by name", "Alpha:  first by name", "Mid:  middle"}));
    QCOMPARE(window.operations->GetSelectedDeviceLine(), -1);
    window.operations->SelectDeviceLine(2);
    QCOMPARE(window.operations->GetSelectedDeviceLine(), 2);
    window.operations->ResetDeviceLines();
    QCOMPARE(window.List()->count(), 0);
    QCOMPARE(window.operations->GetSelectedDeviceLine(), -1);
}

void CWindowOperationsTests::aRewrittenLineKeepsItsPlaceAndSelection()
{
    CWindow window;
    window.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.dialog));
    window.operations->AddDeviceLine("TSQ:  one");
    window.operations->AddDeviceLine("TSQ:  two", "shares its address");
    window.operations->AddDeviceLine("TSQ:  three");
    window.operations->SelectDeviceLine(1);
    QSignalSpy selectionChanges(window.List(), &QListWidget::itemSelectionChanged);
    window.operations->SetDeviceLine(1, "TSQ:  two, renamed");
    window.operations->SetDeviceLine(0, "TSQ:  one (marked)", "no answer");
    window.operations->SetDeviceLine(3, "TSQ:  no such line");
    window.operations->SetDeviceLine(-1, "TSQ:  no such line");
    QCOMPARE(window.Lines(),
             (QStringList{"TSQ:  one (marked)", "TSQ:  two, renamed", "TSQ:  three"}));
    QCOMPARE(window.List()->item(0)->toolTip(), QString("no answer"));
    QCOMPARE(window.List()->item(1)->toolTip(), QString());
    QCOMPARE(window.operations->GetSelectedDeviceLine(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(selectionChanges.count(), 0);
}

void CWindowOperationsTests::selectionByOperationRaisesNoSelectionChange()
{
    CWindow window;
    window.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.dialog));
    QSignalSpy selectionChanges(window.List(), &QListWidget::itemSelectionChanged);
    window.operations->AddDeviceLine("TSQ:  one");
    window.operations->SelectDeviceLine(0);
    QCOMPARE(window.operations->GetSelectedDeviceLine(), 0);
    QVERIFY(window.List()->item(0)->isSelected());
    window.operations->AddDeviceLine("TSQ:  two");
    window.operations->SelectDeviceLine(1);
    window.operations->ResetDeviceLines();
    QCoreApplication::processEvents();
    QCOMPARE(selectionChanges.count(), 0);
}

void CWindowOperationsTests::selectionByUserRaisesItOnce()
{
    CWindow window;
    window.dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&window.dialog));
    window.operations->AddDeviceLine("TSQ:  one");
    window.operations->AddDeviceLine("TSQ:  two");
    window.operations->SelectDeviceLine(0);
    QSignalSpy selectionChanges(window.List(), &QListWidget::itemSelectionChanged);
    QListWidget* list = window.List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QCOMPARE(selectionChanges.count(), 1);
    QCOMPARE(window.operations->GetSelectedDeviceLine(), 1);
    // The keyboard is the user too.
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(selectionChanges.count(), 2);
    QCOMPARE(window.operations->GetSelectedDeviceLine(), 0);
}

void CWindowOperationsTests::checkBox()
{
    CWindow window;
    auto* check = window.dialog.Item<QCheckBox>(IDC_NEW_WINDOW);
    QCOMPARE(window.operations->GetCheck(), 0);
    window.operations->SetCheck(1);
    QVERIFY(check->isChecked());
    QCOMPARE(window.operations->GetCheck(), 1);
    check->setChecked(false);
    QCOMPARE(window.operations->GetCheck(), 0);
}

void CWindowOperationsTests::dropDownKeepsEntriesSorted()
{
    CWindow window;
    auto* combo = window.dialog.Item<QComboBox>(IDC_ACTION_COMBO);
    QCOMPARE(window.operations->GetCurSel(), -1);
    QCOMPARE(window.operations->AddString("Locate"), 0);
    QCOMPARE(window.operations->AddString("blink"), 0);
    QCOMPARE(window.operations->AddString("Reboot"), 2);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), QString("blink"));
    QCOMPARE(combo->itemText(1), QString("Locate"));
    QCOMPARE(combo->itemText(2), QString("Reboot"));
    window.operations->SetCurSel(1);
    QCOMPARE(combo->currentText(), QString("Locate"));
    QCOMPARE(window.operations->GetCurSel(), 1);
    window.operations->SetCurSel(-1);
    QCOMPARE(window.operations->GetCurSel(), -1);
}

void CWindowOperationsTests::workerCallsRunOnTheWindowThreadInOrder()
{
    CWindow window;
    auto* status = window.dialog.Item<QLineEdit>(IDC_STATUS);
    QStringList seen;
    QList<bool> onWindowThread;
    connect(status, &QLineEdit::textChanged, this,
            [&](const QString& text)
            {
                seen << text;
                onWindowThread << (QThread::currentThread() == window.dialog.thread());
            });

    constexpr int CALLS = 40;
    std::atomic<bool> finished{false};
    std::vector<int> selections;
    std::thread worker(
        [&]
        {
            for (int i = 0; i < CALLS; ++i)
            {
                window.operations->SetDlgItemText(IDC_STATUS, "step " + std::to_string(i));
                window.operations->AddDeviceLine("line " + std::to_string(i));
                window.operations->SelectDeviceLine(i);
                // A value returned is the control's state right after the calls before it.
                selections.push_back(window.operations->GetSelectedDeviceLine());
            }
            finished = true;
        });
    QTRY_VERIFY_WITH_TIMEOUT(finished.load(), 10000);
    worker.join();

    QStringList expectedSteps, expectedLines;
    std::vector<int> expectedSelections;
    for (int i = 0; i < CALLS; ++i)
    {
        expectedSteps << QString("step %1").arg(i);
        expectedLines << QString("line %1").arg(i);
        expectedSelections.push_back(i);
    }
    QCOMPARE(seen, expectedSteps);
    QVERIFY(!onWindowThread.contains(false));
    QCOMPARE(window.Lines(), expectedLines);
    QVERIFY(selections == expectedSelections);
}

void CWindowOperationsTests::workerCallsRunWhileAModalDialogIsOpen()
{
    CWindow window;
    window.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.dialog));

    std::atomic<bool> finished{false};
    std::atomic<int> lastSelection{-2};
    std::thread worker;
    QStringList linesSeenWhileModal;
    QString statusWhileModal;
    bool modalWasOpen = false;
    const uitest::CModalWatch watch(
        [&](QWidget* modal)
        {
            modalWasOpen = qobject_cast<CAboutDlg*>(modal) != nullptr;
            // The modal loop is running: start a worker and let the loop serve its calls.
            worker = std::thread(
                [&]
                {
                    window.operations->SetDlgItemText(IDC_STATUS, "first");
                    window.operations->AddDeviceLine("a");
                    window.operations->AddDeviceLine("b");
                    window.operations->SelectDeviceLine(1);
                    lastSelection = window.operations->GetSelectedDeviceLine();
                    window.operations->SetDlgItemText(IDC_STATUS, "second");
                    finished = true;
                });
            QElapsedTimer clock;
            clock.start();
            while (!finished && clock.elapsed() < 10000)
                QTest::qWait(5);
            linesSeenWhileModal = window.Lines();
            statusWhileModal = window.Text(IDC_STATUS);
            modal->close();
        });
    CAboutDlg about(&window.dialog);
    about.DoModal();
    if (worker.joinable())
        worker.join();

    QVERIFY(watch.Fired());
    QVERIFY(modalWasOpen);
    QVERIFY(finished.load());
    QCOMPARE(linesSeenWhileModal, (QStringList{"a", "b"}));
    QCOMPARE(statusWhileModal, QString("second"));
    QCOMPARE(lastSelection.load(), 1);
}

void CWindowOperationsTests::afterCloseCallsReturnAtOnce()
{
    CWindow window;
    window.dialog.Item<QLineEdit>(IDC_RESET_MAC)->setText("02:1a:2b:3c:4d:5e");
    window.operations->AddDeviceLine("TSQ:  one");
    window.operations->SelectDeviceLine(0);
    window.operations->SetCheck(1);
    window.operations->AddString("Locate");
    window.operations->SetCurSel(0);
    window.operations->Close();
    QVERIFY(window.operations->IsClosed());

    // The window thread does not serve events while the worker runs: a call that posted and
    // waited would never return, so returning at all shows that nothing was posted.
    struct Results
    {
        std::string mac = "unset";
        int selected = 7, check = 7, added = 7, current = 7;
    } results;
    const auto start = Clock::now();
    auto done = std::async(std::launch::async,
                           [&]
                           {
                               results.mac = ReadText(*window.operations, IDC_RESET_MAC, 32);
                               results.selected = window.operations->GetSelectedDeviceLine();
                               results.check = window.operations->GetCheck();
                               results.added = window.operations->AddString("Blink");
                               results.current = window.operations->GetCurSel();
                               window.operations->SetDlgItemText(IDC_STATUS, "too late");
                               window.operations->AddDeviceLine("too late");
                               window.operations->ResetDeviceLines();
                           });
    QVERIFY(done.wait_for(std::chrono::seconds(2)) == std::future_status::ready);
    QVERIFY(Clock::now() - start < std::chrono::seconds(1));
    QCoreApplication::processEvents();

    QCOMPARE(results.mac, std::string());
    QCOMPARE(results.selected, -1);
    QCOMPARE(results.check, 0);
    QCOMPARE(results.added, -1);
    QCOMPARE(results.current, -1);
    QCOMPARE(window.operations->PendingCalls(), 0);
    // The window itself was not touched.
    QCOMPARE(window.Text(IDC_STATUS), QString());
    QCOMPARE(window.Lines(), QStringList{"TSQ:  one"});
    QCOMPARE(window.dialog.Item<QComboBox>(IDC_ACTION_COMBO)->count(), 1);
    // The same on the window thread.
    window.operations->SetDlgItemText(IDC_STATUS, "too late");
    QCOMPARE(window.Text(IDC_STATUS), QString());
    QCOMPARE(window.operations->GetSelectedDeviceLine(), -1);
}

void CWindowOperationsTests::closeWakesAWaitingWorker()
{
    auto window = std::make_unique<CWindow>();
    std::shared_ptr<CWindowGate> operations = window->operations;
    int selected = 7;
    auto done =
        std::async(std::launch::async,
                   [&]
                   {
                       operations->SetDlgItemText(IDC_STATUS, "posted before the window went");
                       selected = operations->GetSelectedDeviceLine();
                   });
    // Without serving events, wait until the worker's first call is posted and waiting.
    const auto start = Clock::now();
    while (operations->PendingCalls() == 0 && Clock::now() - start < std::chrono::seconds(2))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QCOMPARE(operations->PendingCalls(), 1);
    QVERIFY(done.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout);

    operations->Close();
    QVERIFY(done.wait_for(std::chrono::seconds(2)) == std::future_status::ready);
    QCOMPARE(selected, -1);
    QCOMPARE(operations->PendingCalls(), 0);
    // The posted wake finds the queue closed and runs nothing.
    QCoreApplication::processEvents();
    QCOMPARE(window->Text(IDC_STATUS), QString());
    // And the window may go with the call still queued for it.
    window.reset();
    QCoreApplication::processEvents();
}

PARVEX_UI_TEST(CWindowOperationsTests);
#include "WindowOperationsTests.moc"
