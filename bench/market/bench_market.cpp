// Loading speed of quote files: a whole file with its percent changes, and the stretch the
// grouped replay reloads at every step.
#include "QuoteFixture.h"
#include "QuoteSeries.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QTemporaryDir& tempDir() {
    static QTemporaryDir dir;
    return dir;
}

// TRAINER_QUOTE_FILE names a ready file (the comparison script passes the one pandas reads);
// otherwise a 1,000,000-line file is generated once.
QString bigFile() {
    static const QString path = [] {
        if (const char* env = std::getenv("TRAINER_QUOTE_FILE"); env && *env)
            return QString::fromLocal8Bit(env);
        const QString p = tempDir().filePath(QStringLiteral("big.TXT"));
        writeQuoteFile(p, 1000000);
        return p;
    }();
    return path;
}

QString rangeFile() {
    static const QString path = [] {
        const QString p = tempDir().filePath(QStringLiteral("range.TXT"));
        writeQuoteFile(p, 100000, 2);
        return p;
    }();
    return path;
}

void BM_LoadFileCalcChange(benchmark::State& state) {
    const QString path = bigFile();
    const qint64 bytes = QFileInfo(path).size();
    qint64 rows = 0;
    int badLines = 0;
    for (auto _ : state) {
        QuoteSeries s;
        s.fileName = path;
        s.groupSize = 1;
        s.LoadFile();
        s.CalcChange();
        rows = s.count;
        badLines = s.lastLoad.badLines;
        benchmark::DoNotOptimize(s.rows.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["bad_lines"] = static_cast<double>(badLines);
}
BENCHMARK(BM_LoadFileCalcChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Exactly one load per run, so that with --benchmark_repetitions=N each run is one load, timed the
// way compare_pandas.sh times pandas.
void BM_LoadFileCalcChangeOnce(benchmark::State& state) {
    BM_LoadFileCalcChange(state);
}
BENCHMARK(BM_LoadFileCalcChangeOnce)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadRangeLast250Grouped22(benchmark::State& state) {
    const QString path = rangeFile();
    QuoteSeries s;
    s.fileName = path;
    for (auto _ : state) {
        s.groupSize = 22;
        s.startRow = 100000 - 250;
        s.endRow = 100000 - 1;
        s.LoadRange();
        s.CalcChange();
        benchmark::DoNotOptimize(s.rows.data());
    }
    state.counters["bars"] = s.count;
}
BENCHMARK(BM_LoadRangeLast250Grouped22)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
