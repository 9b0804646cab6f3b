#include "ui/qt/QtWindowServices.h"

#include "ui/qt/ProgramHelp.h"
#include "ui/qt/VPNDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QSaveFile>
#include <QStringList>

namespace
{
QString Latin1(const char* text)
{
    return QString::fromLatin1(text);
}

// "CSV files (*.csv);;All files (*)"
QString Filter(const model::SaveDialogRequest& request)
{
    QStringList types;
    for (const model::ExportFileType& type : request.fileTypes)
    {
        const QString pattern = type.pszPattern ? Latin1(type.pszPattern) : QStringLiteral("*");
        types << QStringLiteral("%1 (%2)").arg(Latin1(type.pszName), pattern);
    }
    return types.join(QStringLiteral(";;"));
}
} // namespace

QString AskSavePath(QWidget* owner, const model::SaveDialogRequest& request)
{
    QFileDialog dialog(owner, Latin1(request.pszTitle), QString(), Filter(request));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(Latin1(request.pszExtension));
    dialog.selectFile(Latin1(request.pszFileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

CQtWindowServices::CQtWindowServices(QWidget& owner)
    : m_Owner(owner), m_ChooseSavePath(::AskSavePath)
{
}

void CQtWindowServices::SetClipboardText(const std::string& text)
{
    QApplication::clipboard()->setText(QString::fromUtf8(text));
}

std::optional<std::string> CQtWindowServices::AskSavePath(const model::SaveDialogRequest& request)
{
    const QString path = m_ChooseSavePath(&m_Owner, request);
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

std::optional<std::string> CQtWindowServices::WriteWholeFile(const std::string& path,
                                                             const std::string& bytes)
{
    QSaveFile file(QString::fromStdString(path));
    if (file.open(QIODevice::WriteOnly) &&
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
            static_cast<qint64>(bytes.size()) &&
        file.commit())
        return std::nullopt;
    return file.errorString().toStdString();
}

void CQtWindowServices::ShowWarning(const std::string& text)
{
    ::ShowWarning(&m_Owner, QString::fromStdString(text));
}

void CQtWindowServices::RunSettingsDialog(CBroadcastPlan& settings)
{
    CVPNDlg vpndlg(&settings, &m_Owner);
    vpndlg.DoModal();
}
