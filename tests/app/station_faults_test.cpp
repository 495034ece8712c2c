// Faults an operator met on the simulated station, each shown as the operator meets it: real
// clicks posted while the motion library waits in the middle of a move.
#include "demo_board_station.h"

#include "app/external_instruments.h"
#include "app/job_command_keys.h"
#include "app/job_commands.h"
#include "app/prober_adjustment.h"
#include "app/settings_dialog.h"
#include "app/snapshot_dialogs.h"
#include "app/station_startup.h"
#include "app/touch_screen_view.h"
#include "boardview/board_view_window.h"
#include "boardview/info/info_commands.h"
#include "boardview/info/net_information_window.h"
#include "database/job_database.h"
#include "database/snapshots.h"
#include "platform/command_guard.h"
#include "prober/motion_binding.h"
#include "prober/prober.h"
#include "prober/prober_port.h"
#include "prober/prober_state.h"
#include "prober/prober_window.h"
#include "signature/instrument_driver.h"
#include "signature/live/live_instrument_window.h"
#include "signature/view/signature_view_window.h"
#include "testlist/editors/inspection.h"
#include "testlist/editors/pins_list_window.h"
#include "testlist/test_list_rows.h"
#include "testpoints/test_point_keys.h"
#include "testpoints/ui/allocate_test_points_dialog.h"
#include "viewcore/view_context.h"
#include "viewcore/view_navigation.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QRadioButton>
#include <QWindow>

#include <filesystem>

namespace ktv
{
namespace
{

    namespace fs = std::filesystem;

    // What the test does each time the library runs the program's pump, before the pump itself.
    std::function<void()> gBeforePump;

    // Every wait in the motion library calls this pump. The test's hook runs first, then the
    // program's own pump delivers whatever the hook posted while the move is still under way.
    void hookedPump(std::int32_t mode)
    {
        if (gBeforePump) {
            // A copy is called, so a hook that replaces or clears gBeforePump does not destroy the
            // function while it runs.
            const std::function<void()> before = gBeforePump;
            before();
        }
        motionMessagePump(mode);
    }

    class StationFaults : public test::DemoBoardStation
    {
    protected:
        void SetUp() override
        {
            test::DemoBoardStation::SetUp();
            if (HasFatalFailure())
                return;
            // The window is reached through a lambda, so the commands find it when they run rather
            // than when they are registered.
            registerProberCommands(registry_, [this] { return window_.get(); });
            installJobCommands(*window_, registry_);
            // From here every wait of the motion library passes through hookedPump. TearDown
            // removes it.
            setMotionMessagePump(&hookedPump);
            window_->resize(1600, 1000);
            window_->show();
            // The test list as the default layout shows it.
            if (QWidget* frame = list_->parentWidget()) {
                // The frame is the test list's sub-window. Sizing and showing it makes the list's
                // toolbar buttons visible, which postClickAt asserts.
                frame->setGeometry(0, 0, 1000, 600);
                frame->show();
            }
            // The show and the geometry take effect only when events are processed, and this must
            // happen before any click is posted.
            QCoreApplication::processEvents();
        }
        void TearDown() override
        {
            // Every hook and global that this fixture or its tests set is cleared, so none reaches
            // the next test.
            gBeforePump = {};
            setMotionMessagePump(nullptr);
            setInstrumentDriver(nullptr);
            gExternalInstrumentsMode = 0;
            test::DemoBoardStation::TearDown();
        }

        // Returns null when either the toolbar or the action is missing, so callers can assert on
        // the result.
        QAction* mainToolbarAction(const char* key)
        {
            auto* bar = window_->findChild<QToolBar*>(QStringLiteral("tlbMain"));
            return bar ? bar->findChild<QAction*>(QLatin1String(key)) : nullptr;
        }
        void clickMainToolbar(const char* key)
        {
            QAction* button = mainToolbarAction(key);
            ASSERT_NE(button, nullptr) << key;
            // Triggering a disabled action does nothing, so the assertion turns a silently ignored
            // click into a failure that names the key.
            ASSERT_TRUE(button->isEnabled()) << key;
            button->trigger();
        }
        void chooseMainMenu(const char* name)
        {
            auto* item = window_->findChild<QAction*>(QLatin1String(name));
            ASSERT_NE(item, nullptr) << name;
            ASSERT_TRUE(item->isEnabled()) << name;
            item->trigger();
        }

        // A click as the window system delivers it: press and release posted to the control.
        void postClick(QWidget* control)
        {
            ASSERT_NE(control, nullptr);
            // The click lands on the control's centre.
            postClickAt(control, QPointF(control->width() / 2.0, control->height() / 2.0));
        }
        void postClickAt(QWidget* control, QPointF at)
        {
            ASSERT_NE(control, nullptr);
            ASSERT_TRUE(control->isVisible()) << control->objectName().toStdString();
            // The events are posted, not sent. They wait in the queue until some loop processes
            // events; during a move that is the library's pump, so the program meets them where a
            // real click would.
            const QPointF global = control->mapToGlobal(at);
            // The press carries the left button as both the button and the buttons held. The
            // release reports no button still held, as a real release does.
            QCoreApplication::postEvent(control,
                new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier, &mouse_));
            QCoreApplication::postEvent(control,
                new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                    Qt::NoButton, Qt::NoModifier, &mouse_));
        }

        QWidget* testListButton(const char* key)
        {
            // The toolbar's widget for the action is returned, since a posted click needs a widget
            // to receive it.
            return list_->toolbar()->widgetForAction(toolbarButton(key));
        }
        QWidget* mainToolbarButton(const char* key)
        {
            auto* bar = window_->findChild<QToolBar*>(QStringLiteral("tlbMain"));
            QAction* action = mainToolbarAction(key);
            // The action was found through the same toolbar, so bar is not null whenever action
            // is.
            return action ? bar->widgetForAction(action) : nullptr;
        }

        double gantryZ()
        {
            // Both readers ask the simulator's model, not the program, so they report where the
            // machine actually is.
            return sim().withModel(
                [](sim::MachineModel& m) { return m.axis(sim::AxisId::Z).position; });
        }
        bool needleDown()
        {
            return sim().withModel([](sim::MachineModel& m) { return m.needleDown(); });
        }

        // The test points measured by the last run (their first set-up no longer only learnt).
        int measuredPoints() const
        {
            int measured = 0;
            // After markAllLearnt, each point a run measures moves its first set-up off learnt. So
            // this count covers the points measured by that run alone.
            for (std::int32_t i = 0; i < gTestPointTable.count(); ++i)
                measured
                    += gTestPointTable[std::size_t(i)].Slot[0].Reference.SetupState != kSetupLearnt
                    ? 1
                    : 0;
            return measured;
        }
        void markAllLearnt()
        {
            // Each set-up that is not off becomes learnt. Set-ups that are off stay off.
            for (std::int32_t i = 0; i < gTestPointTable.count(); ++i)
                for (SignatureSlot& slot : gTestPointTable[std::size_t(i)].Slot)
                    if (slot.Reference.SetupState != kSetupOff)
                        slot.Reference.SetupState = kSetupLearnt;
        }

        // This device is used for every synthetic mouse event. As a member it outlives the events
        // posted with it.
        const QPointingDevice mouse_ { QStringLiteral("mouse"), 2, QInputDevice::DeviceType::Mouse,
            QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3 };
    };

    TEST_F(StationFaults, StopClickedWhileTheProberMovesStopsTestAllAfterTheCurrentPin)
    {
        // Learning every point first makes Test All measure rather than learn.
        learnAll();
        struct Case {
            const char* name;
            std::function<QWidget*()> control;
        };
        // The panel is made only when its case runs, and it lives in the test's scope, so the Stop
        // widget it yields stays valid through the run.
        std::unique_ptr<TouchScreenView> panel;
        const Case cases[] = {
            { "the test list's Stop", [this] { return testListButton("TL_StopTest"); } },
            { "the touch panel's Stop",
                [&] {
                    panel = std::make_unique<TouchScreenView>(registry_, false, window_.get());
                    panel->show();
                    QCoreApplication::processEvents();
                    return panel->findChild<QWidget*>(QStringLiteral("cmdStopAll"));
                } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case starts from all learnt, so measuredPoints counts only its own run.
            markAllLearnt();
            const double parkedZ = gantryZ();
            QWidget* stop = c.control();
            ASSERT_NE(stop, nullptr);
            int pins = 0;
            int clickedAt = -1;
            // The yield runs once per pin tested, and pins counts the calls.
            setComponentTestYield([&] { ++pins; });
            // After the third pin, the click comes while the library waits for a move.
            gBeforePump = [&] {
                // The click is posted once: when three pins have been tested and Stop is enabled.
                // clickedAt keeps the pin count at that moment.
                if (pins >= 3 && clickedAt < 0 && stop->isEnabled()) {
                    clickedAt = pins;
                    postClick(stop);
                }
            };
            // clickToolbar returns only after the run has ended, whether stopped or finished.
            clickToolbar("TL_TestAll");
            gBeforePump = {};
            setComponentTestYield({});
            ASSERT_GE(clickedAt, 3);
            // After the click, at most the pin already under way is finished.
            EXPECT_LE(pins, clickedAt + 1) << "the run goes on after the click";
            EXPECT_LT(measuredPoints(), gTestPointTable.count());
            // There is one measured point per yielded pin, so the stop left no point half
            // measured.
            EXPECT_EQ(measuredPoints(), pins);
            EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
            // The needle is up and Z parked; the program is out of test mode.
            EXPECT_FALSE(needleDown());
            EXPECT_EQ(gantryZ(), parkedZ);
            expectOutOfTestMode();
            // This case's summaries are dropped, so the next case starts empty.
            summaries_.clear();
        }
    }

    TEST_F(StationFaults, ClickOnAnotherCommandDuringAMoveRunsNothing)
    {
        // "Home" from the toolbar; in the middle of it the operator clicks the laser pointer's
        // button, then the touch panel's Test All.
        TouchScreenView panel(registry_, false, window_.get());
        panel.show();
        QCoreApplication::processEvents();
        // The laser state is kept, so a click that ran during the move would show as a change.
        const std::int16_t laser = gLaserPointerOn;
        int posted = 0;
        // Both clicks are posted on the first pump only. posted counts every pump call.
        gBeforePump = [&] {
            if (posted == 0) {
                postClick(mainToolbarButton("MDI_Set_LaserPointer_new1"));
                postClick(panel.findChild<QWidget*>(QStringLiteral("cmdTestAll")));
            }
            ++posted;
        };
        QAction* home = window_->findChild<QToolBar*>(QStringLiteral("tlbMain"))
                            ->findChild<QAction*>(QStringLiteral("MDI_Prober_Home"));
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(home->isEnabled());
        home->trigger();
        gBeforePump = {};
        // More than one pump call means the library pumped after the clicks were posted, so the
        // program received them while the move waited.
        ASSERT_GT(posted, 1);
        EXPECT_EQ(gLaserPointerOn, laser);
        EXPECT_EQ(summaries_.size(), 0u);
        // The touch panel's Test All did not run, and no summary was made.
        EXPECT_EQ(gTouchScreenTestRun, 0);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        // Out of the wait the same clicks run.
        postClick(mainToolbarButton("MDI_Set_LaserPointer_new1"));
        QCoreApplication::processEvents();
        // The same click after the move toggles the laser, which shows that the refusal above came
        // from the wait and not from the button.
        EXPECT_NE(gLaserPointerOn, laser);
    }

    TEST_F(StationFaults, AClickOnTheBoardViewDuringAMoveMovesNothing)
    {
        // Cursor tracking on: a click on the board moves the prober over the cursor.
        auto* board = new BoardView(registry_);
        window_->addChildView(board)->show();
        QCoreApplication::processEvents();
        int follows = 0;
        // Each cursor follow is counted before it moves the prober.
        setFollowCursorHook([&follows](ViewContext& view) {
            ++follows;
            PRB_FollowCursor(view.CursorX, view.CursorY);
        });
        gProberTrackCursor = -1;
        auto* picture = board->findChild<QWidget*>(QStringLiteral("picBRMain"));
        ASSERT_NE(picture, nullptr);
        const double cursorX = gBoardViewContext.CursorX;
        const double cursorY = gBoardViewContext.CursorY;
        // Away from the centre, where the cursor starts.
        const QPointF at(picture->width() / 4.0, picture->height() / 4.0);

        // In the middle of "Home" the operator clicks the board.
        bool clicked = false;
        // The board click is posted on the first pump of Home only.
        gBeforePump = [&] {
            if (!clicked) {
                clicked = true;
                postClickAt(picture, at);
            }
        };
        QAction* home = mainToolbarAction("MDI_Prober_Home");
        ASSERT_NE(home, nullptr);
        home->trigger();
        gBeforePump = {};
        ASSERT_TRUE(clicked);
        // The cursor did not move, and the prober was never asked to follow.
        EXPECT_EQ(follows, 0);
        EXPECT_EQ(gBoardViewContext.CursorX, cursorX);
        EXPECT_EQ(gBoardViewContext.CursorY, cursorY);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();

        // Out of the wait the same click places the cursor and the prober follows it.
        postClickAt(picture, at);
        QCoreApplication::processEvents();
        EXPECT_EQ(follows, 1);
        // The quarter point differs from the cursor's start, so at least one coordinate must
        // change.
        EXPECT_TRUE(gBoardViewContext.CursorX != cursorX || gBoardViewContext.CursorY != cursorY);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        gProberTrackCursor = 0;
        setFollowCursorHook({});
    }

    TEST_F(StationFaults, WindowsThatMoveTheProberStayOpenWhileTheLibraryWaits)
    {
        // The inspection window: its Close button and the window's own close button.
        {
            InspectionDialog dialog(gBoardModel, padText("U1", 20), [](std::int32_t) {});
            dialog.show();
            ASSERT_EQ(gBusyInspection, -1);
            {
                // While wait is alive the library counts as in the middle of a move. Both the
                // Close button and closing the window are refused, and gBusyInspection keeps its
                // value.
                const MotionWait wait;
                dialog.findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
                dialog.close();
            }
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(gBusyInspection, -1);
            // Out of the wait, the same Close button hides the window.
            dialog.findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(gBusyInspection, 0);
        }
        // The component pins list: closing it updates the test list's critical nets.
        {
            int updates = 0;
            PinsListServices services;
            // Counts the updates that closing the list makes; none may happen while the close is
            // refused.
            services.updateCriticalNets = [&updates] { ++updates; };
            ComponentPinsListWindow pins(gBoardModel, services);
            pins.show();
            auto* close = pins.findChild<QPushButton*>(QStringLiteral("cmdClose"));
            ASSERT_NE(close, nullptr);
            {
                const MotionWait wait;
                close->click();
                pins.close();
            }
            EXPECT_TRUE(pins.isVisible());
            EXPECT_EQ(updates, 0);
            close->click();
            EXPECT_FALSE(pins.isVisible());
            EXPECT_EQ(updates, 1);
        }
        // The live instrument with its needle down: closing would raise it.
        {
            align();
            // The cameras are empty functions and both timers are stopped, so only the clicks
            // below drive the window.
            LiveInstrumentWindow live(proberPort(), LiveCameras { [] {}, [] {} }, window_.get());
            live.liveTimer()->stop();
            live.jogPanel()->setTimersRunning(false);
            live.show();
            // Save in the jog panel lowers the needle. While the library waits, the window must
            // refuse to close and leave the needle down.
            live.jogPanel()->saveButton()->click();
            ASSERT_TRUE(needleDown());
            auto* cancel = live.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
            ASSERT_NE(cancel, nullptr);
            {
                const MotionWait wait;
                cancel->click();
                live.close();
            }
            EXPECT_TRUE(live.isVisible());
            EXPECT_TRUE(needleDown());
            cancel->click();
            EXPECT_FALSE(live.isVisible());
            // Out of the wait, Cancel closes the window and raises the needle.
            EXPECT_FALSE(needleDown());
        }
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    TEST_F(StationFaults, ClosingTheMainWindowDuringAMoveEndsNothing)
    {
        learnAll();
        markAllLearnt();
        int asked = 0;
        // The first handler counts each time the close is asked and returns true. The second does
        // nothing.
        window_->setCloseHandlers(
            [&asked] {
                ++asked;
                return true;
            },
            [] {});
        // In the middle of the run the operator clicks the window's close button.
        int pins = 0;
        bool closed = false;
        setComponentTestYield([&] { ++pins; });
        gBeforePump = [&] {
            if (pins >= 1 && !closed) {
                closed = true;
                // The event is posted to the window's native handle, which is where the window
                // system delivers a click on the close button.
                QCoreApplication::postEvent(window_->windowHandle(), new QCloseEvent);
            }
        };
        clickToolbar("TL_TestAll");
        gBeforePump = {};
        setComponentTestYield({});
        ASSERT_TRUE(closed);
        // The posted close neither asked its question nor closed the window. The run went on to
        // measure every point and made its one summary.
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(window_->isVisible());
        EXPECT_EQ(measuredPoints(), gTestPointTable.count());
        EXPECT_EQ(summaries_.size(), 1u);
        expectOutOfTestMode();
        // Out of the wait the close button asks as before.
        window_->close();
        // Once out of the wait, the close asks its question once.
        EXPECT_EQ(asked, 1);
    }

    TEST_F(StationFaults, ClicksInTheAdjustmentTabDuringItsMoveRunNothing)
    {
        SettingsDialog dialog(window_.get(), registry_);
        dialog.show();
        AdjustmentTab* tab = dialog.adjustmentTab();
        dialog.tabs()->setCurrentWidget(tab);
        QCoreApplication::processEvents();
        // The lookup uses EXPECT, not ASSERT, because gtest's ASSERT works only in a function that
        // returns void.
        const auto control = [&dialog](const char* name) {
            auto* found = dialog.findChild<QAbstractButton*>(QLatin1String(name));
            EXPECT_NE(found, nullptr) << name;
            return found;
        };
        QAbstractButton* enable = control("cbEnableAdjustment");
        // Enabling the adjustment enables its Home button, and no message may appear.
        enable->click();
        ASSERT_TRUE(control("cmdHome")->isEnabled());
        ASSERT_TRUE(messages_.shown().empty()) << messages_.texts().front();

        // While the prober homes the operator clicks the unit "Inches", the adjustment's box and
        // the dialog's Cancel.
        bool clicked = false;
        // The three clicks are posted on the first pump of the home only.
        gBeforePump = [&] {
            if (clicked)
                return;
            clicked = true;
            postClick(control("optInches"));
            postClick(enable);
            postClick(control("cmdCancel"));
        };
        control("cmdHome")->click();
        gBeforePump = {};
        ASSERT_TRUE(clicked);
        // Any click still queued is delivered here, after the home, so the checks below also catch
        // a click that ran late.
        QCoreApplication::processEvents();
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        EXPECT_TRUE(dialog.isVisible());
        // The box is still checked, millimetres are still chosen and the label still reads mm, so
        // none of the three clicks ran.
        EXPECT_TRUE(enable->isChecked());
        EXPECT_TRUE(control("optMillimetres")->isChecked());
        EXPECT_FALSE(control("optInches")->isChecked());
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblOriginXUnits"))->text(), "mm");
        // The adjustment goes on where the home left it.
        ASSERT_TRUE(control("cmdMoveToCyclinder")->isEnabled());
        // The adjustment goes on from where the home left it: the move enables saving the joystick
        // position and starts the status timer.
        control("cmdMoveToCyclinder")->click();
        EXPECT_EQ(gJoystickMode, 1);
        EXPECT_TRUE(control("cmdJoystickSave")->isEnabled());
        EXPECT_TRUE(tab->statusTimer()->isActive());

        // Out of the wait the same clicks run (the read-out's timer asks the library for the
        // position meanwhile: clicked at once, not posted).
        control("optInches")->click();
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblOriginXUnits"))->text(), "inch");
        control("cmdCancel")->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(gJoystickMode, 0);
    }

    TEST_F(StationFaults, SnapshotWindowButtonsRunNothingWhileTheLibraryWaits)
    {
        // The job path decides the snapshot folder: Board.ktv gives board_snapshots beside it.
        gJobPath = (jobs_.path() / "Board.ktv").string();
        std::string name = "Before";
        ASSERT_TRUE(installedJobCommands()->saveSnapshotNamed(name));
        const fs::path file = jobs_.path() / "board_snapshots" / "Before.kta";
        ASSERT_TRUE(fs::exists(file));
        // The chooser is set up in loading mode, and the dialog's Close puts the mode back to
        // none.
        gSnapshotMode = kSnapshotLoading;
        SnapshotChooser chooser;
        chooser.Initialize({});
        SnapshotsDialog dialog(chooser);
        dialog.show();
        auto* entries = dialog.findChild<QListWidget*>(QStringLiteral("lstSnapshots"));
        ASSERT_EQ(entries->count(), 1);
        entries->item(0)->setSelected(true);
        {
            const MotionWait wait;
            // Delete and Load are both clicked inside the wait. Afterwards the file, the visible
            // dialog and the empty snapshot path show that neither ran.
            for (const char* button : { "cmdDelete", "cmdLoad" })
                dialog.findChild<QPushButton*>(QLatin1String(button))->click();
        }
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        EXPECT_TRUE(fs::exists(file));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(gSnapshotPath, "");

        // Out of the wait, Delete asks for confirmation, and Yes removes the file.
        messages_.answer(MsgResult::Yes);
        dialog.findChild<QPushButton*>(QStringLiteral("cmdDelete"))->click();
        EXPECT_EQ(messages_.texts(), std::vector<std::string> { "Delete snapshot Before?" });
        EXPECT_FALSE(fs::exists(file));
        dialog.findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
        EXPECT_EQ(gSnapshotMode, kSnapshotNone);
    }

    // ------------------------------------------------------------------------------ saving

    TEST_F(StationFaults, SaveWritesTheJobToItsKtvFileWhateverNameTheOperatorTypes)
    {
        const fs::path board = jobs_.path() / "Board.ktv";
        // The job file exists before the save, so saving to it raises the replace question.
        ASSERT_TRUE(MDI_Write_KTVDatabase(gBoardModel, board).ok);
        gJobPath = board.string();
        ScopedRecordingFileDialogs dialogs;

        // Save from the menu: the dialog proposes the job path up to its first dot; the operator
        // takes it as it is. The job still lands in Board.ktv, after the replace question.
        gProberSafeFlyHeight += 10;
        // The operator answers with the bare name and no extension. The save must add .ktv and
        // write no file named Board.
        dialogs.answer((jobs_.path() / "Board").string());
        messages_.answer(MsgResult::Yes);
        chooseMainMenu("mnuMDI_SaveKTVDatabase");
        ASSERT_EQ(dialogs.shown().size(), 1u);
        // The proposed name is the job path up to its first dot.
        EXPECT_EQ(dialogs.shown()[0].options.fileName, (jobs_.path() / "Board").string());
        EXPECT_EQ(messages_.texts(),
            std::vector<std::string> {
                board.string() + " already exists.  Do you want to replace it?" });
        EXPECT_FALSE(fs::exists(jobs_.path() / "Board"));
        // The file holds exactly the job as it is now encoded.
        EXPECT_EQ(test::fileBytes(board), encodeJobDatabase(gBoardModel));
        EXPECT_EQ(gJobPath, board.string());

        // A new name typed bare, from the toolbar: a new job file the open dialog lists, with
        // snapshots beside it.
        messages_.clear();
        // A new bare name writes Repaired.ktv without a replace question and becomes the job path.
        dialogs.answer((jobs_.path() / "Repaired").string());
        clickMainToolbar("MDI_Save_KTVDatabase");
        const fs::path repaired = jobs_.path() / "Repaired.ktv";
        EXPECT_EQ(test::fileBytes(repaired), encodeJobDatabase(gBoardModel));
        EXPECT_EQ(gJobPath, repaired.string());
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        std::string snapshot = "Before";
        ASSERT_NE(installedJobCommands(), nullptr);
        EXPECT_TRUE(installedJobCommands()->saveSnapshotNamed(snapshot));
        // The snapshot folder follows the new job: the job name in lower case plus _snapshots.
        EXPECT_TRUE(fs::exists(jobs_.path() / "repaired_snapshots" / "Before.kta"));

        // The save offered at exit.
        gProberSafeFlyHeight += 10;
        messages_.clear();
        messages_.answer(MsgResult::Yes);
        dialogs.answer((jobs_.path() / "AtExit").string());
        // MDIForm_QueryUnload returns true to let the program close. With Yes and a bare name, the
        // job goes to AtExit.ktv.
        EXPECT_TRUE(MDIForm_QueryUnload(*window_));
        EXPECT_EQ(test::fileBytes(jobs_.path() / "AtExit.ktv"), encodeJobDatabase(gBoardModel));
        EXPECT_FALSE(fs::exists(jobs_.path() / "AtExit"));
    }

    TEST_F(StationFaults, ExitAsksTheSaveQuestionAlsoRightAfterASave)
    {
        const fs::path board = jobs_.path() / "Board.ktv";
        gJobPath = board.string();
        ScopedRecordingFileDialogs dialogs;
        dialogs.answer(board.string());
        chooseMainMenu("mnuMDI_SaveKTVDatabase");
        ASSERT_TRUE(fs::exists(board));
        ASSERT_TRUE(messages_.shown().empty()) << messages_.texts().front();

        // Nothing changed since the save: the question all the same; Cancel keeps the program.
        messages_.answer(MsgResult::Cancel);
        // Cancel keeps the program, even though nothing changed since the save.
        EXPECT_FALSE(MDIForm_QueryUnload(*window_));
        EXPECT_EQ(messages_.texts(), std::vector<std::string> { kMsgSaveJobOnClose });
    }

    // ----------------------------------------------------------------------- opening a job

    TEST_F(StationFaults, EveryWayOfOpeningAJobStartsItWithoutThePreviousJobsState)
    {
        const fs::path other = jobs_.path() / "Other.ktv";
        // Other.ktv is written with the first alignment point at Z 777, the value that every open
        // except the import must bring back.
        gBoardModel.ProberAlignment[0].Z = 777;
        ASSERT_TRUE(MDI_Write_KTVDatabase(gBoardModel, other).ok);
        const fs::path v100 = jobs_.path() / "Old.ktv";
        // This is a version-1.00 job from the fixtures; importing it must leave every alignment
        // height at 0.
        fs::copy_file(fs::path(KTV_FIXTURES_DIR) / "jobcommands" / "v100_board.ktv", v100);
        ScopedRecordingFileDialogs dialogs;
        ExternalInstruments automation(*window_, registry_);

        struct Path {
            const char* name;
            std::function<void()> open;
            std::int32_t z; // of the alignment points after the open
        };
        const Path paths[] = {
            { "the menu",
                [&] {
                    dialogs.answer(other.string());
                    chooseMainMenu("mnuMDI_OpenKTVDatabase");
                },
                777 },
            { "the toolbar",
                [&] {
                    dialogs.answer(other.string());
                    clickMainToolbar("MDI_Open_KTVDatabase");
                },
                777 },
            { "automation", [&] { automation.Open_KTVDatabase(other.string()); }, 777 },
            { "the version-1.00 import",
                [&] {
                    dialogs.answer(v100.string());
                    chooseMainMenu("mnuMDI_OpenKTV700Version1_00Database");
                },
                0 },
        };
        for (const Path& path : paths) {
            SCOPED_TRACE(path.name);
            // What the previous job left: its board height learnt, its alignment heights and its
            // alignment images.
            gZHeightLearned = 1;
            // Every point is set to 1234, so any height kept from before shows after the open.
            for (AlignmentPoint& point : gBoardModel.ProberAlignment)
                point.Z = 1234;
            // Both auto-align buttons are enabled, as an aligned job leaves them; each way of
            // opening must disable them.
            window_->MDI_DisableOrEnableAutoAlignToolBarButton(true);
            list_->TL_DisableOrEnableTestAllAutoAlignToolBarButton(true);
            messages_.clear();
            path.open();
            EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
            // z of 0 marks the import, whose job path is the imported file.
            EXPECT_EQ(gJobPath, path.z == 0 ? v100.string() : other.string());
            EXPECT_EQ(gZHeightLearned, 0);
            // After the import, every point must read 0. For the other paths the expected value is
            // the point's own, and the first point is checked on the next line.
            for (const AlignmentPoint& point : gBoardModel.ProberAlignment)
                EXPECT_EQ(point.Z, path.z == 0 ? 0 : point.Z);
            EXPECT_EQ(gBoardModel.ProberAlignment[0].Z, path.z);
            EXPECT_FALSE(mainToolbarAction("MDI_Auto_Align")->isEnabled());
            EXPECT_FALSE(list_->IsTestAllAutoAlignActive());
        }
    }

    // ------------------------------------------------------------------------ test runs

    TEST_F(StationFaults, ARefusedRepeatOfTheFailedPinsLeavesTheNextTestAllWhole)
    {
        learnAll();
        // An open on U1 pin 3 makes U1 fail, status 5, so the repeat has a failed pin to offer.
        bench_->addFault({ sim::FaultKind::Open, "U1", "3" });
        clickToolbar("TL_TestAll");
        ASSERT_EQ(rowStatus().at("U1"), "5");
        bench_->clearFaults();
        messages_.clear();
        summaries_.clear();

        struct Refusal {
            const char* name;
            std::function<void()> before, after;
        };
        bool cancelSeen = false;
        QTimer canceller;
        canceller.setInterval(5);
        // The alignment dialog runs its own modal loop, so a timer polls every 5 ms and rejects
        // the dialog whenever it is the active modal window.
        QObject::connect(&canceller, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<AlignmentDialog*>(QApplication::activeModalWidget())) {
                cancelSeen = true;
                dialog->reject();
            }
        });
        // The first refusal opens the lid for the repeat and closes it after. The second cancels
        // the alignment the repeat asks for.
        const Refusal refusals[] = {
            { "the lid is open",
                [&] { sim().withModel([](sim::MachineModel& m) { m.setLidOpen(true); }); },
                [&] { sim().withModel([](sim::MachineModel& m) { m.setLidOpen(false); }); } },
            { "the alignment is cancelled",
                [&] {
                    // Marks the board as not aligned, so the repeat opens the alignment dialog,
                    // which the timer then cancels.
                    gBoardNotAligned = -1;
                    canceller.start();
                },
                [&] {
                    canceller.stop();
                    EXPECT_TRUE(cancelSeen);
                } },
        };
        for (const Refusal& refusal : refusals) {
            SCOPED_TRACE(refusal.name);
            refusal.before();
            chooseMenu("mnuTL_RepeatTestFailedPins");
            refusal.after();
            // A refused repeat makes no summary and leaves gRepeatOnFail at 0, so the next Test
            // All covers every point.
            EXPECT_TRUE(summaries_.empty());
            EXPECT_EQ(gRepeatOnFail, 0);
            // The refused repeat's messages are dropped. If the alignment was left undone, the
            // board is aligned again before the next Test All.
            messages_.clear();

            // The next Test All probes every point again.
            if (gBoardNotAligned != 0)
                align();
            markAllLearnt();
            clickToolbar("TL_TestAll");
            EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
            EXPECT_EQ(measuredPoints(), gTestPointTable.count());
            ASSERT_EQ(summaries_.size(), 1u);
            // All three components are tested, not only the one that failed before.
            EXPECT_EQ(summaries_[0].tested, 3);
            summaries_.clear();
        }
    }

    // The instrument's driver with the open-circuit references failing (the link timed out).
    TdxFunctions gFailingReferences;
    std::int32_t failingReference(std::uint8_t*, std::int32_t, std::int16_t, std::int16_t)
    {
        return 0;
    }
    std::int32_t transmitTimeout()
    {
        return kTdxTransmitTimeout;
    }

    TEST_F(StationFaults, AFailedReloadOfTheOpenCircuitReferencesStopsThePass)
    {
        align();
        ASSERT_NE(instrumentDriver(), nullptr);
        // The copy is the installed driver with only the reference read and the error code
        // replaced. It is global, so its address stays valid while it is installed.
        gFailingReferences = *instrumentDriver();
        gFailingReferences.GetAsaOCRefData = &failingReference;
        gFailingReferences.GetDllError = &transmitTimeout;
        // This message is expected exactly once; it names the timeout that the error function
        // returns.
        const std::string hmxMessage
            = "Is the HMX Connected ?\rIs the HMX Powered Up ?\r[HMX Error DLL_COM_TX_TIMEOUT]";

        struct Run {
            const char* name;
            std::int16_t stateAfter; // of every set-up: nothing learnt, nothing tested
        };
        // A failed learning run leaves every set-up still to learn. A failed test run leaves every
        // set-up learnt, none tested.
        for (const Run& run :
            { Run { "learning", kSetupLearn }, Run { "testing", kSetupLearnt } }) {
            SCOPED_TRACE(run.name);
            // For the test run, the installed driver first learns the board, and then every set-up
            // is marked learnt.
            if (run.stateAfter == kSetupLearnt) {
                setInstrumentDriver(nullptr);
                messages_.clear();
                learnAll();
                markAllLearnt();
            }
            const double parkedZ = gantryZ();
            setInstrumentDriver(&gFailingReferences);
            messages_.clear();
            summaries_.clear();
            clickToolbar("TL_TestAll");
            // The working driver is put back right after the run, before the checks.
            setInstrumentDriver(nullptr);
            EXPECT_EQ(messages_.texts(), std::vector<std::string> { hmxMessage });
            EXPECT_TRUE(summaries_.empty());
            for (std::int32_t i = 0; i < gTestPointTable.count(); ++i)
                EXPECT_EQ(
                    gTestPointTable[std::size_t(i)].Slot[0].Reference.SetupState, run.stateAfter)
                    << i;
            EXPECT_FALSE(needleDown());
            EXPECT_EQ(gantryZ(), parkedZ);
            expectOutOfTestMode();
        }
    }

    // ------------------------------------------------------------------------ snapshots

    TEST_F(StationFaults, ASnapshotNameIsCutBeforeItsFirstDot)
    {
        gJobPath = (jobs_.path() / "Board.ktv").string();
        ASSERT_NE(installedJobCommands(), nullptr);
        std::string name = "AfterTest.v1";
        EXPECT_TRUE(installedJobCommands()->saveSnapshotNamed(name));
        const fs::path folder = jobs_.path() / "board_snapshots";
        // The name is passed by reference and comes back as the full path written. Cut at its
        // first dot, AfterTest.v1 gives AfterTest.kta.
        EXPECT_EQ(name, (folder / "AfterTest.kta").string());
        EXPECT_TRUE(fs::exists(folder / "AfterTest.kta"));
        EXPECT_FALSE(fs::exists(folder / "AfterTest.v1.kta"));
        gSnapshotMode = kSnapshotLoading;
        SnapshotChooser chooser;
        chooser.Initialize({});
        // The chooser lists the name without its folder or extension.
        EXPECT_EQ(chooser.list(), std::vector<std::string> { "AfterTest" });
        gSnapshotMode = kSnapshotNone;
    }

    TEST_F(StationFaults, ALoadedSnapshotShowsTheOpenAndShortPinsItHolds)
    {
        gJobPath = (jobs_.path() / "Board.ktv").string();
        learnAll();
        bench_->addFault({ sim::FaultKind::Open, "U1", "3" });
        bench_->addFault({ sim::FaultKind::ShortToGround, "U2", "7" });
        clickToolbar("TL_TestAll");
        std::map<std::string, std::pair<QString, QString>> afterTest;
        // Row 0 of the grid is the header, so the loop starts at 1. Each component maps to its
        // open and short columns.
        for (int r = 1; r < list_->grid().rows(); ++r)
            afterTest[list_->grid().text(r, kColComponent).toStdString()]
                = { list_->grid().text(r, kColOpen), list_->grid().text(r, kColShort) };
        // After the test with the fault, U1's open column holds 1.
        ASSERT_EQ(afterTest.at("U1").first, "1");
        std::string name = "AfterTest";
        ASSERT_TRUE(installedJobCommands()->saveSnapshotNamed(name));

        // The board is tested again without faults; then the snapshot is loaded from the menu.
        bench_->clearFaults();
        clickToolbar("TL_TestAll");
        bool chosen = false;
        QTimer chooser;
        chooser.setInterval(5);
        // The timer polls until the snapshot chooser is the active modal window, then selects its
        // only entry and loads it, once.
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<SnapshotsDialog*>(QApplication::activeModalWidget());
            if (!dialog || chosen)
                return;
            chosen = true;
            auto* entries = dialog->findChild<QListWidget*>(QStringLiteral("lstSnapshots"));
            ASSERT_EQ(entries->count(), 1);
            entries->item(0)->setSelected(true);
            dialog->findChild<QPushButton*>(QStringLiteral("cmdLoad"))->click();
        });
        chooser.start();
        chooseMainMenu("mnuMDI_LoadSnapshot");
        chooser.stop();
        ASSERT_TRUE(chosen);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        std::map<std::string, std::pair<QString, QString>> loaded;
        for (int r = 1; r < list_->grid().rows(); ++r)
            loaded[list_->grid().text(r, kColComponent).toStdString()]
                = { list_->grid().text(r, kColOpen), list_->grid().text(r, kColShort) };
        // The loaded rows match those saved, although the board was retested without faults, and
        // U1 shows failed again.
        EXPECT_EQ(loaded, afterTest);
        EXPECT_EQ(rowStatus().at("U1"), "5");
    }

    // ------------------------------------------------------------------ windows and views

    TEST_F(StationFaults, AnErrorInAnInspectionStepIsReportedAndTheWindowGoesOn)
    {
        int shown = 0;
        // The first call comes before any click (the count is 2 after one Next), so it is the Next
        // step that throws.
        InspectionDialog dialog(gBoardModel, padText("U1", 20), [&shown](std::int32_t) {
            if (++shown > 1)
                throw std::runtime_error("the prober did not move");
        });
        dialog.show();
        dialog.findChild<QPushButton*>(QStringLiteral("cmdNextPin"))->click();
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(messages_.texts(),
            std::vector<std::string> { "Run-time error\n\nthe prober did not move" });
        // The error is reported with its text, and the dialog stays enabled for further steps.
        EXPECT_TRUE(dialog.isEnabled());
        // While the library waits in the middle of a move, a step button runs nothing.
        messages_.clear();
        {
            const MotionWait wait;
            // Inside the wait, Last Pin does not reach the callback, so the count stays at 2.
            dialog.findChild<QPushButton*>(QStringLiteral("cmdLastPin"))->click();
        }
        EXPECT_EQ(shown, 2);
        EXPECT_TRUE(messages_.shown().empty());
        dialog.accept();
    }

    TEST_F(StationFaults, NodalImpedanceViewFromTheTestListsPopupBringsTheSignatureViewForward)
    {
        QMdiSubWindow* signatures = window_->addChildView(new SignatureViewWindow(registry_));
        signatures->show();
        // The main window and the test list sub-window are made active, so the check below sees
        // the popup command change the active view.
        window_->activateWindow();
        QApplication::setActiveWindow(window_.get());
        auto* area = window_->findChild<QMdiArea*>();
        ASSERT_NE(area, nullptr);
        QMdiSubWindow* testList = nullptr;
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->widget() == list_)
                testList = sub;
        ASSERT_NE(testList, nullptr);
        area->setActiveSubWindow(testList);
        QCoreApplication::processEvents();
        ASSERT_EQ(area->activeSubWindow(), testList);

        // A right click on the list; the operator chooses "Nodal Impedance View".
        bool chosen = false;
        QTimer chooser;
        chooser.setInterval(5);
        // The popup menu runs its own loop. The timer picks Nodal Impedance View from it once and
        // closes the menu.
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || chosen)
                return;
            chosen = true;
            menu->findChild<QAction*>(QStringLiteral("mnuPU_TL_AsaView"))->trigger();
            menu->close();
        });
        chooser.start();
        QWidget* grid = list_->gridView()->viewport();
        const QPointF at(20, 10);
        // A right press and release, posted to the grid's viewport at 20, 10, open the list's
        // popup.
        QCoreApplication::postEvent(grid,
            new QMouseEvent(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::RightButton,
                Qt::RightButton, Qt::NoModifier, &mouse_));
        QCoreApplication::postEvent(grid,
            new QMouseEvent(QEvent::MouseButtonRelease, at, grid->mapToGlobal(at), Qt::RightButton,
                Qt::NoButton, Qt::NoModifier, &mouse_));
        QCoreApplication::processEvents();
        chooser.stop();
        ASSERT_TRUE(chosen);
        // Once the menu is gone, the activation it caused is processed before the check.
        QCoreApplication::processEvents();
        EXPECT_EQ(area->activeSubWindow(), signatures);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    TEST_F(StationFaults, TestListIconsFollowTheComponentStates)
    {
        // Image n of the list is the picture of status number n: 1 no set-up, 2 needs learning,
        // 3 learnt (empty, as for no set-up), 4 passed, 5 failed, 6 being tested.
        const std::vector<QPixmap> icons = testListIcons();
        ASSERT_EQ(icons.size(), 6u);
        // Status 3 (learnt) has the same picture as status 1; each of the other statuses has a
        // picture of its own.
        EXPECT_EQ(icons[2].toImage(), icons[0].toImage());
        for (std::size_t i : { 1u, 3u, 4u, 5u })
            EXPECT_NE(icons[i].toImage(), icons[0].toImage()) << i + 1;
        const auto pictures = [this] {
            std::map<std::string, int> out;
            for (int r = 1; r < list_->grid().rows(); ++r) {
                // Each row's picture number must equal its status column.
                EXPECT_EQ(list_->grid().picture(r), list_->grid().text(r, kColStatus).toInt());
                out[list_->grid().text(r, kColComponent).toStdString()] = list_->grid().picture(r);
            }
            return out;
        };
        // Before learning, every component needs learning (2), and after it all are learnt (3).
        // After the run, R1 and U2 pass (4) and U1, with its open pin, fails (5).
        EXPECT_EQ(
            pictures(), (std::map<std::string, int> { { "R1", 2 }, { "U1", 2 }, { "U2", 2 } }));
        learnAll();
        EXPECT_EQ(
            pictures(), (std::map<std::string, int> { { "R1", 3 }, { "U1", 3 }, { "U2", 3 } }));
        bench_->addFault({ sim::FaultKind::Open, "U1", "3" });
        clickToolbar("TL_TestAll");
        EXPECT_EQ(
            pictures(), (std::map<std::string, int> { { "R1", 4 }, { "U1", 5 }, { "U2", 4 } }));
    }

    TEST_F(StationFaults, NetInformationOpensOnTheLastNetAddedWhereverTheCursorIs)
    {
        auto* board = new BoardView(registry_);
        window_->addChildView(board)->show();
        installBoardViewInfoCommands(
            registry_, [this] { return static_cast<QWidget*>(window_.get()); },
            [board] { return board; });
        // A pad in the middle of the pad table.
        const PadRecord pad = gPadTable[std::size_t(gPadTable.count() / 2)];
        struct Cursor {
            const char* name;
            double x, y;
        };
        // One cursor is on the pad and one far from any pad; in both cases the net window opens on
        // the last net.
        const Cursor cursors[] = {
            { "on a pad", pad.X, pad.Y },
            { "on no pad", -9000, -9000 },
        };
        for (const Cursor& cursor : cursors) {
            SCOPED_TRACE(cursor.name);
            gBoardViewContext.CursorX = cursor.x;
            gBoardViewContext.CursorY = cursor.y;
            // The display layer is the pad's own, so the first cursor lies on a pad that can be
            // hit.
            gBoardViewContext.DisplayLayer = pad.Access;
            bool seen = false;
            QTimer::singleShot(0, [&] {
                auto* nets = qobject_cast<NetInformationWindow*>(QApplication::activeModalWidget());
                ASSERT_NE(nets, nullptr);
                seen = true;
                const int rows = static_cast<int>(nets->nets().rows().size());
                ASSERT_GE(rows, 2);
                // currentRow counts from 1 and the selection model counts from 0, so both name the
                // last row.
                EXPECT_EQ(nets->currentRow(), rows);
                EXPECT_TRUE(nets->list()->selectionModel()->isRowSelected(rows - 1, {}));
                nets->accept();
            });
            ASSERT_TRUE(registry_.run("BV_Net_Information"));
            EXPECT_TRUE(seen);
        }
    }

    TEST(TestListRebuild, AFailedRebuildLeavesTheRowsTheListHad)
    {
        // The rebuild reads gBoardModel, which is emptied here and again at the end.
        gBoardModel = BoardModel {};
        const auto addPoint = [](const char* component) {
            TestPointRecord tp;
            tp.Component = component;
            tp.Pin = "1";
            gBoardModel.TestPointTable.append(tp);
        };
        addPoint("R1");
        addPoint("U1");
        FlexGridModel grid(kTestListColumns);
        TL_BuildRows(grid, {});
        // Two points give three rows: the header and one row per component.
        ASSERT_EQ(grid.rows(), 3);
        const std::string before = dumpTestList(grid).toStdString();

        // The next rebuild fails while it counts (as a count too large for its field did).
        addPoint("C3");
        // The callback receives each phase's name and throws at the one that starts with Phase 2.
        const auto failing = [](const QString& phase) {
            if (phase.startsWith(QStringLiteral("Phase 2")))
                throw std::runtime_error("Overflow");
        };
        EXPECT_THROW(TL_BuildRows(grid, failing), std::runtime_error);
        // The dump is unchanged, so the failed rebuild left the old rows and not a partly built
        // list.
        EXPECT_EQ(dumpTestList(grid).toStdString(), before);
        gBoardModel = BoardModel {};
    }

    // ------------------------------------------------------------- a component of 40,000 pins

    // A board of 40,000 vias around a small resistor, with the main window, the test list and the
    // job commands of the running program.
    class LargeComponents : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            gBoardModel = BoardModel {};
            gBoardModel.JobPath = (jobs_.path() / "Vias.ktv").string();
            PadRecord pad;
            pad.OpCode = "317";
            pad.Access = 1;
            pad.FeatureShape = 1;
            pad.FeatureSizeX = pad.FeatureSizeY = 10;
            // There are 200 vias to a row, 40 apart: via i sits at x 100 + (i % 200) * 40 and y
            // 100 + (i / 200) * 40, so pin 17 (i 16) is at 740, 100. Nets pair the vias: pins 1
            // and 2 share N0, and pin 17 is on N8.
            for (int i = 0; i < kVias; ++i) {
                pad.Component = "VIA";
                pad.Pin = std::to_string(i + 1);
                pad.NetName = "N" + std::to_string(i / 2);
                pad.HoleSize = 8;
                pad.X = 100 + (i % 200) * 40;
                pad.Y = 100 + (i / 200) * 40;
                gBoardModel.PadTable.append(pad);
            }
            // R1's two pins are at 9050 and 9100 by 9000, beyond the via grid, which ends at 8060.
            // They have no hole and sit on nets N1 and N2.
            for (int pin = 1; pin <= 2; ++pin) {
                pad.Component = "R1";
                pad.Pin = std::to_string(pin);
                pad.NetName = "N" + std::to_string(pin);
                pad.HoleSize = 0;
                pad.X = 9000 + pin * 50;
                pad.Y = 9000;
                gBoardModel.PadTable.append(pad);
            }
            gBoardModel.LayerList = { "1", "2" };
            JobTestProperties& p = gBoardModel.SetASA;
            p.SigRangeBitmask[0] = kRangeLogic;
            p.SigFreqBitmask[0] = kFrequencyMedium;
            p.Tolerance = 10;
            window_ = std::make_unique<MainWindow>(registry_);
            installJobCommands(*window_, registry_);
            list_ = new TestListWindow(registry_);
            window_->addChildView(list_);
            // Allocation is registered under its key, so the test runs it as the program would.
            registry_.add(keys::BV_Allocate_TestPoints,
                [this] { BV_Allocate_TestPoints(window_.get(), registry_); });
        }
        void TearDown() override
        {
            // The window is destroyed first, then the job.
            window_.reset();
            gBoardModel = BoardModel {};
        }

        // Component name -> pins and test points of its row.
        std::map<std::string, std::pair<QString, QString>> rows() const
        {
            std::map<std::string, std::pair<QString, QString>> out;
            for (int r = 1; r < list_->grid().rows(); ++r)
                out[list_->grid().text(r, kColComponent).toStdString()]
                    = { list_->grid().text(r, kColPins), list_->grid().text(r, kColTestPoints) };
            return out;
        }

        static constexpr int kVias = 40000;
        test::TempFolder jobs_;
        CommandRegistry registry_;
        std::unique_ptr<MainWindow> window_;
        TestListWindow* list_ = nullptr;
        ScopedRecordingMessages messages_;
    };

    TEST_F(LargeComponents, AllocationOnEveryViaKeepsItAndTheTestListShowsTheViasRow)
    {
        bool allocated = false;
        QTimer operatorAtDialog;
        operatorAtDialog.setInterval(5);
        // The handler polls for the allocation dialog, then once: all points, via elimination off,
        // allocate, close. The report opener does nothing, so no report opens.
        QObject::connect(&operatorAtDialog, &QTimer::timeout, [&] {
            auto* dialog
                = qobject_cast<AllocateTestPointsDialog*>(QApplication::activeModalWidget());
            if (!dialog || allocated)
                return;
            allocated = true;
            dialog->setReportOpener([](const QString&) {});
            dialog->findChild<QRadioButton*>(QStringLiteral("optAllPoints"))->click();
            dialog->findChild<QCheckBox*>(QStringLiteral("chkEliminateViaPoints"))
                ->setChecked(false);
            dialog->findChild<QPushButton*>(QStringLiteral("cmdAllocateTestPoint"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
        });
        operatorAtDialog.start();
        ASSERT_TRUE(registry_.run(keys::BV_Allocate_TestPoints));
        operatorAtDialog.stop();
        ASSERT_TRUE(allocated);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        // Every via and both resistor pins get a test point.
        EXPECT_EQ(gTestPointTable.count(), kVias + 2);
        const auto shown = rows();
        // The 40,000 vias form a single VIA row, whose pin and test-point counts both read 40000.
        ASSERT_EQ(shown.count("VIA"), 1u);
        EXPECT_EQ(shown.at("VIA"), std::make_pair(QString("40000"), QString("40000")));
        EXPECT_EQ(shown.at("R1"), std::make_pair(QString("2"), QString("2")));
    }

    TEST_F(LargeComponents, AJobWithATestPointOnOneOfItsViasOpensWithItsRows)
    {
        TestPointRecord tp;
        tp.Component = "VIA";
        tp.Pin = "17";
        tp.NetName = "N8";
        tp.X = 740;
        tp.Y = 100;
        tp.Access = 1;
        tp.Slot[0].RangeBitmask = kRangeLogic;
        tp.Slot[0].FrequencyBitmask = kFrequencyMedium;
        tp.Slot[0].Reference.SetupState = kSetupLearn;
        gBoardModel.TestPointTable.append(tp);
        // The job is written to the path SetUp gave and the model is emptied, so the open must
        // load everything from the file.
        const fs::path job = jobs_.path() / "Vias.ktv";
        ASSERT_TRUE(MDI_Write_KTVDatabase(gBoardModel, job).ok);
        gBoardModel = BoardModel {};

        ScopedRecordingFileDialogs dialogs;
        dialogs.answer(job.string());
        ASSERT_TRUE(registry_.run(keys::MDI_Open_KTVDatabase));
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        EXPECT_EQ(gJobPath, job.string());
        // Only VIA has a test point, and only its row shows: 40000 pins and 1 test point.
        EXPECT_EQ(rows(),
            (std::map<std::string, std::pair<QString, QString>> { { "VIA", { "40000", "1" } } }));
    }

} // namespace
} // namespace ktv
