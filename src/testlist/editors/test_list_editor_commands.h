// The test list's editors entered into the command registry: "TL_SetAsaProperties",
// "TL_SetAsaPropertiesTolerance", "TL_ClearResults", "TL_ReplaceReferenceSignatures",
// "TL_SaveAlternateSignatures", "TL_DeleteAlternateSignatures", "TL_ComponentPinsList",
// "TL_Find", "TL_FindNext" and "TL_InspectionMode". They act on the test list in use and are
// available while it is. Their windows run modally through the live views' runner
// (setLiveViewModalRunner).
#pragma once

#include "platform/command_registry.h"
#include "testlist/editors/test_list_find.h"

#include <functional>

class QDialog;
class QWidget;

namespace ktv
{

void installTestListEditorCommands(CommandRegistry& registry, std::function<QWidget*()> parent);

// The search state of the test list's find commands.
TestListFindState& testListFindState();

} // namespace ktv
