/*
 * Carries out the job commands: new board, opening and saving a job file, importing a version-1.00
 * file, and loading or saving snapshots. Each read goes into a scratch BoardModel made by
 * modelForRead. Only when the read and the layer codes succeed is the board reset and the stored
 * parts moved into gBoardModel, followed by a fixed sequence of view refreshes. The views are
 * reached through JobViews: RegistryJobViews runs them as registry commands, with fallbacks where
 * a view is missing. JobCommandsHost, owned by the main window, holds the commands and removes its
 * registrations when it is destroyed.
 */
#include "app/job_commands.h"

#include "app/job_command_keys.h"
#include "app/main_window.h"
#include "app/main_window_keys.h"
#include "app/schematic_command_keys.h"
#include "app/snapshot_dialogs.h"
#include "app/window_layouts.h"
#include "boardview/board_view_keys.h"
#include "boardview/board_view_window.h"
#include "database/board_model.h"
#include "database/board_reset.h"
#include "database/job_database.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "database/snapshots.h"
#include "database/version1_import.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "platform/file_dialogs.h"
#include "platform/qt_operator_messages.h"
#include "prober/prober_keys.h"
#include "prober/prober_state.h"
#include "signature/alternate_signatures.h"
#include "testlist/run_state.h"
#include "testlist/test_list_window.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QSignalBlocker>

#include <filesystem>
#include <system_error>

namespace ktv
{

namespace fs = std::filesystem;

namespace
{

    // A model as a new board leaves it before a read: empty tables, the job's test properties,
    // alignment Z values and AutoAlign values kept, the alignment positions and descriptions
    // cleared (as the board view's initialisation does), no layer list.
    BoardModel modelForRead(const BoardModel& current)
    {
        BoardModel model;
        model.SetASA = current.SetASA;
        model.AutoAlignParam1 = current.AutoAlignParam1;
        model.AutoAlignParam2 = current.AutoAlignParam2;
        for (std::size_t p = 0; p < model.ProberAlignment.size(); ++p) {
            model.ProberAlignment[p].Z = current.ProberAlignment[p].Z;
            model.ProberAlignment[p].Desc = "";
        }
        model.LayerList.clear();
        model.LayerCodeThrough = "n/a";
        model.LayerCodeTop = "n/a";
        model.LayerCodeBottom = "n/a";
        return model;
    }

    // The parts of the board model that a job file holds, from a successful read into the
    // process-wide model.
    void adoptStoredParts(BoardModel& model, BoardModel& read)
    {
        // The tables are moved out of read, which is not used for them afterwards;
        // LayerCodeThrough is not taken over, so each caller sets gLayerCodeThrough itself after
        // adopting.
        model.PadTable = std::move(read.PadTable);
        model.Tracks = std::move(read.Tracks);
        model.TestPointTable = std::move(read.TestPointTable);
        model.VisualCompareFrames = std::move(read.VisualCompareFrames);
        model.CriticalNets = std::move(read.CriticalNets);
        model.LayerList = std::move(read.LayerList);
        model.BoardNotes = read.BoardNotes;
        model.SetASA = read.SetASA;
        model.TPA = read.TPA;
        model.ProberAlignment = read.ProberAlignment;
        model.ProberSafeFlyHeight = read.ProberSafeFlyHeight;
        model.AutoAlignParam1 = read.AutoAlignParam1;
        model.AutoAlignParam2 = read.AutoAlignParam2;
        model.LayerCodeTop = read.LayerCodeTop;
        model.LayerCodeBottom = read.LayerCodeBottom;
        model.DisplayLayer = read.DisplayLayer;
    }

    // Holds the busy state for one scope: the destructor switches it off even when the read or
    // write inside throws, so the wait cursor set by setBusy(true) is removed again.
    class BusyPointer
    {
    public:
        explicit BusyPointer(JobViews& views)
            : views_(views)
        {
            views_.setBusy(true);
        }
        ~BusyPointer() { views_.setBusy(false); }
        BusyPointer(const BusyPointer&) = delete;
        BusyPointer& operator=(const BusyPointer&) = delete;

    private:
        JobViews& views_;
    };

    void storeLearntAsAlternate0(
        GrowableTable<TestPointRecord>& table, std::int32_t point, int slot)
    {
        // Adapter passed to V1_Convert: each learnt signature is stored as alternate 0 of its
        // point as a learnt pair, with the slot narrowed to 16 bits.
        ASIG_StoreAlternate(table, point, 0, kPairLearnt, static_cast<std::int16_t>(slot));
    }

    bool fileExists(const std::string& path)
    {
        std::error_code ec;
        // A failed status read counts as no file; a link whose target is missing counts as a file,
        // so the overwrite question is still asked.
        return fs::exists(fs::symlink_status(path, ec));
    }

    // The save dialog's proposal: the job path up to the first "." of its file name, so in the
    // job's own folder; nothing when the file name has no ".".
    std::string proposedSaveName(const std::string& jobPath)
    {
        bool hadDot = false;
        const std::string base = paths::beforeFirstDotOfName(jobPath, &hadDot);
        return hadDot ? base : std::string();
    }

    // A name typed without an extension gets ".ktv", as a save dialog with a default suffix does:
    // the job lands where the open dialog's filter lists it.
    std::string withJobExtension(const std::string& name)
    {
        // Traced: "board" gives "board.ktv", "board." gives "board.ktv", "board.old" stays as it
        // is, and a name ending in a separator has an empty file name and is returned as typed.
        const std::string file = fs::path(name).filename().string();
        if (file.empty())
            return name;
        if (file.back() == '.')
            return name + "ktv";
        if (file.find('.') != std::string::npos)
            return name;
        return name + ".ktv";
    }

} // namespace

// ------------------------------------------------------------------------------ new board

void JobCommands::MDI_NewBoard()
{
    // The reset comes first, so the board view and the test list initialise from the emptied data.
    MDI_ResetBoardData();
    views_.initialiseBoardView();
    views_.initialiseTestList();
}

void JobCommands::MDI_NewBoard_WithConfirmation()
{
    if (showMessage(kMsgNewBoardQuestion, MsgButtons::YesNo, MsgIcon::Question, {}, 2)
        != MsgResult::Yes)
        return;
    try {
        MDI_NewBoard();
        views_.setAutoAlignButtons(false);
        // The touch-screen run counter is cleared with the job. An exception anywhere in this
        // block is shown with its text, and the board stays as far as the reset got.
        gTouchScreenTestRun = 0;
    } catch (const std::exception& e) {
        showMessage(
            std::string("New Board failed: ") + e.what(), MsgButtons::OK, MsgIcon::Exclamation);
    }
}

// ----------------------------------------------------------------------------------- open

void JobCommands::MDI_Open_KTVDatabase()
{
    Open_KTVDatabase({});
}

bool JobCommands::Open_KTVDatabaseExternalMode(const std::string& path)
{
    // The flag is set only for this call, so Open_KTVDatabase does not show the low-profile
    // warning, which appears only while the flag is 0.
    gAutomationOpenFlag = -1;
    const bool opened = Open_KTVDatabase(path);
    gAutomationOpenFlag = 0;
    return opened;
}

bool JobCommands::Open_KTVDatabase(const std::string& path)
{
    std::string file = path;
    // An empty path means the menu: the operator picks the file, and cancelling returns false
    // without a message.
    if (file.empty()) {
        const std::optional<std::string> chosen
            = fileDialogs().open({ "Open KTV Database", kKtvFileFilter, {} });
        if (!chosen)
            return false;
        file = *chosen;
    }

    // Read into fresh tables: a file that cannot be opened leaves the job as it was.
    BoardModel read = modelForRead(gBoardModel);
    JobReadResult result;
    {
        // The scope ends right after the read, so the wait cursor is gone before any message box.
        const BusyPointer busy(views_);
        result = MDI_Read_KTVDatabase(read, file);
    }
    // A failed read, or a layer list that yields no layer codes, leaves gBoardModel exactly as it
    // was.
    if (result.status != JobReadStatus::Read || !layerCodesFromLayerList(read)) {
        showMessage(kMsgJobNotOpened);
        return false;
    }

    try {
        // The reset runs before adopting, so the parts just read are not cleared by it; the job
        // path is set after both.
        MDI_NewBoard();
        adoptStoredParts(gBoardModel, read);
        gLayerCodeThrough = "n/a";
        views_.selectFirstLayer();
        gJobPath = file;
        // Both flags are set to -1, so the new job counts as not aligned and its test points as
        // changed.
        gBoardNotAligned = -1;
        gTestPointsChanged = -1;
        views_.boardViewFromGlobals();
        views_.boardViewExtents();
        views_.componentViewFromGlobals();
        views_.testListAllViews();
        if (gCfgShowBoardNotesOnFileOpen == 1)
            views_.showBoardNotes();
        // The low-profile warning appears only when the operator opens the job, not while
        // gAutomationOpenFlag is set.
        if (gProberSafeFlyHeight == kLowProfileFlight && gAutomationOpenFlag == 0)
            showMessage(kMsgLowProfileFlight, MsgButtons::OK, MsgIcon::Exclamation);
        views_.openSchematic();
        if (gCfgClearResultAfterPrinting == 1)
            views_.clearResults();
        jobReplaced();
    } catch (const std::exception&) {
        showMessage(kMsgJobNotOpened);
        return false;
    }
    return true;
}

void JobCommands::jobReplaced()
{
    // The board height was measured on the previous board: the next alignment measures it again.
    gZHeightLearned = 0;
    views_.autoAlignFromJob();
}

// ----------------------------------------------------------------------------------- save

bool JobCommands::MDI_Save_KTVDatabase()
{
    // A job path whose file name has no dot proposes nothing.
    const std::optional<std::string> chosen = fileDialogs().save(
        { "Save KTV Database", kKtvFileFilter, proposedSaveName(gJobPath), {} });
    if (!chosen)
        return false;
    // The extension is added before the existence check, so the question concerns the file that is
    // actually written.
    const std::string name = withJobExtension(*chosen);
    if (fileExists(name)
        && showMessage(name + " already exists.  Do you want to replace it?", MsgButtons::YesNo,
               MsgIcon::Exclamation, {}, 2)
            != MsgResult::Yes)
        return false;

    JobWriteResult result;
    {
        const BusyPointer busy(views_);
        result = MDI_Write_KTVDatabase(gBoardModel, name);
    }
    if (!result.ok) {
        showMessage(kMsgJobNotSaved);
        return false;
    }
    // gJobPath changes only after a successful write; boardViewExtents then redraws the view, or
    // sets the caption when no board view is open, using the new path.
    gJobPath = name;
    try {
        views_.boardViewExtents();
    } catch (const std::exception&) {
        // The job is saved; a view that cannot redraw changes nothing of that.
    }
    return true;
}

// ------------------------------------------------------------------- version-1.00 import

void JobCommands::MDI_Open_KTVVersion1_00Database()
{
    const std::optional<std::string> chosen = fileDialogs().open(
        { "Open KTV Database - Version 1.00", kKtvFileFilter, "KTV700SampleBoard.ktv" });
    if (!chosen)
        return;
    const std::string& path = *chosen;

    // The old file into scratch tables, converted into fresh tables of a new board. A version-1.00
    // job has no alignment heights: none of the previous job's are kept.
    BoardModel read = modelForRead(gBoardModel);
    // A version-1.00 job gets the through-hole layer code "00", which is also what
    // gLayerCodeThrough is set to after adopting.
    read.LayerCodeThrough = "00";
    for (AlignmentPoint& point : read.ProberAlignment)
        point.Z = 0;
    Version1Job job = Version1Job::startingFrom(read);
    Version1ReadResult result;
    {
        const BusyPointer busy(views_);
        result = V1_Read_File(job, path);
    }
    if (result.status != Version1ReadStatus::Read) {
        // The operator first sees the cause (wrong version or a file that could not be opened),
        // then the common not-opened message.
        showMessage(result.status == Version1ReadStatus::WrongVersion ? kMsgWrongImportVersion
                                                                      : kMsgCouldNotOpenFile);
        showMessage(kMsgJobNotOpened);
        return;
    }
    try {
        // The job is moved into the conversion, and learnt signatures are stored through
        // storeLearntAsAlternate0.
        V1_Convert(std::move(job), read, storeLearntAsAlternate0);
    } catch (const std::exception&) {
        showMessage(kMsgJobNotOpened);
        return;
    }
    if (!layerCodesFromLayerList(read)) {
        showMessage(kMsgJobNotOpened);
        return;
    }

    // Same adoption as a native open, but with layer code "00" and without board notes, the
    // low-profile warning, the schematic or clearing results.
    try {
        MDI_NewBoard();
        adoptStoredParts(gBoardModel, read);
        gLayerCodeThrough = "00";
        views_.selectFirstLayer();
        gJobPath = path;
        gBoardNotAligned = -1;
        gTestPointsChanged = -1;
        views_.boardViewFromGlobals();
        views_.boardViewExtents();
        views_.componentViewFromGlobals();
        views_.testListAllViews();
        jobReplaced();
    } catch (const std::exception&) {
        showMessage(kMsgJobNotOpened);
    }
}

// ------------------------------------------------------------------------------ snapshots

void JobCommands::MDI_LoadSnapshot(std::string& path)
{
    // The mode is set before the chooser opens, so the dialog acts as a loader; it is reset
    // together with the path and gSnapshotOK at the end, whatever the outcome.
    gSnapshotMode = kSnapshotLoading;
    try {
        SnapshotChooser chooser;
        chooser.Initialize({});
        views_.showSnapshotChooser(chooser);
        // From the menu, path is gSnapshotPath itself, so the dialog's choice arrives here; a mode
        // other than loading after the dialog skips the load.
        if (!path.empty() && gSnapshotMode == kSnapshotLoading) {
            BoardModel read = modelForRead(gBoardModel);
            JobReadResult result;
            {
                const BusyPointer busy(views_);
                result = MDI_Read_KTVDatabase(read, path);
            }
            // Only a Failed read aborts here, with its detail as the message text; the throws
            // below reach the single error message in the catch.
            if (result.status == JobReadStatus::Failed)
                throw SnapshotError(result.detail);
            if (!layerCodesFromLayerList(read))
                throw SnapshotError("Invalid property value");

            MDI_NewBoard(); // keeps the job path while a snapshot is loaded
            adoptStoredParts(gBoardModel, read);
            gLayerCodeThrough = "n/a";
            views_.selectFirstLayer();
            gBoardNotAligned = -1;
            gTestPointsChanged = -1;
            views_.boardViewFromGlobals();
            views_.boardViewExtents();
            views_.componentViewFromGlobals();
            views_.testListAllViews();
            // The snapshot shows the results it was saved with.
            views_.showStoredResults();
            views_.openSchematic();
        }
    } catch (const std::exception& e) {
        showMessage(kMsgErrorOpeningSnapshot + std::string(e.what()));
    }
    // Cleared in every outcome; from the menu this also empties path, which is the same string.
    gSnapshotMode = kSnapshotNone;
    gSnapshotPath.clear();
    gSnapshotOK = 0;
}

void JobCommands::MDI_SaveSnapshot(std::string& name)
{
    saveSnapshot(name);
}

bool JobCommands::saveSnapshot(std::string& name)
{
    bool written = false;
    // The mode stays set while the chooser runs and is reset with gSnapshotPath at the end, also
    // after an error.
    gSnapshotMode = kSnapshotSaving;
    try {
        SnapshotChooser chooser;
        // Without a name the operator picks one in the dialog; with a name the chooser is
        // initialised with it and no dialog is shown. In both cases the path written is
        // gSnapshotPath as it stands afterwards.
        if (name.empty()) {
            chooser.Initialize({});
            views_.showSnapshotChooser(chooser);
            // The path the operator chose in the dialog (the menu passes gSnapshotPath itself).
            name = gSnapshotPath;
        } else {
            chooser.Initialize(name);
            name = gSnapshotPath;
        }
        // The write needs a path, a mode still set and gSnapshotOK at -1; otherwise nothing is
        // written and false is returned without a message.
        if (!name.empty() && gSnapshotMode != kSnapshotNone && gSnapshotOK == -1) {
            JobWriteResult result;
            {
                const BusyPointer busy(views_);
                result = MDI_Write_KTVDatabase(gBoardModel, name);
            }
            // A failed write is turned into an exception so it reaches the one error message
            // below.
            if (!result.ok)
                throw SnapshotError(result.detail);
            written = true;
        }
    } catch (const std::exception& e) {
        showMessage(kMsgErrorSavingSnapshot + std::string(e.what()));
    }
    gSnapshotMode = kSnapshotNone;
    // When the caller passed its own string, name is a separate copy and still holds the written
    // path after this clear; from the menu name is gSnapshotPath and ends up empty.
    gSnapshotPath.clear();
    return written;
}

bool JobCommands::saveSnapshotNamed(std::string& name)
{
    // The flag is raised only for the duration of the save and lowered afterwards, as in
    // Open_KTVDatabaseExternalMode.
    gAutomationOpenFlag = -1;
    const bool written = saveSnapshot(name);
    gAutomationOpenFlag = 0;
    return written;
}

// ------------------------------------------------------------------ the running program

namespace
{

    // The views of the running program, reached through the command registry; where a view is
    // not open, the board model is brought in line without it.
    class RegistryJobViews : public JobViews
    {
    public:
        RegistryJobViews(MainWindow& window, CommandRegistry& registry)
            : window_(window)
            , registry_(registry)
        {
        }

        void initialiseBoardView() override
        {
            // When the command is not run (the board view is not open), the model is brought to
            // the same state directly: the layer list is rebuilt and every alignment position,
            // machine position and description is cleared.
            if (registry_.run(keys::BV_Initialise_BoardView))
                return;
            rebuildLayerList(gBoardModel);
            for (AlignmentPoint& point : gBoardModel.ProberAlignment) {
                point.X = point.Y = 0;
                point.MachineX = point.MachineY = 0;
                point.Desc = "";
            }
        }
        void initialiseTestList() override { registry_.run("TL_Initialise_TestList"); }
        void selectFirstLayer() override
        {
            QComboBox* layers = layerList();
            if (!layers)
                return;
            // Signals are blocked while the list is emptied and refilled, so the layer-change
            // handlers do not fire for each step; the first entry is selected, or none when the
            // list is empty.
            const QSignalBlocker block(layers);
            layers->clear();
            for (const std::string& item : gLayerList)
                layers->addItem(fromCp1252(item));
            layers->setCurrentIndex(layers->count() > 0 ? 0 : -1);
        }
        void boardViewFromGlobals() override { registry_.run(keys::BV_Display_GlobalToBoardView); }
        void boardViewExtents() override
        {
            if (!registry_.run(keys::BV_Display_Extents))
                window_.setCaption(boardViewCaption(gJobPath));
        }
        void componentViewFromGlobals() override
        {
            registry_.run("TL_Display_GlobalToComponentView");
        }
        void testListAllViews() override { registry_.run("TL_Display_AllViews"); }
        void showBoardNotes() override { registry_.run(keys::frmKTV_BoardNotes); }
        void openSchematic() override { registry_.run(keys::MDI_OpenKTV_Schematic); }
        void clearResults() override { registry_.run("TL_ClearResults"); }
        void showStoredResults() override
        {
            if (TestListWindow* list = testListWindow())
                list->showStoredOpensAndShorts();
        }
        void setAutoAlignButtons(bool enable) override
        {
            // The test list binds its button's procedure, which takes the flag, as a flag.
            registry_.setFlag("TL_DisableOrEnableTestAllAutoAlignToolBarButton", enable ? -1 : 0);
            window_.MDI_DisableOrEnableAutoAlignToolBarButton(enable);
        }
        void autoAlignFromJob() override { registry_.run(keys::MDI_DisableOrEnableAutoAlign); }
        void setBusy(bool busy) override
        {
            // QApplication keeps a stack of override cursors, so each setBusy(true) must be
            // matched by one setBusy(false), as BusyPointer does.
            if (busy)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QApplication::restoreOverrideCursor();
        }
        void showSnapshotChooser(SnapshotChooser& chooser) override
        {
            SnapshotsDialog dialog(chooser, &window_);
            // Modal: the command continues only after the dialog closes, and then reads the mode
            // and path the dialog left.
            dialog.exec();
        }

    private:
        QComboBox* layerList() const
        {
            // The combo box named cboLayer in the board view's sub-window; nullptr when the
            // sub-window or its widget is not there.
            QMdiSubWindow* sub = window_.childView(QString::fromLatin1(kBoardView.data()));
            return sub && sub->widget()
                ? sub->widget()->findChild<QComboBox*>(QStringLiteral("cboLayer"))
                : nullptr;
        }

        MainWindow& window_;
        CommandRegistry& registry_;
    };

    JobCommands*& installed()
    {
        // One pointer for the whole process, set to the commands installed last.
        static JobCommands* commands = nullptr;
        return commands;
    }

    // Owns the program's job commands; goes with the main window.
    class JobCommandsHost : public QObject
    {
    public:
        // Parented to the main window, so Qt deletes the host, and the commands with it, when the
        // window goes. views is declared before commands and so is constructed first, which
        // commands needs because it keeps a reference to it.
        JobCommandsHost(MainWindow& window, CommandRegistry& registry)
            : QObject(&window)
            , views(window, registry)
            , commands(views)
            , registry_(registry)
        {
        }
        ~JobCommandsHost() override
        {
            // Cleared only if it still points here, so a host installed later stays reachable;
            // each key this host added is then removed, so no registered lambda outlives the
            // commands it refers to.
            if (installed() == &commands)
                installed() = nullptr;
            for (const std::string& key : ownKeys)
                registry_.remove(key);
        }
        JobCommandsHost(const JobCommandsHost&) = delete;
        JobCommandsHost& operator=(const JobCommandsHost&) = delete;

        void add(std::string_view key, std::function<void()> proc)
        {
            registry_.add(key, std::move(proc));
            // Recorded so the destructor removes exactly the keys this host added.
            ownKeys.emplace_back(key);
        }

        RegistryJobViews views;
        JobCommands commands;
        std::vector<std::string> ownKeys;

    private:
        CommandRegistry& registry_;
    };

} // namespace

JobCommands& installJobCommands(MainWindow& window, CommandRegistry& registry)
{
    // Not deleted here: the main window owns the host through its parent.
    auto* host = new JobCommandsHost(window, registry);
    JobCommands& c = host->commands;
    // The lambdas hold a reference to the commands inside the host; it stays valid because the
    // host removes these keys before it is destroyed.
    host->add(keys::MDI_NewBoard, [&c] { c.MDI_NewBoard(); });
    host->add(keys::MDI_NewBoard_WithConfirmation, [&c] { c.MDI_NewBoard_WithConfirmation(); });
    host->add(keys::MDI_Open_KTVDatabase, [&c] { c.MDI_Open_KTVDatabase(); });
    host->add(keys::MDI_Save_KTVDatabase, [&c] { c.MDI_Save_KTVDatabase(); });
    host->add(keys::MDI_Open_KTVVersion1_00Database, [&c] { c.MDI_Open_KTVVersion1_00Database(); });
    // The snapshot commands pass gSnapshotPath itself, so the dialog's choice and the final
    // clearing act on the same string.
    host->add(keys::MDI_LoadSnapshot, [&c] { c.MDI_LoadSnapshot(gSnapshotPath); });
    host->add(keys::MDI_SaveSnapshot, [&c] { c.MDI_SaveSnapshot(gSnapshotPath); });
    registry.bindFlag("gZHeightLearned", [](std::int16_t value) { gZHeightLearned = value; });
    // The snapshot chooser reads the test list's last barcode response each time it asks.
    SnapshotChooser::setBarcodeSource([] { return frmBRTestList.BarcodeResponse; });
    installed() = &c;
    return c;
}

JobCommands* installedJobCommands()
{
    // nullptr before installation and after the host has been destroyed.
    return installed();
}

} // namespace ktv
