#include "WaitingOrders.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool positive(double v) {
    return std::isfinite(v) && v > 0;
}

// The first waiting order of a kind, or none.
const WaitingOrder* findKind(std::span<const WaitingOrder> orders, WaitingKind kind) {
    const auto it =
        std::find_if(orders.begin(), orders.end(), [kind](const WaitingOrder& o) { return o.kind == kind; });
    return it == orders.end() ? nullptr : &*it;
}

// a <= b, forgiving the floating error of sums that are equal when worked out in cents.
bool notAbove(double a, double b) {
    return a <= b + 1e-9 * std::max(1.0, std::fabs(b));
}

} // namespace

QString waitingKindText(WaitingKind kind) {
    switch (kind) {
    case WaitingKind::StopLoss:
        return QStringLiteral("stop-loss");
    case WaitingKind::TakeProfit:
        return QStringLiteral("take-profit");
    case WaitingKind::BuyLimit:
        return QStringLiteral("buy limit");
    case WaitingKind::BuyStop:
        return QStringLiteral("buy stop");
    }
    return QString();
}

QString waitingKindKey(WaitingKind kind) {
    switch (kind) {
    case WaitingKind::StopLoss:
        return QStringLiteral("StopLoss");
    case WaitingKind::TakeProfit:
        return QStringLiteral("TakeProfit");
    case WaitingKind::BuyLimit:
        return QStringLiteral("BuyLimit");
    case WaitingKind::BuyStop:
        return QStringLiteral("BuyStop");
    }
    return QString();
}

std::optional<WaitingKind> waitingKindOfKey(const QString& key) {
    for (const WaitingKind k :
         {WaitingKind::StopLoss, WaitingKind::TakeProfit, WaitingKind::BuyLimit, WaitingKind::BuyStop}) {
        if (key == waitingKindKey(k))
            return k;
    }
    return std::nullopt;
}

std::optional<double> fillPriceOn(const WaitingOrder& order, const FillBar& bar) {
    // An order without a price, or a bar without an open, fills nothing: a fill at 0 would be free.
    if (!positive(order.price) || !positive(bar.open))
        return std::nullopt;
    const double p = order.price;
    const bool sale = order.kind == WaitingKind::StopLoss || order.kind == WaitingKind::TakeProfit;
    if (sale ? bar.sellLocked : bar.buyLocked)
        return std::nullopt;
    // A stop-loss and a buy limit wait for the price to fall to theirs, the others for it to rise.
    if (order.kind == WaitingKind::StopLoss || order.kind == WaitingKind::BuyLimit) {
        if (bar.open <= p)
            return bar.open;
        if (bar.low <= p)
            return p;
    } else {
        if (bar.open >= p)
            return bar.open;
        if (bar.high >= p)
            return p;
    }
    return std::nullopt;
}

QList<WaitingFill> fillsOn(std::span<const WaitingOrder> orders, const FillBar& bar, double sharesHeld) {
    QList<WaitingFill> fills;
    const auto fillOf = [&](WaitingKind kind) -> std::optional<WaitingFill> {
        const WaitingOrder* order = findKind(orders, kind);
        if (!order)
            return std::nullopt;
        const std::optional<double> price = fillPriceOn(*order, bar);
        if (!price)
            return std::nullopt;
        return WaitingFill{*order, *price};
    };

    if (sharesHeld > 0) {
        const std::optional<WaitingFill> stop = fillOf(WaitingKind::StopLoss);
        const std::optional<WaitingFill> take = fillOf(WaitingKind::TakeProfit);
        // The open is the one price whose place in the bar is known: a bar that opens through the
        // take-profit (and not through the stop-loss too) fills it there. Otherwise the prices'
        // order is unknown, and a stop-loss reached fills, the worse being assumed.
        const bool takeAtOpen = take && take->price == bar.open && !(stop && stop->price == bar.open);
        if (takeAtOpen)
            fills.append(*take);
        else if (stop)
            fills.append(*stop);
        else if (take)
            fills.append(*take);
    }
    for (const WaitingKind kind : {WaitingKind::BuyLimit, WaitingKind::BuyStop}) {
        if (const std::optional<WaitingFill> buy = fillOf(kind))
            fills.append(*buy);
    }
    return fills;
}

QString fillReason(const WaitingFill& fill) {
    QString text = fill.order.reason;
    if (!text.isEmpty())
        text += u' ';
    return text + u'[' + waitingKindText(fill.order.kind) + u' ' + formatGeneral(fill.order.price) +
           QStringLiteral(" filled at ") + formatGeneral(fill.price) + u']';
}

TypedPrice readTypedPrice(WaitingKind kind, const QString& text) {
    TypedPrice typed;
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        typed.empty = true;
        return typed;
    }
    const double v = readDouble(QStringView(t), std::numeric_limits<double>::quiet_NaN());
    if (!positive(v)) {
        typed.refusal = WaitingText::notAPrice.arg(waitingKindText(kind));
        return typed;
    }
    typed.price = v;
    return typed;
}

QString refusalOf(WaitingKind kind, double price, double current) {
    if (!positive(current))
        return WaitingText::noPrice;
    if (!positive(price))
        return WaitingText::notAPrice.arg(waitingKindText(kind));
    switch (kind) {
    case WaitingKind::StopLoss:
        return price >= current ? WaitingText::stopNotBelow : QString();
    case WaitingKind::TakeProfit:
        return price <= current ? WaitingText::takeNotAbove : QString();
    case WaitingKind::BuyLimit:
    case WaitingKind::BuyStop:
        break;
    }
    return QString();
}

qint64 riskQuantity(const RiskInput& in) {
    for (const double v :
         {in.totalAssets, in.percent, in.entry, in.stop, in.cash, in.commission, in.stampTax, in.otherFees}) {
        if (!std::isfinite(v))
            return 0;
    }
    if (!(in.percent > 0) || !(in.stop > 0) || !(in.stop < in.entry))
        return 0;
    const double c = in.commission / 1000;
    const double t = in.stampTax / 1000;
    const double o = in.otherFees;
    const double budget = in.percent / 100 * in.totalAssets;

    // Per share: the fall to the stop, the purchase's commission and the sale's commission and tax;
    // the fixed fee once on each order.
    const double lossPerShare = (in.entry - in.stop) + in.entry * c + in.stop * (c + t);
    const double costPerShare = in.entry + in.entry * c;
    if (!(lossPerShare > 0) || !(costPerShare > 0))
        return 0;
    const auto withinRisk = [&](double q) {
        return notAbove(q * (in.entry - in.stop) + (q * in.entry * c + o) + (q * in.stop * (c + t) + o),
                        budget);
    };
    // Exactly the purchase's own test, so a sized quantity is never refused for the money.
    const auto paid = [&](double q) {
        return !(q * in.entry + (q * in.entry * in.commission / 1000 + in.otherFees) > in.cash);
    };

    const double shares = std::min((budget - 2 * o) / lossPerShare, (in.cash - o) / costPerShare);
    // The nudge keeps a quotient like 2.9999999999999996 at 3 lots; the tests below take back a
    // lot that does not fit after all.
    double lots = std::floor(shares / 100 + 1e-9);
    // Beyond any account a user types, and past where doubles count whole lots.
    constexpr double maxLots = 1e13;
    if (!(lots >= 1) || !(lots < maxLots))
        return 0;
    for (int i = 0; i < 2 && lots >= 1; ++i, lots -= 1) {
        if (withinRisk(lots * 100) && paid(lots * 100))
            return qint64(lots) * 100;
    }
    return 0;
}
