/*
 * Shows the HigherSeries of the replay session in a small second chart, with candles, volume bars
 * and moving averages styled like the main price chart, plus a label that reads out the newest
 * candle. While the view is hidden, rebuild and clear only mark it stale, and setShown(true)
 * catches up. step is called as the replay moves: a move of one row forward or back is applied
 * with append or dropLast and only the newest candles are drawn again, while any other move
 * rebuilds. The two charts' cursors mirror each other: a main-chart bar maps to the candle that
 * covers its row, and a candle maps back to its last row.
 */
#include "HigherPeriodView.h"

#include "ChartLayout.h"
#include "PlotWidget.h"
#include "QuoteSeries.h"
#include "ReplaySession.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <span>

using namespace chartlogic;

namespace {

// The candle width, also used as the volume bar width and as the input to windowSize.
constexpr int kCandleWidth = 4;

std::span<const Price> rowsOf(const ReplaySession& session) {
    const QList<Price>& rows = session.series().rows;
    // A view over the session's row storage, used only within one call while the rows stay
    // unchanged.
    return {rows.constData(), static_cast<size_t>(rows.size())};
}

// `p` inside the plot of `chart`; (-1, -1) when its x lies outside.
QPoint insidePlot(const plot::PlotWidget* chart, QPointF p) {
    const QRect plot = chart->geometryForSize(chart->size()).plotRect;
    const int x = static_cast<int>(std::lround(p.x()));
    // An x outside the plot, or one that is not finite, hides the cursor. A y that is not finite
    // uses the plot's centre, and any other y is clamped into the plot, so a y of 250 with a
    // bottom of 200 becomes 200.
    if (!std::isfinite(p.x()) || x < plot.left() || x > plot.right())
        return {-1, -1};
    const double y = std::isfinite(p.y()) ? p.y() : plot.center().y();
    return {x, std::clamp(static_cast<int>(std::lround(y)), plot.top(), plot.bottom())};
}

} // namespace

HigherPeriodView::HigherPeriodView(const ReplaySession& session, const ChartLayout& main, QWidget* panel,
                                   plot::PlotWidget* chart, QLabel* readout, QAction* toggle,
                                   std::function<bool()> showDates, QObject* parent)
    : QObject(parent), m_session(session), m_main(main), m_panel(panel), m_chart(chart), m_readout(readout),
      m_toggle(toggle), m_showDates(std::move(showDates)) {
    // The price chart's looks, smaller: candles, volume and the moving averages, no MACD, no legend.
    chart->setBackground(Qt::black);
    chart->setBorder(QColor(0, 0, 128), 2);
    chart->setMargins(44, 4, 4, 4);
    chart->setLegendVisible(false);
    m_priceAxis = chart->leftAxis();
    m_priceAxis->setBand(3, 74);
    m_priceAxis->setGridVisible(false);
    m_priceAxis->setLineColor(Qt::red);
    m_priceAxis->setLabelColor(Qt::red);
    plot::Axis* bottom = chart->bottomAxis();
    bottom->setGridVisible(false);
    bottom->setLineColor(Qt::red);
    bottom->setLabelsVisible(false);
    m_volumeAxis = chart->addCustomAxis(77, 100);
    m_volumeAxis->setLineColor(Qt::red);
    m_volumeAxis->setLabelColor(Qt::red);
    m_volumeAxis->setGridVisible(false);
    m_volumeAxis->setLabelsVisible(false);

    const plot::CandleSeries* mainCandles = main.candles;
    m_candles = chart->addCandleSeries(m_priceAxis);
    m_candles->setCandleWidth(kCandleWidth);
    m_candles->setOutlinePen(mainCandles->outlinePen());
    m_candles->setHighLowPen(mainCandles->highLowPen());
    m_candles->setRisingColor(mainCandles->risingColor());
    m_candles->setFallingColor(mainCandles->fallingColor());
    // One average per main-chart average, with the same period and pen, computed from this chart's
    // candles.
    for (size_t i = 0; i < m_ma.size(); ++i) {
        m_ma[i] = chart->addSmaSeries(m_candles, main.ma[i]->period(), m_priceAxis);
        m_ma[i]->setPen(main.ma[i]->pen());
    }
    m_volume = chart->addBarSeries(m_volumeAxis);
    m_volume->setBarWidth(kCandleWidth);
    m_priceAxis->fitTo({m_candles});
    m_volumeAxis->fitTo({m_volume}, 0.0, 0.1);
    chart->cursor()->setVerticalAxis(m_priceAxis);
    // Copies each main-chart average's period and active state.
    followAverages();

    // The toggle action shows or hides the view, then passes the new state on through toggled.
    connect(toggle, &QAction::triggered, this, [this](bool on) {
        setShown(on);
        emit toggled(on);
    });
    connect(chart, &plot::PlotWidget::resized, this, &HigherPeriodView::fitWindow);
    // Each chart's cursor places the other's; the price under it carries over.
    connect(main.chart, &plot::PlotWidget::cursorChanged, this, [this](QPoint pixel, double x, double) {
        // The main chart's pixel y is read as a price through its price pane, then placed on the
        // candle that covers the same row. This happens only while the view is shown.
        if (m_shown)
            m_chart->cursor()->showAt(
                higherPixelFor(x, m_main.chart->paneMap(m_main.priceAxis).y.toValue(pixel.y())));
    });
    connect(chart, &plot::PlotWidget::cursorChanged, this, [this](QPoint pixel, double x, double) {
        m_main.chart->cursor()->showAt(mainPixelFor(x, m_chart->paneMap(m_priceAxis).y.toValue(pixel.y())));
    });
    main.chart->installEventFilter(this);
    chart->installEventFilter(this);
    // The readout sits below the chart at a fixed size, out of the panel's layout: a new text then
    // repaints the label alone instead of laying out the tab again.
    readout->setAutoFillBackground(true);
    // The panel's resizes reach eventFilter, which places the readout again.
    panel->installEventFilter(this);
    placeReadout();

    // The view starts hidden with its action unchecked.
    m_panel->setVisible(false);
    m_toggle->setChecked(false);
}

HigherPeriodView::~HigherPeriodView() = default;

void HigherPeriodView::placeReadout() {
    // The label's height is the layout's bottom margin, so it fills the strip the layout leaves
    // below the chart. Without a layout, the height is 34.
    const int height = m_panel->layout() ? m_panel->layout()->contentsMargins().bottom() : 34;
    m_readout->setFixedSize(m_panel->width(), height);
    m_readout->move(0, m_panel->height() - height);
}

bool HigherPeriodView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel && event->type() == QEvent::Resize)
        placeReadout();
    // The mouse left one chart: the mirrored cursor on the other goes too.
    if (event->type() == QEvent::Leave) {
        if (watched == m_chart)
            m_main.chart->cursor()->showAt({-1, -1});
        else if (watched == m_main.chart)
            m_chart->cursor()->showAt({-1, -1});
    }
    // Returning false lets every event go on to its target.
    return false;
}

void HigherPeriodView::setShown(bool on) {
    // The action is checked even when the state does not change, so a call made from code keeps
    // the action in step.
    m_toggle->setChecked(on);
    if (on == m_shown)
        return;
    m_shown = on;
    m_panel->setVisible(on);
    // Changes that arrived while hidden only set m_stale, and showing the view catches up on them
    // here.
    if (on && m_stale)
        rebuild();
    if (!on)
        m_main.chart->cursor()->showAt({-1, -1});
}

void HigherPeriodView::setViewPeriod(Period view) {
    m_view = view;
    rebuild();
}

HigherPeriodView::Revealed HigherPeriodView::revealed() const {
    if (!m_session.isOpen())
        return {0, -1};
    const QuoteSeries& s = m_session.series();
    // The base period shows the rows before the cursor, a grouped view the rows to the stretch's end.
    const int last = std::min(s.groupSize > 1 ? s.endRow : s.currentRow - 1, s.count - 1);
    if (last < 0)
        return {0, -1};
    // {0, -1} means nothing is revealed. Otherwise the first row is the start row, clamped into
    // [0, last].
    return {std::clamp(s.startRow, 0, last), last};
}

chartlogic::Period HigherPeriodView::shownPeriod() const {
    // A file of minute bars in its own period is a minute view, whose higher period is the day.
    const QuoteSeries& s = m_session.series();
    // A file whose rows carry a time is shown as a minute view in the day period, so its higher
    // period is the day.
    if (m_view == Period::Day && !s.rows.isEmpty() && !s.rows.first().time.isEmpty())
        return Period::Min5;
    return m_view;
}

void HigherPeriodView::rebuild() {
    if (!m_shown) {
        m_stale = true;
        return;
    }
    m_stale = false;
    const Revealed r = revealed();
    const std::optional<Period> higher = higherPeriodOf(shownPeriod());
    // The start row is recorded so step can tell that the session started over.
    m_start = m_session.startRow();
    m_last = r.last;
    if (higher && r.last >= r.first)
        m_series.rebuild(rowsOf(m_session), r.first, r.last, *higher);
    else
        m_series.reset(higher.value_or(Period::Year));
    redrawAll();
}

void HigherPeriodView::clear() {
    if (!m_shown) {
        m_stale = true;
        return;
    }
    m_stale = false;
    m_series.reset(higherPeriodOf(shownPeriod()).value_or(Period::Year));
    m_start = m_session.startRow();
    // m_last is still set to the revealed last row, so later steps append from the next row onto
    // an empty series.
    m_last = revealed().last;
    redrawAll();
}

void HigherPeriodView::step() {
    // A hidden view only marks itself stale here, through rebuild.
    if (!m_shown || m_stale) {
        rebuild();
        return;
    }
    if (!higherPeriodOf(shownPeriod()))
        return; // nothing to show, nothing to follow
    const Revealed r = revealed();
    if (r.last < r.first || m_session.startRow() != m_start) {
        rebuild();
        return;
    }
    const int before = static_cast<int>(m_series.bars().size());
    // With m_last at 49, a revealed last of 50 appends row 50, 48 drops a row, 49 does nothing,
    // and any other row rebuilds.
    if (r.last == m_last + 1)
        m_series.append(rowsOf(m_session), r.last);
    else if (r.last == m_last - 1)
        m_series.dropLast(rowsOf(m_session));
    else if (r.last != m_last) {
        rebuild();
        return;
    } else
        return;
    m_last = r.last;
    redrawNewest(before);
}

void HigherPeriodView::redrawAll() {
    m_candles->clear();
    m_volume->clear();
    redrawNewest(0);
}

// The candles before the newest one the chart holds stay as they are; from there on they are
// drawn again from the series.
void HigherPeriodView::redrawNewest(int before) {
    const QList<HigherBar>& bars = m_series.bars();
    const int n = static_cast<int>(bars.size());
    // The newest candle held before the change may have grown or shrunk, so it is drawn again
    // along with everything after it. With 10 candles before, 11 now and 10 drawn, keep is 9, so
    // candles 9 and 10 are drawn.
    const int keep = std::max(0, std::min({before, n, m_candles->count()}) - 1);
    m_candles->truncate(keep);
    m_volume->truncate(keep);
    for (int i = keep; i < n; ++i) {
        const HigherBar& b = bars[i];
        const double x = i;
        m_candles->add(x, b.open, b.high, b.low, b.close);
        // The volume bar takes the rising colour when the close is at or above the open.
        m_volume->add(x, b.volume, b.close >= b.open ? kRisingVolume : kFallingVolume);
    }
    m_candles->refresh(); // the averages follow
    fitWindow();
    refreshReadout();
}

void HigherPeriodView::fitWindow() {
    // At least one candle fits on a page.
    const int n = std::max(1, windowSize(m_chart->width(), m_candles->candleWidth()));
    m_chart->setPointsPerPage(n);
    plot::Axis* bottom = m_chart->bottomAxis();
    bottom->setAutomatic(true);
    m_priceAxis->setAutomatic(true);
    m_volumeAxis->setAutomatic(true);
    const int count = m_candles->count();
    // The newest candle at the right edge once there are more than a page of them.
    if (count >= n)
        bottom->setRange(count - n, count);
}

void HigherPeriodView::refreshReadout() {
    const QString text = m_series.bars().isEmpty() ? QString() : higherBarText(m_series, m_showDates());
    // The text is set only when it changes, so an unchanged readout does not repaint.
    if (m_readout->text() != text)
        m_readout->setText(text);
}

void HigherPeriodView::followAverages() {
    for (size_t i = 0; i < m_ma.size(); ++i) {
        const plot::LineSeries* from = m_main.ma[i];
        plot::LineSeries* to = m_ma[i];
        // Only a value that differs is set.
        if (to->period() != from->period())
            to->setPeriod(from->period());
        if (to->isActive() != from->isActive())
            to->setActive(from->isActive());
    }
}

QPoint HigherPeriodView::higherPixelFor(double mainX, double price) const {
    const QList<HigherBar>& bars = m_series.bars();
    if (!m_shown || bars.isEmpty() || !std::isfinite(mainX))
        return {-1, -1};
    const QuoteSeries& s = m_session.series();
    const long bar = std::lround(mainX);
    if (bar < 0)
        return {-1, -1};
    // A grouped bar stands for its lines; its last one, as far as revealed, names its candle.
    const long row = s.groupSize > 1 ? std::min<long>(s.startRow + (bar + 1) * s.groupSize - 1, m_last) : bar;
    // The candles are in row order, so this finds the first candle whose lastRow reaches the row.
    // A firstRow past the row means no candle covers it.
    const auto it = std::lower_bound(bars.cbegin(), bars.cend(), row,
                                     [](const HigherBar& b, long r) { return b.lastRow < r; });
    if (it == bars.cend() || it->firstRow > row)
        return {-1, -1};
    const double x = static_cast<double>(it - bars.cbegin());
    return insidePlot(m_chart, m_chart->paneMap(m_priceAxis).toPixel(x, price));
}

QPoint HigherPeriodView::mainPixelFor(double higherX, double price) const {
    const QList<HigherBar>& bars = m_series.bars();
    if (!std::isfinite(higherX))
        return {-1, -1};
    const long i = std::lround(higherX);
    // An index outside the candles hides the main chart's cursor.
    if (i < 0 || i >= bars.size())
        return {-1, -1};
    const QuoteSeries& s = m_session.series();
    const int row = bars[i].lastRow;
    // This is the reverse of higherPixelFor, with integer division. Row 114, start 100 and groups
    // of 5 give (114 - 100) / 5 = 2.
    const double x = s.groupSize > 1 ? (row - std::max(0, s.startRow)) / s.groupSize : row;
    return insidePlot(m_main.chart, m_main.chart->paneMap(m_main.priceAxis).toPixel(x, price));
}
