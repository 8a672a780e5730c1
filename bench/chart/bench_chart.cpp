// Figures of the training view, painted offscreen, each timed until the event loop is idle (every
// paint it posted done; the panes are fitted while a drawing is prepared, so a step paints once):
//  - BM_ReplayStep/<bars>: one press of Next (NextBar, UpdateVolumeAverages, FitWindow) with that
//    many bars on the chart. Counters median_ms and paints (paints per step).
//  - BM_GroupedReload/<lines>: the same step while the Month view is shown; every step re-reads and
//    regroups the replayed stretch, which is that many lines long (it grows by one per step).
//  - BM_StepBack: with 10,000 bars on the chart, Next then Back, each timed until idle; counters
//    forward_ms and back_ms (medians) and their ratio back / forward.
//  - BM_AutoplayPace: autoplay at speed 1 (100 ms) with 10,000 bars on the chart for
//    CHART_BENCH_TICKS ticks (default 50): CPU time per tick and the worst lag of a tick behind
//    its due time on the timer's schedule.
//  - BM_HigherPeriodStep: with 10,000 daily bars on the chart, Next with the higher period's chart
//    hidden and shown, in alternating blocks of 10 steps of the same run; counters hidden_ms and
//    shown_ms (medians) and their ratio shown / hidden.
#include "AppDir.h"
#include "BenchFigures.h"
#include "MainMenus.h"
#include "PlotWidget.h"
#include "ReplaySession.h"
#include "SettingsTab.h"
#include "TrainingChartTab.h"
#include "TrainingView.h"
#include "ui_MainWindow.h"
#include "ui_SettingsTab.h"
#include "ui_TrainingChartTab.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// A random-walk quote file of `rows` lines, one a weekday from 1990-01-01 on.
void writeQuotes(const QString& path, int rows) {
    QByteArray out;
    out.reserve(qsizetype(rows) * 64);
    double close = 20;
    quint32 seed = 12345;
    QDate day(1990, 1, 1);
    for (int i = 0; i < rows; ++i, day = day.addDays(day.dayOfWeek() == 5 ? 3 : 1)) {
        seed = seed * 1664525u + 1013904223u;
        const double step = (double(seed >> 8) / double(1u << 24) - 0.5) * 0.06;
        const double open = close;
        close = std::max(1.0, close * (1 + step));
        const double high = std::max(open, close) * 1.01;
        const double low = std::min(open, close) * 0.99;
        out += day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + ',' + QByteArray::number(open, 'f', 2) +
               ',' + QByteArray::number(high, 'f', 2) + ',' + QByteArray::number(low, 'f', 2) + ',' +
               QByteArray::number(close, 'f', 2) + ',' + QByteArray::number(100000 + (seed % 900000)) +
               ",1000.00\r\n";
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(out);
}

// The main window's form with a training view showing rows startRow..endRow of a file of
// `fileRows` lines.
struct Scene {
    QTemporaryDir dir;
    QMainWindow window;
    Ui::MainWindow ui;
    QRandomGenerator random{1};
    ReplaySession session{random};
    std::unique_ptr<TrainingView> view;

    Scene(int fileRows, int startRow, int endRow) {
        setAppDir(dir.path() + QLatin1Char('/'));
        QDir(dir.path()).mkpath(QStringLiteral("Stock"));
        writeQuotes(dir.path() + QStringLiteral("/Stock/BENCH.TXT"), fileRows);
        ui.setupUi(&window);
        ui.tsSettings->ui().rgxz2Yes->setChecked(true);
        ui.tsTraining->ui().edtgpdm->setText(QStringLiteral("BENCH"));
        session.open();
        session.setStretch(startRow, endRow);
        view = std::make_unique<TrainingView>(trainingPartsOf(ui), trainingMenuOf(ui), session, &window);
        window.resize(972, 573);
        window.show();
        QCoreApplication::processEvents();
        view->PlaceCodeBox();
        view->RestoreTraining();
        view->FitWindow();
        // Two drawings: the first shows the first page, after it the window follows the newest bar.
        for (int i = 0; i < 2; ++i) {
            view->chart()->repaint();
            view->FitWindow();
        }
        view->chart()->repaint();
        QObject::connect(view->chart(), &plot::PlotWidget::afterPaint, &window, [this] { ++paints; });
        settle();
    }

    int paints = 0;

    // Runs the event loop until a round delivers no paint: what the user waits for after a press.
    void settle() {
        int quiet = 0;
        while (quiet < 2) {
            const int before = paints;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            quiet = paints == before ? quiet + 1 : 0;
        }
    }

    void step() {
        view->nextStep();
        settle();
    }
};

void runSteps(benchmark::State& state, Scene& scene) {
    std::vector<double> ms;
    const int paintsBefore = scene.paints;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        scene.step();
        const auto t1 = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    state.counters["median_ms"] = median(ms);
    state.counters["bars"] = scene.view->layout().candles->count();
    state.counters["paints"] = double(scene.paints - paintsBefore) / double(std::max<size_t>(1, ms.size()));
}

void BM_ReplayStep(benchmark::State& state) {
    const int bars = static_cast<int>(state.range(0));
    Scene scene(bars + 5000, 0, bars - 1);
    runSteps(state, scene);
}
BENCHMARK(BM_ReplayStep)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_GroupedReload(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    Scene scene(100000, 50000, 50000 + lines - 1);
    scene.view->NMonthClick();
    scene.settle();
    runSteps(state, scene);
}
BENCHMARK(BM_GroupedReload)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(5000)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_StepBack(benchmark::State& state) {
    Scene scene(15000, 0, 9999);
    std::vector<double> forward, back;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        scene.step();
        auto t1 = std::chrono::steady_clock::now();
        scene.view->stepBack();
        scene.settle();
        auto t2 = std::chrono::steady_clock::now();
        forward.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        back.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    const double f = median(forward), b = median(back);
    state.counters["forward_ms"] = f;
    state.counters["back_ms"] = b;
    state.counters["back_over_forward"] = f > 0 ? b / f : 0;
}
BENCHMARK(BM_StepBack)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AutoplayPace(benchmark::State& state) {
    const int ticks = qEnvironmentVariableIsSet("CHART_BENCH_TICKS")
                          ? qEnvironmentVariableIntValue("CHART_BENCH_TICKS")
                          : 50;
    Scene scene(10000 + ticks + 100, 0, 9999);
    scene.ui.tsSettings->ui().edt1->setText(QStringLiteral("1"));
    for (auto _ : state) {
        int seen = 0;
        QEventLoop loop;
        QElapsedTimer clock;
        double worstLag = 0;
        // Process CPU time, user and system: what the ticks cost, whatever the timer waits.
        const std::clock_t cpu0 = std::clock();
        QObject::connect(scene.view->tmrautorun(), &QTimer::timeout, &loop, [&] {
            ++seen;
            // Tick k is due k x 100 ms after the start; the handler of the tick before it and
            // the paints it posted delay it.
            worstLag = std::max(worstLag, double(clock.elapsed()) - seen * 100.0);
            if (seen == ticks) {
                scene.view->toggleAutoplay(); // off
                loop.quit();
            }
        });
        clock.start();
        scene.view->toggleAutoplay(); // on, 100 ms
        loop.exec();
        scene.settle();
        const double cpuMs = double(std::clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC;
        state.SetIterationTime(clock.elapsed() / 1000.0);
        state.counters["cpu_ms_per_tick"] = cpuMs / ticks;
        state.counters["worst_lag_ms"] = worstLag;
        state.counters["ticks"] = ticks;
    }
}
void BM_HigherPeriodStep(benchmark::State& state) {
    Scene scene(15000, 0, 9999);
    std::vector<double> hidden, shown;
    bool on = false;
    for (auto _ : state) {
        scene.view->setHigherPeriodShown(on); // shown: built afresh, outside the timing
        scene.settle();
        double block = 0;
        for (int i = 0; i < 10; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            scene.step();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            (on ? shown : hidden).push_back(ms);
            block += ms;
        }
        state.SetIterationTime(block / 1000);
        on = !on;
    }
    const double h = median(hidden), s = median(shown);
    state.counters["hidden_ms"] = h;
    state.counters["shown_ms"] = s;
    state.counters["shown_over_hidden"] = h > 0 ? s / h : 0;
}
BENCHMARK(BM_HigherPeriodStep)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_AutoplayPace)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
