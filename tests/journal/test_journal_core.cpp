/*
 * Tests the journal's export, its grid model and sort proxy, and the equity reader against a
 * database that lives in a temporary application folder. Each test gets a fresh folder from init,
 * and cleanup closes the Database singleton before that folder goes, so rows stored by one test
 * never reach the next. A test stores rows with storeRows or storeOrders, then drives
 * journal::writeExport or journal::exportJournal, a JournalModel refreshed for one account, and a
 * JournalSortProxy over it. It checks the proxy's order against the database's own, and checks
 * that read failures are returned to the caller, except those met while painting, which the model
 * signals once, later.
 */
#include "CodePage.h"
#include "Database.h"
#include "EquityData.h"
#include "FileSizeLimit.h"
#include "JournalExport.h"
#include "JournalModel.h"
#include "JournalRows.h"
#include "TemporaryAppDir.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace journaltest;

// Every test slot runs between init and cleanup, so m_dir is valid inside each of them.
class TestJournalCore final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exportLines_data();
    void exportLines();
    void exportFile();
    void exportReadsTheAccountInXhOrder();
    void exportFailureLeavesNoFile_data();
    void exportFailureLeavesNoFile();
    void exportOnAFullDiskKeepsTheOldFile();
    void modelRowsColoursAndTitles();
    void titleClicksCycleThreeStates();
    void sortComparesAsTheDatabase_data();
    void sortComparesAsTheDatabase();
    void sortCoversEveryRow();
    void equityPoints();
    void readErrorsAreReturned_data();
    void readErrorsAreReturned();
    void paintReadErrorIsReportedOnceAfterThePaint();

private:
    // Ends in a slash so file and folder names can be appended directly, as in appDir() +
    // "tradeLog".
    QString appDir() const { return m_dir->path() + u'/'; }
    // Collects the display text of one column for every row of the given model. Given the proxy,
    // it yields the rows in their sorted order; given the source, it yields them in xh order.
    QStringList column(const QAbstractItemModel& m, int col) const {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out.append(m.index(r, col).data().toString());
        return out;
    }

    // The xh of account "a"'s rows in the database's own order by `orderBy`.
    QStringList databaseOrder(const QString& orderBy) const {
        return OtherProgram().serialsOrderedBy(QStringLiteral("a"), orderBy);
    }

    // Replaced in init for every test; its path is the application folder that the export, the
    // database and the pictures use.
    std::unique_ptr<TemporaryAppDir> m_dir;
    // A fixed clock for the export and picture names: 2024-01-02 15:04:05 becomes
    // "20240102150405", so the expected paths can be written out literally.
    const QDateTime m_now{QDate(2024, 1, 2), QTime(15, 4, 5)};
};

// A failed QVERIFY in init skips the test function, so no test runs without a valid folder.
void TestJournalCore::init() {
    m_dir = std::make_unique<TemporaryAppDir>();
    QVERIFY(m_dir->isValid());
}

// The database is closed first so that no open connection still refers to its file when the
// temporary folder is removed.
void TestJournalCore::cleanup() {
    Database::instance().close();
    m_dir.reset();
}

// Each row pairs a JournalRow built by the JournalRows helpers with the exact text of its export
// line.
void TestJournalCore::exportLines_data() {
    QTest::addColumn<JournalRow>("row");
    QTest::addColumn<QString>("line");
    // Positions 11 and 12 (profit, ratio) are empty on a buy: three commas after the balance.
    QTest::newRow("buy") << buyRow(QStringLiteral("00001"), QStringLiteral("张三"))
                         << QStringLiteral(
                                "00001,张三,0001,buy,600000,100,10.5,8.15,-1058.15,8941.85,,,-1058.15");
    // The sell row's fields come from sellRow: profit 41.70, ratio 3.94%, turnover 1091.85 and
    // balance 10033.70.
    QTest::newRow("sell")
        << sellRow(QStringLiteral("00002"), QStringLiteral("bob"))
        << QStringLiteral("00002,bob,0001,Sell,600000,100,11,8.15,1091.85,10033.70,41.70,3.94%,1091.85");
}

void TestJournalCore::exportLines() {
    QFETCH(JournalRow, row);
    QFETCH(QString, line);
    // exportLine works on the row alone, with no database or file involved.
    QCOMPARE(journal::exportLine(row), line);
    // Twelve commas give thirteen fields; the last one repeats the turnover, for example -1058.15
    // on the buy line and 1091.85 on the sell line.
    QCOMPARE(line.count(u','), 12);
    QCOMPARE(journal::exportHeader(),
             QStringLiteral("serial number, account name, the number of transactions, "
                            "trading, stock code, the number of transactions, "
                            "transaction prices, fees, turnover, profit, turnover"));
    // The header has eleven titles; both counts are pinned here so that a change to either one
    // shows up.
    QCOMPARE(journal::exportHeader().count(u','), 10);
}

void TestJournalCore::exportFile() {
    const QList<JournalRow> rows{buyRow(QStringLiteral("00001"), QStringLiteral("张三")),
                                 sellRow(QStringLiteral("00002"), QStringLiteral("张三"))};
    // A fresh installation: no tradeLog folder yet.
    QVERIFY(!QDir(appDir() + QStringLiteral("tradeLog")).exists());
    // writeExport creates the missing tradeLog folder and names the file after m_now.
    journal::ExportResult done = journal::writeExport(rows, m_now);
    QCOMPARE(done.outcome, journal::ExportOutcome::Written);
    const QString path = appDir() + QStringLiteral("tradeLog/20240102150405.txt");
    QCOMPARE(done.path, path);
    // The success message joins its text and the path with a carriage return.
    QCOMPARE(done.message, QStringLiteral("data export success! Save to\r") + path);
    QVERIFY(!done.failed());

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    // Splitting on '\n' after three lines ended by "\r\n" leaves an empty fourth piece.
    QCOMPARE(lines.size(), 4); // three lines, each ended, and nothing after the last
    QVERIFY(lines.last().isEmpty());
    for (int i = 0; i < 3; ++i)
        QVERIFY(lines.at(i).endsWith('\r'));
    QVERIFY(lines.at(0).startsWith("serial number, account name,"));
    // 张三 in code page 936.
    QVERIFY(lines.at(1).startsWith("00001,\xD5\xC5\xC8\xFD,0001,buy,"));
    QVERIFY(lines.at(2).startsWith("00002,\xD5\xC5\xC8\xFD,0001,Sell,"));
    // Hidden files are listed too, so a temporary file left beside the export would also make this
    // fail.
    QCOMPARE(QDir(appDir() + QStringLiteral("tradeLog")).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("20240102150405.txt")});

    // The same second again replaces the file.
    QCOMPARE(journal::writeExport(rows.mid(0, 1), m_now).outcome, journal::ExportOutcome::Written);
    // The file is closed and opened again so that the read starts at the beginning of the replaced
    // content.
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().count('\n'), 2);

    // No rows: no file, nothing to show.
    done = journal::writeExport({}, m_now.addSecs(1));
    QCOMPARE(done.outcome, journal::ExportOutcome::NoRows);
    QVERIFY(done.message.isEmpty());
    QVERIFY(!QFile::exists(done.path));
}

// The rows are stored out of xh order, with another account's row between them, to show the export
// orders by xh and filters by account.
void TestJournalCore::exportReadsTheAccountInXhOrder() {
    const JournalRow buy = buyRow(QStringLiteral("00001"), QStringLiteral("张三"));
    const JournalRow sell = sellRow(QStringLiteral("00002"), QStringLiteral("张三"));
    // storeRows returns a status whose error() is empty on success.
    QCOMPARE(storeRows({sell, buyRow(QStringLiteral("00003"), QStringLiteral("bob")), buy}).error(),
             QString());
    const journal::ExportResult done = journal::exportJournal(QStringLiteral("张三"), m_now);
    QCOMPARE(done.outcome, journal::ExportOutcome::Written);
    QCOMPARE(done.message, QStringLiteral("data export success! Save to\r") + done.path);
    // The row ids of the file's lines, in its order: the grid shows these rows.
    QCOMPARE(done.keys.size(), 2);
    JournalModel model;
    // showKeys loads exactly the rows named by the keys, in the keys' order.
    model.showKeys(QStringLiteral("张三"), done.keys);
    QCOMPARE(model.row(0).xh, QStringLiteral("00001"));
    QCOMPARE(model.row(1).xh, QStringLiteral("00002"));
    QFile f(done.path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The lines the database joins are the lines of the pure builder.
    QCOMPARE(f.readAll(), journal::exportText({journal::exportLine(buy), journal::exportLine(sell)}));
    // With no lines, exportText holds only the header and its "\r\n", converted by toGbk.
    QCOMPARE(journal::exportText({}), toGbk(journal::exportHeader() + QStringLiteral("\r\n")));

    // An account with no rows gives NoRows and creates no file, just as writeExport does with an
    // empty list.
    const journal::ExportResult none = journal::exportJournal(QStringLiteral("nobody"), m_now.addSecs(1));
    QCOMPARE(none.outcome, journal::ExportOutcome::NoRows);
    QVERIFY(none.message.isEmpty());
    QVERIFY(!QFile::exists(none.path));
}

// Two ways the write can fail: a plain file already holds the name tradeLog, so the folder cannot
// be made, or a folder holds the export file's name.
void TestJournalCore::exportFailureLeavesNoFile_data() {
    QTest::addColumn<bool>("folderIsAFile");
    QTest::newRow("tradeLog is a file") << true;
    QTest::newRow("name taken by a folder") << false;
}

void TestJournalCore::exportFailureLeavesNoFile() {
    QFETCH(bool, folderIsAFile);
    const QString folder = appDir() + QStringLiteral("tradeLog");
    if (folderIsAFile) {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        // mkpath creates a directory named exactly like the file the export will try to write.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/20240102150405.txt")));
    }
    const journal::ExportResult failed =
        journal::writeExport({buyRow(QStringLiteral("00001"), QStringLiteral("a"))}, m_now);
    // The path is filled in even though the write failed, so the message and the checks can name
    // it.
    const QString& path = failed.path;
    QCOMPARE(failed.outcome, journal::ExportOutcome::WriteFailed);
    QVERIFY(failed.failed());
    QVERIFY2(failed.message.startsWith(QStringLiteral("Cannot write ") + path + QStringLiteral(": ")),
             qPrintable(failed.message));
    // The message is longer than its fixed parts plus the path, so a non-empty reason follows the
    // colon.
    QVERIFY(failed.message.size() > QStringLiteral("Cannot write : ").size() + path.size());
    if (!folderIsAFile) // nothing left beside the folder that took the name, no temporary file
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("20240102150405.txt")});
    // Where the path holds a folder or cannot exist at all, it must not have turned into a regular
    // file.
    QVERIFY(!QFileInfo(path).isFile());
}

// FileSizeLimit caps how many bytes a file may reach while the object is alive; it is used here to
// simulate a full disk.
void TestJournalCore::exportOnAFullDiskKeepsTheOldFile() {
    const QList<JournalRow> rows{buyRow(QStringLiteral("00001"), QStringLiteral("a")),
                                 sellRow(QStringLiteral("00002"), QStringLiteral("a"))};
    const journal::ExportResult first = journal::writeExport(rows.mid(0, 1), m_now);
    QCOMPARE(first.outcome, journal::ExportOutcome::Written);
    // Returns "<missing>" when the file cannot be opened, so a lost file fails the comparison with
    // the old bytes instead of comparing empty with empty.
    auto read = [&first] {
        QFile f(first.path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const QByteArray old = read();
    // The same second again, with room for the old file's bytes only: each attempt says why, and
    // the old file stays whole with nothing beside it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Declared outside the inner block so the result survives after the limit has ended.
        journal::ExportResult failed;
        {
            // The limit allows one byte more than the old one-row file; the two-row export needs
            // more than that, so the write fails part-way.
            FileSizeLimit limit(old.size() + 1);
            QVERIFY(limit.active());
            failed = journal::writeExport(rows, m_now);
        }
        QCOMPARE(failed.outcome, journal::ExportOutcome::WriteFailed);
        // The message is "Cannot write <path>: " followed by the reason FileSizeLimit reports for
        // its kind of failure.
        QCOMPARE(failed.message,
                 QStringLiteral("Cannot write %1: %2").arg(first.path, FileSizeLimit::reason()));
        QCOMPARE(read(), old);
        QCOMPARE(QDir(appDir() + QStringLiteral("tradeLog")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("20240102150405.txt")});
    }
}

// The rows include an upper-case "BUY" and an account stored as "ALICE", so the test covers both
// the colour rule and the account match.
void TestJournalCore::modelRowsColoursAndTitles() {
    JournalRow upper = buyRow(QStringLiteral("00003"), QStringLiteral("alice"));
    upper.jyfx = QStringLiteral("BUY");
    QCOMPARE(storeRows({upper, buyRow(QStringLiteral("00001"), QStringLiteral("alice")),
                        buyRow(QStringLiteral("00002"), QStringLiteral("bob")),
                        sellRow(QStringLiteral("00004"), QStringLiteral("ALICE"))})
                 .error(),
             QString());

    // The spy is checked at the end: nothing here may be reported through readFailed.
    JournalModel model;
    QSignalSpy failures(&model, &JournalModel::readFailed);
    model.setRowForegrounds(QStringLiteral("red"), QStringLiteral("blue"));
    JournalSortProxy proxy;
    proxy.setSourceModel(&model);
    // The testers check the model contract of both the proxy and the source on every change that
    // follows, failing through QtTest.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester sourceTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(!model.isOpen());
    QCOMPARE(proxy.rowCount(), 0);
    // The titles show over an empty grid too.
    QCOMPARE(proxy.headerData(JournalModel::Cjjg, Qt::Horizontal).toString(), QStringLiteral("price"));

    // refresh("alice") also takes ALICE's row 00004 and leaves out bob's, giving 00001, 00003 and
    // 00004 in xh order.
    QCOMPARE(model.refresh(QStringLiteral("alice")).error(), QString());
    QVERIFY(model.isOpen());
    QCOMPARE(column(proxy, JournalModel::Xh), (QStringList{"00001", "00003", "00004"}));

    QStringList titles;
    for (int c = 0; c < proxy.columnCount(); ++c)
        titles.append(proxy.headerData(c, Qt::Horizontal).toString());
    QCOMPARE(titles,
             (QStringList{"No.", "XSN ", "trade date", "Trade marks", "Code", "Volume", "price", "Amount",
                          "Fund Balances", "profit", "poundage", "profitability ratio", "Trading Interval"}));
    QCOMPARE(JournalModel::fieldName(JournalModel::Zjye), QStringLiteral("zjye"));
    // Proxy row 2 is 00004, the sell row, whose profit is 41.70.
    QCOMPARE(proxy.index(2, JournalModel::Yl).data().toString(), QStringLiteral("41.70"));
    // The columns the grid does not show stay reachable through the row.
    QCOMPARE(model.row(1).tplj, QStringLiteral("log\\G00003.jpg"));
    QVERIFY(!(proxy.flags(proxy.index(0, 0)) & Qt::ItemIsEditable));

    // Only an exact "buy" is red.
    QCOMPARE(proxy.index(0, JournalModel::Jyjg).data(Qt::ForegroundRole), QVariant(QStringLiteral("red")));
    // Row 1 is 00003 with direction "BUY", so it is blue; row 2 is a Sell, so it is blue as well.
    QCOMPARE(proxy.index(1, JournalModel::Xh).data(Qt::ForegroundRole), QVariant(QStringLiteral("blue")));
    QCOMPARE(proxy.index(2, JournalModel::Cjjg).data(Qt::ForegroundRole), QVariant(QStringLiteral("blue")));

    // close empties the model, and the proxy follows with no rows.
    model.close();
    QVERIFY(!model.isOpen());
    QCOMPARE(proxy.rowCount(), 0);
    // Processing queued events first makes sure that a late readFailed would have been counted.
    QCoreApplication::processEvents();
    QCOMPARE(failures.count(), 0);

    // A grid that outlives its model (both children of one view) shows no rows, sorted or not.
    auto* gone = new JournalModel;
    JournalSortProxy orphan;
    orphan.setSourceModel(gone);
    QAbstractItemModelTester orphanTester(&orphan, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(gone->refresh(QStringLiteral("alice")).ok());
    // The sort happens before the delete, so the proxy has to drop a sorted mapping as well.
    orphan.titleClicked(JournalModel::Cjjg);
    QCOMPARE(orphan.rowCount(), 3);
    delete gone;
    // After the source is destroyed the proxy reports no rows and no valid indexes.
    QCOMPARE(orphan.rowCount(), 0);
    QVERIFY(!orphan.index(0, 0).isValid());
}

// Prices 9.8, 10.5, 100 and 10.5 are compared as text, and the two 10.5 rows test how ties are
// ordered.
void TestJournalCore::titleClicksCycleThreeStates() {
    QCOMPARE(storeRows({buyRow(QStringLiteral("00001"), QStringLiteral("a"), QStringLiteral("9.8")),
                        sellRow(QStringLiteral("00002"), QStringLiteral("a"), QStringLiteral("10.5")),
                        buyRow(QStringLiteral("00003"), QStringLiteral("a"), QStringLiteral("100")),
                        sellRow(QStringLiteral("00004"), QStringLiteral("a"), QStringLiteral("10.5"))})
                 .error(),
             QString());

    JournalModel model;
    JournalSortProxy proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    using M = JournalSortProxy::Marker;
    // Reads the sort marker that the proxy reports for a column through its MarkerRole header
    // data.
    auto marker = [&](int c) {
        return M(proxy.headerData(c, Qt::Horizontal, JournalSortProxy::MarkerRole).toInt());
    };

    // Closed: a title click does nothing.
    QVERIFY(proxy.titleClicked(JournalModel::Cjjg).ok());
    QCOMPARE(marker(JournalModel::Cjjg), M::None);

    QVERIFY(model.refresh(QStringLiteral("a")).ok());
    const int price = JournalModel::Cjjg;
    // The grid's current row stays on its journal row whatever the order.
    const QPersistentModelIndex current = proxy.index(2, JournalModel::Xh);
    // Text order: "10.5" before "100" before "9.8"; equal prices keep their xh order.
    proxy.titleClicked(price);
    QCOMPARE(marker(price), M::Up);
    // Ascending: 00002 and 00004 at 10.5, then 00003 at 100, then 00001 at 9.8; 00003 stays at row
    // 2.
    QCOMPARE(column(proxy, JournalModel::Xh), (QStringList{"00002", "00004", "00003", "00001"}));
    QCOMPARE(current.row(), 2);
    // A change of all the source's rows is one of all the grid's rows, although the source's first
    // and last are the grid's last and second now.
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    model.setRowForegrounds(QStringLiteral("red"), QStringLiteral("blue"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), proxy.index(0, 0));
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), proxy.index(3, JournalModel::ColumnCount - 1));
    // Row 3 in this order is 00001, a buy, so it is red.
    QCOMPARE(proxy.index(3, JournalModel::Xh).data(Qt::ForegroundRole), QVariant(QStringLiteral("red")));
    proxy.titleClicked(price);
    QCOMPARE(marker(price), M::Down);
    // Descending: 00001, 00003, then the ties 00002 and 00004 still in xh order; 00003 moves to
    // row 1.
    QCOMPARE(column(proxy, price), (QStringList{"9.8", "100", "10.5", "10.5"}));
    QCOMPARE(current.row(), 1);
    QCOMPARE(current.data().toString(), QStringLiteral("00003"));
    proxy.titleClicked(price);
    // The third click removes the sort: xh order again, and 00003 is back at row 2.
    QCOMPARE(marker(price), M::None);
    QCOMPARE(column(proxy, JournalModel::Xh), (QStringList{"00001", "00002", "00003", "00004"}));
    QCOMPARE(current.row(), 2);

    // Another column's click replaces the sort; the first column's marker stays.
    proxy.titleClicked(price);
    proxy.titleClicked(JournalModel::Jyfx);
    QCOMPARE(marker(price), M::Up);
    QCOMPARE(marker(JournalModel::Jyfx), M::Up);
    QCOMPARE(column(proxy, JournalModel::Xh), (QStringList{"00001", "00003", "00002", "00004"}));

    // A re-read returns to xh order and keeps the markers; the next click goes on from them.
    QVERIFY(storeRows({buyRow(QStringLiteral("00005"), QStringLiteral("a"), QStringLiteral("1"))}).ok());
    proxy.clearSort();
    QVERIFY(model.refresh(QStringLiteral("a")).ok());
    QCOMPARE(column(proxy, JournalModel::Xh), (QStringList{"00001", "00002", "00003", "00004", "00005"}));
    QCOMPARE(marker(price), M::Up);
    // Price continues from its kept Up marker to Down, so "9.8", the greatest text, comes first.
    proxy.titleClicked(price);
    QCOMPARE(marker(price), M::Down);
    QCOMPARE(column(proxy, price).first(), QStringLiteral("9.8"));
}

// Each case lists the prices of rows 00001, 00002 and so on, and the xh order an ascending sort
// must give.
void TestJournalCore::sortComparesAsTheDatabase_data() {
    QTest::addColumn<QStringList>("prices");    // of rows 00001, 00002, ... in turn
    QTest::addColumn<QStringList>("ascending"); // xh
    // The database's NOCASE folds ASCII letters alone, to lower case, and compares UTF-8 bytes.
    QTest::newRow("ASCII letters ignore case, ties in xh order")
        << QStringList{"b", "A", "a", "B"} << QStringList{"00002", "00003", "00001", "00004"};
    QTest::newRow("other letters keep their case")
        << QStringList{"é", "É", "e", "E"} << QStringList{"00003", "00004", "00002", "00001"};
    // After folding, 'A' becomes 'a' (0x61), which comes after '_' (0x5F); unfolded 'A' (0x41)
    // would have come first.
    QTest::newRow("folded to lower case: '_' before 'A'")
        << QStringList{"a", "_", "A"} << QStringList{"00002", "00001", "00003"};
    // UTF-16 would put the surrogates of U+1F600 before U+FF21.
    QTest::newRow("code point order, fullwidth letters not folded")
        << QStringList{"😀", "ａ", "Ａ"} << QStringList{"00003", "00002", "00001"};
    // Ascending: "" (00005), "abcdefgh" (00004), "ABCDEFGHI" (00002), then "abcdefghiJ" and
    // "abcdefghij", which tie under folding and so stay in xh order (00001, 00003), and last
    // "abcdefghé", whose UTF-8 bytes come after 'i'.
    QTest::newRow("prefixes first, longer than 8 bytes")
        << QStringList{"abcdefghiJ", "ABCDEFGHI", "abcdefghij", "abcdefgh", "", "abcdefghé"}
        << QStringList{"00005", "00004", "00002", "00001", "00003", "00006"};
}

void TestJournalCore::sortComparesAsTheDatabase() {
    QFETCH(QStringList, prices);
    QFETCH(QStringList, ascending);
    QList<JournalRow> rows;
    for (int i = 0; i < prices.size(); ++i)
        rows.append(buyRow(QString::asprintf("%.5d", i + 1), QStringLiteral("a"), prices.at(i)));
    QCOMPARE(storeRows(rows).error(), QString());
    JournalModel model;
    JournalSortProxy proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model.refresh(QStringLiteral("a")).ok());

    proxy.titleClicked(JournalModel::Cjjg);
    QCOMPARE(column(proxy, JournalModel::Xh), ascending);
    // The expected list and the database's ORDER BY must agree, so the proxy's comparison is
    // checked against the database itself.
    QCOMPARE(column(proxy, JournalModel::Xh), databaseOrder(QStringLiteral("cjjg, xh")));
    proxy.titleClicked(JournalModel::Cjjg);
    // Descending by price with ties still in ascending xh order, as the "cjjg desc, xh" clause
    // asks.
    QCOMPARE(column(proxy, JournalModel::Xh), databaseOrder(QStringLiteral("cjjg desc, xh")));
    // Mapping each proxy row to the source and back returns the same index, so both mappings are
    // complete and consistent.
    for (int r = 0; r < proxy.rowCount(); ++r)
        QCOMPARE(proxy.mapFromSource(proxy.mapToSource(proxy.index(r, 1))), proxy.index(r, 1));
}

void TestJournalCore::sortCoversEveryRow() {
    // More rows than several blocks of the grid's reads: a sort reads the whole column.
    const int n = 300;
    QList<JournalRow> rows;
    for (int i = 1; i <= n; ++i)
        rows.append(buyRow(QString::asprintf("%.5d", i), QStringLiteral("a")));
    QCOMPARE(storeRows(rows).error(), QString());
    JournalModel model;
    JournalSortProxy proxy;
    proxy.setSourceModel(&model);
    QVERIFY(model.refresh(QStringLiteral("a")).ok());
    // The first click sorts ascending and the second descending, so 00300 should come first.
    proxy.titleClicked(JournalModel::Xh);
    proxy.titleClicked(JournalModel::Xh);
    QCOMPARE(proxy.rowCount(), n);
    QCOMPARE(proxy.index(0, JournalModel::Xh).data().toString(), QStringLiteral("00300"));
    QCOMPARE(proxy.index(n - 1, JournalModel::Xh).data().toString(), QStringLiteral("00001"));
}

void TestJournalCore::equityPoints() {
    // Snapshots stored out of time order, another user's among them, one cash text no number.
    const auto sale = [](const char* xh, const char* user) {
        return sellRow(QLatin1String(xh), QLatin1String(user));
    };
    QCOMPARE(storeOrders({{sale("00001", "alice"), snapshot("0002", "10500.50", "20240102000000", "alice")},
                          {sale("00002", "alice"), snapshot("0001", "10000", "20240101000000", "alice")},
                          {sale("00003", "bob"), snapshot("0003", "7", "20240101000000", "bob")},
                          {sale("00004", "alice"), snapshot("0004", "n/a", "20240103000000", "alice")}})
                 .error(),
             QString());
    const auto points = journal::loadEquity(QStringLiteral("alice"));
    QVERIFY(points);
    // Ordered by timestamp (20240101, 20240102, 20240103), so 0001, 0002, 0004; bob's 0003 is left
    // out.
    QCOMPARE(points->labels, (QStringList{"0001", "0002", "0004"}));
    // The cash "n/a" becomes 0.0 instead of dropping the point.
    QCOMPARE(points->values, (std::vector<double>{10000.0, 10500.5, 0.0}));
    // The picture name uses the same timestamp format as the export, in the pic folder.
    QCOMPARE(journal::equityPicturePath(m_now), appDir() + QStringLiteral("pic/20240102150405.jpg"));
}

void TestJournalCore::readErrorsAreReturned_data() {
    // An empty list means the database file is replaced by text rather than tables being dropped.
    QTest::addColumn<QStringList>("dropped"); // tables dropped beside; none: the file made text
    QTest::addColumn<QString>("journalError");
    QTest::addColumn<QString>("equityError");
    QTest::newRow("not a database") << QStringList() << QStringLiteral("log.mdb: file is not a database")
                                    << QStringLiteral("log.mdb: file is not a database");
    QTest::newRow("tables dropped") << QStringList{"jyrz", "property"}
                                    << QStringLiteral("log.mdb: no such table: jyrz")
                                    << QStringLiteral("log.mdb: no such table: property");
}

void TestJournalCore::readErrorsAreReturned() {
    QFETCH(QStringList, dropped);
    QFETCH(QString, journalError);
    QFETCH(QString, equityError);
    // The first order has no snapshot, so the equity table holds only one row for account a.
    QCOMPARE(storeOrders({{buyRow(QStringLiteral("00001"), QStringLiteral("a")), std::nullopt},
                          {sellRow(QStringLiteral("00002"), QStringLiteral("a")),
                           snapshot("0001", "10033.70", "20240102000000", "a")}})
                 .error(),
             QString());
    JournalModel model;
    QSignalSpy failures(&model, &JournalModel::readFailed);
    // A successful first read proves the error that follows comes from the damage, not from the
    // setup.
    QVERIFY(model.refresh(QStringLiteral("a")).ok());
    QCOMPARE(model.rowCount(), 2);
    if (dropped.isEmpty())
        QVERIFY(!replaceDatabaseWithText().isEmpty());
    else
        QVERIFY(dropTables(dropped));

    // The refresh returns the error and leaves the model closed and empty.
    QCOMPARE(model.refresh(QStringLiteral("a")).error(), journalError);
    QVERIFY(!model.isOpen());
    QCOMPARE(model.rowCount(), 0);

    // The export writes nothing and hands back no rows.
    const journal::ExportResult exported = journal::exportJournal(QStringLiteral("a"), m_now);
    QCOMPARE(exported.outcome, journal::ExportOutcome::ReadFailed);
    QVERIFY(exported.failed());
    QCOMPARE(exported.message, journalError);
    QVERIFY(exported.keys.isEmpty());
    QVERIFY(!QDir(appDir() + QStringLiteral("tradeLog")).exists());

    // loadEquity reads its own table, so once the tables are dropped its error names property
    // instead of jyrz.
    QCOMPARE(journal::loadEquity(QStringLiteral("a")).error(), equityError);
    // Returned, not also signalled.
    QCoreApplication::processEvents();
    QCOMPARE(failures.count(), 0);
}

// The model reads rows in blocks of kBlockRows; three blocks allow reads after the damage in two
// blocks that have not yet been read.
void TestJournalCore::paintReadErrorIsReportedOnceAfterThePaint() {
    QList<JournalRow> rows;
    for (int i = 1; i <= 3 * JournalModel::kBlockRows; ++i)
        rows.append(buyRow(QString::asprintf("%.5d", i), QStringLiteral("a")));
    QCOMPARE(storeRows(rows).error(), QString());
    JournalModel model;
    JournalSortProxy proxy;
    proxy.setSourceModel(&model);
    QSignalSpy failures(&model, &JournalModel::readFailed);
    QVERIFY(model.refresh(QStringLiteral("a")).ok());
    // Reading row 0 loads the whole first block before the table is dropped.
    QCOMPARE(model.text(0, JournalModel::Xh), QStringLiteral("00001")); // the first block is read
    QVERIFY(dropTables({QStringLiteral("jyrz")}));

    // The grid asks for values of rows in other blocks: they stay empty, and the failure comes
    // once, after the asking is over.
    const QModelIndex second = model.index(JournalModel::kBlockRows, JournalModel::Gpdm);
    const QModelIndex third = model.index(2 * JournalModel::kBlockRows, JournalModel::Gpdm);
    // Reading values in the second and third blocks fails; the cells show empty text instead of
    // raising anything.
    QCOMPARE(second.data().toString(), QString());
    QCOMPARE(third.data().toString(), QString());
    // row() on an unread row also gives empty fields.
    QCOMPARE(model.row(third.row()).jyly, QString());
    // Nothing is emitted during the reads themselves; QTRY_COMPARE then runs the event loop until
    // exactly one signal arrives for all three failed reads.
    QCOMPARE(failures.count(), 0);
    QTRY_COMPARE(failures.count(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), QStringLiteral("log.mdb: no such table: jyrz"));
    // Rows already read stay in the cache after the failure.
    QCOMPARE(model.text(0, JournalModel::Xh), QStringLiteral("00001")); // what was read stays

    // A title click returns the error and leaves marker and order as they were.
    const DbStatus sorted = proxy.titleClicked(JournalModel::Gpdm);
    QCOMPARE(sorted.error(), QStringLiteral("log.mdb: no such table: jyrz"));
    QCOMPARE(proxy.marker(JournalModel::Gpdm), JournalSortProxy::Marker::None);
    QCOMPARE(proxy.index(0, JournalModel::Xh).data().toString(), QStringLiteral("00001"));
    // Processing events again shows the click queued no second readFailed.
    QCoreApplication::processEvents();
    QCOMPARE(failures.count(), 1);
}

QTEST_GUILESS_MAIN(TestJournalCore)
#include "test_journal_core.moc"
