// The prober position adjustment: the store rule, the read-out and jog tables, and the tab's
// sequence over a motion library that records its calls.
#include "app/prober_adjustment.h"
#include "app/settings_dialog.h"
#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "prober/fake_motion.h"
#include "prober/prober.h"
#include "prober/prober_state.h"
#include "temp_folder.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace ktv
{
namespace
{

    // Each row's stored value is the current adjustment plus the measured-minus-nominal
    // difference: row one gives 0.2 + (42.7 - 43) = -0.1 and 0.1 + (32.9 - 33) = 0.0. Row two ends
    // at 0.2 - 0.8 = -0.6 and is refused. Row three ends exactly at -0.5 and is kept, so only
    // values below -0.5 are refused. Row six shows large positive results such as 4.0 are kept.
    TEST(AdjustmentStoreRule, AddsTheMeasuredDifferenceUnlessAnAxisEndsBelowHalfAMillimetre)
    {
        struct Row {
            AdjustmentOffset current;
            double x, y; // measured, nominal cylinder at (43, 33)
            std::optional<AdjustmentOffset> stored;
        };
        const Row rows[] = {
            { { 0.2, 0.1 }, 42.7, 32.9, AdjustmentOffset { -0.1, 0.0 } },
            { { 0.2, 0.1 }, 42.2, 32.9, std::nullopt },
            { { 0.0, 0.0 }, 42.5, 33.0, AdjustmentOffset { -0.5, 0.0 } },
            { { 0.0, 0.0 }, 43.0, 32.5, AdjustmentOffset { 0.0, -0.5 } },
            { { 0.0, 0.0 }, 43.0, 32.4, std::nullopt },
            { { 1.0, 2.0 }, 44.0, 35.0, AdjustmentOffset { 2.0, 4.0 } },
        };
        for (const Row& row : rows) {
            const auto stored = adjustmentAfterMeasurement(row.current, row.x, row.y, 43.0, 33.0);
            // ASSERT stops the loop on a mismatch, so a row expected empty is never dereferenced;
            // the message names the measured point of the failing row.
            ASSERT_EQ(stored.has_value(), row.stored.has_value()) << row.x << "," << row.y;
            if (stored) {
                EXPECT_NEAR(stored->x, row.stored->x, 1e-9);
                EXPECT_NEAR(stored->y, row.stored->y, 1e-9);
            }
        }
    }

    TEST(AdjustmentReadoutTable, ShowsThePositionInTheChosenUnit)
    {
        // 1000 mils is one inch, so the same position reads 1000 mils, 1.0 inch and 25.4 mm; -250
        // mils reads -6.35 mm.
        const double x = PRB_MilsToMm(1000);
        const double y = PRB_MilsToMm(-250);
        // Machine units pass the raw numbers through unchanged, so the text can be compared
        // exactly; the other units are parsed and compared within a tolerance.
        EXPECT_EQ(adjustmentReadout(ReadoutUnit::Machine, 12.5, -3.25),
            (AdjustmentReadout { "12.5", "-3.25", "mach" }));
        const AdjustmentReadout mils = adjustmentReadout(ReadoutUnit::Mils, x, y);
        EXPECT_NEAR(std::stod(mils.x), 1000, 1e-9);
        EXPECT_NEAR(std::stod(mils.y), -250, 1e-9);
        EXPECT_EQ(mils.unit, "mils");
        const AdjustmentReadout inches = adjustmentReadout(ReadoutUnit::Inches, x, y);
        EXPECT_NEAR(std::stod(inches.x), 1.0, 1e-12);
        EXPECT_EQ(inches.unit, "inch");
        const AdjustmentReadout mm = adjustmentReadout(ReadoutUnit::Millimetres, x, y);
        EXPECT_NEAR(std::stod(mm.x), 25.4, 1e-9);
        EXPECT_NEAR(std::stod(mm.y), -6.35, 1e-9);
        EXPECT_EQ(mm.unit, "mm");
    }

    TEST(AdjustmentJogTable, OneMilPerHeldArrowWithCtrl)
    {
        using Steps = std::vector<std::pair<int, int>>;
        // The first flag gates every step: row four has it false and yields nothing. The other
        // flags give, in order, +1 on y, -1 on y, -1 on x and +1 on x, one mil each.
        EXPECT_EQ(jogSteps({ true, true, false, false, false }), (Steps { { 0, 1 } }));
        EXPECT_EQ(jogSteps({ true, false, true, false, false }), (Steps { { 0, -1 } }));
        EXPECT_EQ(jogSteps({ true, false, false, true, false }), (Steps { { -1, 0 } }));
        EXPECT_EQ(jogSteps({ false, true, false, false, true }), Steps {});
        // Two held arrows give two steps, the y step listed before the x step.
        EXPECT_EQ(jogSteps({ true, true, false, false, true }), (Steps { { 0, 1 }, { 1, 0 } }));
    }

    // The recording motion library with a prober that is where it was last sent.
    struct Bench {
        // Static, so the function-table entries below can reach them without capturing anything. A
        // move writes them and a position query reads them back.
        static inline double x = 0, y = 0;
        static inline std::int32_t buttons = 0;
    };

    class AdjustmentTabTest : public ::testing::Test
    {
    protected:
        // The order matters. The fake is reset and patched before it is installed. The settings
        // are saved to disk before the dialog opens. Recorded calls are cleared last, so each test
        // sees only the calls it causes itself.
        void SetUp() override
        {
            test::FakeMotion::reset();
            Bench::x = Bench::y = 0;
            Bench::buttons = 0;
            table_ = test::FakeMotion::table();
            // The struct is zeroed first, so every field other than X and Y reads as zero.
            table_.ProberGetPosition = [](ProberPosition* p) {
                test::FakeMotion::calls.push_back("ProberGetPosition");
                *p = {};
                p->X = Bench::x;
                p->Y = Bench::y;
            };
            // Storing the target makes the next position query report it, as if the prober had
            // arrived.
            table_.ProberMoveXYDouble = [](double x, double y, std::int32_t slow) {
                Bench::x = x;
                Bench::y = y;
                return test::FakeMotion::recordFlag("ProberMoveXYDouble", slow);
            };
            // The tab's joystick tick reads whatever button value the test put in Bench::buttons.
            table_.ProberServiceJoystick = [](ProberJoystickStatus* s) {
                *s = {};
                s->Buttons = Bench::buttons;
                return test::FakeMotion::record("ProberServiceJoystick");
            };
            setMotionLibrary(&table_);

            // The adjustment 0.2, 0.1 and the cylinder at 43, 33 match the first store-rule row.
            // Saving them means the file holds 0.2 until a test stores something else, which the
            // refusal test relies on.
            applyFactoryValues(gGlobalSettings);
            gCfgAdjustmentX = 0.2;
            gCfgAdjustmentY = 0.1;
            gCfgPositionAdjustmentCylinderX = 43.0;
            gCfgPositionAdjustmentCylinderY = 33.0;
            ASSERT_TRUE(CFG_SaveGlobalSettings());
            // Each camera command appends only its own key, so cameraLog_ records which of the
            // four ran and in what order.
            for (const char* key : { "CAM_Switch_Back", "SC_ConnectBackCamera", "SC_ShowCrossHair",
                     "SC_DisconnectCameras" })
                registry_.add(key, [this, k = std::string(key)] { cameraLog_.push_back(k); });
            dialog_ = std::make_unique<SettingsDialog>(nullptr, registry_);
            dialog_->show();
            tab_ = dialog_->adjustmentTab();
            dialog_->tabs()->setCurrentWidget(tab_);
            test::FakeMotion::calls.clear();
        }
        void TearDown() override
        {
            // The dialog is destroyed while the fake library is still installed. The globals are
            // then cleared so no joystick mode or setting carries into the next test.
            dialog_.reset();
            setMotionLibrary(nullptr);
            gGlobalSettings = {};
            gJoystickMode = 0;
            gBusyJoystick = 0;
        }

        QAbstractButton* button(const char* name)
        {
            // A missing name fails the test through EXPECT and returns null.
            auto* b = dialog_->findChild<QAbstractButton*>(QString::fromLatin1(name));
            EXPECT_NE(b, nullptr) << name;
            return b;
        }
        std::array<bool, 3> buttons()
        {
            // The enabled states of Home, Cylinder and Save, in that order.
            return { button("cmdHome")->isEnabled(), button("cmdMoveToCyclinder")->isEnabled(),
                button("cmdJoystickSave")->isEnabled() };
        }
        // Looks only at calls recorded since the last clear, because SetUp and some tests empty
        // the list.
        bool called(const std::string& call) const
        {
            const auto& calls = test::FakeMotion::calls;
            return std::find(calls.begin(), calls.end(), call) != calls.end();
        }
        // Parses the settings file on disk, so a test checks what was written rather than the
        // globals in memory.
        GlobalSettings onFile()
        {
            std::ifstream in(settingsFilePath(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            GlobalSettings s;
            EXPECT_TRUE(readSettingsText(text.str(), s));
            return s;
        }
        // Ticks, homes and drives to the cylinder: the joystick is live.
        void startJogging()
        {
            // The same three clicks as the main sequence test, leaving only Save enabled and both
            // timers running.
            button("cbEnableAdjustment")->click();
            button("cmdHome")->click();
            button("cmdMoveToCyclinder")->click();
        }

        // Declared first, so the station folder outlives every member that may write settings into
        // it.
        test::TempStationFolder folder_;
        ScopedRecordingMessages messages_;
        MotionFunctions table_;
        CommandRegistry registry_;
        std::vector<std::string> cameraLog_;
        std::unique_ptr<SettingsDialog> dialog_;
        AdjustmentTab* tab_ = nullptr;
    };

    TEST_F(AdjustmentTabTest, OpensIdleWithTheReadoutInMillimetres)
    {
        EXPECT_FALSE(
            dialog_->findChild<QWidget*>(QStringLiteral("frmOverAdjustment"))->isEnabled());
        // Before the tick nothing can be pressed and no timer runs.
        EXPECT_EQ(buttons(), (std::array<bool, 3> { false, false, false }));
        EXPECT_FALSE(tab_->joystickTimer()->isActive());
        EXPECT_FALSE(tab_->statusTimer()->isActive());
        EXPECT_EQ(dialog_->findChild<QLabel*>(QStringLiteral("lblOriginXUnits"))->text(), "mm");
        EXPECT_EQ(dialog_->findChild<QLabel*>(QStringLiteral("lblOperatorInstruction"))->text(),
            "Centre Camera on Cal Block");
    }

    TEST_F(AdjustmentTabTest, HomeCylinderSaveStoresTheAdjustmentAtOnce)
    {
        button("cbEnableAdjustment")->click();
        // Ticking runs these three camera commands but not the disconnect.
        EXPECT_EQ(cameraLog_,
            (std::vector<std::string> {
                "CAM_Switch_Back", "SC_ConnectBackCamera", "SC_ShowCrossHair" }));
        EXPECT_EQ(buttons(), (std::array<bool, 3> { true, false, false }));
        // While adjusting, tabs 1 to 6 are disabled and tab 0 stays enabled.
        for (int i = 1; i < 7; ++i)
            EXPECT_FALSE(dialog_->tabs()->isTabEnabled(i)) << i;
        EXPECT_TRUE(dialog_->tabs()->isTabEnabled(0));
        EXPECT_TRUE(tab_->isEnabled());

        button("cmdHome")->click();
        EXPECT_TRUE(called("ProberEnableFiducialOffsets(0)"));
        EXPECT_TRUE(called("ProberHome"));
        // Homing hands the sequence on from Home to Cylinder.
        EXPECT_EQ(buttons(), (std::array<bool, 3> { false, true, false }));

        button("cmdMoveToCyclinder")->click();
        // Driving to the cylinder sends the prober to the nominal 43, 33 and turns joystick mode
        // on.
        EXPECT_DOUBLE_EQ(Bench::x, 43.0);
        EXPECT_DOUBLE_EQ(Bench::y, 33.0);
        EXPECT_EQ(gJoystickMode, 1);
        EXPECT_TRUE(called("ProberSetJoystickMode(1)"));
        EXPECT_TRUE(tab_->joystickTimer()->isActive());
        EXPECT_TRUE(tab_->statusTimer()->isActive());
        EXPECT_EQ(buttons(), (std::array<bool, 3> { false, false, true }));

        // The operator centres the cross-hair 0.3 mm left of and 0.1 mm before the nominal spot.
        Bench::x = 42.7;
        Bench::y = 32.9;
        // The save takes -0.3 and -0.1 from the nominal position and stores -0.1, 0.0. The value
        // reaches the globals, the library's offset and the file, and the sequence returns to
        // Home.
        button("cmdJoystickSave")->click();
        EXPECT_NEAR(gCfgAdjustmentX, -0.1, 1e-9);
        EXPECT_NEAR(gCfgAdjustmentY, 0.0, 1e-9);
        EXPECT_NEAR(test::FakeMotion::adjustmentOffset.X, -0.1, 1e-9);
        EXPECT_NEAR(onFile().AdjustmentX, -0.1, 1e-9);
        EXPECT_EQ(gJoystickMode, 0);
        EXPECT_FALSE(tab_->joystickTimer()->isActive());
        EXPECT_EQ(buttons(), (std::array<bool, 3> { true, false, false }));

        // Cancel keeps what was stored and ends the adjustment.
        dialog_->cmdCancel_Click();
        EXPECT_NEAR(onFile().AdjustmentX, -0.1, 1e-9);
        EXPECT_NEAR(gCfgAdjustmentX, -0.1, 1e-9);
        EXPECT_TRUE(called("ProberEnableFiducialOffsets(1)"));
        EXPECT_EQ(cameraLog_.back(), "SC_DisconnectCameras");
        EXPECT_TRUE(messages_.shown().empty());
    }

    TEST_F(AdjustmentTabTest, AnUnreasonableAdjustmentIsRefusedAndNothingChanges)
    {
        startJogging();
        // 0.2 - 0.8 = -0.6, below -0.5, so the store rule refuses it.
        Bench::x = 42.2; // dX = -0.8
        Bench::y = 33.0;
        // Cleared so the absence of ProberSetAdjustmentOffset refers only to this save.
        test::FakeMotion::calls.clear();
        button("cmdJoystickSave")->click();
        EXPECT_EQ(messages_.texts(), std::vector<std::string> { kMsgAdjustmentTooFar });
        EXPECT_EQ(messages_.shown()[0].icon, MsgIcon::Exclamation);
        EXPECT_DOUBLE_EQ(gCfgAdjustmentX, 0.2);
        EXPECT_DOUBLE_EQ(gCfgAdjustmentY, 0.1);
        EXPECT_DOUBLE_EQ(onFile().AdjustmentX, 0.2);
        EXPECT_FALSE(called("ProberSetAdjustmentOffset"));
        // The refusal still ends the joystick phase.
        EXPECT_FALSE(tab_->joystickTimer()->isActive());
    }

    TEST_F(AdjustmentTabTest, TheJoystickSaveButtonStoresOnlyWhileSaveIsEnabled)
    {
        button("cbEnableAdjustment")->click();
        button("cmdHome")->click();
        // This button value makes the joystick tick act as Save, but only while Save is enabled.
        // Before the cylinder move, the tick leaves the adjustment at 0.2.
        Bench::buttons = 4;
        Bench::x = 43.5;
        Bench::y = 33.0;
        tab_->timJoyStick_Timer();
        EXPECT_DOUBLE_EQ(gCfgAdjustmentX, 0.2) << "Save is disabled";

        button("cmdMoveToCyclinder")->click();
        // Set again because the cylinder move reset x to 43.0. The difference of +0.5 gives 0.2 +
        // 0.5 = 0.7.
        Bench::x = 43.5;
        tab_->timJoyStick_Timer();
        EXPECT_NEAR(gCfgAdjustmentX, 0.7, 1e-9);
        // Unlike clicking Save, a save through the joystick leaves the buttons at Save-only,
        // although the joystick timer stops.
        EXPECT_EQ(buttons(), (std::array<bool, 3> { false, false, true }));
        EXPECT_FALSE(tab_->joystickTimer()->isActive());
    }

    TEST_F(AdjustmentTabTest, AJoystickFailureClosesTheDialogAndEndsTheAdjustment)
    {
        startJogging();
        // The joystick service reports failure. Messages are cleared so the single message counted
        // comes from this one tick.
        test::FakeMotion::results["ProberServiceJoystick"] = 0;
        test::FakeMotion::results["ProberSetJoystickMode"] = 1;
        messages_.clear();
        tab_->timJoyStick_Timer();
        EXPECT_EQ(messages_.shown().size(), 1u) << "the prober's own message only";
        EXPECT_EQ(dialog_->result(), QDialog::Rejected);
        EXPECT_FALSE(dialog_->isVisible());
        EXPECT_FALSE(tab_->joystickTimer()->isActive());
        EXPECT_EQ(gJoystickMode, 0);
        EXPECT_TRUE(called("ProberEnableFiducialOffsets(1)"));
        EXPECT_EQ(cameraLog_.back(), "SC_DisconnectCameras");
    }

    TEST_F(AdjustmentTabTest, CtrlAndArrowsJogOneMilPerTick)
    {
        startJogging();
        // The first, second and fifth flags: one step up and one step right per tick, so 1000,
        // 2000 mils become 1001, 2001.
        JogKeys keys { true, true, false, false, true };
        tab_->setJogKeySource([&keys] { return keys; });
        Bench::x = PRB_MilsToMm(1000);
        Bench::y = PRB_MilsToMm(2000);
        tab_->timStatus_Timer();
        EXPECT_NEAR(PRB_MmToMils(Bench::x), 1001, 1e-6);
        EXPECT_NEAR(PRB_MmToMils(Bench::y), 2001, 1e-6);
        // Jogging keeps the joystick phase running.
        EXPECT_TRUE(tab_->joystickTimer()->isActive());

        // The second flag alone, without the first, moves nothing.
        keys = { false, true, false, false, false };
        tab_->timStatus_Timer();
        EXPECT_NEAR(PRB_MmToMils(Bench::y), 2001, 1e-6) << "an arrow without Ctrl does nothing";
    }

    TEST_F(AdjustmentTabTest, TheUnitOptionsSwitchTheReadoutAtOnce)
    {
        Bench::x = PRB_MilsToMm(500);
        // 500 mils is 0.5 inch. Before the tick the unit options change nothing.
        button("optInches")->click();
        EXPECT_EQ(dialog_->findChild<QLabel*>(QStringLiteral("lblOriginXUnits"))->text(), "mm")
            << "the options wait for the adjustment";
        button("cbEnableAdjustment")->click();
        button("optInches")->click();
        EXPECT_EQ(dialog_->findChild<QLabel*>(QStringLiteral("lblOriginXUnits"))->text(), "inch");
        EXPECT_NEAR(dialog_->findChild<QLineEdit*>(QStringLiteral("txtOriginX"))->text().toDouble(),
            0.5, 1e-12);
        button("optMachine")->click();
        EXPECT_EQ(dialog_->findChild<QLabel*>(QStringLiteral("lblOriginYUnits"))->text(), "mach");
    }

    TEST_F(AdjustmentTabTest, LeavingTheTabAnyWayEndsTheAdjustment)
    {
        startJogging();
        gCfgAdjustmentX = 0.2;
        test::FakeMotion::calls.clear();
        // Switching to tab 0 alone ends the adjustment. It leaves joystick mode, re-enables
        // fiducial offsets, disconnects the cameras and re-enables tabs 1 to 6.
        dialog_->tabs()->setCurrentIndex(0);
        EXPECT_FALSE(tab_->adjustmentOn());
        EXPECT_EQ(gJoystickMode, 0);
        EXPECT_FALSE(tab_->joystickTimer()->isActive());
        EXPECT_TRUE(called("ProberSetJoystickMode(0)"));
        EXPECT_TRUE(called("ProberEnableFiducialOffsets(1)"));
        EXPECT_EQ(cameraLog_.back(), "SC_DisconnectCameras");
        for (int i = 1; i < 7; ++i)
            EXPECT_TRUE(dialog_->tabs()->isTabEnabled(i)) << i;

        // Unticking by hand does the same; ticking again starts from "ready".
        dialog_->tabs()->setCurrentWidget(tab_);
        startJogging();
        // Unticking stops the status timer, and ticking again resets the buttons to Home only.
        button("cbEnableAdjustment")->click();
        EXPECT_FALSE(tab_->statusTimer()->isActive());
        button("cbEnableAdjustment")->click();
        EXPECT_EQ(buttons(), (std::array<bool, 3> { true, false, false }));

        // Closing the dialog while the adjustment is on.
        cameraLog_.clear();
        dialog_->cmdApply_Click();
        EXPECT_EQ(dialog_->result(), QDialog::Accepted);
        EXPECT_EQ(cameraLog_, std::vector<std::string> { "SC_DisconnectCameras" });
    }

} // namespace
} // namespace ktv
