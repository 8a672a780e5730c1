#include "Statistics.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <vector>

namespace {

// Quantities are general number texts and money "%.2f" texts; sums of them carry binary noise,
// so a position or a result within this of zero is zero.
constexpr double kQuantityEpsilon = 1e-6;
constexpr double kCent = 0.005;

double toCents(double money) {
    return std::round(money * 100.0) / 100.0;
}

template <typename Text> TradeRow::Side sideOf(const Text& direction) {
    if (direction.compare(QLatin1StringView("buy"), Qt::CaseInsensitive) == 0)
        return TradeRow::Side::Buy;
    if (direction.compare(QLatin1StringView("sell"), Qt::CaseInsensitive) == 0)
        return TradeRow::Side::Sale;
    return TradeRow::Side::Other;
}

std::string_view bytes(std::span<const QByteArrayView> values, size_t i) {
    return i < values.size() ? std::string_view(values[i].data(), static_cast<size_t>(values[i].size()))
                             : std::string_view();
}

struct CycleSums {
    double bought = 0;
    double sold = 0;
    double result = 0;
    bool anyBuy = false;
    bool anySale = false;
    int laterBuyBars = 0; // jyjg of the purchases after the first
    int lastSaleBars = 0; // jyjg of the latest sale
};

} // namespace

TradeRow tradeRowOf(const JournalRow& row) {
    return {readInt(row.jycs),  sideOf(row.jyfx),    readDouble(row.mmsl),
            readDouble(row.yl), readDouble(row.sxf), readInt(row.jyjg)};
}

TradeRow tradeRowOf(std::span<const QByteArrayView> v) {
    // Directions are ASCII words; UTF-8 bytes read as Latin-1 match them exactly when they are.
    const std::string_view direction = bytes(v, 1);
    return {readInt(bytes(v, 0)),
            sideOf(QLatin1StringView(direction.data(), static_cast<qsizetype>(direction.size()))),
            readDouble(bytes(v, 2)),
            readDouble(bytes(v, 3)),
            readDouble(bytes(v, 4)),
            readInt(bytes(v, 5))};
}

double cashBefore(double zjye, double zjfse) {
    return toCents(zjye - zjfse);
}

namespace {

QList<TradeRow> tradeRowsOf(const QList<JournalRow>& journal) {
    QList<TradeRow> rows;
    rows.reserve(journal.size());
    for (const JournalRow& row : journal)
        rows.append(tradeRowOf(row));
    return rows;
}

} // namespace

QList<ClosedCycle> closedCyclesOf(const QList<JournalRow>& journal) {
    return closedCyclesOf(tradeRowsOf(journal));
}

QList<ClosedCycle> closedCyclesOf(std::span<const TradeRow> journal) {
    // Cycle numbers count up from 1, so most are kept in a table indexed by the number (a tree of
    // 50,000 cycles cost more than the rest of the figures together); a number outside it (below 0,
    // or far above the rows there are) goes to a tree. Both are walked in number order.
    const int tableSize = static_cast<int>(std::min<size_t>(journal.size(), 1u << 24)) + 2;
    std::vector<CycleSums> table(static_cast<size_t>(tableSize));
    std::map<int, CycleSums> others;
    // A cycle's rows mostly follow one another: the last one found is looked up first.
    CycleSums* last = nullptr;
    int lastCycle = 0;
    for (const TradeRow& row : journal) {
        if (!last || row.cycle != lastCycle) {
            last = row.cycle >= 0 && row.cycle < tableSize ? &table[static_cast<size_t>(row.cycle)]
                                                           : &others[row.cycle];
            lastCycle = row.cycle;
        }
        CycleSums& c = *last;
        const double quantity = row.quantity;
        if (row.side == TradeRow::Side::Buy) {
            // The interval restarts at every purchase and at the closing sale only, so the
            // closing sale's interval counts from the latest purchase; the purchases after the
            // first carry the steps between them.
            if (c.anyBuy)
                c.laterBuyBars += row.bars;
            c.anyBuy = true;
            c.bought += quantity;
        } else if (row.side == TradeRow::Side::Sale) {
            c.anySale = true;
            c.sold += quantity;
            c.result += row.result;
            c.lastSaleBars = row.bars;
        }
    }
    QList<ClosedCycle> closed;
    const auto close = [&](int number, const CycleSums& c) {
        if (!c.anySale || std::abs(c.bought - c.sold) > kQuantityEpsilon)
            return;
        closed.append(ClosedCycle{number, toCents(c.result), c.laterBuyBars + c.lastSaleBars});
    };
    auto other = others.cbegin();
    for (; other != others.cend() && other->first < 0; ++other)
        close(other->first, other->second);
    for (int number = 0; number < tableSize; ++number)
        close(number, table[static_cast<size_t>(number)]);
    for (; other != others.cend(); ++other)
        close(other->first, other->second);
    return closed;
}

TradeStatistics computeStatistics(const QList<JournalRow>& journal, const QList<EquityRow>& equity) {
    QList<double> cash;
    cash.reserve(equity.size());
    for (const EquityRow& row : equity)
        cash.append(readDouble(row.sProperty));
    const double start =
        journal.isEmpty() ? 0.0
                          : cashBefore(readDouble(journal.first().zjye), readDouble(journal.first().zjfse));
    return computeStatistics(tradeRowsOf(journal), cash, start);
}

TradeStatistics computeStatistics(std::span<const TradeRow> journal, std::span<const double> equity,
                                  double cashBeforeFirstOrder) {
    TradeStatistics s;
    const QList<ClosedCycle> cycles = closedCyclesOf(journal);
    const int closed = static_cast<int>(cycles.size());

    // ---- cycles ----
    if (!journal.empty()) {
        int won = 0, lost = 0;
        double fees = 0;
        for (const ClosedCycle& c : cycles) {
            won += c.result > 0 ? 1 : 0;
            lost += c.result < 0 ? 1 : 0;
        }
        for (const TradeRow& row : journal)
            fees += row.fees;
        s.closedCycles = closed;
        s.wonCycles = won;
        s.lostCycles = lost;
        s.totalFees = toCents(fees);
    }
    if (closed > 0) {
        double grossWins = 0, grossLosses = 0, sum = 0;
        double largestWin = 0, largestLoss = 0;
        int won = 0, lost = 0, winRun = 0, lossRun = 0, longestWin = 0, longestLoss = 0;
        long long holding = 0;
        for (const ClosedCycle& c : cycles) {
            sum += c.result;
            holding += c.holdingBars;
            if (c.result > 0) {
                grossWins += c.result;
                largestWin = std::max(largestWin, c.result);
                ++won;
                ++winRun;
                lossRun = 0;
            } else if (c.result < 0) {
                grossLosses -= c.result;
                largestLoss = std::min(largestLoss, c.result);
                ++lost;
                ++lossRun;
                winRun = 0;
            } else {
                winRun = lossRun = 0;
            }
            longestWin = std::max(longestWin, winRun);
            longestLoss = std::max(longestLoss, lossRun);
        }
        s.winRate = 100.0 * won / closed;
        s.expectancy = sum / closed;
        s.longestWinRun = longestWin;
        s.longestLossRun = longestLoss;
        s.averageHoldingBars = static_cast<double>(holding) / closed;
        if (won > 0) {
            s.averageWin = grossWins / won;
            s.largestWin = largestWin;
        }
        if (lost > 0) {
            s.averageLoss = -grossLosses / lost;
            s.largestLoss = largestLoss;
        }
        if (won > 0 && lost > 0)
            s.winLossRatio = *s.averageWin / -*s.averageLoss;
        if (grossLosses > 0)
            s.profitFactor = grossWins / grossLosses;
        if (grossWins > 0)
            s.feesShareOfGrossProfit = 100.0 * *s.totalFees / grossWins;
    }

    // ---- equity curve ----
    s.equity.reserve(static_cast<qsizetype>(equity.size()) + 1);
    // A reset leaves one snapshot and each closed cycle one more; with no more snapshots than
    // closed cycles the starting point is missing, and the cash before the first order is it.
    if (equity.size() <= static_cast<size_t>(closed) && !journal.empty())
        s.equity.append(cashBeforeFirstOrder);
    for (double cash : equity)
        s.equity.append(cash);
    s.drawdown.reserve(s.equity.size());
    double peak = s.equity.isEmpty() ? 0 : s.equity.first();
    double deepest = 0, deepestPeak = 0;
    int underWater = 0, longestUnder = 0;
    for (double v : std::as_const(s.equity)) {
        peak = std::max(peak, v);
        s.drawdown.append(v - peak);
        if (peak - v > deepest) {
            deepest = peak - v;
            deepestPeak = peak;
        }
        underWater = v < peak - kCent ? underWater + 1 : 0;
        longestUnder = std::max(longestUnder, underWater);
    }
    if (!s.equity.isEmpty())
        s.initialCapital = s.equity.first();
    if (s.equity.size() >= 2) {
        const double start = s.equity.first();
        if (start > 0)
            s.returnPercent = 100.0 * (s.equity.last() - start) / start;
        s.maxDrawdown = deepest;
        if (deepest == 0)
            s.maxDrawdownPercent = 0.0;
        else if (deepestPeak > 0)
            s.maxDrawdownPercent = 100.0 * deepest / deepestPeak;
        s.longestUnderWater = longestUnder;
    }
    return s;
}

DbResult<TradeStatistics> readStatistics(Database& dm, const QString& userName) {
    return readStatistics(dm, userName, {}, {});
}

DbResult<TradeStatistics> readStatistics(Database& dm, const QString& userName, const QStringList& more,
                                         const TradeRowVisitor& visit) {
    // Reading whole rows as text would cost ten times the figures themselves.
    QStringList columns;
    for (const char* c : kTradeColumns)
        columns.append(QLatin1String(c));
    columns += more;
    std::vector<TradeRow> journal;
    std::vector<double> cash;
    double start = 0;
    auto number = [](QByteArrayView v) { return readDouble(std::string_view(v.data(), size_t(v.size()))); };
    DbStatus read = dm.journalValues(userName, columns, [&](std::span<const QByteArrayView> v) {
        journal.push_back(tradeRowOf(v));
        if (visit)
            visit(journal.back(), v.subspan(std::min(v.size(), kTradeColumns.size())));
    });
    if (read)
        read = dm.journalValues(
            userName, {QStringLiteral("zjye"), QStringLiteral("zjfse")},
            [&](std::span<const QByteArrayView> v) { start = cashBefore(number(v[0]), number(v[1])); }, 1);
    if (read)
        read = dm.equityValues(userName,
                               [&](std::span<const QByteArrayView> v) { cash.push_back(number(v[1])); });
    if (!read)
        return read;
    return computeStatistics(journal, cash, start);
}

QString formatStatistic(std::optional<double> value, QStringView suffix) {
    if (!value)
        return QStringLiteral("-");
    return formatMoney(*value) + suffix.toString();
}

QString formatStatistic(std::optional<int> value) {
    if (!value)
        return QStringLiteral("-");
    return QString::number(*value);
}
