// A component learnt and then tested on the simulated station: the real prober wrappers and
// motion library drive the simulator over loopback, libhmx.so asks it what the probe touches.
#include "prober/linked_motion.h"
#include "signature/bench_pads.h"

#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober_commands.h"
#include "signature/asa_types.h"
#include "signature/hmx.h"
#include "simulator/bench.h"
#include "testlist/component_status.h"
#include "testlist/component_test.h"
#include "testlist/run_state.h"

#include <gtest/gtest.h>

#include <memory>

namespace ktv
{
namespace
{

    constexpr int kPins = 4;

    class LearnThenTestOnTheBench : public test::ProberStationFixture
    {
    protected:
        // The simulated clock moves on by every request, so the needle has settled on the pad
        // before the instrument's capture asks what it touches, as it has at the station after a
        // stroke.
        sim::SimSettings simSettings() override
        {
            sim::SimSettings s = test::ProberStationFixture::simSettings();
            s.secondsPerRequest = 0.05;
            return s;
        }

        void SetUp() override
        {
            test::ProberStationFixture::SetUp();
            if (HasFatalFailure())
                return;
            gGlobalSettings = GlobalSettings {};
            gCfgTableMinX = 0;
            gCfgTableMinY = 0;
            gCfgTableMaxX = 17000;
            gCfgTableMaxY = 12000;
            gCfgZCompression = 20;
            gCfgIdleMode = kRangeMedium;
            gCfgComPort = 1;
            setInstrumentStartupWait([](std::chrono::milliseconds) {});
            frmBRTestList = {};
            gBoardModel = BoardModel {};
            gProberSafeFlyHeight = 1000;

            // U1 with four pins, each on its own net with a resistor to ground.
            for (int p = 1; p <= kPins; ++p) {
                const std::string pin = std::to_string(p);
                const std::string net = "N" + pin;
                const std::string resistor = "R" + pin;
                const double x = 2000 + 200 * p;
                gPadTable.append(test::benchPad(net.c_str(), "U1", pin.c_str(), x, 2000));
                gPadTable.append(test::benchPad(net.c_str(), resistor.c_str(), "1", x, 3000));
                gPadTable.append(test::benchPad("GND", resistor.c_str(), "2", x, 3200));
                TestPointRecord tp;
                tp.NetName = net;
                tp.Component = "U1";
                tp.Pin = pin;
                tp.X = x;
                tp.Y = 2000;
                tp.Tolerance = 10;
                tp.SwitchableCommons = kAllSwitchableCommons;
                tp.Slot[0] = { kRangeLow, kFrequencyMedium, {} };
                tp.Slot[1] = { kRangeMedium, kFrequencyLow, {} };
                tp.Slot[0].Reference.SetupState = kSetupLearn;
                tp.Slot[1].Reference.SetupState = kSetupLearn;
                gTestPointTable.append(tp);
            }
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
            test::ProberStationFixture::TearDown();
        }

        ComponentTestOutcome testU1()
        {
            std::string name = "U1";
            ComponentTestOutcome o;
            TL_Test_Component(name, o.openCircuitDetected, o.shortCircuitDetected,
                o.openCircuitCounter, o.shortCircuitCounter, 0);
            EXPECT_EQ(frmBRTestList.StopRequested, 0);
            return o;
        }
        std::vector<std::int16_t> states()
        {
            std::vector<std::int16_t> s;
            for (int i = 0; i < kPins; ++i)
                for (int k = 0; k < 2; ++k)
                    s.push_back(
                        gTestPointTable[std::size_t(i)].Slot[std::size_t(k)].Reference.SetupState);
            return s;
        }

        std::shared_ptr<sim::Bench> bench_;
        ScopedRecordingMessages messages_;
    };

    TEST_F(LearnThenTestOnTheBench, LearntComponentPassesAndAnInjectedOpenFailsOnlyItsPin)
    {
        testU1();
        EXPECT_EQ(states(), std::vector<std::int16_t>(2 * kPins, kSetupLearnt));
        const std::int32_t height = gTestPointTable[0].LearnedZ;
        EXPECT_GT(height, 0);
        for (int i = 0; i < kPins; ++i) {
            EXPECT_EQ(gTestPointTable[std::size_t(i)].LearnedZ, height);
            EXPECT_EQ(gTestPointTable[std::size_t(i)].OpenOnAllSlots, 0) << "pin " << i + 1;
        }

        ComponentTestOutcome o = testU1();
        EXPECT_EQ(states(), std::vector<std::int16_t>(2 * kPins, kSetupPass));
        EXPECT_EQ(o.openCircuitCounter, 0);
        EXPECT_EQ(componentStatus(gBoardModel, "U1", false).status, kComponentPass);

        bench_->addFault({ sim::FaultKind::Open, "U1", "3" });
        o = testU1();
        EXPECT_EQ(states(), (std::vector<std::int16_t> { 3, 3, 3, 3, 4, 4, 3, 3 }));
        EXPECT_TRUE(o.openCircuitDetected);
        EXPECT_EQ(o.openCircuitCounter, 1);
        const ComponentCounts c = componentStatus(gBoardModel, "U1", false);
        EXPECT_EQ(c.status, kComponentFail);
        EXPECT_EQ(c.failed, 1);
        EXPECT_EQ(c.passed, 3);
        EXPECT_TRUE(messages_.shown().empty());
    }

} // namespace
} // namespace ktv
