#pragma once

#include "PixelWriter.h"
#include "Shapes.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class QFontMetrics;
class QKeyEvent;
class QMouseEvent;
class QPainter;

namespace plot {

class Axis;
class PlotWidget;
struct RenderContext;
struct VerticalView;

// What every tool of the chart is to the widget. The widget owns its tools and hands them the
// mouse in a fixed order (see PlotWidget), always after its owner has seen a press or a
// release through PlotWidget::mouseDown and mouseUp.
class Tool {
public:
    virtual ~Tool();
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    virtual bool isActive() const = 0;
    // A left-button press that no earlier tool took. True takes it: this tool alone gets its
    // release, and no later tool sees the press.
    virtual bool press(const QMouseEvent& event);
    // Every movement of the mouse over the chart, with or without a button held.
    virtual void move(const QMouseEvent& event);
    // The release of a press this tool took.
    virtual void release(const QMouseEvent& event);
    // A key pressed while the chart has the focus; true takes it.
    virtual bool key(const QKeyEvent& event);
    // The mouse left the chart.
    virtual void leave();
    // Paints into the chart picture, which is drawn again only when the chart changes.
    virtual void paint(QPainter& p, const RenderContext& ctx) const;
    // Paints on top of the picture at every frame: what follows the mouse.
    virtual void paintOverlay(QPainter& p, const RenderContext& ctx) const;

protected:
    explicit Tool(PlotWidget* plot) : m_plot(plot) {}
    PlotWidget* m_plot;
};

// A text box placed in percent of the chart's width and height (to its left and top edge).
// Lines are broken by a carriage return (or a line feed). Boxes are painted on top of the
// chart picture, so changing their text does not draw the chart again.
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
    // The box as painted in a picture of `size`.
    QRect boxRect(QSize size) const;

private:
    friend class PlotWidget;
    explicit Annotation(PlotWidget* plot) : m_plot(plot) {}
    void paint(QPainter& p, QSize size) const;
    void changed();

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

// Follows the mouse over the plot. Every movement emits PlotWidget::cursorChanged with the
// pixel position and the values at it (y on the cursor's vertical axis). Painted on top of the
// chart picture: moving it never draws the chart again.
class CursorTool final : public Tool {
public:
    enum class Style { Scope, Horizontal, Vertical, Both };

    void setActive(bool on);
    bool isActive() const override { return m_active; }
    void setStyle(Style s);
    Style style() const { return m_style; }
    // Lines span the whole chart rectangle (true) or only the band of the cursor's axis.
    void setFullChart(bool on);
    bool isFullChart() const { return m_fullChart; }
    void setPen(const QPen& pen);
    QPen pen() const { return m_pen; }
    // The vertical axis whose value the cursor reports and whose band limits the lines.
    void setVerticalAxis(Axis* axis);
    Axis* verticalAxis() const { return m_axis; }
    // Last mouse position over the plot; (-1, -1) when the mouse is elsewhere.
    QPoint position() const { return m_pos; }
    // Puts the cursor at `pos` as the mouse would, without emitting cursorChanged: how another
    // chart's cursor is mirrored here. (-1, -1) takes it away. Nothing while the cursor is off.
    void showAt(QPoint pos);
    // Where the lines (or the scope) are painted for a cursor at `pos`, in that picture.
    QRect paintedRect(const RenderContext& ctx, QPoint pos) const;

private:
    friend class PlotWidget;
    explicit CursorTool(PlotWidget* plot) : Tool(plot) {}
    void move(const QMouseEvent& event) override;
    void leave() override;
    void paintOverlay(QPainter& p, const RenderContext& ctx) const override;
    void moveTo(QPoint pos);

    Axis* m_axis = nullptr;
    bool m_active = true;
    Style m_style = Style::Both;
    bool m_fullChart = false;
    QPen m_pen{QColor(Qt::red), 1};
    QPoint m_pos{-1, -1};
};

// Drags the horizontal range with the mouse: the common part of panning and the axis scroll.
class ScrollingTool : public Tool {
protected:
    using Tool::Tool;
    // Starts a drag at pixel column x.
    void begin(int x);
    void move(const QMouseEvent& event) override;
    void release(const QMouseEvent& event) override;
    // Inverted: the range moves against the mouse.
    virtual bool inverted() const { return false; }

    bool m_dragging = false;

private:
    int m_pressX = 0;
    double m_pressMin = 0.0, m_pressMax = 0.0;
};

// Dragging on the bottom axis (the strip below the plot) scrolls the horizontal range.
// Not inverted, the range follows the mouse like panning; inverted, it moves the other way.
class AxisScrollTool final : public ScrollingTool {
public:
    void setActive(bool on) { m_active = on; }
    bool isActive() const override { return m_active; }
    void setInverted(bool on) { m_inverted = on; }
    bool isInverted() const { return m_inverted; }

private:
    friend class PlotWidget;
    explicit AxisScrollTool(PlotWidget* plot) : ScrollingTool(plot) {}
    bool press(const QMouseEvent& event) override;
    bool inverted() const override { return m_inverted; }

    bool m_active = false;
    bool m_inverted = false;
};

// Panning: a press on the plot that every other tool left drags the horizontal range with the
// mouse (horizontally only). The last tool in the order; PlotWidget::setPanningEnabled.
class PanTool final : public ScrollingTool {
public:
    void setEnabled(bool on) { m_enabled = on; }
    bool isActive() const override { return m_enabled; }

private:
    friend class PlotWidget;
    explicit PanTool(PlotWidget* plot) : ScrollingTool(plot) {}
    bool press(const QMouseEvent& event) override;

    bool m_enabled = true;
};

// Lines, rectangles, ellipses and Fibonacci lines drawn with the mouse on one pane. Points are
// kept in data values (x, y on the tool's axis), so shapes follow scrolling, zooming and a
// logarithmic axis. The mouse handling is ShapeEditor's; this paints and connects it to the
// chart. The rubber band of a shape being drawn is painted on top of the chart picture.
class DrawTool final : public Tool {
public:
    using ShapeStyle = plot::ShapeStyle;
    using Shape = plot::Shape;

    // Active: shapes drawn and the mouse handled; inactive: shapes hidden, the mouse ignored.
    void setActive(bool on);
    bool isActive() const override { return m_active; }
    // While enabled, a press that hits no shape starts a new shape of newShapeStyle().
    void setDrawingEnabled(bool on) { m_editor.setDrawingEnabled(on); }
    bool isDrawingEnabled() const { return m_editor.isDrawingEnabled(); }
    void setNewShapeStyle(ShapeStyle s) { m_editor.setNewShapeStyle(s); }
    ShapeStyle newShapeStyle() const { return m_editor.newShapeStyle(); }
    // One pen for every shape, so a new colour recolours every shape at once (the dotted
    // Fibonacci levels stay lime). Always drawn solid.
    void setPen(const QPen& pen);
    QPen pen() const { return m_pen; }
    // The font of the Fibonacci labels.
    void setLabelFont(const QFont& font);
    void setVerticalAxis(Axis* axis);
    Axis* verticalAxis() const { return m_axis; }

    const std::vector<Shape>& shapes() const { return m_editor.shapes(); }
    void addShape(const Shape& s);
    int selectedIndex() const { return m_editor.selectedIndex(); } // -1: none
    void setSelectedIndex(int index);
    void deleteSelected(); // nothing selected: nothing happens
    void clear();

    // Index of the topmost shape within 2 pixels of `pixel` (last paint's geometry), or -1.
    // Lines: near the segment; Fibonacci: near the base line or the 100 % line; rectangles
    // and ellipses: anywhere inside the rectangle of their two points.
    int hitTest(QPoint pixel) const;
    // True between a press the tool took and its release.
    bool isDragging() const { return m_editor.drag() != ShapeEditor::Drag::None; }

private:
    friend class PlotWidget;
    explicit DrawTool(PlotWidget* plot);
    bool press(const QMouseEvent& event) override;
    void move(const QMouseEvent& event) override;
    void release(const QMouseEvent& event) override;
    // Esc drops a drag in progress.
    bool key(const QKeyEvent& event) override;
    void paint(QPainter& p, const RenderContext& ctx) const override;
    void paintOverlay(QPainter& p, const RenderContext& ctx) const override;
    // Repaints as much as the editor's last step changed: the picture when shapes or the
    // selection changed, the overlay when only the rubber band moved.
    void afterEdit(unsigned revisionBefore);
    // The Fibonacci labels as small pictures in the tool's colour (solid levels) or lime
    // (dotted levels), drawn once per font, colour and pixel ratio and then only copied.
    const std::array<QImage, 10>& labelImages(qreal pixelRatio) const;

    ShapeEditor m_editor;
    Axis* m_axis = nullptr;
    bool m_active = true;
    QPen m_pen{QColor(Qt::red), 1};
    QFont m_labelFont;
    mutable std::array<QImage, 10> m_labelImages;
    mutable std::array<Sprite, 10> m_labelSprites; // the same, for writing straight into pictures
    mutable QRgb m_labelColour = 0;
    mutable qreal m_labelRatio = 0.0; // 0: not drawn yet
};

// Horizontal lines at values of one vertical axis, each with a text label at the right end of the
// plot. A line can be dragged up or down with the mouse; a click on the small cross at the end of
// its label asks for its removal. The owner decides: the tool only reports.
//
// Lines are painted dashed in their colour across the plot in the band of the axis, into the
// chart picture (so saved pictures show them too), and only while the axis is set and shown. The
// range is never widened for a line. The label reads "text ×" in the axis's label font, in a box
// of the line's colour at the right end of the plot, kept inside the band. A line whose value lies
// above the axis's range shows only its label, pinned to the top edge of the band with an upward
// mark in front of the text; one below the range is pinned to the bottom edge with a downward mark.
// Pinned labels of one edge stack inward in the order the lines were added. A press within 3 pixels
// of a line, or on its label (pinned or not), grabs it; while it is dragged it is painted over the
// picture, following the mouse within the band (a pinned one from the first movement stands on the
// mouse's row), and goes back into the picture on release. Esc during a drag puts it back.
class PriceLineTool final : public Tool {
public:
    // Returns the line's id; ids are never reused.
    int add(double value, const QString& label, const QColor& colour);
    void setValue(int id, double value);
    void setLabel(int id, const QString& label);
    void remove(int id); // unknown ids are ignored
    void clear();
    QList<int> ids() const;           // in the order added
    double value(int id) const;       // NaN for an unknown id; a dragged line's until release
    QString label(int id) const;      // empty for an unknown id
    void setVerticalAxis(Axis* axis); // nullptr (the default): no lines painted or grabbed
    // Where the labels end, in percent of the chart's width: 100 (the default) at the plot's right
    // edge; less keeps them clear of a text box the owner shows at the right.
    void setLabelEnd(double percentOfWidth);
    Axis* verticalAxis() const { return m_axis; }
    bool isActive() const override; // an axis and at least one line
    bool isDragging() const { return m_drag >= 0; }

    // Called when a drag ends on a new value (release); the line already stands at `value`. The
    // owner may put it back with setValue.
    std::function<void(int id, double value)> onMoved;
    // Called when the cross of a line's label is clicked; the line stays until the owner removes
    // it.
    std::function<void(int id)> onRemoveRequested;

    // Pixel geometry of the last paint, for tests: the line's row (-1 when not painted, and for a
    // pinned line, which has no row), the rectangle of its label's cross (empty when not painted)
    // and whether its label was pinned to an edge of the band.
    int paintedY(int id) const;
    QRect crossRect(int id) const;
    bool isPinned(int id) const;

private:
    friend class PlotWidget;
    explicit PriceLineTool(PlotWidget* plot) : Tool(plot) {}
    bool press(const QMouseEvent& event) override;
    void move(const QMouseEvent& event) override;
    void release(const QMouseEvent& event) override;
    bool key(const QKeyEvent& event) override;
    void leave() override;
    void paint(QPainter& p, const RenderContext& ctx) const override;
    void paintOverlay(QPainter& p, const RenderContext& ctx) const override;

    struct Line {
        int id;
        double value;
        QString label;
        QColor colour;
    };
    // Where a line lands in one drawing.
    struct Placed {
        bool shown = false;
        int y = -1;  // the line's row; -1 when pinned
        int pin = 0; // -1: pinned to the top edge of the band, +1: to the bottom edge, 0: in range
        QRect box;   // the label
        QRect cross; // the part of the label that asks for removal
    };
    // What a press at a pixel would take, in what is shown now.
    struct Hit {
        int index = -1;       // into m_lines; -1: none
        bool onCross = false; // on the cross of its label
        bool pinned = false;  // on a pinned label
        double pixel = 0.0;   // the line's exact row
    };
    const Line* find(int id) const;
    Line* find(int id);
    // The value a line is painted at: the dragged one follows the mouse.
    double shownValue(const Line& line) const;
    // Where every line lands, in the order of m_lines.
    std::vector<Placed> placeAll(const QRect& plotRect, int pictureWidth, const VerticalView& v,
                                 const QFontMetrics& fm) const;
    // Where line `id` landed in the last paint; not shown for an unknown id.
    Placed lastPlaced(int id) const;
    // The axis's vertical in `ctx` when lines are shown there; nullptr otherwise.
    const VerticalView* vertical(const RenderContext& ctx) const;
    void paintLine(QPainter& p, const Line& line, const Placed& at, const QRect& band,
                   const QFontMetrics& fm) const;
    Hit hitTest(QPoint pixel) const;
    // The mouse cursor over a line; restoreCursor gives the owner's back.
    void setMouseCursor(Qt::CursorShape shape);
    void restoreCursor();
    void endDrag();

    std::vector<Line> m_lines;
    Axis* m_axis = nullptr;
    double m_labelEnd = 100; // percent of the chart's width where the labels end
    int m_nextId = 1;
    int m_drag = -1;       // id of the line being dragged
    int m_crossPress = -1; // id of the line whose cross was pressed
    int m_pressY = 0;
    double m_pressOffset = 0.0; // line's pixel minus the pressed row
    double m_dragValue = 0.0;
    bool m_dragPinned = false; // the drag began on a pinned label
    bool m_dragMoved = false;  // the picture was drawn again without the dragged line
    bool m_cursorSet = false;
    bool m_ownerHadCursor = false;
    QCursor m_ownerCursor;
};

// Shows "page %d ,total %d" (current page from 1, page count) with two small step buttons;
// clicking them turns pages.
class PageNumberTool final : public Tool {
public:
    void setVisible(bool on);
    bool isVisible() const { return m_visible; }
    bool isActive() const override { return m_visible; }
    void setFormat(const QString& format); // two %d: current page, page count
    QString text() const;                  // as painted now
    void setTextColor(const QColor& c);
    void setFont(const QFont& f);

private:
    friend class PlotWidget;
    explicit PageNumberTool(PlotWidget* plot) : Tool(plot) {}
    bool press(const QMouseEvent& event) override;
    void paint(QPainter& p, const RenderContext& ctx) const override;
    // -1 previous, +1 next, 0 neither.
    int buttonAt(QPoint pixel, const QRect& chartRect) const;
    QRect area(const QRect& chartRect) const;

    bool m_visible = false;
    QString m_format = QStringLiteral("page %d ,total %d");
    QColor m_color{Qt::white};
    QFont m_font;
};

} // namespace plot
