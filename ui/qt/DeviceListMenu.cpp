#include "ui/qt/DeviceListMenu.h"

#include "model/DeviceFormats.h"
#include "search/ParvexState.h"
#include "ui/qt/ProgramHelp.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>

QString AskExportPath(QWidget* owner)
{
    QFileDialog dialog(owner, QStringLiteral("Export Device List"), QString(),
                       QStringLiteral("CSV files (*.csv);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(QStringLiteral("devices.csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

CDeviceListMenu::CDeviceListMenu(QListWidget& list, std::shared_ptr<CParvexState> state,
                                 QWidget& owner)
    : QObject(&owner), m_List(list), m_pState(std::move(state)), m_Owner(owner),
      m_pMenu(new QMenu(&list)),
      m_pCopyAction(m_pMenu->addAction(QStringLiteral("Copy Device Details"))),
      m_pExportAction(m_pMenu->addAction(QStringLiteral("Export Device List...")))
{
    m_ChooseExportPath = AskExportPath;

    m_pCopyAction->setShortcut(QKeySequence::Copy);
    m_pCopyAction->setShortcutContext(Qt::WidgetShortcut);
    list.addAction(m_pCopyAction); // Ctrl+C works in the list without opening the menu
    connect(m_pCopyAction, &QAction::triggered, this, [this] { OnCopyDeviceDetails(); });
    connect(m_pExportAction, &QAction::triggered, this, [this] { OnExportDeviceList(); });

    list.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at)
            {
                UpdateActions();
                m_pMenu->popup(m_List.viewport()->mapToGlobal(at));
            });
}

void CDeviceListMenu::UpdateActions()
{
    m_pCopyAction->setEnabled(m_pState->Window().GetSelectedDeviceLine() >= 0);
    m_pExportAction->setEnabled(m_pState->HasDevices());
}

void CDeviceListMenu::OnCopyDeviceDetails()
{
    Device_Description device;
    if (!m_pState->CopyDevice(m_pState->Window().GetSelectedDeviceLine(), device))
        return;
    QApplication::clipboard()->setText(QString::fromUtf8(FormatDeviceDetails(device)));
}

void CDeviceListMenu::OnExportDeviceList()
{
    // The copy is taken before the dialog opens: the list the user saw is the one saved.
    const auto devices = m_pState->DeviceSnapshot();
    const QString path = m_ChooseExportPath(&m_Owner);
    if (path.isEmpty())
        return;
    const std::string csv = FormatDeviceListExport(devices);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(csv.data(), static_cast<qint64>(csv.size())) !=
            static_cast<qint64>(csv.size()) ||
        !file.commit())
    {
        QMessageBox box(QMessageBox::Warning, ApplicationName(),
                        QStringLiteral("The device list could not be saved to %1: %2")
                            .arg(path, file.errorString()),
                        QMessageBox::Ok, &m_Owner);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}
