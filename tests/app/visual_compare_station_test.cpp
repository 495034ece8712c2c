// The learning of the visual compare's frames on the simulated station: every cell of the grid
// gets its picture from the back camera, and with nothing moved the stored picture of a cell and
// the live one taken there again match by phase correlation.
#include "prober/linked_motion.h"
#include "qt_test_environment.h"
#include "station_window_support.h"
#include "temp_folder.h"

#include "app/camera_commands.h"
#include "app/main_window.h"
#include "motion/auto_align.h"
#include "platform/camera/station_cameras.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "prober/camera_view.h"
#include "prober/prober.h"
#include "prober/prober_commands.h"
#include "prober/visual_compare_grid.h"
#include "simulator/bench.h"
#include "simulator/bench_cameras.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>

namespace ktv
{
namespace
{

    // The grid's extents (thou) and the cells whose centres hold a cluster of pads.
    constexpr double kExtents[4] = { 275, 1325, 275, 1225 };
    constexpr std::int16_t kClusterCells[4][2] = { { 1, 1 }, { 2, 1 }, { 1, 2 }, { 3, 3 } };

    // The camera view's back camera as the learning's window.
    class CameraViewLearning : public FrameLearningServices
    {
    public:
        void outlineCell(const FrameCell&, bool) override { }
        void settle(int) override { QCoreApplication::processEvents(); }
        bool saveBackCameraImage(const std::filesystem::path& file) override
        {
            try {
                SC_SaveBackCameraImage(*cameraView(), file.string());
                return true;
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                return false;
            }
        }
        void showLearntImage(const std::filesystem::path&) override { }
    };

    class VisualCompareStation : public test::ProberStationFixture
    {
    protected:
        void SetUp() override
        {
            test::ProberStationFixture::SetUp();
            if (HasFatalFailure())
                return;
            test::resetProberState();
            grid_ = VC_ComputeGrid(kExtents[0], kExtents[1], kExtents[2], kExtents[3],
                gGlobalSettings.TableMaxX, gGlobalSettings.TableMaxY);
            double centres[4][2];
            for (std::size_t i = 0; i < 4; ++i) {
                const FrameCell cell
                    = VC_CellOrigin(grid_, kClusterCells[i][0], kClusterCells[i][1]);
                centres[i][0] = cell.left + kFrameWidth / 2;
                centres[i][1] = cell.bottom + kFrameHeight / 2;
            }
            gBoardModel = test::clusteredBoard(centres);
            bench_ = std::make_shared<sim::Bench>();
            bench_->setBoard(gBoardModel);
            sim::attachBench(sim(), bench_);
            sim::attachBenchCameras(sim(), bench_);
            MDI_Prober_Initialise();
            window_ = std::make_unique<MainWindow>(registry_);
            openCameraView(*window_, registry_, camera::makeStationCameraSystem());
            ASSERT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        }
        void TearDown() override
        {
            window_.reset();
            gBoardModel = BoardModel {};
            gGlobalSettings = {};
            test::ProberStationFixture::TearDown();
        }

        FrameGrid grid_;
        test::TempFolder jobs_;
        CommandRegistry registry_;
        std::unique_ptr<MainWindow> window_;
        std::shared_ptr<sim::Bench> bench_;
        ScopedRecordingMessages messages_;
    };

    TEST_F(VisualCompareStation, LearntFramesMatchTheLivePictureWhenNothingMoved)
    {
        ASSERT_EQ(grid_.columns, 3);
        ASSERT_EQ(grid_.rows, 4);
        const auto folder = visualCompareImageFolder((jobs_.path() / "Board.ktv").string());
        CameraViewLearning learning;
        ASSERT_TRUE(VC_Learn_Frames(grid_, folder, learning));
        for (std::int16_t n = 1; n <= grid_.columns * grid_.rows; ++n)
            EXPECT_TRUE(std::filesystem::exists(folder / (VC_FrameFileName(n) + ".bmp"))) << n;
        EXPECT_FALSE(std::filesystem::exists(folder / "0013.bmp"));

        for (const auto& [column, row] : kClusterCells) {
            const FrameCell cell = VC_CellOrigin(grid_, column, row);
            ASSERT_TRUE(PRB_MoveXY(roundHalfEven(PRB_MilsToMm(cell.left + kFrameWidth / 2)),
                roundHalfEven(PRB_MilsToMm(cell.bottom + kFrameHeight / 2))));
            const auto live = jobs_.path() / "live.bmp";
            ASSERT_TRUE(learning.saveBackCameraImage(live));
            const auto stored
                = folder / (VC_FrameFileName(VC_CellNumber(grid_, column, row)) + ".bmp");
            const motion::ImageShift shift = motion::measureImageShift(live.string(),
                stored.string(), gGlobalSettings.ImageWidth, gGlobalSettings.ImageHeight);
            EXPECT_NEAR(shift.dx, 0.0, 0.5) << column << "," << row;
            EXPECT_NEAR(shift.dy, 0.0, 0.5) << column << "," << row;
        }
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

} // namespace
} // namespace ktv
