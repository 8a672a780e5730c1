#include "Series.h"

#include "Axis.h"
#include "Indicators.h"
#include "PlotRender.h"
#include "PlotWidget.h"

#include <QAbstractItemModel>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace plot {

namespace {

int px(double v) {
    // Pixels far outside the chart are clamped so integer geometry never overflows.
    return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6)));
}

QStringList textLines(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return t.split(QLatin1Char('\r'));
}

} // namespace

Series::Series(PlotWidget* plot, Axis* axis) : m_plot(plot), m_axis(axis) {}

Series::~Series() = default;

void Series::changed() {
    if (m_plot)
        m_plot->invalidate();
}

void Series::appendX(double x, double value) {
    if (!m_x.empty() && x < m_x.back())
        m_sorted = false;
    m_x.push_back(x);
    m_values.push_back(value);
    changed();
}

void Series::clear() {
    m_x.clear();
    m_values.clear();
    m_sorted = true;
    ++m_revision;
    m_firstVisible = m_lastVisible = -1;
    changed();
}

void Series::refresh() {
    if (m_plot)
        m_plot->refreshSource(this);
}

void Series::setTitle(const QString& title) {
    if (m_title == title)
        return;
    m_title = title;
    changed();
}

void Series::setShowInLegend(bool on) {
    m_inLegend = on;
    changed();
}

void Series::setActive(bool on) {
    if (m_active == on)
        return;
    m_active = on;
    changed();
}

void Series::setColor(const QColor& color) {
    m_color = color;
    changed();
}

void Series::setVerticalAxis(Axis* axis) {
    m_axis = axis;
    changed();
}

std::pair<int, int> Series::indexRange(double xmin, double xmax) const {
    if (m_x.empty() || xmax < xmin)
        return {-1, -1};
    if (m_sorted) {
        const auto lo = std::lower_bound(m_x.begin(), m_x.end(), xmin);
        const auto hi = std::upper_bound(lo, m_x.end(), xmax);
        if (lo == hi)
            return {-1, -1};
        return {static_cast<int>(lo - m_x.begin()), static_cast<int>(hi - m_x.begin()) - 1};
    }
    int first = -1, last = -1;
    for (int i = 0; i < count(); ++i) {
        const double v = m_x[static_cast<size_t>(i)];
        if (v >= xmin && v <= xmax) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return {first, last};
}

bool Series::yExtent(int first, int last, double& lo, double& hi) const {
    if (first < 0)
        return false;
    const auto [mn, mx] = std::minmax_element(m_values.begin() + first, m_values.begin() + last + 1);
    lo = *mn;
    hi = *mx;
    return true;
}

void Series::paintLegendSymbol(QPainter& p, const QRect& r) const {
    p.setPen(QPen(m_color, 2));
    p.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
}

// ---- candles ----

CandleSeries::CandleSeries(PlotWidget* plot, Axis* axis) : Series(plot, axis) {}

void CandleSeries::add(double x, double open, double high, double low, double close) {
    const bool hasPrev = !m_values.empty();
    const bool rising =
        candleRising(open, close, hasPrev, hasPrev ? m_values.back() : 0.0, hasPrev && m_rising.back() != 0);
    m_open.push_back(open);
    m_high.push_back(high);
    m_low.push_back(low);
    m_rising.push_back(rising ? 1 : 0);
    appendX(x, close);
}

void CandleSeries::clear() {
    m_open.clear();
    m_high.clear();
    m_low.clear();
    m_rising.clear();
    Series::clear();
}

void CandleSeries::setCandleWidth(int pixels) {
    pixels = std::max(1, pixels);
    if (m_width == pixels)
        return;
    m_width = pixels;
    changed();
}

void CandleSeries::setStyle(Style style) {
    m_style = style;
    changed();
}

void CandleSeries::setRisingColor(const QColor& c) {
    m_upColor = c;
    changed();
}

void CandleSeries::setFallingColor(const QColor& c) {
    m_downColor = c;
    changed();
}

void CandleSeries::setOutlinePen(const QPen& pen) {
    m_outlinePen = pen;
    changed();
}

void CandleSeries::setHighLowPen(const QPen& pen) {
    m_wickPen = pen;
    changed();
}

bool CandleSeries::yExtent(int first, int last, double& lo, double& hi) const {
    if (first < 0)
        return false;
    lo = *std::min_element(m_low.begin() + first, m_low.begin() + last + 1);
    hi = *std::max_element(m_high.begin() + first, m_high.begin() + last + 1);
    return true;
}

void CandleSeries::paint(QPainter& p, const RenderContext& ctx, int first, int last) const {
    if (first < 0)
        return;
    const PaneMap pm = ctx.pane(m_axis);
    const int n = last - first + 1;

    if (m_style == Style::CloseLine) {
        const int a = std::max(0, first - 1), b = std::min(count() - 1, last + 1);
        QPolygonF line;
        line.reserve(b - a + 1);
        for (int i = a; i <= b; ++i)
            line.append(pm.toPixel(m_x[static_cast<size_t>(i)], m_values[static_cast<size_t>(i)]));
        QPen pen = m_outlinePen;
        pen.setWidth(1);
        p.setPen(pen);
        p.drawPolyline(line);
        return;
    }

    const int w = m_width;
    const int left = w / 2;
    std::vector<QLine> wicks, upTicks, downTicks;
    std::vector<QRect> upBodies, downBodies;
    wicks.reserve(static_cast<size_t>(n));
    if (m_style == Style::Candlestick) {
        upBodies.reserve(static_cast<size_t>(n));
        downBodies.reserve(static_cast<size_t>(n));
    }
    for (int i = first; i <= last; ++i) {
        const size_t k = static_cast<size_t>(i);
        const int cx = px(pm.x.toPixel(m_x[k]));
        const int yh = px(pm.y.toPixel(m_high[k]));
        const int yl = px(pm.y.toPixel(m_low[k]));
        const int yo = px(pm.y.toPixel(m_open[k]));
        const int yc = px(pm.y.toPixel(m_values[k]));
        const bool up = m_rising[k] != 0;
        if (m_style == Style::Candlestick) {
            wicks.emplace_back(cx, yh, cx, yl);
            const int top = std::min(yo, yc);
            const int h = std::max(1, std::abs(yo - yc));
            (up ? upBodies : downBodies).emplace_back(cx - left, top, w, h);
        } else {
            auto& ticks = up ? upTicks : downTicks;
            ticks.emplace_back(cx, yh, cx, yl);
            ticks.emplace_back(cx - left, yo, cx, yo);
            ticks.emplace_back(cx, yc, cx - left + w, yc);
        }
    }
    if (m_style == Style::Candlestick) {
        p.setPen(m_wickPen);
        p.drawLines(wicks.data(), static_cast<int>(wicks.size()));
        p.setPen(m_outlinePen);
        p.setBrush(m_upColor);
        p.drawRects(upBodies.data(), static_cast<int>(upBodies.size()));
        p.setBrush(m_downColor);
        p.drawRects(downBodies.data(), static_cast<int>(downBodies.size()));
        p.setBrush(Qt::NoBrush);
    } else {
        // Open-high-low-close bars: a rising body colour that equals the background would hide
        // the bar, so rising bars take the outline colour.
        QPen pen(m_upColor == ctx.background ? m_outlinePen.color() : m_upColor, 1);
        p.setPen(pen);
        p.drawLines(upTicks.data(), static_cast<int>(upTicks.size()));
        pen.setColor(m_downColor);
        p.setPen(pen);
        p.drawLines(downTicks.data(), static_cast<int>(downTicks.size()));
    }
}

// ---- bars ----

BarSeries::BarSeries(PlotWidget* plot, Axis* axis) : Series(plot, axis) {}

void BarSeries::add(double x, double value, const QColor& color) {
    m_colors.push_back(color.rgb());
    appendX(x, value);
}

void BarSeries::clear() {
    m_colors.clear();
    Series::clear();
}

void BarSeries::setBarWidth(int pixels) {
    pixels = std::max(1, pixels);
    if (m_width == pixels)
        return;
    m_width = pixels;
    changed();
}

bool BarSeries::yExtent(int first, int last, double& lo, double& hi) const {
    if (!Series::yExtent(first, last, lo, hi))
        return false;
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    return true;
}

void BarSeries::paint(QPainter& p, const RenderContext& ctx, int first, int last) const {
    if (first < 0)
        return;
    const RenderContext::Vertical* v = ctx.find(m_axis);
    if (!v)
        return;
    const PaneMap pm{ctx.x, v->map};
    const double zero = std::clamp(0.0, std::min(pm.y.min, pm.y.max), std::max(pm.y.min, pm.y.max));
    const int base = px(pm.y.toPixel(pm.y.logarithmic ? pm.y.min : zero));
    const int left = m_width / 2;
    for (int i = first; i <= last; ++i) {
        const size_t k = static_cast<size_t>(i);
        const int cx = px(pm.x.toPixel(m_x[k]));
        const int y = px(pm.y.toPixel(m_values[k]));
        const int top = std::min(y, base);
        const int h = std::max(1, std::abs(base - y));
        p.fillRect(QRect(cx - left, top, m_width, h), QColor::fromRgb(m_colors[k]));
    }
}

// ---- lines ----

LineSeries::LineSeries(PlotWidget* plot, Axis* axis) : Series(plot, axis) {}

void LineSeries::add(double x, double y, const QString& label) {
    if (!label.isEmpty() || !m_labels.isEmpty()) {
        while (m_labels.size() < count())
            m_labels.append(QString());
        m_labels.append(label);
    }
    appendX(x, y);
}

void LineSeries::clear() {
    m_labels.clear();
    m_computed = false;
    Series::clear();
}

QString LineSeries::label(int i) const {
    return i >= 0 && i < m_labels.size() ? m_labels.at(i) : QString();
}

void LineSeries::setSmaSource(Series* source, int period) {
    m_source = source;
    m_period = std::max(1, period);
    m_computed = false;
    recompute();
}

void LineSeries::setPeriod(int period) {
    m_period = std::max(1, period);
    m_computed = false;
    recompute();
}

void LineSeries::recompute() {
    if (!m_source)
        return;
    const std::span<const double> xs = m_source->xValues();
    const std::span<const double> vs = m_source->values();
    const size_t n = vs.size(), p = static_cast<size_t>(m_period);
    // Appends since the last computation extend the line at O(period) per new point; anything
    // else (a clear, a new period, many new points) recomputes it in one O(n) pass.
    const bool extend = m_computed && m_sourceRevision == m_source->m_revision && m_sourceCount <= n &&
                        n - m_sourceCount <= 64;
    if (extend) {
        for (size_t i = std::max(m_sourceCount, p - 1); i < n; ++i) {
            double sum = 0.0;
            for (size_t k = i + 1 - p; k <= i; ++k)
                sum += vs[k];
            m_x.push_back(xs[i]);
            m_values.push_back(sum / static_cast<double>(p));
        }
    } else {
        simpleMovingAverage(vs, m_period, m_values);
        m_x.assign(xs.end() - static_cast<std::ptrdiff_t>(m_values.size()), xs.end());
        m_labels.clear();
    }
    m_sorted = m_source->isSortedByX();
    m_computed = true;
    m_sourceCount = n;
    m_sourceRevision = m_source->m_revision;
    changed();
}

void LineSeries::loadFromModel(QAbstractItemModel& model, int labelColumn, int valueColumn) {
    clear();
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    const int rows = model.rowCount();
    m_x.reserve(static_cast<size_t>(rows));
    m_values.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        bool ok = false;
        double v = model.index(r, valueColumn).data().toString().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            v = 0.0;
        m_x.push_back(r);
        m_values.push_back(v);
        m_labels.append(model.index(r, labelColumn).data().toString());
    }
    changed();
}

void LineSeries::setPen(const QPen& pen) {
    m_pen = pen;
    Series::setColor(pen.color());
}

void LineSeries::setValueMarksVisible(bool on) {
    m_valueMarks = on;
    changed();
}

void LineSeries::setValueMarkFont(const QFont& f) {
    m_markFont = f;
    changed();
}

void LineSeries::setValueMarkColor(const QColor& c) {
    m_markColor = c;
    changed();
}

void LineSeries::setValueMarkCalloutColor(const QColor& c) {
    m_calloutColor = c;
    changed();
}

void LineSeries::paintLegendSymbol(QPainter& p, const QRect& r) const {
    QPen pen = m_pen;
    pen.setColor(color());
    pen.setWidth(std::max(2, pen.width()));
    p.setPen(pen);
    p.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
}

void LineSeries::paint(QPainter& p, const RenderContext& ctx, int first, int last) const {
    if (m_x.empty())
        return;
    const PaneMap pm = ctx.pane(m_axis);
    // One point beyond each end, so the line runs to the edges of the plot.
    int a, b;
    if (first < 0) {
        // Nothing inside the range: the line may still cross it between two points.
        const auto it = std::lower_bound(m_x.begin(), m_x.end(), ctx.x.min);
        if (!m_sorted || it == m_x.begin() || it == m_x.end())
            return;
        b = static_cast<int>(it - m_x.begin());
        a = b - 1;
    } else {
        a = std::max(0, first - 1);
        b = std::min(count() - 1, last + 1);
    }
    QPolygonF line;
    line.reserve(b - a + 1);
    for (int i = a; i <= b; ++i)
        line.append(pm.toPixel(m_x[static_cast<size_t>(i)], m_values[static_cast<size_t>(i)]));
    QPen pen = m_pen;
    pen.setColor(color());
    p.setPen(pen);
    if (line.size() == 1)
        p.drawPoint(line.front());
    else
        p.drawPolyline(line);

    if (m_valueMarks && first >= 0) {
        p.setFont(m_markFont);
        const QFontMetrics fm(m_markFont);
        for (int i = first; i <= last; ++i) {
            const QPointF pt = line[i - a];
            const QString text = QString::number(m_values[static_cast<size_t>(i)], 'g', 15);
            const int w = fm.horizontalAdvance(text);
            const int top = px(pt.y()) - 10 - fm.height();
            p.setPen(m_calloutColor);
            p.drawLine(px(pt.x()), px(pt.y()), px(pt.x()), top + fm.height());
            p.setPen(m_markColor);
            p.drawText(QRect(px(pt.x()) - w / 2 - 2, top, w + 4, fm.height()), Qt::AlignCenter, text);
        }
    }
}

// ---- MACD ----

MacdSeries::MacdSeries(PlotWidget* plot, Axis* axis, Series* source) : Series(plot, axis), m_source(source) {
    recompute();
}

void MacdSeries::setPeriods(int slowPeriod, int fastPeriod, int signalPeriod) {
    m_slow = slowPeriod;
    m_fast = fastPeriod;
    m_signal = signalPeriod;
    m_computed = false;
    recompute();
}

void MacdSeries::setSource(Series* source) {
    m_source = source;
    m_computed = false;
    recompute();
}

void MacdSeries::clear() {
    m_result = MacdResult();
    m_computed = false;
    Series::clear();
}

void MacdSeries::recompute() {
    if (!m_source)
        return;
    const std::span<const double> vs = m_source->values();
    const size_t n = vs.size();
    // Appended candles continue the averages from where they stopped; anything else starts over.
    const bool extend = m_computed && m_sourceRevision == m_source->m_revision && m_sourceCount <= n;
    m_result.macd.swap(m_values);
    if (!extend) {
        m_result.macd.clear();
        m_result.signal.clear();
        m_result.histogram.clear();
    }
    const size_t before = m_result.macd.size();
    macdContinue(vs, m_slow, m_fast, m_signal, m_state, m_result);
    m_result.macd.swap(m_values);
    const std::span<const double> xs = m_source->xValues();
    if (m_values.empty())
        m_x.clear();
    else if (before == 0 || m_x.size() != before)
        m_x.assign(xs.begin(), xs.end());
    else
        m_x.insert(m_x.end(), xs.begin() + static_cast<std::ptrdiff_t>(before), xs.end());
    m_sorted = m_source->isSortedByX();
    m_computed = true;
    m_sourceCount = n;
    m_sourceRevision = m_source->m_revision;
    changed();
}

void MacdSeries::setMacdPen(const QPen& pen) {
    m_macdPen = pen;
    changed();
}

void MacdSeries::setSignalPen(const QPen& pen) {
    m_signalPen = pen;
    changed();
}

void MacdSeries::setHistogramColors(const QColor& positive, const QColor& otherwise) {
    m_posColor = positive;
    m_negColor = otherwise;
    changed();
}

void MacdSeries::setHistogramWidth(int pixels) {
    m_histWidth = std::max(0, pixels);
    changed();
}

bool MacdSeries::yExtent(int first, int last, double& lo, double& hi) const {
    if (first < 0)
        return false;
    lo = 0.0;
    hi = 0.0;
    for (int i = first; i <= last; ++i) {
        const size_t k = static_cast<size_t>(i);
        lo = std::min({lo, m_values[k], m_result.signal[k], m_result.histogram[k]});
        hi = std::max({hi, m_values[k], m_result.signal[k], m_result.histogram[k]});
    }
    return true;
}

void MacdSeries::paint(QPainter& p, const RenderContext& ctx, int first, int last) const {
    if (first < 0)
        return;
    const PaneMap pm = ctx.pane(m_axis);
    const int zero = px(pm.y.toPixel(0.0));
    int w = m_histWidth;
    if (w <= 0)
        w = std::max(1, static_cast<int>(pm.x.pixelsPerUnit() * 0.6));
    const int left = w / 2;
    const QColor pos = m_posColor, neg = m_negColor;
    for (int i = first; i <= last; ++i) {
        const size_t k = static_cast<size_t>(i);
        const int cx = px(pm.x.toPixel(m_x[k]));
        const int y = px(pm.y.toPixel(m_result.histogram[k]));
        p.fillRect(QRect(cx - left, std::min(y, zero), w, std::max(1, std::abs(y - zero))),
                   m_result.histogram[k] > 0 ? pos : neg);
    }
    const int a = std::max(0, first - 1), b = std::min(count() - 1, last + 1);
    QPolygonF line;
    line.reserve(b - a + 1);
    for (int i = a; i <= b; ++i)
        line.append(pm.toPixel(m_x[static_cast<size_t>(i)], m_values[static_cast<size_t>(i)]));
    p.setPen(m_macdPen);
    p.drawPolyline(line);
    for (int i = a; i <= b; ++i)
        line[i - a].setY(pm.y.toPixel(m_result.signal[static_cast<size_t>(i)]));
    p.setPen(m_signalPen);
    p.drawPolyline(line);
}

// ---- marks ----

MarkSeries::MarkSeries(PlotWidget* plot, Axis* axis) : Series(plot, axis) {}

void MarkSeries::add(double x, double y, const QString& text, const QColor& color) {
    m_texts.push_back(text);
    m_colors.push_back(color.rgb());
    appendX(x, y);
}

void MarkSeries::clear() {
    m_texts.clear();
    m_colors.clear();
    Series::clear();
}

void MarkSeries::setArrowLength(int pixels) {
    m_arrow = std::max(0, pixels);
    changed();
}

void MarkSeries::setBoxBrush(const QColor& fill) {
    m_boxFill = fill;
    changed();
}

void MarkSeries::setFont(const QFont& f) {
    m_font = f;
    changed();
}

void MarkSeries::setTextColor(const QColor& c) {
    m_textColor = c;
    changed();
}

bool MarkSeries::yExtent(int first, int last, double& lo, double& hi) const {
    return Series::yExtent(first, last, lo, hi);
}

void MarkSeries::paint(QPainter& p, const RenderContext& ctx, int first, int last) const {
    if (first < 0)
        return;
    const PaneMap pm = ctx.pane(m_axis);
    p.setFont(m_font);
    const QFontMetrics fm(m_font);
    const int lineH = fm.height();
    for (int i = first; i <= last; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (m_x[k] < ctx.x.min || m_x[k] > ctx.x.max)
            continue; // unsorted marks: the index range may hold some outside
        const int cx = px(pm.x.toPixel(m_x[k]));
        const int cy = px(pm.y.toPixel(m_values[k]));
        const QColor c = m_textColor.isValid() ? m_textColor : QColor::fromRgb(m_colors[k]);
        const QStringList lines = textLines(m_texts[k]);
        int w = 0;
        for (const QString& l : lines)
            w = std::max(w, fm.horizontalAdvance(l));
        const int h = lineH * static_cast<int>(lines.size());
        const int tipY = cy - m_arrow;
        const QRect box(cx - w / 2 - 3, tipY - h - 2, w + 6, h + 2);
        p.setPen(QPen(c, 1));
        p.drawLine(cx, tipY, cx, cy - 1);
        // Arrow head at the point.
        p.drawLine(cx - 3, cy - 4, cx, cy - 1);
        p.drawLine(cx + 3, cy - 4, cx, cy - 1);
        if (m_boxFill.isValid())
            p.fillRect(box, m_boxFill);
        for (int l = 0; l < lines.size(); ++l)
            p.drawText(box.left() + 3, box.top() + 1 + l * lineH + fm.ascent(), lines.at(l));
    }
}

} // namespace plot
