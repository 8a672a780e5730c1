// Figures of the plotting component:
//  - one full paint of a 972 x 573 chart (candles, volume, 7 moving averages, MACD, 200 marks,
//    50 shapes, 88 bars in view) with 1,000 and 1,000,000 candles;
//  - the same candles and volume painted by us and by QCustomPlot into images of that size;
//  - recomputing 7 moving averages and the MACD over 100,000 candles;
//  - saving the chart as JPEG at quality 100 with libjpeg-turbo and with QImage::save.

#include "JpegCodec.h"
#include "PlotWidget.h"

#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#ifdef HAVE_QCUSTOMPLOT
#include <qcustomplot.h>
#endif

#include <algorithm>
#include <memory>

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

struct TrainerChart {
    PlotWidget w;
    CandleSeries* candles = nullptr;
    BarSeries* volume = nullptr;
    Axis* volumeAxis = nullptr;
    Axis* macdAxis = nullptr;
};

// Candles and volume laid out as the trainer does; `full` adds the indicators, marks, boxes
// and shapes.
std::unique_ptr<TrainerChart> makeChart(int n, bool full) {
    auto c = std::make_unique<TrainerChart>();
    PlotWidget& w = c->w;
    w.resize(kSize);
    w.setBackground(Qt::black);
    w.setBorder(QColor(0, 0, 128), 6);
    w.setLegendVisible(full);
    w.leftAxis()->setBand(3, 59);
    w.leftAxis()->setGridVisible(false);
    w.leftAxis()->setLineColor(Qt::red);
    w.leftAxis()->setLabelColor(Qt::red);
    c->volumeAxis = w.addCustomAxis(60, 79);
    c->volumeAxis->setTitle(QStringLiteral("volume"));
    c->macdAxis = w.addCustomAxis(80, 100);
    c->macdAxis->setTitle(QStringLiteral("MACD"));
    c->candles = w.addCandleSeries();
    c->volume = w.addBarSeries(c->volumeAxis);
    const Bars& b = bars(n);
    for (int i = 0; i < n; ++i) {
        c->candles->add(i, b.open[size_t(i)], b.high[size_t(i)], b.low[size_t(i)], b.close[size_t(i)]);
        c->volume->add(i, b.volume[size_t(i)],
                       b.close[size_t(i)] > b.open[size_t(i)] ? QColor(Qt::red) : QColor(31, 241, 241));
    }
    if (full) {
        const int periods[7] = {5, 10, 20, 60, 120, 250, 999};
        for (int p : periods) {
            LineSeries* ma = w.addSmaSeries(c->candles, p);
            ma->setTitle(QStringLiteral("MA%1").arg(p));
            ma->setShowInLegend(true);
        }
        w.addMacdSeries(c->candles, c->macdAxis);
        MarkSeries* marks = w.addMarkSeries();
        // 200 marks over the newest 400 bars, so a fixed share of them is in view.
        for (int k = 0; k < 200; ++k) {
            const int i = std::max(0, n - 400 + 2 * k);
            marks->add(i, b.high[size_t(i)], k % 2 ? QStringLiteral("0001\rBuy") : QStringLiteral("limited"),
                       Qt::red);
        }
        for (const auto& [left, top] : {std::pair{90, 10}, {90, 38}, {90, 80}}) {
            Annotation* a = w.addAnnotation();
            a->setPosition(left, top);
            a->setText(QStringLiteral("Highest\r20.5\r0.618:\r19.80"));
        }
    }
    // The newest 88 bars in view, axes fitted to them.
    w.bottomAxis()->setRange(n - kInView, n - 1);
    double lo = b.low[size_t(n - kInView)], hi = lo, vmax = 0;
    for (int i = n - kInView; i < n; ++i) {
        lo = std::min(lo, b.low[size_t(i)]);
        hi = std::max(hi, b.high[size_t(i)]);
        vmax = std::max(vmax, b.volume[size_t(i)]);
    }
    w.leftAxis()->setRange(lo, hi);
    c->volumeAxis->setRange(0, vmax * 1.1);
    if (full) {
        DrawTool* tool = w.drawTool();
        for (int k = 0; k < 50; ++k) {
            const double x0 = n - kInView + (k * 7) % 80, y0 = lo + (hi - lo) * ((k * 13) % 100) / 100.0;
            tool->addShape(
                {QPointF(x0, y0), QPointF(x0 + 6, y0 + (hi - lo) * 0.1), DrawTool::ShapeStyle(k % 4)});
        }
    }
    return c;
}

void BM_PaintFullChart(benchmark::State& state) {
    auto c = makeChart(int(state.range(0)), true);
    QImage img(kSize, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&img);
        c->w.render(p, kSize);
    }
    state.counters["in_view"] = c->candles->visibleCount();
}
BENCHMARK(BM_PaintFullChart)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_PaintCandlesVolume_Ours(benchmark::State& state) {
    auto c = makeChart(int(state.range(0)), false);
    QImage img(kSize, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&img);
        c->w.render(p, kSize);
    }
}
BENCHMARK(BM_PaintCandlesVolume_Ours)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

#ifdef HAVE_QCUSTOMPLOT
void BM_PaintCandlesVolume_QCustomPlot(benchmark::State& state) {
    const int n = int(state.range(0));
    const Bars& b = bars(n);
    QCustomPlot cp;
    cp.resize(kSize);
    cp.setBackground(Qt::black);
    cp.setNotAntialiasedElements(QCP::aeAll);
    QCPAxisRect* priceRect = cp.axisRect();
    auto* volRect = new QCPAxisRect(&cp);
    cp.plotLayout()->addElement(1, 0, volRect);
    QVector<double> keys(n), open(n), high(n), low(n), close(n), vol(n);
    for (int i = 0; i < n; ++i) {
        keys[i] = i;
        open[i] = b.open[size_t(i)];
        high[i] = b.high[size_t(i)];
        low[i] = b.low[size_t(i)];
        close[i] = b.close[size_t(i)];
        vol[i] = b.volume[size_t(i)];
    }
    auto* fin = new QCPFinancial(priceRect->axis(QCPAxis::atBottom), priceRect->axis(QCPAxis::atLeft));
    fin->setChartStyle(QCPFinancial::csCandlestick);
    fin->setWidthType(QCPFinancial::wtAbsolute);
    fin->setWidth(6);
    fin->setTwoColored(true);
    fin->setData(keys, open, high, low, close, true);
    auto* bars = new QCPBars(volRect->axis(QCPAxis::atBottom), volRect->axis(QCPAxis::atLeft));
    bars->setWidthType(QCPBars::wtAbsolute);
    bars->setWidth(6);
    bars->setData(keys, vol, true);
    double lo = low[n - kInView], hi = lo, vmax = 0;
    for (int i = n - kInView; i < n; ++i) {
        lo = std::min(lo, low[i]);
        hi = std::max(hi, high[i]);
        vmax = std::max(vmax, vol[i]);
    }
    priceRect->axis(QCPAxis::atBottom)->setRange(n - kInView, n - 1);
    volRect->axis(QCPAxis::atBottom)->setRange(n - kInView, n - 1);
    priceRect->axis(QCPAxis::atLeft)->setRange(lo, hi);
    volRect->axis(QCPAxis::atLeft)->setRange(0, vmax * 1.1);
    QImage img(kSize, QImage::Format_RGB32);
    for (auto _ : state) {
        QCPPainter p(&img);
        cp.toPainter(&p, kSize.width(), kSize.height());
    }
}
BENCHMARK(BM_PaintCandlesVolume_QCustomPlot)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
#endif

// Every line recomputed over all candles (what a period change or a restore costs).
void BM_Recompute7MovingAveragesAndMacd(benchmark::State& state) {
    auto c = makeChart(int(state.range(0)), true);
    std::vector<LineSeries*> lines;
    MacdSeries* macd = nullptr;
    for (int i = 0; i < c->w.seriesCount(); ++i) {
        if (auto* l = dynamic_cast<LineSeries*>(c->w.series(i)))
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
    auto c = makeChart(int(state.range(0)), true);
    double x = state.range(0);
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
        auto c = makeChart(1000, true);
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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
