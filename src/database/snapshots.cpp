/*
 * Builds and checks snapshot names and paths for the chooser and rename dialog, and carries out
 * their Save, Load, Delete, Close and Rename actions in the job's snapshot folder. Every outside
 * name passes checkSnapshotName or isBareFileName before a path under folder_ is formed. Results
 * reach callers through gSnapshotPath and gSnapshotOK as well as return values. Initialize must
 * run first, since it sets folder_ from gJobPath and every later member joins names onto it.
 */
#include "database/snapshots.h"

#include "database/board_model.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"

#include <fnmatch.h>

#include <algorithm>
#include <system_error>

namespace ktv
{

namespace fs = std::filesystem;

namespace
{

    // The characters SNP_ContainsIllegalChars rejects: the same set as kSnapshotForbiddenList,
    // without its spaces.
    constexpr std::string_view kForbidden = "\\/:*?\"<>|";

    // One reader shared by every chooser, held in a function-local static; it stays empty until
    // setBarcodeSource is called.
    std::function<std::string()>& barcodeSource()
    {
        static std::function<std::string()> source;
        return source;
    }

    bool isControl(char c)
    {
        // Cast first so bytes above 0x7F, as in UTF-8 text, are not negative and are not taken as
        // control characters.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    }

    // A file name of the folder that a path may be built from.
    bool isBareFileName(const std::string& file)
    {
        return paths::isSafeBareName(file)
            && std::none_of(file.begin(), file.end(), [](char c) { return isControl(c); });
    }

    void warnIllegal(const std::string& text)
    {
        showMessage(text, MsgButtons::OK, MsgIcon::Exclamation);
    }

    bool askOverwrite()
    {
        return showMessage(kMsgSnapshotExists, MsgButtons::YesNo, MsgIcon::Exclamation)
            == MsgResult::Yes;
    }

    bool pathTaken(const fs::path& path)
    {
        std::error_code ec;
        // symlink_status looks at a link itself, so a dangling symbolic link still counts as taken
        // and raises the overwrite question.
        return fs::exists(fs::symlink_status(path, ec));
    }

} // namespace

std::string snapshotIllegalNameMessage()
{
    return std::string("Snapshot name cannot contain the following characters:") + "\r\r"
        + kSnapshotForbiddenList;
}

std::string snapshotRenameIllegalNameMessage()
{
    return std::string("snapshot name cannot contain the following characters:") + "\r"
        + kSnapshotForbiddenList;
}

std::optional<fs::path> snapshotFolder(const std::string& jobPath)
{
    const fs::path job(jobPath);
    std::string name = job.filename().string();
    // Only ASCII letters are lowered, so the search below also finds ".KTV" or ".Ktv"; the first
    // ".ktv" anywhere is the cut, and "a.ktv.bak" gives "a_snapshots".
    std::transform(name.begin(), name.end(), name.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    const std::size_t cut = name.find(".ktv");
    if (cut == std::string::npos)
        return std::nullopt;
    return job.parent_path() / (name.substr(0, cut) + "_snapshots");
}

bool SNP_ContainsIllegalChars(std::string_view name)
{
    return name.find_first_of(kForbidden) != std::string_view::npos
        || std::any_of(name.begin(), name.end(), isControl);
}

std::string snapshotFileName(std::string_view name)
{
    // With no dot, find returns npos and substr keeps the whole name: "Learnt" becomes
    // "Learnt.kta".
    const std::string_view stem = name.substr(0, name.find('.'));
    if (stem.empty())
        return {};
    return std::string(stem) + kSnapshotExtension;
}

SnapshotName checkSnapshotName(std::string_view name)
{
    if (name.empty())
        return { SnapshotNameFault::Empty, {} };
    if (SNP_ContainsIllegalChars(name))
        return { SnapshotNameFault::IllegalCharacter, {} };
    std::string file = snapshotFileName(name);
    if (file.empty())
        return { SnapshotNameFault::NothingBeforeDot, {} };
    // What is left holds no separator, dot or control character; the file stays in its folder.
    if (!isBareFileName(file))
        return { SnapshotNameFault::IllegalCharacter, {} };
    return { SnapshotNameFault::None, std::move(file) };
}

std::vector<std::string> listSnapshots(const fs::path& folder, std::string_view filter)
{
    std::vector<std::string> names;
    const std::string pattern = std::string(filter) + kSnapshotExtension;
    std::error_code ec;
    // Any error opening or advancing the iterator ends the loop quietly, so a missing or
    // unreadable folder yields an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sc;
        if (!fs::is_regular_file(it->symlink_status(sc)))
            continue;
        const std::string file = it->path().filename().string();
        // FNM_PATHNAME keeps wildcards from matching '/'; the size guard protects the cut of the
        // 4-character ".kta" below. Filter "*" gives the pattern "*.kta".
        if (file.size() < 4 || ::fnmatch(pattern.c_str(), file.c_str(), FNM_PATHNAME) != 0)
            continue;
        names.push_back(file.substr(0, file.size() - 4));
    }
    std::sort(names.begin(), names.end());
    return names;
}

void SnapshotChooser::setBarcodeSource(std::function<std::string()> source)
{
    barcodeSource() = std::move(source);
}

void SnapshotChooser::Initialize(const std::string& name)
{
    nameBox = name;
    if (gCfgBarcodeReaderMounted == 1)
        nameBox = barcodeSource() ? barcodeSource()() : std::string();

    const std::optional<fs::path> folder = snapshotFolder(gJobPath);
    if (!folder)
        throw SnapshotError("Invalid procedure call or argument");
    folder_ = *folder;
    filter = "*";

    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) {
        fs::create_directory(folder_, ec);
        if (ec)
            throw SnapshotError(folder_.string() + ": " + ec.message());
    }
    // The test looks at the passed name, not at nameBox, so a barcode reading is validated only
    // when a name was also passed.
    if (!name.empty())
        validateNameToSave();
}

bool SnapshotChooser::validateNameToSave()
{
    // Starts as accepted with no path; each rejection below sets 0 and leaves gSnapshotPath empty,
    // so callers can read both globals after any return.
    gSnapshotOK = -1;
    gSnapshotPath.clear();
    const SnapshotName checked = checkSnapshotName(nameBox);
    if (checked.fault != SnapshotNameFault::None) {
        if (checked.fault == SnapshotNameFault::IllegalCharacter)
            warnIllegal(snapshotIllegalNameMessage());
        else
            showMessage(kMsgSnapshotNameMissing);
        gSnapshotOK = 0;
        return false;
    }
    const fs::path path = folder_ / checked.file;
    if (pathTaken(path) && !askOverwrite()) {
        gSnapshotOK = 0;
        return false;
    }
    gSnapshotPath = path.string();
    return true;
}

bool SnapshotChooser::load()
{
    gSnapshotPath.clear();
    if (nameBox.empty()) {
        showMessage(kMsgSnapshotNotSelected, MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    // nameBox holds the chosen entry without its extension; the bare-name check keeps a typed path
    // from leaving folder_. The file's existence is not checked here.
    const std::string file = nameBox + kSnapshotExtension;
    if (!isBareFileName(file)) {
        warnIllegal(snapshotIllegalNameMessage());
        return false;
    }
    gSnapshotPath = (folder_ / file).string();
    return true;
}

void SnapshotChooser::close()
{
    gSnapshotMode = kSnapshotNone;
}

bool SnapshotChooser::deleteEntry(const std::string& entry)
{
    const std::string file = entry + kSnapshotExtension;
    std::error_code ec;
    // remove returns false with no error code when the file is already gone; the message then
    // carries no system text.
    if (!isBareFileName(file) || !fs::remove(folder_ / file, ec) || ec) {
        showMessage("Snapshot " + entry + " could not be deleted."
                + (ec ? "\r" + ec.message() : std::string()),
            MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    return true;
}

std::vector<std::string> SnapshotChooser::list() const
{
    return listSnapshots(folder_, filter);
}

bool SNPRN_RenameSnapshot(
    const fs::path& folder, const std::string& oldFile, const std::string& newName)
{
    const SnapshotName checked = checkSnapshotName(newName);
    // Only a bad character gets the warning; Empty and NothingBeforeDot both fall to the
    // missing-name message below.
    if (checked.fault == SnapshotNameFault::IllegalCharacter) {
        warnIllegal(snapshotRenameIllegalNameMessage());
        return false;
    }
    if (checked.fault != SnapshotNameFault::None) {
        showMessage(kMsgSnapshotNewNameMissing);
        return false;
    }
    const std::string& newFile = checked.file;
    // An old file name that could reach outside the folder is refused without any message.
    if (!isBareFileName(oldFile))
        return false;
    // The snapshot keeps its own name: nothing to do, and nothing to lose.
    if (newFile == oldFile)
        return true;
    const fs::path to = folder / newFile;
    if (pathTaken(to) && !askOverwrite())
        return false;
    // The rename replaces an existing file in one step, so a failure leaves both as they were.
    std::error_code ec;
    fs::rename(folder / oldFile, to, ec);
    if (ec) {
        showMessage("Snapshot " + fs::path(oldFile).stem().string() + " could not be renamed.\r"
                + ec.message(),
            MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    return true;
}

} // namespace ktv
