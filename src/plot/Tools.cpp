#include "Tools.h"

#include "Axis.h"
#include "Indicators.h"
#include "PlotRender.h"
#include "PlotWidget.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace plot {

namespace {

constexpr double kHitDistance = 2.0; // pixels
constexpr int kHandle = 6;           // selection squares, pixels

QStringList textLines(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return t.split(QLatin1Char('\r'));
}

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    double t = len2 == 0.0 ? 0.0 : QPointF::dotProduct(p - a, d) / len2;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + d * t - p;
    return std::sqrt(q.x() * q.x() + q.y() * q.y());
}

bool darkColour(const QColor& c) {
    return c.lightness() < 128;
}

} // namespace

// ---- annotation ----

void Annotation::setText(const QString& text) {
    if (m_text == text)
        return;
    m_text = text;
    m_plot->invalidate();
}

void Annotation::setPosition(double leftPercent, double topPercent) {
    m_left = leftPercent;
    m_top = topPercent;
    m_plot->invalidate();
}

void Annotation::setTextColor(const QColor& c) {
    m_textColor = c;
    m_plot->invalidate();
}

void Annotation::setFont(const QFont& f) {
    m_font = f;
    m_plot->invalidate();
}

void Annotation::setBackground(const QColor& c) {
    m_background = c;
    m_plot->invalidate();
}

void Annotation::setBorderColor(const QColor& c) {
    m_border = c;
    m_plot->invalidate();
}

void Annotation::setRounded(bool on) {
    m_rounded = on;
    m_plot->invalidate();
}

void Annotation::setVisible(bool on) {
    m_visible = on;
    m_plot->invalidate();
}

void Annotation::paint(QPainter& p, const RenderContext& ctx) const {
    if (!m_visible)
        return;
    const QStringList lines = textLines(m_text);
    const QFontMetrics fm(m_font);
    int w = 0;
    for (const QString& l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    const int lineH = fm.height();
    const QRect box(static_cast<int>(ctx.size.width() * m_left / 100.0),
                    static_cast<int>(ctx.size.height() * m_top / 100.0), w + 8,
                    lineH * static_cast<int>(lines.size()) + 6);
    if (m_background.isValid() || m_border.isValid()) {
        p.setPen(m_border.isValid() ? QPen(m_border) : QPen(Qt::NoPen));
        p.setBrush(m_background.isValid() ? QBrush(m_background) : QBrush(Qt::NoBrush));
        if (m_rounded)
            p.drawRoundedRect(box.adjusted(0, 0, -1, -1), 4, 4);
        else
            p.drawRect(box.adjusted(0, 0, -1, -1));
        p.setBrush(Qt::NoBrush);
    }
    p.setFont(m_font);
    p.setPen(m_textColor);
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(box.left() + 4, box.top() + 3 + i * lineH + fm.ascent(), lines.at(i));
}

// ---- cursor ----

void CursorTool::setActive(bool on) {
    m_active = on;
    m_plot->update();
}

void CursorTool::setStyle(Style s) {
    m_style = s;
    m_plot->update();
}

void CursorTool::setFullChart(bool on) {
    m_fullChart = on;
    m_plot->update();
}

void CursorTool::setPen(const QPen& pen) {
    m_pen = pen;
    m_plot->update();
}

void CursorTool::setVerticalAxis(Axis* axis) {
    m_axis = axis;
}

void CursorTool::paint(QPainter& p, const RenderContext& ctx) const {
    if (!m_active || m_pos.x() < 0)
        return;
    const RenderContext::Vertical* v = ctx.find(m_axis);
    const QRect lines = m_fullChart || !v ? ctx.geometry.chartRect
                                          : QRect(ctx.geometry.plotRect.left(), v->band.top(),
                                                  ctx.geometry.plotRect.width(), v->band.height());
    p.setPen(m_pen);
    if (m_style == Style::Scope) {
        p.drawEllipse(m_pos, 3, 3);
        return;
    }
    if (m_style == Style::Horizontal || m_style == Style::Both)
        p.drawLine(lines.left(), m_pos.y(), lines.right(), m_pos.y());
    if (m_style == Style::Vertical || m_style == Style::Both)
        p.drawLine(m_pos.x(), lines.top(), m_pos.x(), lines.bottom());
}

// ---- drawing tool ----

void DrawTool::setActive(bool on) {
    if (m_active == on)
        return;
    m_active = on;
    m_drag = Drag::None;
    m_plot->invalidate();
}

void DrawTool::setPen(const QPen& pen) {
    m_pen = pen;
    m_plot->invalidate();
}

void DrawTool::setVerticalAxis(Axis* axis) {
    m_axis = axis;
    m_plot->invalidate();
}

void DrawTool::addShape(const Shape& s) {
    m_shapes.push_back(s);
    m_plot->invalidate();
}

void DrawTool::setSelectedIndex(int index) {
    m_selected = index >= 0 && index < static_cast<int>(m_shapes.size()) ? index : -1;
    m_plot->invalidate();
}

void DrawTool::deleteSelected() {
    if (m_selected < 0)
        return;
    m_shapes.erase(m_shapes.begin() + m_selected);
    m_selected = -1;
    m_drag = Drag::None;
    m_plot->invalidate();
}

void DrawTool::clear() {
    m_shapes.clear();
    m_selected = -1;
    m_drag = Drag::None;
    m_plot->invalidate();
}

int DrawTool::hitTest(QPoint pixel) const {
    const PaneMap pm = m_plot->paneMap(m_axis);
    const QPointF p(pixel);
    for (int i = static_cast<int>(m_shapes.size()) - 1; i >= 0; --i) {
        const Shape& s = m_shapes[static_cast<size_t>(i)];
        const QPointF a = pm.toPixel(s.start.x(), s.start.y());
        const QPointF b = pm.toPixel(s.end.x(), s.end.y());
        bool hit = false;
        switch (s.style) {
        case ShapeStyle::Line:
            hit = distanceToSegment(p, a, b) <= kHitDistance;
            break;
        case ShapeStyle::Fibonacci:
            hit = distanceToSegment(p, a, QPointF(b.x(), a.y())) <= kHitDistance ||
                  distanceToSegment(p, QPointF(a.x(), b.y()), b) <= kHitDistance;
            break;
        case ShapeStyle::Rectangle:
        case ShapeStyle::Ellipse:
            hit = QRectF(a, b)
                      .normalized()
                      .adjusted(-kHitDistance, -kHitDistance, kHitDistance, kHitDistance)
                      .contains(p);
            break;
        }
        if (hit)
            return i;
    }
    return -1;
}

bool DrawTool::press(QPoint pixel) {
    if (!m_active)
        return false;
    const PaneMap pm = m_plot->paneMap(m_axis);
    m_pressPixel = m_lastPixel = pixel;
    // An end square of the selected shape takes the press before any shape body.
    if (m_selected >= 0) {
        const Shape& s = m_shapes[static_cast<size_t>(m_selected)];
        const QPointF a = pm.toPixel(s.start.x(), s.start.y());
        const QPointF b = pm.toPixel(s.end.x(), s.end.y());
        const double reach = kHandle / 2.0 + 1.0;
        auto near = [&](QPointF q) {
            return std::abs(q.x() - pixel.x()) <= reach && std::abs(q.y() - pixel.y()) <= reach;
        };
        if (near(b) || near(a)) {
            m_drag = near(b) ? Drag::EndEnd : Drag::StartEnd;
            m_pressShape = s;
            return true;
        }
    }
    const int hit = hitTest(pixel);
    if (hit >= 0) {
        m_selected = hit;
        m_drag = Drag::WholeShape;
        m_pressShape = m_shapes[static_cast<size_t>(hit)];
        m_plot->invalidate();
        return true;
    }
    if (m_selected >= 0) {
        m_selected = -1;
        m_plot->invalidate();
    }
    if (!m_enabled)
        return false;
    m_drag = Drag::NewShape;
    m_plot->update();
    return true;
}

void DrawTool::move(QPoint pixel) {
    if (m_drag == Drag::None)
        return;
    m_lastPixel = pixel;
    if (m_drag == Drag::NewShape) {
        m_plot->update(); // rubber band only
        return;
    }
    const PaneMap pm = m_plot->paneMap(m_axis);
    Shape& s = m_shapes[static_cast<size_t>(m_selected)];
    const QPointF delta = QPointF(pixel - m_pressPixel);
    auto movedPoint = [&](QPointF value) { return pm.toValue(pm.toPixel(value.x(), value.y()) + delta); };
    if (m_drag == Drag::WholeShape) {
        s.start = movedPoint(m_pressShape.start);
        s.end = movedPoint(m_pressShape.end);
    } else if (m_drag == Drag::StartEnd) {
        s.start = movedPoint(m_pressShape.start);
    } else {
        s.end = movedPoint(m_pressShape.end);
    }
    m_plot->invalidate();
}

void DrawTool::release(QPoint pixel) {
    if (m_drag == Drag::None)
        return;
    move(pixel);
    if (m_drag == Drag::NewShape) {
        const QPoint d = pixel - m_pressPixel;
        if (d.x() != 0 || d.y() != 0) {
            const PaneMap pm = m_plot->paneMap(m_axis);
            m_shapes.push_back({pm.toValue(QPointF(m_pressPixel)), pm.toValue(QPointF(pixel)), m_newStyle});
            m_selected = static_cast<int>(m_shapes.size()) - 1;
        }
        m_plot->invalidate();
    }
    m_drag = Drag::None;
}

void DrawTool::paint(QPainter& p, const RenderContext& ctx) const {
    if (!m_active || m_shapes.empty())
        return;
    const PaneMap pm = ctx.pane(m_axis);
    QPen pen = m_pen;
    pen.setStyle(Qt::SolidLine);
    QPen lime(QColor(0, 255, 0), 1, Qt::DotLine);
    const QFontMetrics fm(p.font());
    for (const Shape& s : m_shapes) {
        const QPointF a = pm.toPixel(s.start.x(), s.start.y());
        const QPointF b = pm.toPixel(s.end.x(), s.end.y());
        p.setPen(pen);
        switch (s.style) {
        case ShapeStyle::Line:
            p.drawLine(a, b);
            break;
        case ShapeStyle::Rectangle:
            p.drawRect(QRectF(a, b).normalized());
            break;
        case ShapeStyle::Ellipse:
            p.drawEllipse(QRectF(a, b).normalized());
            break;
        case ShapeStyle::Fibonacci:
            for (const FibonacciLevel& level : fibonacciLevels()) {
                const int y = fibonacciLevelPixel(a.y(), b.y(), level.level);
                const QPen& lp = level.dotted ? lime : pen;
                p.setPen(lp);
                p.drawLine(QPointF(a.x(), y), QPointF(b.x(), y));
                p.drawText(QPointF(b.x() + 2, y - 1), QString::fromLatin1(level.label));
            }
            break;
        }
    }
    if (m_selected >= 0) {
        const Shape& s = m_shapes[static_cast<size_t>(m_selected)];
        const QColor c = darkColour(ctx.background) ? QColor(192, 192, 192) : QColor(Qt::black);
        for (QPointF q : {pm.toPixel(s.start.x(), s.start.y()), pm.toPixel(s.end.x(), s.end.y())})
            p.fillRect(QRectF(q.x() - kHandle / 2.0, q.y() - kHandle / 2.0, kHandle, kHandle), c);
    }
}

void DrawTool::paintRubberBand(QPainter& p, const RenderContext& ctx) const {
    Q_UNUSED(ctx);
    if (m_drag != Drag::NewShape)
        return;
    // Inverting pen: visible on any background.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    const QRect r = QRect(m_pressPixel, m_lastPixel).normalized();
    switch (m_newStyle) {
    case ShapeStyle::Line:
        p.drawLine(m_pressPixel, m_lastPixel);
        break;
    case ShapeStyle::Fibonacci:
        p.drawLine(m_pressPixel.x(), m_pressPixel.y(), m_lastPixel.x(), m_pressPixel.y());
        p.drawLine(m_pressPixel.x(), m_lastPixel.y(), m_lastPixel.x(), m_lastPixel.y());
        break;
    case ShapeStyle::Rectangle:
        p.drawRect(r);
        break;
    case ShapeStyle::Ellipse:
        p.drawEllipse(r);
        break;
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// ---- page number ----

void PageNumberTool::setVisible(bool on) {
    m_visible = on;
    m_plot->invalidate();
}

void PageNumberTool::setFormat(const QString& format) {
    m_format = format;
    m_plot->invalidate();
}

QString PageNumberTool::text() const {
    return QString::asprintf(m_format.toUtf8().constData(), m_plot->currentPage() + 1, m_plot->pageCount());
}

void PageNumberTool::setTextColor(const QColor& c) {
    m_color = c;
    m_plot->invalidate();
}

void PageNumberTool::setFont(const QFont& f) {
    m_font = f;
    m_plot->invalidate();
}

QRect PageNumberTool::area(const QRect& chartRect) const {
    const QFontMetrics fm(m_font);
    const int h = fm.height() + 4;
    const int w = fm.horizontalAdvance(text()) + 8 + 2 * (h + 2);
    return QRect(chartRect.right() - w - 4, chartRect.bottom() - h - 2, w, h);
}

int PageNumberTool::buttonAt(QPoint pixel, const QRect& chartRect) const {
    if (!m_visible)
        return 0;
    const QRect a = area(chartRect);
    if (!a.contains(pixel))
        return 0;
    const int h = a.height();
    if (pixel.x() >= a.right() - h + 1)
        return 1;
    if (pixel.x() >= a.right() - 2 * h - 1)
        return -1;
    return 0;
}

void PageNumberTool::paint(QPainter& p, const RenderContext& ctx) const {
    if (!m_visible)
        return;
    const QRect a = area(ctx.geometry.chartRect);
    const int h = a.height();
    p.setFont(m_font);
    p.setPen(m_color);
    p.drawText(QRect(a.left(), a.top(), a.width() - 2 * (h + 2), h), Qt::AlignCenter, text());
    const QRect prev(a.right() - 2 * h - 1, a.top(), h, h);
    const QRect next(a.right() - h + 1, a.top(), h, h);
    p.drawRect(prev.adjusted(0, 0, -1, -1));
    p.drawRect(next.adjusted(0, 0, -1, -1));
    p.drawText(prev, Qt::AlignCenter, QStringLiteral("<"));
    p.drawText(next, Qt::AlignCenter, QStringLiteral(">"));
}

} // namespace plot
