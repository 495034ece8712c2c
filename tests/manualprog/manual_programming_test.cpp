// The manual programming window's logic without its widgets: the steps of each device type from
// opening through Apply, the saved points and Create; saving, dropping and refusing points; the
// joystick mode and both timers off whenever the prober moves; the read-out, the keyboard jog and
// the barcode check; closing.
#include "prober/recording_prober_port.h"

#include "manualprog/manual_programming.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober.h"
#include "prober/prober_state.h"

#include <gtest/gtest.h>

#include <sstream>

#include <string>
#include <vector>

namespace ktv
{
namespace
{

    // A pin field as the instructions show it: 20 characters.
    std::string pin(const std::string& name)
    {
        // Right-pads the name with blanks to 20 characters, so "8" becomes "8" followed by 19
        // spaces.
        return name + std::string(20 - name.size(), ' ');
    }
    std::string savePin(int line, const std::string& name)
    {
        // For example, savePin(2, "8") gives "2.  Select and Save Pin 8" plus 19 blanks.
        return std::to_string(line) + ".  Select and Save Pin " + pin(name);
    }

    enum class Ev { Load, Name, Apply, Save, Back, Edit, Create };

    // The state expected after one event. `createEnabled` and `joystickOn` are checked only in
    // mode 2, and by default Create is off and the joystick on.
    struct Expect {
        Ev event;
        int mode;
        int step;
        std::string instruction;
        bool createEnabled = false;
        bool joystickOn = true;
    };

    struct TypeCase {
        std::string command;
        std::int16_t copyFlag;
        std::vector<Expect> steps;
    };

    class ManualProgrammingLogic : public ::testing::Test
    {
    protected:
        // The logic reads these globals, so each test resets them to start from a known command,
        // copy flag and joystick mode.
        void SetUp() override
        {
            setProberPort(&prober_);
            gManualProgramCopy = 0;
            gManualProgramCommand.clear();
            gJoystickMode = 0;
        }
        void TearDown() override { setProberPort(nullptr); }

        // The prober stands at (x, y) mils.
        void standAt(double x, double y)
        {
            prober_.position.X = PRB_MilsToMm(x);
            prober_.position.Y = PRB_MilsToMm(y);
        }

        void fire(ManualProgramming& mp, Ev event)
        {
            switch (event) {
            case Ev::Load:
                mp.load();
                break;
            case Ev::Name:
                mp.setFieldText("txtComponent", "U7");
                break;
            case Ev::Apply:
                mp.apply();
                break;
            case Ev::Save:
                ++saves_;
                // Each save stands at a new place, (100, 50), then (200, 100), and so on. No save
                // therefore repeats the previous point, which would be refused.
                standAt(100.0 * saves_, 50.0 * saves_);
                mp.savePoint();
                break;
            case Ev::Back:
                mp.removeLastPoint();
                break;
            case Ev::Edit:
                mp.edit();
                break;
            case Ev::Create:
                mp.create();
                break;
            }
        }

        test::RecordingProberPort prober_;
        ScopedRecordingMessages messages_;
        NullManualProgrammingHost host_;
        BoardModel board_;
        int saves_ = 0;
    };

    TEST_F(ManualProgrammingLogic, StepsOfEachDeviceType)
    {
        const std::string describe = "Enter Device details.";
        // Each case runs one device type's events in order. Apply enters mode 2 at step 1, each
        // save advances the step, Back goes one step back, Edit returns to describing, and Create
        // returns to mode 1 step 0. The step after the last needed save enables Create and turns
        // the joystick off, except for Custom, which keeps both saving and the joystick.
        const std::vector<TypeCase> cases = {
            { "Manual_Program_SIL", 0,
                { { Ev::Load, 1, 0, describe }, { Ev::Name, 1, 0, describe },
                    { Ev::Apply, 2, 1, savePin(1, "1") }, { Ev::Save, 2, 2, savePin(2, "8") },
                    { Ev::Save, 2, 3, "3.  Press Create Button", true, false },
                    { Ev::Back, 2, 2, savePin(2, "8") }, { Ev::Edit, 1, 0, describe },
                    { Ev::Apply, 2, 1, savePin(1, "1") }, { Ev::Save, 2, 2, savePin(2, "8") },
                    { Ev::Save, 2, 3, "3.  Press Create Button", true, false },
                    { Ev::Create, 1, 0, describe } } },
            { "Manual_Program_SOIC", 0,
                { { Ev::Load, 1, 0, describe }, { Ev::Name, 1, 0, describe },
                    { Ev::Apply, 2, 1, savePin(1, "1") }, { Ev::Save, 2, 2, savePin(2, "8") },
                    { Ev::Save, 2, 3, savePin(3, "9") },
                    { Ev::Save, 2, 4, "4.  Press Create Button", true, false },
                    { Ev::Back, 2, 3, savePin(3, "9") } } },
            { "Manual_Program_DIL", 0,
                { { Ev::Load, 1, 0, describe }, { Ev::Name, 1, 0, describe },
                    { Ev::Apply, 2, 1, savePin(1, "1") }, { Ev::Save, 2, 2, savePin(2, "8") },
                    { Ev::Save, 2, 3, savePin(3, "9") },
                    { Ev::Save, 2, 4, "4.  Press Create Button", true, false },
                    { Ev::Create, 1, 0, describe } } },
            { "Manual_Program_SP", 0,
                { { Ev::Load, 1, 0, describe }, { Ev::Name, 1, 0, describe },
                    { Ev::Apply, 2, 1, "1.  Select and Save Pin." },
                    { Ev::Save, 2, 2, "2.  Press Create Button", true, false },
                    { Ev::Create, 1, 0, describe } } },
            { "Manual_Program_Align", 0,
                { { Ev::Load, 1, 0, "Enter name for Alignment points." },
                    { Ev::Apply, 2, 1, "1.  Select and Save 1st Alignment Point." },
                    { Ev::Save, 2, 2, "2.  Select and Save 2nd Alignment Point." },
                    { Ev::Save, 2, 3, "3.  Select and Save 3rd Alignment Point." },
                    { Ev::Save, 2, 4, "4.  Press Create Button", true, false },
                    // The alignment points are defined: the type becomes SP.
                    { Ev::Create, 1, 0, describe } } },
            { "Manual_Program_QFP", 0,
                { { Ev::Load, 1, 0, describe }, { Ev::Name, 1, 0, describe },
                    { Ev::Apply, 2, 1, savePin(1, "1") }, { Ev::Save, 2, 2, savePin(2, "8") },
                    { Ev::Save, 2, 3, savePin(3, "9") }, { Ev::Save, 2, 4, savePin(4, "16") },
                    { Ev::Save, 2, 5, savePin(5, "17") }, { Ev::Save, 2, 6, savePin(6, "24") },
                    { Ev::Save, 2, 7, savePin(7, "25") }, { Ev::Save, 2, 8, savePin(8, "32") },
                    { Ev::Save, 2, 9, "9.  Press Create Button", true, false },
                    { Ev::Create, 1, 0, describe } } },
            { "Manual_Program_Custom", 0,
                { { Ev::Load, 1, 0, describe }, { Ev::Name, 1, 0, describe },
                    { Ev::Apply, 2, 1, "1.  Select and Save Pin." },
                    { Ev::Save, 2, 2, "2.  Select Next Pin and Press Save or Press Create Button",
                        true, true },
                    // The third line is empty.
                    { Ev::Save, 2, 3, "", true, true }, { Ev::Create, 1, 0, describe } } },
            { "Manual_Program_BarcodePoint", 0,
                { { Ev::Load, 1, 0, describe }, { Ev::Apply, 2, 1, "1.  Select and Save Pin." },
                    { Ev::Save, 2, 2, "2.  Press Create Button", true, false },
                    { Ev::Create, 1, 0, describe } } },
            { "no such command", 0, { { Ev::Load, 1, 0, describe } } },
        };
        for (const TypeCase& c : cases) {
            SCOPED_TRACE(c.command);
            // A fresh board and save counter keep the point coordinates of one case independent of
            // the cases before it.
            board_ = BoardModel {};
            saves_ = 0;
            gManualProgramCommand = c.command;
            gManualProgramCopy = c.copyFlag;
            ManualProgramming mp(host_, board_);
            for (std::size_t i = 0; i < c.steps.size(); ++i) {
                const Expect& e = c.steps[i];
                SCOPED_TRACE("event " + std::to_string(i));
                fire(mp, e.event);
                EXPECT_EQ(mp.work().PanelMode, e.mode);
                EXPECT_EQ(mp.work().CaptureStep, e.step);
                EXPECT_EQ(mp.control("lblOperatorInstruction").text, e.instruction);
                if (e.mode == 2) {
                    // Create and Save are enabled in turn, and both the joystick mode and the
                    // host's timers follow `joystickOn`.
                    EXPECT_EQ(mp.control("cmdCreateAndCopyComponent").enabled, e.createEnabled);
                    EXPECT_EQ(mp.control("cmdJoystickSave").enabled, !e.createEnabled);
                    EXPECT_EQ(gJoystickMode, e.joystickOn ? 1 : 0);
                    EXPECT_EQ(host_.timersOn, e.joystickOn);
                }
            }
        }
    }

    TEST_F(ManualProgrammingLogic, OpeningSetsTheTypeAndItsFields)
    {
        struct Row {
            std::string command;
            std::string type;
            std::string name;
            bool nameEnabled;
            std::string pinCount;
            bool barcode;
            std::size_t messages;
        };
        // Custom opens as "C1" with the name field disabled and a pin count of "n". BarcodePoint
        // becomes SP named "QRCode1" with the barcode controls shown. Align and an unknown command
        // raise no alignment reminder, and the unknown command falls back to SIL.
        const std::vector<Row> rows = {
            { "Manual_Program_SIL", "SIL", "<NEW_COMPONENT>", true, "8", false, 1 },
            { "Manual_Program_SOIC", "SOIC", "<NEW_COMPONENT>", true, "16", false, 1 },
            { "Manual_Program_QFP", "QFP", "<NEW_COMPONENT>", true, "32", false, 1 },
            { "Manual_Program_Align", "Align", "Align", true, "1", false, 0 },
            { "Manual_Program_Custom", "Custom", "C1", false, "n", false, 1 },
            { "Manual_Program_BarcodePoint", "SP", "QRCode1", false, "1", true, 1 },
            { "Manual_Program_Nothing", "SIL", "<NEW_COMPONENT>", true, "8", false, 0 },
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.command);
            messages_.clear();
            gManualProgramCommand = r.command;
            ManualProgramming mp(host_, board_);
            mp.load();
            EXPECT_EQ(mp.work().Settings.DeviceType, r.type);
            EXPECT_EQ(mp.control("cboType").text, r.type);
            EXPECT_EQ(mp.control("txtComponent").text, r.name);
            EXPECT_EQ(mp.control("txtComponent").enabled, r.nameEnabled);
            EXPECT_EQ(mp.control("txtPinCount").text, r.pinCount);
            EXPECT_EQ(mp.control("cmdReadBarcode").visible, r.barcode);
            EXPECT_EQ(mp.control("lblBarcodeResult").visible, r.barcode);
            ASSERT_EQ(messages_.shown().size(), r.messages);
            if (r.messages == 1) {
                EXPECT_EQ(messages_.shown()[0].text, "Make sure that the board is aligned!");
                EXPECT_EQ(messages_.shown()[0].icon, MsgIcon::Exclamation);
            }
            // Describing: the camera may move, the read-out stays disabled.
            EXPECT_EQ(gJoystickMode, 1);
            EXPECT_FALSE(mp.control("fraDistanceFrom").enabled);
            EXPECT_TRUE(mp.control("cmdApplyComponentSettings").enabled);
        }
    }

    TEST_F(ManualProgrammingLogic, InstructionsNameTheCapturedPins)
    {
        struct Row {
            std::string type;
            std::string pinCount, pin1Side, adjSide;
            bool middle;
            std::vector<std::string> pins;
        };
        // The pins each procedure line names. SOIC 15 splits at 7 and 8, and SOIC 16 at 8 and 9. A
        // QFP of 8 by 8 names the two end pins of each side. Middle 9 by 8 is 2·9 + 2·8 = 34 pins
        // over ten lines.
        const std::vector<Row> rows = {
            { "SOIC", "15", "", "", false, { "1", "7", "8" } },
            { "SOIC", "16", "", "", false, { "1", "8", "9" } },
            { "QFP", "", "8", "8", false, { "1", "8", "9", "16", "17", "24", "25", "32" } },
            { "QFP", "", "9", "8", true,
                { "1", "5", "6", "13", "14", "22", "23", "30", "31", "34" } },
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.type + " " + r.pinCount + r.pin1Side);
            gManualProgramCommand = "Manual_Program_" + r.type;
            ManualProgramming mp(host_, board_);
            mp.load();
            mp.setFieldText("txtComponent", "U1");
            if (r.middle)
                mp.qfpMiddleClicked();
            // For a QFP, the adjacent side is entered before the pin-1 side, the order the
            // middle-mode check accepts.
            if (r.type == "QFP") {
                mp.setFieldText("txtQFPAdjSide", r.adjSide);
                mp.setFieldText("txtQFPPin1Side", r.pin1Side);
            } else {
                mp.setFieldText("txtPinCount", r.pinCount);
            }
            mp.apply();
            ASSERT_EQ(mp.work().PanelMode, 2) << messages_.texts().back();
            for (std::size_t i = 0; i < r.pins.size(); ++i) {
                const std::string number = std::to_string(i + 1);
                // With ten lines, the numbers 1 to 9 get a leading blank so they line up with
                // "10.".
                const std::string lead = r.middle && i < 9 ? " " : "";
                EXPECT_EQ(mp.control("lblMPProcedure" + std::to_string(i)).text,
                    lead + number + ".  Select and Save Pin " + pin(r.pins[i]));
            }
        }
    }

    TEST_F(ManualProgrammingLogic, SavingRefusesBeforeApplyAndTheSamePlaceTwice)
    {
        gManualProgramCommand = "Manual_Program_SIL";
        ManualProgramming mp(host_, board_);
        mp.load();
        messages_.clear();
        // A save before Apply is refused with a message and changes nothing.
        mp.savePoint();
        ASSERT_EQ(messages_.texts(),
            std::vector<std::string> { "Cannot program device before applying device settings." });
        mp.setFieldText("txtComponent", "R1");
        mp.apply();
        standAt(100, 200);
        mp.savePoint();
        EXPECT_EQ(mp.work().CaptureStep, 2);
        messages_.clear();
        // The same coordinates twice are refused. The step stays at 2 and the joystick stays on,
        // so the operator can move and try again.
        mp.savePoint();
        EXPECT_EQ(messages_.texts(),
            std::vector<std::string> {
                "Coordinates of current pin matches previous pin. Try again" });
        EXPECT_EQ(mp.work().CaptureStep, 2);
        EXPECT_EQ(gJoystickMode, 1);
        // Another Y with the same X is a new point.
        standAt(100, 300);
        mp.savePoint();
        EXPECT_EQ(mp.work().CaptureStep, 3);
        ASSERT_EQ(mp.work().CapturedPoints.count(), 2);
        EXPECT_NEAR(mp.work().CapturedPoints[1].Y, 300, 1e-6);
        // "<<" with one point left does nothing more than going back to the first.
        mp.removeLastPoint();
        mp.removeLastPoint();
        EXPECT_EQ(mp.work().CaptureStep, 1);
        EXPECT_EQ(mp.work().CapturedPoints.count(), 0);
        // At step 1 with no points left, a further "<<" leaves the step at 1.
        mp.removeLastPoint();
        EXPECT_EQ(mp.work().CaptureStep, 1);
    }

    TEST_F(ManualProgrammingLogic, CustomDeviceStopsAtTenPoints)
    {
        gManualProgramCommand = "Manual_Program_Custom";
        ManualProgramming mp(host_, board_);
        mp.load();
        mp.apply();
        ASSERT_EQ(mp.work().PanelMode, 2);
        // Each save is 10 mils from the last, so none is refused as a repeat. Ten saves bring the
        // step to 11.
        for (int i = 1; i <= 10; ++i) {
            standAt(10.0 * i, 0);
            mp.savePoint();
        }
        EXPECT_EQ(mp.work().CaptureStep, 11);
        standAt(500, 0);
        // The eleventh save ends capture instead of adding a point: the step drops to 0, ten
        // points are kept and Create is enabled.
        mp.savePoint();
        EXPECT_EQ(mp.work().CaptureStep, 0);
        EXPECT_EQ(mp.work().CapturedPoints.count(), 10);
        EXPECT_TRUE(mp.control("cmdCreateAndCopyComponent").enabled);
        messages_.clear();
        // At step 0, a save is refused with the same message as before Apply.
        mp.savePoint();
        EXPECT_EQ(messages_.texts(),
            std::vector<std::string> { "Cannot program device before applying device settings." });
        mp.create();
        // The fields are compared after trimming. The last pad is pin "10" of "C1", and the name
        // returns to the placeholder for the next device.
        ASSERT_EQ(board_.PadTable.count(), 10);
        EXPECT_EQ(board_.PadTable[9].Pin.trimmed(), "10");
        EXPECT_EQ(board_.PadTable[9].Component.trimmed(), "C1");
        EXPECT_EQ(mp.control("txtComponent").text, "<NEW_COMPONENT>");
    }

    // Records whether joystick mode and the timers were off whenever the prober moved.
    class MoveWatchingPort : public test::RecordingProberPort
    {
    public:
        // Holds a reference to the host, which must outlive the port. Both move calls are watched
        // before the recording base class handles them.
        explicit MoveWatchingPort(const NullManualProgrammingHost& host)
            : host_(host)
        {
        }
        bool PRB_MoveXY(double x, double y) override
        {
            watch();
            return RecordingProberPort::PRB_MoveXY(x, y);
        }
        bool PRB_ParkZ() override
        {
            watch();
            return RecordingProberPort::PRB_ParkZ();
        }
        int moves = 0;
        int movesWhileOn = 0;

    private:
        void watch()
        {
            ++moves;
            // A move counts as a fault when either the host's timers or the joystick mode are on
            // at that moment.
            if (host_.timersOn || gJoystickMode != 0)
                ++movesWhileOn;
        }
        const NullManualProgrammingHost& host_;
    };

    TEST_F(ManualProgrammingLogic, JoystickAndTimersAreOffDuringEveryMove)
    {
        MoveWatchingPort port(host_);
        setProberPort(&port);
        gManualProgramCommand = "Manual_Program_SOIC";
        ManualProgramming mp(host_, board_);
        mp.load();
        mp.setFieldText("txtComponent", "U3");
        mp.apply();
        // The fields are Control, Up and three more keys. Control with Up jogs one step up.
        const JogKeys ctrlUp { true, true, false, false, false };
        for (int i = 0; i < 3; ++i) {
            mp.statusTick(ctrlUp);
            // Each save is nudged 1 mil in Y so it is never refused as a repeat of the previous
            // point.
            port.position.Y += PRB_MilsToMm(1);
            mp.savePoint();
        }
        mp.removeLastPoint();
        // Button value 4 saves a point, as the button test shows. The X shift keeps that point
        // apart from the previous one.
        port.joystickButtons = 4;
        port.position.X += PRB_MilsToMm(5);
        mp.joystickTick();
        mp.create();
        // At least eight moves occur across the jogs, saves and Create, and none of them runs with
        // the timers or the joystick on.
        EXPECT_GE(port.moves, 8);
        EXPECT_EQ(port.movesWhileOn, 0);
        // After Create the next device is described with the camera free again.
        EXPECT_EQ(gJoystickMode, 1);
        EXPECT_TRUE(host_.timersOn);
        EXPECT_EQ(mp.debugLines().front(), "-> Joystick Enabled");
    }

    TEST_F(ManualProgrammingLogic, ReadoutAndKeyboardJog)
    {
        gManualProgramCommand = "Manual_Program_SIL";
        ManualProgramming mp(host_, board_);
        mp.load();
        // 25.4 mm and 12.7 mm are 1000 and 500 mils. In inches, the X read-out is 1000 · 0.001 =
        // 1.
        prober_.position.X = 25.4;
        prober_.position.Y = 12.7;
        mp.statusTick({});
        const JogReadout millimetres = mp.readout();
        EXPECT_EQ(millimetres.unit, "mm");
        mp.setUnit(JogUnit::Machine);
        mp.statusTick({});
        // The machine unit shows the same X text as millimetres. Only the unit label changes,
        // including the Y units label.
        EXPECT_EQ(mp.readout().x, millimetres.x);
        EXPECT_EQ(mp.readout().unit, "mach");
        EXPECT_EQ(mp.control("lblOriginYUnits").text, "mach");
        mp.setUnit(JogUnit::Inches);
        mp.statusTick({});
        EXPECT_EQ(mp.readout().unit, "inch");
        EXPECT_NEAR(std::stod(mp.readout().x), PRB_MmToMils(25.4) * 0.001, 1e-9);

        // Ctrl with Up and Left: only Up moves; with the mapping on, in the machine frame and
        // the mapping on again afterwards.
        prober_.calls.clear();
        // Only one move is made, with X unchanged and Y one mil higher. The expected text uses the
        // same mils round trip as the logic, so it matches to the last digit. The mapping is
        // switched on again after the move.
        prober_.mappingOn = true;
        mp.statusTick({ true, true, false, true, false });
        std::vector<std::string> moves;
        for (const std::string& call : prober_.calls)
            if (call.rfind("PRB_MoveXY", 0) == 0)
                moves.push_back(call);
        ASSERT_EQ(moves.size(), 1u);
        std::ostringstream expected;
        expected << "PRB_MoveXY(" << PRB_MilsToMm(PRB_MmToMils(25.4)) << ","
                 << PRB_MilsToMm(PRB_MmToMils(12.7) + 1) << ")";
        EXPECT_EQ(moves[0], expected.str());
        EXPECT_TRUE(prober_.mappingOn);
        // An arrow without Control does nothing.
        prober_.calls.clear();
        mp.statusTick({ false, true, false, false, false });
        for (const std::string& call : prober_.calls)
            EXPECT_EQ(call.rfind("PRB_MoveXY", 0), std::string::npos);
    }

    TEST_F(ManualProgrammingLogic, JoystickButtonsAndAFailedService)
    {
        gManualProgramCommand = "Manual_Program_SIL";
        ManualProgramming mp(host_, board_);
        mp.load();
        mp.setFieldText("txtComponent", "R9");
        mp.apply();
        // Value 12 changes nothing, 4 saves a point and 8 removes it again.
        prober_.joystickButtons = 12;
        mp.joystickTick();
        EXPECT_EQ(mp.work().CaptureStep, 1);
        prober_.joystickButtons = 4;
        mp.joystickTick();
        EXPECT_EQ(mp.work().CaptureStep, 2);
        prober_.joystickButtons = 8;
        mp.joystickTick();
        EXPECT_EQ(mp.work().CaptureStep, 1);
        // When servicing the joystick fails, one close request goes to the host.
        prober_.results["PRB_ServiceJoystick"] = false;
        mp.joystickTick();
        EXPECT_EQ(host_.closeRequests, 1);
    }

    TEST_F(ManualProgrammingLogic, BarcodeCheck)
    {
        gManualProgramCommand = "Manual_Program_BarcodePoint";
        ManualProgramming mp(host_, board_);
        mp.load();
        struct Row {
            std::string answer;
            bool ok;
            std::string shown;
            Paint paint;
        };
        // "Found" needs both a successful read and an answer other than "error". Either failure
        // shows "Not Found" on red.
        for (const Row& r : std::vector<Row> { { "KTV-0042", true, "Found", Paint::Green },
                 { "error", true, "Not Found", Paint::Red },
                 { "KTV-0042", false, "Not Found", Paint::Red } }) {
            prober_.barcode = r.answer;
            prober_.results["PRB_ReadBarcode"] = r.ok;
            prober_.calls.clear();
            mp.readBarcode();
            EXPECT_EQ(mp.control("lblBarcodeResult").text, r.shown);
            EXPECT_EQ(mp.control("lblBarcodeResult").background, r.paint);
            // The LED ring is switched off before the read and back on after it, even when the
            // read fails.
            EXPECT_EQ(prober_.calls,
                (std::vector<std::string> { "PRB_SwitchLedRingOnOff(3,0)", "PRB_ReadBarcode",
                    "PRB_SwitchLedRingOnOff(3,1)" }));
        }
    }

    TEST_F(ManualProgrammingLogic, ClosingAsksOnlyWithStoredPoints)
    {
        gManualProgramCommand = "Manual_Program_SIL";
        ManualProgramming mp(host_, board_);
        mp.load();
        messages_.clear();
        // With no stored points, closing is allowed without any question.
        EXPECT_TRUE(mp.queryUnload());
        EXPECT_TRUE(messages_.shown().empty());
        mp.setFieldText("txtComponent", "R2");
        mp.apply();
        standAt(10, 10);
        mp.savePoint();
        // With one stored point, the Yes/No question is shown. "No" keeps the step and the point.
        messages_.answer(MsgResult::No);
        EXPECT_FALSE(mp.queryUnload());
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].text,
            "You were in the middle of programming a device\rClosing this window will erase "
            "data for current device, Continue?");
        EXPECT_EQ(messages_.shown()[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(mp.work().CaptureStep, 2);
        EXPECT_EQ(mp.work().CapturedPoints.count(), 1);
        messages_.answer(MsgResult::Yes);
        EXPECT_TRUE(mp.queryUnload());
        // Unloading after "Yes" turns the joystick and timers off and drops the stored points.
        mp.unload();
        EXPECT_EQ(gJoystickMode, 0);
        EXPECT_FALSE(host_.timersOn);
        EXPECT_EQ(mp.work().CapturedPoints.count(), 0);
    }

    TEST_F(ManualProgrammingLogic, AlignRefusedWhenTheAlignmentPointsAreDefined)
    {
        // Every alignment point is set to (100, 100) before loading, so the Align command is
        // refused. The type falls back to SP with the placeholder name.
        for (AlignmentPoint& p : board_.ProberAlignment)
            p.X = p.Y = 100;
        gManualProgramCommand = "Manual_Program_Align";
        ManualProgramming mp(host_, board_);
        mp.load();
        EXPECT_EQ(messages_.texts(),
            std::vector<std::string> { "Alignment points have already been defined." });
        EXPECT_EQ(mp.work().Settings.DeviceType, "SP");
        EXPECT_EQ(mp.control("txtComponent").text, "<NEW_COMPONENT>");
    }

} // namespace
} // namespace ktv
