/*
 * Paints each kind of series (candles, bars, lines, MACD, marks) and holds the setters that change
 * their looks. Each setter that changes a look calls changed(). Each paint(p, ctx, first, last)
 * gets the index range of the visible points, with first < 0 meaning none is visible. It maps
 * values to pixels through the pane of its vertical axis in ctx and collects lines or rectangles
 * so that each colour is drawn in a few batched calls. Candle bodies can be filled from a cache of
 * body shapes keyed by pixel size, which the outline pen's setter empties.
 */
#include "Series.h"

#include "Axis.h"
#include "PlotRender.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace plot {

namespace {

// Rounds to the nearest pixel, halves away from zero: 2.5 gives 3 and -2.5 gives -3. A value of
// 5e9 becomes 1000000.
int px(double v) {
    // Pixels far outside the chart are clamped so integer geometry never overflows.
    return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6)));
}

} // namespace

Series::Series(std::unique_ptr<SeriesData> data, Axis* axis) : m_data(std::move(data)), m_axis(axis) {}

Series::~Series() = default;

// An unchanged title returns early, so no changed() is sent; setShowInLegend below sends it even
// when the flag is the same.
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

// Default legend symbol: a 2-pixel line in the series colour across the middle of `r`.
void Series::paintLegendSymbol(QPainter& p, const QRect& r) const {
    p.setPen(QPen(m_color, 2));
    p.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
}

// ---- candles ----

CandleSeries::CandleSeries(Axis* axis) : Series(std::make_unique<CandleData>(), axis) {}

// Widths below 1 become 1, so 0 or a negative width draws 1-pixel bodies.
void CandleSeries::setCandleWidth(int pixels) {
    pixels = std::max(1, pixels);
    if (m_width == pixels)
        return;
    m_width = pixels;
    changed();
}

void CandleSeries::setStyle(Style style) {
    if (m_style == style)
        return;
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

// The cached body shapes depend on the outline pen's width and style, so they are dropped with it.
void CandleSeries::setOutlinePen(const QPen& pen) {
    m_outlinePen = pen;
    m_bodies.clear();
    changed();
}

// Returns the pixels of a w by h body as two lists of rectangles relative to the body's top-left
// corner: `fill` for the brush and `outline` for the pen. A size is rasterised once and then found
// in m_bodies. The returned reference lives in m_bodies, so it must be used before the next call,
// which may clear the cache.
const CandleSeries::BodyPixels& CandleSeries::bodyPixels(int w, int h) const {
    const auto key = std::make_pair(w, h);
    if (const auto it = m_bodies.find(key); it != m_bodies.end())
        return it->second;
    if (m_bodies.size() >= 4096)
        m_bodies.clear(); // sizes seen long ago; a zoom or a new stretch brings others
    // The body drawn once as the chart draws it, in two marker colours on black, then read back
    // row by row; rows alike in a run become one rectangle per stretch of one kind.
    const int pad = static_cast<int>(std::ceil(m_outlinePen.widthF())) + 2;
    QImage img(w + 2 * pad, h + 2 * pad, QImage::Format_RGB32);
    img.fill(Qt::black);
    const QRgb outlineMark = qRgb(255, 0, 0), fillMark = qRgb(0, 255, 0);
    {
        QPainter q(&img);
        q.setRenderHint(QPainter::Antialiasing, false);
        QPen pen = m_outlinePen;
        pen.setColor(QColor::fromRgb(outlineMark));
        q.setPen(pen);
        q.setBrush(QColor::fromRgb(fillMark));
        const QRect body(pad, pad, w, h);
        q.drawRects(&body, 1);
    }
    struct Run {
        int from, to; // columns, inclusive
        bool outline;
        bool operator==(const Run&) const = default;
    };
    // Splits row y into runs of equal colour, with alpha forced to opaque before comparing. Black
    // background runs are dropped, and the columns are shifted by -pad into body coordinates.
    const auto runsOf = [&](int y) {
        std::vector<Run> runs;
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width();) {
            const QRgb c = row[x] | 0xff000000u;
            int end = x + 1;
            while (end < img.width() && (row[end] | 0xff000000u) == c)
                ++end;
            if (c == outlineMark || c == fillMark)
                runs.push_back({x - pad, end - 1 - pad, c == outlineMark});
            x = end;
        }
        return runs;
    };
    BodyPixels& out = m_bodies[key];
    // Consecutive rows whose runs match exactly are merged, so every middle row of a plain body
    // gives one fill rectangle and two outline strips spanning end - y rows.
    for (int y = 0; y < img.height();) {
        const std::vector<Run> runs = runsOf(y);
        int end = y + 1;
        while (end < img.height() && runsOf(end) == runs)
            ++end;
        for (const Run& r : runs)
            (r.outline ? out.outline : out.fill).emplace_back(r.from, y - pad, r.to - r.from + 1, end - y);
        y = end;
    }
    return out;
}

void CandleSeries::setHighLowPen(const QPen& pen) {
    m_wickPen = pen;
    changed();
}

// first < 0 means no candle is inside the horizontal range, so nothing is drawn.
void CandleSeries::paint(QPainter& p, const RenderContext& ctx, int first, int last) const {
    if (first < 0)
        return;
    const PaneMap pm = ctx.pane(m_axis);
    const int n = last - first + 1;

    // Close-line style joins the closes with one point beyond each end, so the line reaches the
    // plot edges. Its width is forced to 1.
    if (m_style == Style::CloseLine) {
        const int a = std::max(0, first - 1), b = std::min(count() - 1, last + 1);
        QPolygonF line;
        line.reserve(b - a + 1);
        for (int i = a; i <= b; ++i)
            line.append(pm.toPixel(x(i), value(i)));
        QPen pen = m_outlinePen;
        pen.setWidth(1);
        p.setPen(pen);
        p.drawPolyline(line);
        return;
    }

    // A body covers columns cx - left to cx - left + w - 1: w = 7 gives cx-3..cx+3, and w = 6
    // gives cx-3..cx+2.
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
        const int cx = px(pm.x.toPixel(x(i)));
        const int yh = px(pm.y.toPixel(high(i)));
        const int yl = px(pm.y.toPixel(low(i)));
        const int yo = px(pm.y.toPixel(open(i)));
        const int yc = px(pm.y.toPixel(value(i)));
        const bool up = isRising(i);
        if (m_style == Style::Candlestick) {
            wicks.emplace_back(cx, yh, cx, yl);
            const int top = std::min(yo, yc);
            // At least 1 pixel tall, so a candle whose open equals its close still shows a body.
            const int h = std::max(1, std::abs(yo - yc));
            (up ? upBodies : downBodies).emplace_back(cx - left, top, w, h);
        } else {
            // Bar style: a high-low line, an open tick from the left edge to the centre, and a
            // close tick from the centre to the right edge.
            auto& ticks = up ? upTicks : downTicks;
            ticks.emplace_back(cx, yh, cx, yl);
            ticks.emplace_back(cx - left, yo, cx, yo);
            ticks.emplace_back(cx, yc, cx - left + w, yc);
        }
    }
    // Bodies are filled with the pixels the outline pen and the brush give them (bodyPixels)
    // where that is exact: aliased, opaque colours and whole-pixel offsets. Like drawRects, each
    // colour's bodies are filled first and outlined after.
    const QTransform& t = p.deviceTransform();
    // The cached shapes only match what drawRects would give when nothing blends or shifts by a
    // fraction. That needs aliasing, a pure translation by whole pixels, a solid opaque outline,
    // opaque body colours and source-over composition.
    const bool exact = m_style == Style::Candlestick && !p.testRenderHint(QPainter::Antialiasing) &&
                       t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) &&
                       t.dy() == std::round(t.dy()) && m_outlinePen.brush().style() == Qt::SolidPattern &&
                       m_outlinePen.color().alpha() == 255 && m_upColor.alpha() == 255 &&
                       m_downColor.alpha() == 255 &&
                       p.compositionMode() == QPainter::CompositionMode_SourceOver;
    // Wicks go first, then for each colour all fills and then all outlines, each as one drawRects
    // with the brush only. This keeps the order the drawRects branch below gives.
    if (exact) {
        p.setPen(m_wickPen);
        p.drawLines(wicks.data(), static_cast<int>(wicks.size()));
        p.setPen(Qt::NoPen);
        std::vector<QRect> fill, outline;
        for (const auto& [bodies, colour] : {std::pair{&upBodies, m_upColor}, {&downBodies, m_downColor}}) {
            fill.clear();
            outline.clear();
            for (const QRect& b : *bodies) {
                const BodyPixels& shape = bodyPixels(b.width(), b.height());
                for (const QRect& r : shape.fill)
                    fill.push_back(r.translated(b.topLeft()));
                for (const QRect& r : shape.outline)
                    outline.push_back(r.translated(b.topLeft()));
            }
            p.setBrush(colour);
            p.drawRects(fill.data(), static_cast<int>(fill.size()));
            p.setBrush(m_outlinePen.color());
            p.drawRects(outline.data(), static_cast<int>(outline.size()));
        }
        p.setBrush(Qt::NoBrush);
    } else if (m_style == Style::Candlestick) {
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

BarSeries::BarSeries(Axis* axis) : Series(std::make_unique<BarData>(), axis) {}

// Widths below 1 become 1.
void BarSeries::setBarWidth(int pixels) {
    pixels = std::max(1, pixels);
    if (m_width == pixels)
        return;
    m_width = pixels;
    changed();
}

// A series whose axis has no view in ctx is not drawn.
void BarSeries::paint(QPainter& p, const RenderContext& ctx, int first, int last) const {
    if (first < 0)
        return;
    const VerticalView* v = ctx.find(m_axis);
    if (!v)
        return;
    const PaneMap pm{ctx.x, v->map};
    // The baseline is 0 clamped into the axis range: range 10..50 puts it at 10 and range -30..-5
    // at -5. A logarithmic axis uses its minimum, since 0 has no position there.
    const double zero = std::clamp(0.0, std::min(pm.y.min, pm.y.max), std::max(pm.y.min, pm.y.max));
    const int base = px(pm.y.toPixel(pm.y.logarithmic ? pm.y.min : zero));
    const int left = m_width / 2;
    // Bars of one colour that land on the same pixel column are one rectangle from the highest
    // top to the lowest bottom: the same pixels (colours are opaque), filled once. With more
    // bars than columns this keeps the cost at the plot's width.
    int runX = 0, runTop = 0, runBottom = -1;
    std::uint32_t runRgb = 0;
    auto flush = [&] {
        if (runBottom >= runTop)
            p.fillRect(QRect(runX - left, runTop, m_width, runBottom - runTop + 1), QColor::fromRgb(runRgb));
    };
    for (int i = first; i <= last; ++i) {
        const int cx = px(pm.x.toPixel(x(i)));
        const int y = px(pm.y.toPixel(value(i)));
        const int top = std::min(y, base);
        // Bottom is inclusive and the bar is at least 1 row tall. With base 200 and y 150, rows
        // 150..199 are filled.
        const int bottom = top + std::max(1, std::abs(base - y)) - 1;
        const std::uint32_t rgb = bars().rgb(i);
        // A bar in the same column and colour as the pending run only widens that run's top and
        // bottom.
        if (runBottom >= runTop && cx == runX && rgb == runRgb) {
            runTop = std::min(runTop, top);
            runBottom = std::max(runBottom, bottom);
            continue;
        }
        flush();
        runX = cx;
        runTop = top;
        runBottom = bottom;
        runRgb = rgb;
    }
    flush();
}

// ---- lines ----

LineSeries::LineSeries(Axis* axis) : Series(std::make_unique<LineData>(), axis) {}

// A null source passes nullptr on to the line data.
void LineSeries::setSmaSource(Series* source, int period) {
    line().setSmaSource(source ? &source->data() : nullptr, period);
}

// The pen's colour becomes the series colour through Series::setColor, which sends changed().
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

// The symbol uses the series colour and is at least 2 pixels wide, so thin pens still show in the
// legend.
void LineSeries::paintLegendSymbol(QPainter& p, const QRect& r) const {
    QPen pen = m_pen;
    pen.setColor(color());
    pen.setWidth(std::max(2, pen.width()));
    p.setPen(pen);
    p.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
}

void LineSeries::paint(QPainter& p, const RenderContext& ctx, int first, int last) const {
    if (count() == 0)
        return;
    const PaneMap pm = ctx.pane(m_axis);
    const std::span<const double> xs = xValues();
    // One point beyond each end, so the line runs to the edges of the plot.
    int a, b;
    // No point is inside the range, but two points may straddle it. lower_bound finds the first x
    // at or after the range's left edge; for xs {1, 5} and min 3 it finds 5, so a = 0 and b = 1.
    // This needs x sorted, and nothing is drawn when the whole range lies before or after every
    // point.
    if (first < 0) {
        // Nothing inside the range: the line may still cross it between two points.
        const auto it = std::lower_bound(xs.begin(), xs.end(), ctx.x.min);
        if (!isSortedByX() || it == xs.begin() || it == xs.end())
            return;
        b = static_cast<int>(it - xs.begin());
        a = b - 1;
    } else {
        a = std::max(0, first - 1);
        b = std::min(count() - 1, last + 1);
    }
    QPolygonF line;
    line.reserve(b - a + 1);
    for (int i = a; i <= b; ++i)
        line.append(pm.toPixel(x(i), value(i)));
    // More points than pixel columns cost stroking without showing more.
    thinToColumns(line);
    QPen pen = m_pen;
    pen.setColor(color());
    p.setPen(pen);
    // A lone point has no segment for drawPolyline to stroke, so it is drawn as a point.
    if (line.size() == 1)
        p.drawPoint(line.front());
    else
        p.drawPolyline(line);

    // Value marks are drawn only for points inside the range. Each label sits 10 pixels above its
    // point, with a callout line from the point to the label's bottom.
    if (m_valueMarks && first >= 0) {
        p.setFont(m_markFont);
        const QFontMetrics fm(m_markFont);
        for (int i = first; i <= last; ++i) {
            const QPointF pt = pm.toPixel(x(i), value(i));
            // Up to 15 significant digits, with no trailing zeros: 12.5 prints as "12.5".
            const QString text = QString::number(value(i), 'g', 15);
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

MacdSeries::MacdSeries(Axis* axis, Series* source)
    : Series(std::make_unique<MacdData>(source ? &source->data() : nullptr), axis) {}

// A null source passes nullptr on to the MACD data.
void MacdSeries::setSource(Series* source) {
    macd().setSourceSeries(source ? &source->data() : nullptr);
}

void MacdSeries::setMacdPen(const QPen& pen) {
    m_macdPen = pen;
    changed();
}

void MacdSeries::setSignalPen(const QPen& pen) {
    m_signalPen = pen;
    changed();
}

// `otherwise` colours both zero and negative histogram values, since only values above 0 take
// `positive`.
void MacdSeries::setHistogramColors(const QColor& positive, const QColor& otherwise) {
    m_posColor = positive;
    m_negColor = otherwise;
    changed();
}

// A width of 0 or less is stored as 0, which means automatic width.
void MacdSeries::setHistogramWidth(int pixels) {
    m_histWidth = std::max(0, pixels);
    changed();
}

void MacdSeries::paint(QPainter& p, const RenderContext& ctx, int first, int last) const {
    if (first < 0)
        return;
    const PaneMap pm = ctx.pane(m_axis);
    const int zero = px(pm.y.toPixel(0.0));
    int w = m_histWidth;
    // Automatic width is 60% of the pixels per x unit, at least 1: 20 pixels per unit gives 12,
    // and 1 pixel gives 0, raised to 1.
    if (w <= 0)
        w = std::max(1, static_cast<int>(pm.x.pixelsPerUnit() * 0.6));
    const int left = w / 2;
    const QColor pos = m_posColor, neg = m_negColor;
    for (int i = first; i <= last; ++i) {
        const int cx = px(pm.x.toPixel(x(i)));
        const int y = px(pm.y.toPixel(histogram(i)));
        p.fillRect(QRect(cx - left, std::min(y, zero), w, std::max(1, std::abs(y - zero))),
                   histogram(i) > 0 ? pos : neg);
    }
    // MACD and signal lines use one point beyond each end, like the close line. The same polygon
    // is reused for the signal with only its y values replaced.
    const int a = std::max(0, first - 1), b = std::min(count() - 1, last + 1);
    QPolygonF line;
    line.reserve(b - a + 1);
    for (int i = a; i <= b; ++i)
        line.append(pm.toPixel(x(i), value(i)));
    p.setPen(m_macdPen);
    p.drawPolyline(line);
    for (int i = a; i <= b; ++i)
        line[i - a].setY(pm.y.toPixel(signal(i)));
    p.setPen(m_signalPen);
    p.drawPolyline(line);
}

// ---- marks ----

MarkSeries::MarkSeries(Axis* axis) : Series(std::make_unique<MarkData>(), axis) {}

// Negative lengths become 0, which puts the box right at the point.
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

// Each visible mark draws an arrow from its box down to the point, then its text lines in a box
// above the arrow.
void MarkSeries::paint(QPainter& p, const RenderContext& ctx, int first, int last) const {
    if (first < 0)
        return;
    const PaneMap pm = ctx.pane(m_axis);
    p.setFont(m_font);
    const QFontMetrics fm(m_font);
    const int lineH = fm.height();
    for (int i = first; i <= last; ++i) {
        if (x(i) < ctx.x.min || x(i) > ctx.x.max)
            continue; // unsorted marks: the index range may hold some outside
        const int cx = px(pm.x.toPixel(x(i)));
        const int cy = px(pm.y.toPixel(value(i)));
        // A valid text colour overrides each mark's own colour.
        const QColor c = m_textColor.isValid() ? m_textColor : QColor::fromRgb(marks().rgb(i));
        const QStringList lines = textLines(text(i));
        int w = 0;
        for (const QString& l : lines)
            w = std::max(w, fm.horizontalAdvance(l));
        const int h = lineH * static_cast<int>(lines.size());
        // The box sits just above the arrow's tip. With cy 100, arrow 20 and two lines of height
        // 14, the tip is at 80 and the box covers rows 50..79.
        const int tipY = cy - m_arrow;
        const QRect box(cx - w / 2 - 3, tipY - h - 2, w + 6, h + 2);
        p.setPen(QPen(c, 1));
        p.drawLine(cx, tipY, cx, cy - 1);
        // Arrow head at the point.
        p.drawLine(cx - 3, cy - 4, cx, cy - 1);
        p.drawLine(cx + 3, cy - 4, cx, cy - 1);
        // An invalid box brush leaves the box unfilled, so only the text shows.
        if (m_boxFill.isValid())
            p.fillRect(box, m_boxFill);
        for (int l = 0; l < lines.size(); ++l)
            p.drawText(box.left() + 3, box.top() + 1 + l * lineH + fm.ascent(), lines.at(l));
    }
}

} // namespace plot
