// Figures of the statistics tab over a long history, at two sizes: 10,000 journal rows (5,000
// closed cycles of a purchase and a sale) with 5,000 equity rows, and 100,000 journal rows with
// 50,000 equity rows.
//  - BM_Statistics: computeStatistics over rows already in memory.
//  - BM_StatisticsFromDatabase: readStatistics, the tab's read of log.mdb and its figures (the
//    user's rows beside as many of another user).
// Each reports median_ms (wall clock) and median_cpu_ms (this thread's processor time, which other
// work on a busy machine does not inflate) over its iterations; the second also the two reads
// alone, timed again outside the measured part. At the end each benchmark's median at 100,000
// journal rows is printed against its median at 10,000.
#include "AppDir.h"
#include "BenchFigures.h"
#include "Database.h"
#include "JournalSizes.h"
#include "NumberText.h"
#include "Statistics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

const QString kUser = QStringLiteral("trader");
const QString kOther = QStringLiteral("someone else");

struct History {
    QList<JournalRow> journal;
    QList<EquityRow> equity; // one snapshot after each cycle's sale
};

JournalRow order(int cycle, bool buy, int quantity, double result, int bars) {
    JournalRow r;
    r.zhmc = kUser;
    r.jycs = QString::asprintf("%.4d", cycle);
    r.jyfx = buy ? QStringLiteral("buy") : QStringLiteral("Sell");
    r.jyrq = QStringLiteral("20240105");
    r.gpdm = QStringLiteral("600000");
    r.mmsl = QString::number(quantity);
    r.cjjg = QStringLiteral("10.5");
    r.yl = buy ? QString() : formatMoney(result);
    r.ylb = buy ? QString() : QStringLiteral("1.25%");
    r.sxf = QStringLiteral("8.15");
    r.zjfse = QStringLiteral("-1058.15");
    r.zjye = QStringLiteral("8941.85");
    r.jyjg = QString::number(bars);
    r.czsj = QStringLiteral("2024/1/5 14:30:05");
    r.jyly = QStringLiteral("a reason of a few words");
    r.guid = QStringLiteral("GUID");
    r.tplj = QStringLiteral("log/GUID.jpg");
    return r;
}

// `journalRows` rows of the user: cycles of a purchase and a sale, each sale leaving a snapshot.
const History& history(int journalRows) {
    static std::map<int, History> made;
    History& out = made[journalRows];
    if (!out.journal.isEmpty())
        return out;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> result(-300, 400);
    std::uniform_int_distribution<int> bars(0, 30);
    double cash = 10000;
    int cycle = 0;
    out.journal.reserve(journalRows);
    out.equity.reserve(journalRows / 2);
    while (out.journal.size() < journalRows) {
        ++cycle;
        const double r = std::round(result(rng) * 100) / 100;
        out.journal << order(cycle, true, 400, 0, bars(rng)) << order(cycle, false, 400, r, bars(rng));
        cash += r;
        EquityRow e;
        e.sNo = QString::asprintf("%.4d", cycle);
        e.sProperty = formatMoney(cash);
        e.sTime = QStringLiteral("20240105143005");
        e.sGuid = QStringLiteral("GUID");
        e.sUsername = kUser;
        out.equity << e;
    }
    return out;
}

// log.mdb with the history of both users, in a folder of its own, stored in one transaction.
class StoredHistory {
public:
    explicit StoredHistory(int journalRows) {
        setAppDir(m_dir.path());
        const History& h = history(journalRows);
        QList<OrderRows> orders;
        orders.reserve(2 * h.journal.size());
        for (const QString& account : {kUser, kOther}) {
            int serial = 0; // each account's serials from 1, as in the figures before the 100,000 rows
            for (qsizetype i = 0; i < h.journal.size(); ++i) {
                OrderRows o{h.journal.at(i), std::nullopt};
                o.journal.xh = QString::asprintf("%.5d", ++serial);
                o.journal.zhmc = account;
                if (i % 2 == 1) { // the sale closes the cycle
                    o.equity = h.equity.at(i / 2);
                    o.equity->sUsername = account;
                }
                orders.append(std::move(o));
            }
        }
        const DbStatus stored = Database::instance().appendOrderRows(
            std::span<const OrderRows>(orders.constData(), static_cast<size_t>(orders.size())));
        if (!stored)
            qFatal("cannot store the history: %s", qPrintable(stored.error()));
    }
    void use() const { setAppDir(m_dir.path()); }

private:
    QTemporaryDir m_dir;
};

void useDatabase(int journalRows) {
    static std::map<int, std::unique_ptr<StoredHistory>> made;
    std::unique_ptr<StoredHistory>& d = made[journalRows];
    if (!d)
        d = std::make_unique<StoredHistory>(journalRows);
    d->use();
}

template <typename Work> void measure(benchmark::State& state, const char* name, Work work) {
    std::vector<double> ms, cpu;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const double c0 = threadCpuMs();
        work();
        cpu.push_back(threadCpuMs() - c0);
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    state.counters["median_ms"] = median(ms);
    state.counters["median_cpu_ms"] = median(cpu);
    recordMedian(name, static_cast<int>(state.range(0)), median(ms));
}

void BM_Statistics(benchmark::State& state) {
    const History& h = history(static_cast<int>(state.range(0)));
    int closed = 0;
    measure(state, "Statistics", [&] {
        const TradeStatistics s = computeStatistics(h.journal, h.equity);
        closed = s.closedCycles.value_or(0);
        benchmark::DoNotOptimize(s.equity.data());
    });
    state.counters["journal_rows"] = double(h.journal.size());
    state.counters["equity_rows"] = double(h.equity.size());
    state.counters["closed_cycles"] = closed;
}
BENCHMARK(BM_Statistics)
    ->Arg(kSmallJournal)
    ->Arg(kLargeJournal)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_StatisticsFromDatabase(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    useDatabase(rows);
    Database& dm = Database::instance();
    std::vector<double> journalMs, equityMs;
    QStringList columns;
    for (const char* c : kTradeColumns)
        columns.append(QLatin1String(c));
    int closed = 0;
    measure(state, "StatisticsFromDatabase", [&] {
        const DbResult<TradeStatistics> s = readStatistics(dm, kUser);
        if (!s)
            state.SkipWithError(qPrintable(s.error()));
        closed = s ? s->closedCycles.value_or(0) : 0;
        benchmark::DoNotOptimize(closed);
    });
    // The two reads as readStatistics makes them, without parsing or figures.
    for (int i = 0; i < 10; ++i) {
        qsizetype values = 0;
        double c = threadCpuMs();
        dm.journalValues(kUser, columns, [&](std::span<const QByteArrayView> v) { values += v.size(); });
        journalMs.push_back(threadCpuMs() - c);
        c = threadCpuMs();
        dm.equityValues(kUser, [&](std::span<const QByteArrayView> v) { values += v.size(); });
        equityMs.push_back(threadCpuMs() - c);
        benchmark::DoNotOptimize(values);
    }
    if (closed != rows / 2)
        state.SkipWithError("rows not stored");
    state.counters["journal_read_cpu_ms"] = median(journalMs);
    state.counters["equity_read_cpu_ms"] = median(equityMs);
}
BENCHMARK(BM_StatisticsFromDatabase)
    ->Arg(kSmallJournal)
    ->Arg(kLargeJournal)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSizeRatios();
    Database::instance().close();
    return 0;
}
