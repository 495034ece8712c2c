#include "prober/slow_down_up.h"

#include "prober/prober.h"
#include "prober/prober_state.h"

namespace ktv
{
namespace
{

    // The needle down on the spot the back camera looks at: true when it touched the board.
    bool BV_SlowProbeDown(CameraSwitch& cameras, SlowDownUpState& state)
    {
        cameras.switchCameraFront();
        ProberPosition position {};
        PRB_GetPosition(position);
        state.SlowProbeX = PRB_MmToMils(position.X);
        state.SlowProbeY = PRB_MmToMils(position.Y);
        // With the probe offset on, the same position brings the needle where the camera was.
        PRB_EnableProbeOffset(1);
        if (!PRB_MoveXY(PRB_MilsToMm(state.SlowProbeX), PRB_MilsToMm(state.SlowProbeY)))
            return false;
        return PRB_TouchZ(-1, 0, 0);
    }

    // The head up at the slow Z speed, then the camera back over the spot at normal speed.
    bool BV_SlowProbeUp(CameraSwitch& cameras, const SlowDownUpState& state)
    {
        gSlowMotionTest = 1;
        PRB_MoveZ(0, -1);
        gSlowMotionMode = 0;
        cameras.switchCameraBack();
        PRB_EnableProbeOffset(0);
        return PRB_MoveXY(PRB_MilsToMm(state.SlowProbeX), PRB_MilsToMm(state.SlowProbeY));
    }

    bool gSlowDownUpRunning = false;

    // Marks the action as running and, however it ends, gives the slow-motion flags back what
    // they had: they belong to the test list and the settings dialog.
    class RunningAction
    {
    public:
        RunningAction()
            : slowTest_(gSlowMotionTest)
            , slowMode_(gSlowMotionMode)
        {
            gSlowDownUpRunning = true;
        }
        ~RunningAction()
        {
            gSlowMotionTest = slowTest_;
            gSlowMotionMode = slowMode_;
            gSlowDownUpRunning = false;
        }
        RunningAction(const RunningAction&) = delete;
        RunningAction& operator=(const RunningAction&) = delete;

    private:
        std::int16_t slowTest_;
        std::int16_t slowMode_;
    };

} // namespace

bool BV_Slow_DownUp(CameraSwitch& cameras, SlowDownUpState* kept)
{
    // The library's waits let events run; a second press while the needle is down is dropped.
    if (gSlowDownUpRunning)
        return false;
    const RunningAction running;

    SlowDownUpState state;
    state.SlowMappingWasOn = PRB_FiducialOffsetsEnabled() ? -1 : 0;
    // All positions below are machine positions.
    PRB_EnableFiducialOffsets(0);

    bool ok = false;
    if (BV_SlowProbeDown(cameras, state)) {
        ok = BV_SlowProbeUp(cameras, state);
    } else {
        cameras.switchCameraBack();
        PRB_EnableProbeOffset(0);
    }
    gProbeDown = 0;
    PRB_ProbeDown(0, -1);
    PRB_EnableFiducialOffsets(state.SlowMappingWasOn == -1 ? 1 : 0);
    if (kept)
        *kept = state;
    return ok;
}

} // namespace ktv
