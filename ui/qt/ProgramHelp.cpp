/*
 * Shows the help page and warnings as modal message boxes over an owner window, both captioned
 * from Qt's application name.
 */
#include "ui/qt/ProgramHelp.h"

#include "model/ProgramHelp.h"
#include "ui/qt/ParvexIcon.h"

#include <QCoreApplication>
#include <QMessageBox>

void ShowProgramHelp(QWidget* owner)
{
    QMessageBox box(QMessageBox::Information,
                    ApplicationName() + QString::fromLatin1(model::PROGRAM_HELP_CAPTION_SUFFIX),
                    QString::fromLatin1(model::ProgramHelpText()), QMessageBox::Ok, owner);
    // Qt's default would guess the format; plain text shows angle brackets as they are.
    box.setTextFormat(Qt::PlainText);
    box.setIconPixmap(ParvexIconPixmap(box.devicePixelRatioF()));
    box.exec();
}

void ShowWarning(QWidget* owner, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, ApplicationName(), text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString ApplicationName()
{
    return QCoreApplication::applicationName();
}
