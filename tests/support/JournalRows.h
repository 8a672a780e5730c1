#pragma once

#include "Database.h"
#include "OtherProgram.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <span>

// Journal and equity rows as the orders write them, and storing them as the orders do, for every
// test that reads the journal.
namespace journaltest {

// A buy: profit and profit ratio empty.
inline JournalRow buyRow(const QString& xh, const QString& account,
                         const QString& price = QStringLiteral("10.5")) {
    JournalRow r;
    r.xh = xh;
    r.zhmc = account;
    r.jycs = QStringLiteral("0001");
    r.jyfx = QStringLiteral("buy");
    r.jyrq = QStringLiteral("20200102");
    r.gpdm = QStringLiteral("600000");
    r.mmsl = QStringLiteral("100");
    r.cjjg = price;
    r.sxf = QStringLiteral("8.15");
    r.zjfse = QStringLiteral("-1058.15");
    r.zjye = QStringLiteral("8941.85");
    r.jyjg = QStringLiteral("0");
    r.czsj = QStringLiteral("2024-01-02 10:00:00");
    r.jyly = QStringLiteral("突破 ") + xh;
    r.guid = QStringLiteral("G") + xh;
    r.tplj = QStringLiteral("log\\G") + xh + QStringLiteral(".jpg");
    return r;
}

inline JournalRow sellRow(const QString& xh, const QString& account,
                          const QString& price = QStringLiteral("11")) {
    JournalRow r = buyRow(xh, account, price);
    r.jyfx = QStringLiteral("Sell");
    r.yl = QStringLiteral("41.70");
    r.ylb = QStringLiteral("3.94%");
    r.zjfse = QStringLiteral("1091.85");
    r.zjye = QStringLiteral("10033.70");
    r.jyjg = QStringLiteral("7");
    return r;
}

// One equity snapshot; its guid is its serial.
inline EquityRow snapshot(const QString& no, const QString& cash, const QString& time, const QString& user) {
    return {no, cash, time, no, user};
}

// Orders' rows through the data module in one transaction, as many as given: each journal row with
// the equity row of a closing sale beside it. Compare the result's error() with an empty text to
// see the database's message when it fails.
inline DbStatus storeOrders(const QList<OrderRows>& orders) {
    return Database::instance().appendOrderRows(
        std::span<const OrderRows>(orders.constData(), static_cast<size_t>(orders.size())));
}

// Journal rows alone, in one transaction.
inline DbStatus storeRows(const QList<JournalRow>& rows) {
    QList<OrderRows> orders;
    orders.reserve(rows.size());
    for (const JournalRow& r : rows)
        orders.append({r, std::nullopt});
    return storeOrders(orders);
}

// Drops tables of log.mdb as another program would (the data module holds no lock between its
// statements); true when they are gone. The file must exist: Database::instance().open() makes it.
inline bool dropTables(const QStringList& tables) {
    OtherProgram other;
    for (const QString& t : tables)
        if (!other.dropTable(t))
            return false;
    return true;
}

// Puts text in place of log.mdb: a file that is no database (the data module is closed first).
// Returns the bytes written, for checking that nothing wrote to the file afterwards.
inline QByteArray replaceDatabaseWithText() {
    Database::instance().close();
    const QByteArray text = QByteArray("these lines are no database\n").repeated(40);
    QFile f(Database::databasePath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return {};
    return text;
}

} // namespace journaltest
