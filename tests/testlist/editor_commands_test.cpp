// The editors run through their command keys on the test list: the test properties with the
// editor dialog answered, clearing and replacing, the alternate commands, find, inspection and the
// component pins list.
#include "platform/compat/operator_messages.h"
#include "prober/prober_state.h"
#include "qt_test_environment.h"
#include "screen_rules.h"
#include "signature/alternate_signatures.h"
#include "signature/live/live_view_commands.h"
#include "signature/live/live_view_keys.h"
#include "signature/live/test_properties_dialogs.h"
#include "testlist/editors/component_editors.h"
#include "testlist/editors/inspection.h"
#include "testlist/editors/pins_list.h"
#include "testlist/editors/pins_list_window.h"
#include "testlist/editors/test_list_editor_commands.h"
#include "testlist/editors/test_list_find_dialog.h"
#include "testlist/editors_board.h"
#include "testlist/test_list_rows.h"
#include "testlist/test_list_window.h"
#include "viewcore/view_context.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <gtest/gtest.h>

namespace ktv
{
namespace
{

    // The highlighted component is stored padded (padText to 20 characters, as the alternates test
    // expects), so it is trimmed before it is compared with a plain name.
    std::string shown()
    {
        return std::string(trimBlanks(gComponentViewContext.HighlightComponent));
    }

    // Compares point by point and stops at the first difference. It is used to show that a
    // cancelled or refused command left every test point and the critical nets as they were.
    bool samePoints(const BoardModel& a, const BoardModel& b)
    {
        if (a.TestPointTable.count() != b.TestPointTable.count())
            return false;
        for (std::int32_t i = 0; i < a.TestPointTable.count(); ++i)
            if (!(a.TestPointTable.at(i) == b.TestPointTable.at(i)))
                return false;
        return a.CriticalNets == b.CriticalNets;
    }

    // Gives the indices of one component's test points in gBoardModel. The tests reach a
    // component's first or second pin by indexing this result.
    std::vector<std::int32_t> pointsOf(const char* component)
    {
        return pointsOfComponents(gBoardModel, { component });
    }

    // Each test gets a freshly loaded board, its own registry and window, and recorded messages.
    // Dialogs never run modally: the runner records each dialog's objectName in opening order,
    // then answers it with answerDialog, or rejects it when none is set.
    class EditorCommands : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            editorsfixture::loadBoard();
            // Cleared so that shown() reports only what the test's own commands highlighted.
            gComponentViewContext.HighlightComponent.clear();
            gComponentViewContext.DisplayLayer = 1;
            // Messages must be recorded before any command runs, because the commands ask through
            // them. TearDown detaches them again.
            setOperatorMessages(&messages);
            registry.add("BV_Display_BoardView", [] {});
            // Both installers get providers that yield nullptr, so the commands run without any
            // live view object.
            installLiveViewCommands(registry, [] { return nullptr; }, {});
            installTestListEditorCommands(registry, [] { return nullptr; });
            // The window is built after the commands are installed and is given the same registry.
            // The first test shows that the commands' availability follows the window's lifetime.
            window = std::make_unique<TestListWindow>(registry);
            window->resize(900, 500);
            // Counted in place of the test list's own CNT column update.
            registry.add("TL_Update_Critical_Nets", [this] { ++cntUpdates; });
            // The name is pushed before answering, so a dialog opened from inside another, such as
            // the editor opened from the pins list, is listed after it.
            setLiveViewModalRunner([this](QDialog& d) {
                dialogs.push_back(d.objectName().toStdString());
                if (answerDialog)
                    answerDialog(d);
                else
                    d.reject();
            });
        }
        // The runner and the window go before the messages are detached. The find state is global,
        // so it is reset here or one test's search would carry into the next.
        void TearDown() override
        {
            setLiveViewModalRunner({});
            window.reset();
            setOperatorMessages(nullptr);
            testListFindState() = TestListFindState();
        }

        // Starts at 1 because row 0 is the header. An unknown name returns 0, the header row.
        int rowOf(const char* component)
        {
            for (int r = 1; r < window->grid().rows(); ++r)
                if (window->grid().text(r, kColComponent) == QLatin1String(component))
                    return r;
            return 0;
        }
        // Presses button 1 with no modifier. Later calls pass 2 to add a row (Ctrl) and 1 to
        // extend the selection (Shift).
        void select(const char* component) { window->gridMouseDown(1, 0, rowOf(component), 2); }

        CommandRegistry registry;
        RecordingMessages messages;
        std::unique_ptr<TestListWindow> window;
        std::vector<std::string> dialogs;
        // When empty, the runner rejects the dialog, which is how a test cancels.
        std::function<void(QDialog&)> answerDialog;
        int cntUpdates = 0;
    };

    // All ten keys are checked while the window lives. After it is destroyed, TL_ClearResults
    // stands for the rest.
    TEST_F(EditorCommands, TheCommandsAreThereWhileTheTestListIs)
    {
        for (const char* key : { "TL_SetAsaProperties", "TL_SetAsaPropertiesTolerance",
                 "TL_ClearResults", "TL_ReplaceReferenceSignatures", "TL_SaveAlternateSignatures",
                 "TL_DeleteAlternateSignatures", "TL_ComponentPinsList", "TL_Find", "TL_FindNext",
                 "TL_InspectionMode" })
            EXPECT_TRUE(registry.isAvailable(key)) << key;
        window.reset();
        EXPECT_FALSE(registry.isAvailable("TL_ClearResults"));
    }

    // The first run has no answerDialog, so the editor is rejected. Neither the points nor the
    // job's SetASA defaults may change.
    TEST_F(EditorCommands, SetTestPropertiesAppliedResetsTheSelectedComponentsAndCancelKeepsAll)
    {
        select("E1");
        const BoardModel before = gBoardModel;
        ASSERT_TRUE(registry.run("TL_SetAsaProperties"));
        EXPECT_EQ(dialogs, std::vector<std::string> { "frmBRSetASAProperties" });
        EXPECT_TRUE(samePoints(gBoardModel, before)); // cancelled
        EXPECT_EQ(gBoardModel.SetASA, before.SetASA); // the job's defaults too
        // The editor opened on E1's first pin with its differing values greyed.
        EXPECT_EQ(gTestPropertiesExchange.values.Tolerance, 10);
        // The greyed-field mask is the sum of bits 4 to 128 plus 1024: 252 + 1024 = 1276.
        EXPECT_EQ(gTestPropertiesExchange.differs, 1024u + 4 + 8 + 16 + 32 + 64 + 128);

        // The Yes is queued before Apply is clicked because the confirmation is asked during
        // Apply. The relearn Z box is checked so that LearnedZ is cleared as well.
        answerDialog = [this](QDialog& d) {
            auto* editor = dynamic_cast<TestPropertiesDialog*>(&d);
            ASSERT_NE(editor, nullptr);
            d.findChild<QCheckBox*>("chkProberRelearnZHeight")->setChecked(true);
            messages.answer(MsgResult::Yes);
            editor->cmdApply_Click();
        };
        ASSERT_TRUE(registry.run("TL_SetAsaProperties"));
        // Every slot of each selected pin ends with this reset tail and state 1. Only the
        // reference setup values (rf) differ from pin to pin.
        const std::string reset
            = " dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 matched=0\n";
        EXPECT_EQ(dumpSlots(gBoardModel, pointsOf("E1")),
            "E1.1/1 rf=4,1 state=1" + reset + "E1.1/2 rf=8,2 state=1" + reset
                + "E1.1/3 rf=2,4 state=1" + reset + "E1.1/4 rf=1,1 state=1" + reset
                + "E1.2/1 rf=4,1 state=1" + reset);
        EXPECT_EQ(gTestPointTable.at(pointsOf("E1")[0]).LearnedZ, 0);
        EXPECT_EQ(gTestPointTable.at(pointsOf("E1")[1]).Tolerance, 12); // greyed: kept its own
        const int row = rowOf("E1");
        EXPECT_EQ(window->grid().text(row, kColStatus), "2"); // needs learning
        EXPECT_EQ(window->grid().picture(row), 2);
        EXPECT_EQ(window->grid().text(row, kColNiPass), "0");
        // Q1 was not selected, so its slots must match the copy taken before.
        EXPECT_EQ(dumpSlots(gBoardModel, pointsOf("Q1")), dumpSlots(before, pointsOf("Q1")));
        EXPECT_EQ(shown(), "E1");
    }

    TEST_F(EditorCommands, ToleranceRegradesTheSelectedRows)
    {
        // The job default is set to 9 and checked again at the end: the tolerance dialog writes
        // only to the selected points, never to SetASA.
        gBoardModel.SetASA.Tolerance = 9;
        select("Q1");
        window->gridMouseDown(1, 2, rowOf("E1"), 2); // Ctrl: E1 as well
        answerDialog = [](QDialog& d) {
            auto* editor = dynamic_cast<TestToleranceDialog*>(&d);
            ASSERT_NE(editor, nullptr);
            auto* box = d.findChild<QLineEdit*>("txtHMXTdxASATolerance");
            box->setText("7");
            editor->cmdApply_Click();
        };
        ASSERT_TRUE(registry.run("TL_SetAsaPropertiesTolerance"));
        const auto points = pointsOf("E1");
        EXPECT_EQ(gTestPointTable.at(points[0]).Tolerance, 7);
        // With tolerance 7, E1's second pin now fails and its first passes, so each pin is graded
        // again against the new value.
        EXPECT_EQ(gTestPointTable.at(points[1]).Slot[0].Reference.SetupState, kSetupFail);
        EXPECT_EQ(gTestPointTable.at(points[0]).Slot[0].Reference.SetupState, kSetupPass);
        // Q1's pass, fail, pass at deviation 0 all pass now.
        EXPECT_EQ(window->grid().text(rowOf("Q1"), kColStatus), "4");
        EXPECT_EQ(window->grid().text(rowOf("Q1"), kColNiPass), "3");
        EXPECT_EQ(window->grid().text(rowOf("Q1"), kColNiDiff), "0");
        EXPECT_EQ(gBoardModel.SetASA.Tolerance, 9);
    }

    // Only Q1 is selected, yet Q1, TP9 and E1 all lose their results. No confirmation is asked,
    // and the highlight moves to row 1.
    TEST_F(EditorCommands, ClearResultsClearsEveryRowAndSelectsTheFirst)
    {
        select("Q1");
        ASSERT_TRUE(registry.run("TL_ClearResults"));
        for (const char* c : { "Q1", "TP9", "E1" })
            for (std::int32_t i : pointsOf(c))
                for (const SignatureSlot& s : gTestPointTable.at(i).Slot)
                    EXPECT_TRUE(s.Reference.SetupState < kSetupPass) << c;
        EXPECT_EQ(highlightedRows(window->grid()), std::vector<int> { 1 });
        // Learnt references stay, so the row reads 3 and not 2.
        EXPECT_EQ(window->grid().text(rowOf("Q1"), kColStatus), "3"); // learnt
        EXPECT_TRUE(messages.shown().empty());
    }

    // The first run has no answer queued, so the question is refused and nothing changes. Default
    // button 2 is part of the expected message. The second run, answered Yes, replaces only E1's
    // signatures.
    TEST_F(EditorCommands, ReplaceAsksFirstAndNoChangesNothing)
    {
        select("E1");
        const BoardModel before = gBoardModel;
        ASSERT_TRUE(registry.run("TL_ReplaceReferenceSignatures"));
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text,
            "Are you sure you want to Replace Stored Signatures ?\rWARNING : Using option will "
            "always replace the Alternate\rSignature 1 with the Current Signature");
        EXPECT_EQ(messages.shown()[0].defaultButton, 2);
        EXPECT_TRUE(samePoints(gBoardModel, before));
        messages.answer(MsgResult::Yes);
        ASSERT_TRUE(registry.run("TL_ReplaceReferenceSignatures"));
        EXPECT_EQ(gTestPointTable.at(pointsOf("E1")[1]).Slot[0].Reference.LearntOCCurve[0], 26);
        // E1 still has slot 4 to learn, so the row shows status 2.
        EXPECT_EQ(window->grid().text(rowOf("E1"), kColStatus), "2"); // slot 4 still to learn
        EXPECT_EQ(dumpSlots(gBoardModel, pointsOf("Q1")), dumpSlots(before, pointsOf("Q1")));
    }

    // Q1 is highlighted both before and after E1 is selected, to show that the command acts only
    // on the component in the view, E1.
    TEST_F(EditorCommands, AlternatesOfTheComponentInTheViewWithOneFullMessage)
    {
        window->grid().setHighlighted(rowOf("Q1"), true); // other highlights play no part
        select("E1");
        window->grid().setHighlighted(rowOf("Q1"), true);
        const BoardModel before = gBoardModel;
        ASSERT_TRUE(registry.run("TL_SaveAlternateSignatures"));
        // No answer was queued, so the question counted as No and the points are unchanged.
        EXPECT_TRUE(samePoints(gBoardModel, before)); // answered No
        // Cleared so that texts() holds only the second run: the question, then the notice that
        // the alternates are full, each shown once.
        messages.clear();
        messages.answer(MsgResult::Yes);
        ASSERT_TRUE(registry.run("TL_SaveAlternateSignatures"));
        EXPECT_EQ(messages.texts(),
            (std::vector<std::string> {
                "Are you sure you want to Save these Signatures as Alternate Signatures ?",
                "The maximum number of Alternate Signatures have already been saved for this "
                "Component ?" }));
        EXPECT_EQ(gTestPointTable.at(pointsOf("E1")[0]).Alternates[0].AlternateCurves[1], 21);
        EXPECT_EQ(dumpSlots(gBoardModel, pointsOf("Q1")), dumpSlots(before, pointsOf("Q1")));
        EXPECT_EQ(gComponentViewContext.HighlightComponent, padText("E1", 20));
        EXPECT_EQ(shown(), "E1");
        messages.answer(MsgResult::Yes);
        ASSERT_TRUE(registry.run("TL_DeleteAlternateSignatures"));
        // The alternate saved above is gone after Delete, answered Yes.
        EXPECT_FALSE(ASIG_HasAlternate(gTestPointTable, pointsOf("E1")[0], 1, 1)); // saved one gone
    }

    TEST_F(EditorCommands, FindWrapsAndStopsAfterOnePassWhenNothingMatches)
    {
        // Rows C1,U1,TP9,R1,Q1,E1 (probe order); search R1 in names, case ignored.
        std::string typed = "r1";
        // typed is captured by reference, so each later change to it is what the next Find dialog
        // receives.
        answerDialog = [&typed](QDialog& d) {
            d.findChild<QLineEdit*>("txtFindWhat")->setText(QString::fromStdString(typed));
            dynamic_cast<TestListFindDialog&>(d).cmdFind_Click();
        };
        ASSERT_TRUE(registry.run("TL_Find"));
        EXPECT_EQ(shown(), "R1");
        const int r1 = window->grid().currentRow();
        ASSERT_TRUE(registry.run("TL_FindNext")); // one match: found again after the wrap
        EXPECT_EQ(window->grid().currentRow(), r1);
        EXPECT_TRUE(messages.shown().empty());

        typed = "SOT"; // Q1's package only
        ASSERT_TRUE(registry.run("TL_Find"));
        EXPECT_EQ(shown(), "Q1");

        // A failed search shows "String Not Found" and leaves the last match highlighted.
        typed = "nothing";
        ASSERT_TRUE(registry.run("TL_Find"));
        EXPECT_EQ(messages.texts(), std::vector<std::string> { "String Not Found" });
        EXPECT_EQ(shown(), "Q1");
        // FindNext repeats the failed search, adding a second message rather than staying silent.
        ASSERT_TRUE(registry.run("TL_FindNext"));
        EXPECT_EQ(messages.texts().size(), 2u);

        // The match renamed away after a success: one more pass, then "String Not Found".
        typed = "E1";
        ASSERT_TRUE(registry.run("TL_Find"));
        EXPECT_EQ(shown(), "E1");
        // Only the grid cell is renamed. FindNext searches the grid texts, so the one match is
        // gone and the search ends with the third message.
        window->grid().setText(rowOf("E1"), kColComponent, QStringLiteral("X9"));
        ASSERT_TRUE(registry.run("TL_FindNext"));
        EXPECT_EQ(messages.texts().size(), 3u);

        // Close never searches.
        answerDialog = [](QDialog& d) { dynamic_cast<TestListFindDialog&>(d).cmdClose_Click(); };
        select("C1");
        ASSERT_TRUE(registry.run("TL_Find"));
        EXPECT_EQ(shown(), "C1");
        EXPECT_EQ(messages.texts().size(), 3u);
    }

    // The flags use -1 for on and 0 for off. With both off, "R1" matches any cell containing it
    // whatever the case, e.g. "XR1". Whole word rejects "R10". Match case rejects "r1" and "xr1".
    TEST(TestListFind, MatchesByCaseAndWholeWord)
    {
        TestListFindState s;
        s.FindString = "R1";
        const struct {
            std::int16_t whole, matchCase;
            const char* cell;
            bool match;
        } cases[] = { { 0, 0, "R1", true }, { 0, 0, "r10", true }, { 0, 0, "XR1", true },
            { -1, 0, "r1", true }, { -1, 0, "R10", false }, { -1, -1, "r1", false },
            { -1, -1, "R1", true }, { 0, -1, "xr1", false } };
        for (const auto& c : cases) {
            s.FindWholeWordOnly = c.whole;
            s.FindMatchCase = c.matchCase;
            EXPECT_EQ(findMatches(QString::fromLatin1(c.cell), s), c.match) << c.cell;
        }
    }

    // Whatever the boxes started as, after these clicks only components is checked. Find stores
    // the flags as -1 and 0, with FindCancel 0, in the state the dialog was given. The packages
    // label keeps its trailing blank.
    TEST(TestListFind, TheDialogKeepsOneSearchInBoxChecked)
    {
        TestListFindState s;
        TestListFindDialog d(s);
        auto* components = d.findChild<QCheckBox*>("chkSearchInComponents");
        auto* packages = d.findChild<QCheckBox*>("chkSearchInPackages");
        EXPECT_EQ(d.windowTitle(), "Find...");
        EXPECT_EQ(packages->text(), "Package descriptions ");
        packages->click();
        EXPECT_FALSE(packages->isChecked());
        components->click();
        EXPECT_TRUE(components->isChecked());
        d.findChild<QLineEdit*>("txtFindWhat")->setText("U");
        d.cmdFind_Click();
        EXPECT_EQ(s.FindString, "U");
        EXPECT_EQ(s.FindSearchInComponents, -1);
        EXPECT_EQ(s.FindSearchInPackages, 0);
        EXPECT_EQ(s.FindCancel, 0);
    }

    // Q1 has pins 1 to 3, and each step is read back in order: Previous at the first and Next at
    // the last change nothing, so the list reads 1,1,3,3,1,3.
    TEST_F(EditorCommands, InspectionStepsStopAtBothEnds)
    {
        select("Q1");
        std::vector<std::string> pins;
        answerDialog = [&pins](QDialog& d) {
            auto& dialog = dynamic_cast<InspectionDialog&>(d);
            // gBusyInspection is -1 only while the dialog is open; after the command it must be
            // back to 0.
            EXPECT_EQ(gBusyInspection, -1);
            const auto pin = [&] {
                pins.push_back(std::string(
                    trimBlanks(d.findChild<QLineEdit*>("txtPin")->text().toStdString())));
            };
            pin();
            dialog.cmdPreviousPin_Click(); // at the first: nothing
            pin();
            dialog.cmdNextPin_Click();
            dialog.cmdNextPin_Click();
            pin();
            dialog.cmdNextPin_Click(); // at the last: nothing, no wrap
            pin();
            dialog.cmdFirstPin_Click();
            pin();
            dialog.cmdLastPin_Click();
            pin();
            EXPECT_EQ(
                d.findChild<QLineEdit*>("txtComponent")->text(), QString("Q1").leftJustified(20));
            EXPECT_EQ(d.findChild<QLineEdit*>("txtX")->text(), "5200");
            EXPECT_TRUE(d.findChild<QLineEdit*>("txtX")->isReadOnly());
            d.accept();
        };
        ASSERT_TRUE(registry.run("TL_InspectionMode"));
        EXPECT_EQ(pins, (std::vector<std::string> { "1", "1", "3", "3", "1", "3" }));
        EXPECT_EQ(gBusyInspection, 0);
        // The views followed the last pin shown.
        EXPECT_EQ(std::string(trimBlanks(gComponentViewContext.HighlightPin)), "3");
    }

    // No step moves for an unknown component. The lookup is case-sensitive, so "q1" finds no pins,
    // while Q1 padded to 20 finds its 3 pins.
    TEST(Inspection, AnEmptyComponentStepsNowhere)
    {
        editorsfixture::loadBoard();
        InspectionSteps steps;
        steps.IP_BuildPinList(gBoardModel, "NOSUCH");
        EXPECT_FALSE(steps.first());
        EXPECT_FALSE(steps.next());
        EXPECT_FALSE(steps.previous());
        EXPECT_FALSE(steps.last());
        steps.IP_BuildPinList(gBoardModel, "q1"); // case counts
        EXPECT_TRUE(steps.pins().empty());
        steps.IP_BuildPinList(gBoardModel, padText("Q1", 20));
        EXPECT_EQ(steps.pins().size(), 3u);
        int shown = 0;
        {
            InspectionDialog d(gBoardModel, "NOSUCH", [&shown](std::int32_t) { ++shown; });
            EXPECT_EQ(gBusyInspection, -1);
            d.cmdNextPin_Click();
            d.cmdLastPin_Click();
            EXPECT_TRUE(d.findChild<QLineEdit*>("txtPin")->text().isEmpty());
        }
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(gBusyInspection, 0);
    }

    TEST(PinsList, RowsAndSetUpTexts)
    {
        // An unknown value on either side gives an empty text, as 0 in the first argument or 3 in
        // the second.
        EXPECT_EQ(setupText(1, 1), "Jun/L");
        EXPECT_EQ(setupText(2, 2), "Log/M");
        EXPECT_EQ(setupText(8, 4), "Med/H");
        EXPECT_EQ(setupText(0, 4), "");
        EXPECT_EQ(setupText(4, 3), "");
        editorsfixture::loadBoard();
        // Set to a distinct value to show that the Commons column comes from the test point
        // itself.
        gTestPointTable.at(pointsOf("E1")[0]).SwitchableCommons = 10;
        const std::vector<PinRow> rows = CPL_GatherRows(gBoardModel, "E1");
        ASSERT_EQ(rows.size(), 2u);
        // One row per E1 pin (E1.1, E1.2). The fifth set-up is unused, so its text is empty.
        EXPECT_EQ(rows[0].Setups[0], "Low/L");
        EXPECT_EQ(rows[0].Setups[1], "Med/M");
        EXPECT_EQ(rows[0].Setups[2], "Log/H");
        EXPECT_EQ(rows[0].Setups[3], "Jun/L");
        EXPECT_EQ(rows[0].Setups[4], "");
        EXPECT_EQ(rows[0].Status, 1); // a set-up to learn
        EXPECT_EQ(rows[1].Status, 4);
        EXPECT_EQ(rows[0].Commons, 10);
        EXPECT_EQ(rows[0].Tolerance, 10);
        // U1 has eight pads and test points on pins 1 and 2 only.
        const std::vector<PinRow> u1 = CPL_GatherRows(gBoardModel, "U1");
        ASSERT_EQ(u1.size(), 8u);
        EXPECT_TRUE(u1[1].HasTestPoint);
        // Pin 5 has no test point, so its status is 0 and it has no set-up texts.
        EXPECT_FALSE(u1[4].HasTestPoint);
        EXPECT_EQ(u1[4].Status, 0);
        EXPECT_EQ(u1[4].Setups[0], "");
        EXPECT_TRUE(u1[0].Critical); // VCC
    }

    TEST(PinsList, CriticalNetListAdditionsAndRemovals)
    {
        // AddArrayElement stores the trimmed name and skips a name already present.
        // RemoveArrayElement matches after trimming, even a name padded to 50, and does nothing
        // for an unknown one. The empty first entry is never touched.
        CriticalNetList list { "" };
        AddArrayElement(list, "  GND  ");
        EXPECT_EQ(list, (CriticalNetList { "", "GND" }));
        AddArrayElement(list, "GND");
        AddArrayElement(list, "N1");
        EXPECT_EQ(list, (CriticalNetList { "", "GND", "N1" }));
        RemoveArrayElement(list, "NOSUCH");
        EXPECT_EQ(list.size(), 3u);
        RemoveArrayElement(list, padText("GND", 50));
        EXPECT_EQ(list, (CriticalNetList { "", "N1" }));
        CriticalNetList one { "N1" };
        // Removing the only name still leaves one entry.
        RemoveArrayElement(one, "N1");
        EXPECT_EQ(one.size(), 1u);
    }

    // SV_SortByPins runs once when the list opens. The CNT update runs once for the whole session,
    // even though N1 is toggled twice. 9 grid rows are the header plus U1's eight pins.
    TEST_F(EditorCommands, PinsListShowsTheComponentAndMarksCriticalNets)
    {
        select("U1");
        std::vector<std::string> sorted;
        registry.add(keys::SV_SortByPins, [&sorted] { sorted.push_back("pins"); });
        answerDialog = [&](QDialog& d) {
            auto& list = dynamic_cast<ComponentPinsListWindow&>(d);
            EXPECT_EQ(d.windowTitle(), "Component Pins List - [U1]");
            EXPECT_EQ(list.grid().rows(), 9);
            const QString dump = list.dump();
            // Pin 1's row is on VCC, a critical net, so it ends in "*". Pin 5 has no test point
            // and no mark.
            EXPECT_TRUE(dump.startsWith("icon=3|3|1|0|VCC|tp=7|Low/L|||||9999|0|0|0|0|cnt=4|*\n"))
                << dump.toStdString();
            EXPECT_TRUE(dump.contains("icon=1|1|5|0|NC5|tp=0||||||0000|0|0|0|0|cnt=0|\n"))
                << dump.toStdString();
            EXPECT_EQ(std::string(trimBlanks(gComponentViewContext.HighlightPin)), "1");
            // Pin 2's pad is on the other side: not followed; pin 3's is.
            list.keyDown(Qt::Key_Down);
            EXPECT_EQ(std::string(trimBlanks(gComponentViewContext.HighlightPin)), "1");
            list.keyDown(Qt::Key_Down);
            EXPECT_EQ(std::string(trimBlanks(gComponentViewContext.HighlightPin)), "3");
            // Pin 2's net N1 marked as critical, and off again.
            list.gridMouseDown(1, 0, 2, kPinColCnt);
            list.gridClick(2, kPinColCnt);
            EXPECT_EQ(list.grid().cellPicture(2, kPinColCnt), kPinImageCritical);
            EXPECT_EQ(gCriticalNetList, (CriticalNetList { "VCC", "N3", "N1" }));
            list.gridClick(2, kPinColCnt);
            EXPECT_EQ(gCriticalNetList, (CriticalNetList { "VCC", "N3" }));
            // A pin without a test point does not react.
            list.gridMouseDown(1, 0, 5, kPinColCnt);
            list.gridClick(5, kPinColCnt);
            EXPECT_EQ(list.grid().cellPicture(5, kPinColCnt), 0);
            d.accept();
        };
        ASSERT_TRUE(registry.run("TL_ComponentPinsList"));
        EXPECT_EQ(dialogs, std::vector<std::string> { "frmBRComponentPinsList" });
        EXPECT_EQ(sorted.size(), 1u);
        EXPECT_EQ(cntUpdates, 1);
        EXPECT_EQ(shown(), "U1");
    }

    TEST_F(EditorCommands, PinsListOpensWithEveryColumnAndPinInViewAndNoTextCutShort)
    {
        select("U1");
        answerDialog = [](QDialog& d) {
            auto& list = dynamic_cast<ComponentPinsListWindow&>(d);
            // The dialog must be shown and its events processed before the layout and scroll
            // ranges exist. A maximum of 0 means nothing scrolls.
            d.show();
            QCoreApplication::processEvents();
            QTableView& view = *list.gridView();
            EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0) << "every column in view";
            EXPECT_EQ(view.verticalScrollBar()->maximum(), 0) << "every pin in view";
            EXPECT_EQ(test::columnTextsCut(view), std::vector<std::string>());
            d.accept();
        };
        ASSERT_TRUE(registry.run("TL_ComponentPinsList"));
    }

    TEST_F(EditorCommands, PinsListSetTestPropertiesWritesEveryHighlightedPin)
    {
        select("E1");
        // The runner serves both dialogs: the pins list, and the properties editor that the
        // toolbar button opens inside it, told apart by dynamic_cast.
        answerDialog = [this](QDialog& d) {
            if (auto* editor = dynamic_cast<TestPropertiesDialog*>(&d)) {
                messages.answer(MsgResult::Yes);
                editor->cmdApply_Click();
                return;
            }
            auto& list = dynamic_cast<ComponentPinsListWindow&>(d);
            // Shift extends from row 1 to row 2. After Apply, both pins show picture 2 (untested)
            // and only row 1 stays highlighted.
            list.gridMouseDown(1, 1, 2, kPinColPin); // Shift: rows 1 and 2
            ASSERT_EQ(highlightedRows(list.grid()), (std::vector<int> { 1, 2 }));
            list.toolbarButtonClick(QStringLiteral("CPL_SetAsaProperties"));
            EXPECT_EQ(list.grid().picture(1), 2); // untested
            EXPECT_EQ(list.grid().picture(2), 2);
            EXPECT_EQ(highlightedRows(list.grid()), std::vector<int> { 1 });
            d.accept();
        };
        ASSERT_TRUE(registry.run("TL_ComponentPinsList"));
        EXPECT_EQ(dialogs,
            (std::vector<std::string> { "frmBRComponentPinsList", "frmBRSetASAProperties" }));
        // Both highlighted pins are E1's only two, so every E1 point is left to learn and the test
        // list shows 2.
        for (std::int32_t i : pointsOf("E1"))
            EXPECT_EQ(gTestPointTable.at(i).Slot[0].Reference.SetupState, kSetupLearn);
        EXPECT_EQ(window->grid().text(rowOf("E1"), kColStatus), "2");
    }

} // namespace
} // namespace ktv
