/*
 * Runs the schematic commands against the main window. Linking copies a chosen PDF beside the job.
 * Opening validates the job's schematic and shows it in a fresh child view placed over the
 * signature view. The look-ups pass the pad's component or net name to the open viewer's search.
 * gSchematicOpen is -1 while a viewer shows and 0 otherwise, and the look-ups need both that value
 * and the view itself. installSchematicCommands binds the four keys and the main window's hooks to
 * one SchematicCommands, held by a host that goes with the main window and removes its own keys.
 */
#include "app/schematic_commands.h"

#include "app/main_window.h"
#include "app/schematic.h"
#include "app/schematic_window.h"
#include "app/window_layouts.h"
#include "database/board_model.h"
#include "database/process_state.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "platform/file_dialogs.h"
#include "viewcore/view_context.h"

#include <QApplication>
#include <QMdiSubWindow>

#include <optional>
#include <string>
#include <vector>

namespace ktv
{

namespace
{

    QString qs(std::string_view text)
    {
        // Latin-1 maps each byte to the code point of the same value; here it only turns view
        // names into QStrings.
        return QString::fromLatin1(text.data(), text.size());
    }

    // The hourglass over the program while a schematic is looked for and loaded.
    class BusyPointer
    {
    public:
        // Override cursors stack, so each construction is paired with exactly one restore in the
        // destructor, on every return path.
        BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~BusyPointer() { QApplication::restoreOverrideCursor(); }
        BusyPointer(const BusyPointer&) = delete;
        BusyPointer& operator=(const BusyPointer&) = delete;
    };

} // namespace

SchematicWindow* SchematicCommands::schematicWindow() const
{
    QMdiSubWindow* sub = window_.childView(qs(kSchematicView));
    // Null when no child has that name, or when the child holds some other widget type.
    return sub ? dynamic_cast<SchematicWindow*>(sub->widget()) : nullptr;
}

void SchematicCommands::unloadSchematicWindow()
{
    // The frame goes with its view; the view's end clears gSchematicOpen.
    delete window_.childView(qs(kSchematicView));
    // Set to 0 even when there was no view to delete.
    gSchematicOpen = 0;
}

void SchematicCommands::MDI_LinkAndOpenSchematic()
{
    // With an empty pad table nothing happens and any open viewer stays. Otherwise the viewer is
    // closed before the dialog opens, so cancelling the dialog still leaves no viewer.
    if (gPadTable.count() == 0)
        return;
    unloadSchematicWindow();
    if (!MDI_LinkSchematicFileToCurrentJob())
        return;
    MDI_OpenKTV_Schematic();
}

bool SchematicCommands::MDI_LinkSchematicFileToCurrentJob()
{
    FileDialogOptions options { kSchematicDialogTitle, kSchematicFilter, {} };
    // The file dialog starts in the program folder.
    options.folder = paths::programFolder().string();
    const std::optional<std::string> chosen = fileDialogs().open(options);
    if (!chosen)
        return false;
    std::string readError;
    if (!MDI_ValidateSchematicFile(*chosen, &readError)) {
        // An unreadable file shows its read error first, and the not-a-PDF message follows in
        // every failing case.
        if (!readError.empty())
            showMessage(readError, MsgButtons::OK);
        showMessage(kMsgNotAPdf, MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    std::string error;
    if (!linkSchematicFile(*chosen, gJobPath, error)) {
        showMessage(kMsgLinkFailed + error, MsgButtons::OK);
        return false;
    }
    return true;
}

void SchematicCommands::MDI_OpenKTV_Schematic()
{
    const BusyPointer busy;
    // Overwritten even when empty: a job without a schematic clears the old path and returns here,
    // leaving an existing viewer as it is.
    gSchematicPath = MDI_SearchForSchematicFile(gJobPath);
    if (gSchematicPath.empty())
        return;
    std::string readError;
    if (!MDI_ValidateSchematicFile(gSchematicPath, &readError)) {
        if (!readError.empty())
            showMessage(readError, MsgButtons::OK);
        // A file that exists but fails the check shows only a read error, if there is one. A wrong
        // header shows nothing.
        gSchematicOpen = 0;
        return;
    }

    // Each showing loads the file afresh.
    unloadSchematicWindow();
    // The view has no parent yet, so on a load failure it is deleted here by hand.
    auto* view = new SchematicWindow;
    QString error;
    if (!view->loadFile(QString::fromStdString(gSchematicPath), error)) {
        delete view;
        showMessage(kMsgOpenFailed + error.toStdString() + "\r\n" + kMsgOpenFailedHint,
            MsgButtons::OK, MsgIcon::Information);
        return;
    }
    QMdiSubWindow* sub = window_.addChildView(view);
    // Closing the frame deletes it along with the view, and the view's destructor puts
    // gSchematicOpen back to 0.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Over the signature view, 340 twips lower and as much shorter, at the left edge.
    if (QMdiSubWindow* signature = window_.childView(qs(kSignatureView))) {
        // 1440 twips make an inch, so 340 twips are about 23 pixels at 96 dpi.
        const int drop = twipsToPixels(340, window_.logicalDpiY());
        const QRect g = signature->geometry();
        // The height is kept at least 50 pixels. For example, a 400-pixel signature view with a
        // 23-pixel drop gives 377.
        sub->setGeometry(0, g.top() + drop, g.width(), std::max(g.height() - drop, 50));
    } else {
        sub->resize(600, 450);
    }
    sub->show();
    gSchematicOpen = -1;
}

void SchematicCommands::findOnSchematic(bool component)
{
    SchematicWindow* view = schematicWindow();
    // Both conditions are needed: the flag can be -1 while the child view is of another type or
    // gone, and the reverse can also happen.
    if (gSchematicOpen != -1 || !view) {
        showMessage(kMsgSchematicNotLoaded, MsgButtons::OK, MsgIcon::Information);
        return;
    }
    std::optional<std::string> text = schematicLookupText(
        gBoardViewContext, component ? SchematicLookup::Component : SchematicLookup::NetName);
    // No pad on the display layer, or a pad with a blank name, ends the look-up silently.
    if (!text || text->empty())
        return;
    // SCH_Find upper-cases `*text` in place, so the not-found message quotes the upper-case form.
    if (!view->SCH_Find(*text))
        showMessage("\"" + *text + "\" was not found in the schematic.", MsgButtons::OK,
            MsgIcon::Information);
}

void SchematicCommands::BV_FindComponentOnSchematic()
{
    findOnSchematic(true);
}

void SchematicCommands::BV_FindNetNameOnSchematic()
{
    findOnSchematic(false);
}

namespace
{

    SchematicCommands*& installed()
    {
        // A function-local static pointer to the commands installed last; it is not the owner.
        static SchematicCommands* commands = nullptr;
        return commands;
    }

    // Owns the program's schematic commands; goes with the main window.
    class SchematicCommandsHost : public QObject
    {
    public:
        SchematicCommandsHost(MainWindow& window, CommandRegistry& registry)
            : QObject(&window)
            , commands(window)
            , registry_(registry)
        {
        }
        ~SchematicCommandsHost() override
        {
            // The pointer is cleared only while it still points here, so a later installation
            // keeps its own pointer. Only the keys this host added are removed.
            if (installed() == &commands)
                installed() = nullptr;
            for (const std::string& key : ownKeys)
                registry_.remove(key);
        }
        SchematicCommandsHost(const SchematicCommandsHost&) = delete;
        SchematicCommandsHost& operator=(const SchematicCommandsHost&) = delete;

        void add(std::string_view key, std::function<void()> proc)
        {
            registry_.add(key, std::move(proc));
            // Recording the key lets the destructor remove it again.
            ownKeys.emplace_back(key);
        }

        SchematicCommands commands;
        std::vector<std::string> ownKeys;

    private:
        CommandRegistry& registry_;
    };

} // namespace

SchematicCommands& installSchematicCommands(MainWindow& window, CommandRegistry& registry)
{
    // The main window, as QObject parent, deletes the host. The lambdas capture a reference to
    // `commands`, which lives inside the host, and the host removes these keys when it goes.
    auto* host = new SchematicCommandsHost(window, registry);
    SchematicCommands& c = host->commands;
    host->add(keys::MDI_LinkAndOpenSchematic, [&c] { c.MDI_LinkAndOpenSchematic(); });
    host->add(keys::MDI_OpenKTV_Schematic, [&c] { c.MDI_OpenKTV_Schematic(); });
    host->add(keys::BV_FindComponentOnSchematic, [&c] { c.BV_FindComponentOnSchematic(); });
    host->add(keys::BV_FindNetNameOnSchematic, [&c] { c.BV_FindNetNameOnSchematic(); });
    // The hooks report whether a board is loaded, give the schematic path (empty when there is
    // none) and open the viewer.
    window.setSchematicHooks({ [] { return gPadTable.count() > 0; },
        [] { return QString::fromStdString(MDI_SearchForSchematicFile(gJobPath)); },
        [&c] { c.MDI_OpenKTV_Schematic(); } });
    installed() = &c;
    return c;
}

SchematicCommands* installedSchematicCommands()
{
    return installed();
}

} // namespace ktv
