// The job commands of the main window: New Board, Open KTV Database (from the menu and for
// automation clients), Save KTV Database, the import of version-1.00 databases, and loading and
// saving snapshots. They run the board reset, the job database and the import, then bring the
// views, the layer codes and the job flags in line with the new data.
//
// A file is read into fresh tables first; the board is reset and replaced only when the read has
// succeeded, so an open, import or snapshot load that fails leaves the board and the job path as
// they were. A save writes beside the old file and replaces it only when complete.
#pragma once

#include "platform/command_registry.h"
#include "testlist/run_state.h"

#include <cstdint>
#include <string>

namespace ktv
{

class SnapshotChooser;
class MainWindow;

inline constexpr const char* kMsgNewBoardQuestion
    = "The New Board option clears all currently loaded information.  Please ensure that you have "
      "Saved your data.\rAre you sure you want to continue?";
inline constexpr const char* kMsgLowProfileFlight
    = "This KTV730 Database has Low Profile Flight enabled so please ensure that the board under "
      "test is suitable, as an unsuitable board will cause serious damage to the Prober.  A "
      "suitable board has no components mounted on the test surface.";
inline constexpr const char* kKtvFileFilter = "KTV (*.ktv)|*.ktv";

// −1 only while an automation client opens a job or saves a snapshot.
inline std::int16_t gAutomationOpenFlag = 0;

// What the job commands ask of the windows, in the order the commands call them. The program's
// implementation runs the views' procedures through the command registry; tests record the calls.
class JobViews
{
public:
    virtual ~JobViews() = default;
    // BV_Initialise_BoardView and TL_Initialise_TestList.
    virtual void initialiseBoardView() = 0;
    virtual void initialiseTestList() = 0;
    // The layer selector shows the layer list just read, its first item selected.
    virtual void selectFirstLayer() = 0;
    // BV_Display_GlobalToBoardView, BV_Display_Extents (which shows the job in the caption),
    // TL_Display_GlobalToComponentView and TL_Display_AllViews.
    virtual void boardViewFromGlobals() = 0;
    virtual void boardViewExtents() = 0;
    virtual void componentViewFromGlobals() = 0;
    virtual void testListAllViews() = 0;
    // The board notes dialog, shown modally.
    virtual void showBoardNotes() = 0;
    // MDI_OpenKTV_Schematic: shows the job's schematic when there is one.
    virtual void openSchematic() = 0;
    // TL_ClearResults.
    virtual void clearResults() = 0;
    // The test list's Open and Short columns from the results the loaded test points hold.
    virtual void showStoredResults() = 0;
    // The two auto-align toolbar buttons: the test list's and the main window's.
    virtual void setAutoAlignButtons(bool enable) = 0;
    // MDI_DisableOrEnableAutoAlign: the two buttons as the job's alignment images allow.
    virtual void autoAlignFromJob() = 0;
    // The hourglass over the main window while a file is read or written.
    virtual void setBusy(bool busy) = 0;
    // Shows the snapshot chooser modally for the current snapshot mode; it leaves its result in
    // gSnapshotPath, gSnapshotOK and gSnapshotMode.
    virtual void showSnapshotChooser(SnapshotChooser& chooser) = 0;
};

class JobCommands
{
public:
    explicit JobCommands(JobViews& views)
        : views_(views)
    {
    }

    // Reset and the views' initialisation, no question.
    void MDI_NewBoard();
    // The question, then MDI_NewBoard and the auto-align buttons off.
    void MDI_NewBoard_WithConfirmation();
    // Open_KTVDatabase with the file dialog.
    void MDI_Open_KTVDatabase();
    // The automation client's open: no Low Profile Flight warning. True when the job was opened.
    bool Open_KTVDatabaseExternalMode(const std::string& path);
    // Opens `path` (empty: ask with the file dialog). True when the job was opened.
    bool Open_KTVDatabase(const std::string& path);
    // The save dialog, the overwrite question and the write. True when the job was written (the
    // close question goes on only then).
    bool MDI_Save_KTVDatabase();
    // The import of a version-1.00 job database.
    void MDI_Open_KTVVersion1_00Database();
    // The chooser in load mode, then the chosen snapshot into the board model; `path` is the
    // variable the chooser leaves its choice in (gSnapshotPath from the menu).
    void MDI_LoadSnapshot(std::string& path);
    // Empty `name`: the chooser in save mode. A name (automation): checked and built into the
    // snapshot path without the chooser, and the full path written back into `name`.
    void MDI_SaveSnapshot(std::string& name);
    // The automation client's save: true when the snapshot was written; `name` then holds its
    // full path. An empty name opens the chooser for the operator. When nothing was written,
    // `name` is empty where the operator chose not to write (No to the overwrite question, the
    // chooser cancelled) and holds the name or path where the save failed (its message shown).
    bool saveSnapshotNamed(std::string& name);

private:
    bool saveSnapshot(std::string& name);
    // What every open of another job (menu, toolbar, automation, version-1.00 import) resets
    // after the new job is in: nothing learnt for the previous board carries over.
    void jobReplaced();

    JobViews& views_;
};

// The job commands of the running program: the views through the registry, the file dialogs and
// the snapshot chooser as Qt dialogs over the main window, and their command keys registered.
JobCommands& installJobCommands(MainWindow& window, CommandRegistry& registry = commands());
// The job commands installed last (for the close question and the automation class); nullptr
// when none are installed.
JobCommands* installedJobCommands();

} // namespace ktv
