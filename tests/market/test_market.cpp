/*
 * Checks the quote data layer without widgets: how one line splits into fields and numbers, how
 * quote text holds its bytes, how a code becomes a file path under Stock, how a QuoteSeries loads
 * a whole file or a stretch of rows, repeats the last good row for unreadable lines and merges
 * lines into bars, and how the code list is scanned, saved and drawn from. Fixtures come from
 * dayLine, whose fields are simple functions of the day number, so each expected row can be
 * computed from its line. Every test starts with an empty Stock folder in a new temporary app
 * folder, and load results are read back through the series' rows, count and lastLoad report.
 */
#include "AppDir.h"
#include "CodePage.h"
#include "FileSizeLimit.h"
#include "Price.h"
#include "QuoteFile.h"
#include "QuoteSeries.h"
#include "TemporaryAppDir.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

namespace {

// The heading loadReportText puts before the count of unreadable lines.
const QString kBadLine = QStringLiteral("数据格式不合法，请检查数据文件格式！");

// False when the file cannot be opened or fewer bytes than given were written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A 7-field line for day n: date 2010-01-01 + n (not a real calendar), prices from n.
QByteArray dayLine(int n, const char* eol = "\r\n") {
    // For n = 3 this gives "20100003,3.5,5,2,4,300,3000\r\n": open n.5, high n+2, low n-1, close
    // n+1, volume 100n, amount 1000n.
    return QByteArray::number(20100000 + n) + ',' + QByteArray::number(n) + ".5," +
           QByteArray::number(n + 2) + ',' + QByteArray::number(n - 1) + ',' + QByteArray::number(n + 1) +
           ',' + QByteArray::number(100 * n) + ',' + QByteArray::number(1000 * n) + eol;
}

// Inclusive at both ends, one CR LF line per day; from greater than to gives no bytes.
QByteArray dayLines(int from, int to) {
    QByteArray out;
    for (int n = from; n <= to; ++n)
        out += dayLine(n);
    return out;
}

} // namespace

class TestMarket final : public QObject {
    Q_OBJECT

private slots:
    void init();

    void parseLine_data();
    void parseLine();
    void badLineLeavesRecord_data();
    void badLineLeavesRecord();
    void numberRule_data();
    void numberRule();
    void quoteTextKeepsBytes_data();
    void quoteTextKeepsBytes();

    void quoteFilePath_data();
    void quoteFilePath();
    void quoteFilePathIgnoresCase();

    void loadFileLineBreaks_data();
    void loadFileLineBreaks();
    void loadFileBadLinesRepeatLastGood();
    void badLinesAreReportedOnce_data();
    void badLinesAreReportedOnce();
    void randomBytesGiveOneReport();
    void reportTexts_data();
    void reportTexts();
    void loadFileKeepsGbkBytes();
    void loadFileUnreadable_data();
    void loadFileUnreadable();
    void loadFileLongLines();

    void calcChange_data();
    void calcChange();
    void findDate_data();
    void findDate();

    void loadRangeClamps_data();
    void loadRangeClamps();
    void loadRangeMatchesLoadFile();
    void merge_data();
    void merge();
    void mergeHighLowVolume();

    void scanCodes();
    void drawRandomCode();
    void codeListOnAFullDisk();
    void drawRandomCodeNotices_data();
    void drawRandomCodeNotices();

private:
    static QByteArray badLinesFixture();
    // Ends with a slash so a file name can be appended directly.
    QString stockDir() const { return m_dir->path() + QStringLiteral("/Stock/"); }
    // Aborts the whole run when the fixture cannot be written, since every later check would read
    // the wrong file.
    QString quoteFile(const QByteArray& bytes, const QString& name = QStringLiteral("T.TXT")) {
        const QString path = stockDir() + name;
        if (!writeFile(path, bytes))
            qFatal("cannot write fixture");
        return path;
    }

    std::unique_ptr<TemporaryAppDir> m_dir;
};

void TestMarket::init() {
    m_dir.reset(); // the last test's folder goes first, and AppDir() with it
    m_dir = std::make_unique<TemporaryAppDir>();
    QVERIFY(m_dir->isValid());
    // Quote files and lookups all go under Stock, which starts empty.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Stock")));
}

// Each row gives a line and the fields the parser must take from it; low and volume are left out
// of the comparison.
void TestMarket::parseLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<double>("open");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("close");
    QTest::addColumn<double>("amount");

    // Seven fields are date, open, high, low, close, volume and amount, with no time.
    QTest::newRow("7 fields") << QByteArray("20100104,10.5,11,10,10.8,1000,5000") << "20100104"
                              << "" << 10.5 << 11.0 << 10.8 << 5000.0;
    // Empty pieces from the commas at both ends are dropped; the date keeps its trailing blank as
    // text, while the blanks before 10.5 do not spoil the number.
    QTest::newRow("commas at both ends, spaces")
        << QByteArray(",20100104 ,  10.5,11,10,10.8,1000,5000,") << "20100104 "
        << "" << 10.5 << 11.0 << 10.8 << 5000.0;
    QTest::newRow("empty field dropped") << QByteArray("20100104,10.5,,11,10,10.8,1000,5000") << "20100104"
                                         << "" << 10.5 << 11.0 << 10.8 << 5000.0;
    QTest::newRow("blank field dropped") << QByteArray("20100104,10.5,   ,11,10,10.8,1000,5000") << "20100104"
                                         << "" << 10.5 << 11.0 << 10.8 << 5000.0;
    // Eight fields put a time after the date, so open moves to the third field.
    QTest::newRow("8 fields") << QByteArray("20240614,0935,10.15,10.16,10.04,10.05,29088300,293561062.00")
                              << "20240614"
                              << "0935" << 10.15 << 10.16 << 10.05 << 293561062.0;
    QTest::newRow("9 fields, ninth ignored")
        << QByteArray("20240614,0935,10.15,10.16,10.04,10.05,29088300,293561062.00,junk") << "20240614"
        << "0935" << 10.15 << 10.16 << 10.05 << 293561062.0;
    QTest::newRow("letters read as 0") << QByteArray("20100104,abc,11,10,10.8,1000,5000") << "20100104"
                                       << "" << 0.0 << 11.0 << 10.8 << 5000.0;
    // A quoted stretch is one field with its quotes and commas kept, so the date text includes the
    // double quotes and '5,0' is no number and reads as 0.
    QTest::newRow("quoted stretch keeps commas and quotes")
        << QByteArray("\"2010,01,04\",10.5,11,10,10.8,1000,'5,0'") << "\"2010,01,04\""
        << "" << 10.5 << 11.0 << 10.8 << 0.0;
    // The unterminated quote makes 'x,y,z the eighth field, so all fields shift: time becomes
    // "10.5", open 11, high 10, close 1000, and the amount reads as 0.
    QTest::newRow("unterminated quote runs to the end")
        << QByteArray("20100104,10.5,11,10,10.8,1000,5000,'x,y,z") << "20100104"
        << "10.5" << 11.0 << 10.0 << 1000.0 << 0.0;
    // The quoted "1,000" is one field, so the line still has 7 fields and only the volume reads as
    // 0.
    QTest::newRow("thousands separator quoted is 0")
        << QByteArray("20100104,10.5,11,10,10.8,\"1,000\",5000") << "20100104"
        << "" << 10.5 << 11.0 << 10.8 << 5000.0;
}

void TestMarket::parseLine() {
    QFETCH(QByteArray, line);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(double, open);
    QFETCH(double, high);
    QFETCH(double, close);
    QFETCH(double, amount);
    Price p;
    p.change = 7; // never touched by the parser
    // The index passed in is stored as given.
    QVERIFY(parseQuoteFields(QByteArrayView(line), 42, p));
    QCOMPARE(p.index, 42);
    QCOMPARE(p.date.toString(), date);
    QCOMPARE(p.time.toString(), time);
    QCOMPARE(p.open, open);
    QCOMPARE(p.high, high);
    QCOMPARE(p.close, close);
    QCOMPARE(p.amount, amount);
    QCOMPARE(p.change, 7.0);
}

// Lines the parser must refuse: fewer than 7 or more than 9 non-empty fields once empty pieces are
// dropped and quoted stretches joined.
void TestMarket::badLineLeavesRecord_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blanks only") << QByteArray("    ");
    QTest::newRow("header") << QByteArray("date,open,high,low,close");
    QTest::newRow("space separated") << QByteArray("20100104 10.5 11 10 10.8 1000 5000");
    QTest::newRow("6 fields") << QByteArray("20100104,10.5,11,10,10.8,1000");
    // Counting only the non-empty pieces leaves 6 fields.
    QTest::newRow("empty fields bring it below 7") << QByteArray("20100104,,10.5,,11,10,,10.8,1000,,");
    QTest::newRow("10 fields") << QByteArray("1,2,3,4,5,6,7,8,9,10");
    // The quote joins everything after the date into one field, leaving 2.
    QTest::newRow("quote swallows the rest") << QByteArray("20100104,'10.5,11,10,10.8,1000,5000");
}

void TestMarket::badLineLeavesRecord() {
    QFETCH(QByteArray, line);
    Price p;
    // A good 8-field line is parsed first, so the failed parse can be seen to leave each field as
    // it was, index 3 rather than 9 included.
    QVERIFY(parseQuoteFields(QByteArrayView("20100104,0935,1,2,3,4,5,6"), 3, p));
    QVERIFY(!parseQuoteFields(QByteArrayView(line), 9, p));
    QCOMPARE(p.index, 3);
    QCOMPARE(p.date.toString(), QStringLiteral("20100104"));
    QCOMPARE(p.time.toString(), QStringLiteral("0935"));
    QCOMPARE(p.open, 1.0);
    QCOMPARE(p.amount, 6.0);
}

// A sign, digits with a point anywhere, an exponent and trailing blanks are accepted; letters,
// inner blanks, lone signs or points, infinities, NaN, hex and overflow all read as 0.
void TestMarket::numberRule_data() {
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << QByteArray("1000") << 1000.0;
    QTest::newRow("decimal") << QByteArray("10.15") << 10.15;
    QTest::newRow("trailing blanks") << QByteArray("10.5  \t") << 10.5;
    QTest::newRow("sign") << QByteArray("-2.5") << -2.5;
    QTest::newRow("plus") << QByteArray("+2.5") << 2.5;
    QTest::newRow("leading point") << QByteArray(".25") << 0.25;
    QTest::newRow("trailing point") << QByteArray("7.") << 7.0;
    QTest::newRow("exponent") << QByteArray("1.5e3") << 1500.0;
    // The mantissa is longer than a double holds and must round to the same value as 0.1.
    QTest::newRow("long mantissa") << QByteArray("0.1000000000000000055511151231257827") << 0.1;
    QTest::newRow("many digits") << QByteArray("123456789012345678901234") << 123456789012345678901234.0;
    QTest::newRow("thousands separator") << QByteArray("1'000") << 0.0;
    QTest::newRow("letters") << QByteArray("abc") << 0.0;
    QTest::newRow("point only") << QByteArray(".") << 0.0;
    QTest::newRow("sign only") << QByteArray("-") << 0.0;
    QTest::newRow("inside blank") << QByteArray("1 0") << 0.0;
    QTest::newRow("inf") << QByteArray("inf") << 0.0;
    QTest::newRow("nan") << QByteArray("nan") << 0.0;
    QTest::newRow("hex") << QByteArray("0x10") << 0.0;
    QTest::newRow("out of range") << QByteArray("1e999") << 0.0;
}

void TestMarket::numberRule() {
    QFETCH(QByteArray, field);
    QFETCH(double, value);
    QCOMPARE(quoteNumber(QByteArrayView(field)), value);
}

// The row names put the boundary between inline and heap storage at 16 bytes, so the rows cover
// empty, short, 15, 16 and 300 bytes.
void TestMarket::quoteTextKeepsBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("inline") << QByteArray("20100104");
    QTest::newRow("15 bytes") << QByteArray("123456789012345");
    QTest::newRow("16 bytes on the heap") << QByteArray("1234567890123456");
    QTest::newRow("long") << QByteArray(300, 'x');
}

// Runs one value through copy, assignment, self-move, move and assignment from its own bytes,
// checking after each step that the original bytes are still there.
void TestMarket::quoteTextKeepsBytes() {
    QFETCH(QByteArray, bytes);
    QuoteText a(bytes);
    QuoteText b = a; // copies own their bytes
    // Changing the source after a copy must not touch the copy.
    a.assign("other");
    QCOMPARE(b.bytes(), QByteArrayView(bytes));
    QuoteText c;
    c = b;
    b = QuoteText(QByteArrayView("1234567890123456789")); // heap over heap or inline
    QCOMPARE(c.bytes(), QByteArrayView(bytes));
    // Self-move must leave c intact, since d is moved from c next and compared with the original
    // bytes.
    c = std::move(c);
    QuoteText d(std::move(c));
    QCOMPARE(d.bytes(), QByteArrayView(bytes));
    d.assign(d.bytes().first(d.size() / 2)); // from its own storage
    QCOMPARE(d.bytes(), QByteArrayView(bytes).first(bytes.size() / 2));
    QCOMPARE(d.toString(), QString::fromLatin1(bytes.first(bytes.size() / 2)));
}

// Plain names, Chinese ones included, map to a path; an empty code, path separators, any "..", and
// control characters give an empty path.
void TestMarket::quoteFilePath_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "600000" << true;
    QTest::newRow("letters and underscore") << "600000_5min" << true;
    QTest::newRow("Chinese") << QStringLiteral("浦发") << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "../config" << false;
    QTest::newRow("backslash") << "..\\x" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("dot dot inside") << "a..b" << false;
    QTest::newRow("newline") << "600000\n" << false;
    QTest::newRow("nul") << QString(QChar(0)) + "600000" << false;
    QTest::newRow("tab") << "600\t000" << false;
}

void TestMarket::quoteFilePath() {
    QFETCH(QString, code);
    QFETCH(bool, safe);
    // A file just outside the Stock folder that an escaping code would reach.
    QVERIFY(writeFile(m_dir->path() + QStringLiteral("/config.TXT"), dayLine(1)));
    QVERIFY(writeFile(m_dir->path() + QStringLiteral("/x.TXT"), dayLine(1)));
    const QString path = QuoteFilePath(code);
    if (safe) {
        // With no existing file, the path is AppDir() plus Stock/, the code and an upper-case
        // .TXT.
        QCOMPARE(path, AppDir() + QStringLiteral("Stock/") + code + QStringLiteral(".TXT"));
        return;
    }
    // A refused code gives an empty path, and loading from it fails with no rows and a message
    // quoting the empty name.
    QVERIFY(path.isEmpty());
    QuoteSeries s;
    s.fileName = path;
    s.groupSize = 1;
    QVERIFY(!s.LoadFile());
    QCOMPARE(s.count, 0);
    QCOMPARE(s.lastLoad.error, QStringLiteral("Cannot read the quote file \"\": no such file"));
}

// An existing file whose name matches the code in another case, extension included, is returned as
// it is on disk; only when none exists is the upper-case .TXT form used.
void TestMarket::quoteFilePathIgnoresCase() {
    quoteFile(dayLine(1), QStringLiteral("600000.txt"));
    quoteFile(dayLine(2), QStringLiteral("Abc.Txt"));
    QCOMPARE(QuoteFilePath(QStringLiteral("600000")), stockDir() + QStringLiteral("600000.txt"));
    QCOMPARE(QuoteFilePath(QStringLiteral("aBC")), stockDir() + QStringLiteral("Abc.Txt"));
    QCOMPARE(QuoteFilePath(QStringLiteral("600001")), stockDir() + QStringLiteral("600001.TXT"));
}

// Each kind of line end (CR LF, LF, lone CR, a mix) ends a line, a last line without one still
// counts, and an empty file gives no rows.
void TestMarket::loadFileLineBreaks_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("CR LF") << dayLine(1) + dayLine(2) + dayLine(3) << 3;
    QTest::newRow("no break after last") << dayLine(1) + dayLine(2, "") << 2;
    QTest::newRow("lone LF") << dayLine(1, "\n") + dayLine(2, "\n") << 2;
    QTest::newRow("lone CR") << dayLine(1, "\r") + dayLine(2, "\r") + dayLine(3, "\r") << 3;
    QTest::newRow("mixed") << dayLine(1, "\r") + dayLine(2, "\n") + dayLine(3, "\r\n") + dayLine(4, "") << 4;
}

void TestMarket::loadFileLineBreaks() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    QuoteSeries s;
    s.fileName = quoteFile(bytes);
    s.groupSize = 1;
    // Cursor fields get odd values so the checks after the load show LoadFile leaves them alone.
    s.currentRow = 5;
    s.startRow = 6;
    s.endRow = 7;
    QVERIFY(s.LoadFile());
    QVERIFY(s.lastLoad.isClean());
    QCOMPARE(s.count, rows);
    QCOMPARE(s.rows.size(), rows);
    for (int i = 0; i < rows; ++i) {
        // Row i comes from dayLine(i + 1), so its date is 20100001 + i and its close i + 2; change
        // is 0 after a load.
        QCOMPARE(s.rows[i].index, i);
        QCOMPARE(s.rows[i].date.toString(), QString::number(20100001 + i));
        QCOMPARE(s.rows[i].close, double(i + 2));
        QCOMPARE(s.rows[i].change, 0.0);
    }
    QCOMPARE(s.currentRow, 5);
    QCOMPARE(s.startRow, 6);
    QCOMPARE(s.endRow, 7);
}

void TestMarket::loadFileBadLinesRepeatLastGood() {
    QuoteSeries s;
    s.fileName = quoteFile("header line\r\n" + dayLine(1) + "\r\n" + "1 2 3 4 5 6 7\r\n" + dayLine(4));
    s.groupSize = 1;
    QVERIFY(s.LoadFile());
    QCOMPARE(s.lastLoad.badLines, 3);
    QCOMPARE(s.lastLoad.firstBadLine, 1);
    QCOMPARE(s.count, 5);
    // Before any good line: zeros and empty texts.
    QCOMPARE(s.rows[0].index, 0);
    QVERIFY(s.rows[0].date.isEmpty());
    QCOMPARE(s.rows[0].close, 0.0);
    // After one: a copy of it, its index included.
    for (int i : {2, 3}) {
        // The repeat copies the whole row, so rows 2 and 3 carry index 1, the index of the good
        // row.
        QCOMPARE(s.rows[i].index, 1);
        QCOMPARE(s.rows[i].date.toString(), QStringLiteral("20100001"));
        QCOMPARE(s.rows[i].close, 2.0);
    }
    // The next good line gets its own position again.
    QCOMPARE(s.rows[4].index, 4);
}

// A file of 26 lines: day lines but for lines 17 (a header), 18 (empty) and 25 (two fields).
QByteArray TestMarket::badLinesFixture() {
    QByteArray bytes;
    // Line L holds dayLine(L), so the good row at position L - 1 from 0 has date 20100001 + (L -
    // 1).
    for (int line = 1; line <= 26; ++line) {
        if (line == 17)
            bytes += "date,open,high,low,close\r\n";
        else if (line == 18)
            bytes += "\r\n";
        else if (line == 25)
            bytes += "x,y\r\n";
        else
            bytes += dayLine(line);
    }
    return bytes;
}

// start -1 means the whole file by LoadFile; badLines and firstBadLine count only lines inside the
// loaded stretch, firstBadLine numbered from 1 across the whole file and 0 when there is none.
void TestMarket::badLinesAreReportedOnce_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("start"); // -1: LoadFile
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("badLines");
    QTest::addColumn<int>("firstBadLine");
    QTest::newRow("whole file") << 1 << -1 << 0 << 3 << 17;
    QTest::newRow("whole file by 5") << 5 << -1 << 0 << 3 << 17;
    QTest::newRow("stretch from a bad line") << 1 << 17 << 40 << 2 << 18;
    QTest::newRow("stretch by 4") << 4 << 10 << 24 << 3 << 17;
    QTest::newRow("one bad line") << 1 << 20 << 25 << 1 << 25;
    QTest::newRow("stretch between") << 1 << 18 << 23 << 0 << 0;
}

void TestMarket::badLinesAreReportedOnce() {
    QFETCH(int, group);
    QFETCH(int, start);
    QFETCH(int, end);
    const QSet<int> bad{16, 17, 24}; // the bad lines, from 0
    QuoteSeries s;
    s.fileName = quoteFile(badLinesFixture());
    s.groupSize = group;
    s.startRow = start;
    s.endRow = end;
    // A negative start picks LoadFile, otherwise LoadRange with the given stretch.
    QVERIFY(start < 0 ? s.LoadFile() : s.LoadRange());
    QTEST(s.lastLoad.badLines, "badLines");
    QTEST(s.lastLoad.firstBadLine, "firstBadLine");
    QVERIFY(!s.lastLoad.failed());
    // The loaded lines run from first to last, the end clamped to the file's last line, 25.
    const int first = qMax(start, 0);
    const int last = start < 0 ? 25 : qMin(end, 25);
    // Bars are the lines divided by the group, rounded up: the whole file by 5 is 26 lines, (25 -
    // 0 + 5) / 5 = 6.
    QCOMPARE(s.count, (last - first + group) / group);
    if (group > 1)
        return; // merging with bad lines: mergeHighLowVolume
    // Every line gives a row; a bad one repeats the last good row of the stretch before it.
    int good = -1; // the last good line so far
    for (int line = first; line <= last; ++line) {
        const Price& row = s.rows[line - first];
        if (!bad.contains(line))
            good = line;
        if (good < 0) {
            QCOMPARE(row.index, 0);
            QVERIFY(row.date.isEmpty());
            continue;
        }
        // A repeated row's index is the good line's position inside the stretch, not in the file.
        QCOMPARE(row.index, good - first);
        QCOMPARE(row.date.toString(), QString::number(20100001 + good));
        QCOMPARE(row.close, double(good + 2));
    }
}

void TestMarket::randomBytesGiveOneReport() {
    // A fixed seed makes the bytes the same on every run.
    QRandomGenerator random(20240614);
    QByteArray bytes(1 << 16, Qt::Uninitialized);
    // Fills 64 KiB as 16384 random 32-bit words.
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    QuoteSeries s;
    s.fileName = quoteFile(bytes);
    s.groupSize = 1;
    QVERIFY(s.LoadFile());
    // Stray CR and LF bytes split the data into many lines.
    QVERIFY(s.count > 100);
    // No line of these bytes is a quote line: every row is an empty one.
    QCOMPARE(s.lastLoad.badLines, s.count);
    QCOMPARE(s.lastLoad.firstBadLine, 1);
    for (const Price& row : s.rows)
        QVERIFY(row.date.isEmpty() && row.close == 0 && row.index == 0);
    // All those bad lines come out as one report with the plural wording and the first line
    // number.
    QCOMPARE(loadReportText(s.lastLoad),
             kBadLine + QStringLiteral("\n%1 lines could not be read; the first is line 1.").arg(s.count));
}

// A clean report gives no text, an error replaces everything else, and bad lines are told with
// singular or plural wording.
void TestMarket::reportTexts_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("badLines");
    QTest::addColumn<int>("firstBadLine");
    QTest::addColumn<QString>("text");
    const QString error = QStringLiteral("Cannot read the quote file \"/x/T.TXT\": Permission denied");
    QTest::newRow("clean") << QString() << 0 << 0 << QString();
    QTest::newRow("one bad line") << QString() << 1 << 17
                                  << kBadLine + QStringLiteral("\n1 line could not be read: line 17.");
    QTest::newRow("three bad lines") << QString() << 3 << 17
                                     << kBadLine + QStringLiteral(
                                                       "\n3 lines could not be read; the first is line 17.");
    QTest::newRow("file error") << error << 0 << 0 << error;
}

void TestMarket::reportTexts() {
    QFETCH(QString, error);
    QFETCH(int, badLines);
    QFETCH(int, firstBadLine);
    LoadReport report;
    report.error = error;
    report.badLines = badLines;
    report.firstBadLine = firstBadLine;
    QTEST(loadReportText(report), "text");
    // A report is clean only with no error and no bad lines.
    QCOMPARE(report.isClean(), error.isEmpty() && badLines == 0);
}

void TestMarket::loadFileKeepsGbkBytes() {
    const QByteArray date = toGbk(QStringLiteral("二〇一〇年一月四日")); // 18 bytes: kept on the heap
    const QByteArray time = toGbk(QStringLiteral("上午"));
    QuoteSeries s;
    s.fileName = quoteFile(date + ',' + time + ",1,2,3,4,5,6\r\n" + dayLine(2));
    s.groupSize = 1;
    QVERIFY(s.LoadFile());
    QVERIFY(s.lastLoad.isClean());
    QCOMPARE(s.count, 2);
    // The raw GBK bytes are kept as read, and toString decodes them back to the Chinese text.
    QCOMPARE(s.rows[0].date.bytes(), QByteArrayView(date));
    QCOMPARE(s.rows[0].date.toString(), QStringLiteral("二〇一〇年一月四日"));
    QCOMPARE(s.rows[0].time.toString(), QStringLiteral("上午"));
    QCOMPARE(s.rows[0].open, 1.0);
    // The copy owns its bytes, so clearing the rows must not affect its date.
    const Price copy = s.rows[0];
    s.rows.clear();
    QCOMPARE(copy.date.toString(), QStringLiteral("二〇一〇年一月四日"));
}

// A name that does not exist, a folder, and an empty name each make the load fail.
void TestMarket::loadFileUnreadable_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << "missing.TXT";
    QTest::newRow("folder") << "folder.TXT";
    QTest::newRow("no name") << "";
}

void TestMarket::loadFileUnreadable() {
    QFETCH(QString, name);
    // The folder row needs this directory to exist.
    QVERIFY(QDir(stockDir()).mkdir(QStringLiteral("folder.TXT")));
    QuoteSeries s;
    // A first load leaves 6 rows and one bad line, so the failed load can be seen to clear them.
    s.fileName = quoteFile(dayLines(1, 5) + "bad\r\n");
    s.groupSize = 1;
    QVERIFY(s.LoadFile());
    QCOMPARE(s.count, 6);
    QCOMPARE(s.lastLoad.badLines, 1);
    s.fileName = name.isEmpty() ? QString() : stockDir() + name;
    QVERIFY(!s.LoadFile());
    QCOMPARE(s.count, 0);
    QVERIFY(s.rows.isEmpty());
    // The error alone: nothing of the load before it stays.
    const QString error = s.lastLoad.error;
    QVERIFY2(error.startsWith(QStringLiteral("Cannot read the quote file \"") + s.fileName + "\": "),
             qPrintable(error));
    QCOMPARE(s.lastLoad.badLines, 0);
    QCOMPARE(s.lastLoad.firstBadLine, 0);
    QCOMPARE(loadReportText(s.lastLoad), error);
    s.CalcChange(); // nothing to read
    s.startRow = 0;
    s.endRow = 3;
    // A range load on the same bad name fails the same way and keeps the same error.
    QVERIFY(!s.LoadRange());
    QCOMPARE(s.count, 0);
    QCOMPARE(s.lastLoad.error, error);
    // A load that works again says nothing.
    s.fileName = stockDir() + QStringLiteral("T.TXT");
    // Rows 0 to 3 of T.TXT are good lines, so the report is clean again.
    QVERIFY(s.LoadRange());
    QVERIFY(s.lastLoad.isClean());
}

void TestMarket::loadFileLongLines() {
    // Lines longer than the reader's block, and a CR LF split across blocks.
    QByteArray bytes = "20100101,1,2,3,4,5," + QByteArray(3 << 20, '7') + "\r\n";
    // pad is 1 MiB minus 22 here; the second line, "2010", pad - 18 blanks and 14 more bytes, is
    // exactly pad bytes long, so the first two lines take 4 MiB less one byte.
    const int pad = (1 << 20) - bytes.size() % (1 << 20) - 1;
    bytes += "2010" + QByteArray(pad - 4 - 14, ' ') + ",1,2,3,4,5,6\r\n" + dayLine(3);
    QuoteSeries s;
    s.fileName = quoteFile(bytes);
    s.groupSize = 1;
    QVERIFY(s.LoadFile());
    QVERIFY(s.lastLoad.isClean());
    QCOMPARE(s.count, 3);
    // The long line still gives its volume.
    QCOMPARE(s.rows[0].volume, 5.0);
    QCOMPARE(s.rows[1].amount, 6.0);
    QCOMPARE(s.rows[2].date.toString(), QStringLiteral("20100003"));
}

// change is the percent move from the previous close: 11 after 10 gives 10 and 0 after 11 gives
// -100, while 5 after a zero close gives 0 rather than a division by zero; the first row gives 0.
void TestMarket::calcChange_data() {
    QTest::addColumn<QList<double>>("closes");
    QTest::addColumn<QList<double>>("changes");
    QTest::newRow("with a zero close") << QList<double>{10, 11, 0, 5} << QList<double>{0, 10, -100, 0};
    QTest::newRow("one row") << QList<double>{10} << QList<double>{0};
    QTest::newRow("empty") << QList<double>{} << QList<double>{};
}

void TestMarket::calcChange() {
    QFETCH(QList<double>, closes);
    QFETCH(QList<double>, changes);
    QuoteSeries s;
    for (double c : closes) {
        Price p;
        p.close = c;
        // 99 marks rows the calculation has not written.
        p.change = 99;
        s.rows.append(p);
    }
    // Row 0's change is zeroed beforehand, so the check does not depend on whether CalcChange
    // writes the first row.
    s.rows.isEmpty() || (s.rows[0].change = 0);
    // No load happened, so count is set to match the rows.
    s.count = s.rows.size();
    s.CalcChange();
    QCOMPARE(s.rows.size(), changes.size());
    for (qsizetype i = 0; i < changes.size(); ++i)
        QCOMPARE(s.rows[i].change, changes[i]);
}

// The searched date is a yyyymmdd number and foundRow counts from 1: the middle of three dates is
// row 2, and a date not present gives -1.
void TestMarket::findDate_data() {
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<double>("date");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("foundRow");
    const QStringList jan{"20100104", "20100105", "20100107"};
    QTest::newRow("middle") << jan << 20100105.0 << true << 2;
    QTest::newRow("first") << jan << 20100104.0 << true << 1;
    QTest::newRow("last") << jan << 20100107.0 << true << 3;
    QTest::newRow("gap") << jan << 20100106.0 << false << -1;
    QTest::newRow("before") << jan << 20100103.0 << false << -1;
    QTest::newRow("after") << jan << 20100108.0 << false << -1;
    // Dates written with slashes never equal the searched number.
    QTest::newRow("slashes never match")
        << QStringList{"2010/01/04", "2010/01/05", "2010/01/07"} << 20100105.0 << false << -1;
}

void TestMarket::findDate() {
    QFETCH(QStringList, dates);
    QFETCH(double, date);
    QFETCH(bool, found);
    QFETCH(int, foundRow);
    QuoteSeries s;
    for (const QString& d : dates) {
        Price p;
        p.date = QuoteText::fromString(d);
        s.rows.append(p);
    }
    s.count = s.rows.size();
    // found starts opposite the expected result, so the call must set it.
    s.found = !found;
    s.foundRow = -1;
    s.FindDate(0, s.count - 1, date);
    QCOMPARE(s.found, found);
    QCOMPARE(s.foundRow, foundRow);
    s.FindDate(0, s.count + 5, date); // beyond the rows: nothing is read
    QVERIFY(!s.found);
}

// 300 lines hold days 0 to 299; a start below 0 becomes 0 and an end past the file becomes 299,
// but a start after the end or past the file is kept and gives no rows.
void TestMarket::loadRangeClamps_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("startAfter");
    QTest::addColumn<int>("endAfter");
    QTest::addColumn<int>("rows");
    QTest::newRow("beyond both ends") << -5 << 1000 << 0 << 299 << 300;
    QTest::newRow("inside") << 10 << 12 << 10 << 12 << 3;
    QTest::newRow("last line") << 299 << 299 << 299 << 299 << 1;
    QTest::newRow("start after end") << 20 << 10 << 20 << 10 << 0;
    QTest::newRow("start beyond the file") << 400 << 500 << 400 << 299 << 0;
}

void TestMarket::loadRangeClamps() {
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, startAfter);
    QFETCH(int, endAfter);
    QFETCH(int, rows);
    QuoteSeries s;
    s.fileName = quoteFile(dayLines(0, 299));
    s.groupSize = 1;
    s.startRow = start;
    s.endRow = end;
    QVERIFY(s.LoadRange());
    QCOMPARE(s.startRow, startAfter);
    QCOMPARE(s.endRow, endAfter);
    QCOMPARE(s.count, rows);
    for (int i = 0; i < rows; ++i) {
        QCOMPARE(s.rows[i].index, i);
        // Line L of dayLines(0, 299) is day L, so row i of the stretch has date 20100000 +
        // startAfter + i.
        QCOMPARE(s.rows[i].date.toString(), QString::number(20100000 + startAfter + i));
    }
}

void TestMarket::loadRangeMatchesLoadFile() {
    // Every kind of line break, some of them split across the reader's 1 MiB blocks.
    QByteArray bytes;
    const char* breaks[] = {"\r\n", "\n", "\r", "\r\n\r\n"}; // the last adds an empty (bad) line
    int lines = 0;
    // Builds just over 2.5 MiB of lines, so the file spans three 1 MiB blocks.
    for (int n = 0; bytes.size() < (5 << 19); ++n) {
        // (n * 7) % 4 cycles through 0, 3, 2, 1, so each break kind follows a different one in
        // turn.
        const QByteArray b = breaks[(n * 7) % 4];
        // 0 to 36 trailing blanks vary the line lengths, so breaks fall at shifting offsets
        // against block edges.
        bytes += dayLine(n, "") + QByteArray(n % 37, ' ') + b;
        // The four-byte break ends the day line and an empty line, so it counts twice.
        lines += b.size() == 4 ? 2 : 1;
    }
    QuoteSeries all;
    all.fileName = quoteFile(bytes);
    all.groupSize = 1;
    QVERIFY(all.LoadFile());
    QCOMPARE(all.count, lines);
    // Starts at the head, around the middle and near the end, where start + 260 passes the last
    // line and the end must be clamped.
    for (int start : {0, 1, 2, 3, lines / 2 - 1, lines / 2, lines / 2 + 1, lines - 250, lines - 1}) {
        for (int group : {1, 22}) {
            QuoteSeries s;
            s.fileName = all.fileName;
            s.groupSize = group;
            s.startRow = start;
            s.endRow = start + 260;
            QVERIFY(s.LoadRange());
            const int end = qMin(start + 260, lines - 1);
            QCOMPARE(s.endRow, end);
            QCOMPARE(s.count, (end - start + group) / group);
            // The stretch's own bad lines, numbered as lines of the file. Line 0 is good, so a
            // bad line is one whose row carries another line's index.
            int bad = 0;
            int firstBad = 0;
            for (int line = start; line <= end; ++line)
                if (all.rows[line].index != line && bad++ == 0)
                    firstBad = line + 1;
            QCOMPARE(s.lastLoad.badLines, bad);
            QCOMPARE(s.lastLoad.firstBadLine, firstBad);
            for (int i = 0; i < s.count; ++i) {
                const int line = qMin(start + i * group + group - 1, end);
                const Price& want = all.rows[line];
                if (want.index != line)
                    continue; // a bad line repeats what came before, which may lie outside the stretch
                const Price& got = s.rows[i];
                QVERIFY2(got.date == want.date && got.close == want.close,
                         qPrintable(QStringLiteral("start %1 row %2").arg(start).arg(i)));
            }
        }
    }
}

// Bars are lines divided by group, rounded up: 10 by 3 gives groups of 3, 3, 3 and 1.
void TestMarket::merge_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("bars");
    QTest::newRow("10 by 3") << 10 << 3 << 4;
    QTest::newRow("9 by 3") << 9 << 3 << 3;
    QTest::newRow("group larger than the file") << 5 << 22 << 1;
    QTest::newRow("no lines") << 0 << 7 << 0;
}

void TestMarket::merge() {
    QFETCH(int, lines);
    QFETCH(int, group);
    QFETCH(int, bars);
    QuoteSeries s;
    s.fileName = quoteFile(lines ? dayLines(1, lines) : QByteArray());
    s.groupSize = group;
    QVERIFY(s.LoadFile());
    QCOMPARE(s.count, bars);
    for (int g = 0; g < bars; ++g) {
        const Price& p = s.rows[g];
        // Group g covers days first to last, counted from 1.
        const int first = g * group + 1;
        const int last = qMin(first + group - 1, lines);
        QCOMPARE(p.index, g);
        // A bar takes the date and close of its last line, the open of its first, the highest high
        // and lowest low (here the last and first lines) and the summed volume: 10 by 3 with g = 1
        // covers days 4 to 6, giving open 4.5, close 7, high 8, low 3 and volume 1500.
        QCOMPARE(p.date.toString(), QString::number(20100000 + last));
        QCOMPARE(p.open, first + 0.5);
        QCOMPARE(p.close, double(last + 1));
        QCOMPARE(p.high, double(last + 2));
        QCOMPARE(p.low, double(first - 1));
        double volume = 0;
        for (int n = first; n <= last; ++n)
            volume += 100 * n;
        QCOMPARE(p.volume, volume);
        // Merged bars here carry no amount and no change.
        QCOMPARE(p.amount, 0.0);
        QCOMPARE(p.change, 0.0);
    }
    // The same through LoadRange: a stretch from row 100 to row 149 by week gives 8 bars.
    s.fileName = quoteFile(dayLines(0, 199));
    s.groupSize = 7;
    s.startRow = 100;
    s.endRow = 149;
    QVERIFY(s.LoadRange());
    QCOMPARE(s.count, 8);
    QCOMPARE(s.rows[0].open, 100.5);
    QCOMPARE(s.rows[7].index, 7);
    QCOMPARE(s.rows[7].open, 149.5);
    QCOMPARE(s.rows[7].date.toString(), QStringLiteral("20100149"));
}

// The bad third line repeats the second, so it counts twice: volume 100 + 200 + 200 + 300 = 800,
// high the largest 12, low the smallest 8, open from the first line and close, date and time from
// the last.
void TestMarket::mergeHighLowVolume() {
    QuoteSeries s;
    // The bad third line contributes the values of the line before it.
    s.fileName =
        quoteFile("d1,t1,5,10,9,6,100,1\r\nd2,t2,6,12,8,7,200,1\r\nbad\r\nd4,t4,7,11,10,8,300,1\r\n");
    s.groupSize = 4;
    QVERIFY(s.LoadFile());
    QCOMPARE(s.lastLoad.badLines, 1);
    QCOMPARE(s.lastLoad.firstBadLine, 3);
    QCOMPARE(s.count, 1);
    const Price& p = s.rows[0];
    QCOMPARE(p.date.toString(), QStringLiteral("d4"));
    QCOMPARE(p.time.toString(), QStringLiteral("t4"));
    QCOMPARE(p.open, 5.0);
    QCOMPARE(p.high, 12.0);
    QCOMPARE(p.low, 8.0);
    QCOMPARE(p.close, 8.0);
    QCOMPARE(p.volume, 800.0);
    // A single bar has no earlier close, so its change is 0.
    s.CalcChange();
    QCOMPARE(p.change, 0.0);
}

void TestMarket::scanCodes() {
    // Each quote file and the code it stands for; the other entries give no code.
    const QMap<QString, QString> codeOf = {{QStringLiteral("600000.txt"), QStringLiteral("600000")},
                                           {QStringLiteral("000001.TXT"), QStringLiteral("000001")},
                                           {QStringLiteral(".hidden.Txt"), QStringLiteral(".hidden")},
                                           {QStringLiteral("a.txt.txt"), QStringLiteral("a")},
                                           {QStringLiteral("b.TXT.txt"), QStringLiteral("b.TXT")}};
    for (const QString& name : codeOf.keys())
        quoteFile(dayLine(1), name);
    // A .csv file, a file named just txt and a folder named sub.txt give no code.
    quoteFile(dayLine(1), QStringLiteral("notes.csv"));
    quoteFile(dayLine(1), QStringLiteral("txt"));
    QVERIFY(QDir(stockDir()).mkdir(QStringLiteral("sub.txt")));
    // A code is the name less its last extension when that is .txt in any case: a.txt.txt gives a,
    // b.TXT.txt gives b.TXT and hidden .hidden.Txt gives .hidden.
    const QStringList codes = ScanStockCodes();
    // In the order of the folder scan, whatever it is.
    QStringList expected;
    // Hidden files count, and the expected order follows the unsorted listing, like the scan.
    for (const QString& n : QDir(stockDir()).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted))
        if (codeOf.contains(n))
            expected.append(codeOf.value(n));
    QCOMPARE(codes, expected);
    QCOMPARE(codes.size(), 5);
}

void TestMarket::drawRandomCode() {
    // With one code in the list, every draw gives it and no notice.
    QVERIFY(SaveCodeList({QStringLiteral("600000")}));
    for (int i = 0; i < 20; ++i) {
        // The :: prefix reaches the free function, which the test slot's own name hides.
        const RandomCode pick = ::drawRandomCode();
        QCOMPARE(pick.code, QStringLiteral("600000"));
        QCOMPARE(pick.notice, RandomCode::Notice::None);
        QVERIFY(pick.text.isEmpty());
    }
    QVERIFY(SaveCodeList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("浦发")}));
    QFile f(CodeListPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Each line ends in CR LF and the Chinese name is saved as GBK.
    QCOMPARE(f.readAll(), QByteArray("A\r\nB\r\n") + toGbk(QStringLiteral("浦发")) + "\r\n");
    QSet<QString> seen;
    // If draws are uniform, 300 of them miss one of three codes with a chance below 3 · (2/3)^300.
    for (int i = 0; i < 300; ++i)
        seen.insert(::drawRandomCode().code);
    QCOMPARE(seen, QSet<QString>({"A", "B", QStringLiteral("浦发")}));
}

// The old list "600000\r\n" is 8 bytes, so the limit of 9 cannot hold the 16-byte new list.
void TestMarket::codeListOnAFullDisk() {
    QVERIFY(SaveCodeList({QStringLiteral("600000")}));
    auto list = [] {
        QFile f(CodeListPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const QByteArray old = list();
    // A second attempt shows the failed first one left nothing behind that changes the outcome.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString error;
        bool saved;
        {
            FileSizeLimit limit(old.size() + 1);
            QVERIFY(limit.active());
            saved = SaveCodeList({QStringLiteral("600000"), QStringLiteral("000001")}, &error);
        }
        QVERIFY(!saved);
        QCOMPARE(error, FileSizeLimit::reason());
        QCOMPARE(list(), old);
        // No other file with datalist in its name, hidden ones included, remains after the
        // failure.
        QCOMPARE(QDir(AppDir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("datalist")),
                 QStringList{QStringLiteral("datalist.txt")});
    }
}

void TestMarket::drawRandomCodeNotices_data() {
    QTest::addColumn<QString>("list"); // "missing", "folder" (cannot be read) or "empty"
    QTest::addColumn<int>("notice");
    QTest::addColumn<QString>("before"); // the text is before + the list's path + after ...
    QTest::addColumn<QString>("after");  // ... and, for an error, the reason
    QTest::newRow("missing") << "missing" << int(RandomCode::Notice::Information) << "File "
                             << "Not exists!";
    QTest::newRow("unreadable") << "folder" << int(RandomCode::Notice::Error)
                                << "Cannot read the list of stocks "
                                << ": ";
    // An empty list gives no code and no notice.
    QTest::newRow("no lines") << "empty" << int(RandomCode::Notice::None) << QString() << QString();
}

void TestMarket::drawRandomCodeNotices() {
    QFETCH(QString, list);
    QFETCH(int, notice);
    QFETCH(QString, before);
    QFETCH(QString, after);
    if (list == QLatin1String("folder"))
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("datalist.txt")));
    else if (list == QLatin1String("empty"))
        QVERIFY(writeFile(CodeListPath(), QByteArray()));
    const RandomCode pick = ::drawRandomCode();
    QVERIFY(pick.code.isEmpty());
    QCOMPARE(int(pick.notice), notice);
    if (pick.notice == RandomCode::Notice::None) {
        QVERIFY(pick.text.isEmpty());
        return;
    }
    // The path is built from the temporary folder itself, which ties CodeListPath() to
    // datalist.txt there.
    const QString text = before + QDir::toNativeSeparators(m_dir->path() + "/datalist.txt") + after;
    if (pick.notice == RandomCode::Notice::Error)
        QVERIFY2(pick.text.startsWith(text) && pick.text.size() > text.size(), qPrintable(pick.text));
    else
        QCOMPARE(pick.text, text);
}

// No widgets here, so a core application is enough.
QTEST_GUILESS_MAIN(TestMarket)
#include "test_market.moc"
