/*
 * Checks the order arithmetic under the desk: PlaceBuyOrder and PlaceSellOrder on an AccountModel,
 * the waiting-order fill rules, typed prices and sizing by risk. An order test sets the model's
 * text fields, places an order with an OrderContext from the fixture, and compares field texts,
 * counters, the journal row and the outcome; WriteLog records each field write so their order is
 * checked too. A refused order must write no field and leave each text and TradeInterval as
 * before. A waiting order's fill is compared with the same order placed by hand at the fill price.
 * The fees in the numbers are 0.3% plus 5 on a buy and 0.45% plus 5 on a sale.
 */
#include "NumberText.h"
#include "Orders.h"
#include "QuoteSeries.h"
#include "TradingFixture.h"
#include "WaitingOrders.h"

#include <QtTest>

using F = AccountField;

// Lets WaitingKind be a column type in typedPrices_data.
Q_DECLARE_METATYPE(WaitingKind)

namespace {

// The first purchase: half of what 10000 affords at 10.
OrderOutcome firstBuy(AccountModel& a) {
    // Leaves 400 held at cost 10.00 and 5983.00 cash, the state the sale tests start from.
    startAccount(a);
    a.setText(F::CurrentPrice, QStringLiteral("10"));
    a.setBuyFraction(3);
    return PlaceBuyOrder(a, orderContext());
}

// A waiting order's fill: the context of the order the replay places for it.
OrderContext fillContext(double price, double quantity) {
    // fillPrice and fillQuantity make the order use that price and size instead of the current
    // price and the quantity box.
    OrderContext c = orderContext();
    c.fillPrice = price;
    c.fillQuantity = quantity;
    return c;
}

// The journal fields a fill and the same order placed by hand must share; the other fields are
// left out of the comparison.
QStringList rowOf(const JournalRow& r) {
    return {r.xh, r.jycs, r.jyfx, r.mmsl, r.cjjg, r.yl, r.ylb, r.sxf, r.zjfse, r.zjye, r.jyly};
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

    void fillRules_data();
    void fillRules();
    void fillReasonAndKeys();
    void typedPrices_data();
    void typedPrices();
    void buyFillTheCashCannotPayIsRefused();
    void buyFillShowsThePositionAtTheClose();
    void saleFillIsAManualSaleAtItsPrice_data();
    void saleFillIsAManualSaleAtItsPrice();
    void riskQuantityByHand_data();
    void riskQuantityByHand();
    void buySizedByRisk_data();
    void buySizedByRisk();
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

    // 0.997 × 10000 / 10 = 997 affordable; half is 498.5, bought as 400. Fee 4000 × 0.003 + 5 =
    // 17, cash 10000 − 4000 − 17 = 5983, and zjfse is the 4017 paid.
    QTest::newRow("sized half of 997") << false << "10000"
                                       << ""
                                       << "17.00"
                                       << "5983.00"
                                       << "400.00"
                                       << "10.00"
                                       << "4000.00"
                                       << "9983.00"
                                       << "-4017.00";
    // 150 × 10 = 1500, fee 4.50 + 5 = 9.50, cash 10000 − 1509.50 = 8490.50.
    QTest::newRow("typed 150 kept") << false << "10000"
                                    << "150"
                                    << "9.50"
                                    << "8490.50"
                                    << "150.00"
                                    << "10.00"
                                    << "1500.00"
                                    << "9990.50"
                                    << "-1509.50";
    // 100 × 10 = 1000 plus fee 3 + 5 = 8 takes the whole 1008, leaving 0.00.
    QTest::newRow("exactly all the cash") << false << "1008"
                                          << "100"
                                          << "8.00"
                                          << "0.00"
                                          << "100.00"
                                          << "10.00"
                                          << "1000.00"
                                          << "1000.00"
                                          << "-1008.00";
    // 400 more at 11: fee 13.20 + 5 = 18.20, cash 5983 − 4418.20 = 1564.80, cost (4000 + 4400) /
    // 800 = 10.50, value 800 × 11 = 8800.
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
    // The interval before the order goes into jyjg as "6", and the order then resets it to 0.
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
    // Fields are written in this order: the quantity box gets 400 first and is cleared to 0 last.
    // edtzdkm is 0.997 × 5983 / 10 = 596.51.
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

// Each row is an order that must be refused; fraction -1 selects no item of the fraction list.
void TestOrders::refusalsChangeNothing_data() {
    QTest::addColumn<bool>("buy");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("fraction");
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<QString>("message");

    // 997 × 10 = 9970 plus 29.91 + 5 in fees is 10004.91, more than the 10000 cash.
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
    // A context without a bar stands for no bar being shown, and both sides then refuse with
    // OrderText::noBar.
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
    // A win is counted because the price is above cost, even though fees make yl negative: 4 −
    // 23.02 − 12.01 = −31.03.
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
    // The profit is right-aligned in eight characters after the message's fixed text.
    QFETCH(QString, profitText);
    QCOMPARE(out.message, QStringLiteral(" Success to sell 400 600000 The profits is  ") + profitText + " $");
    QTEST(a.counters().WinCount, "wins");
    QCOMPARE(a.counters().TradeCount, 2);
    QCOMPARE(a.text(F::SharesHeld), QStringLiteral("0"));
    // Closing the cycle makes the cash the new cycle start, and the equity row holds the same
    // value.
    QCOMPARE(a.text(F::CycleStartCash), a.text(F::AvailableCash));
    QCOMPARE(out.equity->sProperty, a.text(F::AvailableCash));
}

void TestOrders::closingSaleWritesRowAndFieldsInOrder() {
    AccountModel a;
    QVERIFY(firstBuy(a).accepted);
    a.setText(F::CurrentPrice, QStringLiteral("11"));
    // Setting the price recomputes the floating profit: (11 − 10) × 400 = 400.00.
    QCOMPARE(a.text(F::FloatingProfit), QStringLiteral("400.00"));
    a.setSellFraction(4);
    a.counters().TradeInterval = 3;
    WriteLog log;
    log.attach(a);
    const OrderOutcome out = PlaceSellOrder(a, orderContext());

    QVERIFY(out.accepted);
    // The sale writes quantity, position, cash and fee first, then clears the cost fields and
    // recomputes at zero shares; edtzdkm is 0.997 × 10358.20 / 11 = 938.83.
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
    // ylb is (11 − 10) / 10 = 10.00%, and zjfse is 4400 less the 24.80 fee.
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
    // The state after the second buy, 800 held at 10.50, sells 400 at 12: 4800 less a fee of 21.60
    // + 5 adds 4773.40 to the cash.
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
    // (12 − 10.50) / 10.50 = 14.29%.
    QCOMPARE(a.text(F::ProfitRatio), QStringLiteral("14.29%"));
    QCOMPARE(a.counters().TradeCount, 1);
}

// The traded bar is the row just before currentRow: with currentRow 2 it is row 1, whose x, high
// and date are read back.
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

void TestOrders::fillRules_data() {
    QTest::addColumn<double>("open");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("low");
    QTest::addColumn<bool>("buyLocked");
    QTest::addColumn<bool>("sellLocked");
    QTest::addColumn<double>("held");
    QTest::addColumn<QStringList>("fills"); // "<kind> <fill price>", in the order placed

    // Waiting: stop-loss 9.5, take-profit 11, buy limit 9, buy stop 11.5.
    QTest::newRow("gap through the stop: the open")
        << 9.3 << 9.6 << 9.2 << false << false << 400.0 << QStringList{"stop-loss 9.3"};
    QTest::newRow("stop touched: the stop")
        << 10.0 << 10.2 << 9.5 << false << false << 400.0 << QStringList{"stop-loss 9.5"};
    QTest::newRow("stop and take-profit in one bar: the stop")
        << 10.0 << 11.2 << 9.4 << false << false << 400.0 << QStringList{"stop-loss 9.5"};
    QTest::newRow("gap above the take-profit: the open")
        << 11.3 << 11.4 << 11.1 << false << false << 400.0 << QStringList{"take-profit 11.3"};
    QTest::newRow("gap above the take-profit, then through the stop: the open came first")
        << 11.2 << 11.3 << 9.4 << false << false << 400.0 << QStringList{"take-profit 11.2"};
    // A locked side places nothing in that bar even when its level is reached, while the other
    // side still fills.
    QTest::newRow("locked for Sell: no sale") << 9.3 << 9.3 << 9.3 << false << true << 400.0 << QStringList{};
    QTest::newRow("locked for Buy: no buy, the sale fills")
        << 11.6 << 11.6 << 11.6 << true << false << 400.0 << QStringList{"take-profit 11.6"};
    QTest::newRow("gap through the buy stop: the open")
        << 11.7 << 12.0 << 11.6 << false << false << 0.0 << QStringList{"buy stop 11.7"};
    QTest::newRow("buy limit touched: the limit")
        << 9.5 << 9.6 << 8.9 << false << false << 0.0 << QStringList{"buy limit 9"};
    // Both buys in one bar fill the limit first, and a sale comes before a buy.
    QTest::newRow("both buys: the limit first")
        << 10.0 << 11.5 << 8.5 << false << false << 0.0 << QStringList{"buy limit 9", "buy stop 11.5"};
    QTest::newRow("a sale, then a buy")
        << 10.0 << 11.6 << 9.6 << false << false << 400.0 << QStringList{"take-profit 11", "buy stop 11.5"};
    QTest::newRow("nothing reached") << 10.0 << 10.5 << 9.6 << false << false << 400.0 << QStringList{};
    // Sales need a position: with nothing held the stop-loss stays waiting.
    QTest::newRow("stop reached with nothing held: keeps waiting")
        << 9.4 << 9.6 << 9.3 << false << false << 0.0 << QStringList{};
}

void TestOrders::fillRules() {
    QFETCH(double, open);
    QFETCH(double, high);
    QFETCH(double, low);
    QFETCH(bool, buyLocked);
    QFETCH(bool, sellLocked);
    QFETCH(double, held);
    // Listed out of the order they fill in.
    const WaitingOrder orders[] = {{WaitingKind::BuyStop, 11.5, 300, {}, {}},
                                   {WaitingKind::TakeProfit, 11, 0, {}, {}},
                                   {WaitingKind::BuyLimit, 9, 200, {}, {}},
                                   {WaitingKind::StopLoss, 9.5, 0, {}, {}}};
    QStringList fills;
    // Each fill shows as its kind's text and its price, e.g. "stop-loss 9.3", in the order fillsOn
    // returns them.
    for (const WaitingFill& f : fillsOn(orders, FillBar{open, high, low, buyLocked, sellLocked}, held))
        fills << waitingKindText(f.order.kind) + u' ' + formatGeneral(f.price);
    QTEST(fills, "fills");
}

void TestOrders::fillReasonAndKeys() {
    const WaitingOrder order{WaitingKind::BuyStop, 10.5, 300, QStringLiteral("breakout"),
                             QStringLiteral("g")};
    // The reason is followed by a space and the bracketed level and fill price; with no reason
    // only the bracket remains.
    QCOMPARE(fillReason({order, 10.62}), QStringLiteral("breakout [buy stop 10.5 filled at 10.62]"));
    WaitingOrder noReason = order;
    noReason.reason.clear();
    QCOMPARE(fillReason({noReason, 10.62}), QStringLiteral("[buy stop 10.5 filled at 10.62]"));

    for (const WaitingKind k :
         {WaitingKind::StopLoss, WaitingKind::TakeProfit, WaitingKind::BuyLimit, WaitingKind::BuyStop})
        QCOMPARE(waitingKindOfKey(waitingKindKey(k)), std::optional<WaitingKind>(k));
    QCOMPARE(waitingKindKey(WaitingKind::TakeProfit), QStringLiteral("TakeProfit"));
    QVERIFY(!waitingKindOfKey(QStringLiteral("stoploss")));
    QVERIFY(!waitingKindOfKey(QString()));
}

void TestOrders::typedPrices_data() {
    QTest::addColumn<WaitingKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("current");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("refusal"); // of the reading, else of refusalOf()

    const QString notAStop = QStringLiteral("The stop-loss price must be a number above 0.");
    QTest::newRow("empty: cancel") << WaitingKind::StopLoss << "" << 10.0 << true << "";
    QTest::newRow("blanks: cancel") << WaitingKind::StopLoss << " \t " << 10.0 << true << "";
    QTest::newRow("abc") << WaitingKind::StopLoss << "abc" << 10.0 << false << notAStop;
    QTest::newRow("0") << WaitingKind::StopLoss << "0" << 10.0 << false << notAStop;
    QTest::newRow("-1") << WaitingKind::StopLoss << "-1" << 10.0 << false << notAStop;
    // A value out of range is refused in the same way as text that is not a number.
    QTest::newRow("out of range") << WaitingKind::StopLoss << "1e999" << 10.0 << false << notAStop;
    QTest::newRow("text names the kind")
        << WaitingKind::BuyLimit << "x" << 10.0 << false << "The buy limit price must be a number above 0.";
    // Blanks around the number are trimmed, and 9.5 below the current 10 is accepted.
    QTest::newRow("stop 9.5 below 10") << WaitingKind::StopLoss << " 9.5 " << 10.0 << false << "";
    QTest::newRow("stop at the price")
        << WaitingKind::StopLoss << "10" << 10.0 << false << WaitingText::stopNotBelow;
    QTest::newRow("take-profit below")
        << WaitingKind::TakeProfit << "9.5" << 10.0 << false << WaitingText::takeNotAbove;
    QTest::newRow("take-profit at the price")
        << WaitingKind::TakeProfit << "10" << 10.0 << false << WaitingText::takeNotAbove;
    // A buy limit above the current price is accepted rather than refused.
    QTest::newRow("buy limit above the price: fills at the next open")
        << WaitingKind::BuyLimit << "10.5" << 10.0 << false << "";
    // A current price of 0 stands for no bar being shown.
    QTest::newRow("no bar shown") << WaitingKind::BuyStop << "10.5" << 0.0 << false << WaitingText::noPrice;
}

void TestOrders::typedPrices() {
    QFETCH(WaitingKind, kind);
    QFETCH(QString, text);
    QFETCH(double, current);
    const TypedPrice typed = readTypedPrice(kind, text);
    QTEST(typed.empty, "empty");
    QString refusal = typed.refusal;
    // refusalOf is asked only when the reading produced a price, so a reading refusal is compared
    // as it stands.
    if (!typed.empty && refusal.isEmpty()) {
        QVERIFY(typed.price > 0);
        refusal = refusalOf(kind, typed.price, current);
    }
    QTEST(refusal, "refusal");
}

void TestOrders::buyFillTheCashCannotPayIsRefused() {
    AccountModel a;
    startAccount(a, QStringLiteral("1000"));
    a.setText(F::CurrentPrice, QStringLiteral("10"));
    a.setText(F::OrderQuantity, QStringLiteral("0"));
    a.counters().TradeInterval = 4;
    // 100 at 9.8 costs 980 + 7.94: paid; 200 is not.
    AccountModel paid(a);
    QVERIFY(PlaceBuyOrder(paid, fillContext(9.8, 100)).accepted);
    const AccountState before = a.snapshot();
    WriteLog log;
    log.attach(a);

    const OrderOutcome out = PlaceBuyOrder(a, fillContext(9.8, 200));
    QVERIFY(!out.accepted);
    // 200 × 9.8 = 1960 is more than the 1000 cash, so the fill is refused with the money message.
    QCOMPARE(out.message, OrderText::buyNoMoney);
    QVERIFY(log.writes.isEmpty());
    QCOMPARE(a.snapshot().texts, before.texts);
    QCOMPARE(a.counters().TradeInterval, 4);
}

void TestOrders::buyFillShowsThePositionAtTheClose() {
    AccountModel a;
    startAccount(a);
    a.setText(F::CurrentPrice, QStringLiteral("10.2"));
    a.setText(F::OrderQuantity, QStringLiteral("300")); // typed for the next manual order
    a.setBuyFraction(3);

    // The same purchase placed by hand with the price at 9.8.
    AccountModel manual(a);
    manual.setText(F::CurrentPrice, QStringLiteral("9.8"));
    manual.setText(F::OrderQuantity, QStringLiteral("200"));
    const OrderOutcome byHand = PlaceBuyOrder(manual, orderContext());

    WriteLog log;
    log.attach(a);
    // The fill is at 9.8 while the bar shown closes at 10.2; the trade follows the fill and the
    // figures follow the close.
    const OrderOutcome out = PlaceBuyOrder(a, fillContext(9.8, 200));
    QVERIFY(out.accepted);
    QCOMPARE(rowOf(out.journal), rowOf(byHand.journal));
    QCOMPARE(out.journal.cjjg, QStringLiteral("9.8"));
    QCOMPARE(a.text(F::CostPrice), QStringLiteral("9.80"));
    QCOMPARE(a.text(F::AvailableCash), QStringLiteral("8029.12")); // 10000 - 1960 - (5.88 + 5)
    // At the close 10.2: 200 x 10.2 = 2040, 0.4 x 200 = 80, 0.4 / 9.8 = 4.08%.
    QCOMPARE(a.text(F::MarketValue), QStringLiteral("2040.00"));
    QCOMPARE(a.text(F::TotalAssets), QStringLiteral("10069.12"));
    QCOMPARE(a.text(F::FloatingProfit), QStringLiteral("80.00"));
    QCOMPARE(a.text(F::ProfitRatio), QStringLiteral("4.08%"));
    QCOMPARE(a.text(F::MaxAffordable), QStringLiteral("784.81")); // 0.997 x 8029.12 / 10.2
    // The quantity box is the user's: neither read nor written.
    QCOMPARE(a.text(F::OrderQuantity), QStringLiteral("300"));
    for (const QString& w : log.writes)
        QVERIFY2(!w.startsWith(QStringLiteral("edtmmsl=")), qPrintable(w));
}

void TestOrders::saleFillIsAManualSaleAtItsPrice_data() {
    QTest::addColumn<double>("fill");
    QTest::addColumn<QString>("close");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("value"); // edtzxsz afterwards
    QTest::addColumn<QString>("floating");
    QTest::addColumn<int>("wins");

    // 400 held at 10.00 with 5983.00 cash.
    QTest::newRow("stop gapped to 9.3, closed above cost: a loss") << 9.3 << "10.4" << 400.0 << "0.00"
                                                                   << "" << 0;
    QTest::newRow("take-profit 11, closed below cost: a win") << 11.0 << "9.9" << 400.0 << "0.00"
                                                              << "" << 1;
    // 200 x 10.4 = 2080, (10.4 - 10) x 200 = 80.
    QTest::newRow("part at 9.3: the rest at the close") << 9.3 << "10.4" << 200.0 << "2080.00"
                                                        << "80.00" << 0;
}

void TestOrders::saleFillIsAManualSaleAtItsPrice() {
    QFETCH(double, fill);
    QFETCH(QString, close);
    QFETCH(double, quantity);
    AccountModel a;
    QVERIFY(firstBuy(a).accepted);
    a.setText(F::CurrentPrice, close);
    // The box holds 0, so only the fill context gives the size.
    a.setText(F::OrderQuantity, QStringLiteral("0"));

    AccountModel manual(a);
    manual.setText(F::CurrentPrice, formatGeneral(fill));
    manual.setText(F::OrderQuantity, formatGeneral(quantity));
    const OrderOutcome byHand = PlaceSellOrder(manual, orderContext());
    QVERIFY(byHand.accepted);

    const OrderOutcome out = PlaceSellOrder(a, fillContext(fill, quantity));
    QVERIFY(out.accepted);
    QCOMPARE(rowOf(out.journal), rowOf(byHand.journal));
    QCOMPARE(out.message, byHand.message);
    QCOMPARE(out.cycleClosed, byHand.cycleClosed);
    QCOMPARE(a.text(F::AvailableCash), manual.text(F::AvailableCash));
    QCOMPARE(a.counters().WinCount, manual.counters().WinCount);
    QTEST(a.counters().WinCount, "wins");

    QTEST(a.text(F::MarketValue), "value");
    QTEST(a.text(F::FloatingProfit), "floating");
    // Total assets are cash plus market value, formatted as money.
    QCOMPARE(a.text(F::TotalAssets), formatMoney(a.read(F::AvailableCash, 0) + a.read(F::MarketValue, 0)));
    QCOMPARE(a.text(F::OrderQuantity), QStringLiteral("0"));
}

void TestOrders::riskQuantityByHand_data() {
    QTest::addColumn<double>("assets");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("entry");
    QTest::addColumn<double>("stop");
    QTest::addColumn<double>("cash");
    QTest::addColumn<qint64>("quantity");

    // Fees 3 / 1.5 per mille and 5 a order. A share bought at 10 and sold at 9.5 loses
    // 0.5 + 10 x 0.003 + 9.5 x 0.0045 = 0.57275, and the two orders 10 more:
    //   300: 171.825 + 10 = 181.825 <= 2% of 10000 = 200;  400: 229.1 + 10 = 239.1 > 200.
    QTest::newRow("2% of 10000, 10 to 9.5") << 10000.0 << 2.0 << 10.0 << 9.5 << 10000.0 << qint64(300);
    // 5 to 2.26: 2.74 + 0.015 + 0.01017 = 2.76517 a share; 700: 1935.619 + 10 = 1945.619, exactly 2% of
    // 97280.95 (in doubles the loss comes out above the risk, and the quotient below 7 lots).
    QTest::newRow("loss exactly at the risk") << 97280.95 << 2.0 << 5.0 << 2.26 << 1e6 << qint64(700);
    // A cent less of assets puts 2% below the 1945.619 that 700 shares would lose, so one lot less
    // fits.
    QTest::newRow("a cent of assets short") << 97280.94 << 2.0 << 5.0 << 2.26 << 1e6 << qint64(600);
    // 10% of 10000 would take 1700; 300 x 10 + 9 + 5 = 3014 is all the cash.
    QTest::newRow("limited by the cash, exactly") << 10000.0 << 10.0 << 10.0 << 9.5 << 3014.0 << qint64(300);
    // 3013.99 cannot pay the 3014 that 300 shares cost with fees, so the quantity drops a lot.
    QTest::newRow("limited by the cash, a cent short")
        << 10000.0 << 10.0 << 10.0 << 9.5 << 3013.99 << qint64(200);
    // 10 to 5: 100 shares lose 505.25 + 10, over 200.
    QTest::newRow("no lot fits") << 10000.0 << 2.0 << 10.0 << 5.0 << 10000.0 << qint64(0);
    // A stop at or above the entry leaves nothing to lose per share, and the result is 0.
    QTest::newRow("stop at the entry") << 10000.0 << 2.0 << 10.0 << 10.0 << 10000.0 << qint64(0);
    QTest::newRow("stop above the entry") << 10000.0 << 2.0 << 10.0 << 10.5 << 10000.0 << qint64(0);
    QTest::newRow("no percent") << 10000.0 << 0.0 << 10.0 << 9.5 << 10000.0 << qint64(0);
    // Non-finite, zero or enormous inputs all give 0 rather than a quantity.
    QTest::newRow("nan assets") << qQNaN() << 2.0 << 10.0 << 9.5 << 10000.0 << qint64(0);
    QTest::newRow("infinite cash") << 10000.0 << 2.0 << 10.0 << 9.5 << qInf() << qint64(0);
    QTest::newRow("past any account") << 1e300 << 2.0 << 10.0 << 9.5 << 1e300 << qint64(0);
    QTest::newRow("stop at 0") << 10000.0 << 2.0 << 10.0 << 0.0 << 10000.0 << qint64(0);
}

void TestOrders::riskQuantityByHand() {
    RiskInput in;
    QFETCH(double, assets);
    QFETCH(double, percent);
    QFETCH(double, entry);
    QFETCH(double, stop);
    QFETCH(double, cash);
    in.totalAssets = assets;
    in.percent = percent;
    in.entry = entry;
    in.stop = stop;
    in.cash = cash;
    QTEST(riskQuantity(in), "quantity");
}

void TestOrders::buySizedByRisk_data() {
    QTest::addColumn<QString>("assets"); // edtzzc
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("bought");
    QTest::addColumn<bool>("sized");

    // 10000 cash, 2% risk, entry at 10 and the stop at 9.5 (the fraction "1/2" would give 400).
    QTest::newRow("2% of 10000") << "10000"
                                 << "0"
                                 << "300" << true;
    // 2% of 20000 = 400: 600 lose 353.65, 700 lose 410.925.
    QTest::newRow("2% of 20000") << "20000"
                                 << ""
                                 << "600" << true;
    // Assets that are not a number fall back to the 10000 cash, which gives the same 300.
    QTest::newRow("assets not a number: the cash") << "abc"
                                                   << "0"
                                                   << "300" << true;
    // A typed 200 is bought as typed: risk sizing only applies when the box is empty or 0.
    QTest::newRow("a typed quantity is kept") << "10000"
                                              << "200"
                                              << "200" << false;
}

void TestOrders::buySizedByRisk() {
    QFETCH(QString, typed);
    QFETCH(QString, bought);
    AccountModel a;
    startAccount(a);
    a.setText(F::CurrentPrice, QStringLiteral("10"));
    a.setBuyFraction(3);
    a.setText(F::OrderQuantity, typed);
    QFETCH(QString, assets);
    a.setText(F::TotalAssets, assets);
    OrderContext context = orderContext();
    // 2% risk with the stop at 9.5, against an entry at the current price of 10.
    context.risk = OrderContext::RiskSizing{2, 9.5};
    WriteLog log;
    log.attach(a);

    const OrderOutcome out = PlaceBuyOrder(a, context);
    QVERIFY(out.accepted);
    QCOMPARE(out.journal.mmsl, bought);
    // The position shows with two decimals even though the journal quantity does not.
    QCOMPARE(a.text(F::SharesHeld), bought + QStringLiteral(".00"));
    // As the fraction's sizing: the sized quantity shows in the box, then the box is cleared.
    QTEST(log.writes.contains(QStringLiteral("edtmmsl=") + bought), "sized");
    QCOMPARE(a.text(F::OrderQuantity), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(TestOrders)
#include "test_orders.moc"
