#include "cadimport/common/board_builders.h"

namespace ktv
{

void appendPad(GrowableTable<PadRecord>& pads, const PadFields& f)
{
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
    if ((rotation == 90 || rotation == 270) && shape == 6)
        std::swap(sizeX, sizeY);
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
