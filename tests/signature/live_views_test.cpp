// The live views against a scripted instrument and a recording prober: the live signature's
// capture recipe, its moves and its replace, the live instrument's ranges, cycling and needle, and
// the bus test's dumps.
#include "database/board_model.h"
#include "database/settings.h"
#include "platform/command_registry.h"
#include "platform/compat/operator_messages.h"
#include "prober/fake_motion.h"
#include "prober/jog_panel_widget.h"
#include "prober/prober.h"
#include "prober/prober_state.h"
#include "prober/recording_prober_port.h"
#include "qt_test_environment.h"
#include "signature/alternate_signatures.h"
#include "signature/asa_types.h"
#include "signature/fake_driver.h"
#include "signature/live/bus_test.h"
#include "signature/live/bus_test_window.h"
#include "signature/live/live_instrument_window.h"
#include "signature/live/live_signature_window.h"
#include "signature/live/live_view_commands.h"
#include "signature/live/live_view_keys.h"
#include "signature/live/signature_picture.h"
#include "signature/live_signature_selection.h"
#include "temp_folder.h"
#include "testlist/scripted_instrument.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace ktv
{
namespace
{

    // Expected call strings are built with the same conversion and default stream formatting as
    // the recorded calls. That way they match without spelling out the millimetre text.
    std::string mm(double thou)
    {
        std::ostringstream s;
        s << PRB_MilsToMm(thou);
        return s.str();
    }

    // The fixture holds one test point, R1 pin 1 at (1000, 2000), learnt at height 500. Slot 0 is
    // Junction/Low with a learnt curve of flat 50, a current curve of flat 60 and deviation 10;
    // slot 1 is Logic/Medium. The camera hooks write into the prober's call list, so camera
    // switches and moves are checked in one order.
    class LiveSignatureTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            gBoardModel = BoardModel {};
            gGlobalSettings = GlobalSettings {};
            // The Z compression adds to the learnt height when the probe goes down: 500 + 20 gives
            // PRB_MoveZ(520,-1) in the opening test.
            gCfgZCompression = 20;
            gProbeDown = 0;
            TestPointRecord tp;
            tp.Component = "R1";
            tp.Pin = "1";
            tp.X = 1000;
            tp.Y = 2000;
            tp.LearnedZ = 500;
            // Commons 6 appear as PRB_SetRelayMatrix(0,6) on opening; parking switches the matrix
            // to 15.
            tp.SwitchableCommons = 6;
            tp.Tolerance = 10;
            tp.Precharge = 0;
            tp.Slot[0] = { kRangeJunction, kFrequencyLow, {} };
            tp.Slot[0].Reference.LearntCurve = test::flatCurve(50);
            tp.Slot[0].Reference.CurrentCurve = test::flatCurve(60);
            tp.Slot[0].Reference.Deviation = 10;
            tp.Slot[0].Reference.SetupState = kSetupPass;
            tp.Slot[1] = { kRangeLogic, kFrequencyMedium, {} };
            gTestPointTable.append(tp);
            // Stores alternate 0 before any test runs.
            // ReplaceStoresTheCaptureInTheSlotAndTheMatchedAlternate checks that a replace leaves
            // it unchanged.
            ASIG_StoreAlternate(0, 0, kPairLearnt, 1);
            cameras_ = { [this] { prober_.calls.push_back("CAM_Switch_Front"); },
                [this] { prober_.calls.push_back("CAM_Switch_Back"); } };
        }
        void TearDown() override
        {
            gBoardModel = BoardModel {};
            gGlobalSettings = GlobalSettings {};
            gProbeDown = 0;
        }
        // Slot numbers start at 1, so open(1) shows Slot[0] (Junction) and open(2) shows Slot[1]
        // (Logic).
        std::unique_ptr<LiveSignatureWindow> open(std::int16_t slot = 1)
        {
            auto w = std::make_unique<LiveSignatureWindow>(
                gBoardModel, 0, slot, instrument_, prober_, cameras_);
            w->timer()->stop(); // the test runs the ticks
            return w;
        }
        // Returns the calls recorded from index first on, so the calls made while closing can be
        // compared without the opening ones.
        std::vector<std::string> callsFrom(std::size_t first) const
        {
            return { prober_.calls.begin() + std::ptrdiff_t(first), prober_.calls.end() };
        }

        ScopedRecordingMessages messages_;
        test::ScriptedInstrument instrument_;
        test::RecordingProberPort prober_;
        LiveCameras cameras_;
    };

    TEST_F(LiveSignatureTest, OpeningPutsTheProbeOnThePointAtItsLearntHeight)
    {
        auto w = open();
        EXPECT_EQ(w->windowTitle(), "Live Nodal Impedance");
        EXPECT_TRUE(w->timer()->interval() == 100);
        // Front camera, offset on, move over the point, lower to 520, probe down, then switch the
        // relays for the point's commons.
        EXPECT_EQ(prober_.calls,
            (std::vector<std::string> { "CAM_Switch_Front", "PRB_EnableProbeOffset(1)",
                "PRB_MoveXY(" + mm(1000) + "," + mm(2000) + ")", "PRB_MoveZ(520,-1)",
                "PRB_ProbeDown(1,-1)", "PRB_SetRelayMatrix(0,6)" }));
        EXPECT_EQ(gProbeDown, 1);
        EXPECT_EQ(w->findChild<QLineEdit*>("txtHMXTdxRangeBitmask")->text(), "Junction");
        EXPECT_EQ(w->findChild<QLineEdit*>("txtHMXTdxFreqBitmask")->text(), "Low");
        EXPECT_EQ(w->findChild<QLineEdit*>("txtHMXTdxDeviation")->text(), "10");
    }

    TEST_F(LiveSignatureTest, APointWithoutHeightIsTouchedAndAFailedMoveLowersNothing)
    {
        // With no learnt height, the probe touches down to find the surface, and the height found
        // is not written back to the record.
        gTestPointTable[0].LearnedZ = 0;
        {
            auto w = open();
            EXPECT_EQ(prober_.calls[3], "PRB_TouchZ(-1,0,0)");
            EXPECT_EQ(gTestPointTable[0].LearnedZ, 0);
        }
        prober_.calls.clear();
        // When the XY move fails, no Z move, touch or probe-down may follow, and gProbeDown stays
        // 0.
        prober_.results["PRB_MoveXY"] = false;
        gTestPointTable[0].LearnedZ = 500;
        auto w = open();
        for (const std::string& call : prober_.calls) {
            EXPECT_EQ(call.find("PRB_MoveZ"), std::string::npos);
            EXPECT_EQ(call.find("PRB_ProbeDown"), std::string::npos);
            EXPECT_EQ(call.find("PRB_TouchZ"), std::string::npos);
        }
        EXPECT_EQ(gProbeDown, 0);
    }

    TEST_F(LiveSignatureTest, CapturesWithTheTestRunsRecipe)
    {
        gTestPointTable[0].Precharge = 7;
        auto w = open(1); // Junction
        instrument_.captures.push_back(test::flatCurve(80));
        w->timLiveSignature_Timer();
        // A precharge of 7 becomes 107 on the Junction range but stays 7 on the Logic range, as
        // the second window shows.
        EXPECT_EQ(instrument_.precharges, std::vector<std::int16_t> { 107 });
        EXPECT_EQ(instrument_.trace[0], "HMX_SetAsaHardware(0,1,1,-1)");
        EXPECT_EQ(w->live().working().Reference.CurrentCurve[0], 80);
        // A flat 80 capture against the learnt flat 50 gives a deviation of 30.
        EXPECT_EQ(w->live().working().Reference.Deviation, 30);
        EXPECT_EQ(w->findChild<QLineEdit*>("txtHMXTdxDeviation")->text(), "30");
        // The record is not touched by a capture.
        EXPECT_EQ(gTestPointTable[0].Slot[0].Reference.CurrentCurve[0], 60);
        // Opening slot 2 checks the recipe for the Logic range, with the same test point and the
        // same precharge.
        auto logic = open(2);
        logic->timLiveSignature_Timer();
        EXPECT_EQ(instrument_.precharges.back(), 7);
    }

    TEST_F(LiveSignatureTest, AnInstrumentFailureStopsTheUpdatesAndKeepsTheStoredPicture)
    {
        auto w = open();
        // The timer is started so the test can see that a failing tick stops it.
        w->timer()->start();
        instrument_.failCaptures = true;
        w->timLiveSignature_Timer();
        EXPECT_FALSE(w->liveUpdating());
        EXPECT_FALSE(w->timer()->isActive());
        const auto* picture = w->findChild<SignaturePicture*>("picSignature");
        ASSERT_NE(picture, nullptr);
        // Curve index 3 of the picture still holds the stored current curve (60), and no message
        // is shown for the failure.
        EXPECT_EQ(picture->curves()[3][0], 60);
        EXPECT_TRUE(messages_.shown().empty());
    }

    TEST_F(LiveSignatureTest, TheProbeComesUpHoweverTheWindowCloses)
    {
        // Every way of closing must park the probe. "destroyed" closes nothing and relies on the
        // destructor alone, so the timer check is skipped for it.
        const std::vector<std::pair<const char*, std::function<void(LiveSignatureWindow&)>>> ways
            = {
                  { "Close button",
                      [](LiveSignatureWindow& w) {
                          w.findChild<QPushButton*>("cmdClose")->click();
                      } },
                  { "File / Close",
                      [](LiveSignatureWindow& w) {
                          w.findChild<QAction*>("mnuLASA_Close")->trigger();
                      } },
                  { "double click",
                      [](LiveSignatureWindow& w) {
                          emit w.findChild<SignaturePicture*>("picSignature")->doubleClicked();
                      } },
                  { "close box", [](LiveSignatureWindow& w) { w.close(); } },
                  { "Escape", [](LiveSignatureWindow& w) { w.reject(); } },
                  { "destroyed", [](LiveSignatureWindow&) {} },
              };
        // Probe up, back camera, offset off, move back over the point, relays back to 15.
        const std::vector<std::string> parked { "PRB_ParkZ", "CAM_Switch_Back",
            "PRB_EnableProbeOffset(0)", "PRB_MoveXY(" + mm(1000) + "," + mm(2000) + ")",
            "PRB_SetRelayMatrix(0,15)" };
        for (const auto& [name, close] : ways) {
            prober_.calls.clear();
            {
                auto w = open();
                w->show();
                w->timer()->start();
                const std::size_t opened = prober_.calls.size();
                close(*w);
                if (std::string(name) != "destroyed") {
                    EXPECT_FALSE(w->timer()->isActive()) << name;
                }
                // The window is destroyed before the calls are compared. Any parking done again by
                // the destructor would appear as extra calls and fail the equality.
                w.reset();
                EXPECT_EQ(callsFrom(opened), parked) << name;
            }
            // gProbeDown must be 0 after every way of closing.
            EXPECT_EQ(gProbeDown, 0) << name;
        }
    }

    TEST_F(LiveSignatureTest, ReplaceStoresTheCaptureInTheSlotAndTheMatchedAlternate)
    {
        // Alternate 2 is marked as the matched one and holds the old current pair. The replace
        // must write there and leave alternate 0 alone.
        gTestPointTable[0].Alternates[0].MatchedAlternate = 2;
        ASIG_StoreAlternate(0, 2, kPairCurrent, 1); // alternate 2: the old current pair
        const AlternateSignatureBlock before = gTestPointTable[0].Alternates[0];
        auto w = open();
        instrument_.captures.push_back(test::flatCurve(90));
        w->timLiveSignature_Timer();

        // Answering No keeps the learnt flat 50. The question is asked once, with button 2 as its
        // default.
        messages_.answer(MsgResult::No);
        w->findChild<QAction*>("mnuLASA_Replace_StoredSignature")->trigger();
        EXPECT_EQ(gTestPointTable[0].Slot[0].Reference.LearntCurve[0], 50);
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].text, "Are you sure you want to Replace Stored Signature ?");
        EXPECT_EQ(messages_.shown()[0].defaultButton, 2);

        messages_.answer(MsgResult::Yes);
        // A second action with a different object name also replaces; answering Yes lets it go
        // through.
        w->findChild<QAction*>("LASA_Replace_StoredSignature")->trigger();
        const TestPointRecord& tp = gTestPointTable[0];
        const ReferenceSignature& r = tp.Slot[0].Reference;
        // After the replace, the capture of flat 90 is both the learnt and the current curve, with
        // deviation 0 and a passing state.
        EXPECT_EQ(r.LearntCurve[0], 90);
        EXPECT_EQ(r.CurrentCurve[99], 90);
        EXPECT_EQ(r.Deviation, 0);
        EXPECT_EQ(r.SetupState, kSetupPass);
        SignatureCurve oc {}, curve {};
        alternateCurves(tp.Alternates[0], 2, oc, curve);
        EXPECT_EQ(curve[0], 90);
        alternateCurves(tp.Alternates[0], 0, oc, curve);
        SignatureCurve oldOc {}, oldCurve {};
        alternateCurves(before, 0, oldOc, oldCurve);
        // Alternate 0 equals what it held before the replace, and the matched index stays 2.
        EXPECT_EQ(curve, oldCurve);
        EXPECT_EQ(tp.Alternates[0].MatchedAlternate, 2);
        // The window's working copy follows the stored record, so later ticks compare against the
        // new learnt curve.
        EXPECT_EQ(w->live().working().Reference.LearntCurve[0], 90);
    }

    TEST_F(LiveSignatureTest, TheWindowOpensByItsKeyOnTheLiveSelection)
    {
        CommandRegistry registry;
        installLiveViewCommands(
            registry, [] { return nullptr; }, cameras_);
        std::string shown;
        // The modal runner only records which dialog was shown and accepts it. The global
        // instrument and prober are cleared again after the command runs.
        setLiveViewModalRunner([&](QDialog& d) {
            shown = d.objectName().toStdString();
            d.accept();
        });
        setTestInstrument(&instrument_);
        setProberPort(&prober_);
        gLiveTestPoint = 0;
        gLiveSignatureSlot = 2;
        EXPECT_TRUE(registry.run(keys::frmBRLiveASA));
        setProberPort(nullptr);
        setTestInstrument(nullptr);
        setLiveViewModalRunner({});
        EXPECT_EQ(shown, "frmBRLiveASA");
        // The last call being relays to 15 shows the window parked after being accepted.
        EXPECT_EQ(prober_.calls.back(), "PRB_SetRelayMatrix(0,15)");
    }

    // ------------------------------------------------------------------ live instrument

    class LiveInstrumentTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            gGlobalSettings = GlobalSettings {};
            gBusyTesting = 0;
            // 25.4 mm and 50.8 mm are 1000 and 2000 thou, where the camera is taken to look.
            prober_.position.X = 25.4;
            prober_.position.Y = 50.8;
        }
        void TearDown() override
        {
            gGlobalSettings = GlobalSettings {};
            gBusyTesting = 0;
        }
        // Both the live timer and the jog panel's timers are stopped, so every tick in these tests
        // is driven by hand.
        std::unique_ptr<LiveInstrumentWindow> open()
        {
            auto w = std::make_unique<LiveInstrumentWindow>(prober_,
                LiveCameras { [this] { prober_.calls.push_back("CAM_Switch_Front"); },
                    [this] { prober_.calls.push_back("CAM_Switch_Back"); } });
            // The test runs the ticks itself.
            w->liveTimer()->stop();
            w->jogPanel()->setTimersRunning(false);
            return w;
        }
        // Returns the first checked range button, or nullptr when none is checked.
        QAction* pressedRange(LiveInstrumentWindow& w)
        {
            for (std::string_view key : kLiveRangeKeys)
                if (w.button(key)->isChecked())
                    return w.button(key);
            return nullptr;
        }

        ScopedRecordingMessages messages_;
        test::ScopedFakeDriver driver_;
        test::FakeMotionScope motion_;
        test::RecordingProberPort prober_;
    };

    TEST_F(LiveInstrumentTest, StartsAtJunctionAndLowWithTheNeedleUpAndTheLampOn)
    {
        auto w = open();
        EXPECT_EQ(w->windowTitle(), "Live Instrument");
        EXPECT_EQ(w->live().range(), kRangeJunction);
        EXPECT_EQ(w->live().frequency(), kFrequencyLow);
        EXPECT_EQ(w->live().probeState(), LiveInstrument::kNeedleUp);
        // gBusyTesting is -1 while the window is open and back to 0 after it closes.
        EXPECT_EQ(gBusyTesting, -1);
        EXPECT_EQ(w->jogPanel()->saveButton()->text(), "Probe");
        // The references were reloaded and the window works in machine coordinates.
        EXPECT_EQ(test::fake().ocRefCalls, 15);
        const auto& motion = test::FakeMotion::calls;
        EXPECT_NE(std::find(motion.begin(), motion.end(), "ProberEnableFiducialOffsets(0)"),
            motion.end());
        w->show();
        w->close(); // the close box
        EXPECT_EQ(motion.back(), "ProberEnableFiducialOffsets(1)"); // the mapping was on
        EXPECT_EQ(gBusyTesting, 0);
        EXPECT_EQ(w->live().probeState(), LiveInstrument::kClosed);
    }

    TEST_F(LiveInstrumentTest, CyclingStepsThroughTheRangesFromThePressedOne)
    {
        auto w = open();
        struct Case {
            const char* pressed;
            const char* next;
            std::int16_t range;
        };
        // One tick after pressing a range moves to the next one: High wraps to Junction, Low goes
        // to Medium, Junction goes to Logic.
        const Case cases[] = {
            { "LI_RangeHigh", "LI_RangeJunction", kRangeJunction },
            { "LI_RangeLow", "LI_RangeMedium", kRangeMedium },
            { "LI_RangeJunction", "LI_RangeLogic", kRangeLogic },
        };
        w->tlbAutoCycle_ButtonClick();
        EXPECT_TRUE(w->cycleTimer()->isActive());
        EXPECT_EQ(w->cycleTimer()->interval(), 500);
        for (const Case& c : cases) {
            w->tlbRange_ButtonClick(w->button(c.pressed));
            w->timCycle_Timer();
            EXPECT_EQ(pressedRange(*w), w->button(c.next)) << c.pressed;
            EXPECT_EQ(w->live().range(), c.range) << c.pressed;
        }
        // Cycling steps the range only; the chosen frequency stays High across a tick.
        w->tlbFrequency_ButtonClick(w->button("LI_FreqHigh"));
        EXPECT_EQ(w->live().frequency(), kFrequencyHigh);
        w->timCycle_Timer();
        EXPECT_EQ(w->live().frequency(), kFrequencyHigh);
        // A second click stops the cycle timer and unchecks the Cycle button.
        w->tlbAutoCycle_ButtonClick();
        EXPECT_FALSE(w->cycleTimer()->isActive());
        EXPECT_FALSE(w->button("LI_Cycle")->isChecked());
    }

    TEST_F(LiveInstrumentTest, AcquiresTwoCurvesAndShowsTheDeviationWithAPercentSign)
    {
        auto w = open();
        test::fake().calls.clear();
        test::fake().deviation = 12;
        w->timLiveSignature_Timer();
        // One tick sets the hardware, reads the channel data and asks for the deviation, in that
        // order.
        EXPECT_EQ(test::fake().calls,
            (std::vector<std::string> { "SetAsaHardware(0,1,1,-1)", "GetAsaChannelData(200,0,0)",
                "CalculateAsaDeviation" }));
        EXPECT_EQ(w->deviationLabel()->text(), "12%");
        EXPECT_EQ(w->live().firstCurve()[0], 77);
        EXPECT_EQ(w->live().secondCurve()[99], 77);
        // The open-circuit copies come from the reference table (range + frequency in the fake).
        EXPECT_EQ(w->live().firstOCCurve()[0], 2);

        // A failed call stops the live timer. The only message shown is the one raised by the
        // wrapper.
        test::fake().result = 0;
        test::fake().dllError = 2;
        w->liveTimer()->start();
        w->timLiveSignature_Timer();
        EXPECT_FALSE(w->liveTimer()->isActive());
        EXPECT_EQ(messages_.shown().size(), 1u); // the wrapper's message only
    }

    TEST_F(LiveInstrumentTest, TheProbeButtonLowersAndRaisesTheNeedleWhereTheCameraLooks)
    {
        auto w = open();
        prober_.calls.clear();
        w->cmdJoystickSave_Click();
        EXPECT_EQ(w->live().probeState(), LiveInstrument::kNeedleDown);
        EXPECT_EQ(w->jogPanel()->saveButton()->text(), "Retract");
        EXPECT_EQ(w->jogPanel()->saveButton()->toolTip(), "Bring prober up");
        // The needle goes to where the camera looks: the position read in mm is converted to thou
        // and back, matching the format of the recorded move.
        const std::string at
            = "PRB_MoveXY(" + mm(PRB_MmToMils(25.4)) + "," + mm(PRB_MmToMils(50.8)) + ")";
        EXPECT_EQ(prober_.calls,
            (std::vector<std::string> { "CAM_Switch_Front", "PRB_GetPosition",
                "PRB_EnableProbeOffset(1)", at, "PRB_TouchZ(-1,0,0)" }));
        prober_.calls.clear();
        w->cmdJoystickSave_Click();
        EXPECT_EQ(w->live().probeState(), LiveInstrument::kNeedleUp);
        EXPECT_EQ(w->jogPanel()->saveButton()->text(), "Probe");
        // Raising parks Z, turns the offset off and moves back to the same point, then switches
        // the camera back and parks once more.
        EXPECT_EQ(prober_.calls,
            (std::vector<std::string> { "CAM_Switch_Back", "PRB_ParkZ", "PRB_EnableProbeOffset(0)",
                at, "CAM_Switch_Back", "PRB_ParkZ" }));

        // A failed move leaves the needle up; closing with the needle down brings it up first.
        prober_.results["PRB_MoveXY"] = false;
        prober_.calls.clear();
        w->cmdJoystickSave_Click();
        for (const std::string& call : prober_.calls)
            EXPECT_EQ(call.find("PRB_TouchZ"), std::string::npos);
        prober_.results.clear();
        w->cmdJoystickSave_Click();
        w->cmdJoystickSave_Click();
        ASSERT_EQ(w->live().probeState(), LiveInstrument::kNeedleDown);
        prober_.calls.clear();
        // Cancel with the needle down switches the camera back and parks first, then closes.
        w->findChild<QPushButton*>("cmdCancel")->click();
        ASSERT_GE(prober_.calls.size(), 2u);
        EXPECT_EQ(prober_.calls[0], "CAM_Switch_Back");
        EXPECT_EQ(prober_.calls[1], "PRB_ParkZ");
        EXPECT_EQ(w->live().probeState(), LiveInstrument::kClosed);
    }

    TEST_F(LiveInstrumentTest, AFailedJoystickServiceClosesTheWindowWithTheLampOff)
    {
        auto w = open();
        w->show();
        // A failing joystick service hides the window, clears the busy flag and shows only the
        // wrapper's message.
        test::FakeMotion::results["ProberServiceJoystick"] = 0;
        w->jogPanel()->timJoyStick_Timer();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->live().probeState(), LiveInstrument::kClosed);
        EXPECT_EQ(gBusyTesting, 0);
        EXPECT_EQ(messages_.shown().size(), 1u); // the wrapper's message only
    }

    TEST_F(LiveInstrumentTest, TheToolbarButtonOpensTheWindow)
    {
        CommandRegistry registry;
        installLiveViewCommands(registry, [] { return nullptr; }, {});
        std::string shown;
        // The runner rejects at once; the busy flag must still return to 0.
        setLiveViewModalRunner([&](QDialog& d) {
            shown = d.objectName().toStdString();
            d.reject();
        });
        setProberPort(&prober_);
        EXPECT_TRUE(registry.run(keys::MDI_LiveInstrument));
        setProberPort(nullptr);
        setLiveViewModalRunner({});
        EXPECT_EQ(shown, "frmBRProberLiveInstrument");
        EXPECT_EQ(gBusyTesting, 0);
    }

    // ------------------------------------------------------------------ bus test

    TEST(BusTest, DumpLinesUsePrintZonesOfFourteen)
    {
        // Each value is printed with a leading space and padded to 14 characters, and the last
        // value ends with a trailing space. For 7, 143, 52: 14 + 14 + " 52 " (4) = 32 characters,
        // then CRLF.
        const std::string line = busDumpLine({ 7, 143, 52 });
        EXPECT_EQ(line.size(), 32u + 2u);
        EXPECT_EQ(line.substr(0, 32), " 7             143           52 ");
        EXPECT_EQ(line.substr(32), "\r\n");
        EXPECT_EQ(busDumpLine({ 7, 143 }), " 7             143 \r\n");
        EXPECT_EQ(busDumpLine({ 200, 0, 228 }), " 200           0             228 \r\n");
    }

    std::vector<std::string> linesOf(const std::filesystem::path& file)
    {
        // Read in binary so the \r before each \n stays, and each line read by getline keeps its
        // trailing \r.
        std::ifstream in(file, std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }

    TEST(BusTest, TheDumpsGoToTheJobsFolder)
    {
        ScopedRecordingMessages messages;
        test::ScopedFakeDriver driver;
        test::TempFolder folder;
        gBoardModel = BoardModel {};
        // The dumps land next to the job file, in the temporary folder, and not in the current
        // directory.
        gJobPath = (folder.path() / "Board.KTV").string();
        CommandRegistry registry;
        installLiveViewCommands(registry, [] { return nullptr; }, {});
        // The runner presses the test and the first waveform acquisition and then closes the
        // dialog, so both dump files are written.
        setLiveViewModalRunner([](QDialog& d) {
            auto& w = static_cast<BusTestWindow&>(d);
            w.cmdAcquireTest_Click();
            w.cmdWaveform1_Click();
            w.reject();
        });
        EXPECT_TRUE(registry.run(keys::frmBRBusTest));
        setLiveViewModalRunner({});
        gBoardModel = BoardModel {};

        const auto test = linesOf(folder.path() / "BusTest.txt");
        ASSERT_EQ(test.size(), 402u);
        EXPECT_EQ(test[7], " 7             203           52 \r");
        EXPECT_EQ(test[201].substr(0, 2), " 0");
        const auto waveform = linesOf(folder.path() / "BusTestWaveform.txt");
        ASSERT_EQ(waveform.size(), 256u);
        EXPECT_EQ(waveform[7], " 7             248 \r");
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "BusTest.txt"));
        std::vector<std::string> switches;
        for (const std::string& call : test::fake().calls)
            if (call.starts_with("EnableBusTest"))
                switches.push_back(call);
        // The bus test is switched on once and off once around the acquisitions.
        EXPECT_EQ(switches, (std::vector<std::string> { "EnableBusTest(-1)", "EnableBusTest(0)" }));
        EXPECT_TRUE(messages.shown().empty());
    }

    TEST(BusTest, ASetValueOfZeroSkipsItsChannel)
    {
        ScopedRecordingMessages messages;
        test::ScopedFakeDriver driver;
        test::TempFolder folder;
        BusTestWindow w(folder.path());
        // A set value of 0 skips channel 1. A value of 99.5 on channel 2 is sent as 100, and
        // channel 1's live field stays empty.
        w.findChild<QLineEdit*>("txtRampSetValue1")->setText("0");
        w.findChild<QLineEdit*>("txtRampSetValue2")->setText("99.5");
        test::fake().calls.clear();
        w.cmdAcquire_Click();
        EXPECT_EQ(test::fake().calls, std::vector<std::string> { "GetSingleBusValue(100)" });
        EXPECT_TRUE(w.findChild<QLineEdit*>("txtLiveBusValue1")->text().isEmpty());
        EXPECT_EQ(w.findChild<QLineEdit*>("txtLiveBusValue2")->text(), "155");
        test::fake().calls.clear();
        w.cmdAcquireMultiple_Click();
        EXPECT_EQ(test::fake().calls, std::vector<std::string> { "GetMultipleValue(201,100,10)" });
        test::fake().calls.clear();
        w.cmdAcquireTest_Click();
        EXPECT_EQ(test::fake().calls,
            (std::vector<std::string> {
                "GetMultipleValue(201,52,255)", "GetMultipleValue(201,228,255)" }));
    }

    TEST(BusTest, RampPointsAreShownAndMarked)
    {
        ScopedRecordingMessages messages;
        test::ScopedFakeDriver driver;
        test::TempFolder folder;
        BusTestWindow w(folder.path());
        // All four values start at 0, so a positive ramp value must come from the calculation, and
        // the picture must mark both ramp values.
        gBusRampSetValue1 = gBusLearntValue1 = gBusRampSetValue2 = gBusLearntValue2 = 0;
        w.cmdCalcRampPts_Click();
        EXPECT_EQ(w.findChild<QLineEdit*>("txtRampSetValue1")->text().toInt(), gBusRampSetValue1);
        EXPECT_EQ(w.findChild<QLineEdit*>("txtRampSetValue2")->text().toInt(), gBusRampSetValue2);
        EXPECT_GT(gBusRampSetValue1, 0);
        EXPECT_EQ(
            w.picture()->busMarks(), (std::vector<int> { gBusRampSetValue1, gBusRampSetValue2 }));
    }

} // namespace
} // namespace ktv
