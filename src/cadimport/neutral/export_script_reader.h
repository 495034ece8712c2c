// Readers of the export-script files that a script run inside Eagle (*.ekt, menu item "Eagle
// KTV700 Export File") or Target (*.tkt, "Target KTV700 Export File") writes: the script's
// version, the layers, the signals, and the pads and straight track segments in thou. The two
// formats differ only in their words (ExportScriptWords); one reader serves both.
#pragma once

#include "cadimport/common/reader_procedure.h"

#include <string>

namespace ktv
{

inline constexpr const char* kEagleFailureText = "Eagle Export File not opened";
inline constexpr const char* kTargetFailureText = "Target Export File not opened";

// What tells the files of one CAD tool apart.
struct ExportScriptWords {
    const char* word; // in the section names: "[<word>_EXPORTED_PADS]"
    const char* version; // the script version the reader reads
    const char* versionLabel; // names the file's script version in the version message
};

inline constexpr ExportScriptWords kEagleWords { "EAGLE", "1.0.5", "EKT Script Version = " };
inline constexpr ExportScriptWords kTargetWords { "TARGET", "1.0.0", "TKT Script Version = " };

// The message after the file's name when its script version is not the reader's.
std::string IP_Eagle_VersionMessage(const ExportScriptWords& words, const std::string& version);

// The reader's passes over the text of a read: the script version, the layers and signals, the
// pads and tracks; the layer list (one item per layer up to the highest used, with its name) is
// left for after the single-pin nets.
void IP_Eagle_ReadPasses(CadRead& read, const ExportScriptWords& words);

// The readers, for readCad.
const CadTextReader& eagleReader();
const CadTextReader& targetReader();
// The reader entries of the menu items. True when the board was replaced.
bool IP_Eagle_ReadExportFile(ImportContext& context);
bool IP_Target_ReadExportFile(ImportContext& context);

} // namespace ktv
