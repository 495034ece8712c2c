// The test runs of the test-list window with a recording prober and a scripted instrument: a pass
// over no selected row, an error that escapes a step of the pass, and a repeat pass whose first
// row did not fail.
#include "prober/recording_prober_port.h"
#include "qt_test_environment.h"
#include "testlist/scripted_instrument.h"
#include "testlist/test_list_board.h"

#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober_state.h"
#include "signature/signature_instrument.h"
#include "testlist/run_state.h"
#include "testlist/test_list_rows.h"
#include "testlist/test_list_window.h"
#include "testlist/test_summary_dialog.h"

#include <QAction>
#include <QTableView>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace ktv
{
namespace
{

    // A prober that fails outside the component test: the probe offset cannot be switched on.
    class BrokenOffsetPort : public test::RecordingProberPort
    {
    public:
        bool PRB_EnableProbeOffset(std::int32_t flag) override
        {
            if (flag == 1)
                throw std::runtime_error("offset table missing");
            return RecordingProberPort::PRB_EnableProbeOffset(flag);
        }
    };

    class TestRuns : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            testlistfixture::loadBoard();
            gGlobalSettings = {};
            gCfgRfHeadMounted = 1; // no driver to reload the references from
            gGlobalSettings.DisplaySummaryAfterTest = 1;
            gBoardNotAligned = 0;
            frmBRTestList = {};
            frmBRTestList.BarcodeResponse = "OLD";
            gRepeatOnFail = 0;
            setOperatorMessages(&messages);
            setProberPort(&prober);
            setTestInstrument(&instrument);
            window = std::make_unique<TestListWindow>(registry);
            window->setSummaryPresenter([this](TestSummaryDialog& summary) {
                ++summaries;
                summary.cmdOK_Click();
            });
        }
        void TearDown() override
        {
            window.reset();
            setProberPort(nullptr);
            setTestInstrument(nullptr);
            setOperatorMessages(nullptr);
            gGlobalSettings = {};
            frmBRTestList = {};
            gBoardModel.reset();
        }

        bool called(const std::string& call) const
        {
            return std::find(prober.calls.begin(), prober.calls.end(), call) != prober.calls.end();
        }
        void expectOutOfTestMode()
        {
            EXPECT_FALSE(window->runActive());
            EXPECT_FALSE(registry.gated());
            EXPECT_EQ(gBusyTesting, 0);
            EXPECT_TRUE(window->gridView()->isEnabled());
            EXPECT_TRUE(window->toolbar()->findChild<QAction*>("TL_TestAll")->isEnabled());
        }

        CommandRegistry registry;
        RecordingMessages messages;
        test::RecordingProberPort prober;
        test::ScriptedInstrument instrument;
        std::unique_ptr<TestListWindow> window;
        int summaries = 0;
    };

    TEST_F(TestRuns, TestWithoutSelectedRowsStillMakesAWholePass)
    {
        FGC_ClearHighlight(window->grid());
        registry.run("TL_Test");
        EXPECT_TRUE(called("PRB_CheckSafetyCircuit"));
        EXPECT_TRUE(called("PRB_EnableProbeOffset(1)"));
        EXPECT_TRUE(called("PRB_ParkZ"));
        EXPECT_TRUE(called("PRB_EnableProbeOffset(0)"));
        // Back to the last probe position: none since the start.
        EXPECT_TRUE(called("PRB_MoveXY(0,0)"));
        EXPECT_FALSE(called("PRB_ParkXY"));
        EXPECT_TRUE(instrument.trace.empty());
        EXPECT_EQ(summaries, 1);
        EXPECT_EQ(frmBRTestList.BarcodeResponse, "");
        EXPECT_TRUE(messages.shown().empty());
        expectOutOfTestMode();
    }

    TEST_F(TestRuns, ErrorOutsideTheComponentTestLeavesTestModeAndTheProbeLifted)
    {
        BrokenOffsetPort broken;
        setProberPort(&broken);
        gProbeDown = 1;
        registry.run("TL_TestAll");
        const auto& calls = broken.calls;
        EXPECT_NE(std::find(calls.begin(), calls.end(), "PRB_ProbeDown(0,-1)"), calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(), "PRB_ParkZ"), calls.end());
        EXPECT_EQ(gProbeDown, 0);
        // No component was tested, no summary: the error is told once.
        EXPECT_TRUE(instrument.trace.empty());
        EXPECT_EQ(summaries, 0);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_NE(messages.shown()[0].text.find("offset table missing"), std::string::npos);
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Critical);
        expectOutOfTestMode();
        // Test All no longer keeps the barcode of an earlier run.
        EXPECT_EQ(frmBRTestList.BarcodeResponse, "");
        setProberPort(&prober);
    }

    TEST_F(TestRuns, RepeatPassEndsAtTheFirstRowThatDidNotFail)
    {
        window->TL_SelectAllComponents();
        gRepeatOnFail = -1;
        registry.run("TL_Test");
        // Sorted by status, the failed rows come first: Q1 and TP9 are retested, no other row.
        EXPECT_FALSE(instrument.trace.empty());
        const FlexGridModel& grid = window->grid();
        EXPECT_EQ(grid.text(1, kColStatus), "5");
        EXPECT_EQ(gRepeatOnFail, 0); // cleared by the summary's OK
        EXPECT_EQ(summaries, 1);
        expectOutOfTestMode();
        // Only the failed test points were probed: pin 2 of Q1 and TP9 at the origin.
        std::set<std::string> moves;
        for (const std::string& call : prober.calls)
            if (call.starts_with("PRB_MoveXY("))
                moves.insert(call);
        EXPECT_EQ(moves, (std::set<std::string> { "PRB_MoveXY(129.54,127)", "PRB_MoveXY(0,0)" }));
    }

} // namespace
} // namespace ktv
