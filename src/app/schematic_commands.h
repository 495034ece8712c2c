// The schematic commands of the main window and the board view: linking a PDF to the job (File
// menu "Link Schematic File"), opening the job's schematic after a job was read or from the
// toolbar's focus button, and finding the component or net under the board-view cursor in it.
#pragma once

#include "app/schematic_command_keys.h"
#include "platform/command_registry.h"

namespace ktv
{

class MainWindow;
class SchematicWindow;

class SchematicCommands
{
public:
    explicit SchematicCommands(MainWindow& window)
        : window_(window)
    {
    }

    // The link with the file dialog, then the schematic shown; nothing without a board.
    void MDI_LinkAndOpenSchematic();
    // The file dialog, the check and the copy beside the job; true when a file was linked.
    bool MDI_LinkSchematicFileToCurrentJob();
    // Looks for the job's schematic (gSchematicPath) and shows it when it is a valid PDF.
    void MDI_OpenKTV_Schematic();
    void BV_FindComponentOnSchematic();
    void BV_FindNetNameOnSchematic();
    // Closes the viewer window (linking, the board reset).
    void unloadSchematicWindow();
    // The open viewer window, or nullptr.
    SchematicWindow* schematicWindow() const;

private:
    void findOnSchematic(bool component);

    MainWindow& window_;
};

// Enters the schematic commands into the registry and gives the main window its schematic focus.
SchematicCommands& installSchematicCommands(MainWindow& window, CommandRegistry& registry);
// The commands installed last, or nullptr.
SchematicCommands* installedSchematicCommands();

} // namespace ktv
