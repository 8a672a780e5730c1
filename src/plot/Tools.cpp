/*
 * Implements the interactive tools of a PlotWidget: text annotations, a crosshair cursor,
 * horizontal scrolling by dragging the axis strip or the plot, a shape drawing tool backed by a
 * ShapeEditor, draggable price lines with labels and a remove cross, and a page number box with
 * previous/next buttons. Every tool keeps a pointer to its widget and reports changes in one of
 * two ways: invalidate() when the chart picture itself must be drawn again, or update()
 * (overlayChanged() for annotations) when only a new frame is needed. paint() draws into the
 * picture, while paintOverlay() draws on top of it each frame, which is how rubber bands and
 * dragged lines move without rebuilding the picture. Mouse handling runs press, move, release;
 * press returns true when the tool takes the gesture.
 */
#include "Tools.h"

#include "Axis.h"
#include "PixelWriter.h"
#include "PlotRender.h"
#include "PlotWidget.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace plot {

namespace {

// Lightness runs 0..255, so anything below the middle counts as dark; it picks the colour of the
// selection handles.
bool darkColour(const QColor& c) {
    return c.lightness() < 128;
}

// Rounds the event's floating-point position to whole pixels, which all the tools' hit tests and
// geometry work in.
QPoint positionOf(const QMouseEvent& event) {
    return event.position().toPoint();
}

// Colour of the dotted Fibonacci levels and of their labels, whatever the tool's pen colour is.
const QColor kLime(0, 255, 0);

} // namespace

// ---- every tool ----

Tool::~Tool() = default;

// The default declines every press; returning false tells the caller this tool did not take the
// event.
bool Tool::press(const QMouseEvent&) {
    return false;
}

void Tool::move(const QMouseEvent&) {}

void Tool::release(const QMouseEvent&) {}

// The default declines every key, like press().
bool Tool::key(const QKeyEvent&) {
    return false;
}

void Tool::leave() {}

void Tool::paint(QPainter&, const RenderContext&) const {}

void Tool::paintOverlay(QPainter&, const RenderContext&) const {}

// ---- annotation ----

// Boxes are painted over the picture, so their changes only need a new frame.
void Annotation::changed() {
    m_plot->overlayChanged();
}

void Annotation::setText(const QString& text) {
    // Setting the same text again returns early, so no new frame is requested.
    if (m_text == text)
        return;
    m_text = text;
    changed();
}

// Both values are percentages of the widget size that boxRect() turns into pixels; they are not
// limited, so values outside 0..100 place the box partly or wholly off the chart.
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

// Width is the widest line plus 4 pixels of padding on each side, height is one font height per
// line plus 6. Example: a size of 800x600 with left 10 and top 5 puts the box at (80, 30); two
// lines, the wider 50 pixels, with a font height of 14 give a 58x34 box.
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

// Draws the box (when it has a background or border) and then each line of text inside it, in
// widget coordinates.
void Annotation::paint(QPainter& p, QSize size) const {
    if (!m_visible)
        return;
    const QStringList lines = textLines(m_text);
    const QFontMetrics fm(m_font);
    const QRect box = boxRect(size);
    // An invalid colour means "none": with neither a background nor a border only the text is
    // drawn.
    if (m_background.isValid() || m_border.isValid()) {
        p.setPen(m_border.isValid() ? QPen(m_border) : QPen(Qt::NoPen));
        p.setBrush(m_background.isValid() ? QBrush(m_background) : QBrush(Qt::NoBrush));
        // Shrinking by one pixel keeps the one-pixel outline inside boxRect(); without it the
        // outline would reach one pixel beyond the right and bottom edges.
        if (m_rounded)
            p.drawRoundedRect(box.adjusted(0, 0, -1, -1), 4, 4);
        else
            p.drawRect(box.adjusted(0, 0, -1, -1));
        // Reset so text and later drawing with this painter are not filled.
        p.setBrush(Qt::NoBrush);
    }
    p.setFont(m_font);
    p.setPen(m_textColor);
    // Each baseline is the box top plus 3 pixels of padding, one font height per earlier line and
    // the ascent.
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(box.left() + 4, box.top() + 3 + i * fm.height() + fm.ascent(), lines.at(i));
}

// ---- cursor ----

void CursorTool::setActive(bool on) {
    // Turning the cursor off also parks it at (-1, -1), the position paintOverlay() treats as
    // hidden, so it does not reappear at a stale place when turned on again.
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

// The single place where the cursor moves; an unchanged position returns early and costs no frame.
void CursorTool::moveTo(QPoint pos) {
    if (pos == m_pos)
        return;
    m_pos = pos;
    // A new position of the cursor takes the label of the old one away.
    m_plot->m_labelText.clear();
    m_plot->update();
}

// Follows the mouse only inside the plot rectangle; leaving it hides the cursor. While inside,
// cursorChanged reports the pixel and its x and y values mapped through the pane of the cursor's
// vertical axis, on every move event even when the pixel did not change.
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

// Places the cursor from code without emitting cursorChanged; ignored while the cursor is off.
void CursorTool::showAt(QPoint pos) {
    if (m_active)
        moveTo(pos);
}

void CursorTool::leave() {
    moveTo(QPoint(-1, -1));
}

// Area the cursor lines span: a 9x9 square around the point for the scope style; the whole chart
// rectangle when full-chart is on or the vertical axis has no view in this render; otherwise the
// plot's width across the band of the cursor's vertical axis.
QRect CursorTool::paintedRect(const RenderContext& ctx, QPoint pos) const {
    if (m_style == Style::Scope)
        return QRect(pos - QPoint(4, 4), QSize(9, 9));
    const VerticalView* v = ctx.find(m_axis);
    return m_fullChart || !v ? ctx.geometry.chartRect
                             : QRect(ctx.geometry.plotRect.left(), v->band.top(),
                                     ctx.geometry.plotRect.width(), v->band.height());
}

void CursorTool::paintOverlay(QPainter& p, const RenderContext& ctx) const {
    // An x below 0 marks the hidden cursor (after leave(), setActive(false) or a move outside the
    // plot).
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
    // The press pixel and the range shown at the press are kept so every move recomputes the range
    // from the start of the drag instead of adding up steps, and rounding errors cannot
    // accumulate.
    m_dragging = true;
    m_pressX = x;
    m_pressMin = m_plot->bottomAxis()->shownMinimum();
    m_pressMax = m_plot->bottomAxis()->shownMaximum();
}

void ScrollingTool::move(const QMouseEvent& event) {
    if (!m_dragging)
        return;
    // At least 1 keeps the division below finite when the plot has no width.
    const int width = std::max(1, m_plot->geometryForSize(m_plot->size()).plotRect.width());
    const double perPixel = (m_pressMax - m_pressMin) / width;
    // Example: a shown range 100..200 over 500 pixels gives 0.2 per pixel; dragging 50 pixels to
    // the right gives a delta of -10, so 90..190 is shown and the data follows the mouse.
    // inverted() flips the direction.
    double delta = -(positionOf(event).x() - m_pressX) * perPixel;
    if (inverted())
        delta = -delta;
    m_plot->scrollHorizontally(m_pressMin + delta, m_pressMax + delta);
}

// Ends the drag; the range reached by the last move stays.
void ScrollingTool::release(const QMouseEvent&) {
    m_dragging = false;
}

bool AxisScrollTool::press(const QMouseEvent& event) {
    const PlotGeometry g = m_plot->geometryForSize(m_plot->size());
    // The strip below the plot rectangle down to the chart's bottom edge, where the bottom axis is
    // drawn; presses elsewhere are left to other tools.
    const QRect axisStrip(g.plotRect.left(), g.plotRect.bottom() + 1, g.plotRect.width(),
                          g.chartRect.bottom() - g.plotRect.bottom());
    if (!axisStrip.contains(positionOf(event)))
        return false;
    begin(positionOf(event).x());
    return true;
}

// Panning starts only on a press inside the plot rectangle.
bool PanTool::press(const QMouseEvent& event) {
    if (!m_plot->geometryForSize(m_plot->size()).plotRect.contains(positionOf(event)))
        return false;
    begin(positionOf(event).x());
    return true;
}

// ---- drawing tool ----

DrawTool::DrawTool(PlotWidget* plot) : Tool(plot) {}

// Switching on or off drops any gesture in progress in the editor and redraws the picture, since
// shapes are drawn only while active.
void DrawTool::setActive(bool on) {
    if (m_active == on)
        return;
    m_active = on;
    m_editor.cancel();
    m_plot->invalidate();
}

void DrawTool::setPen(const QPen& pen) {
    // The owner sets the pen at every armed press: only a new one draws the chart again.
    if (m_pen == pen)
        return;
    // Drawing the picture again is needed because shapes are part of the picture, not the overlay.
    m_pen = pen;
    m_plot->invalidate();
}

void DrawTool::setLabelFont(const QFont& font) {
    m_labelFont = font;
    // A pixel ratio of 0 never matches a real one, so the next labelImages() call renders the
    // labels again with the new font.
    m_labelRatio = 0.0;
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

// Without a selection nothing changes and no redraw is asked for.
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

// Returns whatever index the editor reports for the pixel, hit-tested in the pane of the tool's
// vertical axis.
int DrawTool::hitTest(QPoint pixel) const {
    return m_editor.hitTest(m_plot->paneMap(m_axis), QPointF(pixel));
}

// The editor's revision changes only when its shapes change: then the picture is drawn again;
// otherwise a new frame is enough, for instance to move the rubber band drawn by paintOverlay().
void DrawTool::afterEdit(unsigned revisionBefore) {
    if (m_editor.revision() != revisionBefore)
        m_plot->invalidate();
    else
        m_plot->update();
}

// The revision is read before the editor handles the press so afterEdit() can tell whether the
// press changed any shape.
bool DrawTool::press(const QMouseEvent& event) {
    const unsigned before = m_editor.revision();
    const bool taken = m_editor.press(m_plot->paneMap(m_axis), positionOf(event));
    afterEdit(before);
    return taken;
}

void DrawTool::move(const QMouseEvent& event) {
    // Moves without a drag in progress are ignored, so hovering never repaints.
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
    // Only Escape during a drag is taken: it cancels the gesture and returns true so the key goes
    // no further.
    if (event.key() != Qt::Key_Escape || !isDragging())
        return false;
    const unsigned before = m_editor.revision();
    m_editor.cancel();
    afterEdit(before);
    return true;
}

// Label images are cached and rebuilt only when the pen colour or the device pixel ratio changes
// (a font change forces it through m_labelRatio). One image and one Sprite are made per Fibonacci
// level, at most 10; the images serve the painter path and the sprites the direct pixel path of
// paint().
const std::array<QImage, 10>& DrawTool::labelImages(qreal pixelRatio) const {
    const QRgb colour = m_pen.color().rgba();
    if (m_labelRatio == pixelRatio && m_labelColour == colour)
        return m_labelImages;
    // Sharp one-pixel text like the chart's lines: every pixel of a label is then either
    // ink or nothing, and copying it costs only its ink.
    QFont font = m_labelFont;
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics fm(font);
    const auto levels = fibonacciLevels();
    for (size_t i = 0; i < m_labelImages.size() && i < levels.size(); ++i) {
        const QString text = QString::fromLatin1(levels[i].label);
        // Two pixels of extra width around the text; the image itself is scaled by the pixel ratio
        // so labels stay sharp on high-density screens.
        const QSize size(fm.horizontalAdvance(text) + 2, fm.height());
        QImage img((QSizeF(size) * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(pixelRatio);
        img.fill(Qt::transparent);
        QPainter ip(&img);
        ip.setFont(font);
        // Labels of dotted levels are lime like their rows; the others take the pen colour.
        ip.setPen(levels[i].dotted ? kLime : m_pen.color());
        ip.drawText(0, fm.ascent(), text);
        ip.end();
        m_labelImages[i] = img;
        m_labelSprites[i] = Sprite::fromImage(img);
    }
    m_labelColour = colour;
    m_labelRatio = pixelRatio;
    return m_labelImages;
}

// Shapes are stored in axis values and mapped to pixels each paint, so they follow scrolling and
// rescaling. Only shapes whose padded bounds touch the plot rectangle are drawn, and selection
// handles are added for the selected shape.
void DrawTool::paint(QPainter& p, const RenderContext& ctx) const {
    const std::vector<Shape>& shapes = m_editor.shapes();
    if (!m_active || shapes.empty())
        return;
    const PaneMap pm = ctx.pane(m_axis);
    const QRectF plotRect(ctx.geometry.plotRect);
    const auto levels = fibonacciLevels();
    // Without a paint device a ratio of 1 is assumed.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const std::array<QImage, 10>& labels = labelImages(ratio);
    const QFontMetrics fm(m_labelFont);
    // Room kept for a label to the right of a Fibonacci line, measured from the text "161.8%" plus
    // 4 pixels; it widens the culling bounds and decides whether a label can show.
    const int labelWidth = fm.horizontalAdvance(QStringLiteral("161.8%")) + 4;
    const int ascent = fm.ascent(), lineHeight = fm.height();

    // Everything is gathered first and drawn in a few calls per pen, and the outlines that are
    // rows, columns and ellipses of single pixels are written straight into the picture where
    // it allows: hundreds of shapes then cost little more than a handful. The dotted Fibonacci
    // levels are rows of every other pixel.
    std::vector<QLineF> solid;
    std::vector<QRect> levelRows, dotted;
    std::vector<QRect> rects, ellipses;
    std::vector<std::pair<QPoint, size_t>> labelsAt;
    // Clamping to ±1e6 before rounding keeps points mapped far outside the view from overflowing
    // int.
    auto round = [](double v) { return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6))); };
    for (const Shape& s : shapes) {
        const QPointF a = pm.toPixel(s.start.x(), s.start.y());
        const QPointF b = pm.toPixel(s.end.x(), s.end.y());
        const bool fib = s.style == ShapeStyle::Fibonacci;
        // Padded by one pixel, by a line height upwards because labels stand above their rows, and
        // for Fibonacci shapes by the label width to the right.
        const QRectF bounds =
            shapePixelBounds(s.style, a, b).adjusted(-1, -lineHeight, fib ? labelWidth : 1, 1);
        if (!bounds.intersects(plotRect))
            continue;
        // Normalised so rectangles and ellipses drawn from a drag in any direction get a positive
        // width and height.
        const QRect box =
            QRect(QPoint(round(a.x()), round(a.y())), QPoint(round(b.x()), round(b.y()))).normalized();
        switch (s.style) {
        case ShapeStyle::Line:
            solid.emplace_back(a, b);
            break;
        case ShapeStyle::Rectangle:
            rects.push_back(box);
            break;
        case ShapeStyle::Ellipse:
            ellipses.push_back(box);
            break;
        case ShapeStyle::Fibonacci: {
            const int left = round(std::min(a.x(), b.x())), right = round(std::max(a.x(), b.x()));
            for (size_t k = 0; k < levels.size(); ++k) {
                // Each level becomes a one-pixel-high row from the left to the right end of the
                // shape.
                const int y = fibonacciLevelPixel(a.y(), b.y(), levels[k].level);
                (levels[k].dotted ? dotted : levelRows).emplace_back(left, y, right - left + 1, 1);
                // Written at the right end of the line, standing on it; none that cannot show.
                const QPoint at(round(b.x()) + 2, y - 1 - ascent);
                if (plotRect.intersects(QRectF(at, QSizeF(labelWidth, lineHeight))))
                    labelsAt.emplace_back(at, k);
            }
            break;
        }
        }
    }

    // State is saved so the clip, pens and brushes set here do not leak into what the widget
    // paints next.
    p.save();
    p.setClipRect(ctx.geometry.plotRect);
    p.setBrush(Qt::NoBrush);
    QPen pen = m_pen;
    // Shapes are always drawn solid whatever style the tool's pen carries; all straight lines go
    // out in one call.
    pen.setStyle(Qt::SolidLine);
    p.setPen(pen);
    p.drawLines(solid.data(), static_cast<int>(solid.size()));
    PixelWriter direct(p, ctx.geometry.plotRect);
    // The direct path is taken only for a one-pixel opaque pen, where each outline pixel is just
    // set; any other pen falls back to ordinary painter calls.
    if (direct.usable() && pen.width() <= 1 && pen.color().alpha() == 255) {
        const QRgb colour = pen.color().rgba(), lime = kLime.rgba();
        for (const QRect& r : rects)
            direct.rectOutline(r, colour);
        for (const QRect& r : ellipses)
            direct.ellipse(r, colour);
        for (const QRect& r : levelRows)
            direct.row(r.left(), r.right(), r.top(), colour);
        for (const QRect& r : dotted)
            direct.row(r.left(), r.right(), r.top(), lime, true);
        for (const auto& [at, level] : labelsAt)
            direct.blend(m_labelSprites[level], at);
    } else {
        p.drawRects(rects.data(), static_cast<int>(rects.size()));
        for (const QRect& r : ellipses)
            p.drawEllipse(r);
        for (const QRect& r : levelRows)
            p.fillRect(r.adjusted(0, 0, 0, pen.width() - 1), pen.color());
        // Dense4Pattern fills every other pixel, matching the dotted rows of the direct path.
        const QBrush dots(kLime, Qt::Dense4Pattern);
        for (const QRect& r : dotted)
            p.fillRect(r, dots);
        for (const auto& [at, level] : labelsAt)
            p.drawImage(at, labels[level]);
    }

    const int selected = m_editor.selectedIndex();
    // The selected shape gets a filled square of kShapeHandle pixels centred on each end point.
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

// Draws the rubber band of a shape being created, from the press pixel to the current mouse pixel;
// nothing while only moving or editing existing shapes.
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
        // A Fibonacci shape in progress is previewed only by its two end rows, at the press and
        // current heights.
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

// ---- price lines ----

namespace {

// A press this close to a line (pixels) grabs it.
constexpr int kPriceLineReach = 3;

// The text of a label ends with a multiplication sign, the remove cross; an empty label gives the
// cross alone.
QString priceLineText(const QString& label) {
    const QChar cross(0x00D7);
    return label.isEmpty() ? QString(cross) : label + QLatin1Char(' ') + cross;
}

// Width of the triangle in front of a pinned label's text, odd so that it has a middle column.
int priceMarkWidth(const QFontMetrics& fm) {
    // Two thirds of the ascent, at least 5, with the lowest bit set to make it odd. Example: an
    // ascent of 12 gives 8, then 9; an ascent of 6 gives 4, raised to 5.
    return std::max(5, fm.ascent() * 2 / 3) | 1;
}

} // namespace

// Ids come from a counter that this method only increases, so ids handed out by add() are not
// reused by it after a removal.
int PriceLineTool::add(double value, const QString& label, const QColor& colour) {
    const int id = m_nextId++;
    m_lines.push_back({id, value, label, colour});
    m_plot->invalidate();
    return id;
}

// Linear search by id; nullptr when no line has it.
const PriceLineTool::Line* PriceLineTool::find(int id) const {
    for (const Line& l : m_lines)
        if (l.id == id)
            return &l;
    return nullptr;
}

// The non-const overload reuses the const search and casts the result back.
PriceLineTool::Line* PriceLineTool::find(int id) {
    return const_cast<Line*>(std::as_const(*this).find(id));
}

void PriceLineTool::setValue(int id, double value) {
    Line* l = find(id);
    // Unknown ids and unchanged values are ignored without a redraw.
    if (!l || l->value == value)
        return;
    l->value = value;
    m_plot->invalidate();
}

void PriceLineTool::setLabel(int id, const QString& label) {
    Line* l = find(id);
    if (!l || l->label == label)
        return;
    l->label = label;
    m_plot->invalidate();
}

// Removing the line being dragged or whose cross is pressed also ends that gesture, and with no
// line left the mouse cursor is handed back to the widget.
void PriceLineTool::remove(int id) {
    const auto it = std::find_if(m_lines.begin(), m_lines.end(), [id](const Line& l) { return l.id == id; });
    if (it == m_lines.end())
        return;
    m_lines.erase(it);
    if (m_drag == id)
        endDrag();
    if (m_crossPress == id)
        m_crossPress = -1;
    if (m_lines.empty())
        restoreCursor();
    m_plot->invalidate();
}

void PriceLineTool::clear() {
    if (m_lines.empty())
        return;
    m_lines.clear();
    endDrag();
    m_crossPress = -1;
    restoreCursor();
    m_plot->invalidate();
}

QList<int> PriceLineTool::ids() const {
    QList<int> out;
    out.reserve(static_cast<qsizetype>(m_lines.size()));
    for (const Line& l : m_lines)
        out.push_back(l.id);
    return out;
}

// NaN marks an unknown id.
double PriceLineTool::value(int id) const {
    const Line* l = find(id);
    return l ? l->value : std::numeric_limits<double>::quiet_NaN();
}

QString PriceLineTool::label(int id) const {
    const Line* l = find(id);
    return l ? l->label : QString();
}

// Non-finite values are ignored; 100 or more puts the labels' right end on the plot's right edge.
void PriceLineTool::setLabelEnd(double percentOfWidth) {
    if (!std::isfinite(percentOfWidth) || percentOfWidth == m_labelEnd)
        return;
    m_labelEnd = percentOfWidth;
    m_plot->invalidate();
}

// Lines are placed on the new axis, so any drag or cross press in progress is dropped and the
// cursor restored.
void PriceLineTool::setVerticalAxis(Axis* axis) {
    if (m_axis == axis)
        return;
    m_axis = axis;
    endDrag();
    m_crossPress = -1;
    restoreCursor();
    m_plot->invalidate();
}

// The tool only takes part when it has an axis and at least one line.
bool PriceLineTool::isActive() const {
    return m_axis && !m_lines.empty();
}

// While dragged, a line is placed at the drag value; the stored value changes only at release.
double PriceLineTool::shownValue(const Line& line) const {
    return line.id == m_drag ? m_dragValue : line.value;
}

// The view of the tool's axis in this render, or nullptr when there is no axis, the axis is
// hidden, it has no view or its band has no height; every caller then draws or hits nothing.
const VerticalView* PriceLineTool::vertical(const RenderContext& ctx) const {
    if (!m_axis || !m_axis->isVisible())
        return nullptr;
    for (const VerticalView& v : ctx.verticals)
        if (v.axis == m_axis)
            return v.band.height() > 0 ? &v : nullptr;
    return nullptr;
}

// Computes, for every line in order, whether it shows, the row of its line or the edge it is
// pinned to, its label box and its cross area. Entries keep the index of m_lines, which paint(),
// hitTest() and lastPlaced() rely on.
std::vector<PriceLineTool::Placed> PriceLineTool::placeAll(const QRect& plotRect, int pictureWidth,
                                                           const VerticalView& v,
                                                           const QFontMetrics& fm) const {
    // The labels end at the plot's right edge, or before it where the owner keeps room.
    const int labelRight =
        m_labelEnd >= 100
            ? plotRect.right()
            : std::min(plotRect.right(), static_cast<int>(std::floor(pictureWidth * m_labelEnd / 100)) - 2);
    // Sized to the lines so indexes match; entries never filled stay at their defaults with shown
    // false.
    std::vector<Placed> out(m_lines.size());
    const int h = fm.height() + 2;
    const int crossWidth = fm.horizontalAdvance(QChar(0x00D7));
    const int markWidth = priceMarkWidth(fm) + 4; // with the gap to the text
    // The band's rows are [top, top + height); the range's minimum lies on the row below the last.
    const double rangeTop = v.band.top(), rangeBottom = v.band.top() + v.band.height();
    int above = 0, below = 0; // labels pinned to each edge so far
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        Placed& at = out[i];
        // A value mapped to no finite pixel leaves the line unshown.
        const double pixel = v.map.toPixel(shownValue(line));
        if (!std::isfinite(pixel))
            continue;
        at.shown = true;
        int w = fm.horizontalAdvance(priceLineText(line.label)) + 8;
        int top = 0;
        // Example with a band of top 100 and height 200: pixels below 99.5 pin to the top, above
        // 300 pin to the bottom; 99.6 rounds onto row 100, and 300 itself lands on row 299 through
        // the min below.
        if (pixel < rangeTop - 0.5 || pixel > rangeBottom) {
            // Beyond the range: the label alone, at the edge it lies beyond, inside the ones
            // already there.
            at.pin = pixel < rangeTop ? -1 : 1;
            w += markWidth;
            // Pinned labels stack away from their edge one label height apart. Example with h = 16
            // and the band's bottom row 299: the first bottom label's top is 284, the second's
            // 268.
            top = at.pin < 0 ? v.band.top() + h * above++ : v.band.bottom() - h + 1 - h * below++;
        } else {
            at.y = std::min(static_cast<int>(std::lround(pixel)), v.band.bottom());
            // The label sits on the line, kept inside the band.
            top = std::clamp(at.y - h / 2, v.band.top(), std::max(v.band.top(), v.band.bottom() - h + 1));
        }
        // The box is right-aligned to the label end but never starts left of the plot.
        at.box = QRect(std::max(labelRight - w + 1, plotRect.left()), top, w, h);
        // The cross and a little room around it, to the box's right edge.
        at.cross = QRect(at.box.right() - crossWidth - 5, at.box.top(), crossWidth + 6, h);
    }
    return out;
}

// Places the lines as in the last render, giving a default Placed when that render had no usable
// view for the axis or the id is unknown.
PriceLineTool::Placed PriceLineTool::lastPlaced(int id) const {
    const RenderContext& ctx = m_plot->lastRender();
    const VerticalView* v = vertical(ctx);
    if (!v)
        return {};
    const std::vector<Placed> placed =
        placeAll(ctx.geometry.plotRect, ctx.size.width(), *v, QFontMetrics(m_axis->labelFont()));
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].id == id)
            return placed[i];
    return {};
}

void PriceLineTool::paintLine(QPainter& p, const Line& line, const Placed& at, const QRect& band,
                              const QFontMetrics& fm) const {
    // Only a line inside the range gets its dashed line, drawn from the band's left edge up to
    // just before its label box.
    if (at.pin == 0) {
        p.setPen(QPen(line.colour, 1, Qt::DashLine));
        p.drawLine(band.left(), at.y, at.box.left() - 1, at.y);
    }
    p.fillRect(at.box, line.colour);
    // Black on light colours (yellow, lime, aqua), white on the rest (red, blue, magenta).
    const QColor ink = qGray(line.colour.rgb()) >= 140 ? Qt::black : Qt::white;
    int textLeft = at.box.left() + 4;
    if (at.pin != 0) {
        // A triangle pointing to the edge the line lies beyond.
        const int w = priceMarkWidth(fm), mh = w / 2 + 1;
        const double left = textLeft, mid = at.box.top() + at.box.height() / 2.0;
        const double tip = mid + at.pin * mh / 2.0, base = mid - at.pin * mh / 2.0;
        const QPointF mark[3] = {{left, base}, {left + w, base}, {left + w / 2.0, tip}};
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(mark, 3);
        p.setBrush(Qt::NoBrush);
        textLeft += w + 4;
    }
    p.setPen(ink);
    p.drawText(textLeft, at.box.top() + 1 + fm.ascent(), priceLineText(line.label));
}

void PriceLineTool::paint(QPainter& p, const RenderContext& ctx) const {
    if (m_lines.empty())
        return;
    const VerticalView* v = vertical(ctx);
    if (!v)
        return;
    const QRect& plotRect = ctx.geometry.plotRect;
    const QRect band(plotRect.left(), v->band.top(), plotRect.width(), v->band.height());
    // On the screen a line being dragged is painted over the picture, not in it.
    const int leftOut = m_plot->m_drawingForScreen && m_dragMoved ? m_drag : -1;
    const QFont font = m_axis->labelFont();
    const QFontMetrics fm(font);
    const std::vector<Placed> placed = placeAll(plotRect, ctx.size.width(), *v, fm);
    p.save();
    p.setClipRect(band);
    p.setFont(font);
    // Later lines are painted over earlier ones; hitTest() walks the lines backwards to match that
    // order.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].id != leftOut && placed[i].shown)
            paintLine(p, m_lines[i], placed[i], band, fm);
    }
    p.restore();
}

// Paints only the dragged line, once it has moved, at its drag value over the picture.
void PriceLineTool::paintOverlay(QPainter& p, const RenderContext& ctx) const {
    if (!m_dragMoved)
        return;
    const Line* l = find(m_drag);
    const VerticalView* v = vertical(ctx);
    if (!l || !v)
        return;
    const QRect& plotRect = ctx.geometry.plotRect;
    const QRect band(plotRect.left(), v->band.top(), plotRect.width(), v->band.height());
    const QFont font = m_axis->labelFont();
    const QFontMetrics fm(font);
    // find() returns a pointer into m_lines, so its distance from the start is the line's index in
    // placeAll()'s result.
    const Placed at = placeAll(plotRect, ctx.size.width(), *v, fm)[static_cast<size_t>(l - m_lines.data())];
    if (!at.shown)
        return;
    p.save();
    p.setClipRect(band);
    p.setFont(font);
    paintLine(p, *l, at, band, fm);
    p.restore();
}

int PriceLineTool::paintedY(int id) const {
    return lastPlaced(id).y;
}

QRect PriceLineTool::crossRect(int id) const {
    return lastPlaced(id).cross;
}

bool PriceLineTool::isPinned(int id) const {
    return lastPlaced(id).pin != 0;
}

// Hit-tests against the current view rather than the last render, so results follow the chart even
// between paints. A pixel outside the band of the tool's axis gives the default Hit, whose index
// callers treat as no hit when below 0.
PriceLineTool::Hit PriceLineTool::hitTest(QPoint pixel) const {
    Hit hit;
    RenderContext scratch;
    const RenderContext& ctx = m_plot->currentView(scratch);
    const VerticalView* v = vertical(ctx);
    if (!v)
        return hit;
    const QRect& plotRect = ctx.geometry.plotRect;
    if (!QRect(plotRect.left(), v->band.top(), plotRect.width(), v->band.height()).contains(pixel))
        return hit;
    const std::vector<Placed> placed =
        placeAll(plotRect, ctx.size.width(), *v, QFontMetrics(m_axis->labelFont()));
    // Starting just beyond the reach means only lines within 3 pixels count. Example: lines on
    // rows 200 and 202 and a press on 201 are both 1 away; the later line is visited first and the
    // strict comparison keeps it.
    int bestDistance = kPriceLineReach + 1;
    // Labels first, the one painted last on top; then the nearest line, the later one on a tie.
    for (size_t i = m_lines.size(); i-- > 0;) {
        const Placed& at = placed[i];
        if (!at.shown)
            continue;
        const double linePixel = v->map.toPixel(shownValue(m_lines[i]));
        if (at.box.contains(pixel))
            return {static_cast<int>(i), at.cross.contains(pixel), at.pin != 0, linePixel};
        if (at.pin != 0) // no line to grab, only its label
            continue;
        // The distance is measured to the rounded row the line is painted on.
        const int distance = std::abs(pixel.y() - at.y);
        if (distance < bestDistance) {
            bestDistance = distance;
            hit = {static_cast<int>(i), false, false, linePixel};
        }
    }
    return hit;
}

// The widget's own cursor, and whether it had set one, is saved only at the first change, so
// restoreCursor() brings back the owner's cursor and not one set by this tool.
void PriceLineTool::setMouseCursor(Qt::CursorShape shape) {
    if (!m_cursorSet) {
        m_ownerHadCursor = m_plot->testAttribute(Qt::WA_SetCursor);
        m_ownerCursor = m_plot->QWidget::cursor();
        m_cursorSet = true;
    }
    // setCursor is called only when the shape actually changes.
    if (m_plot->QWidget::cursor().shape() != shape)
        m_plot->setCursor(shape);
}

void PriceLineTool::restoreCursor() {
    if (!m_cursorSet)
        return;
    m_cursorSet = false;
    // A widget that had not set its own cursor is unset again rather than given a copy, so it
    // keeps inheriting its parent's cursor.
    if (m_ownerHadCursor)
        m_plot->setCursor(m_ownerCursor);
    else
        m_plot->unsetCursor();
}

void PriceLineTool::endDrag() {
    m_drag = -1;
    m_dragMoved = false;
}

// A press on a cross is only recorded; removal is decided at release. A press elsewhere on a label
// or near a line starts a drag from the line's stored value.
bool PriceLineTool::press(const QMouseEvent& event) {
    const QPoint pos = positionOf(event);
    const Hit hit = hitTest(pos);
    if (hit.index < 0)
        return false;
    const Line& l = m_lines[static_cast<size_t>(hit.index)];
    if (hit.onCross) {
        m_crossPress = l.id;
        return true;
    }
    m_drag = l.id;
    m_dragMoved = false;
    m_dragPinned = hit.pinned;
    m_dragValue = l.value;
    m_pressY = pos.y();
    // A pinned line has no row near the mouse: it comes onto the mouse's row.
    m_pressOffset = hit.pinned ? 0.0 : hit.pixel - pos.y();
    setMouseCursor(Qt::SizeVerCursor);
    return true;
}

void PriceLineTool::move(const QMouseEvent& event) {
    const QPoint pos = positionOf(event);
    // During a drag only the drag value changes; m_lines keeps the old value until release()
    // commits.
    if (m_drag >= 0) {
        const Line* l = find(m_drag);
        RenderContext scratch;
        const VerticalView* v = vertical(m_plot->currentView(scratch));
        if (!l || !v)
            return;
        // The line keeps its distance to the mouse and stays in the band; back on the pressed
        // row it stands exactly where it stood (a pinned one stays on the mouse's row).
        const double pixel =
            std::clamp(pos.y() + m_pressOffset, double(v->band.top()), double(v->band.bottom()));
        // On the pressed row an unpinned line gets its stored value back exactly instead of a
        // value mapped back from pixels, which could differ slightly.
        const double value = pos.y() == m_pressY && !m_dragPinned ? l->value : v->map.toValue(pixel);
        // An unchanged value needs no repaint.
        if (value == m_dragValue)
            return;
        m_dragValue = value;
        if (m_dragMoved) {
            // After the first move the picture already lacks the line, so each later move only
            // needs a new frame.
            m_plot->update();
        } else {
            // Once: the picture without the line, which from now on follows the mouse on top.
            m_dragMoved = true;
            m_plot->invalidate();
        }
        return;
    }
    // While a cross is held down the cursor is not changed by hovering.
    if (m_crossPress >= 0)
        return;
    // Hovering shows a pointing hand over a cross, a vertical resize cursor over a label or near a
    // line, and restores the owner's cursor elsewhere.
    const Hit hit = hitTest(pos);
    if (hit.index < 0)
        restoreCursor();
    else
        setMouseCursor(hit.onCross ? Qt::PointingHandCursor : Qt::SizeVerCursor);
}

void PriceLineTool::release(const QMouseEvent& event) {
    if (m_crossPress >= 0) {
        // The press is used up whatever happens; the removal is only requested, through
        // onRemoveRequested, and only when the release lands on the cross of the same line. The
        // tool itself removes nothing.
        const int id = std::exchange(m_crossPress, -1);
        const Hit hit = hitTest(positionOf(event));
        if (hit.index >= 0 && hit.onCross && m_lines[static_cast<size_t>(hit.index)].id == id &&
            onRemoveRequested)
            onRemoveRequested(id);
        return;
    }
    if (m_drag < 0)
        return;
    const int id = m_drag;
    const double value = m_dragValue;
    const bool moved = m_dragMoved;
    // The drag ends before the redraw so the picture includes the line again.
    endDrag();
    Line* l = find(id);
    // A press released without moving changes nothing and asks for no redraw.
    if (!l || !moved)
        return;
    // After a moved drag the picture is drawn again even if the line ends at its old value,
    // because it was left out of the picture during the drag.
    m_plot->invalidate(); // back into the picture
    if (value == l->value)
        return;
    l->value = value;
    // onMoved is called only when the committed value differs from the old one.
    if (onMoved)
        onMoved(id, value);
}

// Escape during a drag discards the drag value, so the line stays at its stored value; the picture
// is drawn again only if the line had been left out of it.
bool PriceLineTool::key(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Escape || m_drag < 0)
        return false;
    const bool moved = m_dragMoved;
    endDrag();
    if (moved)
        m_plot->invalidate();
    return true;
}

// The cursor is kept while a drag is on; otherwise leaving the widget hands it back to the owner.
void PriceLineTool::leave() {
    if (m_drag < 0)
        restoreCursor();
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

// The format gets two ints: the current page counted from 1 and the page count. Example: with "%d
// / %d", page index 2 of 7 gives "3 / 7".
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

// The box holds the text with 8 pixels of padding and two square buttons of the box height plus 2
// pixels each, placed 4 pixels from the chart's right edge and 2 from its bottom. Example: a font
// height of 14 gives h = 18, and text 40 pixels wide gives a width of 40 + 8 + 40 = 88.
QRect PageNumberTool::area(const QRect& chartRect) const {
    const QFontMetrics fm(m_font);
    const int h = fm.height() + 4;
    const int w = fm.horizontalAdvance(text()) + 8 + 2 * (h + 2);
    return QRect(chartRect.right() - w - 4, chartRect.bottom() - h - 2, w, h);
}

// Returns +1 for the next button (the rightmost h columns), -1 for the columns left of it up to
// the previous button's left edge, and 0 elsewhere. Example: with the box's right edge at 500 and
// h = 18, x from 483 is next and 463 to 482 is previous.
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

// The step is passed to setCurrentPage() as it is; a press outside both buttons is declined.
bool PageNumberTool::press(const QMouseEvent& event) {
    const int step = buttonAt(positionOf(event), m_plot->geometryForSize(m_plot->size()).chartRect);
    if (step == 0)
        return false;
    m_plot->setCurrentPage(m_plot->currentPage() + step);
    return true;
}

// The text is centred in the part of the box left of the buttons, and each button is a one-pixel
// square holding "<" or ">".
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
