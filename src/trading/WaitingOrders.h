#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <span>

// Orders that wait for a price instead of filling at the close: a stop-loss and a take-profit that
// sell the whole position, and buys that wait for the price to fall to a limit or rise to a stop.
// At most one order of each kind is waiting for an account.
enum class WaitingKind { StopLoss, TakeProfit, BuyLimit, BuyStop };

struct WaitingOrder {
    WaitingKind kind = WaitingKind::StopLoss;
    double price = 0;
    double quantity = 0; // the shares a waiting buy buys; 0 for a stop-loss or a take-profit
    QString reason;      // the reason typed when the order was set
    QString guid;        // the order's key in log.mdb
};

// The order's kind as the user reads it: "stop-loss", "take-profit", "buy limit", "buy stop".
QString waitingKindText(WaitingKind kind);
// The kind's name as log.mdb keeps it ("StopLoss", "TakeProfit", "BuyLimit", "BuyStop"), and back;
// none for any other text.
QString waitingKindKey(WaitingKind kind);
std::optional<WaitingKind> waitingKindOfKey(const QString& key);

// A bar just drawn, as the fills read it.
struct FillBar {
    double open = 0;
    double high = 0;
    double low = 0;
    bool buyLocked = false;  // the limit rule locks Buy on this bar: no buy fills
    bool sellLocked = false; // the limit rule locks Sell on this bar: no sale fills
};

// The price the order fills at on the bar, never better than the bar allows, or none:
//   stop-loss S: the open when O <= S (a gap fills worse), else S when L <= S;
//   take-profit T: the open when O >= T, else T when H >= T;
//   buy limit P: the open when O <= P, else P when L <= P;
//   buy stop P: the open when O >= P, else P when H >= P.
// A locked side fills nothing on that bar, and neither does an order price or an open that is not
// a number above 0.
std::optional<double> fillPriceOn(const WaitingOrder& order, const FillBar& bar);

struct WaitingFill {
    WaitingOrder order;
    double price = 0;
};

// The fills of one bar in the order they are placed: first at most one sale, and only while shares
// are held (a stop-loss and a take-profit both reached: the stop-loss, since the order of the prices
// inside a bar is unknown and the worse is assumed; but a bar that opens through the take-profit
// alone fills it at the open, the one price known to come first); then the buys, the limit before
// the stop. Of several orders of one kind, the first counts.
// A stop-loss or take-profit reached while nothing is held keeps waiting.
QList<WaitingFill> fillsOn(std::span<const WaitingOrder> orders, const FillBar& bar, double sharesHeld);

// The journal's reason of a fill: the reason typed when the order was set, then which order filled
// at which price, for example "breakout [buy stop 10.5 filled at 10.62]" (prices as general numbers).
QString fillReason(const WaitingFill& fill);

// Texts of the waiting orders.
namespace WaitingText {
// "%1" is the kind's text.
inline const QString notAPrice = QStringLiteral("The %1 price must be a number above 0.");
inline const QString stopNotBelow = QStringLiteral("A stop-loss must be below the current price.");
inline const QString takeNotAbove = QStringLiteral("A take-profit must be above the current price.");
inline const QString buyNoQuantity =
    QStringLiteral("A waiting buy needs a quantity: type one in the quantity box or choose a buy fraction.");
inline const QString noPrice =
    QStringLiteral("No bar is shown yet, so there is no price to set an order against.");
} // namespace WaitingText

// The price typed in an order's box: none when the text is empty (the order is to be cancelled).
// Otherwise the number, or the refusal when it is not a number above 0.
struct TypedPrice {
    bool empty = false;
    double price = 0;
    QString refusal; // set when the text is not a positive number
};
TypedPrice readTypedPrice(WaitingKind kind, const QString& text);

// Why an order at `price` cannot be set while the current price is `current` (empty: it can):
// a stop-loss at or above the current price, a take-profit at or below it. A current price not
// above 0 (no bar shown) refuses every order, and a price that is not a number above 0 gets
// WaitingText::notAPrice.
QString refusalOf(WaitingKind kind, double price, double current);

// Sizing by risk: the largest multiple of 100 shares whose loss when bought at `entry` and sold at
// `stop`, the fees of both orders included, is at most `percent` of `totalAssets`, and whose
// purchase (amount and fee) the cash pays. 0 when no lot fits or the stop is not below the entry.
// The fees are those of the orders: commission per mille of the amount on both, stamp tax per mille
// on the sale, and the fixed fee on each. The money test is the purchase's own, so the order never
// refuses a sized quantity for the money; a non-finite input, a stop not above 0 or a quantity past
// any real account gives 0.
struct RiskInput {
    double totalAssets = 0;
    double percent = 0;
    double entry = 0;
    double stop = 0;
    double cash = 0;
    double commission = 3; // per mille
    double stampTax = 1.5; // per mille, sales only
    double otherFees = 5;  // money per order
};
qint64 riskQuantity(const RiskInput& input);
