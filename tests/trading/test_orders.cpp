#include "Orders.h"
#include "QuoteSeries.h"
#include "TradingFixture.h"

#include <QtTest>

using F = AccountField;

namespace {

// The first purchase: half of what 10000 affords at 10.
OrderOutcome firstBuy(AccountModel& a) {
    startAccount(a);
    a.setText(F::CurrentPrice, QStringLiteral("10"));
    a.setBuyFraction(3);
    return PlaceBuyOrder(a, orderContext());
}

} // namespace

class TestOrders : public QObject {
    Q_OBJECT

private slots:
    void buy_data();
    void buy();
    void firstBuyWritesRowAndFieldsInOrder();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void closingSale_data();
    void closingSale();
    void closingSaleWritesRowAndFieldsInOrder();
    void partialSaleKeepsTheCostPrice();
    void tradedBarIsTheLastShown();
};

void TestOrders::buy_data() {
    QTest::addColumn<bool>("afterFirstBuy"); // else a fresh account at price 10
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("fee");
    QTest::addColumn<QString>("cashAfter");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("assets");
    QTest::addColumn<QString>("zjfse");

    QTest::newRow("sized half of 997") << false << "10000"
                                       << ""
                                       << "17.00"
                                       << "5983.00"
                                       << "400.00"
                                       << "10.00"
                                       << "4000.00"
                                       << "9983.00"
                                       << "-4017.00";
    QTest::newRow("typed 150 kept") << false << "10000"
                                    << "150"
                                    << "9.50"
                                    << "8490.50"
                                    << "150.00"
                                    << "10.00"
                                    << "1500.00"
                                    << "9990.50"
                                    << "-1509.50";
    QTest::newRow("exactly all the cash") << false << "1008"
                                          << "100"
                                          << "8.00"
                                          << "0.00"
                                          << "100.00"
                                          << "10.00"
                                          << "1000.00"
                                          << "1000.00"
                                          << "-1008.00";
    QTest::newRow("second buy at 11 averages") << true << ""
                                               << "400"
                                               << "18.20"
                                               << "1564.80"
                                               << "800.00"
                                               << "10.50"
                                               << "8800.00"
                                               << "10364.80"
                                               << "-4418.20";
}

void TestOrders::buy() {
    QFETCH(bool, afterFirstBuy);
    QFETCH(QString, cash);
    QFETCH(QString, quantity);
    AccountModel a;
    if (afterFirstBuy) {
        QVERIFY(firstBuy(a).accepted);
        a.setText(F::CurrentPrice, QStringLiteral("11"));
    } else {
        startAccount(a, cash);
        a.setText(F::CurrentPrice, QStringLiteral("10"));
        a.setBuyFraction(3);
    }
    a.setText(F::OrderQuantity, quantity);
    a.counters().TradeInterval = 6;

    const OrderOutcome out = PlaceBuyOrder(a, orderContext());
    QVERIFY(out.accepted);
    QTEST(a.text(F::LastFee), "fee");
    QTEST(a.text(F::AvailableCash), "cashAfter");
    QTEST(a.text(F::SharesHeld), "position");
    QTEST(a.text(F::CostPrice), "cost");
    QTEST(a.text(F::MarketValue), "value");
    QTEST(a.text(F::TotalAssets), "assets");
    QTEST(out.journal.zjfse, "zjfse");
    QTEST(out.journal.sxf, "fee");
    QTEST(out.journal.zjye, "cashAfter");
    QCOMPARE(out.journal.jyjg, QStringLiteral("6"));
    QCOMPARE(a.text(F::OrderQuantity), QStringLiteral("0"));
    QCOMPARE(a.counters().TradeInterval, 0);
    QCOMPARE(a.counters().TradeCount, 1);
}

void TestOrders::firstBuyWritesRowAndFieldsInOrder() {
    AccountModel a;
    startAccount(a);
    a.setText(F::CurrentPrice, QStringLiteral("10"));
    a.setBuyFraction(3);
    WriteLog log;
    log.attach(a);
    const OrderOutcome out = PlaceBuyOrder(a, orderContext());

    QVERIFY(out.accepted);
    QCOMPARE(log.writes,
             (QStringList{"edtmmsl=400", "edtcbj=10.00", "edtcc=400.00", "edtkyzj=5983.00", "edtzdkm=596.51",
                          "edtzxsz=4000.00", "edtzzc=9983.00", "Label20=buy Fees", "edtsxf=17.00",
                          "RzLEDDisplay1=1", "edtjycs=1", "edtjycgl=0.00%", "edtmmsl=0"}));
    QCOMPARE(out.message, QStringLiteral(" Buy400 600000"));
    QCOMPARE(out.mark.x, 41);
    QCOMPARE(out.mark.y, 10.3);
    QCOMPARE(out.mark.label, QStringLiteral("1\rBuy"));
    QCOMPARE(out.mark.rgb, 0xFF0000u);
    QVERIFY(!out.equity);
    QVERIFY(!out.cycleClosed);

    const JournalRow& r = out.journal;
    const QStringList row{r.xh,  r.zhmc, r.jycs,  r.jyfx, r.jyrq, r.gpdm, r.mmsl, r.cjjg, r.yl,
                          r.ylb, r.sxf,  r.zjfse, r.zjye, r.jyjg, r.czsj, r.jyly, r.guid, r.tplj};
    QCOMPARE(row, (QStringList{"00008", "trader", "0001", "buy", "20240105", "600000", "400", "10", "", "",
                               "17.00", "-4017.00", "5983.00", "0", "2024/1/5 14:30:05",
                               "2024年1月5日 14:30:05breakout", "G1", ""}));
    // The picture gets a guid of its own.
    QCOMPARE(out.pictureGuid, QStringLiteral("G2"));
}

void TestOrders::refusalsChangeNothing_data() {
    QTest::addColumn<bool>("buy");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("fraction");
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<QString>("message");

    QTest::newRow("buy 997: fees exceed the cash") << true << "10000"
                                                   << "0"
                                                   << "997" << 3 << true << "is not enough money?？";
    QTest::newRow("buy sized from 500 cash") << true << "500"
                                             << "0"
                                             << "" << 4 << true << "please enter  number";
    QTest::newRow("buy fraction text matches no item") << true << "10000"
                                                       << "0"
                                                       << "" << -1 << true << "please enter  number";
    QTest::newRow("buy without a bar") << true << "10000"
                                       << "0"
                                       << "100" << 3 << false << OrderText::noBar;
    QTest::newRow("sell 401 of 400") << false << "5983.00"
                                     << "400.00"
                                     << "401" << 4 << true
                                     << "If make a mistake buying and selling quantity？";
    QTest::newRow("sell sized with nothing held") << false << "10000"
                                                  << "0"
                                                  << "" << 4 << true << "Please enter a number！";
    QTest::newRow("sell without a bar") << false << "5983.00"
                                        << "400.00"
                                        << "" << 4 << false << OrderText::noBar;
}

void TestOrders::refusalsChangeNothing() {
    QFETCH(bool, buy);
    QFETCH(QString, cash);
    QFETCH(QString, position);
    QFETCH(QString, quantity);
    QFETCH(int, fraction);
    QFETCH(bool, barShown);
    AccountModel a;
    startAccount(a, cash);
    a.setText(F::SharesHeld, position);
    a.setText(F::CostPrice, QStringLiteral("10.00"));
    a.setText(F::CurrentPrice, QStringLiteral("10"));
    a.setText(F::OrderQuantity, quantity);
    a.setBuyFraction(fraction);
    a.setSellFraction(fraction);
    a.counters().TradeInterval = 4;
    const AccountState before = a.snapshot();
    WriteLog log;
    log.attach(a);

    OrderContext context = orderContext();
    if (!barShown)
        context.bar.reset();
    const OrderOutcome out = buy ? PlaceBuyOrder(a, context) : PlaceSellOrder(a, context);
    QVERIFY(!out.accepted);
    QTEST(out.message, "message");
    QVERIFY(log.writes.isEmpty());
    QCOMPARE(a.snapshot().texts, before.texts);
    QCOMPARE(a.counters().TradeInterval, 4);
}

void TestOrders::closingSale_data() {
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("cashAfter");
    QTest::addColumn<QString>("yl");
    QTest::addColumn<QString>("profitText");
    QTest::addColumn<int>("wins");

    // 400 held at 10.00 with 5983.00 cash, all sold.
    QTest::newRow("at 11") << "11"
                           << "10358.20"
                           << "362.00"
                           << "  362.00" << 1;
    QTest::newRow("a cent above cost, fees above the gain: still a win") << "10.01"
                                                                         << "9963.98"
                                                                         << "-31.03"
                                                                         << "  -31.03" << 1;
    QTest::newRow("below cost") << "9.5"
                                << "9760.90"
                                << "-233.50"
                                << " -233.50" << 0;
}

void TestOrders::closingSale() {
    QFETCH(QString, price);
    AccountModel a;
    QVERIFY(firstBuy(a).accepted);
    a.setText(F::CurrentPrice, price);
    a.setSellFraction(4);
    const OrderOutcome out = PlaceSellOrder(a, orderContext());
    QVERIFY(out.accepted);
    QVERIFY(out.cycleClosed);
    QTEST(a.text(F::AvailableCash), "cashAfter");
    QTEST(out.journal.yl, "yl");
    QFETCH(QString, profitText);
    QCOMPARE(out.message, QStringLiteral(" Success to sell 400 600000 The profits is  ") + profitText + " $");
    QTEST(a.counters().WinCount, "wins");
    QCOMPARE(a.counters().TradeCount, 2);
    QCOMPARE(a.text(F::SharesHeld), QStringLiteral("0"));
    QCOMPARE(a.text(F::CycleStartCash), a.text(F::AvailableCash));
    QCOMPARE(out.equity->sProperty, a.text(F::AvailableCash));
}

void TestOrders::closingSaleWritesRowAndFieldsInOrder() {
    AccountModel a;
    QVERIFY(firstBuy(a).accepted);
    a.setText(F::CurrentPrice, QStringLiteral("11"));
    QCOMPARE(a.text(F::FloatingProfit), QStringLiteral("400.00"));
    a.setSellFraction(4);
    a.counters().TradeInterval = 3;
    WriteLog log;
    log.attach(a);
    const OrderOutcome out = PlaceSellOrder(a, orderContext());

    QVERIFY(out.accepted);
    QCOMPARE(log.writes, (QStringList{"edtmmsl=400", "edtcc=0", "edtkyzj=10358.20", "edtsxf=24.80",
                                      "Label20=sellFees", "edtylcs=0", "edtmmsl=0", "edtcszj=10358.20",
                                      "edtfdyl=", "edtylb=", "edtcbj=", "edtzdkm=938.83", "edtzxsz=0.00",
                                      "edtzzc=10358.20"}));
    QCOMPARE(out.message, QStringLiteral(" Success to sell 400 600000 The profits is    362.00 $"));
    QCOMPARE(out.mark.label, QStringLiteral("1\rsell"));
    QCOMPARE(out.mark.rgb, 0x00FF00u);

    const JournalRow& r = out.journal;
    const QStringList row{r.xh,  r.zhmc, r.jycs,  r.jyfx, r.jyrq, r.gpdm, r.mmsl, r.cjjg, r.yl,
                          r.ylb, r.sxf,  r.zjfse, r.zjye, r.jyjg, r.czsj, r.jyly, r.guid, r.tplj};
    QCOMPARE(row, (QStringList{"00008", "trader", "0001", "Sell", "20240105", "600000", "400", "11", "362.00",
                               "10.00%", "24.80", "4375.20", "10358.20", "3", "2024/1/5 14:30:05", "breakout",
                               "G1", ""}));
    QVERIFY(out.equity);
    QCOMPARE((QStringList{out.equity->sNo, out.equity->sProperty, out.equity->sTime, out.equity->sGuid,
                          out.equity->sUsername}),
             (QStringList{"0003", "10358.20", "20240105143005", "G3", "trader"}));
    // The counters move; their displays lag until the next orders write them.
    QCOMPARE(a.counters().TradeCount, 2);
    QCOMPARE(a.counters().WinCount, 1);
    QCOMPARE(a.counters().TradeInterval, 0);
    QCOMPARE(a.text(F::WinCountText), QStringLiteral("0"));
    QCOMPARE(a.text(F::TradeCountText), QStringLiteral("1"));
}

void TestOrders::partialSaleKeepsTheCostPrice() {
    AccountModel a;
    startAccount(a, QStringLiteral("1564.80"));
    a.setText(F::SharesHeld, QStringLiteral("800.00"));
    a.setText(F::CostPrice, QStringLiteral("10.50"));
    a.setText(F::CurrentPrice, QStringLiteral("12"));
    a.setText(F::OrderQuantity, QStringLiteral("400"));
    const OrderOutcome out = PlaceSellOrder(a, orderContext());

    QVERIFY(out.accepted);
    QVERIFY(!out.cycleClosed);
    QVERIFY(!out.equity);
    QCOMPARE(a.text(F::SharesHeld), QStringLiteral("400"));
    QCOMPARE(a.text(F::CostPrice), QStringLiteral("10.50"));
    QCOMPARE(a.text(F::AvailableCash), QStringLiteral("6338.20"));
    // The figures follow the 400 shares left.
    QCOMPARE(a.text(F::MarketValue), QStringLiteral("4800.00"));
    QCOMPARE(a.text(F::TotalAssets), QStringLiteral("11138.20"));
    QCOMPARE(a.text(F::FloatingProfit), QStringLiteral("600.00"));
    QCOMPARE(a.text(F::ProfitRatio), QStringLiteral("14.29%"));
    QCOMPARE(a.counters().TradeCount, 1);
}

void TestOrders::tradedBarIsTheLastShown() {
    QuoteSeries s;
    QVERIFY(!tradedBarOf(s));
    for (int i = 0; i < 3; ++i) {
        Price p;
        p.index = i;
        p.date = QuoteText::fromString(QString::number(20240101 + i));
        p.high = 10 + i;
        s.rows.append(p);
    }
    s.count = 3;
    QVERIFY(!tradedBarOf(s)); // currentRow 0: nothing shown yet
    s.currentRow = 2;
    const std::optional<TradedBar> bar = tradedBarOf(s);
    QVERIFY(bar);
    QCOMPARE(bar->x, 1);
    QCOMPARE(bar->high, 11.0);
    QCOMPARE(bar->date, QStringLiteral("20240102"));
}

QTEST_GUILESS_MAIN(TestOrders)
#include "test_orders.moc"
