// The station's main window frmKTV_MainMDI: the multi-document frame of the views with the menu
// bar, the main toolbar tlbMain, the status bar staStatusBar and the popup menus.  Every menu
// item, toolbar button and popup choice runs a command key through the command registry; the
// window itself owns the layouts, the focus commands, the menu state and the popup protocol.
#pragma once

#include "app/command_tables.h"
#include "platform/command_registry.h"
#include "platform/main_shell.h"
#include "platform/toolbar_images.h"

#include <QMainWindow>
#include <QString>
#include <functional>
#include <map>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QWidget;

namespace ktv
{

class MainWindow : public QMainWindow, public MainShell
{
    Q_OBJECT
public:
    explicit MainWindow(CommandRegistry& registry = commands(), QWidget* parent = nullptr);
    ~MainWindow() override;

    // Child views, known by their window names (the widget's object name).
    QMdiSubWindow* addChildView(QWidget* view);
    QMdiSubWindow* childView(const QString& name) const;
    QMdiArea* mdiArea() const { return mdi_; }

    // Menu state.
    void MDI_MenuSwitchHandler(const QString& name) override;
    void MDI_ClearSignatureSort_Checked_MenuItems();
    void checkSignatureSortItem(const QString& itemName);
    void MDI_DisableOrEnableAutoAlignToolBarButton(bool enable) override;
    void setMenuItemEnabled(const QString& name, bool enabled) override;
    void setCaption(const QString& caption) override { setWindowTitle(caption); }
    void DisableChildViews();
    void EnableChildViews();
    void setExternalInstrumentsMode(bool on);
    bool externalInstrumentsMode() const { return externalMode_; }
    void UpdateExternalInstrumentsButton();

    // Layouts and focus.
    void DefaultLayout();
    void LargeLayout();
    void CascadeLayout();
    void ToggleCameraViewSize();
    void MinimiseAllViews();
    void RestoreAllViews();
    void tileViews(bool horizontally);
    void cascadeViews();
    void focusView(const QString& name);
    int layoutMode() const { return layoutMode_; }

    // The schematic focus needs the board model and the schematic link; their owners set these.
    struct SchematicHooks {
        std::function<bool()> boardHasPads;
        std::function<QString()> searchSchematicFile; // empty: none found
        std::function<void()> openSchematic;
    };
    void setSchematicHooks(SchematicHooks hooks);
    void MDI_FocusSchematic_View();

    // Status bar.
    void setStatusText(int panel, const QString& text) override;
    QString statusText(int panel) const override;
    void setStatusPicture(const QString& trafficLightKey);
    // Key of the traffic-light picture panel 5 shows (empty: none).
    QString statusPictureKey() const { return statusPicture_; }

    // Popup menus.
    void showPopupMenu(const QString& caption, const QPoint& globalPos) override;
    QString strPopupMenuSelected() const override { return popupSelected_; }
    void setStrPopupMenuSelected(const QString& key) override { popupSelected_ = key; }
    void MDI_ProcessPopupMenuSelection() override;
    QMenu* popupMenu(const QString& caption) const;

    QWidget* shellWindow() override { return this; }

    // Toolbar.
    QToolBar* mainToolbar() const { return toolbar_; }
    void runToolbarButton(QAction* button);
    void CameraOnOff(QAction* button);

    // Re-evaluates which controls can be used (after the registry or a state changed).
    void refreshEnabledStates();

    // Closing: `queryUnload` answers whether the window may close (the close question); `unload`
    // runs once the close is allowed. Without them the window closes at once.
    void setCloseHandlers(std::function<bool()> queryUnload, std::function<void()> unload);
    // Between "Test_Mode" and "NonTest_Mode" of the menu switch: a test run is in progress.
    bool testRunActive() const { return testRunActive_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    QMenu* buildMenu(const MenuNode& node, QWidget* parent);
    void addMenuChildren(QMenu* menu, const std::vector<MenuNode>& children);
    void createPopupMenus();
    void createToolBar();
    void SetupStatusBar();
    void registerOwnCommands();
    void runMenuItem(const MenuNode& node);
    bool menuItemAvailable(const MenuNode& node) const;
    void setMenuEnabled(const QString& name, bool enabled);
    void DisableTopMenus();
    void EnableTopMenus();
    void DisableToolbarButtons();
    void EnableToolbarButtons();
    void setChildViewsEnabled(bool enabled);
    void fillWindowList(QMenu* menu);
    bool applyLayout(bool large);
    double dpi() const;
    void resizeStatusPanels(bool atStartUp);

    CommandRegistry& registry_;
    std::vector<std::string> ownKeys_;
    int subscription_ = 0;
    int modelState_ = 0;
    QMdiArea* mdi_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QWidget* placeholder_ = nullptr;
    ImageList toolbarImages_;
    ImageList trafficLights_;
    std::vector<QLabel*> panels_;
    std::map<QString, QMenu*> popups_;
    // Menu items and buttons with the command they run.
    std::vector<std::pair<QAction*, const MenuNode*>> menuActions_;
    std::vector<std::pair<QMenu*, const MenuNode*>> menus_;
    std::map<QString, QMdiSubWindow*> views_;
    SchematicHooks schematicHooks_;
    QString popupSelected_;
    QString statusPicture_;
    int layoutMode_ = 0;
    bool externalMode_ = false;
    bool layoutRunning_ = false;
    bool testRunActive_ = false;
    std::function<bool()> queryUnload_;
    std::function<void()> unload_;
    QAction* windowListMarker_ = nullptr;
};

} // namespace ktv
