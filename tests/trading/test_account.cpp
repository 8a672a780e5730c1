/*
 * Checks the account model's rules: setting one field's text recomputes the fields that depend on
 * it, and the tests compare the resulting texts and font colours with fixed expectations. Most
 * tests start a fresh AccountModel with startAccount (10000 cash, commission 3 per mille). They
 * set inputs in a fixed order and read the results with QTEST. WriteLog records every text write
 * in order, so the tests can assert that only real changes are written and that restore writes
 * just the fields that differ. The sizing rows drive cbb1Click and cbb2Click and check the order
 * quantity each produces.
 */
#include "AccountModel.h"
#include "Sizing.h"
#include "TradingFixture.h"

#include <QtTest>

using F = AccountField;

// Each slot pair is a Qt Test data-driven test: the _data slot adds named rows, and the plain slot
// runs once per row.
class TestAccount : public QObject {
    Q_OBJECT

private slots:
    void priceAndCostRecompute_data();
    void priceAndCostRecompute();
    void cashRecompute_data();
    void cashRecompute();
    void handlersRunOnlyOnARealChange();
    void successRate_data();
    void successRate();
    void restorePutsBackWithoutHandlers();
    void sizing_data();
    void sizing();
};

// Inputs are commission, held shares, cost and price; the expected values cover affordable
// quantity, market value, total assets, floating profit and ratio, plus the colour both profit
// fields must show. The affordable quantity follows cash / price × (1 − commission / 1000) to two
// decimals, so 10000 / 10 × 0.997 = 997.00.
void TestAccount::priceAndCostRecompute_data() {
    QTest::addColumn<QString>("commission");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("zdkm");
    QTest::addColumn<QString>("zxsz");
    QTest::addColumn<QString>("zzc");
    QTest::addColumn<QString>("fdyl");
    QTest::addColumn<QString>("ylb");
    QTest::addColumn<FontColour>("profitColour");

    // Cash 10000 in every row; "kept" is the text edtfdyl and edtylb held before.
    const QString kept = QStringLiteral("kept");
    QTest::newRow("nothing held: 997 affordable, profit kept")
        << "3"
        << "0"
        << ""
        << "10"
        << "997.00"
        << "0.00"
        << "10000.00" << kept << kept << FontColour::Blue;
    // 10000 / 11 × 0.997 = 906.36; market value 900 × 11 = 9900, total 10000 + 9900; profit (11 −
    // 10) × 900 = 900, which is 10% of the 9000 cost.
    QTest::newRow("price above cost: red") << "3"
                                           << "900.00"
                                           << "10"
                                           << "11"
                                           << "906.36"
                                           << "9900.00"
                                           << "19900.00"
                                           << "900.00"
                                           << "10.00%" << FontColour::Red;
    // 1111.11 × 0.997 gives 1107.78; the profit (9 − 10) × 900 = −900 turns both profit fields
    // blue.
    QTest::newRow("price below cost: blue") << "3"
                                            << "900.00"
                                            << "10"
                                            << "9"
                                            << "1107.78"
                                            << "8100.00"
                                            << "18100.00"
                                            << "-900.00"
                                            << "-10.00%" << FontColour::Blue;
    // With one share, market value is 12, profit 12 − 10 = 2, ratio 2 / 10 = 20%, and 10000 / 12 ×
    // 0.997 = 830.83.
    QTest::newRow("empty position reads as one share") << "3"
                                                       << ""
                                                       << "10"
                                                       << "12"
                                                       << "830.83"
                                                       << "12.00"
                                                       << "10012.00"
                                                       << "2.00"
                                                       << "20.00%" << FontColour::Red;
    // An empty commission gives 1000 × (1 − 0.0015) = 998.50.
    QTest::newRow("empty commission reads 1.5 here") << ""
                                                     << "0"
                                                     << ""
                                                     << "10"
                                                     << "998.50"
                                                     << "0.00"
                                                     << "10000.00" << kept << kept << FontColour::Blue;
    // With price 0, the earlier "prior" text must survive, while market value and total assets are
    // still rewritten.
    QTest::newRow("price 0 leaves the affordable quantity") << "3"
                                                            << "0"
                                                            << ""
                                                            << "0"
                                                            << "prior"
                                                            << "0.00"
                                                            << "10000.00" << kept << kept << FontColour::Blue;
}

// CurrentPrice is set last, after marker texts are seeded into the derived fields, so any field
// the price change does not rewrite still shows "kept" or "prior".
void TestAccount::priceAndCostRecompute() {
    QFETCH(QString, commission);
    QFETCH(QString, position);
    QFETCH(QString, cost);
    QFETCH(QString, price);
    AccountModel a;
    startAccount(a);
    a.setText(F::Commission, commission);
    a.setText(F::SharesHeld, position);
    a.setText(F::CostPrice, cost);
    a.setText(F::FloatingProfit, QStringLiteral("kept"));
    a.setText(F::ProfitRatio, QStringLiteral("kept"));
    a.setText(F::MaxAffordable, QStringLiteral("prior"));
    a.setText(F::CurrentPrice, price);

    QTEST(a.text(F::MaxAffordable), "zdkm");
    QTEST(a.text(F::MarketValue), "zxsz");
    QTEST(a.text(F::TotalAssets), "zzc");
    QTEST(a.text(F::FloatingProfit), "fdyl");
    QTEST(a.text(F::ProfitRatio), "ylb");
    QTEST(a.colour(F::FloatingProfit), "profitColour");
    QTEST(a.colour(F::ProfitRatio), "profitColour");
}

// A cash change, unlike a price change, leaves the affordable quantity alone when nothing is held
// or no price is set. An empty position counts as 0 here but as one share in the price rule.
void TestAccount::cashRecompute_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("zdkm");

    // 5983 / 10 × 0.997 = 596.5051, shown as 596.51.
    QTest::newRow("held and priced") << "400.00"
                                     << "10"
                                     << "596.51";
    QTest::newRow("nothing held: left") << "0"
                                        << "10"
                                        << "prior";
    QTest::newRow("empty position reads 0 here: left") << ""
                                                       << "10"
                                                       << "prior";
    QTest::newRow("no price: left") << "400.00"
                                    << ""
                                    << "prior";
}

// Position and price go in before the marker text, so only the final cash write can change
// MaxAffordable.
void TestAccount::cashRecompute() {
    QFETCH(QString, position);
    QFETCH(QString, price);
    AccountModel a;
    startAccount(a);
    a.setText(F::SharesHeld, position);
    a.setText(F::CurrentPrice, price);
    a.setText(F::MaxAffordable, QStringLiteral("prior"));
    a.setText(F::AvailableCash, QStringLiteral("5983.00"));
    QTEST(a.text(F::MaxAffordable), "zdkm");
}

// The first price write produces the price, then affordable quantity, market value and total
// assets, in that order; repeating identical texts must write nothing.
void TestAccount::handlersRunOnlyOnARealChange() {
    AccountModel a;
    startAccount(a);
    WriteLog log;
    log.attach(a);
    a.setText(F::CurrentPrice, QStringLiteral("10"));
    QCOMPARE(log.writes, (QStringList{"edtdqj=10", "edtzdkm=997.00", "edtzxsz=0.00", "edtzzc=10000.00"}));
    log.writes.clear();
    a.setText(F::CurrentPrice, QStringLiteral("10"));
    // startAccount already set cash to 10000, so this is no change either.
    a.setText(F::AvailableCash, QStringLiteral("10000"));
    QVERIFY(log.writes.isEmpty());
    // The same number in another text is a change.
    a.setText(F::CurrentPrice, QStringLiteral("10.0"));
    // The derived fields come out with the same texts as for "10", so only the price itself is
    // written.
    QCOMPARE(log.writes, QStringList{"edtdqj=10.0"});
}

// The rate is wins / trades as a percentage to two decimals, red only when strictly above 50%: 2 /
// 3 gives 66.67%, while 2 / 4 gives 50.00% and keeps the other colour.
void TestAccount::successRate_data() {
    QTest::addColumn<int>("trades");
    QTest::addColumn<int>("wins");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<FontColour>("colour");

    QTest::newRow("one half is not above one half") << 4 << 2 << "50.00%" << FontColour::RateNotAbove;
    QTest::newRow("above one half") << 3 << 2 << "66.67%" << FontColour::Red;
    QTest::newRow("first cycle open") << 1 << 0 << "0.00%" << FontColour::RateNotAbove;
    // With no trades, the rate text is left as it was.
    QTest::newRow("no trade count: rate left") << 0 << 5 << "prior" << FontColour::RateNotAbove;
}

void TestAccount::successRate() {
    QFETCH(int, trades);
    QFETCH(int, wins);
    AccountModel a;
    a.setText(F::SuccessRate, QStringLiteral("prior"));
    a.counters().TradeCount = trades;
    a.counters().WinCount = wins;
    // The rule reads the counters, not the texts of the two fields.
    a.setText(F::WinCountText, QStringLiteral("any"));
    QTEST(a.text(F::SuccessRate), "rate");
    // After another counter-field write and a cleared rate text, the colour must still be the one
    // the counters gave.
    a.setText(F::TradeCountText, QStringLiteral("other"));
    a.setText(F::SuccessRate, QString());
    QTEST(a.colour(F::SuccessRate), "colour");
}

// restore must bring back texts, counters and buy fraction from a snapshot. Through the text
// listener it writes only fields whose text differs from the snapshot, and it recolours just the
// two profit fields.
void TestAccount::restorePutsBackWithoutHandlers() {
    AccountModel a;
    startAccount(a);
    a.setText(F::CurrentPrice, QStringLiteral("10"));
    const AccountState before = a.snapshot();
    a.setText(F::SharesHeld, QStringLiteral("400.00"));
    a.setText(F::CostPrice, QStringLiteral("9"));
    a.counters().TradeCount = 5;
    a.setBuyFraction(3);

    WriteLog log;
    log.attach(a);
    QList<AccountField> recoloured;
    a.setColourListener([&](AccountField f, FontColour) { recoloured << f; });
    a.restore(before);
    QCOMPARE(log.writes,
             (QStringList{"edtcc=0", "edtcbj=", "edtzxsz=0.00", "edtzzc=10000.00", "edtfdyl=", "edtylb="}));
    QCOMPARE(recoloured, (QList<AccountField>{F::FloatingProfit, F::ProfitRatio}));
    QCOMPARE(a.snapshot().texts, before.texts);
    // The snapshot held a trade count of 1, so the 5 set after it must be undone.
    QCOMPARE(a.counters().TradeCount, 1);
    QCOMPARE(a.buyFraction(), 0);
}

// Quantities are whole lots of 100, rounded down from the part of the base that the item picks:
// selling item 2, one third, of 1000 gives 333, cut to 300.
void TestAccount::sizing_data() {
    QTest::addColumn<bool>("buy");
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("fraction");
    QTest::addColumn<QString>("quantity");

    const char* const expected[] = {"0", "100", "300", "400", "900"};
    for (int i = 0; i < 5; ++i)
        QTest::addRow("997 affordable, item %d", i) << true << "997.00" << i << expected[i];
    // Less than one lot, an unreadable base and an index outside the items all give 0.
    QTest::newRow("99.99 affordable") << true << "99.99" << 4 << "0";
    QTest::newRow("affordable not a number") << true << "abc" << 4 << "0";
    QTest::newRow("buy text matches no item") << true << "997.00" << -1 << "0";
    QTest::newRow("held 1000, 1/3") << false << "1000.00" << 2 << "300";
    QTest::newRow("held 450, all: whole lots only") << false << "450" << 4 << "400";
    QTest::newRow("sell text matches no item") << false << "1000" << 5 << "0";
}

// Buy rows set the affordable quantity and buy fraction before cbb1Click; sell rows set held
// shares and sell fraction before cbb2Click. Both read the result from OrderQuantity.
void TestAccount::sizing() {
    QFETCH(bool, buy);
    QFETCH(QString, base);
    QFETCH(int, fraction);
    AccountModel a;
    if (buy) {
        a.setText(F::MaxAffordable, base);
        a.setBuyFraction(fraction);
        cbb1Click(a);
    } else {
        a.setText(F::SharesHeld, base);
        a.setSellFraction(fraction);
        cbb2Click(a);
    }
    QTEST(a.text(F::OrderQuantity), "quantity");
}

// Runs the tests with a QCoreApplication rather than a GUI application.
QTEST_GUILESS_MAIN(TestAccount)
#include "test_account.moc"
