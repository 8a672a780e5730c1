#pragma once

#include "Orders.h"
#include "WaitingOrders.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AccountModel;
class QLineEdit;
class TradeTab;
class WaitingOrderBook;
namespace Ui {
class TradeTab;
}
namespace plot {
class PriceLineTool;
}

// The waiting orders on the trade tab and the price chart: the four price boxes and "set orders",
// the risk box, and a labelled line per order that can be dragged to a new price or removed with the
// cross on its label. Setting reads the boxes, refuses with a message and sets nothing when any box
// is wrong, and stores the change in the book (log.mdb); the boxes and lines then show the book.
class WaitingOrdersView final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaitingOrdersView)

public:
    // The tab, account, book and lines must outlive the view; `lines` may be null (no chart).
    WaitingOrdersView(TradeTab& trade, AccountModel& account, WaitingOrderBook& book,
                      plot::PriceLineTool* lines, QObject* parent = nullptr);
    ~WaitingOrdersView() override;

    // What forbids setting orders now (a refusal text), or an empty text: the window's own rules, such
    // as stepping back, which must not become a way to trade on a future already seen.
    void setBlocker(std::function<QString()> blocker) { m_blocker = std::move(blocker); }

    // "set orders": every box. Enter in a box: that box alone.
    void setAll();
    void setOne(WaitingKind kind);
    // The boxes and lines as the book holds the orders.
    void showOrders();

    // The risk sizing a Buy uses now: the risk box (percent above 0) and a waiting stop-loss.
    std::optional<OrderContext::RiskSizing> riskSizing() const;
    // The quantity a waiting buy at `entry` gets: the quantity box's, else by risk when the risk box
    // and `stop` are set, else the buy fraction of the biggest affordable quantity, as a Buy sizes.
    double buyQuantity(double entry, std::optional<double> stop) const;

    QLineEdit* box(WaitingKind kind) const;

private:
    void setKinds(const QList<WaitingKind>& kinds);
    void lineMoved(int id, double value);
    void lineRemoveRequested(int id);
    double riskPercent() const;

    Ui::TradeTab& m_trade;
    AccountModel& m_account;
    WaitingOrderBook& m_book;
    plot::PriceLineTool* m_lines;
    std::function<QString()> m_blocker;
    QHash<int, WaitingKind> m_lineKinds; // line id -> the order it shows
};
