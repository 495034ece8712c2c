// The instrument end to end: the program's wrappers bind libhmx.so from the program's library
// folder, and the library asks the station simulator (over loopback) what the probe touches.
#include "bench_pads.h"
#include "temp_folder.h"

#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/safe_write.h"
#include "platform/hmx/node_wire.h"
#include "signature/hmx.h"
#include "simulator/bench.h"
#include "simulator/instrument/signature_model.h"
#include "simulator/station_simulator.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace ktv
{
namespace
{

    // The range whose source resistance suits a resistance: there a change of value shows best.
    std::int16_t rangeFor(double ohms)
    {
        // Picks the range by thresholds on the resistance: 1000 ohms and 3000 ohms give kRangeLow,
        // 3001 and 30000 give kRangeMedium, 30001 and above give kRangeHigh. NaN fails both
        // comparisons and also lands on kRangeHigh.
        return ohms <= 3000 ? kRangeLow : ohms <= 30000 ? kRangeMedium : kRangeHigh;
    }

    // One simulator, one station folder and one bench serve the whole suite. Each test gets its
    // own message recorder and a fresh copy of the global settings, which the destructor puts
    // back.
    class InstrumentOnStation : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            // The folder comes first because the station's ini file below is written under its
            // home.
            station_ = new test::TempStationFolder;
            sim::SimSettings settings;
            // The port that is really used is read back through port() when the ini file is
            // written, not taken from this setting.
            settings.tcpPort = 0;
            simulator_ = new sim::StationSimulator(settings);
            ASSERT_TRUE(simulator_->start());
            const auto folder = station_->home() / "KTV730";
            std::filesystem::create_directories(folder);
            // Host and TcpPort send the library to the simulator over loopback.
            // StationThatDoesNotAnswerIsReportedAsAnInitialisationFailure overwrites this file and
            // writes a loopback address back before it ends, because later tests in the suite
            // initialise from it again.
            ASSERT_TRUE(writeFileAtomically(folder / "kinetrax-plc.ini",
                "Host=127.0.0.1\r\nTcpPort=" + std::to_string(simulator_->port())
                    + "\r\nNetId=10.0.0.187.1.1\r\nAdsPort=801\r\n"));
            GrowableTable<PadRecord> pads;
            // R1 pin 1 sits at board (1000, 1000) and R2 pin 1 at (2000, 1000). The tests probe
            // exactly these positions.
            pads.append(test::benchPad("SENSE", "R1", "1", 1000, 1000));
            pads.append(test::benchPad("FEED", "R2", "1", 2000, 1000));
            bench_ = std::make_shared<sim::Bench>();
            bench_->setBoard(pads);
            // The placement offsets the board in the machine, so probe() must map board positions
            // through toMachine before moving the axes.
            bench_->setPlacement({ -400.0, -200.0, 0.0 });
            // With R2 pin 1 open, touching it should read like nothing connected;
            // NodeWithAnInjectedOpenGivesTheOpenCircuitCurve relies on this.
            bench_->addFault({ sim::FaultKind::Open, "R2", "1" });
            // Tests that install their own touched-node reader call this again to put the bench's
            // answers back.
            sim::attachBench(*simulator_, bench_);
        }
        static void TearDownTestSuite()
        {
            delete simulator_;
            delete station_;
            bench_.reset();
        }

        // The settings are reset to defaults and the COM port is set to 1 before any test calls
        // Initialise. The no-op startup wait lets initialisation go on at once instead of waiting.
        InstrumentOnStation()
        {
            saved_ = gGlobalSettings;
            gGlobalSettings = GlobalSettings {};
            gCfgComPort = 1;
            setInstrumentStartupWait([](std::chrono::milliseconds) {});
        }
        ~InstrumentOnStation() override
        {
            // Clears the wait hook installed in the constructor, then restores the settings saved
            // there.
            setInstrumentStartupWait({});
            gGlobalSettings = saved_;
        }

        // Puts the needle down on the board at a board position (thou), or lifts it.
        static void probe(double boardX, double boardY, bool down = true)
        {
            // The axes take machine coordinates, so the board position is converted first.
            double x = 0, y = 0;
            bench_->toMachine(boardX, boardY, x, y);
            simulator_->withModel([&](sim::MachineModel& m) {
                m.placeAxis(sim::AxisId::X, x);
                m.placeAxis(sim::AxisId::Y, y);
                // Down puts Z on the model's board surface height; up returns Z to 0, where
                // nothing is touched.
                m.placeAxis(sim::AxisId::Z, down ? m.settings().boardSurfaceZ : 0.0);
            });
        }

        // The curve starts zeroed. A failed capture is recorded as a test failure, but the curve
        // is still returned so the test goes on.
        static SignatureCurve capture(std::int16_t range, std::int16_t frequency)
        {
            SignatureCurve c {};
            EXPECT_TRUE(HMX_CaptureSignature(c, range, frequency, 0));
            return c;
        }

        // The same open-circuit curve is passed for both the reference and the current side, so
        // only the two signatures differ.
        static std::int32_t deviation(const SignatureCurve& oc, const SignatureCurve& reference,
            const SignatureCurve& current)
        {
            return HMX_CalculateAsaDeviation(oc, reference, oc, current);
        }

        // Static so that SetUpTestSuite, the static probe() and every test share the same objects.
        // They are defined out of line below.
        static test::TempStationFolder* station_;
        static sim::StationSimulator* simulator_;
        static std::shared_ptr<sim::Bench> bench_;
        // Records the operator messages shown during one test, so each test can check exactly what
        // appeared.
        ScopedRecordingMessages messages_;
        GlobalSettings saved_;
    };

    test::TempStationFolder* InstrumentOnStation::station_ = nullptr;
    sim::StationSimulator* InstrumentOnStation::simulator_ = nullptr;
    std::shared_ptr<sim::Bench> InstrumentOnStation::bench_;

    // Each loaded open-circuit entry must equal a signature synthesised for an empty NodeCircuit
    // at that entry's range and frequency. The check covers the first 100 bytes plus a zero byte
    // at index 100. The slot at index 15, after the loaded ones, must stay default-constructed.
    TEST_F(InstrumentOnStation, StartupLoadsAllFifteenOpenCircuitReferences)
    {
        ASSERT_TRUE(MDI_HMXTdx_Initialise());
        // A successful initialisation shows the operator nothing.
        EXPECT_TRUE(messages_.shown().empty());
        for (std::size_t i = 0; i < kOCReferenceSetups; ++i) {
            const OCReferenceEntry& e = gOCReferenceTable[i];
            std::array<std::uint8_t, 100> expected {};
            ASSERT_TRUE(
                hmx::synthesiseSignature(hmx::NodeCircuit {}, e.Range, e.Frequency, expected));
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), e.Curve.begin())) << i;
            EXPECT_EQ(e.Curve[100], 0);
        }
        EXPECT_EQ(gOCReferenceTable[15], OCReferenceEntry());
    }

    TEST_F(InstrumentOnStation, ResistorNodeDiffersFromOpenCircuitAndRepeatsWithinTheNoise)
    {
        ASSERT_TRUE(MDI_HMXTdx_Initialise());
        // The range is chosen from R1's own resistance, so the change from open circuit shows
        // clearly.
        const std::int16_t range = rangeFor(hmx::pinCircuit("R1", "1").resistanceOhms);
        const SignatureCurve& oc = findOCReference(range, kFrequencyLow)->Curve;
        probe(1000, 1000);
        const SignatureCurve first = capture(range, kFrequencyLow);
        const SignatureCurve second = capture(range, kFrequencyLow);
        // A touched resistor must stand more than 10 away from open circuit, while two captures in
        // a row stay within 3 of each other.
        EXPECT_GT(deviation(oc, oc, first), 10);
        EXPECT_LT(deviation(oc, first, second), 3);

        probe(1000, 1000, false); // needle lifted: nothing touched
        EXPECT_LT(deviation(oc, oc, capture(range, kFrequencyLow)), 3);
    }

    TEST_F(InstrumentOnStation, NodeWithAnInjectedOpenGivesTheOpenCircuitCurve)
    {
        ASSERT_TRUE(MDI_HMXTdx_Initialise());
        // The open must look like open circuit on every ASA range, not only the one a resistor
        // would pick.
        for (const std::int16_t range : kAsaRanges) {
            const SignatureCurve& oc = findOCReference(range, kFrequencyMedium)->Curve;
            probe(2000, 1000);
            EXPECT_LT(deviation(oc, oc, capture(range, kFrequencyMedium)), 3) << range;
        }
    }

    // TcpPort=1 on loopback gets no answer, so Initialise fails and shows a single message naming
    // DLL_COM_INIT_FAILURE.
    TEST_F(InstrumentOnStation, StationThatDoesNotAnswerIsReportedAsAnInitialisationFailure)
    {
        const auto folder = station_->home() / "KTV730";
        ASSERT_TRUE(
            writeFileAtomically(folder / "kinetrax-plc.ini", "Host=127.0.0.1\r\nTcpPort=1\r\n"));
        EXPECT_FALSE(MDI_HMXTdx_Initialise());
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].text,
            "Is the HMX Connected ?\rIs the HMX Powered Up ?\r[HMX Error DLL_COM_INIT_FAILURE]");
        // Writes the simulator's port back into the file for the later tests, this time without
        // the NetId and AdsPort lines.
        ASSERT_TRUE(writeFileAtomically(folder / "kinetrax-plc.ini",
            "Host=127.0.0.1\r\nTcpPort=" + std::to_string(simulator_->port()) + "\r\n"));
    }

    TEST_F(InstrumentOnStation, ProbeQueryWithoutAnswerIsAReceiveTimeout)
    {
        ASSERT_TRUE(MDI_HMXTdx_Initialise());
        // A reader that returns nullopt means the simulator never answers the touched-node query.
        simulator_->addGroupReader(hmx::kTouchedNodeIndexGroup,
            [](sim::MachineModel&, uint32_t, uint32_t) -> std::optional<std::vector<uint8_t>> {
                return std::nullopt;
            });
        SignatureCurve c {};
        EXPECT_FALSE(HMX_CaptureSignature(c, kRangeLow, kFrequencyLow, 0));
        // The bench's readers are attached again before the assertions below, so a failing
        // assertion cannot leave later tests with the silent reader.
        sim::attachBench(*simulator_, bench_);
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].text,
            "Is the HMX Connected ?\rIs the HMX Powered Up ?\r[HMX Error DLL_COM_RX_TIMEOUT]");
        // With the bench answering again, the same capture succeeds.
        EXPECT_TRUE(HMX_CaptureSignature(c, kRangeLow, kFrequencyLow, 0));
    }

    TEST_F(InstrumentOnStation, NodeAnswerOutsidePhysicalRangesIsALinkError)
    {
        ASSERT_TRUE(MDI_HMXTdx_Initialise());
        hmx::NodeCircuit hostile;
        hostile.connected = true;
        // Both counts are the largest 32-bit signed value, so their sum overflows. The decoder
        // refuses such a node, and the capture reports it with the same receive-timeout message as
        // no answer at all.
        hostile.forwardJunctions = 2147483647;
        hostile.reverseJunctions = 2147483647;
        simulator_->addGroupReader(hmx::kTouchedNodeIndexGroup,
            [hostile](
                sim::MachineModel&, uint32_t, uint32_t) -> std::optional<std::vector<uint8_t>> {
                const auto bytes = hmx::encodeNode(hostile);
                return std::vector<uint8_t>(bytes.begin(), bytes.end());
            });
        SignatureCurve c {};
        EXPECT_FALSE(HMX_CaptureSignature(c, kRangeLow, kFrequencyLow, 0));
        sim::attachBench(*simulator_, bench_);
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].text,
            "Is the HMX Connected ?\rIs the HMX Powered Up ?\r[HMX Error DLL_COM_RX_TIMEOUT]");
    }

    // Each case changes one field of a plausible node (4700 ohms, 100 nF, 1 forward and 2 reverse
    // junctions) and round-trips it through encode and decode. The table marks the boundaries:
    // 100000 forward junctions pass and 100001 do not; infinite and zero resistance pass, NaN and
    // 1e300 do not.
    TEST(NodeAnswer, OnlyNodesABoardCanHaveAreTaken)
    {
        struct Case {
            const char* what;
            void (*change)(hmx::NodeCircuit&);
            bool taken;
        };
        const Case cases[] = {
            { "a resistor with a capacitor and junctions", [](hmx::NodeCircuit&) {}, true },
            { "no resistance at all",
                [](hmx::NodeCircuit& n) {
                    n.resistanceOhms = std::numeric_limits<double>::infinity();
                },
                true },
            { "a dead short", [](hmx::NodeCircuit& n) { n.resistanceOhms = 0; }, true },
            { "the most junctions", [](hmx::NodeCircuit& n) { n.forwardJunctions = 100000; },
                true },
            { "too many forward junctions",
                [](hmx::NodeCircuit& n) { n.forwardJunctions = 100001; }, false },
            { "junction counts that overflow a sum",
                [](hmx::NodeCircuit& n) {
                    n.forwardJunctions = 2147483647;
                    n.reverseJunctions = 2147483647;
                },
                false },
            { "negative junctions", [](hmx::NodeCircuit& n) { n.reverseJunctions = -1; }, false },
            { "negative capacitance", [](hmx::NodeCircuit& n) { n.capacitanceFarads = -1e-9; },
                false },
            { "huge capacitance", [](hmx::NodeCircuit& n) { n.capacitanceFarads = 1e30; }, false },
            { "capacitance not a number",
                [](hmx::NodeCircuit& n) {
                    n.capacitanceFarads = std::numeric_limits<double>::quiet_NaN();
                },
                false },
            { "resistance not a number",
                [](hmx::NodeCircuit& n) {
                    n.resistanceOhms = std::numeric_limits<double>::quiet_NaN();
                },
                false },
            { "huge resistance", [](hmx::NodeCircuit& n) { n.resistanceOhms = 1e300; }, false },
        };
        for (const Case& c : cases) {
            // Names the failing case in the output, because the ASSERT below stops the whole loop
            // at the first mismatch.
            SCOPED_TRACE(c.what);
            hmx::NodeCircuit node;
            node.connected = true;
            node.resistanceOhms = 4700;
            node.capacitanceFarads = 100e-9;
            node.forwardJunctions = 1;
            node.reverseJunctions = 2;
            c.change(node);
            const auto bytes = hmx::encodeNode(node);
            const auto decoded = hmx::decodeNode(bytes);
            ASSERT_EQ(decoded.has_value(), c.taken);
            if (decoded) {
                // An accepted node must come back unchanged, field for field.
                EXPECT_EQ(*decoded, node);
            }
        }
        const auto good = hmx::encodeNode(hmx::NodeCircuit {});
        // An answer one byte short of a full encoding is refused.
        EXPECT_FALSE(hmx::decodeNode(std::span(good.data(), good.size() - 1)));
    }

} // namespace
} // namespace ktv
