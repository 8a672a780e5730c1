/*
 * Stores a series as parallel x and value columns, with extra per-kind columns in the subclasses,
 * and keeps all columns the same length through appends, truncations and filtered removals. Each
 * mutation updates the revision when points go, tracks whether x is still sorted, and tells the
 * observer through notifyChanged. Derived series (moving-average lines and MACD) register on a
 * source's dependent list through setSource, and refresh walks that list so they recompute. A
 * derived series extends from its last computation when the source only grew and kept its
 * revision. indexRange and yExtent turn an x window into the index and value ranges the view uses
 * to fit axes.
 */
#include "SeriesData.h"

#include <algorithm>
#include <cmath>

namespace plot {

namespace {

// Closes up `column` over the points whose flag in `keep` is set.
template <class Column> void keepFlagged(Column& column, const std::vector<bool>& keep) {
    using Index = decltype(column.size());
    // Compacts in place: the write index never passes the read index, so kept elements keep their
    // order. The loop stops at the shorter of the column and the flags.
    Index out = 0;
    for (Index i = 0; i < column.size() && static_cast<size_t>(i) < keep.size(); ++i)
        if (keep[static_cast<size_t>(i)])
            column[out++] = std::move(column[i]);
    column.resize(out);
}

} // namespace

// ---- every series ----

SeriesData::~SeriesData() {
    // Leaves the source's dependent list, then clears each dependent's source pointer so none of
    // them reads this series after it is gone.
    setSource(nullptr);
    for (SeriesData* d : m_dependents)
        d->m_source = nullptr;
}

void SeriesData::notifyChanged() const {
    if (m_observer)
        m_observer->seriesChanged(*this);
}

void SeriesData::appendX(double x, double value) {
    // Only an x below the last one marks the series unsorted; an equal x keeps it sorted, which
    // the binary searches in indexRange accept.
    if (!m_x.empty() && x < m_x.back())
        m_sorted = false;
    m_x.push_back(x);
    m_values.push_back(value);
    notifyChanged();
}

void SeriesData::assignPoints(std::span<const double> x, std::span<const double> values, size_t n) {
    clearPoints();
    // n must not exceed either span; callers pass the smaller of the two sizes.
    m_x.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
    m_values.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
    m_sorted = std::is_sorted(m_x.begin(), m_x.end());
    notifyChanged();
}

void SeriesData::clearPoints() {
    m_x.clear();
    m_values.clear();
    m_sorted = true;
    // A clear bumps the revision, so derived series see it and recompute in full instead of
    // extending.
    ++m_revision;
    m_firstVisible = m_lastVisible = -1;
}

void SeriesData::clear() {
    clearPoints();
    notifyChanged();
}

size_t SeriesData::keptPoints(int count) const {
    // Clamps the request to 0..size: -3 keeps no points, and a count above the size keeps all of
    // them.
    return std::min(static_cast<size_t>(std::max(count, 0)), m_x.size());
}

void SeriesData::truncate(int count) {
    const size_t n = keptPoints(count);
    // Nothing is dropped, so there is no revision bump and no notification.
    if (n == m_x.size())
        return;
    m_x.resize(n);
    m_values.resize(n);
    // The points out of order may have been among those that went.
    if (!m_sorted)
        m_sorted = std::is_sorted(m_x.begin(), m_x.end());
    // Dropping points bumps the revision, so derived series start over instead of extending.
    ++m_revision;
    const int last = static_cast<int>(n) - 1;
    // A visible window that starts past the new end is cleared; one that overlaps it is cut at the
    // last kept index.
    if (m_firstVisible > last)
        m_firstVisible = m_lastVisible = -1;
    else
        m_lastVisible = std::min(m_lastVisible, last);
    notifyChanged();
}

void SeriesData::keepUpTo(double limit) {
    if (m_sorted) {
        // When sorted, the points up to and including limit form a prefix: x 1, 2, 3, 4 with limit
        // 2.5 keeps 2 points.
        truncate(static_cast<int>(std::upper_bound(m_x.begin(), m_x.end(), limit) - m_x.begin()));
        return;
    }
    std::vector<bool> keep(m_x.size());
    for (size_t i = 0; i < m_x.size(); ++i)
        keep[i] = m_x[i] <= limit;
    // Every point is within the limit, so nothing is removed and nothing is notified.
    if (std::find(keep.begin(), keep.end(), false) == keep.end())
        return;
    // Subclass columns are compacted first, while count() still gives the old length, which
    // LineData pads its labels to.
    keepPoints(keep);
    keepFlagged(m_x, keep);
    keepFlagged(m_values, keep);
    m_sorted = std::is_sorted(m_x.begin(), m_x.end());
    ++m_revision;
    // After removals from the middle the stored visible indices no longer match, so they are
    // dropped until the next view calculation records new ones.
    m_firstVisible = m_lastVisible = -1;
    notifyChanged();
}

void SeriesData::refresh() {
    refreshDependents();
    notifyChanged();
}

void SeriesData::refreshDependents() {
    for (SeriesData* d : m_dependents) {
        d->recompute(); // tells the observer itself
        // Recurses, so a series derived from a derived series is refreshed after its own source
        // has recomputed.
        d->refreshDependents();
    }
}

void SeriesData::setSource(SeriesData* source) {
    if (m_source == source)
        return;
    if (m_source) {
        auto& list = m_source->m_dependents;
        // Removed from the old source's list so that source no longer refreshes this series.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    m_source = source;
    if (m_source)
        m_source->m_dependents.push_back(this);
}

void SeriesData::recordVisible(std::pair<int, int> range) {
    m_firstVisible = range.first;
    // A first index below 0 means nothing is visible, and the last index is reset with it.
    m_lastVisible = range.first < 0 ? -1 : range.second;
}

std::pair<int, int> SeriesData::indexRange(double xmin, double xmax) const {
    if (m_x.empty() || xmax < xmin)
        return {-1, -1};
    if (m_sorted) {
        // When sorted, a binary search finds the first x >= xmin and the last x <= xmax,
        // inclusive: x 1, 2, 3 with window 1.5..3 gives {1, 2}.
        const auto lo = std::lower_bound(m_x.begin(), m_x.end(), xmin);
        const auto hi = std::upper_bound(lo, m_x.end(), xmax);
        if (lo == hi)
            return {-1, -1};
        return {static_cast<int>(lo - m_x.begin()), static_cast<int>(hi - m_x.begin()) - 1};
    }
    // When unsorted, a linear scan returns the first and last in-range indices; points between
    // them may lie outside the window.
    int first = -1, last = -1;
    for (int i = 0; i < count(); ++i) {
        const double v = m_x[static_cast<size_t>(i)];
        if (v >= xmin && v <= xmax) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return {first, last};
}

bool SeriesData::yExtent(int first, int last, double& lo, double& hi) const {
    if (first < 0)
        return false;
    // last must be a valid index at or after first; the range is inclusive.
    const auto [mn, mx] = std::minmax_element(m_values.begin() + first, m_values.begin() + last + 1);
    lo = *mn;
    hi = *mx;
    return true;
}

// ---- candles ----

void CandleData::add(double x, double open, double high, double low, double close) {
    const bool hasPrev = !m_values.empty();
    // The previous close is the last stored value, because candles pass their close to appendX.
    const bool rising =
        candleRising(open, close, hasPrev, hasPrev ? m_values.back() : 0.0, hasPrev && m_rising.back() != 0);
    m_open.push_back(open);
    m_high.push_back(high);
    m_low.push_back(low);
    m_rising.push_back(rising ? 1 : 0);
    // Appended last, so the subclass columns already have the new length when the observer is
    // told.
    appendX(x, close);
}

void CandleData::clear() {
    m_open.clear();
    m_high.clear();
    m_low.clear();
    m_rising.clear();
    SeriesData::clear();
}

void CandleData::truncate(int count) {
    const size_t n = keptPoints(count);
    // Resized before the base truncate, which notifies, so the observer never sees columns of
    // different lengths.
    m_open.resize(n);
    m_high.resize(n);
    m_low.resize(n);
    m_rising.resize(n); // a candle's colour depends only on the candles before it
    SeriesData::truncate(count);
}

void CandleData::keepPoints(const std::vector<bool>& keep) {
    keepFlagged(m_open, keep);
    keepFlagged(m_high, keep);
    keepFlagged(m_low, keep);
    keepFlagged(m_rising, keep); // each candle keeps the colour it was added with
}

bool CandleData::yExtent(int first, int last, double& lo, double& hi) const {
    if (first < 0)
        return false;
    // Spans the wicks (lowest low to highest high), not the closes.
    lo = *std::min_element(m_low.begin() + first, m_low.begin() + last + 1);
    hi = *std::max_element(m_high.begin() + first, m_high.begin() + last + 1);
    return true;
}

// ---- bars ----

void BarData::add(double x, double value, std::uint32_t rgb) {
    m_colors.push_back(rgb);
    appendX(x, value);
}

void BarData::setPoints(std::span<const double> x, std::span<const double> values, std::uint32_t rgb) {
    const size_t n = std::min(x.size(), values.size());
    m_colors.assign(n, rgb);
    assignPoints(x, values, n);
}

void BarData::clear() {
    m_colors.clear();
    SeriesData::clear();
}

void BarData::truncate(int count) {
    m_colors.resize(keptPoints(count));
    SeriesData::truncate(count);
}

void BarData::keepPoints(const std::vector<bool>& keep) {
    keepFlagged(m_colors, keep);
}

bool BarData::yExtent(int first, int last, double& lo, double& hi) const {
    if (!SeriesData::yExtent(first, last, lo, hi))
        return false;
    // Bars stand on zero, so the range always includes 0: values 5..8 give 0..8.
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    return true;
}

// ---- lines ----

void LineData::add(double x, double y, const QString& label) {
    // Labels are stored only once some label is given. Earlier points then get empty labels, so
    // index i stays aligned with point i.
    if (!label.isEmpty() || !m_labels.isEmpty()) {
        while (m_labels.size() < count())
            m_labels.append(QString());
        m_labels.append(label);
    }
    appendX(x, y);
}

void LineData::setPoints(std::span<const double> x, std::span<const double> y) {
    m_labels.clear();
    assignPoints(x, y, std::min(x.size(), y.size()));
}

void LineData::clear() {
    m_labels.clear();
    m_computed = false;
    SeriesData::clear();
}

void LineData::truncate(int count) {
    const qsizetype n = static_cast<qsizetype>(keptPoints(count));
    // Labels may be shorter than the points when none were given yet, so they are only cut, never
    // grown.
    if (m_labels.size() > n)
        m_labels.resize(n);
    if (n < this->count())
        m_computed = false; // the points no longer follow the source
    SeriesData::truncate(count);
}

void LineData::keepPoints(const std::vector<bool>& keep) {
    if (!m_labels.isEmpty()) {
        while (m_labels.size() < count())
            m_labels.append(QString());
        keepFlagged(m_labels, keep);
    }
    m_computed = false; // the points no longer follow the source
}

QString LineData::label(int i) const {
    // An index out of range, including points added before the first label, gives an empty string.
    return i >= 0 && i < m_labels.size() ? m_labels.at(i) : QString();
}

void LineData::setSmaSource(SeriesData* source, int period) {
    setSource(source);
    m_period = std::max(1, period);
    m_computed = false;
    recompute();
}

void LineData::setPeriod(int period) {
    m_period = std::max(1, period);
    m_computed = false;
    recompute();
}

void LineData::recompute() {
    const SeriesData* src = source();
    if (!src)
        return;
    const std::span<const double> xs = src->xValues();
    const std::span<const double> vs = src->values();
    const size_t n = vs.size(), p = static_cast<size_t>(m_period);
    // Appends since the last computation extend the line at O(period) per new point; anything
    // else (a clear, a new period, many new points) recomputes it in one O(n) pass.
    const bool extend =
        m_computed && m_sourceRevision == src->revision() && m_sourceCount <= n && n - m_sourceCount <= 64;
    if (extend) {
        // Starts at p - 1 when the source had fewer than p points, because earlier indices have no
        // full window.
        for (size_t i = std::max(m_sourceCount, p - 1); i < n; ++i) {
            double sum = 0.0;
            for (size_t k = i + 1 - p; k <= i; ++k)
                sum += vs[k];
            m_x.push_back(xs[i]);
            m_values.push_back(sum / static_cast<double>(p));
        }
    } else {
        simpleMovingAverage(vs, m_period, m_values);
        // The average at index j belongs to source point j + p - 1, so the x values are the last
        // m_values.size() x values of the source.
        m_x.assign(xs.end() - static_cast<std::ptrdiff_t>(m_values.size()), xs.end());
        m_labels.clear();
    }
    m_sorted = src->isSortedByX();
    m_computed = true;
    m_sourceCount = n;
    m_sourceRevision = src->revision();
    notifyChanged();
}

// ---- MACD ----

MacdData::MacdData(SeriesData* source) {
    setSource(source);
    recompute();
}

void MacdData::setPeriods(int slowPeriod, int fastPeriod, int signalPeriod) {
    // Stored as given; the computation treats each period below 1 as 1.
    m_slow = slowPeriod;
    m_fast = fastPeriod;
    m_signal = signalPeriod;
    m_computed = false;
    recompute();
}

void MacdData::setSourceSeries(SeriesData* source) {
    setSource(source);
    m_computed = false;
    recompute();
}

void MacdData::clear() {
    m_result = MacdResult();
    m_computed = false;
    SeriesData::clear();
}

void MacdData::truncate(int count) {
    const size_t n = keptPoints(count);
    if (n < m_x.size()) {
        // Only signal and histogram are cut here; the MACD line lives in m_values, which the base
        // truncate cuts.
        m_result.signal.resize(n);
        m_result.histogram.resize(n);
        m_computed = false; // the averages' state belongs to the points that went
    }
    SeriesData::truncate(count);
}

void MacdData::keepPoints(const std::vector<bool>& keep) {
    keepFlagged(m_result.signal, keep);
    keepFlagged(m_result.histogram, keep);
    m_computed = false;
}

void MacdData::recompute() {
    const SeriesData* src = source();
    if (!src)
        return;
    const std::span<const double> vs = src->values();
    const size_t n = vs.size();
    // Appended candles continue the averages from where they stopped; anything else starts over.
    const bool extend = m_computed && m_sourceRevision == src->revision() && m_sourceCount <= n;
    // The MACD line lives in m_values. Swapping it into m_result lets macdContinue count the
    // computed points by out.macd.size(), and swapping it back returns the extended line without
    // copying.
    m_result.macd.swap(m_values);
    if (!extend) {
        m_result.macd.clear();
        m_result.signal.clear();
        m_result.histogram.clear();
    }
    const size_t before = m_result.macd.size();
    macdContinue(vs, m_slow, m_fast, m_signal, m_state, m_result);
    m_result.macd.swap(m_values);
    const std::span<const double> xs = src->xValues();
    if (m_values.empty())
        m_x.clear();
    else if (before == 0 || m_x.size() != before)
        m_x.assign(xs.begin(), xs.end());
    else
        m_x.insert(m_x.end(), xs.begin() + static_cast<std::ptrdiff_t>(before), xs.end());
    m_sorted = src->isSortedByX();
    m_computed = true;
    m_sourceCount = n;
    m_sourceRevision = src->revision();
    notifyChanged();
}

bool MacdData::yExtent(int first, int last, double& lo, double& hi) const {
    if (first < 0)
        return false;
    lo = 0.0;
    hi = 0.0;
    for (int i = first; i <= last; ++i) {
        const size_t k = static_cast<size_t>(i);
        // The range starts at 0 and spans the line, the signal and the histogram together, so the
        // zero line and all three stay in view.
        lo = std::min({lo, m_values[k], m_result.signal[k], m_result.histogram[k]});
        hi = std::max({hi, m_values[k], m_result.signal[k], m_result.histogram[k]});
    }
    return true;
}

// ---- marks ----

void MarkData::add(double x, double y, const QString& text, std::uint32_t rgb) {
    // Texts and colours are pushed first, so all columns match when appendX notifies.
    m_texts.push_back(text);
    m_colors.push_back(rgb);
    appendX(x, y);
}

void MarkData::clear() {
    m_texts.clear();
    m_colors.clear();
    SeriesData::clear();
}

void MarkData::truncate(int count) {
    const size_t n = keptPoints(count);
    m_texts.resize(n);
    m_colors.resize(n);
    SeriesData::truncate(count);
}

void MarkData::keepPoints(const std::vector<bool>& keep) {
    keepFlagged(m_texts, keep);
    keepFlagged(m_colors, keep);
}

} // namespace plot
