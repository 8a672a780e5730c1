#include "Statistics.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Quantities are general number texts and money "%.2f" texts; sums of them carry binary noise,
// so a position or a result within this of zero is zero.
constexpr double kQuantityEpsilon = 1e-6;
constexpr double kCent = 0.005;

double toCents(double money) {
    return std::round(money * 100.0) / 100.0;
}

bool isBuy(const QString& direction) {
    return direction.compare(QLatin1String("buy"), Qt::CaseInsensitive) == 0;
}

bool isSell(const QString& direction) {
    return direction.compare(QLatin1String("sell"), Qt::CaseInsensitive) == 0;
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

QList<ClosedCycle> closedCyclesOf(const QList<JournalRow>& journal) {
    std::map<int, CycleSums> cycles;
    for (const JournalRow& row : journal) {
        CycleSums& c = cycles[readInt(row.jycs)];
        const double quantity = readDouble(row.mmsl);
        if (isBuy(row.jyfx)) {
            // The interval restarts at every purchase and at the closing sale only, so the
            // closing sale's interval counts from the latest purchase; the purchases after the
            // first carry the steps between them.
            if (c.anyBuy)
                c.laterBuyBars += readInt(row.jyjg);
            c.anyBuy = true;
            c.bought += quantity;
        } else if (isSell(row.jyfx)) {
            c.anySale = true;
            c.sold += quantity;
            c.result += readDouble(row.yl);
            c.lastSaleBars = readInt(row.jyjg);
        }
    }
    QList<ClosedCycle> closed;
    for (const auto& [number, c] : cycles) {
        if (!c.anySale || std::abs(c.bought - c.sold) > kQuantityEpsilon)
            continue;
        closed.append(ClosedCycle{number, toCents(c.result), c.laterBuyBars + c.lastSaleBars});
    }
    return closed;
}

TradeStatistics computeStatistics(const QList<JournalRow>& journal, const QList<EquityRow>& equity) {
    TradeStatistics s;
    const QList<ClosedCycle> cycles = closedCyclesOf(journal);
    const int closed = static_cast<int>(cycles.size());

    // ---- cycles ----
    if (!journal.isEmpty()) {
        int won = 0, lost = 0;
        double fees = 0;
        for (const ClosedCycle& c : cycles) {
            won += c.result > 0 ? 1 : 0;
            lost += c.result < 0 ? 1 : 0;
        }
        for (const JournalRow& row : journal)
            fees += readDouble(row.sxf);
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
    s.equity.reserve(equity.size() + 1);
    // A reset leaves one snapshot and each closed cycle one more; with no more snapshots than
    // closed cycles the starting point is missing, and the cash before the first order is it.
    if (equity.size() <= closed && !journal.isEmpty()) {
        const JournalRow& first = journal.first();
        s.equity.append(toCents(readDouble(first.zjye) - readDouble(first.zjfse)));
    }
    for (const EquityRow& row : equity)
        s.equity.append(readDouble(row.sProperty));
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
