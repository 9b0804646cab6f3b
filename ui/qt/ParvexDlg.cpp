#include "ui/qt/ParvexDlg.h"

#include "model/ResourceIds.h"
#include "ui/qt/DeviceListMenu.h"
#include "ui/qt/ParvexApp.h"
#include "ui/qt/ParvexIcon.h"
#include "ui/qt/QtWindowOperations.h"
#include "ui/qt/QtWindowServices.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

CParvexDlg::CParvexDlg(QWidget* parent) : CParvexDlg(Network{}, parent) {}

CParvexDlg::CParvexDlg(const Network& network, QWidget* parent)
    : CTemplateDialog(model::MainDialogTemplate(), parent),
      m_pServices(std::make_unique<CQtWindowServices>(*this)),
      m_pPresenter(std::make_unique<model::CMainWindowPresenter>(
          std::make_shared<CQtWindowOperations>(*this), network, *m_pServices)),
      m_DeviceListBox(Item<QListWidget>(IDC_DEVICE_LIST))
{
    model::CMainWindowPresenter& presenter = *m_pPresenter;
    connect(Item<QPushButton>(IDC_SEARCH_BUTTON), &QPushButton::clicked, this,
            [&presenter] { presenter.OnSearchButtonClicked(); });
    connect(Item<QPushButton>(IDC_EXECUTE), &QPushButton::clicked, this,
            [&presenter] { presenter.OnExecute(); });
    connect(Item<QPushButton>(IDC_ADVANCED), &QPushButton::clicked, this,
            [&presenter] { presenter.OnAdvanced(); });
    connect(Item<QPushButton>(IDC_RESET_BUTTON), &QPushButton::clicked, this,
            [&presenter] { presenter.OnResetDevice(); });
    // A selection made by a window operation is made with this signal blocked, so only the
    // user's own selections arrive here.
    connect(m_DeviceListBox, &QListWidget::itemSelectionChanged, this,
            [&presenter] { presenter.OnDeviceSelChange(); });
    // Any double-click in the list box, also on the blank area below the lines, asks to open
    // the selected device; with nothing listed the handler says so on the status line.
    m_DeviceListBox->viewport()->installEventFilter(this);
    m_pDeviceListMenu = new CDeviceListMenu(*m_DeviceListBox, presenter, *this);
}

CParvexDlg::~CParvexDlg()
{
    m_pPresenter->OnClose();
}

bool CParvexDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_DeviceListBox->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    {
        // The double-click's first press has already selected the line under it, if any.
        m_pPresenter->OnDblclkDeviceList();
        return false;
    }
    return CTemplateDialog::eventFilter(watched, event);
}

bool CParvexDlg::OnInitDialog()
{
    // No system menu to extend here (see IDM_ABOUTBOX); About is on the Help menu.
    setWindowIcon(ParvexIcon());
    m_pPresenter->OnInitDialog();
    // The focus goes to the first tab stop: the device list box.
    return true;
}

void CParvexDlg::OnCommand(int command)
{
    CParvexApp::OnCmdMsg(command, *this);
}

void CParvexDlg::done(int result)
{
    m_pPresenter->OnClose();
    CTemplateDialog::done(result);
}
