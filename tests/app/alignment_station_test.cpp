// Board alignment on the simulated station: a bench board placed a few millimetres off and turned
// by about a degree; the alignment by hand through "Align Board" and the jog panel, the automatic
// alignment through "Auto Align" from the images the first one stored, a failing automatic
// alignment that leaves an abandoned alignment for the operator to finish by hand, and Auto Align
// pressed after the first point was saved.
#include "prober/linked_motion.h"
#include "qt_test_environment.h"
#include "station_window_support.h"
#include "temp_folder.h"

#include "app/alignment_commands.h"
#include "app/camera_commands.h"
#include "app/main_window.h"
#include "app/touch_screen_view.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "platform/camera/station_cameras.h"
#include "platform/compat/operator_messages.h"
#include "prober/alignment_dialog.h"
#include "prober/camera_view.h"
#include "prober/jog_panel_widget.h"
#include "prober/prober.h"
#include "prober/prober_commands.h"
#include "prober/prober_keys.h"
#include "prober/prober_state.h"
#include "simulator/bench.h"
#include "simulator/bench_cameras.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

namespace ktv
{
namespace
{

    // The three alignment points of the bench board (thou) and the fourth corner.
    constexpr double kPoints[4][2] = { { 300, 300 }, { 3300, 300 }, { 300, 2300 }, { 3300, 2300 } };

    // A board whose alignment points and corners each lie in a small cluster of pads and tracks.
    BoardModel benchBoard(bool alikeMarks = false)
    {
        BoardModel board = test::clusteredBoard(kPoints, alikeMarks);
        for (std::size_t i = 0; i < 3; ++i) {
            board.ProberAlignment[i].X = kPoints[i][0];
            board.ProberAlignment[i].Y = kPoints[i][1];
        }
        TestPointRecord tp;
        tp.Component = "U1";
        tp.Pin = "1";
        tp.X = kPoints[0][0];
        tp.Y = kPoints[0][1];
        board.TestPointTable.append(tp);
        return board;
    }

    class AlignmentStation : public test::MainWindowStation
    {
    protected:
        void SetUp() override
        {
            test::MainWindowStation::SetUp();
            if (HasFatalFailure())
                return;
            gGlobalSettings.WaitBeforeTakeImage = 0;
            gGlobalSettings.LearnZHeight = 0;
            gZHeightLearned = 0;
            gBoardZ = 0;

            gBoardModel = benchBoard();
            gBoardModel.JobPath = (jobs_.path() / "Bench.ktv").string();
            placeBoard(gBoardModel, sim::BoardPlacement { 2.0, 1.5, 1.0 });
            MDI_Prober_Initialise();
            openMainWindow();
            installAlignmentCommands(*window_, registry_);
            ASSERT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        }

        // Where the gantry is, in the bench board's own coordinates (thou).
        std::pair<double, double> gantryOnBoard()
        {
            const auto [mx, my] = test::gantryPosition(sim());
            double bx = 0, by = 0;
            bench_->toBoard(mx, my, bx, by);
            return { bx, by };
        }

        // The operator: jogs the camera over a point of the bench board, one mil at a time, as
        // near as the steps get, and saves it with a note.
        void centreAndSave(AlignmentDialog& dialog, int point)
        {
            double mx = 0, my = 0;
            bench_->toMachine(kPoints[point - 1][0], kPoints[point - 1][1], mx, my);
            ProberPosition at {};
            ASSERT_TRUE(PRB_GetPosition(at));
            const long nx = std::lround(PRB_MmToMils(mx) - PRB_MmToMils(at.X));
            const long ny = std::lround(PRB_MmToMils(my) - PRB_MmToMils(at.Y));
            JogPanel& jog = dialog.jogPanel()->panel();
            for (long i = 0; i < std::labs(nx); ++i)
                jog.jogStep(nx > 0 ? kJogRight : kJogLeft);
            for (long i = 0; i < std::labs(ny); ++i)
                jog.jogStep(ny > 0 ? kJogUp : kJogDown);
            dialog.alignment().setDescription("Corner " + std::to_string(point));
            dialog.jogPanel()->saveButton()->click();
        }

        // Runs `key` while an operator watches for the alignment dialog and works it with
        // `operate`; false when the dialog showed up and nobody was expected to work it.
        bool runWithOperator(std::string_view key, std::function<void(AlignmentDialog&)> operate)
        {
            const bool seen = test::runWithOperator<AlignmentDialog>(registry_, key, operate);
            return operate || !seen;
        }

        void alignByHand()
        {
            ASSERT_TRUE(runWithOperator(keys::MDI_Prober_Align, [this](AlignmentDialog& dialog) {
                EXPECT_EQ(dialog.objectName(), "frmBRProberAlignment");
                EXPECT_EQ(dialog.windowTitle(), "Align Board");
                for (int point = 1; point <= 3; ++point) {
                    EXPECT_EQ(dialog.alignment().currentPoint(), point);
                    EXPECT_EQ(dialog.alignment().instruction(),
                        "Align on Point " + std::to_string(point));
                    centreAndSave(dialog, point);
                }
            }));
            ASSERT_EQ(gBoardNotAligned, 0);
        }

        // Drives the prober to each corner of the board data as the program now has it and
        // gives how far from the bench pad the camera ends (thou, the larger axis).
        std::vector<double> cornerErrors()
        {
            std::vector<double> errors;
            for (std::size_t corner = 0; corner < 4; ++corner) {
                const PadRecord& pad = gBoardModel.PadTable[corner * 15];
                EXPECT_TRUE(PRB_MoveXY(PRB_MilsToMm(pad.X), PRB_MilsToMm(pad.Y)));
                const auto [bx, by] = gantryOnBoard();
                errors.push_back(
                    std::max(std::abs(bx - kPoints[corner][0]), std::abs(by - kPoints[corner][1])));
            }
            return errors;
        }
    };

    TEST_F(AlignmentStation, ByHandAndThenAutomaticallyAfterTheBoardMoved)
    {
        const double padBefore = gBoardModel.PadTable[0].X;
        alignByHand();
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        EXPECT_TRUE(PRB_FiducialOffsetsEnabled());
        EXPECT_EQ(gZHeightLearned, 1);
        EXPECT_NE(gBoardZ, 0);
        // Every alignment Z was 0: they all became the measured board height.
        EXPECT_EQ(gBoardModel.ProberAlignment[2].Z, gBoardZ);
        EXPECT_EQ(gBoardModel.ProberAlignment[1].Desc.trimmed(), "Corner 2");
        // The first point moved the board data by its measured offset.
        EXPECT_NEAR(gBoardModel.PadTable[0].X - padBefore,
            gBoardModel.ProberAlignment[0].MachineX - padBefore, 1e-9);
        const auto folder = alignmentImageFolder(gBoardModel.JobPath, "");
        EXPECT_EQ(folder, jobs_.path() / "Bench_KTV_AL_Images");
        EXPECT_TRUE(allAlignmentImagesPresent(folder));
        EXPECT_TRUE(IsAutoAlignActive(*window_));
        for (const double error : cornerErrors())
            EXPECT_LE(error, 1.0);

        // The board is put down again half a millimetre away.
        bench_->setPlacement({ 2.4, 1.2, 1.0 });
        gBoardNotAligned = -1;
        ASSERT_TRUE(runWithOperator(keys::MDI_Prober_Auto_Align, {}))
            << "the automatic alignment failed and opened the dialog";
        EXPECT_EQ(gBoardNotAligned, 0);
        EXPECT_TRUE(PRB_FiducialOffsetsEnabled());
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        for (const double error : cornerErrors())
            EXPECT_LE(error, 1.0);
    }

    TEST_F(AlignmentStation, AFailedAutomaticAlignmentIsLeftAsAnAbandonedAlignment)
    {
        // The board lies where its data says: the points are saved as the prober finds them.
        bench_->setPlacement({ 0.0, 0.0, 0.0 });
        alignByHand();
        const BoardModel aligned = gBoardModel;
        // Another board, laid down half a millimetre away: point 1 still matches, the picture of
        // point 2 shows nothing to measure.
        bench_->setPlacement({ 0.5, 0.3, 0.0 });
        const auto folder = alignmentImageFolder(gBoardModel.JobPath, "");
        {
            camera::Frame grey;
            grey.width = 1024;
            grey.height = 768;
            grey.bgr.assign(std::size_t(1024 * 768 * 3), 90);
            std::ofstream(folder / alignmentImageName(2), std::ios::binary)
                << camera::encodeBitmap(grey);
        }
        StationAlignmentServices services(*window_, registry_);
        EXPECT_FALSE(MDI_Prober_Auto_Align_SelectOpenManualAlign(services, false));
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        EXPECT_EQ(gBusyAligning, 0);
        // Not aligned, and the library maps by nothing: the earlier alignment is not put back.
        EXPECT_EQ(gBoardNotAligned, -1);
        EXPECT_FALSE(PRB_FiducialOffsetsEnabled());
        // Point 1 was measured where the new board has it and translated the board data; points
        // 2 and 3 keep the positions measured last.
        double mx = 0, my = 0;
        bench_->toMachine(kPoints[0][0], kPoints[0][1], mx, my);
        const AlignmentPoint& first = gBoardModel.ProberAlignment[0];
        EXPECT_NEAR(first.MachineX, PRB_MmToMils(mx), 1.0);
        EXPECT_NEAR(first.MachineY, PRB_MmToMils(my), 1.0);
        const double dx = first.MachineX - aligned.ProberAlignment[0].X;
        const double dy = first.MachineY - aligned.ProberAlignment[0].Y;
        EXPECT_GT(std::abs(dx), 10.0);
        EXPECT_NEAR(gBoardModel.PadTable[0].X, aligned.PadTable[0].X + dx, 1e-6);
        EXPECT_NEAR(gBoardModel.PadTable[0].Y, aligned.PadTable[0].Y + dy, 1e-6);
        EXPECT_NEAR(gBoardModel.TestPointTable[0].X, aligned.TestPointTable[0].X + dx, 1e-6);
        EXPECT_NE(gBoardModel.Tracks, aligned.Tracks);
        for (std::size_t i : { 1u, 2u }) {
            EXPECT_EQ(gBoardModel.ProberAlignment[i].MachineX, aligned.ProberAlignment[i].MachineX);
            EXPECT_EQ(gBoardModel.ProberAlignment[i].MachineY, aligned.ProberAlignment[i].MachineY);
            EXPECT_NEAR(gBoardModel.ProberAlignment[i].X, aligned.ProberAlignment[i].X + dx, 1e-6);
        }

        // A missing third image: the alignment begins and gives up before it moves anything.
        std::filesystem::remove(folder / alignmentImageName(3));
        const BoardModel abandoned = gBoardModel;
        gBoardNotAligned = 0;
        EXPECT_FALSE(MDI_Prober_Auto_Align_SelectOpenManualAlign(services, false));
        EXPECT_EQ(gBoardNotAligned, -1);
        EXPECT_FALSE(PRB_FiducialOffsetsEnabled());
        EXPECT_EQ(gBoardModel.PadTable[0], abandoned.PadTable[0]);
        EXPECT_EQ(gBoardModel.ProberAlignment, abandoned.ProberAlignment);

        // Auto Align from the toolbar's command then hands the board to the operator.
        bench_->setPlacement({ 0.0, 0.0, 0.0 });
        ASSERT_TRUE(runWithOperator(keys::MDI_Prober_Auto_Align, [this](AlignmentDialog& dialog) {
            for (int point = 1; point <= 3; ++point)
                centreAndSave(dialog, point);
        }));
        EXPECT_EQ(gBoardNotAligned, 0);
        EXPECT_TRUE(PRB_FiducialOffsetsEnabled());
        for (const double error : cornerErrors())
            EXPECT_LE(error, 1.0);
    }

    TEST_F(AlignmentStation, AutoAlignPressedAfterTheFirstPointEndsWithTheThirdPoint)
    {
        // Alignment marks that look alike: the picture of one matches at every point.
        gBoardModel = benchBoard(true);
        gBoardModel.JobPath = (jobs_.path() / "Bench.ktv").string();
        placeBoard(gBoardModel, sim::BoardPlacement { 0.0, 0.0, 0.0 });
        alignByHand();
        const auto folder = alignmentImageFolder(gBoardModel.JobPath, "");
        for (int image : { 2, 3 })
            std::filesystem::copy_file(folder / alignmentImageName(1),
                folder / alignmentImageName(image),
                std::filesystem::copy_options::overwrite_existing);
        messages_.clear();

        ASSERT_TRUE(runWithOperator(keys::MDI_Prober_Align, [this](AlignmentDialog& dialog) {
            centreAndSave(dialog, 1);
            ASSERT_EQ(dialog.alignment().currentPoint(), 2);
            auto* autoAlign = dialog.findChild<QPushButton*>(QStringLiteral("cmdAutoAlign"));
            ASSERT_NE(autoAlign, nullptr);
            ASSERT_TRUE(autoAlign->isEnabled());
            autoAlign->click();
        }));
        // Pictures 1 and 2 completed points 2 and 3; nothing follows the third point.
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        EXPECT_EQ(gBoardNotAligned, 0);
        EXPECT_TRUE(PRB_FiducialOffsetsEnabled());
        for (const double error : cornerErrors())
            EXPECT_LE(error, 1.0);
    }

} // namespace
} // namespace ktv
