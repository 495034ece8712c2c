/*
 * Runs the outside IPC-2581 converter on a file the operator picks and waits for it to end.
 * resolveIPC2581Converter turns the configured name into the path of an executable.
 * MDI_HandOverIpc2581File calls it after the file dialog, shows the busy pointer while the
 * converter runs, and clears the pointer again on success and on every failure.
 */
#include "cadimport/common/ui/ipc2581_handover.h"

#include "platform/compat/paths.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace ktv
{

std::string gCfgIPC2581Converter = kDefaultIPC2581Converter;

std::string resolveIPC2581Converter(const std::string& converter)
{
    if (converter.empty())
        return {};
    const QString name = QString::fromStdString(converter);
    // A name with a slash is taken as a path and is accepted only when it names an executable
    // file; no search follows.
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(name);
        return info.isFile() && info.isExecutable() ? converter : std::string();
    }
    // A bare name is looked for in the program folder first, then on the search path;
    // findExecutable gives an empty string when it finds nothing there either.
    const QString inProgramFolder
        = QString::fromStdString((paths::programFolder() / converter).string());
    const QFileInfo own(inProgramFolder);
    if (own.isFile() && own.isExecutable())
        return inProgramFolder.toStdString();
    return QStandardPaths::findExecutable(name).toStdString();
}

bool MDI_HandOverIpc2581File(ImportContext& context, const std::string& converter)
{
    const auto chosen = context.chooseFile({ "Open IPC2581 File", "IPC2581 (*.xml)|*.xml" });
    if (!chosen)
        return false;

    // Clears the busy pointer before the message, also for a missing converter, where it was never
    // set.
    auto fail = [&](const std::string& text) {
        context.setBusy(false);
        context.showMessage({ text, {}, MsgIcon::None, MsgButtons::OK, 1 });
        return false;
    };

    const std::string program = resolveIPC2581Converter(converter);
    if (program.empty())
        return fail("The IPC-2581 converter \"" + converter + "\" was not found.");

    context.setBusy(true);
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setArguments({ QString::fromStdString(*chosen) });
    // The converter's output goes straight to this program's standard output and error.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1))
        return fail(
            "The IPC-2581 converter could not be started: " + process.errorString().toStdString());
    // No time limit: the calling thread stays blocked until the converter has ended.
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
        return fail(
            "The IPC-2581 converter stopped abnormally: " + process.errorString().toStdString());
    if (process.exitCode() != 0)
        return fail("The IPC-2581 converter ended with exit code "
            + std::to_string(process.exitCode()) + ".");
    context.setBusy(false);
    return true;
}

} // namespace ktv
