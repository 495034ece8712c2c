/*
 * Validates and appends the pads and track segments that CAD readers produce, and empties a
 * CadBoardData. appendPad is the single gate for pads: it refuses positions and sizes a job file
 * cannot hold, and a table already at kCadPadLimit, by throwing CadFileRefused before anything is
 * appended, so a refused pad leaves the table unchanged. IP_Target_AddPad first turns the sizes of
 * a rectangle at a quarter turn and then goes through appendPad, and IP_Eagle_AddTrackSegment puts
 * track segments under the same kind of limit check.
 */
#include "cadimport/common/board_builders.h"

#include "cadimport/common/cad_read.h"

#include <cmath>
#include <limits>
#include <string>

namespace ktv
{

namespace
{
    // A position the job file can hold: a finite number that rounds into 32 bits.
    bool fitsPosition(double v)
    {
        // The bound is on the magnitude before rounding: 2147483647.0 passes, while 2147483648.0,
        // NaN and infinity fail.
        return std::isfinite(v) && std::abs(v) <= std::numeric_limits<std::int32_t>::max();
    }
    // A size the job file can hold: finite, not negative, rounding into 16 bits.
    bool fitsSize(double v)
    {
        // Example: 32767 passes, while 32767.5 and -0.1 fail.
        return std::isfinite(v) && v >= 0 && v <= std::numeric_limits<std::int16_t>::max();
    }
} // namespace

void appendPad(GrowableTable<PadRecord>& pads, const PadFields& f)
{
    // All three checks come before the append, in this order, so a bad coordinate is reported even
    // when the table is also full.
    if (!fitsPosition(f.X) || !fitsPosition(f.Y))
        throw CadFileRefused("A pad lies beyond the coordinates a job file can hold.");
    if (!fitsSize(f.FeatureSizeX) || !fitsSize(f.FeatureSizeY))
        throw CadFileRefused("A pad size is negative, not a number or too large for a job file.");
    if (pads.count() >= kCadPadLimit)
        throw CadFileRefused(cadPadLimitReason());
    pads.appendInPlace([&](PadRecord& pad) {
        pad.OpCode = f.OpCode;
        pad.NetNumber = f.NetNumber;
        pad.NetName = f.NetName;
        pad.Component = f.Component;
        pad.Pin = f.Pin;
        pad.PackageDescription = f.PackageDescription;
        pad.MidnetPoint = f.MidnetPoint;
        pad.HoleSize = f.HoleSize;
        pad.Plated = f.Plated;
        pad.Access = f.Access;
        pad.X = f.X;
        pad.Y = f.Y;
        pad.FeatureShape = f.FeatureShape;
        pad.FeatureSizeX = f.FeatureSizeX;
        pad.FeatureSizeY = f.FeatureSizeY;
        pad.FeatureRotation = f.FeatureRotation;
        pad.Status = f.Status;
        pad.ComponentNumber = f.ComponentNumber;
        pad.TerminalNumber = f.TerminalNumber;
        pad.PadCodeNumber = f.PadCodeNumber;
    });
}

void IP_Target_SwapRotatedPadSize(
    std::int16_t rotation, std::int32_t& sizeX, std::int32_t& sizeY, std::int16_t shape)
{
    // Only exactly 90 or 270 swap; -90 or 450 leave the sizes alone. Example: shape 6 at 90
    // degrees with 40 by 20 becomes 20 by 40.
    if ((rotation == 90 || rotation == 270) && shape == 6)
        std::swap(sizeX, sizeY);
}

void IP_Eagle_AddTrackSegment(TrackSegmentArrays& tracks, std::int32_t netNumber, std::int32_t x1,
    std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int16_t layer, std::int16_t width,
    std::int16_t type)
{
    if (tracks.count() >= kCadSegmentLimit)
        throw CadFileRefused(cadSegmentLimitReason());
    tracks.append(netNumber, x1, y1, x2, y2, layer, width, type);
}

void IP_Target_AddPad(
    GrowableTable<PadRecord>& pads, PadFields& pad, std::int32_t& sizeX, std::int32_t& sizeY)
{
    // The swap acts on the caller's variables through the references, and the swapped values widen
    // into the double size fields, where appendPad's size check then applies.
    IP_Target_SwapRotatedPadSize(pad.FeatureRotation, sizeX, sizeY, pad.FeatureShape);
    pad.FeatureSizeX = sizeX;
    pad.FeatureSizeY = sizeY;
    appendPad(pads, pad);
}

void IP_GenCad_ClearBoardData(CadBoardData& board)
{
    board.PadTable.clear();
    board.Tracks.clear();
}

void IP_IPCD356_ClearBoardData(CadBoardData& board)
{
    // Neither clearing routine touches DisplayLayer.
    IP_GenCad_ClearBoardData(board);
    board.LayerCodeThrough = "n/a";
    board.LayerCodeTop = "n/a";
    board.LayerCodeBottom = "n/a";
    board.LayerList.clear();
}

} // namespace ktv
