/*
 * Registers the two PCB Manufacturing Formats exports with the command registry. Each IPC-D-356
 * run gets a fresh WindowExportViews, which shows export status in panel 1 of the main window and
 * toggles the wait cursor; the other command passes the window to MDI_VorloNOXT.
 */
#include "app/export_commands.h"

#include "app/export_command_keys.h"
#include "app/ipc_export.h"
#include "app/main_window.h"
#include "app/noxt_export_dialog.h"
#include "database/board_model.h"
#include "platform/qt_operator_messages.h"

#include <QApplication>

namespace ktv
{

namespace
{
    // Status panel 1 and the hourglass of the main window.
    class WindowExportViews : public ExportViews
    {
    public:
        explicit WindowExportViews(MainWindow& window)
            : window_(window)
        {
        }
        void status(const std::string& text) override
        {
            window_.setStatusText(1, fromCp1252(text));
            // repaint paints at once, so the text shows while the export keeps the event loop
            // busy.
            window_.repaint();
        }
        void busy(bool on) override
        {
            // Qt stacks override cursors, so each busy(true) needs a matching busy(false).
            if (on)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QApplication::restoreOverrideCursor();
        }

    private:
        MainWindow& window_;
    };
} // namespace

void registerExportCommands(MainWindow& window, CommandRegistry& registry)
{
    // The lambda holds the window by reference, so the window must outlive the registry.
    registry.add(std::string(keys::EXP_Write_IPCD356), [&window] {
        WindowExportViews views(window);
        EXP_Write_IPCD356(gBoardModel, views);
    });
    registry.add(std::string(keys::MDI_VorloNOXT), [&window] { MDI_VorloNOXT(&window); });
}

} // namespace ktv
