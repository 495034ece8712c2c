/*
 * Holds the process-wide starter of outside programs and its two implementations. outsidePrograms
 * returns whatever setOutsidePrograms installed last, or a recording starter local to the function
 * when none is set. The system starter launches detached processes and opens files on the desktop
 * through Qt, while the recording one only appends each call to its lists and returns its set
 * answer.
 */
#include "platform/outside_program.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace ktv
{

namespace
{
    RecordingOutsidePrograms& fallbackPrograms()
    {
        // As a function-local static, the fallback is built on first use, so it exists whenever
        // outsidePrograms() is called before any starter is set.
        static RecordingOutsidePrograms fallback;
        return fallback;
    }
    OutsidePrograms* gCurrentPrograms = nullptr;
} // namespace

OutsidePrograms& outsidePrograms()
{
    return gCurrentPrograms ? *gCurrentPrograms : fallbackPrograms();
}

OutsidePrograms* setOutsidePrograms(OutsidePrograms* programs)
{
    OutsidePrograms* previous = gCurrentPrograms;
    gCurrentPrograms = programs;
    return previous;
}

bool SystemOutsidePrograms::start(
    const std::string& program, const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& a : arguments)
        list << QFile::decodeName(a.c_str());
    QProcess process;
    process.setProgram(QFile::decodeName(program.c_str()));
    process.setArguments(list);
    // Standard input comes from the null device, so the started program cannot wait on input from
    // the station.
    process.setStandardInputFile(QProcess::nullDevice());
    // startDetached returns without waiting for the program, and destroying the local QProcess
    // does not stop the started program.
    return process.startDetached();
}

bool SystemOutsidePrograms::openOnDesktop(const std::filesystem::path& file)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(file.c_str())));
}

bool RecordingOutsidePrograms::start(
    const std::string& program, const std::vector<std::string>& arguments)
{
    started_.push_back({ program, arguments });
    return answer_;
}

bool RecordingOutsidePrograms::openOnDesktop(const std::filesystem::path& file)
{
    opened_.push_back(file);
    return answer_;
}

} // namespace ktv
