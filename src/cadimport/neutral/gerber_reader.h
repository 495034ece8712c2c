// Reader of Gerber photo-plot files (RS-274-D and RS-274X): every flash (D03) becomes a pad with a
// net and component of its own, every linear draw (D01) a straight track segment, each keeping the
// aperture D-code in force. The coordinate units and implied decimals come from the operator's
// settings in the "Read Gerber Plot Data" form, not from the file; what the file states about its
// format is compared with them and any disagreement reported.
//
// Blocks end at the end-of-block character. Parameter blocks (between % signs) and comments (G04)
// carry no plot data: they move nothing and draw nothing; one that holds a D stops drawing and
// flashing until the next D01, D02 or D03. Arcs, region outlines, aperture macros and
// step-and-repeat copies are not plot data of the board model: they are skipped, the position kept,
// and counted.
#pragma once

#include "cadimport/common/cad_read.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ktv
{

inline constexpr const char* kGerberFailureText = "Gerber file not opened";
inline constexpr const char* kGerberPreparingText = "Loading Netlist : Preparing Data...";
inline constexpr const char* kGerberReadingText = "Loading Netlist : Reading Gerber Data...";

// The settings of the form that a read takes.
struct GerberSettings {
    std::string units = "Imperial"; // "Imperial" or "Metric", exactly
    std::string fractions = "3"; // implied decimals of a coordinate, 0 to 6
    std::string endOfBlock = "*"; // its first character ends a block
};

// Thou per coordinate unit: 10^(3 - decimals) for "Imperial", 39.37 * 10^(-decimals) for
// "Metric"; 0 when the units are neither or the decimals (the number at the start of
// `fractions`) are not a whole number from 0 to 6.
double IP_Gerber_CoordinateFactor(std::string_view units, std::string_view fractions);

// What the file states about its coordinates (%FS, %MO, G70 and G71), as far as it states it.
struct GerberFileFormat {
    bool hasFormat = false; // a %FS statement
    int decimals = -1; // of X, from %FS
    bool trailingZeros = false; // %FST: trailing zeros omitted
    bool incremental = false; // %FS..I or G91
    std::string units; // "Imperial" or "Metric" from %MO or G70/G71; empty: not stated
};

// What a read met besides the data it built.
struct GerberReadCounts {
    std::int32_t pads = 0;
    std::int32_t segments = 0;
    std::int32_t arcs = 0; // circular draws (G02, G03), skipped
    std::int32_t regions = 0; // region outlines (G36 to G37), skipped
    std::int32_t macros = 0; // aperture macro definitions (%AM)
    std::int32_t stepRepeats = 0; // step-and-repeat blocks making more than one copy (%SR)
    GerberFileFormat file;
};

struct GerberReadResult {
    CadReadResult read;
    GerberReadCounts counts;
};

// Reads the text of a plot file into fresh board data (pads and tracks only) or refuses it with a
// reason: a D-code or coordinate too large for its field, a file that makes no pads, no
// end-of-block character.
GerberReadResult readGerber(
    std::string_view text, const GerberSettings& settings, CadProgress& progress);

// The reader's texts (failure text "Gerber file not opened").
const CadReaderTexts& gerberTexts();

// The summary of a read for status panel 1: pads, tracks, the units read with, what was skipped.
std::string IP_Gerber_ReadSummary(const GerberReadCounts& counts, const GerberSettings& settings);
// The warning of a file whose own format statement disagrees with the settings it was read with
// (units, decimals, trailing zeros or incremental coordinates); empty when they agree or the file
// states nothing.
std::string IP_Gerber_FormatWarning(const GerberFileFormat& file, const GerberSettings& settings);

// Replaces the pads and tracks of `target` with those of a read; layer codes, the layer list and
// test points stay.
void IP_Gerber_CommitBoard(CadBoardData&& board, const std::string& jobPath, BoardModel& target);

} // namespace ktv
