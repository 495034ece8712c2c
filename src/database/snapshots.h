// Snapshots: named copies of the job database (same format, extension ".kta") kept in the job's
// snapshot folder beside the job. The names, the folder and the list of the snapshot chooser, and
// its buttons as plain procedures; the chooser and rename windows only show these.
//
// Every name from outside (typed, read from a barcode, given by an automation client) is checked
// as a bare file name before any path is built from it or any overwrite question is asked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ktv
{

inline constexpr const char* kSnapshotExtension = ".kta";

inline constexpr const char* kMsgSnapshotNameMissing
    = "Please enter a name for the snapshot to be saved";
inline constexpr const char* kMsgSnapshotExists = "Snapshot already exists, Overwrite?";
inline constexpr const char* kMsgSnapshotNotSelected = "You must select a snapshot to load.";
inline constexpr const char* kMsgSnapshotNewNameMissing = "must enter a new snapshot name";
inline constexpr const char* kMsgErrorOpeningSnapshot = "Error opening snapshot ";
inline constexpr const char* kMsgErrorSavingSnapshot = "Error saving snapshot ";
// The characters a snapshot name cannot hold, as the warnings list them.
inline constexpr const char* kSnapshotForbiddenList = "\\ / : * ? \" < > |";
// The warnings about a name holding one of them: the chooser's and the rename dialog's.
std::string snapshotIllegalNameMessage();
std::string snapshotRenameIllegalNameMessage();

// The full path of the snapshot file the chooser chose or built; empty between operations.
inline std::string gSnapshotPath;
// −1 when the chooser accepted a name to save (and the operator agreed to overwrite), else 0.
inline std::int16_t gSnapshotOK = 0;

// A snapshot command that cannot go on; its text follows "Error opening snapshot " or
// "Error saving snapshot ".
class SnapshotError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The snapshot folder of a job: the job's folder and its file name, lower-cased and cut before
// the first ".ktv" in it, followed by "_snapshots" (/jobs/Board7.KTV -> /jobs/board7_snapshots).
// Nothing when the file name holds no ".ktv".
std::optional<std::filesystem::path> snapshotFolder(const std::string& jobPath);

// True when a name cannot be a snapshot's: it holds one of the forbidden characters or a control
// character. Dots are no concern of it: a name ends at its first dot.
bool SNP_ContainsIllegalChars(std::string_view name);

// The snapshot file name of a name: cut before its first dot, ".kta" appended ("Learnt.old" ->
// "Learnt.kta", "a..b" -> "a.kta"). Empty when nothing is left before the dot.
std::string snapshotFileName(std::string_view name);

// A name given for a snapshot (typed in the chooser or the rename dialog, read from a barcode,
// passed by an automation client), checked alike wherever it comes from: the file it names in the
// snapshot folder, or why it names none.
enum class SnapshotNameFault {
    None,
    Empty,
    IllegalCharacter, // a forbidden or control character anywhere in the name
    NothingBeforeDot, // ".", "..", ".x": the cut leaves no name
};
struct SnapshotName {
    SnapshotNameFault fault = SnapshotNameFault::None;
    std::string file; // "a.kta", a bare file name; empty with a fault
};
SnapshotName checkSnapshotName(std::string_view name);

// The snapshots of a folder whose file names match filter + ".kta" (a shell pattern, as the file
// system's own pattern matching decides), without their extension, sorted. Only regular files
// directly in the folder are listed.
std::vector<std::string> listSnapshots(
    const std::filesystem::path& folder, std::string_view filter);

// The chooser frmKTV_Snapshots without its widgets: its state for the current job and what its
// buttons do. Messages go through the operator-message interface.
class SnapshotChooser
{
public:
    // Sets the chooser up for the current job (gJobPath) and snapshot mode (gSnapshotMode): name
    // box, snapshot folder (created when missing), filter "*". The name box takes the last barcode
    // reading instead of `name` when a barcode reader is mounted. A name that is not empty is at
    // once validated as a name to save. SnapshotError when the job has no snapshot folder or the
    // folder cannot be made.
    void Initialize(const std::string& name);

    // Where the last barcode reading comes from (the test list's); none reads an empty text.
    static void setBarcodeSource(std::function<std::string()> source);

    // The Save button's check of the name box: gSnapshotOK −1 and gSnapshotPath the file to write
    // when the name is accepted (an existing file only when the operator agrees to overwrite it).
    bool validateNameToSave();
    // The Load button: true (and gSnapshotPath the file) when an entry is chosen.
    bool load();
    // The Close button: gSnapshotMode 0.
    void close();
    // The Delete button after its question: deletes the entry's file. False, with a message, when
    // it cannot be deleted.
    bool deleteEntry(const std::string& entry);
    // Lists the folder with the current filter.
    std::vector<std::string> list() const;

    std::string nameBox;
    std::string filter = "*";
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

// The rename dialog's Rename button: renames snapshot `oldFile` (with ".kta") of `folder` to
// `newName`. False when the dialog stays open (no name, a forbidden character, the operator would
// not overwrite, or the file could not be renamed, each with its message); true when it closes.
// Renaming a snapshot onto its own file name keeps it and closes.
bool SNPRN_RenameSnapshot(
    const std::filesystem::path& folder, const std::string& oldFile, const std::string& newName);

} // namespace ktv
