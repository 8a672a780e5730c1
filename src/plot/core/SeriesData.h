#pragma once

#include "Indicators.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace plot {

class SeriesData;

// Told whenever a series changes: points appended, cleared or recomputed, or anything else
// that changes how it looks. The series does not own its observer.
class SeriesObserver {
public:
    virtual void seriesChanged(const SeriesData& series) = 0;

protected:
    ~SeriesObserver() = default;
};

// The points of one series, without any look. Points are kept in the order appended; x is any
// double (the trainer uses the row index). value() is what other series compute from: the
// close of a candle, the height of a bar, the y of a line or mark point.
//
// Function series (moving average, MACD) take another series as their source; the source's
// refresh() recomputes them (and the series computed from them).
class SeriesData {
public:
    SeriesData() = default;
    virtual ~SeriesData();
    SeriesData(const SeriesData&) = delete;
    SeriesData& operator=(const SeriesData&) = delete;

    int count() const { return static_cast<int>(m_x.size()); }
    double x(int index) const { return m_x[static_cast<size_t>(index)]; }
    std::span<const double> xValues() const { return m_x; }
    double value(int index) const { return m_values[static_cast<size_t>(index)]; }
    std::span<const double> values() const { return m_values; }
    // False once a point was appended with an x below the one before it.
    bool isSortedByX() const { return m_sorted; }
    // Bumped by every change other than an append, so function series know when they can
    // extend their points instead of recomputing them.
    unsigned revision() const { return m_revision; }

    // Removes every point. Until the next drawing no point counts as visible.
    virtual void clear();
    // Keeps the first `count` points and drops the newer ones (below 0 counts as 0; count() or
    // more keeps every point and changes nothing). This is not an append: the series computed
    // from this one start over at the next refresh(). Points of the last drawing that went no
    // longer count as visible.
    virtual void truncate(int count);
    // Keeps the points with x <= limit, in their order, and drops the others: while the points
    // are sorted by x that is truncate() to the first ones; otherwise the kept points close up
    // and none counts as visible until the next drawing. The observer is told once, and only
    // when a point went.
    void keepUpTo(double limit);
    // Recomputes every function series fed by this one, then tells the observer.
    void refresh();
    // The series this one is computed from; nullptr for a series filled by hand.
    const SeriesData* source() const { return m_source; }

    // Point range [first, last] with x in [xmin, xmax]: a binary search while the points are
    // sorted by x, a scan otherwise. {-1, -1} when none.
    std::pair<int, int> indexRange(double xmin, double xmax) const;
    // Lowest and highest value of points first..last, for automatic vertical ranges; false
    // when there is none.
    virtual bool yExtent(int first, int last, double& lo, double& hi) const;

    // First and last index of the points that the last drawing showed; -1 when none (also
    // right after clear(), until the next drawing). The view calculation records them.
    int firstVisible() const { return m_firstVisible; }
    int lastVisible() const { return m_lastVisible; }
    int visibleCount() const { return m_firstVisible < 0 ? 0 : m_lastVisible - m_firstVisible + 1; }
    void recordVisible(std::pair<int, int> range);

    void setObserver(SeriesObserver* observer) { m_observer = observer; }
    void notifyChanged() const;

protected:
    void appendX(double x, double value);
    // Replaces the points by the first n of x and values and tells the observer once.
    void assignPoints(std::span<const double> x, std::span<const double> values, size_t n);
    void clearPoints();
    // How many points truncate(count) keeps: count within 0 .. count().
    size_t keptPoints(int count) const;
    // Drops from the columns a subclass adds the points whose flag in `keep` is false (one flag
    // per point; keepUpTo then does the same to x and the values).
    virtual void keepPoints(const std::vector<bool>&) {}
    // Takes `source` as the series this one is computed from (nullptr: none).
    void setSource(SeriesData* source);
    // Recomputes the points from source() (function series only).
    virtual void recompute() {}

    std::vector<double> m_x;
    std::vector<double> m_values;
    bool m_sorted = true;
    unsigned m_revision = 0;

private:
    void refreshDependents();

    SeriesData* m_source = nullptr;
    std::vector<SeriesData*> m_dependents; // series computed from this one, in the order attached
    SeriesObserver* m_observer = nullptr;
    int m_firstVisible = -1;
    int m_lastVisible = -1;
};

// Candles: x, open, high, low, close; value() is the close.
class CandleData final : public SeriesData {
public:
    void add(double x, double open, double high, double low, double close);
    void clear() override;
    void truncate(int count) override;
    double open(int i) const { return m_open[static_cast<size_t>(i)]; }
    double high(int i) const { return m_high[static_cast<size_t>(i)]; }
    double low(int i) const { return m_low[static_cast<size_t>(i)]; }
    double close(int i) const { return m_values[static_cast<size_t>(i)]; }
    // The colour rule of candles (candleRising), fixed when the candle is added.
    bool isRising(int i) const { return m_rising[static_cast<size_t>(i)] != 0; }
    bool yExtent(int first, int last, double& lo, double& hi) const override;

private:
    void keepPoints(const std::vector<bool>& keep) override;
    std::vector<double> m_open, m_high, m_low;
    std::vector<unsigned char> m_rising;
};

// Bars standing on 0 with a colour each (0xAARRGGBB, as QColor::rgb gives it).
class BarData final : public SeriesData {
public:
    void add(double x, double value, std::uint32_t rgb);
    // Replaces every point by bars at x with these values, all of one colour; the observer is
    // told once. The shorter span gives the count.
    void setPoints(std::span<const double> x, std::span<const double> values, std::uint32_t rgb);
    void clear() override;
    void truncate(int count) override;
    std::uint32_t rgb(int i) const { return m_colors[static_cast<size_t>(i)]; }
    // Bars stand on 0, so 0 is always in range.
    bool yExtent(int first, int last, double& lo, double& hi) const override;

private:
    void keepPoints(const std::vector<bool>& keep) override;

    std::vector<std::uint32_t> m_colors;
};

// A line through (x, y) points: added by hand (each with an optional label), a simple moving
// average of a source series, or the label and value columns of an item model.
class LineData final : public SeriesData {
public:
    void add(double x, double y, const QString& label = QString());
    // Replaces every point by (x, y) points without labels; the observer is told once. The
    // shorter span gives the count.
    void setPoints(std::span<const double> x, std::span<const double> y);
    void clear() override;
    // A moving average loses its newest points until the next refresh of its source.
    void truncate(int count) override;
    QString label(int i) const;

    // Simple moving average of `source`'s values over `period` points (below 1 counts as 1);
    // recomputed at once and on every refresh of the source. nullptr detaches (points stay).
    void setSmaSource(SeriesData* source, int period);
    void setPeriod(int period); // recomputes at once
    int period() const { return m_period; }

private:
    void recompute() override;
    void keepPoints(const std::vector<bool>& keep) override;

    QStringList m_labels;
    int m_period = 0;
    bool m_computed = false; // points follow the source up to m_sourceCount
    size_t m_sourceCount = 0;
    unsigned m_sourceRevision = 0;
};

// MACD of a source series: value() is the MACD line; signal line and histogram beside it.
class MacdData final : public SeriesData {
public:
    explicit MacdData(SeriesData* source = nullptr);
    // slow (subtracted, 26), fast (12), signal (9); see plot::macd for the rules on low periods.
    void setPeriods(int slowPeriod, int fastPeriod, int signalPeriod); // recomputes at once
    int slowPeriod() const { return m_slow; }
    int fastPeriod() const { return m_fast; }
    int signalPeriod() const { return m_signal; }
    void setSourceSeries(SeriesData* source); // recomputes at once
    void clear() override;
    // The three lines lose their newest points until the next refresh of the source.
    void truncate(int count) override;
    double signal(int index) const { return m_result.signal[static_cast<size_t>(index)]; }
    double histogram(int index) const { return m_result.histogram[static_cast<size_t>(index)]; }
    // The range spans the three lines and 0.
    bool yExtent(int first, int last, double& lo, double& hi) const override;

private:
    void recompute() override;
    void keepPoints(const std::vector<bool>& keep) override;

    int m_slow = 26, m_fast = 12, m_signal = 9;
    MacdResult m_result; // m_result.macd is swapped with m_values around each computation
    MacdState m_state;
    bool m_computed = false;
    size_t m_sourceCount = 0;
    unsigned m_sourceRevision = 0;
};

// Points with a text and a colour each (0xAARRGGBB).
class MarkData final : public SeriesData {
public:
    void add(double x, double y, const QString& text, std::uint32_t rgb);
    void clear() override;
    void truncate(int count) override;
    QString text(int i) const { return m_texts[static_cast<size_t>(i)]; }
    std::uint32_t rgb(int i) const { return m_colors[static_cast<size_t>(i)]; }

private:
    void keepPoints(const std::vector<bool>& keep) override;

    std::vector<QString> m_texts;
    std::vector<std::uint32_t> m_colors;
};

} // namespace plot
