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

QTEST_GUILESS_MAIN(TestStatistics)
#include "test_statistics.moc"
