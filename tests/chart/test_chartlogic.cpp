#include "ChartLogic.h"
#include "Price.h"
#include "QuoteSeries.h"

#include <QTest>
#include <vector>

using namespace chartlogic;

Q_DECLARE_METATYPE(chartlogic::Readout)
Q_DECLARE_METATYPE(chartlogic::LimitMove)
Q_DECLARE_METATYPE(chartlogic::Step)
Q_DECLARE_METATYPE(chartlogic::Period)

class TestChartLogic : public QObject {
    Q_OBJECT

private slots:
    void readouts_data();
    void readouts();
    void limitRule_data();
    void limitRule();
    void volumeColour();
    void windowSizes_data();
    void windowSizes();
    void speed_data();
    void speed();
    void candleWidths();
    void goldenSection();
    void volumeAverages_data();
    void volumeAverages();
    void periods();
    void replaySteps_data();
    void replaySteps();
    void stretches_data();
    void stretches();
    void periodTable_data();
    void periodTable();
};

static Price row(double open, double high, double low, double close, double change,
                 const char* date = "20100104") {
    Price p;
    p.open = open;
    p.high = high;
    p.low = low;
    p.close = close;
    p.change = change;
    p.date = QuoteText(QByteArrayView(date));
    return p;
}

void TestChartLogic::readouts_data() {
    QTest::addColumn<Readout>("readout");
    QTest::addColumn<bool>("showDates");
    QTest::addColumn<QString>("quote");
    QTest::addColumn<int>("changePanel");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("datePanel");
    QTest::addColumn<QString>("date");

    const QString en_a = "Open\r12.5\rhigh\r13\rLow\r12\rClose\r10\rgains\r3.46%";
    QTest::newRow("A dates") << Readout::A << true << en_a << 5 << "gains:3.46%" << 6 << "date:20100104";
    QTest::newRow("A hidden") << Readout::A << false << en_a << 5 << "gains:3.46%" << 6
                              << "Random training mode, don't show the current date";
    const QString en_b = "Open\r12.5\rHigh\r13\rlow\r12\rclose\r10\rgains\r3.46%";
    QTest::newRow("B dates") << Readout::B << true << en_b << 6 << "gains:3.46%" << 5 << "date:20100104";
    QTest::newRow("B hidden") << Readout::B << false << en_b << 6 << "gains:3.46%" << 5 << "random Mode";
    const QString zh = "开盘\r12.5\r最高\r13\r最低\r12\r收盘\r10\r涨幅\r3.46%";
    QTest::newRow("C always dated") << Readout::C << false << zh << 6 << "涨幅:3.46%" << 5 << "日期:20100104";
    QTest::newRow("D dates") << Readout::D << true << zh << -1 << "" << 5 << "日期:20100104";
    QTest::newRow("D hidden") << Readout::D << false << zh << -1 << "" << 5 << "随机训练模式，不显示当前日期";
}

void TestChartLogic::readouts() {
    QFETCH(Readout, readout);
    QFETCH(bool, showDates);
    // Prices in the general format (12.50 -> 12.5, 10.00 -> 10), the change with two decimals.
    const QuoteReadout r = quoteReadout(row(12.50, 13, 12, 10.00, 3.456), readout, showDates);
    QTEST(r.quoteText, "quote");
    QTEST(r.changePanel, "changePanel");
    QTEST(r.changeText, "change");
    QTEST(r.datePanel, "datePanel");
    QTEST(r.dateText, "date");
    QVERIFY(!r.quoteText.contains(QLatin1Char('\n')));
}

void TestChartLogic::limitRule_data() {
    QTest::addColumn<double>("change");
    QTest::addColumn<LimitMove>("move");
    QTest::newRow("9.9 ordinary") << 9.9 << LimitMove::None;
    QTest::newRow("9.91 up") << 9.91 << LimitMove::Up;
    QTest::newRow("-9.9 ordinary") << -9.9 << LimitMove::None;
    QTest::newRow("-10 down") << -10.0 << LimitMove::Down;
    QTest::newRow("0") << 0.0 << LimitMove::None;
}

void TestChartLogic::limitRule() {
    QFETCH(double, change);
    QTEST(limitMove(change), "move");
}

void TestChartLogic::volumeColour() {
    QVERIFY(!volumeRising(0));
    QVERIFY(volumeRising(0.01));
    QVERIFY(!volumeRising(-0.01));
}

void TestChartLogic::windowSizes_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("candle");
    QTest::addColumn<int>("n");
    QTest::newRow("6") << 661 << 6 << 88;
    QTest::newRow("8") << 661 << 8 << 66;
    QTest::newRow("12") << 661 << 12 << 44;
    QTest::newRow("1") << 661 << 1 << 528;
    QTest::newRow("17") << 661 << 17 << 31;
    QTest::newRow("no width") << 0 << 6 << 0;
}

void TestChartLogic::windowSizes() {
    QFETCH(int, width);
    QFETCH(int, candle);
    QTEST(windowSize(width, candle), "n");
}

void TestChartLogic::speed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ms");
    QTest::newRow("10") << "10" << 1000;
    QTest::newRow("3") << "3" << 300;
    QTest::newRow("letters") << "ab" << 100;
    QTest::newRow("empty") << "" << 100;
    QTest::newRow("fraction") << "2.5" << 100;
    QTest::newRow("zero") << "0" << 100;
    QTest::newRow("negative") << "-4" << 100;
    QTest::newRow("huge stays an interval") << "2147483647" << (2147483647 / 100) * 100;
}

void TestChartLogic::speed() {
    QFETCH(QString, text);
    QTEST(autoplayInterval(text), "ms");
}

void TestChartLogic::candleWidths() {
    QCOMPARE(enlargedWidth(16), 16);
    QCOMPARE(enlargedWidth(15), 17);
    QCOMPARE(shrunkWidth(2), 2);
    QCOMPARE(shrunkWidth(3), 1);
    QCOMPARE(steppedUpWidth(32), 32);
    QCOMPARE(steppedUpWidth(6), 7);
    QCOMPARE(steppedDownWidth(1), 1);
    QCOMPARE(steppedDownWidth(2), 1);
}

void TestChartLogic::goldenSection() {
    QCOMPARE(goldenSectionText(10.00, 20.00),
             QStringLiteral("Highest\r20\r0.618:\r16.18\r0.5:\r15.00\r0.382:\r13.82"));
}

void TestChartLogic::volumeAverages_data() {
    QTest::addColumn<int>("bars");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("has");
    QTest::addColumn<double>("mean");
    // Volumes are 1, 2, 3 ...: the mean of the n ending at `last` is last + 1 - (n - 1) / 2.
    QTest::newRow("15 bars, 5") << 15 << 13 << 5 << true << 12.0;
    QTest::newRow("15 bars, 10") << 15 << 13 << 10 << true << 9.5;
    QTest::newRow("15 bars, 20") << 15 << 13 << 20 << false << 0.0;
    QTest::newRow("exactly 20 bars") << 20 << 19 << 20 << false << 0.0;
    QTest::newRow("21 bars") << 21 << 19 << 20 << true << 10.5;
    QTest::newRow("nothing visible") << 30 << -1 << 5 << false << 0.0;
    QTest::newRow("scrolled to the start") << 30 << 2 << 5 << false << 0.0;
    QTest::newRow("last beyond the bars") << 30 << 30 << 5 << false << 0.0;
}

void TestChartLogic::volumeAverages() {
    QFETCH(int, bars);
    QFETCH(int, last);
    QFETCH(int, n);
    QFETCH(bool, has);
    std::vector<double> v;
    for (int i = 0; i < bars; ++i)
        v.push_back(i + 1);
    const auto avg = volumeAverage(v, last, n);
    QCOMPARE(avg.has_value(), has);
    if (has)
        QTEST(*avg, "mean");
}

void TestChartLogic::periods() {
    QCOMPARE(positivePeriod("30"), std::optional<int>(30));
    QVERIFY(!positivePeriod(""));
    QVERIFY(!positivePeriod("0"));
    QVERIFY(!positivePeriod("x"));
    QCOMPARE(macdPeriod("20"), 20);
    QCOMPARE(macdPeriod(""), 1);
    QCOMPARE(macdPeriod("0"), 1);
    QCOMPARE(macdTitle("20", "12", "9"), QStringLiteral("MACD:(20,12,9)"));
}

void TestChartLogic::replaySteps_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("group");
    QTest::addColumn<Step>("step");
    QTest::newRow("fresh") << 100 << 0 << 1 << Step::Fresh;
    QTest::newRow("negative cursor") << 100 << -7 << 1 << Step::Fresh;
    QTest::newRow("no rows") << 0 << 5 << 1 << Step::Fresh;
    QTest::newRow("base") << 100 << 50 << 1 << Step::Base;
    QTest::newRow("last row never drawn") << 100 << 99 << 1 << Step::End;
    QTest::newRow("beyond the end") << 100 << 250 << 22 << Step::End;
    QTest::newRow("61 rows after a random start") << 61 << 60 << 1 << Step::End;
    QTest::newRow("grouped") << 100 << 50 << 22 << Step::Grouped;
}

void TestChartLogic::replaySteps() {
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(int, group);
    QuoteSeries s;
    s.count = count;
    s.currentRow = current;
    s.groupSize = group;
    QTEST(replayStep(s), "step");
}

void TestChartLogic::stretches_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("has");
    QTest::addColumn<int>("outStart");
    QTest::addColumn<int>("outEnd");
    QTest::newRow("inside") << 100 << 249 << 300 << true << 100 << 249;
    QTest::newRow("file got shorter") << 100 << 249 << 200 << true << 100 << 199;
    QTest::newRow("whole stretch beyond") << 500 << 560 << 200 << true << 199 << 199;
    QTest::newRow("negative start") << -5 << 10 << 200 << true << 0 << 10;
    QTest::newRow("end before start") << 50 << 20 << 200 << true << 50 << 50;
    QTest::newRow("no rows") << 3 << 3 << 0 << false << 0 << 0;
}

void TestChartLogic::stretches() {
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, count);
    QFETCH(bool, has);
    const auto s = clampStretch(start, end, count);
    QCOMPARE(s.has_value(), has);
    if (has) {
        QTEST(s->start, "outStart");
        QTEST(s->end, "outEnd");
    }
}

void TestChartLogic::periodTable_data() {
    QTest::addColumn<Period>("period");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("panel");
    QTest::newRow("day") << Period::Day << 1 << ""
                         << "Period:day";
    QTest::newRow("week") << Period::Week << 7 << "周线\r\r"
                          << "周期:week";
    QTest::newRow("month") << Period::Month << 22 << "月线\r\r"
                           << "周期:month";
    QTest::newRow("season") << Period::Season << 66 << "季度线\r\r"
                            << "周期:season";
    QTest::newRow("year") << Period::Year << 250 << "年线\r\r"
                          << "周期:Year";
    QTest::newRow("5M") << Period::Min5 << 1 << "5分线\r\r"
                        << "周期:5M";
    QTest::newRow("15M") << Period::Min15 << 3 << "15分线\r\r"
                         << "周期:15M";
    QTest::newRow("30M") << Period::Min30 << 6 << "30分线\r\r"
                         << "周期:30M";
    QTest::newRow("60M") << Period::Min60 << 12 << "60分线\r\r"
                         << "周期:60M";
    QTest::newRow("240M") << Period::Min240 << 48 << "240分线\r\r"
                          << "周期:240M";
}

void TestChartLogic::periodTable() {
    QFETCH(Period, period);
    const PeriodInfo info = periodInfo(period);
    QTEST(info.groupSize, "group");
    QTEST(info.prefix, "prefix");
    QTEST(info.panelText, "panel");
}

QTEST_APPLESS_MAIN(TestChartLogic)
#include "test_chartlogic.moc"
