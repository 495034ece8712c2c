// The station's own window for a text file it wrote (an allocation report): read-only, with a
// Close button, shown over the window that asked for it without waiting for it to close.
#pragma once

#include <QDialog>

#include <filesystem>

class QPlainTextEdit;

namespace ktv
{

class TextFileWindow : public QDialog
{
public:
    // Shows `file` (Windows-1252 text); a file that cannot be read is said so in the window.
    explicit TextFileWindow(const std::filesystem::path& file, QWidget* parent = nullptr);

    QPlainTextEdit* text() const { return text_; }

private:
    QPlainTextEdit* text_;
};

// Opens a TextFileWindow on `file` over `parent`; it deletes itself when closed.
TextFileWindow* showTextFileWindow(const std::filesystem::path& file, QWidget* parent);

} // namespace ktv
