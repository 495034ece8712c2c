// Step and repeat and the transformations of the whole board, as plain functions and through the
// board view's dialog, menus and keys.
#include "qt_test_environment.h"
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "boardview/board_transforms.h"
#include "boardview/board_view_state.h"
#include "boardview/board_view_window.h"
#include "boardview/fixture_board.h"
#include "boardview/main_window_fixture.h"
#include "boardview/step_and_repeat.h"
#include "boardview/step_and_repeat_dialog.h"
#include "database/board_model.h"
#include "database/job_database.h"
#include "database/process_state.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "platform/main_shell.h"
#include "viewcore/view_navigation.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

// A small board of whole-thou positions: U1 (two pads, one a keep-out) in net 7 GND, R2 in net 8,
// two track segments, a learnt test point, an alignment point and a visual-compare frame.
void fixtureBoard(BoardModel& model)
{
    // Pads sit on whole-thou positions, so copies and transformations can be compared exactly. Pad
    // 0 is a keep-out pad, and the copies must carry its status.
    PadRecord a = pad("U1", 1000, 500, 6, 40, 80, 1, 7);
    a.NetName = "GND";
    a.Status = kKeepOutStatus;
    PadRecord b = pad("U1", 1100, 500, 6, 40, 80, 1, 8);
    b.Pin = "2";
    b.NetName = "VCC";
    PadRecord c = pad("R2", 1300, 700, 1, 30, 30, 0, 8);
    c.NetName = "VCC";
    model.PadTable.append(a);
    model.PadTable.append(b);
    model.PadTable.append(c);
    model.Tracks.append(7, 1000, 500, 1000, 900, 1, 10, 0);
    model.Tracks.append(8, 1100, 500, 1300, 700, 2, 12, 1);
    TestPointRecord tp = testPoint("U1", 1000, 500, 1, { 2, 0, 0, 0, 0 });
    tp.NetName = "GND";
    tp.NetNumber = 7;
    // Every learnt sample is 42, so a copy can be checked for carrying the learnt curve.
    tp.Slot[0].Reference.LearntCurve.fill(42);
    model.TestPointTable.append(tp);
    // Alignment point 0 sits on the first pad so transformations can be seen moving it; points 1
    // and 2 are left at 0.
    model.ProberAlignment[0].X = 1000;
    model.ProberAlignment[0].Y = 500;
    // A visual-compare frame, which step and repeat drops.
    model.VisualCompareFrames.append(VisualCompareFrame { 1, 2, "frame" });
}

std::string name(const FixedText<20>& f)
{
    // Component fields are fixed at 20 characters; trimming the padding lets them be compared with
    // plain strings.
    return std::string(f.trimmedRight());
}

// ------------------------------------------------------------------------ step and repeat

TEST(StepAndRepeat, APanelOfTwoColumnsAndThreeRows)
{
    BoardModel model;
    fixtureBoard(model);
    // Two columns and three rows, with pitches of 5000 thou in X and 3000 thou in Y, make six
    // copies.
    const StepAndRepeatPlan plan { 2, 3, 5000, 3000 };
    // An empty refusal means the plan fits every field.
    ASSERT_EQ(stepAndRepeatRefusal(model, plan), "");
    stepAndRepeat(model, plan);

    // Each copy holds the whole board in the original order, six times over: 3 pads, 2 tracks and
    // 1 test point. The frames are dropped and the alignment point stays put.
    ASSERT_EQ(model.PadTable.count(), 18);
    ASSERT_EQ(model.Tracks.count(), 12);
    ASSERT_EQ(model.TestPointTable.count(), 6);
    EXPECT_TRUE(model.VisualCompareFrames.empty());
    EXPECT_EQ(model.ProberAlignment[0].X, 1000);
    // Copy n: column (n - 1) / 3, row (n - 1) % 3.
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        // Copies run down each column first: copy 5 is in column 1, row 1, at 1000 + 5000 by 500 +
        // 3000.
        const double dx = (n - 1) / 3 * 5000.0;
        const double dy = (n - 1) % 3 * 3000.0;
        const std::string prefix = "S" + std::to_string(n) + ":";
        const PadRecord& first = std::as_const(model.PadTable)[(n - 1) * 3];
        EXPECT_EQ(name(first.Component), prefix + "U1");
        EXPECT_EQ(first.NetName.trimmedRight(), prefix + "GND");
        // Each copy keeps its nets apart by adding 10000 times the copy number, and its component
        // and net names gain the prefix S<n>:.
        EXPECT_EQ(first.NetNumber, 7 + 10000 * n);
        EXPECT_EQ(first.X, 1000 + dx);
        EXPECT_EQ(first.Y, 500 + dy);
        EXPECT_EQ(first.Status, kKeepOutStatus) << "keep-out marks are carried";
        EXPECT_EQ(first.Pin.trimmedRight(), "1");
        const PadRecord& third = std::as_const(model.PadTable)[(n - 1) * 3 + 2];
        EXPECT_EQ(name(third.Component), prefix + "R2");
        EXPECT_EQ(third.Access, 0);
        EXPECT_EQ(third.Status, 0);
        // Index of the second track segment in copy n, with two tracks per copy.
        const auto t = static_cast<std::size_t>((n - 1) * 2 + 1);
        EXPECT_EQ(model.Tracks.TrackNet[t], 8 + 10000 * n);
        EXPECT_EQ(model.Tracks.TrackX1[t], 1100 + dx);
        EXPECT_EQ(model.Tracks.TrackY2[t], 700 + dy);
        EXPECT_EQ(model.Tracks.TrackLayer[t], 2);
        EXPECT_EQ(model.Tracks.TrackWidth[t], 12);
        const TestPointRecord& tp = std::as_const(model.TestPointTable)[n - 1];
        EXPECT_EQ(name(tp.Component), prefix + "U1");
        EXPECT_EQ(tp.NetNumber, 7 + 10000 * n);
        // Index 50 is one sample of the learnt curve filled with 42.
        EXPECT_EQ(tp.Slot[0].Reference.LearntCurve[50], 42);
        EXPECT_EQ(tp.X, 1000 + dx);
    }
    // Copy 4 is the second column's first row.
    EXPECT_EQ(std::as_const(model.PadTable)[9].X, 6000);
    EXPECT_EQ(std::as_const(model.PadTable)[9].Y, 500);
}

TEST(StepAndRepeat, OneByOneKeepsThePlaceAndPrefixesEverything)
{
    BoardModel model;
    fixtureBoard(model);
    // A 1 x 1 plan moves nothing. It still prefixes the names with S1:, adds 10000 to the net
    // numbers (8 becomes 10008) and drops the frames.
    stepAndRepeat(model, { 1, 1, 10000, 10000 });
    EXPECT_EQ(model.PadTable.count(), 3);
    EXPECT_EQ(name(std::as_const(model.PadTable)[2].Component), "S1:R2");
    EXPECT_EQ(std::as_const(model.PadTable)[2].NetNumber, 10008);
    EXPECT_EQ(std::as_const(model.PadTable)[2].X, 1300);
    EXPECT_TRUE(model.VisualCompareFrames.empty());
}

TEST(StepAndRepeat, APanelThatWouldNotFitItsFieldsIsRefused)
{
    struct Case {
        const char* what;
        std::function<void(BoardModel&)> change;
        StepAndRepeatPlan plan;
        const char* mentions;
    };
    // Each case breaks one limit. 2 x 5 makes ten copies, and S10: on the 17-character name needs
    // 21 of 20 characters. S1: on 48 characters needs 51 of 50. 2147480000 + 10000 passes
    // 2147483647. Three columns 2000000000 apart put copy 3's track ends near 4000001000.
    const Case cases[] = {
        { "a count of 0", [](BoardModel&) {}, { 0, 2, 1000, 1000 }, "at least 1" },
        { "a component name that would lose characters",
            [](BoardModel& m) { m.PadTable[1].Component = "ABCDEFGHIJKLMNOPQ"; },
            { 2, 5, 1000, 1000 }, "S10:ABCDEFGHIJKLMNOPQ would not fit in its 20 characters" },
        { "a net name that would lose characters",
            [](BoardModel& m) { m.TestPointTable[0].NetName = std::string(48, 'N'); },
            { 1, 1, 1000, 1000 }, "50 characters" },
        { "a net number past 32 bits", [](BoardModel& m) { m.Tracks.TrackNet[0] = 2147480000; },
            { 1, 1, 1000, 1000 }, "2147483647" },
        { "track ends past 32 bits", [](BoardModel&) {}, { 3, 1, 2000000000, 0 }, "track ends" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardModel model;
        fixtureBoard(model);
        c.change(model);
        const std::string refusal = stepAndRepeatRefusal(model, c.plan);
        // The message only has to mention the limit, not match it whole.
        EXPECT_NE(refusal.find(c.mentions), std::string::npos) << refusal;
    }
    // At the limits the panel is made.
    BoardModel model;
    fixtureBoard(model);
    model.PadTable[1].Component = "ABCDEFGHIJKLMNOPQ";
    model.TestPointTable[0].NetName = std::string(47, 'N');
    // Nine copies give the longest prefix, S9:, so 3 + 17 and 3 + 47 characters just fit 20 and
    // 50.
    EXPECT_EQ(stepAndRepeatRefusal(model, { 3, 3, 1000, 1000 }), "");
    // An empty board still bounds the copies by their net offset.
    EXPECT_NE(stepAndRepeatRefusal(BoardModel {}, { 100000, 100000, 0, 0 }), "");
}

TEST(StepAndRepeat, DistanceConversions)
{
    using U = StepUnit;
    using A = StepAxis;
    // 254 mm is exactly 10000 thou, and the axes agree at 1000 mm (39370). At 10000 mm, about
    // 393700.8 thou, X gives 393701 and Y gives 393700.
    EXPECT_EQ(stepDistanceToThou(254, U::Millimetres, A::X), 10000);
    EXPECT_EQ(stepDistanceToThou(254, U::Millimetres, A::Y), 10000);
    EXPECT_EQ(stepDistanceToThou(1000, U::Millimetres, A::X), 39370);
    EXPECT_EQ(stepDistanceToThou(1000, U::Millimetres, A::Y), 39370);
    EXPECT_EQ(stepDistanceToThou(10000, U::Millimetres, A::X), 393701);
    EXPECT_EQ(stepDistanceToThou(10000, U::Millimetres, A::Y), 393700);
    EXPECT_EQ(stepDistanceToThou(-2.5, U::Inches, A::Y), -2500);
    // 1e12 inches, which is 1e15 thou, gives no value.
    EXPECT_FALSE(stepDistanceToThou(1e12, U::Inches, A::X).has_value());
    // Going back from thou: 10000 thou is 10 inches or 254 mm, written with three decimals.
    EXPECT_EQ(formatFixed(stepDistanceFromThou(10000, U::Inches), 3), "10.000");
    EXPECT_EQ(formatFixed(stepDistanceFromThou(10000, U::Millimetres), 3), "254.000");
}

// ------------------------------------------------------------------ transformations

std::string bytesOf(const BoardModel& model)
{
    // The job database encoding holds every saved field, so equal bytes mean the model came back
    // whole.
    return encodeJobDatabase(model);
}

TEST(BoardTransforms, MirrorTwiceGivesTheOriginalBytesBack)
{
    BoardModel model;
    model.LayerList = { "1", "2" };
    fixtureBoard(model);
    ViewContext view;
    // The mirror line is the middle of the data extents: (900 + 1451) / 2 = 1175.5.
    view.DataXMin = 900;
    view.DataXMax = 1451;
    view.ZoomXMin = 800;
    view.ZoomXMax = 1500;
    view.CursorX = 1000;
    const std::string before = bytesOf(model);

    mirrorAll(model, view);
    EXPECT_EQ(std::as_const(model.PadTable)[0].X, 1351); // 2 x 1175.5 - 1000
    EXPECT_EQ(model.Tracks.TrackX1[0], 1351);
    // The unset point at 0 maps to 2 x 1175.5 = 2351.
    EXPECT_EQ(model.ProberAlignment[1].X, 2351) << "unset points move too";
    // The zoom window is mirrored too and keeps its minimum below its maximum.
    EXPECT_LT(view.ZoomXMin, view.ZoomXMax);
    EXPECT_EQ(view.CursorX, 1351);
    mirrorAll(model, view);
    EXPECT_EQ(bytesOf(model), before);
    EXPECT_EQ(view.ZoomXMin, 800);
    EXPECT_EQ(view.CursorX, 1000);

    for (const char axis : { 'X', 'Y' }) {
        SCOPED_TRACE(axis);
        // Each axis mirror, undone by a second one, restores the bytes.
        mirrorAboutAxis(model, view, axis);
        EXPECT_NE(bytesOf(model), before);
        mirrorAboutAxis(model, view, axis);
        EXPECT_EQ(bytesOf(model), before);
    }
    // 'Z' names no axis and leaves the model alone.
    mirrorAboutAxis(model, view, 'Z');
    EXPECT_EQ(bytesOf(model), before);
}

TEST(BoardTransforms, RotateByNinetyFourTimesComesBack)
{
    BoardModel model;
    model.LayerList = { "1", "2" };
    fixtureBoard(model);
    ViewContext view;
    view.Highlight1.X = 1000;
    view.Highlight1.Y = 500;
    const std::string before = bytesOf(model);

    // A quarter turn maps x,y to -y,x about the origin. U1's first pad moves from 1000,500 to
    // -500,1000, and the first track's end from 1000,900 to -900,1000.
    rotateAll(model, view, 90);
    const PadRecord& a = std::as_const(model.PadTable)[0];
    EXPECT_EQ(a.X, -500);
    EXPECT_EQ(a.Y, 1000);
    EXPECT_EQ(a.FeatureSizeX, 80) << "rectangles exchange their sizes";
    EXPECT_EQ(a.FeatureSizeY, 40);
    // The 30 x 30 pad has equal sizes, so exchanging them changes nothing.
    EXPECT_EQ(std::as_const(model.PadTable)[2].FeatureSizeX, 30);
    // The view's highlight point turns with the board.
    EXPECT_EQ(view.Highlight1.X, -500);
    EXPECT_EQ(model.Tracks.TrackY2[0], 1000);
    for (int i = 0; i < 3; ++i)
        rotateAll(model, view, 90);
    EXPECT_EQ(bytesOf(model), before);

    // Half a turn maps 1000,500 to -1000,-500 and keeps the rectangles' sizes.
    rotateAll(model, view, 180);
    EXPECT_EQ(std::as_const(model.PadTable)[0].FeatureSizeX, 40) << "180 keeps the sizes";
    EXPECT_EQ(std::as_const(model.PadTable)[0].X, -1000);

    BoardModel unit;
    unit.PadTable.append(pad("P", 1000, 0, 1, 10, 10, 1));
    ViewContext none;
    // A lone pad with an empty view also turns about the origin, not about itself.
    rotateAll(unit, none, 90);
    EXPECT_EQ(std::as_const(unit.PadTable)[0].X, 0);
    EXPECT_EQ(std::as_const(unit.PadTable)[0].Y, 1000);
}

TEST(BoardTransforms, MovePutsTheChosenPadOnTheChosenPoint)
{
    BoardModel model;
    fixtureBoard(model);
    model.ProberAlignment[1].X = 5;
    model.ProberAlignment[1].Y = 0;
    // The offsets are rounded half to even: 10.4 gives 10 and 20 stays 20, which takes R2 from
    // 1300,700 to 1310,720.
    moveAll(model, roundHalfEven(1310.4 - 1300), roundHalfEven(720 - 700));
    EXPECT_EQ(std::as_const(model.PadTable)[2].X, 1310);
    EXPECT_EQ(std::as_const(model.PadTable)[2].Y, 720);
    // The second track's end on R2 moves with it, as do the test point and alignment point 0.
    EXPECT_EQ(model.Tracks.TrackX2[1], 1310);
    EXPECT_EQ(std::as_const(model.TestPointTable)[0].X, 1010);
    EXPECT_EQ(model.ProberAlignment[0].X, 1010);
    EXPECT_EQ(model.ProberAlignment[1].X, 5) << "a point with a coordinate 0 stays";
    // Point 2 is at 0,0 and stays.
    EXPECT_EQ(model.ProberAlignment[2].X, 0);
}

TEST(BoardTransforms, ATransformationWhoseTrackEndsDoNotFitChangesNothing)
{
    BoardModel model;
    model.LayerList = { "1", "2" };
    fixtureBoard(model);
    // Adding 1000 to 2147483000 passes 2147483647.
    model.Tracks.TrackX1[1] = 2147483000;
    const std::string before = bytesOf(model);
    EXPECT_THROW(moveAll(model, 1000, 0), OverflowError);
    // The throw comes before any write, so the encoded bytes are unchanged.
    EXPECT_EQ(bytesOf(model), before);
}

TEST(BoardTransforms, InputBoxAnswers)
{
    EXPECT_EQ(numberAnswer("90"), 90.0);
    // Spaces around the number are accepted. Words, an empty answer and a number followed by text
    // are not.
    EXPECT_EQ(numberAnswer(" -45.5 "), -45.5);
    EXPECT_FALSE(numberAnswer("ninety").has_value());
    EXPECT_FALSE(numberAnswer("").has_value());
    EXPECT_FALSE(numberAnswer("90 degrees").has_value());
}

// ------------------------------------------------------------- the board view's commands

class StepRepeatViewTest : public BoardViewInMainWindowTest
{
protected:
    void SetUp() override
    {
        // The base SetUp builds the window and the registry. The board is loaded afterwards, and
        // showBoard clears the refreshes of getting there.
        BoardViewInMainWindowTest::SetUp();
        fixtureBoard(gBoardModel);
        showBoard();
    }
    void answerInput(const char* text)
    {
        // The answer is queued before the command opens the input box, and it runs once that box
        // is the active modal widget.
        whenDialogShown([text](QDialog& dialog) {
            auto* input = qobject_cast<QInputDialog*>(&dialog);
            ASSERT_NE(input, nullptr);
            input->setTextValue(QString::fromLatin1(text));
            input->accept();
        });
    }
};

TEST_F(StepRepeatViewTest, TheDialogFromTheMenuBuildsThePanel)
{
    // 10000 thou is shown below as 254.000 in the dialog's default millimetres, and as 10.000
    // after switching to inches.
    gStepPitchX = 10000;
    gStepPitchY = 10000;
    whenDialogShown([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("frmBRStepandRepeat"));
        auto* noX = dialog.findChild<QLineEdit*>(QStringLiteral("txtStepNoX"));
        auto* noY = dialog.findChild<QLineEdit*>(QStringLiteral("txtStepNoY"));
        auto* stepX = dialog.findChild<QLineEdit*>(QStringLiteral("txtStepX"));
        EXPECT_EQ(noX->text(), QStringLiteral("1"));
        EXPECT_EQ(noY->text(), QStringLiteral("1"));
        EXPECT_EQ(stepX->text(), QStringLiteral("254.000"));
        dialog.findChild<QRadioButton*>(QStringLiteral("optInches"))->click();
        EXPECT_EQ(stepX->text(), QStringLiteral("10.000"));
        // In inches, 5 is stored at once as 5000 thou.
        stepX->setText(QStringLiteral("5"));
        EXPECT_EQ(gStepPitchX, 5000);
        // A lone minus is no number, so the pitch keeps 5000; when editing ends, the field is
        // rewritten as 0.000.
        stepX->setText(QStringLiteral("-"));
        EXPECT_EQ(gStepPitchX, 5000) << "no distance yet";
        emit stepX->editingFinished();
        EXPECT_EQ(stepX->text(), QStringLiteral("0.000"));
        stepX->setText(QStringLiteral("5"));
        // The scroll bar and the count field show the same number.
        dialog.findChild<QScrollBar*>(QStringLiteral("scrStepNoX"))->setValue(2);
        EXPECT_EQ(noX->text(), QStringLiteral("2"));
        // 3.7 is taken as 3 rows: 2 x 3 copies of the 3 pads make 18.
        noY->setText(QStringLiteral("3.7"));
        dialog.findChild<QPushButton*>(QStringLiteral("cmdStepData"))->click();
        EXPECT_EQ(gPadTable.count(), 18);
        // A count that is no number becomes 0, and the plan is refused with the panel left as it
        // was.
        noX->setText(QStringLiteral("none"));
        dialog.findChild<QPushButton*>(QStringLiteral("cmdStepData"))->click();
        EXPECT_EQ(gPadTable.count(), 18) << "a count of 0 is refused";
        dialog.findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    });
    trigger("mnuBV_StepandRepeatTestData");
    // Two messages are shown: an information message, then the refusal naming the minimum.
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Information);
    EXPECT_NE(messages.shown()[1].text.find("at least 1"), std::string::npos);
    // Pad 17 is R2 in copy 6, in the second column, 5000 thou to the right.
    EXPECT_EQ(std::as_const(gPadTable)[17].X, 1300 + 5000);
    // One list refresh follows the build, with the changed flag -1; the refused click adds none.
    EXPECT_EQ(refreshes, std::vector<std::int16_t> { -1 });
    EXPECT_GE(gBoardViewContext.DataXMax, 6300) << "the view is fitted to the panel";
}

TEST_F(StepRepeatViewTest, MirrorRotateAndMoveFromTheMenusAndKeys)
{
    const PadRecord before = std::as_const(gPadTable)[0];
    // Space mirrors the whole board, and a second press restores it.
    QTest::keyClick(view->picture(), Qt::Key_Space);
    EXPECT_NE(std::as_const(gPadTable)[0].X, before.X);
    QTest::keyClick(view->picture(), Qt::Key_Space);
    EXPECT_EQ(std::as_const(gPadTable)[0].X, before.X);

    // The axis answer is accepted in lower case. Z changes nothing, and a second Y undoes the
    // first.
    answerInput("y");
    trigger("mnuBV_Mirror");
    EXPECT_EQ(std::as_const(gPadTable)[0].Y, -before.Y);
    answerInput("Z");
    trigger("mnuBV_Mirror");
    EXPECT_EQ(std::as_const(gPadTable)[0].Y, -before.Y);
    answerInput("Y");
    trigger("mnuBV_Mirror");

    // A word is no angle, so nothing turns. 90 then maps U1's first pad from x,y to -y,x.
    answerInput("ninety");
    trigger("mnuBV_Rotate");
    EXPECT_EQ(std::as_const(gPadTable)[0].X, before.X);
    answerInput("90");
    trigger("mnuBV_Rotate");
    EXPECT_EQ(std::as_const(gPadTable)[0].X, -before.Y);

    // Move: the pad nearest the cursor lands on the cursor's later place.
    cursorTo(-690, 1290);
    // After the quarter turn R2 sits at -700,1300, nearest the cursor at -690,1290, so it becomes
    // the reference pad and the cursor jumps to it.
    trigger("mnuBV_Move");
    // State 2 waits for the new place, with the move prompt in status panel 1.
    EXPECT_EQ(gMoveAllState, 2);
    EXPECT_EQ(prompt(), QString::fromLatin1(kMoveAllPrompt));
    EXPECT_EQ(gBoardViewContext.CursorX, -700) << "the cursor goes to the reference pad";
    // Escape cancels the move and clears both the state and the prompt.
    QTest::keyClick(view->picture(), Qt::Key_Escape);
    EXPECT_EQ(gMoveAllState, 0);
    EXPECT_TRUE(prompt().isEmpty());

    trigger("mnuBV_Move");
    cursorTo(-599.6, 1300);
    // M moves everything by the rounded offset from the reference pad to the cursor: 100.4 rounds
    // to 100, so R2 lands at -600,1300.
    QTest::keyClick(view->picture(), Qt::Key_M);
    EXPECT_EQ(gMoveAllState, 0);
    EXPECT_EQ(std::as_const(gPadTable)[2].X, -600);
    EXPECT_EQ(std::as_const(gPadTable)[2].Y, 1300);
    for (std::int16_t changed : refreshes)
        EXPECT_EQ(changed, 0) << "moving the data adds no test point";

    // A reference pad that is no longer in the table ends the move without moving.
    trigger("mnuBV_Move");
    // An index equal to the pad count points past the last pad.
    gMoveAllReferencePad = gPadTable.count();
    const double x = std::as_const(gPadTable)[0].X;
    QTest::keyClick(view->picture(), Qt::Key_M);
    EXPECT_EQ(gMoveAllState, 0);
    EXPECT_EQ(std::as_const(gPadTable)[0].X, x);
}

} // namespace
