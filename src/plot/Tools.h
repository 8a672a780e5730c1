#pragma once

#include <QColor>
#include <QFont>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QString>
#include <vector>

class QPainter;

namespace plot {

class Axis;
class PlotWidget;
struct RenderContext;

// A text box placed in percent of the chart's width and height (to its left and top edge).
// Lines are broken by a carriage return (or a line feed).
class Annotation {
public:
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setPosition(double leftPercent, double topPercent);
    double leftPercent() const { return m_left; }
    double topPercent() const { return m_top; }
    void setTextColor(const QColor& c);
    void setFont(const QFont& f);
    // Box fill; an invalid colour (default) leaves the box transparent.
    void setBackground(const QColor& c);
    void setBorderColor(const QColor& c); // invalid: no border
    void setRounded(bool on);
    void setVisible(bool on);
    bool isVisible() const { return m_visible; }

private:
    friend class PlotWidget;
    explicit Annotation(PlotWidget* plot) : m_plot(plot) {}
    void paint(QPainter& p, const RenderContext& ctx) const;

    PlotWidget* m_plot;
    QString m_text;
    double m_left = 0.0, m_top = 0.0;
    QColor m_textColor{Qt::red};
    QFont m_font;
    QColor m_background;
    QColor m_border;
    bool m_rounded = false;
    bool m_visible = true;
};

// Follows the mouse over the chart. Every movement emits PlotWidget::cursorChanged with the
// pixel position and the values at it (y on the cursor's vertical axis).
class CursorTool {
public:
    enum class Style { Scope, Horizontal, Vertical, Both };

    void setActive(bool on);
    bool isActive() const { return m_active; }
    void setStyle(Style s);
    Style style() const { return m_style; }
    // Lines span the whole chart rectangle (true) or only the band of the cursor's axis.
    void setFullChart(bool on);
    bool isFullChart() const { return m_fullChart; }
    void setPen(const QPen& pen);
    // The vertical axis whose value the cursor reports and whose band limits the lines.
    void setVerticalAxis(Axis* axis);
    Axis* verticalAxis() const { return m_axis; }
    // Last mouse position over the plot; invalid when the mouse is elsewhere.
    QPoint position() const { return m_pos; }

private:
    friend class PlotWidget;
    explicit CursorTool(PlotWidget* plot) : m_plot(plot) {}
    void paint(QPainter& p, const RenderContext& ctx) const;

    PlotWidget* m_plot;
    Axis* m_axis = nullptr;
    bool m_active = true;
    Style m_style = Style::Both;
    bool m_fullChart = false;
    QPen m_pen{QColor(Qt::red), 1};
    QPoint m_pos{-1, -1};
};

// Dragging on the bottom axis (the strip below the plot) scrolls the horizontal range.
// Not inverted, the range follows the mouse like panning; inverted, it moves the other way.
class AxisScrollTool {
public:
    void setActive(bool on) { m_active = on; }
    bool isActive() const { return m_active; }
    void setInverted(bool on) { m_inverted = on; }
    bool isInverted() const { return m_inverted; }

private:
    friend class PlotWidget;
    AxisScrollTool() = default;
    bool m_active = false;
    bool m_inverted = false;
};

// Lines, rectangles, ellipses and Fibonacci lines drawn with the mouse on one pane. Points are
// kept in data values (x, y on the tool's axis), so shapes follow scrolling and zooming.
class DrawTool {
public:
    enum class ShapeStyle { Line, Fibonacci, Rectangle, Ellipse };
    struct Shape {
        QPointF start; // (x, y) in data values
        QPointF end;
        ShapeStyle style = ShapeStyle::Line;
    };

    // Active: shapes drawn and the mouse handled; inactive: shapes hidden, the mouse ignored.
    void setActive(bool on);
    bool isActive() const { return m_active; }
    // While enabled, a press that hits no shape starts a new shape of newShapeStyle().
    void setDrawingEnabled(bool on) { m_enabled = on; }
    bool isDrawingEnabled() const { return m_enabled; }
    void setNewShapeStyle(ShapeStyle s) { m_newStyle = s; }
    ShapeStyle newShapeStyle() const { return m_newStyle; }
    // One pen for every shape (the dotted Fibonacci levels stay lime).
    void setPen(const QPen& pen);
    QPen pen() const { return m_pen; }
    void setVerticalAxis(Axis* axis);
    Axis* verticalAxis() const { return m_axis; }

    const std::vector<Shape>& shapes() const { return m_shapes; }
    void addShape(const Shape& s);
    int selectedIndex() const { return m_selected; } // -1: none
    void setSelectedIndex(int index);
    void deleteSelected(); // nothing selected: nothing happens
    void clear();

    // Index of the topmost shape within 2 pixels of `pixel` (last paint's geometry), or -1.
    // Lines: near the segment; Fibonacci: near the base line or the 100 % line; rectangles
    // and ellipses: anywhere inside the rectangle of their two points.
    int hitTest(QPoint pixel) const;
    // True between a press the tool took and its release.
    bool isDragging() const { return m_drag != Drag::None; }

private:
    friend class PlotWidget;
    explicit DrawTool(PlotWidget* plot) : m_plot(plot) {}
    bool press(QPoint pixel); // true: the press is the tool's
    void move(QPoint pixel);
    void release(QPoint pixel);
    void paint(QPainter& p, const RenderContext& ctx) const;
    void paintRubberBand(QPainter& p, const RenderContext& ctx) const;

    enum class Drag { None, NewShape, WholeShape, StartEnd, EndEnd };

    PlotWidget* m_plot;
    Axis* m_axis = nullptr;
    std::vector<Shape> m_shapes;
    bool m_active = true;
    bool m_enabled = false;
    ShapeStyle m_newStyle = ShapeStyle::Line;
    QPen m_pen{QColor(Qt::red), 1};
    int m_selected = -1;
    Drag m_drag = Drag::None;
    QPoint m_pressPixel;
    QPoint m_lastPixel;
    Shape m_pressShape; // the grabbed shape as it was at the press
};

// Shows "page %d ,total %d" (current page from 1, page count) with two small step buttons;
// clicking them turns pages.
class PageNumberTool {
public:
    void setVisible(bool on);
    bool isVisible() const { return m_visible; }
    void setFormat(const QString& format); // two %d: current page, page count
    QString text() const;                  // as painted now
    void setTextColor(const QColor& c);
    void setFont(const QFont& f);

private:
    friend class PlotWidget;
    explicit PageNumberTool(PlotWidget* plot) : m_plot(plot) {}
    void paint(QPainter& p, const RenderContext& ctx) const;
    // -1 previous, +1 next, 0 neither.
    int buttonAt(QPoint pixel, const QRect& chartRect) const;
    QRect area(const QRect& chartRect) const;

    PlotWidget* m_plot;
    bool m_visible = false;
    QString m_format = QStringLiteral("page %d ,total %d");
    QColor m_color{Qt::white};
    QFont m_font;
};

} // namespace plot
