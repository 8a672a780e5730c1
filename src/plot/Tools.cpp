#include "Tools.h"

#include "Axis.h"
#include "PlotRender.h"
#include "PlotWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace plot {

namespace {

QStringList textLines(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return t.split(QLatin1Char('\r'));
}

bool darkColour(const QColor& c) {
    return c.lightness() < 128;
}

QPoint positionOf(const QMouseEvent& event) {
    return event.position().toPoint();
}

const QColor kLime(0, 255, 0);

} // namespace

// ---- every tool ----

Tool::~Tool() = default;

bool Tool::press(const QMouseEvent&) {
    return false;
}

void Tool::move(const QMouseEvent&) {}

void Tool::release(const QMouseEvent&) {}

bool Tool::key(const QKeyEvent&) {
    return false;
}

void Tool::leave() {}

void Tool::paint(QPainter&, const RenderContext&) const {}

void Tool::paintOverlay(QPainter&, const RenderContext&) const {}

// ---- annotation ----

// Boxes are painted over the picture, so their changes only need a new frame.
void Annotation::changed() {
    m_plot->update();
}

void Annotation::setText(const QString& text) {
    if (m_text == text)
        return;
    m_text = text;
    changed();
}

void Annotation::setPosition(double leftPercent, double topPercent) {
    m_left = leftPercent;
    m_top = topPercent;
    changed();
}

void Annotation::setTextColor(const QColor& c) {
    m_textColor = c;
    changed();
}

void Annotation::setFont(const QFont& f) {
    m_font = f;
    changed();
}

void Annotation::setBackground(const QColor& c) {
    m_background = c;
    changed();
}

void Annotation::setBorderColor(const QColor& c) {
    m_border = c;
    changed();
}

void Annotation::setRounded(bool on) {
    m_rounded = on;
    changed();
}

void Annotation::setVisible(bool on) {
    m_visible = on;
    changed();
}

QRect Annotation::boxRect(QSize size) const {
    const QStringList lines = textLines(m_text);
    const QFontMetrics fm(m_font);
    int w = 0;
    for (const QString& l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    return QRect(static_cast<int>(size.width() * m_left / 100.0),
                 static_cast<int>(size.height() * m_top / 100.0), w + 8,
                 fm.height() * static_cast<int>(lines.size()) + 6);
}

void Annotation::paint(QPainter& p, QSize size) const {
    if (!m_visible)
        return;
    const QStringList lines = textLines(m_text);
    const QFontMetrics fm(m_font);
    const QRect box = boxRect(size);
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
        p.drawText(box.left() + 4, box.top() + 3 + i * fm.height() + fm.ascent(), lines.at(i));
}

// ---- cursor ----

void CursorTool::setActive(bool on) {
    if (m_active == on)
        return;
    m_active = on;
    if (!on)
        m_pos = QPoint(-1, -1);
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

void CursorTool::moveTo(QPoint pos) {
    if (pos == m_pos)
        return;
    m_pos = pos;
    // A new position of the cursor takes the label of the old one away.
    m_plot->m_labelText.clear();
    m_plot->update();
}

void CursorTool::move(const QMouseEvent& event) {
    if (!m_active)
        return;
    const QPoint pos = positionOf(event);
    if (!m_plot->geometryForSize(m_plot->size()).plotRect.contains(pos)) {
        moveTo(QPoint(-1, -1));
        return;
    }
    moveTo(pos);
    const PaneMap pm = m_plot->paneMap(m_axis);
    emit m_plot->cursorChanged(pos, pm.x.toValue(pos.x()), pm.y.toValue(pos.y()));
}

void CursorTool::leave() {
    moveTo(QPoint(-1, -1));
}

QRect CursorTool::paintedRect(const RenderContext& ctx, QPoint pos) const {
    if (m_style == Style::Scope)
        return QRect(pos - QPoint(4, 4), QSize(9, 9));
    const VerticalView* v = ctx.find(m_axis);
    return m_fullChart || !v ? ctx.geometry.chartRect
                             : QRect(ctx.geometry.plotRect.left(), v->band.top(),
                                     ctx.geometry.plotRect.width(), v->band.height());
}

void CursorTool::paintOverlay(QPainter& p, const RenderContext& ctx) const {
    if (!m_active || m_pos.x() < 0)
        return;
    p.setPen(m_pen);
    if (m_style == Style::Scope) {
        p.drawEllipse(m_pos, 3, 3);
        return;
    }
    const QRect lines = paintedRect(ctx, m_pos);
    if (m_style == Style::Horizontal || m_style == Style::Both)
        p.drawLine(lines.left(), m_pos.y(), lines.right(), m_pos.y());
    if (m_style == Style::Vertical || m_style == Style::Both)
        p.drawLine(m_pos.x(), lines.top(), m_pos.x(), lines.bottom());
}

// ---- scrolling ----

void ScrollingTool::begin(int x) {
    m_dragging = true;
    m_pressX = x;
    m_pressMin = m_plot->bottomAxis()->shownMinimum();
    m_pressMax = m_plot->bottomAxis()->shownMaximum();
}

void ScrollingTool::move(const QMouseEvent& event) {
    if (!m_dragging)
        return;
    const int width = std::max(1, m_plot->geometryForSize(m_plot->size()).plotRect.width());
    const double perPixel = (m_pressMax - m_pressMin) / width;
    double delta = -(positionOf(event).x() - m_pressX) * perPixel;
    if (inverted())
        delta = -delta;
    m_plot->scrollHorizontally(m_pressMin + delta, m_pressMax + delta);
}

void ScrollingTool::release(const QMouseEvent&) {
    m_dragging = false;
}

bool AxisScrollTool::press(const QMouseEvent& event) {
    const PlotGeometry g = m_plot->geometryForSize(m_plot->size());
    const QRect axisStrip(g.plotRect.left(), g.plotRect.bottom() + 1, g.plotRect.width(),
                          g.chartRect.bottom() - g.plotRect.bottom());
    if (!axisStrip.contains(positionOf(event)))
        return false;
    begin(positionOf(event).x());
    return true;
}

bool PanTool::press(const QMouseEvent& event) {
    if (!m_plot->geometryForSize(m_plot->size()).plotRect.contains(positionOf(event)))
        return false;
    begin(positionOf(event).x());
    return true;
}

// ---- drawing tool ----

DrawTool::DrawTool(PlotWidget* plot) : Tool(plot) {}

void DrawTool::setActive(bool on) {
    if (m_active == on)
        return;
    m_active = on;
    m_editor.cancel();
    m_plot->invalidate();
}

void DrawTool::setPen(const QPen& pen) {
    m_pen = pen;
    m_plot->invalidate();
}

void DrawTool::setLabelFont(const QFont& font) {
    m_labelFont = font;
    m_labelsReady = false;
    m_plot->invalidate();
}

void DrawTool::setVerticalAxis(Axis* axis) {
    m_axis = axis;
    m_plot->invalidate();
}

void DrawTool::addShape(const Shape& s) {
    m_editor.add(s);
    m_plot->invalidate();
}

void DrawTool::setSelectedIndex(int index) {
    m_editor.setSelectedIndex(index);
    m_plot->invalidate();
}

void DrawTool::deleteSelected() {
    if (m_editor.selectedIndex() < 0)
        return;
    m_editor.deleteSelected();
    m_plot->invalidate();
}

void DrawTool::clear() {
    m_editor.clear();
    m_plot->invalidate();
}

int DrawTool::hitTest(QPoint pixel) const {
    return m_editor.hitTest(m_plot->paneMap(m_axis), QPointF(pixel));
}

void DrawTool::afterEdit(unsigned revisionBefore) {
    if (m_editor.revision() != revisionBefore)
        m_plot->invalidate();
    else
        m_plot->update();
}

bool DrawTool::press(const QMouseEvent& event) {
    const unsigned before = m_editor.revision();
    const bool taken = m_editor.press(m_plot->paneMap(m_axis), positionOf(event));
    afterEdit(before);
    return taken;
}

void DrawTool::move(const QMouseEvent& event) {
    if (!isDragging())
        return;
    const unsigned before = m_editor.revision();
    m_editor.move(m_plot->paneMap(m_axis), positionOf(event));
    afterEdit(before);
}

void DrawTool::release(const QMouseEvent& event) {
    const unsigned before = m_editor.revision();
    m_editor.release(m_plot->paneMap(m_axis), positionOf(event));
    afterEdit(before);
}

bool DrawTool::key(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Escape || !isDragging())
        return false;
    const unsigned before = m_editor.revision();
    m_editor.cancel();
    afterEdit(before);
    return true;
}

const std::array<QStaticText, 10>& DrawTool::labels() const {
    if (!m_labelsReady) {
        const auto levels = fibonacciLevels();
        for (size_t i = 0; i < m_labels.size() && i < levels.size(); ++i) {
            m_labels[i] = QStaticText(QString::fromLatin1(levels[i].label));
            m_labels[i].setPerformanceHint(QStaticText::AggressiveCaching);
            m_labels[i].prepare(QTransform(), m_labelFont);
        }
        m_labelsReady = true;
    }
    return m_labels;
}

void DrawTool::paint(QPainter& p, const RenderContext& ctx) const {
    const std::vector<Shape>& shapes = m_editor.shapes();
    if (!m_active || shapes.empty())
        return;
    const PaneMap pm = ctx.pane(m_axis);
    const QRectF plotRect(ctx.geometry.plotRect);
    const auto levels = fibonacciLevels();
    const std::array<QStaticText, 10>& texts = labels();
    const QFontMetrics fm(m_labelFont);
    const int labelWidth = fm.horizontalAdvance(QStringLiteral("161.8%")) + 4;

    // Everything is gathered first and drawn in a few calls per pen: hundreds of shapes then
    // cost little more than a handful.
    std::vector<QLineF> solid, dotted;
    std::vector<QRectF> rects, ellipses;
    struct Label {
        QPointF at;
        size_t level;
    };
    std::vector<Label> solidLabels, limeLabels;
    for (const Shape& s : shapes) {
        const QPointF a = pm.toPixel(s.start.x(), s.start.y());
        const QPointF b = pm.toPixel(s.end.x(), s.end.y());
        const bool fib = s.style == ShapeStyle::Fibonacci;
        const QRectF bounds =
            shapePixelBounds(s.style, a, b).adjusted(-1, -fm.height(), fib ? labelWidth : 1, 1);
        if (!bounds.intersects(plotRect))
            continue;
        switch (s.style) {
        case ShapeStyle::Line:
            solid.emplace_back(a, b);
            break;
        case ShapeStyle::Rectangle:
            rects.push_back(QRectF(a, b).normalized());
            break;
        case ShapeStyle::Ellipse:
            ellipses.push_back(QRectF(a, b).normalized());
            break;
        case ShapeStyle::Fibonacci:
            for (size_t k = 0; k < levels.size(); ++k) {
                const int y = fibonacciLevelPixel(a.y(), b.y(), levels[k].level);
                (levels[k].dotted ? dotted : solid).emplace_back(a.x(), y, b.x(), y);
                // Written at the right end of the line, standing on it.
                (levels[k].dotted ? limeLabels : solidLabels)
                    .push_back({QPointF(b.x() + 2, y - 1 - fm.ascent()), k});
            }
            break;
        }
    }

    p.save();
    p.setClipRect(ctx.geometry.plotRect);
    p.setBrush(Qt::NoBrush);
    QPen pen = m_pen;
    pen.setStyle(Qt::SolidLine);
    p.setPen(pen);
    p.drawLines(solid.data(), static_cast<int>(solid.size()));
    p.drawRects(rects.data(), static_cast<int>(rects.size()));
    for (const QRectF& r : ellipses)
        p.drawEllipse(r);
    p.setFont(m_labelFont);
    for (const Label& l : solidLabels)
        p.drawStaticText(l.at, texts[l.level]);
    p.setPen(QPen(kLime, 1, Qt::DotLine));
    p.drawLines(dotted.data(), static_cast<int>(dotted.size()));
    p.setPen(kLime);
    for (const Label& l : limeLabels)
        p.drawStaticText(l.at, texts[l.level]);

    const int selected = m_editor.selectedIndex();
    if (selected >= 0) {
        const Shape& s = shapes[static_cast<size_t>(selected)];
        // End squares: silver on a dark chart, black on a light one.
        const QColor c = darkColour(ctx.background) ? QColor(192, 192, 192) : QColor(Qt::black);
        for (QPointF q : {pm.toPixel(s.start.x(), s.start.y()), pm.toPixel(s.end.x(), s.end.y())})
            p.fillRect(
                QRectF(q.x() - kShapeHandle / 2.0, q.y() - kShapeHandle / 2.0, kShapeHandle, kShapeHandle),
                c);
    }
    p.restore();
}

void DrawTool::paintOverlay(QPainter& p, const RenderContext& ctx) const {
    if (!m_active || m_editor.drag() != ShapeEditor::Drag::NewShape)
        return;
    const QPoint from = m_editor.pressPixel(), to = m_editor.currentPixel();
    p.save();
    p.setClipRect(ctx.geometry.plotRect);
    // Inverting pen: visible on any background.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    const QRect r = QRect(from, to).normalized();
    switch (m_editor.newShapeStyle()) {
    case ShapeStyle::Line:
        p.drawLine(from, to);
        break;
    case ShapeStyle::Fibonacci:
        p.drawLine(from.x(), from.y(), to.x(), from.y());
        p.drawLine(from.x(), to.y(), to.x(), to.y());
        break;
    case ShapeStyle::Rectangle:
        p.drawRect(r);
        break;
    case ShapeStyle::Ellipse:
        p.drawEllipse(r);
        break;
    }
    p.restore();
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

bool PageNumberTool::press(const QMouseEvent& event) {
    const int step = buttonAt(positionOf(event), m_plot->geometryForSize(m_plot->size()).chartRect);
    if (step == 0)
        return false;
    m_plot->setCurrentPage(m_plot->currentPage() + step);
    return true;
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
