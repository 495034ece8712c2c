/*
 * MainWindow is the multi-document shell of the operator program. It builds its menu bar, popup
 * menus, toolbar and status bar from tables, and each menu item, popup entry and toolbar button
 * runs a command of the CommandRegistry by key. A subscription to the registry recomputes which
 * actions are enabled whenever the registry changes. MDI_MenuSwitchHandler and the
 * external-instruments mode switch menus and buttons on and off by object name. The layouts place
 * the child views from plans computed in twips and converted to pixels. A close of the window goes
 * through the close handlers that are set on it.
 */
#include "app/main_window.h"

#include "app/camera_command_keys.h"
#include "app/main_window_keys.h"
#include "app/menu_state.h"
#include "app/toolbar_pictures.h"
#include "app/window_layouts.h"
#include "boardview/board_view_keys.h"
#include "database/model_keeper.h"
#include "platform/command_guard.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "platform/menu_mnemonics.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QSizePolicy>
#include <QStatusBar>
#include <QToolBar>
#include <QVariant>

#include <algorithm>

namespace ktv
{

namespace
{

    // Copies with an explicit length, so the view does not need a terminating null; every object
    // name and caption from the tables passes through here.
    QString qs(std::string_view s)
    {
        return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
    }

    // Lets queued events run between layout steps, so that each restore, move or resize is
    // processed before the next one.
    void yieldToEvents()
    {
        QCoreApplication::processEvents();
    }

    // Object names of the signature-view popup's sort items, in the order their marks are cleared.
    const std::array<const char*, 7> kSignatureSortItems = { "mnuPU_SV_SortByError",
        "mnuPU_SV_SortByJunction", "mnuPU_SV_SortByLogic", "mnuPU_SV_SortByLow",
        "mnuPU_SV_SortByMedium", "mnuPU_SV_SortByHigh", "mnuPU_SV_SortByPins" };

} // namespace

// The order matters. The picture lists are loaded before the toolbar that uses them, the toolbar
// exists before its images are bound, and the status panels exist before setStatusPicture, which
// does nothing with fewer than five.
MainWindow::MainWindow(CommandRegistry& registry, QWidget* parent)
    : QMainWindow(parent)
    , registry_(registry)
{
    setObjectName(QStringLiteral("frmKTV_MainMDI"));
    setWindowTitle(QStringLiteral("KTV730"));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(mdi_);
    // subWindowActivated also reports nullptr when no child window is active, and that case is
    // ignored.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // The activation of one of the four working views sets the menus; the schematic view
        // leaves them as they are.
        if (!sub || !sub->widget())
            return;
        // The views are matched by the object names of their widgets, the same names that
        // MDI_MenuSwitchHandler takes as its argument.
        const QString name = sub->widget()->objectName();
        if (name == qs(kBoardView) || name == qs(kTestListView) || name == qs(kSignatureView)
            || name == qs(kCameraView))
            MDI_MenuSwitchHandler(name);
    });

    toolbarImages_ = mainToolbarImages();
    trafficLights_ = trafficLightImages();
    createMenus();
    createPopupMenus();
    createToolBar();
    registerOwnCommands();
    GLB_BindToolbarImages(toolbar_, toolbarImages_);
    UpdateExternalInstrumentsButton();
    SetupStatusBar();
    setStatusPicture(QStringLiteral("GreenLight"));
    // Auto-align waits for a job with alignment images.
    MDI_DisableOrEnableAutoAlignToolBarButton(false);
    // Any change in the registry recomputes every enabled state. The handle is kept so the
    // destructor can unsubscribe before the lambda's `this` dies.
    subscription_ = registry_.subscribe([this] { refreshEnabledStates(); });
    // A command that fails leaves the board model as it was before it.
    struct KeptBoardModel final : HeldState {
        BoardModelKeeper keeper { gBoardModel };
        void restore() override { keeper.restore(); }
    };
    // The factory gives a fresh KeptBoardModel for each enrolment. The token is kept so the
    // destructor can withdraw it.
    modelState_ = enrolCommandState([] { return std::make_unique<KeptBoardModel>(); });
    refreshEnabledStates();
    setMainShell(this);
}

MainWindow::~MainWindow()
{
    // The child windows outlive this body; their signals must not reach a half-destroyed window.
    disconnect(mdi_, nullptr, this, nullptr);
    for (const auto& [name, sub] : views_)
        disconnect(sub, nullptr, this, nullptr);
    // The destructor undoes everything the constructor enrolled, so the registry is left holding
    // no callback that captures this window.
    registry_.unsubscribe(subscription_);
    withdrawCommandState(modelState_);
    // ownKeys_ lists every key this window added, including those added again by
    // setSchematicHooks, so every one of them is removed.
    for (const auto& key : ownKeys_)
        registry_.remove(key);
    // The shared shell pointer is cleared only if it still names this window, so a shell that was
    // set later is kept.
    if (mainShell() == this)
        setMainShell(nullptr);
}

// ---------------------------------------------------------------------------------- menus

void MainWindow::createMenus()
{
    // Each top-level node of the table becomes a menu, and buildMenu recurses through its
    // submenus.
    QMenuBar* bar = menuBar();
    for (const MenuNode& node : menuBarTable())
        bar->addMenu(buildMenu(node, bar));
}

// Both the menu and its menu-bar action carry the node's name, so setMenuEnabled finds the menu by
// name through menus_.
QMenu* MainWindow::buildMenu(const MenuNode& node, QWidget* parent)
{
    auto* menu = new QMenu(qs(node.caption), parent);
    menu->setObjectName(qs(node.name));
    menu->menuAction()->setObjectName(qs(node.name));
    menus_.emplace_back(menu, &node);
    // A node with a key runs that command each time the menu opens, before its items are shown.
    if (!node.key.empty()) {
        // The mode menus: opening the menu is itself a command.
        connect(menu, &QMenu::aboutToShow, this, [this, key = node.key] { registry_.run(key); });
    }
    addMenuChildren(menu, node.children);
    // Every item reachable from the keyboard by a letter of its own.
    assignMnemonics(*menu);
    return menu;
}

// The children are built in table order, and a child of kind Menu recurses back into buildMenu.
void MainWindow::addMenuChildren(QMenu* menu, const std::vector<MenuNode>& children)
{
    for (const MenuNode& child : children) {
        switch (child.kind) {
        case MenuNode::Kind::Separator:
            menu->addSeparator();
            break;
        case MenuNode::Kind::Menu:
            menu->addMenu(buildMenu(child, menu));
            break;
        case MenuNode::Kind::WindowList:
            // A hidden separator marks where the window list starts. fillWindowList rebuilds
            // everything after it each time this menu opens. windowListMarker_ holds the last such
            // marker built.
            windowListMarker_ = menu->addSeparator();
            windowListMarker_->setVisible(false);
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillWindowList(menu); });
            break;
        case MenuNode::Kind::Item: {
            QAction* action = menu->addAction(qs(child.caption));
            action->setObjectName(qs(child.name));
            // A pointer to the table node is stored, so refreshEnabledStates and runMenuItem read
            // the item's key and flag from the table itself.
            menuActions_.emplace_back(action, &child);
            connect(
                action, &QAction::triggered, this, [this, node = &child] { runMenuItem(*node); });
            break;
        }
        }
    }
}

// An item is available only when its command is available and, if the item names a flag, that flag
// is set in the registry.
bool MainWindow::menuItemAvailable(const MenuNode& node) const
{
    if (!registry_.isAvailable(node.key))
        return false;
    return !node.flag || registry_.hasFlag(node.flag->name);
}

// The item's flag is set to its `before` value around the run, set to `after` only when resetAfter
// is true, and the item's thenKey runs last. Example: an item with thenKey runs two commands, its
// own first.
void MainWindow::runMenuItem(const MenuNode& node)
{
    // A test run holds every command but its stop: the item's flags stay as they are too.
    if (!menuItemAvailable(node) || !registry_.canRun(node.key))
        return;
    if (node.flag)
        registry_.setFlag(node.flag->name, node.flag->before);
    registry_.run(node.key);
    if (node.flag && node.flag->resetAfter)
        registry_.setFlag(node.flag->name, node.flag->after);
    if (!node.thenKey.empty())
        registry_.run(node.thenKey);
}

void MainWindow::fillWindowList(QMenu* menu)
{
    const auto actions = menu->actions();
    const auto marker = std::find(actions.begin(), actions.end(), windowListMarker_);
    if (marker == actions.end())
        return;
    // Everything after the marker was made by an earlier call and is removed. deleteLater keeps
    // each action alive until control returns to the event loop.
    for (auto it = marker + 1; it != actions.end(); ++it) {
        menu->removeAction(*it);
        (*it)->deleteLater();
    }
    const auto windows = mdi_->subWindowList();
    // The marker separator shows only when there are child windows to list below it.
    windowListMarker_->setVisible(!windows.isEmpty());
    int number = 1;
    for (QMdiSubWindow* sub : windows) {
        // The entries are numbered from 1 with an ampersand, so the third window reads "&3 Title"
        // and its digit is the keyboard shortcut.
        QAction* action
            = menu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(sub->windowTitle()));
        action->setCheckable(true);
        action->setChecked(sub == mdi_->activeSubWindow());
        action->setEnabled(sub->isEnabled());
        connect(action, &QAction::triggered, this, [this, sub] {
            // The chosen window comes back from the minimised state.
            if (sub->isMinimized())
                sub->showNormal();
            mdi_->setActiveSubWindow(sub);
        });
    }
}

// Every action with the given object name is switched, whether it is a menu, an item or a popup
// entry, and not only the first match.
void MainWindow::setMenuEnabled(const QString& name, bool enabled)
{
    for (const auto& [menu, node] : menus_) {
        if (menu->objectName() == name)
            setActionWanted(menu->menuAction(), enabled);
    }
    for (const auto& [action, node] : menuActions_) {
        if (action->objectName() == name)
            setActionWanted(action, enabled);
    }
    // The views switch the entries of their own popup menus.
    for (const auto& [caption, popup] : popups_) {
        for (QAction* action : popup->actions())
            if (action->objectName() == name)
                setActionWanted(action, enabled);
    }
}

void MainWindow::setMenuItemEnabled(const QString& name, bool enabled)
{
    setMenuEnabled(name, enabled);
    // Unlike setMenuEnabled, this also recomputes the enabled states at once.
    refreshEnabledStates();
}

void MainWindow::DisableTopMenus()
{
    for (const auto name : kTopMenus)
        setMenuEnabled(qs(name), false);
}

void MainWindow::EnableTopMenus()
{
    for (const auto name : kTopMenus)
        setMenuEnabled(qs(name), true);
}

// The names "Test_Mode" and "NonTest_Mode" record whether a run is active.
// setExternalInstrumentsMode(false) reads that record to lock the menus again.
void MainWindow::MDI_MenuSwitchHandler(const QString& name)
{
    if (name == QLatin1String("Test_Mode"))
        testRunActive_ = true;
    else if (name == QLatin1String("NonTest_Mode"))
        testRunActive_ = false;
    // Every top menu is disabled first, and the plan then enables only the settings it lists.
    DisableTopMenus();
    const MenuSwitchPlan plan = planMenuSwitch(name.toStdString());
    for (const auto& setting : plan.settings)
        setMenuEnabled(qs(setting.item), setting.enabled);
    if (plan.toolbar == ToolbarChange::DisableAll)
        DisableToolbarButtons();
    else if (plan.toolbar == ToolbarChange::EnableAll)
        EnableToolbarButtons();
    // A run started by an automation client comes and goes without unlocking the operator's menus.
    if (externalMode_)
        DisableTopMenus();
    refreshEnabledStates();
}

void MainWindow::refreshEnabledStates()
{
    // Menus and the toolbar placeholder pass true, so their state depends only on what was last
    // set through setActionWanted.
    for (const auto& [menu, node] : menus_)
        updateActionEnabled(menu->menuAction(), true);
    if (QAction* place = toolbarButton(toolbar_, QStringLiteral("place")))
        updateActionEnabled(place, true);
    // Menu items follow menuItemAvailable, popup entries follow the availability of the key stored
    // in their data, and toolbar buttons follow the command their key maps to.
    for (const auto& [action, node] : menuActions_)
        updateActionEnabled(action, menuItemAvailable(*node));
    for (const auto& [caption, popup] : popups_) {
        for (QAction* action : popup->actions()) {
            if (!action->isSeparator())
                updateActionEnabled(
                    action, registry_.isAvailable(action->data().toString().toStdString()));
        }
    }
    for (QAction* button : toolbar_->actions()) {
        if (button->isSeparator() || toolbarKey(button) == QLatin1String("place"))
            continue;
        const auto target = toolbarTarget(toolbarKey(button).toStdString());
        // A button whose key maps to no command is always disabled.
        updateActionEnabled(button, target && registry_.isAvailable(*target));
    }
}

// ------------------------------------------------------------------------- popup menus

void MainWindow::createPopupMenus()
{
    // The popups are kept by caption, the name showPopupMenu looks them up by.
    for (const MenuNode& node : popupMenuTable()) {
        // Menus of the main window that never show on its menu bar.
        auto* menu = new QMenu(qs(node.caption), this);
        menu->setObjectName(qs(node.name));
        popups_[qs(node.caption)] = menu;
        for (const MenuNode& child : node.children) {
            if (child.kind == MenuNode::Kind::Separator) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(qs(child.caption));
            action->setObjectName(qs(child.name));
            action->setData(qs(child.key));
            action->setCheckable(child.checkable);
            // A direct entry runs its command straight away. Any other entry only records its key,
            // and MDI_ProcessPopupMenuSelection runs that key after the menu has closed.
            if (child.direct) {
                connect(action, &QAction::triggered, this,
                    [this, key = child.key] { registry_.run(key); });
            } else {
                connect(action, &QAction::triggered, this,
                    [this, key = qs(child.key)] { popupSelected_ = key; });
            }
        }
        assignMnemonics(*menu);
    }
}

QMenu* MainWindow::popupMenu(const QString& caption) const
{
    const auto it = popups_.find(caption);
    return it == popups_.end() ? nullptr : it->second;
}

// A caption with no popup shows nothing and runs nothing.
void MainWindow::showPopupMenu(const QString& caption, const QPoint& globalPos)
{
    QMenu* menu = popupMenu(caption);
    if (!menu)
        return;
    // The selection is cleared before exec, so a choice made in an earlier popup cannot run again
    // when this one is dismissed without a choice.
    popupSelected_.clear();
    menu->exec(globalPos);
    MDI_ProcessPopupMenuSelection();
}

void MainWindow::MDI_ProcessPopupMenuSelection()
{
    // Only keys in popupDispatchKeys are run, so a recorded key outside that list is ignored.
    const std::string selected = popupSelected_.toStdString();
    const auto& keys = popupDispatchKeys();
    if (std::find(keys.begin(), keys.end(), selected) != keys.end())
        registry_.run(selected);
}

void MainWindow::MDI_ClearSignatureSort_Checked_MenuItems()
{
    // The seven items are found by object name anywhere among the window's children. A name that
    // is not found is skipped.
    for (const char* name : kSignatureSortItems) {
        if (auto* action = findChild<QAction*>(QLatin1String(name)))
            action->setChecked(false);
    }
}

// Only the named item is checked; the other sort marks are left as they are.
void MainWindow::checkSignatureSortItem(const QString& itemName)
{
    if (auto* action = findChild<QAction*>(itemName))
        action->setChecked(true);
}

// ----------------------------------------------------------------------------- toolbar

void MainWindow::createToolBar()
{
    // The buttons come from mainToolbarTable in order, and a Placeholder item gives the stretching
    // gap.
    toolbar_ = addToolBar(QStringLiteral("Main"));
    toolbar_->setObjectName(QStringLiteral("tlbMain"));
    toolbar_->setMovable(false);
    toolbar_->setIconSize(QSize(24, 24));
    for (const ToolbarItem& item : mainToolbarTable()) {
        switch (item.kind) {
        case ToolbarItem::Kind::Separator:
            toolbar_->addSeparator();
            break;
        case ToolbarItem::Kind::Placeholder: {
            placeholder_ = new QWidget(toolbar_);
            placeholder_->setObjectName(QStringLiteral("place"));
            // The gap takes whatever the buttons leave, so the logo stays at the right end.
            placeholder_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            QAction* action = toolbar_->addWidget(placeholder_);
            // The placeholder's action gets the key "place", which refreshEnabledStates recognises
            // in order to keep it enabled.
            setToolbarKey(action, qs(item.command.key));
            break;
        }
        case ToolbarItem::Kind::Button: {
            QAction* button = toolbar_->addAction(QString());
            bindCommandAction(button, item.command);
            connect(
                button, &QAction::triggered, this, [this, button] { runToolbarButton(button); });
            break;
        }
        }
    }
}

// The button's current key is mapped to a command. A key with no command makes the button do
// nothing.
void MainWindow::runToolbarButton(QAction* button)
{
    const QString key = toolbarKey(button);
    const auto target = toolbarTarget(key.toStdString());
    if (!target)
        return;
    if (*target == keys::CameraOnOff) {
        // The button swaps its own picture before it switches: held back as a whole, so that it
        // keeps showing the cameras' state.
        if (registry_.isAvailable(keys::CameraOnOff) && !startedDuringExclusiveRun())
            CameraOnOff(button);
        return;
    }
    registry_.run(*target);
    // After the touch-screen view command runs, keyboard focus moves to the test list's keyboard
    // widget, which is found by object name.
    if (key == QLatin1String("MDI_TouchScreen_View")) {
        if (auto* picture = findChild<QWidget*>(QStringLiteral("picTestListKeyboardHandler")))
            picture->setFocus();
    }
}

// The key says which picture the button shows. Example: a button keyed MDI_Camera_On becomes
// MDI_Camera_Off with the tooltip "Switch Camera On" and runs SC_DisconnectCameras. The next press
// turns it back and runs SC_ConnectBackCamera. Any other key does nothing.
void MainWindow::CameraOnOff(QAction* button)
{
    const QString key = toolbarKey(button);
    QString next;
    QString tooltip;
    std::string_view then;
    if (key == QLatin1String("MDI_Camera_On")) {
        next = QStringLiteral("MDI_Camera_Off");
        tooltip = QStringLiteral("Switch Camera On");
        then = keys::SC_DisconnectCameras;
    } else if (key == QLatin1String("MDI_Camera_Off")) {
        next = QStringLiteral("MDI_Camera_On");
        tooltip = QStringLiteral("Switch Camera OFF");
        then = keys::SC_ConnectBackCamera;
    } else {
        return;
    }
    setToolbarKey(button, next);
    button->setToolTip(tooltip);
    // The icon changes only when the picture list holds an image for the new key. The key and
    // tooltip change in any case.
    if (const auto index = toolbarImages_.indexOf(next))
        button->setIcon(QIcon(toolbarImages_.picture(*index)));
    registry_.run(then);
}

void MainWindow::MDI_DisableOrEnableAutoAlignToolBarButton(bool enable)
{
    setActionWanted(toolbarButton(toolbar_, QStringLiteral("MDI_Auto_Align")), enable);
    refreshEnabledStates();
}

void MainWindow::DisableToolbarButtons()
{
    for (QAction* button : toolbar_->actions())
        setActionWanted(button, false);
    toolbar_->update();
}

// In external mode only the external-instruments button is re-enabled, and every other button
// keeps its state.
void MainWindow::EnableToolbarButtons()
{
    if (externalMode_) {
        setActionWanted(toolbarButton(toolbar_, QStringLiteral("MDI_External_Instruments")), true);
    } else {
        for (QAction* button : toolbar_->actions())
            setActionWanted(button, true);
    }
    toolbar_->update();
}

void MainWindow::UpdateExternalInstrumentsButton()
{
    setActionWanted(toolbarButton(toolbar_, QStringLiteral("MDI_External_Instruments")), true);
    refreshEnabledStates();
}

// ---------------------------------------------------------------- external-instruments mode

void MainWindow::setChildViewsEnabled(bool enabled)
{
    // A hidden schematic window keeps its enabled state, and every other child window is switched.
    for (const auto& [name, sub] : views_) {
        if (name == qs(kSchematicView) && !sub->isVisible())
            continue;
        sub->setEnabled(enabled);
    }
}

void MainWindow::DisableChildViews()
{
    DisableTopMenus();
    DisableToolbarButtons();
    setChildViewsEnabled(false);
    refreshEnabledStates();
}

void MainWindow::EnableChildViews()
{
    EnableTopMenus();
    EnableToolbarButtons();
    setChildViewsEnabled(true);
    // The auto-align button is then set from the job's alignment images, overriding the plain
    // enable that EnableToolbarButtons gave it.
    registry_.run("MDI_DisableOrEnableAutoAlign");
    refreshEnabledStates();
}

void MainWindow::setExternalInstrumentsMode(bool on)
{
    // externalMode_ is set first because EnableToolbarButtons and MDI_MenuSwitchHandler read it.
    // When it is on, only the external-instruments button is re-enabled after everything else is
    // disabled.
    externalMode_ = on;
    if (on) {
        DisableChildViews();
        EnableToolbarButtons(); // its own button stays usable
        refreshEnabledStates();
    } else {
        EnableChildViews();
        // A run that goes on keeps its menus and toolbar locked until it ends.
        if (testRunActive_)
            MDI_MenuSwitchHandler(QStringLiteral("Test_Mode"));
    }
}

// -------------------------------------------------------------------------- status bar

void MainWindow::SetupStatusBar()
{
    // Five panels are made: messages, absolute and relative coordinates, and two unnamed panels.
    // The fifth (index 4) shows the traffic-light picture.
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("staStatusBar"));
    bar->setSizeGripEnabled(false);
    const std::array<const char*, 5> keys
        = { "Status_Messages", "Abs_Coordinates", "Rel_Coordinates", "staPanel4", "staPanel5" };
    const std::array<const char*, 5> texts
        = { "Application Messages", "Absolute Coordinates", "Relative Coordinates", "", "" };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto* panel = new QLabel(QString::fromLatin1(texts[i]), bar);
        panel->setObjectName(QLatin1String(keys[i]));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        bar->addWidget(panel);
        panels_.push_back(panel);
    }
    resizeStatusPanels(true);
}

// Panels are numbered from 1, and any number outside 1 to 5 is ignored. repaint() draws the text
// at once, without waiting for the event loop.
void MainWindow::setStatusText(int panel, const QString& text)
{
    if (panel < 1 || panel > static_cast<int>(panels_.size()))
        return;
    QLabel* label = panels_[static_cast<std::size_t>(panel - 1)];
    label->setText(text);
    label->repaint();
}

QString MainWindow::statusText(int panel) const
{
    // An out-of-range panel gives an empty string.
    if (panel < 1 || panel > static_cast<int>(panels_.size()))
        return {};
    return panels_[static_cast<std::size_t>(panel - 1)]->text();
}

void MainWindow::setStatusPicture(const QString& trafficLightKey)
{
    // A key with no picture in trafficLights_ leaves both the picture and statusPicture_
    // unchanged.
    if (panels_.size() < 5)
        return;
    if (const auto index = trafficLights_.indexOf(trafficLightKey)) {
        panels_[4]->setPixmap(trafficLights_.picture(*index));
        statusPicture_ = trafficLightKey;
    }
}

double MainWindow::dpi() const
{
    const int value = logicalDpiX();
    // A logical DPI that is not positive falls back to 96, so the twip conversions never divide by
    // zero.
    return value > 0 ? value : 96.0;
}

void MainWindow::resizeStatusPanels(bool atStartUp)
{
    // The widths are planned in twips from the outer frame width. Each panel loses 4 pixels for
    // its frame, clamped at 0, so a panel planned at 100 pixels gets a fixed width of 96.
    const double outer = pixelsToTwips(frameGeometry().width(), dpi());
    const auto widths = statusPanelWidths(outer, atStartUp);
    for (std::size_t i = 0; i < panels_.size(); ++i)
        panels_[i]->setFixedWidth(std::max(0, twipsToPixels(widths[i], dpi()) - 4));
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    resizeStatusPanels(false);
}

void MainWindow::setCloseHandlers(std::function<bool()> queryUnload, std::function<void()> unload)
{
    queryUnload_ = std::move(queryUnload);
    unload_ = std::move(unload);
}

// The close first asks queryUnload_, which can refuse by returning false. unload_ runs only after
// the event has been accepted. With no handlers set, the window simply closes.
void MainWindow::closeEvent(QCloseEvent* event)
{
    // The window's close button is dispatched while the motion library waits in the middle of a
    // move; the program does not end under the running command.
    if (motionWaitActive()) {
        event->ignore();
        return;
    }
    // A close the running operation lets through (during a CAD read) is the operator's own: the
    // save it asks for and the unload run as its steps.
    const ExclusiveRun::OwnPart own;
    if (queryUnload_ && !queryUnload_()) {
        event->ignore();
        return;
    }
    event->accept();
    if (unload_)
        unload_();
}

// -------------------------------------------------------------------- views and layouts

QMdiSubWindow* MainWindow::addChildView(QWidget* view)
{
    // The frame is named after the view plus "_frame". Its title falls back to the view's title,
    // and then to the view's object name.
    QMdiSubWindow* sub = mdi_->addSubWindow(view);
    sub->setObjectName(view->objectName() + QStringLiteral("_frame"));
    if (sub->windowTitle().isEmpty())
        sub->setWindowTitle(
            view->windowTitle().isEmpty() ? view->objectName() : view->windowTitle());
    views_[view->objectName()] = sub;
    // On destruction the entry is erased only if it still points to this frame, so a newer view
    // registered under the same name stays in place.
    connect(sub, &QObject::destroyed, this, [this, name = view->objectName(), sub] {
        const auto it = views_.find(name);
        if (it != views_.end() && it->second == sub)
            views_.erase(it);
    });
    return sub;
}

QMdiSubWindow* MainWindow::childView(const QString& name) const
{
    const auto it = views_.find(name);
    return it == views_.end() ? nullptr : it->second;
}

// The outer size and the camera size are passed to the planner in twips. The camera size stays
// unset when there is no camera window.
bool MainWindow::applyLayout(bool large)
{
    QMdiSubWindow* camera = childView(qs(kCameraView));
    QMdiSubWindow* schematic = childView(qs(kSchematicView));
    LayoutInput in;
    in.outerWidth = pixelsToTwips(frameGeometry().width(), dpi());
    in.outerHeight = pixelsToTwips(frameGeometry().height(), dpi());
    if (camera) {
        in.cameraWidth = toInt32(pixelsToTwips(camera->width(), dpi()));
        in.cameraHeight = toInt32(pixelsToTwips(camera->height(), dpi()));
    }
    in.schematicOpen = schematic && schematic->isVisible();
    // The return value is plan.complete, and the callers record layoutMode_ only when it is true.
    const LayoutPlan plan = large ? planLargeLayout(in) : planDefaultLayout(in);
    for (const ViewPlacement& step : plan.steps) {
        QMdiSubWindow* sub = childView(qs(step.view));
        if (!sub)
            continue;
        const int x = twipsToPixels(step.rect.left, dpi());
        const int y = twipsToPixels(step.rect.top, dpi());
        // A move-only step keeps the window's size. In the large layout, a maximised window is
        // neither restored nor resized.
        if (step.moveOnly) {
            sub->move(x, y);
        } else if (!(large && sub->isMaximized())) {
            // setGeometry on a minimised window would not show it, so it is restored first. The
            // schematic is always shown normal before it is placed.
            if (sub->isMinimized() || step.view == kSchematicView)
                sub->showNormal();
            sub->setGeometry(x, y, twipsToPixels(step.rect.width, dpi()),
                twipsToPixels(step.rect.height, dpi()));
        }
        yieldToEvents();
    }
    return plan.complete;
}

void MainWindow::DefaultLayout()
{
    // yieldToEvents can dispatch another layout command in the middle of a layout, so re-entry is
    // refused. The rollback clears the guard on every return.
    if (layoutRunning_)
        return;
    QScopedValueRollback guard(layoutRunning_, true);
    // All three working views are shown normal, including maximised ones, before the plan places
    // them.
    for (const auto name : { kBoardView, kTestListView, kSignatureView }) {
        if (QMdiSubWindow* sub = childView(qs(name)))
            sub->showNormal();
    }
    yieldToEvents();
    if (applyLayout(false))
        layoutMode_ = 0;
}

void MainWindow::LargeLayout()
{
    if (layoutRunning_)
        return;
    QScopedValueRollback guard(layoutRunning_, true);
    // Only minimised views are restored here, so a maximised view stays maximised through
    // applyLayout(true).
    for (const auto name : { kBoardView, kTestListView, kSignatureView }) {
        QMdiSubWindow* sub = childView(qs(name));
        if (sub && sub->isMinimized())
            sub->showNormal();
    }
    if (!applyLayout(true))
        return;
    focusView(qs(kBoardView));
    layoutMode_ = 1;
}

void MainWindow::CascadeLayout()
{
    yieldToEvents();
    cascadeViews();
    // Mode 2 is recorded, but ToggleCameraViewSize re-applies only modes 0 and 1, so a cascade is
    // left as it is.
    layoutMode_ = 2;
}

void MainWindow::cascadeViews()
{
    // The cascade arranges every child window, minimised ones brought back first.
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (sub->isMinimized())
            sub->showNormal();
    mdi_->cascadeSubWindows();
}

void MainWindow::tileViews(bool horizontally)
{
    // Only visible windows that are not minimised are tiled. Maximised ones are restored first, or
    // setGeometry would not take effect.
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        if (sub->isVisible() && !sub->isMinimized())
            windows.push_back(sub);
    }
    const QSize area = mdi_->viewport()->size();
    const auto rects
        = tileRects(static_cast<int>(windows.size()), area.width(), area.height(), horizontally);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        windows[i]->setGeometry(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    }
}

void MainWindow::MinimiseAllViews()
{
    // The views are minimised in the order signature, test list, then board.
    for (const auto name : { kSignatureView, kTestListView, kBoardView }) {
        if (QMdiSubWindow* sub = childView(qs(name)))
            sub->showMinimized();
    }
}

void MainWindow::RestoreAllViews()
{
    for (const auto name : { kSignatureView, kTestListView, kBoardView }) {
        if (QMdiSubWindow* sub = childView(qs(name)))
            sub->showNormal();
    }
}

// After the back camera is shown, the last default or large layout is applied again so the views
// fit the camera window's new size.
void MainWindow::ToggleCameraViewSize()
{
    focusView(qs(kCameraView));
    registry_.run(keys::SC_ShowBackCamera);
    if (layoutMode_ == 0)
        DefaultLayout();
    else if (layoutMode_ == 1)
        LargeLayout();
    registry_.run(keys::BV_Display_Extents);
}

void MainWindow::focusView(const QString& name)
{
    QMdiSubWindow* sub = childView(name);
    // A disabled window, for example during external-instruments mode, is neither shown nor
    // focused.
    if (!sub || !sub->isEnabled())
        return;
    if (!sub->isVisible())
        sub->show();
    if (sub->isMinimized())
        sub->showNormal();
    mdi_->setActiveSubWindow(sub);
    if (sub->widget())
        sub->widget()->setFocus();
    // The activation sets the menus; it is not reported while the frame itself is inactive.
    if (name != qs(kSchematicView))
        MDI_MenuSwitchHandler(name);
}

// The commands are registered again, so that MDI_FocusSchematic_View is added once all three hooks
// are set.
void MainWindow::setSchematicHooks(SchematicHooks hooks)
{
    schematicHooks_ = std::move(hooks);
    registerOwnCommands();
}

void MainWindow::MDI_FocusSchematic_View()
{
    // A board without pads leaves the schematic alone. An open schematic is only focused, and when
    // no schematic file is found a message is shown instead.
    if (!schematicHooks_.boardHasPads || !schematicHooks_.boardHasPads())
        return;
    QMdiSubWindow* schematic = childView(qs(kSchematicView));
    if (schematic && schematic->isVisible()) {
        focusView(qs(kSchematicView));
        return;
    }
    if (schematicHooks_.searchSchematicFile().isEmpty()) {
        showMessage("No Schematics File exists for this Board.  If a schematics file is available "
                    "under a \r\ndifferent name or directory then use the 'Link Schematic File' "
                    "tool under the File Menu.",
            MsgButtons::OK, MsgIcon::Information);
        return;
    }
    schematicHooks_.openSchematic();
    focusView(qs(kSchematicView));
}

// ------------------------------------------------------------------- the window's commands

void MainWindow::registerOwnCommands()
{
    // add registers the key and records it once in ownKeys_, so a second registerOwnCommands
    // replaces the procedures without repeating keys.
    auto add = [this](std::string_view key, std::function<void()> proc,
                   std::vector<std::string> needs = {}) {
        registry_.add(key, std::move(proc), std::move(needs));
        if (std::find(ownKeys_.begin(), ownKeys_.end(), key) == ownKeys_.end())
            ownKeys_.emplace_back(key);
    };
    add(keys::DefaultLayout, [this] { DefaultLayout(); });
    add(keys::LargeLayout, [this] { LargeLayout(); });
    add(keys::CascadeLayout, [this] { CascadeLayout(); });
    add(keys::mnuMDI_TileHorizontally_Click, [this] { tileViews(true); });
    add(keys::mnuMDI_TileVertically_Click, [this] { tileViews(false); });
    add(keys::mnuMDI_Cascade_Click, [this] { cascadeViews(); });
    add(keys::MinimiseAllViews, [this] { MinimiseAllViews(); });
    add(keys::RestoreAllViews, [this] { RestoreAllViews(); });
    add(keys::MDI_FocusBoardView, [this] { focusView(qs(kBoardView)); });
    add(keys::MDI_FocusTestList, [this] { focusView(qs(kTestListView)); });
    add(keys::MDI_FocusSignatureView, [this] { focusView(qs(kSignatureView)); });
    add(keys::MDI_FocusCameraView, [this] { focusView(qs(kCameraView)); });
    if (schematicHooks_.boardHasPads && schematicHooks_.searchSchematicFile
        && schematicHooks_.openSchematic)
        add(keys::MDI_FocusSchematic_View, [this] { MDI_FocusSchematic_View(); });
    // The list given with ToggleCameraViewSize names SC_ShowBackCamera, the command it runs.
    add(keys::ToggleCameraViewSize, [this] { ToggleCameraViewSize(); },
        { std::string(keys::SC_ShowBackCamera) });
    // The camera button carries one of two keys depending on its state, so whichever is present is
    // the one pressed.
    add(keys::CameraOnOff,
        [this] {
            if (QAction* button = toolbarButton(toolbar_, QStringLiteral("MDI_Camera_On")))
                CameraOnOff(button);
            else if (QAction* off = toolbarButton(toolbar_, QStringLiteral("MDI_Camera_Off")))
                CameraOnOff(off);
        },
        { std::string(keys::SC_DisconnectCameras), std::string(keys::SC_ConnectBackCamera) });
    // The cameras are disconnected while the configuration runs, and afterwards the back camera
    // and crosshair come back. The external-instruments button is set again in case the
    // configuration changed it.
    add(keys::ShowConfiguration,
        [this] {
            registry_.run(keys::SC_DisconnectCameras);
            registry_.run(keys::frmBRConfiguration);
            registry_.run(keys::SC_ConnectBackCamera);
            registry_.run(keys::SC_ShowCrossHair);
            UpdateExternalInstrumentsButton();
        },
        { std::string(keys::frmBRConfiguration) });
    // File > Exit closes the window as its close box does, and the close decides.
    registry_.addWindowClose(keys::mnuMDI_Exit_Click, [this] { close(); });
    ownKeys_.emplace_back(keys::mnuMDI_Exit_Click);
    add(keys::MDI_ProcessPopupMenuSelection, [this] { MDI_ProcessPopupMenuSelection(); });
    add(keys::MDI_ClearSignatureSort_Checked_MenuItems,
        [this] { MDI_ClearSignatureSort_Checked_MenuItems(); });
    // Each sort item gets its own command key, which checks only that item.
    const std::array<std::pair<std::string_view, const char*>, 7> marks = { {
        { keys::MDI_CheckSignatureSortErrorMenuItem, "mnuPU_SV_SortByError" },
        { keys::MDI_CheckSignatureSortJunctionMenuItem, "mnuPU_SV_SortByJunction" },
        { keys::MDI_CheckSignatureSortLogicMenuItem, "mnuPU_SV_SortByLogic" },
        { keys::MDI_CheckSignatureSortLowMenuItem, "mnuPU_SV_SortByLow" },
        { keys::MDI_CheckSignatureSortMediumMenuItem, "mnuPU_SV_SortByMedium" },
        { keys::MDI_CheckSignatureSortHighMenuItem, "mnuPU_SV_SortByHigh" },
        { keys::MDI_CheckSignatureSortPinsMenuItem, "mnuPU_SV_SortByPins" },
    } };
    for (const auto& [key, item] : marks)
        add(key, [this, item = QString::fromLatin1(item)] { checkSignatureSortItem(item); });
}

} // namespace ktv
