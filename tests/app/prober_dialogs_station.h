// Test fixture: the simulated station with the main window and the prober's commands, a board on
// the bench whose three alignment points lie in clusters of pads, so that "Set Safe Fly Height",
// "Prober Calibration" and "Align Board" open over it.
#pragma once

#include "station_window_support.h"

#include "app/alignment_commands.h"
#include "app/prober_action_commands.h"
#include "app/station_commands.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "prober/jog_panel.h"
#include "prober/motion_binding.h"
#include "prober/prober.h"
#include "prober/prober_commands.h"
#include "prober/prober_state.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ktv::test
{

class ProberDialogsStation : public MainWindowStation
{
protected:
    static constexpr double kPoints[4][2]
        = { { 300, 300 }, { 3300, 300 }, { 300, 2300 }, { 3300, 2300 } };

    void SetUp() override
    {
        MainWindowStation::SetUp();
        if (HasFatalFailure())
            return;
        gGlobalSettings.WaitBeforeTakeImage = 0;
        gGlobalSettings.LearnZHeight = 0;
        gZHeightLearned = 0;
        gBoardZ = 0;
        gBoardModel = clusteredBoard(kPoints);
        for (std::size_t i = 0; i < 3; ++i) {
            gBoardModel.ProberAlignment[i].X = kPoints[i][0];
            gBoardModel.ProberAlignment[i].Y = kPoints[i][1];
        }
        gBoardModel.JobPath = (jobs_.path() / "Bench.ktv").string();
        placeBoard(gBoardModel);
        MDI_Prober_Initialise();
        openMainWindow();
        installProber(*window_, registry_);
        installProberActionCommands(*window_, registry_);
        installAlignmentCommands(*window_, registry_);
        ASSERT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }
    void TearDown() override
    {
        setMotionMessagePump(nullptr);
        window_.reset();
        MainWindowStation::TearDown();
    }

    // The camera over the middle of the board, in the machine's frame.
    static void moveOverTheBoard()
    {
        const std::int32_t mapping = PRB_FiducialOffsetsEnabled() ? 1 : 0;
        PRB_EnableFiducialOffsets(0);
        ASSERT_TRUE(PRB_MoveXY(PRB_MilsToMm(3000), PRB_MilsToMm(2000)));
        PRB_EnableFiducialOffsets(mapping);
    }

    // The operator brings the camera over the middle of the board with the dialog's jog panel.
    static void bringCameraOverTheBoard(JogPanel& jog)
    {
        jog.stop();
        moveOverTheBoard();
        jog.start();
    }
};

} // namespace ktv::test
