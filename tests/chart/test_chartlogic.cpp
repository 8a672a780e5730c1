/*
 * Tests the chart's pure logic in `chartlogic`: quote readouts, the limit-move rule, window sizes,
 * autoplay speed, candle widths, volume averages, replay steps, stretch clamping, the period table
 * and higher-period candles. Most checks come in pairs: a `_data` slot declares columns and rows,
 * and the matching slot fetches them with `QFETCH` and compares results by column name with
 * `QTEST`. The higher-candle tests first parse quote lines with the loader's own
 * `parseQuoteFields`. They then feed the rows one at a time into a `HigherSeries` and require a
 * one-shot rebuild of the same stretch to give identical candles. No `QApplication` is created, so
 * nothing here may touch widgets.
 */
#include "ChartLogic.h"
#include "HigherPeriod.h"
#include "Price.h"
#include "QuoteSeries.h"

#include <QTest>
#include <vector>

using namespace chartlogic;

// These declarations let the enums and structs serve as `QTest` data columns and as `QFETCH`
// types; without them the `addColumn` calls for these types do not compile.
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
    void higherPeriods();
    void higherCandles_data();
    void higherCandles();
    void higherStepBack();
};

// Builds a test quote row in which only these six fields are set; every row gets the same default
// date unless a caller passes one.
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

    // Readout text separates labels and values with '\r'. Prices use the shortest form and the
    // change uses two decimals, so 12.50 gives "12.5", 13 gives "13" and 3.456 gives "3.46%".
    // Readout A puts the change in panel 5 and the date in panel 6, and it replaces the date with
    // a notice when dates are hidden.
    const QString en_a = "Open\r12.5\rhigh\r13\rLow\r12\rClose\r10\rgains\r3.46%";
    QTest::newRow("A dates") << Readout::A << true << en_a << 5 << "gains:3.46%" << 6 << "date:20100104";
    QTest::newRow("A hidden") << Readout::A << false << en_a << 5 << "gains:3.46%" << 6
                              << "Random training mode, don't show the current date";
    // Readout B differs from A in which labels are capitalised, swaps the panels (change 6, date
    // 5) and has its own hidden-date notice.
    const QString en_b = "Open\r12.5\rHigh\r13\rlow\r12\rclose\r10\rgains\r3.46%";
    QTest::newRow("B dates") << Readout::B << true << en_b << 6 << "gains:3.46%" << 5 << "date:20100104";
    QTest::newRow("B hidden") << Readout::B << false << en_b << 6 << "gains:3.46%" << 5 << "random Mode";
    const QString zh = "开盘\r12.5\r最高\r13\r最低\r12\r收盘\r10\r涨幅\r3.46%";
    // Readout C shows the date even though `showDates` is false here.
    QTest::newRow("C always dated") << Readout::C << false << zh << 6 << "涨幅:3.46%" << 5 << "日期:20100104";
    // Readout D has no change panel: the index is -1 and the text is empty, while the date panel
    // still follows `showDates`.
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
    // Lines in the quote text must be split by '\r' alone; a '\n' anywhere fails every row.
    QVERIFY(!r.quoteText.contains(QLatin1Char('\n')));
}

void TestChartLogic::limitRule_data() {
    QTest::addColumn<double>("change");
    QTest::addColumn<LimitMove>("move");
    // The boundaries sit just past ±9.9: 9.9 and -9.9 are ordinary moves, 9.91 is a limit up and
    // -10 a limit down.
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
    // A change of exactly zero counts as not rising, so only strictly positive changes are
    // coloured as rising.
    QVERIFY(!volumeRising(0));
    QVERIFY(volumeRising(0.01));
    QVERIFY(!volumeRising(-0.01));
}

void TestChartLogic::windowSizes_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("candle");
    QTest::addColumn<int>("n");
    // Every row equals 528 divided by the candle width, rounded down, for a 661-pixel width: 528/6
    // = 88, 528/17 = 31.05 -> 31. A width of zero gives no candles at all.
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
    // The text is read as whole tenths of a second, so "3" gives 300 ms. Letters, empty text,
    // fractions, zero and negatives all fall back to 100 ms.
    QTest::newRow("10") << "10" << 1000;
    QTest::newRow("3") << "3" << 300;
    QTest::newRow("letters") << "ab" << 100;
    QTest::newRow("empty") << "" << 100;
    QTest::newRow("fraction") << "2.5" << 100;
    QTest::newRow("zero") << "0" << 100;
    QTest::newRow("negative") << "-4" << 100;
    // The largest int text must not overflow when multiplied by 100. The expected value is
    // 2147483600, a multiple of 100 that still fits in an int.
    QTest::newRow("huge stays an interval") << "2147483647" << (2147483647 / 100) * 100;
}

void TestChartLogic::speed() {
    QFETCH(QString, text);
    QTEST(autoplayInterval(text), "ms");
}

void TestChartLogic::candleWidths() {
    // Enlarging and shrinking move in steps of two, but a step that would pass the limits leaves
    // the width alone: 16 stays, 15 becomes 17; 2 stays, 3 becomes 1. The stepped variants move by
    // one and hold at 32 and at 1.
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
    // For low 10 and high 20, the levels are 10 + 0.618 * 10 = 16.18, 10 + 0.5 * 10 = 15.00 and 10
    // + 0.382 * 10 = 13.82. The levels are printed with two decimals, while the highest price uses
    // the short form "20".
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
    // With `last` 2 and n 5 the window would start at row -2, so no average is given.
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
    // `positivePeriod` rejects empty, zero and non-numeric text. `macdPeriod` instead falls back
    // to 1 for empty or zero text, and the title joins its three texts unchanged.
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
    // A cursor at or below zero, or an empty series, means a fresh start. A cursor on the last row
    // or beyond means the end: with 100 rows, 99 already ends. Any other position is a base step
    // when the group size is 1 and a grouped step otherwise.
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
    // The end is clamped to count - 1, the start to 0..count - 1, and the end is raised to at
    // least the start. For example, 500..560 in 200 rows becomes 199..199 and 50..20 becomes
    // 50..50. An empty series gives no stretch.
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
    // The group size is the number of rows of the base series per candle. Minute periods count
    // five-minute rows, so 60M is 12 and 240M is 48. Only the day has an empty prefix; every other
    // prefix is a label followed by two '\r'.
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

void TestChartLogic::higherPeriods() {
    // Day goes to week and week to month, while both month and season go to year. Year has nothing
    // above it, and every minute period goes to day.
    QCOMPARE(higherPeriodOf(Period::Day), std::optional(Period::Week));
    QCOMPARE(higherPeriodOf(Period::Week), std::optional(Period::Month));
    QCOMPARE(higherPeriodOf(Period::Month), std::optional(Period::Year));
    QCOMPARE(higherPeriodOf(Period::Season), std::optional(Period::Year));
    QVERIFY(!higherPeriodOf(Period::Year));
    for (Period p : {Period::Min5, Period::Min15, Period::Min30, Period::Min60, Period::Min240})
        QCOMPARE(higherPeriodOf(p), std::optional(Period::Day));
}

// Quote lines as a file writes them, read by the loader's own line parser.
static QList<Price> quoteRows(const QStringList& lines) {
    QList<Price> rows;
    for (const QString& line : lines) {
        Price p;
        // The row index passed is the number of rows parsed so far, so each row gets its line's
        // position. A line that fails to parse ends the whole run through `qFatal` rather than
        // being skipped, so indexes in the data tables always match the lines.
        if (!parseQuoteFields(line.toLatin1(), static_cast<int>(rows.size()), p))
            qFatal("not a quote line: %s", qPrintable(line));
        rows.append(p);
    }
    return rows;
}

// Monday 2020-03-02 to Friday 2020-03-06, then Monday 2020-03-09.
static const QStringList weekLines = {
    "20200302,10.00,10.50,9.80,10.20,100,0", "20200303,10.20,11.00,10.10,10.90,200,0",
    "20200304,10.90,10.95,9.50,9.70,300,0",  "20200305,9.70,10.00,9.60,9.90,400,0",
    "20200306,9.90,12.00,9.90,11.50,500,0",  "20200309,11.40,11.60,11.00,11.10,600,0",
};

// Each row names the viewed period (the higher one is derived from it), the quote lines, and the
// stretch of rows revealed from `first` to `revealed`. It then gives the expected state of the
// newest higher candle after the last row is taken.
void TestChartLogic::higherCandles_data() {
    QTest::addColumn<Period>("view");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("first");    // the first revealed row
    QTest::addColumn<int>("revealed"); // the last revealed row
    QTest::addColumn<bool>("showDates");
    QTest::addColumn<bool>("started"); // whether taking `revealed` started a candle
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstRow"); // of the newest candle
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<double>("volume");
    QTest::addColumn<QString>("text");

    // Day bars into weeks.
    QTest::newRow("week after Monday") << Period::Day << weekLines << 0 << 0 << true << true << 1 << 0 << 0
                                       << 100.0 << "20200302-20200302 O 10.00 H 10.50 L 9.80 C 10.20";
    // Monday to Wednesday merge into one week. The open is Monday's 10.00 and the high is
    // max(10.50, 11.00, 10.95) = 11.00. The low is min(9.80, 10.10, 9.50) = 9.50, the close is
    // Wednesday's 9.70, and the volume is 100 + 200 + 300 = 600.
    QTest::newRow("week after Wednesday") << Period::Day << weekLines << 0 << 2 << true << false << 1 << 0
                                          << 2 << 600.0 << "20200302-20200304 O 10.00 H 11.00 L 9.50 C 9.70";
    QTest::newRow("week after Friday") << Period::Day << weekLines << 0 << 4 << true << false << 1 << 0 << 4
                                       << 1500.0 << "20200302-20200306 O 10.00 H 12.00 L 9.50 C 11.50";
    // Monday 9 March lies in a new ISO week, so taking row 5 starts a second candle, which holds
    // only that row.
    QTest::newRow("next Monday starts a week")
        << Period::Day << weekLines << 0 << 5 << true << true << 2 << 5 << 5 << 600.0
        << "20200309-20200309 O 11.40 H 11.60 L 11.00 C 11.10";
    QTest::newRow("dates hidden") << Period::Day << weekLines << 0 << 4 << false << false << 1 << 0 << 4
                                  << 1500.0 << "O 10.00 H 12.00 L 9.50 C 11.50";
    // Starting at row 2 makes the first week partial: only Wednesday to Friday count, giving open
    // 10.90 and volume 300 + 400 + 500 = 1200.
    QTest::newRow("partial first week from Wednesday")
        << Period::Day << weekLines << 2 << 4 << true << false << 1 << 2 << 4 << 1200.0
        << "20200304-20200306 O 10.90 H 12.00 L 9.50 C 11.50";

    // ISO weeks: Thursday 2020-12-31 and Friday 2021-01-01 are one week; Monday 2021-01-04 is not.
    const QStringList yearEnd = {"20201230,5.00,5.20,4.90,5.10,10,0", "20201231,5.10,5.60,5.00,5.50,20,0",
                                 "20210101,5.50,5.55,4.80,4.90,30,0", "20210104,4.90,5.00,4.70,4.75,40,0"};
    // Wednesday 30 December to Friday 1 January fall in one ISO week across the year change,
    // giving volume 10 + 20 + 30 = 60.
    QTest::newRow("week over the year end") << Period::Day << yearEnd << 0 << 2 << true << false << 1 << 0
                                            << 2 << 60.0 << "20201230-20210101 O 5.00 H 5.60 L 4.80 C 4.90";
    QTest::newRow("first week of the year") << Period::Day << yearEnd << 0 << 3 << true << true << 2 << 3 << 3
                                            << 40.0 << "20210104-20210104 O 4.90 H 5.00 L 4.70 C 4.75";
    // The same ISO week number a year later is another week.
    const QStringList yearApart = {"20200302,1.00,1.00,1.00,1.00,1,0", "20210303,2.00,2.00,2.00,2.00,1,0"};
    // Rows about a year apart land in separate candles.
    QTest::newRow("week number a year apart") << Period::Day << yearApart << 0 << 1 << true << true << 2 << 1
                                              << 1 << 1.0 << "20210303-20210303 O 2.00 H 2.00 L 2.00 C 2.00";

    // Week bars into months.
    const QStringList months = {"20200117,3.00,3.40,2.90,3.30,7,0", "20200124,3.30,3.80,3.20,3.70,8,0",
                                "20200131,3.70,3.75,3.10,3.20,9,0", "20200207,3.20,3.30,3.00,3.05,10,0",
                                "20210205,4.00,4.00,4.00,4.00,11,0"};
    // The weekly rows of 17, 24 and 31 January merge into one month with volume 7 + 8 + 9 = 24.
    // The row of 7 February then starts a new month.
    QTest::newRow("month to its last week") << Period::Week << months << 0 << 2 << true << false << 1 << 0
                                            << 2 << 24.0 << "20200117-20200131 O 3.00 H 3.80 L 2.90 C 3.20";
    QTest::newRow("month boundary") << Period::Week << months << 0 << 3 << true << true << 2 << 3 << 3 << 10.0
                                    << "20200207-20200207 O 3.20 H 3.30 L 3.00 C 3.05";
    QTest::newRow("partial first month") << Period::Week << months << 1 << 2 << true << false << 1 << 1 << 2
                                         << 17.0 << "20200124-20200131 O 3.30 H 3.80 L 3.10 C 3.20";
    // February 2021 is a different month from February 2020, so the fifth row makes a third
    // candle.
    QTest::newRow("month a year apart") << Period::Week << months << 0 << 4 << true << true << 3 << 4 << 4
                                        << 11.0 << "20210205-20210205 O 4.00 H 4.00 L 4.00 C 4.00";

    // 5-minute bars into days: the time field plays no part.
    const QStringList minutes = {
        "20240613,1455,8.00,8.05,7.98,8.02,1000,0", "20240613,1500,8.02,8.10,8.01,8.08,2000,0",
        "20240614,0935,8.10,8.14,8.06,8.08,3000,0", "20240614,0940,8.07,8.10,8.04,8.07,4000,0"};
    // These lines carry an extra time field. Rows are grouped by date alone, so the two bars of 13
    // June make one day with volume 1000 + 2000 = 3000.
    QTest::newRow("minutes to the day's close")
        << Period::Min5 << minutes << 0 << 1 << true << false << 1 << 0 << 1 << 3000.0
        << "20240613-20240613 O 8.00 H 8.10 L 7.98 C 8.08";
    // Both bars of 14 June form the second day, with volume 3000 + 4000 = 7000.
    QTest::newRow("minutes into the next day")
        << Period::Min5 << minutes << 0 << 3 << true << false << 2 << 2 << 3 << 7000.0
        << "20240614-20240614 O 8.10 H 8.14 L 8.04 C 8.07";

    // Dates written with separators read as dates; texts that are no date never merge.
    const QStringList separated = {"2020-03-02,1.00,1.50,0.50,1.20,1,0", "2020/3/3,1.20,1.30,1.10,1.25,2,0"};
    // Both separator styles parse as dates in the same week, so the rows merge. The text shows the
    // raw date strings joined by '-'.
    QTest::newRow("dates with separators") << Period::Day << separated << 0 << 1 << true << false << 1 << 0
                                           << 1 << 3.0 << "2020-03-02-2020/3/3 O 1.00 H 1.50 L 0.50 C 1.25";
    const QStringList unreadable = {"20200302,1.00,1.00,1.00,1.00,1,0", "20200230,2.00,2.00,2.00,2.00,1,0",
                                    "20200230,3.00,3.00,3.00,3.00,1,0", "2020O303,4.00,4.00,4.00,4.00,1,0"};
    // None of the rows from 1 to 3 joins a neighbour, even where two date texts are identical. So
    // four rows make four candles, and the last one starts its own.
    QTest::newRow("unreadable dates stand alone")
        << Period::Day << unreadable << 0 << 3 << true << true << 4 << 3 << 3 << 1.0
        << "2020O303-2020O303 O 4.00 H 4.00 L 4.00 C 4.00";
}

void TestChartLogic::higherCandles() {
    QFETCH(Period, view);
    QFETCH(QStringList, lines);
    QFETCH(int, first);
    QFETCH(int, revealed);
    QFETCH(bool, showDates);
    const QList<Price> rows = quoteRows(lines);
    const Period higher = *higherPeriodOf(view);

    // Step by step as the replay reveals the rows.
    HigherSeries grown;
    // `reset` must come before the first append so the series knows which period it groups into.
    grown.reset(higher);
    bool started = false;
    for (int r = first; r <= revealed; ++r)
        started = grown.append(rows, r);
    QTEST(started, "started");
    QTEST(int(grown.bars().size()), "count");
    const HigherBar& newest = grown.bars().constLast();
    QTEST(newest.firstRow, "firstRow");
    QTEST(newest.lastRow, "lastRow");
    QTEST(newest.volume, "volume");
    QTEST(higherBarText(grown, showDates), "text");

    // A rebuild of the same stretch gives the same candles.
    HigherSeries built;
    built.rebuild(rows, first, revealed, higher);
    // Growing a series row by row and rebuilding it at once must give the same candles; `rebuild`
    // takes the stretch and the period in one call.
    QCOMPARE(built.bars(), grown.bars());
}

void TestChartLogic::higherStepBack() {
    const QList<Price> rows = quoteRows(weekLines);
    HigherSeries s;
    // Rows 0..2 (Monday to Wednesday) form one week.
    s.rebuild(rows, 0, 2, Period::Week);

    // Wednesday back to Tuesday: Wednesday's low and close go.
    s.dropLast(rows);
    QCOMPARE(s.bars().size(), 1);
    HigherBar tuesday = s.bars().constLast();
    QCOMPARE(tuesday.open, 10.00);
    QCOMPARE(tuesday.high, 11.00);
    QCOMPARE(tuesday.low, 9.80);
    QCOMPARE(tuesday.close, 10.90);
    QCOMPARE(tuesday.volume, 300.0);
    QCOMPARE(tuesday.lastRow, 1);
    QCOMPARE(tuesday.lastDate, QStringLiteral("20200303"));
    // Wednesday again joins the week.
    QVERIFY(!s.append(rows, 2));
    QCOMPARE(higherBarText(s, true), QStringLiteral("20200302-20200304 O 10.00 H 11.00 L 9.50 C 9.70"));

    // Taking back a candle's only row removes it; the week before takes its rows again, and the
    // row taken back starts its candle again.
    for (int r = 3; r <= 5; ++r)
        s.append(rows, r);
    QCOMPARE(s.bars().size(), 2);
    s.dropLast(rows);
    QCOMPARE(s.bars().size(), 1);
    QCOMPARE(s.bars().constLast().lastRow, 4);
    s.dropLast(rows);
    // After row 4 is dropped it rejoins the first week, so `append` returns false. Row 5 then
    // starts the second week again and returns true.
    QVERIFY(!s.append(rows, 4));
    QVERIFY(s.append(rows, 5));
    QCOMPARE(s.bars().size(), 2);

    // Back past the first row: nothing left to read out.
    for (int i = 0; i < 6; ++i)
        s.dropLast(rows);
    QVERIFY(s.bars().isEmpty());
    QCOMPARE(higherBarText(s, true), QString());
    // Dropping from an empty series leaves it empty rather than failing.
    s.dropLast(rows);
    QVERIFY(s.bars().isEmpty());
}

// Runs the slots without creating a `QApplication`; the `.moc` include is needed because the
// `Q_OBJECT` class is declared in this file.
QTEST_APPLESS_MAIN(TestChartLogic)
#include "test_chartlogic.moc"
