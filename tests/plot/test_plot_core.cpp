// The plotting component's core, without widgets or painting: coordinate maps, indicator
// maths, series data and their refresh, the visible-range calculation, shapes and the mouse
// editing of shapes, Fibonacci levels.

#include "CoordinateMap.h"
#include "Indicators.h"
#include "SeriesData.h"
#include "Shapes.h"
#include "Viewport.h"

#include <QtTest>
#include <cmath>
#include <memory>

using namespace plot;

// Registered as metatypes so that the data-driven tests can use AxisMap and vectors of doubles as
// columns.
Q_DECLARE_METATYPE(plot::AxisMap)
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// Counts the changes a series reports to its observer.
struct ChangeCounter final : SeriesObserver {
    int calls = 0;
    void seriesChanged(const SeriesData&) override { ++calls; }
};

// Sizes must match first, then each element within an absolute 1e-9, printed to 17 digits on
// failure. QCOMPARE and QFAIL return from this helper only; the failure is still recorded for the
// calling test.
void compare(const std::vector<double>& actual, const std::vector<double>& expected) {
    QCOMPARE(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        if (std::abs(actual[i] - expected[i]) > 1e-9)
            QFAIL(qPrintable(QStringLiteral("element %1: %2, expected %3")
                                 .arg(i)
                                 .arg(actual[i], 0, 'g', 17)
                                 .arg(expected[i], 0, 'g', 17)));
    }
}

AxisMap linearMap() {
    // The fields in order are the minimum, the maximum, the pixels they map to, whether the axis
    // is logarithmic, and a log base. Here 0..100 maps onto pixels 0..1000, ten pixels per unit,
    // so 25 lands at 250.
    return AxisMap{0.0, 100.0, 0.0, 1000.0, false, 10.0};
}

// On a log scale 10 lies halfway between 1 and 100, hence pixel 250.
AxisMap logMap() {
    // Vertical: the minimum at the bottom row 500, the maximum at the top row 0.
    return AxisMap{1.0, 100.0, 500.0, 0.0, true, 10.0};
}

// The kinds of hand-filled series, with one way to add a point and to write one out whole.
enum SeriesKind { Candles, Bars, Line, Marks };

// Any kind other than the first three, Marks included, gives a MarkData.
std::unique_ptr<SeriesData> makeSeries(int kind) {
    switch (kind) {
    case Candles:
        return std::make_unique<CandleData>();
    case Bars:
        return std::make_unique<BarData>();
    case Line:
        return std::make_unique<LineData>();
    default:
        return std::make_unique<MarkData>();
    }
}

// Point `i` of a series: its x, and a close and extras that differ from point to point (candles
// of both colours, lines labelled only here and there).
void addPoint(SeriesData& s, int kind, double x, int i) {
    // Points 0 to 4 get closes 10, 9.5, 12, 8.5 and 11. Against the fixed open of 10, the candles
    // therefore rise, fall and, at point 0, stay equal.
    const double y = 10 + (i % 3) - (i % 2) * 1.5; // point 7 falls where point 4 rose
    switch (kind) {
    case Candles:
        static_cast<CandleData&>(s).add(x, 10, 13, 8, y);
        break;
    case Bars:
        // Each bar's colour carries its index in the low bits, so a point moved or kept by mistake
        // shows up in describe().
        static_cast<BarData&>(s).add(x, y, 0xff000000u + std::uint32_t(i));
        break;
    case Line:
        // Only indices 1, 4 and 7 get labels, so a truncation can cut before, between or after
        // them.
        static_cast<LineData&>(s).add(x, y, i % 3 == 1 ? QStringLiteral("L%1").arg(i) : QString());
        break;
    default:
        static_cast<MarkData&>(s).add(x, y, QStringLiteral("T%1").arg(i), 0xff000000u + std::uint32_t(i));
    }
}

// Writes one string per point with its x, value and the kind's own fields. Candles include
// isRising, so a colour worked out from a dropped neighbour shows up as a difference.
QStringList describe(const SeriesData& s, int kind) {
    QStringList out;
    for (int i = 0; i < s.count(); ++i) {
        QString p = QStringLiteral("%1:%2").arg(s.x(i)).arg(s.value(i));
        if (kind == Candles) {
            const auto& c = static_cast<const CandleData&>(s);
            p +=
                QStringLiteral(" %1 %2 %3 %4").arg(c.open(i)).arg(c.high(i)).arg(c.low(i)).arg(c.isRising(i));
        } else if (kind == Bars) {
            p += QStringLiteral(" %1").arg(static_cast<const BarData&>(s).rgb(i));
        } else if (kind == Line) {
            p += QStringLiteral(" %1").arg(static_cast<const LineData&>(s).label(i));
        } else {
            const auto& m = static_cast<const MarkData&>(s);
            p += QStringLiteral(" %1 %2").arg(m.text(i)).arg(m.rgb(i));
        }
        out << p;
    }
    return out;
}

// Same count, x and values, within rounding (an extended average sums differently).
void compareLines(const SeriesData& actual, const SeriesData& expected) {
    QCOMPARE(actual.count(), expected.count());
    for (int i = 0; i < actual.count(); ++i) {
        QCOMPARE(actual.x(i), expected.x(i));
        QVERIFY2(std::abs(actual.value(i) - expected.value(i)) < 1e-9, qPrintable(QString::number(i)));
    }
}

} // namespace

// An axis scale as the core sees it (the widget's axes add their looks).
class Scale final : public AxisScale {};

// Pixel = value on both axes, y growing downwards: what the editor does is plain to read.
PaneMap identityMap() {
    return {AxisMap{0, 1000, 0, 1000, false, 10}, AxisMap{0, 1000, 0, 1000, false, 10}};
}

class TestPlotCore : public QObject {
    Q_OBJECT

private slots:
    // Each row is checked both ways in axisMap(): value to pixel, and pixel back to value.
    void axisMap_data() {
        QTest::addColumn<AxisMap>("map");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("pixel");
        QTest::newRow("linear start") << linearMap() << 0.0 << 0.0;
        QTest::newRow("linear inside") << linearMap() << 25.0 << 250.0;
        QTest::newRow("linear beyond end") << linearMap() << 110.0 << 1100.0;
        QTest::newRow("linear before start") << linearMap() << -10.0 << -100.0;
        // A vertical axis maps 10..20 onto rows 300 up to 100, so 15 sits midway at 200.
        QTest::newRow("vertical linear") << AxisMap{10.0, 20.0, 300.0, 100.0, false, 10.0} << 15.0 << 200.0;
        QTest::newRow("log bottom") << logMap() << 1.0 << 500.0;
        QTest::newRow("log middle decade") << logMap() << 10.0 << 250.0;
        QTest::newRow("log top") << logMap() << 100.0 << 0.0;
        // The base does not enter the mapping: with 12.3 the points land where they do with 10.
        QTest::newRow("log base does not move points")
            << AxisMap{1.0, 100.0, 500.0, 0.0, true, 12.3} << 10.0 << 250.0;
        // zoomed(0.5, 50) halves the span about 50, so 0..100 becomes 25..75. 50 stays at pixel
        // 500 and 25 moves to pixel 0.
        QTest::newRow("linear zoomed in around 50") << linearMap().zoomed(0.5, 50.0) << 50.0 << 500.0;
        QTest::newRow("linear zoomed, old start") << linearMap().zoomed(0.5, 50.0) << 25.0 << 0.0;
        // shifted moves both ends by the amount given: 10..110 puts 10 at pixel 0, and -20..80
        // puts 80 at pixel 1000.
        QTest::newRow("linear panned by 10") << linearMap().shifted(10.0) << 10.0 << 0.0;
        QTest::newRow("linear panned back") << linearMap().shifted(-20.0) << 80.0 << 1000.0;
        // A log zoom works on logarithms: 1..100 zoomed about 10 becomes √10..10√10. 10 stays at
        // 250, and √10 is the new bottom at 500.
        QTest::newRow("log zoomed around 10") << logMap().zoomed(0.5, 10.0) << 10.0 << 250.0;
        QTest::newRow("log zoomed, new bottom") << logMap().zoomed(0.5, 10.0) << std::sqrt(10.0) << 500.0;
        // A log shift is in natural-log units: log(10) turns 1..100 into 10..1000, putting 100
        // halfway at 250.
        QTest::newRow("log panned by a decade") << logMap().shifted(std::log(10.0)) << 100.0 << 250.0;
    }

    void axisMap() {
        QFETCH(AxisMap, map);
        QFETCH(double, value);
        QFETCH(double, pixel);
        QVERIFY2(std::abs(map.toPixel(value) - pixel) < 1e-9,
                 qPrintable(QString::number(map.toPixel(value), 'g', 17)));
        // The way back allows a tolerance relative to the size of the value, which matters for
        // large log values.
        QVERIFY2(std::abs(map.toValue(pixel) - value) < 1e-9 * std::max(1.0, std::abs(value)),
                 qPrintable(QString::number(map.toValue(pixel), 'g', 17)));
    }

    void axisMapDegenerate() {
        // A range of zero width and log values at or below zero give finite pixels.
        const AxisMap flat{5.0, 5.0, 0.0, 100.0, false, 10.0};
        // A flat range maps its single value to the middle of the pixel span, 50 of 0..100,
        // instead of dividing by zero.
        QCOMPARE(flat.toPixel(5.0), 50.0);
        QVERIFY(std::isfinite(logMap().toPixel(0.0)));
        QVERIFY(std::isfinite(logMap().toPixel(-3.0)));
        // Values at or below zero on a log axis go below the bottom row rather than to infinity.
        QVERIFY(logMap().toPixel(0.0) > 500.0);
    }

    // A point's pixel column is the floor of its x. A run of consecutive points in one column
    // keeps only its lowest and highest points, in their original order.
    void thinToColumns_data() {
        QTest::addColumn<QList<QPointF>>("line");
        QTest::addColumn<QList<QPointF>>("thinned");
        const QList<QPointF> sparse{{0.5, 3}, {1.5, 9}, {2.5, 1}, {3.2, 4}};
        QTest::newRow("one point per column stays") << sparse << sparse;
        QTest::newRow("empty") << QList<QPointF>{} << QList<QPointF>{};
        // Column 10 holds six points: the lowest 1 (third) and the highest 9 (fifth) stay.
        QTest::newRow("lowest and highest in order")
            << QList<QPointF>{{9.9, 2},  {10.0, 5}, {10.2, 7}, {10.3, 1},
                              {10.5, 3}, {10.7, 9}, {10.9, 4}, {11.1, 6}}
            << QList<QPointF>{{9.9, 2}, {10.3, 1}, {10.7, 9}, {11.1, 6}};
        // Here the highest, 9, comes before the lowest, 0, and keeps that order; 5 and 6 are
        // dropped.
        QTest::newRow("highest before lowest")
            << QList<QPointF>{{3.1, 5}, {3.2, 9}, {3.3, 0}, {3.4, 6}} << QList<QPointF>{{3.2, 9}, {3.3, 0}};
        // A run of equal values keeps a single point, the first.
        QTest::newRow("a flat run keeps its first point")
            << QList<QPointF>{{7.0, 4}, {7.3, 4}, {7.9, 4}} << QList<QPointF>{{7.0, 4}};
        // A column met again after another one is a run of its own.
        QTest::newRow("runs, not columns")
            << QList<QPointF>{{5.1, 1}, {6.1, 2}, {5.2, 3}} << QList<QPointF>{{5.1, 1}, {6.1, 2}, {5.2, 3}};
        // Columns go by floor: -0.5, -0.2 and -0.1 share column -1, so its lowest 1 and highest 3
        // stay, while 0.2 starts column 0.
        QTest::newRow("negative pixels") << QList<QPointF>{{-0.5, 1}, {-0.2, 2}, {-0.1, 3}, {0.2, 4}}
                                         << QList<QPointF>{{-0.5, 1}, {-0.1, 3}, {0.2, 4}};
    }

    void thinToColumns() {
        QFETCH(QList<QPointF>, line);
        QFETCH(QList<QPointF>, thinned);
        // Thins the list in place.
        plot::thinToColumns(line);
        QCOMPARE(line, thinned);
    }

    void paneMapAndBands() {
        PlotGeometry g;
        g.plotRect = QRect(60, 10, 900, 500);
        // Bands are percentages of the plot height, measured from its top. 3..59 % of 500 is rows
        // 15..295; offset by the top row 10, that gives y 25 and height 280.
        QCOMPARE(g.bandRect(3, 59), QRect(60, 25, 900, 280));
        // 80..100 % is rows 400..500, so y 410 with height 100. An empty band has height 0.
        QCOMPARE(g.bandRect(80, 100), QRect(60, 410, 900, 100));
        QCOMPARE(g.bandRect(100, 100).height(), 0);
        const QRect band = g.bandRect(0, 50);
        // QRect::bottom() is top + height - 1, hence the +1 for the band's lower edge. Band 0..50
        // spans rows 10..260, so price 15 lands at 135 and x 4.5 at 60 + 4.5 × 100 = 510.
        const PaneMap pm{AxisMap{0, 9, 60, 960, false, 10},
                         AxisMap{10, 20, double(band.bottom() + 1), double(band.top()), false, 10}};
        QCOMPARE(pm.toPixel(4.5, 15), QPointF(510, 135));
        QCOMPARE(pm.toValue(QPointF(510, 135)), QPointF(4.5, 15));
    }

    // A period-p average gives one value per full window, n - p + 1 values in all: 1..5 with
    // period 3 gives 2, 3 and 4.
    void simpleMovingAverage_data() {
        QTest::addColumn<std::vector<double>>("input");
        QTest::addColumn<int>("period");
        QTest::addColumn<std::vector<double>>("expected");
        QTest::newRow("period 3") << std::vector<double>{1, 2, 3, 4, 5} << 3 << std::vector<double>{2, 3, 4};
        QTest::newRow("period 5, five closes")
            << std::vector<double>{10, 11, 12, 13, 14} << 5 << std::vector<double>{12};
        QTest::newRow("fewer candles than the period")
            << std::vector<double>{10, 11, 12, 13} << 5 << std::vector<double>{};
        QTest::newRow("period 1 is the input")
            << std::vector<double>{3.5, 4.25} << 1 << std::vector<double>{3.5, 4.25};
        // Periods below 1 act as 1.
        QTest::newRow("period 0 counts as 1")
            << std::vector<double>{3.5, 4.25} << 0 << std::vector<double>{3.5, 4.25};
        QTest::newRow("empty") << std::vector<double>{} << 5 << std::vector<double>{};
    }

    void simpleMovingAverage() {
        QFETCH(std::vector<double>, input);
        QFETCH(int, period);
        QFETCH(std::vector<double>, expected);
        compare(plot::simpleMovingAverage(input, period), expected);
    }

    // Each output j is the mean of inputs j..j+6. The sampled outputs include both sides of index
    // 4096 and the last one.
    void simpleMovingAverageLongRun() {
        // The running sum must not drift over many points (it is re-seeded).
        std::vector<double> in(20000);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = 1000.0 + 0.01 * double(i % 97) + 1e-3 * double(i % 13);
        const std::vector<double> out = plot::simpleMovingAverage(in, 7);
        for (size_t j : {size_t(0), size_t(4095), size_t(4096), size_t(12345), out.size() - 1}) {
            double sum = 0;
            for (size_t i = j; i < j + 7; ++i)
                sum += in[i];
            QVERIFY(std::abs(out[j] - sum / 7) < 1e-9);
        }
    }

    void exponentialAverage_data() {
        QTest::addColumn<std::vector<double>>("input");
        QTest::addColumn<int>("period");
        QTest::addColumn<std::vector<double>>("expected");
        // k = 2 / (3 + 1) = 0.5, seeded with the first value.
        QTest::newRow("period 3") << std::vector<double>{2, 4, 6, 8} << 3
                                  << std::vector<double>{2, 3, 4.5, 6.25};
        // k = 2 / 3.
        QTest::newRow("period 2") << std::vector<double>{3, 6, 9} << 2
                                  << std::vector<double>{3, 5, 23.0 / 3.0};
        // With period 1 the factor is 2/2 = 1, so each value replaces the average.
        QTest::newRow("period 1 follows the input")
            << std::vector<double>{3, 6, 9} << 1 << std::vector<double>{3, 6, 9};
        // A single value is its own average, whatever the period.
        QTest::newRow("one value") << std::vector<double>{7} << 12 << std::vector<double>{7};
    }

    void exponentialAverage() {
        QFETCH(std::vector<double>, input);
        QFETCH(int, period);
        QFETCH(std::vector<double>, expected);
        compare(plot::exponentialAverage(input, period), expected);
    }

    // The arguments go slow, fast, signal. The MACD line is the fast average minus the slow one,
    // the signal is its exponential average, and the histogram is their difference.
    void macd_data() {
        QTest::addColumn<std::vector<double>>("input");
        QTest::addColumn<int>("slow");
        QTest::addColumn<int>("fast");
        QTest::addColumn<int>("signal");
        QTest::addColumn<std::vector<double>>("macdLine");
        QTest::addColumn<std::vector<double>>("signalLine");
        QTest::addColumn<std::vector<double>>("histogram");
        // fast EMA(1) = input; slow EMA(3) = 2, 3, 4.5, 6.25; signal EMA(3) of the MACD line.
        QTest::newRow("hand table") << std::vector<double>{2, 4, 6, 8} << 3 << 1 << 3
                                    << std::vector<double>{0, 1, 1.5, 1.75}
                                    << std::vector<double>{0, 0.5, 1.0, 1.375}
                                    << std::vector<double>{0, 0.5, 0.5, 0.375};
        // A fast period of 0 behaves as 1, so the results equal the hand table.
        QTest::newRow("second period 0 is raised to 1")
            << std::vector<double>{2, 4, 6, 8} << 3 << 0 << 3 << std::vector<double>{0, 1, 1.5, 1.75}
            << std::vector<double>{0, 0.5, 1.0, 1.375} << std::vector<double>{0, 0.5, 0.5, 0.375};
        // The expected zeros are what a slow and signal period of 1 would give: both averages
        // equal the input, so their difference and its average are 0.
        QTest::newRow("first and third period 0 stay valid")
            << std::vector<double>{2, 4, 6, 8} << 0 << 1 << 0 << std::vector<double>{0, 0, 0, 0}
            << std::vector<double>{0, 0, 0, 0} << std::vector<double>{0, 0, 0, 0};
        // Unlike exponentialAverage, which returns one value for one input, macd returns nothing
        // for a single candle.
        QTest::newRow("one candle: nothing")
            << std::vector<double>{5} << 26 << 12 << 9 << std::vector<double>{} << std::vector<double>{}
            << std::vector<double>{};
        // Two candles, defaults: fast k = 2/13, slow k = 2/27, signal k = 2/10.
        const double f = 10 + (12 - 10) * 2.0 / 13, s = 10 + (12 - 10) * 2.0 / 27;
        const double m = f - s, sig = 0 + m * 0.2;
        QTest::newRow("two candles, default periods")
            << std::vector<double>{10, 12} << 26 << 12 << 9 << std::vector<double>{0, m}
            << std::vector<double>{0, sig} << std::vector<double>{0, m - sig};
    }

    void macd() {
        QFETCH(std::vector<double>, input);
        QFETCH(int, slow);
        QFETCH(int, fast);
        QFETCH(int, signal);
        QFETCH(std::vector<double>, macdLine);
        QFETCH(std::vector<double>, signalLine);
        QFETCH(std::vector<double>, histogram);
        const MacdResult r = plot::macd(input, slow, fast, signal);
        compare(r.macd, macdLine);
        compare(r.signal, signalLine);
        compare(r.histogram, histogram);
    }

    // The rule: a close above the open rises and one below falls. An equal close is compared with
    // the previous close; if that is equal too, the previous colour is kept, and on the first
    // candle it counts as rising.
    void candleColour_data() {
        QTest::addColumn<double>("open");
        QTest::addColumn<double>("close");
        QTest::addColumn<bool>("hasPrevious");
        QTest::addColumn<double>("previousClose");
        QTest::addColumn<bool>("previousRising");
        QTest::addColumn<bool>("rising");
        QTest::newRow("close above open") << 10.0 << 11.0 << true << 20.0 << false << true;
        QTest::newRow("close below open") << 11.0 << 10.0 << true << 5.0 << true << false;
        QTest::newRow("equal, above previous close") << 10.0 << 10.0 << true << 9.0 << false << true;
        QTest::newRow("equal, below previous close") << 10.0 << 10.0 << true << 11.0 << true << false;
        QTest::newRow("equal to previous: keeps rising") << 10.0 << 10.0 << true << 10.0 << true << true;
        QTest::newRow("equal to previous: keeps falling") << 10.0 << 10.0 << true << 10.0 << false << false;
        QTest::newRow("first candle equal") << 10.0 << 10.0 << false << 0.0 << false << true;
    }

    void candleColour() {
        QFETCH(double, open);
        QFETCH(double, close);
        QFETCH(bool, hasPrevious);
        QFETCH(double, previousClose);
        QFETCH(bool, previousRising);
        QFETCH(bool, rising);
        QCOMPARE(candleRising(open, close, hasPrevious, previousClose, previousRising), rising);
    }

    // A level's pixel is y0 + (y1 - y0) × level, rounded with halves away from zero. Dragged up
    // from 300 to 100, 61.8 % is 300 - 123.6 = 176.4, so 176.
    void fibonacciPlacement_data() {
        QTest::addColumn<int>("y0");
        QTest::addColumn<int>("y1");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("pixel");
        QTest::addColumn<bool>("dotted");
        // Dragged up from row 300 to row 100.
        QTest::newRow("up: base") << 300 << 100 << "Base 0%" << 300 << false;
        QTest::newRow("up: 61.8") << 300 << 100 << "61.8%" << 176 << true;
        QTest::newRow("up: 50") << 300 << 100 << "50%" << 200 << true;
        QTest::newRow("up: 38.2") << 300 << 100 << "38.2%" << 224 << true;
        QTest::newRow("up: 23.6") << 300 << 100 << "23.6%" << 253 << true;
        QTest::newRow("up: 80.9") << 300 << 100 << "80.9%" << 138 << true;
        QTest::newRow("up: 100") << 300 << 100 << "100%" << 100 << false;
        // 150 % is 300 - 300 = 0, and 161.8 % lands at -23.6, which rounds to -24, above the plot.
        QTest::newRow("up: 150") << 300 << 100 << "150%" << 0 << true;
        QTest::newRow("up: 138.2") << 300 << 100 << "138.2%" << 24 << true;
        QTest::newRow("up: 161.8, above the plot") << 300 << 100 << "161.8%" << -24 << true;
        // Dragged down: the levels beyond 100 % lie further down.
        QTest::newRow("down: 61.8") << 100 << 300 << "61.8%" << 224 << true;
        QTest::newRow("down: 161.8") << 100 << 300 << "161.8%" << 424 << true;
        // Seven pixels: halves round away from zero.
        QTest::newRow("short: 50 rounds up") << 0 << 7 << "50%" << 4 << true;
        QTest::newRow("short: 23.6") << 0 << 7 << "23.6%" << 2 << true;
        QTest::newRow("short: 161.8") << 0 << 7 << "161.8%" << 11 << true;
    }

    void fibonacciPlacement() {
        QFETCH(int, y0);
        QFETCH(int, y1);
        QFETCH(QString, label);
        QFETCH(int, pixel);
        QFETCH(bool, dotted);
        int found = 0;
        // Each label must match exactly one of the ten levels. Only the base and 100 % lines are
        // solid.
        for (const FibonacciLevel& l : fibonacciLevels()) {
            if (label != QLatin1String(l.label))
                continue;
            ++found;
            QCOMPARE(fibonacciLevelPixel(y0, y1, l.level), pixel);
            QCOMPARE(l.dotted, dotted);
        }
        QCOMPARE(found, 1);
        QCOMPARE(int(fibonacciLevels().size()), 10);
    }

    void shapeHit_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QPoint>("offset"); // from the shape's start pixel
        QTest::addColumn<bool>("hit");
        const int line = int(ShapeStyle::Line), fib = int(ShapeStyle::Fibonacci),
                  rect = int(ShapeStyle::Rectangle), ell = int(ShapeStyle::Ellipse);
        // Every shape runs from its start pixel to start + (200, -100).
        QTest::newRow("line, on it") << line << QPoint(100, -50) << true;
        // (100, -48) is 2 pixels off the line vertically and hits, while 4 pixels off misses. A
        // point on the line's extension past its end also misses.
        QTest::newRow("line, 2 px off") << line << QPoint(100, -48) << true;
        QTest::newRow("line, 4 px off") << line << QPoint(100, -46) << false;
        QTest::newRow("line, past its end") << line << QPoint(210, -105) << false;
        // For a Fibonacci shape only the base line (y offset 0) and the 100 % line (y -100) take
        // hits, within a couple of pixels; the other level lines do not.
        QTest::newRow("fibonacci base line") << fib << QPoint(100, 2) << true;
        QTest::newRow("fibonacci 100 % line") << fib << QPoint(100, -101) << true;
        QTest::newRow("fibonacci 50 % line does not count") << fib << QPoint(100, -50) << false;
        QTest::newRow("fibonacci 161.8 % line does not count") << fib << QPoint(100, -162) << false;
        // A rectangle is hit anywhere inside it, not only on its border.
        QTest::newRow("rectangle inside") << rect << QPoint(100, -50) << true;
        QTest::newRow("rectangle just outside") << rect << QPoint(205, -50) << false;
        // (3, -3) lies outside the curve itself, since ((3 - 100)/100)² + ((-3 + 50)/50)² ≈ 1.82,
        // yet it hits: the area hit reaches into the corners of the bounding rectangle. A point 5
        // pixels left of it misses.
        QTest::newRow("ellipse inside its rectangle's corner") << ell << QPoint(3, -3) << true;
        QTest::newRow("ellipse outside") << ell << QPoint(-5, 0) << false;
    }

    void shapeHit() {
        QFETCH(int, style);
        QFETCH(QPoint, offset);
        QFETCH(bool, hit);
        // These are pixels with y growing downwards, so the end lies 100 pixels above the start.
        const QPointF start(300, 200), end = start + QPointF(200, -100);
        QCOMPARE(plot::shapeHit(ShapeStyle(style), start, end, start + QPointF(offset)), hit);
    }

    void editorDrawsOneShapePerDrag() {
        ShapeEditor e;
        const PaneMap m = identityMap();
        // Drawing off: a press on nothing is not the editor's.
        QVERIFY(!e.press(m, {100, 100}));
        e.setDrawingEnabled(true);
        e.setNewShapeStyle(ShapeStyle::Rectangle);
        // With drawing on, a press on empty space starts a new shape and belongs to the editor.
        QVERIFY(e.press(m, {100, 100}));
        e.move(m, {150, 130});
        QCOMPARE(e.shapes().size(), size_t(0)); // only a rubber band while dragging
        QCOMPARE(e.currentPixel(), QPoint(150, 130));
        // The shape is stored on release, running from the press point to the release point, and
        // it becomes the selection.
        e.release(m, {160, 140});
        QCOMPARE(e.shapes().size(), size_t(1));
        QCOMPARE(e.shapes()[0].start, QPointF(100, 100));
        QCOMPARE(e.shapes()[0].end, QPointF(160, 140));
        QCOMPARE(e.shapes()[0].style, ShapeStyle::Rectangle);
        QCOMPARE(e.selectedIndex(), 0);
        // Released where it started (after wandering): dropped.
        QVERIFY(e.press(m, {500, 500}));
        e.move(m, {520, 530});
        e.release(m, {500, 500});
        QCOMPARE(e.shapes().size(), size_t(1));
        QCOMPARE(e.selectedIndex(), -1); // the press on nothing cleared it
        // One pixel is enough.
        QVERIFY(e.press(m, {500, 500}));
        // A release one pixel away from the press already makes a shape.
        e.release(m, {501, 500});
        QCOMPARE(e.shapes().size(), size_t(2));
    }

    void editorGrabsShapesAndEnds() {
        ShapeEditor e;
        const PaneMap m = identityMap();
        e.add({QPointF(100, 100), QPointF(300, 100), ShapeStyle::Line});
        e.add({QPointF(600, 600), QPointF(700, 700), ShapeStyle::Ellipse});
        // Within 2 px of the line: selected and grabbed whole, even with drawing enabled.
        e.setDrawingEnabled(true);
        QVERIFY(e.press(m, {200, 102}));
        QCOMPARE(e.selectedIndex(), 0);
        QCOMPARE(e.drag(), ShapeEditor::Drag::WholeShape);
        // A whole-shape drag moves both ends by the mouse movement, (10, 20) here.
        e.move(m, {210, 122});
        e.release(m, {210, 122});
        QCOMPARE(e.shapes()[0].start, QPointF(110, 120));
        QCOMPARE(e.shapes()[0].end, QPointF(310, 120));
        QCOMPARE(e.shapes().size(), size_t(2));
        // The selected line's end square takes the press: only that end moves.
        QVERIFY(e.press(m, {312, 118}));
        QCOMPARE(e.drag(), ShapeEditor::Drag::EndEnd);
        // The end moves by the drag, not to the cursor: the press at (312, 118) and release at
        // (352, 168) add (40, 50) to (310, 120).
        e.release(m, {352, 168});
        QCOMPARE(e.shapes()[0].start, QPointF(110, 120));
        QCOMPARE(e.shapes()[0].end, QPointF(350, 170));
        // A start square not selected is just a shape body: the ellipse is grabbed whole.
        QVERIFY(e.press(m, {600, 600}));
        QCOMPARE(e.selectedIndex(), 1);
        QCOMPARE(e.drag(), ShapeEditor::Drag::WholeShape);
        // Cancelled: back where it was.
        e.move(m, {650, 640});
        QCOMPARE(e.shapes()[1].start, QPointF(650, 640));
        e.cancel();
        QCOMPARE(e.shapes()[1].start, QPointF(600, 600));
        QCOMPARE(e.drag(), ShapeEditor::Drag::None);
        // Delete with and without a selection.
        e.deleteSelected();
        QCOMPARE(e.shapes().size(), size_t(1));
        e.deleteSelected();
        QCOMPARE(e.shapes().size(), size_t(1));
    }

    void editorKeepsShapesInDataValues() {
        // Pixels 0..1000 are x 50..150 and price 10..30 (bottom to top): a drag is stored as
        // the values under the mouse and a grabbed shape moves by the pixels dragged.
        const PaneMap m{AxisMap{50, 150, 0, 1000, false, 10}, AxisMap{10, 30, 1000, 0, false, 10}};
        ShapeEditor e;
        e.setDrawingEnabled(true);
        // The press at (100, 500) is x 50 + 100/10 = 60 and price 30 - 500/50 = 20. The release at
        // (300, 250) is x 80 and price 25.
        QVERIFY(e.press(m, {100, 500}));
        e.release(m, {300, 250});
        QCOMPARE(e.shapes()[0].start, QPointF(60, 20));
        QCOMPARE(e.shapes()[0].end, QPointF(80, 25));
        // On a logarithmic price axis 10..40 a drag of the whole shape by 250 pixels up from the
        // middle (20) lands a quarter of the log span higher: 20 * 2^0.5.
        const PaneMap logMap{m.x, AxisMap{10, 40, 1000, 0, true, 10}};
        e.clear();
        e.add({QPointF(60, 20), QPointF(80, 20), ShapeStyle::Line});
        // Pixel 500 is the middle of 10..40, the geometric mean 20, and 250 pixels is a quarter of
        // ln 4. The start therefore rises to 20 × 4^0.25 = 20√2, and x stays at 60 because the
        // mouse did not move sideways.
        QVERIFY(e.press(logMap, {200, 500}));
        e.release(logMap, {200, 250});
        QVERIFY(std::abs(e.shapes()[0].start.y() - 20 * std::sqrt(2.0)) < 1e-9);
        QCOMPARE(e.shapes()[0].start.x(), 60.0);
    }

    void refreshRecomputesFunctionSeries() {
        CandleData candles;
        for (int i = 0; i < 4; ++i)
            candles.add(i, 10, 11, 9, 10.5 + i / 10.0);
        LineData ma5;
        // An average takes its source's points with a period; period 5 over four candles gives no
        // points.
        ma5.setSmaSource(&candles, 5);
        MacdData macd(&candles);
        QCOMPARE(ma5.count(), 0); // 4 candles, period 5
        // A MACD has one point per candle, whatever its periods.
        QCOMPARE(macd.count(), 4);
        candles.add(4, 1, 2, 0.5, 1.5);
        QCOMPARE(ma5.count(), 0); // not before the refresh
        // A second level: the average of the average follows the same refresh.
        LineData ma1OfMa;
        ma1OfMa.setSmaSource(&ma5, 1);
        // One refresh of the candles recomputes the average and, after it, the average of that
        // average.
        candles.refresh();
        QCOMPARE(ma5.count(), 1);
        // An average sits at the x of the last candle in its window: for five candles, x 4.
        QCOMPARE(ma5.x(0), 4.0);
        QCOMPARE(ma5.value(0), (10.5 + 10.6 + 10.7 + 10.8 + 1.5) / 5);
        QCOMPARE(ma1OfMa.count(), 1);
        QCOMPARE(macd.count(), 5);
        // Changing the period recomputes at once, without a refresh: period 2 over five candles
        // gives four points.
        ma5.setPeriod(2);
        QCOMPARE(ma5.count(), 4);
        macd.setPeriods(0, 0, 0); // stays valid
        QCOMPARE(macd.count(), 5);
        QVERIFY(std::isfinite(macd.signal(4)));
        // A cleared source empties its dependants on the next refresh.
        candles.clear();
        candles.refresh();
        QCOMPARE(ma5.count(), 0);
        QCOMPARE(macd.count(), 0);
    }

    void refreshAfterEachAppendMatchesAFullComputation() {
        // The replay appends one candle and refreshes; the lines are extended, not rebuilt, and
        // must end up equal to a computation over all closes.
        CandleData c;
        LineData ma;
        ma.setSmaSource(&c, 20);
        MacdData m(&c);
        m.setPeriods(26, 12, 9);
        std::vector<double> closes;
        for (int i = 0; i < 300; ++i) {
            const double close = 10 + std::sin(i / 7.0) + i / 100.0;
            closes.push_back(close);
            c.add(i, close - 0.1, close + 0.3, close - 0.3, close);
            if (i % 3 != 1) // sometimes two appends per refresh
                c.refresh();
        }
        c.refresh();
        // Every 20th average written out from the closes themselves.
        QCOMPARE(ma.count(), 281);
        // Period 20 over 300 closes gives 281 averages, the first at x 19.
        QCOMPARE(ma.x(0), 19.0);
        for (int j = 0; j < ma.count(); j += 20) {
            double sum = 0;
            for (int i = j; i < j + 20; ++i)
                sum += closes[size_t(i)];
            QVERIFY(std::abs(ma.value(j) - sum / 20) < 1e-9);
        }
        const MacdResult full = plot::macd(closes, 26, 12, 9);
        QCOMPARE(m.count(), 300);
        for (int i = 0; i < 300; ++i) {
            // The extended MACD and signal match a full computation within 1e-12.
            QVERIFY(std::abs(m.value(i) - full.macd[size_t(i)]) < 1e-12);
            QVERIFY(std::abs(m.signal(i) - full.signal[size_t(i)]) < 1e-12);
        }
        // A clear and new candles start over.
        c.clear();
        c.add(0, 1, 2, 0.5, 5);
        c.add(1, 1, 2, 0.5, 7);
        c.refresh();
        QCOMPARE(m.count(), 2);
        QCOMPARE(m.value(0), 0.0);
        // Two candles are fewer than the average's period, so the average is empty while the MACD
        // has both points.
        QCOMPARE(ma.count(), 0);
    }

    // keep is the count asked for and kept the count expected. The request is clamped to 0..5, so
    // -2 keeps none and 9 keeps all five.
    void truncateKeepsTheOldestPoints_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("kept");
        // Five points with x 0, 1, 2, 4, 3 (the last out of order); the last drawing showed 2..4.
        QTest::newRow("candles, one back") << int(Candles) << 4 << 4;
        QTest::newRow("candles, to the first") << int(Candles) << 1 << 1;
        QTest::newRow("bars, into the visible ones") << int(Bars) << 3 << 3;
        QTest::newRow("bars, below 0") << int(Bars) << -2 << 0;
        QTest::newRow("line, keeps labels") << int(Line) << 3 << 3;
        QTest::newRow("line, before any label") << int(Line) << 1 << 1;
        QTest::newRow("marks, before the visible ones") << int(Marks) << 2 << 2;
        QTest::newRow("marks, all of them") << int(Marks) << 5 << 5;
        QTest::newRow("marks, beyond the count") << int(Marks) << 9 << 5;
    }

    void truncateKeepsTheOldestPoints() {
        QFETCH(int, kind);
        QFETCH(int, keep);
        QFETCH(int, kept);
        // The last point, out of order, makes the full series unsorted. Any real truncation drops
        // it and leaves a sorted series.
        const double xs[] = {0, 1, 2, 4, 3};
        const std::unique_ptr<SeriesData> s = makeSeries(kind);
        const std::unique_ptr<SeriesData> expected = makeSeries(kind); // built with the kept points only
        for (int i = 0; i < 5; ++i) {
            addPoint(*s, kind, xs[i], i);
            if (i < kept)
                addPoint(*expected, kind, xs[i], i);
        }
        // A drawing showed points 2..4; the visible range must shrink along with the points.
        s->recordVisible({2, 4});
        ChangeCounter counter;
        s->setObserver(&counter);
        const unsigned revision = s->revision();

        // Truncating to the full count or more changes nothing: no notification and the same
        // revision.
        s->truncate(keep);
        const bool changed = kept < 5;
        QCOMPARE(describe(*s, kind), describe(*expected, kind));
        QCOMPARE(s->isSortedByX(), kept < 5);
        QCOMPARE(counter.calls, changed ? 1 : 0);
        QCOMPARE(s->revision() != revision, changed);
        // The visible points are those of the drawing that are still there.
        const std::pair<int, int> visible =
            kept > 2 ? std::make_pair(2, std::min(4, kept - 1)) : std::make_pair(-1, -1);
        // The recorded range 2..4 becomes 2 up to the last kept index. With two or fewer points
        // kept, none of it is left.
        QCOMPARE(std::make_pair(s->firstVisible(), s->lastVisible()), visible);

        // A new point continues the kept ones as if the others had never been there.
        addPoint(*s, kind, 7, 7);
        addPoint(*expected, kind, 7, 7);
        QCOMPARE(describe(*s, kind), describe(*expected, kind));
    }

    // keepUpTo(limit) drops every point whose x is above limit, wherever it sits in the series.
    void keepUpToDropsTheLaterPoints_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<double>("limit");
        // Five points with x 0, 1, 2, 3, 4 or 0, 1, 2, 4, 3; the last drawing showed 2..4.
        QTest::newRow("candles, sorted") << int(Candles) << true << 2.5;
        QTest::newRow("candles, out of order") << int(Candles) << false << 3.0;
        QTest::newRow("bars, out of order") << int(Bars) << false << 3.0;
        QTest::newRow("line, sorted") << int(Line) << true << 1.0;
        // Index 4 has label L4 and x 3. It stays and moves to index 3, taking its label with it.
        QTest::newRow("line, out of order, labels follow") << int(Line) << false << 3.0;
        QTest::newRow("marks, sorted") << int(Marks) << true << 3.0;
        QTest::newRow("marks, out of order") << int(Marks) << false << 3.5;
        QTest::newRow("marks, every one stays") << int(Marks) << false << 4.0;
        // A limit below every x empties the series.
        QTest::newRow("marks, none stays") << int(Marks) << false << -1.0;
    }

    void keepUpToDropsTheLaterPoints() {
        QFETCH(int, kind);
        QFETCH(bool, sorted);
        QFETCH(double, limit);
        // Sorted rows use x 0..4; the others swap the last two, so x 4 sits before x 3.
        const double xs[] = {0, 1, 2, sorted ? 3.0 : 4.0, sorted ? 4.0 : 3.0};
        const std::unique_ptr<SeriesData> s = makeSeries(kind);
        const std::unique_ptr<SeriesData> expected = makeSeries(kind); // only ever had the kept points
        int kept = 0;
        for (int i = 0; i < 5; ++i) {
            addPoint(*s, kind, xs[i], i);
            if (xs[i] <= limit) {
                addPoint(*expected, kind, xs[i], i);
                ++kept;
            }
        }
        s->recordVisible({2, 4});
        ChangeCounter counter;
        s->setObserver(&counter);

        s->keepUpTo(limit);
        QCOMPARE(describe(*s, kind), describe(*expected, kind));
        QCOMPARE(s->isSortedByX(), expected->isSortedByX());
        // The observer is told only when points go, and then once.
        QCOMPARE(counter.calls, kept < 5 ? 1 : 0);
        // Kept in order, the visible points are those still there; closed up, none until the
        // next drawing.
        std::pair<int, int> visible{2, 4};
        // In a sorted series the kept points stay at their indices, so the visible range shrinks
        // to 2..kept-1. Out of order, a later point closes up the gap, the recorded indices no
        // longer fit, and the range is cleared.
        if (kept < 5)
            visible = sorted && kept > 2 ? std::make_pair(2, kept - 1) : std::make_pair(-1, -1);
        QCOMPARE(std::make_pair(s->firstVisible(), s->lastVisible()), visible);
    }

    void setPointsIsAddingThemAll() {
        // One change for the observer, the same points as added one by one; the longer span is cut.
        const std::vector<double> xs{0, 1, 2, 5, 4}, ys{3, -1, 2, 8, 6, 99};
        ChangeCounter counter;
        LineData line, lineByHand;
        BarData bars, barsByHand;
        // The earlier point at x 9, with its label, must be gone after setPoints.
        line.add(9, 9, QStringLiteral("gone"));
        bars.add(9, 9, 0xff00ff00u);
        for (size_t i = 0; i < xs.size(); ++i) {
            lineByHand.add(xs[i], ys[i]);
            barsByHand.add(xs[i], ys[i], 0xffff0000u);
        }
        line.setObserver(&counter);
        bars.setObserver(&counter);
        // Each call replaces the content and notifies once, so two calls in all.
        line.setPoints(xs, ys);
        bars.setPoints(xs, ys, 0xffff0000u);
        QCOMPARE(counter.calls, 2);
        for (const auto& [s, byHand] :
             {std::pair<const SeriesData*, const SeriesData*>{&line, &lineByHand}, {&bars, &barsByHand}}) {
            QCOMPARE(s->count(), 5);
            QVERIFY(std::ranges::equal(s->xValues(), byHand->xValues()));
            QVERIFY(std::ranges::equal(s->values(), byHand->values()));
            // x 5 before x 4 leaves both series unsorted.
            QCOMPARE(s->isSortedByX(), false);
        }
        // setPoints gives lines no labels, and all bars get the one colour passed.
        QCOMPARE(line.label(0), QString());
        for (int i = 0; i < 5; ++i)
            QCOMPARE(bars.rgb(i), 0xffff0000u);
    }

    void functionSeriesFollowATruncatedSource_data() {
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("added"); // new candles before the refresh
        QTest::newRow("one back, another candle in its place") << 299 << 1;
        QTest::newRow("one back") << 299 << 0;
        QTest::newRow("half") << 150 << 0;
        QTest::newRow("below the average's period") << 10 << 0;
        // 0 keeps nothing, and then three candles start the series anew.
        QTest::newRow("none, then new candles") << 0 << 3;
    }

    void functionSeriesFollowATruncatedSource() {
        // Averages and MACD of a truncated source must equal those of a source that only ever had
        // the kept candles, also after the next append extends them.
        QFETCH(int, keep);
        QFETCH(int, added);
        // replaced adds 3 to the close, so a value left over from before the truncation would not
        // match.
        const auto close = [](int i, bool replaced) {
            return 10 + std::sin(i / 7.0) + i / 100.0 + (replaced ? 3 : 0);
        };
        struct Chart {
            CandleData candles;
            LineData ma20, ma5;
            MacdData macd;
            Chart() {
                ma20.setSmaSource(&candles, 20);
                ma5.setSmaSource(&candles, 5);
                macd.setSourceSeries(&candles);
            }
            void add(int x, double c) { candles.add(x, c - 0.1, c + 0.3, c - 0.3, c); }
        } truncated, fresh;
        // truncated goes through 300 candles, refreshed one by one, before it is cut back; fresh
        // only ever holds the kept ones.
        for (int i = 0; i < 300; ++i) {
            truncated.add(i, close(i, false));
            truncated.candles.refresh();
        }
        for (int i = 0; i < keep; ++i)
            fresh.add(i, close(i, false));
        // After truncate, the new candles go in at x values that had other closes before.
        truncated.candles.truncate(keep);
        for (int i = keep; i < keep + added; ++i) {
            truncated.add(i, close(i, true));
            fresh.add(i, close(i, true));
        }
        // Each round refreshes both charts and compares them, then appends one unrefreshed candle
        // to both. The second round therefore checks an extension of the truncated lines.
        for (int round = 0; round < 2; ++round) {
            truncated.candles.refresh();
            fresh.candles.refresh();
            compareLines(truncated.ma20, fresh.ma20);
            compareLines(truncated.ma5, fresh.ma5);
            compareLines(truncated.macd, fresh.macd);
            for (int i = 0; i < fresh.macd.count(); ++i) {
                QVERIFY(std::abs(truncated.macd.signal(i) - fresh.macd.signal(i)) < 1e-9);
                QVERIFY(std::abs(truncated.macd.histogram(i) - fresh.macd.histogram(i)) < 1e-9);
            }
            // The next candle extends both the same way.
            const int x = keep + added + round;
            truncated.add(x, close(x, false));
            fresh.add(x, close(x, false));
        }

        // A function series truncated by itself keeps its oldest points until the source's
        // next refresh computes it whole again.
        const int n = truncated.macd.count();
        // Both charts end with one candle not yet refreshed, so the next refresh grows the MACD to
        // n + 1.
        const double signal = truncated.macd.signal(0);
        truncated.macd.truncate(1);
        truncated.ma5.truncate(0);
        QCOMPARE(truncated.macd.count(), 1);
        QCOMPARE(truncated.macd.signal(0), signal);
        QCOMPARE(truncated.ma5.count(), 0);
        truncated.candles.refresh();
        // That refresh recomputes from all candles, including the one appended last.
        QCOMPARE(truncated.macd.count(), n + 1);
        fresh.candles.refresh();
        compareLines(truncated.ma5, fresh.ma5);
        compareLines(truncated.macd, fresh.macd);
    }

    void observerHearsEveryChange() {
        ChangeCounter counter;
        CandleData candles;
        LineData ma;
        candles.setObserver(&counter);
        ma.setObserver(&counter);
        ma.setSmaSource(&candles, 2);
        // Attaching may already have notified, so the counts are taken from here.
        const int afterAttach = counter.calls;
        candles.add(0, 1, 2, 0.5, 1.5);
        QCOMPARE(counter.calls, afterAttach + 1);
        candles.refresh(); // the average and the candles, once each
        QCOMPARE(counter.calls, afterAttach + 3);
        candles.clear();
        // clear notifies at once, without a refresh.
        QCOMPARE(counter.calls, afterAttach + 4);
        // A source that goes away leaves its average detached, not dangling.
        {
            CandleData shortLived;
            ma.setSmaSource(&shortLived, 2);
        }
        QVERIFY(!ma.source());
        // This refresh runs on the first candles, which the average no longer follows.
        candles.refresh();
    }

    void candleColoursFollowTheRule() {
        CandleData s;
        s.add(0, 10, 11, 9, 10);   // first, equal: rising
        s.add(1, 10, 11, 9, 9.5);  // falling
        s.add(2, 9.5, 11, 9, 9.5); // equal to previous close: keeps falling
        s.add(3, 9.7, 11, 9, 9.7); // equal, above previous close: rising
        s.add(4, 9.6, 11, 9, 9.6); // equal, below: falling
        const QList<bool> rising{s.isRising(0), s.isRising(1), s.isRising(2), s.isRising(3), s.isRising(4)};
        QCOMPARE(rising, (QList<bool>{true, false, false, true, false}));
    }

    void viewShowsThePageOrTheExplicitRange() {
        // A plot 880 pixels wide, 60 candles, pages of 88: the page starts at the left edge.
        PlotGeometry g;
        g.chartRect = QRect(0, 0, 1000, 600);
        g.plotRect = QRect(60, 10, 880, 500);
        CandleData candles;
        BarData volume;
        for (int i = 0; i < 60; ++i) {
            candles.add(i, 10 + i, 12 + i, 9 + i, 11 + i);
            volume.add(i, 100 + i, 0xffff0000u);
        }
        Scale bottom, price, vol;
        price.setBand(0, 60);
        vol.setBand(60, 100);
        AxisScale* verticals[] = {&price, &vol};
        const ViewSeries series[] = {{&candles, &price, true}, {&volume, &vol, true}};
        View v;
        // Paging{88, 0} shows 88 slots from page 0, so x runs -0.5..87.5. Each candle is centred
        // in a 10-pixel slot of the 880-pixel plot, and x 0 sits at 60 + 5.
        computeView(v, g, bottom, verticals, series, Paging{88, 0});
        QCOMPARE(v.x.min, -0.5);
        QCOMPARE(v.x.max, 87.5);
        QCOMPARE(v.x.toPixel(0), 65.0); // half of one 10-pixel bar
        // visible holds, for each entry of series, the first and last index in view: here all 60
        // candles.
        QCOMPARE(v.visible[0], std::make_pair(0, 59));
        // Automatic vertical ranges: lows to highs, volume from 0.
        QCOMPARE(v.find(&price)->map.min, 9.0);
        // Price spans the lows from 9 up to the highs at 12 + 59 = 71. Volume starts at 0 and
        // reaches 100 + 59.
        QCOMPARE(v.find(&price)->map.max, 71.0);
        QCOMPARE(v.find(&vol)->map.min, 0.0);
        QCOMPARE(v.find(&vol)->map.max, 159.0);
        // The volume band, 60..100 % of the 500-pixel plot, starts 300 rows below the plot's top
        // row 10.
        QCOMPARE(v.find(&vol)->band, QRect(60, 310, 880, 200));
        // Nothing is recorded until asked.
        QCOMPARE(candles.visibleCount(), 0);
        recordView(v, bottom, verticals, series);
        // recordView stores the visible counts and the bottom axis's shown maximum.
        QCOMPARE(candles.visibleCount(), 60);
        QCOMPARE(bottom.shownMaximum(), 87.5);

        // An explicit range; an inactive series counts for no range.
        bottom.setRange(10, 20);
        const ViewSeries withoutVolume[] = {{&candles, &price, true}, {&volume, &vol, false}};
        computeView(v, g, bottom, verticals, withoutVolume, Paging{88, 0});
        // An explicit range 10..20 takes indices 10..20, so price runs from the low of 19 to the
        // high of 32.
        QCOMPARE(v.visible[0], std::make_pair(10, 20));
        QCOMPARE(v.find(&price)->map.min, 19.0);
        QCOMPARE(v.find(&price)->map.max, 32.0);
        QCOMPARE(v.find(&vol)->map.min, 0.0); // nothing: 0 .. 1
        QCOMPARE(v.find(&vol)->map.max, 1.0);
        // Beyond every point: nothing visible.
        bottom.setRange(500, 600);
        computeView(v, g, bottom, verticals, series, Paging{88, 0});
        // Past every point the visible range is -1, -1.
        QCOMPARE(v.visible[1], std::make_pair(-1, -1));
        // 60 candles at 25 a page make three pages, the last one partly filled.
        QCOMPARE(pageCount(Paging{25, 0}, &candles), 3);
    }

    void fitRuleSetsTheVerticalRange_data() {
        QTest::addColumn<int>("rule");
        QTest::addColumn<bool>("lineShown");
        QTest::addColumn<double>("xmin");
        QTest::addColumn<double>("xmax");
        QTest::addColumn<bool>("explicitRange");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        // On one axis: candles i with lows 10 + i and highs 12 + i, a line at 100 + i and bars of
        // 100 + i, at x = 0 .. 9. Before each case the axis showed x 2 .. 5 by the case's rule.
        const int candles = 0, everyActive = 1, line = 2, bars = 3;
        // Candles at x 2..5 have lows 12..15 and highs 14..17, so the range is 12..17.
        QTest::newRow("the named series alone") << candles << true << 2.0 << 5.0 << false << 12.0 << 17.0;
        // With no series named, every active one counts: the bars from 0, and the line and bars up
        // to 105.
        QTest::newRow("no series named: every active one")
            << everyActive << true << 2.0 << 5.0 << false << 0.0 << 105.0;
        // Naming the line counts it even though it is not shown: 102..105.
        QTest::newRow("a hidden series named still counts")
            << line << false << 2.0 << 5.0 << false << 102.0 << 105.0;
        // The bars span 0..105; half of 105 is added below and a tenth above, giving -52.5..115.5.
        QTest::newRow("margins: half below, a tenth above")
            << bars << true << 2.0 << 5.0 << false << -52.5 << 115.5;
        // A single value, 104, is not widened into a range.
        QTest::newRow("a single value stays one") << line << true << 4.0 << 4.0 << false << 104.0 << 104.0;
        // x 50..60 holds no points, so the range recorded from the 2..5 view is kept.
        QTest::newRow("none in view: the range shown last")
            << candles << true << 50.0 << 60.0 << false << 12.0 << 17.0;
        QTest::newRow("an explicit range wins") << candles << true << 2.0 << 5.0 << true << 1.0 << 2.0;
    }

    void fitRuleSetsTheVerticalRange() {
        QFETCH(int, rule);
        QFETCH(bool, lineShown);
        QFETCH(double, xmin);
        QFETCH(double, xmax);
        QFETCH(bool, explicitRange);
        PlotGeometry g;
        g.chartRect = QRect(0, 0, 1000, 600);
        g.plotRect = QRect(60, 10, 880, 500);
        CandleData candles;
        LineData line;
        BarData bars;
        for (int i = 0; i < 10; ++i) {
            candles.add(i, 11 + i, 12 + i, 10 + i, 11 + i);
            line.add(i, 100 + i);
            bars.add(i, 100 + i, 0xffff0000u);
        }
        Scale bottom, axis;
        const std::vector<std::vector<const SeriesData*>> named{{&candles}, {}, {&line}, {&bars}};
        // The fit rule takes the named series and the fractions of the span added below and above;
        // only the bars row sets margins.
        axis.setFitRule({named[size_t(rule)], rule == 3 ? 0.5 : 0.0, rule == 3 ? 0.1 : 0.0});
        AxisScale* verticals[] = {&axis};
        const ViewSeries series[] = {
            {&candles, &axis, true}, {&line, &axis, lineShown}, {&bars, &axis, true}};
        View v;
        // A first view over 2..5 is computed and recorded, so the row with nothing in view has a
        // range to fall back to.
        bottom.setRange(2, 5);
        computeView(v, g, bottom, verticals, series, Paging{});
        recordView(v, bottom, verticals, series);

        bottom.setRange(xmin, xmax);
        if (explicitRange)
            axis.setRange(1, 2);
        computeView(v, g, bottom, verticals, series, Paging{});
        QTEST(v.find(&axis)->map.min, "min");
        QTEST(v.find(&axis)->map.max, "max");
    }
};

QTEST_GUILESS_MAIN(TestPlotCore)
#include "test_plot_core.moc"
