/*
 * Builds the spatial and per-net indexes that let a partial redraw visit only the pads and track
 * segments near what it draws. Pad records are reduced to PadFigure copies, and each layer's item
 * boxes are widened to floats and sorted into a BucketGrid, whose collect() fills an IndexSet that
 * drains in ascending table order. DrawingIndex and its shared TrackDrawingIndex build each part
 * under their own mutex on first request and keep it, so the model's tables must not change while
 * an index is held. drawingIndex() hands out indexes from a small process-wide cache keyed by
 * model address, pad-table revision and track fingerprint, and reuses the track parts when only
 * the pads changed.
 */
#include "viewcore/drawing_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace ktv
{

// Sizes the set for indexes 0 .. size - 1, rounded up to whole 64-bit words, all clear. add()
// writes the word directly, so every index added must be below that rounded size. Example: size
// 130 gives (130 + 63) / 64 = 3 words, room for 192 indexes; a negative size gives none.
void IndexSet::reset(std::int32_t size)
{
    bits_.assign((static_cast<std::size_t>(std::max(size, 0)) + 63) / 64, 0);
}

namespace
{

    // Items per cell the grid aims at.
    constexpr double kItemsPerCell = 4.0;
    // Limits the cells across either side. With the +1 below, nx_ and ny_ can reach 1025, which
    // bounds memory for long thin layers.
    constexpr int kMaxCellsPerSide = 1024;
    // Items wider or taller than this many cells are tested one by one.
    constexpr double kLargeCells = 4.0;

} // namespace

BucketGrid::BucketGrid(const std::vector<Item>& items)
{
    // With no items the extent stays at 0. cellStart_ is then all zero and large_ empty, so
    // collect() adds nothing.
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
    // At least 1 thou each way, so that a layer whose items all sit at one point still gets a cell
    // size.
    const double w = std::max(maxX_ - minX_, 1.0), h = std::max(maxY_ - minY_, 1.0);
    const double cells = std::max(1.0, static_cast<double>(items.size()) / kItemsPerCell);
    // The cell side aims at about four items per cell over the extent's area, but is never so
    // small that a side exceeds 1024 cells. Example: 400 items over 1000 x 400 thou give 100 cells
    // of side sqrt(400000 / 100) ≈ 63.2, so nx_ = 16 and ny_ = 7.
    cell_ = std::max({ std::sqrt(w * h / cells), w / kMaxCellsPerSide, h / kMaxCellsPerSide });
    nx_ = std::clamp(static_cast<int>(w / cell_) + 1, 1, kMaxCellsPerSide + 1);
    ny_ = std::clamp(static_cast<int>(h / cell_) + 1, 1, kMaxCellsPerSide + 1);

    // Cells are found by multiplying by perCell_ both here and in collect(), so an item and a
    // query at the same coordinate round to the same cell.
    perCell_ = 1.0 / cell_;
    const auto cellOf = [&](const Item& it) {
        // Centres lie inside the extent; the clamp keeps rounding at its far edge inside the grid.
        const int cx
            = std::clamp(static_cast<int>(((it.x1 + it.x2) / 2.0 - minX_) * perCell_), 0, nx_ - 1);
        const int cy
            = std::clamp(static_cast<int>(((it.y1 + it.y2) / 2.0 - minY_) * perCell_), 0, ny_ - 1);
        // Row-major cell number, so the cells of one row are consecutive.
        return static_cast<std::uint32_t>(cy * nx_ + cx);
    };
    const double large = kLargeCells * cell_;
    // The cell of each item, or kLarge for one tested on its own.
    constexpr std::uint32_t kLarge = ~std::uint32_t { 0 };
    std::vector<std::uint32_t> cellOfItem(items.size());
    cellStart_.assign(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_) + 1, 0);
    for (std::size_t k = 0; k < items.size(); ++k) {
        const Item& it = items[k];
        // Items wider or taller than four cells go to large_ and stay out of reachX_ and reachY_.
        // Otherwise one long segment would widen every query by half its length.
        if (double { it.x2 } - it.x1 > large || double { it.y2 } - it.y1 > large) {
            cellOfItem[k] = kLarge;
            large_.push_back(it);
            continue;
        }
        cellOfItem[k] = cellOf(it);
        // The count of cell c is stored at c + 1. After the prefix sum below, cellStart_[c] is the
        // first slot of cell c and cellStart_[c + 1] is its end.
        ++cellStart_[cellOfItem[k] + 1];
        reachX_ = std::max(reachX_, (double { it.x2 } - it.x1) / 2.0);
        reachY_ = std::max(reachY_, (double { it.y2 } - it.y1) / 2.0);
    }
    for (std::size_t c = 1; c < cellStart_.size(); ++c)
        cellStart_[c] += cellStart_[c - 1];
    cellItems_.resize(cellStart_.back());
    // Puts each index at its cell's next free slot. Taking items in input order keeps each cell's
    // indexes ascending.
    std::vector<std::uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t k = 0; k < items.size(); ++k)
        if (cellOfItem[k] != kLarge)
            cellItems_[fill[cellOfItem[k]]++] = items[k].index;
}

void BucketGrid::collect(double x1, double y1, double x2, double y2, IndexSet& out) const
{
    // Large items are tested by exact box overlap; touching edges count as overlap.
    for (const Item& it : large_)
        if (it.x1 <= x2 && x1 <= it.x2 && it.y1 <= y2 && y1 <= it.y2)
            out.add(it.index);
    // A bucketed item's centre lies within its half size of any point of its box.
    // Cells as the items' were found: multiplied by the same factor.
    const double left = (x1 - reachX_ - minX_) * perCell_;
    const double right = (x2 + reachX_ - minX_) * perCell_;
    const double bottom = (y1 - reachY_ - minY_) * perCell_;
    const double top = (y2 + reachY_ - minY_) * perCell_;
    // Returns when the widened query lies wholly off the grid. The test is negated so that a NaN
    // coordinate, which fails every comparison, also returns.
    if (!(right >= 0 && top >= 0 && left < nx_ && bottom < ny_))
        return;
    const int cx0 = std::max(0, static_cast<int>(std::floor(left)));
    const int cx1 = std::min(nx_ - 1, static_cast<int>(std::floor(right)));
    const int cy0 = std::max(0, static_cast<int>(std::floor(bottom)));
    const int cy1 = std::min(ny_ - 1, static_cast<int>(std::floor(top)));
    // Within one row the cells cx0 .. cx1 are consecutive. Their items therefore form one slice of
    // cellItems_, from the start of cx0 to the end of cx1.
    for (int cy = cy0; cy <= cy1; ++cy) {
        const std::size_t row = static_cast<std::size_t>(cy) * static_cast<std::size_t>(nx_);
        for (std::uint32_t k = cellStart_[row + static_cast<std::size_t>(cx0)],
                           end = cellStart_[row + static_cast<std::size_t>(cx1) + 1];
             k < end; ++k)
            out.add(cellItems_[k]);
    }
}

// Copies the fields a picture draws and reduces the mid-net mark, the keep-out status and the
// package name to two flags, so a redraw need not read the full record.
PadFigure padFigureOf(const PadRecord& pad)
{
    PadFigure f;
    f.X = pad.X;
    f.Y = pad.Y;
    f.FeatureSizeX = pad.FeatureSizeX;
    f.FeatureSizeY = pad.FeatureSizeY;
    f.NetNumber = pad.NetNumber;
    f.FeatureShape = pad.FeatureShape;
    f.HoleSize = pad.HoleSize;
    f.Access = pad.Access;
    f.Marked = pad.MidnetPoint.view() == "M" || pad.Status == kKeepOutStatus;
    // substr stops at the string's end, so a description shorter than eight characters simply
    // compares unequal.
    f.Gerber = pad.PackageDescription.view().substr(0, 8) == "GER_PACK";
    return f;
}

namespace
{

    // Boxes are kept as floats, widened by a thou so that rounding never shrinks them.
    BucketGrid::Item itemOf(double x1, double y1, double x2, double y2, std::int32_t index)
    {
        // Each edge moves out by 1 thou plus a millionth of its magnitude, which is more than
        // float rounding can take away, so the float box always holds the double one. Example: x1
        // = 250000 becomes 250000 - 1 - 0.25 = 249998.75.
        return { static_cast<float>(x1) - 1.0f - std::fabs(static_cast<float>(x1)) * 1e-6f,
            static_cast<float>(y1) - 1.0f - std::fabs(static_cast<float>(y1)) * 1e-6f,
            static_cast<float>(x2) + 1.0f + std::fabs(static_cast<float>(x2)) * 1e-6f,
            static_cast<float>(y2) + 1.0f + std::fabs(static_cast<float>(y2)) * 1e-6f, index };
    }

    bool finiteBox(double x1, double y1, double x2, double y2)
    {
        // Rejects NaN, infinities and magnitudes of 1e30 or more, which keeps every coordinate
        // within float range for itemOf().
        return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2)
            && std::fabs(x1) < 1e30 && std::fabs(x2) < 1e30 && std::fabs(y1) < 1e30
            && std::fabs(y2) < 1e30;
    }

} // namespace

namespace
{

    // The items of the pads that have a box by their Access, in table order: one pass over
    // the large records for every layer.
    std::unordered_map<LayerCode, std::vector<BucketGrid::Item>> padItems(
        std::span<const PadFigure> pads)
    {
        std::unordered_map<LayerCode, std::vector<BucketGrid::Item>> items;
        // Points into the map's value for the current run of pads on one layer, so consecutive
        // pads of a layer skip the hash lookup. Pointers to unordered_map elements stay valid when
        // later inserts rehash.
        std::vector<BucketGrid::Item>* list = nullptr;
        LayerCode listLayer = 0;
        for (std::int32_t i = 0, n = static_cast<std::int32_t>(pads.size()); i < n; ++i) {
            const PadFigure& pad = pads[static_cast<std::size_t>(i)];
            double hx = 0, hy = 0;
            // A shape that padHalfSizes does not list gives half sizes of 0, so such a pad is kept
            // as a point box.
            padHalfSizes(pad, hx, hy);
            // A pad that no box holds is drawn by nobody; a grid has no place for it either.
            if (!finiteBox(pad.X - hx, pad.Y - hy, pad.X + hx, pad.Y + hy))
                continue;
            if (!list || pad.Access != listLayer) {
                listLayer = pad.Access;
                list = &items[listLayer];
            }
            // The item's index is the pad's table position, so each layer's list is ascending, as
            // BucketGrid requires.
            list->push_back(itemOf(pad.X - hx, pad.Y - hy, pad.X + hx, pad.Y + hy, i));
        }
        return items;
    }

    // The items of the track segments on `layer`, in table order.
    std::vector<BucketGrid::Item> trackItems(const TrackSegmentArrays& t, std::int16_t layer)
    {
        std::vector<BucketGrid::Item> items;
        for (std::int32_t i = 0, n = t.count(); i < n; ++i) {
            if (t.TrackLayer[i] != layer)
                continue;
            // The box of the end points grows by half the width on every side; abs keeps the
            // margin positive for a negative width. Example: (0,0) to (100,0) with width 10 gives
            // -5 .. 105 by -5 .. 5 before widening.
            const double h = std::abs(t.TrackWidth[i]) / 2.0;
            items.push_back(itemOf(std::min(t.TrackX1[i], t.TrackX2[i]) - h,
                std::min(t.TrackY1[i], t.TrackY2[i]) - h, std::max(t.TrackX1[i], t.TrackX2[i]) + h,
                std::max(t.TrackY1[i], t.TrackY2[i]) + h, i));
        }
        return items;
    }

    // The grid of `layer` in `grids`, made from `items(layer)` when it is not there yet;
    // nullptr when the layer has no items.
    template <class Key, class Items>
    const BucketGrid* gridOf(
        std::unordered_map<Key, std::unique_ptr<const BucketGrid>>& grids, Key layer, Items items)
    {
        auto it = grids.find(layer);
        // An empty layer is stored as nullptr too, so its segments are scanned once rather than on
        // every call.
        if (it == grids.end()) {
            const std::vector<BucketGrid::Item> list = items(layer);
            it = grids
                     .emplace(
                         layer, list.empty() ? nullptr : std::make_unique<const BucketGrid>(list))
                     .first;
        }
        return it->second.get();
    }

    // Boxes are widened as the grids' item boxes are (see itemOf).
    ItemExtent widened(const ItemExtent& e)
    {
        // The same outward step as itemOf(), done in double, so a layer's extent holds every
        // widened item box of that layer.
        const auto out = [](double v) { return 1.0 + std::fabs(v) * 1e-6; };
        return { e.x1 - out(e.x1), e.y1 - out(e.y1), e.x2 + out(e.x2), e.y2 + out(e.y2) };
    }

    // The extents of each layer's items, from f(i, box) for each record i that has a box (false
    // for one that has none). Neighbouring records are mostly on one layer: each run of them is
    // taken in plain variables and added to its layer's extent at its end.
    template <class Key, class LayerOf, class BoxOf>
    std::unordered_map<Key, ItemExtent> extentsOf(std::int32_t n, LayerOf layerOf, BoxOf boxOf)
    {
        std::unordered_map<Key, ItemExtent> extents;
        constexpr double inf = std::numeric_limits<double>::infinity();
        for (std::int32_t i = 0; i < n;) {
            const Key layer = layerOf(i);
            ItemExtent run { inf, inf, -inf, -inf };
            bool any = false;
            // Walks one run of equal layers. The outer loop resumes at the first record of the
            // next run, so a layer split into several runs is merged through the map.
            for (; i < n && layerOf(i) == layer; ++i) {
                ItemExtent b;
                if (!boxOf(i, b))
                    continue;
                any = true;
                run.x1 = std::min(run.x1, b.x1);
                run.y1 = std::min(run.y1, b.y1);
                run.x2 = std::max(run.x2, b.x2);
                run.y2 = std::max(run.y2, b.y2);
            }
            // A run with no box adds nothing, so a layer whose records all lack a box gets no
            // extent and find() returns nullptr for it.
            if (!any)
                continue;
            const auto [it, added] = extents.try_emplace(layer, run);
            ItemExtent& e = it->second;
            // When try_emplace has just inserted run, this min/max changes nothing; otherwise it
            // grows the layer's existing extent.
            e = { std::min(e.x1, run.x1), std::min(e.y1, run.y1), std::max(e.x2, run.x2),
                std::max(e.y2, run.y2) };
        }
        // Widened once at the end rather than once per run.
        for (auto& [layer, e] : extents)
            e = widened(e);
        return extents;
    }

    std::unordered_map<LayerCode, ItemExtent> padExtentsOf(std::span<const PadFigure> pads)
    {
        return extentsOf<LayerCode>(
            static_cast<std::int32_t>(pads.size()),
            [&](std::int32_t i) { return pads[static_cast<std::size_t>(i)].Access; },
            [&](std::int32_t i, ItemExtent& b) {
                const PadFigure& pad = pads[static_cast<std::size_t>(i)];
                double hx = 0, hy = 0;
                padHalfSizes(pad, hx, hy);
                b = { pad.X - hx, pad.Y - hy, pad.X + hx, pad.Y + hy };
                // Pads failing finiteBox are left out of the extent, just as padItems() leaves
                // them out of the grid.
                return finiteBox(b.x1, b.y1, b.x2, b.y2);
            });
    }

    std::unordered_map<std::int16_t, ItemExtent> trackExtentsOf(const TrackSegmentArrays& t)
    {
        return extentsOf<std::int16_t>(
            t.count(), [&](std::int32_t i) { return t.TrackLayer[i]; },
            [&](std::int32_t i, ItemExtent& b) {
                const double h = std::abs(t.TrackWidth[i]) / 2.0;
                b = { std::min(t.TrackX1[i], t.TrackX2[i]) - h,
                    std::min(t.TrackY1[i], t.TrackY2[i]) - h,
                    std::max(t.TrackX1[i], t.TrackX2[i]) + h,
                    std::max(t.TrackY1[i], t.TrackY2[i]) + h };
                // Every segment counts, matching trackItems().
                return true;
            });
    }

    template <class Map>
    const typename Map::mapped_type* find(const Map& map, typename Map::key_type key)
    {
        const auto it = map.find(key);
        // The pointer stays usable because each map is assigned once and not changed afterwards.
        return it == map.end() ? nullptr : &it->second;
    }

} // namespace

TrackDrawingIndex::TrackDrawingIndex(const TrackSegmentArrays& tracks)
    : tracks_(tracks)
{
}

const ItemExtent* TrackDrawingIndex::extent(std::int16_t layer) const
{
    // Built on the first call under the mutex; later calls only look up, so concurrent redraws
    // share one build.
    const std::lock_guard lock(mutex_);
    if (!extents_)
        extents_ = trackExtentsOf(tracks_);
    return find(*extents_, layer);
}

const BucketGrid* TrackDrawingIndex::grid(std::int16_t layer) const
{
    const std::lock_guard lock(mutex_);
    // Track grids are built one layer at a time, only for the layers asked for.
    return gridOf(grids_, layer, [&](std::int16_t l) { return trackItems(tracks_, l); });
}

std::span<const std::int32_t> TrackDrawingIndex::ofNet(std::int32_t net) const
{
    const std::lock_guard lock(mutex_);
    // Lists of every net are built on the first call and never rebuilt.
    if (!nets_)
        nets_.emplace().build(static_cast<std::size_t>(tracks_.count()),
            [&](std::size_t i) { return tracks_.TrackNet[i]; });
    return nets_->find(net);
}

std::shared_ptr<const std::vector<std::int32_t>> TrackDrawingIndex::ofNets(
    std::int32_t first, std::int32_t second) const
{
    const std::lock_guard lock(mutex_);
    // Uses the per-net lists once ofNet() has built them, else one scan of TrackNet. The pair
    // cache returns the kept result while the same two nets are asked for, in either order.
    return pair_.get(
        first, second, tracks_.count(), [&](std::int32_t i) { return tracks_.TrackNet[i]; },
        nets_ ? &*nets_ : nullptr);
}

DrawingIndex::DrawingIndex(const BoardModel& model, std::shared_ptr<const TrackDrawingIndex> tracks)
    : model_(model)
    , tracks_(std::move(tracks))
{
}

std::span<const PadFigure> DrawingIndex::padFigures() const
{
    const std::lock_guard lock(mutex_);
    return figures();
}

std::span<const PadFigure> DrawingIndex::figures() const
{
    // The caller holds mutex_. The figures are built once in table order and not changed, so the
    // span stays valid after the lock is released.
    if (!figures_) {
        const auto& padTable = model_.PadTable;
        std::vector<PadFigure>& list = figures_.emplace();
        list.reserve(static_cast<std::size_t>(padTable.count()));
        for (const PadRecord& pad : padTable)
            list.push_back(padFigureOf(pad));
    }
    return *figures_;
}

const ItemExtent* DrawingIndex::padExtent(LayerCode layer) const
{
    const std::lock_guard lock(mutex_);
    if (!padExtents_)
        padExtents_ = padExtentsOf(figures());
    return find(*padExtents_, layer);
}

const BucketGrid* DrawingIndex::pads(LayerCode layer) const
{
    const std::lock_guard lock(mutex_);
    // All layers' grids come from one pass of padItems(). That pass creates a list only for a pad
    // it adds, so every stored grid has items and an absent layer gives nullptr.
    if (!padGrids_) {
        padGrids_.emplace();
        for (const auto& [access, items] : padItems(figures()))
            padGrids_->emplace(access, std::make_unique<const BucketGrid>(items));
    }
    const auto it = padGrids_->find(layer);
    return it == padGrids_->end() ? nullptr : it->second.get();
}

std::span<const std::int32_t> DrawingIndex::padsOfNet(std::int32_t net) const
{
    const std::lock_guard lock(mutex_);
    if (!padNets_) {
        const std::span<const PadFigure> pads = figures();
        padNets_.emplace().build(pads.size(), [&](std::size_t i) { return pads[i].NetNumber; });
    }
    return padNets_->find(net);
}

std::shared_ptr<const std::vector<std::int32_t>> DrawingIndex::padsOfNets(
    std::int32_t first, std::int32_t second) const
{
    const std::lock_guard lock(mutex_);
    // Taking figures() under the lock makes sure they are built before the scan in
    // NetPairItems::get. The per-net lists are used only if padsOfNet() has built them.
    const std::span<const PadFigure> pads = figures();
    return padPair_.get(
        first, second, static_cast<std::int32_t>(pads.size()),
        [&](std::int32_t i) { return pads[static_cast<std::size_t>(i)].NetNumber; },
        padNets_ ? &*padNets_ : nullptr);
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
        // Whole 32-byte blocks: lane l takes the block's l-th 8-byte word. memcpy makes the read
        // valid at any alignment.
        for (; k + 32 <= bytes; k += 32) {
            for (int l = 0; l < 4; ++l) {
                std::uint64_t w;
                std::memcpy(&w, p + k + 8 * static_cast<std::size_t>(l), 8);
                lane[l] = (lane[l] ^ w) * kMul;
            }
        }
        // Leftover bytes go into lane 0 one at a time.
        for (; k < bytes; ++k)
            lane[0] = (lane[0] ^ p[k]) * kMul;
        // Folding in each array's length makes the split between arrays count, so bytes moved from
        // one array to the next change the result.
        lane[1] = (lane[1] ^ bytes) * kMul;
    };
    tracks.forEachArray(
        [&](const auto& array) { mix(array.data(), array.size() * sizeof(array[0])); });
    std::uint64_t h = lane[0];
    // Folds lanes 1 to 3 into lane 0, each mixed with a shifted copy of itself.
    for (int l = 1; l < 4; ++l)
        h = (h ^ (lane[l] >> 29) ^ lane[l]) * kMul;
    return h ^ (h >> 32);
}

std::shared_ptr<const DrawingIndex> drawingIndex(const BoardModel& model, std::uint64_t fingerprint)
{
    // The last few tables' indexes: the board, and a component or print copy drawn between.
    struct Entry {
        const BoardModel* model;
        std::uint64_t padRevision, fingerprint;
        std::shared_ptr<const DrawingIndex> index;
    };
    // Shared by every caller and guarded by the mutex, so lookups and updates of the cache never
    // overlap.
    static std::mutex mutex;
    static std::vector<Entry> entries;
    const std::lock_guard lock(mutex);
    std::shared_ptr<const TrackDrawingIndex> tracks;
    for (const Entry& e : entries) {
        // A hit needs the same model address and track fingerprint. Then a matching pad revision
        // returns the kept index, and a differing one reuses its track parts.
        if (e.model != &model || e.fingerprint != fingerprint)
            continue;
        if (e.padRevision == model.PadTable.revision())
            return e.index;
        // Only the pads changed: the parts of the tracks still hold.
        tracks = e.index->trackParts();
    }
    if (!tracks)
        tracks = std::make_shared<const TrackDrawingIndex>(model.Tracks);
    auto index = std::make_shared<const DrawingIndex>(model, std::move(tracks));
    // Drops every entry of this model, whatever its fingerprint, so each model keeps one entry. At
    // most three entries are kept, and the oldest is evicted first: entries for A, B and C plus a
    // new model D leave B, C and D. A caller still holding an evicted index keeps it alive through
    // its shared_ptr.
    std::erase_if(entries, [&](const Entry& e) { return e.model == &model; });
    if (entries.size() >= 3)
        entries.erase(entries.begin());
    entries.push_back({ &model, model.PadTable.revision(), fingerprint, index });
    return index;
}

} // namespace ktv
