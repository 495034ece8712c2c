/*
 * Builds per-layer spatial indexes over a board's pads and track segments so drawing code can find
 * the records whose boxes may touch a view rectangle. DrawingIndex turns each record into a
 * widened float box via padHalfSizes and itemOf, groups the boxes by layer and builds one
 * BucketGrid per layer, plus per-net lookups of record positions. BucketGrid::collect reports
 * candidate indexes into an IndexSet. drawingIndex caches built indexes under a static mutex,
 * keyed by model address, pad table revision and a caller-supplied fingerprint such as
 * trackFingerprint's hash of the track arrays.
 */
#include "boardview/drawing_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace ktv
{

void IndexSet::reset(std::int32_t size)
{
    // One 64-bit word per 64 indexes, rounded up and all cleared; a negative size gives an empty
    // set, e.g. 65 gives two words.
    bits_.assign((static_cast<std::size_t>(std::max(size, 0)) + 63) / 64, 0);
}

namespace
{

    // Items per cell the grid aims at.
    constexpr double kItemsPerCell = 4.0;
    // Caps each side of the grid, so a sparse but very wide board still gets at most 1025 by 1025
    // cells.
    constexpr int kMaxCellsPerSide = 1024;
    // Items wider or taller than this many cells are tested one by one.
    constexpr double kLargeCells = 4.0;

} // namespace

// A counting sort into cells: count items per cell, turn the counts into start offsets, then
// scatter indexes, so cell c owns cellItems_[cellStart_[c], cellStart_[c+1]).
BucketGrid::BucketGrid(const std::vector<Item>& items)
{
    bool first = true;
    for (const Item& it : items) {
        if (first) {
            minX_ = it.x1;
            minY_ = it.y1;
            maxX_ = it.x2;
            maxY_ = it.y2;
            first = false;
            continue;
        }
        minX_ = std::min<double>(minX_, it.x1);
        minY_ = std::min<double>(minY_, it.y1);
        maxX_ = std::max<double>(maxX_, it.x2);
        maxY_ = std::max<double>(maxY_, it.y2);
    }
    // Spans of at least 1 keep the cell size non-zero when every item sits on one point or line.
    const double w = std::max(maxX_ - minX_, 1.0), h = std::max(maxY_ - minY_, 1.0);
    const double cells = std::max(1.0, static_cast<double>(items.size()) / kItemsPerCell);
    // Example: 100 items over 1000 by 400 gives 25 target cells, so cell_ = sqrt(400000/25) ≈
    // 126.5, and nx_ = 8, ny_ = 4.
    cell_ = std::max({ std::sqrt(w * h / cells), w / kMaxCellsPerSide, h / kMaxCellsPerSide });
    nx_ = std::clamp(static_cast<int>(w / cell_) + 1, 1, kMaxCellsPerSide + 1);
    ny_ = std::clamp(static_cast<int>(h / cell_) + 1, 1, kMaxCellsPerSide + 1);

    // Each bucketed item goes only in the cell holding its box centre; the clamp keeps a centre
    // lying exactly on the max edge inside the last cell.
    const auto cellOf = [&](const Item& it) {
        const int cx
            = std::clamp(static_cast<int>(((it.x1 + it.x2) / 2.0 - minX_) / cell_), 0, nx_ - 1);
        const int cy
            = std::clamp(static_cast<int>(((it.y1 + it.y2) / 2.0 - minY_) / cell_), 0, ny_ - 1);
        return static_cast<std::size_t>(cy) * static_cast<std::size_t>(nx_)
            + static_cast<std::size_t>(cx);
    };
    // Items over four cells across go to large_, so reachX_ and reachY_, and with them the
    // widening in collect, stay small.
    const double large = kLargeCells * cell_;
    const auto isLarge = [&](const Item& it) {
        return double { it.x2 } - it.x1 > large || double { it.y2 } - it.y1 > large;
    };
    // Offsets are shifted by one so that, after the prefix sum, entry c is where cell c starts and
    // the last entry is the total.
    cellStart_.assign(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_) + 1, 0);
    for (const Item& it : items) {
        if (isLarge(it)) {
            large_.push_back(it);
            continue;
        }
        ++cellStart_[cellOf(it) + 1];
        reachX_ = std::max(reachX_, (double { it.x2 } - it.x1) / 2.0);
        reachY_ = std::max(reachY_, (double { it.y2 } - it.y1) / 2.0);
    }
    for (std::size_t c = 1; c < cellStart_.size(); ++c)
        cellStart_[c] += cellStart_[c - 1];
    cellItems_.resize(cellStart_.back());
    // Next free slot per cell; both passes must call isLarge identically or the counts and the
    // scatter would disagree.
    std::vector<std::uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (const Item& it : items)
        if (!isLarge(it))
            cellItems_[fill[cellOf(it)]++] = it.index;
}

// True when the query box covers the extent of every item, so a caller can take everything without
// a lookup.
bool BucketGrid::holdsAll(double x1, double y1, double x2, double y2) const
{
    return x1 <= minX_ && y1 <= minY_ && x2 >= maxX_ && y2 >= maxY_;
}

// Large items are checked exactly, but bucketed items are added for every cell in range, so out
// may hold candidates whose boxes miss the query.
void BucketGrid::collect(double x1, double y1, double x2, double y2, IndexSet& out) const
{
    for (const Item& it : large_)
        if (it.x1 <= x2 && x1 <= it.x2 && it.y1 <= y2 && y1 <= it.y2)
            out.add(it.index);
    // A bucketed item's centre lies within its half size of any point of its box.
    const double left = (x1 - reachX_ - minX_) / cell_, right = (x2 + reachX_ - minX_) / cell_;
    const double bottom = (y1 - reachY_ - minY_) / cell_, top = (y2 + reachY_ - minY_) / cell_;
    // Written as a negation so NaN bounds also end the lookup.
    if (!(right >= 0 && top >= 0 && left < nx_ && bottom < ny_))
        return;
    const int cx0 = std::max(0, static_cast<int>(std::floor(left)));
    const int cx1 = std::min(nx_ - 1, static_cast<int>(std::floor(right)));
    const int cy0 = std::max(0, static_cast<int>(std::floor(bottom)));
    const int cy1 = std::min(ny_ - 1, static_cast<int>(std::floor(top)));
    for (int cy = cy0; cy <= cy1; ++cy) {
        const std::size_t row = static_cast<std::size_t>(cy) * static_cast<std::size_t>(nx_);
        // Cells of one row are contiguous in cellItems_, so the whole span cx0..cx1 is a single
        // index range.
        for (std::uint32_t k = cellStart_[row + static_cast<std::size_t>(cx0)],
                           end = cellStart_[row + static_cast<std::size_t>(cx1) + 1];
             k < end; ++k)
            out.add(cellItems_[k]);
    }
}

// Shapes 1 and 2 are square from FeatureSizeX, 6 uses both feature sizes, 10 uses the hole size;
// any other shape gives a zero-size box at the pad centre.
void padHalfSizes(const PadRecord& pad, double& hx, double& hy)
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

namespace
{

    // Boxes are kept as floats, widened by a thou so that rounding never shrinks them.
    BucketGrid::Item itemOf(double x1, double y1, double x2, double y2, std::int32_t index)
    {
        // The relative term covers float rounding at large coordinates, since float keeps about
        // seven significant digits.
        return { static_cast<float>(x1) - 1.0f - std::fabs(static_cast<float>(x1)) * 1e-6f,
            static_cast<float>(y1) - 1.0f - std::fabs(static_cast<float>(y1)) * 1e-6f,
            static_cast<float>(x2) + 1.0f + std::fabs(static_cast<float>(x2)) * 1e-6f,
            static_cast<float>(y2) + 1.0f + std::fabs(static_cast<float>(y2)) * 1e-6f, index };
    }

    // Limits stay well inside float range, so the float boxes of itemOf remain finite.
    bool finiteBox(double x1, double y1, double x2, double y2)
    {
        return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2)
            && std::fabs(x1) < 1e30 && std::fabs(x2) < 1e30 && std::fabs(y1) < 1e30
            && std::fabs(y2) < 1e30;
    }

} // namespace

DrawingIndex::DrawingIndex(const BoardModel& model)
{
    // Items by layer; neighbouring records are mostly on one layer.
    const auto itemsOf
        = [](auto& byLayer, LayerCode layer, LayerCode& lastLayer,
              std::vector<BucketGrid::Item>*& last) -> std::vector<BucketGrid::Item>& {
        // Reuses the last vector while the layer is unchanged to skip a hash lookup; the pointer
        // remains valid as unordered_map never moves its elements.
        if (!last || layer != lastLayer) {
            last = &byLayer[layer];
            lastLayer = layer;
        }
        return *last;
    };
    std::unordered_map<LayerCode, std::vector<BucketGrid::Item>> pads;
    std::vector<BucketGrid::Item>* lastItems = nullptr;
    LayerCode lastLayer = 0;
    const auto& padTable = model.PadTable;
    for (std::int32_t i = 0, n = padTable.count(); i < n; ++i) {
        const PadRecord& pad = padTable[static_cast<std::size_t>(i)];
        double hx = 0, hy = 0;
        padHalfSizes(pad, hx, hy);
        // A pad that no box holds is drawn by nobody; a grid has no place for it either.
        if (finiteBox(pad.X - hx, pad.Y - hy, pad.X + hx, pad.Y + hy))
            itemsOf(pads, pad.Access, lastLayer, lastItems)
                .push_back(itemOf(pad.X - hx, pad.Y - hy, pad.X + hx, pad.Y + hy, i));
    }
    // Item indexes are positions in PadTable, so padsOfNet and collect results both refer to the
    // same table rows.
    for (const auto& [layer, items] : pads)
        pads_.emplace(layer, BucketGrid(items));
    // Built from every pad, including those left out of the grids by finiteBox.
    padNets_.build(static_cast<std::size_t>(padTable.count()),
        [&](std::size_t i) { return padTable[i].NetNumber; });

    std::unordered_map<std::int16_t, std::vector<BucketGrid::Item>> tracks;
    lastItems = nullptr;
    const TrackSegmentArrays& t = model.Tracks;
    for (std::int32_t i = 0, n = t.count(); i < n; ++i) {
        // Width is split on both sides of the segment's bounding box, so the round or square ends
        // are inside it.
        const double h = std::abs(t.TrackWidth[i]) / 2.0;
        itemsOf(tracks, t.TrackLayer[i], lastLayer, lastItems)
            .push_back(itemOf(std::min(t.TrackX1[i], t.TrackX2[i]) - h,
                std::min(t.TrackY1[i], t.TrackY2[i]) - h, std::max(t.TrackX1[i], t.TrackX2[i]) + h,
                std::max(t.TrackY1[i], t.TrackY2[i]) + h, i));
    }
    for (const auto& [layer, items] : tracks)
        tracks_.emplace(layer, BucketGrid(items));
    trackNets_.build(
        static_cast<std::size_t>(t.count()), [&](std::size_t i) { return t.TrackNet[i]; });
}

const BucketGrid* DrawingIndex::pads(LayerCode layer) const
{
    const auto it = pads_.find(layer);
    return it == pads_.end() ? nullptr : &it->second;
}

const BucketGrid* DrawingIndex::tracks(std::int16_t layer) const
{
    const auto it = tracks_.find(layer);
    return it == tracks_.end() ? nullptr : &it->second;
}

std::span<const std::int32_t> DrawingIndex::padsOfNet(std::int32_t net) const
{
    return padNets_.find(net);
}

std::span<const std::int32_t> DrawingIndex::tracksOfNet(std::int32_t net) const
{
    return trackNets_.find(net);
}

std::uint64_t trackFingerprint(const TrackSegmentArrays& tracks)
{
    // Four independent lanes of multiply-xor over the arrays' bytes, then mixed together.
    std::uint64_t lane[4] = { 0x9e3779b97f4a7c15ULL, 0xc2b2ae3d27d4eb4fULL, 0x165667b19e3779f9ULL,
        0x27d4eb2f165667c5ULL };
    constexpr std::uint64_t kMul = 0xff51afd7ed558ccdULL;
    const auto mix = [&](const void* data, std::size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        std::size_t k = 0;
        for (; k + 32 <= bytes; k += 32) {
            for (int l = 0; l < 4; ++l) {
                std::uint64_t w;
                std::memcpy(&w, p + k + 8 * static_cast<std::size_t>(l), 8);
                lane[l] = (lane[l] ^ w) * kMul;
            }
        }
        for (; k < bytes; ++k)
            lane[0] = (lane[0] ^ p[k]) * kMul;
        // Folding in each array's length keeps the same bytes split differently across arrays from
        // hashing alike.
        lane[1] = (lane[1] ^ bytes) * kMul;
    };
    tracks.forEachArray(
        [&](const auto& array) { mix(array.data(), array.size() * sizeof(array[0])); });
    // Folds the lanes into one value, then mixes the high half into the low half.
    std::uint64_t h = lane[0];
    for (int l = 1; l < 4; ++l)
        h = (h ^ (lane[l] >> 29) ^ lane[l]) * kMul;
    return h ^ (h >> 32);
}

// The returned shared_ptr keeps an index alive even after it leaves the cache.
std::shared_ptr<const DrawingIndex> drawingIndex(const BoardModel& model, std::uint64_t fingerprint)
{
    // The last few tables' indexes: the board, and a component or print copy drawn between.
    struct Entry {
        const BoardModel* model;
        std::uint64_t padRevision, fingerprint;
        std::shared_ptr<const DrawingIndex> index;
    };
    static std::mutex mutex;
    static std::vector<Entry> entries;
    // The index is built while the lock is held, so concurrent misses wait for one another instead
    // of building in parallel.
    const std::lock_guard lock(mutex);
    for (const Entry& e : entries)
        if (e.model == &model && e.padRevision == model.PadTable.revision()
            && e.fingerprint == fingerprint)
            return e.index;
    auto index = std::make_shared<const DrawingIndex>(model);
    // Only one entry is kept per model; a stale one for the same address is replaced, then the
    // oldest goes once three remain.
    std::erase_if(entries, [&](const Entry& e) { return e.model == &model; });
    if (entries.size() >= 3)
        entries.erase(entries.begin());
    entries.push_back({ &model, model.PadTable.revision(), fingerprint, index });
    return index;
}

} // namespace ktv
