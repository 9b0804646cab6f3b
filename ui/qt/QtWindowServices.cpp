#include "ui/qt/QtWindowServices.h"

#include "ui/qt/ProgramHelp.h"
#include "ui/qt/VPNDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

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

model::WriteError WriteErrorOf(int error)
{
    model::WriteError written{model::WriteFailure::Other, std::generic_category().message(error)};
    switch (error)
    {
    case ENOSPC:
    case EDQUOT:
        written.kind = model::WriteFailure::DiskFull;
        break;
    case EACCES:
    case EPERM:
        written.kind = model::WriteFailure::NoPermission;
        break;
    case EROFS:
        written.kind = model::WriteFailure::ReadOnly;
        break;
    case ENOENT:
    case ENOTDIR:
        written.kind = model::WriteFailure::FolderGone;
        break;
    default:
        break;
    }
    return written;
}

bool WriteAll(int file, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t wrote = ::write(file, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return false;
        if (wrote == 0)
        {
            errno = ENOSPC; // the system took nothing and named no cause: no room is the one
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Written aside in the same folder and renamed over the target, so a failed save never leaves
// half a file, and the old one stays whole. 0, or the errno of the step that failed.
int SaveFile(const std::string& path, const std::string& bytes)
{
    std::string aside = path + ".XXXXXX";
    const int file = ::mkstemp(aside.data());
    if (file < 0)
        return errno;
    // mkstemp makes the file private; the export gets what a new file gets, or the old one's.
    struct stat old
    {
    };
    mode_t mode = 0;
    if (::stat(path.c_str(), &old) == 0)
        mode = old.st_mode & 07777;
    else
    {
        mode = ::umask(0); // read back at once; nothing else in the program makes files
        ::umask(mode);
        mode = 0666 & ~mode;
    }
    int error = 0;
    if (::fchmod(file, mode) != 0 || !WriteAll(file, bytes) || ::fsync(file) != 0)
        error = errno;
    if (::close(file) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(aside.c_str(), path.c_str()) != 0)
        error = errno;
    // Only the file made above: it is this program's own.
    if (error != 0)
        ::unlink(aside.c_str());
    return error;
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

std::optional<std::string> CQtWindowServices::SetClipboardText(const std::string& text)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard)
        return "this desktop offers no clipboard";
    clipboard->setText(QString::fromUtf8(text));
    return std::nullopt;
}

std::optional<std::string> CQtWindowServices::AskSavePath(const model::SaveDialogRequest& request)
{
    const QString path = m_ChooseSavePath(&m_Owner, request);
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

std::optional<model::WriteError> CQtWindowServices::WriteWholeFile(const std::string& path,
                                                                   const std::string& bytes)
{
    if (const int error = SaveFile(path, bytes))
        return WriteErrorOf(error);
    return std::nullopt;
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
