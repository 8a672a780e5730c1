#pragma once

#include "Database.h"
#include "WaitingOrders.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The logged-in account's waiting orders on the stock being replayed, as log.mdb keeps them and the
// window shows them. Every change is written to log.mdb first and taken into memory only once it is
// stored, so what is shown is always what a restart restores. At most one order of each kind; the
// list is in kind order (stop-loss, take-profit, buy limit, buy stop).
class WaitingOrderBook {
public:
    explicit WaitingOrderBook(Database& db) : m_db(db) {}

    // Reads the account's orders set on `code` (orders of another code are not shown: a new stock
    // cancels every order). Rows whose kind or price cannot be read are left out.
    DbStatus load(const QString& account, const QString& code);
    // Nobody logged in: nothing in memory.
    void unload();
    const QString& account() const { return m_account; }
    // The stock that orders set from now on are set on.
    void setCode(const QString& code) { m_code = code; }

    const QList<WaitingOrder>& orders() const { return m_orders; }
    const WaitingOrder* find(WaitingKind kind) const;

    // One change, all or nothing: the orders in `set` replace those of their kinds (a new guid each,
    // set at `now`), the kinds in `cancel` are deleted.
    struct Change {
        QList<WaitingOrder> set;
        QList<WaitingKind> cancel;
        bool isEmpty() const { return set.isEmpty() && cancel.isEmpty(); }
    };
    DbStatus apply(const Change& change, const QDateTime& now);
    // Deletes every order of the account; `cancelled` receives the orders that were waiting.
    DbStatus cancelAll(QList<WaitingOrder>* cancelled);

    // The orders that a stored order ends: the filled one (null for a manual order) and, when the
    // order left no shares, the stop-loss and the take-profit.
    QStringList endedBy(const WaitingOrder* filled, bool positionEmpty) const;
    // Deletes those orders' rows; for the order's unit of work, inside its transaction.
    DbStatus deleteRows(const QStringList& guids);
    // Takes them out of memory once the unit that deleted their rows was committed.
    void forget(const QStringList& guids);
    // Takes the account's orders out of memory after something else deleted their rows (a reset).
    void forgetAll(QList<WaitingOrder>* forgotten);

private:
    void put(const WaitingOrder& order);

    Database& m_db;
    QString m_account;
    QString m_code;
    QList<WaitingOrder> m_orders;
};

// The notice that orders were cancelled, one line per order: "The waiting orders were cancelled:" and
// then "stop-loss 9.5" ...; empty when `cancelled` is empty.
QString cancelledNotice(const QList<WaitingOrder>& cancelled);
