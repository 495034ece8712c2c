// Test fixture: the simulated station with the prober's state at its start values and, when the
// test lays one there, a board on the bench (seen by the bench's cameras). Every station test
// builds on it; the one with the main window is in app/station_window_support.h.
#pragma once

#include "prober/linked_motion.h"

#include "database/board_model.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober_commands.h"
#include "prober/prober_state.h"
#include "prober/screen_cam.h"
#include "simulator/bench.h"
#include "simulator/bench_cameras.h"

#include <memory>
#include <optional>

namespace ktv::test
{

// Factory settings, no cursor tracking, no slow motion and the cameras not yet counted.
inline void resetProberState()
{
    gGlobalSettings = {};
    applyFactoryValues(gGlobalSettings);
    gProberTrackCursor = 0;
    gCameraSystemReady = 0;
    gBackCameraStarted = 0;
    gFrontCameraStarted = 0;
    gSlowMotionMode = 0;
    gSlowMotionTest = 0;
}

class BenchStationFixture : public ProberStationFixture
{
protected:
    void SetUp() override
    {
        ProberStationFixture::SetUp();
        if (HasFatalFailure())
            return;
        resetProberState();
    }
    void TearDown() override
    {
        gBoardModel = BoardModel {};
        gGlobalSettings = {};
        ProberStationFixture::TearDown();
    }

    // Lays `board` on the bench, where `placement` puts it (at the bench's own place without
    // one), and lets the bench's cameras see it when `cameras` is set.
    void placeBoard(const BoardModel& board, std::optional<sim::BoardPlacement> placement = {},
        bool cameras = true)
    {
        bench_ = std::make_shared<sim::Bench>();
        bench_->setBoard(board);
        if (placement)
            bench_->setPlacement(*placement);
        sim::attachBench(sim(), bench_);
        if (cameras)
            sim::attachBenchCameras(sim(), bench_);
    }

    std::shared_ptr<sim::Bench> bench_;
    ScopedRecordingMessages messages_;
};

} // namespace ktv::test
