// Figures of the journal tabs, painted offscreen, with 10,000 journal rows and 10,000 equity
// snapshots of the user beside as many of another user (the statements select the user's half):
//  - BM_GridRefresh: RefreshJournal and the grid's first paint.
//  - BM_TitleSort: one click on the "price" title (ascending, descending, back to xh order in
//    turn) and the paint after it.
//  - BM_Export: the export button: re-read, lines, file in tradeLog/, the grid's paint.
//  - BM_EquityRebuild: the equity tab's rebuild from the database and the chart's first paint.
// Counters median_ms (wall clock, the figure the targets are set in) and median_cpu_ms (this
// thread's processor time) per benchmark.
#include "AppDir.h"
#include "BenchFigures.h"
#include "DM.h"
#include "Dialogs.h"
#include "EquityCurveView.h"
#include "JournalModel.h"
#include "JournalView.h"
#include "PlotWidget.h"
#include "TForm5.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kRowsPerUser = 10000;
const QString kUser = QStringLiteral("trader");
const QString kOther = QStringLiteral("someone else");

JournalRow journalRow(int serial, const QString& account) {
    const bool buy = serial % 4 < 2;
    JournalRow r;
    r.xh = QString::asprintf("%.5d", serial);
    r.zhmc = account;
    r.jycs = QString::asprintf("%.4d", serial / 2 + 1);
    r.jyfx = buy ? QStringLiteral("buy") : QStringLiteral("Sell");
    r.jyrq = QString::number(20000101 + serial % 9000);
    r.gpdm = QString::asprintf("%.6d", 600000 + serial % 500);
    r.mmsl = QString::number(100 * (1 + serial % 37));
    r.cjjg = QString::number(5 + (serial * 7919 % 4000) / 100.0, 'f', 2);
    r.yl = buy ? QString() : QString::number((serial % 200) - 100.5, 'f', 2);
    r.ylb = buy ? QString() : QString::number((serial % 30) - 15.25, 'f', 2) + u'%';
    r.sxf = QString::number(5 + serial % 11, 'f', 2);
    r.zjfse = QString::number(buy ? -1058.15 - serial % 100 : 1091.85 + serial % 100, 'f', 2);
    r.zjye = QString::number(10000 + serial % 3000, 'f', 2);
    r.jyjg = QString::number(serial % 40);
    r.czsj = QStringLiteral("2024-01-02 10:00:00");
    r.jyly = QStringLiteral("趋势突破，放量 ") + r.xh;
    r.guid = QStringLiteral("GUID-") + r.xh;
    r.tplj = QStringLiteral("log\\GUID-") + r.xh + QStringLiteral(".jpg");
    return r;
}

// The database of the figures: both users' rows interleaved, as two traders sharing one program
// would leave them.
struct Data {
    QTemporaryDir dir;
    RecordingDialogs dialogs;

    Data() {
        setAppDir(dir.path());
        DM& dm = DM::instance();
        // Setting up 40,000 rows without waiting for the disk after each.
        QSqlQuery(dm.connection()).exec(QStringLiteral("PRAGMA synchronous=OFF"));
        QSqlQuery(dm.connection()).exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
        for (int i = 1; i <= 2 * kRowsPerUser; ++i) {
            const QString& who = i % 2 ? kUser : kOther;
            if (!dm.appendJournalRow(journalRow(i, who)))
                qFatal("cannot fill the journal");
            const QString no = QString::asprintf("%.4d", i);
            const QString time = QString::asprintf("2024%.10d", i);
            if (!dm.appendEquityRow({no, QString::number(10000 + (i * 37 % 5000), 'f', 2), time, no, who}))
                qFatal("cannot fill the equity table");
        }
    }
};

Data& data() {
    static Data d;
    return d;
}

// The two tabs as the main window shows them, at its usual size.
struct Tabs {
    QWidget logTab;
    QTableView* dbgrdh1 = new QTableView;
    QLabel* RzStatusPane2 = new QLabel;
    QLCDNumber* RzLEDDisplay1 = new QLCDNumber;
    QLabel* RzStatusPane1 = new QLabel;
    QPushButton* btndc = new QPushButton(QStringLiteral("Export"));
    TForm5 viewer;
    JournalView log{
        {dbgrdh1, RzStatusPane2, RzLEDDisplay1, RzStatusPane1, btndc}, &viewer, [] { return kUser; }};
    plot::PlotWidget DBChart1;
    EquityCurveView equity{{&DBChart1}, [] { return kUser; }};

    Tabs() {
        data();
        auto* layout = new QVBoxLayout(&logTab);
        auto* strip = new QHBoxLayout;
        strip->addWidget(RzStatusPane2);
        strip->addWidget(RzLEDDisplay1);
        strip->addWidget(RzStatusPane1);
        layout->addLayout(strip);
        layout->addWidget(dbgrdh1);
        layout->addWidget(btndc);
        logTab.resize(972, 520);
        logTab.show();
        DBChart1.resize(972, 520);
        DBChart1.show();
        QCoreApplication::processEvents();
    }
};

template <class Step> void measure(benchmark::State& state, Step step) {
    std::vector<double> ms, cpu;
    for (auto _ : state) {
        const double c0 = threadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        step();
        const auto t1 = std::chrono::steady_clock::now();
        cpu.push_back(threadCpuMs() - c0);
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    state.counters["median_ms"] = median(ms);
    state.counters["median_cpu_ms"] = median(cpu);
}

void BM_GridRefresh(benchmark::State& state) {
    Tabs t;
    measure(state, [&] {
        t.log.RefreshJournal(kUser);
        t.logTab.repaint();
    });
    state.counters["rows"] = t.log.model()->rowCount();
}
BENCHMARK(BM_GridRefresh)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TitleSort(benchmark::State& state) {
    Tabs t;
    t.log.RefreshJournal(kUser);
    t.logTab.repaint();
    measure(state, [&] {
        t.log.SortGridByColumn(JournalModel::Cjjg);
        t.logTab.repaint();
    });
    state.counters["rows"] = t.log.proxy()->rowCount();
}
BENCHMARK(BM_TitleSort)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State& state) {
    Tabs t;
    t.log.RefreshJournal(kUser);
    t.logTab.repaint();
    // A new file name each time: one second later per export.
    QDateTime clock(QDate(2024, 1, 2), QTime(9, 30));
    t.log.setClock([&] { return clock = clock.addSecs(1); });
    measure(state, [&] {
        t.log.btndcClick();
        t.logTab.repaint();
    });
    if (data().dialogs.entries.size() != static_cast<qsizetype>(state.iterations()))
        state.SkipWithError("an export did not report success");
    data().dialogs.clear();
}
BENCHMARK(BM_Export)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EquityRebuild(benchmark::State& state) {
    Tabs t;
    measure(state, [&] {
        t.equity.Rebuild(kUser);
        t.DBChart1.repaint();
    });
    state.counters["points"] = t.equity.Series10()->count();
}
BENCHMARK(BM_EquityRebuild)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DM::instance().close();
    return 0;
}
