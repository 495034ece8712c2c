// What the views and modules use of the main window without knowing the window itself: the menu
// state switch that a view's activation runs, the shared status bar, the popup-menu protocol and
// the auto-align toolbar button.  The main window installs itself; with none installed, views
// skip these calls (tests of a single view).
#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace ktv
{

class MainShell
{
public:
    virtual ~MainShell() = default;

    // Enables the menus for an activated view ("frmBRMain", "frmBRTestList",
    // "frmKTV_SignatureView", "frmKTV_CameraView") or for the test run ("Test_Mode",
    // "NonTest_Mode").
    virtual void MDI_MenuSwitchHandler(const QString& name) = 0;

    // Text of status-bar panel 1 to 5, shown at once.
    virtual void setStatusText(int panel, const QString& text) = 0;
    virtual QString statusText(int panel) const = 0;

    // The popup protocol of the board view, the test list and the signature view: clears the
    // stored selection, shows the main window's popup menu of that caption ("PopUp_BoardView",
    // "PopUp_TestList", "PopUp_SignatureView") at the position until it closes, then runs the
    // selection.
    virtual void showPopupMenu(const QString& caption, const QPoint& globalPos) = 0;
    virtual QString strPopupMenuSelected() const = 0;
    virtual void setStrPopupMenuSelected(const QString& key) = 0;
    virtual void MDI_ProcessPopupMenuSelection() = 0;

    virtual void MDI_DisableOrEnableAutoAlignToolBarButton(bool enable) = 0;

    // Enables or disables a menu item or submenu of the menu bar or an entry of a popup menu by
    // its object name (the board view's editing modes, the signature view's popup); an item whose
    // command is not available stays disabled.
    virtual void setMenuItemEnabled(const QString& name, bool enabled) = 0;

    // The frame's caption.
    virtual void setCaption(const QString& caption) = 0;

    // Parent for dialogs.
    virtual QWidget* shellWindow() = 0;
};

MainShell* mainShell();
void setMainShell(MainShell* shell);

} // namespace ktv
