/*
 * Orders points into a greedy nearest-neighbour tour by city-block distance, sums a tour's length,
 * and computes the weight of a minimum spanning tree to measure tours against. The tour repeatedly
 * removes the current point from a ShrinkingGrid and asks it for the nearest point left. The grid
 * keeps unvisited point indexes in square cells and searches rings of cells outward from the
 * query, stopping once a ring cannot hold anything nearer. The grid holds a reference to the
 * caller's point vector, so that vector must outlive it and stay unchanged while it is in use.
 */
#include "testlist/probe_path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ktv
{

namespace
{

    std::int64_t cityBlock(const PathPoint& a, const PathPoint& b)
    {
        // Both coordinates are widened to 64 bits before subtracting, so the difference of two
        // 32-bit values cannot overflow: (-2000000000, 0) to (2000000000, 0) gives 4000000000.
        return std::abs(std::int64_t(a.x) - b.x) + std::abs(std::int64_t(a.y) - b.y);
    }

    // Unvisited points in square cells; rebuilt coarser as the points run out, so that the
    // empty cells a search crosses stay in proportion to the points left.
    class ShrinkingGrid
    {
    public:
        // slot_ is sized for every original index and stays indexed that way through every
        // rebuild: it holds each point's position inside its cell's vector.
        explicit ShrinkingGrid(const std::vector<PathPoint>& points)
            : points_(points)
            , slot_(points.size())
        {
            std::vector<std::int32_t> all(points.size());
            for (std::size_t i = 0; i < all.size(); ++i)
                all[i] = std::int32_t(i);
            build(all);
        }

        // Removal swaps the last entry of the cell into the freed slot, so it takes constant time;
        // i must still be in the grid. Example: a cell {3, 7, 9} with 3 at slot 0 becomes {9, 7},
        // and slot_[9] becomes 0. When i is the last entry, it overwrites itself and is then
        // popped.
        void remove(std::int32_t i)
        {
            auto& cell = cells_[cellOf(points_[std::size_t(i)])];
            const std::size_t at = slot_[std::size_t(i)];
            const std::int32_t moved = cell.back();
            cell[at] = moved;
            slot_[std::size_t(moved)] = at;
            cell.pop_back();
            --alive_;
            // The grid is rebuilt once fewer than a quarter of the points it was built for remain:
            // built for 100, it rebuilds at 24. A grid that has just become empty is not rebuilt,
            // and nearest() then answers -1.
            if (alive_ > 0 && alive_ * 4 < builtFor_)
                rebuild();
        }

        // The nearest point left, the highest index among equally near ones; -1 when none is left.
        std::int32_t nearest(const PathPoint& from) const
        {
            if (alive_ == 0)
                return -1;
            // After a rebuild the box covers only the points left, so the query (a point just
            // removed) can lie outside it; clamping starts the search in the nearest border cell.
            const long long cx = std::clamp<long long>(column(from.x), 0, nx_ - 1);
            const long long cy = std::clamp<long long>(row(from.y), 0, ny_ - 1);
            // Distance from the query to the grid's box, so that rings are measured from inside.
            const std::int64_t outside = std::max<std::int64_t>(0, minX_ - from.x)
                + std::max<std::int64_t>(0, from.x - maxX_)
                + std::max<std::int64_t>(0, minY_ - from.y)
                + std::max<std::int64_t>(0, from.y - maxY_);
            std::int64_t best = std::numeric_limits<std::int64_t>::max();
            std::int32_t bestIndex = -1;
            // The last ring that still reaches a cell of the grid in some direction, so the loop
            // cannot run past the grid.
            const long long maxRing = std::max({ cx, nx_ - 1 - cx, cy, ny_ - 1 - cy });
            for (long long k = 0; k <= maxRing; ++k) {
                // The least distance any point in ring k can have. Ring 0 is the query's own cell,
                // so its bound is only the distance to the box. The break is strict, so an equally
                // near point in a farther ring is still seen and can win the tie on index.
                const std::int64_t lowerBound = outside + (k == 0 ? 0 : (k - 1) * cell_);
                if (lowerBound > best)
                    break;
                for (long long gx = cx - k; gx <= cx + k; ++gx) {
                    if (gx < 0 || gx >= nx_)
                        continue;
                    const bool edge = gx == cx - k || gx == cx + k;
                    // Only the border of ring k is scanned. Its first and last columns step
                    // through every row; the columns between jump by 2k, so they visit only the
                    // top and bottom rows. For k = 2 an inner column visits cy - 2 and cy + 2.
                    const long long step = edge || k == 0 ? 1 : 2 * k;
                    for (long long gy = cy - k; gy <= cy + k; gy += step) {
                        if (gy < 0 || gy >= ny_)
                            continue;
                        // Cells are stored row by row: cell (gx, gy) is at gy * nx_ + gx.
                        for (std::int32_t i : cells_[std::size_t(gy * nx_ + gx)]) {
                            const std::int64_t d = cityBlock(from, points_[std::size_t(i)]);
                            if (d < best || (d == best && i > bestIndex)) {
                                best = d;
                                bestIndex = i;
                            }
                        }
                    }
                }
            }
            return bestIndex;
        }

    private:
        // Integer division from the box's lower edge. It is non-negative for a point inside the
        // box, which is the only case cellOf meets.
        long long column(std::int64_t x) const { return (x - minX_) / cell_; }
        long long row(std::int64_t y) const { return (y - minY_) / cell_; }
        std::size_t cellOf(const PathPoint& p) const
        {
            return std::size_t(row(p.y) * nx_ + column(p.x));
        }

        void rebuild()
        {
            std::vector<std::int32_t> left;
            left.reserve(alive_);
            for (const auto& cell : cells_)
                left.insert(left.end(), cell.begin(), cell.end());
            build(left);
        }

        // The box is recomputed from the given points only, so it shrinks as points are visited.
        // slot_ is refilled for those points alone.
        void build(const std::vector<std::int32_t>& indexes)
        {
            alive_ = builtFor_ = indexes.size();
            cells_.clear();
            if (indexes.empty())
                return;
            minX_ = maxX_ = points_[std::size_t(indexes[0])].x;
            minY_ = maxY_ = points_[std::size_t(indexes[0])].y;
            for (std::int32_t i : indexes) {
                const PathPoint& p = points_[std::size_t(i)];
                minX_ = std::min<std::int64_t>(minX_, p.x);
                maxX_ = std::max<std::int64_t>(maxX_, p.x);
                minY_ = std::min<std::int64_t>(minY_, p.y);
                maxY_ = std::max<std::int64_t>(maxY_, p.y);
            }
            // About one point per cell, and never more cells than a few times the points.
            const double w = double(maxX_ - minX_), h = double(maxY_ - minY_);
            const double n = double(indexes.size());
            // sqrt(area / n) gives about one point per cell. max(w, h) / n keeps a thin box from
            // getting too many cells, and 1 covers points that all coincide. Example: w = h = 1000
            // with 100 points gives 100, so 11 x 11 cells. Points on a line with w = 1000, h = 0
            // and 10 points give 100, so 11 x 1 cells.
            const double size = std::max({ std::sqrt(w * h / n), std::max(w, h) / n, 1.0 });
            cell_ = std::int64_t(std::ceil(size));
            nx_ = (maxX_ - minX_) / cell_ + 1;
            ny_ = (maxY_ - minY_) / cell_ + 1;
            // assign also clears whatever the cells held before the rebuild.
            cells_.assign(std::size_t(nx_ * ny_), {});
            for (std::int32_t i : indexes) {
                auto& cell = cells_[cellOf(points_[std::size_t(i)])];
                slot_[std::size_t(i)] = cell.size();
                cell.push_back(i);
            }
        }

        const std::vector<PathPoint>& points_;
        std::vector<std::size_t> slot_;
        std::vector<std::vector<std::int32_t>> cells_;
        std::size_t alive_ = 0;
        std::size_t builtFor_ = 0;
        std::int64_t minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0, cell_ = 1;
        long long nx_ = 1, ny_ = 1;
    };

} // namespace

// The tour always starts at index 0 and lists each index exactly once. Each point is removed
// before the search, so the search never returns the current point. Coincident points are at
// distance 0, so they follow one another with the highest index first.
std::vector<std::int32_t> nearestNeighbourTour(const std::vector<PathPoint>& points)
{
    std::vector<std::int32_t> order;
    if (points.empty())
        return order;
    order.reserve(points.size());
    ShrinkingGrid grid(points);
    std::int32_t at = 0;
    for (;;) {
        order.push_back(at);
        grid.remove(at);
        const std::int32_t next = grid.nearest(points[std::size_t(at)]);
        if (next < 0)
            break;
        at = next;
    }
    return order;
}

// The sum is over consecutive pairs only, with no return to the start; fewer than two entries give
// 0.
std::int64_t tourLength(
    const std::vector<PathPoint>& points, const std::vector<std::int32_t>& order)
{
    std::int64_t length = 0;
    for (std::size_t i = 1; i < order.size(); ++i)
        length += cityBlock(points[std::size_t(order[i - 1])], points[std::size_t(order[i])]);
    return length;
}

// Prim's algorithm on the complete graph, O(n²). distance[i] is the cheapest edge from i into the
// tree. The first pick is point 0 at distance 0, and ties go to the lowest index through the
// strict comparison. Each step adds one point and its connecting edge to total.
std::int64_t spanningTreeLowerBound(const std::vector<PathPoint>& points)
{
    const std::size_t n = points.size();
    if (n < 2)
        return 0;
    std::vector<std::int64_t> distance(n, std::numeric_limits<std::int64_t>::max());
    std::vector<bool> inTree(n, false);
    distance[0] = 0;
    std::int64_t total = 0;
    for (std::size_t step = 0; step < n; ++step) {
        std::size_t u = n;
        for (std::size_t i = 0; i < n; ++i)
            if (!inTree[i] && (u == n || distance[i] < distance[u]))
                u = i;
        inTree[u] = true;
        total += distance[u];
        for (std::size_t i = 0; i < n; ++i)
            if (!inTree[i])
                distance[i] = std::min(distance[i], cityBlock(points[u], points[i]));
    }
    return total;
}

} // namespace ktv
