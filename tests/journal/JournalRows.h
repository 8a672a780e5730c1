#pragma once

#include "DM.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Journal and equity rows as the orders write them, for the journal tests.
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

// Commits without waiting for the disk: the tests and benchmarks write thousands of rows, one
// transaction each.
inline void fastWrites() {
    QSqlQuery(DM::instance().connection()).exec(QStringLiteral("PRAGMA synchronous=OFF"));
}

} // namespace journaltest
