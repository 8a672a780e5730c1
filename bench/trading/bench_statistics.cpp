// Figures of the statistics tab over a long history: 10,000 journal rows (5,000 closed cycles of a
// purchase and a sale) and 5,000 equity rows.
//  - BM_Statistics: computeStatistics over rows already in memory.
//  - BM_StatisticsFromDatabase: the same after reading the rows from log.mdb as the tab reads them
//    (the user's 10,000 rows beside 10,000 of another user).
// Each reports median_ms (wall clock) and median_cpu_ms (this thread's processor time, which other
// work on a busy machine does not inflate) over its iterations; the second also the two reads.
#include "AppDir.h"
#include "BenchFigures.h"
#include "DM.h"
#include "JournalQueries.h"
#include "NumberText.h"
#include "Statistics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <random>
#include <vector>

namespace {

const QString kUser = QStringLiteral("trader");

struct History {
    QList<JournalRow> journal;
    QList<EquityRow> equity;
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

const History& history() {
    static const History h = [] {
        History out;
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> result(-300, 400);
        std::uniform_int_distribution<int> bars(0, 30);
        double cash = 10000;
        int cycle = 0;
        while (out.journal.size() < 10000) {
            ++cycle;
            const double r = std::round(result(rng) * 100) / 100;
            out.journal << order(cycle, true, 400, 0, bars(rng)) << order(cycle, false, 400, r, bars(rng));
            cash += r;
            if (out.equity.size() < 5000) {
                EquityRow e;
                e.sNo = QString::asprintf("%.4d", cycle);
                e.sProperty = formatMoney(cash);
                e.sTime = QStringLiteral("20240105143005");
                e.sGuid = QStringLiteral("GUID");
                e.sUsername = kUser;
                out.equity << e;
            }
        }
        return out;
    }();
    return h;
}

template <typename Work> void measure(benchmark::State& state, Work work) {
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
}

void BM_Statistics(benchmark::State& state) {
    const History& h = history();
    int closed = 0;
    measure(state, [&] {
        const TradeStatistics s = computeStatistics(h.journal, h.equity);
        closed = s.closedCycles.value_or(0);
        benchmark::DoNotOptimize(s.equity.data());
    });
    state.counters["journal_rows"] = double(h.journal.size());
    state.counters["equity_rows"] = double(h.equity.size());
    state.counters["closed_cycles"] = closed;
}
BENCHMARK(BM_Statistics)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StatisticsFromDatabase(benchmark::State& state) {
    QTemporaryDir dir;
    setAppDir(dir.path());
    const History& h = history();
    // Set up in one transaction (not measured); the handles go before the data module closes.
    {
        QSqlDatabase db = DM::instance().connection();
        db.transaction();
        QSqlQuery q(db);
        for (const QString& account : {kUser, QStringLiteral("someone else")}) {
            q.prepare(
                QStringLiteral("insert into jyrz (xh, zhmc, jycs, jyfx, jyrq, gpdm, mmsl, cjjg, yl, ylb, sxf,"
                               " zjfse, zjye, jyjg, czsj, jyly, guid, tplj)"
                               " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            int n = 0;
            for (const JournalRow& r : h.journal) {
                for (const QString& v :
                     {QString::asprintf("%.5d", ++n), account, r.jycs, r.jyfx, r.jyrq, r.gpdm, r.mmsl, r.cjjg,
                      r.yl, r.ylb, r.sxf, r.zjfse, r.zjye, r.jyjg, r.czsj, r.jyly, r.guid, r.tplj})
                    q.addBindValue(v);
                q.exec();
            }
            q.prepare(QStringLiteral(
                "insert into property (SNo, sProperty, sTime, sGuid, sUsername) values (?, ?, ?, ?, ?)"));
            for (const EquityRow& e : h.equity) {
                for (const QString& v : {e.sNo, e.sProperty, e.sTime, e.sGuid, account})
                    q.addBindValue(v);
                q.exec();
            }
        }
        db.commit();
    }
    if (DM::instance().journalOf(kUser).value_or(QList<JournalRow>{}).size() != h.journal.size())
        state.SkipWithError("rows not stored");
    std::vector<double> journalMs, equityMs;
    QStringList columns;
    for (const char* c : kTradeColumns)
        columns.append(QLatin1String(c));
    auto number = [](QByteArrayView v) { return readDouble(std::string_view(v.data(), size_t(v.size()))); };
    measure(state, [&] {
        // The reads as the tab makes them: the figures' columns parsed from bytes, the first row's
        // cash, the snapshots' cash.
        double c = threadCpuMs();
        std::vector<TradeRow> journal;
        double start = 0;
        QString error;
        journal::sql::journalValues(
            kUser, columns, [&](std::span<const QByteArrayView> v) { journal.push_back(tradeRowOf(v)); },
            &error);
        journal::sql::journalValues(
            kUser, {QStringLiteral("zjye"), QStringLiteral("zjfse")},
            [&](std::span<const QByteArrayView> v) { start = cashBefore(number(v[0]), number(v[1])); },
            &error, 1);
        journalMs.push_back(threadCpuMs() - c);
        c = threadCpuMs();
        std::vector<double> cash;
        journal::sql::equityValues(
            kUser, [&](std::span<const QByteArrayView> v) { cash.push_back(number(v[1])); }, &error);
        equityMs.push_back(threadCpuMs() - c);
        const TradeStatistics s = computeStatistics(journal, cash, start);
        benchmark::DoNotOptimize(s.equity.data());
    });
    state.counters["journal_read_cpu_ms"] = median(journalMs);
    state.counters["equity_read_cpu_ms"] = median(equityMs);
    DM::instance().close();
}
BENCHMARK(BM_StatisticsFromDatabase)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
