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

// Keys of the name maps: the stored fixed-width fields, byte for byte.
std::string componentPinKey(const FixedText<20>& component, const FixedText<20>& pin);

// Index of one table of records that have X, Y, Access, Component and Pin (pads, test points).
class RecordIndex
{
public:
    template <class Record> explicit RecordIndex(std::span<const Record> records);
    virtual ~RecordIndex() = default;

    // Grid of the records whose Access is `side`; nullptr when there are none.
    const SpatialGrid* grid(LayerCode side) const;
    // Indexes, ascending, of the records with this Component and Pin (20-character fields).
    std::span<const std::int32_t> byComponentPin(
        const FixedText<20>& component, const FixedText<20>& pin) const;
    // Indexes, ascending, of the records of this component.
    std::span<const std::int32_t> byComponent(std::string_view component20) const;
    // Access of record i.
    LayerCode access(std::int32_t i) const { return access_[static_cast<std::size_t>(i)]; }
    double x(std::int32_t i) const { return xy_[2 * static_cast<std::size_t>(i)]; }
    double y(std::int32_t i) const { return xy_[2 * static_cast<std::size_t>(i) + 1]; }

private:
    std::unordered_map<LayerCode, SpatialGrid> grids_;
    std::unordered_map<std::string, std::vector<std::int32_t>> byComponentPin_;
    std::unordered_map<std::string, std::vector<std::int32_t>> byComponent_;
    std::vector<LayerCode> access_;
    std::vector<double> xy_;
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
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> byNetNumber_;
    std::unordered_map<std::string, std::int32_t> firstByNetName_;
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

template <class Record> RecordIndex::RecordIndex(std::span<const Record> records)
{
    const auto n = static_cast<std::int32_t>(records.size());
    access_.resize(records.size());
    xy_.resize(2 * records.size());
    std::unordered_map<LayerCode, std::vector<SpatialGrid::Point>> bySide;
    byComponentPin_.reserve(records.size());
    for (std::int32_t i = 0; i < n; ++i) {
        const Record& r = records[static_cast<std::size_t>(i)];
        access_[static_cast<std::size_t>(i)] = r.Access;
        xy_[2 * static_cast<std::size_t>(i)] = r.X;
        xy_[2 * static_cast<std::size_t>(i) + 1] = r.Y;
        bySide[r.Access].push_back({ r.X, r.Y, i });
        byComponentPin_[componentPinKey(r.Component, r.Pin)].push_back(i);
        byComponent_[std::string(r.Component.view())].push_back(i);
    }
    for (const auto& [side, points] : bySide)
        grids_.emplace(side, SpatialGrid(points));
}

} // namespace ktv
