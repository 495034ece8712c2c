// What a CAD reader needs of the user interface: the file choice, the progress text, the busy
// pointer, the layer list of the board view and the operator messages. The program implements it
// with Qt widgets (QtImportContext); tests use RecordingImportContext.
#pragma once

#include "platform/compat/operator_messages.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace ktv
{

// An open-file dialog as a reader sets it up. The filter is written as description|pattern pairs
// ("IPC (*.*)|*.*").
struct FileDialogRequest {
    std::string title;
    std::string filter;
    std::string fileName; // the name the dialog offers; empty: none
};

class ImportContext
{
public:
    virtual ~ImportContext() = default;

    // The full path of the chosen file, nothing when the operator cancelled.
    virtual std::optional<std::string> chooseFile(const FileDialogRequest& request) = 0;
    // Panel 1 of the main window's status bar, shown at once.
    virtual void setStatusText(const std::string& text) = 0;
    // Redraws the board view at once.
    virtual void repaintBoardView() = 0;
    // The hourglass over the board view while a reader works.
    virtual void setBusy(bool busy) = 0;
    // Replaces the items of the board view's layer list and selects the first one.
    virtual void setLayerList(const std::vector<std::string>& items) = 0;
    // The window that the reader's own dialogs stand over; nullptr: none.
    virtual QWidget* dialogParent() const { return nullptr; }
    // A message to the operator; by default through the program's operator-message interface.
    virtual MsgResult showMessage(const OperatorMessage& message);
    // Lets the user interface handle its pending events once, between the passes of a long read.
    virtual void yieldToEventLoop() { }
};

// Answers the file dialog from a script and records everything a reader shows.
class RecordingImportContext : public ImportContext
{
public:
    // The answer of the next file dialogs; nothing cancels them.
    std::optional<std::string> fileToChoose;

    std::vector<FileDialogRequest> dialogs;
    std::vector<std::string> statusTexts;
    std::vector<bool> busyChanges;
    std::vector<std::string> layerList;
    int layerListUpdates = 0;
    int boardViewRepaints = 0;
    int yields = 0;
    // Runs at every yield, standing for what the user may do meanwhile.
    std::function<void()> onYield;
    RecordingMessages messages;

    std::optional<std::string> chooseFile(const FileDialogRequest& request) override;
    void setStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void repaintBoardView() override { ++boardViewRepaints; }
    void setBusy(bool busy) override { busyChanges.push_back(busy); }
    void setLayerList(const std::vector<std::string>& items) override;
    MsgResult showMessage(const OperatorMessage& message) override
    {
        return messages.show(message);
    }
    void yieldToEventLoop() override;

    // The last status text, empty when none was set.
    std::string statusText() const
    {
        return statusTexts.empty() ? std::string() : statusTexts.back();
    }
    bool busy() const { return !busyChanges.empty() && busyChanges.back(); }
};

} // namespace ktv
