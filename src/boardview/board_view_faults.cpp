// The board view's fault entry (the strip chosen by "FE Selection", the faults it names looked up
// and highlighted, the fault labels), its query windows and its display options.
#include <QPoint>
#include <QScopedValueRollback>

#include "boardview/board_view_keys.h"
#include "boardview/board_view_window.h"
#include "boardview/fault_entry_dialog.h"
#include "boardview/query_windows.h"
#include "database/board_query.h"
#include "database/settings.h"
#include "platform/main_shell.h"
#include "platform/qt_operator_messages.h"

namespace ktv
{

namespace
{

    // The main window's status bar, as the cursor read-out writes it.
    struct ShellPanels : StatusPanels {
        // Forwards the text to the main shell's status bar. When mainShell() gives null, the text
        // is dropped.
        void setPanelText(int panel, const QString& text) override
        {
            if (MainShell* shell = mainShell())
                shell->setStatusText(panel, text);
        }
    };

    // A twip is 1/1440 inch, so a twip offset times dots per inch, divided by this, gives pixels.
    constexpr double kTwipsPerInch = 1440.0;

} // namespace

// Puts the cursor on the pad's position and takes highlight record 1 (record == 1) or 2 (any other
// value) from the cursor. It then redraws the board view and the component view. The cursor must
// be set first, because the highlight is read from it.
void BoardView::highlightPad(std::int32_t padIndex, int record)
{
    const PadRecord& pad = std::as_const(gPadTable)[padIndex];
    ShellPanels panels;
    GE_SetCursor(gBoardViewContext, pad.X, pad.Y, panels);
    GE_SetHighlightNetFromCursor(gBoardViewContext, record == 1 ? gHighlightNet1 : gHighlightNet2);
    BV_Display_GlobalToBoardView();
    registry_.run("TL_Display_GlobalToComponentView");
}

void BoardView::BV_FaultEntry()
{
    // A selection with no form opens nothing and leaves the highlights as they were.
    const std::optional<FaultEntryForm> form = faultEntryForm(gCfgFESelection);
    if (!form)
        return;
    FaultEntryDialog dialog(
        *form,
        [this](FaultEntryForm f, const TypedFault& fault1, const TypedFault& fault2) {
            applyFaultEntry(f, fault1, fault2);
        },
        this);
    // Over the board view, 2325 twips down and 2480 twips right of its top-left corner.
    const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    dialog.move(corner.x() + static_cast<int>(2480 * dpi / kTwipsPerInch),
        corner.y() + static_cast<int>(2325 * dpi / kTwipsPerInch));
    dialog.exec();
}

void BoardView::applyFaultEntry(
    FaultEntryForm form, const TypedFault& fault1, const TypedFault& fault2)
{
    // Cleared first, so a fault that is not found leaves no highlight from an earlier entry.
    BV_Highlight_Clear();
    const TypedFault* typed[2] = { &fault1, &fault2 };
    for (int fault = 1; fault <= 2; ++fault) {
        const TypedFault& entry = *typed[fault - 1];
        const std::int32_t found
            = findFaultPad(gBoardModel, form, entry, gBoardViewContext.DisplayLayer);
        if (found == kNotFound)
            continue;
        highlightPad(found, fault);
        const NetHighlight& record = fault == 1 ? gHighlightNet1 : gHighlightNet2;
        setFaultLabel(fault, fromCp1252(faultEntryLabel(fault, form, record, entry)));
    }
    // highlightsOnly_ is true only during listRefresh; the rollback restores its previous value
    // when the scope ends.
    const QScopedValueRollback guard(highlightsOnly_, true);
    listRefresh();
}

void BoardView::BV_Query_Pad()
{
    ShellPanels panels;
    QueryPadWindow window(panels, this);
    window.exec();
}

void BoardView::BV_Query_TestPoint()
{
    ShellPanels panels;
    QueryTestPointWindow window(panels, this);
    window.exec();
}

void BoardView::BV_Display_Options()
{
    {
        // The inner block destroys the dialog before the display state is refreshed.
        DisplayOptionsDialog dialog(this);
        dialog.exec();
    }
    displayStateRefresh();
}

} // namespace ktv
