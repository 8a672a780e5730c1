#include "Excursions.h"

#include "CodePage.h"
#include "NumberText.h"
#include "QuoteFile.h"
#include "QuoteSeries.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// An average of "%.2f" prices carries binary noise: an excursion per share within this of zero
// is zero, so that the noise neither shows as an excursion nor divides what the exits kept.
constexpr double kPriceEpsilon = 1e-9;

std::string_view view(QByteArrayView bytes) {
    return {bytes.data(), static_cast<size_t>(bytes.size())};
}

// A date of the journal (UTF-8) as the quote file writes it (code page 936); the two agree on
// ASCII, which every date of a quote file is in practice.
QuoteText fileDateOf(QByteArrayView utf8) {
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            return QuoteText::fromString(QString::fromUtf8(utf8));
    return QuoteText(utf8);
}

// One journal row as the excursions read it.
struct BookRow {
    TradeRow trade;
    double price = 0;
    QuoteText date; // as the quote file writes it
    int code = 0;   // an index into the book's codes
};

// The orders of one cycle, summed in the order given.
struct CycleOrders {
    double bought = 0;
    double boughtAmount = 0; // quantity x price
    double sold = 0;
    double soldAmount = 0;
    double highestPrice = -std::numeric_limits<double>::infinity(); // of the orders themselves
    double lowestPrice = std::numeric_limits<double>::infinity();
    int firstBuy = -1;    // row of the first purchase
    int closingSale = -1; // row of the latest sale
    int code = -1;        // of the cycle's first order
    bool oneCode = true;
};

// A row index of the bars, or one of these.
constexpr int kNotFound = -1;
constexpr int kSeveralBars = -2;

// The journal's rows taken one at a time, as read, and the excursions of their closed cycles.
// A read of tens of thousands of rows makes no heap block per row: dates live inside their
// QuoteText, codes once in the book.
class CycleBook {
public:
    // One row: what the other figures read of it, its price, its bar's date as the quote file
    // writes it and its stock code as UTF-8 bytes.
    void add(const TradeRow& trade, double price, QuoteText&& fileDate, QByteArrayView code) {
        m_trades.push_back(trade);
        m_rows.push_back({trade, price, std::move(fileDate), indexOf(code)});
    }

    TradeExcursions excursions(const BarsOfCode& barsOf) const;

private:
    int indexOf(QByteArrayView code) {
        if (m_lastCode >= 0 && m_codes[static_cast<size_t>(m_lastCode)] == code)
            return m_lastCode;
        const auto found = std::find(m_codes.cbegin(), m_codes.cend(), code);
        m_lastCode = static_cast<int>(found - m_codes.cbegin());
        if (found == m_codes.cend())
            m_codes.emplace_back(code.toByteArray());
        return m_lastCode;
    }

    std::vector<TradeRow> m_trades; // for closedCyclesOf()
    std::vector<BookRow> m_rows;
    std::vector<QByteArray> m_codes; // UTF-8; a journal trades few codes
    int m_lastCode = -1;
};

// A closed cycle whose orders allow figures, waiting for its bars.
struct Candidate {
    qsizetype result; // index into TradeExcursions::cycles
    const CycleOrders* orders;
};

TradeExcursions CycleBook::excursions(const BarsOfCode& barsOf) const {
    // The cycles' orders, kept as closedCyclesOf() keeps its sums: most in a table indexed by the
    // cycle number, a number outside it in a tree.
    const int tableSize = static_cast<int>(std::min<size_t>(m_rows.size(), 1u << 24)) + 2;
    std::vector<CycleOrders> table(static_cast<size_t>(tableSize));
    std::map<int, CycleOrders> others;
    const auto cycleOf = [&](int number) -> CycleOrders& {
        return number >= 0 && number < tableSize ? table[static_cast<size_t>(number)] : others[number];
    };
    CycleOrders* last = nullptr; // a cycle's rows mostly follow one another
    int lastCycle = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const BookRow& row = m_rows[i];
        const TradeRow::Side side = row.trade.side;
        if (side == TradeRow::Side::Other)
            continue;
        if (!last || row.trade.cycle != lastCycle) {
            last = &cycleOf(row.trade.cycle);
            lastCycle = row.trade.cycle;
        }
        CycleOrders& c = *last;
        if (c.code < 0)
            c.code = row.code;
        else if (c.code != row.code)
            c.oneCode = false;
        c.highestPrice = std::max(c.highestPrice, row.price);
        c.lowestPrice = std::min(c.lowestPrice, row.price);
        if (side == TradeRow::Side::Buy) {
            if (c.firstBuy < 0)
                c.firstBuy = static_cast<int>(i);
            c.bought += row.trade.quantity;
            c.boughtAmount += row.trade.quantity * row.price;
        } else {
            c.closingSale = static_cast<int>(i);
            c.sold += row.trade.quantity;
            c.soldAmount += row.trade.quantity * row.price;
        }
    }

    // The closed cycles are those of the other figures.
    const QList<ClosedCycle> closed = closedCyclesOf(m_trades);
    TradeExcursions out;
    out.cycles.reserve(closed.size());
    std::vector<Candidate> candidates;
    std::vector<bool> codeWanted(m_codes.size());
    for (const ClosedCycle& cycle : closed) {
        out.cycles.append(CycleExcursion{cycle.number, {}, {}, {}, {}, {}});
        const CycleOrders& c = cycleOf(cycle.number);
        if (c.firstBuy < 0 || c.closingSale < 0 || !c.oneCode || !(c.bought > 0) || !(c.sold > 0) ||
            !(c.boughtAmount / c.bought > 0))
            continue;
        candidates.push_back({out.cycles.size() - 1, &c});
        codeWanted[static_cast<size_t>(c.code)] = true;
    }

    // Each code's file once; in it the row of every date asked for, each date looked up once.
    std::vector<std::optional<QList<Price>>> bars(m_codes.size());
    for (size_t code = 0; code < m_codes.size(); ++code)
        if (codeWanted[code])
            bars[code] = barsOf(QString::fromUtf8(m_codes[code]));
    const auto dateOf = [&](int row) { return view(m_rows[static_cast<size_t>(row)].date.bytes()); };
    std::vector<std::unordered_map<std::string_view, int>> rowOfDate(m_codes.size());
    for (const Candidate& k : candidates) {
        const auto code = static_cast<size_t>(k.orders->code);
        if (bars[code]) {
            rowOfDate[code].emplace(dateOf(k.orders->firstBuy), kNotFound);
            rowOfDate[code].emplace(dateOf(k.orders->closingSale), kNotFound);
        }
    }
    for (size_t code = 0; code < m_codes.size(); ++code) {
        if (rowOfDate[code].empty())
            continue;
        auto& rows = rowOfDate[code];
        const QList<Price>& b = *bars[code];
        for (qsizetype i = 0; i < b.size(); ++i) {
            const auto slot = rows.find(view(b[i].date.bytes()));
            if (slot != rows.end())
                slot->second = slot->second == kNotFound ? static_cast<int>(i) : kSeveralBars;
        }
    }

    int withFigures = 0;
    double favourable = 0, favourablePercent = 0, adverse = 0, adversePercent = 0, exitGain = 0;
    for (const Candidate& k : candidates) {
        const CycleOrders& c = *k.orders;
        const auto code = static_cast<size_t>(c.code);
        if (!bars[code])
            continue;
        const int from = rowOfDate[code].at(dateOf(c.firstBuy));
        const int to = rowOfDate[code].at(dateOf(c.closingSale));
        if (from < 0 || to < 0 || to < from)
            continue;
        double highest = c.highestPrice;
        double lowest = c.lowestPrice;
        const QList<Price>& b = *bars[code];
        for (int i = from + 1; i <= to; ++i) {
            highest = std::max(highest, b[i].high);
            lowest = std::min(lowest, b[i].low);
        }
        const double cost = c.boughtAmount / c.bought;
        const double exit = c.soldAmount / c.sold;
        const double up = highest - cost > kPriceEpsilon ? highest - cost : 0.0;
        const double down = cost - lowest > kPriceEpsilon ? cost - lowest : 0.0;
        CycleExcursion& e = out.cycles[k.result];
        e.favourable = up * c.bought;
        e.favourablePercent = up / cost * 100.0;
        e.adverse = down * c.bought;
        e.adversePercent = down / cost * 100.0;
        if (up > 0) {
            e.kept = (exit - cost) / up * 100.0;
            // A cycle that never ran in favour has nothing the exit could keep: it is left out of
            // the share kept over all cycles, as it is left out of its own.
            exitGain += (exit - cost) * c.bought;
        }
        ++withFigures;
        favourable += *e.favourable;
        favourablePercent += *e.favourablePercent;
        adverse += *e.adverse;
        adversePercent += *e.adversePercent;
    }
    if (withFigures > 0) {
        out.averageFavourable = favourable / withFigures;
        out.averageFavourablePercent = favourablePercent / withFigures;
        out.averageAdverse = adverse / withFigures;
        out.averageAdversePercent = adversePercent / withFigures;
        if (favourable > 0)
            out.kept = exitGain / favourable * 100.0;
    }
    return out;
}

} // namespace

std::optional<QList<Price>> readQuoteBars(const QString& code) {
    QuoteSeries series;
    series.fileName = QuoteFilePath(code);
    series.groupSize = 1;
    if (series.fileName.isEmpty() || !series.LoadFile())
        return std::nullopt;
    return std::move(series.rows);
}

TradeExcursions computeExcursions(const QList<JournalRow>& journal, const BarsOfCode& barsOf) {
    CycleBook book;
    for (const JournalRow& row : journal)
        book.add(tradeRowOf(row), readDouble(row.cjjg), QuoteText::fromString(row.jyrq), row.gpdm.toUtf8());
    return book.excursions(barsOf);
}

DbResult<StatisticsAndExcursions> readStatisticsAndExcursions(Database& dm, const QString& userName) {
    CycleBook book;
    DbResult<TradeStatistics> figures =
        readStatistics(dm, userName, {QStringLiteral("cjjg"), QStringLiteral("jyrq"), QStringLiteral("gpdm")},
                       [&](const TradeRow& row, std::span<const QByteArrayView> v) {
                           book.add(row, readDouble(view(v[0])), fileDateOf(v[1]), v[2]);
                       });
    if (!figures)
        return figures.status();
    return StatisticsAndExcursions{std::move(*figures), book.excursions(readQuoteBars)};
}
