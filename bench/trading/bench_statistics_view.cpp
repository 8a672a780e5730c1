// The statistics tab over a long history, painted offscreen, at two sizes: 10,000 journal rows
// (5,000 closed cycles of a purchase and a sale) with 5,000 equity rows of the user, and 100,000
// with 50,000, each beside as many of another user, and a quote file of 500 daily bars for the
// stock traded, in which every cycle finds its bar. BM_StatisticsViewRefresh times refresh() (the
// reads, the figures, the excursions with the quote file's read, the labels, the excursions' table
// and the plot's points) and the page's first paint after it; the counters split the two by this
// thread's processor time, and reads_cpu_ms gives the share of the two database reads inside
// refresh() (the columns the figures and the excursions use, as bytes). The table writes only the
// rows that changed, none between iterations: first_refresh_ms is the wall clock of the refresh
// that showed the tab first and filled every row. median_ms is the wall clock, the figure the
// target is set in; at the end the median at 100,000 journal rows is printed against the one at
// 10,000.
#include "AppDir.h"
#include "BenchFigures.h"
#include "Database.h"
#include "JournalSizes.h"
#include "NumberText.h"
#include "PlotWidget.h"
#include "Statistics.h"
#include "StatisticsView.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <random>
#include <vector>

namespace {

const QString kUser = QStringLiteral("trader");
const QString kOther = QStringLiteral("someone else");

// Both users' rows, `cycles` cycles each with a snapshot after every sale, in one transaction (not
// measured).
DbStatus storeHistory(int cycles) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> result(-300, 400);
    std::uniform_int_distribution<int> bars(0, 30);
    QList<OrderRows> orders;
    orders.reserve(4 * cycles);
    int serial = 0, snapshots = 0;
    for (const QString& account : {kUser, kOther}) {
        double cash = 10000;
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            const double r = std::round(result(rng) * 100) / 100;
            for (bool buy : {true, false}) {
                JournalRow j;
                j.xh = QString::asprintf("%.5d", ++serial); // as the orders write it
                j.zhmc = account;
                j.jycs = QString::asprintf("%.4d", cycle);
                j.jyfx = buy ? QStringLiteral("buy") : QStringLiteral("Sell");
                j.jyrq = QStringLiteral("20240105");
                j.gpdm = QStringLiteral("600000");
                j.mmsl = QStringLiteral("400");
                j.cjjg = QStringLiteral("10.5");
                j.yl = buy ? QString() : formatMoney(r);
                j.ylb = buy ? QString() : QStringLiteral("1.25%");
                j.sxf = QStringLiteral("8.15");
                j.zjfse = QStringLiteral("-1058.15");
                j.zjye = formatMoney(cash);
                j.jyjg = QString::number(bars(rng));
                j.czsj = QStringLiteral("2024/1/5 14:30:05");
                j.jyly = QStringLiteral("a reason of a few words");
                j.guid = QStringLiteral("GUID");
                j.tplj = QStringLiteral("log/GUID.jpg");
                orders.append({std::move(j), std::nullopt});
            }
            cash += r;
            orders.last().equity =
                EquityRow{QString::asprintf("%.4d", ++snapshots), formatMoney(cash),
                          QString::asprintf("2024%.10d", cycle), QStringLiteral("GUID"), account};
        }
    }
    return Database::instance().appendOrderRows(
        std::span<const OrderRows>(orders.constData(), static_cast<size_t>(orders.size())));
}

// 500 daily bars from 2023-06-01, 20240105 among them, in the program folder's Stock/600000.TXT.
bool writeQuoteFile(const QString& folder) {
    QByteArray lines;
    const QDate first(2023, 6, 1);
    for (int day = 0; day < 500; ++day) {
        const double close = 10 + 0.5 * std::sin(day / 9.0);
        lines += first.addDays(day).toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                 QByteArray::number(close - 0.05, 'f', 2).prepend(',') +
                 QByteArray::number(close + 0.2, 'f', 2).prepend(',') +
                 QByteArray::number(close - 0.2, 'f', 2).prepend(',') +
                 QByteArray::number(close, 'f', 2).prepend(',') + ",100000,1050000.00\r\n";
    }
    QFile file(folder + QStringLiteral("/Stock/600000.TXT"));
    return QDir(folder).mkpath(QStringLiteral("Stock")) && file.open(QIODevice::WriteOnly) &&
           file.write(lines) == lines.size();
}

void BM_StatisticsViewRefresh(benchmark::State& state) {
    const int journalRows = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    setAppDir(dir.path());
    if (const DbStatus stored = storeHistory(journalRows / 2); !stored) {
        state.SkipWithError(qPrintable(stored.error()));
        return;
    }
    if (!writeQuoteFile(dir.path())) {
        state.SkipWithError("cannot write the quote file");
        return;
    }
    QTabWidget pages;
    pages.setTabPosition(QTabWidget::South);
    pages.addTab(new QWidget, QStringLiteral("Training"));
    pages.addTab(new QWidget, QStringLiteral("About"));
    StatisticsView view(
        &pages, [] { return kUser; }, [] { return QStringLiteral("51.20%"); });
    pages.resize(972, 520);
    QElapsedTimer first;
    first.start();
    pages.setCurrentWidget(view.page()); // refreshes
    const double firstRefreshMs = double(first.nsecsElapsed()) / 1e6;
    pages.show();
    QCoreApplication::processEvents();

    std::vector<double> ms, cpu, refreshCpu, paintCpu, readCpu;
    quint64 paints = 0;
    for (auto _ : state) {
        // Points differ between iterations only by being read again: drop them so that the
        // paint after refresh() is a first paint of new points, not the kept picture.
        view.plot()->series(0)->clear();
        view.plot()->repaint();
        const quint64 before = view.plot()->renderCount();
        QElapsedTimer t;
        t.start();
        const double c0 = threadCpuMs();
        view.refresh();
        const double c1 = threadCpuMs();
        view.page()->repaint();
        const double c2 = threadCpuMs();
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
        cpu.push_back(c2 - c0);
        refreshCpu.push_back(c1 - c0);
        paintCpu.push_back(c2 - c1);
        paints += view.plot()->renderCount() - before;
        // The share of the two reads as the tab makes them, timed again outside the measured part.
        const double r0 = threadCpuMs();
        QStringList columns;
        for (const char* c : kTradeColumns)
            columns.append(QLatin1String(c));
        columns << QStringLiteral("cjjg") << QStringLiteral("jyrq") << QStringLiteral("gpdm");
        int values = 0;
        Database::instance().journalValues(
            kUser, columns, [&](std::span<const QByteArrayView> v) { values += int(v.size()); });
        Database::instance().equityValues(
            kUser, [&](std::span<const QByteArrayView> v) { values += int(v.size()); });
        benchmark::DoNotOptimize(values);
        readCpu.push_back(threadCpuMs() - r0);
    }
    state.counters["first_refresh_ms"] = firstRefreshMs;
    state.counters["median_ms"] = median(ms);
    state.counters["median_cpu_ms"] = median(cpu);
    state.counters["refresh_cpu_ms"] = median(refreshCpu);
    state.counters["paint_cpu_ms"] = median(paintCpu);
    state.counters["reads_cpu_ms"] = median(readCpu);
    state.counters["chart_paints"] = double(paints) / double(std::max<size_t>(1, ms.size()));
    state.counters["points"] = view.plot()->series(0)->count();
    recordMedian("StatisticsViewRefresh", journalRows, median(ms));
    if (view.plot()->series(0)->count() != journalRows / 2 + 1)
        state.SkipWithError("the curve does not hold every cycle");
    Database::instance().close();
}
BENCHMARK(BM_StatisticsViewRefresh)
    ->Arg(kSmallJournal)
    ->Arg(kLargeJournal)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSizeRatios();
    return 0;
}
