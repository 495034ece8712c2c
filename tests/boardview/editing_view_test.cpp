// The editing commands of the board view in the main window: reached by their keys, menu items
// and toolbar buttons, with their dialogs answered, and the views refreshed in their order.
#include "qt_test_environment.h"
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "boardview/board_view_input.h"
#include "boardview/board_view_state.h"
#include "boardview/board_view_window.h"
#include "boardview/enhance_data.h"
#include "boardview/fixture_board.h"
#include "boardview/main_window_fixture.h"
#include "database/board_model.h"
#include "platform/compat/operator_messages.h"
#include "platform/main_shell.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

// Like the helper in the model tests, but without a package text.
PadRecord namedPad(const char* component, const char* pin, double x, double y, LayerCode access)
{
    PadRecord p = pad(component, x, y, 1, 20, 20, access);
    p.Pin = pin;
    return p;
}

// Adds the helpers these tests share to the main-window fixture: a selection drag, a key press on
// the picture, and reads of the global pad table.
class EditingViewTest : public BoardViewInMainWindowTest
{
protected:
    void SetUp() override
    {
        BoardViewInMainWindowTest::SetUp();
        // These globals outlive a test, so each test is reset to start with no cancelled removal
        // and empty component texts.
        gRemoveCadDataCancelled = 0;
        gCreateComponentName.clear();
        gCreateComponentPackage.clear();
    }
    void selectWindow(double x1, double y1, double x2, double y2)
    {
        // Drags with the left button from (x1, y1) to (x2, y2). The mouse-up must return true for
        // the selection window to exist.
        selectionMouseDown(gBoardViewContext, kLeftButton, x1, y1, panels);
        selectionMouseMove(gBoardViewContext, kLeftButton, x2, y2);
        ASSERT_TRUE(selectionMouseUp(gBoardViewContext, kLeftButton, panels));
    }
    // Keys go to the picture widget of the view.
    void key(Qt::Key k) { QTest::keyClick(view->picture(), k); }
    std::vector<std::int16_t> statuses() const
    {
        std::vector<std::int16_t> out;
        // Reads the global table through a const view, in table order.
        for (const PadRecord& p : std::as_const(gPadTable))
            out.push_back(p.Status);
        return out;
    }
    std::string nameOf(std::int32_t i) const
    {
        const PadRecord& p = std::as_const(gPadTable)[i];
        return std::string(p.Component.trimmedRight()) + "." + std::string(p.Pin.trimmedRight());
    }
};

// ------------------------------------------------------------------------------ keep-outs

TEST_F(EditingViewTest, KeepOutKeysAtTheCursorByComponentAndInTheSelectionWindow)
{
    // U1.1 is on layer 1, U1.2 on layer 2, and R1 on layer 1 far from both.
    gPadTable.append(namedPad("U1", "1", 500, 500, 1));
    gPadTable.append(namedPad("U1", "2", 600, 500, 2));
    gPadTable.append(namedPad("R1", "1", 800, 800, 1));
    showBoard();

    cursorTo(510, 490);
    key(Qt::Key_A);
    EXPECT_EQ(statuses(), (std::vector<std::int16_t> { 0, 0, 0 })) << "view mode";

    registry.run("BV_KeepOut_Mode");
    // From (510, 490) the nearest pad on the display layer is U1.1, so A marks it and D clears it.
    // C then marks both U1 pads, on layers 1 and 2, and R clears them. Each of these keys gives
    // one refresh, four in all.
    key(Qt::Key_A);
    EXPECT_EQ(statuses(), (std::vector<std::int16_t> { 100, 0, 0 }));
    EXPECT_EQ(gBoardViewContext.CursorX, 500) << "the cursor goes to the pad";
    key(Qt::Key_D);
    EXPECT_EQ(statuses(), (std::vector<std::int16_t> { 0, 0, 0 }));
    key(Qt::Key_C);
    EXPECT_EQ(statuses(), (std::vector<std::int16_t> { 100, 100, 0 }));
    key(Qt::Key_R);
    EXPECT_EQ(statuses(), (std::vector<std::int16_t> { 0, 0, 0 }));
    EXPECT_EQ(refreshes.size(), 4u);

    // The window from 700 to 900 holds only R1, so the menu item marks it. While that window is
    // active, C is refused with a message and changes nothing.
    selectWindow(700, 700, 900, 900);
    trigger("mnuBV_AddKeepOutPoint");
    EXPECT_EQ(statuses(), (std::vector<std::int16_t> { 0, 0, 100 }));
    messages.clear();
    key(Qt::Key_C);
    EXPECT_EQ(messages.texts(),
        std::vector<std::string> {
            "This action cannot be performed while there is a selection window active." });
    EXPECT_EQ(statuses(), (std::vector<std::int16_t> { 0, 0, 100 }));
    // The toolbar's delete clears the marks inside the window. Only the menu item and this button
    // add refreshes, bringing the total to six.
    view->runToolbarButton("tlbKeepOutMode", QStringLiteral("BV_Delete_KeepOut"));
    EXPECT_EQ(statuses(), (std::vector<std::int16_t> { 0, 0, 0 }));
    EXPECT_EQ(refreshes.size(), 6u) << "a refused command refreshes nothing";
}

TEST_F(EditingViewTest, AdvancedKeepOutOptionsFromTheToolbar)
{
    gPadTable.append(namedPad("U1", "1", 500, 500, 1));
    gPadTable.append(namedPad("U10", "1", 600, 500, 2));
    gPadTable.append(namedPad("R1", "1", 800, 800, 1));
    showBoard();
    registry.run("BV_KeepOut_Mode");
    // The dialog is answered from inside. Execute Global keeps the pad count at 3, and since no
    // other step marks R1, it is the step that marks every pad. The specific clear of " U1 " then
    // unmarks U1 and U10 by prefix, with the blanks dropped.
    whenDialogShown([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("frmBRKeepOut"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Advanced Keep Out Options"));
        clickButton(dialog, "cmdExecuteGlobal");
        EXPECT_EQ(gPadTable.count(), 3);
        dialog.findChild<QRadioButton*>(QStringLiteral("optSpecificMakeNotKeepOut"))->click();
        dialog.findChild<QLineEdit*>(QStringLiteral("txtSpecificComponent"))
            ->setText(QStringLiteral(" U1 "));
        clickButton(dialog, "cmdExecuteSpecific");
        EXPECT_TRUE(dialog.isVisible()) << "Execute leaves the dialog open";
        clickButton(dialog, "cmdClose");
    });
    view->runToolbarButton("tlbKeepOutMode", QStringLiteral("BV_Advanced_KeepOutOptions"));
    EXPECT_EQ(statuses(), (std::vector<std::int16_t> { 0, 0, 100 }));
    EXPECT_TRUE(refreshes.empty());
}

// ---------------------------------------------------------------- components and pins

TEST_F(EditingViewTest, CreateComponentThenLoadPinsAndAddARowWithTheKeys)
{
    // X.1 is at (100, 100) and X.2 on the line X = 0. Four ROW.1 pads sit at X 200, 250, 300 and
    // 350 on Y 400, indices 2 to 5.
    gPadTable.append(namedPad("X", "1", 100, 100, 1));
    gPadTable.append(namedPad("X", "2", 0, 300, 1));
    for (int i = 0; i < 4; ++i)
        gPadTable.append(namedPad("ROW", "1", 200 + 50 * i, 400, 1));
    showBoard();

    cursorTo(100, 100);
    // L before any component name is set only shows the message and renames nothing.
    key(Qt::Key_L);
    EXPECT_EQ(messages.texts(), std::vector<std::string> { kNoComponentNameText });
    EXPECT_EQ(nameOf(0), "X.1");

    whenDialogShown([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("frmBRCreateComponent"));
        dialog.findChild<QLineEdit*>(QStringLiteral("txtCreateComponentName"))
            ->setText(QStringLiteral("U7"));
        dialog.findChild<QLineEdit*>(QStringLiteral("txtCreatePackageDescription"))
            ->setText(QStringLiteral("SOIC8"));
        dialog.close(); // the texts are kept however the dialog closes
    });
    // N opens the create dialog. The name and package typed there land in the globals even though
    // the dialog is closed rather than accepted.
    key(Qt::Key_N);
    EXPECT_EQ(gCreateComponentName, "U7");
    EXPECT_EQ(gCreateComponentPackage, "SOIC8");

    // L now gives the nearest pad pin 1 of U7 and the package SOIC8.
    key(Qt::Key_L);
    EXPECT_EQ(nameOf(0), "U7.1");
    EXPECT_EQ(std::as_const(gPadTable)[0].PackageDescription.trimmedRight(), "SOIC8");
    EXPECT_EQ(gCreateComponentName.size(), 20u) << "kept in its field form";
    // A pad on the line X = 0 is not loaded; the cursor still goes there.
    cursorTo(5, 290);
    key(Qt::Key_L);
    EXPECT_EQ(nameOf(1), "X.2");
    EXPECT_EQ(gBoardViewContext.CursorX, 0);

    // S, then Esc: nothing named, and the next S starts again.
    key(Qt::Key_S);
    // The prompt names U7.2, the next free pin after U7.1.
    EXPECT_EQ(prompt(),
        QStringLiteral("Add Series of Pins : Select U7.2 and Mark Pad (M) or ESC to Cancel"));
    key(Qt::Key_Escape);
    EXPECT_EQ(gSeriesOfPinsState, 0);
    EXPECT_TRUE(prompt().isEmpty());
    key(Qt::Key_M);
    EXPECT_EQ(gSeriesOfPinsState, 0) << "M waits for S";

    key(Qt::Key_S);
    // The first M picks the ROW pad at X 350 and the second the one at X 250. The row between them
    // is numbered from the first pick: X 350 becomes U7.2, X 300 U7.3 and X 250 U7.4. The pad at X
    // 200 lies outside the row and keeps ROW.1.
    cursorTo(352, 398);
    key(Qt::Key_M);
    EXPECT_EQ(gSeriesOfPinsState, 2);
    EXPECT_EQ(prompt(), QString::fromLatin1(kSeriesEndPrompt));
    cursorTo(249, 401);
    key(Qt::Key_M);
    EXPECT_EQ(gSeriesOfPinsState, 0);
    EXPECT_TRUE(prompt().isEmpty());
    EXPECT_EQ(nameOf(2), "ROW.1");
    EXPECT_EQ(nameOf(3), "U7.4");
    EXPECT_EQ(nameOf(4), "U7.3");
    EXPECT_EQ(nameOf(5), "U7.2");
    for (std::int16_t changed : refreshes)
        EXPECT_EQ(changed, 0) << "naming pads adds no test point";
}

TEST_F(EditingViewTest, RenameViasFromTheMenuAfterTheQuestion)
{
    gPadTable.append(namedPad("VIA", "1", 100, 100, 0));
    gPadTable.append(namedPad("VIA", "1", 200, 100, 0));
    TestPointRecord tp;
    tp.Component = "VIA";
    tp.X = 100;
    tp.Y = 100;
    tp.Access = 1;
    gTestPointTable.append(tp);
    showBoard();

    // With No, the vias keep their names. The question is shown once, with default button 2.
    messages.answer(MsgResult::No);
    trigger("mnuBV_RenameVias");
    EXPECT_EQ(nameOf(0), "VIA.1");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, kRenameViasText);
    EXPECT_EQ(messages.shown()[0].defaultButton, 2);

    messages.answer(MsgResult::Yes);
    // With Yes, both vias are numbered in pad order while the test point keeps VIA, and the last
    // refresh is given -1.
    trigger("mnuBV_RenameVias");
    EXPECT_EQ(nameOf(0), "VIA1.1");
    EXPECT_EQ(nameOf(1), "VIA2.1");
    EXPECT_EQ(std::as_const(gTestPointTable)[0].Component.trimmedRight(), "VIA");
    ASSERT_FALSE(refreshes.empty());
    EXPECT_EQ(refreshes.back(), -1) << "marked changed before the refresh";
}

// -------------------------------------------------------------------------- removal

class RemovalViewTest : public EditingViewTest
{
protected:
    // IN is on layer 1, TH on all layers, OTHER on layer 2, and OUT far outside. Tracks 1 and 2
    // lie inside on layers 1 and 2. There is one test point IN on each of sides 1 and 2 at (150,
    // 150). showBoard comes last so the view starts with these tables.
    void SetUp() override
    {
        EditingViewTest::SetUp();
        gPadTable.append(namedPad("IN", "1", 150, 150, 1));
        gPadTable.append(namedPad("TH", "1", 160, 160, 0));
        gPadTable.append(namedPad("OTHER", "1", 170, 170, 2));
        gPadTable.append(namedPad("OUT", "1", 900, 900, 1));
        gTracks.append(1, 110, 110, 190, 190, 1, 5, 0);
        gTracks.append(2, 110, 110, 190, 190, 2, 5, 0);
        for (LayerCode side : { 1, 2 }) {
            TestPointRecord tp;
            tp.Component = "IN";
            tp.X = 150;
            tp.Y = 150;
            tp.Access = side;
            gTestPointTable.append(tp);
        }
        showBoard();
    }
};

TEST_F(RemovalViewTest, NeedsASelectionWindow)
{
    // Without a selection window, the menu item only shows its message.
    trigger("mnuBV_RemoveCADData");
    EXPECT_EQ(messages.texts(),
        std::vector<std::string> {
            "This action is available when a selection window is active in the Board View" });
    EXPECT_EQ(gPadTable.count(), 4);
    EXPECT_TRUE(refreshes.empty());
}

TEST_F(RemovalViewTest, DisplayLayerOnlyThenAllLayersWhichTheTestPointDeletionShares)
{
    selectWindow(100, 100, 200, 200);
    whenDialogShown([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("frmKTV_DeleteCadDataConfirmDialog"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Confirm CAD Data Deletion"));
        // Removing on the display layer takes IN, TH, track 1 and the side 1 test point. It gives
        // one refresh and records gRemoveAllLayers as 0.
        clickButton(dialog, "cmdDeleteOnDisplayLayer");
    });
    trigger("mnuBV_RemoveCADData");
    EXPECT_EQ(gPadTable.count(), 2) << "the pads of layer 1 and of all layers";
    EXPECT_EQ(gTracks.count(), 1);
    EXPECT_EQ(gTestPointTable.count(), 1);
    EXPECT_EQ(refreshes, std::vector<std::int16_t> { -1 });
    EXPECT_TRUE(prompt().isEmpty());
    EXPECT_EQ(gRemoveAllLayers, 0);

    // All layers, chosen once, also applies to the test points' deletion by selection window.
    whenDialogShown([](QDialog& dialog) { clickButton(dialog, "cmdDeleteOnAllLayers"); });
    // All layers then takes OTHER, track 2 and the other test point, leaving only OUT, and records
    // -1.
    trigger("mnuBV_RemoveCADData");
    EXPECT_EQ(gRemoveAllLayers, -1);
    EXPECT_EQ(gPadTable.count(), 1);
    EXPECT_EQ(gTracks.count(), 0);
    EXPECT_EQ(gTestPointTable.count(), 0);

    TestPointRecord tp;
    tp.X = tp.Y = 150;
    tp.Access = 2;
    gTestPointTable.append(tp);
    // The new test point is on side 2. D in test-point mode still removes it through the active
    // selection window, because the -1 is kept.
    registry.run("BV_TestPoint_Mode");
    key(Qt::Key_D);
    EXPECT_EQ(gTestPointTable.count(), 0);
    EXPECT_EQ(prompt(), QString::fromLatin1(kRemovingTestPointsText));
}

TEST_F(RemovalViewTest, CancelAndTheCloseBoxRemoveNothing)
{
    // Starting from -1 shows that neither Cancel nor the close box overwrites the stored choice.
    gRemoveAllLayers = -1;
    selectWindow(100, 100, 200, 200);
    whenDialogShown([](QDialog& dialog) { clickButton(dialog, "cmdCancel"); });
    trigger("mnuBV_RemoveCADData");
    // Cancel sets the cancelled flag to -1 and removes nothing.
    EXPECT_EQ(gRemoveCadDataCancelled, -1);
    EXPECT_EQ(gPadTable.count(), 4);

    gRemoveCadDataCancelled = 0; // as after an earlier answer
    // With the flag reset, closing the dialog by its close box must also remove nothing.
    whenDialogShown([](QDialog& dialog) { dialog.close(); });
    trigger("mnuBV_RemoveCADData");
    EXPECT_EQ(gPadTable.count(), 4);
    EXPECT_EQ(gTestPointTable.count(), 2);
    EXPECT_EQ(gRemoveAllLayers, -1) << "the last answer is kept";
    EXPECT_TRUE(refreshes.empty());
}

TEST_F(RemovalViewTest, ARemovalThatFailsHalfWayChangesNothing)
{
    // A full copy of the board is taken so the tables can be compared record by record afterwards.
    const BoardModel before = gBoardModel;
    // The refresh that follows the removal now throws. The pads, tracks and test points must then
    // be left as they were, and the error must be shown.
    registry.add("TL_Display_AllViews", [] { throw std::runtime_error("refresh failed"); });
    selectWindow(100, 100, 200, 200);
    whenDialogShown([](QDialog& dialog) { clickButton(dialog, "cmdDeleteOnAllLayers"); });
    trigger("mnuBV_RemoveCADData");
    // Both the number of stored pad records and every pad must match the copy.
    EXPECT_EQ(gPadTable.records().size(), before.PadTable.records().size());
    EXPECT_TRUE(std::equal(gPadTable.begin(), gPadTable.end(), before.PadTable.begin()));
    EXPECT_EQ(gTracks, before.Tracks);
    EXPECT_EQ(gTestPointTable.count(), 2);
    EXPECT_FALSE(messages.texts().empty()) << "the error is shown";
}

} // namespace
