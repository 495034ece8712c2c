// A generated CAD file in a temporary folder for the import benchmarks, and `wc -l` on it as the
// yardstick of one plain pass over the same bytes.
#pragma once

#include "cadimport/common/import_context.h"
#include "database/board_model.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

struct GeneratedCadFile {
    QTemporaryDir dir;
    std::string path;

    GeneratedCadFile(const char* name, const std::string& text)
    {
        path = dir.filePath(QString::fromLatin1(name)).toStdString();
        std::ofstream(path, std::ios::binary) << text;
    }
};

inline void runWcL(benchmark::State& state, const std::string& path)
{
    const QString file = QString::fromStdString(path);
    for (auto _ : state) {
        QProcess wc;
        wc.start(QStringLiteral("wc"), { QStringLiteral("-l"), file });
        if (!wc.waitForFinished(-1))
            state.SkipWithError("wc did not run");
        benchmark::DoNotOptimize(wc.readAllStandardOutput());
    }
}

// Runs `read(context)` once per iteration with a fresh recording import context; a read that
// returns false ends the benchmark with its first message. The pads and segments of the board it
// leaves are the counters.
template <class Read> void runImportWith(benchmark::State& state, Read&& read)
{
    for (auto _ : state) {
        ktv::RecordingImportContext context;
        if (!read(context))
            state.SkipWithError(context.messages.texts().empty()
                    ? "import failed"
                    : context.messages.texts().front().c_str());
        benchmark::DoNotOptimize(ktv::gPadTable.count());
    }
    state.counters["pads"] = ktv::gPadTable.count();
    state.counters["segments"] = ktv::gTracks.count();
}
