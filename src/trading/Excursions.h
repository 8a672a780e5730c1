#pragma once

#include "Database.h"
#include "Price.h"
#include "Statistics.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// How far each closed trade cycle ran for and against the trader while it was held: the maximum
// favourable and the maximum adverse excursion from the cycle's average cost.
//
// - average cost = sum(buy quantity x buy price) / sum(buy quantity) over the cycle's purchases;
//   average exit = the same over its sales.
// - the prices reached while held: the high and the low of every bar of the quote file of the
//   first purchase's stock code after the bar of the first purchase, up to and including the bar
//   of the closing sale, together with the execution price of every order of the cycle (so that
//   an exit never lies outside the range, even when bought and sold on one bar). A bar is found
//   by its date text, jyrq against the file's date, compared as the file writes it.
// - favourable per share = max(0, highest reached - average cost);
//   adverse per share = max(0, average cost - lowest reached);
//   money = per share x the cycle's bought quantity; percent = per share / average cost x 100.
// - kept = (average exit - average cost) / favourable per share x 100: the share of the favourable
//   excursion the exits kept (below 0 when the cycle lost); no value when the favourable
//   excursion is 0.
//
// A cycle has no figures (each shows "-") when its prices cannot be known for sure: the quote
// file cannot be read; the date of the first purchase or of the closing sale is not in the file,
// or names more than one bar of it (a file of several bars a day, where the journal does not
// tell which one was traded); the closing sale's bar lies before the first purchase's bar; its
// orders name more than one stock code; its average cost is not above 0.
struct CycleExcursion {
    int number = 0;                          // jycs
    std::optional<double> favourable;        // money
    std::optional<double> favourablePercent; // of the average cost
    std::optional<double> adverse;           // money
    std::optional<double> adversePercent;    // of the average cost
    std::optional<double> kept;              // percent of the favourable excursion

    friend bool operator==(const CycleExcursion&, const CycleExcursion&) = default;
};

// The excursions of every closed cycle (the cycles of closedCyclesOf(), in its order) and their
// averages over the cycles with figures; no average without such a cycle.
struct TradeExcursions {
    QList<CycleExcursion> cycles;
    std::optional<double> averageFavourable;
    std::optional<double> averageFavourablePercent;
    std::optional<double> averageAdverse;
    std::optional<double> averageAdversePercent;
    // Over the cycles with a kept figure (those that ran in favour): the sum of (average exit -
    // average cost) x bought quantity over the sum of their favourable money, percent; no value
    // without such a cycle.
    std::optional<double> kept;
};

// The bars of a stock code's quote file in file order, or none when the file cannot be read.
using BarsOfCode = std::function<std::optional<QList<Price>>(const QString& code)>;

// Every bar of the code's quote file (QuoteFilePath(code)), one bar a line; none when the code
// names no file or the file cannot be read. Lines that are not quote lines repeat the line
// before them, as the chart reads them.
std::optional<QList<Price>> readQuoteBars(const QString& code);

// The excursions of the journal rows in xh order (jycs, jyfx, mmsl, cjjg, jyrq and gpdm of each,
// every number read with fallback 0). barsOf is asked once for each code of a closed cycle that
// may have figures, and for no other.
TradeExcursions computeExcursions(const QList<JournalRow>& journal, const BarsOfCode& barsOf);

// The figures of Statistics.h and the excursions of the user's rows as they are stored, from one
// read of the journal through the data module (only the columns the two use, as bytes) and the
// bars by readQuoteBars(), each code's file once. A failed read returns the database's error
// ("log.mdb: ...") for the caller to show; a quote file that cannot be read is no error, its
// cycles have no figures.
struct StatisticsAndExcursions {
    TradeStatistics figures;
    TradeExcursions excursions;
};
DbResult<StatisticsAndExcursions> readStatisticsAndExcursions(Database& dm, const QString& userName);
