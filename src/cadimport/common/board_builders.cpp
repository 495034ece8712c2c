#include "cadimport/common/board_builders.h"

#include "platform/compat/numbers.h"

namespace ktv
{

void IP_IPCD356_AddPad(GrowableTable<PadRecord>& pads, std::string_view opCode,
    std::int32_t netNumber, std::string_view netName, std::string_view component,
    std::string_view pin, std::string_view package, std::string_view midnetPoint,
    std::int16_t holeSize, std::string_view plated, std::int16_t access, std::int32_t x,
    std::int32_t y, std::int16_t shape, std::int16_t sizeX, std::int16_t sizeY,
    std::int16_t rotation, std::int16_t status, std::int16_t componentNumber,
    std::int16_t terminalNumber, std::int16_t padCodeNumber)
{
    pads.appendInPlace([&](PadRecord& pad) {
        pad.OpCode = opCode;
        pad.NetNumber = netNumber;
        pad.NetName = netName;
        pad.Component = component;
        pad.Pin = pin;
        pad.PackageDescription = package;
        pad.MidnetPoint = midnetPoint;
        pad.HoleSize = holeSize;
        pad.Plated = plated;
        pad.Access = access;
        pad.X = x;
        pad.Y = y;
        pad.FeatureShape = shape;
        pad.FeatureSizeX = sizeX;
        pad.FeatureSizeY = sizeY;
        pad.FeatureRotation = rotation;
        pad.Status = status;
        pad.ComponentNumber = componentNumber;
        pad.TerminalNumber = terminalNumber;
        pad.PadCodeNumber = padCodeNumber;
    });
}

void IP_Target_SwapRotatedPadSize(
    std::int16_t rotation, std::int32_t& sizeX, std::int32_t& sizeY, std::int16_t shape)
{
    if ((rotation == 90 || rotation == 270) && shape == 6)
        std::swap(sizeX, sizeY);
}

void IP_Target_AddPad(GrowableTable<PadRecord>& pads, std::string_view opCode,
    std::int32_t netNumber, std::string_view netName, std::string_view component,
    std::string_view pin, std::string_view package, std::string_view midnetPoint,
    std::int32_t holeSize, std::string_view plated, std::int32_t x, std::int32_t y,
    std::int32_t access, std::int16_t shape, std::int32_t& sizeX, std::int32_t& sizeY,
    std::int16_t rotation, std::int16_t status, std::int16_t /*further*/)
{
    IP_Target_SwapRotatedPadSize(rotation, sizeX, sizeY, shape);
    // Converted before anything is written, so a value that does not fit adds nothing.
    const std::int16_t hole16 = toInt16(holeSize);
    const std::int16_t access16 = toInt16(access);
    PadRecord pad;
    pad.OpCode = opCode;
    pad.NetNumber = netNumber;
    pad.NetName = netName;
    pad.Component = component;
    pad.Pin = pin;
    pad.PackageDescription = package;
    pad.MidnetPoint = midnetPoint;
    pad.HoleSize = hole16;
    pad.Plated = plated;
    pad.X = x;
    pad.Y = y;
    pad.Access = access16;
    pad.FeatureShape = shape;
    pad.FeatureSizeX = sizeX;
    pad.FeatureSizeY = sizeY;
    pad.FeatureRotation = rotation;
    pad.Status = status;
    pads.append(pad);
}

void IP_Eagle_AddTrackSegment(TrackSegmentArrays& tracks, std::int32_t netNumber, std::int32_t x1,
    std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int16_t layer, std::int16_t width,
    std::int16_t type)
{
    tracks.append(netNumber, x1, y1, x2, y2, layer, width, type);
}

void IP_GenCad_ClearBoardData(CadBoardData& board)
{
    board.PadTable.clear();
    board.Tracks.clear();
}

void IP_IPCD356_ClearBoardData(CadBoardData& board)
{
    IP_GenCad_ClearBoardData(board);
    board.LayerCodeThrough = "n/a";
    board.LayerCodeTop = "n/a";
    board.LayerCodeBottom = "n/a";
    board.LayerList.clear();
}

} // namespace ktv
