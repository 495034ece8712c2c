// Fault entry and net highlighting: the typed faults looked up as the operator types them, the
// two highlight records set, swapped and emptied, the labels and the drawing that follow, all
// reached through the board view's key F and menu item.
#include "qt_test_environment.h"
#include <QCheckBox>
#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "boardview/fault_entry.h"
#include "boardview/fixture_board.h"
#include "boardview/info/fault_information_window.h"
#include "boardview/info/info_commands.h"
#include "boardview/info/net_information_window.h"
#include "boardview/info/net_lists.h"
#include "boardview/main_window_fixture.h"
#include "boardview/query_windows.h"
#include "database/board_query.h"
#include "database/settings.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

// Builds a round 40 x 40 thou pad on the given net through the fixture's pad(), then replaces the
// default pin "1" and the name "NET" with the ones given.
PadRecord netPad(const char* component, const char* pin, double x, double y, LayerCode access,
    std::int32_t net, const char* netName)
{
    PadRecord p = pad(component, x, y, 1, 40, 40, access, net);
    p.Pin = pin;
    p.NetName = netName;
    return p;
}

// Net 5 "GND" on U1.1 (top) and R1.2 (through); net 9 "VCC" on U1.2 (bottom, beside C1.1) and
// C1.1 (top); net 0 with a blank name on J1.1.
void buildNets()
{
    // The append order fixes the indices the look-ups return: U1.1 is 0, U1.2 is 1, C1.1 is 2,
    // R1.2 is 3 and J1.1 is 4. Access 1 is top, 2 is bottom and 0 is through.
    gPadTable.append(netPad("U1", "1", 200, 200, 1, 5, "GND"));
    gPadTable.append(netPad("U1", "2", 560, 600, 2, 9, "VCC"));
    gPadTable.append(netPad("C1", "1", 600, 600, 1, 9, "VCC"));
    gPadTable.append(netPad("R1", "2", 800, 300, 0, 5, "GND"));
    gPadTable.append(netPad("J1", "1", 900, 900, 1, 0, ""));
}

// ---------------------------------------------------------------------- the plain look-ups

TEST(FaultEntryLookup, TypedNetNumbersRoundHalfToEven)
{
    struct Case {
        const char* text;
        std::optional<std::int32_t> net;
    };
    // Halves round to the even neighbour, so 12.5 gives 12 and 13.5 gives 14. Empty or non-numeric
    // text gives 0, a leading blank and trailing letters still give 7, and a value past the 32-bit
    // range gives no net at all.
    const Case cases[] = { { "12.5", 12 }, { "13.5", 14 }, { "", 0 }, { "abc", 0 }, { " 7x", 7 },
        { "-3", -3 }, { "99999999999", std::nullopt }, { "2147483647", 2147483647 } };
    for (const Case& c : cases)
        EXPECT_EQ(typedNetNumber(c.text), c.net) << c.text;
}

TEST(FaultEntryLookup, NamesAreComparedAsTypedAgainstTheFields)
{
    // This plain test has no fixture, so the model is emptied first and only the five nets are
    // present.
    gBoardModel.reset();
    buildNets();
    // Each name look-up asks from layer 1 and returns a pad index or kNotFound.
    const auto byName = [](const std::string& text) {
        return findFaultPad(gBoardModel, FaultEntryForm::NetName, { text, {}, {} }, 1);
    };
    // This gives 1 even from the top layer: the name form returns VCC's first pad U1.2, which lies
    // on the bottom, so it does not filter by side.
    EXPECT_EQ(byName("VCC"), 1);
    EXPECT_EQ(byName("VCC   "), 1) << "trailing blanks make no difference";
    EXPECT_EQ(byName("vcc"), kNotFound) << "case-sensitive";
    EXPECT_EQ(byName(" VCC"), kNotFound) << "a leading blank is kept";
    EXPECT_EQ(byName(""), 4) << "the blank name of J1";
    // "GND" plus 47 blanks fills exactly 50 characters, so "tail" falls outside the compared part
    // and U1.1 at index 0 matches.
    EXPECT_EQ(byName("GND" + std::string(47, ' ') + "tail"), 0) << "the first 50 characters";

    const auto byPin = [](const char* component, const char* pin, LayerCode layer) {
        return findFaultPad(
            gBoardModel, FaultEntryForm::ComponentPin, { {}, component, pin }, layer);
    };
    // Unlike the name form, the component-and-pin form does filter by side: U1.2 has access 2, so
    // asking from layer 1 fails.
    EXPECT_EQ(byPin("U1", "2", 1), kNotFound) << "a pin on the other side";
    EXPECT_EQ(byPin("U1", "2", 2), 1);
    EXPECT_EQ(byPin("R1", "2", 2), 3) << "through pads from either side";

    // 8.5 rounds to the even 8, and no pad has net 8. In the next look-up 9.4 rounds to 9, which
    // gives VCC's first pad at index 1.
    EXPECT_EQ(
        findFaultPad(gBoardModel, FaultEntryForm::NetNumber, { "8.5", {}, {} }, 1), kNotFound);
    EXPECT_EQ(findFaultPad(gBoardModel, FaultEntryForm::NetNumber, { "9.4", {}, {} }, 1), 1);
    // Text that is not a number reads as net 0, the blank-named J1.1 at index 4.
    EXPECT_EQ(findFaultPad(gBoardModel, FaultEntryForm::NetNumber, { "x", {}, {} }, 1), 4);
    // Only selections 1 to 3 name a form; 0 and 4 map to none.
    EXPECT_EQ(faultEntryForm(0), std::nullopt);
    EXPECT_EQ(faultEntryForm(4), std::nullopt);
}

// ------------------------------------------------------------------ through the board view

class FaultEntryViewTest : public BoardViewInMainWindowTest
{
protected:
    void SetUp() override
    {
        BoardViewInMainWindowTest::SetUp();
        // The nets are added before showBoard, so the first picture drawn already holds them.
        buildNets();
        showBoard();
        // The tests overwrite the process-wide form selection; TearDown puts this saved value
        // back.
        savedSelection_ = gCfgFESelection;
    }
    void TearDown() override
    {
        gCfgFESelection = savedSelection_;
        BoardViewInMainWindowTest::TearDown();
    }
    // Presses F with the form chosen and types the boxes of the strip, then OK.
    void enterFaults(std::int16_t form, std::vector<std::pair<const char*, QString>> boxes)
    {
        // The F key reads this setting to choose which strip opens.
        gCfgFESelection = form;
        bool shown = false;
        // The hook is registered before the key press and runs when the modal strip opens. The
        // flag proves that the strip appeared at all.
        whenDialogShown([&](QDialog& dialog) {
            shown = true;
            for (const auto& [name, text] : boxes) {
                auto* box = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
                ASSERT_NE(box, nullptr) << name;
                EXPECT_TRUE(box->text().isEmpty()) << "every opening starts empty";
                box->setText(text);
            }
            // OK applies the typed boxes to the two highlight records before the key press
            // returns.
            clickButton(dialog, "cmdOK");
        });
        QTest::keyClick(view->picture(), Qt::Key_F);
        EXPECT_TRUE(shown);
    }
    QString label(int fault) const { return view->faultLabel(fault); }
    // The picture after a highlight change is exactly what a full redraw paints.
    void expectSameAsFullRedraw()
    {
        // A deep copy is taken before GE_Redraw repaints the board, so it keeps the pixels exactly
        // as the partial update left them.
        const QImage partial = view->boardPicture().board().copy();
        GE_Redraw(gBoardViewContext);
        const QImage full = view->boardPicture().board();
        ASSERT_EQ(partial.size(), full.size());
        // Every pixel is compared, so a single stale pixel left by the partial repaint fails the
        // test.
        int differing = 0;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                differing += partial.pixel(x, y) != full.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
    QColor pixelAt(double x, double y) const
    {
        // Maps board thou to a pixel of the board image; toPoint rounds to the nearest pixel.
        const QPointF p = view->boardPicture().mapping().point(x, y);
        return QColor(view->boardPicture().board().pixel(p.toPoint()));
    }

    std::int16_t savedSelection_ = 0;
};

// Pads with blanks or cuts to 50 characters, the fixed width in which net names are stored and
// shown.
std::string name50(const char* name)
{
    std::string s(name);
    s.resize(50, ' ');
    return s;
}

TEST_F(FaultEntryViewTest, NetNamesSetBothRecordsThenSwapThemAndAResetEmptiesThem)
{
    // Form 1 is the net-name strip (its dialog is frmBRFaultNetName).
    enterFaults(1, { { "txtNet1", "GND" }, { "txtNet2", "VCC" } });
    EXPECT_EQ(gHighlightNet1.NetNumber, 5);
    EXPECT_EQ(gHighlightNet1.NetName, name50("GND"));
    EXPECT_EQ(gHighlightNet1.X, 200);
    EXPECT_EQ(gHighlightNet2.NetNumber, 9);
    // VCC's first pad U1.2 (X 560) is on the bottom while the top layer is shown, so the record
    // takes C1.1 at X 600.
    EXPECT_EQ(gHighlightNet2.X, 600) << "VCC's first pad is on the bottom: the nearest top pad";
    // The label is "Fault N", two blanks, then the stored 50-wide name.
    EXPECT_EQ(label(1), QString::fromStdString("Fault 1  " + name50("GND")));
    EXPECT_EQ(label(2), QString::fromStdString("Fault 2  " + name50("VCC")));
    EXPECT_EQ(gBoardViewContext.Highlight1, gHighlightNet1) << "copied into the view";
    // The cursor stays at 560, the X of U1.2 returned by the lookup for fault 2, not the 600 of
    // C1.1 that the record took.
    EXPECT_EQ(gBoardViewContext.CursorX, 560) << "the cursor rests on the last pad found";
    EXPECT_EQ(refreshes.size(), 2u) << "the clear, then one refresh of every view";
    // Fault 1 draws red and fault 2 blue; the other pad checked belongs to fault 2's net.
    EXPECT_EQ(pixelAt(200, 200), QColor(255, 0, 0)) << "fault 1 red";
    EXPECT_EQ(pixelAt(600, 600), QColor(0, 0, 255)) << "fault 2 blue";
    expectSameAsFullRedraw();

    // Entering the names the other way round swaps the records, so each pad takes the other
    // colour.
    enterFaults(1, { { "txtNet1", "VCC" }, { "txtNet2", "GND" } });
    EXPECT_EQ(gHighlightNet1.NetNumber, 9);
    EXPECT_EQ(gHighlightNet2.NetNumber, 5);
    EXPECT_EQ(pixelAt(200, 200), QColor(0, 0, 255));
    EXPECT_EQ(pixelAt(600, 600), QColor(255, 0, 0));
    expectSameAsFullRedraw();

    // Keys 1, 2 and 0 repaint only what changes, and the picture is still the full one.
    cursorTo(790, 310);
    // Key 2 takes fault 2 from the pad nearest the cursor at (790, 310), which is R1.2 at (800,
    // 300), still on GND.
    QTest::keyClick(view->picture(), Qt::Key_2);
    EXPECT_EQ(gHighlightNet2.X, 800);
    expectSameAsFullRedraw();
    QTest::keyClick(view->picture(), Qt::Key_0);
    // U1.1 was blue, drawn for fault 2 on GND; after key 0 it draws plain green, so that highlight
    // is gone.
    EXPECT_EQ(pixelAt(200, 200), QColor(0, 255, 0)) << "back to a plain top pad";
    expectSameAsFullRedraw();

    // Resetting the model also empties both highlight records.
    gBoardModel.reset();
    EXPECT_EQ(gHighlightNet1, NetHighlight {});
    EXPECT_EQ(gHighlightNet2, NetHighlight {});
}

TEST_F(FaultEntryViewTest, ANameThatMatchesNothingLeavesThatFaultEmptyAndAppliesTheOther)
{
    // "gnd" fails the case-sensitive match, so only fault 1 stays empty.
    enterFaults(1, { { "txtNet1", "gnd" }, { "txtNet2", "VCC" } });
    EXPECT_EQ(gHighlightNet1, NetHighlight {});
    // With no match the label keeps its prefix and two blanks and carries no name.
    EXPECT_EQ(label(1), QStringLiteral("Fault 1  "));
    EXPECT_EQ(gHighlightNet2.NetNumber, 9);
}

TEST_F(FaultEntryViewTest, NetNumbersAndComponentPinsLabelAsTyped)
{
    // Form 2 reads net numbers: 4.5 rounds to the even 4, and no pad has net 4.
    enterFaults(2, { { "txtNet1", "4.5" }, { "txtNet2", "9" } });
    EXPECT_EQ(gHighlightNet1, NetHighlight {}) << "4.5 means net 4: none";
    EXPECT_EQ(gHighlightNet2.NetNumber, 9);
    // The number form labels with the text as typed, unpadded, not with the net name.
    EXPECT_EQ(label(2), QStringLiteral("Fault 2  9"));

    enterFaults(
        3, { { "txtComp1", "R1" }, { "txtPin1", "2" }, { "txtComp2", "U1" }, { "txtPin2", "2" } });
    EXPECT_EQ(gHighlightNet1.NetNumber, 5);
    EXPECT_EQ(gHighlightNet1.X, 800);
    EXPECT_EQ(label(1), QStringLiteral("Fault 1  R1.2"));
    EXPECT_EQ(gHighlightNet2, NetHighlight {}) << "U1.2 lies on the other side";
    EXPECT_EQ(label(2), QStringLiteral("Fault 2  "));
}

TEST_F(FaultEntryViewTest, OtherSelectionsOpenNothingAndTheMenuItemOpensTheStrip)
{
    // Selections 0 and 4 have no form, so the entry call returns without opening any dialog.
    for (std::int16_t selection : { 0, 4 }) {
        gCfgFESelection = selection;
        view->BV_FaultEntry();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    gCfgFESelection = 1;
    QString shownName;
    whenDialogShown([&](QDialog& dialog) {
        shownName = dialog.objectName();
        EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
        dialog.findChild<QLineEdit*>(QStringLiteral("txtNet2"))->setText(QStringLiteral("VCC"));
        dialog.reject(); // closing it any way applies the boxes
    });
    trigger("mnuBV_FaultEntry");
    EXPECT_EQ(shownName, QStringLiteral("frmBRFaultNetName"));
    EXPECT_EQ(gHighlightNet2.NetNumber, 9);
}

// ------------------------------------------------------------------ queries and display

class QueryViewTest : public FaultEntryViewTest
{
protected:
    // Presses the key and returns what the query window shows in the box.
    std::map<std::string, QString> query(Qt::Key key, std::vector<const char*> boxes)
    {
        // The box texts are read inside the hook, while the modal query window is still open.
        std::map<std::string, QString> shown;
        whenDialogShown([&](QDialog& dialog) {
            auto* window = dynamic_cast<QueryWindow*>(&dialog);
            ASSERT_NE(window, nullptr);
            for (const char* box : boxes)
                shown[box] = window->boxText(box);
            // Every box shows its text from the start: a name padded to its field's width
            // would otherwise be scrolled out of view by its trailing blanks.
            for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>())
                EXPECT_EQ(edit->cursorPosition(), 0) << edit->objectName().toStdString();
            // Typing into a box stores nothing.
            dialog.findChild<QLineEdit*>(QStringLiteral("txtComponent"))
                ->setText(QStringLiteral("XX"));
            clickButton(dialog, "cmdClose");
        });
        QTest::keyClick(view->picture(), key);
        return shown;
    }
};

TEST_F(QueryViewTest, QueryPadShowsTheNearestPadAndSnapsTheCursor)
{
    // Pad 3 is R1.2. Distinct values in its other fields let each box be matched to its field.
    gPadTable[3].HoleSize = 35;
    gPadTable[3].FeatureRotation = 90;
    gPadTable[3].FeatureSizeX = 62.5;
    gPadTable[3].Status = 100;
    // The nearest pad to (750, 320) is R1.2 at (800, 300), about 54 thou away; C1.1 is about 317
    // thou away.
    cursorTo(750, 320);
    auto shown = query(Qt::Key_P,
        { "txtComponent", "txtPin", "txtNetName", "txtX", "txtY", "txtAccess", "txtFeatureShape",
            "txtFeatureX", "txtHoleSize", "txtStatus", "txtFeatureRotation" });
    // The component field is 20 characters wide, so "R1" is followed by 18 blanks.
    EXPECT_EQ(shown["txtComponent"], QString::fromStdString("R1" + std::string(18, ' ')));
    EXPECT_EQ(shown["txtPin"].trimmed(), QStringLiteral("2"));
    EXPECT_EQ(shown["txtNetName"], QString::fromStdString(name50("GND")));
    EXPECT_EQ(shown["txtX"], QStringLiteral("800"));
    EXPECT_EQ(shown["txtY"], QStringLiteral("300"));
    EXPECT_EQ(shown["txtAccess"], QStringLiteral("0"));
    EXPECT_EQ(shown["txtFeatureShape"], QStringLiteral("Round"));
    EXPECT_EQ(shown["txtFeatureX"], QStringLiteral("62.5"));
    EXPECT_EQ(shown["txtHoleSize"], QStringLiteral("35"));
    EXPECT_EQ(shown["txtStatus"], QStringLiteral("100"));
    EXPECT_EQ(shown["txtFeatureRotation"], QStringLiteral("90"));
    // The query snaps the cursor onto the pad it shows.
    EXPECT_EQ(gBoardViewContext.CursorX, 800);
    EXPECT_EQ(gBoardViewContext.CursorY, 300);
    // Read through std::as_const so the check uses the const accessor and leaves the table
    // untouched.
    EXPECT_EQ(std::as_const(gPadTable)[3].Component.trimmedRight(), "R1") << "nothing stored";
}

TEST_F(QueryViewTest, EqualDistancesShowTheLaterPadAndNothingNearShowsNone)
{
    // Q1.1 is appended at index 5, so it comes after U1.1 in table order.
    gPadTable.append(netPad("Q1", "1", 400, 200, 1, 3, "A"));
    cursorTo(300, 200); // 100 thou from U1.1 and from Q1.1
    // Both pads are exactly 100 thou from the cursor; the tie goes to the later one in the table,
    // Q1.1.
    EXPECT_EQ(query(Qt::Key_P, { "txtComponent" })["txtComponent"].trimmed(), QStringLiteral("Q1"));

    // Shapes 0 and 5 have no name, and each named code maps to its word.
    for (auto [shape, name] : { std::pair { 0, "" }, { 1, "Round" }, { 2, "Square" }, { 5, "" },
             { 6, "Rectangle" }, { 10, "Hole" } })
        EXPECT_EQ(featureShapeName(static_cast<std::int16_t>(shape)), name) << shape;

    // The table is left with one bottom pad only.
    gBoardModel.reset();
    gPadTable.append(netPad("U9", "1", 500, 500, 2, 1, "X"));
    view->BV_Display_GlobalToBoardView();
    cursorTo(480, 480);
    const auto shown = query(Qt::Key_P, { "txtComponent", "txtX" });
    // No pad lies on the shown top layer, so the window shows "none" and leaves the coordinate
    // boxes empty.
    EXPECT_EQ(shown.at("txtComponent"), QStringLiteral("none")) << "the only pad is on the bottom";
    EXPECT_EQ(shown.at("txtX"), QString());
    EXPECT_EQ(gBoardViewContext.CursorX, 480) << "the cursor stays";
}

TEST_F(QueryViewTest, QueryTestPointOnlyFromItsOwnLayer)
{
    // The top test point carries net 5 so the shown net number proves which point was picked. The
    // bottom one is appended first, at index 0.
    TestPointRecord top = testPoint("U1", 200, 200, 1, { 0, 0, 0, 0, 0 });
    top.NetNumber = 5;
    top.NetName = "GND";
    gTestPointTable.append(testPoint("U1", 300, 200, 2, { 0, 0, 0, 0, 0 }));
    gTestPointTable.append(top);
    cursorTo(290, 210);
    auto shown = query(Qt::Key_T, { "txtComponent", "txtNetNo", "txtX", "txtLayer" });
    // The bottom point at (300, 200) is about 14 thou from the cursor and the top one about 91,
    // but only the top one is on the shown layer.
    EXPECT_EQ(shown["txtX"], QStringLiteral("200")) << "the nearer test point is on the bottom";
    EXPECT_EQ(shown["txtNetNo"], QStringLiteral("5"));
    EXPECT_EQ(shown["txtLayer"], QStringLiteral("1"));
    EXPECT_EQ(gBoardViewContext.CursorX, 200);

    // Removing index 1 removes the top point, leaving only the bottom one, so the query finds none
    // and the cursor does not move.
    gTestPointTable.removeAt(1);
    cursorTo(290, 210);
    shown = query(Qt::Key_T, { "txtComponent", "txtX" });
    EXPECT_EQ(shown["txtComponent"], QStringLiteral("none"));
    EXPECT_EQ(gBoardViewContext.CursorX, 290);
}

TEST_F(FaultEntryViewTest, DisplayOptionsChangeTheDrawingHoweverTheDialogCloses)
{
    std::vector<std::int16_t> componentViewPads;
    // Each run of this command records the DisplayPads value it sees, one entry for each time the
    // options are applied.
    registry.add("TL_Display_GlobalToComponentView",
        [&] { componentViewPads.push_back(gBoardModel.DisplayPads); });
    const QColor background = view->boardPicture().background();
    const QColor green(0, 255, 0);
    // C1.1, a round top pad 40 thou across: its centre and its outline on the row through it.
    const auto outlineDrawn = [&] {
        const QPointF c = view->boardPicture().mapping().point(600, 600);
        const double r = view->boardPicture().mapping().lengthX(20);
        // Scans the pixel row through the centre, from half the 20 thou radius out to two pixels
        // past the edge, looking for the pad's green.
        for (int x = int(c.x() + r / 2); x <= int(c.x() + r) + 2; ++x)
            if (QColor(view->boardPicture().board().pixel(x, int(c.y()))) == green)
                return true;
        return false;
    };
    ASSERT_EQ(pixelAt(600, 600), green);
    ASSERT_TRUE(outlineDrawn());

    const auto options = [&](std::vector<std::pair<const char*, bool>> boxes, bool viaOk) {
        // The hook sets each named check box, then leaves either by OK or by rejecting.
        whenDialogShown([&, boxes, viaOk](QDialog& dialog) {
            for (const auto& [name, on] : boxes)
                dialog.findChild<QCheckBox*>(QString::fromLatin1(name))->setChecked(on);
            if (viaOk)
                clickButton(dialog, "cmdOK");
            else
                dialog.reject();
        });
        trigger("mnuBV_Display_Options");
    };
    options({ { "chkIPCSolid", false } }, true);
    EXPECT_EQ(gBoardModel.DisplaySolidPads, 0);
    // With solid pads off only the outline is drawn, so the centre shows the background.
    EXPECT_EQ(pixelAt(600, 600), background) << "outlines only: the centre is empty";
    EXPECT_TRUE(outlineDrawn()) << "the outline stays";

    options({ { "chkIPCPadData", false } }, false);
    // Rejecting still applies the boxes; pads off removes the outline and the centre, and the
    // view's ShowPads follows.
    EXPECT_EQ(gBoardModel.DisplayPads, 0) << "closing without OK applies too";
    EXPECT_FALSE(outlineDrawn());
    EXPECT_EQ(pixelAt(600, 600), background);
    EXPECT_EQ(gBoardViewContext.ShowPads, 0);
    // The command ran once for each application of the options: once with pads on (1), then with
    // pads off (0).
    EXPECT_EQ(componentViewPads, (std::vector<std::int16_t> { 1, 0 }));

    options({ { "chkIPCPadData", true }, { "chkIPCSolid", true } }, true);
    EXPECT_EQ(pixelAt(600, 600), green);
    // A reset puts both display settings back to 1.
    gBoardModel.reset();
    EXPECT_EQ(gBoardModel.DisplayPads, 1);
    EXPECT_EQ(gBoardModel.DisplaySolidPads, 1);
}

// --------------------------------------------------------------- information windows

std::string dump(const FlexGridModel& grid)
{
    std::string out;
    for (int r = 0; r < grid.rows(); ++r) {
        // Columns 0 and 1 are skipped; columns 2 to 6 are Component, Pin, Package, Access/Layer
        // and TP.
        for (int c = 2; c < grid.columns(); ++c) {
            QString text = grid.text(r, c).trimmed();
            // Data rows in the TP column hold a picture rather than text, which the dump marks as
            // [TP].
            if (c == 6 && r > 0 && grid.cellPicture(r, c) != 0)
                text = QStringLiteral("[TP]");
            // Columns are joined by bars, with no bar after the last one.
            out += text.toStdString() + (c + 1 < grid.columns() ? "|" : "");
        }
        out += "\n";
    }
    return out;
}

class InformationViewTest : public FaultEntryViewTest
{
protected:
    void SetUp() override
    {
        FaultEntryViewTest::SetUp();
        // The getters are lambdas, so the window and view are looked up when a command runs, not
        // at install time.
        installBoardViewInfoCommands(
            registry, [this] { return static_cast<QWidget*>(window.get()); },
            [this] { return view; });
        // Counts how often the live-instrument window is asked for.
        registry.add("frmBRProberLiveInstrument", [this] { ++liveInstrument; });
    }
    int liveInstrument = 0;
};

TEST_F(InformationViewTest, FaultListsDumpedAndChoosingAPadMovesTheCursor)
{
    // A through VIA on GND lets the test check that fault lists leave vias out while the net list
    // counts them.
    gPadTable.append(netPad("VIA", "1", 700, 250, 0, 5, "GND"));
    // A bottom test point at R1.2's place and pin makes R1's row show [TP].
    gTestPointTable.append(testPoint("R1", 800, 300, 2, { 0, 0, 0, 0, 0 }));
    gTestPointTable[0].Pin = "2";
    enterFaults(1, { { "txtNet1", "GND" }, { "txtNet2", "VCC" } });

    bool shown = false;
    whenDialogShown([&](QDialog& dialog) {
        shown = true;
        auto& info = dynamic_cast<FaultInformationWindow&>(dialog);
        EXPECT_EQ(dump(info.grid(1)),
            "Component|Pin|Package|Access/Layer|TP\n"
            "U1|1|PKG|1|\n"
            "R1|2|PKG|0|[TP]\n");
        EXPECT_EQ(dump(info.grid(2)),
            "Component|Pin|Package|Access/Layer|TP\n"
            "U1|2|PKG|2|\n"
            "C1|1|PKG|1|\n");
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblFault1"))->text(),
            QString::fromStdString("Fault : " + name50("GND")));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblFault1NoofPins"))->text(),
            QStringLiteral("2"))
            << "the via is not listed";
        const QModelIndex bottomAccess = info.grid(2).index(0, 5);
        // U1.2's access cell (2, bottom) is shaded; C1.1's top cell has no background.
        EXPECT_TRUE(info.grid(2).data(bottomAccess, Qt::BackgroundRole).isValid()) << "grey";
        EXPECT_FALSE(info.grid(2).data(info.grid(2).index(1, 5), Qt::BackgroundRole).isValid());

        info.listMouseDown(1, 1, 0, 2, 2);
        EXPECT_EQ(gBoardViewContext.CursorX, 800) << "R1.2";
        EXPECT_EQ(gBoardViewContext.CursorY, 300);
        EXPECT_EQ(info.focusWidget(), info.keyboardHandler(1));
        info.listKeyDown(1, 38); // up to U1.1
        EXPECT_EQ(gBoardViewContext.CursorX, 200);
        // U1.2 lies on the bottom, so choosing it leaves the cursor on U1.1.
        info.listMouseDown(2, 1, 0, 1, 2); // U1.2 on the bottom: nothing moves
        EXPECT_EQ(gBoardViewContext.CursorX, 200);
        EXPECT_FALSE(info.grid(1).isHighlighted(1)) << "a press in one list clears the other";
        clickButton(dialog, "cmdLiveInstrument");
        clickButton(dialog, "cmdClose");
    });
    trigger("mnuBV_Highlight_Fault_Information");
    EXPECT_TRUE(shown);
    EXPECT_EQ(liveInstrument, 1);
    // Browsing the lists moves only the cursor.
    EXPECT_EQ(gHighlightNet1.NetNumber, 5) << "the records are not changed";
}

TEST_F(InformationViewTest, NetListDumpedSortedAndHighlighted)
{
    gPadTable.append(netPad("VIA", "1", 700, 250, 0, 5, "GND"));
    bool shown = false;
    whenDialogShown([&](QDialog& dialog) {
        shown = true;
        auto& nets = dynamic_cast<NetInformationWindow&>(dialog);
        const auto listed = [&] {
            std::string out;
            for (const NetListRow& row : nets.nets().rows())
                out += std::string(trimBlanks(row.name)) + "=" + std::to_string(row.points) + ";";
            return out;
        };
        // GND counts U1.1, R1.2 and the VIA, giving 3 + 2 + 1 = 6 points over three nets.
        EXPECT_EQ(listed(), "GND=3;VCC=2;=1;") << "vias counted, a blank name too";
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblPlotNoNets"))->text(),
            QStringLiteral("Total Number of Nets : 3"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblPlotNoPoints"))->text(),
            QStringLiteral("Total Number of Points : 6"));
        EXPECT_EQ(nets.currentRow(), 3) << "the last net added";

        // Clicks on column 1 switch to number descending, then to ascending; column 0 then sorts
        // text descending, which puts the blank name last.
        nets.listMouseDown(0, 1);
        EXPECT_EQ(nets.sortState(), kNetSortNumberDescending);
        EXPECT_EQ(listed(), "GND=3;VCC=2;=1;");
        nets.listMouseDown(0, 1);
        EXPECT_EQ(nets.sortState(), kNetSortNumberAscending);
        EXPECT_EQ(listed(), "=1;VCC=2;GND=3;");
        nets.listMouseDown(0, 0);
        EXPECT_EQ(nets.sortState(), kNetSortTextDescending);
        EXPECT_EQ(listed(), "VCC=2;GND=3;=1;");

        // After that sort, row 1 is VCC and row 2 is GND; each is selected before pressing its
        // highlight button.
        nets.listMouseDown(1, 0); // VCC
        clickButton(dialog, "cmdHighlight2nd");
        nets.listMouseDown(2, 0); // GND
        clickButton(dialog, "cmdHighlight1st");
        clickButton(dialog, "cmdClose");
    });
    trigger("mnuBV_Net_Information");
    EXPECT_TRUE(shown);
    EXPECT_EQ(gHighlightNet1.NetNumber, 5);
    EXPECT_EQ(gHighlightNet2.NetNumber, 9);
    EXPECT_EQ(label(1), QString::fromStdString("Fault 1  " + name50("GND")));
    EXPECT_EQ(label(2), QString::fromStdString("Fault 2  " + name50("VCC")));
    // C1.1 is the top VCC pad, so fault 2 colours it blue.
    EXPECT_EQ(pixelAt(600, 600), QColor(0, 0, 255));
}

TEST_F(InformationViewTest, AnEmptyBoardListsNothingAndHighlightsNothing)
{
    gBoardModel.reset();
    whenDialogShown([&](QDialog& dialog) {
        auto& nets = dynamic_cast<NetInformationWindow&>(dialog);
        EXPECT_TRUE(nets.nets().rows().empty());
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblPlotNoNets"))->text(),
            QStringLiteral("Total Number of Nets : 0"));
        // With no rows, the highlight button leaves fault 1 empty.
        clickButton(dialog, "cmdHighlight1st");
        clickButton(dialog, "cmdClose");
    });
    registry.run("BV_Net_Information");
    EXPECT_EQ(gHighlightNet1, NetHighlight {});
    // The percentage is done over total, zero-padded to three digits: 1 of 2 gives 050 and 0 of 3
    // gives 000.
    EXPECT_EQ(netListProgressText(1, 1, 2), "Phase 1 : Building CAD Nets : 050%");
    EXPECT_EQ(netListProgressText(2, 0, 3), "Phase 2 : Counting Points On Net : 000%");
}

} // namespace
