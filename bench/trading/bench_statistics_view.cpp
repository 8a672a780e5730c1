// The statistics tab over a long history, painted offscreen: 10,000 journal rows (5,000 closed
// cycles of a purchase and a sale) and 5,000 equity rows of the user, beside as many of another
// user. BM_StatisticsViewRefresh times refresh() (both reads, the figures, the labels and the
// plot's points) and the page's first paint after it; the counters split the two by this
// thread's processor time, and reads_cpu_ms gives the share of the two database reads inside
// refresh() (the columns the figures use, as bytes). median_ms is the wall clock, the figure the target is
// set in.
#include "AppDir.h"
#include "BenchFigures.h"
#include "DM.h"
#include "JournalQueries.h"
#include "NumberText.h"
#include "PlotWidget.h"
#include "Statistics.h"
#include "StatisticsView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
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

// Both users' rows in one transaction (not measured).
bool storeHistory() {
    QSqlDatabase db = DM::instance().connection();
    if (!db.transaction())
        return false;
    QSqlQuery journal(db), equity(db);
    journal.prepare(
        QStringLiteral("insert into jyrz (xh, zhmc, jycs, jyfx, jyrq, gpdm, mmsl, cjjg, yl, ylb, sxf,"
                       " zjfse, zjye, jyjg, czsj, jyly, guid, tplj)"
                       " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    equity.prepare(QStringLiteral(
        "insert into property (SNo, sProperty, sTime, sGuid, sUsername) values (?, ?, ?, ?, ?)"));
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> result(-300, 400);
    std::uniform_int_distribution<int> bars(0, 30);
    int serial = 0, snapshots = 0;
    for (const QString& account : {kUser, kOther}) {
        double cash = 10000;
        for (int cycle = 1; cycle <= 5000; ++cycle) {
            const double r = std::round(result(rng) * 100) / 100;
            for (bool buy : {true, false}) {
                const QString yl = buy ? QString() : formatMoney(r);
                for (const QString& v :
                     {QString::asprintf("%.5d", ++serial), account, QString::asprintf("%.4d", cycle),
                      buy ? QStringLiteral("buy") : QStringLiteral("Sell"), QStringLiteral("20240105"),
                      QStringLiteral("600000"), QStringLiteral("400"), QStringLiteral("10.5"), yl,
                      buy ? QString() : QStringLiteral("1.25%"), QStringLiteral("8.15"),
                      QStringLiteral("-1058.15"), formatMoney(cash), QString::number(bars(rng)),
                      QStringLiteral("2024/1/5 14:30:05"), QStringLiteral("a reason of a few words"),
                      QStringLiteral("GUID"), QStringLiteral("log/GUID.jpg")})
                    journal.addBindValue(v);
                if (!journal.exec())
                    return false;
            }
            cash += r;
            for (const QString& v : {QString::asprintf("%.4d", ++snapshots), formatMoney(cash),
                                     QString::asprintf("2024%.10d", cycle), QStringLiteral("GUID"), account})
                equity.addBindValue(v);
            if (!equity.exec())
                return false;
        }
    }
    return db.commit();
}

void BM_StatisticsViewRefresh(benchmark::State& state) {
    QTemporaryDir dir;
    setAppDir(dir.path());
    if (!storeHistory()) {
        state.SkipWithError("rows not stored");
        return;
    }
    QTabWidget pages;
    pages.setTabPosition(QTabWidget::South);
    pages.addTab(new QWidget, QStringLiteral("Training"));
    pages.addTab(new QWidget, QStringLiteral("About"));
    StatisticsView view(
        &pages, [] { return kUser; }, [] { return QStringLiteral("51.20%"); });
    pages.resize(972, 520);
    pages.setCurrentWidget(view.page());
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
        int values = 0;
        QString error;
        journal::sql::journalValues(
            kUser, columns, [&](std::span<const QByteArrayView> v) { values += int(v.size()); }, &error);
        journal::sql::equityValues(
            kUser, [&](std::span<const QByteArrayView> v) { values += int(v.size()); }, &error);
        benchmark::DoNotOptimize(values);
        readCpu.push_back(threadCpuMs() - r0);
    }
    state.counters["median_ms"] = median(ms);
    state.counters["median_cpu_ms"] = median(cpu);
    state.counters["refresh_cpu_ms"] = median(refreshCpu);
    state.counters["paint_cpu_ms"] = median(paintCpu);
    state.counters["reads_cpu_ms"] = median(readCpu);
    state.counters["chart_paints"] = double(paints) / double(std::max<size_t>(1, ms.size()));
    state.counters["points"] = view.plot()->series(0)->count();
    DM::instance().close();
}
BENCHMARK(BM_StatisticsViewRefresh)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
