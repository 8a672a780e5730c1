// Pictures: the JPEG codec, and the chart saved as a picture is the chart on the screen.

#include "JpegCodec.h"
#include "PlotWidget.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <jpeglib.h>

using namespace plot;

namespace {

struct Difference {
    int worst = 0;     // largest difference of one colour channel
    double mean = 0.0; // over every channel of every pixel
};

// Two pictures of the same size compared pixel by pixel.
Difference compareImages(const QImage& a, const QImage& b) {
    Difference d;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int dr = std::abs(qRed(p) - qRed(q)), dg = std::abs(qGreen(p) - qGreen(q)),
                      db = std::abs(qBlue(p) - qBlue(q));
            d.worst = std::max({d.worst, dr, dg, db});
            sum += dr + dg + db;
        }
    d.mean = sum / (3.0 * a.width() * a.height());
    return d;
}

// A chart with candles, volume, a mark, a box and a shape, as the trainer shows one.
void fill(PlotWidget& w) {
    w.resize(972, 573);
    w.setBorder(QColor(0, 0, 128), 6);
    w.leftAxis()->setBand(3, 59);
    Axis* volumeAxis = w.addCustomAxis(60, 79);
    CandleSeries* candles = w.addCandleSeries();
    BarSeries* volume = w.addBarSeries(volumeAxis);
    for (int i = 0; i < 300; ++i) {
        const double base = 10.0 + (i % 37) / 10.0;
        candles->add(i, base, base + 1.0, base - 1.0, base + (i % 2 ? 0.5 : -0.5));
        volume->add(i, 100.0 + i % 50, i % 2 ? QColor(Qt::red) : QColor(31, 241, 241));
    }
    w.addMarkSeries()->add(250, 14, QStringLiteral("0001\rBuy"), Qt::red);
    w.addAnnotation()->setText(QStringLiteral("Highest\r20"));
    w.setPointsPerPage(88);
    w.bottomAxis()->setRange(212, 299);
    w.drawTool()->addShape({QPointF(220, 11), QPointF(280, 13), DrawTool::ShapeStyle::Fibonacci});
}

} // namespace

class TestPlotPicture : public QObject {
    Q_OBJECT

private slots:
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
        QVERIFY2(worst <= 8, qPrintable(QString::number(worst)));
        // Qt's own reader agrees the file is a JPEG of that size.
        QCOMPARE(QImage(path).size(), img.size());
    }

    void jpegFailures() {
        QTemporaryDir dir;
        QString error;
        const QString missing = dir.filePath("no/such/folder/x.jpg");
        QVERIFY(!saveJpeg(QImage(10, 10, QImage::Format_RGB32), missing, &error));
        QVERIFY(!error.isEmpty());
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
        decodeJpeg(whole.left(30), &error);
        QVERIFY(!error.isEmpty());
    }

    void chartPictureIsTheChartOnScreen() {
        PlotWidget w;
        fill(w);
        QTemporaryDir dir;
        const QString path = dir.filePath("chart.jpg");
        QString error;
        QVERIFY2(w.saveJpeg(path, &error), qPrintable(error));
        const QImage saved = loadJpeg(path, &error);
        QVERIFY2(!saved.isNull(), qPrintable(error));
        QCOMPARE(saved.size(), QSize(972, 573));

        // What the screen shows, cursor away: the widget's own frame.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QImage screen = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(screen.size(), saved.size());
        // Whole pictures: equal up to the small loss of JPEG at quality 100, 4:4:4.
        const Difference same = compareImages(screen, saved);
        QVERIFY2(same.worst <= 16 && same.mean < 0.5,
                 qPrintable(QStringLiteral("worst %1, mean %2").arg(same.worst).arg(same.mean)));

        // The comparison does see a chart one bar off, or without its shape.
        w.bottomAxis()->scrollBy(1);
        const Difference scrolled = compareImages(w.renderToImage(), saved);
        QVERIFY2(scrolled.mean > 2 * same.mean + 0.5, qPrintable(QString::number(scrolled.mean)));
        w.bottomAxis()->scrollBy(-1);
        w.drawTool()->clear();
        const Difference noShape = compareImages(w.renderToImage(), saved);
        QVERIFY2(noShape.worst > 100, qPrintable(QString::number(noShape.worst)));

        QVERIFY(!w.saveJpeg(dir.filePath("missing/x.jpg"), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(TestPlotPicture)
#include "test_plot_picture.moc"
