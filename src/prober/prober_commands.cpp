#include "prober/prober_commands.h"

#include "database/process_state.h"
#include "database/settings.h"
#include "prober/motion_binding.h"
#include "prober/prober.h"
#include "prober/prober_state.h"

namespace ktv
{
namespace
{

    // A command started again from inside the library's wait (the wait dispatches the operator's
    // clicks) would call the library re-entrantly; the second start is dropped.
    class RunOnce
    {
    public:
        explicit RunOnce(bool& running)
            : running_(running)
            , first_(!running)
        {
            running_ = true;
        }
        ~RunOnce()
        {
            if (first_)
                running_ = false;
        }
        RunOnce(const RunOnce&) = delete;
        RunOnce& operator=(const RunOnce&) = delete;
        explicit operator bool() const { return first_; }

    private:
        bool& running_;
        bool first_;
    };

    bool gHomingRunning = false;

} // namespace

void MDI_Prober_Initialise()
{
    PRB_LoadOperatingSystem(832, "", 0);
    PRB_Configure();
    gJoystickMode = 0;
    gProbeDown = 0;

    ProberOffset probe {};
    probe.X = PRB_MilsToMm(gCfgCalibrationX);
    probe.Y = PRB_MilsToMm(gCfgCalibrationY);
    PRB_SetProbeOffset(probe);

    // The adjustment is kept in millimetres; the round trip leaves it unchanged.
    ProberOffset adjustment {};
    adjustment.X = PRB_MilsToMm(PRB_MmToMils(gCfgAdjustmentX));
    adjustment.Y = PRB_MilsToMm(PRB_MmToMils(gCfgAdjustmentY));
    PRB_SetAdjustmentOffset(adjustment);

    if (PRB_Home())
        PRB_FastHome();
}

void unloadMotionLibrary()
{
    if (const MotionFunctions* lib = boundMotionLibrary())
        lib->ProberUnloadOperatingSystem();
}

bool MDI_Prober_Home()
{
    if (RunOnce once { gHomingRunning })
        return PRB_Home();
    return false;
}

bool MDI_Prober_FastHome()
{
    RunOnce once { gHomingRunning };
    if (!once)
        return false;
    gBusyTesting = -1;
    PRB_UpdateTestingLight();
    const bool parkedZ = PRB_ParkZ();
    const bool parkedXY = PRB_ParkXY();
    const bool homed = PRB_FastHome();
    gBusyTesting = 0;
    PRB_UpdateTestingLight();
    return parkedZ && parkedXY && homed;
}

void MDI_ToggleLaserPointer()
{
    if (PRB_GetLaserPointerState()) {
        gLaserPointerOn = 0;
        PRB_SetLaserPointer(0);
    } else {
        gLaserPointerOn = -1;
        PRB_SetLaserPointer(1);
    }
}

void applyProberTrackingChoice(bool trackCursor)
{
    gProberNoTracking = trackCursor ? 0 : -1;
    gProberTrackCursor = trackCursor ? -1 : 0;
    PRB_UpdateTestingLight();
}

std::optional<int> nextTrafficLightPicture(int shown, const ProberTrafficLight& light)
{
    // The green bar is compared with its plain picture, orange and red with their labelled ones,
    // so the first tick after a change shows plain green but labelled orange or red.
    if (light.Green != 0)
        return shown == 4 ? 1 : 4;
    if (light.Orange != 0)
        return shown == 2 ? 5 : 2;
    // Red, and also no lamp at all: a machine whose lamps cannot be read (the PLC out of reach)
    // is not usable, and the panel shows the error state rather than the last good one.
    return shown == 3 ? 6 : 3;
}

std::optional<int> trafficLightTick(int shown)
{
    // Without the motion library the prober cannot be used at all.
    if (!PRB_ReadTrafficLightState())
        return nextTrafficLightPicture(shown, ProberTrafficLight { 0, 0, 1 });
    return nextTrafficLightPicture(shown, gTrafficLight);
}

} // namespace ktv
