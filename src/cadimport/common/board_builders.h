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

// The fields of one pad as a reader has them, named as in PadRecord. Texts are views, cut at
// their field's width and blank-padded when stored.
struct PadFields {
    std::string_view OpCode = "317";
    std::int32_t NetNumber = 0;
    std::string_view NetName;
    std::string_view Component;
    std::string_view Pin;
    std::string_view PackageDescription;
    std::string_view MidnetPoint;
    std::int16_t HoleSize = 0;
    std::string_view Plated;
    LayerCode Access = 0;
    double X = 0;
    double Y = 0;
    std::int16_t FeatureShape = 0;
    double FeatureSizeX = 0;
    double FeatureSizeY = 0;
    std::int16_t FeatureRotation = 0;
    std::int16_t Status = 0;
    std::int16_t ComponentNumber = 0;
    std::int16_t TerminalNumber = 0;
    std::int16_t PadCodeNumber = 0;
};

// Appends one pad, filled in place as one change of the table. A position or size that a job file
// cannot hold (sizes below 0 included) and a pad beyond kCadPadLimit refuse the file:
//     appendPad(pads, { .NetNumber = net, .Component = "U1", .Pin = "1", .X = x, .Y = y });
void appendPad(GrowableTable<PadRecord>& pads, const PadFields& pad);

// Swaps the sizes of a rectangle (shape 6) turned by 90 or 270 degrees.
void IP_Target_SwapRotatedPadSize(
    std::int16_t rotation, std::int32_t& sizeX, std::int32_t& sizeY, std::int16_t shape);

// Appends the pad of an export-script reader with the sizes `sizeX` and `sizeY`, which are first
// swapped (the caller's too) when the pad is a rectangle turned by 90 or 270 degrees; the pad's
// fields take the sizes (no copy of them is made).
void IP_Target_AddPad(
    GrowableTable<PadRecord>& pads, PadFields& pad, std::int32_t& sizeX, std::int32_t& sizeY);

// Appends one straight track segment to all eight arrays; a segment beyond kCadSegmentLimit
// refuses the file.
void IP_Eagle_AddTrackSegment(TrackSegmentArrays& tracks, std::int32_t netNumber, std::int32_t x1,
    std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int16_t layer, std::int16_t width,
    std::int16_t type);

// Empties pads and tracks, sets the three layer codes to "n/a" and empties the layer list.
void IP_IPCD356_ClearBoardData(CadBoardData& board);
// Empties pads and tracks only.
void IP_GenCad_ClearBoardData(CadBoardData& board);

} // namespace ktv
