// The test summary: its counts over the selected rows, the banner, the test time and the barcode
// line, and what its buttons leave in the repeat flag.
#include "testlist/test_summary_dialog.h"

#include "qt_test_environment.h"
#include "testlist/test_list_board.h"

#include "database/settings.h"
#include "testlist/run_state.h"
#include "testlist/test_list_rows.h"
#include "testlist/test_runs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace ktv
{
namespace
{

    QString box(const QDialog& d, const char* name)
    {
        const auto* edit = d.findChild<QLineEdit*>(QLatin1String(name));
        return edit ? edit->text() : QStringLiteral("<none>");
    }

    TEST(TestSummary, TestTimeKeepsThreeMillisecondDigits)
    {
        // Milliseconds are shown as seconds with three decimals, two spaces and "Secs"; 61050
        // gives "61.050  Secs".
        EXPECT_EQ(formatTestTime(7), "0.007  Secs");
        EXPECT_EQ(formatTestTime(999), "0.999  Secs");
        EXPECT_EQ(formatTestTime(61050), "61.050  Secs");
    }

    TEST(TestSummary, CountsTheSelectedRowsByTheirStatusAndShowsTheBanner)
    {
        testlistfixture::loadBoard();
        gGlobalSettings = {};
        FlexGridModel grid(kTestListColumns);
        TL_BuildRows(grid, {});
        grid.setCurrentRow(1);
        {
            // No row is highlighted yet, so nothing counts as tested.
            TestSummaryDialog nothing(grid);
            nothing.SetTestTime(7);
            nothing.Form_Load();
            // The total is every component row, the header excluded.
            EXPECT_EQ(nothing.counts().total, grid.rows() - 1);
            EXPECT_EQ(nothing.counts().tested, 0);
            EXPECT_EQ(nothing.banner(), 3);
            EXPECT_EQ(box(nothing, "txtTestTime"), "0.007  Secs");
            // Loading the dialog moves the grid's current row to its last row.
            EXPECT_EQ(grid.currentRow(), grid.rows() - 1);
            // The barcode box stays hidden while gCfgBarcodeReaderMounted is 0.
            EXPECT_FALSE(nothing.findChild<QLineEdit*>("txtBarcode")->isVisibleTo(&nothing));
            EXPECT_EQ(nothing.findChild<QLabel*>("lblTotalDevices")->text().size(), 71);
        }
        // Highlights every component row, 1 to the last, so all count as tested.
        FGC_HighlightRows(grid, 1, grid.rows() - 1);
        // With a reader mounted, the box shows the barcode from the earlier response.
        gCfgBarcodeReaderMounted = 1;
        frmBRTestList.BarcodeResponse = "SN-7";
        TestSummaryDialog all(grid);
        all.Form_Load();
        // One component of each status: TP9 fails, Q1 fails, R1 learnt, U1 to learn, C1 unused.
        const SummaryCounts c = all.counts();
        EXPECT_EQ(c.tested, grid.rows() - 1);
        EXPECT_EQ(c.failed, 2);
        EXPECT_EQ(c.notLearnt, 1);
        EXPECT_EQ(c.learntNotTested, 1);
        EXPECT_EQ(c.notUsed, 1);
        EXPECT_EQ(all.banner(), 2);
        EXPECT_EQ(box(all, "txtDevicesFailed"), "2");
        EXPECT_EQ(box(all, "txtBarcode"), "SN-7");
        EXPECT_TRUE(all.findChild<QLineEdit*>("txtBarcode")->isVisibleTo(&all));
        EXPECT_GT(all.height(), 0);

        gRepeatOnFail = 0;
        // Retest-on-failed sets the repeat flag to -1 and records that choice.
        all.findChild<QPushButton*>("cmdRetestOnFailed")->click();
        EXPECT_EQ(gRepeatOnFail, -1);
        EXPECT_EQ(all.choice(), TestSummaryDialog::Choice::RetestFailed);
        // Printing the report leaves the repeat flag as it was.
        all.findChild<QPushButton*>("cmdPrintReport")->click();
        EXPECT_EQ(gRepeatOnFail, -1);
        // OK clears the repeat flag.
        all.findChild<QPushButton*>("cmdOK")->click();
        EXPECT_EQ(gRepeatOnFail, 0);
        // Globals the test set are put back for the tests that follow.
        gCfgBarcodeReaderMounted = 0;
        frmBRTestList = {};
        gBoardModel.reset();
    }

} // namespace
} // namespace ktv
