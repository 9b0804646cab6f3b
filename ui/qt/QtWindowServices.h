#pragma once

#include "model/WindowServices.h"

#include <QString>

#include <functional>

class QWidget;

// A save dialog as the model describes it: its default name offered, and a name typed without
// an extension given the model's, as Windows' save dialog does. Empty when the user cancels.
QString AskSavePath(QWidget* owner, const model::SaveDialogRequest& request);

// The main window's services on Qt: the system clipboard, QFileDialog, a save through a
// temporary file of its own, QMessageBox and the settings dialog, each over the main window.
class CQtWindowServices final : public model::CWindowServices
{
public:
    // Answers the save dialog; tests give their own.
    using ChooseSavePath =
        std::function<QString(QWidget* owner, const model::SaveDialogRequest& request)>;

    explicit CQtWindowServices(QWidget& owner);

    std::optional<std::string> SetClipboardText(const std::string& text) override;
    std::optional<std::string> AskSavePath(const model::SaveDialogRequest& request) override;
    std::optional<model::WriteError> WriteWholeFile(const std::string& path,
                                                    const std::string& bytes) override;
    void ShowWarning(const std::string& text) override;
    void RunSettingsDialog(CBroadcastPlan& settings) override;

    void SetChooseSavePath(ChooseSavePath choose) { m_ChooseSavePath = std::move(choose); }

private:
    QWidget& m_Owner;
    ChooseSavePath m_ChooseSavePath;
};
