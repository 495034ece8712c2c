// The main window's common file dialog (diaNC) as a seam: the job commands set its title, filter
// and file name and show it to open or to save; the program shows a QFileDialog, tests answer from
// a script and record what was asked. A cancelled dialog gives nothing.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace ktv
{

// The filter is written as description|pattern pairs ("KTV (*.ktv)|*.ktv"). Texts are
// Windows-1252 bytes, the file name a path of the file system.
struct FileDialogOptions {
    std::string title;
    std::string filter;
    std::string fileName;
    // The folder the dialog starts in (empty: the dialog's own choice).
    std::string folder;
};

enum class FileDialogMode { Open, Save };

class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // The chosen full path, nothing when the operator cancelled. The save dialog asks nothing about
    // an existing file and adds no extension: the caller does what its command says.
    virtual std::optional<std::string> open(const FileDialogOptions& options) = 0;
    virtual std::optional<std::string> save(const FileDialogOptions& options) = 0;
};

// The dialogs in use; a recording one that cancels every dialog when none was set.
FileDialogs& fileDialogs();
// Sets the dialogs in use (not owned); nullptr restores the default.
void setFileDialogs(FileDialogs* dialogs);

// Records every dialog shown and answers from a script (then cancels).
class RecordingFileDialogs : public FileDialogs
{
public:
    struct Shown {
        FileDialogMode mode;
        FileDialogOptions options;
    };

    std::optional<std::string> open(const FileDialogOptions& options) override;
    std::optional<std::string> save(const FileDialogOptions& options) override;

    // The answer of the next dialog: a path, or nothing to cancel it.
    void answer(std::optional<std::string> path) { script_.push_back(std::move(path)); }
    const std::vector<Shown>& shown() const { return shown_; }

private:
    std::optional<std::string> next(FileDialogMode mode, const FileDialogOptions& options);

    std::deque<std::optional<std::string>> script_;
    std::vector<Shown> shown_;
};

// Installs a recording set of dialogs for one scope (tests).
class ScopedRecordingFileDialogs : public RecordingFileDialogs
{
public:
    ScopedRecordingFileDialogs() { setFileDialogs(this); }
    ~ScopedRecordingFileDialogs() override { setFileDialogs(nullptr); }
    ScopedRecordingFileDialogs(const ScopedRecordingFileDialogs&) = delete;
    ScopedRecordingFileDialogs& operator=(const ScopedRecordingFileDialogs&) = delete;
};

// The program's dialogs: QFileDialog over `parent`.
class QtFileDialogs : public FileDialogs
{
public:
    explicit QtFileDialogs(QWidget* parent = nullptr)
        : parent_(parent)
    {
    }
    std::optional<std::string> open(const FileDialogOptions& options) override;
    std::optional<std::string> save(const FileDialogOptions& options) override;

private:
    QWidget* parent_;
};

} // namespace ktv
