#include "platform/file_dialogs.h"

#include "platform/qt_operator_messages.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

namespace ktv
{

namespace
{

    RecordingFileDialogs& fallbackDialogs()
    {
        static RecordingFileDialogs fallback;
        return fallback;
    }
    FileDialogs* gCurrentDialogs = nullptr;

    // "KTV (*.ktv)|*.ktv" -> "KTV (*.ktv)": Qt reads the patterns from the parentheses.
    QString nameFilters(const std::string& filter)
    {
        const QStringList parts = fromCp1252(filter).split(QLatin1Char('|'));
        QStringList entries;
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
            QString patterns = parts[i + 1];
            patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
            entries << (parts[i].contains(QLatin1Char('('))
                    ? parts[i]
                    : QStringLiteral("%1 (%2)").arg(parts[i], patterns));
        }
        return entries.join(QStringLiteral(";;"));
    }

    // The dialog's starting point: the file name within the starting folder.
    QString startPath(const FileDialogOptions& options)
    {
        const QString name = QFile::decodeName(options.fileName.c_str());
        if (options.folder.empty())
            return name;
        const QString folder = QFile::decodeName(options.folder.c_str());
        return name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
    }

    std::optional<std::string> chosen(const QString& path)
    {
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
    shown_.push_back({ mode, options });
    if (script_.empty())
        return std::nullopt;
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

std::optional<std::string> QtFileDialogs::open(const FileDialogOptions& options)
{
    return chosen(QFileDialog::getOpenFileName(
        parent_, fromCp1252(options.title), startPath(options), nameFilters(options.filter)));
}

std::optional<std::string> QtFileDialogs::save(const FileDialogOptions& options)
{
    return chosen(
        QFileDialog::getSaveFileName(parent_, fromCp1252(options.title), startPath(options),
            nameFilters(options.filter), nullptr, QFileDialog::DontConfirmOverwrite));
}

} // namespace ktv
