#include "PlotWidget.h"

#include "JpegCodec.h"
#include "PlotRender.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace plot {

namespace {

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
    if (m.logarithmic && m.min > 0.0) {
        const int k = static_cast<int>(n);
        const double ratio = std::pow(m.max / m.min, 1.0 / k);
        for (int i = 0; i <= k; ++i)
            out.push_back(m.min * std::pow(ratio, i));
        return out;
    }
    double step = niceStep(m.max - m.min, n);
    if (integral)
        step = std::max(1.0, std::round(step));
    if (step <= 0.0)
        return out;
    for (double v = std::ceil(m.min / step) * step; v <= m.max + step * 1e-9 && out.size() < 200; v += step)
        out.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    return out;
}

} // namespace

PlotWidget::PlotWidget(QWidget* parent)
    : QWidget(parent), m_bottom(new Axis(this, Axis::Kind::Bottom)), m_left(new Axis(this, Axis::Kind::Left)),
      m_cursor(new CursorTool(this)), m_axisScroll(new AxisScrollTool()), m_drawTool(new DrawTool(this)),
      m_pageTool(new PageNumberTool(this)), m_last(std::make_unique<RenderContext>()) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_legendFont.setBold(true);
}

PlotWidget::~PlotWidget() = default;

Axis* PlotWidget::addCustomAxis(double bandStartPercent, double bandEndPercent) {
    m_custom.emplace_back(new Axis(this, Axis::Kind::Custom));
    m_custom.back()->setBand(bandStartPercent, bandEndPercent);
    invalidate();
    return m_custom.back().get();
}

Axis* PlotWidget::customAxis(int index) {
    return index >= 0 && index < customAxisCount() ? m_custom[static_cast<size_t>(index)].get() : nullptr;
}

template <class T> T* PlotWidget::adopt(std::unique_ptr<T> s) {
    T* raw = s.get();
    m_series.push_back(std::move(s));
    invalidate();
    return raw;
}

CandleSeries* PlotWidget::addCandleSeries(Axis* axis) {
    return adopt(std::unique_ptr<CandleSeries>(new CandleSeries(this, axis ? axis : leftAxis())));
}

BarSeries* PlotWidget::addBarSeries(Axis* axis) {
    return adopt(std::unique_ptr<BarSeries>(new BarSeries(this, axis ? axis : leftAxis())));
}

LineSeries* PlotWidget::addLineSeries(Axis* axis) {
    return adopt(std::unique_ptr<LineSeries>(new LineSeries(this, axis ? axis : leftAxis())));
}

LineSeries* PlotWidget::addSmaSeries(Series* source, int period, Axis* axis) {
    LineSeries* line = addLineSeries(axis);
    line->setSmaSource(source, period);
    return line;
}

MacdSeries* PlotWidget::addMacdSeries(Series* source, Axis* axis) {
    return adopt(std::unique_ptr<MacdSeries>(new MacdSeries(this, axis ? axis : leftAxis(), source)));
}

MarkSeries* PlotWidget::addMarkSeries(Axis* axis) {
    return adopt(std::unique_ptr<MarkSeries>(new MarkSeries(this, axis ? axis : leftAxis())));
}

Annotation* PlotWidget::addAnnotation() {
    m_annotations.emplace_back(new Annotation(this));
    invalidate();
    return m_annotations.back().get();
}

void PlotWidget::drawAxisLabel(Axis* axis, int pixelY, const QString& text) {
    m_labelAxis = axis ? axis : leftAxis();
    m_labelY = pixelY;
    m_labelText = text;
    update();
}

void PlotWidget::clearAxisLabel() {
    if (m_labelText.isEmpty())
        return;
    m_labelText.clear();
    update();
}

// ---- paging ----

const Series* PlotWidget::pagingSeries() const {
    for (const auto& s : m_series)
        if (s->count() > 0)
            return s.get();
    return m_series.empty() ? nullptr : m_series.front().get();
}

void PlotWidget::setPointsPerPage(int n) {
    n = std::max(0, n);
    if (m_pageSize == n)
        return;
    m_pageSize = n;
    m_page = std::min(m_page, pageCount() - 1);
    invalidate();
}

int PlotWidget::pageCount() const {
    const Series* ps = pagingSeries();
    if (m_pageSize <= 0 || !ps || ps->count() == 0)
        return 1;
    return (ps->count() + m_pageSize - 1) / m_pageSize;
}

void PlotWidget::setCurrentPage(int page) {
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

void PlotWidget::invalidate() {
    m_dirty = true;
    update();
}

// ---- geometry and ranges ----

PlotGeometry PlotWidget::geometryForSize(QSize size) const {
    PlotGeometry g;
    const int b = m_borderWidth;
    g.chartRect = QRect(QPoint(0, 0), size).adjusted(b, b, -b, -b);
    const int titleH = m_title.isEmpty() ? 0 : QFontMetrics(m_titleFont).height() + 4;
    g.plotRect = g.chartRect.adjusted(m_marginLeft, m_marginTop + titleH, -m_marginRight, -m_marginBottom);
    if (g.plotRect.width() < 1)
        g.plotRect.setWidth(1);
    if (g.plotRect.height() < 1)
        g.plotRect.setHeight(1);
    return g;
}

std::vector<Axis*> PlotWidget::verticalAxes() const {
    std::vector<Axis*> out{m_left.get()};
    for (const auto& a : m_custom)
        out.push_back(a.get());
    return out;
}

void PlotWidget::computeRanges(const PlotGeometry& g, RenderContext& ctx, bool record) const {
    ctx.size = g.chartRect.size();
    ctx.geometry = g;
    ctx.background = m_background;

    double xmin = 0.0, xmax = 1.0;
    if (m_bottom->isAutomatic()) {
        const Series* ps = pagingSeries();
        if (m_pageSize > 0 && ps && ps->count() > 0) {
            const int first = std::min(m_page * m_pageSize, ps->count() - 1);
            const double x0 = ps->x(first);
            xmin = x0 - 0.5;
            xmax = x0 + m_pageSize - 0.5;
        } else {
            double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
            for (const auto& s : m_series) {
                if (s->count() == 0)
                    continue;
                if (s->isSortedByX()) {
                    lo = std::min(lo, s->x(0));
                    hi = std::max(hi, s->x(s->count() - 1));
                } else {
                    const auto [mn, mx] = std::minmax_element(s->xValues().begin(), s->xValues().end());
                    lo = std::min(lo, *mn);
                    hi = std::max(hi, *mx);
                }
            }
            if (lo <= hi) {
                xmin = lo - 0.5;
                xmax = hi + 0.5;
            }
        }
    } else {
        xmin = m_bottom->minimum();
        xmax = m_bottom->maximum();
    }
    ctx.x = AxisMap{xmin,
                    xmax,
                    static_cast<double>(g.plotRect.left()),
                    static_cast<double>(g.plotRect.left() + g.plotRect.width()),
                    false,
                    10.0};

    ctx.visible.clear();
    ctx.visible.reserve(m_series.size());
    for (const auto& s : m_series) {
        ctx.visible.push_back(s->indexRange(xmin, xmax));
        if (record) {
            s->m_firstVisible = ctx.visible.back().first;
            s->m_lastVisible = ctx.visible.back().second;
        }
    }
    if (record) {
        m_bottom->m_shownMin = xmin;
        m_bottom->m_shownMax = xmax;
    }

    ctx.verticals.clear();
    for (Axis* a : verticalAxes()) {
        const QRect band = g.bandRect(a->bandStart(), a->bandEnd());
        double lo = a->minimum(), hi = a->maximum();
        if (a->isAutomatic()) {
            bool any = false;
            for (size_t i = 0; i < m_series.size(); ++i) {
                const Series* s = m_series[i].get();
                if (s->m_axis != a || !s->isActive())
                    continue;
                double slo, shi;
                if (!s->yExtent(ctx.visible[i].first, ctx.visible[i].second, slo, shi))
                    continue;
                lo = any ? std::min(lo, slo) : slo;
                hi = any ? std::max(hi, shi) : shi;
                any = true;
            }
            if (!any) {
                lo = 0.0;
                hi = 1.0;
            } else if (lo == hi) {
                const double d = lo == 0.0 ? 1.0 : std::abs(lo) * 0.05;
                lo -= d;
                hi += d;
            }
        }
        if (record) {
            a->m_shownMin = lo;
            a->m_shownMax = hi;
        }
        AxisMap m{lo,
                  hi,
                  static_cast<double>(band.top() + band.height()),
                  static_cast<double>(band.top()),
                  a->isLogarithmic(),
                  a->logBase()};
        ctx.verticals.push_back({a, m, band});
    }
}

PaneMap PlotWidget::paneMap(const Axis* verticalAxis) const {
    if (!m_last->verticals.empty() && m_last->size == geometryForSize(size()).chartRect.size())
        return m_last->pane(verticalAxis);
    RenderContext ctx;
    computeRanges(geometryForSize(size()), ctx, false);
    return ctx.pane(verticalAxis);
}

// ---- painting ----

void PlotWidget::paintAxes(QPainter& p, const RenderContext& ctx, bool grid) const {
    const QRect plotRect = ctx.geometry.plotRect;
    for (const RenderContext::Vertical& v : ctx.verticals) {
        const Axis* a = v.axis;
        if (v.band.height() <= 0 || !a->isVisible())
            continue;
        const std::vector<double> values = ticks(v.map, v.band.height(), 28.0, false);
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
                const int ty = std::clamp(y + fm.ascent() / 2 - 1, v.band.top() + fm.ascent(),
                                          std::max(v.band.top() + fm.ascent(), v.band.bottom()));
                p.drawText(plotRect.left() - 6 - w, ty, text);
            }
        }
        if (!a->title().isEmpty()) {
            p.save();
            p.setPen(a->labelColor());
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
    int x = ctx.geometry.plotRect.left() + 4;
    const int y = ctx.geometry.plotRect.top() + 1;
    for (const auto& s : m_series) {
        if (!s->showInLegend() || !s->isActive())
            continue;
        s->paintLegendSymbol(p, QRect(x, y, 14, fm.height()));
        x += 17;
        p.setPen(m_legendColor);
        p.drawText(x, y + fm.ascent(), s->title());
        x += fm.horizontalAdvance(s->title()) + 10;
    }
}

void PlotWidget::render(QPainter& p, QSize size) {
    const PlotGeometry g = geometryForSize(size);
    RenderContext& ctx = *m_last;
    computeRanges(g, ctx, true);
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

    for (size_t i = 0; i < m_series.size(); ++i) {
        const Series* s = m_series[i].get();
        if (!s->isActive())
            continue;
        const RenderContext::Vertical* v = ctx.find(s->m_axis);
        if (!v || v->band.height() <= 0)
            continue;
        p.setClipRect(QRect(g.plotRect.left(), v->band.top(), g.plotRect.width(), v->band.height()));
        s->paint(p, ctx, ctx.visible[i].first, ctx.visible[i].second);
    }
    p.setClipRect(g.plotRect);
    m_drawTool->paint(p, ctx);
    p.setClipping(false);

    paintAxes(p, ctx, false);
    paintLegend(p, ctx);
    for (const auto& a : m_annotations)
        a->paint(p, ctx);
    m_pageTool->paint(p, ctx);
}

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
    for (const auto& s : m_series) {
        if (s->source() == source && s.get() != source) {
            s->recompute();
            refreshSource(s.get());
        }
    }
    invalidate();
}

void PlotWidget::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    bool painted = false;
    if (m_dirty || m_cache.size() != pixels) {
        if (m_cache.size() != pixels)
            m_cache = QImage(pixels, QImage::Format_RGB32);
        m_cache.setDevicePixelRatio(dpr);
        QPainter cp(&m_cache);
        render(cp, size());
        m_dirty = false;
        painted = true;
    }
    QPainter p(this);
    p.drawImage(0, 0, m_cache);
    m_cursor->paint(p, *m_last);
    m_drawTool->paintRubberBand(p, *m_last);
    if (!m_labelText.isEmpty() && m_labelAxis) {
        const QFontMetrics fm(m_labelAxis->labelFont());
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
    p.end();
    if (painted)
        emit afterPaint();
}

void PlotWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_dirty = true;
    emit resized();
}

void PlotWidget::mousePressEvent(QMouseEvent* event) {
    emit mouseDown(event);
    m_press = Press::None;
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const PlotGeometry g = geometryForSize(size());
    if (const int step = m_pageTool->buttonAt(pos, g.chartRect)) {
        setCurrentPage(m_page + step);
        m_press = Press::Tool;
        return;
    }
    if (m_drawTool->press(pos)) {
        m_press = Press::Tool;
        return;
    }
    const QRect axisStrip(g.plotRect.left(), g.plotRect.bottom() + 1, g.plotRect.width(),
                          g.chartRect.bottom() - g.plotRect.bottom());
    if (m_axisScroll->isActive() && axisStrip.contains(pos))
        m_press = Press::AxisScroll;
    else if (m_panning && g.plotRect.contains(pos))
        m_press = Press::Pan;
    else
        return;
    m_pressPos = pos;
    m_pressMin = m_bottom->shownMinimum();
    m_pressMax = m_bottom->shownMaximum();
}

void PlotWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const PlotGeometry g = geometryForSize(size());
    if (m_press == Press::Tool) {
        m_drawTool->move(pos);
    } else if (m_press == Press::Pan || m_press == Press::AxisScroll) {
        const double perPixel = (m_pressMax - m_pressMin) / std::max(1, g.plotRect.width());
        double delta = -(pos.x() - m_pressPos.x()) * perPixel;
        if (m_press == Press::AxisScroll && m_axisScroll->isInverted())
            delta = -delta;
        const double oldMin = m_bottom->shownMinimum();
        m_bottom->setRange(m_pressMin + delta, m_pressMax + delta);
        m_bottom->m_shownMin = m_pressMin + delta;
        m_bottom->m_shownMax = m_pressMax + delta;
        if (m_bottom->shownMinimum() != oldMin)
            emit scrolled();
    }
    if (m_cursor->isActive()) {
        if (g.plotRect.contains(pos)) {
            m_cursor->m_pos = pos;
            m_labelText.clear();
            const PaneMap pm = paneMap(m_cursor->verticalAxis());
            emit cursorChanged(pos, pm.x.toValue(pos.x()), pm.y.toValue(pos.y()));
            update();
        } else if (m_cursor->m_pos.x() >= 0) {
            m_cursor->m_pos = QPoint(-1, -1);
            m_labelText.clear();
            update();
        }
    }
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseUp(event);
    if (m_press == Press::Tool)
        m_drawTool->release(event->position().toPoint());
    m_press = Press::None;
}

void PlotWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    emit doubleClicked(event);
    mousePressEvent(event);
}

void PlotWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (m_cursor->m_pos.x() >= 0) {
        m_cursor->m_pos = QPoint(-1, -1);
        m_labelText.clear();
        update();
    }
}

} // namespace plot
