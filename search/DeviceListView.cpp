#include "search/DeviceListView.h"

#include "search/AnswerTracker.h"
#include "search/ControlIds.h"
#include "search/DeviceList.h"
#include "search/DeviceMarks.h"
#include "search/SearchEvents.h"
#include "search/SearchWorker.h"
#include "search/WindowOperations.h"

class CDeviceListView::CWindowSearchEvents final : public CSearchEvents
{
public:
    explicit CWindowSearchEvents(CDeviceListView& view) : m_View(view), m_Window(view.m_Window) {}

    void OnCycleBegan(const SearchCycleReport& report) override
    {
        m_SearchString = SearchStringOfMode(report.mode);
        m_View.ShowCycleStatus(m_SearchString);
    }

    void OnRequestSent(const SearchCycleReport& report) override
    {
        if (report.sent)
            m_View.ShowCycleStatus(m_SearchString);
    }

    void OnNetworkPause() override
    {
        // A failure is news the user needs more than the words of the selected line.
        m_View.ReleaseStatusWords();
        m_Window.SetDlgItemText(IDC_STATUS, SEARCH_TEXT_NO_NETWORK);
    }

    void OnDeviceListed(const Device_Description&, std::int32_t index) override
    {
        m_View.ShowListedDevice(index);
    }

    void OnDeviceChanged(const Device_Description&, std::int32_t index) override
    {
        m_View.ShowChangedDevice(index);
    }

    void OnListFull(std::size_t maxDevices) override
    {
        // Also while a stop is pending: the status line is last-write-wins, and the user should
        // learn that the list is incomplete whichever cycle meets the cap.
        m_Window.SetDlgItemText(IDC_STATUS, ListFullText(maxDevices));
    }

    void OnListEmptied() override { m_View.ClearDeviceList(); }

    void OnListRewriting() override { m_Selected = m_View.DropLinesBeforeRewrite(); }

    void OnListRewritten() override { m_View.DrawRewrittenLines(m_Selected); }

    void OnAnswerChanged(const AnswerChange& change) override { m_View.OnAnswerChanged(change); }

private:
    CDeviceListView& m_View;
    CWindowOperations& m_Window;
    std::optional<Device_Description> m_Selected; // from a rewrite's start to its end
    const char* m_SearchString = SEARCH_TEXT_STANDARD;
};

CDeviceListView::CDeviceListView(CDeviceList& list, CAnswerTracker& answers,
                                 CWindowOperations& window)
    : m_DeviceList(list), m_Answers(answers), m_Window(window)
{
}

std::unique_ptr<CSearchEvents> CDeviceListView::SearchEvents()
{
    return std::make_unique<CWindowSearchEvents>(*this);
}

std::int32_t CDeviceListView::DeviceCount() const
{
    return m_nDeviceCount;
}

void CDeviceListView::ResetDeviceCount()
{
    m_nDeviceCount = 0;
}

void CDeviceListView::ShowDeviceDetails(std::int32_t index)
{
    Device_Description Temp;
    // A reader copies its entry; an index with no entry (only ever a line that is already
    // gone) blanks the details like -1.
    if (index < 0 || !m_DeviceList.CopyEntry(index, Temp))
    {
        m_Window.SetDlgItemText(IDC_IP_ADDRESS, "");
        m_Window.SetDlgItemText(IDC_MAC_ADDRESS, "");
        m_Window.SetDlgItemText(IDC_DEVICE_TYPE, "");
        m_Window.SetDlgItemText(IDC_SERIAL_NUMBER, "");
        m_Window.SetDlgItemText(IDC_DETAILS_CAPTION, "");
        m_Window.SetDlgItemText(IDC_SUBNET_MASK, "");
        m_Window.SetDlgItemText(IDC_GATEWAY, "");
        return;
    }
    m_Window.SetDlgItemText(IDC_IP_ADDRESS, FormatAddress(Temp.ipaddr));
    m_Window.SetDlgItemText(IDC_SUBNET_MASK, FormatAddress(Temp.netmask));
    m_Window.SetDlgItemText(IDC_GATEWAY, FormatAddress(Temp.gateway));
    m_Window.SetDlgItemText(IDC_MAC_ADDRESS, Temp.macaddr);
    m_Window.SetDlgItemText(IDC_DEVICE_TYPE, Temp.type);
    m_Window.SetDlgItemText(IDC_SERIAL_NUMBER, Temp.sn);
    const std::string TempStr = DETAILS_CAPTION_PREFIX + Temp.desc;
    m_Window.SetDlgItemText(IDC_DETAILS_CAPTION, TempStr);
}

void CDeviceListView::OnDeviceSelChange()
{
    const std::int32_t index = m_Window.GetSelectedDeviceLine();
    ShowDeviceDetails(index);
    ShowStatusWords(index);
}

void CDeviceListView::ShowStatusWords(std::int32_t index)
{
    // A marked line says on the status line what its marks mean and what to do, and the words
    // stay there until the user turns to something else.
    ListedDevice listed;
    const std::string says =
        m_DeviceList.CopyListed(index, listed) ? LineOf(listed).tip : std::string();
    m_bStatusWordsHeld = !says.empty();
    if (!says.empty())
        m_Window.SetDlgItemText(IDC_STATUS, says);
}

void CDeviceListView::ReleaseStatusWords()
{
    m_bStatusWordsHeld = false;
}

bool CDeviceListView::StatusWordsHeld() const
{
    return m_bStatusWordsHeld;
}

void CDeviceListView::ShowCycleStatus(const std::string& text)
{
    if (m_bStatusWordsHeld)
        return;
    m_Window.SetDlgItemText(IDC_STATUS, text);
    // A line selected while the text was on its way put its words up first: they go back on top.
    if (m_bStatusWordsHeld)
        ShowStatusWords(m_Window.GetSelectedDeviceLine());
}

CDeviceListView::LineLook CDeviceListView::LineOf(const ListedDevice& listed) const
{
    LineLook look{DeviceLine(listed), DeviceMarksStatus(listed, m_DeviceList.HostNetworks())};
    if (const auto record = m_Answers.Record(listed.device.ipaddr, listed.device.macaddr))
    {
        if (const std::string mark = AnswerMark(*record); !mark.empty())
            look.text += "  " + mark;
        if (const std::string answers = AnswerStatus(listed.device, *record); !answers.empty())
            look.tip += (look.tip.empty() ? "" : "; ") + answers;
    }
    return look;
}

void CDeviceListView::RedrawLine(std::int32_t index)
{
    ListedDevice listed;
    if (!m_DeviceList.CopyListed(index, listed))
        return;
    const LineLook look = LineOf(listed);
    m_Window.SetDeviceLine(index, look.text, look.tip);
}

void CDeviceListView::ShowChangedDevice(std::int32_t index)
{
    RedrawLine(index);
    if (m_Window.GetSelectedDeviceLine() != index)
        return;
    ShowDeviceDetails(index);
    // Held words follow the device's new values; a line that lost its marks lets go of them.
    if (m_bStatusWordsHeld)
        ShowStatusWords(index);
}

void CDeviceListView::ClearDeviceList()
{
    // The lines go before their entries, so a reader never finds a line without its entry.
    m_Window.ResetDeviceLines();
    m_DeviceList.Clear();
    m_nDeviceCount = 0;
    m_bStatusWordsHeld = false;
    ShowDeviceDetails(-1);
}

void CDeviceListView::ShowListedDevice(std::int32_t index)
{
    // The entry went in before this, so every line always has its entry; its marks come with it.
    ListedDevice listed;
    m_DeviceList.CopyListed(index, listed);
    const LineLook look = LineOf(listed);
    m_Window.AddDeviceLine(look.text, look.tip);
    if (m_nDeviceCount == 0)
    {
        m_Window.SelectDeviceLine(0);
        ShowDeviceDetails(0);
    }
    ++m_nDeviceCount;
}

std::optional<Device_Description> CDeviceListView::DropLinesBeforeRewrite()
{
    Device_Description selected;
    const bool found = m_DeviceList.CopyEntry(m_Window.GetSelectedDeviceLine(), selected);
    m_Window.ResetDeviceLines();
    m_nDeviceCount = 0;
    return found ? std::optional(selected) : std::nullopt;
}

void CDeviceListView::DrawRewrittenLines(const std::optional<Device_Description>& selected)
{
    for (const ListedDevice& listed : m_DeviceList.SnapshotListed())
    {
        const LineLook look = LineOf(listed);
        m_Window.AddDeviceLine(look.text, look.tip);
        ++m_nDeviceCount;
    }
    if (m_nDeviceCount == 0)
        return;
    const std::int32_t kept =
        selected ? m_DeviceList.IndexOf(selected->ipaddr, selected->macaddr) : -1;
    m_Window.SelectDeviceLine(kept >= 0 ? kept : 0);
    if (kept >= 0)
        return;
    ShowDeviceDetails(0);
    m_bStatusWordsHeld = false; // their line has gone
}

ListChange CDeviceListView::ListDevice(const Device_Description& device)
{
    std::optional<Device_Description> selected;
    const ListChange change =
        m_DeviceList.MergeReply(device, [&] { selected = DropLinesBeforeRewrite(); });
    if (change == ListChange::Appended)
        ShowListedDevice(static_cast<std::int32_t>(m_DeviceList.Size()) - 1);
    else if (change == ListChange::Changed)
        ShowChangedDevice(m_DeviceList.IndexOf(device.ipaddr, device.macaddr));
    else if (RewritesListedLines(change))
        DrawRewrittenLines(selected);
    return change;
}

void CDeviceListView::OnAnswerChanged(const AnswerChange& change)
{
    const std::int32_t index = m_DeviceList.IndexOf(change.device.first, change.device.second);
    if (index < 0)
        return;
    RedrawLine(index);
    Device_Description device;
    if (change.kind == AnswerChangeKind::BackFromReset && m_nUserActions == m_nUserActionsAtReset &&
        m_DeviceList.CopyEntry(index, device))
    {
        m_Window.SetDlgItemText(IDC_STATUS, BackFromResetStatus(device, change.afterReset));
        // Held like a marked line's words, so that the next cycle does not hide the news.
        m_bStatusWordsHeld = true;
    }
}

void CDeviceListView::NoteUserAction()
{
    ++m_nUserActions;
}

void CDeviceListView::OnResetSent(const std::string& mac)
{
    m_nUserActionsAtReset = m_nUserActions.load();
    for (const DeviceIdentity& device : m_Answers.OnResetSent(mac))
        RedrawLine(m_DeviceList.IndexOf(device.first, device.second));
}
