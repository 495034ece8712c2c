// Reader of HyperLynx board files (*.hyp, menu items "PADS PowerPCB HyperLynx" and "Protel
// HyperLynx"): the stackup layers, the devices with their mounting layer, the padstacks, and per
// net its pins, vias and straight segments. The layer list is the stackup.
#pragma once

#include "cadimport/common/reader_procedure.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ktv
{

inline constexpr const char* kHyperlynxFailureText = "HyperLynx file not opened";

// One padstack: its first pad shape, sizes and hole in thou.
struct HyperlynxPadstack {
    std::string_view name; // trimmed
    std::int16_t shape = 0; // 1 round, 6 rectangle
    std::int16_t sizeX = 0;
    std::int16_t sizeY = 0;
    std::int16_t holeSize = 0;
};

// The fields of one line: cut at blanks outside double quotes, at most 500 of them.
std::vector<std::string_view> IP_Hyperlynx_Fields(std::string_view line);
// The same into `fields`, which a caller reading many lines reuses.
void IP_Hyperlynx_Fields(std::string_view line, std::vector<std::string_view>& fields);
// The text after the first "=" of a field (the whole field without one), without the closing ")"
// of its record and without the double quotes around it.
std::string_view IP_Hyperlynx_KeyedValue(std::string_view field);
// The padstack of a "{PADSTACK=" line and its first shape line, at `factor` thou per file unit.
HyperlynxPadstack IP_Hyperlynx_ReadPadstack(
    std::string_view line, std::string_view shapeLine, double factor);

// The reader's passes over the text of a read (after the line-end check).
void IP_Hyperlynx_ReadPasses(CadRead& read);

// The reader, for readCad.
const CadTextReader& hyperlynxReader();
// The reader entry of the menu items. True when the board was replaced.
bool IP_Hyperlynx_ReadHYP(ImportContext& context);

} // namespace ktv
