// The Qt window's save of an export where it cannot be made: the old file stays whole, nothing
// of the save is left behind, and the cause is named. The full and the read-only disk are
// small disks that tests/ui/with-small-disks mounts for this test alone; without them, only
// the rows that need no disk of their own run.

#include "UiTestRegistry.h"

#include "model/WindowServices.h"
#include "ui/qt/QtWindowServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <sys/stat.h>

#include <optional>
#include <string>

namespace
{
QStringList FilesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}
} // namespace

Q_DECLARE_METATYPE(std::optional<model::WriteFailure>)

class CExportFailureTests : public QObject
{
    Q_OBJECT

private slots:
    void writeKeepsTheOldFileAndNamesTheCause_data();
    void writeKeepsTheOldFileAndNamesTheCause();
};

void CExportFailureTests::writeKeepsTheOldFileAndNamesTheCause_data()
{
    QTest::addColumn<QString>("disk"); // the environment variable naming the disk; empty: a temp
    QTest::addColumn<QString>("file"); // in that folder
    QTest::addColumn<std::optional<model::WriteFailure>>("failure"); // nothing: saved

    QTest::newRow("saved over an old export")
        << QString() << QStringLiteral("devices.csv") << std::optional<model::WriteFailure>();
    QTest::newRow("folder gone") << QString() << QStringLiteral("gone/devices.csv")
                                 << std::optional(model::WriteFailure::FolderGone);
    QTest::newRow("disk full") << QStringLiteral("PARVEX_TEST_FULL_DISK")
                               << QStringLiteral("devices.csv")
                               << std::optional(model::WriteFailure::DiskFull);
    QTest::newRow("disk read-only")
        << QStringLiteral("PARVEX_TEST_READONLY_DISK") << QStringLiteral("devices.csv")
        << std::optional(model::WriteFailure::ReadOnly);
}

void CExportFailureTests::writeKeepsTheOldFileAndNamesTheCause()
{
    QFETCH(QString, disk);
    QFETCH(QString, file);
    QFETCH(std::optional<model::WriteFailure>, failure);

    QTemporaryDir temporary;
    QString folder = temporary.path();
    if (disk.isEmpty())
    {
        QFile old(temporary.filePath(QStringLiteral("devices.csv")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old export");
        old.close();
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ReadGroup));
    }
    else
    {
        folder = qEnvironmentVariable(disk.toLatin1().constData());
        if (folder.isEmpty())
            QSKIP("no small disk here: run under tests/ui/with-small-disks");
    }
    const QStringList before = FilesIn(folder);
    const QString path = QDir(folder).filePath(file);
    // Larger than any room left on the small disks.
    const std::string bytes(256 * 1024, 'x');

    QWidget owner;
    CQtWindowServices services(owner);
    const std::optional<model::WriteError> error =
        services.WriteWholeFile(path.toStdString(), bytes);

    QCOMPARE(error.has_value(), failure.has_value());
    QCOMPARE(FilesIn(folder), before); // no temporary left behind, and nothing else made
    const QString old = QDir(folder).filePath(QStringLiteral("devices.csv"));
    if (failure)
    {
        QCOMPARE(static_cast<int>(error->kind), static_cast<int>(*failure));
        QVERIFY(!error->detail.empty());
        QCOMPARE(ReadAll(old), QByteArray("old export"));
    }
    else
    {
        QCOMPARE(ReadAll(old), QByteArray::fromStdString(bytes));
        struct stat status
        {
        };
        QCOMPARE(::stat(old.toLocal8Bit().constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0640u); // the old file's permissions are kept
    }
}

PARVEX_UI_TEST(CExportFailureTests);

#include "ExportFailureTests.moc"
