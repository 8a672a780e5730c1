#pragma once

#include "SeriesData.h"

#include <QColor>
#include <QFont>
#include <QPen>
#include <QRect>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class QPainter;

namespace plot {

class Axis;
struct RenderContext; // painting internals (PlotRender.h)

// Base of every series: the points (a SeriesData of plot_core) and how they look. Owned by
// the PlotWidget that created it; changes reach the chart through the points' observer, so a
// series never knows the widget. Adding points repaints the chart later, not at once, so
// appending many points is cheap.
class Series {
public:
    virtual ~Series();
    Series(const Series&) = delete;
    Series& operator=(const Series&) = delete;

    // The points behind the series.
    SeriesData& data() { return *m_data; }
    const SeriesData& data() const { return *m_data; }

    int count() const { return m_data->count(); }
    double x(int index) const { return m_data->x(index); }
    std::span<const double> xValues() const { return m_data->xValues(); }
    // The value other series compute from: the close of a candle, the height of a bar, the y
    // of a line or mark point.
    double value(int index) const { return m_data->value(index); }
    std::span<const double> values() const { return m_data->values(); }
    // False once a point was appended with an x below the one before it.
    bool isSortedByX() const { return m_data->isSortedByX(); }

    // Removes every point. Until the next paint no point counts as visible.
    void clear() { m_data->clear(); }
    // Keeps the first `count` points (see SeriesData::truncate); the series computed from this
    // one follow at its next refresh().
    void truncate(int count) { m_data->truncate(count); }
    // Keeps the points with x <= limit in their order (see SeriesData::keepUpTo).
    void keepUpTo(double limit) { m_data->keepUpTo(limit); }
    // Recomputes every function series that takes this one as its source, then repaints.
    void refresh() { m_data->refresh(); }

    // First and last index of the points whose x lay within the horizontal range at the last
    // paint; -1 when none was visible (also right after clear(), until the next paint).
    int firstVisible() const { return m_data->firstVisible(); }
    int lastVisible() const { return m_data->lastVisible(); }
    int visibleCount() const { return m_data->visibleCount(); }

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    void setShowInLegend(bool on);
    bool showInLegend() const { return m_inLegend; }
    // An inactive series is neither drawn nor counted for axis ranges (its points stay).
    void setActive(bool on);
    bool isActive() const { return m_active; }
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    // The vertical axis the series is drawn against (the left axis unless set).
    void setVerticalAxis(Axis* axis);
    Axis* verticalAxis() const { return m_axis; }

protected:
    Series(std::unique_ptr<SeriesData> data, Axis* axis);
    void changed() { m_data->notifyChanged(); } // schedule a repaint

    std::unique_ptr<SeriesData> m_data;
    Axis* m_axis;

private:
    friend class PlotWidget;
    // Painting interface used by the widget: the points first..last are in view (-1: none).
    virtual void paint(QPainter& p, const RenderContext& ctx, int first, int last) const = 0;
    virtual void paintLegendSymbol(QPainter& p, const QRect& r) const;

    QString m_title;
    QColor m_color{Qt::red};
    bool m_inLegend = false;
    bool m_active = true;
};

// Candles: x, open, high, low, close.
class CandleSeries final : public Series {
public:
    enum class Style { Candlestick, Bar, CloseLine };

    void add(double x, double open, double high, double low, double close) {
        candles().add(x, open, high, low, close);
    }
    double open(int i) const { return candles().open(i); }
    double high(int i) const { return candles().high(i); }
    double low(int i) const { return candles().low(i); }
    double close(int i) const { return candles().close(i); }
    // The colour rule of candles (see candleRising), fixed when the candle is added.
    bool isRising(int i) const { return candles().isRising(i); }

    // Candle width in pixels (also the width of open/close ticks in the bar style).
    void setCandleWidth(int pixels);
    int candleWidth() const { return m_width; }
    // Candlesticks, open-high-low-close bars or a line through the closes; colours stay.
    void setStyle(Style style);
    Style style() const { return m_style; }
    void setRisingColor(const QColor& c);  // body of a rising candle
    void setFallingColor(const QColor& c); // body of a falling candle
    QColor risingColor() const { return m_upColor; }
    QColor fallingColor() const { return m_downColor; }
    void setOutlinePen(const QPen& pen); // body outline; also the close line of that style
    QPen outlinePen() const { return m_outlinePen; }
    void setHighLowPen(const QPen& pen); // the wick
    QPen highLowPen() const { return m_wickPen; }

private:
    friend class PlotWidget;
    explicit CandleSeries(Axis* axis);
    CandleData& candles() { return static_cast<CandleData&>(*m_data); }
    const CandleData& candles() const { return static_cast<const CandleData&>(*m_data); }
    void paint(QPainter& p, const RenderContext& ctx, int first, int last) const override;
    // A candle body of w x h pixels as the painter draws it with the outline pen over a brush:
    // the pixels of each kind as rectangles relative to the body's top left. Kept per size until
    // the outline pen changes, so bodies are filled instead of stroked one by one.
    struct BodyPixels {
        std::vector<QRect> outline, fill;
    };
    const BodyPixels& bodyPixels(int w, int h) const;

    int m_width = 6;
    Style m_style = Style::Candlestick;
    QColor m_upColor{Qt::black};
    QColor m_downColor{0, 255, 255};
    QPen m_outlinePen{QColor(255, 0, 0), 2};
    QPen m_wickPen{QColor(Qt::white), 1};
    mutable std::map<std::pair<int, int>, BodyPixels> m_bodies;
};

// Vertical bars from 0 with a colour per bar (volume).
class BarSeries final : public Series {
public:
    void add(double x, double value, const QColor& color) { bars().add(x, value, color.rgb()); }
    // Every point at once, all of one colour (one redraw instead of one per point).
    void setPoints(std::span<const double> x, std::span<const double> values, const QColor& color) {
        bars().setPoints(x, values, color.rgb());
    }
    QColor barColor(int i) const { return QColor::fromRgb(bars().rgb(i)); }
    void setBarWidth(int pixels);
    int barWidth() const { return m_width; }

private:
    friend class PlotWidget;
    explicit BarSeries(Axis* axis);
    BarData& bars() { return static_cast<BarData&>(*m_data); }
    const BarData& bars() const { return static_cast<const BarData&>(*m_data); }
    void paint(QPainter& p, const RenderContext& ctx, int first, int last) const override;

    int m_width = 6;
};

// A line through (x, y) points: filled by add() or setPoints(), or by a simple moving average of
// another series.
class LineSeries final : public Series {
public:
    void add(double x, double y, const QString& label = QString()) { line().add(x, y, label); }
    // Every point at once, without labels (one redraw instead of one per point).
    void setPoints(std::span<const double> x, std::span<const double> y) { line().setPoints(x, y); }
    QString label(int i) const { return line().label(i); }

    // Simple moving average of `source`'s values over `period` points (below 1 counts as 1);
    // recomputed at once and on every refresh of the source. nullptr detaches (points stay).
    void setSmaSource(Series* source, int period);
    void setPeriod(int period) { line().setPeriod(period); } // recomputes at once
    int period() const { return line().period(); }

    void setPen(const QPen& pen); // also sets color()
    QPen pen() const { return m_pen; }
    // Each point marked with its value (format: two decimals unless set), joined to it by a
    // short callout line.
    void setValueMarksVisible(bool on);
    void setValueMarkFont(const QFont& f);
    void setValueMarkColor(const QColor& c);
    void setValueMarkCalloutColor(const QColor& c);

private:
    friend class PlotWidget;
    explicit LineSeries(Axis* axis);
    LineData& line() { return static_cast<LineData&>(*m_data); }
    const LineData& line() const { return static_cast<const LineData&>(*m_data); }
    void paint(QPainter& p, const RenderContext& ctx, int first, int last) const override;
    void paintLegendSymbol(QPainter& p, const QRect& r) const override;

    QPen m_pen{QColor(Qt::red), 1};
    bool m_valueMarks = false;
    QFont m_markFont;
    QColor m_markColor{Qt::yellow};
    QColor m_calloutColor{Qt::white};
};

// MACD of a source series: the MACD line, the signal line and a histogram of MACD - signal
// (bars from 0, one colour above 0 and another otherwise). value() is the MACD line.
class MacdSeries final : public Series {
public:
    // slow (subtracted, 26), fast (12), signal (9); see plot::macd for the rules on low periods.
    void setPeriods(int slowPeriod, int fastPeriod, int signalPeriod) { // recomputes at once
        macd().setPeriods(slowPeriod, fastPeriod, signalPeriod);
    }
    int slowPeriod() const { return macd().slowPeriod(); }
    int fastPeriod() const { return macd().fastPeriod(); }
    int signalPeriod() const { return macd().signalPeriod(); }
    void setSource(Series* source); // recomputes at once
    double signal(int index) const { return macd().signal(index); }
    double histogram(int index) const { return macd().histogram(index); }

    void setMacdPen(const QPen& pen);
    void setSignalPen(const QPen& pen);
    void setHistogramColors(const QColor& positive, const QColor& otherwise);
    // Histogram bar width in pixels; 0 (default) takes 60 % of the spacing of one x unit.
    void setHistogramWidth(int pixels);

private:
    friend class PlotWidget;
    MacdSeries(Axis* axis, Series* source);
    MacdData& macd() { return static_cast<MacdData&>(*m_data); }
    const MacdData& macd() const { return static_cast<const MacdData&>(*m_data); }
    void paint(QPainter& p, const RenderContext& ctx, int first, int last) const override;

    QPen m_macdPen{QColor(Qt::yellow), 1};
    QPen m_signalPen{QColor(Qt::white), 1};
    QColor m_posColor{255, 0, 0};
    QColor m_negColor{31, 241, 241};
    int m_histWidth = 0;
};

// Points with a text each (lines broken by a carriage return), shown in a box above the point
// and joined to it by a callout arrow. No point symbol.
class MarkSeries final : public Series {
public:
    void add(double x, double y, const QString& text, const QColor& color) {
        marks().add(x, y, text, color.rgb());
    }
    QString text(int i) const { return marks().text(i); }
    QColor markColor(int i) const { return QColor::fromRgb(marks().rgb(i)); }

    void setArrowLength(int pixels); // 30 by default
    // Transparent box (default) or filled with the given colour.
    void setBoxBrush(const QColor& fill);
    void setFont(const QFont& f);
    // Text and arrow colour for every mark; invalid (default) uses each mark's own colour.
    void setTextColor(const QColor& c);

private:
    friend class PlotWidget;
    explicit MarkSeries(Axis* axis);
    MarkData& marks() { return static_cast<MarkData&>(*m_data); }
    const MarkData& marks() const { return static_cast<const MarkData&>(*m_data); }
    void paint(QPainter& p, const RenderContext& ctx, int first, int last) const override;

    int m_arrow = 30;
    QColor m_boxFill; // invalid: transparent
    QFont m_font;
    QColor m_textColor;
};

} // namespace plot
