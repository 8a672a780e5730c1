#pragma once

#include "Database.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <optional>
#include <span>

// One closed trade cycle as the journal tells it.
struct ClosedCycle {
    int number = 0;      // jycs
    double result = 0;   // realised: the sum of yl over the cycle's sales, to the cent
    int holdingBars = 0; // replay steps from the first purchase to the closing sale
};

// Figures of the user's trading since the last reset, each a pure function of the journal and
// equity rows. A figure that the rows cannot give (no closed cycle, a zero denominator) has no
// value; formatStatistic() shows it as "-". Money in the account's currency, rates in percent.
struct TradeStatistics {
    // Counts have a value as soon as the journal holds a row.
    std::optional<int> closedCycles;
    std::optional<int> wonCycles;  // result above zero
    std::optional<int> lostCycles; // result below zero; a result of 0.00 is neither
    std::optional<double> winRate; // won / closed cycles, percent

    std::optional<double> averageWin;   // mean result of the won cycles
    std::optional<double> averageLoss;  // mean result of the lost cycles (negative)
    std::optional<double> winLossRatio; // averageWin / -averageLoss
    std::optional<double> profitFactor; // gross wins / gross losses
    std::optional<double> expectancy;   // mean result per closed cycle
    std::optional<double> largestWin;
    std::optional<double> largestLoss; // the most negative result
    std::optional<int> longestWinRun;  // consecutive won cycles, in cycle order
    std::optional<int> longestLossRun;

    std::optional<double> initialCapital; // the first point of the equity curve
    // The rest need a closed cycle on the curve.
    std::optional<double> returnPercent;      // last point against the first, percent
    std::optional<double> maxDrawdown;        // deepest fall below a running peak, money
    std::optional<double> maxDrawdownPercent; // that fall in percent of its peak
    std::optional<int> longestUnderWater;     // most consecutive closed cycles below the peak

    std::optional<double> averageHoldingBars;     // replay bars per closed cycle
    std::optional<double> totalFees;              // sum of sxf over every row
    std::optional<double> feesShareOfGrossProfit; // total fees / gross wins, percent

    // The equity curve behind the figures, for the plot: the cash at the start and after each
    // closed cycle, and at each point its distance below the running peak (0 or negative).
    QList<double> equity;
    QList<double> drawdown;
};

// What the figures read of one journal row, each number from its text with fallback 0.
struct TradeRow {
    enum class Side { Other, Buy, Sale };
    int cycle = 0;           // jycs
    Side side = Side::Other; // jyfx: "buy" or "Sell", in any letter case
    double quantity = 0;     // mmsl
    double result = 0;       // yl
    double fees = 0;         // sxf
    int bars = 0;            // jyjg
};

// The journal columns a TradeRow is read from, in the order tradeRowOf(values) takes them.
inline constexpr std::array<const char*, 6> kTradeColumns = {"jycs", "jyfx", "mmsl", "yl", "sxf", "jyjg"};
TradeRow tradeRowOf(const JournalRow& row);
// values: the texts of kTradeColumns as UTF-8 bytes (fewer values read as empty texts).
TradeRow tradeRowOf(std::span<const QByteArrayView> values);

// The cash before an order: its zjye less its zjfse (the cash it moved), to the cent.
double cashBefore(double zjye, double zjfse);

// The closed cycles of the journal in cycle order (jycs as a number). Rows are grouped by jycs and
// read in the order given; a cycle is closed when its sales bring the bought quantity back to zero.
// The open cycle, if any, is left out.
QList<ClosedCycle> closedCyclesOf(std::span<const TradeRow> journal);
QList<ClosedCycle> closedCyclesOf(const QList<JournalRow>& journal);

// Every figure over the journal rows in xh order and the equity rows' cash (sProperty) in time
// order. The equity curve is that cash; when it does not hold the starting point (a user who never
// reset the account has no first snapshot), cashBeforeFirstOrder (the cashBefore() of the first
// journal row) is put in front.
TradeStatistics computeStatistics(std::span<const TradeRow> journal, std::span<const double> equityCash,
                                  double cashBeforeFirstOrder);
// The same over whole rows: the journal's in xh order, the equity rows in time order.
TradeStatistics computeStatistics(const QList<JournalRow>& journal, const QList<EquityRow>& equity);

// Every figure of the user's rows as they are stored, read through the data module: only the
// columns the figures use, as bytes, parsed at once. A failed read returns the database's error
// ("log.mdb: ...") for the caller to show.
DbResult<TradeStatistics> readStatistics(Database& dm, const QString& userName);
// The same, reading the journal columns `more` in the same pass: visit gets every journal row as
// the figures read it and the values of `more` (UTF-8 bytes, valid during the call), in xh order.
using TradeRowVisitor = std::function<void(const TradeRow& row, std::span<const QByteArrayView> more)>;
DbResult<TradeStatistics> readStatistics(Database& dm, const QString& userName, const QStringList& more,
                                         const TradeRowVisitor& visit);

// "-" without a value, otherwise "%.2f" followed by suffix ("12.50" + "%").
QString formatStatistic(std::optional<double> value, QStringView suffix = {});
// "-" without a value, otherwise the decimal integer.
QString formatStatistic(std::optional<int> value);
