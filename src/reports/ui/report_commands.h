// Printing and the reports entered into the command registry: "TL_Print" (the print set-up dialog,
// then the signature pages of the chosen components), "frmKTV_PrintOption" (the dialog alone) and
// "frmKTV_PrintReport" (the board test report's dialog). The procedures the automation class calls
// are here too.
#pragma once

#include "platform/command_registry.h"
#include "reports/ui/signature_pages.h"

#include <functional>
#include <memory>
#include <string>

class QDialog;
class QWidget;

namespace ktv
{

class FlexGridModel;

void installReportCommands(CommandRegistry& registry, std::function<QWidget*()> parent);

// How the dialogs are run: exec() unless a test installed another runner; an empty function
// restores exec().
void setReportModalRunner(std::function<void(QDialog&)> runner);

// The rows of a test-list grid as printing reads them; `busy` shows the hourglass.
std::unique_ptr<ComponentRows> gridComponentRows(
    FlexGridModel& grid, std::function<void(bool)> busy = {}, std::function<void()> repaint = {});
// The rows of the test list in use (none when it is not open: no rows).
std::unique_ptr<ComponentRows> testListComponentRows();

// The automation class's signature pages to PDF: choice 3 passed, 4 failed, any other all
// components. Raises PrintError.
void printSignaturesToPdf(const std::string& fileName, std::int16_t choice);

// TL_Print on the given rows (the test list's, in the program).
void TL_Print(ComponentRows& rows, QWidget* parent);

} // namespace ktv
