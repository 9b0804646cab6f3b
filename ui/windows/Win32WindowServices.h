#pragma once

#include "model/WindowServices.h"
#include "ui/windows/Win32.h"

#include <functional>
#include <string>

// The main window's services on Windows: the clipboard as UTF-16, the standard save dialog, a
// save through a temporary file of its own, MessageBoxW and the settings dialog, each over the
// main window.
class CWin32WindowServices final : public model::CWindowServices
{
public:
    // Answers the save dialog; empty when the user cancelled. Tests put their own in.
    using ChooseSavePath =
        std::function<std::wstring(HWND owner, const model::SaveDialogRequest& request)>;

    explicit CWin32WindowServices(HWND owner);

    std::optional<std::string> SetClipboardText(const std::string& text) override;
    std::optional<std::string> AskSavePath(const model::SaveDialogRequest& request) override;
    std::optional<model::WriteError> WriteWholeFile(const std::string& path,
                                                    const std::string& bytes) override;
    void ShowWarning(const std::string& text) override;
    void RunSettingsDialog(CBroadcastPlan& settings) override;

    ChooseSavePath m_ChooseSavePath;

private:
    const HWND m_hOwner;
};
