// A component learnt and then tested on the simulated station: the real prober wrappers and
// motion library drive the simulator over loopback, libhmx.so asks it what the probe touches.
#include "testlist/bench_station.h"

#include "testlist/component_status.h"

#include <gtest/gtest.h>

namespace ktv
{
namespace
{

    constexpr int kPins = 4;

    // The fixture's SetUp calls placeBoard before the bench gets gPadTable, so the pads laid here
    // are what the simulator reports to the probe.
    class LearnThenTestOnTheBench : public test::BenchStationFixture
    {
    protected:
        // U1 with four pins, each on its own net with a resistor to ground.
        void placeBoard() override
        {
            for (int p = 1; p <= kPins; ++p) {
                const std::string pin = std::to_string(p);
                const std::string net = "N" + pin;
                const std::string resistor = "R" + pin;
                // Pin p sits at x = 2000 + 200p thou, so pin 1 is at 2200 and pin 4 at 2800. The
                // resistor's two pads share that x at y 3000 and 3200, which gives each net its
                // own path to ground.
                const double x = 2000 + 200 * p;
                gPadTable.append(test::benchPad(net.c_str(), "U1", pin.c_str(), x, 2000));
                gPadTable.append(test::benchPad(net.c_str(), resistor.c_str(), "1", x, 3000));
                gPadTable.append(test::benchPad("GND", resistor.c_str(), "2", x, 3200));
                // Only U1's pins get test points; the resistors exist only as pads on the bench.
                gTestPointTable.append(test::benchTestPoint(net, "U1", pin, x, 2000));
            }
        }

        ComponentTestOutcome testU1() { return testComponentByName("U1"); }
        // Flattens the set-up states pin by pin, slot 0 then slot 1, so pin p slot k is entry
        // 2(p-1)+k; pin 3 is entries 4 and 5.
        std::vector<std::int16_t> states()
        {
            std::vector<std::int16_t> s;
            for (int i = 0; i < kPins; ++i)
                for (int k = 0; k < 2; ++k)
                    s.push_back(
                        gTestPointTable[std::size_t(i)].Slot[std::size_t(k)].Reference.SetupState);
            return s;
        }
    };

    TEST_F(LearnThenTestOnTheBench, LearntComponentPassesAndAnInjectedOpenFailsOnlyItsPin)
    {
        // The first run learns both set-ups of every pin and one height for the whole component,
        // so every pin must carry the same positive LearnedZ.
        testU1();
        EXPECT_EQ(states(), std::vector<std::int16_t>(2 * kPins, kSetupLearnt));
        const std::int32_t height = gTestPointTable[0].LearnedZ;
        EXPECT_GT(height, 0);
        for (int i = 0; i < kPins; ++i) {
            EXPECT_EQ(gTestPointTable[std::size_t(i)].LearnedZ, height);
            EXPECT_EQ(gTestPointTable[std::size_t(i)].OpenOnAllSlots, 0) << "pin " << i + 1;
        }

        // The second run measures against the references it just learnt, so every set-up passes
        // and no open is counted.
        ComponentTestOutcome o = testU1();
        EXPECT_EQ(states(), std::vector<std::int16_t>(2 * kPins, kSetupPass));
        EXPECT_EQ(o.openCircuitCounter, 0);
        EXPECT_EQ(componentStatus(gBoardModel, "U1", false).status, kComponentPass);

        bench_->addFault({ sim::FaultKind::Open, "U1", "3" });
        o = testU1();
        // After the open is injected on pin 3, only its two entries read 4 and the other six stay
        // 3; the component fails with one failed pin and three passed.
        EXPECT_EQ(states(), (std::vector<std::int16_t> { 3, 3, 3, 3, 4, 4, 3, 3 }));
        EXPECT_TRUE(o.openCircuitDetected);
        EXPECT_EQ(o.openCircuitCounter, 1);
        const ComponentCounts c = componentStatus(gBoardModel, "U1", false);
        EXPECT_EQ(c.status, kComponentFail);
        EXPECT_EQ(c.failed, 1);
        EXPECT_EQ(c.passed, 3);
        // messages_ has recorded since SetUp, so no operator message came up in any of the three
        // runs.
        EXPECT_TRUE(messages_.shown().empty());
    }

} // namespace
} // namespace ktv
