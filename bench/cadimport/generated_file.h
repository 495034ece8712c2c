// A generated CAD file in a temporary folder for the import benchmarks, and `wc -l` on it as the
// yardstick of one plain pass over the same bytes.
#pragma once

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
