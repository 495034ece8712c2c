/*
 * Registers the two information commands; each opens its window modally and returns once the
 * window closes. The net window's highlight callback marks the pad in the board view when there is
 * one and otherwise runs TL_Display_AllViews; afterwards the board view's fault labels are
 * updated.
 */
#include "boardview/info/info_commands.h"

#include <utility>

#include "boardview/board_view_keys.h"
#include "boardview/board_view_window.h"
#include "boardview/info/fault_information_window.h"
#include "boardview/info/net_information_window.h"

namespace ktv
{

void installBoardViewInfoCommands(CommandRegistry& registry, std::function<QWidget*()> parent,
    std::function<BoardView*()> boardView)
{
    registry.add(keys::BV_Highlight_Fault_Information, [&registry, parent] {
        FaultInformationWindow window(registry, parent());
        window.exec();
    });
    registry.add(keys::BV_Net_Information, [&registry, parent, boardView] {
        {
            NetInformationWindow window(
                [boardView, &registry](std::int32_t pad, int record) {
                    // boardView() is asked at each highlight, not once when the window opens.
                    if (BoardView* view = boardView()) {
                        view->highlightPad(pad, record);
                        view->refreshHighlights();
                    } else {
                        registry.run("TL_Display_AllViews");
                    }
                },
                parent());
            window.exec();
        }
        if (BoardView* view = boardView())
            view->updateFaultLabels();
    });
}

} // namespace ktv
