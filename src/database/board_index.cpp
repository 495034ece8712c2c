/*
 * Builds lookup structures over board records: a grid that sorts points into cells for box
 * queries, and record indexes keyed by component, pin, net number and net name. Each model keeps a
 * cache with one index per table, rebuilt when that table's revision changes. The IfWorthIt calls
 * build an index only when the same revision is searched a second time and return null the first
 * time, so their callers must handle a null index.
 */
#include "database/board_index.h"

#include <optional>

namespace ktv
{

namespace
{

    // Caps the grid at 4096 cells on each axis, however far the points spread.
    constexpr int kMaxCellsPerAxis = 4096;
    // The cell size aims at about this many points per cell, averaged over the bounding box.
    constexpr double kPointsPerCell = 2.0;

} // namespace

SpatialGrid::SpatialGrid(const std::vector<Point>& points)
{
    std::vector<Point> finite;
    finite.reserve(points.size());
    for (const Point& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y))
            finite.push_back(p);
    // With no finite point, cellStart_ gets the two entries of a single empty cell.
    if (finite.empty()) {
        cellStart_.assign(2, 0);
        return;
    }
    double maxX = finite[0].x, maxY = finite[0].y;
    minX_ = maxX;
    minY_ = maxY;
    for (const Point& p : finite) {
        minX_ = std::min(minX_, p.x);
        minY_ = std::min(minY_, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    const double w = maxX - minX_;
    const double h = maxY - minY_;
    if (!std::isfinite(w) || !std::isfinite(h)) {
        // Spread beyond the range of doubles: one cell.
        cellStart_ = { 0, static_cast<std::uint32_t>(finite.size()) };
        points_ = std::move(finite);
        return;
    }
    // For 8 points over a 10 by 4 box: cells = 4 and cell_ = sqrt(40 / 4) ≈ 3.16, so nx_ = 3 + 1 =
    // 4 and ny_ = 1 + 1 = 2.
    const double cells = std::max(1.0, static_cast<double>(finite.size()) / kPointsPerCell);
    if (w > 0 && h > 0)
        cell_ = std::sqrt(w * h / cells);
    else if (w > 0 || h > 0)
        cell_ = std::max(w, h) / cells;
    // Points all at one place give w = h = 0 and cell_ = 0; a cell of 1 keeps the divisions in
    // cellX and cellY finite.
    if (!(cell_ > 0) || !std::isfinite(cell_))
        cell_ = 1;
    // Keep the cell count bounded; a wider cell only costs speed.
    cell_ = std::max({ cell_, w / (kMaxCellsPerAxis - 1), h / (kMaxCellsPerAxis - 1) });
    // The +1 gives the column for the point at the maximum; the min holds the cap if rounding
    // reaches past it.
    nx_ = std::min(kMaxCellsPerAxis, static_cast<int>(w / cell_) + 1);
    ny_ = std::min(kMaxCellsPerAxis, static_cast<int>(h / cell_) + 1);

    // Counting sort by cell; points of a cell keep their ascending index order.
    const std::size_t cellCount = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_);
    cellStart_.assign(cellCount + 1, 0);
    std::vector<std::uint32_t> cellOf(finite.size());
    for (std::size_t i = 0; i < finite.size(); ++i) {
        cellOf[i] = static_cast<std::uint32_t>(cellY(finite[i].y)) * static_cast<std::uint32_t>(nx_)
            + static_cast<std::uint32_t>(cellX(finite[i].x));
        // Counts go one place ahead so the prefix sum below makes cellStart_[c] the first slot of
        // cell c and cellStart_[c + 1] its end.
        ++cellStart_[cellOf[i] + 1];
    }
    for (std::size_t c = 0; c < cellCount; ++c)
        cellStart_[c + 1] += cellStart_[c];
    points_.resize(finite.size());
    // fill holds the next free slot of each cell; walking the points in index order keeps each
    // cell's points in that order.
    std::vector<std::uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t i = 0; i < finite.size(); ++i)
        points_[fill[cellOf[i]]++] = finite[i];
}

int SpatialGrid::cellX(double x) const
{
    // Clamping puts coordinates outside the box into the edge cells, so a query larger than the
    // board visits only existing cells.
    return static_cast<int>(std::clamp((x - minX_) / cell_, 0.0, static_cast<double>(nx_ - 1)));
}

int SpatialGrid::cellY(double y) const
{
    return static_cast<int>(std::clamp((y - minY_) / cell_, 0.0, static_cast<double>(ny_ - 1)));
}

void SpatialGrid::inBox(
    double x1, double y1, double x2, double y2, std::vector<std::int32_t>& out) const
{
    // An empty, reversed or NaN-bounded box finds nothing. Results are appended to out, which is
    // not cleared first.
    if (points_.empty() || !(x1 < x2) || !(y1 < y2))
        return;
    const int gx1 = cellX(x1), gx2 = cellX(x2), gy1 = cellY(y1), gy2 = cellY(y2);
    for (int gy = gy1; gy <= gy2; ++gy)
        for (int gx = gx1; gx <= gx2; ++gx)
            visitCell(gx, gy, [&](const Point& p) {
                // The test is strict, so a point on the box's edge is left out.
                if (x1 < p.x && p.x < x2 && y1 < p.y && p.y < y2)
                    out.push_back(p.index);
            });
}

const SpatialGrid* RecordIndex::grid(LayerCode side) const
{
    const auto it = grids_.find(side);
    // A side with no grid gives null rather than an empty grid.
    return it == grids_.end() ? nullptr : &it->second;
}

std::span<const std::int32_t> RecordIndex::byComponentPin(
    const FixedText<20>& component, const FixedText<20>& pin) const
{
    // The key holds all 20 bytes of each text side by side, so it matches only the exact stored
    // bytes.
    char key[40];
    std::memcpy(key, component.data(), 20);
    std::memcpy(key + 20, pin.data(), 20);
    return byComponentPin_.find(std::string_view(key, 40));
}

std::span<const std::int32_t> RecordIndex::byComponent(std::string_view component20) const
{
    return byComponent_.find(component20);
}

PadIndex::PadIndex(const GrowableTable<PadRecord>& pads)
    : RecordIndex(pads.records())
{
    const std::span<const PadRecord> records = pads.records();
    const std::size_t n = records.size();
    // The names are copied into one buffer so the 50-byte views in byNetName_ point into memory
    // the index owns. The extra byte keeps the allocation non-empty when there are no pads.
    netNames_ = std::make_unique<char[]>(50 * n + 1);
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(&netNames_[50 * i], records[i].NetName.data(), 50);
    byNetNumber_.build(n, [&](std::size_t i) { return records[i].NetNumber; });
    byNetName_.build(n, [&](std::size_t i) { return std::string_view(&netNames_[50 * i], 50); });
}

std::span<const std::int32_t> PadIndex::byNetNumber(std::int32_t netNumber) const
{
    return byNetNumber_.find(netNumber);
}

std::int32_t PadIndex::firstByNetName(std::string_view netName50) const
{
    const auto list = byNetName_.find(netName50);
    // -1 when no pad has that name, else the first index in the list.
    return list.empty() ? -1 : list.front();
}

TestPointIndex::TestPointIndex(const GrowableTable<TestPointRecord>& testPoints)
    : RecordIndex(testPoints.records())
{
}

// One index per table, with the revision it was built for and the revision last searched.
template <class Index> struct CachedIndex {
    std::optional<Index> index;
    std::uint64_t builtFor = 0;
    std::uint64_t lastSearched = 0;

    template <class Table> const Index& get(const Table& table)
    {
        // reset() before emplace() frees the old index before the new one is built, so the two are
        // never held at once.
        if (!index || builtFor != table.revision()) {
            index.reset();
            index.emplace(table);
            builtFor = table.revision();
        }
        return *index;
    }
    template <class Table> const Index* ifWorthIt(const Table& table)
    {
        if (index && builtFor == table.revision())
            return &*index;
        // The first search at a new revision is recorded and answered with null, and a second
        // search at that revision builds the index. A table at revision 0 builds on the first
        // call, since lastSearched starts at 0.
        if (lastSearched != table.revision()) {
            lastSearched = table.revision();
            return nullptr;
        }
        return &get(table);
    }
};

struct SearchIndexCache {
    CachedIndex<PadIndex> pads;
    CachedIndex<TestPointIndex> testPoints;
};

namespace
{

    SearchIndexCache& cacheOf(const BoardModel& model)
    {
        // The cache is made on first use, even when reached through a const model.
        if (!model.SearchIndexes.cache)
            model.SearchIndexes.cache = std::make_shared<SearchIndexCache>();
        return *model.SearchIndexes.cache;
    }

} // namespace

const PadIndex& padIndex(const BoardModel& model)
{
    return cacheOf(model).pads.get(model.PadTable);
}

const TestPointIndex& testPointIndex(const BoardModel& model)
{
    return cacheOf(model).testPoints.get(model.TestPointTable);
}

const PadIndex* padIndexIfWorthIt(const BoardModel& model)
{
    return cacheOf(model).pads.ifWorthIt(model.PadTable);
}

const TestPointIndex* testPointIndexIfWorthIt(const BoardModel& model)
{
    return cacheOf(model).testPoints.ifWorthIt(model.TestPointTable);
}

} // namespace ktv
