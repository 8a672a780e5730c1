// A chart laid out like the trainer's price chart, filled with generated candles, for looking at
// the plotting component by eye: plot_demo [--screenshot out.png] [--jpeg out.jpg]

#include "PlotWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <cmath>

using namespace plot;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString screenshot, jpeg;
    const QStringList args = app.arguments();
    // Each flag takes the argument after it; a flag in last place has no value and is ignored, and
    // a repeated flag keeps the later value.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--screenshot"))
            screenshot = args[i + 1];
        else if (args[i] == QLatin1String("--jpeg"))
            jpeg = args[i + 1];
    }

    PlotWidget chart;
    chart.resize(972, 573);
    chart.setWindowTitle(QStringLiteral("plot demo"));
    chart.setBackground(Qt::black);
    chart.setBorder(QColor(0, 0, 128), 6);
    chart.setLegendVisible(true);
    chart.setToolTip(QStringLiteral(" Click and drag around the chart!"));
    QFont bold;
    bold.setBold(true);
    Axis* price = chart.leftAxis();
    // The price, volume and MACD bands (3–59, 60–79, 80–100) divide the plot height without
    // overlapping.
    price->setBand(3, 59);
    price->setGridVisible(false);
    price->setLineColor(Qt::red);
    price->setLabelColor(Qt::red);
    price->setLabelFont(bold);
    Axis* bottom = chart.bottomAxis();
    bottom->setLineColor(Qt::red);
    bottom->setLabelColor(Qt::red);
    Axis* volumeAxis = chart.addCustomAxis(60, 79);
    volumeAxis->setTitle(QStringLiteral("volume"));
    volumeAxis->setLineColor(Qt::red);
    volumeAxis->setLabelColor(Qt::red);
    volumeAxis->setGridVisible(false);
    Axis* macdAxis = chart.addCustomAxis(80, 100);
    macdAxis->setTitle(QStringLiteral("MACD"));
    macdAxis->setLineColor(Qt::red);
    macdAxis->setLabelColor(Qt::red);
    macdAxis->setGridVisible(false);

    CandleSeries* candles = chart.addCandleSeries(price);
    // Periods and colours are paired by index, one moving average per pair.
    const int periods[7] = {5, 10, 20, 60, 120, 250, 999};
    const QColor colours[7] = {{255, 0, 0},   {255, 128, 0}, {255, 255, 0}, {0, 255, 0},
                               {0, 255, 255}, {0, 0, 255},   {128, 0, 255}};
    for (int i = 0; i < 7; ++i) {
        // Each average takes the candles as its source, so a refresh of the candles recomputes all
        // seven.
        LineSeries* ma = chart.addSmaSeries(candles, periods[i], price);
        ma->setPen(QPen(colours[i], 1));
        ma->setTitle(QStringLiteral("MA%1").arg(periods[i]));
        ma->setShowInLegend(true);
    }
    BarSeries* volume = chart.addBarSeries(volumeAxis);
    MacdSeries* macd = chart.addMacdSeries(candles, macdAxis);
    macd->setHistogramColors(Qt::red, QColor(31, 241, 241));
    MarkSeries* marks = chart.addMarkSeries(price);
    QFont markFont = bold;
    marks->setFont(markFont);

    // A fixed seed gives the same candles on every run, so screenshots can be compared.
    QRandomGenerator rng(20261213);
    double close = 12.0;
    const int n = 1200;
    for (int i = 0; i < n; ++i) {
        // The open lies within ±1 % of the previous close; the close moves from −2.94 % to +3.06 %
        // of the open, since generateDouble() lies in [0, 1). It is floored at 1.0 so prices stay
        // positive.
        const double open = close * (1.0 + (rng.generateDouble() - 0.5) * 0.02);
        close = std::max(1.0, open * (1.0 + (rng.generateDouble() - 0.49) * 0.06));
        // High and low extend up to 2 % beyond the body, so low ≤ open, close ≤ high.
        const double high = std::max(open, close) * (1.0 + rng.generateDouble() * 0.02);
        const double low = std::min(open, close) * (1.0 - rng.generateDouble() * 0.02);
        candles->add(i, open, high, low, close);
        const double change = (close - open) / open * 100.0;
        // A rising candle gets a red bar; a falling or unchanged one gets a cyan bar.
        volume->add(i, 1e5 + rng.generateDouble() * 9e5, change > 0 ? QColor(Qt::red) : QColor(31, 241, 241));
    }
    // One refresh after all 1200 appends computes the averages and the MACD from the candles.
    candles->refresh();
    marks->add(n - 30, candles->high(n - 30), QStringLiteral("0001\rBuy"), Qt::red);
    marks->add(n - 50, candles->high(n - 50), QStringLiteral("0002\rsell"), QColor(0, 255, 0));
    marks->add(n - 5, candles->high(n - 5), QStringLiteral("limited"), Qt::red);

    // 972 / 6 is 162 in integer division, × 0.8 = 129.6, truncated to 129 points per page.
    const int windowSize = static_cast<int>(chart.width() / 6 * 0.8);
    chart.setPointsPerPage(windowSize);
    // With n = 1200 and 129 points per page this shows x 1070..1199, the newest candles.
    bottom->setRange(n - 1 - windowSize, n - 1);

    Annotation* quote = chart.addAnnotation();
    quote->setPosition(90, 10);
    quote->setTextColor(Qt::red);
    quote->setFont(bold);
    quote->setRounded(true);
    quote->setText(QStringLiteral("开盘\r%1\r最高\r%2\r最低\r%3\r收盘\r%4\r涨幅\r1.23%")
                       .arg(candles->open(n - 1), 0, 'g', 4)
                       .arg(candles->high(n - 1), 0, 'g', 4)
                       .arg(candles->low(n - 1), 0, 'g', 4)
                       .arg(candles->close(n - 1), 0, 'g', 4));
    Annotation* gold = chart.addAnnotation();
    gold->setPosition(90, 38);
    gold->setBackground(Qt::black);
    gold->setTextColor(Qt::yellow);
    gold->setFont(bold);
    Annotation* priceBox = chart.addAnnotation();
    priceBox->setPosition(90, 80);
    priceBox->setBackground(Qt::black);
    priceBox->setTextColor(Qt::white);
    QFont big = bold;
    big.setPixelSize(16);
    priceBox->setFont(big);
    priceBox->setText(QStringLiteral("Price"));

    // The price pane spans the candles in view, the volume pane 0 to 1.1 x the highest bar in
    // view; the box of golden-section levels follows each drawing's price range.
    price->fitTo({candles});
    volumeAxis->fitTo({volume}, 0.0, 0.1);
    // The lambdas capture main's locals by reference; this works because app.exec() runs inside
    // main. With a shown range of 10..20 the levels read 16.18, 15.00 and 13.82.
    QObject::connect(&chart, &PlotWidget::viewFitted, &chart, [&] {
        const double lo = price->shownMinimum(), hi = price->shownMaximum(), r = hi - lo;
        gold->setText(QStringLiteral("Highest\r%1\r0.618:\r%2\r0.5:\r%3\r0.382:\r%4")
                          .arg(hi, 0, 'f', 2)
                          .arg(lo + r * 0.618, 0, 'f', 2)
                          .arg(lo + r * 0.5, 0, 'f', 2)
                          .arg(lo + r * 0.382, 0, 'f', 2));
    });
    // The cursor's y value goes both to the box and to a label on the price axis at the cursor's
    // row.
    QObject::connect(&chart, &PlotWidget::cursorChanged, &chart, [&](QPoint pixel, double, double y) {
        priceBox->setText(QString::number(y, 'f', 2));
        chart.drawAxisLabel(price, pixel.y(), QString::number(y, 'f', 2));
    });

    chart.show();
    // Shapes are placed once the first paint has fixed the price range.
    QTimer::singleShot(100, &chart, [&] {
        DrawTool* tool = chart.drawTool();
        const double lo = price->shownMinimum(), hi = price->shownMaximum();
        tool->setPen(QPen(Qt::red));
        // x values are candle indexes near the newest one (1120..1192), inside the page shown.
        tool->addShape({QPointF(n - 80, lo + (hi - lo) * 0.15), QPointF(n - 40, lo + (hi - lo) * 0.75),
                        DrawTool::ShapeStyle::Fibonacci});
        tool->addShape({QPointF(n - 86, lo + (hi - lo) * 0.9), QPointF(n - 60, lo + (hi - lo) * 0.5),
                        DrawTool::ShapeStyle::Line});
        tool->addShape({QPointF(n - 30, lo + (hi - lo) * 0.2), QPointF(n - 20, lo + (hi - lo) * 0.4),
                        DrawTool::ShapeStyle::Rectangle});
        tool->addShape({QPointF(n - 18, lo + (hi - lo) * 0.1), QPointF(n - 8, lo + (hi - lo) * 0.3),
                        DrawTool::ShapeStyle::Ellipse});
        // Selects the Fibonacci shape, so its end squares are drawn.
        tool->setSelectedIndex(0);
    });
    if (!screenshot.isEmpty() || !jpeg.isEmpty()) {
        // A mouse over the chart shows the cursor and its price label.
        QTimer::singleShot(300, &chart, [&] {
            // A synthetic move at (600, 200) makes the cursor and its labels appear in the
            // capture.
            const QPointF at(600, 200);
            QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(&chart, &move);
        });
        // Runs after the shapes and the mouse move, writes whichever captures were asked for, then
        // quits so app.exec() returns.
        QTimer::singleShot(600, &chart, [&] {
            if (!screenshot.isEmpty())
                chart.grab().save(screenshot);
            if (!jpeg.isEmpty())
                chart.saveJpeg(jpeg);
            app.quit();
        });
    }
    return app.exec();
}
