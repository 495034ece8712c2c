/*
 * Builds, from pad records and track segments, the board's copper in thou, dropping items that lie
 * beyond the bench's reach. Each item's box is entered in a hash grid of 100-thou cells, or in a
 * list of large items when it covers too many cells. paint maps pixels to board points through a
 * PixelMap and first lays solder mask, with a grain fixed to the board, over the board's box. It
 * then gathers the items in the cells under the view and paints the tracks, then the pads over
 * them, each only within its own box mapped back to pixels. Items are uint32 indices with the top
 * bit marking tracks, so sorting puts every pad before every track.
 */
#include "simulator/board_artwork.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace ktv::sim
{

namespace
{
    // Grid cells are 100 thou square and numbered by floor, so x = 250 falls in cell 2 and x = -1
    // in cell -1.
    constexpr double kCellThou = 100.0;
    constexpr double kBoardMarginThou = 100.0;
    // Pads with copper are drawn at least 10 thou across, however small their recorded size.
    constexpr double kMinPadHalfThou = 5.0;
    constexpr double kMinTrackHalfThou = 1.0;
    // A pad's item is its index in pads_; a track's is its index in tracks_ with this bit set.
    constexpr std::uint32_t kTrackBit = 0x80000000u;
    // A view wider than this many cells looks at every item instead of the grid.
    constexpr double kMaxViewCells = 4096;
    // An item whose box covers more cells than this is kept in the list of large items.
    constexpr std::int64_t kMostCellsOfAnItem = 64;

    bool withinReach(double x, double y)
    {
        // A NaN coordinate fails both comparisons, so such an item is dropped.
        return std::abs(x) <= kBenchReachThou && std::abs(y) <= kBenchReachThou;
    }

    // A pixel column or row from a position in pixels, held to lo..hi (a position that is not a
    // number gives lo).
    int pixelWithin(double v, int lo, int hi)
    {
        // The negated tests send NaN to lo. For example, with lo 0 and hi 640, -3.2 gives 0, 700
        // gives 640 and 12.7 truncates to 12.
        if (!(v > lo))
            return lo;
        if (!(v < hi))
            return hi;
        return static_cast<int>(v);
    }

    std::uint32_t mixCell(std::int64_t cx, std::int64_t cy)
    {
        // A deterministic mix of the two cell numbers, so one cell always gets the same value.
        std::uint64_t h
            = std::uint64_t(cx) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(cy) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return std::uint32_t(h);
    }

    // The glass weave seen through the solder mask: a mottle of two sizes fixed to the board, so
    // that two pictures of one spot match and pictures of different spots do not, as a camera's
    // pictures of a real board do.
    int maskGrain(double x, double y, int amplitude)
    {
        if (amplitude <= 0)
            return 0;
        // Floor rather than truncation keeps the cells either side of zero distinct.
        const auto cell = [](double v, double size) { return std::int64_t(std::floor(v / size)); };
        const auto span = std::uint32_t(2 * amplitude + 1);
        // With amplitude 12, span is 25 and coarse lies in -12..12. Fine/2 lies in -6..6, so the
        // grain stays within -18..18, which is 1.5 times the amplitude.
        const int coarse = int(mixCell(cell(x, 6.0), cell(y, 6.0)) % span) - amplitude;
        // The offset on the column keeps the fine cells' values from repeating the coarse ones
        // where the cell numbers coincide.
        const int fine = int(mixCell(cell(x, 2.5) + 0x51ED27, cell(y, 2.5)) % span) - amplitude;
        return coarse + fine / 2;
    }

    void putMask(std::uint8_t* p, const ArtworkColours& colours, double x, double y)
    {
        const int grain = maskGrain(x, y, colours.maskGrain);
        for (int i = 0; i < 3; ++i)
            p[i] = std::uint8_t(std::clamp(colours.mask[i] + grain, 0, 255));
    }

    void put(std::uint8_t* p, const std::uint8_t* colour)
    {
        p[0] = colour[0];
        p[1] = colour[1];
        p[2] = colour[2];
    }
} // namespace

BoardArtwork::BoardArtwork(const GrowableTable<PadRecord>& pads, const TrackSegmentArrays& tracks)
{
    // The copper's box starts empty (inverted infinities) and grows with each kept item.
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX, maxX = -minX, maxY = -minX;
    auto grow = [&](double x0, double y0, double x1, double y1) {
        minX = std::min(minX, x0);
        minY = std::min(minY, y0);
        maxX = std::max(maxX, x1);
        maxY = std::max(maxY, y1);
    };
    pads_.reserve(std::size_t(pads.count()));
    for (const PadRecord& r : pads) {
        if (!withinReach(r.X, r.Y))
            continue;
        Pad p;
        p.x = r.X;
        p.y = r.Y;
        // A pad larger than the whole reach (an infinite one too) covers all of it; a size that
        // is not a number counts as none.
        const auto sizeOf = [](double v) {
            // A negative size counts by its magnitude, and the cap keeps the box math finite.
            return std::isnan(v) ? 0.0 : std::min(std::abs(v), 4 * kBenchReachThou);
        };
        const double sx = sizeOf(r.FeatureSizeX);
        const double sy = sizeOf(r.FeatureSizeY);
        // Shape 10 draws only a hole, whose diameter is the larger of HoleSize and the X size, and
        // has no copper. Shape 1 is round, and so is any shape other than 2 or 6 with no Y size.
        // Shape 2 and round pads use the X half-size both ways.
        const bool holeOnly = r.FeatureShape == 10;
        p.round = r.FeatureShape == 1 || (r.FeatureShape != 2 && r.FeatureShape != 6 && sy == 0);
        p.halfX = sx / 2;
        p.halfY = (r.FeatureShape == 2 || p.round || sy == 0) ? p.halfX : sy / 2;
        if (!holeOnly) {
            p.halfX = std::max(p.halfX, kMinPadHalfThou);
            p.halfY = std::max(p.halfY, kMinPadHalfThou);
        }
        const double hole
            = holeOnly ? std::max<double>(r.HoleSize, sx) : std::max<int>(r.HoleSize, 0);
        p.holeRadius = hole / 2;
        if (holeOnly)
            p.halfX = p.halfY = 0;
        // Degrees become radians. The cosine and sine are kept so paint rotates pixels without
        // trigonometry.
        const double turn = r.FeatureRotation * std::numbers::pi / 180.0;
        p.cosA = std::cos(turn);
        p.sinA = std::sin(turn);
        // Half the diagonal covers the pad at any rotation: with half-sizes 30 and 40, the reach
        // is 50.
        const double reach = std::max(std::hypot(p.halfX, p.halfY), p.holeRadius);
        grow(p.x - reach, p.y - reach, p.x + reach, p.y + reach);
        index(p.x - reach, p.y - reach, p.x + reach, p.y + reach, std::uint32_t(pads_.size()));
        pads_.push_back(p);
    }
    for (std::int32_t i = 0; i < tracks.count(); ++i) {
        const std::size_t k = std::size_t(i);
        Track t;
        t.x1 = tracks.TrackX1[k];
        t.y1 = tracks.TrackY1[k];
        t.x2 = tracks.TrackX2[k];
        t.y2 = tracks.TrackY2[k];
        // A track is kept only when both its ends lie within reach.
        if (!withinReach(t.x1, t.y1) || !withinReach(t.x2, t.y2))
            continue;
        // Half the width's magnitude, with at least 1 thou so a zero-width track still shows.
        t.half = std::max(std::abs(double(tracks.TrackWidth[k])) / 2, kMinTrackHalfThou);
        const double x0 = std::min(t.x1, t.x2) - t.half, x1 = std::max(t.x1, t.x2) + t.half;
        const double y0 = std::min(t.y1, t.y2) - t.half, y1 = std::max(t.y1, t.y2) + t.half;
        grow(x0, y0, x1, y1);
        index(x0, y0, x1, y1, std::uint32_t(tracks_.size()) | kTrackBit);
        tracks_.push_back(t);
    }
    // Empty artwork keeps a zero box; onBoard still answers false through its empty() test.
    if (!empty()) {
        minX_ = minX - kBoardMarginThou;
        minY_ = minY - kBoardMarginThou;
        maxX_ = maxX + kBoardMarginThou;
        maxY_ = maxY + kBoardMarginThou;
    }
}

void BoardArtwork::index(double x0, double y0, double x1, double y1, std::uint32_t item)
{
    // Items have their centre or ends within the reach and no larger size than covers it all, so
    // their boxes lie within four times the reach.
    const auto cell = [](double v) {
        // Clamping to four times the reach keeps the cell numbers small enough for cellOf's 32-bit
        // halves.
        return std::int64_t(
            std::floor(std::clamp(v, -4 * kBenchReachThou, 4 * kBenchReachThou) / kCellThou));
    };
    const auto cx0 = cell(x0), cx1 = cell(x1), cy0 = cell(y0), cy1 = cell(y1);
    // Example: a pad centred at 0 with reach 500 spans cells -5..5 both ways. That is 11 × 11 =
    // 121 cells, more than 64, so it goes to largeItems_.
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kMostCellsOfAnItem) {
        largeItems_.push_back(item);
        return;
    }
    for (auto cx = cx0; cx <= cx1; ++cx)
        for (auto cy = cy0; cy <= cy1; ++cy)
            grid_[cellOf(cx, cy)].push_back(item);
}

std::size_t BoardArtwork::indexEntries() const
{
    // An item entered in several cells is counted once per cell.
    std::size_t entries = largeItems_.size();
    for (const auto& [key, items] : grid_)
        entries += items.size();
    return entries;
}

void BoardArtwork::paint(std::uint8_t* bgr, int width, int height, const PixelMap& m,
    const ArtworkColours& colours) const
{
    // Empty artwork or an image with no pixels leaves the buffer untouched.
    if (empty() || width <= 0 || height <= 0)
        return;
    // The map's determinant. fill divides by it to turn board points back into pixels, so a
    // non-finite or near-singular map paints nothing.
    const double det = m.colX * m.rowY - m.rowX * m.colY;
    if (!std::isfinite(det) || std::abs(det) < 1e-12 || !std::isfinite(m.x0)
        || !std::isfinite(m.y0))
        return;
    // Three bytes per pixel, with rows packed back to back.
    const std::size_t stride = std::size_t(width) * 3;

    // Solder mask over the whole board.
    for (int row = 0; row < height; ++row) {
        double x = m.x0 + row * m.rowX;
        double y = m.y0 + row * m.rowY;
        std::uint8_t* p = bgr + std::size_t(row) * stride;
        // Board positions advance by the column step instead of being recomputed for every pixel.
        for (int col = 0; col < width; ++col, p += 3, x += m.colX, y += m.colY)
            if (onBoard(x, y))
                putMask(p, colours, x, y);
    }

    // The items the view can see.
    double vx0 = std::numeric_limits<double>::infinity(), vy0 = vx0, vx1 = -vx0, vy1 = -vx0;
    // The view's box uses the outer edges of the corner pixels (±0.5), so copper touching only
    // part of an edge pixel is still gathered.
    for (const double c : { -0.5, width - 0.5 })
        for (const double r : { -0.5, height - 0.5 }) {
            const double x = m.x0 + c * m.colX + r * m.rowX;
            const double y = m.y0 + c * m.colY + r * m.rowY;
            vx0 = std::min(vx0, x);
            vx1 = std::max(vx1, x);
            vy0 = std::min(vy0, y);
            vy1 = std::max(vy1, y);
        }
    // Clipped to the board's outline. A view wholly off the board has had its mask pass and
    // returns.
    vx0 = std::max(vx0, minX_);
    vy0 = std::max(vy0, minY_);
    vx1 = std::min(vx1, maxX_);
    vy1 = std::min(vy1, maxY_);
    if (vx0 > vx1 || vy0 > vy1)
        return;
    std::vector<std::uint32_t> items;
    // Cell numbers are kept as doubles so a huge view cannot overflow before the count is checked.
    const double cx0 = std::floor(vx0 / kCellThou), cx1 = std::floor(vx1 / kCellThou);
    const double cy0 = std::floor(vy0 / kCellThou), cy1 = std::floor(vy1 / kCellThou);
    // Above 4096 cells (for example, more than a 64 × 64 block of 100-thou cells), every item is
    // taken. That list is already ordered pads then tracks, with no repeats.
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kMaxViewCells) {
        for (std::uint32_t i = 0; i < pads_.size(); ++i)
            items.push_back(i);
        for (std::uint32_t i = 0; i < tracks_.size(); ++i)
            items.push_back(i | kTrackBit);
    } else {
        for (auto cx = std::int64_t(cx0); cx <= std::int64_t(cx1); ++cx)
            for (auto cy = std::int64_t(cy0); cy <= std::int64_t(cy1); ++cy)
                if (const auto it = grid_.find(cellOf(cx, cy)); it != grid_.end())
                    items.insert(items.end(), it->second.begin(), it->second.end());
        items.insert(items.end(), largeItems_.begin(), largeItems_.end());
        // An item found in several cells appears several times. Sorting and unique leave each item
        // once and put pads before tracks.
        std::sort(items.begin(), items.end());
        items.erase(std::unique(items.begin(), items.end()), items.end());
    }

    // Paints every pixel of the board box (x0..x1, y0..y1) for which `colourAt` gives a colour;
    // `narrow` may shorten each row's run of columns to those that can be inside.
    auto fill = [&](double x0, double y0, double x1, double y1, auto&& narrow, auto&& colourAt) {
        // The box's four corners are mapped back to column and row by inverting the map, because a
        // rotated map can put any corner at an extreme.
        double c0 = std::numeric_limits<double>::infinity(), r0 = c0, c1 = -c0, r1 = -c0;
        for (const double x : { x0, x1 })
            for (const double y : { y0, y1 }) {
                const double dx = x - m.x0, dy = y - m.y0;
                const double c = (dx * m.rowY - dy * m.rowX) / det;
                const double r = (m.colX * dy - m.colY * dx) / det;
                c0 = std::min(c0, c);
                c1 = std::max(c1, c);
                r0 = std::min(r0, r);
                r1 = std::max(r1, r);
            }
        // The first column is held to 0..width and the last to -1..width-1, so a box off the image
        // gives an empty range and no row is drawn.
        const int colFrom = pixelWithin(std::floor(c0), 0, width);
        const int colTo = pixelWithin(std::ceil(c1), -1, width - 1);
        const int rowFrom = pixelWithin(std::floor(r0), 0, height);
        const int rowTo = pixelWithin(std::ceil(r1), -1, height - 1);
        for (int row = rowFrom; row <= rowTo; ++row) {
            int from = colFrom, to = colTo;
            narrow(row, from, to);
            double x = m.x0 + from * m.colX + row * m.rowX;
            double y = m.y0 + from * m.colY + row * m.rowY;
            std::uint8_t* p = bgr + std::size_t(row) * stride + std::size_t(from) * 3;
            for (int col = from; col <= to; ++col, p += 3, x += m.colX, y += m.colY)
                if (const std::uint8_t* colour = colourAt(x, y))
                    put(p, colour);
        }
    };

    // Tracks first (their bit sorts them last), pads over them.
    for (auto it = items.rbegin(); it != items.rend() && (*it & kTrackBit); ++it) {
        const Track& t = tracks_[*it & ~kTrackBit];
        // A zero-length track has length2 0 and is drawn as a disc of radius half around its one
        // point.
        const double vx = t.x2 - t.x1, vy = t.y2 - t.y1;
        const double length2 = vx * vx + vy * vy;
        const double length = std::sqrt(length2);
        const double half2 = t.half * t.half;
        // Along the track (u) and across it (n): a row meets the track's band in one run.
        const double ux = length > 0 ? vx / length : 1, uy = length > 0 ? vy / length : 0;
        const double nx = -uy, ny = ux;
        // Within one row, a pixel's offsets across and along the track change linearly with the
        // column. Solving both for the columns where they lie in range gives the run covering the
        // track's band, and colourAt then trims the rounded ends.
        auto narrow = [&](int row, int& from, int& to) {
            const double rx = m.x0 + row * m.rowX - t.x1, ry = m.y0 + row * m.rowY - t.y1;
            auto clip = [&](double v0, double k, double lo, double hi) {
                // Here the column step is parallel to the limit, so the whole row is either inside
                // or outside it.
                if (std::abs(k) < 1e-12) {
                    if (v0 < lo || v0 > hi)
                        to = from - 1;
                    return;
                }
                double a = (lo - v0) / k, b = (hi - v0) / k;
                if (a > b)
                    std::swap(a, b);
                // Ceil and floor keep only whole columns inside the limits. Holding `to` at from-1
                // or more keeps an empty run empty.
                from = pixelWithin(std::ceil(a), from, to + 1);
                to = pixelWithin(std::floor(b), from - 1, to);
            };
            clip(rx * nx + ry * ny, m.colX * nx + m.colY * ny, -t.half, t.half);
            clip(rx * ux + ry * uy, m.colX * ux + m.colY * uy, -t.half, length + t.half);
        };
        fill(std::min(t.x1, t.x2) - t.half, std::min(t.y1, t.y2) - t.half,
            std::max(t.x1, t.x2) + t.half, std::max(t.y1, t.y2) + t.half, narrow,
            [&](double x, double y) -> const std::uint8_t* {
                // The pixel's nearest point on the segment, as a fraction clamped to 0..1. For a
                // track (0,0)-(100,0) with half 5, the point (103,4) gives s 1 and distance² 25,
                // so it is painted.
                double s = length2 > 0 ? ((x - t.x1) * vx + (y - t.y1) * vy) / length2 : 0;
                s = std::clamp(s, 0.0, 1.0);
                const double dx = x - (t.x1 + s * vx), dy = y - (t.y1 + s * vy);
                return dx * dx + dy * dy <= half2 ? colours.track : nullptr;
            });
    }
    for (const std::uint32_t item : items) {
        // Pads sort before tracks, so the first track item ends the pads.
        if (item & kTrackBit)
            break;
        const Pad& p = pads_[item];
        const double reach = std::max(std::hypot(p.halfX, p.halfY), p.holeRadius);
        const double hole2 = p.holeRadius * p.holeRadius;
        fill(
            p.x - reach, p.y - reach, p.x + reach, p.y + reach, [](int, int&, int&) {},
            [&](double x, double y) -> const std::uint8_t* {
                const double dx = x - p.x, dy = y - p.y;
                // The hole is tested first, so the drill shows over the copper.
                if (dx * dx + dy * dy <= hole2)
                    return colours.hole;
                // Rotated into the pad's own axes. A round pad uses halfX as its radius.
                const double u = dx * p.cosA + dy * p.sinA;
                const double v = -dx * p.sinA + dy * p.cosA;
                const bool in = p.round ? u * u + v * v <= p.halfX * p.halfX
                                        : std::abs(u) <= p.halfX && std::abs(v) <= p.halfY;
                return in ? colours.pad : nullptr;
            });
    }
}

} // namespace ktv::sim
