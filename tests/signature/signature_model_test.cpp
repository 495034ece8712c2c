// The simulated instrument's physics: node circuits, synthesised signatures and the deviation.
#include "simulator/instrument/signature_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace ktv::hmx
{
namespace
{

    using Curve = std::array<std::uint8_t, kSignatureSamples>;

    // Synthesises one curve and fails the test if synthesiseSignature reports false. The seed is 0
    // unless given, and the noise test relies on two seed-0 captures matching exactly.
    Curve capture(const NodeCircuit& node, int range, int frequency, std::uint32_t seed = 0)
    {
        Curve c {};
        EXPECT_TRUE(synthesiseSignature(node, range, frequency, c, seed));
        return c;
    }

    // A connected node with only its resistance set; the other NodeCircuit fields keep their
    // defaults.
    NodeCircuit resistor(double ohms)
    {
        NodeCircuit n;
        n.connected = true;
        n.resistanceOhms = ohms;
        return n;
    }

    // Compares two curves taken against one shared open-circuit curve, which is passed as the
    // open-circuit argument of both pairs.
    std::int32_t deviation(const Curve& oc, const Curve& reference, const Curve& current)
    {
        return asaDeviation(oc, reference, oc, current);
    }

    // Samples 0, 25, 50 and 75 are a quarter period apart: mid, peak, mid and trough. Range 3 and
    // frequency 8 are both rejected with false.
    TEST(SignatureModel, OpenCircuitCurveIsOnePeriodOfTheTestSine)
    {
        const Curve oc = capture(NodeCircuit {}, 4, 2);
        EXPECT_EQ(oc[0], 128);
        EXPECT_EQ(oc[25], 255);
        EXPECT_EQ(oc[50], 128);
        EXPECT_EQ(oc[75], 1);
        Curve none {};
        EXPECT_FALSE(synthesiseSignature(NodeCircuit {}, 3, 2, none));
        EXPECT_FALSE(synthesiseSignature(NodeCircuit {}, 4, 8, none));
    }

    // Seed 0 twice must match exactly. Different seeds, on a 1 kohm node or on an open circuit,
    // must stay below a deviation of 3.
    TEST(SignatureModel, RepeatedCapturesStayWithinTheNoiseBound)
    {
        const NodeCircuit node = resistor(1000);
        const Curve oc = capture(NodeCircuit {}, 4, 1);
        EXPECT_EQ(deviation(oc, capture(node, 4, 1), capture(node, 4, 1)), 0);
        for (std::uint32_t seed = 1; seed < 40; ++seed) {
            EXPECT_LT(deviation(oc, capture(node, 4, 1, seed), capture(node, 4, 1, seed + 100)), 3);
            EXPECT_LT(deviation(oc, oc, capture(NodeCircuit {}, 4, 1, seed)), 3);
        }
    }

    struct FaultCase {
        const char* name;
        NodeCircuit good;
        NodeCircuit faulty;
        int range;
        int frequency;
    };

    // Each fault is captured with a different seed from its good node, so the required deviation
    // above 10 must clear the noise that the test above keeps below 3.
    TEST(SignatureModel, OpensShortsAndDoubledValuesDeviateWellBeyondTheTolerance)
    {
        NodeCircuit cap;
        cap.connected = true;
        cap.capacitanceFarads = 330e-9; // about the source resistance at 500 Hz on Low
        NodeCircuit doubledCap = cap;
        doubledCap.capacitanceFarads *= 2;
        NodeCircuit diode;
        diode.connected = true;
        diode.forwardJunctions = 1;
        NodeCircuit twoDiodes = diode;
        twoDiodes.reverseJunctions = 1;
        const FaultCase cases[] = {
            { "open resistor", resistor(1000), NodeCircuit {}, 4, 1 },
            { "shorted resistor", resistor(1000), shortToGround(), 4, 1 },
            { "doubled resistor", resistor(1000), resistor(2000), 4, 1 },
            { "doubled resistor on High", resistor(100e3), resistor(200e3), 16, 2 },
            { "doubled capacitor", cap, doubledCap, 4, 2 },
            { "open diode", diode, NodeCircuit {}, 2, 1 },
            { "extra junction", diode, twoDiodes, 2, 1 },
        };
        for (const FaultCase& c : cases) {
            const Curve oc = capture(NodeCircuit {}, c.range, c.frequency);
            EXPECT_GT(deviation(oc, capture(c.good, c.range, c.frequency, 7),
                          capture(c.faulty, c.range, c.frequency, 8)),
                10)
                << c.name;
        }
    }

    // netCircuit must give the same circuit for the same name and pins. These pins yield a finite
    // resistance, over 1 nF, one forward and one reverse junction. The J1 pin alone is
    // unconnected, and a third argument of 2.0 doubles the resistance. GND is under 1 ohm, and N1
    // with no pins is open.
    TEST(SignatureModel, NetCircuitsFollowTheirNamesAndPins)
    {
        const std::vector<NetPin> pins { { "R12", "1" }, { "C3", "2" }, { "U7", "14" },
            { "J1", "3" } };
        const NodeCircuit net = netCircuit("DATA0", pins);
        EXPECT_EQ(net, netCircuit("DATA0", pins));
        EXPECT_TRUE(net.connected);
        EXPECT_TRUE(std::isfinite(net.resistanceOhms));
        EXPECT_GT(net.capacitanceFarads, 1e-9);
        EXPECT_EQ(net.forwardJunctions, 1);
        EXPECT_EQ(net.reverseJunctions, 1);

        EXPECT_FALSE(pinCircuit("J1", "3").connected);
        EXPECT_DOUBLE_EQ(pinCircuit("R12", "1", 2.0).resistanceOhms,
            2.0 * pinCircuit("R12", "2").resistanceOhms);
        EXPECT_LT(netCircuit("GND", {}).resistanceOhms, 1.0);
        EXPECT_EQ(netCircuit("N1", {}).resistanceOhms, std::numeric_limits<double>::infinity());
    }

    // On an open node, code 0 gives 255 and code 255 gives less than 2. A 1 kohm load pulls the
    // mid code lower than the open node does.
    TEST(SignatureModel, BusValueFallsAsTheCodeRises)
    {
        EXPECT_EQ(busValue(NodeCircuit {}, 0), 255);
        EXPECT_LT(busValue(NodeCircuit {}, 255), 2);
        EXPECT_LT(busValue(resistor(1000), 128), busValue(NodeCircuit {}, 128));
    }

} // namespace
} // namespace ktv::hmx
