/*
 * Keeps the simulated account as one text per field and keeps dependent fields in step with it.
 * setText stores a text only when it changes, reports it to the text listener, then runs the
 * handler chosen by the field. Handlers read numbers back from texts through read(), each call
 * with its own fallback, and write their results through setText. So one edit can cascade: a new
 * price rewrites the floating profit, and that write runs the profit colouring. Colours change
 * only through setColour, which reports only real changes; restore() puts a snapshot back without
 * running any handler.
 */
#include "AccountModel.h"

#include "NumberText.h"

QString fieldName(AccountField field) {
    // The array is indexed by the field's enum value, so its entries must stay in AccountField's
    // declaration order; kAccountFieldCount sizes it.
    static const char* const names[kAccountFieldCount] = {
        "edtkyzj", "edtcc",    "edtcbj",  "edtdqj",  "edtzxsz", "edtzzc",  "edtfdyl",
        "edtylb",  "edtzdkm",  "edtmmsl", "edtsxf",  "edtcszj", "edtzhmc", "edtjycs",
        "edtylcs", "edtjycgl", "edtyjl",  "edtyhsl", "edtqtfy", "Label20", "RzLEDDisplay1"};
    return QLatin1String(names[static_cast<std::size_t>(field)]);
}

quint32 fontRgb(FontColour colour) {
    switch (colour) {
    case FontColour::Red:
        return 0xFF0000;
    case FontColour::Blue:
        return 0x0000FF;
    case FontColour::RateNotAbove:
        return 0x1FF1F1; // red 31, green 241, blue 241
    case FontColour::Default:
        break;
    }
    return 0x000000;
}

AccountModel::AccountModel() = default;

// Both an empty text and a non-number text give the fallback, so each caller picks what a blank
// field counts as.
double AccountModel::read(AccountField field, double fallback) const {
    return readDouble(QStringView(text(field)), fallback);
}

void AccountModel::setText(AccountField field, const QString& value) {
    QString& held = m_s.texts[index(field)];
    // Rewriting the text a field already holds stops here, with no listener call and no handler
    // run. This is what ends the echo when the adapter forwards the model's own writes back in.
    if (held == value)
        return;
    held = value;
    // The listener is told before the handler runs, so it hears each change before any change that
    // change causes.
    if (m_onText)
        m_onText(field, value);
    switch (field) {
    case AccountField::CurrentPrice:
    case AccountField::CostPrice:
        recomputePriceAndCost();
        break;
    case AccountField::AvailableCash:
        recomputeCash();
        break;
    case AccountField::FloatingProfit:
    case AccountField::ProfitRatio:
        runProfitColouring();
        break;
    case AccountField::TradeCountText:
    case AccountField::WinCountText:
        runSuccessRate();
        break;
    case AccountField::SuccessRate:
        runSuccessRateColouring();
        break;
    default:
        break;
    }
}

void AccountModel::setColour(AccountField field, FontColour colour) {
    FontColour& held = m_s.colours[index(field)];
    if (held == colour)
        return;
    held = colour;
    if (m_onColour)
        m_onColour(field, colour);
}

void AccountModel::restore(const AccountState& state) {
    for (std::size_t i = 0; i < kAccountFieldCount; ++i) {
        // Texts are assigned directly rather than through setText, so no handler recomputes over
        // the snapshot's values.
        if (m_s.texts[i] != state.texts[i]) {
            m_s.texts[i] = state.texts[i];
            if (m_onText)
                m_onText(AccountField(i), m_s.texts[i]);
        }
    }
    // setColour reports only the colours that differ. The counters and fraction indexes below are
    // copied silently.
    for (std::size_t i = 0; i < kAccountFieldCount; ++i)
        setColour(AccountField(i), state.colours[i]);
    m_s.counters = state.counters;
    m_s.buyFraction = state.buyFraction;
    m_s.sellFraction = state.sellFraction;
}

double AccountModel::recomputeCommission() const {
    return read(AccountField::Commission, 1.5);
}

// Example: cash 10000, 100 shares, cost 10, price 12, commission 1.5. Market value is 1200 and
// total assets 11200. Max affordable is 0.9985 × 10000 / 12 ≈ 832.08. Floating profit is 200 and
// the ratio 20%.
void AccountModel::recomputePriceAndCost() {
    // An empty position or cost price reads as 1 here, unlike in the orders.
    const double a = read(AccountField::AvailableCash, 10000);
    const double p = read(AccountField::SharesHeld, 1);
    const double c = read(AccountField::CostPrice, 1);
    const double x = read(AccountField::CurrentPrice, 0);
    const double rate = recomputeCommission();
    const double v = x * p;
    const double t = a + v;
    // With no positive price, the max-affordable text keeps its old value instead of being divided
    // by zero.
    if (x > 0)
        setText(AccountField::MaxAffordable, formatMoney((1 - rate / 1000) * a / x));
    setText(AccountField::MarketValue, formatMoney(v));
    setText(AccountField::TotalAssets, formatMoney(t));
    // Writing the profit texts runs runProfitColouring through setText.
    if (p > 0 && c > 0) {
        setText(AccountField::FloatingProfit, formatMoney((x - c) * p));
        setText(AccountField::ProfitRatio, formatMoney((x - c) / c * 100) + u'%');
    }
}

void AccountModel::recomputeCash() {
    const double p = read(AccountField::SharesHeld, 0);
    const double a = read(AccountField::AvailableCash, 10000);
    const double x = read(AccountField::CurrentPrice, 0);
    // Unlike recomputePriceAndCost, this needs shares actually held, because the position's
    // fallback here is 0.
    if (x > 0 && p > 0)
        setText(AccountField::MaxAffordable, formatMoney((1 - recomputeCommission() / 1000) * a / x));
}

void AccountModel::runProfitColouring() {
    // A profit of exactly zero, or an unreadable one, is coloured blue.
    const FontColour colour = read(AccountField::FloatingProfit, 0) > 0 ? FontColour::Red : FontColour::Blue;
    setColour(AccountField::FloatingProfit, colour);
    setColour(AccountField::ProfitRatio, colour);
}

void AccountModel::runSuccessRate() {
    const AccountCounters& n = m_s.counters;
    // This reads the counters, not the count texts that triggered it. With TradeCount 0 the old
    // rate text is kept. Example: 3 wins of 4 writes 75%, and that write runs the rate colouring.
    if (n.TradeCount > 0)
        setText(AccountField::SuccessRate, formatMoney(double(n.WinCount) / n.TradeCount * 100) + u'%');
}

void AccountModel::runSuccessRateColouring() {
    // Without a trade count there is no rate: coloured as a rate that is not above one half.
    const AccountCounters& n = m_s.counters;
    // Exactly one half is not above: 2 of 4 gives RateNotAbove.
    const bool above = n.TradeCount != 0 && double(n.WinCount) / n.TradeCount > 0.5;
    setColour(AccountField::SuccessRate, above ? FontColour::Red : FontColour::RateNotAbove);
}
