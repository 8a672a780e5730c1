#pragma once

#include "AccountModel.h"
#include "Database.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

class QuoteSeries;

// The bar an order fills at: the last bar shown, row currentRow - 1 of the series.
struct TradedBar {
    int x = 0;       // the bar's x on the chart: its row index
    double high = 0; // the chart mark sits on the bar's high
    QString date;    // date text as in the quote file
};

// The bar traded on in `stock`, or none while no bar is shown (currentRow 0, no rows).
std::optional<TradedBar> tradedBarOf(const QuoteSeries& stock);

// The wall-clock texts of a journal row, in the formats of a locale.
struct DateTimeTexts {
    QLocale locale = QLocale::c();
    QString shortDate = QStringLiteral("yyyy/M/d");
    QString longTime = QStringLiteral("HH:mm:ss");
    QString longDate = QStringLiteral("yyyy'年'M'月'd'日'");

    // The system locale's short date, long time (without its time zone) and long date formats.
    static DateTimeTexts system();

    // czsj: short date, a blank, long time.
    QString stamp(const QDateTime& t) const;
    // The head of a buy's reason: long date, a blank, hh:mm:ss.
    QString reasonPrefix(const QDateTime& t) const;
};

// What an order reads besides the account.
struct OrderContext {
    std::optional<TradedBar> bar; // none while no bar is shown: the order is refused
    QString stockCode;            // text of edtgpdm
    QString reason;               // text of Memo1
    QDateTime now;
    DateTimeTexts clock = DateTimeTexts::system();
    std::function<QString()> newGuid; // ShortGuid when empty
    int journalRows = 0;              // rows of the whole journal table (all accounts)
    int equityRows = 0;               // rows of the whole equity table (all accounts)

    // A waiting order's fill: the order is placed at this price instead of the current price, and for
    // this quantity instead of the quantity box's (a sale passes the whole position). The quantity box
    // is neither read nor written, and no sizing runs.
    std::optional<double> fillPrice;
    std::optional<double> fillQuantity;
    // Sizing by risk: set when the risk box and a stop-loss are set. A Buy whose quantity box reads 0 then
    // buys riskQuantity() at the current price instead of the buy fraction's quantity.
    struct RiskSizing {
        double percent = 0; // of the total assets
        double stop = 0;    // the stop-loss price
    };
    std::optional<RiskSizing> risk;
};

// A point of the marks series: "<TradeCount>\r<Buy|sell>" at the bar's high.
struct ChartMark {
    int x = 0;
    double y = 0;
    QString label;
    quint32 rgb = 0; // 0xRRGGBB: red for a buy, lime for a sale
};

struct OrderOutcome {
    bool accepted = false;
    QString message; // the refusal, or the success text to show once the rows are stored
    ChartMark mark;
    JournalRow journal;              // complete except tplj, which the picture's name fills
    std::optional<EquityRow> equity; // a sale that closed the cycle
    bool cycleClosed = false;
    QString pictureGuid; // the picture's name when the log folder exists
    QString stockCode;
    int journalRows = 0;
};

// Texts the orders show.
namespace OrderText {
inline const QString noBar = QStringLiteral("No bar is shown yet, so there is no price to trade at.");
inline const QString buyNoQuantity = QStringLiteral("please enter  number");
inline const QString buyNoMoney = QStringLiteral("is not enough money?？");
inline const QString sellNoQuantity = QStringLiteral("Please enter a number！");
inline const QString sellTooMany = QStringLiteral("If make a mistake buying and selling quantity？");
} // namespace OrderText

// A purchase at the current price (or context.fillPrice). Refused (accepted false, message the refusal, the
// account untouched) without a bar, with a quantity not above 0 after sizing, or when quantity × price plus
// the fee exceeds the cash. Otherwise the account's fields are written in this order, each write running its
// handler: edtmmsl (only when sized), edtcbj, edtcc, edtkyzj, edtzxsz, edtzzc, Label20, edtsxf,
// RzLEDDisplay1, edtjycs, edtmmsl; then TradeInterval is 0. The fee is commission (per mille of the amount)
// plus the fixed other fee. Sizing: with context.risk, riskQuantity() of the total assets (edtzzc, the cash
// when not a number), the cash and the fees; else the buy fraction of edtzdkm. A fill (context.fillPrice)
// ends with the price-and-cost recompute, so that the position shows at the current price.
OrderOutcome PlaceBuyOrder(AccountModel& account, const OrderContext& context);

// A sale at the current price (or context.fillPrice). Refused without a bar, with a quantity not above 0
// after sizing, or above the shares held. Otherwise: edtmmsl (only when sized), edtcc, edtkyzj, edtsxf,
// Label20, edtylcs, edtmmsl. A partial sale keeps the cost price and recomputes market value,
// total assets, floating profit and ratio for the smaller position. A sale that leaves "0"
// closes the cycle: TradeInterval 0, TradeCount + 1, WinCount + 1 when the floating profit shown
// before the sale was above 0, then edtcszj, and edtfdyl, edtylb, edtcbj emptied.
// The fee is commission and stamp tax (per mille) plus the fixed fee; the profit reported
// subtracts the commission part once more, standing in for the purchase's commission that the
// cost price leaves out.
// A fill is judged as a sale at its price would be: the row's ylb and the win are the ratio and the
// floating profit the account would show at the fill price; the figures left show the current price.
OrderOutcome PlaceSellOrder(AccountModel& account, const OrderContext& context);
