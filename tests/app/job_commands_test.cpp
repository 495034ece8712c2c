// The job commands: New Board, Open, Save, the version-1.00 import and the snapshots, with the
// operator's answers and file choices scripted, and the views recorded in the order they are run.
#include "app/job_commands.h"
#include "app/main_window.h"
#include "app/snapshot_dialogs.h"
#include "boardview/board_view_window.h"
#include "database/board_model.h"
#include "database/job_database.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "database/snapshots.h"
#include "database/version1_import.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "platform/file_dialogs.h"
#include "prober/prober_state.h"
#include "qt_test_environment.h"
#include "temp_folder.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace ktv
{
namespace
{

    namespace fs = std::filesystem;

    // Reads a whole file as bytes; a file that is missing or unreadable reads as an empty string.
    std::string slurp(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    // Writes the bytes exactly, with no newline translation, replacing any existing file. It is
    // used to plant truncated, altered or placeholder files.
    void spit(const fs::path& p, std::string_view bytes)
    {
        std::ofstream(p, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Path of a checked-in fixture file under the fixtures root.
    fs::path fixture(const char* folder, const char* name)
    {
        return fs::path(KTV_FIXTURES_DIR) / folder / name;
    }

    // Lists every entry below the folder, recursively, as sorted relative paths, folders included.
    // A missing folder or an iteration error ends the listing quietly, so a missing folder gives
    // an empty list.
    std::vector<std::string> filesIn(const fs::path& folder)
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec))
            names.push_back(fs::relative(it->path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The views as the commands call them; the board-view initialisation keeps the model in line
    // as the real one does.
    class RecordingViews : public JobViews
    {
    public:
        std::vector<std::string> calls;
        std::function<void(SnapshotChooser&)> chooser;

        // Besides recording the call, it rebuilds the layer list and clears each alignment point's
        // X, Y, machine position and description, leaving Z as it was. Tests that read gLayerList
        // or the alignment values depend on this.
        void initialiseBoardView() override
        {
            calls.emplace_back("BV_Initialise_BoardView");
            rebuildLayerList(gBoardModel);
            for (AlignmentPoint& point : gBoardModel.ProberAlignment) {
                point.X = point.Y = point.MachineX = point.MachineY = 0;
                point.Desc = "";
            }
        }
        void initialiseTestList() override { calls.emplace_back("TL_Initialise_TestList"); }
        void selectFirstLayer() override { calls.emplace_back("cboLayer"); }
        void boardViewFromGlobals() override { calls.emplace_back("BV_Display_GlobalToBoardView"); }
        void boardViewExtents() override { calls.emplace_back("BV_Display_Extents"); }
        void componentViewFromGlobals() override
        {
            calls.emplace_back("TL_Display_GlobalToComponentView");
        }
        void testListAllViews() override { calls.emplace_back("TL_Display_AllViews"); }
        void showBoardNotes() override { calls.emplace_back("frmKTV_BoardNotes"); }
        void openSchematic() override { calls.emplace_back("MDI_OpenKTV_Schematic"); }
        void clearResults() override { calls.emplace_back("TL_ClearResults"); }
        // The two directions are recorded under different names so tests can tell on from off.
        void setAutoAlignButtons(bool enable) override
        {
            calls.emplace_back(enable ? "AutoAlign on" : "AutoAlign off");
        }
        // Follow every open and every snapshot load; the station's tests check the windows.
        void autoAlignFromJob() override { }
        void showStoredResults() override { }
        void setBusy(bool) override { }
        // With no chooser script installed the chooser is closed at once. A save or load that
        // reaches it then ends without a name.
        void showSnapshotChooser(SnapshotChooser& c) override
        {
            calls.emplace_back("frmKTV_Snapshots");
            if (chooser)
                chooser(c);
            else
                c.close();
        }
    };

    // The two initialisations every New Board, open or snapshot load begins with.
    const std::vector<std::string> kNewBoardViews
        = { "BV_Initialise_BoardView", "TL_Initialise_TestList" };
    // The four refreshes that follow choosing the first layer after an open.
    const std::vector<std::string> kRefreshViews = { "BV_Display_GlobalToBoardView",
        "BV_Display_Extents", "TL_Display_GlobalToComponentView", "TL_Display_AllViews" };

    // Joins the expected call lists in order, so each test can spell out its expected sequence
    // from the shared pieces.
    std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts)
    {
        std::vector<std::string> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    }

    class JobCommandsTest : public ::testing::Test
    {
    protected:
        // Snapshot mode, path and flag, the barcode setting and the model are globals, so each
        // test resets them. The work folder is created inside the temporary station home.
        void SetUp() override
        {
            gSnapshotMode = kSnapshotNone;
            gSnapshotPath.clear();
            gSnapshotOK = 0;
            gCfgBarcodeReaderMounted = 0;
            gBoardModel.reset();
            work = station.home() / "work";
            fs::create_directories(work);
        }
        // The barcode source is static on SnapshotChooser, so a lambda installed by one test must
        // not outlive that test.
        void TearDown() override { SnapshotChooser::setBarcodeSource(nullptr); }

        // Opens a file through the dialog, as the menu does.
        bool openThroughDialog(const fs::path& file)
        {
            dialogs.answer(file.string());
            // An empty path makes Open_KTVDatabase ask through the file dialog, which takes the
            // answer queued just before.
            return commands.Open_KTVDatabase({});
        }

        bool saveAs(const fs::path& file)
        {
            dialogs.answer(file.string());
            // The save always asks through the dialog, so queuing the path first makes this a Save
            // As.
            return commands.MDI_Save_KTVDatabase();
        }

        // The job PSU.ktv in the work folder, holding the small board.
        fs::path psuJob()
        {
            // Opening small.ktv shows the Low Profile Flight warning, which is cleared below
            // together with the recorded view calls, so each test starts from a quiet state.
            EXPECT_TRUE(openThroughDialog(fixture("jobdb", "small.ktv")));
            const fs::path psu = work / "PSU.ktv";
            // Saving as PSU.ktv gives the job the snapshot folder psu_snapshots in the work
            // folder.
            EXPECT_TRUE(saveAs(psu));
            messages.clear();
            views.calls.clear();
            return psu;
        }

        test::TempStationFolder station;
        ScopedRecordingMessages messages;
        ScopedRecordingFileDialogs dialogs;
        RecordingViews views;
        JobCommands commands { views };
        fs::path work;
    };

    // ------------------------------------------------------------------------- new board

    TEST_F(JobCommandsTest, NewBoardAsksFirstAndThenStartsAnUntitledBoard)
    {
        ASSERT_TRUE(openThroughDialog(fixture("jobdb", "small.ktv")));
        views.calls.clear();
        messages.clear();
        // Set to -1 so the test can check that New Board puts it back to 0.
        gTouchScreenTestRun = -1;

        // The question is shown once per call; No must leave the loaded board and the views
        // untouched.
        messages.answer(MsgResult::No);
        commands.MDI_NewBoard_WithConfirmation();
        ASSERT_EQ(messages.shown().size(), 1u);
        const OperatorMessage& question = messages.shown().front();
        // The two sentences are separated by a bare carriage return.
        EXPECT_EQ(question.text,
            "The New Board option clears all currently loaded information.  Please ensure that "
            "you have Saved your data.\rAre you sure you want to continue?");
        EXPECT_EQ(question.buttons, MsgButtons::YesNo);
        EXPECT_EQ(question.icon, MsgIcon::Question);
        // The default button is the second one (No).
        EXPECT_EQ(question.defaultButton, 2);
        EXPECT_TRUE(views.calls.empty());
        EXPECT_EQ(gPadTable.count(), 2);

        messages.answer(MsgResult::Yes);
        commands.MDI_NewBoard_WithConfirmation();
        // New Board runs only the two initialisations, then turns auto-align off; there are no
        // refreshes and no schematic.
        EXPECT_EQ(views.calls, concat({ kNewBoardViews, { "AutoAlign off" } }));
        EXPECT_EQ(gPadTable.count(), 0);
        EXPECT_EQ(gTestPointTable.count(), 0);
        // The untitled job is placed in the station folder.
        EXPECT_EQ(gJobPath, (paths::stationFolder() / "Untitled.KTV").string());
        EXPECT_EQ(gTouchScreenTestRun, 0);
        // The layer list comes from the recording initialiseBoardView, which rebuilds it from the
        // now empty model.
        EXPECT_EQ(gLayerList, (std::vector<std::string> { "1", "2" }));
    }

    // ------------------------------------------------------------------------------ open

    TEST_F(JobCommandsTest, OpenSaveAsAndReopenKeepEveryByte)
    {
        const fs::path golden = fixture("jobdb", "small.ktv");
        ASSERT_TRUE(openThroughDialog(golden));
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].mode, FileDialogMode::Open);
        EXPECT_EQ(dialogs.shown()[0].options.title, "Open KTV Database");
        EXPECT_EQ(dialogs.shown()[0].options.filter, "KTV (*.ktv)|*.ktv");
        // Open proposes no file name.
        EXPECT_EQ(dialogs.shown()[0].options.fileName, "");

        EXPECT_EQ(views.calls,
            concat({ kNewBoardViews, { "cboLayer" }, kRefreshViews, { "MDI_OpenKTV_Schematic" } }));
        EXPECT_EQ(gJobPath, golden.string());
        EXPECT_EQ(gLayerCodeThrough, "n/a");
        EXPECT_EQ(gLayerCodeTop, "1");
        EXPECT_EQ(gLayerCodeBottom, "2");
        EXPECT_EQ(gDisplayLayer, 1);
        // After an open, gBoardNotAligned and gTestPointsChanged are -1.
        EXPECT_EQ(gBoardNotAligned, -1);
        EXPECT_EQ(gTestPointsChanged, -1);
        EXPECT_EQ(gPadTable.count(), 2);

        const fs::path copy = work / "copy.ktv";
        ASSERT_TRUE(saveAs(copy));
        EXPECT_EQ(dialogs.shown()[1].mode, FileDialogMode::Save);
        EXPECT_EQ(dialogs.shown()[1].options.title, "Save KTV Database");
        // Save As proposes the opened job's path up to the first dot of its file name.
        EXPECT_EQ(dialogs.shown()[1].options.fileName, (golden.parent_path() / "small").string());
        EXPECT_EQ(gJobPath, copy.string());
        // A save ends its view calls with BV_Display_Extents.
        EXPECT_EQ(views.calls.back(), "BV_Display_Extents");
        // Open followed by save reproduces the fixture byte for byte. Saving again after reopening
        // the copy checks that the round trip is stable.
        EXPECT_EQ(slurp(copy), slurp(golden));

        ASSERT_TRUE(openThroughDialog(copy));
        const fs::path again = work / "again.ktv";
        ASSERT_TRUE(saveAs(again));
        EXPECT_EQ(slurp(again), slurp(copy));
    }

    TEST_F(JobCommandsTest, NewBoardSavedAndReopenedKeepsEveryByte)
    {
        messages.answer(MsgResult::Yes);
        commands.MDI_NewBoard_WithConfirmation();
        const fs::path first = work / "blank.ktv";
        ASSERT_TRUE(saveAs(first));
        ASSERT_TRUE(openThroughDialog(first));
        const fs::path second = work / "blank2.ktv";
        ASSERT_TRUE(saveAs(second));
        // A blank board also survives save, open and save unchanged, and its reopened layer list
        // is still the two default layers.
        EXPECT_EQ(slurp(second), slurp(first));
        EXPECT_EQ(gLayerList, (std::vector<std::string> { "1", "2" }));
    }

    TEST_F(JobCommandsTest, CancelledOpenKeepsTheJob)
    {
        ASSERT_TRUE(openThroughDialog(fixture("jobdb", "small.ktv")));
        // The encoded model is the reference for "nothing changed". It is compared after the
        // cancelled open, together with the job path and the layer list.
        const std::string before = encodeJobDatabase(gBoardModel);
        const std::string path = gJobPath;
        views.calls.clear();
        messages.clear();

        dialogs.answer(std::nullopt);
        // A cancelled dialog makes the open return false, with no message and no view calls.
        EXPECT_FALSE(commands.Open_KTVDatabase({}));
        EXPECT_TRUE(messages.shown().empty());
        EXPECT_TRUE(views.calls.empty());
        EXPECT_EQ(gJobPath, path);
        EXPECT_EQ(gLayerList, (std::vector<std::string> { "1", "2" }));
        EXPECT_EQ(encodeJobDatabase(gBoardModel), before);
    }

    TEST_F(JobCommandsTest, AFileThatCannotBeOpenedLeavesTheJobAsItWas)
    {
        const std::string small = slurp(fixture("jobdb", "small.ktv"));
        // A copy cut to its first 3000 bytes.
        spit(work / "cut.ktv", small.substr(0, 3000));
        std::string old = small;
        // Four bytes at offset 21 are overwritten with "1.00"; this copy is the one answered with
        // kMsgOldVersion before the general failure message.
        old.replace(21, 4, "1.00");
        spit(work / "old.ktv", old);
        struct Case {
            fs::path file;
            std::vector<std::string> texts;
        };
        // Each failing file gives its messages in this order. The open returns false, runs no view
        // calls, and keeps both the job path and the model of small.ktv.
        const std::vector<Case> cases = {
            { work / "missing.ktv", { kMsgJobNotOpened } },
            { work / "cut.ktv", { kMsgJobNotOpened } },
            { work / "old.ktv", { kMsgOldVersion, kMsgJobNotOpened } },
            // No layer list: nothing can be shown.
            { fixture("jobdb", "empty.ktv"), { kMsgJobNotOpened } },
        };
        ASSERT_TRUE(openThroughDialog(fixture("jobdb", "small.ktv")));
        const std::string before = encodeJobDatabase(gBoardModel);
        const std::string path = gJobPath;
        for (const Case& c : cases) {
            messages.clear();
            views.calls.clear();
            EXPECT_FALSE(openThroughDialog(c.file)) << c.file;
            EXPECT_EQ(messages.texts(), c.texts) << c.file;
            EXPECT_TRUE(views.calls.empty()) << c.file;
            EXPECT_EQ(gJobPath, path) << c.file;
            EXPECT_EQ(encodeJobDatabase(gBoardModel), before) << c.file;
        }
    }

    TEST_F(JobCommandsTest, LowProfileFlightIsWarnedOfFromTheMenuOnly)
    {
        // small.ktv flies at the Low Profile Flight height.
        const fs::path job = fixture("jobdb", "small.ktv");
        ASSERT_TRUE(openThroughDialog(job));
        ASSERT_EQ(messages.shown().size(), 1u);
        // An open from the menu warns with an exclamation icon, because the job's safe fly height
        // is the Low Profile Flight height.
        EXPECT_EQ(messages.shown()[0].text, kMsgLowProfileFlight);
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(gProberSafeFlyHeight, kLowProfileFlight);

        messages.clear();
        // The external-mode open takes the path directly: no dialog, no warning, and
        // gAutomationOpenFlag ends at 0.
        EXPECT_TRUE(commands.Open_KTVDatabaseExternalMode(job.string()));
        EXPECT_TRUE(messages.shown().empty());
        EXPECT_EQ(gAutomationOpenFlag, 0);
        EXPECT_EQ(gJobPath, job.string());
        EXPECT_EQ(dialogs.shown().size(), 1u) << "a path opens without a dialog";
    }

    TEST_F(JobCommandsTest, SettingsAddBoardNotesAndClearedResultsToAnOpen)
    {
        gCfgShowBoardNotesOnFileOpen = 1;
        gCfgClearResultAfterPrinting = 1;
        // The reset reads ktv.ini again: the two settings must be in it.
        CFG_SaveGlobalSettings();
        ASSERT_TRUE(openThroughDialog(fixture("jobdb", "small.ktv")));
        // With both settings on, board notes come before the schematic and the results are cleared
        // last.
        EXPECT_EQ(views.calls,
            concat({ kNewBoardViews, { "cboLayer" }, kRefreshViews,
                { "frmKTV_BoardNotes", "MDI_OpenKTV_Schematic", "TL_ClearResults" } }));
        // Both settings are switched off and saved again so that ktv.ini does not carry them into
        // later tests.
        gCfgShowBoardNotesOnFileOpen = 0;
        gCfgClearResultAfterPrinting = 0;
        CFG_SaveGlobalSettings();
    }

    // ------------------------------------------------------------------------------ save

    TEST_F(JobCommandsTest, SaveProposesTheJobPathBeforeTheFirstDotOfItsFileName)
    {
        // A board read from a CAD file is proposed beside that file.
        const std::vector<std::pair<std::string, std::string>> cases = {
            { "/jobs/Board.rev.ktv", "/jobs/Board" },
            { "/jobs.old/Board.ktv", "/jobs.old/Board" },
            { "/jobs/Untitled.KTV", "/jobs/Untitled" },
            { "/cad/PSU.rev2.cad", "/cad/PSU" },
            { "/jobs.old/Board", "" },
        };
        for (const auto& [job, proposed] : cases) {
            gJobPath = job;
            // Every dialog is cancelled, so the save returns false and the job path stays as set.
            dialogs.answer(std::nullopt);
            EXPECT_FALSE(commands.MDI_Save_KTVDatabase());
            EXPECT_EQ(dialogs.shown().back().options.fileName, proposed) << job;
            // The proposal goes only into the file name; the dialog's folder stays empty.
            EXPECT_EQ(dialogs.shown().back().options.folder, "") << job;
            EXPECT_EQ(gJobPath, job);
        }
        EXPECT_TRUE(messages.shown().empty());
    }

    TEST_F(JobCommandsTest, SaveOverAnExistingFileAsksFirst)
    {
        const fs::path target = work / "Board.ktv";
        spit(target, "older job");
        const std::string path = gJobPath;

        // Answering No to the overwrite question fails the save and keeps both the old file and
        // the job path.
        messages.answer(MsgResult::No);
        EXPECT_FALSE(saveAs(target));
        ASSERT_EQ(messages.shown().size(), 1u);
        // This question shows the target's full path.
        EXPECT_EQ(messages.shown()[0].text,
            target.string() + " already exists.  Do you want to replace it?");
        EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(messages.shown()[0].defaultButton, 2);
        EXPECT_EQ(slurp(target), "older job");
        EXPECT_EQ(gJobPath, path);

        messages.answer(MsgResult::Yes);
        EXPECT_TRUE(saveAs(target));
        // After a Yes the file holds exactly the encoded model, and the job takes the new path.
        EXPECT_EQ(slurp(target), encodeJobDatabase(gBoardModel));
        EXPECT_EQ(gJobPath, target.string());
    }

    TEST_F(JobCommandsTest, AFailedSaveKeepsTheOldFileAndSaysSo)
    {
        // A folder where the file should go cannot be replaced by it.
        const fs::path folder = work / "taken.ktv";
        fs::create_directories(folder / "inside");
        const std::string path = gJobPath;
        for (const fs::path& target : { work / "no such folder" / "Board.ktv", folder }) {
            messages.clear();
            // Yes is queued for the overwrite question that the folder target raises, so that the
            // failure is the write itself.
            messages.answer(MsgResult::Yes);
            EXPECT_FALSE(saveAs(target)) << target;
            // Only the last message is checked, because the folder target shows the question
            // before the failure.
            EXPECT_EQ(messages.texts().back(), kMsgJobNotSaved) << target;
            EXPECT_EQ(gJobPath, path) << target;
        }
        // The failed save leaves the folder and its content in place, and does not create the
        // missing folder.
        EXPECT_TRUE(fs::is_directory(folder / "inside"));
        EXPECT_FALSE(fs::exists(work / "no such folder"));
    }

    // -------------------------------------------------------------------------- snapshots

    TEST_F(JobCommandsTest, SnapshotIsSavedInTheJobsSnapshotFolderAndLoadsBackEqual)
    {
        const fs::path psu = psuJob();
        const std::string saved = encodeJobDatabase(gBoardModel);

        std::string name = "Before Repair";
        // The name is taken by reference and replaced with the full path of the file written on
        // success.
        EXPECT_TRUE(commands.saveSnapshotNamed(name));
        // The folder is named after the job's file name in lower case plus "_snapshots", placed
        // beside the job; the file is the name plus ".kta".
        const fs::path file = work / "psu_snapshots" / "Before Repair.kta";
        EXPECT_EQ(name, file.string());
        // A snapshot holds the same bytes as the job database encoding of the model.
        EXPECT_EQ(slurp(file), saved);
        EXPECT_TRUE(messages.shown().empty());
        // A save through saveSnapshotNamed leaves the snapshot mode and the path reset.
        EXPECT_EQ(gSnapshotMode, kSnapshotNone);
        EXPECT_EQ(gSnapshotPath, "");

        // The board changes; loading the snapshot brings it back and keeps the job.
        gPadTable.clear();
        gTestPointTable.clear();
        gBoardNotAligned = 0;
        views.calls.clear();
        // The chooser runs in loading mode. It lists the saved name without its extension, and
        // loading it by name must succeed.
        views.chooser = [](SnapshotChooser& chooser) {
            EXPECT_EQ(gSnapshotMode, kSnapshotLoading);
            EXPECT_EQ(chooser.list(), (std::vector<std::string> { "Before Repair" }));
            chooser.nameBox = "Before Repair";
            EXPECT_TRUE(chooser.load());
        };
        // A load first shows the chooser, then runs the same view sequence as an open, with no
        // warning, notes or cleared results.
        commands.MDI_LoadSnapshot(gSnapshotPath);
        EXPECT_EQ(encodeJobDatabase(gBoardModel), saved);
        // Loading a snapshot keeps the job's own path, not the snapshot's.
        EXPECT_EQ(gJobPath, psu.string());
        EXPECT_EQ(gBoardNotAligned, -1);
        EXPECT_EQ(gTestPointsChanged, -1);
        EXPECT_EQ(views.calls,
            concat({ { "frmKTV_Snapshots" }, kNewBoardViews, { "cboLayer" }, kRefreshViews,
                { "MDI_OpenKTV_Schematic" } }));
        // No Low Profile Flight warning, no notes, nothing else shown.
        EXPECT_TRUE(messages.shown().empty());
        EXPECT_EQ(gSnapshotMode, kSnapshotNone);
        EXPECT_EQ(gSnapshotPath, "");

        // A plain save after it writes the job, not the snapshot.
        dialogs.answer(psu.string());
        messages.answer(MsgResult::Yes);
        EXPECT_TRUE(commands.MDI_Save_KTVDatabase());
        // After a load, Save proposes the job again (work/PSU), not the snapshot.
        EXPECT_EQ(dialogs.shown().back().options.fileName, (work / "PSU").string());
    }

    TEST_F(JobCommandsTest, NamesThatAreNoBareFileNamesAreRefusedAndNothingIsWritten)
    {
        psuJob();
        // Each name contains a character or a path part that is refused. Every one gives the same
        // single message with an exclamation icon and writes nothing.
        const std::vector<std::string> names = { "a/b", "a\\b", "a:b", "../outside", "tab\tname",
            "x*", "q?", "say\"", "<in", "out>", "pipe|" };
        // The lines are separated by two bare carriage returns, unlike the rename message checked
        // later.
        const std::string expected = "Snapshot name cannot contain the following characters:\r\r"
                                     "\\ / : * ? \" < > |";
        const auto before = filesIn(station.home());
        for (const std::string& bad : names) {
            messages.clear();
            std::string name = bad;
            EXPECT_FALSE(commands.saveSnapshotNamed(name)) << bad;
            ASSERT_EQ(messages.shown().size(), 1u) << bad;
            EXPECT_EQ(messages.shown()[0].text, expected) << bad;
            EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Exclamation);
        }
        // Without a name the operator is shown the chooser; closed without a name, nothing is
        // written and no path comes back.
        std::string empty;
        messages.clear();
        views.calls.clear();
        views.chooser = [](SnapshotChooser& chooser) { chooser.close(); };
        // An empty name opens the chooser. Closing it returns false and leaves the name empty
        // instead of setting a path.
        EXPECT_FALSE(commands.saveSnapshotNamed(empty));
        EXPECT_EQ(empty, "");
        EXPECT_EQ(views.calls, std::vector<std::string> { "frmKTV_Snapshots" });
        EXPECT_TRUE(messages.shown().empty());
        // The script is cleared so later calls fall back to closing the chooser.
        views.chooser = {};
        // Only the (empty) snapshot folder was made.
        auto after = filesIn(station.home());
        // The recursive listing names the snapshot folder as "work/psu_snapshots". It is removed
        // from the listing, since the save creates it even when nothing is written.
        after.erase(std::remove(after.begin(), after.end(), "work/psu_snapshots"), after.end());
        EXPECT_EQ(after, before);
        EXPECT_TRUE(filesIn(work / "psu_snapshots").empty());
    }

    TEST_F(JobCommandsTest, SnapshotNamesEndAtTheirFirstDotAndAnOverwriteIsAskedFor)
    {
        psuJob();
        const fs::path file = work / "psu_snapshots" / "a.kta";
        // "a.b" and "a.kta" are both cut at their first dot and give a.kta. The first save finds
        // no file; the later two find it and ask, and the queued Yes lets each of them replace it.
        for (const char* given : { "a.b", "a.kta", "a" }) {
            messages.clear();
            messages.answer(MsgResult::Yes);
            std::string name = given;
            EXPECT_TRUE(commands.saveSnapshotNamed(name)) << given;
            EXPECT_EQ(name, file.string());
            EXPECT_EQ(messages.texts(),
                std::string(given) == "a.b" ? std::vector<std::string> {}
                                            : std::vector<std::string> { kMsgSnapshotExists })
                << given;
        }

        // The file's content is replaced so that a No can be shown to leave it as it is.
        spit(file, "kept");
        messages.answer(MsgResult::No);
        std::string name = "a";
        EXPECT_FALSE(commands.saveSnapshotNamed(name));
        EXPECT_EQ(slurp(file), "kept");
    }

    TEST_F(JobCommandsTest, ABarcodeReadingNamesTheSnapshotAndIsCheckedLikeATypedName)
    {
        psuJob();
        // With a barcode reader mounted, the reading replaces the name the caller passed in, so
        // "Client name" is never written.
        gCfgBarcodeReaderMounted = 1;
        std::string reading = "Board 7";
        SnapshotChooser::setBarcodeSource([&] { return reading; });
        std::string name = "Client name";
        EXPECT_TRUE(commands.saveSnapshotNamed(name));
        EXPECT_EQ(name, (work / "psu_snapshots" / "Board 7.kta").string());
        EXPECT_FALSE(fs::exists(work / "psu_snapshots" / "Client name.kta"));

        // A reading with path parts is refused with the same message as a typed name, and only the
        // earlier file remains.
        reading = "../../escape";
        name = "Client name";
        EXPECT_FALSE(commands.saveSnapshotNamed(name));
        EXPECT_EQ(messages.texts(), (std::vector<std::string> { snapshotIllegalNameMessage() }));
        EXPECT_EQ(filesIn(work / "psu_snapshots"), (std::vector<std::string> { "Board 7.kta" }));
        gCfgBarcodeReaderMounted = 0;
    }

    TEST_F(JobCommandsTest, AJobWithoutKtvInItsNameHasNoSnapshots)
    {
        // The job's file name does not end in .ktv, so there is no snapshot folder. Save and load
        // each report their error, and nothing is written to the work folder.
        gJobPath = (work / "board.cad").string();
        std::string name = "First";
        EXPECT_FALSE(commands.saveSnapshotNamed(name));
        EXPECT_EQ(messages.texts(),
            (std::vector<std::string> { "Error saving snapshot Invalid procedure call or "
                                        "argument" }));
        messages.clear();
        commands.MDI_LoadSnapshot(gSnapshotPath);
        EXPECT_EQ(messages.texts(),
            (std::vector<std::string> { "Error opening snapshot Invalid procedure call or "
                                        "argument" }));
        EXPECT_TRUE(filesIn(work).empty());
        EXPECT_EQ(gSnapshotMode, kSnapshotNone);
    }

    TEST_F(JobCommandsTest, ASnapshotThatCannotBeLoadedLeavesTheBoardAsItWas)
    {
        const fs::path psu = psuJob();
        const fs::path folder = work / "psu_snapshots";
        fs::create_directories(folder);
        // A snapshot cut to 4000 bytes.
        spit(folder / "cut.kta", slurp(psu).substr(0, 4000));
        std::string old = slurp(psu);
        // The same four-byte change at offset 21 as for the job open. "gone" below names a
        // snapshot that was never written.
        old.replace(21, 4, "1.00");
        spit(folder / "old.kta", old);
        const std::string before = encodeJobDatabase(gBoardModel);
        for (const char* entry : { "cut", "old", "gone" }) {
            messages.clear();
            views.calls.clear();
            // The chooser loads each entry by name. The command, not the chooser, then finds that
            // the entry cannot be read.
            views.chooser = [entry](SnapshotChooser& chooser) {
                chooser.nameBox = entry;
                EXPECT_TRUE(chooser.load());
            };
            commands.MDI_LoadSnapshot(gSnapshotPath);
            ASSERT_FALSE(messages.texts().empty()) << entry;
            // A prefix test: the last message must begin with kMsgErrorOpeningSnapshot.
            EXPECT_EQ(messages.texts().back().rfind(kMsgErrorOpeningSnapshot, 0), 0u) << entry;
            // A failed load runs no view calls beyond the chooser, and the model and the job path
            // stay as they were.
            EXPECT_EQ(views.calls, (std::vector<std::string> { "frmKTV_Snapshots" })) << entry;
            EXPECT_EQ(encodeJobDatabase(gBoardModel), before) << entry;
            EXPECT_EQ(gJobPath, psu.string());
        }
        // Closing the chooser loads nothing.
        messages.clear();
        // A load followed by closing the chooser loads nothing and shows nothing, so closing
        // overrides the selection made by load.
        views.chooser = [](SnapshotChooser& chooser) {
            chooser.nameBox = "cut";
            EXPECT_TRUE(chooser.load());
            chooser.close();
        };
        commands.MDI_LoadSnapshot(gSnapshotPath);
        EXPECT_TRUE(messages.shown().empty());
        EXPECT_EQ(encodeJobDatabase(gBoardModel), before);
    }

    TEST(Snapshots, FolderComesFromTheJobsFileName)
    {
        // The folder uses the lower-case file name without its last extension: "Board.rev.ktv"
        // gives "board.rev_snapshots". A .KTV extension in upper case also counts.
        EXPECT_EQ(snapshotFolder("/jobs/Board7.KTV"), fs::path("/jobs/board7_snapshots"));
        EXPECT_EQ(snapshotFolder("/work/PSU.ktv"), fs::path("/work/psu_snapshots"));
        EXPECT_EQ(
            snapshotFolder("/a.ktv.d/Board.rev.ktv"), fs::path("/a.ktv.d/board.rev_snapshots"));
        // Only the job's own file name is checked for .ktv: a folder named jobs.ktv does not give
        // board.cad a snapshot folder.
        EXPECT_EQ(snapshotFolder("/jobs.ktv/board.cad"), std::nullopt);
        // Snapshot file names are cut at their first dot and get ".kta". A name with nothing
        // before its first dot, such as ".old", gives the empty string, as "" does.
        EXPECT_EQ(snapshotFileName("Learnt.old"), "Learnt.kta");
        EXPECT_EQ(snapshotFileName("a.kta"), "a.kta");
        EXPECT_EQ(snapshotFileName(".old"), "");
        EXPECT_EQ(snapshotFileName(""), "");
    }

    TEST_F(JobCommandsTest, TheChooserListsOnlyTheSnapshotsOfItsOwnFolder)
    {
        psuJob();
        const fs::path folder = work / "psu_snapshots";
        // Distractors: a folder named D.kta, a .txt file, a .kta file outside the folder, and a
        // link inside the folder that points to it.
        fs::create_directories(folder / "D.kta");
        for (const char* name : { "B1.kta", "B2.kta", "C.kta", "notes.txt" })
            spit(folder / name, "x");
        spit(work / "Outside.kta", "x");
        fs::create_symlink(work / "Outside.kta", folder / "Link.kta");

        gSnapshotMode = kSnapshotLoading;
        SnapshotChooser chooser;
        // Initialize sets the filter to "*" and lists only the regular .kta files directly in the
        // folder, sorted and without their extension.
        chooser.Initialize({});
        EXPECT_EQ(chooser.filter, "*");
        EXPECT_EQ(chooser.list(), (std::vector<std::string> { "B1", "B2", "C" }));
        chooser.filter = "B*";
        EXPECT_EQ(chooser.list(), (std::vector<std::string> { "B1", "B2" }));
        // Filters with path parts list nothing, even ones that would reach back into the folder.
        chooser.filter = "../*";
        EXPECT_TRUE(chooser.list().empty());
        chooser.filter = "*/../../*";
        EXPECT_TRUE(chooser.list().empty());

        chooser.nameBox = "";
        // An empty name refuses the load with kMsgSnapshotNotSelected.
        EXPECT_FALSE(chooser.load());
        EXPECT_EQ(messages.texts(), (std::vector<std::string> { kMsgSnapshotNotSelected }));
        chooser.nameBox = "../Outside";
        // A name that leaves the folder is refused, and no snapshot path is set.
        EXPECT_FALSE(chooser.load());
        EXPECT_EQ(gSnapshotPath, "");
        gSnapshotMode = kSnapshotNone;
    }

    TEST_F(JobCommandsTest, RenameKeepsASnapshotGivenItsOwnNameAndAsksBeforeReplacing)
    {
        const fs::path folder = work / "snaps";
        fs::create_directories(folder);
        spit(folder / "A.kta", "first");
        spit(folder / "B.kta", "second");

        // Renaming to its own name succeeds without touching the file or asking.
        EXPECT_TRUE(SNPRN_RenameSnapshot(folder, "A.kta", "A"));
        EXPECT_EQ(slurp(folder / "A.kta"), "first");
        EXPECT_TRUE(messages.shown().empty());

        // ".." has nothing before its first dot, so like "" it counts as a missing name, while
        // "x/y" gives the illegal-name message.
        EXPECT_FALSE(SNPRN_RenameSnapshot(folder, "A.kta", ""));
        EXPECT_FALSE(SNPRN_RenameSnapshot(folder, "A.kta", "x/y"));
        EXPECT_FALSE(SNPRN_RenameSnapshot(folder, "A.kta", ".."));
        EXPECT_EQ(messages.texts(),
            (std::vector<std::string> { kMsgSnapshotNewNameMissing,
                snapshotRenameIllegalNameMessage(), kMsgSnapshotNewNameMissing }));
        // The rename message starts in lower case and has one carriage return, unlike the save
        // message's two.
        EXPECT_EQ(snapshotRenameIllegalNameMessage(),
            "snapshot name cannot contain the following characters:\r\\ / : * ? \" < > |");

        messages.clear();
        messages.answer(MsgResult::No);
        // The target exists: No keeps both files and returns false; Yes replaces B.kta with A's
        // content and removes A.kta.
        EXPECT_FALSE(SNPRN_RenameSnapshot(folder, "A.kta", "B"));
        EXPECT_EQ(messages.texts(), (std::vector<std::string> { kMsgSnapshotExists }));
        EXPECT_EQ(slurp(folder / "B.kta"), "second");

        messages.answer(MsgResult::Yes);
        EXPECT_TRUE(SNPRN_RenameSnapshot(folder, "A.kta", "B"));
        EXPECT_EQ(slurp(folder / "B.kta"), "first");
        EXPECT_FALSE(fs::exists(folder / "A.kta"));

        EXPECT_TRUE(SNPRN_RenameSnapshot(folder, "B.kta", "Fresh"));
        EXPECT_EQ(filesIn(folder), (std::vector<std::string> { "Fresh.kta" }));

        // A file removed meanwhile is reported and the dialog stays.
        messages.clear();
        // A source that has gone produces a single message and returns false.
        EXPECT_FALSE(SNPRN_RenameSnapshot(folder, "Gone.kta", "Other"));
        EXPECT_EQ(messages.shown().size(), 1u);
    }

    TEST_F(JobCommandsTest, TheChooserWindowFiltersDeletesAndRenames)
    {
        psuJob();
        const fs::path folder = work / "psu_snapshots";
        fs::create_directories(folder);
        for (const char* name : { "B1.kta", "B2.kta", "C.kta" })
            spit(folder / name, name);
        gSnapshotMode = kSnapshotSaving;
        SnapshotChooser chooser;
        chooser.Initialize({});
        // The dialog is built on the chooser in saving mode, so its title is the save title.
        SnapshotsDialog dialog(chooser);
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstSnapshots"));
        auto* filter = dialog.findChild<QLineEdit*>(QStringLiteral("txtSnapshotNameFilter"));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("txtSnapshotName"));
        auto* rename = dialog.findChild<QPushButton*>(QStringLiteral("cmdRename"));
        auto* remove = dialog.findChild<QPushButton*>(QStringLiteral("cmdDelete"));
        const auto entries = [&] {
            std::vector<std::string> shown;
            for (int i = 0; i < list->count(); ++i)
                shown.push_back(list->item(i)->text().toStdString());
            return shown;
        };
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save Board Snapshot"));
        EXPECT_EQ(filter->text(), QStringLiteral("*"));
        EXPECT_EQ(entries(), (std::vector<std::string> { "B1", "B2", "C" }));
        // Rename and Delete stay disabled until a row is selected.
        EXPECT_FALSE(rename->isEnabled());
        EXPECT_FALSE(remove->isEnabled());

        filter->setText(QStringLiteral("B*"));
        // A new filter takes effect only when Refresh is clicked.
        dialog.findChild<QPushButton*>(QStringLiteral("cmdRefresh"))->click();
        EXPECT_EQ(entries(), (std::vector<std::string> { "B1", "B2" }));

        list->setCurrentRow(0);
        EXPECT_EQ(name->text(), QStringLiteral("B1"));
        EXPECT_TRUE(remove->isEnabled());
        // Delete asks first. After the Yes, the file is removed, the list is filled again, and
        // with no row selected Delete is disabled.
        messages.answer(MsgResult::Yes);
        remove->click();
        EXPECT_EQ(messages.texts(), (std::vector<std::string> { "Delete snapshot B1?" }));
        EXPECT_FALSE(fs::exists(folder / "B1.kta"));
        EXPECT_EQ(entries(), (std::vector<std::string> { "B2" }));
        EXPECT_FALSE(remove->isEnabled());

        // Rename B2 to D through the rename window.
        list->setCurrentRow(0);
        bool renamed = false;
        // The rename window is modal, so the click below does not return until it closes. The zero
        // timer runs inside that window's event loop, where it fills in the new name and confirms.
        QTimer::singleShot(0, [&] {
            auto* window
                = dialog.findChild<SnapshotRenameDialog*>(QStringLiteral("frmKTV_SnapshotRename"));
            ASSERT_TRUE(window);
            auto* old = window->findChild<QLineEdit*>(QStringLiteral("txtOldSnapshotFilename"));
            EXPECT_EQ(old->text(), QStringLiteral("B2"));
            // The old name is shown but cannot be edited.
            EXPECT_FALSE(old->isEnabled());
            window->findChild<QLineEdit*>(QStringLiteral("txtNewSnapshotFilename"))
                ->setText(QStringLiteral("D"));
            window->findChild<QPushButton*>(QStringLiteral("cmdRename"))->click();
            renamed = true;
        });
        rename->click();
        EXPECT_TRUE(renamed);
        EXPECT_EQ(slurp(folder / "D.kta"), "B2.kta");
        // The rename fills the list again with the current filter B*, which D does not match.
        EXPECT_TRUE(entries().empty()) << "the list is filled again with the filter B*";

        // Only the Close button closes the chooser.
        dialog.show();
        // Closing the window by other means is refused; only cmdClose hides it and resets the
        // snapshot mode.
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        dialog.findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(gSnapshotMode, kSnapshotNone);
    }

    // ----------------------------------------------------------------- version-1.00 import

    TEST_F(JobCommandsTest, VersionOneJobImportsIntoTheCurrentModel)
    {
        ASSERT_TRUE(openThroughDialog(fixture("jobdb", "small.ktv")));
        // A Z value from the job loaded before, which the import must not keep.
        gProberAlignment3Z = 33;
        messages.clear();
        views.calls.clear();
        const fs::path file = work / "Old Board.ktv";
        fs::copy_file(fixture("jobcommands", "v100_board.ktv"), file);
        // Taken to show that the import writes no file into the work folder.
        const auto before = filesIn(work);

        dialogs.answer(file.string());
        commands.MDI_Open_KTVVersion1_00Database();
        const auto& asked = dialogs.shown().back();
        EXPECT_EQ(asked.options.title, "Open KTV Database - Version 1.00");
        EXPECT_EQ(asked.options.filter, "KTV (*.ktv)|*.ktv");
        // The dialog proposes a fixed file name, not one taken from the job.
        EXPECT_EQ(asked.options.fileName, "KTV700SampleBoard.ktv");

        // Shown like an open, without notes, warning, schematic or cleared results; not saved.
        EXPECT_TRUE(messages.shown().empty()) << "no Low Profile Flight warning";
        // The import runs the same view sequence as an open, but without the schematic, notes or
        // results step.
        EXPECT_EQ(views.calls, concat({ kNewBoardViews, { "cboLayer" }, kRefreshViews }));
        EXPECT_EQ(filesIn(work), before);
        EXPECT_EQ(gJobPath, file.string());
        // The old file's through layer code becomes "00", where small.ktv had "n/a".
        EXPECT_EQ(gLayerCodeThrough, "00");
        EXPECT_EQ(gLayerCodeTop, "1");
        EXPECT_EQ(gLayerCodeBottom, "2");
        EXPECT_EQ(gBoardNotAligned, -1);
        EXPECT_EQ(gTestPointsChanged, -1);

        // Pads: pins padded to 20 characters, every other field as in the old file.
        ASSERT_EQ(gPadTable.count(), 2);
        const PadRecord& u7 = gPadTable[0];
        // Text fields are padded with spaces to 20 characters: "A12" is followed by 17 spaces.
        EXPECT_EQ(u7.Pin.view(), "A12" + std::string(17, ' '));
        EXPECT_EQ(u7.Component.view(), "U7" + std::string(18, ' '));
        EXPECT_EQ(u7.NetNumber, 3);
        EXPECT_EQ(u7.X, 2500);
        EXPECT_EQ(u7.Y, -1250);
        EXPECT_EQ(u7.HoleSize, 32);
        EXPECT_EQ(u7.Plated.view(), "P");
        EXPECT_EQ(u7.FeatureSizeX, 60);
        const PadRecord& r2 = gPadTable[1];
        EXPECT_EQ(r2.Pin.view(), "2" + std::string(19, ' '));
        EXPECT_EQ(r2.Access, 2);
        EXPECT_EQ(r2.FeatureRotation, 90);
        EXPECT_EQ(r2.Status, 100);
        EXPECT_EQ(r2.PadCodeNumber, 11);
        // The spare record's pin is pinned to four NUL bytes followed by 16 spaces.
        EXPECT_EQ(gPadTable.spare().Pin.view(), std::string(4, '\0') + std::string(16, ' '));

        ASSERT_EQ(gTracks.count(), 2);
        EXPECT_EQ(gTrackX2[0], 2500);
        EXPECT_EQ(gTrackLayer[1], 2);
        EXPECT_EQ(gTrackType[1], 1);

        // The test point: slot 2 learnt, its learnt pair also alternate 0, point 100 dropped.
        ASSERT_EQ(gTestPointTable.count(), 1);
        const TestPointRecord& tp = gTestPointTable[0];
        EXPECT_EQ(tp.Pin.view(), "12" + std::string(18, ' '));
        EXPECT_EQ(tp.Remark40.view(), "old remark" + std::string(30, ' '));
        EXPECT_EQ(tp.LearnedZ, 4321);
        EXPECT_EQ(tp.SwitchableCommons, 9);
        EXPECT_EQ(tp.Tolerance, 7);
        EXPECT_EQ(tp.Precharge, 1);
        EXPECT_EQ(tp.BusTestTolerance, 0);
        EXPECT_EQ(tp.ForceSafeFlyHeight, 0);
        EXPECT_EQ(tp.OpenOnAllSlots, 0);
        EXPECT_EQ(tp.ReservedWord1, 0);
        // Slot[1] is the second slot. It is learnt; its learnt curves are copied into alternate 0
        // of the same index, and alternates 1 and above stay zero.
        const SignatureSlot& slot2 = tp.Slot[1];
        EXPECT_EQ(slot2.RangeBitmask, 2);
        EXPECT_EQ(slot2.Reference.SetupState, kSetupLearnt);
        EXPECT_EQ(slot2.Reference.Deviation, 6);
        const AlternateSignatureBlock& alt = tp.Alternates[1];
        EXPECT_EQ(alt.MatchedAlternate, 0);
        for (std::size_t p = 0; p < 100; ++p) {
            // The fixture's curve follows (10 + 7p) % 250 + 1, so point 0 is 11 and point 40 is
            // 41.
            EXPECT_EQ(slot2.Reference.LearntOCCurve[p], (10 + 7 * p) % 250 + 1) << p;
            EXPECT_EQ(alt.AlternateOCCurves[AlternateSignatureBlock::at(p, 0)],
                slot2.Reference.LearntOCCurve[p])
                << p;
            EXPECT_EQ(alt.AlternateCurves[AlternateSignatureBlock::at(p, 0)],
                slot2.Reference.LearntCurve[p])
                << p;
            for (std::size_t a = 1; a < kAlternatesPerSlot; ++a)
                EXPECT_EQ(alt.AlternateCurves[AlternateSignatureBlock::at(p, a)], 0);
        }
        // Index 100 of each curve stays zero, so only points 0 to 99 come from the old file.
        for (const SignatureCurve* c :
            { &slot2.Reference.LearntOCCurve, &slot2.Reference.LearntCurve,
                &slot2.Reference.CurrentOCCurve, &slot2.Reference.CurrentCurve })
            EXPECT_EQ((*c)[100], 0);
        EXPECT_EQ(tp.Slot[4].RangeBitmask, 8);
        EXPECT_EQ(tp.Slot[4].Reference.SetupState, kSetupLearn);

        // Job values of the old file; point 3 keeps what the new board left it. The old file has no
        // alignment heights: none of the job loaded before are kept.
        EXPECT_EQ(gSetASATolerance, 8);
        EXPECT_EQ(gSetASASig3FreqBitmask, 1);
        EXPECT_EQ(gTPAAllPoints, -1);
        EXPECT_EQ(gTPASurface, 2);
        EXPECT_EQ(gProberAlignment1X, 100);
        EXPECT_EQ(gProberAlignment2Y, -250);
        EXPECT_EQ(gProberAlignment2Desc.trimmedRight(), "Fiducial B");
        // Point 3 has X and Y zero, as the recording initialiseBoardView left every point.
        EXPECT_EQ(gProberAlignment3X, 0);
        EXPECT_EQ(gProberAlignment3Y, 0);
        // Every Z is zero, including point 3, which was set to 33 before the import.
        for (const AlignmentPoint& point : gBoardModel.ProberAlignment)
            EXPECT_EQ(point.Z, 0);
        EXPECT_EQ(gProberSafeFlyHeight, kLowProfileFlight);
        EXPECT_EQ(gVisualCompareFrames.count(), 0);
        EXPECT_EQ(gBoardNotes.trimmed(), "");
    }

    TEST_F(JobCommandsTest, ImportRefusesOtherVersionsAndKeepsTheJob)
    {
        ASSERT_TRUE(openThroughDialog(fixture("jobdb", "small.ktv")));
        const std::string before = encodeJobDatabase(gBoardModel);
        const std::string path = gJobPath;
        const std::string old = slurp(fixture("jobcommands", "v100_board.ktv"));
        spit(work / "cut.ktv", old.substr(0, old.size() - 100));

        struct Case {
            fs::path file;
            const char* first;
        };
        // A current-format job gives kMsgWrongImportVersion; a file cut short by 100 bytes and a
        // missing file give kMsgCouldNotOpenFile. Each is followed by kMsgJobNotOpened and leaves
        // the model, the views and the job path unchanged.
        for (const Case& c : { Case { fixture("jobdb", "small.ktv"), kMsgWrongImportVersion },
                 Case { work / "cut.ktv", kMsgCouldNotOpenFile },
                 Case { work / "missing.ktv", kMsgCouldNotOpenFile } }) {
            messages.clear();
            views.calls.clear();
            dialogs.answer(c.file.string());
            commands.MDI_Open_KTVVersion1_00Database();
            EXPECT_EQ(messages.texts(), (std::vector<std::string> { c.first, kMsgJobNotOpened }))
                << c.file;
            EXPECT_TRUE(views.calls.empty());
            EXPECT_EQ(encodeJobDatabase(gBoardModel), before) << c.file;
            EXPECT_EQ(gJobPath, path);
        }
        messages.clear();
        dialogs.answer(std::nullopt);
        // A cancelled import dialog shows nothing and keeps the job.
        commands.MDI_Open_KTVVersion1_00Database();
        EXPECT_TRUE(messages.shown().empty());
        EXPECT_EQ(gJobPath, path);
    }

    // ------------------------------------------------------------- through the main window

    class MainWindowJobCommands : public JobCommandsTest
    {
    protected:
        // Built in the constructor, after the base class's members, so the window exists before
        // its board view and the job commands are added.
        MainWindowJobCommands()
        {
            view = new BoardView(registry);
            frame = window.addChildView(view);
            // Installs the job commands into the window's menus and toolbar through this registry.
            installJobCommands(window, registry);
        }
        QAction* action(const char* name)
        {
            return window.findChild<QAction*>(QString::fromLatin1(name));
        }
        QComboBox* layers() { return view->findChild<QComboBox*>(QStringLiteral("cboLayer")); }

        CommandRegistry registry;
        MainWindow window { registry };
        BoardView* view = nullptr;
        QMdiSubWindow* frame = nullptr;
    };

    TEST_F(MainWindowJobCommands, MenuOpenShowsTheJobAndTheToolbarSavesIt)
    {
        const fs::path job = fixture("jobdb", "small.ktv");
        // Set to 1 so the test can check that both the open and New Board reset it.
        gZHeightLearned = 1;
        QAction* open = action("mnuMDI_OpenKTVDatabase");
        ASSERT_TRUE(open);
        ASSERT_TRUE(open->isEnabled());
        dialogs.answer(job.string());
        open->trigger();
        EXPECT_EQ(gZHeightLearned, 0);
        EXPECT_EQ(gJobPath, job.string());
        // The title carries the product name and the job path in brackets.
        EXPECT_EQ(window.windowTitle(),
            QStringLiteral("Vorlo Instruments KTV730 Pro - [%1]").arg(QString::fromStdString(job)));
        // The board view's layer box is filled from the job's two layers, with the first selected.
        ASSERT_EQ(layers()->count(), 2);
        EXPECT_EQ(layers()->itemText(1), QStringLiteral("2"));
        EXPECT_EQ(layers()->currentIndex(), 0);
        EXPECT_EQ(messages.texts(), (std::vector<std::string> { kMsgLowProfileFlight }));

        // The toolbar's save button runs the save.
        QAction* save = nullptr;
        // The toolbar button is found by its tooltip, and the last match is kept.
        for (QAction* button : window.mainToolbar()->actions())
            if (button->toolTip() == QStringLiteral("Save KTV File"))
                save = button;
        ASSERT_TRUE(save);
        const fs::path copy = work / "Copy.ktv";
        dialogs.answer(copy.string());
        save->trigger();
        // The toolbar save writes the same bytes as the job that was opened, and the title shows
        // the new path.
        EXPECT_EQ(slurp(copy), slurp(job));
        EXPECT_TRUE(window.windowTitle().contains(QString::fromStdString(copy.string())));

        // New Board from the menu: the question, an untitled job and the auto-align button off.
        gZHeightLearned = 1;
        messages.answer(MsgResult::Yes);
        action("mnuMDI_NewBoard")->trigger();
        EXPECT_EQ(gZHeightLearned, 0);
        EXPECT_EQ(gPadTable.count(), 0);
        EXPECT_TRUE(window.windowTitle().contains(QStringLiteral("Untitled.KTV")));
    }

    TEST_F(MainWindowJobCommands, SnapshotMenusRunTheChooser)
    {
        psuJob();
        ASSERT_TRUE(action("mnuMDI_SaveSnapshot")->isEnabled());
        ASSERT_TRUE(action("mnuMDI_LoadSnapshot")->isEnabled());
        const std::string saved = encodeJobDatabase(gBoardModel);

        // Save Snapshot: the chooser opens in save mode; a name with a slash is refused and the
        // chooser stays, then "Before Repair" is saved.
        int rounds = 0;
        std::function<void()> drive;
        // The chooser is modal and opened by trigger() below. The lambda keeps rescheduling itself
        // on zero timers until the chooser is visible, then drives it inside its own event loop.
        drive = [&] {
            auto* chooser = window.findChild<SnapshotsDialog*>(QStringLiteral("frmKTV_Snapshots"));
            if (!chooser || !chooser->isVisible()) {
                QTimer::singleShot(0, drive);
                return;
            }
            ++rounds;
            EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Save Board Snapshot"));
            EXPECT_FALSE(chooser->findChild<QPushButton*>(QStringLiteral("cmdLoad"))->isVisible());
            auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("txtSnapshotName"));
            auto* save = chooser->findChild<QPushButton*>(QStringLiteral("cmdSave"));
            name->setText(QStringLiteral("a/b"));
            // The first click, with a slash in the name, is refused and the chooser stays open.
            // The second click saves and closes it, so rounds ends at 1.
            save->click();
            EXPECT_TRUE(chooser->isVisible());
            name->setText(QStringLiteral("Before Repair"));
            save->click();
        };
        QTimer::singleShot(0, drive);
        action("mnuMDI_SaveSnapshot")->trigger();
        EXPECT_EQ(rounds, 1);
        // Only the one illegal-name message is shown.
        EXPECT_EQ(messages.texts(), (std::vector<std::string> { snapshotIllegalNameMessage() }));
        const fs::path file = work / "psu_snapshots" / "Before Repair.kta";
        EXPECT_EQ(slurp(file), saved);

        // Load Snapshot: the entry is chosen from the list and loaded.
        gPadTable.clear();
        // The same polling drive, now for the chooser in loading mode.
        drive = [&] {
            auto* chooser = window.findChild<SnapshotsDialog*>(QStringLiteral("frmKTV_Snapshots"));
            if (!chooser || !chooser->isVisible()) {
                QTimer::singleShot(0, drive);
                return;
            }
            EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Load Board Snapshot"));
            auto* list = chooser->findChild<QListWidget*>(QStringLiteral("lstSnapshots"));
            ASSERT_EQ(list->count(), 1);
            list->setCurrentRow(0);
            // Selecting the only row enables Delete, and Load then restores the model cleared
            // above.
            EXPECT_TRUE(chooser->findChild<QPushButton*>(QStringLiteral("cmdDelete"))->isEnabled());
            chooser->findChild<QPushButton*>(QStringLiteral("cmdLoad"))->click();
        };
        QTimer::singleShot(0, drive);
        action("mnuMDI_LoadSnapshot")->trigger();
        EXPECT_EQ(encodeJobDatabase(gBoardModel), saved);
        // The loaded snapshot keeps the job's own path.
        EXPECT_EQ(gJobPath, (work / "PSU.ktv").string());
    }

} // namespace
} // namespace ktv
