// Behaviour the operator meets through the menus, keys and dialogs: a later alignment starts from
// the positions measured last, also after the board data was mirrored, moved or rotated; File >
// Exit always asks whether to save; snapshot names are cut before their first dot; Net
// Information opens on the last net added; the jog panel's read-outs show a value in its shortest
// general form, whole, in every window that holds the panel.
#include "boardview/fixture_board.h"
#include "boardview/main_window_fixture.h"
#include "prober/fake_motion.h"
#include "qt_test_environment.h"
#include "scoped_locale.h"
#include "screen_rules.h"
#include "snapshot_name_cases.h"
#include "station_window_support.h"
#include "temp_folder.h"

#include "app/alignment_commands.h"
#include "app/job_commands.h"
#include "app/main_window.h"
#include "app/prober_adjustment.h"
#include "app/settings_dialog.h"
#include "app/snapshot_dialogs.h"
#include "app/station_startup.h"
#include "boardview/board_transforms.h"
#include "boardview/board_view_window.h"
#include "boardview/info/info_commands.h"
#include "database/job_database.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "database/snapshots.h"
#include "manualprog/ui/manual_programming_window.h"
#include "manualprog/ui/pitch_pin_count_window.h"
#include "platform/compat/operator_messages.h"
#include "platform/dialog_fit.h"
#include "platform/file_dialogs.h"
#include "prober/alignment_dialog.h"
#include "prober/camera_switch.h"
#include "prober/jog_panel.h"
#include "prober/jog_panel_widget.h"
#include "prober/probe_calibration_dialog.h"
#include "prober/prober.h"
#include "prober/prober_keys.h"
#include "prober/prober_port.h"
#include "prober/prober_state.h"
#include "prober/safe_fly_height_dialog.h"
#include "signature/live/live_instrument_window.h"
#include "simulator/bench.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ktv
{
namespace
{

    namespace fs = std::filesystem;

    // The operator at the station: answers the modal window of a name once, when it shows, from
    // a timer of its own, so that a window an answer opens is answered too.
    class Operator
    {
    public:
        // Each call makes its own 5 ms poll timer, a child of timers_, which stops at the first
        // visible modal window of that name; several calls made before a menu item is triggered
        // therefore answer a chain of windows, each once.
        void answer(const char* name, std::function<void(QWidget&)> answer)
        {
            auto* poll = new QTimer(&timers_);
            poll->setInterval(5);
            QObject::connect(poll, &QTimer::timeout, poll, [this, poll, name, answer] {
                QWidget* modal = QApplication::activeModalWidget();
                // A window not yet shown, or of another name, is left for a later tick.
                if (!modal || !modal->isVisible() || modal->objectName() != QLatin1String(name))
                    return;
                poll->stop();
                // Counted when the window is found, before the answer runs, so a test can tell
                // that the window came up even if its answer goes wrong.
                ++answered_;
                // The answer is posted instead of run here, so it runs from the modal's event loop
                // after this timeout returns and the other poll timers keep ticking while a window
                // it opens is modal; tied to modal, it is dropped if that window is deleted first.
                QTimer::singleShot(0, modal, [modal, answer] { answer(*modal); });
            });
            poll->start();
        }
        // How many of the windows came up.
        int answered() const { return answered_; }

    private:
        // Parent of every poll timer: deleting the Operator deletes them, so a window that never
        // came up stops being waited for when the Operator goes out of scope.
        QObject timers_;
        int answered_ = 0;
    };

    // A missing child is recorded as a failure and null is returned, so the test goes on to its
    // other checks.
    template <typename W> W* child(QWidget& window, const char* name)
    {
        W* found = window.findChild<W*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Clicks only a button that was found; a missing one leaves just the recorded failure.
    void click(QWidget& window, const char* name)
    {
        if (auto* button = child<QPushButton>(window, name))
            button->click();
    }

    // ------------------------------------------------------------------- alignment positions

    // The three alignment points of the bench board (thou) and the fourth corner.
    constexpr double kPoints[4][2] = { { 300, 300 }, { 3300, 300 }, { 300, 2300 }, { 3300, 2300 } };

    class AlignmentPositions : public test::MainWindowStation
    {
    protected:
        void SetUp() override
        {
            test::MainWindowStation::SetUp();
            if (HasFatalFailure())
                return;
            // The board lies where its data says: the first alignment finds each point where the
            // camera is driven to.
            gBoardModel = test::clusteredBoard(kPoints);
            placeBoard(gBoardModel, sim::BoardPlacement { 0.0, 0.0, 0.0 });
            gBoardModel.JobPath = (jobs_.path() / "Bench.ktv").string();
            // No wait before an image is taken, and no move-all state left over from an earlier
            // test.
            gGlobalSettings.WaitBeforeTakeImage = 0;
            gMoveAllState = 0;
            MDI_Prober_Initialise();
            openMainWindow();
            installAlignmentCommands(*window_, registry_);
            // The board view is added to the main window and shown, and the window given its size,
            // before the view is initialised.
            view_ = new BoardView(registry_);
            window_->addChildView(view_)->show();
            window_->resize(1400, 900);
            window_->show();
            view_->BV_Initialise_BoardView();
            // Prober > Set 1st, 2nd and 3rd Alignment Point on three pads of the board.
            for (int i = 0; i < 3; ++i) {
                // Points 1 to 3 are set in order: the cursor goes to each point's CAD position and
                // the matching menu item records it.
                GE_SetCursor(gBoardViewContext, kPoints[i][0], kPoints[i][1], panels_);
                trigger(i == 0
                        ? "mnuBV_Set_1stAlignmentPoint"
                        : (i == 1 ? "mnuBV_Set_2ndAlignmentPoint" : "mnuBV_Set_3rdAlignmentPoint"));
            }
            ASSERT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        }
        // The move-all state and the view context are globals that outlive the fixture, so both
        // are reset before the base tear-down.
        void TearDown() override
        {
            gMoveAllState = 0;
            gBoardViewContext = ViewContext {};
            test::MainWindowStation::TearDown();
        }

        void trigger(const char* menuItem)
        {
            auto* action = window_->findChild<QAction*>(QLatin1String(menuItem));
            ASSERT_NE(action, nullptr) << menuItem;
            ASSERT_TRUE(action->isEnabled()) << menuItem;
            action->trigger();
        }

        // Prober > Align Board with an operator working the dialog; false when it did not come
        // up.
        bool alignBoard(const std::function<void(AlignmentDialog&)>& operate)
        {
            // The Operator lives only through the trigger; exactly one answered window means the
            // dialog appeared. The dynamic_cast to a reference throws if the window of that name
            // is not an AlignmentDialog.
            Operator station;
            station.answer("frmBRProberAlignment",
                [&operate](QWidget& w) { operate(dynamic_cast<AlignmentDialog&>(w)); });
            trigger("mnuMDI_Prober_Align");
            return station.answered() == 1;
        }

        // Where the camera is, in machine thou (the mapping is off while the dialog is open).
        static std::pair<double, double> cameraAt()
        {
            ProberPosition at {};
            EXPECT_TRUE(PRB_GetPosition(at));
            // The prober reports millimetres; PRB_MmToMils converts them to the thou in which the
            // points are compared.
            return { PRB_MmToMils(at.X), PRB_MmToMils(at.Y) };
        }

        static std::array<std::pair<double, double>, 3> machinePositions()
        {
            // The machine positions measured for points 1 to 3, as the board model holds them.
            std::array<std::pair<double, double>, 3> positions;
            for (std::size_t i = 0; i < 3; ++i)
                positions[i] = { gBoardModel.ProberAlignment[i].MachineX,
                    gBoardModel.ProberAlignment[i].MachineY };
            return positions;
        }

        test::NoPanels panels_;
        BoardView* view_ = nullptr;
    };

    TEST_F(AlignmentPositions, ALaterAlignmentStartsFromTheMeasuredPositionsAlsoAfterTheDataMoved)
    {
        // The first alignment: each point saved where the camera was driven.
        ASSERT_TRUE(alignBoard([](AlignmentDialog& dialog) {
            // Each Save stores the camera's position for the current point and moves on to the
            // next, so three Saves measure all three points.
            for (int point = 1; point <= 3; ++point) {
                dialog.alignment().setDescription("Corner " + std::to_string(point));
                dialog.jogPanel()->saveButton()->click();
            }
        }));
        ASSERT_EQ(gBoardNotAligned, 0);
        const auto measured = machinePositions();
        // A position of 0 marks an unmeasured point, as the cancelled alignment below shows, so
        // every coordinate must be non-zero.
        for (const auto& [x, y] : measured)
            ASSERT_TRUE(x != 0 && y != 0);

        // The board data turned or moved by the operator: only the points' CAD positions change.
        const auto answerInput = [](const char* text) {
            // Arms a handler for the next dialog shown, which must be an input dialog; it is
            // called before the menu item so the answer is ready when the question appears.
            test::whenDialogShown([text](QDialog& dialog) {
                auto* input = qobject_cast<QInputDialog*>(&dialog);
                ASSERT_NE(input, nullptr);
                input->setTextValue(QString::fromLatin1(text));
                input->accept();
            });
        };
        struct Change {
            const char* name;
            std::function<void()> make;
        };
        // The changes build on one another: each is made to the board the one before it left.
        const Change changes[] = {
            { "Mirror All (Space)", [&] { QTest::keyClick(view_->picture(), Qt::Key_Space); } },
            { "Mirror Data about Y",
                [&] {
                    answerInput("Y");
                    trigger("mnuBV_Mirror");
                } },
            { "Move Data",
                [&] {
                    // Move: the cursor is put on the first pad, Move chosen, the cursor taken +250
                    // in X and -120 in Y, and M pressed there.
                    const PadRecord& pad = gBoardModel.PadTable[0];
                    GE_SetCursor(gBoardViewContext, pad.X, pad.Y, panels_);
                    trigger("mnuBV_Move");
                    GE_SetCursor(gBoardViewContext, pad.X + 250, pad.Y - 120, panels_);
                    QTest::keyClick(view_->picture(), Qt::Key_M);
                } },
            { "Rotate Data by 90",
                [&] {
                    answerInput("90");
                    trigger("mnuBV_Rotate");
                } },
        };
        for (const Change& change : changes) {
            SCOPED_TRACE(change.name);
            // Point 1's CAD position before the change: the change must alter it, while the
            // measured machine positions stay as they were.
            const AlignmentPoint before = gBoardModel.ProberAlignment[0];
            change.make();
            EXPECT_TRUE(gBoardModel.ProberAlignment[0].X != before.X
                || gBoardModel.ProberAlignment[0].Y != before.Y)
                << "the CAD position of point 1 changed";
            EXPECT_EQ(machinePositions(), measured);

            // Align Board again: the camera goes to where point 1 was measured; Cancel keeps
            // every measured position.
            std::pair<double, double> first {};
            // The second alignment must open on point 1 with the camera driven to within 1 thou of
            // where point 1 was measured, not to where its new CAD position lies.
            ASSERT_TRUE(alignBoard([&first](AlignmentDialog& dialog) {
                EXPECT_EQ(dialog.alignment().currentPoint(), 1);
                first = cameraAt();
                click(dialog, "cmdCancel");
            }));
            EXPECT_NEAR(first.first, measured[0].first, 1.0);
            EXPECT_NEAR(first.second, measured[0].second, 1.0);
            EXPECT_EQ(machinePositions(), measured);
        }
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    TEST_F(AlignmentPositions, ACancelledFirstAlignmentLeavesOnlyTheMeasuredPosition)
    {
        // Point 1 saved, then Cancel: points 2 and 3 were never measured.
        std::pair<double, double> saved {};
        ASSERT_TRUE(alignBoard([&saved](AlignmentDialog& dialog) {
            // The camera's position at the moment of Save is what point 1 must hold afterwards,
            // within 1e-6.
            saved = cameraAt();
            dialog.jogPanel()->saveButton()->click();
            // After one Save the dialog has moved on to point 2.
            EXPECT_EQ(dialog.alignment().currentPoint(), 2);
            click(dialog, "cmdCancel");
        }));
        // -1 marks the board as not aligned after the Cancel.
        EXPECT_EQ(gBoardNotAligned, -1);
        const auto positions = machinePositions();
        EXPECT_NEAR(positions[0].first, saved.first, 1e-6);
        EXPECT_NEAR(positions[0].second, saved.second, 1e-6);
        EXPECT_NE(positions[0].first, 0);
        // Points 2 and 3 keep 0, the value of a point never measured.
        for (std::size_t i = 1; i < 3; ++i) {
            EXPECT_EQ(positions[i].first, 0) << "point " << i + 1;
            EXPECT_EQ(positions[i].second, 0) << "point " << i + 1;
        }
    }

    // ------------------------------------------------------------------------------ exit

    class ExitQuestion : public ::testing::Test
    {
    protected:
        // Only the job commands and the close query are installed; closing the window asks
        // MDIForm_QueryUnload, and the test reads its outcome through the window's visibility.
        void SetUp() override
        {
            gBoardModel.reset();
            installJobCommands(window_, registry_);
            window_.setCloseHandlers([this] { return MDIForm_QueryUnload(window_); }, {});
            window_.show();
        }
        void TearDown() override { gBoardModel.reset(); }

        void choose(const char* menuItem)
        {
            auto* action = window_.findChild<QAction*>(QLatin1String(menuItem));
            ASSERT_NE(action, nullptr) << menuItem;
            ASSERT_TRUE(action->isEnabled()) << menuItem;
            action->trigger();
        }

        test::TempStationFolder station_;
        ScopedRecordingMessages messages_;
        ScopedRecordingFileDialogs dialogs_;
        CommandRegistry registry_;
        // Declared after registry_, which it takes in its constructor: members are built in the
        // order they are declared.
        MainWindow window_ { registry_ };
    };

    TEST_F(ExitQuestion, FileExitAsksWhetherToSaveEvenRightAfterASave)
    {
        // File > Save KTV Database: the job is written, nothing has changed since.
        const fs::path job = station_.home() / "Board.ktv";
        // The save dialog is answered with a path in the home folder before Save is chosen, so the
        // job is written with nothing changed afterwards.
        dialogs_.answer(job.string());
        choose("mnuMDI_SaveKTVDatabase");
        ASSERT_TRUE(fs::exists(job));
        ASSERT_TRUE(messages_.shown().empty()) << messages_.texts().front();

        struct Case {
            const char* name;
            MsgResult answer;
            std::optional<std::string> saveAs; // the save dialog's answer after Yes
            std::vector<std::string> shown;
            bool closes;
        };
        // No comes last because it closes the window, which the cases before need open. Yes with a
        // path in a folder that does not exist makes the save fail and adds the not-saved message.
        const Case cases[] = {
            { "Cancel", MsgResult::Cancel, {}, { kMsgSaveJobOnClose }, false },
            // A save that fails keeps the program running: nothing is lost.
            { "Yes, and the save fails", MsgResult::Yes,
                (station_.home() / "missing" / "Board.ktv").string(),
                { kMsgSaveJobOnClose, kMsgJobNotSaved }, false },
            { "No", MsgResult::No, {}, { kMsgSaveJobOnClose }, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            messages_.clear();
            messages_.answer(c.answer);
            if (c.saveAs)
                dialogs_.answer(*c.saveAs);
            choose("mnuMDI_Exit");
            EXPECT_EQ(messages_.texts(), c.shown);
            ASSERT_FALSE(messages_.shown().empty());
            // In each case the first message is the save question, offering Yes, No and Cancel.
            EXPECT_EQ(messages_.shown()[0].buttons, MsgButtons::YesNoCancel);
            // Whether the window is still shown tells whether the exit went through.
            EXPECT_EQ(window_.isVisible(), !c.closes);
        }
    }

    // ------------------------------------------------------------------------- snapshots

    class SnapshotNames : public ExitQuestion
    {
    protected:
        // Snapshot globals are reset and the barcode reader turned off; the job PSU.ktv puts the
        // snapshots in psu_snapshots under the home folder, where folder() looks.
        void SetUp() override
        {
            ExitQuestion::SetUp();
            gSnapshotMode = kSnapshotNone;
            gSnapshotPath.clear();
            gSnapshotOK = 0;
            gCfgBarcodeReaderMounted = 0;
            gJobPath = (station_.home() / "PSU.ktv").string();
        }
        fs::path folder() const { return station_.home() / "psu_snapshots"; }
        // The file names in the snapshot folder, sorted so the comparison does not depend on
        // directory order.
        std::vector<std::string> snapshots() const
        {
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(folder()))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            return names;
        }
    };

    TEST_F(SnapshotNames, ANameTypedInTheSaveOrRenameDialogIsCutBeforeItsFirstDot)
    {
        // File > Save Snapshot, a name typed in the chooser and Save.
        struct Typed {
            const char* name;
            bool asked; // "Snapshot already exists, Overwrite?", answered Yes
        };
        // Worked cases, in order: "a.b" is saved as a.kta with no question; "a.kta" cuts to "a",
        // which exists, so the overwrite question is asked; "a" is asked again. The folder holds
        // one file throughout.
        for (const Typed& t :
            { Typed { "a.b", false }, Typed { "a.kta", true }, Typed { "a", true } }) {
            SCOPED_TRACE(t.name);
            messages_.clear();
            // Yes answers the overwrite question wherever it comes.
            messages_.answer(MsgResult::Yes);
            Operator station;
            station.answer("frmKTV_Snapshots", [&t](QWidget& chooser) {
                child<QLineEdit>(chooser, "txtSnapshotName")->setText(QString::fromLatin1(t.name));
                click(chooser, "cmdSave");
            });
            choose("mnuMDI_SaveSnapshot");
            EXPECT_EQ(station.answered(), 1);
            EXPECT_EQ(snapshots(), std::vector<std::string> { "a.kta" });
            EXPECT_EQ(messages_.texts(),
                t.asked ? std::vector<std::string> { kMsgSnapshotExists }
                        : std::vector<std::string> {});
        }

        // The chooser's Rename: the new name is cut alike; a snapshot given its own name keeps it.
        struct Renamed {
            const char* name;
            std::vector<std::string> files;
        };
        // "a.old" cuts to "a", the snapshot's own name, so a.kta stays; "b.x" renames it to b.kta.
        for (const Renamed& r :
            { Renamed { "a.old", { "a.kta" } }, Renamed { "b.x", { "b.kta" } } }) {
            SCOPED_TRACE(r.name);
            messages_.clear();
            Operator station;
            // The chooser's Rename opens the rename dialog, which the second answer below handles;
            // Close is clicked after that.
            station.answer("frmKTV_Snapshots", [](QWidget& chooser) {
                auto* list = child<QListWidget>(chooser, "lstSnapshots");
                ASSERT_EQ(list->count(), 1);
                list->setCurrentRow(0);
                click(chooser, "cmdRename");
                click(chooser, "cmdClose");
            });
            station.answer("frmKTV_SnapshotRename", [&r](QWidget& rename) {
                child<QLineEdit>(rename, "txtNewSnapshotFilename")
                    ->setText(QString::fromLatin1(r.name));
                click(rename, "cmdRename");
                EXPECT_FALSE(rename.isVisible()) << "the dialog closed";
            });
            choose("mnuMDI_SaveSnapshot");
            // Both the chooser and the rename dialog came up.
            EXPECT_EQ(station.answered(), 2);
            EXPECT_EQ(snapshots(), r.files);
            EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        }
        EXPECT_EQ(gBoardModel.PadTable.count(), 0);
    }

    TEST_F(SnapshotNames, TheSaveAndRenameDialogsCheckEveryNameAlike)
    {
        // The same list of names runs through both dialogs, each from an empty snapshot folder; a
        // refusal shows either the illegal-character text or the no-name text of the dialog in
        // use.
        for (const test::SnapshotNameCase& c : test::snapshotNameCases()) {
            SCOPED_TRACE(c.name);
            const QString typed = QString::fromStdString(c.name);
            const bool refused = c.refusal != test::SnapshotNameRefusal::None;
            const bool illegal = c.refusal == test::SnapshotNameRefusal::IllegalCharacter;
            // The messages expected for this name: none when it is accepted, otherwise the one
            // matching its refusal.
            const auto shown = [&](const std::string& illegalText, const char* noName) {
                return refused ? std::vector<std::string> { illegal ? illegalText : noName }
                               : std::vector<std::string> {};
            };

            // File > Save Snapshot: a refused name keeps the chooser open, and the operator
            // closes it.
            fs::remove_all(folder());
            messages_.clear();
            Operator saving;
            saving.answer("frmKTV_Snapshots", [&typed](QWidget& chooser) {
                child<QLineEdit>(chooser, "txtSnapshotName")->setText(typed);
                click(chooser, "cmdSave");
                if (chooser.isVisible())
                    click(chooser, "cmdClose");
            });
            choose("mnuMDI_SaveSnapshot");
            EXPECT_EQ(saving.answered(), 1);
            EXPECT_EQ(snapshots(),
                refused ? std::vector<std::string> {} : std::vector<std::string> { c.file });
            EXPECT_EQ(
                messages_.texts(), shown(snapshotIllegalNameMessage(), kMsgSnapshotNameMissing));

            // The chooser's Rename of the one snapshot "old": a refused name keeps the rename
            // dialog open, and the operator cancels it.
            fs::remove_all(folder());
            fs::create_directories(folder());
            // old.kta, the only snapshot, is the one renamed; a refused name must leave it as it
            // is.
            std::ofstream(folder() / "old.kta") << "old";
            messages_.clear();
            Operator renaming;
            renaming.answer("frmKTV_Snapshots", [](QWidget& chooser) {
                child<QListWidget>(chooser, "lstSnapshots")->setCurrentRow(0);
                click(chooser, "cmdRename");
                click(chooser, "cmdClose");
            });
            renaming.answer("frmKTV_SnapshotRename", [&typed](QWidget& rename) {
                child<QLineEdit>(rename, "txtNewSnapshotFilename")->setText(typed);
                click(rename, "cmdRename");
                if (rename.isVisible())
                    click(rename, "cmdCancel");
            });
            choose("mnuMDI_SaveSnapshot");
            EXPECT_EQ(renaming.answered(), 2);
            EXPECT_EQ(snapshots(), std::vector<std::string> { refused ? "old.kta" : c.file });
            EXPECT_EQ(messages_.texts(),
                shown(snapshotRenameIllegalNameMessage(), kMsgSnapshotNewNameMissing));
        }
    }

    // ------------------------------------------------------------------- net information

    class NetInformationOpening : public test::BoardViewInMainWindowTest
    {
    protected:
        void SetUp() override
        {
            test::BoardViewInMainWindowTest::SetUp();
            const auto netPad
                = [](const char* component, double x, std::int32_t net, const char* name) {
                      // Each pad sits at Y 500 on its own net; the other arguments to test::pad
                      // are the same for all three.
                      PadRecord p = test::pad(component, x, 500, 1, 40, 40, 1, net);
                      p.NetName = name;
                      return p;
                  };
            // Nets are added as 5, 9, then 7: the last one added, SIG, is neither the lowest nor
            // the highest number, so the check cannot pass by picking either.
            gPadTable.append(netPad("U1", 200, 5, "GND"));
            gPadTable.append(netPad("U2", 600, 9, "VCC"));
            gPadTable.append(netPad("U3", 1000, 7, "SIG"));
            showBoard();
            installBoardViewInfoCommands(
                registry, [this] { return static_cast<QWidget*>(window.get()); },
                [this] { return view; });
        }
    };

    TEST_F(NetInformationOpening, Highlight1stWithoutAClickHighlightsTheLastNetAdded)
    {
        struct Cursor {
            const char* name;
            double x, y;
        };
        // With the cursor on net 5's pad or on no pad at all, Highlight 1st still takes the last
        // net added.
        for (const Cursor& c : { Cursor { "on the first net's pad", 200, 500 },
                 Cursor { "on no pad", -5000, -5000 } }) {
            SCOPED_TRACE(c.name);
            // Reset so the net found can only come from this run.
            gHighlightNet1 = NetHighlight {};
            cursorTo(c.x, c.y);
            Operator station;
            station.answer("frmBRNetInformation", [](QWidget& nets) {
                click(nets, "cmdHighlight1st");
                click(nets, "cmdClose");
            });
            trigger("mnuBV_Net_Information");
            EXPECT_EQ(station.answered(), 1);
            EXPECT_EQ(gHighlightNet1.NetNumber, 7);
            // Only the first three characters are compared, so anything after the name does not
            // matter.
            EXPECT_EQ(gHighlightNet1.NetName.substr(0, 3), "SIG");
        }
    }

    // ------------------------------------------------------------------------ jog read-outs

    class NoCameras : public CameraSwitch
    {
    public:
        // Camera switches that do nothing, so the prober dialogs can be built without cameras.
        void switchCameraFront() override { }
        void switchCameraBack() override { }
    };

    // Alignment services that do nothing; saving an image reports success and automatic alignment
    // reports failure.
    class NoAlignmentServices : public AlignmentServices
    {
    public:
        void showPointOnBoardView(double, double) override { }
        void switchCameraBack() override { }
        void switchCameraFront() override { }
        bool saveBackCameraImage(const std::filesystem::path&) override { return true; }
        void setAutoAlignButtons(bool) override { }
        void pumpMessages() override { }
        bool autoAlign(const std::filesystem::path&, const AutoAlignGoOn&) override
        {
            return false;
        }
        void showAlignmentDialog() override { }
        void testListAllViews() override { }
    };

    // Fifteen significant digits with a sign, and a value next to zero in exponent form.
    constexpr double kFarX = -1234.56789012345;
    // In general form with 15 digits this reads -2.27373675443232E-13, with an upper-case E.
    constexpr double kNearY = -2.27373675443232e-13;

    class JogReadouts : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The fake motion table with its position call replaced, so every read of the position
            // gives kFarX and kNearY.
            table_ = test::FakeMotion::table();
            table_.ProberGetPosition = [](ProberPosition* p) {
                *p = {};
                p->X = kFarX;
                p->Y = kNearY;
            };
            // Installed for the whole test; TearDown removes it and resets the settings the
            // configuration window fills.
            setMotionLibrary(&table_);
            installDialogFitter();
        }
        // English number formatting, so the decimal separator is a point.
        const test::ScopedLocale locale_ { test::ScopedLocale::english() };
        ScopedRecordingMessages messages_;
        void TearDown() override
        {
            setMotionLibrary(nullptr);
            gGlobalSettings = {};
        }

        MotionFunctions table_;
    };

    TEST(JogReadoutText, TheShortestGeneralFormWithUpToFifteenDigits)
    {
        const test::ScopedLocale locale(test::ScopedLocale::english());
        struct Case {
            JogUnit unit;
            double xMm;
            JogReadout shown;
        };
        // Millimetres are divided by 0.025399956 here, not by 0.0254: 25.4 mm gives about
        // 1000.0017 mils, which is why it does not read as exactly 1 inch.
        const double mils = 25.4 / 0.025399956;
        // Machine units show the value as given; the other units go through the mils value, so
        // millimetres read about 25.400044, not 25.4.
        const Case cases[] = {
            { JogUnit::Machine, 25.4, { "25.4", "-3", "mach" } },
            { JogUnit::Millimetres, 25.4,
                { QString::number(mils * 0.0254, 'g', 15).toStdString(),
                    QString::number(-3 / 0.025399956 * 0.0254, 'g', 15).toStdString(), "mm" } },
            { JogUnit::Inches, 25.4,
                { QString::number(mils * 0.001, 'g', 15).toStdString(),
                    QString::number(-3 / 0.025399956 * 0.001, 'g', 15).toStdString(), "inch" } },
            { JogUnit::Mils, 25.4,
                { QString::number(mils, 'g', 15).toStdString(),
                    QString::number(-3 / 0.025399956, 'g', 15).toStdString(), "mils" } },
            { JogUnit::Machine, kFarX, { "-1234.56789012345", "-3", "mach" } },
            { JogUnit::Machine, kNearY, { "-2.27373675443232E-13", "-3", "mach" } },
        };
        // The Y value is -3 in every case, which machine units show as "-3".
        for (const Case& c : cases)
            EXPECT_EQ(jogReadout(c.unit, c.xMm, -3), c.shown) << c.shown.x;
        // 25.4 mm is not exactly one inch on this read-out.
        EXPECT_NE(jogReadout(JogUnit::Inches, 25.4, 0).x, "1");
    }

    TEST_F(JogReadouts, EveryWindowWithTheJogPanelShowsTheValueWhole)
    {
        NoCameras cameras;
        NoAlignmentServices services;
        KinetraxProberPort port;
        CommandRegistry registry;
        test::TempStationFolder station;
        struct Window {
            const char* name;
            std::function<std::unique_ptr<QDialog>()> open;
            // Shows the read-out in machine units.
            std::function<void(QDialog&)> readout;
        };
        // With no jog keys held and machine units chosen, one status tick fills the read-outs from
        // the fixed position.
        const auto panelReadout = [](JogPanelWidget* jog) {
            jog->setJogKeySource([] { return JogKeys {}; });
            jog->setUnit(JogUnit::Machine);
            jog->timStatus_Timer();
        };
        // Each entry opens one window holding a jog panel and puts its read-out into machine units
        // in that window's own way.
        const Window windows[] = {
            { "Align Board", [&] { return std::make_unique<AlignmentDialog>(services); },
                [&](QDialog& d) { panelReadout(dynamic_cast<AlignmentDialog&>(d).jogPanel()); } },
            { "Prober Calibration",
                [&] { return std::make_unique<ProbeCalibrationDialog>(cameras); },
                [&](QDialog& d) {
                    panelReadout(dynamic_cast<ProbeCalibrationDialog&>(d).jogPanel());
                } },
            { "Safe Fly Height", [&] { return std::make_unique<SafeFlyHeightDialog>(cameras); },
                [&](QDialog& d) {
                    panelReadout(dynamic_cast<SafeFlyHeightDialog&>(d).jogPanel());
                } },
            { "Live Instrument",
                [&] {
                    auto w = std::make_unique<LiveInstrumentWindow>(
                        port, LiveCameras { [] {}, [] {} });
                    // The live window's own timer is stopped, so the read-out changes only through
                    // the tick run by hand.
                    w->liveTimer()->stop();
                    return w;
                },
                [&](QDialog& d) {
                    panelReadout(dynamic_cast<LiveInstrumentWindow&>(d).jogPanel());
                } },
            { "KTV Configuration, Adjustment tab",
                [&] {
                    // Factory values are put in place before the configuration window is built;
                    // TearDown clears them.
                    applyFactoryValues(gGlobalSettings);
                    auto w = std::make_unique<SettingsDialog>(nullptr, registry);
                    w->adjustmentTab()->setJogKeySource([] { return JogKeys {}; });
                    return w;
                },
                [&](QDialog& d) {
                    auto& settings = dynamic_cast<SettingsDialog&>(d);
                    settings.tabs()->setCurrentWidget(settings.adjustmentTab());
                    // Events are processed so the tab switch takes effect before its options are
                    // used.
                    QCoreApplication::processEvents();
                    // The options answer only while the adjustment is on.
                    child<QWidget>(d, "frmOverAdjustment")->setEnabled(true);
                    child<QRadioButton>(d, "optMachine")->click();
                } },
            { "Pitch and Pin Count", [&] { return std::make_unique<PitchPinCountWindow>([] {}); },
                [&](QDialog& d) {
                    auto& w = dynamic_cast<PitchPinCountWindow&>(d);
                    w.setJogKeySource([] { return JogKeys {}; });
                    child<QRadioButton>(d, "optMachine")->click();
                    w.timStatus_Timer();
                } },
            { "Manual Programming",
                [&] {
                    return std::make_unique<ManualProgrammingWindow>(
                        ManualProgrammingLinks { [] {}, [] {} });
                },
                [&](QDialog& d) {
                    auto& w = dynamic_cast<ManualProgrammingWindow&>(d);
                    w.setJogKeySource([] { return JogKeys {}; });
                    child<QRadioButton>(d, "optMachine")->click();
                    w.timStatus_Timer();
                } },
        };
        for (const Window& window : windows) {
            SCOPED_TRACE(window.name);
            std::unique_ptr<QDialog> dialog = window.open();
            // Each window is shown and its pending events handled, so layout is done before and
            // after the read-out is set.
            dialog->show();
            QCoreApplication::processEvents();
            window.readout(*dialog);
            QCoreApplication::processEvents();
            auto* x = child<QLineEdit>(*dialog, "txtOriginX");
            auto* y = child<QLineEdit>(*dialog, "txtOriginY");
            ASSERT_TRUE(x && y);
            EXPECT_EQ(x->text(), QStringLiteral("-1234.56789012345"));
            EXPECT_EQ(y->text(), QStringLiteral("-2.27373675443232E-13"));
            for (QLineEdit* box : { x, y }) {
                // Each box must fit the longest expected value as well as the text it now holds,
                // in its own font.
                EXPECT_LE(box->fontMetrics().horizontalAdvance(QStringLiteral("-1234.56789012345")),
                    box->width())
                    << box->objectName().toStdString();
                EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), box->width())
                    << box->objectName().toStdString();
            }
            // The read-out and its unit inside the room the boxes leave for text.
            std::vector<std::string> cut = test::textsCut(*dialog);
            // textsCut lists what is cut short in the dialog; only the origin boxes and labels are
            // kept, by a starts-with test, and none of them may be cut.
            std::erase_if(cut, [](const std::string& what) {
                return what.rfind("txtOrigin", 0) != 0 && what.rfind("lblOrigin", 0) != 0;
            });
            EXPECT_EQ(cut, std::vector<std::string> {});
            // Rejected so each window is closed before the next one is opened.
            dialog->reject();
        }
    }

} // namespace
} // namespace ktv
