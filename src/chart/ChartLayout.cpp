#include "ChartLayout.h"

#include "ChartLogic.h"
#include "PlotWidget.h"
#include "Tools.h"

#include <QVBoxLayout>

namespace {

// The quote and golden-section boxes stand at this percent of the chart's width from its left.
constexpr double kQuoteBoxLeft = 90;

QFont boldFont(int pixelSize = 0) {
    QFont f;
    f.setBold(true);
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    return f;
}

struct MaLook {
    int period;
    QColor color;
};

} // namespace

ChartLayout ChartLayout::build(plot::PlotWidget* chart) {
    ChartLayout l;
    l.chart = chart;

    chart->setBackground(Qt::black);
    chart->setBorder(QColor(0, 0, 128), 6);
    chart->setFlat(true);
    chart->setPanningEnabled(true);
    chart->setLegendVisible(true);
    chart->setLegendFont(boldFont());
    chart->setLegendTextColor(Qt::red);

    l.priceAxis = chart->leftAxis();
    l.priceAxis->setBand(3, 59);
    l.priceAxis->setGridVisible(false);
    l.priceAxis->setLineColor(Qt::red);
    l.priceAxis->setLabelColor(Qt::red);
    l.priceAxis->setLabelFont(boldFont());
    chart->priceLines()->setVerticalAxis(l.priceAxis); // the waiting orders' lines
    chart->priceLines()->setLabelEnd(kQuoteBoxLeft);   // their labels end left of the quote box

    plot::Axis* bottom = chart->bottomAxis();
    bottom->setGridVisible(false);
    bottom->setLineColor(Qt::red);
    bottom->setLabelColor(Qt::red);
    bottom->setLabelsVisible(false); // bars sit at row indexes; dates come with the date display

    l.volumeAxis = chart->addCustomAxis(60, 79);
    l.volumeAxis->setTitle(QStringLiteral("volume"));
    l.volumeAxis->setLineColor(Qt::red);
    l.volumeAxis->setLabelColor(Qt::red);
    l.volumeAxis->setGridVisible(false);
    l.macdAxis = chart->addCustomAxis(80, 100);
    l.macdAxis->setTitle(QStringLiteral("MACD"));
    l.macdAxis->setLineColor(Qt::red);
    l.macdAxis->setLabelColor(Qt::red);
    l.macdAxis->setGridVisible(false);

    l.candles = chart->addCandleSeries(l.priceAxis);
    l.candles->setCandleWidth(6);
    l.candles->setOutlinePen(QPen(QColor(255, 0, 0), 2));
    l.candles->setHighLowPen(QPen(Qt::white, 1));
    l.candles->setRisingColor(Qt::black);
    l.candles->setFallingColor(QColor(0, 255, 255));

    const MaLook looks[7] = {{5, QColor(255, 0, 0)},    {10, QColor(255, 128, 0)},  {20, QColor(255, 255, 0)},
                             {60, QColor(0, 255, 0)},   {120, QColor(0, 255, 255)}, {250, QColor(0, 0, 255)},
                             {999, QColor(128, 0, 255)}};
    for (size_t i = 0; i < l.ma.size(); ++i) {
        plot::LineSeries* s = chart->addSmaSeries(l.candles, looks[i].period, l.priceAxis);
        s->setPen(QPen(looks[i].color, 1));
        s->setTitle(QStringLiteral("MA") + QString::number(looks[i].period));
        s->setShowInLegend(true);
        l.ma[i] = s;
    }

    l.volume = chart->addBarSeries(l.volumeAxis);
    l.volume->setBarWidth(6);
    // The price pane spans the candles in view from the lowest low to the highest high (averages
    // and marks beyond them are cut off); the volume pane runs from 0 to 1.1 x the highest volume
    // in view, also while the volume bars are hidden.
    l.priceAxis->fitTo({l.candles});
    l.volumeAxis->fitTo({l.volume}, 0.0, 0.1);

    l.macd = chart->addMacdSeries(l.candles, l.macdAxis);
    l.macd->setPeriods(26, 12, 9);
    l.macd->setTitle(chartlogic::macdTitle(QStringLiteral("26"), QStringLiteral("12"), QStringLiteral("9")));
    l.macd->setMacdPen(QPen(Qt::yellow, 1));
    l.macd->setSignalPen(QPen(Qt::white, 1));
    l.macd->setHistogramColors(QColor(255, 0, 0), QColor(31, 241, 241));

    l.marks = chart->addMarkSeries(l.priceAxis);
    l.marks->setArrowLength(30);
    l.marks->setTextColor(QColor()); // each mark in its own colour (sales are lime)

    const char* volTitles[3] = {"volma5", "Volma10", "volma20"};
    const QColor volColors[3] = {QColor(255, 128, 255), QColor(192, 192, 192), QColor(255, 255, 0)};
    for (size_t i = 0; i < l.volma.size(); ++i) {
        plot::LineSeries* s = chart->addLineSeries(l.volumeAxis);
        s->setPen(QPen(volColors[i], 1));
        s->setTitle(QLatin1String(volTitles[i]));
        s->setShowInLegend(true);
        l.volma[i] = s;
    }

    l.quoteBox = chart->addAnnotation();
    l.quoteBox->setPosition(kQuoteBoxLeft, 10);
    l.quoteBox->setRounded(true);
    l.quoteBox->setBackground(QColor());
    l.quoteBox->setTextColor(Qt::red);
    // Ten lines have to fit above the golden-section box at 38 % of a chart about 500 pixels high.
    l.quoteBox->setFont(boldFont(11));
    l.quoteBox->setText(chartlogic::initialQuoteText());

    l.goldenSectionBox = chart->addAnnotation();
    l.goldenSectionBox->setPosition(kQuoteBoxLeft, 38);
    l.goldenSectionBox->setBackground(Qt::black);
    l.goldenSectionBox->setTextColor(Qt::yellow);
    l.goldenSectionBox->setFont(boldFont(11));

    l.cursorPriceBox = chart->addAnnotation();
    l.cursorPriceBox->setPosition(90, 80);
    l.cursorPriceBox->setBackground(Qt::black);
    l.cursorPriceBox->setTextColor(Qt::white);
    l.cursorPriceBox->setFont(boldFont(16));
    l.cursorPriceBox->setText(QStringLiteral("Price"));

    return l;
}

plot::PlotWidget* plotWidgetFor(QWidget* chartPlaceholder) {
    if (auto* p = qobject_cast<plot::PlotWidget*>(chartPlaceholder))
        return p;
    if (auto* p = chartPlaceholder->findChild<plot::PlotWidget*>(QString(), Qt::FindDirectChildrenOnly))
        return p;
    auto* p = new plot::PlotWidget(chartPlaceholder);
    p->setObjectName(QStringLiteral("Chart1Plot"));
    auto* lay = new QVBoxLayout(chartPlaceholder);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(p);
    return p;
}
