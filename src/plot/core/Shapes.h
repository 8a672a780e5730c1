#pragma once

#include "CoordinateMap.h"

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <span>
#include <vector>

namespace plot {

enum class ShapeStyle { Line, Fibonacci, Rectangle, Ellipse };

// A drawn shape: the points where the drag began and ended, in data values (x, and y on the
// shape's vertical axis), so it follows scrolling, zooming and a logarithmic axis.
struct Shape {
    QPointF start;
    QPointF end;
    ShapeStyle style = ShapeStyle::Line;
};

// A press this close to a shape (pixels) takes it.
inline constexpr double kShapeReach = 2.0;
// The end squares of the selected shape are this wide (pixels).
inline constexpr int kShapeHandle = 6;

// Whether `pixel` is on a shape of `style` whose start and end lie at pixels a and b: a line
// near its segment; Fibonacci lines near the base line or the 100 % line (the other levels do
// not count); a rectangle or an ellipse anywhere inside the rectangle of a and b. "Near" is
// within kShapeReach.
bool shapeHit(ShapeStyle style, QPointF a, QPointF b, QPointF pixel);

// The pixel rectangle a shape from a to b covers (Fibonacci lines: every level, labels not
// included), for leaving out shapes nowhere near the plot.
QRectF shapePixelBounds(ShapeStyle style, QPointF a, QPointF b);

// ---- Fibonacci lines ----

struct FibonacciLevel {
    double level;
    const char* label;
    bool dotted; // dotted lime pen; otherwise the shape's own pen
};

// The ten levels in drawing order.
std::span<const FibonacciLevel> fibonacciLevels();

// The pixel row of level k on lines dragged from pixel row y0 to y1: y0 + (y1 - y0) * k,
// rounded to the nearest pixel. Level 0 is the start of the drag, level 1 its end; levels above
// 1 lie beyond the end in the direction of the drag. Placed in pixels, so on a logarithmic
// axis the levels are not equal price steps.
int fibonacciLevelPixel(double y0, double y1, double level);

// ---- editing with the mouse ----

// The shape list of a drawing tool and what the mouse does to it, in pixels converted through
// the maps of the last drawing. Knows nothing of painting.
//
// Press (left button): on an end square of the selected shape, grabs that end; else on a shape
// (topmost first), selects it and grabs it whole; else clears the selection and, while drawing
// is enabled, starts a new shape. Move: a grabbed end or shape follows the mouse; a new shape
// is a rubber band from the press to the mouse. Release: a grabbed shape stays where it is; a
// new shape whose end differs from its start by at least one pixel is added with the style for
// new shapes and selected, one released where it started is dropped.
class ShapeEditor {
public:
    enum class Drag { None, NewShape, WholeShape, StartEnd, EndEnd };

    const std::vector<Shape>& shapes() const { return m_shapes; }
    void add(const Shape& shape);
    int selectedIndex() const { return m_selected; } // -1: none
    void setSelectedIndex(int index);                // out of range: none
    void deleteSelected();                           // nothing selected: nothing happens
    void clear();

    void setDrawingEnabled(bool on) { m_enabled = on; }
    bool isDrawingEnabled() const { return m_enabled; }
    void setNewShapeStyle(ShapeStyle style) { m_newStyle = style; }
    ShapeStyle newShapeStyle() const { return m_newStyle; }

    // Index of the topmost shape under `pixel`, or -1.
    int hitTest(const PaneMap& map, QPointF pixel) const;

    // True: the press is the editor's (it gets the moves and the release).
    bool press(const PaneMap& map, QPoint pixel);
    void move(const PaneMap& map, QPoint pixel);
    void release(const PaneMap& map, QPoint pixel);
    // Drops a drag in progress: a grabbed shape goes back where it was, a new one is not added.
    void cancel();

    Drag drag() const { return m_drag; }
    QPoint pressPixel() const { return m_pressPixel; }
    QPoint currentPixel() const { return m_lastPixel; }
    // Bumped by every change of the shapes or the selection (not by a rubber band moving).
    unsigned revision() const { return m_revision; }

private:
    std::vector<Shape> m_shapes;
    int m_selected = -1;
    bool m_enabled = false;
    ShapeStyle m_newStyle = ShapeStyle::Line;
    Drag m_drag = Drag::None;
    QPoint m_pressPixel;
    QPoint m_lastPixel;
    Shape m_pressShape; // the grabbed shape as it was at the press
    unsigned m_revision = 0;
};

} // namespace plot
