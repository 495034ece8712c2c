// Test helper: the station simulator (SimFixture) plus the motion library linked into the test,
// its state started afresh in the test's station folder and its PLC link open.
//
//   class Homing : public ktv::test::MotionFixture {};
//   TEST_F(Homing, Works) { EXPECT_EQ(ProberHome(), 1); }
#pragma once

#include "motion/kinetrax.h"
#include "motion/library_state.h"
#include "motion/sim_fixture.h"

#include <chrono>

namespace ktv::test
{

// The motion library's pauses pass as the simulated machine's time instead of the test's.
inline void passPausesToSimulator(sim::StationSimulator& simulator)
{
    motion::setPauseHandler([&simulator](std::chrono::milliseconds pause) {
        simulator.withModel([pause](sim::MachineModel& machine) {
            machine.advance(std::chrono::duration<double>(pause).count());
        });
    });
}

class MotionFixture : public SimFixture
{
protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        if (HasFatalFailure())
            return;
        passPausesToSimulator(sim());
        motion::reloadLibrary();
        ASSERT_EQ(ProberLoadOperatingSystem(832, "", 0), 1);
    }

    void TearDown() override
    {
        ProberUnloadOperatingSystem();
        motion::setPauseHandler({});
        SimFixture::TearDown();
    }
};

} // namespace ktv::test
