#pragma once

#include "discovery/DiscoveryProtocol.h"
#include "search/DeviceList.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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
    // The user turned to something else: the search's status text may replace the words of a
    // selected marked line again.
    void ReleaseStatusWords();
    bool StatusWordsHeld() const;
    // Empties the device list with its lines, its count and the details, the lines first.
    void ClearDeviceList();
    // The search's step for one reply, on its own: merges `device` into the list and, when it
    // is new, appends its line (selecting and showing it when it is the first); when a listed
    // device changed, rewrites its line. Lets a window's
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

    // What list box 1000 shows of a device: its line, and its marks' words as the tooltip
    // (empty for an unmarked line).
    struct LineLook
    {
        std::string text;
        std::string tip;
    };

    // The one place a line's text and tip are composed from its entry and marks.
    LineLook LineOf(const ListedDevice& listed) const;
    // Rewrites line `index` alone from its entry; a line without its entry stays as it is.
    void RedrawLine(std::int32_t index);
    // A listed device took new values: its line, and the details when its line is selected.
    void ShowChangedDevice(std::int32_t index);
    // The words of line `index` on the status line, held there while it has any.
    void ShowStatusWords(std::int32_t index);
    // The search's cycle text, unless a selected line's words hold the status line.
    void ShowCycleStatus(const std::string& text);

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
    std::atomic<bool> m_bStatusWordsHeld{false}; // a selected marked line's words are shown
    std::atomic<std::uint64_t> m_nUserActions{0};
    std::atomic<std::uint64_t> m_nUserActionsAtReset{0};
};
