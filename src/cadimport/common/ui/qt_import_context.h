// The import context of the program: the main window's file dialog and status bar, the board
// view's layer combo and mouse pointer.
#pragma once

#include "cadimport/common/import_context.h"

#include <QPointer>
#include <QString>

class QComboBox;
class QStatusBar;
class QWidget;

namespace ktv
{

class QtImportContext : public ImportContext
{
public:
    // Any pointer may be null; the matching step is then skipped.
    QtImportContext(
        QWidget* dialogParent, QStatusBar* statusBar, QWidget* boardView, QComboBox* layerCombo);
    ~QtImportContext() override;

    std::optional<std::string> chooseFile(const FileDialogRequest& request) override;
    void setStatusText(const std::string& text) override;
    void repaintBoardView() override;
    void setBusy(bool busy) override;
    void setLayerList(const std::vector<std::string>& items) override;
    void yieldToEventLoop() override;
    QWidget* dialogParent() const override { return dialogParent_; }

private:
    QPointer<QWidget> dialogParent_;
    QPointer<QStatusBar> statusBar_;
    QPointer<QWidget> boardView_;
    QPointer<QComboBox> layerCombo_;
    bool busy_ = false;
};

// "IPC (*.*)|*.*|Text (*.txt)|*.txt" -> "IPC (*.*);;Text (*.txt)".
QString qtFileFilter(const std::string& filter);

} // namespace ktv
