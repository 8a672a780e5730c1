#include "Orders.h"

#include "NumberText.h"
#include "QuoteSeries.h"
#include "ShortGuid.h"
#include "Sizing.h"
#include "WaitingOrders.h"

namespace {

using F = AccountField;

constexpr quint32 kBuyMark = 0xFF0000;  // red
constexpr quint32 kSellMark = 0x00FF00; // lime

// Drops the time-zone fields ("t" ... "tttt") of a Qt time pattern: a journal's times are local
// times without a zone. Quoted literals stay.
QString withoutTimeZone(const QString& pattern) {
    QString out;
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    return out.simplified();
}

QString guidOf(const OrderContext& context) {
    return context.newGuid ? context.newGuid() : ShortGuid();
}

QString serial5(int rows) {
    return QString::asprintf("%.5d", rows + 1);
}

// The row columns every order fills alike.
JournalRow journalHead(const AccountModel& account, const OrderContext& context) {
    JournalRow r;
    r.xh = serial5(context.journalRows);
    r.zhmc = account.text(F::AccountName);
    r.jycs = QString::asprintf("%.4d", account.counters().TradeCount);
    r.jyrq = context.bar->date;
    r.gpdm = context.stockCode;
    r.jyjg = QString::number(account.counters().TradeInterval);
    r.czsj = context.clock.stamp(context.now);
    return r;
}

OrderOutcome refused(const QString& message) {
    OrderOutcome out;
    out.message = message;
    return out;
}

// The quantity as the order reads it: a fill's own, the typed one, or the sizing's when the field
// reads 0. A buy sized by risk enters at `price`. Sizing writes nothing yet: a refused order leaves
// the field as it was.
double orderQuantity(const AccountModel& account, const OrderContext& context, bool buy, double price,
                     bool* sized) {
    *sized = false;
    if (context.fillQuantity)
        return *context.fillQuantity;
    const double typed = account.read(F::OrderQuantity, 0);
    *sized = typed == 0;
    if (!*sized)
        return typed;
    if (buy && context.risk) {
        RiskInput in;
        in.cash = account.read(F::AvailableCash, 10000);
        in.totalAssets = account.read(F::TotalAssets, in.cash);
        in.percent = context.risk->percent;
        in.entry = price;
        in.stop = context.risk->stop;
        in.commission = account.read(F::Commission, 3);
        in.stampTax = account.read(F::StampTax, 1.5);
        in.otherFees = account.read(F::OtherFees, 5);
        return double(riskQuantity(in));
    }
    if (buy)
        return double(sizeQuantity(account.read(F::MaxAffordable, 0), account.buyFraction()));
    return double(sizeQuantity(account.read(F::SharesHeld, 0), account.sellFraction()));
}

// The floating profit and ratio the account would show with its current price at `price`, as its
// recompute writes them; the texts shown when the recompute would leave them.
struct ShownProfit {
    QString profit;
    QString ratio;
};
ShownProfit shownAt(const AccountModel& account, double price) {
    ShownProfit s{account.text(F::FloatingProfit), account.text(F::ProfitRatio)};
    const double p = account.read(F::SharesHeld, 1);
    const double c = account.read(F::CostPrice, 1);
    if (p > 0 && c > 0) {
        s.profit = formatMoney((price - c) * p);
        s.ratio = formatMoney((price - c) / c * 100) + u'%';
    }
    return s;
}

} // namespace

std::optional<TradedBar> tradedBarOf(const QuoteSeries& stock) {
    const int r = stock.currentRow - 1;
    if (r < 0 || r >= stock.rows.size() || r >= stock.count)
        return std::nullopt;
    const Price& p = stock.rows[r];
    return TradedBar{r, p.high, p.date.toString()};
}

DateTimeTexts DateTimeTexts::system() {
    DateTimeTexts t;
    t.locale = QLocale::system();
    t.shortDate = t.locale.dateFormat(QLocale::ShortFormat);
    t.longTime = withoutTimeZone(t.locale.timeFormat(QLocale::LongFormat));
    t.longDate = t.locale.dateFormat(QLocale::LongFormat);
    return t;
}

QString DateTimeTexts::stamp(const QDateTime& t) const {
    return locale.toString(t.date(), shortDate) + u' ' + locale.toString(t.time(), longTime);
}

QString DateTimeTexts::reasonPrefix(const QDateTime& t) const {
    return locale.toString(t.date(), longDate) + u' ' + t.time().toString(QStringLiteral("hh:mm:ss"));
}

OrderOutcome PlaceBuyOrder(AccountModel& account, const OrderContext& context) {
    if (!context.bar)
        return refused(OrderText::noBar);
    const double x = context.fillPrice ? *context.fillPrice : account.read(F::CurrentPrice, 0);
    bool sized = false;
    const double q = orderQuantity(account, context, true, x, &sized);
    const double a = account.read(F::AvailableCash, 10000);
    const double p = account.read(F::SharesHeld, 0);
    const double c = account.read(F::Commission, 3);
    const double o = account.read(F::OtherFees, 5);
    const double cost = account.read(F::CostPrice, 0);
    const double fee = q * x * c / 1000 + o;
    if (q <= 0)
        return refused(OrderText::buyNoQuantity);
    if (q * x + fee > a)
        return refused(OrderText::buyNoMoney);

    OrderOutcome out;
    out.accepted = true;
    out.stockCode = context.stockCode;
    out.journalRows = context.journalRows;

    // The cost price as read is already rounded to cents; V' and T' take the unrounded cash.
    const double newCost = (p * cost + x * q) / (p + q);
    const double newCash = a - x * q - fee;
    const double newPosition = p + q;
    const double value = x * newPosition;
    const double assets = value + newCash;

    if (sized)
        account.setText(F::OrderQuantity, formatGeneral(q));
    // The cost price goes first, so its recompute still sees the old position.
    account.setText(F::CostPrice, formatMoney(newCost));
    account.setText(F::SharesHeld, formatMoney(newPosition));
    account.setText(F::AvailableCash, formatMoney(newCash));
    account.setText(F::MarketValue, formatMoney(value));
    account.setText(F::TotalAssets, formatMoney(assets));
    account.setText(F::FeeCaption, QStringLiteral("buy Fees"));
    account.setText(F::LastFee, formatMoney(fee));

    const int tradeCount = account.counters().TradeCount;
    out.mark = {context.bar->x, context.bar->high,
                QString::number(tradeCount) + u'\r' + QStringLiteral("Buy"), kBuyMark};

    JournalRow& r = out.journal;
    r = journalHead(account, context);
    r.jyfx = QStringLiteral("buy");
    r.mmsl = formatGeneral(q);
    r.cjjg = formatGeneral(x);
    r.yl = QStringLiteral("");
    r.ylb = QStringLiteral("");
    r.sxf = formatMoney(fee);
    r.zjfse = formatMoney(-(q * x) - fee);
    r.zjye = formatMoney(account.read(F::AvailableCash, 0));
    r.jyly = context.clock.reasonPrefix(context.now) + context.reason;
    r.guid = guidOf(context);
    out.pictureGuid = guidOf(context);

    account.setText(F::TradeCountLed, QString::number(tradeCount));
    out.message = QStringLiteral(" Buy") + formatGeneral(q) + u' ' + context.stockCode;
    account.setText(F::TradeCountText, QString::number(tradeCount));
    if (!context.fillQuantity)
        account.setText(F::OrderQuantity, QStringLiteral("0"));
    account.counters().TradeInterval = 0;
    // The figures above are at the fill's price; the account shows the position at the current one.
    if (context.fillPrice && account.read(F::SharesHeld, 0) > 0)
        account.recomputePriceAndCost();
    return out;
}

OrderOutcome PlaceSellOrder(AccountModel& account, const OrderContext& context) {
    if (!context.bar)
        return refused(OrderText::noBar);
    const double x = context.fillPrice ? *context.fillPrice : account.read(F::CurrentPrice, 0);
    bool sized = false;
    const double q = orderQuantity(account, context, false, x, &sized);
    const double a = account.read(F::AvailableCash, 10000);
    const double p = account.read(F::SharesHeld, 0);
    const double cost = account.read(F::CostPrice, 0);
    const double c = account.read(F::Commission, 3);
    const double t = account.read(F::StampTax, 1.5);
    const double o = account.read(F::OtherFees, 5);
    const double fee = q * x * (c + t) / 1000 + o;
    const double commission = q * x * c / 1000;
    if (q <= 0)
        return refused(OrderText::sellNoQuantity);
    if (q > p)
        return refused(OrderText::sellTooMany);

    OrderOutcome out;
    out.accepted = true;
    out.stockCode = context.stockCode;
    out.journalRows = context.journalRows;
    // The ratio and floating profit as shown before the sale: the row takes the ratio, and the
    // profit judges a closing sale a win. A fill takes them at its own price, as shown had the
    // current price been that.
    const ShownProfit shown =
        context.fillPrice ? shownAt(account, x)
                          : ShownProfit{account.text(F::FloatingProfit), account.text(F::ProfitRatio)};
    const QString& ratioShown = shown.ratio;
    const int tradeCount = account.counters().TradeCount;

    out.mark = {context.bar->x, context.bar->high,
                QString::number(tradeCount) + u'\r' + QStringLiteral("sell"), kSellMark};
    if (sized)
        account.setText(F::OrderQuantity, formatGeneral(q));
    account.setText(F::SharesHeld, formatGeneral(p - q));
    account.setText(F::AvailableCash, formatMoney(x * q + a - fee));
    account.setText(F::LastFee, formatMoney(fee));
    account.setText(F::FeeCaption, QStringLiteral("sellFees"));

    // The commission on the sold amount is taken once in the fee and once more on its own.
    // The message shows it as "%8.2f", rounded as the row's yl is.
    const double profit = (x - cost) * q - commission - fee;
    out.message = QStringLiteral(" Success to sell ") + formatGeneral(q) + u' ' + context.stockCode +
                  QStringLiteral(" The profits is  ") + formatMoney(profit).rightJustified(8, u' ') +
                  QStringLiteral(" $");
    // The win count as it stands before this sale's own update.
    account.setText(F::WinCountText, QString::number(account.counters().WinCount));

    JournalRow& r = out.journal;
    r = journalHead(account, context);
    r.jyfx = QStringLiteral("Sell");
    r.mmsl = formatGeneral(q);
    r.cjjg = formatGeneral(x);
    r.yl = formatMoney(profit);
    r.ylb = ratioShown;
    r.sxf = formatMoney(fee);
    r.zjfse = formatMoney(q * x - fee);
    r.zjye = formatMoney(account.read(F::AvailableCash, 0));
    r.jyly = context.reason;
    r.guid = guidOf(context);
    out.pictureGuid = guidOf(context);

    if (!context.fillQuantity)
        account.setText(F::OrderQuantity, QStringLiteral("0"));

    if (account.text(F::SharesHeld) != QStringLiteral("0")) {
        // A partial sale keeps the cost price of the shares left; the figures follow the smaller
        // position.
        account.recomputePriceAndCost();
        return out;
    }

    out.cycleClosed = true;
    out.equity = EquityRow{QString::asprintf("%.4d", context.equityRows + 1), account.text(F::AvailableCash),
                           context.now.toString(QStringLiteral("yyyyMMddhhmmss")), guidOf(context),
                           account.text(F::AccountName)};
    AccountCounters& n = account.counters();
    n.TradeInterval = 0;
    n.TradeCount += 1;
    // A win is judged by the floating profit shown before the sale: price above cost, fees aside.
    if (readDouble(QStringView(shown.profit), 0) > 0)
        n.WinCount += 1;
    account.setText(F::CycleStartCash, account.text(F::AvailableCash));
    account.setText(F::FloatingProfit, QString());
    account.setText(F::ProfitRatio, QString());
    account.setText(F::CostPrice, QString());
    return out;
}
