/*
 * Hit tests, pixel bounds and Fibonacci level rows for drawn shapes, plus the ShapeEditor that
 * turns presses, moves and releases into edits of a shape list. Shapes are stored in data values
 * and converted to pixels through the PaneMap handed in, so hits and drags are judged on screen
 * whatever the axis scale. press() picks a Drag mode and keeps a copy of the grabbed shape, move()
 * rebuilds the shape from that copy plus the offset since the press, release() adds a new shape,
 * and cancel() puts the copy back. Every change to the shapes or the selection bumps m_revision.
 */
#include "Shapes.h"

#include <QRectF>
#include <algorithm>
#include <array>
#include <cmath>

namespace plot {

namespace {

// Projects p onto a→b as t, clamped to [0, 1] so a point beyond an end is measured to that end; a
// zero-length segment counts as the point a. Example: a=(0,0), b=(10,0), p=(15,3) gives t=1.5,
// clamped to 1, so the distance is sqrt(25+9) ≈ 5.83.
double distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    double t = len2 == 0.0 ? 0.0 : QPointF::dotProduct(p - a, d) / len2;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + d * t - p;
    return std::sqrt(q.x() * q.x() + q.y() * q.y());
}

// Shared by the level table and shapePixelBounds, so the bounds reach exactly to the highest line
// drawn.
constexpr double kHighestLevel = 1.618;

} // namespace

bool shapeHit(ShapeStyle style, QPointF a, QPointF b, QPointF p) {
    switch (style) {
    case ShapeStyle::Line:
        return distanceToSegment(p, a, b) <= kShapeReach;
    case ShapeStyle::Fibonacci:
        // Two horizontal segments spanning a.x..b.x, one on a's row and one on b's row: a=(0,100),
        // b=(50,40) tests (0,100)-(50,100) and (0,40)-(50,40).
        return distanceToSegment(p, a, QPointF(b.x(), a.y())) <= kShapeReach ||
               distanceToSegment(p, QPointF(a.x(), b.y()), b) <= kShapeReach;
    case ShapeStyle::Rectangle:
    case ShapeStyle::Ellipse:
        // normalized() makes a drag in any direction a positive rectangle, and adjusted() grows it
        // by kShapeReach on each side, so a press just outside the edge still hits.
        return QRectF(a, b)
            .normalized()
            .adjusted(-kShapeReach, -kShapeReach, kShapeReach, kShapeReach)
            .contains(p);
    }
    return false;
}

QRectF shapePixelBounds(ShapeStyle style, QPointF a, QPointF b) {
    if (style == ShapeStyle::Fibonacci)
        b.setY(a.y() + (b.y() - a.y()) * kHighestLevel);
    return QRectF(a, b).normalized();
}

std::span<const FibonacciLevel> fibonacciLevels() {
    static constexpr std::array<FibonacciLevel, 10> levels{{
        {0.0, "Base 0%", false},
        {0.618, "61.8%", true},
        {0.5, "50%", true},
        {0.382, "38.2%", true},
        {0.236, "23.6%", true},
        {0.809, "80.9%", true},
        {1.0, "100%", false},
        {1.5, "150%", true},
        {1.382, "138.2%", true},
        {kHighestLevel, "161.8%", true},
    }};
    return levels;
}

int fibonacciLevelPixel(double y0, double y1, double level) {
    return static_cast<int>(std::lround(y0 + (y1 - y0) * level));
}

// ---- editor ----

void ShapeEditor::add(const Shape& shape) {
    m_shapes.push_back(shape);
    ++m_revision;
}

void ShapeEditor::setSelectedIndex(int index) {
    // Any index outside the list, including a negative one, clears the selection.
    m_selected = index >= 0 && index < static_cast<int>(m_shapes.size()) ? index : -1;
    ++m_revision;
}

void ShapeEditor::deleteSelected() {
    if (m_selected < 0)
        return;
    // The drag also ends, because its mode refers to the selected shape that is now gone.
    m_shapes.erase(m_shapes.begin() + m_selected);
    m_selected = -1;
    m_drag = Drag::None;
    ++m_revision;
}

void ShapeEditor::clear() {
    m_shapes.clear();
    m_selected = -1;
    m_drag = Drag::None;
    ++m_revision;
}

int ShapeEditor::hitTest(const PaneMap& map, QPointF pixel) const {
    // Walks from the back, so of overlapping shapes the one added last wins.
    for (int i = static_cast<int>(m_shapes.size()) - 1; i >= 0; --i) {
        const Shape& s = m_shapes[static_cast<size_t>(i)];
        if (shapeHit(s.style, map.toPixel(s.start.x(), s.start.y()), map.toPixel(s.end.x(), s.end.y()),
                     pixel))
            return i;
    }
    return -1;
}

bool ShapeEditor::press(const PaneMap& map, QPoint pixel) {
    m_pressPixel = m_lastPixel = pixel;
    // An end square of the selected shape takes the press before any shape body.
    if (m_selected >= 0) {
        const Shape& s = m_shapes[static_cast<size_t>(m_selected)];
        const QPointF a = map.toPixel(s.start.x(), s.start.y());
        const QPointF b = map.toPixel(s.end.x(), s.end.y());
        // Half the 6-pixel square plus one pixel of slack: a press within 4 pixels of an end on
        // both axes grabs it.
        const double reach = kShapeHandle / 2.0 + 1.0;
        auto onSquare = [&](QPointF q) {
            return std::abs(q.x() - pixel.x()) <= reach && std::abs(q.y() - pixel.y()) <= reach;
        };
        if (onSquare(b) || onSquare(a)) {
            // When both ends are in reach (a very short shape), the end point is grabbed.
            m_drag = onSquare(b) ? Drag::EndEnd : Drag::StartEnd;
            m_pressShape = s;
            return true;
        }
    }
    const int hit = hitTest(map, pixel);
    if (hit >= 0) {
        m_selected = hit;
        m_drag = Drag::WholeShape;
        m_pressShape = m_shapes[static_cast<size_t>(hit)];
        ++m_revision;
        return true;
    }
    // A press on empty space clears the selection even when drawing is off, but then returns false
    // so the caller keeps the press.
    if (m_selected >= 0) {
        m_selected = -1;
        ++m_revision;
    }
    if (!m_enabled)
        return false;
    m_drag = Drag::NewShape;
    return true;
}

void ShapeEditor::move(const PaneMap& map, QPoint pixel) {
    if (m_drag == Drag::None)
        return;
    m_lastPixel = pixel;
    // A rubber band only moves m_lastPixel; the list is untouched, so the revision stays.
    if (m_drag == Drag::NewShape || m_selected < 0)
        return;
    Shape& s = m_shapes[static_cast<size_t>(m_selected)];
    // The offset is from the press, not the previous move, and is applied to m_pressShape, so each
    // move replaces the last one instead of adding to it.
    const QPointF delta = QPointF(pixel - m_pressPixel);
    // Moved in pixels, so a shape keeps its pixel form on a logarithmic axis too.
    auto moved = [&](QPointF value) { return map.toValue(map.toPixel(value.x(), value.y()) + delta); };
    if (m_drag == Drag::WholeShape) {
        s.start = moved(m_pressShape.start);
        s.end = moved(m_pressShape.end);
    } else if (m_drag == Drag::StartEnd) {
        s.start = moved(m_pressShape.start);
    } else {
        s.end = moved(m_pressShape.end);
    }
    ++m_revision;
}

void ShapeEditor::release(const PaneMap& map, QPoint pixel) {
    if (m_drag == Drag::None)
        return;
    // Brings the shape to the release pixel even when no move event arrived there.
    move(map, pixel);
    if (m_drag == Drag::NewShape && pixel != m_pressPixel) {
        m_shapes.push_back({map.toValue(QPointF(m_pressPixel)), map.toValue(QPointF(pixel)), m_newStyle});
        m_selected = static_cast<int>(m_shapes.size()) - 1;
        ++m_revision;
    }
    m_drag = Drag::None;
}

void ShapeEditor::cancel() {
    if (m_drag == Drag::None)
        return;
    // A new shape was never added, so for it only the drag ends.
    if (m_drag != Drag::NewShape && m_selected >= 0) {
        m_shapes[static_cast<size_t>(m_selected)] = m_pressShape;
        ++m_revision;
    }
    m_drag = Drag::None;
}

} // namespace plot
