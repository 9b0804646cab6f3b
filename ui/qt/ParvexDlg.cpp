#include "ui/qt/ParvexDlg.h"

#include "model/ResourceIds.h"
#include "ui/qt/DeviceListMenu.h"
#include "ui/qt/ParvexApp.h"
#include "ui/qt/ParvexIcon.h"
#include "ui/qt/QtWindowOperations.h"
#include "ui/qt/VPNDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

CParvexDlg::CParvexDlg(QWidget* parent) : CParvexDlg(Network{}, parent) {}

CParvexDlg::CParvexDlg(const Network& network, QWidget* parent)
    : CTemplateDialog(model::MainDialogTemplate(), parent)
{
    DoDataExchange();
    m_pState = CParvexState::Create(std::make_shared<CQtWindowOperations>(*this),
                                    network.hostAddresses, network.nDiscoveryPort);

    connect(m_SearchButton, &QPushButton::clicked, this, [this] { OnSearchButtonClicked(); });
    // A selection made by a window operation is made with this signal blocked, so only the
    // user's own selections arrive here.
    connect(m_DeviceListBox, &QListWidget::itemSelectionChanged, this,
            [this] { OnDeviceSelChange(); });
    // Any double-click in the list box, also on the blank area below the lines, asks to open
    // the selected device; with nothing listed the handler says so on the status line.
    m_DeviceListBox->viewport()->installEventFilter(this);
    connect(Item<QPushButton>(IDC_EXECUTE), &QPushButton::clicked, this, [this] { OnExecute(); });
    connect(m_AdvancedButton, &QPushButton::clicked, this, [this] { OnAdvanced(); });
    connect(m_ResetButton, &QPushButton::clicked, this, [this] { OnResetDevice(); });
    m_pDeviceListMenu = new CDeviceListMenu(*m_DeviceListBox, m_pState, *this);
}

CParvexDlg::~CParvexDlg()
{
    CutOffWorkers();
}

bool CParvexDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_DeviceListBox->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    {
        // The double-click's first press has already selected the line under it, if any.
        OnDblclkDeviceList();
        return false;
    }
    return CTemplateDialog::eventFilter(watched, event);
}

void CParvexDlg::DoDataExchange()
{
    m_DeviceListBox = Item<QListWidget>(IDC_DEVICE_LIST);
    m_SearchButton = Item<QPushButton>(IDC_SEARCH_BUTTON);
    m_ResetButton = Item<QPushButton>(IDC_RESET_BUTTON);
    m_AdvancedButton = Item<QPushButton>(IDC_ADVANCED);
    m_NewWindowCheck = Item<QCheckBox>(IDC_NEW_WINDOW);
    m_MacAddressEdit = Item<QLineEdit>(IDC_RESET_MAC);
    m_ActionCombo = Item<QComboBox>(IDC_ACTION_COMBO);
}

bool CParvexDlg::OnInitDialog()
{
    // No system menu to extend here (see IDM_ABOUTBOX); About is on the Help menu.
    setWindowIcon(ParvexIcon());
    m_NewWindowCheck->setChecked(false);
    // Sets the shared values and starts the first search worker.
    m_pState->OnInitDialog();
    actions::PrepareActions(m_pState.get(), m_Actions);
    // The focus goes to the first tab stop: the device list box.
    return true;
}

void CParvexDlg::OnCommand(int command)
{
    CParvexApp::OnCmdMsg(command, *this);
}

void CParvexDlg::OnSearchButtonClicked()
{
    m_pState->Session().OnSearchButtonClicked();
}

void CParvexDlg::OnDeviceSelChange()
{
    m_pState->View().OnDeviceSelChange();
}

void CParvexDlg::OnDblclkDeviceList()
{
    actions::OnDblclkDeviceList(m_pState.get());
}

void CParvexDlg::OnExecute()
{
    actions::OnExecute(m_pState.get(), m_Actions);
}

void CParvexDlg::OnAdvanced()
{
    CVPNDlg vpndlg(&m_pState->Plan(), this);
    vpndlg.DoModal();
}

void CParvexDlg::OnResetDevice()
{
    actions::OnResetDevice(m_pState.get());
}

void CParvexDlg::done(int result)
{
    CutOffWorkers();
    CTemplateDialog::done(result);
}

void CParvexDlg::CutOffWorkers()
{
    if (m_bCutOff)
        return;
    m_bCutOff = true;
    // From here on no call reaches this window, a worker waiting for one wakes up, and the
    // close signal ends pauses and tells workers to go.
    m_pState->Close();
}
