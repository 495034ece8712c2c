// The live signature on the simulated station: the real prober wrappers and motion library drive
// the simulator over loopback and libhmx.so asks it what the probe touches. The live picture of a
// resistor node follows the bench's injected fault, and a replaced signature is what the next
// component test compares with.
#include "testlist/bench_station.h"

#include "prober/prober_port.h"
#include "prober/prober_state.h"
#include "qt_test_environment.h"
#include "signature/alternate_signatures.h"
#include "signature/live/live_signature_window.h"
#include "signature/signature_instrument.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace ktv
{
namespace
{

    constexpr int kPins = 4;
    constexpr std::int32_t kPin3 = 2; // RN1 pin 3 in the test-point table

    class LiveSignatureOnTheBench : public test::BenchStationFixture
    {
    protected:
        void placeBoard() override
        {
            // RN1, a resistor network: pins 1 to 4 on their own nets, pins 5 to 8 on ground.
            for (int p = 1; p <= kPins; ++p) {
                const std::string pin = std::to_string(p);
                const std::string net = "N" + pin;
                const double x = 2000 + 200 * p;
                gPadTable.append(test::benchPad(net.c_str(), "RN1", pin.c_str(), x, 2000));
                gPadTable.append(
                    test::benchPad("GND", "RN1", std::to_string(p + kPins).c_str(), x, 3200));
                TestPointRecord tp;
                tp.NetName = net;
                tp.Component = "RN1";
                tp.Pin = pin;
                tp.X = x;
                tp.Y = 2000;
                tp.Tolerance = 10;
                tp.SwitchableCommons = kAllSwitchableCommons;
                tp.Slot[0] = { kRangeLow, kFrequencyMedium, {} };
                tp.Slot[0].Reference.SetupState = kSetupLearn;
                gTestPointTable.append(tp);
            }
        }

        void testRN1() { testComponentByName("RN1"); }
        std::vector<std::int16_t> states()
        {
            std::vector<std::int16_t> s;
            for (int i = 0; i < kPins; ++i)
                s.push_back(gTestPointTable[std::size_t(i)].Slot[0].Reference.SetupState);
            return s;
        }
        std::int16_t liveDeviation(LiveSignatureWindow& window)
        {
            window.timLiveSignature_Timer();
            EXPECT_TRUE(window.liveUpdating());
            return window.live().working().Reference.Deviation;
        }
    };

    TEST_F(LiveSignatureOnTheBench, FollowsTheFaultAndAReplacedSignatureMatchesTheNextTest)
    {
        testRN1(); // learn
        testRN1();
        ASSERT_EQ(states(), std::vector<std::int16_t>(kPins, kSetupPass));
        const sim::InjectedFault fault { sim::FaultKind::ChangedValue, "RN1", "3", {}, 0.1 };
        bench_->addFault(fault);
        testRN1();
        ASSERT_EQ(states(), (std::vector<std::int16_t> { 3, 3, 4, 3 }));
        const TestPointRecord failed = gTestPointTable[kPin3];

        {
            LiveSignatureWindow window(gBoardModel, kPin3, 1, testInstrument(), proberPort(), {});
            window.timer()->stop(); // the test runs the ticks
            EXPECT_EQ(gProbeDown, 1);
            const std::int16_t tolerance = gTestPointTable[kPin3].Tolerance;
            EXPECT_GT(liveDeviation(window), tolerance);
            bench_->clearFaults();
            EXPECT_LE(liveDeviation(window), tolerance);
            bench_->addFault(fault);
            EXPECT_GT(liveDeviation(window), tolerance);
            // Closing without a replace leaves the record as it was.
            EXPECT_EQ(gTestPointTable[kPin3], failed);

            messages_.answer(MsgResult::Yes);
            window.LASA_ReplaceStoredSignature();
            const TestPointRecord& tp = gTestPointTable[kPin3];
            EXPECT_EQ(tp.Slot[0].Reference.LearntCurve, tp.Slot[0].Reference.CurrentCurve);
            EXPECT_EQ(tp.Slot[0].Reference.SetupState, kSetupPass);
            SignatureCurve oc {}, curve {};
            alternateCurves(tp.Alternates[0], tp.Alternates[0].MatchedAlternate, oc, curve);
            EXPECT_TRUE(std::equal(
                curve.begin(), curve.begin() + 100, tp.Slot[0].Reference.LearntCurve.begin()));
            window.close();
        }
        EXPECT_EQ(gProbeDown, 0);
        ASSERT_EQ(messages_.shown().size(), 1u); // the replace question only

        testRN1();
        EXPECT_EQ(states(), std::vector<std::int16_t>(kPins, kSetupPass));
    }

} // namespace
} // namespace ktv
