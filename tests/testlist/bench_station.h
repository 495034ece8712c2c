// Test helper: the simulated station with a board of the test's on the bench, for tests that
// learn and test components there. The real prober wrappers and motion library drive the simulator
// over loopback and libhmx.so asks it what the probe touches. A test lays its pads and test points
// into the board model in placeBoard(); the fixture puts the pads on the bench, starts the prober
// and the instrument, and gives a component test by name.
#pragma once

#include "prober/linked_motion.h"
#include "signature/bench_pads.h"
#include "testlist/bench_station_settings.h"

#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober_commands.h"
#include "signature/asa_types.h"
#include "signature/hmx.h"
#include "simulator/bench.h"
#include "testlist/component_test.h"
#include "testlist/run_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ktv::test
{

class BenchStationFixture : public ProberStationFixture
{
protected:
    // The simulated clock moves on by every request, so the needle has settled on the pad before
    // the instrument's capture asks what it touches, as it has at the station after a stroke.
    sim::SimSettings simSettings() override
    {
        sim::SimSettings s = ProberStationFixture::simSettings();
        s.secondsPerRequest = 0.05;
        return s;
    }

    // Fills gPadTable and gTestPointTable.
    virtual void placeBoard() = 0;

    void SetUp() override
    {
        ProberStationFixture::SetUp();
        if (HasFatalFailure())
            return;
        gGlobalSettings = GlobalSettings {};
        useBenchStationSettings();
        frmBRTestList = {};
        gBoardModel = BoardModel {};
        gProberSafeFlyHeight = 1000;
        placeBoard();
        bench_ = std::make_shared<sim::Bench>();
        bench_->setBoard(gPadTable);
        bench_->setPlacement({ 0.0, 0.0, 0.0 });
        sim::attachBench(sim(), bench_);

        MDI_Prober_Initialise();
        ASSERT_TRUE(MDI_HMXTdx_Initialise());
        ASSERT_TRUE(messages_.shown().empty()) << messages_.shown()[0].text;
    }
    void TearDown() override
    {
        setInstrumentStartupWait({});
        gBoardModel = BoardModel {};
        gGlobalSettings = GlobalSettings {};
        frmBRTestList = {};
        ProberStationFixture::TearDown();
    }

    // One component test (learning the set-ups still to be learnt).
    ComponentTestOutcome testComponentByName(const std::string& component)
    {
        std::string name = component;
        ComponentTestOutcome o;
        TL_Test_Component(name, o.openCircuitDetected, o.shortCircuitDetected, o.openCircuitCounter,
            o.shortCircuitCounter, 0);
        EXPECT_EQ(frmBRTestList.StopRequested, 0);
        return o;
    }

    std::shared_ptr<sim::Bench> bench_;
    ScopedRecordingMessages messages_;
};

} // namespace ktv::test
