// Importing a CSV of 1,000,000 daily bars (columns in another order than the quote file's, dates as
// yyyy-mm-dd, LF line ends) against loading the quote file the import writes:
//  - BM_ImportCsv: importCsvFile, from reading the CSV to the quote file committed to disk.
//  - BM_LoadWrittenQuoteFile: QuoteSeries::LoadFile of that quote file.
// Each reports median_ms (wall clock) and median_cpu_ms (processor time of this process, which
// other work on a busy machine does not inflate); the ratio of the medians is printed at the end.
#include "AppDir.h"
#include "BenchFigures.h"
#include "CsvImport.h"
#include "QuoteFile.h"
#include "QuoteFixture.h"
#include "QuoteSeries.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kRows = 1000000;
const QString kCode = QStringLiteral("BIG");

QTemporaryDir& tempDir() {
    static QTemporaryDir dir;
    return dir;
}

// A quote file from the shared generator, rewritten as a CSV with a header and the columns
// Date, Close, Open, High, Low, Volume, Amount.
QString csvFile() {
    static const QString path = [] {
        const QString quotes = tempDir().filePath(QStringLiteral("source.TXT"));
        writeQuoteFile(quotes, kRows);
        QFile in(quotes);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        QByteArray csv = "Date,Close,Open,High,Low,Volume,Amount\n";
        csv.reserve(bytes.size() + bytes.size() / 8);
        for (const QByteArray& line : bytes.split('\n')) {
            const QList<QByteArray> f = line.trimmed().split(',');
            if (f.size() != 7)
                continue;
            csv += f[0].left(4) + '-' + f[0].mid(4, 2) + '-' + f[0].mid(6, 2) + ',' + f[4] + ',' + f[1] +
                   ',' + f[2] + ',' + f[3] + ',' + f[5] + ',' + f[6] + '\n';
        }
        const QString p = tempDir().filePath(QStringLiteral("big.csv"));
        QFile out(p);
        out.open(QIODevice::WriteOnly);
        out.write(csv);
        return p;
    }();
    return path;
}

struct Medians {
    double wall = 0;
    double cpu = 0;
};
Medians g_import, g_load;

template <typename Work> Medians measure(benchmark::State& state, Work work) {
    std::vector<double> ms, cpu;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const double c0 = processCpuMs();
        work();
        cpu.push_back(processCpuMs() - c0);
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    const Medians m{median(ms), median(cpu)};
    state.counters["median_ms"] = m.wall;
    state.counters["median_cpu_ms"] = m.cpu;
    return m;
}

void BM_ImportCsv(benchmark::State& state) {
    setAppDir(tempDir().path());
    const QString csv = csvFile();
    int rows = 0;
    g_import = measure(state, [&] {
        const CsvImportReport r = importCsvFile(csv, kCode);
        if (!r.ok())
            state.SkipWithError(qPrintable(r.error));
        rows = r.rows;
    });
    state.counters["rows"] = rows;
    state.counters["csv_mb"] = double(QFileInfo(csv).size()) / 1e6;
}
BENCHMARK(BM_ImportCsv)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadWrittenQuoteFile(benchmark::State& state) {
    setAppDir(tempDir().path());
    const QString path = QuoteFilePath(kCode);
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("run BM_ImportCsv first");
        return;
    }
    int rows = 0;
    int badLines = 0;
    g_load = measure(state, [&] {
        QuoteSeries s;
        s.fileName = path;
        s.groupSize = 1;
        s.LoadFile();
        rows = s.count;
        badLines = s.lastLoad.badLines;
        benchmark::DoNotOptimize(s.rows.data());
    });
    state.counters["rows"] = rows;
    state.counters["bad_lines"] = badLines;
    state.counters["quote_mb"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_LoadWrittenQuoteFile)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_import.wall > 0 && g_load.wall > 0)
        std::printf("import / load: %.2f wall clock, %.2f processor time (at most 1 is the target)\n",
                    g_import.wall / g_load.wall, g_import.cpu / g_load.cpu);
    return 0;
}
