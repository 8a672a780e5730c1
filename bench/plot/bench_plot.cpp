// Figures of the plotting component, on a chart of 972 x 573 pixels laid out like the trainer's
// (candles, volume, 7 moving averages, MACD, 200 marks, 3 boxes, 88 bars in view):
//  - BM_CursorMove/<candles>/<shapes>: one mouse movement over the shown chart, from the event
//    to the painted frame, with a handler that writes the price into a box and onto the price
//    axis as the trainer does. Counter chart_drawn: how often the chart itself was drawn again
//    during the run (the kept picture means 0).
//  - BM_FullRepaint/<candles>/<shapes>/<spread>: the window moved by one bar and the chart drawn
//    again and shown, with 0 or 500 shapes, all in view (spread 0) or spread over the whole
//    history (spread 1).
//  - BM_ShapesShownAndHidden/<candles>/<shapes>/<spread>: the same repaint with the shapes shown
//    and hidden in turn on one chart; the ratio of the two medians is the shapes' share.
//  - BM_PriceLinesShownAndHidden/<candles>: the same, with four labelled order lines on the price
//    axis shown and hidden in turn; the ratio is the lines' share of a repaint.
//  - BM_Paint_Ours and BM_Paint_QCustomPlot (QCustomPlot's Qt 6 build, when installed): one and
//    the same scene, candles and volume in two panes with left and bottom axis labels and
//    nothing else, painted into an image by each.
//  - recomputing 7 moving averages and the MACD; one replay step's append and refresh;
//  - saving the chart as JPEG at quality 100 with libjpeg-turbo and with QImage::save.
// After the runs, the ratios the targets speak of are printed from the medians: cursor move
// against its 2 ms, 500 shapes against none (target at most 1.5), ours against QCustomPlot.
// Per-event figures (median_us, p95_us) come from every single event of the run.

#include "JpegCodec.h"
#include "PlotWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#ifdef HAVE_QCUSTOMPLOT
#include <qcustomplot.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>

using namespace plot;

namespace {

constexpr QSize kSize(972, 573);
constexpr int kInView = 88;

struct Bars {
    std::vector<double> open, high, low, close, volume;
};

const Bars& bars(int n) {
    static std::map<int, Bars> cache;
    Bars& b = cache[n];
    if (b.close.empty()) {
        QRandomGenerator rng(7);
        double c = 20.0;
        for (int i = 0; i < n; ++i) {
            const double o = c * (1 + (rng.generateDouble() - 0.5) * 0.02);
            c = std::max(1.0, o * (1 + (rng.generateDouble() - 0.5) * 0.05));
            b.open.push_back(o);
            b.close.push_back(c);
            b.high.push_back(std::max(o, c) * (1 + rng.generateDouble() * 0.02));
            b.low.push_back(std::min(o, c) * (1 - rng.generateDouble() * 0.02));
            b.volume.push_back(1e5 + rng.generateDouble() * 1e6);
        }
    }
    return b;
}

// Lowest low, highest high and highest volume of the newest kInView bars.
struct Extent {
    double lo, hi, vmax;
};

Extent newestExtent(const Bars& b) {
    const size_t n = b.close.size();
    Extent e{b.low[n - kInView], b.high[n - kInView], 0.0};
    for (size_t i = n - kInView; i < n; ++i) {
        e.lo = std::min(e.lo, b.low[i]);
        e.hi = std::max(e.hi, b.high[i]);
        e.vmax = std::max(e.vmax, b.volume[i]);
    }
    return e;
}

struct TrainerChart {
    PlotWidget w;
    CandleSeries* candles = nullptr;
    Axis* volumeAxis = nullptr;
    Annotation* priceBox = nullptr;
};

// The trainer's chart: bands, candles, volume, indicators, marks, boxes; the newest 88 bars in
// view with the axes fitted to them; `shapes` drawn shapes of the four kinds, either all over
// the bars in view or spread evenly over the whole history.
std::unique_ptr<TrainerChart> makeChart(int n, int shapes, bool spread) {
    auto c = std::make_unique<TrainerChart>();
    PlotWidget& w = c->w;
    w.resize(kSize);
    w.setBackground(Qt::black);
    w.setBorder(QColor(0, 0, 128), 6);
    w.setLegendVisible(true);
    Axis* price = w.leftAxis();
    price->setBand(3, 59);
    price->setGridVisible(false);
    price->setLineColor(Qt::red);
    price->setLabelColor(Qt::red);
    w.bottomAxis()->setLabelsVisible(false);
    c->volumeAxis = w.addCustomAxis(60, 79);
    c->volumeAxis->setTitle(QStringLiteral("volume"));
    Axis* macdAxis = w.addCustomAxis(80, 100);
    macdAxis->setTitle(QStringLiteral("MACD"));
    c->candles = w.addCandleSeries();
    const int periods[7] = {5, 10, 20, 60, 120, 250, 999};
    for (int p : periods) {
        LineSeries* ma = w.addSmaSeries(c->candles, p);
        ma->setTitle(QStringLiteral("MA%1").arg(p));
        ma->setShowInLegend(true);
    }
    BarSeries* volume = w.addBarSeries(c->volumeAxis);
    w.addMacdSeries(c->candles, macdAxis);
    MarkSeries* marks = w.addMarkSeries();
    const Bars& b = bars(n);
    for (int i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        c->candles->add(i, b.open[k], b.high[k], b.low[k], b.close[k]);
        volume->add(i, b.volume[k], b.close[k] > b.open[k] ? QColor(Qt::red) : QColor(31, 241, 241));
    }
    c->candles->refresh();
    // 200 marks over the newest 400 bars, so a fixed share of them is in view.
    for (int k = 0; k < 200; ++k) {
        const int i = std::max(0, n - 400 + 2 * k);
        marks->add(i, b.high[size_t(i)], k % 2 ? QStringLiteral("0001\rBuy") : QStringLiteral("limited"),
                   Qt::red);
    }
    for (const auto& [left, top] : {std::pair{90, 10}, {90, 38}}) {
        Annotation* a = w.addAnnotation();
        a->setPosition(left, top);
        a->setText(QStringLiteral("Highest\r20.5\r0.618:\r19.80\r0.5:\r19.00\r0.382:\r18.20"));
    }
    c->priceBox = w.addAnnotation();
    c->priceBox->setPosition(90, 80);
    c->priceBox->setBackground(Qt::black);
    c->priceBox->setTextColor(Qt::white);
    c->priceBox->setText(QStringLiteral("Price"));

    const Extent e = newestExtent(b);
    w.bottomAxis()->setRange(n - kInView, n - 1);
    price->setRange(e.lo, e.hi);
    c->volumeAxis->setRange(0, e.vmax * 1.1);
    DrawTool* tool = w.drawTool();
    for (int k = 0; k < shapes; ++k) {
        const double x0 = spread ? double(k) * (n - 10) / shapes : n - kInView + (k * 7) % 80;
        const double y0 = e.lo + (e.hi - e.lo) * ((k * 13) % 100) / 100.0;
        tool->addShape({QPointF(x0, y0), QPointF(x0 + 6, y0 + (e.hi - e.lo) * 0.1), ShapeStyle(k % 4)});
    }
    return c;
}

// Shows the chart and lets the first paints happen.
void showAndSettle(QWidget& w) {
    w.show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    w.repaint();
}

double threadCpuMicroseconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// Times each call of `step` on its own: the benchmark's time is the sum (manual time), and the
// counters give the median and 95th percentile of single events.
template <class F> void timeEach(benchmark::State& state, F step) {
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        const double c0 = threadCpuMicroseconds();
        const auto t0 = std::chrono::steady_clock::now();
        step();
        const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
        cpu.push_back(threadCpuMicroseconds() - c0);
        state.SetIterationTime(dt.count());
        wall.push_back(dt.count() * 1e6);
    }
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["median_us"] = median(wall);
    state.counters["p95_us"] = wall.empty() ? 0.0 : wall[std::min(wall.size() - 1, wall.size() * 95 / 100)];
    state.counters["cpu_median_us"] = median(cpu);
}

void BM_CursorMove(benchmark::State& state) {
    auto c = makeChart(int(state.range(0)), int(state.range(1)), false);
    PlotWidget& w = c->w;
    QObject::connect(&w, &PlotWidget::cursorChanged, &w, [&](QPoint pixel, double, double y) {
        const QString text = QString::asprintf("%.2f", y);
        c->priceBox->setText(text);
        w.drawAxisLabel(w.leftAxis(), pixel.y(), text);
    });
    showAndSettle(w);
    const QRect plotRect = w.geometryForSize(w.size()).plotRect;
    const quint64 drawnBefore = w.renderCount();
    int k = 0;
    timeEach(state, [&] {
        const QPointF at(plotRect.left() + 20 + (k * 37) % (plotRect.width() - 40), 40 + (k * 23) % 250);
        ++k;
        QMouseEvent move(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&w, &move);
        w.repaint();
    });
    state.counters["chart_drawn"] = double(w.renderCount() - drawnBefore);
}
BENCHMARK(BM_CursorMove)
    ->Args({1000000, 500})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_FullRepaint(benchmark::State& state) {
    auto c = makeChart(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    PlotWidget& w = c->w;
    showAndSettle(w);
    // Each repaint follows a move of the window by one bar, as after a replay step: every
    // candle, line and shape lands on new pixels.
    double shift = 1;
    timeEach(state, [&] {
        w.bottomAxis()->scrollBy(shift);
        shift = -shift;
        w.repaint();
    });
    state.counters["in_view"] = c->candles->visibleCount();
}
BENCHMARK(BM_FullRepaint)
    ->Args({1000, 0, 0})
    ->Args({1000000, 0, 0})
    ->Args({1000000, 500, 0})
    ->Args({1000000, 500, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// Full repaints with something shown and hidden in turn (`show` switches it), the range scrolled by
// one bar each time so that every repaint draws the chart afresh: medians of both, their ratio, and
// the same of this thread's processor time.
void repaintShownAndHidden(benchmark::State& state, PlotWidget& w, const std::function<void(bool)>& show) {
    std::vector<double> with, without, cpuWith, cpuWithout;
    double shift = 1;
    bool shown = true;
    for (auto _ : state) {
        show(shown);
        w.bottomAxis()->scrollBy(shift);
        shift = -shift;
        const double c0 = threadCpuMicroseconds();
        const auto t0 = std::chrono::steady_clock::now();
        w.repaint();
        const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
        state.SetIterationTime(dt.count());
        (shown ? with : without).push_back(dt.count() * 1e6);
        (shown ? cpuWith : cpuWithout).push_back(threadCpuMicroseconds() - c0);
        shown = !shown;
    }
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double a = median(with), b = median(without), ca = median(cpuWith), cb = median(cpuWithout);
    state.counters["with_us"] = a;
    state.counters["without_us"] = b;
    state.counters["ratio"] = b > 0 ? a / b : 0.0;
    state.counters["cpu_ratio"] = cb > 0 ? ca / cb : 0.0;
}

// The same full repaint with the shapes shown and hidden in turn, on one chart: both halves
// meet the same load of the machine, so their ratio holds steadier than one of two separate
// runs. Counters: medians of single repaints with and without the shapes, and their ratio.
void BM_ShapesShownAndHidden(benchmark::State& state) {
    auto c = makeChart(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    PlotWidget& w = c->w;
    showAndSettle(w);
    repaintShownAndHidden(state, w, [&](bool shown) { w.drawTool()->setActive(shown); });
}
BENCHMARK(BM_ShapesShownAndHidden)
    ->Args({1000000, 500, 0})
    ->Args({1000000, 500, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The full repaint with four order lines (stop-loss, take-profit, two waiting buys) on the price
// axis, shown and hidden in turn as the shapes are above.
void BM_PriceLinesShownAndHidden(benchmark::State& state) {
    auto c = makeChart(int(state.range(0)), 0, false);
    PlotWidget& w = c->w;
    PriceLineTool* lines = w.priceLines();
    const Extent e = newestExtent(bars(int(state.range(0))));
    const QColor colours[4] = {Qt::red, Qt::green, Qt::yellow, Qt::magenta};
    for (int k = 0; k < 4; ++k)
        lines->add(e.lo + (e.hi - e.lo) * (k + 1) / 5.0, QStringLiteral("order %1 20.00").arg(k), colours[k]);
    showAndSettle(w);
    repaintShownAndHidden(state, w,
                          [&](bool shown) { lines->setVerticalAxis(shown ? w.leftAxis() : nullptr); });
}
BENCHMARK(BM_PriceLinesShownAndHidden)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// ---- one scene, painted by us and by QCustomPlot ----
//
// Candles (6 pixels, red outline and wick, black rising and aqua falling bodies) in a price pane
// over the top 75 % of the plot, volume bars (red or aqua, no outline) in a pane below it; grey
// axis lines and labels at the left of both panes and below the volume pane, no grid, no
// border, no titles; the same margins (60 left, 4 top, 8 right, 22 bottom); the newest 88 bars.

const QColor kAxisGrey(160, 160, 160);

struct SceneOurs {
    PlotWidget w;
};

std::unique_ptr<SceneOurs> makeSceneOurs(int n) {
    auto s = std::make_unique<SceneOurs>();
    PlotWidget& w = s->w;
    w.resize(kSize);
    w.setBackground(Qt::black);
    w.setMargins(60, 4, 8, 22);
    Axis* price = w.leftAxis();
    price->setBand(0, 75);
    Axis* volAxis = w.addCustomAxis(75, 100);
    for (Axis* a : {price, volAxis, w.bottomAxis()}) {
        a->setGridVisible(false);
        a->setLineColor(kAxisGrey);
        a->setLabelColor(kAxisGrey);
    }
    CandleSeries* candles = w.addCandleSeries(price);
    candles->setCandleWidth(6);
    candles->setOutlinePen(QPen(Qt::red, 1));
    candles->setHighLowPen(QPen(Qt::red, 1));
    candles->setRisingColor(Qt::black);
    candles->setFallingColor(QColor(0, 255, 255));
    BarSeries* volume = w.addBarSeries(volAxis);
    volume->setBarWidth(6);
    const Bars& b = bars(n);
    for (int i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        candles->add(i, b.open[k], b.high[k], b.low[k], b.close[k]);
        volume->add(i, b.volume[k], b.close[k] > b.open[k] ? QColor(Qt::red) : QColor(0, 255, 255));
    }
    const Extent e = newestExtent(b);
    w.bottomAxis()->setRange(n - kInView - 0.5, n - 0.5);
    price->setRange(e.lo, e.hi);
    volAxis->setRange(0, e.vmax * 1.1);
    return s;
}

void BM_Paint_Ours(benchmark::State& state) {
    auto s = makeSceneOurs(int(state.range(0)));
    QImage img(kSize, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&img);
        s->w.render(p, kSize);
    }
}
BENCHMARK(BM_Paint_Ours)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

#ifdef HAVE_QCUSTOMPLOT
void styleAxis(QCPAxis* a, int ticks) {
    a->setBasePen(QPen(kAxisGrey));
    a->setTickPen(QPen(kAxisGrey));
    a->setTickLabelColor(kAxisGrey);
    a->setSubTicks(false);
    a->setTickLengthIn(0);
    a->setTickLengthOut(3);
    a->grid()->setVisible(false);
    a->ticker()->setTickCount(ticks);
}

void BM_Paint_QCustomPlot(benchmark::State& state) {
    const int n = int(state.range(0));
    const Bars& b = bars(n);
    QCustomPlot cp;
    cp.resize(kSize);
    cp.setBackground(Qt::black);
    cp.setNotAntialiasedElements(QCP::aeAll);
    cp.plotLayout()->setRowSpacing(0);
    QCPAxisRect* priceRect = cp.axisRect();
    auto* volRect = new QCPAxisRect(&cp);
    cp.plotLayout()->addElement(1, 0, volRect);
    cp.plotLayout()->setRowStretchFactors({3.0, 1.0});
    priceRect->setAutoMargins(QCP::msNone);
    volRect->setAutoMargins(QCP::msNone);
    priceRect->setMargins(QMargins(60, 4, 8, 0));
    volRect->setMargins(QMargins(60, 0, 8, 22));
    priceRect->axis(QCPAxis::atBottom)->setVisible(false);
    // Labels about as dense as ours: one per 28 pixels up, one per 80 across.
    styleAxis(priceRect->axis(QCPAxis::atLeft), 15);
    styleAxis(volRect->axis(QCPAxis::atLeft), 4);
    styleAxis(volRect->axis(QCPAxis::atBottom), 11);

    QVector<double> keys(n), open(n), high(n), low(n), close(n);
    QVector<double> upKeys, upVol, downKeys, downVol;
    for (int i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        keys[i] = i;
        open[i] = b.open[k];
        high[i] = b.high[k];
        low[i] = b.low[k];
        close[i] = b.close[k];
        (b.close[k] > b.open[k] ? upKeys : downKeys).push_back(i);
        (b.close[k] > b.open[k] ? upVol : downVol).push_back(b.volume[k]);
    }
    auto* fin = new QCPFinancial(priceRect->axis(QCPAxis::atBottom), priceRect->axis(QCPAxis::atLeft));
    fin->setChartStyle(QCPFinancial::csCandlestick);
    fin->setWidthType(QCPFinancial::wtAbsolute);
    fin->setWidth(6);
    fin->setTwoColored(true);
    fin->setPenPositive(QPen(Qt::red, 1));
    fin->setPenNegative(QPen(Qt::red, 1));
    fin->setBrushPositive(Qt::black);
    fin->setBrushNegative(QColor(0, 255, 255));
    fin->setData(keys, open, high, low, close, true);
    for (auto [k, v, colour] : {std::tuple{&upKeys, &upVol, QColor(Qt::red)},
                                std::tuple{&downKeys, &downVol, QColor(0, 255, 255)}}) {
        auto* bars = new QCPBars(volRect->axis(QCPAxis::atBottom), volRect->axis(QCPAxis::atLeft));
        bars->setWidthType(QCPBars::wtAbsolute);
        bars->setWidth(6);
        bars->setPen(Qt::NoPen);
        bars->setBrush(colour);
        bars->setData(*k, *v, true);
    }
    const Extent e = newestExtent(b);
    priceRect->axis(QCPAxis::atBottom)->setRange(n - kInView - 0.5, n - 0.5);
    volRect->axis(QCPAxis::atBottom)->setRange(n - kInView - 0.5, n - 0.5);
    priceRect->axis(QCPAxis::atLeft)->setRange(e.lo, e.hi);
    volRect->axis(QCPAxis::atLeft)->setRange(0, e.vmax * 1.1);
    QImage img(kSize, QImage::Format_RGB32);
    for (auto _ : state) {
        QCPPainter p(&img);
        cp.toPainter(&p, kSize.width(), kSize.height());
    }
    if (qEnvironmentVariableIsSet("PLOT_BENCH_PICTURES")) {
        img.save(QStringLiteral("scene_qcustomplot_%1.png").arg(n));
        auto ours = makeSceneOurs(n);
        ours->w.renderToImage().save(QStringLiteral("scene_ours_%1.png").arg(n));
    }
}
BENCHMARK(BM_Paint_QCustomPlot)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
#endif

// Every line recomputed over all candles (what a period change or a restore costs).
void BM_Recompute7MovingAveragesAndMacd(benchmark::State& state) {
    auto c = makeChart(int(state.range(0)), 0, false);
    std::vector<LineSeries*> lines;
    MacdSeries* macd = nullptr;
    for (int i = 0; i < c->w.seriesCount(); ++i) {
        if (auto* l = dynamic_cast<LineSeries*>(c->w.series(i)); l && l->period() > 0)
            lines.push_back(l);
        if (auto* m = dynamic_cast<MacdSeries*>(c->w.series(i)))
            macd = m;
    }
    for (auto _ : state) {
        for (LineSeries* l : lines)
            l->setPeriod(l->period()); // a period change recomputes the whole line
        macd->setPeriods(26, 12, 9);
    }
    state.counters["lines"] = double(lines.size());
}
BENCHMARK(BM_Recompute7MovingAveragesAndMacd)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// One replay step: append a candle and refresh, so the lines follow (extended, not rebuilt).
void BM_AppendCandleAndRefresh(benchmark::State& state) {
    auto c = makeChart(int(state.range(0)), 0, false);
    double x = double(state.range(0));
    for (auto _ : state) {
        c->candles->add(x, 20, 21, 19, 20.5);
        c->candles->refresh();
        x += 1;
    }
}
BENCHMARK(BM_AppendCandleAndRefresh)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

const QImage& chartPicture() {
    static QImage img = [] {
        auto c = makeChart(1000, 4, false);
        return c->w.renderToImage();
    }();
    return img;
}

void BM_SaveJpeg_LibjpegTurbo(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("chart.jpg");
    const QImage& img = chartPicture();
    for (auto _ : state)
        if (!saveJpeg(img, path))
            state.SkipWithError("save failed");
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_SaveJpeg_LibjpegTurbo)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// Our encoder at the settings QImage::save uses (4:2:0, standard Huffman tables).
void BM_SaveJpeg_LibjpegTurbo_QtSettings(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("chart.jpg");
    const QImage& img = chartPicture();
    JpegOptions qtLike;
    qtLike.optimizeCoding = false;
    qtLike.fullChroma = false;
    for (auto _ : state)
        if (!saveJpeg(img, path, nullptr, qtLike))
            state.SkipWithError("save failed");
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_SaveJpeg_LibjpegTurbo_QtSettings)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// Full chroma with optimised Huffman tables: the same picture as the default, a smaller file.
void BM_SaveJpeg_LibjpegTurbo_OptimisedTables(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("chart.jpg");
    const QImage& img = chartPicture();
    JpegOptions optimised;
    optimised.optimizeCoding = true;
    for (auto _ : state)
        if (!saveJpeg(img, path, nullptr, optimised))
            state.SkipWithError("save failed");
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_SaveJpeg_LibjpegTurbo_OptimisedTables)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

void BM_SaveJpeg_QImageSave(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("chart.jpg");
    const QImage& img = chartPicture();
    for (auto _ : state)
        if (!img.save(path, "JPG", 100))
            state.SkipWithError("save failed");
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_SaveJpeg_QImageSave)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The console report, keeping for every benchmark its median wall time and median CPU time
// (microseconds): the per-event medians where the benchmark counts them, else the medians of
// the repetitions. They make the ratios printed at the end.
class MedianKeeper final : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double wall = 0.0, cpu = 0.0;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median")
                continue;
            Figures f{r.GetAdjustedRealTime() * multiplier(r.time_unit),
                      r.GetAdjustedCPUTime() * multiplier(r.time_unit)};
            if (const auto it = r.counters.find("median_us"); it != r.counters.end())
                f.wall = it->second;
            if (const auto it = r.counters.find("cpu_median_us"); it != r.counters.end())
                f.cpu = it->second;
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            medians[name] = f;
            if (const auto it = r.counters.find("ratio"); it != r.counters.end())
                ratios[name] = {r.counters.at("with_us"), r.counters.at("without_us"), it->second,
                                r.counters.at("cpu_ratio")};
        }
    }
    struct Ratio {
        double with, without, ratio, cpuRatio;
    };
    std::map<std::string, Figures> medians;
    std::map<std::string, Ratio> ratios;

private:
    static double multiplier(benchmark::TimeUnit u) {
        switch (u) {
        case benchmark::kNanosecond:
            return 1e-3;
        case benchmark::kMicrosecond:
            return 1.0;
        case benchmark::kMillisecond:
            return 1e3;
        case benchmark::kSecond:
            return 1e6;
        }
        return 1.0;
    }
};

void printRatio(const MedianKeeper& k, const std::string& a, const std::string& b, const std::string& what) {
    const auto ia = k.medians.find(a), ib = k.medians.find(b);
    if (ia == k.medians.end() || ib == k.medians.end())
        return;
    const MedianKeeper::Figures& x = ia->second;
    const MedianKeeper::Figures& y = ib->second;
    std::printf("%s\n    wall %9.1f us / %9.1f us = %.2f    cpu %9.1f us / %9.1f us = %.2f\n", what.c_str(),
                x.wall, y.wall, x.wall / y.wall, x.cpu, y.cpu, x.cpu / y.cpu);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    MedianKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    std::printf("\nMedians (wall: what the user waits for; cpu: this thread's share, steadier on a busy "
                "machine):\n");
    const auto cursor = keeper.medians.find("BM_CursorMove/1000000/500");
    if (cursor != keeper.medians.end())
        std::printf("cursor move, 1,000,000 candles, 500 shapes (target 2000 us)\n    wall %9.1f us    cpu "
                    "%9.1f us\n",
                    cursor->second.wall, cursor->second.cpu);
    for (const auto& [name, what] :
         {std::pair{"BM_ShapesShownAndHidden/1000000/500/0", "500 shapes in view"},
          std::pair{"BM_ShapesShownAndHidden/1000000/500/1", "500 shapes over the history"}}) {
        const auto it = keeper.ratios.find(name);
        if (it != keeper.ratios.end())
            std::printf("full repaint, %s shown / hidden, in turn (target at most 1.5)\n"
                        "    wall %9.1f us / %9.1f us = %.2f    cpu ratio %.2f\n",
                        what, it->second.with, it->second.without, it->second.ratio, it->second.cpuRatio);
    }
    if (const auto it = keeper.ratios.find("BM_PriceLinesShownAndHidden/1000000"); it != keeper.ratios.end())
        std::printf("full repaint, four price lines shown / hidden, in turn\n"
                    "    wall %9.1f us / %9.1f us = %.2f    cpu ratio %.2f\n",
                    it->second.with, it->second.without, it->second.ratio, it->second.cpuRatio);
    printRatio(keeper, "BM_FullRepaint/1000000/500/0", "BM_FullRepaint/1000000/0/0",
               "full repaint, 500 shapes in view / none, separate runs");
    for (const char* n : {"1000", "1000000"})
        printRatio(keeper, std::string("BM_Paint_Ours/") + n, std::string("BM_Paint_QCustomPlot/") + n,
                   std::string("the same scene, ours / QCustomPlot, ") + n + " candles");
    benchmark::Shutdown();
    return 0;
}
