#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <functional>

// The texts the simulated account lives in: the edit fields of the trade and account tabs, the
// fee caption and the LED. fieldName() gives each control's object name.
enum class AccountField {
    AvailableCash,  // cash
    SharesHeld,     // shares held
    CostPrice,      // cost price
    CurrentPrice,   // current price: close of the bar traded on
    MarketValue,    // market value
    TotalAssets,    // total assets
    FloatingProfit, // floating profit
    ProfitRatio,    // profit ratio, with "%"
    MaxAffordable,  // biggest affordable quantity, net of commission
    OrderQuantity,  // quantity of the next order
    LastFee,        // fee of the last order
    CycleStartCash, // cash at the start of the trade cycle
    AccountName,    // account name
    TradeCountText, // trade count as shown
    WinCountText,   // win count as shown
    SuccessRate,    // success rate, with "%"
    Commission,     // commission, per mille of the amount
    StampTax,       // stamp tax on sales, per mille of the amount
    OtherFees,      // fixed fee per order, money
    FeeCaption,     // caption beside edtsxf: "buy Fees" or "sellFees"
    TradeCountLed,  // the trade count on the journal tab
};
inline constexpr std::size_t kAccountFieldCount = std::size_t(AccountField::TradeCountLed) + 1;

// The object name of a field ("edtkyzj").
QString fieldName(AccountField field);

// Font colour the colourings give a field. Default: not coloured yet (the control's own colour).
enum class FontColour { Default, Red, Blue, RateNotAbove };
// 0xRRGGBB of a colour; Default gives black.
quint32 fontRgb(FontColour colour);

// The integer counters of the account, saved with the settings.
struct AccountCounters {
    int TradeCount = 1;     // number of the open trade cycle, from 1
    int WinCount = 0;       // closed cycles that ended above the cost price
    int TradeInterval = 0;  // replay steps since the last buy or closing sale
    int TrainingCycles = 1; // kept for the settings; only the reset changes it
};

// Everything an order or the reset may change, for taking back a failed one.
struct AccountState {
    std::array<QString, kAccountFieldCount> texts;
    std::array<FontColour, kAccountFieldCount> colours{};
    AccountCounters counters;
    int buyFraction = 0;  // item index of cbb1: 0 "1/10" ... 4 "1"; -1 when its text matches no item
    int sellFraction = 0; // the same for cbb2
};

// The account as the texts of its fields, with the change handlers of those fields.
//
// setText() stores a text and, only when it differs from the one held, tells the text listener
// and then runs the field's change handler:
//   edtdqj, edtcbj   -> price and cost recompute (edtzdkm, edtzxsz, edtzzc, then edtfdyl, edtylb)
//   edtkyzj          -> cash recompute (edtzdkm)
//   edtfdyl, edtylb  -> profit colouring (edtfdyl and edtylb red above zero, else blue)
//   edtjycs, edtylcs -> success rate into edtjycgl, from the counters
//   edtjycgl         -> success-rate colouring
// Handlers write through setText(), so their own writes run handlers in turn, as nested change
// events do. Every number is read back from its text with the fallback of the reading operation.
//
// Binding it to the window (the adapter):
//  1. Fill the model before wiring: setText() for every field from the controls, counters and
//     fraction indexes, in the order the settings load writes them (account name, cash, initial
//     capital, position, cost price, fees, counters, then edtjycs and edtylcs).
//  2. setTextListener(): write each reported text into its control (Label20: the caption;
//     RzLEDDisplay1: display() of the text, empty clears). setColourListener(): the control's
//     text colour.
//  3. Forward every text change a user or other code makes to a control (the replay's edtdqj,
//     typed edtmmsl and fee texts) to setText(); a text the model already holds runs nothing, so
//     the echo of the model's own writes ends there.
//  4. Forward cbb1/cbb2 index changes with setBuyFraction()/setSellFraction() and the counter
//     changes made elsewhere (the replay's TradeInterval + 1) through counters().
//  5. Mouse enter/leave of edtfdyl or edtylb: runProfitColouring().
class AccountModel {
public:
    using TextListener = std::function<void(AccountField field, const QString& text)>;
    using ColourListener = std::function<void(AccountField field, FontColour colour)>;

    AccountModel();

    const QString& text(AccountField field) const { return m_s.texts[index(field)]; }
    FontColour colour(AccountField field) const { return m_s.colours[index(field)]; }
    void setText(AccountField field, const QString& text);

    AccountCounters& counters() { return m_s.counters; }
    const AccountCounters& counters() const { return m_s.counters; }

    int buyFraction() const { return m_s.buyFraction; }
    int sellFraction() const { return m_s.sellFraction; }
    void setBuyFraction(int index) { m_s.buyFraction = index; }
    void setSellFraction(int index) { m_s.sellFraction = index; }

    // Told of every real change, in the order the changes happen.
    void setTextListener(TextListener listener) { m_onText = std::move(listener); }
    void setColourListener(ColourListener listener) { m_onColour = std::move(listener); }

    AccountState snapshot() const { return m_s; }
    // Puts a snapshot back as it was: the listeners hear of every text and colour that differs,
    // and no handler runs (the snapshot already holds their results).
    void restore(const AccountState& state);

    // The handlers, for the adapter's extra events and for the orders.
    void recomputePriceAndCost();
    void recomputeCash();
    void runProfitColouring();
    void runSuccessRate();
    void runSuccessRateColouring();

    // The number in a field's text, or fallback when the text is not a number.
    double read(AccountField field, double fallback) const;

private:
    static std::size_t index(AccountField f) { return static_cast<std::size_t>(f); }
    void setColour(AccountField field, FontColour colour);
    // Commission rate as the recomputes read it: per mille, 1.5 when not a number.
    double recomputeCommission() const;

    AccountState m_s;
    TextListener m_onText;
    ColourListener m_onColour;
};
