#include "platform/outside_program.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace ktv
{

namespace
{
    // The busy pointer over every window of the station for one scope.
    struct BusyPointer {
        BusyPointer()
            : shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        {
            if (shown)
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        }
        ~BusyPointer()
        {
            if (shown)
                QGuiApplication::restoreOverrideCursor();
        }
        BusyPointer(const BusyPointer&) = delete;
        BusyPointer& operator=(const BusyPointer&) = delete;
        bool shown;
    };
} // namespace

OutsideProgramRun runOutsideProgram(const std::string& program,
    const std::vector<std::string>& arguments, std::chrono::milliseconds timeLimit)
{
    OutsideProgramRun run;
    QStringList list;
    for (const std::string& a : arguments)
        list << QString::fromStdString(a);
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setArguments(list);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // The program and whatever it starts (a window of its own, a program it hands over to) form a
    // process group of their own, so that ending it at the time limit ends all of them.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    const BusyPointer busy;
    QEventLoop loop;
    bool failedToStart = false;
    bool timedOut = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    limit.start(timeLimit);
    process.start();
    if (!failedToStart && process.state() != QProcess::NotRunning)
        loop.exec();

    if (failedToStart) {
        run.end = OutsideProgramRun::End::NotStarted;
        run.error = process.errorString().toStdString();
        return run;
    }
    if (timedOut && process.state() != QProcess::NotRunning) {
        if (const qint64 pid = process.processId(); pid > 0)
            ::kill(-static_cast<pid_t>(pid), SIGKILL);
        process.kill();
        process.waitForFinished(5000);
        run.end = OutsideProgramRun::End::TimedOut;
        return run;
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        run.end = OutsideProgramRun::End::Crashed;
        run.error = process.errorString().toStdString();
        return run;
    }
    run.end = OutsideProgramRun::End::Finished;
    run.exitCode = process.exitCode();
    return run;
}

} // namespace ktv
