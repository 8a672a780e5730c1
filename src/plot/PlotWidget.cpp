/*
 * Implements the chart widget. It owns the axes, series, annotations and interaction tools,
 * computes the view for a given size, and paints the chart through renderChart. On screen,
 * paintEvent redraws the chart into a cached RGB32 image only when m_dirty is set or the pixel
 * size changed. On every paint it copies that cache and then draws annotations, tool overlays and
 * the hover axis label on top. Setters and the series-data observer call invalidate, and mouse and
 * key events are offered to the tools in m_tools order.
 */
#include "PlotWidget.h"

#include "JpegCodec.h"
#include "PlotRender.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace plot {

namespace {

// Rounds range/maxTicks up to 1, 2, 5 or 10 times a power of ten. Example: range 730 with 10 ticks
// gives raw 73, magnitude 10 and norm 7.3, so the step is 100. Non-positive or NaN input gives 0.
double niceStep(double range, double maxTicks) {
    if (!(range > 0.0) || !(maxTicks >= 1.0))
        return 0.0;
    const double raw = range / maxTicks;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / mag;
    const double step = norm <= 1.0 ? 1.0 : norm <= 2.0 ? 2.0 : norm <= 5.0 ? 5.0 : 10.0;
    return step * mag;
}

// Label values of an axis: round steps on a linear axis, a geometric sequence on a
// logarithmic one.
std::vector<double> ticks(const AxisMap& m, double pixelLength, double pixelsPerTick, bool integral) {
    std::vector<double> out;
    const double n = pixelLength / pixelsPerTick;
    if (n < 1.0 || !(m.max > m.min))
        return out;
    // With a positive minimum, a logarithmic axis gets k+1 values, each the previous one times
    // (max/min)^(1/k). Example: min 1, max 1000 and k = 3 give about 1, 10, 100 and 1000.
    if (m.logarithmic && m.min > 0.0) {
        const int k = static_cast<int>(n);
        const double ratio = std::pow(m.max / m.min, 1.0 / k);
        for (int i = 0; i <= k; ++i)
            out.push_back(m.min * std::pow(ratio, i));
        return out;
    }
    double step = niceStep(m.max - m.min, n);
    // Integral axes step by whole numbers of at least 1: a step of 0.5 becomes 1, and 2.5 rounds
    // to 3.
    if (integral)
        step = std::max(1.0, std::round(step));
    if (step <= 0.0)
        return out;
    // Starts at the first multiple of step at or above min. The tolerance keeps max itself when
    // repeated additions land a hair above it, and the list stops at 200 values.
    for (double v = std::ceil(m.min / step) * step; v <= m.max + step * 1e-9 && out.size() < 200; v += step)
        out.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    return out;
}

} // namespace

PlotWidget::PlotWidget(QWidget* parent)
    : QWidget(parent), m_bottom(new Axis(this, Axis::Kind::Bottom)), m_left(new Axis(this, Axis::Kind::Left)),
      m_cursor(new CursorTool(this)), m_axisScroll(new AxisScrollTool(this)), m_drawTool(new DrawTool(this)),
      m_pageTool(new PageNumberTool(this)), m_priceLines(new PriceLineTool(this)), m_pan(new PanTool(this)),
      m_last(std::make_unique<RenderContext>()) {
    // This order sets who goes first: presses, keys and moves visit the tools from the page tool
    // to the cursor, and the tools are painted in the same order.
    m_tools = {m_pageTool.get(),   m_priceLines.get(), m_drawTool.get(),
               m_axisScroll.get(), m_pan.get(),        m_cursor.get()};
    setMouseTracking(true);
    // Every pixel comes from the cache image, so Qt need not clear the widget before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_legendFont.setBold(true);
}

PlotWidget::~PlotWidget() {
    // Series go first, while the axes and the observer they point to still exist.
    m_series.clear();
}

Axis* PlotWidget::addCustomAxis(double bandStartPercent, double bandEndPercent) {
    m_custom.emplace_back(new Axis(this, Axis::Kind::Custom));
    // The band is given in percent of the plot height, measured from the top.
    m_custom.back()->setBand(bandStartPercent, bandEndPercent);
    invalidate();
    return m_custom.back().get();
}

Axis* PlotWidget::customAxis(int index) {
    return index >= 0 && index < customAxisCount() ? m_custom[static_cast<size_t>(index)].get() : nullptr;
}

// Makes the widget the observer of the series' data, so data changes reach seriesChanged; the
// widget then takes ownership of the series.
template <class T> T* PlotWidget::adopt(std::unique_ptr<T> s) {
    T* raw = s.get();
    raw->data().setObserver(this);
    m_series.push_back(std::move(s));
    invalidate();
    return raw;
}

CandleSeries* PlotWidget::addCandleSeries(Axis* axis) {
    return adopt(std::unique_ptr<CandleSeries>(new CandleSeries(axis ? axis : leftAxis())));
}

BarSeries* PlotWidget::addBarSeries(Axis* axis) {
    return adopt(std::unique_ptr<BarSeries>(new BarSeries(axis ? axis : leftAxis())));
}

LineSeries* PlotWidget::addLineSeries(Axis* axis) {
    return adopt(std::unique_ptr<LineSeries>(new LineSeries(axis ? axis : leftAxis())));
}

// An ordinary line series whose values are a moving average of source over period points.
LineSeries* PlotWidget::addSmaSeries(Series* source, int period, Axis* axis) {
    LineSeries* line = addLineSeries(axis);
    line->setSmaSource(source, period);
    return line;
}

MacdSeries* PlotWidget::addMacdSeries(Series* source, Axis* axis) {
    return adopt(std::unique_ptr<MacdSeries>(new MacdSeries(axis ? axis : leftAxis(), source)));
}

MarkSeries* PlotWidget::addMarkSeries(Axis* axis) {
    return adopt(std::unique_ptr<MarkSeries>(new MarkSeries(axis ? axis : leftAxis())));
}

Annotation* PlotWidget::addAnnotation() {
    m_annotations.emplace_back(new Annotation(this));
    update();
    return m_annotations.back().get();
}

void PlotWidget::drawAxisLabel(Axis* axis, int pixelY, const QString& text) {
    // A null axis means the left axis. paintAxisLabel draws the label on top of the cache on the
    // next paint, and any invalidate clears it.
    m_labelAxis = axis ? axis : leftAxis();
    m_labelY = pixelY;
    m_labelText = text;
    update();
}

void PlotWidget::clearAxisLabel() {
    // Skips the repaint when no label is shown.
    if (m_labelText.isEmpty())
        return;
    m_labelText.clear();
    update();
}

// ---- paging ----

void PlotWidget::setPointsPerPage(int n) {
    n = std::max(0, n);
    if (m_pageSize == n)
        return;
    m_pageSize = n;
    // Keeps the current page within the page count that the new page size gives.
    m_page = std::min(m_page, pageCount() - 1);
    invalidate();
}

int PlotWidget::pageCount() const {
    return plot::pageCount(Paging{m_pageSize, m_page}, pagingSeries(viewSeries()));
}

void PlotWidget::setCurrentPage(int page) {
    // The bottom axis goes back to its automatic range even when the page stays the same;
    // pageChanged fires only on an actual change.
    page = std::clamp(page, 0, pageCount() - 1);
    m_bottom->setAutomatic(true);
    if (page == m_page)
        return;
    m_page = page;
    invalidate();
    emit pageChanged(m_page);
}

// ---- look ----

void PlotWidget::setBackground(const QColor& c) {
    m_background = c;
    invalidate();
}

void PlotWidget::setPlotBackground(const QColor& c) {
    m_plotBackground = c;
    invalidate();
}

void PlotWidget::setBorder(const QColor& c, int width) {
    m_borderColor = c;
    // A negative width counts as no border.
    m_borderWidth = std::max(0, width);
    invalidate();
}

void PlotWidget::setLegendVisible(bool on) {
    m_legend = on;
    invalidate();
}

void PlotWidget::setLegendFont(const QFont& f) {
    m_legendFont = f;
    invalidate();
}

void PlotWidget::setLegendTextColor(const QColor& c) {
    m_legendColor = c;
    invalidate();
}

void PlotWidget::setTitle(const QString& text) {
    m_title = text;
    invalidate();
}

void PlotWidget::setTitleFont(const QFont& f) {
    m_titleFont = f;
    invalidate();
}

void PlotWidget::setTitleColor(const QColor& c) {
    m_titleColor = c;
    invalidate();
}

void PlotWidget::setTitleAlignment(Qt::Alignment a) {
    m_titleAlign = a;
    invalidate();
}

void PlotWidget::setMargins(int left, int top, int right, int bottom) {
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
    invalidate();
}

void PlotWidget::setPanningEnabled(bool on) {
    m_pan->setEnabled(on);
}

bool PlotWidget::panningEnabled() const {
    return m_pan->isActive();
}

void PlotWidget::invalidate() {
    m_dirty = true;
    // Every invalidation drops the hover axis label; it stays hidden until drawAxisLabel is called
    // again.
    m_labelText.clear();
    update();
}

void PlotWidget::overlayChanged() {
    // While paintEvent is drawing the cache, a repaint is already under way, so overlay changes do
    // not ask for another.
    if (!m_drawingForScreen)
        update();
}

void PlotWidget::seriesChanged(const SeriesData&) {
    invalidate();
}

// ---- geometry and ranges ----

PlotGeometry PlotWidget::geometryForSize(QSize size) const {
    PlotGeometry g;
    const int b = m_borderWidth;
    // The border is taken off every side: 300×200 with border 2 gives a chart rect at (2,2) of
    // 296×196.
    g.chartRect = QRect(QPoint(0, 0), size).adjusted(b, b, -b, -b);
    // A title takes its font height plus 4 pixels above the plot; an empty title takes no space.
    const int titleH = m_title.isEmpty() ? 0 : QFontMetrics(m_titleFont).height() + 4;
    g.plotRect = g.chartRect.adjusted(m_marginLeft, m_marginTop + titleH, -m_marginRight, -m_marginBottom);
    // The plot rect is kept at least 1×1, so pixel lengths passed on are never zero.
    if (g.plotRect.width() < 1)
        g.plotRect.setWidth(1);
    if (g.plotRect.height() < 1)
        g.plotRect.setHeight(1);
    return g;
}

std::vector<AxisScale*> PlotWidget::verticalAxes() const {
    // The left axis always comes first, followed by the custom axes in the order they were added.
    std::vector<AxisScale*> out{m_left.get()};
    for (const auto& a : m_custom)
        out.push_back(a.get());
    return out;
}

std::vector<ViewSeries> PlotWidget::viewSeries() const {
    std::vector<ViewSeries> out;
    out.reserve(m_series.size());
    for (const auto& s : m_series)
        out.push_back({&s->data(), s->m_axis, s->isActive()});
    return out;
}

void PlotWidget::computeRanges(const PlotGeometry& g, RenderContext& ctx, bool record) const {
    const std::vector<AxisScale*> verticals = verticalAxes();
    const std::vector<ViewSeries> series = viewSeries();
    ctx.background = m_background;
    computeView(ctx, g, *m_bottom, verticals, series, Paging{m_pageSize, m_page});
    // Only renderChart records the computed view into the axes; lookups through currentView
    // compute without recording.
    if (record)
        recordView(ctx, *m_bottom, verticals, series);
}

const RenderContext& PlotWidget::currentView(RenderContext& scratch) const {
    // The last painted view is reused while its size matches the widget. Before the first paint
    // (no verticals yet) or after a resize, a scratch view is computed instead.
    if (!m_last->verticals.empty() && m_last->size == size())
        return *m_last;
    computeRanges(geometryForSize(size()), scratch, false);
    scratch.size = size();
    return scratch;
}

PaneMap PlotWidget::paneMap(const Axis* verticalAxis) const {
    RenderContext scratch;
    return currentView(scratch).pane(verticalAxis);
}

void PlotWidget::scrollHorizontally(double min, double max) {
    const double oldMin = m_bottom->shownMinimum();
    m_bottom->setRange(min, max);
    m_bottom->recordShown(min, max);
    // scrolled fires only when the shown minimum actually moved.
    if (m_bottom->shownMinimum() != oldMin)
        emit scrolled();
}

// ---- painting ----

void PlotWidget::paintAxes(QPainter& p, const RenderContext& ctx, bool grid) const {
    const QRect plotRect = ctx.geometry.plotRect;
    for (const VerticalView& v : ctx.verticals) {
        const Axis* a = static_cast<const Axis*>(v.axis); // every vertical is one of ours
        if (v.band.height() <= 0 || !a->isVisible())
            continue;
        // Allows at most one label per 28 pixels of band height.
        const std::vector<double> values = ticks(v.map, v.band.height(), 28.0, false);
        // The grid pass draws only dotted lines and runs before the series; the second pass draws
        // axis lines, labels and titles on top of them.
        if (grid) {
            if (!a->gridVisible())
                continue;
            p.setPen(QPen(QColor(80, 80, 80), 1, Qt::DotLine));
            for (double t : values) {
                const int y = static_cast<int>(std::lround(v.map.toPixel(t)));
                p.drawLine(plotRect.left(), y, plotRect.right(), y);
            }
            continue;
        }
        p.setPen(a->lineColor());
        // Each vertical axis line sits one pixel left of the plot and spans only its own band.
        p.drawLine(plotRect.left() - 1, v.band.top(), plotRect.left() - 1, v.band.bottom());
        p.setFont(a->labelFont());
        const QFontMetrics fm(a->labelFont());
        if (a->labelsVisible()) {
            p.setPen(a->labelColor());
            for (double t : values) {
                const int y = static_cast<int>(std::lround(v.map.toPixel(t)));
                if (y < v.band.top() || y > v.band.bottom())
                    continue;
                p.drawLine(plotRect.left() - 4, y, plotRect.left() - 1, y);
                const QString text = a->labelText(t);
                const int w = fm.horizontalAdvance(text);
                // Centres the baseline on the tick, then keeps it inside the band so labels at the
                // edges are not cut off.
                const int ty = std::clamp(y + fm.ascent() / 2 - 1, v.band.top() + fm.ascent(),
                                          std::max(v.band.top() + fm.ascent(), v.band.bottom()));
                // Labels end 6 pixels left of the plot edge.
                p.drawText(plotRect.left() - 6 - w, ty, text);
            }
        }
        if (!a->title().isEmpty()) {
            p.save();
            p.setPen(a->labelColor());
            // The title is turned a quarter turn counterclockwise at the chart's left edge and
            // centred on the band.
            p.translate(ctx.geometry.chartRect.left() + fm.ascent() + 1, v.band.center().y());
            p.rotate(-90);
            const int w = fm.horizontalAdvance(a->title());
            p.drawText(-w / 2, 0, a->title());
            p.restore();
        }
    }
    if (grid)
        return;
    const Axis* b = m_bottom.get();
    if (!b->isVisible())
        return;
    p.setPen(b->lineColor());
    p.drawLine(plotRect.left(), plotRect.bottom() + 1, plotRect.right(), plotRect.bottom() + 1);
    if (b->labelsVisible()) {
        p.setFont(b->labelFont());
        const QFontMetrics fm(b->labelFont());
        p.setPen(b->labelColor());
        // Bottom labels sit on whole numbers, at least 80 pixels apart.
        for (double t : ticks(ctx.x, plotRect.width(), 80.0, true)) {
            const int x = static_cast<int>(std::lround(ctx.x.toPixel(t)));
            if (x < plotRect.left() || x > plotRect.right())
                continue;
            const QString text = b->labelText(t);
            p.drawLine(x, plotRect.bottom() + 1, x, plotRect.bottom() + 4);
            p.drawText(x - fm.horizontalAdvance(text) / 2, plotRect.bottom() + 5 + fm.ascent(), text);
        }
    }
}

void PlotWidget::paintLegend(QPainter& p, const RenderContext& ctx) const {
    if (!m_legend)
        return;
    p.setFont(m_legendFont);
    const QFontMetrics fm(m_legendFont);
    // Items run left to right and go on in a new row below when one would pass the plot's
    // right edge, so none is cut off.
    const int left = ctx.geometry.plotRect.left() + 4;
    const int right = ctx.geometry.plotRect.right();
    int x = left;
    int y = ctx.geometry.plotRect.top() + 1;
    for (const auto& s : m_series) {
        if (!s->showInLegend() || !s->isActive())
            continue;
        const int textWidth = fm.horizontalAdvance(s->title());
        // Wraps only when x > left, so an item wider than the whole row still starts a row rather
        // than moving down again.
        if (x > left && x + 17 + textWidth > right) {
            x = left;
            y += fm.height();
        }
        // The symbol box is 14 pixels wide, the text starts 17 pixels after the item, and the next
        // item follows 10 pixels after the text.
        s->paintLegendSymbol(p, QRect(x, y, 14, fm.height()));
        x += 17;
        p.setPen(m_legendColor);
        p.drawText(x, y + fm.ascent(), s->title());
        x += textWidth + 10;
    }
}

void PlotWidget::renderChart(QPainter& p, QSize size) {
    const PlotGeometry g = geometryForSize(size);
    RenderContext& ctx = *m_last;
    // Renders into m_last, so overlays, paneMap and the axis label use this view until the next
    // render.
    computeRanges(g, ctx, true);
    ctx.size = size;
    // viewFitted fires once the ranges are known, before anything is painted.
    emit viewFitted();
    // Straight lines and boxes only: antialiasing would blur them and costs time.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    p.fillRect(QRect(QPoint(0, 0), size), m_background);
    if (m_borderWidth > 0) {
        const int b = m_borderWidth;
        p.fillRect(0, 0, size.width(), b, m_borderColor);
        p.fillRect(0, size.height() - b, size.width(), b, m_borderColor);
        p.fillRect(0, 0, b, size.height(), m_borderColor);
        p.fillRect(size.width() - b, 0, b, size.height(), m_borderColor);
    }
    if (!m_title.isEmpty()) {
        p.setFont(m_titleFont);
        p.setPen(m_titleColor);
        const QFontMetrics fm(m_titleFont);
        p.drawText(QRect(g.plotRect.left(), g.chartRect.top() + m_marginTop, g.plotRect.width(), fm.height()),
                   static_cast<int>(m_titleAlign | Qt::AlignVCenter), m_title);
    }
    if (m_plotBackground.isValid())
        p.fillRect(g.plotRect, m_plotBackground);
    paintAxes(p, ctx, true);

    // Series are painted in the order they were added, each clipped to its axis band and given the
    // visible point range at its own index.
    for (size_t i = 0; i < m_series.size(); ++i) {
        const Series* s = m_series[i].get();
        if (!s->isActive())
            continue;
        const VerticalView* v = ctx.find(s->m_axis);
        if (!v || v->band.height() <= 0)
            continue;
        p.setClipRect(QRect(g.plotRect.left(), v->band.top(), g.plotRect.width(), v->band.height()));
        s->paint(p, ctx, ctx.visible[i].first, ctx.visible[i].second);
    }
    p.setClipping(false);
    // Tools are drawn above the series but below the axes and legend.
    for (const Tool* t : m_tools)
        t->paint(p, ctx);

    paintAxes(p, ctx, false);
    paintLegend(p, ctx);
}

void PlotWidget::paintAnnotations(QPainter& p, QSize size) const {
    for (const auto& a : m_annotations)
        a->paint(p, size);
}

void PlotWidget::paintAxisLabel(QPainter& p) const {
    if (m_labelText.isEmpty() || !m_labelAxis)
        return;
    const QFontMetrics fm(m_labelAxis->labelFont());
    // Uses the geometry of the last render; the box fills the margin left of the plot and is
    // centred on m_labelY.
    const QRect plotRect = m_last->geometry.plotRect;
    const int h = fm.height() + 2;
    const QRect box(m_last->geometry.chartRect.left(), m_labelY - h / 2,
                    plotRect.left() - m_last->geometry.chartRect.left() - 1, h);
    p.fillRect(box, m_background);
    p.setPen(m_labelAxis->labelColor());
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setFont(m_labelAxis->labelFont());
    p.drawText(box, Qt::AlignCenter, m_labelText);
}

void PlotWidget::render(QPainter& p, QSize size) {
    renderChart(p, size);
    paintAnnotations(p, size);
}

// Drawn in widget size at pixel ratio 1, separately from the screen cache.
QImage PlotWidget::renderToImage() {
    QImage img(size(), QImage::Format_RGB32);
    QPainter p(&img);
    render(p, size());
    return img;
}

bool PlotWidget::saveJpeg(const QString& path, QString* error) {
    return plot::saveJpeg(renderToImage(), path, error);
}

void PlotWidget::refreshSource(const Series* source) {
    // Only the series that is source itself is refreshed; the whole chart is then invalidated.
    for (const auto& s : m_series)
        if (s.get() == source)
            s->refresh();
    invalidate();
}

void PlotWidget::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    // The cache is sized in device pixels: 800×600 at ratio 1.5 gives 1200×900.
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    bool drawn = false;
    if (m_dirty || m_cache.size() != pixels) {
        if (m_cache.size() != pixels)
            m_cache = QImage(pixels, QImage::Format_RGB32);
        // Set on every redraw because the ratio can differ even when the pixel size stays the
        // same.
        m_cache.setDevicePixelRatio(dpr);
        QPainter cp(&m_cache);
        // Cleared first: a change made while the picture is drawn asks for another drawing.
        m_dirty = false;
        m_drawingForScreen = true;
        renderChart(cp, size());
        m_drawingForScreen = false;
        drawn = true;
        ++m_renderCount;
    }
    QPainter p(this);
    // Annotations, tool overlays and the axis label are drawn fresh on each paint, so they can
    // change without redrawing the chart.
    p.drawImage(0, 0, m_cache);
    paintAnnotations(p, size());
    for (const Tool* t : m_tools)
        t->paintOverlay(p, *m_last);
    paintAxisLabel(p);
    p.end();
    // afterPaint fires only when the chart itself was redrawn.
    if (drawn)
        emit afterPaint();
}

void PlotWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Forces a full redraw on the next paint, even if the pixel size ends up the same.
    m_dirty = true;
    emit resized();
}

// ---- mouse and keys ----

void PlotWidget::mousePressEvent(QMouseEvent* event) {
    emit mouseDown(event);
    // Every press clears the grab. Only a left-button press is offered to the tools, and the first
    // active one that accepts it gets the moves and the release.
    m_grab = nullptr;
    if (event->button() != Qt::LeftButton)
        return;
    for (Tool* t : m_tools) {
        if (t->isActive() && t->press(*event)) {
            m_grab = t;
            return;
        }
    }
}

void PlotWidget::mouseMoveEvent(QMouseEvent* event) {
    // A tool holding the grab still receives moves even if it is not active.
    for (Tool* t : m_tools)
        if (t->isActive() || t == m_grab)
            t->move(*event);
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseUp(event);
    // The grab is cleared before release is called, so the release handler runs with no grab set.
    Tool* grab = std::exchange(m_grab, nullptr);
    if (grab)
        grab->release(*event);
}

void PlotWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    emit doubleClicked(event);
    // A double click is also handled as a press, after doubleClicked fires.
    mousePressEvent(event);
}

void PlotWidget::keyPressEvent(QKeyEvent* event) {
    for (Tool* t : m_tools) {
        // The first active tool that handles the key consumes it; otherwise the base class gets
        // the key.
        if (t->isActive() && t->key(*event)) {
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void PlotWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Every tool hears about the leave, active or not.
    for (Tool* t : m_tools)
        t->leave();
}

} // namespace plot
