#include "database/board_model.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <utility>

#include "platform/compat/numbers.h"
#include "platform/compat/paths.h"

namespace ktv
{

std::uint64_t nextTableRevision()
{
    // Each thread takes its numbers from the shared source a block at a time: a table filled
    // record by record (a CAD read appends hundreds of thousands) then seldom touches it.
    constexpr std::uint64_t kBlock = 4096;
    static std::atomic<std::uint64_t> source { 0 };
    thread_local std::uint64_t next = 0;
    thread_local std::uint64_t end = 0;
    if (next == end) {
        next = source.fetch_add(kBlock) + 1;
        end = next + kBlock;
    }
    return next++;
}

void TrackSegmentArrays::resizeUpperBound(std::int32_t upperBound)
{
    if (upperBound < 0)
        throw SubscriptError();
    forEachArray([&](auto& a) { a.resize(static_cast<std::size_t>(upperBound) + 1); });
}

void TrackSegmentArrays::clear()
{
    forEachArray([](auto& a) { a.assign(1, 0); });
}

void TrackSegmentArrays::reserve(std::int32_t segments)
{
    if (segments > 0)
        forEachArray([&](auto& a) { a.reserve(static_cast<std::size_t>(segments) + 1); });
}

std::int32_t TrackSegmentArrays::append(std::int32_t net, std::int32_t x1, std::int32_t y1,
    std::int32_t x2, std::int32_t y2, std::int16_t layer, std::int16_t width, std::int16_t type)
{
    const std::int32_t i = count();
    TrackNet.back() = net;
    TrackX1.back() = x1;
    TrackY1.back() = y1;
    TrackX2.back() = x2;
    TrackY2.back() = y2;
    TrackLayer.back() = layer;
    TrackWidth.back() = width;
    TrackType.back() = type;
    forEachArray([](auto& a) { a.push_back(0); });
    return i;
}

void TrackSegmentArrays::removeAt(std::int32_t i)
{
    if (i < 0 || i > count())
        throw SubscriptError();
    forEachArray([&](auto& a) { a.erase(a.begin() + i); });
    if (TrackNet.empty())
        clear();
}

BoardModel::BoardModel()
    : JobPath(untitledJobPath())
{
}

std::string BoardModel::untitledJobPath()
{
    return (paths::stationFolder() / "Untitled.KTV").string();
}

void BoardModel::reset(bool keepJobPath)
{
    PadTable.clear();
    Tracks.clear();
    TestPointTable.clear();
    CriticalNets.assign(1, std::string());
    VisualCompareFrames.clear();

    DisplayLayer = 1;
    DisplayPads = 1;
    DisplaySolidPads = 1;
    DisplayTracks = 1;
    DisplayTestPoints = 1;
    HighlightNet1 = NetHighlight {};
    HighlightNet2 = NetHighlight {};
    HighlightAllLayers = 0;

    ZelOptionPresent = 0;
    const AllocationOptions fresh;
    TPA = fresh;

    ProberSafeFlyHeight = 0;
    BoardNotes = FixedText<1000>();
    BoardNotAligned = -1;
    if (!keepJobPath)
        JobPath = untitledJobPath();
    LayerCodeThrough = "00";
    LayerCodeTop = "01";
    LayerCodeBottom = "02";
    TestPointsChanged = 0;
    SchematicPath.clear();
}

std::vector<std::string> layerListItems(
    const std::string& through, const std::string& top, std::int32_t last)
{
    std::vector<std::string> items;
    if (top == "01" || through == "00")
        items.emplace_back("1");
    for (std::int32_t layer = 2; layer <= last; ++layer)
        items.push_back(std::to_string(layer));
    return items;
}

LayerCode highestUsedLayer(const GrowableTable<PadRecord>& pads, const TrackSegmentArrays& tracks)
{
    LayerCode highest = 0;
    for (const PadRecord& p : pads.records())
        highest = std::max(highest, p.Access);
    for (std::int32_t i = 0; i < tracks.count(); ++i)
        highest = std::max(highest, tracks.TrackLayer[static_cast<std::size_t>(i)]);
    return highest;
}

void rebuildLayerList(const std::string& through, const std::string& top, std::string& bottom,
    const GrowableTable<PadRecord>& pads, const TrackSegmentArrays& tracks,
    std::vector<std::string>& list)
{
    const LayerCode used = highestUsedLayer(pads, tracks);
    // A bottom code too large to read as a number names no layer of any board: only the cap
    // below bounds the list then.
    double bottomLayer = std::numeric_limits<double>::infinity();
    try {
        bottomLayer = Val(bottom);
    } catch (const OverflowError&) {
    }
    if (used > bottomLayer) {
        bottom = std::to_string(used);
        bottomLayer = used;
    }
    // Layers up to the bottom code are offered, also empty ones, as far as the largest boards have
    // layers; beyond that only up to the highest layer a pad or track lies on, so a bottom code
    // that names no layer of the board (a damaged job file's "3000000") adds no million items.
    constexpr double kLayersOfTheLargestBoards = 64;
    double last = std::min(bottomLayer, std::max<double>(used, kLayersOfTheLargestBoards));
    if (!(last > 0))
        last = 0;
    list = layerListItems(through, top, static_cast<std::int32_t>(last));
}

void rebuildLayerList(BoardModel& model)
{
    rebuildLayerList(model.LayerCodeThrough, model.LayerCodeTop, model.LayerCodeBottom,
        std::as_const(model.PadTable), model.Tracks, model.LayerList);
    model.DisplayLayer = 1;
}

bool layerCodesFromLayerList(BoardModel& model)
{
    if (model.LayerList.empty())
        return false;
    LayerCode display = 0;
    try {
        display = toInt16(Val(model.LayerList.front()));
        // The bottom code is read as a number wherever layers are counted or drawn.
        (void)toInt32(Val(model.LayerList.back()));
    } catch (const OverflowError&) {
        return false;
    }
    model.LayerCodeTop = model.LayerList.front();
    model.LayerCodeBottom = model.LayerList.back();
    model.DisplayLayer = display;
    return true;
}

} // namespace ktv
