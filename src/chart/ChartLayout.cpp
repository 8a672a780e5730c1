#include "ChartLayout.h"

#include "ChartLogic.h"
#include "PlotWidget.h"

#include <QVBoxLayout>

namespace {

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

    l.Series1 = chart->addCandleSeries(l.priceAxis);
    l.Series1->setCandleWidth(6);
    l.Series1->setOutlinePen(QPen(QColor(255, 0, 0), 2));
    l.Series1->setHighLowPen(QPen(Qt::white, 1));
    l.Series1->setRisingColor(Qt::black);
    l.Series1->setFallingColor(QColor(0, 255, 255));

    const MaLook looks[7] = {{5, QColor(255, 0, 0)},    {10, QColor(255, 128, 0)},  {20, QColor(255, 255, 0)},
                             {60, QColor(0, 255, 0)},   {120, QColor(0, 255, 255)}, {250, QColor(0, 0, 255)},
                             {999, QColor(128, 0, 255)}};
    for (size_t i = 0; i < l.ma.size(); ++i) {
        plot::LineSeries* s = chart->addSmaSeries(l.Series1, looks[i].period, l.priceAxis);
        s->setPen(QPen(looks[i].color, 1));
        s->setTitle(QStringLiteral("MA") + QString::number(looks[i].period));
        s->setShowInLegend(true);
        l.ma[i] = s;
    }

    l.Series2 = chart->addBarSeries(l.volumeAxis);
    l.Series2->setBarWidth(6);
    // The price pane spans the candles in view from the lowest low to the highest high (averages
    // and marks beyond them are cut off); the volume pane runs from 0 to 1.1 x the highest volume
    // in view, also while the volume bars are hidden.
    l.priceAxis->fitTo({l.Series1});
    l.volumeAxis->fitTo({l.Series2}, 0.0, 0.1);

    l.Series8 = chart->addMacdSeries(l.Series1, l.macdAxis);
    l.Series8->setPeriods(26, 12, 9);
    l.Series8->setTitle(
        chartlogic::macdTitle(QStringLiteral("26"), QStringLiteral("12"), QStringLiteral("9")));
    l.Series8->setMacdPen(QPen(Qt::yellow, 1));
    l.Series8->setSignalPen(QPen(Qt::white, 1));
    l.Series8->setHistogramColors(QColor(255, 0, 0), QColor(31, 241, 241));

    l.Series9 = chart->addMarkSeries(l.priceAxis);
    l.Series9->setArrowLength(30);
    l.Series9->setTextColor(QColor()); // each mark in its own colour (sales are lime)

    const char* volTitles[3] = {"volma5", "Volma10", "volma20"};
    const QColor volColors[3] = {QColor(255, 128, 255), QColor(192, 192, 192), QColor(255, 255, 0)};
    for (size_t i = 0; i < l.volma.size(); ++i) {
        plot::LineSeries* s = chart->addLineSeries(l.volumeAxis);
        s->setPen(QPen(volColors[i], 1));
        s->setTitle(QLatin1String(volTitles[i]));
        s->setShowInLegend(true);
        l.volma[i] = s;
    }

    l.ChartTool2 = chart->addAnnotation();
    l.ChartTool2->setPosition(90, 10);
    l.ChartTool2->setRounded(true);
    l.ChartTool2->setBackground(QColor());
    l.ChartTool2->setTextColor(Qt::red);
    // Ten lines have to fit above the golden-section box at 38 % of a chart about 500 pixels high.
    l.ChartTool2->setFont(boldFont(11));
    l.ChartTool2->setText(chartlogic::initialQuoteText());

    l.ToolsGold = chart->addAnnotation();
    l.ToolsGold->setPosition(90, 38);
    l.ToolsGold->setBackground(Qt::black);
    l.ToolsGold->setTextColor(Qt::yellow);
    l.ToolsGold->setFont(boldFont(11));

    l.ChartTool5 = chart->addAnnotation();
    l.ChartTool5->setPosition(90, 80);
    l.ChartTool5->setBackground(Qt::black);
    l.ChartTool5->setTextColor(Qt::white);
    l.ChartTool5->setFont(boldFont(16));
    l.ChartTool5->setText(QStringLiteral("Price"));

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
