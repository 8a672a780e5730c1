// Figures of the journal tabs, painted offscreen, with 10,000 and with 100,000 journal rows and as
// many equity snapshots of the user, beside as many of another user (the statements select the
// user's half):
//  - BM_GridRefresh: RefreshJournal and the grid's first paint.
//  - BM_TitleSort: one click on the "price" title (ascending, descending, back to xh order in
//    turn) and the paint after it.
//  - BM_FirstTitleSort: the first click on the "price" title after a refresh (as after every
//    order), ascending each time: the read of the column and its ranking are in it.
//  - BM_Export: the export button: re-read, lines, file in tradeLog/, the grid's paint. Its success
//    text goes to standard error, where texts go without the program's message boxes.
//  - BM_EquityRebuild: the equity tab's rebuild from the database and the chart's first paint.
// Counters median_ms (wall clock, the figure the targets are set in) and median_cpu_ms (this
// thread's processor time) per benchmark; at the end each benchmark's median at 100,000 rows is
// printed against its median at 10,000.
#include "AppDir.h"
#include "BenchFigures.h"
#include "Database.h"
#include "EquityCurveView.h"
#include "EquityTab.h"
#include "JournalExport.h"
#include "JournalModel.h"
#include "JournalSizes.h"
#include "JournalTab.h"
#include "JournalView.h"
#include "PlotWidget.h"
#include "ReasonViewer.h"
#include "ui_EquityTab.h"
#include "ui_JournalTab.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {

const QString kUser = QStringLiteral("trader");
const QString kOther = QStringLiteral("someone else");

JournalRow journalRow(int serial, const QString& account) {
    const bool buy = serial % 4 < 2;
    JournalRow r;
    r.xh = QString::asprintf("%.5d", serial); // as the orders write it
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

// The database of the figures for `rowsPerUser`, in a folder of its own: both users' rows
// interleaved, as two traders sharing one program would leave them, each with a snapshot, stored
// in one transaction.
class Data {
public:
    explicit Data(int rowsPerUser) {
        setAppDir(m_dir.path());
        QList<OrderRows> orders;
        orders.reserve(2 * rowsPerUser);
        for (int i = 1; i <= 2 * rowsPerUser; ++i) {
            const QString& who = i % 2 ? kUser : kOther;
            const QString no = QString::asprintf("%.4d", i); // as the closing sales write it
            orders.append({journalRow(i, who), EquityRow{no, QString::number(10000 + (i * 37 % 5000), 'f', 2),
                                                         QString::asprintf("2024%.10d", i), no, who}});
        }
        const DbStatus stored = Database::instance().appendOrderRows(
            std::span<const OrderRows>(orders.constData(), static_cast<size_t>(orders.size())));
        if (!stored)
            qFatal("cannot fill the journal: %s", qPrintable(stored.error()));
    }
    // Makes this database the one the data module reads.
    void use() const { setAppDir(m_dir.path()); }

private:
    QTemporaryDir m_dir;
};

const Data& data(int rowsPerUser) {
    static std::map<int, std::unique_ptr<Data>> made;
    std::unique_ptr<Data>& d = made[rowsPerUser];
    if (!d)
        d = std::make_unique<Data>(rowsPerUser);
    d->use();
    return *d;
}

// The two tabs as the main window shows them, at its usual size.
struct Tabs {
    JournalTab logTab;
    EquityTab equityTab;
    QTableView* dbgrdh1 = logTab.ui().dbgrdh1;
    plot::PlotWidget& DBChart1 = *equityTab.ui().DBChart1;
    ReasonViewer viewer;
    JournalView log{logTab, &viewer, [] { return kUser; }};
    EquityCurveView equity{equityTab, [] { return kUser; }};

    explicit Tabs(int rowsPerUser) {
        data(rowsPerUser);
        logTab.resize(972, 520);
        logTab.show();
        equityTab.resize(972, 520);
        equityTab.show();
        QCoreApplication::processEvents();
    }
};

// Times `step` per iteration; `between` runs after each step, outside the time.
template <class Step, class Between>
void measure(benchmark::State& state, const char* name, Step step, Between between) {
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
        between();
    }
    state.counters["median_ms"] = median(ms);
    state.counters["median_cpu_ms"] = median(cpu);
    recordMedian(name, static_cast<int>(state.range(0)), median(ms));
}

template <class Step> void measure(benchmark::State& state, const char* name, Step step) {
    measure(state, name, step, [] {});
}

void BM_GridRefresh(benchmark::State& state) {
    Tabs t(static_cast<int>(state.range(0)));
    measure(state, "GridRefresh", [&] {
        t.log.RefreshJournal(kUser);
        t.logTab.repaint();
    });
    state.counters["rows"] = t.log.model()->rowCount();
}

void BM_TitleSort(benchmark::State& state) {
    Tabs t(static_cast<int>(state.range(0)));
    t.log.RefreshJournal(kUser);
    t.logTab.repaint();
    measure(state, "TitleSort", [&] {
        t.log.SortGridByColumn(JournalModel::Cjjg);
        t.logTab.repaint();
    });
    state.counters["rows"] = t.log.proxy()->rowCount();
}

void BM_FirstTitleSort(benchmark::State& state) {
    Tabs t(static_cast<int>(state.range(0)));
    t.log.RefreshJournal(kUser);
    t.logTab.repaint();
    qint64 ascending = 0;
    measure(
        state, "FirstTitleSort",
        [&] {
            t.log.SortGridByColumn(JournalModel::Cjjg);
            t.logTab.repaint();
            ascending += t.log.proxy()->sortColumn() == JournalModel::Cjjg &&
                         t.log.proxy()->sortOrder() == Qt::AscendingOrder;
        },
        [&] {
            // Markers outlive a refresh: back to none first, so that the timed click sorts ascending.
            while (t.log.proxy()->marker(JournalModel::Cjjg) != JournalSortProxy::Marker::None)
                t.log.SortGridByColumn(JournalModel::Cjjg);
            t.log.RefreshJournal(kUser);
            t.logTab.repaint();
        });
    if (ascending != static_cast<qint64>(state.iterations()))
        state.SkipWithError("a timed click did not sort ascending");
}

void BM_Export(benchmark::State& state) {
    Tabs t(static_cast<int>(state.range(0)));
    t.log.RefreshJournal(kUser);
    t.logTab.repaint();
    // A new file name each time: one second later per export.
    QDateTime clock(QDate(2024, 1, 2), QTime(9, 30));
    t.log.setClock([&] { return clock = clock.addSecs(1); });
    qint64 written = 0;
    measure(
        state, "Export",
        [&] {
            t.log.exportToFile();
            t.logTab.repaint();
        },
        [&] {
            // Each file is checked and removed, so that the folder does not grow by a file an export.
            QFile file(journal::exportPath(clock));
            if (file.size() > 0 && file.remove())
                ++written;
        });
    if (written != static_cast<qint64>(state.iterations()))
        state.SkipWithError("an export wrote no file");
}

void BM_EquityRebuild(benchmark::State& state) {
    Tabs t(static_cast<int>(state.range(0)));
    measure(state, "EquityRebuild", [&] {
        t.equity.Rebuild(kUser);
        t.DBChart1.repaint();
    });
    state.counters["points"] = t.equity.Series10()->count();
}

// The same iterations for both sizes: the medians compare like with like.
#define JOURNAL_BENCHMARK(fn)                                                                                \
    BENCHMARK(fn)                                                                                            \
        ->Arg(kSmallJournal)                                                                                 \
        ->Arg(kLargeJournal)                                                                                 \
        ->Iterations(40)                                                                                     \
        ->UseManualTime()                                                                                    \
        ->Unit(benchmark::kMillisecond)
JOURNAL_BENCHMARK(BM_GridRefresh);
JOURNAL_BENCHMARK(BM_TitleSort);
JOURNAL_BENCHMARK(BM_FirstTitleSort);
JOURNAL_BENCHMARK(BM_Export);
JOURNAL_BENCHMARK(BM_EquityRebuild);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSizeRatios();
    Database::instance().close();
    return 0;
}
