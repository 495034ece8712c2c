// Reader of FabMaster archive files (*.far, menu item "FabMaster Archive File"): sections of
// parenthesised records. Pass A fills the lookup tables from the sections PARTS, PAD_STACKS, NETS
// and PACKAGE; pass B builds the pads of FABXYDATA and the track segments of LAYERS.
#pragma once

#include "cadimport/common/name_keys.h"
#include "cadimport/common/reader_procedure.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ktv
{

inline constexpr const char* kFabMasterArchiveFailureText = "FabMaster Archive file not opened";

// A part of the PARTS section.
struct FabMasterPart {
    std::int32_t PartNumber = 0;
    std::string Component; // the first quoted text of the record
    std::string Package; // the fourth quoted text
    std::int16_t Rotation = 0; // 0, 90 or 270
};

// The pad of one pin of a package (PACKAGE section).
struct FabMasterPackagePad {
    std::int16_t FeatureShape = 0; // 1 round, 6 rectangle
    std::int16_t SizeX = 0;
    std::int16_t SizeY = 0;
};

// The lookup tables of pass A. Every lookup takes the first entry the file gives for its key.
struct FabMasterTables {
    std::unordered_map<std::int32_t, FabMasterPart> Parts; // by part number
    std::unordered_map<std::int32_t, std::int16_t> PadStackSizes; // by pad-stack number
    std::unordered_map<std::int32_t, std::string> NetNames; // by net number
    std::int32_t NetEntries = 0; // every NETS entry, repeated numbers included
    // By package name (as a 40-character field holds it) and pin number.
    std::unordered_map<std::string, FabMasterPackagePad, CadNameHash, std::equal_to<>> PackagePads;

    static std::string packagePadKey(std::string_view package, std::int32_t pin);
    const FabMasterPackagePad* findPackagePad(std::string_view package, std::int32_t pin) const;
};

// Pass A over the text: the four lookup tables.
void IP_FabMaster_ReadArchiveTables(CadRead& read, FabMasterTables& tables);
// Pass B: pads and track segments, then the bottom side moved below the inner layers.
void IP_FabMaster_ReadArchivePlacement(CadRead& read, const FabMasterTables& tables);

// The reader's passes over the text of a read.
void IP_FabMaster_ReadArchivePasses(CadRead& read);

// The reader, for readCad.
const CadTextReader& fabmasterArchiveReader();
// The reader entry of the menu item. True when the board was replaced.
bool IP_FabMaster_ReadArchive(ImportContext& context);

} // namespace ktv
