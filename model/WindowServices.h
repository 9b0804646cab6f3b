#pragma once

#include "model/DeviceListMenu.h"
#include "model/SettingsDialogFlow.h"

#include <optional>
#include <string>

namespace model
{
// What the main window's presenter asks of the toolkit beside the window operations. Texts and
// paths are UTF-8.
class CWindowServices
{
public:
    virtual ~CWindowServices() = default;

    // Lines end with '\n'; the toolkit puts them on the clipboard in its own convention.
    virtual void SetClipboardText(const std::string& text) = 0;
    // A save dialog over the window; nothing when the user cancels.
    virtual std::optional<std::string> AskSavePath(const SaveDialogRequest& request) = 0;
    // Writes `bytes` as the whole file at `path`, or leaves what was there; the reason when it
    // could not.
    virtual std::optional<std::string> WriteWholeFile(const std::string& path,
                                                      const std::string& bytes) = 0;
    // A warning box over the window, captioned with the program's name, with an OK button;
    // returns when it is dismissed.
    virtual void ShowWarning(const std::string& text) = 0;
    // The settings dialog, modal over the window, on `settings`; returns when it closes.
    virtual void RunSettingsDialog(CBroadcastPlan& settings) = 0;
};
} // namespace model
