// The builders through which several CAD readers write pads and track segments, and the two
// clearing routines. They work on the fresh CAD data of one read (CadBoardData), which replaces
// the board's only when the read has succeeded.
#pragma once

#include "database/board_model.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ktv
{

// The CAD data a reader builds: pad table, track arrays, layer codes and layer list.
struct CadBoardData {
    GrowableTable<PadRecord> PadTable;
    TrackSegmentArrays Tracks;
    std::string LayerCodeThrough = "n/a";
    std::string LayerCodeTop = "n/a";
    std::string LayerCodeBottom = "n/a";
    std::vector<std::string> LayerList; // the items of the board view's layer selector
    LayerCode DisplayLayer = 1;
};

// Appends one pad; the arguments follow the fields of PadRecord. Texts are blank-padded and cut at
// their field's width.
void IP_IPCD356_AddPad(GrowableTable<PadRecord>& pads, std::string_view opCode,
    std::int32_t netNumber, std::string_view netName, std::string_view component,
    std::string_view pin, std::string_view package, std::string_view midnetPoint,
    std::int16_t holeSize, std::string_view plated, std::int16_t access, std::int32_t x,
    std::int32_t y, std::int16_t shape, std::int16_t sizeX, std::int16_t sizeY,
    std::int16_t rotation, std::int16_t status, std::int16_t componentNumber,
    std::int16_t terminalNumber, std::int16_t padCodeNumber);

// Swaps the sizes of a rectangle (shape 6) turned by 90 or 270 degrees.
void IP_Target_SwapRotatedPadSize(
    std::int16_t rotation, std::int32_t& sizeX, std::int32_t& sizeY, std::int16_t shape);

// Appends one pad of the export-script readers: X and Y come before the access, hole size and
// access are converted to 16 bits (OverflowError when they do not fit, the pad is then not
// added), the sizes of a turned rectangle are swapped in the caller's variables too.
// ComponentNumber, TerminalNumber and PadCodeNumber stay 0; `further` is not stored.
void IP_Target_AddPad(GrowableTable<PadRecord>& pads, std::string_view opCode,
    std::int32_t netNumber, std::string_view netName, std::string_view component,
    std::string_view pin, std::string_view package, std::string_view midnetPoint,
    std::int32_t holeSize, std::string_view plated, std::int32_t x, std::int32_t y,
    std::int32_t access, std::int16_t shape, std::int32_t& sizeX, std::int32_t& sizeY,
    std::int16_t rotation, std::int16_t status, std::int16_t further);

// Appends one straight track segment to all eight arrays.
void IP_Eagle_AddTrackSegment(TrackSegmentArrays& tracks, std::int32_t netNumber, std::int32_t x1,
    std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int16_t layer, std::int16_t width,
    std::int16_t type);

// Empties pads and tracks, sets the three layer codes to "n/a" and empties the layer list.
void IP_IPCD356_ClearBoardData(CadBoardData& board);
// Empties pads and tracks only.
void IP_GenCad_ClearBoardData(CadBoardData& board);

} // namespace ktv
