/*
 * Tests the dialog shown for a highlighted component with open-circuit pins, both its picture and
 * what its Yes and No buttons do to the global test-point table. SetUp rebuilds the global board
 * with U1's eight pins and U2's pin 1, each pin getting one pad and one test point appended in
 * that order. Index 0 to 7 is therefore U1 pin 1 to 8, and index 8 is U2 pin 1. It then points the
 * open-circuit view context at U1. Each test builds a fresh dialog from that state and reads
 * either its picture or the table after a button click.
 */
#include "qt_test_environment.h"
#include "testlist/open_circuit_dialog.h"

#include "signature/alternate_signatures.h"
#include "viewcore/view_context.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace ktv
{
namespace
{

    class OpenCircuitDialogTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Resetting the whole model empties the pad and test-point tables, so the indices that
            // add() produces always start at 0. TearDown resets it again so other suites never see
            // these records.
            gBoardModel = BoardModel {};
            // U1: eight pins on side 1, pin 3 open; pin 8 open but on side 2. U2 untouched.
            for (int p = 1; p <= 8; ++p)
                add("U1", p, p == 3 || p == 8, p == 8 ? 2 : 1);
            add("U2", 1, true, 1);
            // Layer 1 is the displayed side, which is why pin 8, which add() puts on side 2, must
            // not be drawn as open.
            gDisplayLayer = 1;
            gDisplayPads = 0;
            gDisplayTestPoints = 0;
            // The dialog takes its component from this field, which is the source of the "[U1]" in
            // the expected window title.
            gOpenCircuitViewContext.HighlightComponent = padText("U1", 20);
        }
        void TearDown() override { gBoardModel = BoardModel {}; }

        // Places pin p at x = 1000 + 100·p, y = 1000, so open pin 3 sits at x 1300. Slot 1 is a
        // passing learnt set-up with deviation 3, and slot 2 is off with current samples 9.
        // Alternate 2 is stored and marked as matched, so the No test has a non-empty alternate
        // block to see cleared.
        void add(const char* component, int pin, bool open, LayerCode side)
        {
            PadRecord pad;
            pad.Component = component;
            pad.Pin = std::to_string(pin);
            pad.X = 1000 + 100 * pin;
            pad.Y = 1000;
            pad.Access = side;
            gPadTable.append(pad);
            TestPointRecord tp;
            tp.Component = component;
            tp.Pin = pad.Pin;
            tp.X = pad.X;
            tp.Y = pad.Y;
            tp.Access = side;
            tp.OpenOnAllSlots = open ? 1 : 0;
            tp.Slot[0].Reference.SetupState = kSetupPass;
            tp.Slot[0].Reference.LearntCurve.fill(7);
            tp.Slot[0].Reference.Deviation = 3;
            tp.Slot[0].Reference.LearntCurve.fill(7);
            tp.Slot[1].Reference.SetupState = kSetupOff;
            tp.Slot[1].Reference.CurrentCurve.fill(9);
            // append returns the new record's index, which the alternate store and the
            // MatchedAlternate write need.
            const std::int32_t i = gTestPointTable.append(tp);
            ASIG_StoreAlternate(gTestPointTable, i, 2, kPairLearnt, 1);
            gTestPointTable[std::size_t(i)].Alternates[0].MatchedAlternate = 2;
        }
        QPushButton* button(OpenCircuitDialog& d, const char* name)
        {
            return d.findChild<QPushButton*>(name);
        }
    };

    TEST_F(OpenCircuitDialogTest, ShowsTheComponentWithItsOpenPinsOnTheDisplayedSide)
    {
        OpenCircuitDialog dialog;
        EXPECT_EQ(dialog.objectName(), "frmKTV_OpenCircuitDetected");
        EXPECT_EQ(dialog.windowTitle(), "Open Circuits Detected - [U1]");
        EXPECT_EQ(dialog.findChild<QLabel*>("lblOpenCircuitsDetected")->text(),
            "Open Circuit Pins were detected.  Do you wish to Save ?");
        ASSERT_NE(dialog.findChild<QWidget*>("picComponentView"), nullptr);
        // colourAt maps a board point through the picture's own mapping to a pixel of the composed
        // image. Pure blue marks a pin drawn as open.
        const QImage shown = dialog.picture().composed();
        const auto colourAt = [&](double x) {
            return QColor(shown.pixel(dialog.picture().mapping().point(x, 1000).toPoint()));
        };
        EXPECT_EQ(colourAt(1300), QColor(0, 0, 255)) << "open pin 3";
        EXPECT_NE(colourAt(1200), QColor(0, 0, 255)) << "pin 2 is not open";
        EXPECT_NE(colourAt(1800), QColor(0, 0, 255)) << "pin 8 lies on the other side";
    }

    TEST_F(OpenCircuitDialogTest, YesKeepsTheSignaturesAndClearsTheOpenMarks)
    {
        // Index 2 is U1 pin 3, one of the open pins.
        const TestPointRecord before = gTestPointTable[2];
        OpenCircuitDialog dialog;
        button(dialog, "cmdYes")->click();
        for (std::int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(gTestPointTable[std::size_t(i)].OpenOnAllSlots, 0);
        TestPointRecord kept = gTestPointTable[2];
        // Once the open flag is copied back, the equality shows that Yes changed nothing else in
        // the record, signatures and alternates included.
        kept.OpenOnAllSlots = before.OpenOnAllSlots;
        EXPECT_EQ(kept, before);
        // Index 8 is U2, whose open mark belongs to another component and must survive.
        EXPECT_EQ(gTestPointTable[8].OpenOnAllSlots, 1) << "another component";
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }

    TEST_F(OpenCircuitDialogTest, NoPutsEveryPinOfTheComponentBackToLearn)
    {
        OpenCircuitDialog dialog;
        button(dialog, "cmdNo")->click();
        for (std::int32_t i = 0; i < 8; ++i) {
            const TestPointRecord& tp = gTestPointTable[std::size_t(i)];
            EXPECT_EQ(tp.OpenOnAllSlots, 0);
            EXPECT_EQ(
                tp.Slot[0].Reference, (ReferenceSignature { {}, {}, {}, {}, 0, kSetupLearn }));
            EXPECT_EQ(tp.Alternates[0], AlternateSignatureBlock {});
            EXPECT_EQ(tp.Slot[1].Reference.SetupState, kSetupOff) << "off stays off";
            EXPECT_EQ(tp.Slot[1].Reference.CurrentCurve[0], 9) << "off slots are left alone";
        }
        // U2 keeps its passing state.
        EXPECT_EQ(gTestPointTable[8].Slot[0].Reference.SetupState, kSetupPass);
    }

} // namespace
} // namespace ktv
