#pragma once

#include "discovery/DiscoveryProtocol.h"
#include "search/DeviceList.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class CAnswerTracker;
class CDeviceList;
struct AnswerChange;
class CSearchEvents;
class CWindowOperations;

// What the main window shows of the device list: a line per device with its marks, the
// selected device's details, and what a selected marked line says on the status line. Drawn
// through the window operations alone.
class CDeviceListView
{
public:
    // All three must outlive the view.
    CDeviceListView(CDeviceList& list, CAnswerTracker& answers, CWindowOperations& window);

    // The details fields of entry `index`; blank for -1, or for a line that is already gone.
    void ShowDeviceDetails(std::int32_t index);
    void OnDeviceSelChange();
    // Empties the device list with its lines, its count and the details, the lines first.
    void ClearDeviceList();
    // The search's step for one reply, on its own: merges `device` into the list and, when it
    // is new, appends its line (selecting and showing it when it is the first). Lets a window's
    // readers be exercised on a list filled as the search fills it.
    ListChange ListDevice(const Device_Description& device);
    std::int32_t DeviceCount() const; // lines in list box 1000
    // The window's opening: no line drawn yet.
    void ResetDeviceCount();

    // The user did something (a click, a selection, a command): a reset device that answers
    // later no longer takes the status line.
    void NoteUserAction();
    // A reset request went out for this MAC text: its listed lines say so until it answers.
    void OnResetSent(const std::string& mac);

    // A search's events as the window shows them: the status line, the lines, the first
    // device's details. One search at a time.
    std::unique_ptr<CSearchEvents> SearchEvents();

private:
    class CWindowSearchEvents;

    // A device's line and its tip, with its marks, as the list and the answers know it.
    std::pair<std::string, std::string> LineAndTip(const ListedDevice& listed) const;
    // Rewrites the line of entry `index` in place, the others untouched.
    void RedrawLine(std::int32_t index);
    // A device went silent or answers again: its line, and the status line when it is back
    // from a reset that nothing the user did has followed.
    void OnAnswerChanged(const AnswerChange& change);
    // The line of the entry the search just appended; the first is selected and shown.
    void ShowListedDevice(std::int32_t index);
    // Before a conflict rewrites listed entries: the lines go first, and the device whose line
    // was selected is returned, so that the redraw can select it again.
    std::optional<Device_Description> DropLinesBeforeRewrite();
    // Every line drawn afresh; the selection back on `selected`, or on the first line (shown)
    // when that device has gone.
    void DrawRewrittenLines(const std::optional<Device_Description>& selected);

    CDeviceList& m_DeviceList;
    CAnswerTracker& m_Answers;
    CWindowOperations& m_Window;
    std::atomic<std::int32_t> m_nDeviceCount{0}; // written by the search worker alone
    std::atomic<std::uint64_t> m_nUserActions{0};
    std::atomic<std::uint64_t> m_nUserActionsAtReset{0};
};
