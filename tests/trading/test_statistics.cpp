#include "Excursions.h"
#include "JournalRows.h"
#include "Statistics.h"
#include "TemporaryAppDir.h"

#include <QtTest>

#include <functional>

namespace {

JournalRow row(const char* jycs, const char* jyfx, const char* mmsl, const char* yl, const char* sxf,
               const char* jyjg) {
    JournalRow r;
    r.zhmc = QStringLiteral("trader");
    r.jycs = QString::fromLatin1(jycs);
    r.jyfx = QString::fromLatin1(jyfx);
    r.mmsl = QString::fromLatin1(mmsl);
    r.yl = QString::fromLatin1(yl);
    r.sxf = QString::fromLatin1(sxf);
    r.jyjg = QString::fromLatin1(jyjg);
    return r;
}

QList<EquityRow> snapshots(const QStringList& cash) {
    QList<EquityRow> rows;
    for (const QString& c : cash) {
        EquityRow e;
        e.sProperty = c;
        e.sUsername = QStringLiteral("trader");
        rows.append(e);
    }
    return rows;
}

// Six closed cycles and an open one, as a user's journal holds them after a reset to 10000.
//   cycle  rows (direction quantity yl sxf jyjg)                          result   held bars
//   0001   buy 400 17 4; Sell 400 -120.50 22 3                           -120.50   3
//   0002   buy 300 14 2; buy 200 11 3; Sell 100 80 8 2; Sell 400 282 17 5  362.00   3 + 5 = 8
//          (the partial sale does not restart the interval, the second purchase does)
//   0003   buy 100 8 1; Sell 100 100 9 12                                100.00   12
//   0004   buy 200 10 0; Sell 200 0.00 11 1                                0.00   1
//   0005   buy 500 20 7; Sell 500 540.25 30 10                           540.25   10
//   0006   buy 300 13 2; Sell 300 -280 15 6                             -280.00   6
//   0007   buy 300 13 2; Sell 100 20 6 3                    open: 200 still held, left out
QList<JournalRow> fixtureJournal() {
    QList<JournalRow> j;
    JournalRow first = row("0001", "buy", "400", "", "17.00", "4");
    first.zjfse = QStringLiteral("-4017.00"); // 400 x 10 + 17: the cash before was 10000.00
    first.zjye = QStringLiteral("5983.00");
    j << first << row("0001", "Sell", "400", "-120.50", "22.00", "3");
    j << row("0002", "buy", "300", "", "14.00", "2") << row("0002", "buy", "200", "", "11.00", "3")
      << row("0002", "Sell", "100", "80.00", "8.00", "2")
      << row("0002", "Sell", "400", "282.00", "17.00", "5");
    j << row("0003", "buy", "100", "", "8.00", "1") << row("0003", "Sell", "100", "100.00", "9.00", "12");
    j << row("0004", "buy", "200", "", "10.00", "0") << row("0004", "Sell", "200", "0.00", "11.00", "1");
    j << row("0005", "buy", "500", "", "20.00", "7") << row("0005", "Sell", "500", "540.25", "30.00", "10");
    j << row("0006", "buy", "300", "", "13.00", "2") << row("0006", "Sell", "300", "-280.00", "15.00", "6");
    j << row("0007", "buy", "300", "", "13.00", "2") << row("0007", "Sell", "100", "20.00", "6.00", "3");
    return j;
}

// The cash after each closing sale of the fixture.
const QStringList kAfterCycles = {QStringLiteral("9861.50"),  QStringLiteral("10210.00"),
                                  QStringLiteral("10150.00"), QStringLiteral("10180.00"),
                                  QStringLiteral("10820.25"), QStringLiteral("10512.00")};

using Figure = std::function<QString(const TradeStatistics&)>;

template <typename T> Figure text(std::optional<T> TradeStatistics::*member) {
    return [member](const TradeStatistics& s) { return formatStatistic(s.*member); };
}

// Every figure by name, for the tables below.
QList<QPair<const char*, Figure>> allFigures() {
    using S = TradeStatistics;
    return {{"closedCycles", text(&S::closedCycles)},
            {"wonCycles", text(&S::wonCycles)},
            {"lostCycles", text(&S::lostCycles)},
            {"winRate", text(&S::winRate)},
            {"averageWin", text(&S::averageWin)},
            {"averageLoss", text(&S::averageLoss)},
            {"winLossRatio", text(&S::winLossRatio)},
            {"profitFactor", text(&S::profitFactor)},
            {"expectancy", text(&S::expectancy)},
            {"largestWin", text(&S::largestWin)},
            {"largestLoss", text(&S::largestLoss)},
            {"longestWinRun", text(&S::longestWinRun)},
            {"longestLossRun", text(&S::longestLossRun)},
            {"returnPercent", text(&S::returnPercent)},
            {"maxDrawdown", text(&S::maxDrawdown)},
            {"maxDrawdownPercent", text(&S::maxDrawdownPercent)},
            {"longestUnderWater", text(&S::longestUnderWater)},
            {"averageHoldingBars", text(&S::averageHoldingBars)},
            {"totalFees", text(&S::totalFees)},
            {"feesShareOfGrossProfit", text(&S::feesShareOfGrossProfit)}};
}

QStringList figureTexts(const TradeStatistics& s) {
    QStringList out;
    for (const auto& [name, figure] : allFigures())
        out << QString::fromLatin1(name) + u'=' + figure(s);
    return out;
}

// An order for the excursions: cycle, direction, quantity, price, the bar's date and the code.
JournalRow trade(const char* jycs, const char* jyfx, const char* mmsl, const char* cjjg, const char* jyrq,
                 const char* gpdm = "600000") {
    JournalRow r = row(jycs, jyfx, mmsl, "", "", "");
    r.cjjg = QString::fromLatin1(cjjg);
    r.jyrq = QString::fromLatin1(jyrq);
    r.gpdm = QString::fromLatin1(gpdm);
    return r;
}

Price bar(const char* date, double high, double low) {
    Price p;
    p.date = QuoteText::fromString(QString::fromLatin1(date));
    p.open = p.close = (high + low) / 2;
    p.high = high;
    p.low = low;
    return p;
}

//   row  date      high   low
//   0    20240102  10.40  9.50
//   1    20240103  10.60  10.10
//   2    20240104  11.20  10.30
//   3    20240105  11.80  10.90
//   4    20240108  12.00  10.70
//   5    20240109  10.90  9.60
//   6    20240110  10.20  9.10
const QList<Price> kBars = {bar("20240102", 10.40, 9.50),  bar("20240103", 10.60, 10.10),
                            bar("20240104", 11.20, 10.30), bar("20240105", 11.80, 10.90),
                            bar("20240108", 12.00, 10.70), bar("20240109", 10.90, 9.60),
                            bar("20240110", 10.20, 9.10)};

// The files by code; a code without one cannot be read. *calls counts the reads of each code.
BarsOfCode files(const QHash<QString, QList<Price>>& byCode, QHash<QString, int>* calls = nullptr) {
    return [byCode, calls](const QString& code) -> std::optional<QList<Price>> {
        if (calls)
            ++(*calls)[code];
        if (!byCode.contains(code))
            return std::nullopt;
        return byCode.value(code);
    };
}

// A cycle's figures as the table shows them: number, favourable, %, adverse, %, kept %.
QString excursionText(const CycleExcursion& c) {
    return QStringList{
        QString::number(c.number),  formatStatistic(c.favourable),     formatStatistic(c.favourablePercent),
        formatStatistic(c.adverse), formatStatistic(c.adversePercent), formatStatistic(c.kept)}
        .join(u' ');
}

} // namespace

class TestStatistics final : public QObject {
    Q_OBJECT

private slots:
    void handWorkedFixture_data();
    void handWorkedFixture();
    void emptyHistoryShowsDashes_data();
    void emptyHistoryShowsDashes();
    void allWinsLeaveLossFiguresUndefined();
    void readFromTheDatabase_data();
    void readFromTheDatabase();
    void readErrorIsReturned();
    void excursionsWorkedByHand();
    void noExcursionsWhenThePricesAreUnsure_data();
    void noExcursionsWhenThePricesAreUnsure();
};

void TestStatistics::handWorkedFixture_data() {
    QTest::addColumn<QList<EquityRow>>("equity");
    // The reset's snapshot of 10000 starts the curve.
    QTest::newRow("after a reset") << snapshots(QStringList{QStringLiteral("10000")} + kAfterCycles);
    // Never reset: no first snapshot, so the curve starts from the cash before the first order,
    // 5983.00 - (-4017.00) = 10000.00, and every figure is the same.
    QTest::newRow("never reset") << snapshots(kAfterCycles);
}

void TestStatistics::handWorkedFixture() {
    QFETCH(QList<EquityRow>, equity);
    const TradeStatistics s = computeStatistics(fixtureJournal(), equity);

    const QList<ClosedCycle> cycles = closedCyclesOf(fixtureJournal());
    QCOMPARE(cycles.size(), 6);
    QCOMPARE(cycles.at(1).number, 2);
    QCOMPARE(cycles.at(1).result, 362.0);
    QCOMPARE(cycles.at(1).holdingBars, 8);

    // Results in cycle order: -120.50, +362.00, +100.00, 0.00, +540.25, -280.00.
    // Won 3, lost 2, the 0.00 cycle neither; win rate 3 / 6 = 50 %.
    // Gross wins 362 + 100 + 540.25 = 1002.25; gross losses 120.50 + 280 = 400.50.
    // Average win 1002.25 / 3 = 334.0833; average loss -400.50 / 2 = -200.25;
    // ratio 334.0833 / 200.25 = 1.6683; profit factor 1002.25 / 400.50 = 2.5025;
    // expectancy (1002.25 - 400.50) / 6 = 100.2917.
    // Runs: L W W E W L: the 0.00 cycle ends the run of two wins, so 2 wins and 1 loss.
    // Curve 10000, 9861.50, 10210, 10150, 10180, 10820.25, 10512: return 512 / 10000 = 5.12 %;
    // the deepest fall is 10820.25 - 10512 = 308.25, 308.25 / 10820.25 = 2.849 % of its peak;
    // 10150 and 10180 stay below the peak 10210, two cycles under water.
    // Held bars (3 + 8 + 12 + 1 + 10 + 6) / 6 = 6.667.
    // Fees over every row: 39 + 50 + 17 + 21 + 50 + 28 + 19 (open cycle) = 224.00;
    // 224 / 1002.25 = 22.35 % of the gross wins.
    const QStringList expected = {"closedCycles=6",      "wonCycles=3",
                                  "lostCycles=2",        "winRate=50.00",
                                  "averageWin=334.08",   "averageLoss=-200.25",
                                  "winLossRatio=1.67",   "profitFactor=2.50",
                                  "expectancy=100.29",   "largestWin=540.25",
                                  "largestLoss=-280.00", "longestWinRun=2",
                                  "longestLossRun=1",    "returnPercent=5.12",
                                  "maxDrawdown=308.25",  "maxDrawdownPercent=2.85",
                                  "longestUnderWater=2", "averageHoldingBars=6.67",
                                  "totalFees=224.00",    "feesShareOfGrossProfit=22.35"};
    QCOMPARE(figureTexts(s), expected);
    QCOMPARE(s.initialCapital, std::optional<double>(10000.0));
    QCOMPARE(s.equity, (QList<double>{10000, 9861.5, 10210, 10150, 10180, 10820.25, 10512}));
    QCOMPARE(s.drawdown, (QList<double>{0, -138.5, 0, -60, -30, 0, -308.25}));
    QCOMPARE(formatStatistic(s.winRate, u"%"), QStringLiteral("50.00%"));
}

void TestStatistics::emptyHistoryShowsDashes_data() {
    QTest::addColumn<QList<JournalRow>>("journal");
    QTest::addColumn<QList<EquityRow>>("equity");
    QTest::newRow("no rows") << QList<JournalRow>{} << QList<EquityRow>{};
    QTest::newRow("reset snapshot only") << QList<JournalRow>{} << snapshots({QStringLiteral("10000")});
}

void TestStatistics::emptyHistoryShowsDashes() {
    QFETCH(QList<JournalRow>, journal);
    QFETCH(QList<EquityRow>, equity);
    const TradeStatistics s = computeStatistics(journal, equity);
    for (const QString& figure : figureTexts(s))
        QVERIFY2(figure.endsWith(QLatin1String("=-")), qPrintable(figure));
    QCOMPARE(s.equity.size(), equity.size());
}

void TestStatistics::allWinsLeaveLossFiguresUndefined() {
    // Two won cycles of 50.00 and 150.00 from 10000: nothing to divide the wins by.
    const QList<JournalRow> journal = {
        row("0001", "buy", "100", "", "8.00", "1"), row("0001", "Sell", "100", "50.00", "9.00", "2"),
        row("0002", "buy", "100", "", "8.00", "1"), row("0002", "Sell", "100", "150.00", "9.00", "4")};
    const TradeStatistics s = computeStatistics(
        journal,
        snapshots({QStringLiteral("10000"), QStringLiteral("10033.00"), QStringLiteral("10166.00")}));
    QCOMPARE(formatStatistic(s.winRate), QStringLiteral("100.00"));
    QCOMPARE(formatStatistic(s.averageWin), QStringLiteral("100.00"));
    QCOMPARE(formatStatistic(s.longestWinRun), QStringLiteral("2"));
    QCOMPARE(formatStatistic(s.lostCycles), QStringLiteral("0"));
    QCOMPARE(formatStatistic(s.longestLossRun), QStringLiteral("0"));
    QVERIFY(!s.averageLoss && !s.largestLoss && !s.winLossRatio && !s.profitFactor);
    // A curve that only rises has a drawdown of zero, which is a value, not a dash.
    QCOMPARE(formatStatistic(s.maxDrawdown), QStringLiteral("0.00"));
    QCOMPARE(formatStatistic(s.maxDrawdownPercent), QStringLiteral("0.00"));
    QCOMPARE(formatStatistic(s.longestUnderWater), QStringLiteral("0"));
}

void TestStatistics::readFromTheDatabase_data() {
    handWorkedFixture_data();
}

void TestStatistics::readFromTheDatabase() {
    QFETCH(QList<EquityRow>, equity);
    const TemporaryAppDir folder;
    QVERIFY(folder.isValid());
    // The fixture as the orders store it: rows in xh order, a snapshot beside each closing sale,
    // and another user's losing cycle between them, which must not count.
    const QString user = QStringLiteral("trader");
    QList<OrderRows> orders;
    if (equity.size() > kAfterCycles.size())
        QVERIFY(Database::instance().resetAccount(
            user,
            journaltest::snapshot({}, equity.first().sProperty, QStringLiteral("20240105090000"), user)));
    const QList<JournalRow> journal = fixtureJournal();
    int serial = 0;
    qsizetype closing = 0;
    for (qsizetype i = 0; i < journal.size(); ++i) {
        JournalRow r = journal.at(i);
        r.xh = QString::asprintf("%.5d", ++serial);
        const bool closes = r.jyfx == u"Sell" && r.jycs != u"0007" &&
                            (i + 1 == journal.size() || journal.at(i + 1).jycs != r.jycs);
        if (!closes) {
            orders.append({r, std::nullopt});
            continue;
        }
        const QString time = QString::asprintf("2024010510%.4d", serial);
        orders.append(
            {r, journaltest::snapshot(QString::number(serial), kAfterCycles.at(closing++), time, user)});
        JournalRow other = journaltest::sellRow(QString::asprintf("%.5d", ++serial), QStringLiteral("other"));
        other.yl = QStringLiteral("-900.00");
        orders.append(
            {other, journaltest::snapshot(QString::number(serial), "100", time, QStringLiteral("other"))});
    }
    QCOMPARE(journaltest::storeOrders(orders).error(), QString());

    const DbResult<TradeStatistics> read = readStatistics(Database::instance(), user);
    QCOMPARE(read.error(), QString());
    const TradeStatistics expected = computeStatistics(fixtureJournal(), equity);
    QCOMPARE(figureTexts(*read), figureTexts(expected));
    QCOMPARE(read->equity, expected.equity);
    QCOMPARE(read->initialCapital, std::optional<double>(10000.0));
    Database::instance().close();
}

void TestStatistics::readErrorIsReturned() {
    const TemporaryAppDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(Database::instance().open().ok());
    QVERIFY(journaltest::dropTables({QStringLiteral("property")}));
    QCOMPARE(readStatistics(Database::instance(), QStringLiteral("trader")).error(),
             QStringLiteral("log.mdb: no such table: property"));
    QVERIFY(!journaltest::replaceDatabaseWithText().isEmpty());
    QCOMPARE(readStatistics(Database::instance(), QStringLiteral("trader")).error(),
             QStringLiteral("log.mdb: file is not a database"));
    Database::instance().close();
}

void TestStatistics::excursionsWorkedByHand() {
    // Held prices are the bars after the first purchase's bar up to the closing sale's, and the
    // cycle's own execution prices.
    // 0001 won, two buys: buy 100 at 10.00 (row 0), buy 300 at 10.40 (row 1), Sell 100 at 11.80
    //      (row 3), Sell 300 at 11.40 (row 4). Cost (1000 + 3120) / 400 = 10.30; exit
    //      (1180 + 3420) / 400 = 11.50. Rows 1..4: highest 12.00, lowest 10.10, but the buy at
    //      10.00 is lower (row 0's low of 9.50 was before the purchase).
    //      Favourable 12.00 - 10.30 = 1.70: x 400 = 680.00, / 10.30 = 16.50 %.
    //      Adverse 10.30 - 10.00 = 0.30: x 400 = 120.00, / 10.30 = 2.91 %. Kept 1.20 / 1.70 = 70.59 %.
    // 0002 lost: buy 200 at 11.00 (row 4), Sell 200 at 9.50 (row 6). Rows 5..6 stay below the
    //      cost (row 4's high of 12.00 was before the purchase): favourable 0, kept none.
    //      Adverse 11.00 - 9.10 = 1.90: x 200 = 380.00, / 11.00 = 17.27 %.
    // 0003 bought at 10.50 and sold at 10.80 on row 2: no bar after the purchase, the orders'
    //      prices only (not row 2's 11.20 and 10.30). Favourable 0.30: x 100 = 30.00,
    //      / 10.50 = 2.86 %; adverse 0; kept 0.30 / 0.30 = 100 %.
    // 0004 bought on 20240106, which the file does not hold: dashes.
    // 0005 open, left out.
    const QList<JournalRow> journal = {
        trade("0001", "buy", "100", "10.00", "20240102"),  trade("0001", "buy", "300", "10.40", "20240103"),
        trade("0001", "Sell", "100", "11.80", "20240105"), trade("0001", "Sell", "300", "11.40", "20240108"),
        trade("0002", "buy", "200", "11.00", "20240108"),  trade("0002", "Sell", "200", "9.50", "20240110"),
        trade("0003", "buy", "100", "10.50", "20240104"),  trade("0003", "Sell", "100", "10.80", "20240104"),
        trade("0004", "buy", "100", "10.00", "20240106"),  trade("0004", "Sell", "100", "10.50", "20240109"),
        trade("0005", "buy", "100", "10.00", "20240110")};
    QHash<QString, int> calls;
    const TradeExcursions e = computeExcursions(journal, files({{QStringLiteral("600000"), kBars}}, &calls));

    QStringList cycles;
    for (const CycleExcursion& c : e.cycles)
        cycles << excursionText(c);
    QCOMPARE(cycles, (QStringList{"1 680.00 16.50 120.00 2.91 70.59", "2 0.00 0.00 380.00 17.27 -",
                                  "3 30.00 2.86 0.00 0.00 100.00", "4 - - - - -"}));
    // Over the three cycles with figures:
    //   favourable (680 + 0 + 30) / 3 = 236.67; (16.505 + 0 + 2.857) / 3 = 6.45 %;
    //   adverse (120 + 380 + 0) / 3 = 166.67; (2.913 + 17.273 + 0) / 3 = 6.73 %;
    //   kept over the cycles that ran in favour (0002 never did): (1.20 x 400 + 0.30 x 100) / 710
    //   = 510 / 710 = 71.83 %.
    QCOMPARE((QStringList{formatStatistic(e.averageFavourable), formatStatistic(e.averageFavourablePercent),
                          formatStatistic(e.averageAdverse), formatStatistic(e.averageAdversePercent),
                          formatStatistic(e.kept)}),
             (QStringList{"236.67", "6.45", "166.67", "6.73", "71.83"}));
    // The file is read once for its four cycles.
    QCOMPARE(calls, (QHash<QString, int>{{QStringLiteral("600000"), 1}}));

    // Without a cycle with figures there are no averages either.
    const TradeExcursions none = computeExcursions(journal.mid(8), files({}));
    QCOMPARE(none.cycles.size(), 1);
    QVERIFY(!none.averageFavourable && !none.averageAdversePercent && !none.kept);
}

void TestStatistics::noExcursionsWhenThePricesAreUnsure_data() {
    QTest::addColumn<QList<JournalRow>>("journal");
    const auto cycle = [](const char* buyPrice, const char* buyDate, const char* saleDate, const char* code,
                          const char* saleCode) {
        return QList<JournalRow>{trade("0001", "buy", "100", buyPrice, buyDate, code),
                                 trade("0001", "Sell", "100", "10.50", saleDate, saleCode)};
    };
    QTest::newRow("quote file cannot be read") << cycle("10", "20240102", "20240103", "000001", "000001");
    QTest::newRow("sale date not in the file") << cycle("10", "20240102", "20240111", "600000", "600000");
    QTest::newRow("sale before the purchase") << cycle("10", "20240108", "20240103", "600000", "600000");
    QTest::newRow("average cost 0") << cycle("0", "20240102", "20240103", "600000", "600000");
    // Bars of five minutes: the journal does not tell which of the day's bars was traded.
    QTest::newRow("date of several bars")
        << cycle("10", "20240102", "20240103", "600000_5min", "600000_5min");
    QTest::newRow("sold under another code") << cycle("10", "20240102", "20240103", "600000", "600001");
}

void TestStatistics::noExcursionsWhenThePricesAreUnsure() {
    QFETCH(QList<JournalRow>, journal);
    const QList<Price> intraday = {bar("20240102", 10.2, 9.9), bar("20240102", 10.6, 10.1),
                                   bar("20240103", 10.8, 10.4)};
    const TradeExcursions e = computeExcursions(journal, files({{QStringLiteral("600000"), kBars},
                                                                {QStringLiteral("600001"), kBars},
                                                                {QStringLiteral("600000_5min"), intraday}}));
    QCOMPARE(e.cycles.size(), 1);
    QCOMPARE(excursionText(e.cycles.first()), QStringLiteral("1 - - - - -"));
    QVERIFY(!e.averageFavourable && !e.averageFavourablePercent && !e.averageAdverse &&
            !e.averageAdversePercent && !e.kept);
}

QTEST_GUILESS_MAIN(TestStatistics)
#include "test_statistics.moc"
