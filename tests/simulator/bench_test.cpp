// The simulator's bench with pads of any size and position: large pads are kept apart from the
// grid of cells, so they cost nothing in their area and are still found, drawn and probed; pads
// and probe positions beyond the bench's reach are left out without harm.
#include "signature/bench_pads.h"

#include "simulator/bench.h"
#include "simulator/board_artwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace ktv::sim
{
namespace
{

    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    // The pad under a board position (thou), found through the machine position over it.
    std::optional<std::size_t> padUnder(const Bench& bench, double boardX, double boardY)
    {
        double x = 0, y = 0;
        bench.toMachine(boardX, boardY, x, y);
        return bench.padAt(x, y);
    }

    // A small pad at the origin, the big one, a small pad beside it.
    GrowableTable<PadRecord> boardWith(const PadRecord& big)
    {
        GrowableTable<PadRecord> pads;
        pads.append(test::benchPad("N1", "R1", "1", 0, 0, 40));
        pads.append(big);
        pads.append(test::benchPad("N3", "R3", "1", 300, 0, 40));
        return pads;
    }

    TEST(BenchLargePads, FoundInsideWithoutRoomForTheirArea)
    {
        struct Case {
            const char* what;
            double size;
            double probeX, probeY; // inside the big pad, away from its centre and the small pads
        };
        // A pad of 20,000 thou covers 40,000 cells of the grid; the larger ones cover the bench.
        for (const Case& c : {
                 Case { "half a metre", 20'000, 9'000, -9'000 },
                 Case { "a kilometre", 4.0e7, 5.0e6, -5.0e6 },
                 Case { "beyond any number of cells", 1.0e300, 9.0e6, 9.0e6 },
                 Case { "infinite", kInfinity, -9.0e6, 9.0e6 },
             }) {
            SCOPED_TRACE(c.what);
            Bench bench;
            bench.setBoard(boardWith(test::benchPad("N2", "U2", "1", 0, 0, c.size)));
            // Each small pad takes four cells in each look-up, the big pad one entry.
            EXPECT_LE(bench.indexEntries(), 18u);
            EXPECT_EQ(padUnder(bench, c.probeX, c.probeY), std::optional<std::size_t>(1));
            // Over a small pad its own centre is nearer than the big pad's.
            EXPECT_EQ(padUnder(bench, 300, 0), std::optional<std::size_t>(2));
            EXPECT_EQ(padUnder(bench, 0, 0), std::optional<std::size_t>(0));
        }
    }

    TEST(BenchLargePads, DrawnByTheCamerasWhereverTheViewLies)
    {
        GrowableTable<PadRecord> pads = boardWith(test::benchPad("N2", "U2", "1", 0, 0, 20'000));
        const BoardArtwork artwork(pads, TrackSegmentArrays {});
        EXPECT_LE(artwork.indexEntries(), 9u);
        // An 8 x 8 view of 1 thou pixels well inside the big pad, far from every cell it is in.
        std::vector<std::uint8_t> image(8 * 8 * 3, 0);
        PixelMap map;
        map.x0 = -9'000;
        map.y0 = 9'000;
        const ArtworkColours colours;
        artwork.paint(image.data(), 8, 8, map, colours);
        for (std::size_t i = 0; i < image.size(); i += 3)
            ASSERT_EQ(image[i], colours.pad[0]) << "pixel " << i / 3;
    }

    TEST(BenchReach, PadsAndProbesBeyondItAreLeftOut)
    {
        // Small pads whose centres no table reaches, or that are no numbers: kept in their nets,
        // never under the needle, never in the grid.
        GrowableTable<PadRecord> pads;
        for (const double far : { 1.0e18, -1.0e300, kInfinity, kNaN })
            pads.append(test::benchPad("N1", "R1", "1", far, far, 40));
        pads.append(test::benchPad("N1", "R1", "2", 0, 0, 40));
        Bench bench;
        bench.setBoard(pads);
        EXPECT_LE(bench.indexEntries(), 8u);
        EXPECT_EQ(padUnder(bench, 0, 0), std::optional<std::size_t>(4));
        for (const double far : { 1.0e18, -1.0e300, kInfinity, kNaN }) {
            SCOPED_TRACE(far);
            EXPECT_FALSE(padUnder(bench, far, far).has_value());
            EXPECT_FALSE(bench.padAt(far, -far).has_value());
        }
        // The pads beyond reach still belong to their net.
        EXPECT_EQ(bench.nodeAtPad(4), bench.nodeAtPad(0));
    }

} // namespace
} // namespace ktv::sim
