#pragma once

#include "Axis.h"
#include "CoordinateMap.h"
#include "Series.h"
#include "Tools.h"
#include "Viewport.h"

#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

class QKeyEvent;
class QMouseEvent;

namespace plot {

// The chart widget: a bottom axis, a left axis and custom vertical axes in bands of the plot
// height, series drawn against them, tools on top. Knows nothing about stocks.
//
// Mouse order: a press or release is first emitted as mouseDown/mouseUp (so the owner can arm
// or disarm the drawing tool), and only then handed to the tools, always in this order: the
// page-number buttons, the price lines, the drawing tool, the axis scroll tool, panning, the
// cursor. A
// left-button press goes down that list until a tool takes it (panning takes any press on the
// plot, horizontal only); that tool alone gets the release. Every mouse movement reaches every
// active tool. A double-click emits doubleClicked and then counts as a press. A key pressed
// while the chart has the focus goes down the same list (Esc drops a drawing or a line's drag in
// progress).
//
// Painting draws only the points whose x lies in the horizontal range (binary search on x),
// so its cost does not depend on the length of the series. The chart is drawn into a picture
// that is kept until data, size, ranges or looks change; the annotation boxes, the cursor, its
// axis label and the rubber band are painted on top of it at every frame, so moving the
// mouse never draws the chart again.
class PlotWidget final : public QWidget, private SeriesObserver {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlotWidget)

public:
    explicit PlotWidget(QWidget* parent = nullptr);
    ~PlotWidget() override;

    // Axes. The left and bottom axes always exist; custom vertical axes are added in order
    // and numbered from 0.
    Axis* bottomAxis() { return m_bottom.get(); }
    Axis* leftAxis() { return m_left.get(); }
    const Axis* bottomAxis() const { return m_bottom.get(); }
    const Axis* leftAxis() const { return m_left.get(); }
    Axis* addCustomAxis(double bandStartPercent, double bandEndPercent);
    Axis* customAxis(int index);
    int customAxisCount() const { return static_cast<int>(m_custom.size()); }

    // Series, drawn in the order added; owned by the widget. `axis` nullptr means the left axis.
    CandleSeries* addCandleSeries(Axis* axis = nullptr);
    BarSeries* addBarSeries(Axis* axis = nullptr);
    LineSeries* addLineSeries(Axis* axis = nullptr);
    // A line series holding the simple moving average of `source` (its values) over `period`.
    LineSeries* addSmaSeries(Series* source, int period, Axis* axis = nullptr);
    MacdSeries* addMacdSeries(Series* source, Axis* axis = nullptr);
    MarkSeries* addMarkSeries(Axis* axis = nullptr);
    int seriesCount() const { return static_cast<int>(m_series.size()); }
    Series* series(int index) { return m_series[static_cast<size_t>(index)].get(); }

    // Tools.
    Annotation* addAnnotation();
    CursorTool* cursor() { return m_cursor.get(); }
    const CursorTool* cursor() const { return m_cursor.get(); }
    AxisScrollTool* axisScroll() { return m_axisScroll.get(); }
    DrawTool* drawTool() { return m_drawTool.get(); }
    const DrawTool* drawTool() const { return m_drawTool.get(); }
    PageNumberTool* pageNumber() { return m_pageTool.get(); }
    PriceLineTool* priceLines() { return m_priceLines.get(); }
    const PriceLineTool* priceLines() const { return m_priceLines.get(); }
    // Paints `text` as a label on `axis` (vertical) at pixel row `pixelY`, on top of the
    // picture, until the cursor moves again, the chart is drawn again or clearAxisLabel().
    void drawAxisLabel(Axis* axis, int pixelY, const QString& text);
    void clearAxisLabel();

    // Paging. With pointsPerPage N > 0 the automatic horizontal range shows page p: the points
    // p*N .. p*N+N-1 of the first series, scaled as if the page held N points (the points start
    // at the left edge). N == 0 shows every point.
    void setPointsPerPage(int n);
    int pointsPerPage() const { return m_pageSize; }
    int currentPage() const { return m_page; } // 0-based
    int pageCount() const;                     // at least 1
    void setCurrentPage(int page);             // clamped; makes the bottom axis automatic
    void nextPage() { setCurrentPage(m_page + 1); }
    void previousPage() { setCurrentPage(m_page - 1); }

    // Look.
    void setBackground(const QColor& c); // whole chart
    QColor background() const { return m_background; }
    void setPlotBackground(const QColor& c);    // the plot rectangle; invalid: none
    void setBorder(const QColor& c, int width); // frame around the chart, width in pixels
    void setFlat(bool on) { m_flat = on; }      // there is no 3D look; kept for callers
    void setLegendVisible(bool on);
    void setLegendFont(const QFont& f);
    void setLegendTextColor(const QColor& c);
    void setTitle(const QString& text); // above the plot; empty: none
    void setTitleFont(const QFont& f);
    void setTitleColor(const QColor& c);
    void setTitleAlignment(Qt::Alignment a); // Qt::AlignLeft, AlignHCenter or AlignRight
    // Pixels between the chart edge and the plot: left holds the vertical axes' labels.
    void setMargins(int left, int top, int right, int bottom);
    void setPanningEnabled(bool on);
    bool panningEnabled() const;

    // Geometry and maps as of the last paint (or the current size when never painted).
    PlotGeometry geometryForSize(QSize size) const;
    PaneMap paneMap(const Axis* verticalAxis) const;

    // The whole chart at its on-screen size, as shown (without cursor and rubber band).
    QImage renderToImage();
    // Renders the chart as JPEG (quality 100, best quality) to `path`; the file is written
    // whole or not at all. On failure returns false and sets *error.
    bool saveJpeg(const QString& path, QString* error = nullptr);
    // Paints the chart onto any painter at `size` (the benchmark and renderToImage use it);
    // updates the visible ranges and the shown axis ranges.
    void render(QPainter& painter, QSize size);

    // Recomputes the function series fed by `source` (Series::refresh calls it).
    void refreshSource(const Series* source);
    // Marks the chart as changed; the picture is drawn again at the next event-loop turn (and
    // the axis label goes, as it would with any new drawing).
    void invalidate();
    // How many times the chart picture was drawn for the screen. Frames that only paint the
    // overlays (cursor, boxes, rubber band) on the kept picture do not count.
    quint64 renderCount() const { return m_renderCount; }

signals:
    void mouseDown(QMouseEvent* event); // before any tool sees the press
    void mouseUp(QMouseEvent* event);   // before any tool sees the release
    void doubleClicked(QMouseEvent* event);
    void resized();
    void scrolled(); // the horizontal range moved by panning or dragging
    // A drawing of the chart has its ranges fitted and recorded (the axes' shown ranges, the
    // series' visible points) and nothing of it is painted yet: boxes set from here show in
    // that very drawing. Handlers must not change what the chart shows, or it is drawn again.
    void viewFitted();
    void afterPaint(); // after each paint of the chart
    // The cursor moved: pixel position and the values at it (y on the cursor's axis).
    void cursorChanged(QPoint pixel, double xValue, double yValue);
    void pageChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class Annotation;
    friend class CursorTool;
    friend class DrawTool;
    friend class PageNumberTool;
    friend class PriceLineTool;
    friend class ScrollingTool;
    template <class T> T* adopt(std::unique_ptr<T> s);
    void seriesChanged(const SeriesData& series) override;
    // Fills the maps for geometry g; with `record` also the visible ranges and shown axis ranges.
    void computeRanges(const PlotGeometry& g, RenderContext& ctx, bool record) const;
    // The chart picture (everything but the overlays).
    void renderChart(QPainter& p, QSize size);
    void paintAnnotations(QPainter& p, QSize size) const;
    void paintAxisLabel(QPainter& p) const;
    void paintAxes(QPainter& p, const RenderContext& ctx, bool grid) const;
    void paintLegend(QPainter& p, const RenderContext& ctx) const;
    // An annotation changed: the screen shows it at the next frame (at once when the chart
    // picture is being drawn for the screen, whose frame paints the boxes after it).
    void overlayChanged();
    std::vector<AxisScale*> verticalAxes() const;
    std::vector<ViewSeries> viewSeries() const;
    // The tools' view of the last drawing.
    const RenderContext& lastRender() const { return *m_last; }
    // What the chart shows now: the last drawing when it had the widget's size, else the view
    // computed for the current size into `scratch`.
    const RenderContext& currentView(RenderContext& scratch) const;
    // Moves the horizontal range to [min, max] as panning does and says so (scrolled).
    void scrollHorizontally(double min, double max);

    std::unique_ptr<Axis> m_bottom, m_left;
    std::vector<std::unique_ptr<Axis>> m_custom;
    std::vector<std::unique_ptr<Series>> m_series;
    std::vector<std::unique_ptr<Annotation>> m_annotations;
    std::unique_ptr<CursorTool> m_cursor;
    std::unique_ptr<AxisScrollTool> m_axisScroll;
    std::unique_ptr<DrawTool> m_drawTool;
    std::unique_ptr<PageNumberTool> m_pageTool;
    std::unique_ptr<PriceLineTool> m_priceLines;
    std::unique_ptr<PanTool> m_pan;
    // The mouse goes to the tools in this order.
    std::vector<Tool*> m_tools;
    Tool* m_grab = nullptr;                // the tool that took the press being held
    std::unique_ptr<RenderContext> m_last; // maps of the last paint

    int m_pageSize = 0;
    int m_page = 0;
    QColor m_background{Qt::black};
    QColor m_plotBackground;
    QColor m_borderColor{0, 0, 128};
    int m_borderWidth = 0;
    bool m_flat = true;
    bool m_legend = false;
    QFont m_legendFont;
    QColor m_legendColor{Qt::red};
    QString m_title;
    QFont m_titleFont;
    QColor m_titleColor{Qt::white};
    Qt::Alignment m_titleAlign = Qt::AlignHCenter;
    int m_marginLeft = 60, m_marginTop = 4, m_marginRight = 8, m_marginBottom = 22;

    QImage m_cache;
    bool m_dirty = true;
    bool m_drawingForScreen = false; // inside paintEvent's drawing of the picture
    quint64 m_renderCount = 0;
    Axis* m_labelAxis = nullptr;
    int m_labelY = 0;
    QString m_labelText;
};

} // namespace plot
