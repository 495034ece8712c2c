/*
 * Tests the main window against its menu, toolbar and popup tables. A Station builds a MainWindow
 * over its own CommandRegistry and registers recorders that append each key they run, and each
 * flag write as "name=value", to a shared log. Tests then trigger controls and compare the log
 * with the expected calls. Other tests switch the window between view names and modes to check
 * which menus and buttons are enabled. The popup tests choose or dismiss menus from zero-delay
 * timers while the menu is open, and the layout tests size a shown window in twips and compare the
 * sub-window geometry.
 */
#include "app/command_tables.h"
#include "app/main_window.h"
#include "app/menu_state.h"
#include "app/station_commands.h"
#include "app/window_layouts.h"
#include "cadimport/common/cad_menu.h"
#include "platform/compat/operator_messages.h"
#include "platform/menu_mnemonics.h"
#include "qt_test_environment.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ktv
{
namespace
{

    void app() { }

    using Log = std::vector<std::string>;

    // Every key the main window's tables name, the camera view's procedures and the test-run flags,
    // each registered as a recorder.
    struct Station {
        CommandRegistry registry;
        std::unique_ptr<MainWindow> window;
        Log log;

        // With registerAll false the registry holds only what the window registers itself, which
        // the tests of disabled controls and of single recorders need.
        explicit Station(bool registerAll = true)
        {
            app();
            window = std::make_unique<MainWindow>(registry);
            if (registerAll)
                registerEverything();
        }

        void record(std::string_view key)
        {
            // The key is copied into the capture because the string_view passed in may not outlive
            // the command.
            registry.add(std::string(key), [this, k = std::string(key)] { log.push_back(k); });
        }

        // Keys are gathered in a set so that a command named by several items or buttons is
        // registered once. Flags are bound rather than registered, and their writes are logged as
        // "name=value".
        void registerEverything()
        {
            std::set<std::string> keys;
            auto collect = [&](const MenuNode& node) {
                if (!node.key.empty())
                    keys.emplace(node.key);
                if (!node.thenKey.empty())
                    keys.emplace(node.thenKey);
                if (node.flag) {
                    registry.bindFlag(std::string(node.flag->name),
                        [this, name = std::string(node.flag->name)](
                            int16_t v) { log.push_back(name + "=" + std::to_string(v)); });
                }
            };
            forEachMenuNode(menuBarTable(), collect);
            forEachMenuNode(popupMenuTable(), collect);
            for (const CommandRow* row : mainToolbarCommands())
                keys.emplace(row->runs);
            // These camera procedures appear in none of the tables, but the camera button and the
            // settings dialog run them.
            for (const char* k :
                { "SC_DisconnectCameras", "SC_ConnectBackCamera", "SC_ShowBackCamera" })
                keys.emplace(k);
            for (const auto& key : keys)
                record(key);
        }

        QAction* item(const char* name) const
        {
            return window->findChild<QAction*>(QLatin1String(name));
        }
        QMenu* menu(const char* name) const
        {
            return window->findChild<QMenu*>(QLatin1String(name));
        }
        // Top-level menus are QMenus, so their enabled state is read from their menu action. The
        // menu is looked up first and an action second, and a name that matches neither fails the
        // test instead of quietly reading as disabled.
        bool menuEnabled(std::string_view name) const
        {
            const QString n = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
            if (QMenu* m = window->findChild<QMenu*>(n))
                return m->menuAction()->isEnabled();
            QAction* a = window->findChild<QAction*>(n);
            EXPECT_NE(a, nullptr) << name;
            return a && a->isEnabled();
        }
        QAction* button(const char* key) const
        {
            return toolbarButton(window->mainToolbar(), QLatin1String(key));
        }
    };

    // ------------------------------------------------------------------------ menu matrix

    struct MatrixCase {
        const char* name;
        // Items missing from the map are not compared with a fixed value. They are checked to be
        // unchanged from the frmBRMain state instead.
        std::map<std::string, bool> expected; // items the column sets
    };

    // The order here matches the order of the second argument of column().
    const std::vector<std::string> kEntries
        = { "mnuMDI_PrintSignatures", "mnuMDI_PrintReport", "mnuBV_Set_1stAlignmentPoint",
              "mnuBV_Set_2ndAlignmentPoint", "mnuBV_Clear_AlignmentPoints" };

    // top must have one value per entry of kTopMenus. entries may be shorter than kEntries and an
    // empty list sets no entry at all; for example { 0, 0, 1, 1, 1 } disables both print items and
    // enables the three alignment items.
    std::map<std::string, bool> column(std::vector<int> top, std::vector<int> entries)
    {
        // top: File, Prober, DisplayInfo, EnhanceData, ManualProgramming, KeepOut, TestPoints,
        // StepandRepeat, TestList, Tools, Window, Help.
        std::map<std::string, bool> out;
        for (std::size_t i = 0; i < kTopMenus.size(); ++i)
            out[std::string(kTopMenus[i])] = top[i] == 1;
        for (std::size_t i = 0; i < entries.size(); ++i)
            out[kEntries[i]] = entries[i] == 1;
        return out;
    }

    class MenuMatrix : public ::testing::TestWithParam<MatrixCase>
    {
    };

    TEST_P(MenuMatrix, EnablesExactlyTheMenusOfItsColumn)
    {
        const MatrixCase& c = GetParam();
        Station station;
        // Start from the opposite of every entry so that "not changed" is visible.
        station.window->MDI_MenuSwitchHandler(QStringLiteral("frmBRMain"));
        // Both states are read after frmBRMain, whose column makes them false and true.
        const bool printBefore = station.menuEnabled("mnuMDI_PrintReport");
        const bool alignBefore = station.menuEnabled("mnuBV_Set_1stAlignmentPoint");
        station.window->MDI_MenuSwitchHandler(QString::fromLatin1(c.name));

        for (const auto& [item, enabled] : c.expected)
            EXPECT_EQ(station.menuEnabled(item), enabled) << c.name << ": " << item;
        // Columns without entries (the two modes and the wrong-case name) must leave the print and
        // alignment items exactly as frmBRMain set them.
        if (c.expected.count("mnuMDI_PrintReport") == 0) {
            EXPECT_EQ(station.menuEnabled("mnuMDI_PrintReport"), printBefore) << c.name;
            EXPECT_EQ(station.menuEnabled("mnuBV_Set_1stAlignmentPoint"), alignBefore) << c.name;
        }
        // The third alignment point is never part of the matrix.
        EXPECT_TRUE(station.menuEnabled("mnuBV_Set_3rdAlignmentPoint")) << c.name;
    }

    INSTANTIATE_TEST_SUITE_P(Views, MenuMatrix,
        ::testing::Values(MatrixCase { "frmBRMain",
                              column({ 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1 }, { 0, 0, 1, 1, 1 }) },
            MatrixCase { "frmBRTestList",
                column({ 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1 }, { 1, 1, 0, 0, 0 }) },
            MatrixCase { "frmKTV_SignatureView",
                column({ 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1 }, { 0, 0, 1, 1, 1 }) },
            MatrixCase { "frmKTV_CameraView",
                column({ 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1 }, { 0, 0, 1, 1, 1 }) },
            MatrixCase { "Test_Mode", column({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, {}) },
            MatrixCase { "NonTest_Mode", column({ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 }, {}) },
            // Names are compared exactly: anything else leaves every top-level menu disabled.
            MatrixCase { "frmbrmain", column({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, {}) }),
        [](const auto& info) {
            std::string n = info.param.name;
            // The lower-case column is labelled WrongCase and every other column keeps its view
            // name as its label.
            return n == "frmbrmain" ? std::string("WrongCase") : n;
        });

    TEST(MainWindowState, TestModeLocksEveryToolbarButtonAndExternalModeKeepsOnlyItsOwn)
    {
        Station station;
        // Gathers the keys of the enabled buttons, skipping separators and the button keyed
        // "place".
        auto enabledButtons = [&] {
            std::vector<std::string> keys;
            for (QAction* b : station.window->mainToolbar()->actions()) {
                if (!b->isSeparator() && b->isEnabled() && toolbarKey(b) != QLatin1String("place"))
                    keys.push_back(toolbarKey(b).toStdString());
            }
            return keys;
        };
        // Auto-align waits for a job with alignment images.
        EXPECT_FALSE(station.button("MDI_Auto_Align")->isEnabled());
        EXPECT_TRUE(station.button("MDI_NewBoard")->isEnabled());

        station.window->MDI_MenuSwitchHandler(QStringLiteral("Test_Mode"));
        EXPECT_TRUE(enabledButtons().empty());
        station.window->MDI_MenuSwitchHandler(QStringLiteral("NonTest_Mode"));
        // NonTest_Mode enables all 25 counted buttons, auto-align included.
        EXPECT_EQ(enabledButtons().size(), 25u); // every button, auto-align included

        station.window->setExternalInstrumentsMode(true);
        EXPECT_EQ(enabledButtons(), std::vector<std::string> { "MDI_External_Instruments" });
        EXPECT_FALSE(station.menuEnabled("mnuMDI_File"));
        station.window->MDI_MenuSwitchHandler(QStringLiteral("NonTest_Mode"));
        EXPECT_EQ(enabledButtons(), std::vector<std::string> { "MDI_External_Instruments" });
        // The end of a run started by an automation client activates the test list again; the
        // operator's menus stay locked.
        station.window->MDI_MenuSwitchHandler(QStringLiteral("frmBRTestList"));
        EXPECT_FALSE(station.menuEnabled("mnuMDI_File"));
        EXPECT_FALSE(station.menuEnabled("mnuTL_TestList"));
        EXPECT_EQ(enabledButtons(), std::vector<std::string> { "MDI_External_Instruments" });
        station.log.clear();
        station.window->setExternalInstrumentsMode(false);
        EXPECT_TRUE(station.menuEnabled("mnuMDI_File"));
        // Leaving external mode unlocks the menus and runs MDI_DisableOrEnableAutoAlign once, so
        // the auto-align button gets its state again.
        EXPECT_EQ(station.log, Log { "MDI_DisableOrEnableAutoAlign" });
    }

    TEST(MainWindowState, ExternalModeLocksTheViews)
    {
        Station station;
        auto* board = new QWidget;
        board->setObjectName(QString::fromLatin1(kBoardView.data()));
        QMdiSubWindow* sub = station.window->addChildView(board);
        station.window->setExternalInstrumentsMode(true);
        EXPECT_FALSE(sub->isEnabled());
        station.window->setExternalInstrumentsMode(false);
        EXPECT_TRUE(sub->isEnabled());
    }

    TEST(MainWindowState, TheSettingsDialogRunsBetweenCameraDisconnectAndReconnect)
    {
        Station station(false);
        for (const char* key : { "MDI_External_Instruments", "SC_DisconnectCameras",
                 "SC_ConnectBackCamera", "SC_ShowCrossHair" })
            station.record(key);
        // The item stays disabled while the dialog's own key has no command; registering that key
        // enables it.
        EXPECT_FALSE(station.item("mnuMDI_KTV_Configuration")->isEnabled()); // no dialog yet
        station.record("frmBRConfiguration");
        EXPECT_TRUE(station.item("mnuMDI_KTV_Configuration")->isEnabled());
        station.window->MDI_MenuSwitchHandler(QStringLiteral("Test_Mode"));
        EXPECT_FALSE(station.button("MDI_External_Instruments")->isEnabled());
        // The dialog runs between the disconnect and the reconnect, the crosshair is shown last,
        // and the external instruments button that Test_Mode disabled is enabled again afterwards.
        station.registry.run("ShowConfiguration");
        EXPECT_EQ(station.log,
            (Log { "SC_DisconnectCameras", "frmBRConfiguration", "SC_ConnectBackCamera",
                "SC_ShowCrossHair" }));
        EXPECT_TRUE(station.button("MDI_External_Instruments")->isEnabled());
    }

    TEST(MainWindowState, ActivatingAViewSwitchesTheMenus)
    {
        Station station(false);
        auto* board = new QWidget;
        board->setObjectName(QString::fromLatin1(kBoardView.data()));
        auto* list = new QWidget;
        list->setObjectName(QString::fromLatin1(kTestListView.data()));
        station.window->addChildView(board)->show();
        station.window->addChildView(list)->show();
        // The window is shown so that the focus commands can activate the sub-windows, which
        // drives the menu switch.
        station.window->show();

        // The focus commands belong to the window itself, so they exist even though Station(false)
        // registers nothing.
        station.registry.run("MDI_FocusTestList");
        EXPECT_FALSE(station.menuEnabled("mnuBV_DisplayInfo"));
        EXPECT_TRUE(station.menuEnabled("mnuTL_TestList"));
        station.registry.run("MDI_FocusBoardView");
        EXPECT_TRUE(station.menuEnabled("mnuBV_DisplayInfo"));
        EXPECT_FALSE(station.menuEnabled("mnuTL_TestList"));
    }

    // -------------------------------------------------------------------------- routing

    Log expectedRun(const MenuNode& node)
    {
        Log out;
        if (node.flag)
            out.push_back(std::string(node.flag->name) + "=" + std::to_string(node.flag->before));
        out.emplace_back(node.key);
        if (node.flag && node.flag->resetAfter)
            out.push_back(std::string(node.flag->name) + "=" + std::to_string(node.flag->after));
        if (!node.thenKey.empty())
            out.emplace_back(node.thenKey);
        return out;
    }

    TEST(CommandRouting, EveryMenuItemRunsExactlyItsCommand)
    {
        Station station;
        int items = 0;
        int boardItems = 0;
        int testListItems = 0;
        forEachMenuNode(menuBarTable(), [&](const MenuNode& node) {
            if (node.kind != MenuNode::Kind::Item)
                return;
            ++items;
            const QString name
                = QString::fromUtf8(node.name.data(), static_cast<int>(node.name.size()));
            boardItems += name.startsWith(QLatin1String("mnuBV_"));
            testListItems += name.startsWith(QLatin1String("mnuTL_"));
            QAction* action = station.window->findChild<QAction*>(name);
            ASSERT_NE(action, nullptr) << name.toStdString();
            // The caption is compared after withoutMnemonic removes the mnemonic marker.
            EXPECT_EQ(withoutMnemonic(action->text()).toStdString(), node.caption);
            station.log.clear();
            if (node.key == "mnuMDI_Exit_Click")
                return; // closes the window; checked below
            action->trigger();
            EXPECT_EQ(station.log, expectedRun(node)) << name.toStdString();
        });
        EXPECT_EQ(boardItems, 54); // and three mode menus whose titles are commands
        EXPECT_EQ(testListItems, 18);
        EXPECT_GT(items, 120);

        // Spot checks where the key differs from the item or the item does more than one call.
        auto run = [&](const char* name) {
            station.log.clear();
            station.item(name)->trigger();
            return station.log;
        };
        EXPECT_EQ(run("mnuTL_Test_Slow_Motion"),
            (Log { "gSlowMotionTest=1", "TL_Test", "gSlowMotionTest=0" }));
        EXPECT_EQ(run("mnuTL_Test_CriticalNets"),
            (Log { "gCriticalNetRun=-1", "TL_TestAll_CNT", "gCriticalNetRun=0" }));
        EXPECT_EQ(run("mnuTL_RepeatTestFailedPins"), (Log { "gRepeatOnFail=-1", "TL_Test" }));
        EXPECT_EQ(
            run("mnuMDI_PrintReport"), (Log { "frmKTV_PrintReport", "TL_SelectAllComponents" }));
        // The run key can differ from the item's name; here the QR item runs the barcode
        // procedure.
        EXPECT_EQ(run("mnuBV_Manual_Program_QR"), (Log { "BV_Manual_Program_BarcodePoint" }));
        EXPECT_EQ(run("mnuMDI_Bartels_IPCD356"),
            (Log { "IP_IPCD356_ReadNetlist", "BV_Display_Extents" }));
        EXPECT_EQ(run("mnuMDI_Ipc2581File"), (Log { "mnuMDI_Ipc2581File_Click" }));

        // Opening a mode menu is itself the command.
        station.log.clear();
        // The signal is emitted directly, so the mode command runs without any popup being opened.
        emit station.menu("mnuBV_KeepOutAreas")->aboutToShow();
        EXPECT_EQ(station.log, Log { "BV_KeepOut_Mode_Menu" });
    }

    TEST(CommandRouting, EveryToolbarButtonRunsItsRow)
    {
        Station station;
        // Auto-align is disabled by default (see above), so it is enabled here to let the loop
        // trigger it.
        station.window->MDI_DisableOrEnableAutoAlignToolBarButton(true);
        QToolBar* toolbar = station.window->mainToolbar();
        EXPECT_EQ(toolbar->objectName(), QStringLiteral("tlbMain"));
        // Every table row, separators included, has one toolbar action.
        ASSERT_EQ(toolbar->actions().size(), static_cast<int>(mainToolbarTable().size()));
        EXPECT_EQ(mainToolbarTable().size(), 33u);
        for (const ToolbarItem& item : mainToolbarTable()) {
            const CommandRow& row = item.command;
            // The camera button is checked on its own below because its key changes each time it
            // is pressed.
            if (item.kind != ToolbarItem::Kind::Button || row.key == "MDI_Camera_On")
                continue;
            QAction* button = station.button(std::string(row.key).c_str());
            ASSERT_NE(button, nullptr) << row.key;
            EXPECT_EQ(button->toolTip().toStdString(), row.tooltip);
            EXPECT_FALSE(button->icon().isNull()) << row.key;
            station.log.clear();
            button->trigger();
            // A button runs the command that toolbarTarget maps its key to, so the log holds the
            // target key and not the button key.
            EXPECT_EQ(station.log, Log { std::string(*toolbarTarget(row.key)) }) << row.key;
        }
        EXPECT_EQ(toolbarTarget("MDI_Auto_Align"), "MDI_Prober_Auto_Align");
        EXPECT_EQ(toolbarTarget("MDI_Vorlo_Icon"), "ShowAboutBox");
        // The lookup is case-sensitive, and "place" maps to no command.
        EXPECT_FALSE(toolbarTarget("mdi_newboard"));
        EXPECT_FALSE(toolbarTarget("place"));

        // The camera button alternates its key and reaches the same procedure each time.
        QAction* camera = station.button("MDI_Camera_On");
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->toolTip(), QStringLiteral("Switch Camera Off"));
        station.log.clear();
        camera->trigger();
        EXPECT_EQ(toolbarKey(camera), QStringLiteral("MDI_Camera_Off"));
        EXPECT_EQ(camera->toolTip(), QStringLiteral("Switch Camera On"));
        camera->trigger();
        EXPECT_EQ(toolbarKey(camera), QStringLiteral("MDI_Camera_On"));
        EXPECT_EQ(camera->toolTip(), QStringLiteral("Switch Camera OFF"));
        // The first press disconnects the cameras and the second connects the back camera, while
        // the button's key swaps between On and Off.
        EXPECT_EQ(station.log, (Log { "SC_DisconnectCameras", "SC_ConnectBackCamera" }));
    }

    TEST(CommandRouting, AKeyThatIsNotBuiltLeavesItsControlsDisabled)
    {
        Station station(false);
        QAction* zoom = station.item("mnuBV_Zoom_In");
        EXPECT_FALSE(zoom->isEnabled());
        // With no command registered for the item, triggering it logs nothing and raises no error.
        zoom->trigger(); // nothing registered: nothing runs, nothing fails
        EXPECT_FALSE(station.button("MDI_NewBoard")->isEnabled());
        // The window's own commands are built.
        EXPECT_TRUE(station.item("mnuMDI_TileVertically")->isEnabled());
        EXPECT_TRUE(station.button("MDI_Layout_Default")->isEnabled());
        // A reader that registers itself enables every item that names it.
        EXPECT_FALSE(station.item("mnuMDI_PADSPowerPCBHyperLynx")->isEnabled());
        station.record("IP_Hyperlynx_ReadHYP");
        EXPECT_TRUE(station.item("mnuMDI_PADSPowerPCBHyperLynx")->isEnabled());
        EXPECT_TRUE(station.item("mnuMDI_ProtelHyperLynx")->isEnabled());
        station.item("mnuMDI_ProtelHyperLynx")->trigger();
        EXPECT_EQ(station.log, Log { "IP_Hyperlynx_ReadHYP" }); // no board view yet: no fit
        // A flagged item needs its flag's owner too.
        station.record("TL_Test");
        EXPECT_TRUE(station.item("mnuTL_Test")->isEnabled());
        // Slow motion also writes gSlowMotionTest, and Station(false) binds no flags, so that item
        // stays disabled although TL_Test exists.
        EXPECT_FALSE(station.item("mnuTL_Test_Slow_Motion")->isEnabled());
    }

    TEST(CommandRouting, TheCadMenuFollowsTheImportTableAndRunsTheReadersThatExist)
    {
        Station station(false);
        QMenu* cad = station.menu("mnuMDI_ReadCADNetlist");
        ASSERT_NE(cad, nullptr);
        for (const auto& entry : cadNetlistMenu()) {
            QAction* item = station.item(entry.control);
            ASSERT_NE(item, nullptr) << entry.control;
            EXPECT_EQ(withoutMnemonic(item->text()).toStdString(), entry.caption);
            // When submenuControl is an empty string the item sits directly in the CAD menu, so no
            // submenu check is made.
            if (*entry.submenuControl) {
                QMenu* sub = station.menu(entry.submenuControl);
                ASSERT_NE(sub, nullptr);
                EXPECT_EQ(withoutMnemonic(sub->title()).toStdString(), entry.submenuCaption);
                EXPECT_TRUE(sub->actions().contains(item));
            }
        }
        // The IPC-2581 item is placed first in the CAD menu.
        EXPECT_EQ(cad->actions().first()->objectName(), QStringLiteral("mnuMDI_Ipc2581File"));

        // Registers the real readers, plus a recorder for the fit command that some items run
        // afterwards.
        registerCadImportCommands(*station.window, station.registry);
        station.record("BV_Display_Extents");
        // Every reader of the table is built, so every item can be chosen.
        for (const auto& entry : cadNetlistMenu()) {
            EXPECT_FALSE(entry.planned) << entry.control;
            EXPECT_TRUE(station.item(entry.control)->isEnabled()) << entry.control;
        }
        // An item runs its reader's command (a stand-in here, so that no file dialog opens).
        static int reads = 0;
        for (const auto& entry : cadNetlistMenu())
            if (std::string_view(entry.control) == "mnuMDI_KadesGDatabaseFile")
                station.registry.add(cadMenuKey(entry), [] { ++reads; });
        station.item("mnuMDI_KadesGDatabaseFile")->trigger();
        EXPECT_EQ(reads, 1);
    }

    // ------------------------------------------------------------------------ popup menus

    TEST(PopupMenus, AChoiceRunsAfterTheMenuClosesAndADismissalRunsNothing)
    {
        Station station;
        MainWindow& w = *station.window;
        QMenu* signature = w.popupMenu(QStringLiteral("PopUp_SignatureView"));
        ASSERT_NE(signature, nullptr);
        EXPECT_EQ(signature->objectName(), QStringLiteral("mnuPU_SV_PopUp"));
        EXPECT_FALSE(w.menuBar()->actions().contains(signature->menuAction()));

        // showPopupMenu does not return until the menu closes, so the choice is posted with a
        // zero-delay timer on the menu. The timer fires while the menu is open, optionally
        // triggers the named item, and then closes the menu.
        auto choose = [&](QMenu* menu, const char* item) {
            QTimer::singleShot(0, menu, [menu, item] {
                if (item) {
                    QAction* action = menu->findChild<QAction*>(QLatin1String(item));
                    ASSERT_NE(action, nullptr);
                    action->trigger();
                }
                menu->close();
            });
        };

        choose(signature, "mnuPU_SV_SortByError");
        w.showPopupMenu(QStringLiteral("PopUp_SignatureView"), QPoint(10, 10));
        EXPECT_EQ(station.log, Log { "SV_SortByDeviation" });
        // The item stores its key, and the key runs only after the menu has closed, through the
        // dispatcher.
        EXPECT_EQ(w.strPopupMenuSelected(), QStringLiteral("SV_SortByDeviation"));

        // Dismissed: nothing runs although the last choice is still stored.
        station.log.clear();
        QMenu* board = w.popupMenu(QStringLiteral("PopUp_BoardView"));
        choose(board, nullptr);
        w.showPopupMenu(QStringLiteral("PopUp_BoardView"), QPoint(10, 10));
        EXPECT_TRUE(station.log.empty());
        EXPECT_TRUE(w.strPopupMenuSelected().isEmpty());

        // A direct item runs inside the menu; the dispatcher then finds nothing.
        QMenu* list = w.popupMenu(QStringLiteral("PopUp_TestList"));
        choose(list, "mnuPU_TL_Find");
        w.showPopupMenu(QStringLiteral("PopUp_TestList"), QPoint(10, 10));
        EXPECT_EQ(station.log, Log { "TL_Find" });

        // A stored key of other letter case, or a key of no popup, runs nothing.
        station.log.clear();
        // The dispatcher runs a stored key only if it matches a popup dispatch key in exact letter
        // case, and TL_TestAll is not a popup key.
        w.setStrPopupMenuSelected(QStringLiteral("sv_sortbydeviation"));
        w.MDI_ProcessPopupMenuSelection();
        w.setStrPopupMenuSelected(QStringLiteral("TL_TestAll"));
        w.MDI_ProcessPopupMenuSelection();
        EXPECT_TRUE(station.log.empty());

        // Every keyed popup item stores the key that the dispatcher runs.
        int keyed = 0;
        for (const auto& popup : popupMenuTable()) {
            for (const auto& item : popup.children) {
                // Separators, submenus and direct items are skipped; direct items run inside the
                // menu and store nothing to dispatch.
                if (item.kind != MenuNode::Kind::Item || item.direct)
                    continue;
                ++keyed;
                station.log.clear();
                w.findChild<QAction*>(QString::fromUtf8(item.name.data(), int(item.name.size())))
                    ->trigger();
                w.MDI_ProcessPopupMenuSelection();
                EXPECT_EQ(station.log, Log { std::string(item.key) }) << item.name;
            }
        }
        // The 27 keyed items match the 27 keys the dispatcher knows.
        EXPECT_EQ(keyed, 27);
        EXPECT_EQ(popupDispatchKeys().size(), 27u);
    }

    TEST(PopupMenus, SignatureSortMarks)
    {
        Station station;
        // These marking commands are the window's own, so they run without any recorder.
        station.registry.run("MDI_CheckSignatureSortErrorMenuItem");
        EXPECT_TRUE(station.item("mnuPU_SV_SortByError")->isChecked());
        station.registry.run("MDI_ClearSignatureSort_Checked_MenuItems");
        station.registry.run("MDI_CheckSignatureSortJunctionMenuItem");
        EXPECT_FALSE(station.item("mnuPU_SV_SortByError")->isChecked());
        EXPECT_TRUE(station.item("mnuPU_SV_SortByJunction")->isChecked());
    }

    TEST(PopupMenus, AViewSwitchesTheEntriesOfItsPopup)
    {
        Station station;
        QAction* low = station.item("mnuPU_SV_SortByLow");
        ASSERT_NE(low, nullptr);
        EXPECT_TRUE(low->isEnabled());
        // A view can turn an entry off even though its command is registered.
        station.window->setMenuItemEnabled(QStringLiteral("mnuPU_SV_SortByLow"), false);
        EXPECT_FALSE(low->isEnabled());
        // A change of the registry keeps the view's choice.
        station.record("SomeNewCommand");
        EXPECT_FALSE(low->isEnabled());
        station.window->setMenuItemEnabled(QStringLiteral("mnuPU_SV_SortByLow"), true);
        EXPECT_TRUE(low->isEnabled());
        // An entry whose command is not registered stays off.
        station.registry.remove("SV_SortByLowRange");
        EXPECT_FALSE(low->isEnabled());
    }

    // --------------------------------------------------------------- layouts on the window

    // Shows the window with an outer size of that many twips (the frame included).
    void resizeOuter(MainWindow& w, int widthTwips, int heightTwips)
    {
        // The horizontal DPI is used for both sizes.
        const double dpi = w.logicalDpiX();
        w.show();
        // The frame is the difference between the outer and inner size, which is only known once
        // the window is shown.
        const QSize frame = w.frameGeometry().size() - w.size();
        w.resize(twipsToPixels(widthTwips, dpi) - frame.width(),
            twipsToPixels(heightTwips, dpi) - frame.height());
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_EQ(w.frameGeometry().width(), twipsToPixels(widthTwips, dpi));
    }

    TEST(MainWindowLayouts, DefaultAndLargeLayoutPlaceTheViews)
    {
        Station station(false);
        MainWindow& w = *station.window;
        const double dpi = w.logicalDpiX();
        std::map<std::string_view, QMdiSubWindow*> subs;
        for (auto name : { kCameraView, kBoardView, kTestListView, kSignatureView }) {
            auto* view = new QWidget;
            view->setObjectName(QString::fromLatin1(name.data()));
            subs[name] = w.addChildView(view);
            subs[name]->show();
        }
        subs[kCameraView]->resize(
            twipsToPixels(kCameraSmallWidth, dpi), twipsToPixels(kCameraSmallHeight, dpi));
        resizeOuter(w, 19200, 12000);
        // The board view is minimized so the test can check that DefaultLayout restores it.
        subs[kBoardView]->showMinimized();

        station.registry.run("DefaultLayout");
        // layoutMode is 0 after the default layout, 1 after the large layout and 2 after a
        // cascade.
        EXPECT_EQ(w.layoutMode(), 0);
        auto px = [&](int twips) { return twipsToPixels(twips, dpi); };
        EXPECT_FALSE(subs[kBoardView]->isMinimized());
        EXPECT_EQ(subs[kTestListView]->geometry(), QRect(0, 0, px(14190), px(3630)));
        EXPECT_EQ(subs[kSignatureView]->geometry(), QRect(0, px(3630), px(7500), px(6570)));
        EXPECT_EQ(subs[kBoardView]->geometry(), QRect(px(7500), px(3630), px(11520), px(6570)));
        EXPECT_EQ(subs[kCameraView]->pos(), QPoint(px(14190), 0));

        station.registry.run("LargeLayout");
        EXPECT_EQ(w.layoutMode(), 1);
        EXPECT_EQ(subs[kSignatureView]->geometry(), QRect(0, 0, px(14190), px(10200)));
        // The large layout stacks the views on top of each other and leaves the board view active.
        EXPECT_EQ(w.mdiArea()->activeSubWindow(), subs[kBoardView]);

        station.registry.run("CascadeLayout");
        EXPECT_EQ(w.layoutMode(), 2);
        station.registry.run("mnuMDI_Cascade_Click"); // the menu's cascade keeps the mode
        EXPECT_EQ(w.layoutMode(), 2);

        // The camera view is not minimized with the other views.
        station.registry.run("MinimiseAllViews");
        EXPECT_TRUE(subs[kSignatureView]->isMinimized());
        EXPECT_TRUE(subs[kBoardView]->isMinimized());
        EXPECT_FALSE(subs[kCameraView]->isMinimized());
        station.registry.run("RestoreAllViews");
        EXPECT_FALSE(subs[kTestListView]->isMinimized());

        station.registry.run("mnuMDI_TileVertically_Click");
        // After the vertical tile the camera and board views both start at the top.
        EXPECT_EQ(subs[kCameraView]->y(), 0);
        EXPECT_EQ(subs[kBoardView]->y(), 0);
    }

    TEST(MainWindowLayouts, CameraToggleReappliesTheLastToolbarLayout)
    {
        Station station(false);
        MainWindow& w = *station.window;
        const double dpi = w.logicalDpiX();
        auto* camera = new QWidget;
        camera->setObjectName(QString::fromLatin1(kCameraView.data()));
        auto* list = new QWidget;
        list->setObjectName(QString::fromLatin1(kTestListView.data()));
        QMdiSubWindow* cameraSub = w.addChildView(camera);
        QMdiSubWindow* listSub = w.addChildView(list);
        cameraSub->show();
        listSub->show();
        auto px = [&](int twips) { return twipsToPixels(twips, dpi); };
        cameraSub->resize(px(kCameraSmallWidth), px(kCameraSmallHeight));
        resizeOuter(w, 19200, 12000);
        // The camera view's procedure flips its size.
        station.registry.add("SC_ShowBackCamera",
            [&] { cameraSub->resize(px(kCameraLargeWidth), px(kCameraLargeHeight)); });
        station.registry.run("DefaultLayout");
        EXPECT_TRUE(station.button("MDI_Camera_Size")->isEnabled());
        station.button("MDI_Camera_Size")->trigger();
        // The camera button reapplies the last toolbar layout, the default one, with the large
        // camera: the test list is then 19020 minus the large camera width.
        EXPECT_EQ(listSub->width(), px(19020 - kCameraLargeWidth));
        // The camera view is left active after the layout.
        EXPECT_EQ(w.mdiArea()->activeSubWindow(), cameraSub);
    }

    TEST(MainWindowLayouts, FocusSchematicNeedsABoardAndReportsAMissingFile)
    {
        Station station(false);
        ScopedRecordingMessages messages;
        bool pads = false;
        int opened = 0;
        // The hooks are, in order: whether the board is of the kind that has schematics, the
        // schematic file path (empty here), and the opener, which counts its calls.
        station.window->setSchematicHooks(
            { [&] { return pads; }, [] { return QString(); }, [&] { ++opened; } });
        station.registry.run("MDI_FocusSchematic_View");
        // While the first hook returns false, the command shows no message and opens nothing.
        EXPECT_TRUE(messages.shown().empty());
        pads = true;
        station.registry.run("MDI_FocusSchematic_View");
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Information);
        EXPECT_EQ(
            messages.shown()[0].text.rfind("No Schematics File exists for this Board.", 0), 0u);
        EXPECT_EQ(opened, 0);
    }

    TEST(MainWindowStatusBar, FivePanelsWithTheirStartUpTexts)
    {
        Station station(false);
        MainWindow& w = *station.window;
        EXPECT_EQ(w.statusBar()->objectName(), QStringLiteral("staStatusBar"));
        // Panels are addressed from 1 upward, and panel 4 starts empty.
        EXPECT_EQ(w.statusText(1), QStringLiteral("Application Messages"));
        EXPECT_EQ(w.statusText(2), QStringLiteral("Absolute Coordinates"));
        EXPECT_EQ(w.statusText(3), QStringLiteral("Relative Coordinates"));
        EXPECT_TRUE(w.statusText(4).isEmpty());
        w.setStatusText(4, QStringLiteral("Selection window active."));
        EXPECT_EQ(w.statusText(4), QStringLiteral("Selection window active."));
        // Index 6 is outside the five panels, and the call is expected to change nothing.
        w.setStatusText(6, QStringLiteral("ignored"));
        // mainShell returns the window that was created last, this one.
        EXPECT_EQ(mainShell(), &w);
    }

    TEST(ToolbarImages, BindingTakesTheLastPictureOfAKeyAndHidesViewerOnlyButtons)
    {
        app();
        QToolBar bar;
        QAction* a = bar.addAction(QStringLiteral("a"));
        setToolbarKey(a, QStringLiteral("K1"));
        QAction* b = bar.addAction(QStringLiteral("b"));
        setToolbarKey(b, QStringLiteral("NoPicture"));
        QAction* viewer = bar.addAction(QStringLiteral("v"));
        setToolbarKey(viewer, QStringLiteral("MDI_Layout_ViewerOnly_DualPane"));
        QPixmap red(4, 4);
        red.fill(Qt::red);
        QPixmap blue(4, 4);
        blue.fill(Qt::blue);
        ImageList images;
        images.add(QStringLiteral("K1"), red);
        // Two pictures share key K1; binding uses the later one, so the button shows blue.
        images.add(QStringLiteral("K1"), blue);
        GLB_BindToolbarImages(&bar, images);
        EXPECT_EQ(a->icon().pixmap(4, 4).toImage().pixelColor(1, 1), QColor(Qt::blue));
        // A key that has no picture leaves the button's icon null.
        EXPECT_TRUE(b->icon().isNull());
        // Buttons for the viewer-only layouts are hidden during binding.
        EXPECT_FALSE(viewer->isVisible());
        // indexOf gives position 1, the later entry, for the duplicate key, and nothing for a key
        // that differs only in letter case.
        EXPECT_EQ(images.indexOf(QStringLiteral("K1")), 1);
        EXPECT_FALSE(images.indexOf(QStringLiteral("k1")));
    }

} // namespace
} // namespace ktv
