/*
 * Holds, for one account and stock code, at most one waiting order per kind, kept ordered by the
 * kind's enum value. load fills the list from the database rows, skipping unreadable or foreign
 * ones. apply and cancelAll write to the database first and change the list only after that
 * succeeds. endedBy, deleteRows and forget split the ending of orders into a database step inside
 * a caller's transaction and a memory step after it commits.
 */
#include "WaitingOrderBook.h"

#include "NumberText.h"
#include "ShortGuid.h"

#include <algorithm>

DbStatus WaitingOrderBook::load(const QString& account, const QString& code) {
    // The list is cleared and the account and code are bound before the query, so a failed read
    // leaves an empty book for the new account.
    m_orders.clear();
    m_account = account;
    m_code = code;
    const DbResult<QList<WaitingOrderRow>> rows = m_db.waitingOrders(account);
    if (!rows)
        return rows.status();
    for (const WaitingOrderRow& row : *rows) {
        const std::optional<WaitingKind> kind = waitingKindOfKey(row.kind);
        const double price = readDouble(QStringView(row.price), 0);
        // !(price > 0) also rejects a NaN price. The code compare is case-insensitive, so rows set
        // on "ab1" match the code "AB1".
        if (!kind || !(price > 0) || row.gpdm.compare(code, Qt::CaseInsensitive) != 0)
            continue;
        // Going through put means a second row of an already held kind replaces the first. A
        // negative stored quantity is read as 0.
        put(WaitingOrder{*kind, price, std::max(0.0, readDouble(QStringView(row.quantity), 0)), row.reason,
                         row.guid});
    }
    return {};
}

void WaitingOrderBook::unload() {
    m_orders.clear();
    m_account.clear();
    m_code.clear();
}

const WaitingOrder* WaitingOrderBook::find(WaitingKind kind) const {
    for (const WaitingOrder& o : m_orders)
        if (o.kind == kind)
            return &o;
    return nullptr;
}

void WaitingOrderBook::put(const WaitingOrder& order) {
    // put removes any order of the same kind, then inserts before the first order whose kind value
    // is larger. With held kinds valued 0 and 3, an order of kind 2 lands between them.
    const auto same = [&](const WaitingOrder& o) { return o.kind == order.kind; };
    m_orders.removeIf(same);
    const auto at = std::find_if(m_orders.begin(), m_orders.end(),
                                 [&](const WaitingOrder& o) { return int(o.kind) > int(order.kind); });
    m_orders.insert(at, order);
}

DbStatus WaitingOrderBook::apply(const Change& change, const QDateTime& now) {
    if (change.isEmpty())
        return {};
    QList<WaitingOrder> stored;
    Database::Transaction transaction = m_db.begin();
    if (!transaction)
        return transaction.status();
    QStringList cancelled;
    // A cancelled kind with no order in memory is skipped.
    for (WaitingKind kind : change.cancel)
        if (const WaitingOrder* o = find(kind))
            cancelled << o->guid;
    // Any failing database step returns before the in-memory list is touched, so memory still
    // shows the orders as they were.
    if (!cancelled.isEmpty())
        if (DbStatus s = m_db.deleteWaitingOrders(m_account, cancelled); !s)
            return s;
    for (WaitingOrder order : change.set) {
        order.guid = ShortGuid();
        const WaitingOrderRow row{order.guid,
                                  m_account,
                                  m_code,
                                  waitingKindKey(order.kind),
                                  formatGeneral(order.price),
                                  formatGeneral(order.quantity),
                                  order.reason,
                                  now.toString(QStringLiteral("yyyyMMddhhmmss"))};
        if (DbStatus s = m_db.setWaitingOrder(row); !s)
            return s;
        stored << order;
    }
    // Memory changes only after the commit succeeds: the cancelled guids are dropped first, then
    // each stored order replaces the one of its kind.
    if (DbStatus s = transaction.commit(); !s)
        return s;
    forget(cancelled);
    for (const WaitingOrder& o : stored)
        put(o);
    return {};
}

DbStatus WaitingOrderBook::cancelAll(QList<WaitingOrder>* cancelled) {
    // On failure neither the list nor `cancelled` changes.
    if (DbStatus s = m_db.clearWaitingOrders(m_account); !s)
        return s;
    forgetAll(cancelled);
    return {};
}

void WaitingOrderBook::forgetAll(QList<WaitingOrder>* forgotten) {
    if (forgotten)
        *forgotten = m_orders;
    m_orders.clear();
}

QStringList WaitingOrderBook::endedBy(const WaitingOrder* filled, bool positionEmpty) const {
    QStringList guids;
    if (filled)
        guids << filled->guid;
    // If the filled order is itself the stop-loss, its guid is not added twice; the take-profit is
    // still added.
    if (positionEmpty)
        for (WaitingKind kind : {WaitingKind::StopLoss, WaitingKind::TakeProfit})
            if (const WaitingOrder* o = find(kind); o && !guids.contains(o->guid))
                guids << o->guid;
    return guids;
}

DbStatus WaitingOrderBook::deleteRows(const QStringList& guids) {
    // An empty list makes no database call.
    return guids.isEmpty() ? DbStatus() : m_db.deleteWaitingOrders(m_account, guids);
}

void WaitingOrderBook::forget(const QStringList& guids) {
    m_orders.removeIf([&](const WaitingOrder& o) { return guids.contains(o.guid); });
}

QString cancelledNotice(const QList<WaitingOrder>& cancelled) {
    if (cancelled.isEmpty())
        return {};
    QString text = QStringLiteral("The waiting orders were cancelled:");
    for (const WaitingOrder& o : cancelled)
        text += u'\n' + waitingKindText(o.kind) + u' ' + formatGeneral(o.price);
    return text;
}
