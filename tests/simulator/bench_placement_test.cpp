// A camera picture of the simulator's bench is taken on the network thread while the bench window
// may move the board: every picture shows the board at one placement, never at two.
#include "signature/bench_pads.h"

#include "simulator/bench.h"
#include "simulator/bench_cameras.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ktv::sim
{
namespace
{

    TEST(BenchPlacement, APictureTakenWhileTheBoardMovesShowsItAtOnePlacement)
    {
        Bench bench;
        GrowableTable<PadRecord> pads;
        pads.append(test::benchPad("N1", "R1", "1", 0, 0, 400));
        bench.setBoard(pads);
        // Under the camera the pad fills the picture; moved and turned away it is out of sight.
        const BoardPlacement under { 100, 100, 0 };
        const BoardPlacement away { 300, 200, 30 };
        const SimCameraOptics optics { 4, 3, 300, 225 };
        const auto pictureAt = [&](const BoardPlacement& placement) {
            bench.setPlacement(placement);
            return renderCameraView(bench, 100, 100, optics).bgr;
        };
        const std::vector<std::uint8_t> seenUnder = pictureAt(under);
        const std::vector<std::uint8_t> seenAway = pictureAt(away);
        ASSERT_NE(seenUnder, seenAway);

        std::atomic<bool> done = false;
        std::thread mover([&] {
            for (bool turn = false; !done.load(); turn = !turn)
                bench.setPlacement(turn ? under : away);
        });
        int mixed = 0;
        CameraImage image;
        for (int i = 0; i < 20000; ++i) {
            renderCameraView(bench, 100, 100, optics, image);
            mixed += image.bgr != seenUnder && image.bgr != seenAway;
        }
        done = true;
        mover.join();
        EXPECT_EQ(mixed, 0);
    }

} // namespace
} // namespace ktv::sim
