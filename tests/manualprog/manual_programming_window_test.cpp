// The manual programming window reached through the board view's commands: it opens modally for
// the command's device type, shows the logic's states in its named controls, runs its two timers
// only while the camera may move, and adds the device it creates to the board.
#include "prober/recording_prober_port.h"
#include "qt_test_environment.h"

#include "database/board_model.h"
#include "manualprog/manual_programming_keys.h"
#include "manualprog/ui/manual_programming_commands.h"
#include "manualprog/ui/manual_programming_window.h"
#include "platform/command_registry.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober.h"
#include "prober/prober_state.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace ktv
{
namespace
{

    // Runs `key` while an operator works the modal manual programming window with `operate`.
    bool runWithOperator(CommandRegistry& registry, std::string_view key,
        const std::function<void(ManualProgrammingWindow&)>& operate)
    {
        // The flag makes sure `operate` runs only once. The watcher keeps firing every 5 ms for as
        // long as the modal window's event loop runs inside `registry.run`. That includes the
        // loops of any message box `operate` opens, so without the flag `operate` would re-enter
        // itself.
        bool seen = false;
        QTimer watcher;
        watcher.setInterval(5);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            // `activeModalWidget` is null until the window shows. The cast also gives null for
            // other modal widgets, such as a prompt, so only the manual programming window is
            // handed to `operate`.
            auto* window
                = qobject_cast<ManualProgrammingWindow*>(QApplication::activeModalWidget());
            if (!window || seen)
                return;
            // The flag is set before `operate` runs, because `operate` itself can open a nested
            // modal prompt whose loop keeps the watcher firing.
            seen = true;
            operate(*window);
        });
        watcher.start();
        EXPECT_TRUE(registry.run(key)) << key;
        // False means the command returned without the window ever becoming the active modal
        // widget.
        return seen;
    }

    class ManualProgrammingWindowTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Prober calls go to the recording port. The board model starts empty, so pad and test
            // point counts below come only from this test.
            setProberPort(&prober_);
            gBoardModel.reset();
            installManualProgrammingCommands(registry_, [] { return nullptr; });
            registry_.add("BV_Display_BoardView", [this] { ++boardRedraws_; });
            registry_.add("TL_Display_AllViews", [this] { ++testListRebuilds_; });
            registry_.add("CAM_Switch_Back", [this] { ++backCamera_; });
        }
        void TearDown() override
        {
            setProberPort(nullptr);
            gBoardModel.reset();
        }

        test::RecordingProberPort prober_;
        // Captures operator messages and answers them with whatever result was queued last.
        ScopedRecordingMessages messages_;
        CommandRegistry registry_;
        int boardRedraws_ = 0;
        int testListRebuilds_ = 0;
        int backCamera_ = 0;
    };

    TEST_F(ManualProgrammingWindowTest, SoicFromItsCommandToTheBoard)
    {
        const bool seen = runWithOperator(
            registry_, keys::BV_Manual_Program_SOIC, [this](ManualProgrammingWindow& w) {
                EXPECT_EQ(w.objectName(), "frmBRProberManualProgramming");
                EXPECT_EQ(w.windowTitle(), "Manual Programming");
                EXPECT_EQ(w.findChild<QComboBox*>("cboType")->currentText(), "SOIC");
                EXPECT_EQ(w.findChild<QLineEdit*>("txtPinCount")->text(), "16");
                // Both timers exist as soon as the window opens, but only the status timer is
                // already running.
                EXPECT_EQ(w.statusTimer()->interval(), 250);
                EXPECT_EQ(w.joystickTimer()->interval(), 150);
                EXPECT_TRUE(w.statusTimer()->isActive());
                EXPECT_FALSE(w.findChild<QWidget*>("fraDistanceFrom")->isEnabled());
                EXPECT_FALSE(w.findChild<QWidget*>("lstDebug")->isVisible());
                EXPECT_EQ(
                    w.findChild<QPushButton*>("cmdApplyComponentSettings")->text(), "Apply  >>");

                w.findChild<QLineEdit*>("txtComponent")->setText("U12");
                w.findChild<QLineEdit*>("txtPinCount")->setText("8");
                w.findChild<QPushButton*>("cmdApplyComponentSettings")->click();
                // With 8 pins the first row ends at pin 4 (8 / 2), so the second procedure step
                // asks for pin 4 after pin 1.
                EXPECT_EQ(w.findChild<QLabel*>("lblMPProcedure1")->text().trimmed(),
                    "2.  Select and Save Pin 4");
                EXPECT_TRUE(w.findChild<QLabel*>("lblMPProcedure0")->font().bold());
                // Applying locks the component fields while points are captured.
                EXPECT_FALSE(w.findChild<QWidget*>("fraComponentInfo")->isEnabled());
                // Pin 1 at (0, 300), pin 4 at (0, 0), pin 5 at (300, 0).
                const double points[3][2] = { { 0, 300 }, { 0, 0 }, { 300, 0 } };
                for (const auto& p : points) {
                    // Points are given in mils and converted for the prober; each save captures
                    // the current prober position.
                    prober_.position.X = PRB_MilsToMm(p[0]);
                    prober_.position.Y = PRB_MilsToMm(p[1]);
                    w.findChild<QPushButton*>("cmdJoystickSave")->click();
                }
                auto* create = w.findChild<QPushButton*>("cmdCreateAndCopyComponent");
                // After the third point no further point is accepted: create is enabled and bold,
                // the status timer stops and save is disabled.
                EXPECT_TRUE(create->isEnabled());
                EXPECT_TRUE(create->font().bold());
                EXPECT_FALSE(w.statusTimer()->isActive());
                EXPECT_FALSE(w.findChild<QPushButton*>("cmdJoystickSave")->isEnabled());
                create->click();
                // Creating resets the component name to its placeholder and restarts the status
                // timer, ready for the next component.
                EXPECT_EQ(w.findChild<QLineEdit*>("txtComponent")->text(), "<NEW_COMPONENT>");
                EXPECT_TRUE(w.statusTimer()->isActive());
                w.findChild<QPushButton*>("cmdClose")->click();
            });
        EXPECT_TRUE(seen);
        EXPECT_EQ(backCamera_, 1);
        EXPECT_EQ(boardRedraws_, 1);
        EXPECT_EQ(testListRebuilds_, 1);
        // One 8-pin component gives 8 pads and 8 test points. Pad coordinates are in mils: pad
        // index 3 is pin 4 at Y 0 and index 4 is pin 5 at X 300.
        ASSERT_EQ(gPadTable.count(), 8);
        EXPECT_EQ(gTestPointTable.count(), 8);
        EXPECT_EQ(gPadTable[3].Pin.trimmed(), "4");
        EXPECT_NEAR(gPadTable[3].Y, 0, 1e-9);
        EXPECT_NEAR(gPadTable[4].X, 300, 1e-6);
        // Closing leaves joystick mode off.
        EXPECT_EQ(gJoystickMode, 0);
    }

    TEST_F(ManualProgrammingWindowTest, ClosingWithAPointStoredAsksFirst)
    {
        runWithOperator(registry_, keys::BV_Manual_Program_SIL, [this](ManualProgrammingWindow& w) {
            w.findChild<QLineEdit*>("txtComponent")->setText("R1");
            w.findChild<QPushButton*>("cmdApplyComponentSettings")->click();
            w.findChild<QPushButton*>("cmdJoystickSave")->click();
            // Earlier messages are cleared so that only the close prompt is counted; answering No
            // must keep the window open with its one captured point.
            messages_.clear();
            messages_.answer(MsgResult::No);
            w.findChild<QPushButton*>("cmdClose")->click();
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.logic().work().CapturedPoints.count(), 1);
            ASSERT_EQ(messages_.shown().size(), 1u);
            // Yes is queued before `reject`, so the prompt that rejecting raises is answered Yes
            // and the window closes with nothing added to the board.
            messages_.answer(MsgResult::Yes);
            w.reject();
        });
        EXPECT_EQ(gPadTable.count(), 0);
        EXPECT_EQ(gJoystickMode, 0);
    }

} // namespace
} // namespace ktv
