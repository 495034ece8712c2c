// Test helper: the motion library linked into the test (ktv_motion), bound as the program binds
// the shared library, so one test process can start it afresh per test against the simulator.
#pragma once

#include "motion/motion_fixture.h"
#include "prober/motion_binding.h"

namespace ktv::test
{

inline const MotionFunctions& linkedMotionFunctions()
{
    static const MotionFunctions table = [] {
        MotionFunctions f;
#define KTV_LINK_MOTION(name) f.name = &::name;
        KTV_MOTION_FUNCTIONS(KTV_LINK_MOTION)
#undef KTV_LINK_MOTION
        return f;
    }();
    return table;
}

// The simulator and the linked motion library, bound for the prober wrappers; the library's PLC
// link is left for the test to open (the start-up does that).
class ProberStationFixture : public SimFixture
{
protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        if (HasFatalFailure())
            return;
        passPausesToSimulator(sim());
        motion::reloadLibrary();
        setMotionLibrary(&linkedMotionFunctions());
    }
    void TearDown() override
    {
        ProberUnloadOperatingSystem();
        setMotionLibrary(nullptr);
        motion::setPauseHandler({});
        SimFixture::TearDown();
    }
};

} // namespace ktv::test
