#pragma once

#include "ChartLogic.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <span>

struct Price;

// The candles of the next larger period beside the price chart, built only from the bars revealed
// so far: the newest candle grows with the replay and is taken back with a step back.
namespace chartlogic {

// The next larger period of a view: minutes -> Day, Day -> Week, Week -> Month, Month and Season ->
// Year; Year has none.
std::optional<Period> higherPeriodOf(Period view);

// The calendar date of a date text: eight digits yyyymmdd, or year, month and day split by one
// kind of '-', '/' or '.' (month and day of one or two digits); blanks around are allowed.
// Anything else, or a day that does not exist, gives nothing.
std::optional<QDate> quoteDate(QByteArrayView date);

// The period of `higher` that a bar of this date falls in, as one number that is equal for two
// dates exactly when they share the period:
//   Day    yyyymmdd
//   Week   the ISO 8601 week: year of the week * 100 + week number (2020-12-31 and 2021-01-01
//          are both 202053)
//   Month  yyyymm
//   Season yyyy * 10 + quarter (1..4)
//   Year   yyyy
// Nothing when the text does not read as a date (see quoteDate), and for a minute period, which a
// date alone does not fix.
std::optional<int> higherPeriodKey(QByteArrayView date, Period higher);

// One candle of the higher period.
struct HigherBar {
    QString firstDate; // of its first and last base rows, as the file writes them
    QString lastDate;
    double open = 0; // the first row's open
    double high = 0;
    double low = 0;
    double close = 0;  // the last row's close
    double volume = 0; // the rows' sum
    int firstRow = 0;  // the base rows it covers, both included
    int lastRow = 0;

    friend bool operator==(const HigherBar&, const HigherBar&) = default;
};

// The higher candles of a revealed stretch of base rows, kept up to date a step at a time. Base
// rows are consecutive in `rows`; a row whose date does not read as a date (higherPeriodKey gives
// nothing) is a candle of its own and never merges with a neighbour. `rows` must be the same
// series in every call; only the rows already taken are read again (by dropLast).
class HigherSeries {
public:
    // No candles; later rows are grouped by `higher`.
    void reset(Period higher);

    // The candles of base rows first..last of `rows` (clamped to the rows that exist; none when
    // last < first). When first lies inside a period, the first candle covers only the rows from
    // first on. Costs one pass over the stretch.
    void rebuild(std::span<const Price> rows, int first, int last, Period higher);

    // Takes base row `row`, the one after the last row taken (or any row when there are no
    // candles): the newest candle grows by it, or a new candle starts with it. Returns true when
    // a new candle started; false also when `row` is outside `rows` (nothing is taken then).
    // Reads one date; no candle but the newest is touched.
    bool append(std::span<const Price> rows, int row);

    // Takes back the last row taken: the newest candle is rebuilt from the rows that stay, or
    // removed when that row was its only one. Nothing happens when there are no candles. Reads
    // the rows of the newest candle only.
    void dropLast(std::span<const Price> rows);

    const QList<HigherBar>& bars() const { return m_bars; }
    Period period() const { return m_period; }

private:
    void startBar(const Price& p, int row, std::optional<int> key);
    static void grow(HigherBar& b, const Price& p, int row);

    Period m_period = Period::Week;
    QList<HigherBar> m_bars;
    std::optional<int> m_lastKey; // the newest candle's period; nothing when its date did not read
};

// The readout of a higher candle: "O <open> H <high> L <low> C <close>" with two decimals, led by
// "<first date>-<last date> " when dates are shown.
QString higherBarText(const HigherBar& bar, bool showDates);
// The readout of the newest candle; empty when there is none.
QString higherBarText(const HigherSeries& series, bool showDates);

} // namespace chartlogic
