// The board on the bench as the cameras see it: copper pads (with their drill holes) and copper
// tracks on green solder mask, inside the board's outline (the box around all its copper, with a
// margin). Kept in board coordinates (thou) with a grid of cells, so that a camera's small view
// paints only the copper it can see, whatever the size of the board.
#pragma once

#include "database/board_model.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ktv::sim
{

// How far from the board's origin the bench holds copper (thou), some 250 m: beyond any table.
// Copper further out is never under the needle or in a camera's view, and every coordinate the
// bench works with stays well inside the range of its grid.
inline constexpr double kBenchReachThou = 1.0e7;

// Colours of the board, blue-green-red.
struct ArtworkColours {
    std::uint8_t mask[3] = { 34, 102, 22 };
    std::uint8_t track[3] = { 48, 110, 170 };
    std::uint8_t pad[3] = { 70, 150, 215 };
    std::uint8_t hole[3] = { 24, 24, 24 };
    // How far the glass weave under the mask lightens or darkens it, at most 1.5 times this.
    int maskGrain = 12;
};

// Where the pixels of an image lie on the board: the centre of pixel (column, row) is at
// (x0 + column * colX + row * rowX, y0 + column * colY + row * rowY) thou.
struct PixelMap {
    double x0 = 0, y0 = 0;
    double colX = 1, colY = 0;
    double rowX = 0, rowY = 1;
};

class BoardArtwork
{
public:
    BoardArtwork() = default;
    BoardArtwork(const GrowableTable<PadRecord>& pads, const TrackSegmentArrays& tracks);

    bool empty() const { return pads_.empty() && tracks_.empty(); }
    // Inside the board's outline.
    bool onBoard(double x, double y) const
    {
        return !empty() && x >= minX_ && x <= maxX_ && y >= minY_ && y <= maxY_;
    }

    // The entries of the copper's grid of cells and of its list of large items.
    std::size_t indexEntries() const;

    // Paints the solder mask and the copper into a blue-green-red image (rows from the top);
    // pixels off the board keep what they hold.
    void paint(std::uint8_t* bgr, int width, int height, const PixelMap& map,
        const ArtworkColours& colours = {}) const;

private:
    struct Pad {
        double x = 0, y = 0;
        double halfX = 0, halfY = 0;
        double cosA = 1, sinA = 0;
        double holeRadius = 0;
        bool round = false;
    };
    struct Track {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        double half = 0;
    };
    using CellKey = std::int64_t;
    static CellKey cellOf(std::int64_t cx, std::int64_t cy)
    {
        return (cx << 32) ^ (cy & 0xFFFFFFFF);
    }
    // Enters item `index` (tracks have the top bit set) in every cell its box touches, or, where
    // that is more than a few cells, in the list of large items.
    void index(double x0, double y0, double x1, double y1, std::uint32_t item);

    std::vector<Pad> pads_;
    std::vector<Track> tracks_;
    std::unordered_map<CellKey, std::vector<std::uint32_t>> grid_;
    // Items looked at by every paint, so that no item costs in proportion to its area.
    std::vector<std::uint32_t> largeItems_;
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

} // namespace ktv::sim
