/*
 * Puts the file dialogs behind a replaceable seam: fileDialogs() hands out whatever
 * setFileDialogs() last installed, or else a recording fallback that cancels every request. The Qt
 * side builds a QFileDialog from the options, turning the Windows-1252 title and the
 * description|pattern filter into Qt's form and the file name and folder into a starting place. It
 * then widens the detail list so its columns fit, runs the dialog modally and turns the first
 * selected file back into file-system bytes. The recording side keeps each request and answers
 * from a queue, so tests can script the choices and check what was asked.
 */
#include "platform/file_dialogs.h"

#include "platform/qt_file_dialog.h"
#include "platform/qt_operator_messages.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QStringList>
#include <QTreeView>

#include <algorithm>

namespace ktv
{

namespace
{

    // Built on first use with an empty script, so it records each request and then cancels it.
    RecordingFileDialogs& fallbackDialogs()
    {
        static RecordingFileDialogs fallback;
        return fallback;
    }
    // Not owned; while it is nullptr, fileDialogs() falls back to the recording dialogs.
    FileDialogs* gCurrentDialogs = nullptr;

    // "KTV (*.ktv)|*.ktv" -> "KTV (*.ktv)": Qt reads the patterns from the parentheses.
    QString nameFilters(const std::string& filter)
    {
        const QStringList parts = fromCp1252(filter).split(QLatin1Char('|'));
        QStringList entries;
        // Steps over description/pattern pairs, and an unpaired trailing part is dropped:
        // "Text|*.txt;*.log" becomes "Text (*.txt *.log)", while a description that already holds
        // a parenthesis is kept as it stands.
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
            QString patterns = parts[i + 1];
            patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
            entries << (parts[i].contains(QLatin1Char('('))
                    ? parts[i]
                    : QStringLiteral("%1 (%2)").arg(parts[i], patterns));
        }
        // Several filters are joined with ";;", the separator QFileDialog takes between name
        // filters.
        return entries.join(QStringLiteral(";;"));
    }

    // The dialog's starting point: the file name within the starting folder.
    QString startPath(const FileDialogOptions& options)
    {
        const QString name = QFile::decodeName(options.fileName.c_str());
        if (options.folder.empty())
            return name;
        const QString folder = QFile::decodeName(options.folder.c_str());
        // Folder "/data" and name "a.ktv" give "/data/a.ktv"; an empty name gives the folder
        // alone.
        return name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
    }

    std::optional<std::string> chosen(const QString& path)
    {
        // An empty path stands for a cancelled dialog.
        if (path.isEmpty())
            return std::nullopt;
        return QFile::encodeName(path).toStdString();
    }

} // namespace

FileDialogs& fileDialogs()
{
    return gCurrentDialogs ? *gCurrentDialogs : fallbackDialogs();
}

void setFileDialogs(FileDialogs* dialogs)
{
    gCurrentDialogs = dialogs;
}

std::optional<std::string> RecordingFileDialogs::next(
    FileDialogMode mode, const FileDialogOptions& options)
{
    // Recorded before the script is consulted, so a cancelled dialog still appears in shown().
    shown_.push_back({ mode, options });
    if (script_.empty())
        return std::nullopt;
    // Answers are taken first in, first out.
    std::optional<std::string> path = std::move(script_.front());
    script_.pop_front();
    return path;
}

std::optional<std::string> RecordingFileDialogs::open(const FileDialogOptions& options)
{
    return next(FileDialogMode::Open, options);
}

std::optional<std::string> RecordingFileDialogs::save(const FileDialogOptions& options)
{
    return next(FileDialogMode::Save, options);
}

std::unique_ptr<QFileDialog> makeFileDialog(
    QWidget* parent, FileDialogMode mode, const FileDialogOptions& options)
{
    auto dialog = std::make_unique<QFileDialog>(
        parent, fromCp1252(options.title), QString(), nameFilters(options.filter));
    dialog->setObjectName(QStringLiteral("diaNC"));
    dialog->setViewMode(QFileDialog::Detail);
    if (mode == FileDialogMode::Save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // Confirmation of an existing file is left to the caller.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    const QString start = startPath(options);
    const QFileInfo info(start);
    // The starting folder is the given folder, else the start path when it names a directory, else
    // that path's parent unless the parent is empty or ".".
    if (!options.folder.empty())
        dialog->setDirectory(QFile::decodeName(options.folder.c_str()));
    else if (info.isDir())
        dialog->setDirectory(start);
    else if (!info.path().isEmpty() && info.path() != QLatin1String("."))
        dialog->setDirectory(info.path());
    // A file is preselected only when a name was given.
    if (!options.fileName.empty())
        dialog->selectFile(start);

    // The list of files: every column as wide as its longest entry, the name taking the rest, and
    // the dialog wide enough for all of them, so that no date is cut.
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        // Keeps the last column from taking the spare width, which goes to the stretched name
        // column instead.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        // Room for the name and a date of this locale's long form with its time.
        const QFontMetrics metrics(details->font());
        const QString date = QLocale().toString(
            QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
        // Sums room for 40 wide characters of name, a size, a type word and the sample date, plus
        // 200 pixels.
        const int wanted = metrics.horizontalAdvance(QStringLiteral("W").repeated(40))
            + metrics.horizontalAdvance(QStringLiteral("000.00 KiB"))
            + metrics.horizontalAdvance(QStringLiteral("Folder File"))
            + metrics.horizontalAdvance(date) + 200;
        // The dialog never becomes smaller than its own size hint, and its height is at least 24
        // lines of the list's font.
        dialog->resize(std::max(dialog->sizeHint().width(), wanted),
            std::max(dialog->sizeHint().height(), metrics.lineSpacing() * 24));
    }
    return dialog;
}

namespace
{

    std::optional<std::string> runFileDialog(
        QWidget* parent, FileDialogMode mode, const FileDialogOptions& options)
    {
        // The unique_ptr deletes the dialog on every return path.
        const std::unique_ptr<QFileDialog> dialog = makeFileDialog(parent, mode, options);
        // A rejected dialog, or an accepted one with nothing selected, counts as cancelled; only
        // the first selected file is returned.
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return std::nullopt;
        return chosen(dialog->selectedFiles().front());
    }

} // namespace

std::optional<std::string> QtFileDialogs::open(const FileDialogOptions& options)
{
    // Both modes parent the dialog to the window given at construction.
    return runFileDialog(parent_, FileDialogMode::Open, options);
}

std::optional<std::string> QtFileDialogs::save(const FileDialogOptions& options)
{
    return runFileDialog(parent_, FileDialogMode::Save, options);
}

} // namespace ktv
