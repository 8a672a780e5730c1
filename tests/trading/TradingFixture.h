#pragma once

#include "AccountModel.h"
#include "Orders.h"

#include <QStringList>

#include <memory>

// The account of a user right after a reset with 10000, fees 3 / 1.5 / 5 per mille and money.
inline void startAccount(AccountModel& a, const QString& cash = QStringLiteral("10000")) {
    using F = AccountField;
    a.setText(F::Commission, QStringLiteral("3"));
    a.setText(F::StampTax, QStringLiteral("1.5"));
    a.setText(F::OtherFees, QStringLiteral("5"));
    a.setText(F::AccountName, QStringLiteral("trader"));
    a.setText(F::AvailableCash, cash);
    a.setText(F::CycleStartCash, cash);
    a.setText(F::TotalAssets, cash);
    a.setText(F::SharesHeld, QStringLiteral("0"));
    a.counters() = AccountCounters{1, 0, 0, 0};
}

// Every text write as "field=text", in order.
struct WriteLog {
    QStringList writes;
    void attach(AccountModel& a) {
        a.setTextListener(
            [this](AccountField f, const QString& text) { writes << fieldName(f) + u'=' + text; });
    }
};

// Journal texts in fixed formats, and guids "G1", "G2", ... in call order.
inline OrderContext orderContext() {
    OrderContext c;
    c.bar = TradedBar{41, 10.3, QStringLiteral("20240105")};
    c.stockCode = QStringLiteral("600000");
    c.reason = QStringLiteral("breakout");
    c.now = QDateTime(QDate(2024, 1, 5), QTime(14, 30, 5));
    c.clock = DateTimeTexts{};
    auto n = std::make_shared<int>(0);
    c.newGuid = [n] { return QStringLiteral("G") + QString::number(++*n); };
    c.journalRows = 7;
    c.equityRows = 2;
    return c;
}
