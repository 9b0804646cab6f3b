#pragma once

#include "model/DeviceListMenu.h"
#include "model/SettingsDialogFlow.h"

#include <optional>
#include <string>

namespace model
{
// Why a file could not be written, as the user can act on it.
enum class WriteFailure
{
    DiskFull,
    NoPermission, // the folder or the file may not be written by this user
    ReadOnly,     // the folder lies on a disk that is read-only
    FolderGone,   // the folder no longer exists
    Other
};

struct WriteError
{
    WriteFailure kind = WriteFailure::Other;
    std::string detail; // the system's own words
};

// What the main window's presenter asks of the toolkit beside the window operations. Texts and
// paths are UTF-8.
class CWindowServices
{
public:
    virtual ~CWindowServices() = default;

    // Lines end with '\n'; the toolkit puts them on the clipboard in its own convention. The
    // reason when it could not, and then the clipboard holds nothing of it.
    virtual std::optional<std::string> SetClipboardText(const std::string& text) = 0;
    // A save dialog over the window; nothing when the user cancels.
    virtual std::optional<std::string> AskSavePath(const SaveDialogRequest& request) = 0;
    // Writes `bytes` as the whole file at `path`, through a file of its own beside it that is
    // then renamed over it; when it cannot, what was there stays whole, nothing of its own is
    // left behind, and it says why.
    virtual std::optional<WriteError> WriteWholeFile(const std::string& path,
                                                     const std::string& bytes) = 0;
    // A warning box over the window, captioned with the program's name, with an OK button;
    // returns when it is dismissed.
    virtual void ShowWarning(const std::string& text) = 0;
    // The settings dialog, modal over the window, on `settings`; returns when it closes.
    virtual void RunSettingsDialog(CBroadcastPlan& settings) = 0;
};
} // namespace model
