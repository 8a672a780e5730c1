#pragma once

#include "Indicators.h"

#include <QColor>
#include <QFont>
#include <QPen>
#include <QRect>
#include <QString>
#include <QStringList>
#include <span>
#include <vector>

class QAbstractItemModel;
class QPainter;

namespace plot {

class Axis;
class PlotWidget;
struct RenderContext; // painting internals (PlotRender.h)

// Base of every series. Points are kept in x order as appended (x is any double; the trainer
// uses the row index). Owned by the PlotWidget that created it; adding points repaints the
// chart later, not at once, so appending many points is cheap.
class Series {
public:
    virtual ~Series();
    Series(const Series&) = delete;
    Series& operator=(const Series&) = delete;

    int count() const { return static_cast<int>(m_x.size()); }
    double x(int index) const { return m_x[static_cast<size_t>(index)]; }
    std::span<const double> xValues() const { return m_x; }
    // The value other series compute from: the close of a candle, the height of a bar, the y
    // of a line or mark point.
    virtual double value(int index) const = 0;
    std::span<const double> values() const { return m_values; }
    // False once a point was appended with an x below the one before it.
    bool isSortedByX() const { return m_sorted; }

    // Removes every point. Until the next paint no point counts as visible.
    virtual void clear();
    // Recomputes every function series that takes this one as its source, then repaints.
    void refresh();

    // First and last index of the points whose x lay within the horizontal range at the last
    // paint; -1 when none was visible (also right after clear(), until the next paint).
    int firstVisible() const { return m_firstVisible; }
    int lastVisible() const { return m_lastVisible; }
    int visibleCount() const { return m_firstVisible < 0 ? 0 : m_lastVisible - m_firstVisible + 1; }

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
    Series(PlotWidget* plot, Axis* axis);
    void changed(); // schedule a repaint
    void appendX(double x, double value);
    // Point range [first, last] with x in [xmin, xmax] by binary search (points sorted by x),
    // or by a scan for series whose points were not appended in x order.
    std::pair<int, int> indexRange(double xmin, double xmax) const;
    // Lowest and highest y value of points first..last for automatic vertical ranges; returns
    // false when there is none.
    virtual bool yExtent(int first, int last, double& lo, double& hi) const;

    PlotWidget* m_plot;
    Axis* m_axis;
    std::vector<double> m_x;
    std::vector<double> m_values;
    bool m_sorted = true;
    // Bumped by every change other than an append, so function series know when they can
    // extend their points instead of recomputing them.
    unsigned m_revision = 0;

private:
    friend class PlotWidget;
    friend class LineSeries;
    friend class MacdSeries;
    // Painting interface used by the widget.
    virtual void paint(QPainter& p, const RenderContext& ctx, int first, int last) const = 0;
    // Recomputes from the source (function series only).
    virtual void recompute() {}
    virtual const Series* source() const { return nullptr; }
    virtual void paintLegendSymbol(QPainter& p, const QRect& r) const;

    QString m_title;
    QColor m_color{Qt::red};
    bool m_inLegend = false;
    bool m_active = true;
    int m_firstVisible = -1;
    int m_lastVisible = -1;
};

// Candles: x, open, high, low, close.
class CandleSeries final : public Series {
public:
    enum class Style { Candlestick, Bar, CloseLine };

    void add(double x, double open, double high, double low, double close);
    void clear() override;
    double value(int index) const override { return close(index); }
    double open(int i) const { return m_open[static_cast<size_t>(i)]; }
    double high(int i) const { return m_high[static_cast<size_t>(i)]; }
    double low(int i) const { return m_low[static_cast<size_t>(i)]; }
    double close(int i) const { return m_values[static_cast<size_t>(i)]; }
    // The colour rule of candles (see candleRising), fixed when the candle is added.
    bool isRising(int i) const { return m_rising[static_cast<size_t>(i)] != 0; }

    // Candle width in pixels (also the width of open/close ticks in the bar style).
    void setCandleWidth(int pixels);
    int candleWidth() const { return m_width; }
    void setStyle(Style style);
    Style style() const { return m_style; }
    void setRisingColor(const QColor& c);  // body of a rising candle
    void setFallingColor(const QColor& c); // body of a falling candle
    QColor risingColor() const { return m_upColor; }
    QColor fallingColor() const { return m_downColor; }
    void setOutlinePen(const QPen& pen); // body outline; also the close line of that style
    void setHighLowPen(const QPen& pen); // the wick
    QPen highLowPen() const { return m_wickPen; }

private:
    friend class PlotWidget;
    CandleSeries(PlotWidget* plot, Axis* axis);
    void paint(QPainter& p, const RenderContext& ctx, int first, int last) const override;
    bool yExtent(int first, int last, double& lo, double& hi) const override;

    std::vector<double> m_open, m_high, m_low;
    std::vector<unsigned char> m_rising;
    int m_width = 6;
    Style m_style = Style::Candlestick;
    QColor m_upColor{Qt::black};
    QColor m_downColor{0, 255, 255};
    QPen m_outlinePen{QColor(255, 0, 0), 2};
    QPen m_wickPen{QColor(Qt::white), 1};
};

// Vertical bars from 0 with a colour per bar (volume).
class BarSeries final : public Series {
public:
    void add(double x, double value, const QColor& color);
    void clear() override;
    double value(int index) const override { return m_values[static_cast<size_t>(index)]; }
    QColor barColor(int i) const { return QColor::fromRgb(m_colors[static_cast<size_t>(i)]); }
    void setBarWidth(int pixels);
    int barWidth() const { return m_width; }

private:
    friend class PlotWidget;
    BarSeries(PlotWidget* plot, Axis* axis);
    void paint(QPainter& p, const RenderContext& ctx, int first, int last) const override;
    bool yExtent(int first, int last, double& lo, double& hi) const override;

    std::vector<QRgb> m_colors;
    int m_width = 6;
};

// A line through (x, y) points: filled by add(), by a simple moving average of another
// series, or from the label and value columns of an item model (a query model).
class LineSeries final : public Series {
public:
    void add(double x, double y, const QString& label = QString());
    void clear() override;
    double value(int index) const override { return m_values[static_cast<size_t>(index)]; }
    QString label(int i) const;

    // Simple moving average of `source`'s values over `period` points (below 1 counts as 1);
    // recomputed at once and on every refresh of the source. nullptr detaches (points stay).
    void setSmaSource(Series* source, int period);
    void setPeriod(int period); // recomputes at once
    int period() const { return m_period; }

    // Rebuilds the points from rows of `model`: label from `labelColumn`, value read from the
    // text of `valueColumn` (not a number: 0); x is the row number (0, 1, 2 ...). Call again to
    // re-read. Rows a model fetches on demand (QSqlQueryModel) are all fetched first.
    void loadFromModel(QAbstractItemModel& model, int labelColumn, int valueColumn);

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
    LineSeries(PlotWidget* plot, Axis* axis);
    void paint(QPainter& p, const RenderContext& ctx, int first, int last) const override;
    void recompute() override;
    const Series* source() const override { return m_source; }
    void paintLegendSymbol(QPainter& p, const QRect& r) const override;

    QStringList m_labels;
    Series* m_source = nullptr;
    int m_period = 0;
    bool m_computed = false; // points follow m_source up to m_sourceCount
    size_t m_sourceCount = 0;
    unsigned m_sourceRevision = 0;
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
    void setPeriods(int slowPeriod, int fastPeriod, int signalPeriod); // recomputes at once
    int slowPeriod() const { return m_slow; }
    int fastPeriod() const { return m_fast; }
    int signalPeriod() const { return m_signal; }
    void setSource(Series* source); // recomputes at once
    void clear() override;
    double value(int index) const override { return m_values[static_cast<size_t>(index)]; }
    double signal(int index) const { return m_result.signal[static_cast<size_t>(index)]; }
    double histogram(int index) const { return m_result.histogram[static_cast<size_t>(index)]; }

    void setMacdPen(const QPen& pen);
    void setSignalPen(const QPen& pen);
    void setHistogramColors(const QColor& positive, const QColor& otherwise);
    // Histogram bar width in pixels; 0 (default) takes 60 % of the spacing of one x unit.
    void setHistogramWidth(int pixels);

private:
    friend class PlotWidget;
    MacdSeries(PlotWidget* plot, Axis* axis, Series* source);
    void paint(QPainter& p, const RenderContext& ctx, int first, int last) const override;
    bool yExtent(int first, int last, double& lo, double& hi) const override;
    void recompute() override;
    const Series* source() const override { return m_source; }

    Series* m_source;
    int m_slow = 26, m_fast = 12, m_signal = 9;
    MacdResult m_result; // m_result.macd is swapped with m_values around each computation
    MacdState m_state;
    bool m_computed = false;
    size_t m_sourceCount = 0;
    unsigned m_sourceRevision = 0;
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
    void add(double x, double y, const QString& text, const QColor& color);
    void clear() override;
    double value(int index) const override { return m_values[static_cast<size_t>(index)]; }
    QString text(int i) const { return m_texts[static_cast<size_t>(i)]; }
    QColor markColor(int i) const { return QColor::fromRgb(m_colors[static_cast<size_t>(i)]); }

    void setArrowLength(int pixels); // 30 by default
    // Transparent box (default) or filled with the given colour.
    void setBoxBrush(const QColor& fill);
    void setFont(const QFont& f);
    // Text and arrow colour for every mark; invalid (default) uses each mark's own colour.
    void setTextColor(const QColor& c);

private:
    friend class PlotWidget;
    MarkSeries(PlotWidget* plot, Axis* axis);
    void paint(QPainter& p, const RenderContext& ctx, int first, int last) const override;
    bool yExtent(int first, int last, double& lo, double& hi) const override;

    std::vector<QString> m_texts;
    std::vector<QRgb> m_colors;
    int m_arrow = 30;
    QColor m_boxFill; // invalid: transparent
    QFont m_font;
    QColor m_textColor;
};

} // namespace plot
