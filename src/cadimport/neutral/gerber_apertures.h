// The aperture table of the Gerber form: one row per D-code of the board data, with the shape and
// sizes its pads (and the width its track segments) take when the table is applied. Rows are
// texts of fixed columns, which the list box shows and which are parsed back by position:
//
//     0010   Round      00040   00000
//     DCode  Shape      Size X  Size Y
#pragma once

#include "database/board_model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ktv
{

// One aperture while the table is built or applied.
struct ApertureEntry {
    std::int32_t DCode = 0;
    std::int16_t Shape = 0; // 1 Round, 2 Square, 6 Rectangle (the pads' FeatureShape codes)
    std::string ShapeName; // "Round", "Square", "Rectangle"; empty for other shapes
    std::int16_t SizeX = 0; // thou
    std::int16_t SizeY = 0;

    friend bool operator==(const ApertureEntry&, const ApertureEntry&) = default;
};

// The largest D-code and size the row's columns hold.
inline constexpr std::int32_t kApertureDCodeMax = 9999;
inline constexpr std::int32_t kApertureSizeMax = 32767;

// "Round", "Square" or "Rectangle" for shapes 1, 2 and 6; empty otherwise.
std::string_view IP_Gerber_ShapeName(std::int16_t shape);

// D-code 0 is no aperture: the pads and segments of a board not read from Gerber data, and those
// drawn before the first aperture select, carry it. It gets no row and no row is applied to it.
inline constexpr std::int32_t kNoAperture = 0;

// The apertures of the board data (Load From Data): one entry per D-code other than 0, the first
// pad using it giving its shape and sizes, then the codes that only track segments use (round,
// size X the segment's width). Codes and sizes the row's columns cannot hold are left out and
// counted in `leftOut`.
std::vector<ApertureEntry> IP_Gerber_AperturesFromData(
    const GrowableTable<PadRecord>& pads, const TrackSegmentArrays& tracks, int* leftOut = nullptr);

// The 31-character row of an entry.
std::string IP_Gerber_ApertureRow(const ApertureEntry& entry);

// The edit fields of one row, as the form's edit boxes hold them.
struct ApertureEditFields {
    std::string DCode;
    std::string Shape;
    std::string SizeX;
    std::string SizeY;
};

// The edit fields filled from a row (a double click on it): the numbers of the D-code and size
// columns, the shape column (characters 8 to 16) as it stands.
ApertureEditFields IP_Gerber_EditFieldsOfRow(std::string_view row);

// The row the edit fields make (Save Aperture), or the message that says which field cannot be
// stored: the D-code a whole number from 1 to 9999, the shape Round, Square or Rectangle, the sizes
// whole numbers of thou from 0 to 32767.
struct ApertureRowResult {
    std::optional<std::string> row;
    std::string message;
};
ApertureRowResult IP_Gerber_RowFromEditFields(const ApertureEditFields& fields);

// True when a pad or track segment of the board carries a D-code (other than 0).
bool IP_Gerber_BoardHasDCodes(
    const GrowableTable<PadRecord>& pads, const TrackSegmentArrays& tracks);

// The entry a row holds (Save To Data): the D-code and sizes by their columns, the shape 1, 2 or 6
// for the names Round, Square and Rectangle (case as written), otherwise 0.
ApertureEntry IP_Gerber_ParseApertureRow(std::string_view row);

// Applies the rows (Save To Data): every pad of a listed D-code takes its row's shape and sizes,
// every track segment of a listed D-code its row's size X as width; where a D-code is listed twice
// the later row wins. A row without a shape of its own (pads of other shapes) leaves the pads'
// shape as it is; a row of D-code 0 is passed over. Returns the number of pads and segments
// changed.
std::int32_t IP_Gerber_ApplyApertureRows(const std::vector<std::string>& rows,
    GrowableTable<PadRecord>& pads, TrackSegmentArrays& tracks);

} // namespace ktv
