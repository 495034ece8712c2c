// Search indexes over the pad and test-point tables of a board model: a spatial grid per side
// and maps by component and pin, component, net number and net name. The searches of
// board_query.h use them; other modules may use them for their own look-ups.
//
// Freshness contract: an index belongs to one table state, identified by the table's revision
// (GrowableTable::revision). Every change made through the table's members (append, removeAt,
// clear, resizeUpperBound, assignment, and any non-const element access) moves the revision on,
// and padIndex()/testPointIndex() rebuild the index when the revision differs from the one it was
// built for. A change written through a reference or span kept from an earlier access is not
// seen: call table.touch() after such changes. An index reference is valid until the next call
// of padIndex()/testPointIndex() on the same model or the model's destruction.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/board_model.h"

namespace ktv
{

// Points of one side in a uniform grid of square cells; each cell lists its records in table
// order. Records with a non-finite coordinate are left out (no distance or box can hold them).
class SpatialGrid
{
public:
    struct Point {
        double x;
        double y;
        std::int32_t index;
    };

    // `points` in ascending index order.
    explicit SpatialGrid(const std::vector<Point>& points);

    // The record nearest to (x, y) by |dx| + |dy| that `accept(index)` lets through, when nearer
    // than or as near as `bestDistance`; on equal distance the higher index wins. Updates
    // bestDistance and bestIndex when it finds one.
    template <class Accept>
    void nearest(
        double x, double y, Accept accept, double& bestDistance, std::int32_t& bestIndex) const;

    // Every record strictly inside x1 < X < x2, y1 < Y < y2, appended to `out` (unordered).
    void inBox(double x1, double y1, double x2, double y2, std::vector<std::int32_t>& out) const;

private:
    int cellX(double x) const;
    int cellY(double y) const;
    template <class Visit> void visitCell(int cx, int cy, Visit visit) const;

    double minX_ = 0;
    double minY_ = 0;
    double cell_ = 1;
    int nx_ = 1;
    int ny_ = 1;
    std::vector<std::uint32_t> cellStart_; // nx * ny + 1 offsets into points_
    std::vector<Point> points_;
};

// Lists of record indexes by key: each key's indexes ascending, stored contiguously.
template <class Key> class KeyedLists
{
public:
    // keyOf(i) for i = 0 .. n - 1.
    template <class KeyOf> void build(std::size_t n, KeyOf keyOf);
    std::span<const std::int32_t> find(const Key& key) const;

private:
    std::unordered_map<Key, std::uint32_t> ids_;
    std::vector<std::uint32_t> start_; // per key id, into items_; one more at the end
    std::vector<std::int32_t> items_;
};

// Index of one table of records that have X, Y, Access, Component and Pin (pads, test points).
class RecordIndex
{
public:
    template <class Record> explicit RecordIndex(std::span<const Record> records);
    RecordIndex(const RecordIndex&) = delete;
    RecordIndex& operator=(const RecordIndex&) = delete;
    virtual ~RecordIndex() = default;

    // Grid of the records whose Access is `side`; nullptr when there are none.
    const SpatialGrid* grid(LayerCode side) const;
    // Indexes, ascending, of the records with this Component and Pin (20-character fields).
    std::span<const std::int32_t> byComponentPin(
        const FixedText<20>& component, const FixedText<20>& pin) const;
    // Indexes, ascending, of the records of this component (20-character field).
    std::span<const std::int32_t> byComponent(std::string_view component20) const;

private:
    std::unordered_map<LayerCode, SpatialGrid> grids_;
    // Component and pin fields of every record, 40 bytes each; the maps' keys point into it.
    std::unique_ptr<char[]> names_;
    KeyedLists<std::string_view> byComponentPin_;
    KeyedLists<std::string_view> byComponent_;
};

class PadIndex : public RecordIndex
{
public:
    explicit PadIndex(const GrowableTable<PadRecord>& pads);
    // Indexes, ascending, of the pads of the net.
    std::span<const std::int32_t> byNetNumber(std::int32_t netNumber) const;
    // First pad whose 50-character NetName equals `netName50`, or -1.
    std::int32_t firstByNetName(std::string_view netName50) const;

private:
    std::unique_ptr<char[]> netNames_; // 50 bytes per pad; the map's keys point into it
    KeyedLists<std::int32_t> byNetNumber_;
    KeyedLists<std::string_view> byNetName_;
};

class TestPointIndex : public RecordIndex
{
public:
    explicit TestPointIndex(const GrowableTable<TestPointRecord>& testPoints);
};

// Up-to-date indexes of the model's tables, built when missing or out of date.
const PadIndex& padIndex(const BoardModel& model);
const TestPointIndex& testPointIndex(const BoardModel& model);

// For the searches: the index when it is worth having. A table state searched for the first
// time is scanned instead; the index is built at the second search of the same state, so code
// that changes a table between every search pays no more than a scan.
const PadIndex* padIndexIfWorthIt(const BoardModel& model);
const TestPointIndex* testPointIndexIfWorthIt(const BoardModel& model);

// ---- template members --------------------------------------------------------------------

template <class Visit> void SpatialGrid::visitCell(int cx, int cy, Visit visit) const
{
    const std::size_t c = static_cast<std::size_t>(cy) * static_cast<std::size_t>(nx_)
        + static_cast<std::size_t>(cx);
    for (std::uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k)
        visit(points_[k]);
}

template <class Accept>
void SpatialGrid::nearest(
    double x, double y, Accept accept, double& bestDistance, std::int32_t& bestIndex) const
{
    if (points_.empty() || !std::isfinite(x) || !std::isfinite(y))
        return;
    const int cx = cellX(x);
    const int cy = cellY(y);
    const int maxRing = std::max({ cx, nx_ - 1 - cx, cy, ny_ - 1 - cy });
    auto consider = [&](const Point& p) {
        const double d = std::abs(x - p.x) + std::abs(y - p.y);
        if ((d < bestDistance || (d == bestDistance && p.index > bestIndex)) && accept(p.index)) {
            bestDistance = d;
            bestIndex = p.index;
        }
    };
    for (int k = 0; k <= maxRing; ++k) {
        // Every point of ring k lies at least k - 1 whole cells away along one axis.
        const double lowerBound = k == 0 ? 0.0 : (k - 1) * cell_ * (1 - 1e-9);
        if (lowerBound > bestDistance)
            break;
        for (int gx = cx - k; gx <= cx + k; ++gx) {
            if (gx < 0 || gx >= nx_)
                continue;
            const bool edgeColumn = gx == cx - k || gx == cx + k;
            const int step = edgeColumn ? 1 : 2 * k;
            for (int gy = cy - k; gy <= cy + k; gy += step) {
                if (gy >= 0 && gy < ny_)
                    visitCell(gx, gy, consider);
            }
        }
    }
}

template <class Key> template <class KeyOf> void KeyedLists<Key>::build(std::size_t n, KeyOf keyOf)
{
    std::vector<std::uint32_t> idOf(n);
    std::vector<std::uint32_t> count;
    ids_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto [it, added]
            = ids_.try_emplace(keyOf(i), static_cast<std::uint32_t>(count.size()));
        if (added)
            count.push_back(0);
        idOf[i] = it->second;
        ++count[it->second];
    }
    start_.assign(count.size() + 1, 0);
    for (std::size_t k = 0; k < count.size(); ++k)
        start_[k + 1] = start_[k] + count[k];
    std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
    items_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        items_[fill[idOf[i]]++] = static_cast<std::int32_t>(i);
}

template <class Key> std::span<const std::int32_t> KeyedLists<Key>::find(const Key& key) const
{
    const auto it = ids_.find(key);
    if (it == ids_.end())
        return {};
    return std::span(items_).subspan(
        start_[it->second], start_[it->second + 1] - start_[it->second]);
}

template <class Record> RecordIndex::RecordIndex(std::span<const Record> records)
{
    const std::size_t n = records.size();
    std::unordered_map<LayerCode, std::vector<SpatialGrid::Point>> bySide;
    names_ = std::make_unique<char[]>(40 * n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const Record& r = records[i];
        bySide[r.Access].push_back({ r.X, r.Y, static_cast<std::int32_t>(i) });
        std::memcpy(&names_[40 * i], r.Component.data(), 20);
        std::memcpy(&names_[40 * i + 20], r.Pin.data(), 20);
    }
    for (const auto& [side, points] : bySide)
        grids_.emplace(side, SpatialGrid(points));
    byComponentPin_.build(n, [&](std::size_t i) { return std::string_view(&names_[40 * i], 40); });
    byComponent_.build(n, [&](std::size_t i) { return std::string_view(&names_[40 * i], 20); });
}

} // namespace ktv
