#include "ui/qt/DeviceListMenu.h"

#include "model/DeviceFormats.h"
#include "model/DeviceListMenu.h"
#include "model/ResourceIds.h"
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
#include <QStringList>

namespace
{
QString Latin1(const char* text)
{
    return QString::fromLatin1(text);
}

// "CSV files (*.csv);;All files (*)"
QString ExportFilter()
{
    QStringList types;
    for (const model::ExportFileType& type : model::ExportFileTypes())
    {
        const QString pattern = type.pszPattern ? Latin1(type.pszPattern) : QStringLiteral("*");
        types << QStringLiteral("%1 (%2)").arg(Latin1(type.pszName), pattern);
    }
    return types.join(QStringLiteral(";;"));
}
} // namespace

QString AskExportPath(QWidget* owner)
{
    QFileDialog dialog(owner, Latin1(model::EXPORT_DIALOG_TITLE), QString(), ExportFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(Latin1(model::EXPORT_DEFAULT_EXTENSION));
    dialog.selectFile(Latin1(model::EXPORT_DEFAULT_FILE_NAME));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

CDeviceListMenu::CDeviceListMenu(QListWidget& list, std::shared_ptr<CParvexState> state,
                                 QWidget& owner)
    : QObject(&owner), m_List(list), m_pState(std::move(state)), m_Owner(owner),
      m_pMenu(new QMenu(&list))
{
    m_ChooseExportPath = AskExportPath;
    for (const model::DeviceListMenuItem& item : model::DeviceListMenuItems())
    {
        QAction* action = m_pMenu->addAction(Latin1(item.pszText));
        if (item.pszShortcut)
        {
            action->setShortcut(QKeySequence(Latin1(item.pszShortcut)));
            action->setShortcutContext(Qt::WidgetShortcut);
            list.addAction(action); // the shortcut works in the list without opening the menu
        }
        const int command = item.nCommand;
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
        (command == ID_COPY_DEVICE_DETAILS ? m_pCopyAction : m_pExportAction) = action;
    }

    list.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at)
            {
                UpdateActions();
                m_pMenu->popup(m_List.viewport()->mapToGlobal(at));
            });
}

void CDeviceListMenu::OnCommand(int command)
{
    if (command == ID_COPY_DEVICE_DETAILS)
        OnCopyDeviceDetails();
    else if (command == ID_EXPORT_DEVICE_LIST)
        OnExportDeviceList();
}

void CDeviceListMenu::UpdateActions()
{
    m_pCopyAction->setEnabled(m_pState->Window().GetSelectedDeviceLine() >= 0);
    m_pExportAction->setEnabled(!m_pState->DeviceList().Empty());
}

void CDeviceListMenu::OnCopyDeviceDetails()
{
    Device_Description device;
    if (!m_pState->DeviceList().CopyEntry(m_pState->Window().GetSelectedDeviceLine(), device))
        return;
    QApplication::clipboard()->setText(QString::fromUtf8(model::FormatDeviceDetails(device)));
}

void CDeviceListMenu::OnExportDeviceList()
{
    // The copy is taken before the dialog opens: the list the user saw is the one saved.
    const auto devices = m_pState->DeviceList().Snapshot();
    const QString path = m_ChooseExportPath(&m_Owner);
    if (path.isEmpty())
        return;
    const std::string csv = model::FormatDeviceListExport(devices);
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
