/*
 * Tests the CSV import that turns a table of daily bars into a quote file in the Stock folder of a
 * temporary app directory. Before each test, init builds a fresh folder whose Stock holds
 * ORIG.TXT, written from kQuoteFile. Each test then writes CSV text and runs convertCsv on the
 * bytes or importCsvFile on a path. It checks the report, the bytes of the written quote file and
 * what QuoteSeries loads back from it. kBars holds the same four bars as kQuoteFile as text
 * fields, so every CSV layout built from them must load as ORIG does, and in the cases with an
 * amount column it must also write ORIG.TXT byte for byte. The refusal and failure cases check
 * that the quote files and the Stock folder are left as they were.
 */
#include "CsvImport.h"
#include "FileSizeLimit.h"
#include "QuoteFile.h"
#include "QuoteSeries.h"
#include "TemporaryAppDir.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// Returns true only when the file opens and every byte is written, so a short write counts as a
// failure. WriteOnly truncates a file that is already there.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The marker text stands for a file that cannot be opened, so a comparison with the expected
// contents fails visibly instead of matching an empty file.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// text as UTF-16 bytes, little or big end first.
QByteArray utf16(const char* text, bool bigEndian) {
    QByteArray bytes;
    for (const char* p = text; *p; ++p)
        bytes += bigEndian ? QByteArray(1, '\0') + *p : QByteArray(1, *p) + '\0';
    return bytes;
}

// Quote lines across a month end and a leap day, with number texts of several shapes.
const QByteArray kQuoteFile = "20240227,10.5,11,10,10.8,1000,10800\r\n"
                              "20240228,10.8,11.25,10.6,11.1,2500,27750.5\r\n"
                              "20240229,11.1,11.9,11,11.75,1200,14100\r\n"
                              "20240301,11.75,12,9.5,1e1,0,0.25\r\n";

// Fields are kept as text so that the same strings go into each CSV layout and come back unchanged
// in the expected quote lines.
struct Bar {
    const char* date;
    const char* open;
    const char* high;
    const char* low;
    const char* close;
    const char* volume;
    const char* amount;
};
// The same four bars as kQuoteFile, in date order, with dates written yyyy-mm-dd.
const Bar kBars[] = {{"2024-02-27", "10.5", "11", "10", "10.8", "1000", "10800"},
                     {"2024-02-28", "10.8", "11.25", "10.6", "11.1", "2500", "27750.5"},
                     {"2024-02-29", "11.1", "11.9", "11", "11.75", "1200", "14100"},
                     {"2024-03-01", "11.75", "12", "9.5", "1e1", "0", "0.25"}};

// Both ORIG and COPY are loaded this way, with groupSize set to 1 before LoadFile, so their rows
// can be compared one to one.
QuoteSeries load(const QString& code) {
    QuoteSeries s;
    s.fileName = QuoteFilePath(code);
    s.groupSize = 1;
    s.LoadFile();
    return s;
}

} // namespace

// Each private slot is a QtTest test, and each _data slot supplies the rows for the slot of the
// same name; init runs before each test.
class TestCsvImport final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void importsTheSameBars_data();
    void importsTheSameBars();
    void badRowsAreCountedWithTheirLines();
    void impossibleBarsAreLeftOut_data();
    void impossibleBarsAreLeftOut();
    void summaryNamesEachFault();
    void halvesGiveTheSameConversion_data();
    void halvesGiveTheSameConversion();
    void headerWithoutAColumnIsRefused_data();
    void headerWithoutAColumnIsRefused();
    void writesWholeOrNotAtAll();

private:
    // Owned through a unique_ptr so init can destroy the previous folder before it makes the next
    // one.
    std::unique_ptr<TemporaryAppDir> m_dir;
    // CSV inputs go in the root of the temporary folder, outside Stock, where the quote files are
    // written.
    QString csvPath(const QString& name) const { return m_dir->filePath(name); }
    QString stock(const QString& name) const { return m_dir->filePath(QStringLiteral("Stock/") + name); }
};

void TestCsvImport::init() {
    m_dir.reset(); // the last test's folder goes first, and AppDir() with it
    m_dir = std::make_unique<TemporaryAppDir>();
    QVERIFY(m_dir->isValid());
    // The Stock folder must exist before the seed quote file can be written into it.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("Stock")));
    // ORIG.TXT gives the imports a reference to compare with, and it lets the refusal and failure
    // tests check that an existing quote file is left byte for byte.
    QVERIFY(writeFile(stock(QStringLiteral("ORIG.TXT")), kQuoteFile));
}

// Three layouts of the same four bars, each with a different separator, date form, line end and
// column order.
void TestCsvImport::importsTheSameBars_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<bool>("hasAmount");
    QTest::addColumn<bool>("reordered");

    // The header starts with the UTF-8 byte order mark and has spaces around Amount and an
    // upper-case CLOSE, and the import is expected to accept it all the same.
    QByteArray reversed = "\xEF\xBB\xBF Amount ,Volume,CLOSE,Low,High,Open,Date\n";
    for (const Bar& b : kBars)
        reversed += QByteArray(b.amount) + ',' + b.volume + ',' + b.close + ',' + b.low + ',' + b.high + ',' +
                    b.open + ',' + b.date + '\n';
    // Reordered is false because the dates still rise, even though the columns are reversed.
    QTest::newRow("columns reversed, yyyy-mm-dd, UTF-8 mark, LF") << reversed << true << false;

    // Newest first, as many sources give it; quoted fields, semicolons, slashes, one-digit months.
    QByteArray newest = "\"trade_date\";\"vol\";\"open\";\"high\";\"low\";\"close\";\"turnover\"\r\n";
    // Counting down from index 3 writes the newest bar first, which is why reordered is expected
    // to be true.
    for (int i = 3; i >= 0; --i) {
        const Bar& b = kBars[i];
        // For example, "2024-03-01" becomes "2024/03/01" and then "2024/3/1", because "/0" is
        // replaced with "/".
        QByteArray date = QByteArray(b.date).replace('-', '/').replace("/0", "/");
        // Quoted and unquoted fields are mixed, and the high is left unquoted with spaces around
        // it, so field trimming is tested too.
        newest += '"' + date + "\";\"" + b.volume + "\";\"" + b.open + "\"; " + b.high + " ;" + b.low + ';' +
                  b.close + ';' + b.amount + "\r\n";
    }
    QTest::newRow("newest first, yyyy/m/d, semicolons, quotes") << newest << true << true;

    // The header is tab separated and has no amount column, so hasAmount is false.
    QByteArray chinese = QByteArray("日期\t开盘\t最高\t最低\t收盘\t成交量\r\n");
    for (const Bar& b : kBars)
        chinese += QByteArray(b.date).replace('-', "") + '\t' + b.open + '\t' + b.high + '\t' + b.low + '\t' +
                   b.close + '\t' + b.volume + "\r\n";
    QTest::newRow("Chinese names, tabs, yyyymmdd, no amount") << chinese << false << false;
}

void TestCsvImport::importsTheSameBars() {
    QFETCH(QByteArray, csv);
    QFETCH(bool, hasAmount);
    QFETCH(bool, reordered);
    QVERIFY(writeFile(csvPath(QStringLiteral("bars.csv")), csv));

    // convertCsv is run on the bytes directly because reordered is read from the conversion, not
    // from the import report.
    const CsvConversion conversion = convertCsv(csv);
    QVERIFY2(conversion.ok(), qPrintable(conversion.error));
    QCOMPARE(conversion.reordered, reordered);

    // COPY has no quote file yet, so replaced must be false.
    const CsvImportReport report = importCsvFile(csvPath(QStringLiteral("bars.csv")), QStringLiteral("COPY"));
    QVERIFY2(report.ok(), qPrintable(report.error));
    QCOMPARE(report.rows, 4);
    QVERIFY(report.badLines.isEmpty());
    QVERIFY(!report.replaced);

    const QuoteSeries original = load(QStringLiteral("ORIG"));
    const QuoteSeries copy = load(QStringLiteral("COPY"));
    // This checks that every line COPY.TXT holds was read as a quote line.
    QVERIFY(copy.lastLoad.isClean()); // every line written is a quote line
    QCOMPARE(copy.count, original.count);
    for (int i = 0; i < original.count; ++i) {
        const Price& a = original.rows.at(i);
        const Price& b = copy.rows.at(i);
        QCOMPARE(b.index, a.index);
        QCOMPARE(b.date.toString(), a.date.toString());
        QCOMPARE(b.time.toString(), QString());
        QCOMPARE(b.open, a.open);
        QCOMPARE(b.high, a.high);
        QCOMPARE(b.low, a.low);
        QCOMPARE(b.close, a.close);
        QCOMPARE(b.volume, a.volume);
        // When there is no amount column, the import is expected to write an amount of 0.
        QCOMPARE(b.amount, hasAmount ? a.amount : 0.0);
    }
    // The byte comparison is made only with an amount column, and it shows that number texts such
    // as "1e1" and "27750.5" are written exactly as they appeared in the CSV.
    if (hasAmount)
        QCOMPARE(readFile(stock(QStringLiteral("COPY.TXT"))), kQuoteFile);
}

void TestCsvImport::badRowsAreCountedWithTheirLines() {
    const QByteArray csv = "date,open,high,low,close,volume,note\n"     // 1
                           "2024-01-02,1,2,0.5,1.5,100,fine\n"          // 2
                           "\n"                                         // 3 no row
                           "2024-02-30,1,2,0.5,1.5,100,\n"              // 4 no such day
                           "2024-01-03,1,2,abc,1.5,100,\n"              // 5 not a number
                           "2024-01-04,1,2,0.5,1.5\n"                   // 6 too few fields
                           "2024-01-05,1,2,0.5,1.5,100,n,x\n"           // 7 a field too many
                           ",,,,,,\n"                                   // 8 no row
                           "2024-01-08,1,2,0.5,1.5,\n"                  // 9 empty volume
                           "2024-01-09,1,2,0.5,\"1.5\",100,\"a, b\"\n"; // 10 fine
    // The file is named after a stock code so that defaultStockCode can be checked to take its
    // base name.
    QVERIFY(writeFile(csvPath(QStringLiteral("600001.csv")), csv));
    const QString code = defaultStockCode(csvPath(QStringLiteral("600001.csv")));
    QCOMPARE(code, QStringLiteral("600001"));

    const CsvImportReport report = importCsvFile(csvPath(QStringLiteral("600001.csv")), code);
    QVERIFY2(report.ok(), qPrintable(report.error));
    QCOMPARE(report.rows, 2);
    // A day that does not exist, a non-number, a wrong field count and an empty volume are all
    // filed under Unreadable, with their line numbers in the file.
    QCOMPARE(report.badLines[CsvRowFault::Unreadable], (QList<int>{4, 5, 6, 7, 9}));
    QCOMPARE(report.badLines.count(), 5);
    // Missing amounts are written as 0, the quotes around 1.5 are dropped, the note column is
    // ignored, and each line ends in CR LF.
    QCOMPARE(readFile(stock(QStringLiteral("600001.TXT"))),
             QByteArray("20240102,1,2,0.5,1.5,100,0\r\n20240109,1,2,0.5,1.5,100,0\r\n"));
    QCOMPARE(
        importSummary(code, report),
        QStringLiteral("2 bars written to the quote file of 600001. 5 rows could not be read: lines 4, 5, "
                       "6, 7, 9."));

    // With 22 bad lines (2 to 23), the summary is expected to list the first 20 and give the rest
    // as "and 2 more".
    CsvImportReport many;
    many.rows = 1;
    for (int i = 1; i <= 22; ++i)
        many.badLines[CsvRowFault::Unreadable] << i + 1;
    QVERIFY(importSummary(code, many)
                .endsWith(QLatin1String("lines 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, "
                                        "14, 15, 16, 17, 18, 19, 20, 21 and 2 more.")));
}

void TestCsvImport::impossibleBarsAreLeftOut_data() {
    QTest::addColumn<QByteArray>("bar"); // open,high,low,close,volume,amount of 2024-01-03
    QTest::addColumn<int>("fault");      // a CsvRowFault; -1: the bar is written
    // A fault of -1 means the bar is expected to be written unchanged.
    const int kept = -1;
    QTest::newRow("all prices equal") << QByteArray("10,10,10,10,100,1000") << kept;
    QTest::newRow("no volume, no amount") << QByteArray("10,11,9,10.5,0,0") << kept;
    QTest::newRow("zero open") << QByteArray("0,11,9,10.5,100,1000") << int(CsvRowFault::NotPositive);
    QTest::newRow("negative low") << QByteArray("10,11,-9,10.5,100,1000") << int(CsvRowFault::NotPositive);
    // A close of "-0" counts as a price of zero or below, just as 0 does.
    QTest::newRow("minus zero close") << QByteArray("10,11,9,-0,100,1000") << int(CsvRowFault::NotPositive);
    // A high of 9.99 lies below the open of 10, so the bar cannot have happened.
    QTest::newRow("high below the open") << QByteArray("10,9.99,9,9.5,100,1000") << int(CsvRowFault::HighLow);
    QTest::newRow("high below the close")
        << QByteArray("10,11,9,11.01,100,1000") << int(CsvRowFault::HighLow);
    QTest::newRow("low above the open")
        << QByteArray("10,11,10.01,10.5,100,1000") << int(CsvRowFault::HighLow);
    QTest::newRow("low above the close")
        << QByteArray("10.6,11,10.51,10.5,100,1000") << int(CsvRowFault::HighLow);
    QTest::newRow("negative volume") << QByteArray("10,11,9,10.5,-1,1000") << int(CsvRowFault::Negative);
    QTest::newRow("negative amount") << QByteArray("10,11,9,10.5,100,-0.01") << int(CsvRowFault::Negative);
    // A price of exactly 1e9 is kept, while 1000000000.01 is refused, so the bound on prices
    // includes 1e9 itself.
    QTest::newRow("price at the bound") << QByteArray("10,1e9,9,10.5,100,1000") << kept;
    QTest::newRow("price past the bound")
        << QByteArray("10,1000000000.01,9,10.5,100,1000") << int(CsvRowFault::OutOfRange);
    // 1e308 fits in a double but is still past the price bound.
    QTest::newRow("price 1e308") << QByteArray("10,1e308,9,10.5,100,1000") << int(CsvRowFault::OutOfRange);
    // 1e999 overflows a double, and it is expected to count as OutOfRange, not as Unreadable.
    QTest::newRow("price beyond a double")
        << QByteArray("10,1e999,9,10.5,100,1000") << int(CsvRowFault::OutOfRange);
    // The value is only 11, but a text of ten million characters is still refused as OutOfRange.
    QTest::newRow("price of ten million digits")
        << QByteArray("10,11." + QByteArray(10'000'000, '0') + ",9,10.5,100,1000")
        << int(CsvRowFault::OutOfRange);
    // The 32-character text is kept and the 33-character one below is refused, although both are
    // 10.5, so length is judged on the text itself.
    QTest::newRow("number of 32 characters")
        << QByteArray("10,11,9,10.50000000000000000000000000000,100,1000") << kept;
    QTest::newRow("number of 33 characters")
        << QByteArray("10,11,9,10.500000000000000000000000000000,100,1000") << int(CsvRowFault::OutOfRange);
    // A volume of exactly 1e15 is kept, and so is an amount written as "1e15".
    QTest::newRow("volume at the bound") << QByteArray("10,11,9,10.5,1000000000000000,1e15") << kept;
    // 1000000000000001 is 1e15 plus one, so it is just past the volume bound.
    QTest::newRow("volume past the bound")
        << QByteArray("10,11,9,10.5,1000000000000001,1000") << int(CsvRowFault::OutOfRange);
    QTest::newRow("amount 1e308") << QByteArray("10,11,9,10.5,100,1e308") << int(CsvRowFault::OutOfRange);
    // A row counts once, under its first fault.
    QTest::newRow("unreadable before impossible")
        << QByteArray("x,-1,9,10.5,-100,1e308") << int(CsvRowFault::Unreadable);
    // The open of -10 alone would be NotPositive, but the volume of 1e16 wins, so faults rank by
    // kind, not by the order of the columns.
    QTest::newRow("out of range before negative")
        << QByteArray("-10,11,9,10.5,1e16,1000") << int(CsvRowFault::OutOfRange);
}

void TestCsvImport::impossibleBarsAreLeftOut() {
    QFETCH(QByteArray, bar);
    QFETCH(int, fault);
    const QByteArray csv =
        "date,open,high,low,close,volume,amount\n2024-01-02,10,11,9,10.5,100,1000\n2024-01-03," + bar + '\n';
    const CsvConversion conversion = convertCsv(csv);
    QVERIFY2(conversion.ok(), qPrintable(conversion.error));
    const QByteArray first = "20240102,10,11,9,10.5,100,1000\r\n";
    if (fault < 0) {
        QVERIFY(conversion.badLines.isEmpty());
        QCOMPARE(conversion.rows, 2);
        // A kept bar is expected to come back with its field texts unchanged after the date.
        QCOMPARE(conversion.quoteLines, first + "20240103," + bar + "\r\n");
    } else {
        CsvBadLines expected;
        expected[CsvRowFault(fault)] = {3};
        QVERIFY(conversion.badLines == expected);
        QCOMPARE(conversion.rows, 1);
        QCOMPARE(conversion.quoteLines, first);
    }
}

void TestCsvImport::summaryNamesEachFault() {
    const QByteArray csv = "date,open,high,low,close,volume\n" // 1
                           "2024-01-05,1,2,0.5,1.5,100\n"      // 2
                           "2024-01-03,1,2,0.5,1.5,100\n"      // 3 before the date above: sorted
                           "2024-01-05,1,2,0.5,1.6,100\n"      // 4 the date of line 2
                           "2024-01-04,0,2,0.5,1.5,100\n"      // 5 a zero price
                           "2024-01-04,1,2,0.5,1.4,100\n"      // 6 written: line 5 was left out
                           "2024-01-06,1,2,0.5,1.5,-5\n"       // 7 a negative volume
                           "2024-01-06,1,0.9,0.5,1.5,5\n"      // 8 the high below the close
                           "2024-01-07,1e308,2,0.5,1.5,5\n"    // 9 beyond any market
                           "2024-01-08,x,2,0.5,1.5,5\n"        // 10 not a number
                           "2024-01-03,1,2,0.5,1.5,100\n";     // 11 the date of line 3
    QVERIFY(writeFile(csvPath(QStringLiteral("s.csv")), csv));
    const CsvImportReport report = importCsvFile(csvPath(QStringLiteral("s.csv")), QStringLiteral("S"));
    QVERIFY2(report.ok(), qPrintable(report.error));
    QVERIFY(report.sorted);
    QCOMPARE(readFile(stock(QStringLiteral("S.TXT"))),
             QByteArray("20240103,1,2,0.5,1.5,100,0\r\n20240104,1,2,0.5,1.4,100,0\r\n"
                        "20240105,1,2,0.5,1.5,100,0\r\n"));
    // The summary gives unreadable rows first, then out of range, not positive, negative, high/low
    // and repeated dates, and ends with the sorting note; it uses "row" for one and "rows" for
    // more.
    QCOMPARE(
        importSummary(QStringLiteral("S"), report),
        QStringLiteral("3 bars written to the quote file of S. 1 row could not be read: line 10. 1 row was "
                       "left out for a number beyond the range of any market: line 9. 1 row was left out "
                       "for a price of zero or below: line 5. 1 row was left out for a negative volume or "
                       "amount: line 7. 1 row was left out for a high below the open or the close or a low "
                       "above them: line 8. 2 rows were left out for repeating the date of an earlier row: "
                       "lines 4, 11. The rows were not in date order and were sorted by date."));

    // Newest first is turned round, not sorted, and the row of a date first in the file is kept.
    const CsvConversion newest = convertCsv("date,open,high,low,close,volume\n2024-01-03,1,2,0.5,1.5,1\n"
                                            "2024-01-03,1,2,0.5,1.6,2\n2024-01-02,1,2,0.5,1.5,3\n");
    // Rows that run strictly newest first are reversed, which sets reordered and leaves sorted
    // false.
    QVERIFY(newest.reordered && !newest.sorted);
    QCOMPARE(newest.badLines[CsvRowFault::RepeatedDate], QList<int>{3});
    QCOMPARE(newest.quoteLines, QByteArray("20240102,1,2,0.5,1.5,3,0\r\n20240103,1,2,0.5,1.5,1,0\r\n"));
    // A report built by hand with one fault kind, and neither sorted nor reordered set, is
    // expected to give no sentence about order.
    CsvImportReport plain;
    plain.rows = 1;
    plain.badLines[CsvRowFault::RepeatedDate] = {3};
    QCOMPARE(
        importSummary(QStringLiteral("S"), plain),
        QStringLiteral("1 bars written to the quote file of S. 1 row was left out for repeating the date "
                       "of an earlier row: line 3."));
}

void TestCsvImport::halvesGiveTheSameConversion_data() {
    QTest::addColumn<QByteArray>("csv");
    // The same rows as badRowsAreCountedWithTheirLines, plus a late good row, so bad rows fall on
    // both sides of the middle.
    QTest::newRow("bad rows in both halves, LF")
        << QByteArray("date,open,high,low,close,volume,note\n2024-01-02,1,2,0.5,1.5,100,fine\n\n"
                      "2024-02-30,1,2,0.5,1.5,100,\n2024-01-03,1,2,abc,1.5,100,\n2024-01-04,1,2,0.5,1.5\n"
                      "2024-01-05,1,2,0.5,1.5,100,n,x\n,,,,,,\n2024-01-08,1,2,0.5,1.5,\n"
                      "2024-01-09,1,2,0.5,\"1.5\",100,\"a, b\"\n2024-01-10,1,2,0.5,1.5,100,late\n");
    // The blank line and the line holding only " ," before the header are expected to be skipped,
    // so the header is found on the third line.
    QTest::newRow("descending, CR LF, blank lines before the header")
        << QByteArray("\r\n ,\r\nDate;Close;Open;High;Low;Volume\r\n20240105;5;5;6;4;10\r\n"
                      "20240104;4;4;5;3;10\r\n20240103;3;3;4;2;10\r\n20240102;2;2;3;1;10\r\n"
                      "20240101;1;1;2;0.5;10\r\n");
    QTest::newRow("impossible bars and repeated dates in both halves") << QByteArray(
        "date,open,high,low,close,volume\n2024-01-02,1,2,0.5,1.5,100\n2024-01-03,0,2,0.5,1.5,100\n"
        "2024-01-03,1,2,0.5,1.5,-1\n2024-01-04,1,0.5,0.5,1.5,1\n2024-01-05,1e308,2,0.5,1.5,1\n"
        "2024-01-02,1,2,0.5,1.5,7\n2024-01-03,1,2,0.5,1.5,100\n2024-01-06,1,2,0.5,1.5,100\n"
        "2024-01-03,1,2,0.5,1.5,8\n2024-01-02,1,2,0.5,1.5,9\n");
    QTest::newRow("newest first, repeated dates in both halves")
        << QByteArray("date,open,high,low,close,volume\n2024-01-05,1,2,0.5,1.5,1\n2024-01-05,1,2,0.5,1.5,2\n"
                      "2024-01-04,1,2,0.5,1.5,3\n2024-01-03,1,2,0.5,1.5,4\n2024-01-03,1,2,0.5,1.5,5\n"
                      "2024-01-03,1,2,0.5,1.5,6\n2024-01-02,1,2,0.5,1.5,7\n2024-01-02,1,2,0.5,1.5,8\n");
    // Lines end in a bare CR, and the two rows with equal dates sit on either side of the middle.
    QTest::newRow("out of order across the halves, equal dates, CR only")
        << QByteArray("date,open,high,low,close,volume\r2024/01/05,1,1,1,1,1\r2024/01/03,2,2,2,2,2\r"
                      "2024/01/03,3,3,3,3,3\r2024/01/09,4,4,4,4,4\r2024/01/01,5,5,5,5,5\r"
                      "2024/01/03,6,6,6,6,6\r2024/01/02,7,7,7,7,7\r");

    // Lines of one length: the middle falls in line 11, so each half is in order on its own and
    // only the step between them is not.
    QByteArray twoRuns("date,open,high,low,close,volume\n");
    for (int day : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 2, 3, 4, 5, 6, 7, 8, 9})
        twoRuns += QStringLiteral("2024-01-%1,1,1,1,1,1\n").arg(day, 2, 10, QLatin1Char('0')).toLatin1();
    QTest::newRow("each half in order, not the whole") << twoRuns;
}

// Each data row is converted in 24 variants, and every variant must give the same result either
// way.
void TestCsvImport::halvesGiveTheSameConversion() {
    // Blank lines added at the end move the middle across every kind of line break.
    QFETCH(QByteArray, csv);
    for (int extra = 0; extra < 24; ++extra) {
        // For example, extra 5 adds two spaces and "\r\n", while extra 4 adds two spaces and "\n".
        const QByteArray text = csv + QByteArray(extra / 2, ' ') + QByteArray(extra % 2 ? "\r\n" : "\n");
        // The two calls differ only in their second argument, the largest qsizetype or 1, and
        // every field compared below must match.
        const CsvConversion whole = convertCsv(text, std::numeric_limits<qsizetype>::max());
        const CsvConversion halves = convertCsv(text, 1);
        // The label names the variant that failed.
        const QByteArray at = "extra " + QByteArray::number(extra);
        QVERIFY2(whole.ok(), qPrintable(whole.error));
        QVERIFY2(halves.quoteLines == whole.quoteLines, at.constData());
        QVERIFY2(halves.badLines == whole.badLines, at.constData());
        QVERIFY2(halves.rows == whole.rows && halves.reordered == whole.reordered &&
                     halves.sorted == whole.sorted,
                 at.constData());
    }
}

void TestCsvImport::headerWithoutAColumnIsRefused_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("error");
    // This sentence about the column names follows only the messages for missing columns.
    const QString names =
        QStringLiteral(". It must name the columns date, open, high, low, close and volume in "
                       "any order, and may name amount.");
    QTest::newRow("no volume") << QByteArray("Date,Open,High,Low,Close,Amount\n20240102,1,2,0.5,1.5,9\n")
                               << QStringLiteral(
                                      "The first line of the CSV file names no column for volume") +
                                      names;
    // With no header, the first line is data, so all six required columns are named as missing;
    // amount is never required.
    QTest::newRow("no header") << QByteArray("20240102,1,2,0.5,1.5,100,9\n")
                               << QStringLiteral(
                                      "The first line of the CSV file names no column for date, open, "
                                      "high, low, close and volume") +
                                      names;
    // "Close Price" is taken as a second close column, and that message has no sentence about the
    // column names.
    QTest::newRow("close twice") << QByteArray("date,open,high,low,close,volume,Close Price\n")
                                 << QStringLiteral(
                                        "The first line of the CSV file names the close column twice.");
    // A file of nothing but blank or space-only lines is said to hold no lines.
    QTest::newRow("empty") << QByteArray("\r\n \r\n") << QStringLiteral("The CSV file holds no lines.");
    // When rows are read but none is a possible bar, the error lists the bad lines in the same
    // form as the import summary.
    QTest::newRow("no possible bar")
        << QByteArray(
               "date,open,high,low,close,volume\n2024-01-02,0,2,0.5,1.5,100\n2024-01-03,x,2,0.5,1.5,1\n")
        << QStringLiteral(
               "No row of the CSV file holds a possible bar. 1 row could not be read: line 3. 1 row was "
               "left out for a price of zero or below: line 2.");
    const QString inUtf16 = QStringLiteral(
        "The CSV file is in UTF-16, which the import does not read. Save it as UTF-8 and import it again.");
    const char* const text = "date,open,high,low,close,volume\r\n2024-01-02,1,2,0.5,1.5,100\r\n";
    QTest::newRow("UTF-16, little end first") << QByteArray("\xFF\xFE") + utf16(text, false) << inUtf16;
    QTest::newRow("UTF-16, big end first") << QByteArray("\xFE\xFF") + utf16(text, true) << inUtf16;
    // The text is still recognised as UTF-16 without its byte order mark.
    QTest::newRow("UTF-16 without its mark") << utf16(text, false) << inUtf16;
    // When no row can be read at all, here because of month 13, the message differs from the one
    // for rows that were read but impossible, and it lists no lines.
    QTest::newRow("no readable row") << QByteArray(
                                            "date,open,high,low,close,volume\n2024-13-01,1,2,0.5,1.5,100\n")
                                     << QStringLiteral("No row of the CSV file could be read.");
}

// Importing into ORIG, whose quote file already exists, shows that a refused import leaves it
// untouched.
void TestCsvImport::headerWithoutAColumnIsRefused() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, error);
    QVERIFY(writeFile(csvPath(QStringLiteral("ORIG.csv")), csv));
    const CsvImportReport report = importCsvFile(csvPath(QStringLiteral("ORIG.csv")), QStringLiteral("ORIG"));
    // The error starts with the CSV path in native separators, followed by the reason from the
    // data row.
    QCOMPARE(report.error, QStringLiteral("Cannot import \"%1\": %2")
                               .arg(QDir::toNativeSeparators(csvPath(QStringLiteral("ORIG.csv"))), error));
    QCOMPARE(report.rows, 0);
    QCOMPARE(readFile(stock(QStringLiteral("ORIG.TXT"))), kQuoteFile);
}

void TestCsvImport::writesWholeOrNotAtAll() {
    const QByteArray csv = "date,open,high,low,close,volume\n20240102,1,2,0.5,1.5,100\n";
    QVERIFY(writeFile(csvPath(QStringLiteral("a.csv")), csv));

    // The file of the code in another letter case is the one replaced; no second file appears.
    QVERIFY(writeFile(stock(QStringLiteral("abc.txt")), "old\r\n"));
    // quoteFileExists is expected to find abc.txt for the code ABC.
    QVERIFY(quoteFileExists(QStringLiteral("ABC")));
    CsvImportReport report = importCsvFile(csvPath(QStringLiteral("a.csv")), QStringLiteral("ABC"));
    QVERIFY2(report.ok(), qPrintable(report.error));
    // replaced is set because a quote file for the code was already there.
    QVERIFY(report.replaced);
    QCOMPARE(readFile(stock(QStringLiteral("abc.txt"))), QByteArray("20240102,1,2,0.5,1.5,100,0\r\n"));

    // A place that cannot take the file: the error names it and nothing is left behind.
    QVERIFY(QDir(stock(QString())).mkdir(QStringLiteral("DIR.TXT")));
    report = importCsvFile(csvPath(QStringLiteral("a.csv")), QStringLiteral("DIR"));
    QVERIFY(report.error.startsWith(QStringLiteral("Cannot write the quote file \"%1\": ")
                                        .arg(QDir::toNativeSeparators(stock(QStringLiteral("DIR.TXT"))))));
    // The listing shows that no partly written or temporary file remains beside the others.
    QCOMPARE(QDir(stock(QString())).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{QStringLiteral("DIR.TXT"), QStringLiteral("ORIG.TXT"), QStringLiteral("abc.txt")}));

    // A full disk: the quote file there is kept whole, nothing is left behind, no bars are counted
    // as written, and each attempt says why.
    QByteArray many("date,open,high,low,close,volume\n");
    // Twenty-eight rows make a quote file larger than the size limit set below.
    for (int day = 1; day <= 28; ++day)
        many += QStringLiteral("2024-02-%1,1,2,0.5,1.5,100\n").arg(day, 2, 10, QLatin1Char('0')).toLatin1();
    QVERIFY(writeFile(csvPath(QStringLiteral("many.csv")), many));
    // Two attempts check that a failed write leaves nothing behind that changes the next attempt.
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            // The limit is set one byte above the size of ORIG.TXT, and it lasts only for this
            // block, so the checks after it run without it.
            FileSizeLimit limit(kQuoteFile.size() + 1);
            QVERIFY(limit.active());
            report = importCsvFile(csvPath(QStringLiteral("many.csv")), QStringLiteral("ORIG"));
        }
        QCOMPARE(report.error, QStringLiteral("Cannot write the quote file \"%1\": %2")
                                   .arg(QDir::toNativeSeparators(stock(QStringLiteral("ORIG.TXT"))),
                                        FileSizeLimit::reason()));
        QCOMPARE(report.rows, 0);
        QCOMPARE(readFile(stock(QStringLiteral("ORIG.TXT"))), kQuoteFile);
        // Hidden entries are listed too, so a temporary file left behind would also be caught.
        QCOMPARE(
            QDir(stock(QString()))
                .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList{QStringLiteral("DIR.TXT"), QStringLiteral("ORIG.TXT"), QStringLiteral("abc.txt")}));
    }

    // A code that would leave the Stock folder names no file.
    QVERIFY(!quoteFileExists(QStringLiteral("../ORIG")));
    // "../x" would point outside the Stock folder, so the import must fail and no x.TXT may appear
    // in the folder above it.
    report = importCsvFile(csvPath(QStringLiteral("a.csv")), QStringLiteral("../x"));
    QVERIFY(!report.ok());
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("x.TXT"))));

    // A missing CSV file is an error, not an empty import.
    report = importCsvFile(csvPath(QStringLiteral("missing.csv")), QStringLiteral("M"));
    // A CSV file that cannot be read gives an error, not a report of zero rows.
    QVERIFY(report.error.startsWith(QStringLiteral("Cannot read the CSV file")));
    QVERIFY(!quoteFileExists(QStringLiteral("M")));
}

// Builds main around a QCoreApplication; the moc include is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(TestCsvImport)
#include "test_csvimport.moc"
