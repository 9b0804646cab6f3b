#pragma once

#include "model/DialogTemplates.h"
#include "ui/qt/DialogUnits.h"

#include <QDialog>

#include <vector>

class QAction;
class QMenuBar;

// A modal dialog built from a template: the controls are created in template order (so the
// tab order follows it), placed from dialog units of the dialog font, and found again by
// identifier. Subclasses fill in the handlers in the manner of a command map.
class CTemplateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CTemplateDialog(const model::DialogTemplate& dialogTemplate,
                             QWidget* parent = nullptr);

    const model::DialogTemplate& Template() const { return m_Template; }
    const CDialogUnits& Units() const { return m_Units; }

    // The first control with this identifier; nullptr when there is none.
    QWidget* GetDlgItem(int id) const;
    template <typename T> T* Item(int id) const { return qobject_cast<T*>(GetDlgItem(id)); }
    // Control `index` of the template; nullptr past the last.
    QWidget* ControlAt(std::size_t index) const
    {
        return index < m_Controls.size() ? m_Controls[index] : nullptr;
    }
    std::size_t ControlCount() const { return m_Controls.size(); }

    // The area the template measures; the menu bar, if any, sits above it.
    QWidget* ClientArea() const { return m_pClient; }
    QMenuBar* MenuBar() const { return m_pMenuBar; }
    QAction* MenuAction(int command) const;

    int DoModal() { return exec(); }

    // The first time the dialog is shown, OnInitDialog runs before anything is drawn.
    void setVisible(bool visible) override;
    // Esc and the close box both end up here: the Cancel command.
    void reject() override;

protected:
    // True: the focus goes to the first tab stop.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // A menu command of the dialog's menu bar.
    virtual void OnCommand(int command);

    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* CreateControl(const model::ControlTemplate& control);
    void CreateMenu();
    void CentreOnScreen();

    const model::DialogTemplate& m_Template;
    CDialogUnits m_Units;
    QWidget* m_pClient = nullptr;
    QMenuBar* m_pMenuBar = nullptr;
    std::vector<QWidget*> m_Controls;
    std::vector<std::pair<int, QAction*>> m_MenuActions;
    bool m_bInitialised = false;
};
