/*
 * Groups replayed base price rows into candles of the next larger period. quoteDate reads a date
 * text into a QDate, and higherPeriodKey turns that date into one number per period. HigherSeries
 * compares each appended row's key with m_lastKey, the newest candle's key, to either grow that
 * candle or start a new one. rebuild runs append over a whole stretch, and dropLast takes back one
 * row by rebuilding the newest candle from the rows it keeps. m_lastKey must always describe the
 * newest candle, so startBar sets it and dropLast reads it again when a candle goes.
 */
#include "HigherPeriod.h"

#include "NumberText.h"
#include "Price.h"

#include <algorithm>

namespace chartlogic {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number of the digits text[from, to); -1 when that is empty or holds anything else.
int digitsValue(QByteArrayView text, qsizetype from, qsizetype to) {
    // An empty range gives -1, which validDate rejects as a bad field. Every caller passes at most
    // four digits, so v cannot overflow.
    if (from >= to)
        return -1;
    int v = 0;
    for (qsizetype i = from; i < to; ++i) {
        if (!isDigit(text[i]))
            return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

std::optional<QDate> validDate(int y, int m, int d) {
    if (y < 0 || m < 0 || d < 0)
        return std::nullopt;
    // QDate rejects a day that does not exist, such as 20230230.
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<int> keyOf(const Price& p, Period higher) {
    return higherPeriodKey(p.date.bytes(), higher);
}

} // namespace

std::optional<Period> higherPeriodOf(Period view) {
    switch (view) {
    case Period::Day:
        return Period::Week;
    case Period::Week:
        return Period::Month;
    case Period::Month:
    case Period::Season:
        return Period::Year;
    case Period::Year:
        return std::nullopt;
    case Period::Min5:
    case Period::Min15:
    case Period::Min30:
    case Period::Min60:
    case Period::Min240:
        break;
    }
    // Reached only by the minute periods, whose higher period is the day.
    return Period::Day;
}

std::optional<QDate> quoteDate(QByteArrayView date) {
    const QByteArrayView t = date.trimmed();
    // Eight digits, for example "20240131": year [0,4), month [4,6), day [6,8).
    if (t.size() == 8 && std::all_of(t.begin(), t.end(), isDigit))
        return validDate(digitsValue(t, 0, 4), digitsValue(t, 4, 6), digitsValue(t, 6, 8));
    // yyyy-m-d with one kind of separator.
    if (t.size() < 8 || t.size() > 10)
        return std::nullopt;
    const char sep = t[4];
    if (sep != '-' && sep != '/' && sep != '.')
        return std::nullopt;
    // The second separator must be the same character as the first. For "2024/1/15", second is 6,
    // the month is [5,6) = "1" and the day is [7,9) = "15". A mixed text such as "2024-1/5" finds
    // no second '-' and gives nothing.
    const qsizetype second = t.indexOf(sep, 5);
    if (second < 0 || second - 5 > 2 || t.size() - second - 1 > 2)
        return std::nullopt;
    return validDate(digitsValue(t, 0, 4), digitsValue(t, 5, second), digitsValue(t, second + 1, t.size()));
}

std::optional<int> higherPeriodKey(QByteArrayView date, Period higher) {
    const std::optional<QDate> d = quoteDate(date);
    if (!d)
        return std::nullopt;
    switch (higher) {
    case Period::Day:
        // 2024-03-15 becomes 20240315.
        return d->year() * 10000 + d->month() * 100 + d->day();
    case Period::Week: {
        int weekYear = 0;
        const int week = d->weekNumber(&weekYear);
        return weekYear * 100 + week;
    }
    case Period::Month:
        return d->year() * 100 + d->month();
    case Period::Season:
        // A quarter is (month - 1) / 3 + 1, so November 2024 becomes 2024 * 10 + 4 = 20244.
        return d->year() * 10 + (d->month() - 1) / 3 + 1;
    case Period::Year:
        return d->year();
    case Period::Min5:
    case Period::Min15:
    case Period::Min30:
    case Period::Min60:
    case Period::Min240:
        break;
    }
    return std::nullopt;
}

void HigherSeries::reset(Period higher) {
    m_period = higher;
    m_bars.clear();
    m_lastKey.reset();
}

void HigherSeries::rebuild(std::span<const Price> rows, int first, int last, Period higher) {
    reset(higher);
    const auto count = static_cast<qsizetype>(rows.size());
    // Bounds are clamped to the rows that exist. With no rows, last becomes -1 and the loop takes
    // nothing.
    first = static_cast<int>(std::max<qsizetype>(first, 0));
    last = static_cast<int>(std::min<qsizetype>(last, count - 1));
    for (int row = first; row <= last; ++row)
        append(rows, row);
}

void HigherSeries::startBar(const Price& p, int row, std::optional<int> key) {
    HigherBar b;
    b.firstDate = p.date.toString();
    b.lastDate = b.firstDate;
    b.open = p.open;
    b.high = p.high;
    b.low = p.low;
    b.close = p.close;
    b.volume = p.volume;
    b.firstRow = row;
    b.lastRow = row;
    m_bars.append(std::move(b));
    m_lastKey = key;
}

void HigherSeries::grow(HigherBar& b, const Price& p, int row) {
    b.lastDate = p.date.toString();
    b.high = std::max(b.high, p.high);
    b.low = std::min(b.low, p.low);
    b.close = p.close;
    b.volume += p.volume;
    b.lastRow = row;
}

bool HigherSeries::append(std::span<const Price> rows, int row) {
    if (row < 0 || static_cast<size_t>(row) >= rows.size())
        return false;
    Q_ASSERT(m_bars.isEmpty() || row == m_bars.constLast().lastRow + 1);
    const Price& p = rows[static_cast<size_t>(row)];
    const std::optional<int> key = keyOf(p, m_period);
    // A row without a readable date shares no period, not even with another such row.
    if (m_bars.isEmpty() || !key || !m_lastKey || *key != *m_lastKey) {
        startBar(p, row, key);
        return true;
    }
    grow(m_bars.last(), p, row);
    return false;
}

void HigherSeries::dropLast(std::span<const Price> rows) {
    if (m_bars.isEmpty())
        return;
    const int first = m_bars.constLast().firstRow;
    // lastRow - 1 is the new last row, clamped to rows. For a candle over rows 10..12, this gives
    // first 10 and last 11.
    const int last = std::min(m_bars.constLast().lastRow - 1, static_cast<int>(rows.size()) - 1);
    // The dropped row was the candle's only row.
    if (last < first) {
        m_bars.removeLast();
        // The candle before is whole again; its period is read from its last row.
        m_lastKey.reset();
        if (!m_bars.isEmpty()) {
            const auto r = static_cast<size_t>(m_bars.constLast().lastRow);
            if (r < rows.size())
                m_lastKey = keyOf(rows[r], m_period);
        }
        return;
    }
    // Built afresh rather than undone: a high or low that goes cannot be taken back otherwise,
    // and the volume stays an exact sum. The candle's period stays the same.
    const std::optional<int> key = m_lastKey;
    m_bars.removeLast();
    startBar(rows[static_cast<size_t>(first)], first, key);
    HigherBar& b = m_bars.last();
    for (int row = first + 1; row <= last; ++row)
        grow(b, rows[static_cast<size_t>(row)], row);
}

QString higherBarText(const HigherBar& bar, bool showDates) {
    QString text;
    // Example prefix: "20240102-20240105 ".
    if (showDates)
        text = bar.firstDate + QLatin1Char('-') + bar.lastDate + QLatin1Char(' ');
    text += QStringLiteral("O ") + formatMoney(bar.open) + QStringLiteral(" H ") + formatMoney(bar.high) +
            QStringLiteral(" L ") + formatMoney(bar.low) + QStringLiteral(" C ") + formatMoney(bar.close);
    return text;
}

QString higherBarText(const HigherSeries& series, bool showDates) {
    // An empty series gives an empty text rather than a readout of zeros.
    if (series.bars().isEmpty())
        return QString();
    return higherBarText(series.bars().constLast(), showDates);
}

} // namespace chartlogic
