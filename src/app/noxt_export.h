// The NOXT export: the test points of the shown side as impedance tests for the NOXT test system,
// in a tagged text file beside the chosen *.cif name, relative to alignment point 1; then the
// outside program CreateQuibFile turns the text file into the tester's file. The dialog's entries
// are kept in VorloNOXT.ini in the station folder.
#pragma once

#include "database/board_model.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ktv
{

inline constexpr const char* kNoxtTitle = "Export to Vorlo NOXT";
inline constexpr const char* kNoxtFilter = "CIF (*.cif)|*.cif";
inline constexpr const char* kNoxtSettingsFile = "VorloNOXT.ini";
inline constexpr const char* kMsgNoxtNotSaved = "Vorlo NOXT Export file not saved";
inline constexpr const char* kMsgNoxtNoAlignment
    = "Alignment Points have not been defined.  Please use the Set Alignment Point options before "
      "before creating a NOXT File.";

// The absolute path CreateQuibFile is started from: the program folder, where the NOXT system
// installs it.
std::filesystem::path createQuibFilePath();

// The entries of the export dialog.
struct NoxtEntries {
    bool imperial = true;
    bool metric = false;
    bool noxt410 = false;
    bool noxt420 = true;
    std::string exportFilename;
    std::string point1Description;
    std::string point2Description;
    std::string xCount = "1";
    std::string yCount = "1";
    std::string xOffset = "0.0000";
    std::string yOffset = "0.0000";
    friend bool operator==(const NoxtEntries&, const NoxtEntries&) = default;
};

// The defaults (the export name from the job path), then the saved settings of `settingsFile`.
NoxtEntries NXE_DefaultFilename(
    const std::string& jobPath, const std::filesystem::path& settingsFile);
// The station's VorloNOXT.ini.
std::filesystem::path noxtSettingsPath();

// Reads the saved entries over `entries`; a missing or broken file keeps what was set so far.
void NXE_LoadSettings(NoxtEntries& entries, const std::filesystem::path& settingsFile);
std::string noxtSettingsText(const NoxtEntries& entries);
// Silent on failure; true when written.
bool NXE_SaveSettings(const NoxtEntries& entries, const std::filesystem::path& settingsFile);

// What a count and an offset box hold after they lose the focus.
std::string tidyNoxtCount(const std::string& text);
std::string tidyNoxtOffset(const std::string& text);

// The messages of every failing check, in order; empty when all pass.
std::vector<std::string> noxtValidationMessages(const NoxtEntries& entries);
// Shows each failing check's message; true when all pass.
bool NXE_Validate(const NoxtEntries& entries);

// The name of the export up to the first dot of its file name, then ".txt".
std::string noxtTextPath(const std::string& exportFilename);
// The tagged text, every line ended by CR LF.
std::string noxtText(const NoxtEntries& entries, const BoardModel& board, LayerCode displayLayer);

// The export button: validation, overwrite question, the text file, then CreateQuibFile started
// with the text file's path as its one argument and left to run: the export neither waits for it
// nor reads anything back. True when the text file was written and the program started. A text
// file that would not lie in an existing folder given by a full path is refused.
bool NXE_Export(const NoxtEntries& entries, const BoardModel& board, LayerCode displayLayer);

// Alignment points 1 and 2 are both set (X or Y not 0).
bool noxtAlignmentPointsSet(const BoardModel& board);

} // namespace ktv
