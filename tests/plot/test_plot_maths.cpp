/*
 * Tests the plotting maths, picture by picture: axis maps from values to pixels (linear,
 * logarithmic, zoomed, panned), band rectangles and pane maps, simple and exponential averages,
 * MACD, the rule for a candle's colour, Fibonacci level rows and their order, and JPEG saving and
 * loading. Most checks are data driven: each slot ending in _data adds named rows, and the slot of
 * the same name without the suffix runs once per row, reading the columns back with QFETCH in the
 * same names and types. The indicator slots share compare() for vectors of doubles.
 */
#include "CoordinateMap.h"
#include "Indicators.h"
#include "JpegCodec.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <jpeglib.h>

using namespace plot;

// Registers the types so QTest::addColumn and QFETCH can carry axis maps and vectors as row
// values.
Q_DECLARE_METATYPE(plot::AxisMap)
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// The sizes are checked first; a failed QCOMPARE returns from this function, so the loop never
// reads past the end of expected. Elements then match within an absolute 1e-9, and a failure
// prints both with 17 significant digits, enough to show the whole double.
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

// Values 0..100 over pixels 0..1000, so ten pixels per unit; for example 25 maps to 250.
AxisMap linearMap() {
    return AxisMap{0.0, 100.0, 0.0, 1000.0, false, 10.0};
}

AxisMap logMap() {
    // Vertical: the minimum at the bottom row 500, the maximum at the top row 0.
    return AxisMap{1.0, 100.0, 500.0, 0.0, true, 10.0};
}

} // namespace

class TestPlotMaths : public QObject {
    Q_OBJECT

private slots:
    // Zoomed rows: zoomed(0.5, 50) halves the linear range about 50, giving 25..75, so 50 stays at
    // pixel 500 and 25 lands on 0. Shifted rows: shifted(10) gives 10..110 and shifted(-20) gives
    // -20..80, so 80 lands on 1000. On the log map, zoomed(0.5, 10) turns two decades into one
    // centred on 10, so the new bottom is sqrt(10). shifted(ln 10) moves the range up one decade
    // to 10..1000, which puts 100 at row 250, so a log shift is given in natural-log units.
    void axisMap_data() {
        QTest::addColumn<AxisMap>("map");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("pixel");
        QTest::newRow("linear start") << linearMap() << 0.0 << 0.0;
        QTest::newRow("linear inside") << linearMap() << 25.0 << 250.0;
        QTest::newRow("linear beyond end") << linearMap() << 110.0 << 1100.0;
        QTest::newRow("linear before start") << linearMap() << -10.0 << -100.0;
        QTest::newRow("vertical linear") << AxisMap{10.0, 20.0, 300.0, 100.0, false, 10.0} << 15.0 << 200.0;
        QTest::newRow("log bottom") << logMap() << 1.0 << 500.0;
        QTest::newRow("log middle decade") << logMap() << 10.0 << 250.0;
        QTest::newRow("log top") << logMap() << 100.0 << 0.0;
        // The pixels depend only on ratios of logarithms, so any base gives the same rows.
        QTest::newRow("log base does not move points")
            << AxisMap{1.0, 100.0, 500.0, 0.0, true, 12.3} << 10.0 << 250.0;
        QTest::newRow("linear zoomed in around 50") << linearMap().zoomed(0.5, 50.0) << 50.0 << 500.0;
        QTest::newRow("linear zoomed, old start") << linearMap().zoomed(0.5, 50.0) << 25.0 << 0.0;
        QTest::newRow("linear panned by 10") << linearMap().shifted(10.0) << 10.0 << 0.0;
        QTest::newRow("linear panned back") << linearMap().shifted(-20.0) << 80.0 << 1000.0;
        QTest::newRow("log zoomed around 10") << logMap().zoomed(0.5, 10.0) << 10.0 << 250.0;
        QTest::newRow("log zoomed, new bottom") << logMap().zoomed(0.5, 10.0) << std::sqrt(10.0) << 500.0;
        QTest::newRow("log panned by a decade") << logMap().shifted(std::log(10.0)) << 100.0 << 250.0;
    }

    void axisMap() {
        QFETCH(AxisMap, map);
        QFETCH(double, value);
        QFETCH(double, pixel);
        // Checks both directions on every row.
        QVERIFY2(std::abs(map.toPixel(value) - pixel) < 1e-9,
                 qPrintable(QString::number(map.toPixel(value), 'g', 17)));
        // The reverse check scales its tolerance by the value, so large values are compared
        // relatively and those under 1 absolutely.
        QVERIFY2(std::abs(map.toValue(pixel) - value) < 1e-9 * std::max(1.0, std::abs(value)),
                 qPrintable(QString::number(map.toValue(pixel), 'g', 17)));
    }

    // A zero-width range maps to the middle of its pixels: 50 on 0..100.
    void axisMapDegenerate() {
        // A range of zero width and log values at or below zero give finite pixels.
        const AxisMap flat{5.0, 5.0, 0.0, 100.0, false, 10.0};
        QCOMPARE(flat.toPixel(5.0), 50.0);
        QVERIFY(std::isfinite(logMap().toPixel(0.0)));
        QVERIFY(std::isfinite(logMap().toPixel(-3.0)));
        // Rows grow downwards here, so a value at or below zero falls under the bottom row 500.
        QVERIFY(logMap().toPixel(0.0) > 500.0);
    }

    // bandRect takes percentages of the plot's height from its top. With a top of 10 and a height
    // of 500, band 3..59 starts at 10 + 15 = 25 and is 280 high. Band 80..100 starts at 410 and is
    // 100 high.
    void paneMapAndBands() {
        PlotGeometry g;
        g.plotRect = QRect(60, 10, 900, 500);
        QCOMPARE(g.bandRect(3, 59), QRect(60, 25, 900, 280));
        QCOMPARE(g.bandRect(80, 100), QRect(60, 410, 900, 100));
        QCOMPARE(g.bandRect(100, 100).height(), 0);
        const QRect band = g.bandRect(0, 50);
        // Band 0..50 spans rows 10..259, so the y map runs from 260 up to 10. Then 15, the middle
        // of 10..20, lands at 135, and 4.5 in 0..9 lands at 60 + 450 = 510.
        const PaneMap pm{AxisMap{0, 9, 60, 960, false, 10},
                         AxisMap{10, 20, double(band.bottom() + 1), double(band.top()), false, 10}};
        QCOMPARE(pm.toPixel(4.5, 15), QPointF(510, 135));
        QCOMPARE(pm.toValue(QPointF(510, 135)), QPointF(4.5, 15));
    }

    // The output has input size minus period plus one values and is empty when there are fewer
    // inputs than the period. A period of 0 gives the same output as a period of 1.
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

    // The values sit near 1000 with small changing parts, so rounding drift in a running sum would
    // show. Each checked output, including those on either side of 4096 and the last one (index
    // 19993), is compared with a fresh sum of its seven inputs.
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

    // Each output is the previous output plus k times the gap to the next input, one output per
    // input. For period 3: 2, then 2 + 0.5·2 = 3, then 3 + 0.5·3 = 4.5, then 4.5 + 0.5·3.5 = 6.25.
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
        // Period 1 makes k equal 1, so each output is its input.
        QTest::newRow("period 1 follows the input")
            << std::vector<double>{3, 6, 9} << 1 << std::vector<double>{3, 6, 9};
        QTest::newRow("one value") << std::vector<double>{7} << 12 << std::vector<double>{7};
    }

    void exponentialAverage() {
        QFETCH(std::vector<double>, input);
        QFETCH(int, period);
        QFETCH(std::vector<double>, expected);
        compare(plot::exponentialAverage(input, period), expected);
    }

    // The arguments go slow, fast, signal. The MACD line is the fast average minus the slow one,
    // the signal line is an exponential average of it, and the histogram is their difference.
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
        // A fast period of 0 gives the same tables as 1.
        QTest::newRow("second period 0 is raised to 1")
            << std::vector<double>{2, 4, 6, 8} << 3 << 0 << 3 << std::vector<double>{0, 1, 1.5, 1.75}
            << std::vector<double>{0, 0.5, 1.0, 1.375} << std::vector<double>{0, 0.5, 0.5, 0.375};
        // With slow 0 and fast 1 both averages equal the input, so every line is zero.
        QTest::newRow("first and third period 0 stay valid")
            << std::vector<double>{2, 4, 6, 8} << 0 << 1 << 0 << std::vector<double>{0, 0, 0, 0}
            << std::vector<double>{0, 0, 0, 0} << std::vector<double>{0, 0, 0, 0};
        // A single candle gives three empty lines, although an exponential average of one value
        // has one value.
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

    // Close against open decides first. If they are equal, the close is compared with the previous
    // close; if that is equal too, the previous direction is kept, and a first candle with nothing
    // to compare counts as rising.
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

    // The level's row is the base row plus level times (top minus base), rounded to the nearest
    // row. For 61.8 %: 300 − 123.6 = 176.4, giving 176. For 161.8 %: −23.6 rounds to −24, so
    // levels are not clipped to the plot.
    void fibonacciPixels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("pixel");
        // A drag from row 300 up to row 100.
        QTest::newRow("base") << "Base 0%" << 300;
        QTest::newRow("61.8") << "61.8%" << 176;
        QTest::newRow("50") << "50%" << 200;
        QTest::newRow("38.2") << "38.2%" << 224;
        QTest::newRow("23.6") << "23.6%" << 253;
        QTest::newRow("80.9") << "80.9%" << 138;
        QTest::newRow("100") << "100%" << 100;
        QTest::newRow("150") << "150%" << 0;
        QTest::newRow("138.2") << "138.2%" << 24;
        QTest::newRow("161.8 outside the plot") << "161.8%" << -24;
    }

    // Rows name levels by label, so a renamed label fails here with "no such level".
    void fibonacciPixels() {
        QFETCH(QString, label);
        QFETCH(int, pixel);
        for (const FibonacciLevel& l : fibonacciLevels())
            if (label == QLatin1String(l.label)) {
                QCOMPARE(fibonacciLevelPixel(300, 100, l.level), pixel);
                return;
            }
        QFAIL("no such level");
    }

    // Only Base 0% and 100% are solid.
    void fibonacciOrderAndPens() {
        QStringList labels;
        QList<bool> dotted;
        for (const FibonacciLevel& l : fibonacciLevels()) {
            labels << QString::fromLatin1(l.label);
            dotted << l.dotted;
        }
        QCOMPARE(labels, (QStringList{"Base 0%", "61.8%", "50%", "38.2%", "23.6%", "80.9%", "100%", "150%",
                                      "138.2%", "161.8%"}));
        QCOMPARE(dotted, (QList<bool>{false, true, true, true, true, true, false, true, true, true}));
    }

    // The width and height, 97 and 57, are not multiples of a coding block. Red and green change
    // across the picture, and blue jumps at x = 48, so both edges and gradients are checked.
    void jpegRoundTrip() {
        QImage img(97, 57, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb(x * 2, y * 4, (x < 48) ? 255 : 0));
        QTemporaryDir dir;
        const QString path = dir.filePath("chart.jpg");
        QString error;
        QVERIFY2(saveJpeg(img, path, &error), qPrintable(error));

        // Full colour, 4:4:4, as the file header says.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The header is read with libjpeg itself rather than through the codec under test.
        // jpeg_mem_src reads straight from bytes, which stays alive until the decompressor is
        // destroyed.
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&cinfo, TRUE);
        QCOMPARE(cinfo.num_components, 3);
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(cinfo.comp_info[c].h_samp_factor, 1);
            QCOMPARE(cinfo.comp_info[c].v_samp_factor, 1);
        }
        // Quality 100: every quantisation step of the luminance table is 1.
        QVERIFY(cinfo.quant_tbl_ptrs[0]);
        for (int i = 0; i < DCTSIZE2; ++i)
            QCOMPARE(int(cinfo.quant_tbl_ptrs[0]->quantval[i]), 1);
        jpeg_destroy_decompress(&cinfo);

        const QImage back = loadJpeg(path, &error);
        QVERIFY2(!back.isNull(), qPrintable(error));
        QCOMPARE(back.size(), img.size());
        int worst = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb a = img.pixel(x, y), b = back.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        // A channel may differ by up to 8 after the round trip.
        QVERIFY2(worst <= 8, qPrintable(QString::number(worst)));
        // Qt's own reader agrees the file is a JPEG of that size.
        QCOMPARE(QImage(path).size(), img.size());
    }

    // Every failure must both return a failed result and fill error; error is cleared before each
    // case so an old message cannot pass for a new one.
    void jpegFailures() {
        QTemporaryDir dir;
        QString error;
        const QString missing = dir.filePath("no/such/folder/x.jpg");
        QVERIFY(!saveJpeg(QImage(10, 10, QImage::Format_RGB32), missing, &error));
        QVERIFY(!error.isEmpty());
        // A failed save leaves no file behind.
        QVERIFY(!QFile::exists(missing));

        error.clear();
        QVERIFY(decodeJpeg(QByteArray("not a picture at all"), &error).isNull());
        QVERIFY(!error.isEmpty());

        error.clear();
        QVERIFY(loadJpeg(dir.filePath("absent.jpg"), &error).isNull());
        QVERIFY(!error.isEmpty());

        // A file cut short is an error, not a crash.
        const QByteArray whole = encodeJpeg(QImage(40, 40, QImage::Format_RGB32));
        QVERIFY(!whole.isEmpty());
        error.clear();
        // Only the first 30 bytes are decoded; the image returned is not checked, only the
        // message.
        decodeJpeg(whole.left(30), &error);
        QVERIFY(!error.isEmpty());
    }
};

// Runs every private slot in declaration order. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestPlotMaths)
#include "test_plot_maths.moc"
