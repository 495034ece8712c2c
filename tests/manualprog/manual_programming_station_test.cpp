// Manual programming on the simulated station: a board without CAD data lies on the bed, placed
// off the origin and turned a little; the operator drives the gantry over the first and the last
// pin of a row of its pads, saves both in the manual programming window and creates the row.
#include "prober/station_fixture.h"
#include "qt_test_environment.h"

#include "database/board_model.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "manualprog/ui/manual_programming_window.h"
#include "manualprog/ui/pitch_pin_count_window.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober.h"
#include "prober/prober_commands.h"
#include "prober/prober_state.h"
#include "simulator/bench.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace ktv
{
namespace
{

    // The bench board: one row of twelve pads at a pitch of 50 thou.
    BoardModel rowBoard()
    {
        // Twelve pads on one line at Y 800. X runs from 1000 to 1000 + 50·11 = 1550 thou.
        BoardModel board;
        for (int i = 0; i < 12; ++i) {
            PadRecord pad;
            pad.Component = "J1";
            pad.Pin = std::to_string(i + 1);
            pad.NetName = "N" + std::to_string(i + 1);
            pad.X = 1000 + 50.0 * i;
            pad.Y = 800;
            pad.FeatureShape = 1;
            pad.FeatureSizeX = pad.FeatureSizeY = 30;
            board.PadTable.append(pad);
        }
        return board;
    }

    class ManualProgrammingStation : public test::BenchStationFixture
    {
    protected:
        void SetUp() override
        {
            // Nothing else is set up if the base fixture failed fatally. After the board is
            // placed, initialising the prober must show no messages, otherwise the first one is
            // reported.
            test::BenchStationFixture::SetUp();
            if (HasFatalFailure())
                return;
            placeBoard(benchBoard_, sim::BoardPlacement { 3.0, 2.0, 0.7 }, false);
            MDI_Prober_Initialise();
            ASSERT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        }

        // Drives the gantry over pad `index` of the bench board; its machine position in thou.
        std::pair<double, double> driveOverPad(std::size_t index)
        {
            const PadRecord& pad = benchBoard_.PadTable[index];
            double mx = 0;
            double my = 0;
            // Converts the pad's board position to the machine position, which is in millimetres.
            // The return value is in mils so it compares directly with captured points.
            bench_->toMachine(pad.X, pad.Y, mx, my);
            EXPECT_TRUE(PRB_MoveXY(mx, my));
            return { PRB_MmToMils(mx), PRB_MmToMils(my) };
        }

        BoardModel benchBoard_ = rowBoard();
        BoardModel taught_;
    };

    TEST_F(ManualProgrammingStation, FirstAndLastPinOfARowAreSavedWhereTheGantryStands)
    {
        // The globals select a SIL program without copying and must be set before the window is
        // built.
        gManualProgramCopy = 0;
        gManualProgramCommand = "Manual_Program_SIL";
        ManualProgrammingWindow window({}, nullptr, taught_);
        window.show();
        // Showing the window raises the alignment reminder once. It is cleared so the next check
        // sees only messages from Apply onwards.
        ASSERT_EQ(
            messages_.texts(), std::vector<std::string> { "Make sure that the board is aligned!" });
        messages_.clear();
        window.findChild<QLineEdit*>("txtComponent")->setText("J1");
        window.findChild<QLineEdit*>("txtPinCount")->setText("12");
        window.findChild<QPushButton*>("cmdApplyComponentSettings")->click();
        ASSERT_TRUE(messages_.shown().empty()) << messages_.texts().front();

        // For a SIL, the two saves are pin 1 and the last pin. Each records where the gantry
        // stands at that moment.
        const auto first = driveOverPad(0);
        window.findChild<QPushButton*>("cmdJoystickSave")->click();
        const auto last = driveOverPad(11);
        window.findChild<QPushButton*>("cmdJoystickSave")->click();
        ASSERT_TRUE(messages_.shown().empty()) << messages_.texts().front();

        const DeviceWork& work = window.logic().work();
        ASSERT_EQ(work.CapturedPoints.count(), 2);
        EXPECT_NEAR(work.CapturedPoints[0].X, first.first, 1.0);
        EXPECT_NEAR(work.CapturedPoints[0].Y, first.second, 1.0);
        EXPECT_NEAR(work.CapturedPoints[1].X, last.first, 1.0);
        EXPECT_NEAR(work.CapturedPoints[1].Y, last.second, 1.0);
        // After the last needed save, joystick mode is off and the status timer is stopped until
        // Create.
        EXPECT_EQ(gJoystickMode, 0);
        EXPECT_FALSE(window.statusTimer()->isActive());

        auto* create = window.findChild<QPushButton*>("cmdCreateAndCopyComponent");
        ASSERT_TRUE(create->isEnabled());
        create->click();
        // Create writes twelve pads and twelve test points from only two saved points. The loop
        // shows that the ten pins between them lie over their bench pads to within 1 mil, despite
        // the board's offset and turn.
        ASSERT_EQ(taught_.PadTable.count(), 12);
        ASSERT_EQ(taught_.TestPointTable.count(), 12);
        // Every pin of the row lies over its bench pad.
        for (std::size_t i = 0; i < 12; ++i) {
            double mx = 0;
            double my = 0;
            const PadRecord& benchPad = benchBoard_.PadTable[i];
            bench_->toMachine(benchPad.X, benchPad.Y, mx, my);
            EXPECT_NEAR(taught_.PadTable[i].X, PRB_MmToMils(mx), 1.0) << i;
            EXPECT_NEAR(taught_.PadTable[i].Y, PRB_MmToMils(my), 1.0) << i;
        }
        EXPECT_EQ(taught_.TestPointsChanged, -1);
        window.close();
        // Closing the window leaves joystick mode off.
        EXPECT_EQ(gJoystickMode, 0);
    }

    TEST_F(ManualProgrammingStation, PitchAndPinCountOfTheBenchRow)
    {
        int cameraSwitches = 0;
        // Showing the window switches the camera exactly once.
        PitchPinCountWindow window([&cameraSwitches] { ++cameraSwitches; });
        window.show();
        int waits = 0;
        // Waits are counted instead of slept, and the jog key source reports no keys, so a status
        // tick never jogs the gantry.
        window.setWait([&waits](int) { ++waits; });
        window.setJogKeySource([] { return JogKeys {}; });
        EXPECT_EQ(cameraSwitches, 1);
        driveOverPad(0);
        window.findChild<QPushButton*>("cmdJoystickLeft")->click();
        driveOverPad(3);
        // Pads 0 and 3 are three pitches (150 thou) apart, and the field shows the single pitch of
        // 50 thou in inches.
        window.findChild<QPushButton*>("cmdJoystickSave")->click();
        // 50 thou: 0.050 inch.
        EXPECT_EQ(window.findChild<QLineEdit*>("txtPitch")->text(), "0.050");
        driveOverPad(11);
        // Over pad 11, a status tick shows 550 / 50 + 1 = 12 pins.
        window.timStatus_Timer();
        EXPECT_EQ(window.findChild<QLineEdit*>("txtPins")->text(), "12");
        window.findChild<QPushButton*>("cmdJoystickRight")->click();
        // Walking back from pin 12 takes 11 waits, the pin field counts down to 1, and the gantry
        // ends over pad 0 to within 2 mils.
        EXPECT_EQ(waits, 11);
        EXPECT_EQ(window.findChild<QLineEdit*>("txtPins")->text(), "1");
        // The walk ended over the first pin of the row.
        double mx = 0;
        double my = 0;
        bench_->toMachine(benchBoard_.PadTable[0].X, benchBoard_.PadTable[0].Y, mx, my);
        ProberPosition at {};
        ASSERT_TRUE(PRB_GetPosition(at));
        EXPECT_NEAR(PRB_MmToMils(at.X), PRB_MmToMils(mx), 2.0);
        EXPECT_NEAR(PRB_MmToMils(at.Y), PRB_MmToMils(my), 2.0);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        window.close();
        EXPECT_EQ(gJoystickMode, 0);
    }

} // namespace
} // namespace ktv
