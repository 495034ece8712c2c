/*
 * Sends the default message through the program's operator-message interface and lets the
 * recording context log each dialog, layer list and yield for a test to read back.
 */
#include "cadimport/common/import_context.h"

namespace ktv
{

MsgResult ImportContext::showMessage(const OperatorMessage& message)
{
    return ktv::showMessage(message);
}

std::optional<std::string> RecordingImportContext::chooseFile(const FileDialogRequest& request)
{
    dialogs.push_back(request);
    return fileToChoose;
}

void RecordingImportContext::setLayerList(const std::vector<std::string>& items)
{
    layerList = items;
    ++layerListUpdates;
}

void RecordingImportContext::yieldToEventLoop()
{
    ++yields;
    if (onYield)
        onYield();
}

} // namespace ktv
