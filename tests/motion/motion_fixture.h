// Test helper: the station simulator (SimFixture) plus the motion library linked into the test,
// its state started afresh in the test's station folder and its PLC link open.
//
//   class Homing : public ktv::test::MotionFixture {};
//   TEST_F(Homing, Works) { EXPECT_EQ(ProberHome(), 1); }
#pragma once

#include "motion/kinetrax.h"
#include "motion/library_state.h"
#include "motion/sim_fixture.h"

namespace ktv::test
{

class MotionFixture : public SimFixture
{
protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        if (HasFatalFailure())
            return;
        motion::reloadLibrary();
        ASSERT_EQ(ProberLoadOperatingSystem(832, "", 0), 1);
    }

    void TearDown() override
    {
        ProberUnloadOperatingSystem();
        SimFixture::TearDown();
    }
};

} // namespace ktv::test
