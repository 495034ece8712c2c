// The program's file dialog as a widget: what QtFileDialogs shows, to be laid out and looked at
// before it is shown.
#pragma once

#include "platform/file_dialogs.h"

#include <memory>

class QFileDialog;
class QWidget;

namespace ktv
{

// The file dialog for `options`, not yet shown: its list of files wide enough for every column
// (dates included).
std::unique_ptr<QFileDialog> makeFileDialog(
    QWidget* parent, FileDialogMode mode, const FileDialogOptions& options);

} // namespace ktv
