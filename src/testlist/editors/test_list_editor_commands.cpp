/*
 * Registers the test list's editing commands and runs each over the test list window's grid and
 * the global board model. The property, result and signature commands remember the current row,
 * work on the highlighted rows (Clear Results on every data row) under an hourglass, rewrite each
 * touched row's status and counts from its test points, then restore the row and redraw all views.
 * The two Set Test Properties commands fill the shared gTestPropertiesExchange, run their dialog
 * through the registry and apply only when the dialog leaves kSetAsaApply in its result. Find and
 * Find Next share one static search state, so Find Next goes on from the row the last search
 * stopped at.
 */
#include "testlist/editors/test_list_editor_commands.h"

#include "platform/compat/fixed_text.h"
#include "platform/compat/operator_messages.h"
#include "platform/qt_operator_messages.h"
#include "signature/live/live_view_commands.h"
#include "signature/live/live_view_keys.h"
#include "signature/live/test_properties.h"
#include "testlist/component_status.h"
#include "testlist/editors/component_editors.h"
#include "testlist/editors/inspection.h"
#include "testlist/editors/pins_list_window.h"
#include "testlist/editors/test_list_editor_keys.h"
#include "testlist/editors/test_list_find_dialog.h"
#include "testlist/test_list_rows.h"
#include "testlist/test_list_window.h"
#include "viewcore/view_context.h"

#include <QApplication>
#include <QDialog>

namespace ktv
{

namespace
{
    // The hourglass for the length of a loop.
    struct BusyPointer {
        // The override cursor is pushed here and popped in the destructor, so a loop left by an
        // exception still restores it; copying is deleted so one push is never popped twice.
        BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~BusyPointer() { QApplication::restoreOverrideCursor(); }
        BusyPointer(const BusyPointer&) = delete;
        BusyPointer& operator=(const BusyPointer&) = delete;
    };

    std::string componentOfRow(const FlexGridModel& grid, int row)
    {
        // The grid cell is turned into a CP1252 std::string, the form the board-model lookups
        // below take.
        return toCp1252(grid.text(row, kColComponent));
    }

    // The row's status picture, status number and pass and fail counts from its test points.
    void rewriteRow(FlexGridModel& grid, int row)
    {
        // The name is padded to 20 characters to match the fixed-width component field; the status
        // is zero-based, so status 0 shows picture 1 and the text "1".
        const ComponentCounts c = componentStatus(
            gBoardModel, FixedText<20>(padText(componentOfRow(grid, row), 20)), false);
        grid.setPicture(row, c.status + 1);
        grid.setText(row, kColStatus, QString::number(c.status + 1));
        grid.setText(row, kColNiPass, QString::number(c.passed));
        grid.setText(row, kColNiDiff, QString::number(c.failed));
    }

    std::vector<std::int32_t> pointsOfRow(const FlexGridModel& grid, int row)
    {
        // The test-point indices of the single component named in this row.
        return pointsOfComponents(gBoardModel, { componentOfRow(grid, row) });
    }

    void TL_SetAsaProperties(CommandRegistry& registry)
    {
        TestListWindow* w = testListWindow();
        // Row 0 is the header, so a grid of one row has no component to edit.
        if (!w || w->grid().rows() <= 1)
            return;
        FlexGridModel& grid = w->grid();
        const int remembered = grid.currentRow();
        const std::vector<int> selected = highlightedRows(grid);
        TestPropertiesExchange& ex = gTestPropertiesExchange;
        {
            // Scoped so the hourglass is gone before the modal dialog opens.
            BusyPointer busy;
            std::vector<std::string> components;
            for (const int r : selected)
                components.push_back(componentOfRow(grid, r));
            const std::vector<std::int32_t> points = pointsOfComponents(gBoardModel, components);
            // The exchange is global, so without points these flags are zeroed rather than left
            // from an earlier use.
            if (points.empty()) {
                ex.differs = 0;
                ex.keepOwn = 0;
                ex.relearnZHeight = 0;
            } else {
                gatherIntoExchange(ex, testPropertiesOfPoints(gTestPointTable, points));
            }
            // Preset to Cancel: unless the dialog itself stores kSetAsaApply, nothing below is
            // applied.
            ex.result = kSetAsaCancel;
        }
        registry.run(keys::frmBRSetASAProperties);
        w->repaint();
        if (ex.result == kSetAsaApply) {
            noteExchangeApplied();
            BusyPointer busy;
            // The rows are the ones highlighted before the dialog ran; each gets the exchange on
            // its own component's points and then a fresh status and counts.
            for (const int r : selected) {
                applyTestPropertiesToPoints(gBoardModel, pointsOfRow(grid, r), ex);
                rewriteRow(grid, r);
            }
        }
        grid.setCurrentRow(remembered);
        w->TL_Display_AllViews();
    }

    // Unlike the full property editor there is no header-row check, the tolerance is seeded by
    // toleranceForEditor instead of gathered from points, and the highlighted rows are read only
    // after the dialog closes.
    void TL_SetAsaPropertiesTolerance(CommandRegistry& registry)
    {
        TestListWindow* w = testListWindow();
        if (!w)
            return;
        FlexGridModel& grid = w->grid();
        const int remembered = grid.currentRow();
        TestPropertiesExchange& ex = gTestPropertiesExchange;
        // The differs and keepOwn flags are cleared so nothing from an earlier property edit
        // carries into this dialog.
        ex.values.Tolerance = toleranceForEditor(ex, gBoardModel);
        ex.differs = 0;
        ex.keepOwn = 0;
        ex.result = kSetAsaCancel;
        registry.run(keys::frmBRSetASAPropertiesTolerance);
        w->repaint();
        if (ex.result == kSetAsaApply) {
            noteExchangeApplied();
            BusyPointer busy;
            for (const int r : highlightedRows(grid)) {
                applyToleranceToPoints(gBoardModel, pointsOfRow(grid, r), ex.values.Tolerance);
                rewriteRow(grid, r);
            }
        }
        grid.setCurrentRow(remembered);
        w->TL_Display_AllViews();
    }

    void TL_ClearResults()
    {
        // Every data row from 1 is cleared, not only the highlighted ones, and the highlight is
        // then dropped and the first row selected.
        TestListWindow* w = testListWindow();
        if (!w || w->grid().rows() <= 1)
            return;
        FlexGridModel& grid = w->grid();
        const int remembered = grid.currentRow();
        {
            BusyPointer busy;
            for (int r = 1; r < grid.rows(); ++r) {
                clearResultsOfPoints(gBoardModel, pointsOfRow(grid, r));
                rewriteRow(grid, r);
            }
        }
        grid.setCurrentRow(remembered);
        w->TL_Display_AllViews();
        FGC_ClearHighlight(grid);
        // The anchor and end rows of the window's selection state are rewritten to the first row.
        FGC_SelectFirstRow(grid, w->selection().AnchorRow, w->selection().EndRow);
    }

    void TL_ReplaceReferenceSignatures()
    {
        TestListWindow* w = testListWindow();
        if (!w)
            return;
        FlexGridModel& grid = w->grid();
        const int remembered = grid.currentRow();
        // Only Yes replaces anything; the current row is restored and the views redrawn either
        // way.
        if (showMessage("Are you sure you want to Replace Stored Signatures ?\r"
                        "WARNING : Using option will always replace the Alternate\r"
                        "Signature 1 with the Current Signature",
                MsgButtons::YesNo, MsgIcon::Question, {}, 2)
            == MsgResult::Yes) {
            BusyPointer busy;
            for (const int r : highlightedRows(grid)) {
                replaceReferencesOfPoints(gBoardModel, pointsOfRow(grid, r));
                rewriteRow(grid, r);
            }
        }
        grid.setCurrentRow(remembered);
        w->TL_Display_AllViews();
    }

    // Save (true) or delete the alternates of the component in the component view.
    void alternatesOfComponent(bool save)
    {
        TestListWindow* w = testListWindow();
        if (!w)
            return;
        std::string& component = gComponentViewContext.HighlightComponent;
        // Padded in place, so the shared context keeps the 20-character form after this call.
        component = padText(component, 20);
        const char* question = save
            ? "Are you sure you want to Save these Signatures as Alternate Signatures ?"
            : "Are you sure you want to Delete the Alternate Signatures ?";
        if (showMessage(question, MsgButtons::YesNo, MsgIcon::Question, {}, 2) == MsgResult::Yes) {
            const std::vector<std::int32_t> points = pointsOfComponents(gBoardModel, { component });
            if (!save)
                deleteAlternatesOfPoints(gBoardModel, points);
            else if (saveAlternatesOfPoints(gBoardModel, points))
                showMessage("The maximum number of Alternate Signatures have already been saved "
                            "for this Component ?",
                    MsgButtons::OK, MsgIcon::Information);
        }
        // Refreshed whether or not the operator answered Yes.
        w->TL_RefreshTestList(component);
        w->TL_Display_AllViews();
    }

    // Each service looks up its window when it is called, so it does nothing if that window has
    // gone; the registry is captured by reference and outlives the modal window built here.
    void TL_ComponentPinsList(CommandRegistry& registry, const std::function<QWidget*()>& parent)
    {
        TestListWindow* w = testListWindow();
        if (!w)
            return;
        PinsListServices services;
        services.showPinInViews = [](double x, double y) {
            if (TestListWindow* list = testListWindow())
                list->TL_Display_ComponentPin(x, y);
        };
        services.displayFirstSignaturePin = [](std::string& pin) {
            if (SignatureViewLink* view = signatureViewLink())
                view->SV_DisplayFirstSignaturePin(pin);
        };
        services.sortSignaturesByPins = [&registry] { registry.run(keys::SV_SortByPins); };
        services.runTestPropertiesDialog
            = [&registry] { registry.run(keys::frmBRSetASAProperties); };
        services.runLiveSignature = [&registry] { registry.run(keys::frmBRLiveASA); };
        services.updateCriticalNets = [&registry] { registry.run("TL_Update_Critical_Nets"); };
        {
            // Scoped so the pins list window is destroyed before the test list is refreshed.
            ComponentPinsListWindow window(gBoardModel, std::move(services), parent());
            runLiveViewModal(window);
        }
        // Looked up again rather than reusing w, and skipped if there is no test list by then.
        if (TestListWindow* list = testListWindow()) {
            list->TL_RefreshTestList(gComponentViewContext.HighlightComponent);
            list->TL_Display_AllViews();
        }
    }

    void TL_Find(const std::function<QWidget*()>& parent)
    {
        TestListWindow* w = testListWindow();
        if (!w || w->grid().rows() <= 1)
            return;
        TestListFindState& state = testListFindState();
        {
            // The dialog is destroyed before the search; its Find and Close buttons write into the
            // shared state.
            TestListFindDialog dialog(state, parent());
            runLiveViewModal(dialog);
        }
        // Close sets FindCancel, and an empty text has nothing to look for.
        if (state.FindCancel != 0 || state.FindString.isEmpty())
            return;
        // Starting at row 1 also makes TL_FindWorker forget any earlier match, so the walk does
        // not wrap.
        state.FindRow = 1;
        if (TL_FindWorker(w->grid(), state, w->selection()))
            w->TL_Display_AllViews();
        else
            showMessage("String Not Found", MsgButtons::OK, MsgIcon::Information);
    }

    void TL_FindNext()
    {
        TestListWindow* w = testListWindow();
        TestListFindState& state = testListFindState();
        if (!w || w->grid().rows() <= 1 || state.FindString.isEmpty())
            return;
        // One past the row of the last match; the worker wraps to row 1 when this runs off the end
        // after an earlier success.
        state.FindRow += 1;
        if (TL_FindWorker(w->grid(), state, w->selection()))
            w->TL_Display_AllViews();
        else
            showMessage("String Not Found", MsgButtons::OK, MsgIcon::Information);
    }

    void TL_InspectionMode(const std::function<QWidget*()>& parent)
    {
        InspectionDialog dialog(
            gBoardModel, gComponentViewContext.HighlightComponent,
            [](std::int32_t index) {
                // The pin's board coordinates are copied out of the table entry and handed to the
                // test list, if one is open.
                const TestPointRecord& tp = gTestPointTable.at(index);
                double x = tp.X, y = tp.Y;
                if (TestListWindow* list = testListWindow())
                    list->TL_Display_ComponentPin(x, y);
            },
            parent());
        runLiveViewModal(dialog);
    }

} // namespace

TestListFindState& testListFindState()
{
    // A function-local static, created on first use and kept for the program's life, so the
    // dialog's options and the last row survive between searches.
    static TestListFindState state;
    return state;
}

void installTestListEditorCommands(CommandRegistry& registry, std::function<QWidget*()> parent)
{
    // Each acts on the test list, so it is there while the test list is.
    const std::vector<std::string> needsList { "TL_Display_AllViews" };
    // The lambdas hold the registry by reference and a copy of the parent getter, which is called
    // only when a window is built.
    registry.add(keys::TL_SetAsaProperties, [&registry] { TL_SetAsaProperties(registry); },
        { "TL_Display_AllViews", std::string(keys::frmBRSetASAProperties) });
    registry.add(keys::TL_SetAsaPropertiesTolerance,
        [&registry] { TL_SetAsaPropertiesTolerance(registry); },
        { "TL_Display_AllViews", std::string(keys::frmBRSetASAPropertiesTolerance) });
    registry.add(
        keys::TL_ClearResults, [] { TL_ClearResults(); }, needsList);
    registry.add(
        keys::TL_ReplaceReferenceSignatures, [] { TL_ReplaceReferenceSignatures(); }, needsList);
    registry.add(
        keys::TL_SaveAlternateSignatures, [] { alternatesOfComponent(true); }, needsList);
    registry.add(
        keys::TL_DeleteAlternateSignatures, [] { alternatesOfComponent(false); }, needsList);
    registry.add(
        keys::TL_ComponentPinsList, [&registry, parent] { TL_ComponentPinsList(registry, parent); },
        needsList);
    registry.add(
        keys::TL_Find, [parent] { TL_Find(parent); }, needsList);
    registry.add(
        keys::TL_FindNext, [] { TL_FindNext(); }, needsList);
    registry.add(
        keys::TL_InspectionMode, [parent] { TL_InspectionMode(parent); }, needsList);
}

} // namespace ktv
