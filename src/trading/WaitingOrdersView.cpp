/*
 * Ties the trade tab's four price boxes, its "set orders" button and the chart's price lines to
 * the waiting-order book. setAll and setOne both run setKinds, which checks every named box in
 * kind order and stops with a message before anything is stored if one is refused. Otherwise the
 * whole change goes to the book in one apply. After each apply, showOrders redraws the boxes and
 * lines from the book, using m_lineKinds to match each line id to the kind it shows. Dragging a
 * line or removing it also goes through one book apply and then showOrders.
 */
#include "WaitingOrdersView.h"

#include "TradeTab.h"
#include "ui_TradeTab.h"

#include "AccountModel.h"
#include "Dialogs.h"
#include "NumberText.h"
#include "Sizing.h"
#include "Tools.h"
#include "WaitingOrderBook.h"

#include <QColor>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

using F = AccountField;

// These are in enum order, and setAll keeps that order, so the stop-loss box is read before the
// buys that are sized against it.
constexpr WaitingKind kKinds[] = {WaitingKind::StopLoss, WaitingKind::TakeProfit, WaitingKind::BuyLimit,
                                  WaitingKind::BuyStop};

bool isBuy(WaitingKind kind) {
    return kind == WaitingKind::BuyLimit || kind == WaitingKind::BuyStop;
}

QColor lineColour(WaitingKind kind) {
    switch (kind) {
    case WaitingKind::StopLoss:
        return QColor(0xFF, 0x40, 0x40);
    case WaitingKind::TakeProfit:
        return QColor(0x00, 0xC0, 0x00);
    case WaitingKind::BuyLimit:
        return QColor(0x30, 0x80, 0xFF);
    case WaitingKind::BuyStop:
        return QColor(0xFF, 0x99, 0x00);
    }
    // Reached only for a value outside the four kinds.
    return QColor(Qt::gray);
}

// The kind text and the price, plus " x" and the quantity for a buy only, since a sale's quantity
// is 0.
QString lineLabel(const WaitingOrder& o) {
    QString text = waitingKindText(o.kind) + u' ' + formatGeneral(o.price);
    if (isBuy(o.kind))
        text += QStringLiteral(" x") + formatGeneral(o.quantity);
    return text;
}

// An absolute tolerance; it decides whether a typed or drawn price counts as the order's current
// one.
bool samePrice(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

} // namespace

WaitingOrdersView::WaitingOrdersView(TradeTab& trade, AccountModel& account, WaitingOrderBook& book,
                                     plot::PriceLineTool* lines, QObject* parent)
    : QObject(parent), m_trade(trade.ui()), m_account(account), m_book(book), m_lines(lines) {
    // Enter in a box sets that kind alone, and the button sets all four.
    connect(m_trade.btnSetOrders, &QPushButton::clicked, this, &WaitingOrdersView::setAll);
    for (WaitingKind kind : kKinds)
        connect(box(kind), &QLineEdit::returnPressed, this, [this, kind] { setOne(kind); });
    if (m_lines) {
        m_lines->onMoved = [this](int id, double value) { lineMoved(id, value); };
        m_lines->onRemoveRequested = [this](int id) { lineRemoveRequested(id); };
    }
}

// The line tool outlives the view, so its callbacks are cleared to stop it calling into a
// destroyed view.
WaitingOrdersView::~WaitingOrdersView() {
    if (m_lines) {
        m_lines->onMoved = nullptr;
        m_lines->onRemoveRequested = nullptr;
    }
}

QLineEdit* WaitingOrdersView::box(WaitingKind kind) const {
    switch (kind) {
    case WaitingKind::StopLoss:
        return m_trade.edtStopLoss;
    case WaitingKind::TakeProfit:
        return m_trade.edtTakeProfit;
    case WaitingKind::BuyLimit:
        return m_trade.edtBuyLimit;
    case WaitingKind::BuyStop:
        return m_trade.edtBuyStop;
    }
    // Reached only for a value outside the four kinds.
    return m_trade.edtStopLoss;
}

void WaitingOrdersView::setAll() {
    setKinds({std::begin(kKinds), std::end(kKinds)});
}

void WaitingOrdersView::setOne(WaitingKind kind) {
    setKinds({kind});
}

double WaitingOrdersView::riskPercent() const {
    const double percent = readDouble(QStringView(m_trade.edtRiskPercent->text()), 0);
    // A box that is empty, not a number, or not above 0 gives 0, which callers read as no risk
    // sizing.
    return std::isfinite(percent) && percent > 0 ? percent : 0;
}

std::optional<OrderContext::RiskSizing> WaitingOrdersView::riskSizing() const {
    const WaitingOrder* stop = m_book.find(WaitingKind::StopLoss);
    const double percent = riskPercent();
    // Risk sizing needs both a waiting stop-loss in the book and a risk percent above 0.
    if (!stop || percent <= 0)
        return std::nullopt;
    return OrderContext::RiskSizing{percent, stop->price};
}

double WaitingOrdersView::buyQuantity(double entry, std::optional<double> stop) const {
    const double typed = m_account.read(F::OrderQuantity, 0);
    // Any nonzero typed quantity wins, including a negative one, which setKinds then refuses.
    if (typed != 0)
        return typed;
    const double percent = riskPercent();
    if (percent > 0 && stop) {
        // For example, with 100000 in assets, 1%, entry 10, stop 9.5 and the default fees, the
        // loss per share is 0.57275, so the risk allows 17 lots. With 10000 cash, the cost per
        // share of 10.03 allows only 9 lots, so the result is 900.
        RiskInput in;
        in.cash = m_account.read(F::AvailableCash, 10000);
        // Total assets default to the cash when the account has none.
        in.totalAssets = m_account.read(F::TotalAssets, in.cash);
        in.percent = percent;
        in.entry = entry;
        in.stop = *stop;
        in.commission = m_account.read(F::Commission, 3);
        in.stampTax = m_account.read(F::StampTax, 1.5);
        in.otherFees = m_account.read(F::OtherFees, 5);
        return double(riskQuantity(in));
    }
    return double(sizeQuantity(m_account.read(F::MaxAffordable, 0), m_account.buyFraction()));
}

void WaitingOrdersView::setKinds(const QList<WaitingKind>& kinds) {
    // The blocker comes first, and any refusal text from it stops the whole change.
    if (const QString blocked = m_blocker ? m_blocker() : QString(); !blocked.isEmpty()) {
        ShowMessage(blocked);
        return;
    }
    // A price that has not been read gives 0, and refusalOf then refuses every price that was
    // typed.
    const double current = m_account.read(F::CurrentPrice, 0);
    WaitingOrderBook::Change change;
    // The stop-loss the buys are sized against: the one this change leaves waiting.
    std::optional<double> stop;
    // The stop starts as the book's stop-loss and follows any edit to the stop-loss box in this
    // same change, so the buys are sized against what will remain.
    if (const WaitingOrder* s = m_book.find(WaitingKind::StopLoss))
        stop = s->price;
    for (WaitingKind kind : kinds) { // in kind order: the stop-loss before the buys
        const TypedPrice typed = readTypedPrice(kind, box(kind)->text());
        // Returning here stores nothing, not even kinds that already passed.
        if (!typed.refusal.isEmpty()) {
            ShowMessage(typed.refusal);
            return;
        }
        const WaitingOrder* waiting = m_book.find(kind);
        // An empty box cancels a waiting order, and does nothing when none is waiting.
        if (typed.empty) {
            if (waiting)
                change.cancel << kind;
            if (kind == WaitingKind::StopLoss)
                stop.reset();
            continue;
        }
        // This check comes before refusalOf, so an untouched stop-loss that the price has since
        // passed is not refused again.
        if (waiting && samePrice(waiting->price, typed.price))
            continue; // unchanged: keeps its quantity and reason
        if (const QString refusal = refusalOf(kind, typed.price, current); !refusal.isEmpty()) {
            ShowMessage(refusal);
            return;
        }
        WaitingOrder order{kind, typed.price, 0, m_trade.Memo1->toPlainText(), QString()};
        if (kind == WaitingKind::StopLoss)
            stop = typed.price;
        if (isBuy(kind)) {
            order.quantity = buyQuantity(typed.price, stop);
            // This catches 0, a negative quantity and NaN.
            if (!(order.quantity > 0)) {
                ShowMessage(WaitingText::buyNoQuantity);
                return;
            }
        }
        change.set << order;
    }
    // An apply that fails is reported, but the boxes are still redrawn from the book.
    if (const DbStatus s = m_book.apply(change, QDateTime::currentDateTime()); !s)
        ShowError(s.error());
    showOrders();
}

void WaitingOrdersView::showOrders() {
    for (WaitingKind kind : kKinds) {
        const WaitingOrder* o = m_book.find(kind);
        // After an apply, typed text that was not stored is replaced by the book's price.
        box(kind)->setText(o ? formatGeneral(o->price) : QString());
    }
    if (!m_lines)
        return;
    // Lines are kept while their order is: only what changed is redrawn.
    QHash<int, WaitingKind> kept;
    // A line whose order is gone is removed, and the others are touched only when their price or
    // label differs.
    for (auto it = m_lineKinds.cbegin(); it != m_lineKinds.cend(); ++it) {
        const WaitingOrder* o = m_book.find(it.value());
        if (!o) {
            m_lines->remove(it.key());
            continue;
        }
        if (!samePrice(m_lines->value(it.key()), o->price))
            m_lines->setValue(it.key(), o->price);
        if (m_lines->label(it.key()) != lineLabel(*o))
            m_lines->setLabel(it.key(), lineLabel(*o));
        kept.insert(it.key(), it.value());
    }
    // Each order with no kept line gets a new one.
    for (const WaitingOrder& o : m_book.orders())
        if (!kept.values().contains(o.kind))
            kept.insert(m_lines->add(o.price, lineLabel(o), lineColour(o.kind)), o.kind);
    // Replacing the map drops the ids of removed lines.
    m_lineKinds = kept;
}

void WaitingOrdersView::lineMoved(int id, double value) {
    const auto it = m_lineKinds.constFind(id);
    const WaitingOrder* o = it == m_lineKinds.cend() ? nullptr : m_book.find(*it);
    // Ignores ids that are not in the map and lines whose order is gone.
    if (!o)
        return;
    QString refusal = m_blocker ? m_blocker() : QString();
    // A dragged price is kept to the cent.
    const double price = std::round(value * 100) / 100;
    if (refusal.isEmpty())
        refusal = refusalOf(o->kind, price, m_account.read(F::CurrentPrice, 0));
    if (!refusal.isEmpty()) {
        // On refusal the line is put back at the order's stored price.
        m_lines->setValue(id, o->price);
        ShowMessage(refusal);
        return;
    }
    // The copy keeps the kind, quantity, reason and guid; only the price changes, and a buy is not
    // resized.
    WaitingOrder moved = *o;
    moved.price = price;
    if (const DbStatus s = m_book.apply({{moved}, {}}, QDateTime::currentDateTime()); !s)
        ShowError(s.error());
    showOrders();
}

void WaitingOrdersView::lineRemoveRequested(int id) {
    const auto it = m_lineKinds.constFind(id);
    if (it == m_lineKinds.cend())
        return;
    // This cancels the line's kind; showOrders then removes the line, because its order is gone.
    if (const DbStatus s = m_book.apply({{}, {*it}}, QDateTime::currentDateTime()); !s)
        ShowError(s.error());
    showOrders();
}
