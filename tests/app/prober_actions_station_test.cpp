// The prober's board-view actions, the safe fly height and the probe calibration on the simulated
// station: Ctrl+arrow cursor steps with the prober following, the slow down-and-up from the board
// view's toolbar, "Set Safe Fly Height" by touch and as Low Profile Flight, and "Prober
// Calibration" with its plausibility limits, each through its menu or toolbar command.
#include "prober/linked_motion.h"
#include "qt_test_environment.h"
#include "station_window_support.h"

#include "app/camera_commands.h"
#include "app/main_window.h"
#include "app/prober_action_commands.h"
#include "app/station_commands.h"
#include "boardview/board_view_keys.h"
#include "boardview/board_view_window.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "platform/camera/station_cameras.h"
#include "platform/compat/operator_messages.h"
#include "prober/jog_panel_widget.h"
#include "prober/probe_calibration.h"
#include "prober/probe_calibration_dialog.h"
#include "prober/prober.h"
#include "prober/prober_commands.h"
#include "prober/prober_keys.h"
#include "prober/prober_port.h"
#include "prober/prober_state.h"
#include "prober/safe_fly_height.h"
#include "prober/safe_fly_height_dialog.h"
#include "prober/screen_cam.h"
#include "prober/slow_down_up.h"
#include "signature/signature_instrument.h"
#include "simulator/bench.h"
#include "simulator/bench_cameras.h"
#include "testlist/component_test.h"
#include "viewcore/view_navigation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

namespace ktv
{
namespace
{

    // The step size used by boardTouchSteps to turn the simulator's millimetre settings into Z
    // steps.
    constexpr double kMmPerStep = 0.0158749725;

    // Ignores every panel text, so GE_SetCursor can be called without a real status bar.
    class NoStatusBar : public StatusPanels
    {
    public:
        void setPanelText(int, const QString&) override { }
    };

    // Four pads of U1, pins 1 to 4 on nets N1 to N4. The pads are spaced 500 thou in X and 300 in
    // Y from (1000, 1000), so pin 4 sits at (2500, 1900).
    BoardModel smallBoard()
    {
        BoardModel board;
        for (int i = 0; i < 4; ++i) {
            PadRecord pad;
            pad.Component = "U1";
            pad.Pin = std::to_string(i + 1);
            pad.NetName = "N" + std::to_string(i + 1);
            pad.X = 1000 + 500 * i;
            pad.Y = 1000 + 300 * i;
            pad.FeatureShape = 2;
            pad.FeatureSizeX = pad.FeatureSizeY = 30;
            board.PadTable.append(pad);
        }
        return board;
    }

    // A board mapping that changes nothing: the three board points are the machine points.
    ProberFiducialSet identityMapping()
    {
        ProberFiducialSet set {};
        const double points[3][2] = { { 10, 10 }, { 100, 10 }, { 10, 80 } };
        // Each of the first three positions is copied to index i + 3, so both halves of the
        // six-point set hold the same positions.
        for (std::size_t i = 0; i < 3; ++i) {
            set.Points[i] = ProberPosition { points[i][0], points[i][1], 0, 0, 0, 0 };
            set.Points[i + 3] = set.Points[i];
        }
        return set;
    }

    class ProberActionsStation : public test::MainWindowStation
    {
    protected:
        // The order is: base setup, then the board, then the touch hook, then prober
        // initialisation, and only then the window and the prober commands. Any message shown
        // during all this fails the setup.
        void SetUp() override
        {
            test::MainWindowStation::SetUp();
            if (HasFatalFailure())
                return;

            gBoardModel = smallBoard();
            placeBoard(gBoardModel);
            sim().withModel([this](sim::MachineModel& m) {
                // Runs on every simulator tick and latches true at the first needle contact. A
                // brief touch during a down-and-up is still seen, until a test resets the flag.
                m.addTickHook([this](sim::MachineModel& model, double) {
                    touchedBoard_ = touchedBoard_ || model.needleContact();
                });
            });

            MDI_Prober_Initialise();
            openMainWindow();
            installProber(*window_, registry_);
            installProberActionCommands(*window_, registry_);
            ASSERT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        }
        // The window is destroyed first, and the tracking and slow-motion flags are reset, so the
        // next test starts with cursor tracking and slow motion off.
        void TearDown() override
        {
            window_.reset();
            gProberTrackCursor = 0;
            gSlowMotionMode = 0;
            gSlowMotionTest = 0;
            test::MainWindowStation::TearDown();
        }

        // The gantry X and Y in millimetres. Tests compare them with PRB_MilsToMm of thou values.
        std::pair<double, double> gantry() { return test::gantryPosition(sim()); }
        double gantryZ()
        {
            return sim().withModel(
                [](sim::MachineModel& m) { return m.axis(sim::AxisId::Z).position; });
        }
        bool needleDown()
        {
            return sim().withModel([](sim::MachineModel& m) { return m.needleDown(); });
        }

        // The Z in steps at which the head stands when the lowered needle meets the board.
        std::int32_t boardTouchSteps()
        {
            const sim::SimSettings& s = sim().settings();
            // Worked number: if surface Z plus needle stroke is 1.5875 mm, that sum divided by
            // kMmPerStep is about 100.0002. This rounds to 100 and gives -60 - 100 = -160 steps.
            return std::int32_t(-60 - std::lround((s.boardSurfaceZ + s.needleStroke) / kMmPerStep));
        }

        BoardView& openBoardView()
        {
            auto* view = new BoardView(registry_);
            window_->addChildView(view);
            return *view;
        }

        // Runs the command registered under key and calls op on the dialog of type D that it
        // opens. Returns the command's result.
        template <typename D> bool runWithOperator(std::string_view key, std::function<void(D&)> op)
        {
            return test::runWithOperator<D>(registry_, key, op);
        }

        // The camera at (x, y) thou in the machine frame, as the operator jogged it there.
        void cameraAt(double x, double y)
        {
            // Remembers whether the board mapping was on and turns it off for the move, so x and y
            // are machine coordinates. The mapping is turned back on afterwards if it was on.
            const std::int32_t mapping = PRB_FiducialOffsetsEnabled() ? 1 : 0;
            PRB_EnableFiducialOffsets(0);
            ASSERT_TRUE(PRB_MoveXY(PRB_MilsToMm(x), PRB_MilsToMm(y)));
            PRB_EnableFiducialOffsets(mapping);
        }

        // The same while a dialog's jog panel runs: the panel stops around the move, as a jog
        // step stops it.
        void cameraAt(JogPanelWidget& jog, double x, double y)
        {
            // The jog panel is stopped only for the length of the move and started again
            // afterwards.
            jog.panel().stop();
            cameraAt(x, y);
            jog.panel().start();
        }

        bool touchedBoard_ = false;
        NoStatusBar statusBar_;
    };

    // ------------------------------------------------------------------ cursor steps

    TEST_F(ProberActionsStation, CursorStepsLandTheGantryUnderTheCursor)
    {
        // Tracking is on (-1), so the prober follows the cursor. Each case restarts at (2000,
        // 1500), and Ctrl+arrow moves the cursor one thou, with up raising Y. For "five right, one
        // down", the cursor ends at (2005, 1499), with the gantry at those values in millimetres.
        BoardView& view = openBoardView();
        gProberTrackCursor = -1;
        struct Case {
            const char* name;
            std::vector<int> keys;
            double dx;
            double dy;
        };
        const Case cases[] = {
            { "right", { Qt::Key_Right }, 1, 0 },
            { "left", { Qt::Key_Left }, -1, 0 },
            { "up", { Qt::Key_Up }, 0, 1 },
            { "down", { Qt::Key_Down }, 0, -1 },
            { "up up left", { Qt::Key_Up, Qt::Key_Up, Qt::Key_Left }, -1, 2 },
            { "round trip", { Qt::Key_Right, Qt::Key_Up, Qt::Key_Left, Qt::Key_Down }, 0, 0 },
            { "five right, one down",
                { Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
                    Qt::Key_Down },
                5, -1 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            GE_SetCursor(gBoardViewContext, 2000, 1500, statusBar_);
            for (const int key : c.keys)
                view.pictureKeyDown(key, Qt::ControlModifier);
            EXPECT_DOUBLE_EQ(gBoardViewContext.CursorX, 2000 + c.dx);
            EXPECT_DOUBLE_EQ(gBoardViewContext.CursorY, 1500 + c.dy);
            const auto [x, y] = gantry();
            EXPECT_NEAR(x, PRB_MilsToMm(gBoardViewContext.CursorX), 1e-9);
            EXPECT_NEAR(y, PRB_MilsToMm(gBoardViewContext.CursorY), 1e-9);
        }
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    TEST_F(ProberActionsStation, CursorStepsWithoutTrackingOrWithShiftLeaveTheGantry)
    {
        BoardView& view = openBoardView();
        gProberTrackCursor = -1;
        GE_SetCursor(gBoardViewContext, 2000, 1500, statusBar_);
        const auto before = gantry();
        // Ctrl+Shift: neither a step nor a pan.
        const ViewContext kept = gBoardViewContext;
        // Both values are compared with the saved context to show that the cursor neither stepped
        // nor panned.
        view.pictureKeyDown(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(gBoardViewContext.CursorX, 2000);
        EXPECT_EQ(gBoardViewContext.ZoomXMin, kept.ZoomXMin);
        // Tracking off: only the cursor moves.
        gProberTrackCursor = 0;
        // With tracking at 0, the cursor still goes from 2000 to 2001, but the gantry stays where
        // it was.
        view.pictureKeyDown(Qt::Key_Right, Qt::ControlModifier);
        EXPECT_EQ(gBoardViewContext.CursorX, 2001);
        EXPECT_EQ(gantry(), before);
        // Through the registry as the touch panel and automation run it.
        EXPECT_TRUE(registry_.run(keys::BV_Prober_MoveUp));
        EXPECT_EQ(gBoardViewContext.CursorY, 1501);
    }

    // ------------------------------------------------------------------ slow down-and-up

    TEST_F(ProberActionsStation, SlowDownAndUpTouchesAndComesBackAsItFoundThings)
    {
        BoardView& view = openBoardView();
        ASSERT_TRUE(PRB_SetFiducialOffsets(identityMapping()));
        struct Case {
            bool mappingOn;
            std::int16_t slowMode;
            std::int16_t slowTest;
        };
        // The cases are: mapping on with slow mode only; mapping off with both flags 0; mapping
        // off with both flags 1. Each case starts from the camera at (3000, 2500) thou.
        for (const Case c : { Case { true, 1, 0 }, Case { false, 0, 0 }, Case { false, 1, 1 } }) {
            SCOPED_TRACE(c.mappingOn ? "mapping on" : "mapping off");
            PRB_EnableFiducialOffsets(c.mappingOn ? 1 : 0);
            cameraAt(3000, 2500);
            const auto start = gantry();
            gSlowMotionMode = c.slowMode;
            gSlowMotionTest = c.slowTest;
            touchedBoard_ = false;
            // The toolbar action's object name is its command key.
            auto* button = view.findChild<QAction*>(QString::fromLatin1(keys::BV_Slow_DownUp));
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isEnabled());
            EXPECT_EQ(button->toolTip(), "Move probe slow Down and Up at current position");
            button->trigger();
            // The needle touched the board, and the command then restored everything: same X and
            // Y, needle up, probe offset off, mapping and both slow flags as they were, and the
            // front camera state equal to the camera system's readiness.
            EXPECT_TRUE(touchedBoard_);
            const auto end = gantry();
            EXPECT_NEAR(end.first, start.first, 1e-9);
            EXPECT_NEAR(end.second, start.second, 1e-9);
            EXPECT_FALSE(needleDown());
            EXPECT_EQ(gProbeDown, 0);
            EXPECT_EQ(gProbeOffsetEnabled, 0);
            EXPECT_EQ(PRB_FiducialOffsetsEnabled(), c.mappingOn);
            EXPECT_EQ(gSlowMotionMode, c.slowMode);
            EXPECT_EQ(gSlowMotionTest, c.slowTest);
            EXPECT_EQ(gFrontCameraStarted, gCameraSystemReady);
        }
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    TEST_F(ProberActionsStation, SlowDownAndUpOutsideTheTableTouchesNothing)
    {
        ASSERT_TRUE(PRB_SetFiducialOffsets(identityMapping()));
        PRB_EnableFiducialOffsets(1);
        cameraAt(500, 2500);
        // The needle would have to go 1000 thou left of the camera, beyond the table's edge.
        gCfgCalibrationX = 1000;
        gSlowMotionTest = 0;
        gSlowMotionMode = 1;
        const auto start = gantry();
        SlowDownUpState state;
        // The temporary camera switch lives until the end of this full expression, which covers
        // the whole call.
        EXPECT_FALSE(BV_Slow_DownUp(*std::make_unique<RegistryCameraSwitch>(registry_), &state));
        EXPECT_EQ(messages_.texts(),
            (std::vector<std::string> { "Prober trying to Move outside Table Area.  Please ensure "
                                        "data is inside Table Area before continuing." }));
        EXPECT_FALSE(touchedBoard_);
        EXPECT_FALSE(needleDown());
        EXPECT_EQ(gantry(), start);
        // The state still records the camera X of 500 thou, and -1 in SlowMappingWasOn for the
        // mapping that was on. The mapping itself stays on.
        EXPECT_NEAR(state.SlowProbeX, 500, 1e-6);
        EXPECT_EQ(state.SlowMappingWasOn, -1);
        EXPECT_TRUE(PRB_FiducialOffsetsEnabled());
        EXPECT_EQ(gProbeOffsetEnabled, 0);
        EXPECT_EQ(gSlowMotionTest, 0);
        EXPECT_EQ(gSlowMotionMode, 1);
    }

    TEST_F(ProberActionsStation, SlowDownAndUpWhoseTouchFailsGivesTheFlagsBack)
    {
        cameraAt(3000, 2500);
        gSlowMotionTest = 0;
        gSlowMotionMode = 1;
        // An axis error on Z makes the touch fail. The error is cleared right after the call, so
        // later moves in the test are unaffected.
        sim().withModel([](sim::MachineModel& m) { m.injectAxisError(sim::AxisId::Z, -1); });
        RegistryCameraSwitch cameras(registry_);
        EXPECT_FALSE(BV_Slow_DownUp(cameras));
        sim().withModel([](sim::MachineModel& m) { m.injectAxisError(sim::AxisId::Z, 0); });
        EXPECT_FALSE(messages_.shown().empty());
        // Even on failure, both slow-motion flags return to their values from before the call, and
        // the offset stays off.
        EXPECT_EQ(gSlowMotionTest, 0);
        EXPECT_EQ(gSlowMotionMode, 1);
        EXPECT_EQ(gProbeOffsetEnabled, 0);
        EXPECT_FALSE(PRB_FiducialOffsetsEnabled());
    }

    // ------------------------------------------------------------------ safe fly height

    TEST_F(ProberActionsStation, SafeFlyHeightByTouchStoresTheHeightOfTheTop)
    {
        // 0 is not a value the touch can produce, so a non-zero result shows the height was
        // written.
        gProberSafeFlyHeight = 0;
        // Just over a millimetre in X: the needle goes to 1 mm, and the camera comes back there.
        cameraAt(40, 2000);
        ASSERT_TRUE(runWithOperator<SafeFlyHeightDialog>(
            keys::MDI_Prober_SafeFlyHeight, [this](SafeFlyHeightDialog& dialog) {
                EXPECT_EQ(dialog.windowTitle(), "Safe Fly Height");
                EXPECT_FALSE(dialog.lowProfileFlight()->isChecked());
                EXPECT_FALSE(dialog.jogPanel()->leftButton()->isEnabled());
                EXPECT_FALSE(dialog.jogPanel()->rightButton()->isEnabled());
                EXPECT_EQ(dialog.jogPanel()->instruction()->text(),
                    "Move Prober to Tallest Component on Board and click Save");
                EXPECT_TRUE(dialog.jogPanel()->statusTimer()->isActive());
                EXPECT_EQ(gJoystickMode, 1);
                touchedBoard_ = false;
                dialog.jogPanel()->saveButton()->click();
            }));
        EXPECT_TRUE(touchedBoard_);
        // The stored height is within 4 steps of the Z at which the lowered needle meets the
        // board.
        EXPECT_NEAR(gProberSafeFlyHeight, boardTouchSteps(), 4);
        EXPECT_NE(gProberSafeFlyHeight, 0);
        const auto [x, y] = gantry();
        // The camera stood at (40, 2000) thou, about (1.016, 50.8) mm. It ends at (1.0, 51.0) mm:
        // both coordinates land on whole millimetres.
        EXPECT_DOUBLE_EQ(x, 1.0);
        EXPECT_DOUBLE_EQ(y, 51.0);
        // After saving, joystick mode is back to 0, the offset is off, and Z is above -5 mm, so
        // the head has been lifted again.
        EXPECT_EQ(gJoystickMode, 0);
        EXPECT_EQ(gProbeOffsetEnabled, 0);
        EXPECT_GT(gantryZ(), -5.0);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    TEST_F(ProberActionsStation, AFailedTouchLeavesTheOldHeight)
    {
        gProberSafeFlyHeight = 1234;
        cameraAt(2000, 2000);
        sim().withModel([](sim::MachineModel& m) { m.injectAxisError(sim::AxisId::Z, -1); });
        ASSERT_TRUE(runWithOperator<SafeFlyHeightDialog>(keys::MDI_Prober_SafeFlyHeight,
            [](SafeFlyHeightDialog& dialog) { dialog.jogPanel()->saveButton()->click(); }));
        sim().withModel([](sim::MachineModel& m) { m.injectAxisError(sim::AxisId::Z, 0); });
        EXPECT_FALSE(messages_.shown().empty());
        // A failed touch shows a message and keeps the earlier height of 1234.
        EXPECT_EQ(gProberSafeFlyHeight, 1234);
    }

    TEST_F(ProberActionsStation, SafeFlyHeightWaitsForAClosedSafetyCircuitAndCancelKeepsTheValue)
    {
        gProberSafeFlyHeight = 777;
        // With the lid open, the command returns false and shows a message. Once the lid is
        // closed, the dialog opens, and its Cancel keeps 777 and leaves joystick mode at 0.
        sim().withModel([](sim::MachineModel& m) { m.setLidOpen(true); });
        EXPECT_FALSE(runWithOperator<SafeFlyHeightDialog>(
            keys::MDI_Prober_SafeFlyHeight, [](SafeFlyHeightDialog& dialog) { dialog.reject(); }));
        EXPECT_FALSE(messages_.shown().empty());
        sim().withModel([](sim::MachineModel& m) { m.setLidOpen(false); });
        messages_.clear();
        EXPECT_TRUE(runWithOperator<SafeFlyHeightDialog>(
            keys::MDI_Prober_SafeFlyHeight, [](SafeFlyHeightDialog& dialog) {
                dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
            }));
        EXPECT_EQ(gProberSafeFlyHeight, 777);
        EXPECT_EQ(gJoystickMode, 0);
    }

    // Forwards to the station's prober and keeps every Z move.
    class ZRecordingPort : public KinetraxProberPort
    {
    public:
        // Records each requested Z before passing the move on. The test then looks for moves to 0
        // and to the raw kLowProfileFlight value.
        bool PRB_MoveZ(std::int32_t z, std::int32_t gateTouch) override
        {
            zMoves.push_back(z);
            return KinetraxProberPort::PRB_MoveZ(z, gateTouch);
        }
        std::vector<std::int32_t> zMoves;
    };

    // Accepts every set-up and reads every pin as its reference.
    class AgreeingInstrument : public SignatureInstrument
    {
    public:
        bool setAsaHardware(std::int32_t, std::int16_t, std::int16_t, std::int32_t) override
        {
            return true;
        }
        bool getAsaChannelData(
            SignatureCurve& curve, std::int32_t count, std::int16_t, std::int32_t) override
        {
            // Fills the first count samples with 100, 101, 102 and so on, as uint8_t.
            for (std::int32_t i = 0; i < count; ++i)
                curve[std::size_t(i)] = std::uint8_t(100 + i);
            return true;
        }
        std::int32_t calculateAsaDeviation(const SignatureCurve&, const SignatureCurve&,
            const SignatureCurve&, const SignatureCurve&) override
        {
            // A deviation of 0 makes every pin match its reference.
            return 0;
        }
    };

    TEST_F(ProberActionsStation, LowProfileFlightIsStoredAndLaterMovesFlyAtZeroInstead)
    {
        struct Case {
            MsgResult answer;
            std::int32_t stored;
        };
        // With Low Profile Flight checked, the board is never touched. A No answer stores 0, and a
        // Yes answer stores kLowProfileFlight. Each case shows exactly one Yes/No question with
        // button 2 as the default.
        for (const Case c :
            { Case { MsgResult::No, 0 }, Case { MsgResult::Yes, kLowProfileFlight } }) {
            gProberSafeFlyHeight = 555;
            messages_.clear();
            messages_.answer(c.answer);
            ASSERT_TRUE(runWithOperator<SafeFlyHeightDialog>(
                keys::MDI_Prober_SafeFlyHeight, [this](SafeFlyHeightDialog& dialog) {
                    dialog.lowProfileFlight()->setChecked(true);
                    touchedBoard_ = false;
                    dialog.jogPanel()->saveButton()->click();
                }));
            EXPECT_FALSE(touchedBoard_);
            ASSERT_EQ(messages_.shown().size(), 1u);
            EXPECT_EQ(messages_.shown()[0].text, kMsgConfirmLowProfileFlight);
            EXPECT_EQ(messages_.shown()[0].buttons, MsgButtons::YesNo);
            EXPECT_EQ(messages_.shown()[0].icon, MsgIcon::Question);
            EXPECT_EQ(messages_.shown()[0].defaultButton, 2);
            EXPECT_EQ(gProberSafeFlyHeight, c.stored);
        }
        // Opened again, the box shows the choice.
        ASSERT_TRUE(runWithOperator<SafeFlyHeightDialog>(
            keys::MDI_Prober_SafeFlyHeight, [](SafeFlyHeightDialog& dialog) {
                EXPECT_TRUE(dialog.lowProfileFlight()->isChecked());
                dialog.reject();
            }));
        // safeFlyZ turns the stored kLowProfileFlight into Z 0 and passes ordinary heights such as
        // 2400 through unchanged.
        EXPECT_EQ(safeFlyZ(kLowProfileFlight), 0);
        EXPECT_EQ(safeFlyZ(2400), 2400);

        // A test of a pin that must fly at the safe height lifts the probe to the top of Z.
        gCfgZCompression = 20;
        gCfgConfirmBeforeSavingOpenCircuits = 0;
        gSlowMotionTest = 0;
        TestPointRecord tp;
        tp.Component = "U1";
        tp.Pin = "1";
        tp.X = 2000;
        tp.Y = 2000;
        tp.ForceSafeFlyHeight = 1;
        tp.SwitchableCommons = 15;
        tp.Slot[0] = { 4, 2, {} };
        tp.Slot[0].Reference.SetupState = 1;
        gBoardModel.TestPointTable.append(tp);
        ZRecordingPort prober;
        AgreeingInstrument instrument;
        // No-op hooks keep the component test from waiting on the event loop or the operator. They
        // are cleared again after the run.
        setComponentTestYield([] {});
        setOpenCircuitPrompt([] {});
        std::string component = "U1";
        testComponent(gBoardModel, instrument, prober, component, false);
        setComponentTestYield({});
        setOpenCircuitPrompt({});
        EXPECT_NE(gBoardModel.TestPointTable[0].LearnedZ, 0);
        // A non-zero LearnedZ shows the pin was probed. The recorded moves include Z 0 and never
        // the raw kLowProfileFlight value.
        EXPECT_NE(std::find(prober.zMoves.begin(), prober.zMoves.end(), 0), prober.zMoves.end());
        EXPECT_EQ(std::find(prober.zMoves.begin(), prober.zMoves.end(), kLowProfileFlight),
            prober.zMoves.end());
    }

    // ------------------------------------------------------------------ calibration

    TEST(ProbeCalibrationLimits, InsideAtAndBeyondEachLimit)
    {
        struct Case {
            double x;
            double y;
            bool plausible;
        };
        // X must be within -1500 to 1500 thou and Y within -440 to 2560. The limits count as
        // plausible. Anything past them, even 1500.5 or -440.4, does not.
        const Case cases[] = {
            { 0, 1060, true },
            { 1500, 1060, true },
            { 1500.5, 1060, false },
            { 1501, 1060, false },
            { -1500, 1060, true },
            { -1501, 1060, false },
            { 0, 2560, true },
            { 0, 2561, false },
            { 0, -440, true },
            { 0, -441, false },
            { 0, -440.4, false },
            { 1500, 2560, true },
            { -1500, -440, true },
            { 1501, 2561, false },
        };
        for (const Case& c : cases)
            EXPECT_EQ(calibrationPlausible(c.x, c.y), c.plausible) << c.x << ", " << c.y;
    }

    // Reads the whole file as raw bytes, so two reads can be compared byte for byte.
    std::string fileText(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TEST_F(ProberActionsStation, CalibrationAddsTheMeasuredErrorAndStoresIt)
    {
        struct Case {
            bool mappingOn;
            double startX; // the present offset (thou)
            double startY;
            int dx; // where the operator finds the indent, from the block's centre (thou)
            int dy;
            bool stored;
        };
        // Trace of the first case: the start is (0, 1060), and the indent is found 7 right and 3
        // down, so (7, 1057) is stored. The third case reaches X 1501 and the fourth Y -441, both
        // past a limit, so nothing is stored.
        const Case cases[] = {
            { true, 0, 1060, 7, -3, true },
            // Just inside the limit (the limits themselves: the table of calibrationPlausible).
            { false, 0, 1060, 1499, 2, true },
            { false, 0, 1060, 1501, 0, false },
            { true, 0, 0, 0, -441, false },
        };
        ASSERT_TRUE(PRB_SetFiducialOffsets(identityMapping()));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
            gCfgCalibrationX = c.startX;
            gCfgCalibrationY = c.startY;
            // Saving first gives an on-disk baseline, which the rejected cases must leave
            // byte-identical.
            ASSERT_TRUE(CFG_SaveGlobalSettings());
            const std::string fileBefore = fileText(settingsFilePath());
            PRB_EnableFiducialOffsets(c.mappingOn ? 1 : 0);
            messages_.clear();
            touchedBoard_ = false;
            cameraAt(6000, 4000);
            ASSERT_TRUE(runWithOperator<ProbeCalibrationDialog>(
                keys::MDI_Prober_Calibrate, [&](ProbeCalibrationDialog& dialog) {
                    EXPECT_EQ(dialog.windowTitle(), "Calibrate Probe");
                    // The mapping is off while the dialog runs, whatever the case. It is back as
                    // before once the dialog closes.
                    EXPECT_FALSE(PRB_FiducialOffsetsEnabled());
                    EXPECT_EQ(dialog.calibration().step(), 1);
                    EXPECT_EQ(dialog.shownPicture(), 1);
                    EXPECT_EQ(
                        dialog.jogPanel()->instruction()->text(), "Centre Camera on Cal Block");
                    // The camera on the block's centre.
                    cameraAt(*dialog.jogPanel(), 6000, 4000);
                    // The first Save touches the block (touchedBoard_), moves on to step 2, and
                    // returns the camera over the block's centre.
                    dialog.jogPanel()->saveButton()->click();
                    EXPECT_TRUE(touchedBoard_);
                    EXPECT_EQ(dialog.calibration().step(), 2);
                    EXPECT_EQ(dialog.shownPicture(), 2);
                    EXPECT_EQ(
                        dialog.jogPanel()->instruction()->text(), "Zero on indent using Camera");
                    EXPECT_EQ(gProbeOffsetEnabled, 0);
                    // The camera back over the block, then on the indent.
                    const auto [x, y] = gantry();
                    EXPECT_NEAR(x, PRB_MilsToMm(6000), 1e-9);
                    EXPECT_NEAR(y, PRB_MilsToMm(4000), 1e-9);
                    cameraAt(*dialog.jogPanel(), 6000 + c.dx, 4000 + c.dy);
                    dialog.jogPanel()->saveButton()->click();
                }));
            EXPECT_EQ(PRB_FiducialOffsetsEnabled(), c.mappingOn);
            EXPECT_EQ(gJoystickMode, 0);
            ProberOffset inLibrary {};
            ProberGetProbeOffset(&inLibrary);
            if (c.stored) {
                EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
                EXPECT_NEAR(gCfgCalibrationX, c.startX + c.dx, 1e-6);
                EXPECT_NEAR(gCfgCalibrationY, c.startY + c.dy, 1e-6);
                GlobalSettings read;
                ASSERT_TRUE(readSettingsText(fileText(settingsFilePath()), read));
                EXPECT_NEAR(read.CalibrationX, gCfgCalibrationX, 1e-4);
                EXPECT_NEAR(read.CalibrationY, gCfgCalibrationY, 1e-4);
                // The prober library's offset is the stored thou offset converted to millimetres.
                EXPECT_NEAR(inLibrary.X, PRB_MilsToMm(gCfgCalibrationX), 1e-9);
                EXPECT_NEAR(inLibrary.Y, PRB_MilsToMm(gCfgCalibrationY), 1e-9);
            } else {
                EXPECT_EQ(
                    messages_.texts(), (std::vector<std::string> { kMsgCalibrationImplausible }));
                EXPECT_EQ(gCfgCalibrationX, c.startX);
                EXPECT_EQ(gCfgCalibrationY, c.startY);
                EXPECT_EQ(fileText(settingsFilePath()), fileBefore);
            }
            // What the library holds is what the settings say.
            PRB_SetProbeOffset(
                ProberOffset { PRB_MilsToMm(gCfgCalibrationX), PRB_MilsToMm(gCfgCalibrationY) });
        }
    }

    TEST_F(ProberActionsStation, CalibrationWhoseMoveIsRefusedClosesWithTheOffsetOff)
    {
        // The needle would stand 1500 thou beside the camera, beyond the table's front edge.
        gCfgCalibrationX = 0;
        // Trying the touch shows the table-area message, and the dialog closes without touching.
        // The offset is off, Y stays at 1500, and joystick mode is back to 0.
        gCfgCalibrationY = 1500;
        ASSERT_TRUE(runWithOperator<ProbeCalibrationDialog>(
            keys::MDI_Prober_Calibrate, [this](ProbeCalibrationDialog& dialog) {
                cameraAt(*dialog.jogPanel(), 6000, 1000);
                dialog.jogPanel()->saveButton()->click();
            }));
        EXPECT_EQ(messages_.texts(),
            (std::vector<std::string> { "Prober trying to Move outside Table Area.  Please ensure "
                                        "data is inside Table Area before continuing." }));
        EXPECT_FALSE(touchedBoard_);
        EXPECT_EQ(gProbeOffsetEnabled, 0);
        EXPECT_EQ(gCfgCalibrationY, 1500);
        EXPECT_EQ(gJoystickMode, 0);
    }

} // namespace
} // namespace ktv
