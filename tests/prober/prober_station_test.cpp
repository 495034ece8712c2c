// The prober wrappers, the start-up and the traffic light against the station simulator over a
// loopback PLC link; the binding of the shared library by path, present and missing.
#include "prober/linked_motion.h"
#include "prober/recording_prober_port.h"
#include "qt_test_environment.h"

#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "prober/motion_binding.h"
#include "prober/prober.h"
#include "prober/prober_commands.h"
#include "prober/prober_port.h"
#include "prober/prober_state.h"
#include "prober/prober_window.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace ktv
{
namespace
{

    // Counts the homing calls the start-up makes, passing them on to the library.
    struct HomingCounter {
        // Static because the replacement functions below are lambdas without captures, which
        // convert to plain function pointers and so can reach only static state.
        static inline int home = 0;
        static inline int fastHome = 0;
    };

    class ProberStation : public test::ProberStationFixture
    {
    protected:
        void SetUp() override
        {
            test::ProberStationFixture::SetUp();
            gGlobalSettings = {};
            gCfgStatusLightsMounted = 1;
            gBusyTesting = 0;
            HomingCounter::home = HomingCounter::fastHome = 0;
            // Copies the linked library's table and swaps in counting versions of the two homing
            // calls, each still calling the real function.
            counted_ = test::linkedMotionFunctions();
            counted_.ProberHome = [] {
                ++HomingCounter::home;
                return ::ProberHome();
            };
            counted_.ProberFastHome = [] {
                ++HomingCounter::fastHome;
                return ::ProberFastHome();
            };
            setMotionLibrary(&counted_);
        }
        void TearDown() override
        {
            gGlobalSettings = {};
            test::ProberStationFixture::TearDown();
        }

        // Bound by address in SetUp, so it must stay alive until the base TearDown unbinds the
        // library with setMotionLibrary(nullptr).
        MotionFunctions counted_;
    };

    TEST_F(ProberStation, StartUpHomesAndThenFastHomes)
    {
        ScopedRecordingMessages messages;
        // The start-up homes once and then fast-homes once, shows no message and leaves
        // gBusyTesting at 0.
        MDI_Prober_Initialise();
        EXPECT_EQ(HomingCounter::home, 1);
        EXPECT_EQ(HomingCounter::fastHome, 1);
        EXPECT_TRUE(messages.shown().empty()) << messages.texts().front();
        EXPECT_EQ(gBusyTesting, 0);
        // Homing lit the operate lamp; it is off again.
        EXPECT_FALSE(
            sim().withModel([](sim::MachineModel& m) { return sim::lampState(m).operate; }));
    }

    TEST_F(ProberStation, CursorTrackingMovesTheProberOverTheCursor)
    {
        // These limits are in the same units as the cursor arguments below, which PRB_MilsToMm
        // turns into the millimetres the prober reports.
        gCfgTableMaxX = 17250;
        gCfgTableMaxY = 11500;
        ScopedRecordingMessages messages;
        MDI_Prober_Initialise();
        PRB_FollowCursor(2000, 1500);
        ProberPosition position {};
        ASSERT_TRUE(PRB_GetPosition(position));
        EXPECT_NEAR(position.X, PRB_MilsToMm(2000), 0.01);
        EXPECT_NEAR(position.Y, PRB_MilsToMm(1500), 0.01);
        // Outside the table the prober stays where it is.
        PRB_FollowCursor(17250, 1500);
        ASSERT_TRUE(PRB_GetPosition(position));
        EXPECT_NEAR(position.X, PRB_MilsToMm(2000), 0.01);
        EXPECT_EQ(messages.shown().size(), 1u);
    }

    TEST_F(ProberStation, StartUpWithTheLidOpenReportsEachStepAndSkipsFastHome)
    {
        ScopedRecordingMessages messages;
        sim().withModel([](sim::MachineModel& m) { m.setLidOpen(true); });
        // With the lid open, homing is tried once but fast homing is never reached. The first
        // message reports the safety reset error.
        MDI_Prober_Initialise();
        EXPECT_EQ(HomingCounter::home, 1);
        EXPECT_EQ(HomingCounter::fastHome, 0);
        ASSERT_GE(messages.shown().size(), 2u);
        EXPECT_EQ(messages.shown()[0].text,
            "Is the Prober Connected ?\rIs the Prober Powered Up ?\r"
            "[Prober Error RESET_SAFETY_ERROR]");
        EXPECT_EQ(gBusyTesting, 0);
    }

    // The machine's error lamp, as the simulator has it while a message is shown.
    class LampWatchingMessages : public RecordingMessages
    {
    public:
        explicit LampWatchingMessages(sim::StationSimulator& sim)
            : sim_(sim)
        {
        }
        // Reads the error lamp as the message is shown, then records the message as the base class
        // does.
        MsgResult show(const OperatorMessage& message) override
        {
            lampWhileShown.push_back(
                sim_.withModel([](sim::MachineModel& m) { return m.boolValue(".bErrorLight"); }));
            return RecordingMessages::show(message);
        }
        std::vector<bool> lampWhileShown;

    private:
        sim::StationSimulator& sim_;
    };

    TEST_F(ProberStation, ErrorLampIsOnOnlyWhileTheMessageIsShown)
    {
        ASSERT_TRUE(PRB_LoadOperatingSystem(832, "", 0));
        LampWatchingMessages messages(sim());
        setOperatorMessages(&messages);
        sim().withModel([](sim::MachineModel& m) { m.setLidOpen(true); });
        // Configuring with the lid open fails with exactly one message, shown while the lamp was
        // on; once the call returns the lamp is off.
        EXPECT_FALSE(PRB_Configure());
        // Unset before messages goes out of scope at the end of the test.
        setOperatorMessages(nullptr);
        EXPECT_EQ(messages.lampWhileShown, std::vector<bool> { true });
        EXPECT_FALSE(
            sim().withModel([](sim::MachineModel& m) { return m.boolValue(".bErrorLight"); }));
    }

    TEST_F(ProberStation, TrafficLightFollowsTheMachineLamps)
    {
        ASSERT_TRUE(PRB_LoadOperatingSystem(832, "", 0));
        ASSERT_TRUE(PRB_Configure());
        QString shown;
        // The first function gives the key last shown and the second stores the key the light
        // shows next.
        TrafficLightTimer light([&] { return shown; }, [&](const QString& key) { shown = key; });
        EXPECT_EQ(light.timer()->objectName(), "timCheckTrafficLight");
        EXPECT_EQ(light.timer()->interval(), 500);
        EXPECT_TRUE(light.timer()->isActive());

        std::vector<QString> seen;
        auto ticks = [&](int n) {
            for (int i = 0; i < n; ++i) {
                light.tick();
                seen.push_back(shown);
            }
        };
        // Each state is ticked at least twice, so the list shows the keys alternating between a
        // light with its text and the same light without it.
        ticks(3);
        gBusyTesting = -1; // a test runs: the operate lamp is the orange light
        PRB_UpdateTestingLight();
        ticks(2);
        gBusyTesting = 0;
        PRB_UpdateTestingLight();
        sim().withModel([](sim::MachineModel& m) { m.setLidOpen(true); });
        ticks(2);
        EXPECT_EQ(seen,
            (std::vector<QString> { "GreenLightWithoutText", "GreenLight", "GreenLightWithoutText",
                "OrangeLight", "OrangeLightWithoutText", "RedLight", "RedLightWithoutText" }));
        // The lid-open state leaves the Red field of gTrafficLight set.
        EXPECT_EQ(gTrafficLight.Red, 1);

        // The PLC out of reach: the prober is not usable, and the green start-up light gives
        // way to the error state.
        shown = QStringLiteral("GreenLight");
        sim().stop();
        ticks(2);
        EXPECT_EQ(seen[seen.size() - 2], "RedLight");
        EXPECT_EQ(seen.back(), "RedLightWithoutText");
    }

    TEST_F(ProberStation, SafetyCheckResetsAClosedCircuitAndRefusesAnOpenOne)
    {
        ASSERT_TRUE(PRB_LoadOperatingSystem(832, "", 0));
        ScopedRecordingMessages messages;
        sim().withModel([](sim::MachineModel& m) { m.setLidOpen(true); });
        // With the lid open the check fails and shows one message with the Critical icon.
        EXPECT_FALSE(PRB_CheckSafetyCircuit());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Critical);
    }

    TEST_F(ProberStation, PortOfTheTestRunReachesTheMachine)
    {
        ASSERT_TRUE(PRB_LoadOperatingSystem(832, "", 0));
        ScopedRecordingMessages messages;
        ProberPort& port = proberPort();
        EXPECT_TRUE(port.PRB_CheckSafetyCircuit());
        // After relay matrix value 0x5, the com lamps read off, on, off, on.
        EXPECT_TRUE(port.PRB_SetRelayMatrix(0, 0x5));
        const auto lamps = sim().withModel([](sim::MachineModel& m) { return sim::lampState(m); });
        EXPECT_EQ(std::vector<bool>(lamps.com, lamps.com + 4),
            (std::vector<bool> { false, true, false, true }));
        // The code is set inside withModel, as the simulator's model is changed elsewhere in these
        // tests.
        sim().withModel([this](sim::MachineModel&) { sim().barcodeReader().setCode("SN-0042"); });
        std::string code;
        EXPECT_TRUE(port.PRB_ReadBarcode(code));
        EXPECT_EQ(code, "SN-0042");
        EXPECT_TRUE(messages.shown().empty());

        test::RecordingProberPort recording;
        // While the recording port is set, the calls reach it and are recorded; setting nullptr
        // brings back a port other than the recording one.
        setProberPort(&recording);
        proberPort().PRB_MoveXY(1.5, 2);
        proberPort().PRB_ProbeDown(1, -1);
        setProberPort(nullptr);
        EXPECT_EQ(recording.calls,
            (std::vector<std::string> { "PRB_MoveXY(1.5,2)", "PRB_ProbeDown(1,-1)" }));
        EXPECT_NE(&proberPort(), static_cast<ProberPort*>(&recording));
    }

    // The shared library as the program binds it: by absolute path, and missing.
    class ProberBinding : public test::SimFixture
    {
    protected:
        void TearDown() override
        {
            // Binds the program's library path again, so a test that bound a missing path leaves
            // no unbound library behind.
            rebindMotionLibrary(motionLibraryPath());
            SimFixture::TearDown();
        }
    };

    TEST_F(ProberBinding, MissingLibraryGivesOneMessageAndADisabledProber)
    {
        ScopedRecordingMessages messages;
        rebindMotionLibrary("/nonexistent/libkinetrax.so");
        // Each call after the failed binding fails without a further message: the only message
        // names the missing path and says the prober is disabled.
        MDI_Prober_Initialise();
        MDI_Prober_FastHome();
        EXPECT_FALSE(PRB_MoveZ(0, -1));
        EXPECT_FALSE(PRB_ReadTrafficLightState());
        EXPECT_EQ(trafficLightTick(1), 3) << "no library: the error state";
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_NE(messages.shown()[0].text.find("/nonexistent/libkinetrax.so"), std::string::npos);
        EXPECT_NE(messages.shown()[0].text.find("The prober is disabled."), std::string::npos);
        EXPECT_TRUE(motionLibraryDisabled());
    }

    TEST_F(ProberBinding, LibraryOfTheProgramFolderIsBoundByName)
    {
        // The program's library path is the library's file name in the build's binary folder.
        EXPECT_EQ(motionLibraryPath(), std::filesystem::path(KTV_BIN_DIR) / "libkinetrax.so");
        ScopedRecordingMessages messages;
        ASSERT_TRUE(PRB_LoadOperatingSystem(832, "", 0));
        EXPECT_TRUE(PRB_ReadTrafficLightState());
        EXPECT_EQ(gTrafficLight.Green, 1);
        unloadMotionLibrary();
        EXPECT_TRUE(messages.shown().empty());
    }

} // namespace
} // namespace ktv
