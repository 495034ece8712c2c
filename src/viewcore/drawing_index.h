// Buckets of the board's pads and track segments by layer and place, and lists of them by net,
// so that a redraw of part of the board visits only what can reach it instead of scanning the
// tables. Built from the model once per state of its tables and kept while they stay unchanged.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "database/board_index.h"
#include "database/board_model.h"

namespace ktv
{

// A set of record indexes visited in ascending order, which is the order the records are drawn
// in.
class IndexSet
{
public:
    void reset(std::int32_t size);
    void add(std::int32_t i) { bits_[static_cast<std::size_t>(i) >> 6] |= 1ULL << (i & 63); }
    // Calls f(i) for every index in ascending order and empties the set.
    template <class F> void drain(F f);

private:
    std::vector<std::uint64_t> bits_;
};

// Boxes (thou) of one layer's items in a uniform grid of square cells, each item in the cell of
// its box's centre; items much larger than a cell are kept apart and tested one by one.
class BucketGrid
{
public:
    struct Item {
        float x1, y1, x2, y2;
        std::int32_t index;
    };
    // `items` in ascending index order.
    explicit BucketGrid(const std::vector<Item>& items);

    // Adds every item whose box may reach the box x1 .. x2, y1 .. y2 (and some near it).
    void collect(double x1, double y1, double x2, double y2, IndexSet& out) const;

private:
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0; // extent of all boxes
    double cell_ = 1, perCell_ = 1;
    int nx_ = 1, ny_ = 1;
    double reachX_ = 0, reachY_ = 0; // largest half size of the bucketed items
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::int32_t> cellItems_;
    std::vector<Item> large_;
};

// The box (thou) that holds all boxes of one layer's items.
struct ItemExtent {
    double x1, y1, x2, y2;

    // Whether the box left .. right, low .. high holds this one.
    bool within(double left, double low, double right, double high) const
    {
        return left <= x1 && low <= y1 && right >= x2 && high >= y2;
    }
};

// What a picture draws of a pad, a fifth of its record. The drawing index keeps these for a
// large board, so that a redraw reads them instead of the records.
struct PadFigure {
    double X = 0, Y = 0, FeatureSizeX = 0, FeatureSizeY = 0;
    std::int32_t NetNumber = 0;
    std::int16_t FeatureShape = 0, HoleSize = 0;
    LayerCode Access = 0;
    bool Marked = false; // a mid-net point or a keep-out pad
    bool Gerber = false; // of a Gerber package
};
PadFigure padFigureOf(const PadRecord& pad);

// Half sizes (thou) of a pad's drawn figure, by its shape (of a PadRecord or a PadFigure).
template <class Pad> void padHalfSizes(const Pad& pad, double& hx, double& hy)
{
    switch (pad.FeatureShape) {
    case 1:
    case 2:
        hx = hy = std::fabs(pad.FeatureSizeX) / 2;
        break;
    case 6:
        hx = std::fabs(pad.FeatureSizeX) / 2;
        hy = std::fabs(pad.FeatureSizeY) / 2;
        break;
    case 10:
        hx = hy = std::abs(pad.HoleSize) / 2.0;
        break;
    default:
        hx = hy = 0;
        break;
    }
}

// The items of two nets (the highlighted ones), found once and kept for the redraws that
// follow: one scan of a table's net numbers costs less than lists of every net.
struct NetPairItems {
    std::int32_t first = 0, second = 0;
    std::shared_ptr<const std::vector<std::int32_t>> items;

    // The items of nets `a` and `b`, ascending: those kept, else netOf(i) == a or b for i in
    // 0 .. n - 1, or the union of `lists`' when given.
    template <class NetOf>
    std::shared_ptr<const std::vector<std::int32_t>> get(std::int32_t a, std::int32_t b,
        std::int32_t n, NetOf netOf, const KeyedLists<std::int32_t>* lists);
};

// The parts of a drawing index that come from the track segments alone, built when first
// asked for. Pads change far more often than tracks (an edit of the board changes pads, a new
// board changes both): these parts are kept over changes of the pads.
class TrackDrawingIndex
{
public:
    explicit TrackDrawingIndex(const TrackSegmentArrays& tracks);
    TrackDrawingIndex(const TrackDrawingIndex&) = delete;
    TrackDrawingIndex& operator=(const TrackDrawingIndex&) = delete;

    const ItemExtent* extent(std::int16_t layer) const;
    const BucketGrid* grid(std::int16_t layer) const;
    std::span<const std::int32_t> ofNet(std::int32_t net) const;
    // Indexes, ascending, of the segments of either net.
    std::shared_ptr<const std::vector<std::int32_t>> ofNets(
        std::int32_t first, std::int32_t second) const;

private:
    const TrackSegmentArrays& tracks_;
    mutable NetPairItems pair_;
    mutable std::mutex mutex_;
    mutable std::optional<std::unordered_map<std::int16_t, ItemExtent>> extents_;
    mutable std::unordered_map<std::int16_t, std::unique_ptr<const BucketGrid>> grids_;
    mutable std::optional<KeyedLists<std::int32_t>> nets_;
};

// What a redraw needs to visit only the items near what it draws, each part built from the
// model when it is first asked for: a window that holds a whole layer scans the table and needs
// no grid of it, and a board that is only shown whole never has one built. The model's tables
// must stay as they were while the index is in use (drawingIndex() hands out only such indexes).
class DrawingIndex
{
public:
    // `tracks` are the parts of the model's present track segments.
    DrawingIndex(const BoardModel& model, std::shared_ptr<const TrackDrawingIndex> tracks);
    DrawingIndex(const DrawingIndex&) = delete;
    DrawingIndex& operator=(const DrawingIndex&) = delete;

    // The figures of the pads, in table order.
    std::span<const PadFigure> padFigures() const;
    // The box of all pads whose Access is `layer`, of all segments on `layer`; nullptr for none.
    const ItemExtent* padExtent(LayerCode layer) const;
    const ItemExtent* trackExtent(std::int16_t layer) const { return tracks_->extent(layer); }
    // Grid of the pads whose Access is `layer`, of the segments on `layer`; nullptr for none.
    const BucketGrid* pads(LayerCode layer) const;
    const BucketGrid* tracks(std::int16_t layer) const { return tracks_->grid(layer); }
    // Indexes, ascending, of the pads and of the segments of a net, lists of every net built
    // when first asked for (a highlight's partial repaint marks from them).
    std::span<const std::int32_t> padsOfNet(std::int32_t net) const;
    std::span<const std::int32_t> tracksOfNet(std::int32_t net) const
    {
        return tracks_->ofNet(net);
    }
    // Indexes, ascending, of the pads and of the segments of either net, for a redraw: from
    // the lists when they are built, else from one scan of the net numbers, kept for the same
    // two nets.
    std::shared_ptr<const std::vector<std::int32_t>> padsOfNets(
        std::int32_t first, std::int32_t second) const;
    std::shared_ptr<const std::vector<std::int32_t>> tracksOfNets(
        std::int32_t first, std::int32_t second) const
    {
        return tracks_->ofNets(first, second);
    }
    const std::shared_ptr<const TrackDrawingIndex>& trackParts() const { return tracks_; }

private:
    // padFigures() with the mutex held.
    std::span<const PadFigure> figures() const;

    const BoardModel& model_;
    std::shared_ptr<const TrackDrawingIndex> tracks_;
    mutable std::mutex mutex_;
    mutable std::optional<std::vector<PadFigure>> figures_;
    mutable std::optional<std::unordered_map<LayerCode, ItemExtent>> padExtents_;
    // Grids by layer, all built when the first is asked for.
    mutable std::optional<std::unordered_map<LayerCode, std::unique_ptr<const BucketGrid>>>
        padGrids_;
    mutable std::optional<KeyedLists<std::int32_t>> padNets_;
    mutable NetPairItems padPair_;
};

// Tables smaller than this are scanned; their index would cost more than it saves.
constexpr std::int32_t kIndexedDrawingMinimum = 4096;

// A fingerprint of the track arrays' contents (they have no revision of their own).
std::uint64_t trackFingerprint(const TrackSegmentArrays& tracks);

// The index of the model's present tables, built when missing or out of date. `fingerprint` is
// trackFingerprint(model.Tracks).
std::shared_ptr<const DrawingIndex> drawingIndex(
    const BoardModel& model, std::uint64_t fingerprint);

template <class NetOf>
std::shared_ptr<const std::vector<std::int32_t>> NetPairItems::get(std::int32_t a, std::int32_t b,
    std::int32_t n, NetOf netOf, const KeyedLists<std::int32_t>* lists)
{
    if (a > b)
        std::swap(a, b);
    if (items && first == a && second == b)
        return items;
    auto found = std::make_shared<std::vector<std::int32_t>>();
    if (lists) {
        const std::span<const std::int32_t> x = lists->find(a);
        const std::span<const std::int32_t> y
            = a == b ? std::span<const std::int32_t> {} : lists->find(b);
        std::merge(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(*found));
    } else {
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t net = netOf(i);
            if (net == a || net == b)
                found->push_back(i);
        }
    }
    first = a;
    second = b;
    items = std::move(found);
    return items;
}

template <class F> void IndexSet::drain(F f)
{
    for (std::size_t w = 0; w < bits_.size(); ++w) {
        std::uint64_t word = bits_[w];
        if (!word)
            continue;
        bits_[w] = 0;
        while (word) {
            const int bit = __builtin_ctzll(word);
            word &= word - 1;
            f(static_cast<std::int32_t>(w * 64 + static_cast<std::size_t>(bit)));
        }
    }
}

} // namespace ktv
