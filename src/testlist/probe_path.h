// The order in which the prober visits the components: a greedy nearest-neighbour tour by
// city-block distance from the first position, the later of two equally near positions first.
// Positions are kept in a grid of cells that drops visited points, so a step looks only at the
// cells around the current position.
#pragma once

#include <cstdint>
#include <vector>

namespace ktv
{

struct PathPoint {
    std::int32_t x = 0; // thou
    std::int32_t y = 0;
};

// Indexes of `points` in tour order, starting with 0; empty for no points.
std::vector<std::int32_t> nearestNeighbourTour(const std::vector<PathPoint>& points);

// City-block length of visiting the points in `order`.
std::int64_t tourLength(
    const std::vector<PathPoint>& points, const std::vector<std::int32_t>& order);

// Weight of a minimum spanning tree by city-block distance: no path through every point is
// shorter. Quadratic; for measuring tours, not for the program's own use.
std::int64_t spanningTreeLowerBound(const std::vector<PathPoint>& points);

} // namespace ktv
