// Buckets of the board's pads and track segments by layer and place, and lists of them by net,
// so that a redraw of part of the board visits only what can reach it instead of scanning the
// tables. Built from the model once per state of its tables and kept while they stay unchanged.
#pragma once

#include <cstdint>
#include <memory>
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
    // Whether the box holds every item's box.
    bool holdsAll(double x1, double y1, double x2, double y2) const;

private:
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0; // extent of all boxes
    double cell_ = 1;
    int nx_ = 1, ny_ = 1;
    double reachX_ = 0, reachY_ = 0; // largest half size of the bucketed items
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::int32_t> cellItems_;
    std::vector<Item> large_;
};

class DrawingIndex
{
public:
    explicit DrawingIndex(const BoardModel& model);

    // Grid of the pads whose Access is `layer`, of the segments on `layer`; nullptr for none.
    const BucketGrid* pads(LayerCode layer) const;
    const BucketGrid* tracks(std::int16_t layer) const;
    // Indexes, ascending, of the pads and of the segments of a net.
    std::span<const std::int32_t> padsOfNet(std::int32_t net) const;
    std::span<const std::int32_t> tracksOfNet(std::int32_t net) const;

private:
    std::unordered_map<LayerCode, BucketGrid> pads_;
    std::unordered_map<std::int16_t, BucketGrid> tracks_;
    KeyedLists<std::int32_t> padNets_, trackNets_;
};

// Tables smaller than this are scanned; their index would cost more than it saves.
constexpr std::int32_t kIndexedDrawingMinimum = 4096;

// A fingerprint of the track arrays' contents (they have no revision of their own).
std::uint64_t trackFingerprint(const TrackSegmentArrays& tracks);

// The index of the model's present tables, built when missing or out of date. `fingerprint` is
// trackFingerprint(model.Tracks).
std::shared_ptr<const DrawingIndex> drawingIndex(
    const BoardModel& model, std::uint64_t fingerprint);

// Half sizes (thou) of a pad's drawn figure, by its shape.
void padHalfSizes(const PadRecord& pad, double& hx, double& hy);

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
