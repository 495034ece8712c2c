#include "cadimport/common/ui/cad_menu_item.h"

#include "cadimport/common/ui/ipc2581_handover.h"

namespace ktv
{

bool runCadMenuItem(std::string_view control, ImportContext& context)
{
    const CadMenuEntry* entry = findCadMenuEntry(control);
    if (!entry)
        return false;
    switch (entry->action) {
    case CadMenuAction::Ipc2581:
        return MDI_HandOverIpc2581File(context, gCfgIPC2581Converter);
    case CadMenuAction::Reader:
    case CadMenuAction::ReaderForm:
        // A form is entered under its own name, its entry showing it before the read.
        if (const CadReader reader = findCadReader(entry->reader))
            return reader(context);
        return false;
    }
    return false;
}

} // namespace ktv
