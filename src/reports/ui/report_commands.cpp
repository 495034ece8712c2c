/*
 * Connects the report dialogs to the test list and the command registry. The test list's grid is
 * wrapped as ComponentRows, with NoRows when no test list window exists. TL_Print shows the print
 * option dialog and then prints the signatures chosen by the global settings it leaves. Every
 * report dialog is run through runModal, where a runner installed by setReportModalRunner replaces
 * QDialog::exec.
 */
#include "reports/ui/report_commands.h"

#include "platform/compat/operator_messages.h"
#include "platform/qt_operator_messages.h"
#include "reports/print_settings.h"
#include "reports/ui/print_option_dialog.h"
#include "reports/ui/print_report_dialog.h"
#include "reports/ui/report_keys.h"
#include "testlist/test_list_rows.h"
#include "testlist/test_list_window.h"
#include "viewcore/flex_grid.h"

#include <QApplication>
#include <QDialog>

namespace ktv
{

namespace
{
    // Empty until setReportModalRunner installs one.
    std::function<void(QDialog&)>& modalRunner()
    {
        static std::function<void(QDialog&)> runner;
        return runner;
    }

    void runModal(QDialog& dialog)
    {
        if (modalRunner())
            modalRunner()(dialog);
        else
            dialog.exec();
    }

    // Component names come from kNameColumn recoded to Windows-1252, and a row counts as selected
    // when highlighted; empty busy and repaint callbacks are skipped.
    class GridRows : public ComponentRows
    {
    public:
        GridRows(FlexGridModel& grid, std::function<void(bool)> busy, std::function<void()> repaint)
            : grid_(grid)
            , busy_(std::move(busy))
            , repaint_(std::move(repaint))
        {
        }
        int rows() const override { return grid_.rows(); }
        std::string component(int row) const override
        {
            return toCp1252(grid_.text(row, kNameColumn));
        }
        bool selected(int row) const override { return grid_.isHighlighted(row); }
        int currentRow() const override { return grid_.currentRow(); }
        void setCurrentRow(int row) override
        {
            grid_.setCurrentRow(row);
            // Also moves the current column to the name column, so the cursor lands on the
            // component's name.
            grid_.setCurrentColumn(kNameColumn);
        }
        void setBusy(bool busy) override
        {
            if (busy_)
                busy_(busy);
        }
        void repaint() override
        {
            if (repaint_)
                repaint_();
        }

    private:
        FlexGridModel& grid_;
        std::function<void(bool)> busy_;
        std::function<void()> repaint_;
    };

    // A test list that is not open has no component rows.
    class NoRows : public ComponentRows
    {
    public:
        // One row, which TL_Print's rows() <= 1 test treats as nothing to print.
        int rows() const override { return 1; }
        std::string component(int) const override { return {}; }
        bool selected(int) const override { return false; }
        int currentRow() const override { return 0; }
        void setCurrentRow(int) override { }
    };

} // namespace

void setReportModalRunner(std::function<void(QDialog&)> runner)
{
    modalRunner() = std::move(runner);
}

std::unique_ptr<ComponentRows> gridComponentRows(
    FlexGridModel& grid, std::function<void(bool)> busy, std::function<void()> repaint)
{
    return std::make_unique<GridRows>(grid, std::move(busy), std::move(repaint));
}

// The callbacks hold the window's raw pointer, so the rows must not outlive the window; busy shows
// the wait cursor and its end restores the arrow.
std::unique_ptr<ComponentRows> testListComponentRows()
{
    TestListWindow* w = testListWindow();
    if (!w)
        return std::make_unique<NoRows>();
    return gridComponentRows(
        w->grid(),
        [w](bool busy) {
            if (busy)
                w->setCursor(Qt::WaitCursor);
            else
                w->setCursor(Qt::ArrowCursor);
        },
        [w] { w->repaint(); });
}

// The result is set to cancel first, so a dialog that never sets it counts as cancelled. The
// dialog is scoped so it is gone before the repaint. Nothing prints on cancel or with no row
// beyond the first, and printing all signatures asks the operator first.
void TL_Print(ComponentRows& rows, QWidget* parent)
{
    gPrintOptionResult = kPrintOptionCancel;
    {
        PrintOptionDialog dialog(&rows, parent);
        runModal(dialog);
        // A dialog closed another way than by its buttons cancels.
        if (printOptionForm().loaded)
            printOptionForm().cmdCancel_Click();
    }
    rows.repaint();
    if (gPrintOptionResult != kPrintOptionPrint || rows.rows() <= 1)
        return;
    switch (gPrintTypes) {
    case kPrintSelected:
        TL_PrintSelectedSignatures(rows);
        break;
    case kPrintPassed:
        TL_PrintPassedSignatures(rows);
        break;
    case kPrintFailed:
        TL_PrintFailedSignatures(rows);
        break;
    case kPrintAll:
        if (showMessage("You are about to print ALL signatures available for all devices.\r"
                        "This can take several minutes, continue?",
                MsgButtons::YesNo)
            == MsgResult::Yes)
            TL_PrintAllSignatures(rows);
        break;
    default:
        break;
    }
}

void printSignaturesToPdf(const std::string& fileName, std::int16_t choice)
{
    std::unique_ptr<ComponentRows> rows = testListComponentRows();
    // rows is a NoRows when no test list is open.
    PO_Print_SignaturesToPdf(fileName, choice, *rows);
}

// registry is captured by reference, so it must outlive the commands registered here; only
// TL_Print depends on "TL_Display_AllViews".
void installReportCommands(CommandRegistry& registry, std::function<QWidget*()> parent)
{
    // Printing reads the test list's rows, so it is there while the test list is.
    const std::vector<std::string> needsList { "TL_Display_AllViews" };
    registry.add(
        keys::TL_Print,
        [parent] {
            std::unique_ptr<ComponentRows> rows = testListComponentRows();
            TL_Print(*rows, parent());
        },
        needsList);
    registry.add(keys::frmKTV_PrintOption, [parent] {
        std::unique_ptr<ComponentRows> rows = testListComponentRows();
        gPrintOptionResult = kPrintOptionCancel;
        PrintOptionDialog dialog(rows.get(), parent());
        runModal(dialog);
        if (printOptionForm().loaded)
            printOptionForm().cmdCancel_Click();
    });
    // After a report, results are cleared by running the "TL_ClearResults" step on this same
    // registry.
    registry.add(keys::frmKTV_PrintReport, [&registry, parent] {
        std::unique_ptr<ComponentRows> rows = testListComponentRows();
        PrintReportDialog dialog(
            rows.get(), [&registry] { registry.runStep("TL_ClearResults"); }, parent());
        runModal(dialog);
        // Closed without its buttons: unloaded all the same.
        if (printReportForm().loaded)
            printReportForm().cmdCancel_Click();
    });
}

} // namespace ktv
