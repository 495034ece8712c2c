// The prober diagnostics: the status indicators of the limit and input words, the joystick
// boxes, the typed distance and the jogs it makes, the access check with the service code from
// the settings, and the panel's buttons against a recording motion library.
#include "prober/fake_motion.h"
#include "qt_test_environment.h"

#include "database/board_model.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober.h"
#include "prober/prober_diagnostics.h"
#include "prober/prober_diagnostics_dialog.h"
#include "prober/prober_state.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace ktv
{
namespace
{

    using test::FakeMotion;

    // With both words zero, the six limits, 40V motor power, probe up and the Z touch sensor show
    // checked; their bits clear the indicator. Each case flips exactly one indicator from that
    // baseline: for example, limits 0x4 unchecks X Limit +, and inputs 0x400 checks Interlock
    // Override.
    TEST(DiagnosticIndicators, EachBitShowsItsIndicator)
    {
        using D = DiagnosticIndicators;
        // All bits clear: the limits and the clear-when-on inputs show checked.
        D none;
        none.yLimitPlus = none.yLimitNeg = none.xLimitPlus = none.xLimitNeg = true;
        none.zLimitPlus = none.zLimitNeg = true;
        none.motorPower40V = none.probeUp = none.zTouchSensor = true;
        EXPECT_EQ(diagnosticIndicators(0, 0), none);
        struct Case {
            std::int32_t limits;
            std::int32_t inputs;
            // This is a pointer to the indicator member the case's bit controls, so the loop can
            // flip that member alone.
            bool D::*indicator;
            const char* name;
        };
        const Case cases[] = {
            { 0x1, 0, &D::yLimitPlus, "Y Limit +" },
            { 0x2, 0, &D::yLimitNeg, "Y Limit -" },
            { 0x4, 0, &D::xLimitPlus, "X Limit +" },
            { 0x8, 0, &D::xLimitNeg, "X Limit -" },
            { 0x10, 0, &D::zLimitPlus, "Z Limit +" },
            { 0x20, 0, &D::zLimitNeg, "Z Limit -" },
            { 0x100, 0, &D::yHome, "Y Home" },
            { 0x200, 0, &D::xHome, "X Home" },
            { 0x400, 0, &D::zHome, "Z Home" },
            { 0, 0x800, &D::motorPower40V, "40V Motor Power" },
            { 0, 0x8, &D::probeUp, "Probe Up" },
            { 0, 0x400, &D::interlockOverride, "Interlock Override" },
            { 0, 0x1000, &D::zTouchSensor, "Z Touch Sensor" },
            { 0, 0x1, &D::yFine, "Y Fine" },
            { 0, 0x2, &D::xFine, "X Fine" },
        };
        // Expected is the baseline with only the case's indicator inverted, so a bit that also
        // moved any other indicator would fail.
        for (const Case& c : cases) {
            D expected = none;
            expected.*c.indicator = !(none.*c.indicator);
            EXPECT_EQ(diagnosticIndicators(c.limits, c.inputs), expected) << c.name;
        }
    }

    // The button value is matched as a whole: 8, 4, 2 and 1 each check one box. 12 (8 + 4) and 0
    // check none, so combined bits never check two boxes.
    TEST(DiagnosticIndicators, JoystickButtonsCountAsWholeValues)
    {
        EXPECT_EQ(joystickButtonBoxes(8), (JoystickButtonBoxes { true, false, false, false }));
        EXPECT_EQ(joystickButtonBoxes(4), (JoystickButtonBoxes { false, true, false, false }));
        EXPECT_EQ(joystickButtonBoxes(2), (JoystickButtonBoxes { false, false, true, false }));
        EXPECT_EQ(joystickButtonBoxes(1), (JoystickButtonBoxes { false, false, false, true }));
        EXPECT_EQ(joystickButtonBoxes(12), JoystickButtonBoxes {});
        EXPECT_EQ(joystickButtonBoxes(0), JoystickButtonBoxes {});
    }

    TEST(DiagnosticDistance, TypedTextAndItsJogs)
    {
        struct Case {
            const char* typed;
            std::optional<std::string> box;
            double distance;
        };
        // For box, nullopt means the typed text stays as it is, "2.5" means the comma was
        // replaced, and "" means the box is cleared. distance is what typedDistance then parses,
        // with 0 for empty or cleared text.
        const Case cases[] = {
            { "1.0", std::nullopt, 1.0 },
            { "2,5", "2.5", 2.5 },
            { "-3", std::nullopt, -3 },
            { "abc", "", 0 },
            { "1.2.3", "", 0 },
            { "", std::nullopt, 0 },
        };
        for (const Case& c : cases) {
            const auto box = normalisedDistanceText(c.typed);
            EXPECT_EQ(box, c.box) << c.typed;
            // When no replacement is returned, the typed text itself is parsed.
            EXPECT_DOUBLE_EQ(typedDistance(box.value_or(c.typed)), c.distance) << c.typed;
        }

        // The start is X 10, Y 20, Z 1.
        const ProberPosition at { 10.0, 20.0, 1.0, 0, 0, 0 };
        const auto near = [](double a, double b) { return std::abs(a - b) < 1e-9; };
        // On X, true subtracts: 10 - 2.5 = 7.5. On Y, true adds: 20 + 2.5 = 22.5. Only the Z axis
        // sets zMove.
        DiagnosticJog j = diagnosticJogTarget(DiagnosticAxis::X, true, at, 2.5);
        EXPECT_TRUE(near(j.x, 7.5) && near(j.y, 20.0) && !j.zMove);
        j = diagnosticJogTarget(DiagnosticAxis::X, false, at, 2.5);
        EXPECT_TRUE(near(j.x, 12.5));
        j = diagnosticJogTarget(DiagnosticAxis::Y, true, at, 2.5);
        EXPECT_TRUE(near(j.y, 22.5) && near(j.x, 10.0));
        // XYPath moves both axes the same way: true gives 12.5, 22.5 and false gives 7.5, 17.5.
        j = diagnosticJogTarget(DiagnosticAxis::XYPath, true, at, 2.5);
        EXPECT_TRUE(near(j.x, 12.5) && near(j.y, 22.5));
        j = diagnosticJogTarget(DiagnosticAxis::XYPath, false, at, 2.5);
        EXPECT_TRUE(near(j.x, 7.5) && near(j.y, 17.5));
        // Z rounds half to even: 1 + 1.5 = 2.5 -> 2; 0 + 0.5 -> 0.
        j = diagnosticJogTarget(DiagnosticAxis::Z, true, at, 1.5);
        EXPECT_TRUE(j.zMove);
        EXPECT_EQ(j.z, 2);
        j = diagnosticJogTarget(DiagnosticAxis::Z, true, ProberPosition {}, 0.5);
        EXPECT_EQ(j.z, 0);
        // Z with false subtracts: 1 - 1 = 0.
        j = diagnosticJogTarget(DiagnosticAxis::Z, false, at, 1);
        EXPECT_EQ(j.z, 0);
    }

    // Each service call is appended to calls in order. askServiceCode answers with entry, where
    // nullopt stands for a cancelled prompt.
    class ScriptedDiagnostics : public DiagnosticsServices
    {
    public:
        void switchCameraFront() override { calls.push_back("front"); }
        void switchCameraBack() override { calls.push_back("back"); }
        void showPanel() override { calls.push_back("panel"); }
        std::optional<std::string> askServiceCode() override
        {
            calls.push_back("ask");
            return entry;
        }
        void homeProber() override { calls.push_back("home"); }
        std::optional<std::string> entry;
        std::vector<std::string> calls;
    };

    // The default service code comes from the prober section's start values. The check ignores
    // case but not blanks. One YesNo warning is always shown first: declining skips the prompt,
    // and a wrong, empty or cancelled entry stops after asking.
    TEST(DiagnosticsAccess, TheServiceCodeOfTheSettingsOpensThePanel)
    {
        ScopedRecordingMessages messages;
        test::FakeMotionScope motion;
        // The global code is kept and restored at the end, so other tests see their own value.
        const std::string kept = gCfgServiceCode;
        GlobalSettings defaults;
        applyProberSectionStartValues(defaults);
        EXPECT_EQ(defaults.ServiceCode, "QPL418");
        gCfgServiceCode = defaults.ServiceCode;
        // The code is kept in ktv.ini; a changed one is read back.
        defaults.ServiceCode = "NEW1";
        GlobalSettings read;
        ASSERT_TRUE(readSettingsText(settingsFileText(defaults), read));
        EXPECT_EQ(read.ServiceCode, "NEW1");
        struct Case {
            const char* name;
            MsgResult warning;
            std::optional<std::string> entry;
            bool opens;
        };
        const Case cases[] = {
            { "right code", MsgResult::Yes, "QPL418", true },
            { "lower case", MsgResult::Yes, "qpl418", true },
            { "wrong code", MsgResult::Yes, "QPL419", false },
            { "leading blank", MsgResult::Yes, " QPL418", false },
            { "empty", MsgResult::Yes, "", false },
            { "cancel", MsgResult::Yes, std::nullopt, false },
            { "warning declined", MsgResult::No, "QPL418", false },
        };
        for (const Case& c : cases) {
            messages.clear();
            messages.answer(c.warning);
            FakeMotion::calls.clear();
            ScriptedDiagnostics services;
            services.entry = c.entry;
            MDI_Prober_Diagnostics(services);
            ASSERT_EQ(messages.shown().size(), 1u) << c.name;
            EXPECT_EQ(messages.shown()[0].text, kMsgDiagnosticsWarning);
            EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::YesNo);
            const std::vector<std::string> opened = { "ask", "panel", "home" };
            // A refusal after an accepted warning still asked for the code. A declined warning
            // asked nothing.
            const std::vector<std::string> refused = c.warning == MsgResult::Yes
                ? std::vector<std::string> { "ask" }
                : std::vector<std::string> {};
            EXPECT_EQ(services.calls, c.opens ? opened : refused) << c.name;
            // Opening the panel sets the message pump to 1 twice.
            if (c.opens) {
                EXPECT_EQ(FakeMotion::calls,
                    (std::vector<std::string> { "SetMessagePump(1)", "SetMessagePump(1)" }));
            }
        }
        // A new code in the settings: the old one no longer opens the panel.
        gCfgServiceCode = "SERVICE7";
        for (const auto& [entry, opens] :
            { std::pair { "QPL418", false }, std::pair { "service7", true } }) {
            messages.clear();
            messages.answer(MsgResult::Yes);
            ScriptedDiagnostics services;
            services.entry = entry;
            MDI_Prober_Diagnostics(services);
            EXPECT_EQ(services.calls.size(), opens ? 3u : 1u) << entry;
        }
        gCfgServiceCode = kept;
    }

    class DiagnosticsPanel : public ::testing::Test
    {
    protected:
        // The panel reads these globals when it loads, so each test starts with joystick mode off,
        // the probe up and the board flag at 0.
        void SetUp() override
        {
            FakeMotion::calls.clear();
            gJoystickMode = 0;
            gProbeDown = 0;
            gBoardNotAligned = 0;
        }
        // This returns the calls made since index from, which must not exceed the current count.
        std::vector<std::string> callsAfter(std::size_t from) const
        {
            return { FakeMotion::calls.begin() + long(from), FakeMotion::calls.end() };
        }
        test::FakeMotionScope motion;
        ScopedRecordingMessages messages;
        ScriptedDiagnostics cameras;
    };

    // Loading the dialog sets gBoardNotAligned to -1, turns fiducial offsets off, starts both
    // timers, and hides the barcode frame when no reader is mounted.
    TEST_F(DiagnosticsPanel, LoadsInTheMachineFrameWithTheTogglesOff)
    {
        gCfgBarcodeReaderMounted = 0;
        ProberDiagnosticsDialog dialog(cameras);
        EXPECT_EQ(dialog.windowTitle(), "KTV Prober Diagnostic Tool");
        EXPECT_EQ(gBoardNotAligned, -1);
        EXPECT_NE(std::find(FakeMotion::calls.begin(), FakeMotion::calls.end(),
                      "ProberEnableFiducialOffsets(0)"),
            FakeMotion::calls.end());
        EXPECT_TRUE(dialog.statusTimer()->isActive());
        EXPECT_TRUE(dialog.joystickTimer()->isActive());
        EXPECT_FALSE(
            dialog.findChild<QGroupBox*>(QStringLiteral("frmBarcodeReader"))->isVisibleTo(&dialog));

        // Limits unreadable (0): all six limits checked, no home.
        dialog.timStatus_Timer();
        EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("chkXLimitPlus"))->isChecked());
        EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("chkZHome"))->isChecked());

        auto* touch = dialog.findChild<QPushButton*>(QStringLiteral("cmdTouchZ"));
        auto* probe = dialog.findChild<QPushButton*>(QStringLiteral("cmdProberUp"));
        // Each touch click toggles the probe button's text. The second click leaves
        // ProberProbeDown(0) as the last call.
        touch->click();
        EXPECT_EQ(probe->text(), "Probe Down");
        touch->click();
        EXPECT_EQ(probe->text(), "Probe Up");
        EXPECT_EQ(FakeMotion::calls.back(), "ProberProbeDown(0)");

        auto* joystick = dialog.findChild<QPushButton*>(QStringLiteral("cmdJoystickMode"));
        // With joystick mode on, the front camera button is disabled.
        joystick->click();
        EXPECT_EQ(joystick->text(), "Joystick Mode On");
        EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("cmdFrontCamera"))->isEnabled());
        // An action with joystick mode on switches it off around itself.
        const std::size_t before = FakeMotion::calls.size();
        dialog.findChild<QPushButton*>(QStringLiteral("cmdZUp"))->click();
        // The action is bracketed: testing display and joystick mode are turned off before the Z
        // move and on again after it, in this order.
        EXPECT_EQ(callsAfter(before),
            (std::vector<std::string> { "ProberShowTesting(0)", "ProberSetJoystickMode(0)",
                "ProberMoveZ(0)", "ProberShowTesting(1)", "ProberSetJoystickMode(1)" }));
        joystick->click();
        EXPECT_EQ(joystick->text(), "Joystick Mode Off");

        // OK stops the status timer and leaves gJoystickMode at 0.
        dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        EXPECT_FALSE(dialog.statusTimer()->isActive());
        EXPECT_EQ(gJoystickMode, 0);
    }

    TEST_F(DiagnosticsPanel, TheDistanceBoxTakesCommasAndTheCounter)
    {
        ProberDiagnosticsDialog dialog(cameras);
        auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("txtMoveDistance"));
        EXPECT_EQ(box->text(), "1.0");
        // The comma is replaced in the box itself, and the dialog's distance text follows.
        box->setText(QStringLiteral("2,5"));
        EXPECT_EQ(box->text(), "2.5");
        EXPECT_EQ(dialog.diagnostics().distanceText, "2.5");
        dialog.findChild<QRadioButton*>(QStringLiteral("optY"))->setChecked(true);
        const std::size_t before = FakeMotion::calls.size();
        // The Y move goes through ProberMoveXYDouble with slow 0, and the fake keeps its Y target
        // in lastY.
        dialog.findChild<QPushButton*>(QStringLiteral("cmdGoPlus"))->click();
        EXPECT_NE(std::find(FakeMotion::calls.begin() + long(before), FakeMotion::calls.end(),
                      "ProberMoveXYDouble(0)"),
            FakeMotion::calls.end());
        EXPECT_NEAR(FakeMotion::lastY, 2.5, 1e-9);
        // Text that is not a number is cleared. Setting the counter writes its value into the box.
        box->setText(QStringLiteral("xyz"));
        EXPECT_EQ(box->text(), "");
        dialog.findChild<QSpinBox*>(QStringLiteral("upd_MoveXYZCounts"))->setValue(4);
        EXPECT_EQ(box->text(), "4");
    }

} // namespace
} // namespace ktv
