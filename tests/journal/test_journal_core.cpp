#include "AppDir.h"
#include "CodePage.h"
#include "DM.h"
#include "Dialogs.h"
#include "EquityData.h"
#include "JournalExport.h"
#include "JournalModel.h"
#include "JournalRows.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace journaltest;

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
    void modelRowsColoursAndTitles();
    void titleClicksCycleThreeStates();
    void sortCoversEveryRow();
    void equityPoints();

private:
    QString appDir() const { return m_dir->path() + u'/'; }
    QStringList column(const QAbstractItemModel& m, int col) const {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out.append(m.index(r, col).data().toString());
        return out;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingDialogs> m_rec;
    const QDateTime m_now{QDate(2024, 1, 2), QTime(15, 4, 5)};
};

void TestJournalCore::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    setAppDir(m_dir->path());
    m_rec = std::make_unique<RecordingDialogs>();
    fastWrites();
}

void TestJournalCore::cleanup() {
    DM::instance().close();
    m_rec.reset();
    m_dir.reset();
}

void TestJournalCore::exportLines_data() {
    QTest::addColumn<JournalRow>("row");
    QTest::addColumn<QString>("line");
    // Positions 11 and 12 (profit, ratio) are empty on a buy: three commas after the balance.
    QTest::newRow("buy") << buyRow(QStringLiteral("00001"), QStringLiteral("张三"))
                         << QStringLiteral(
                                "00001,张三,0001,buy,600000,100,10.5,8.15,-1058.15,8941.85,,,-1058.15");
    QTest::newRow("sell")
        << sellRow(QStringLiteral("00002"), QStringLiteral("bob"))
        << QStringLiteral("00002,bob,0001,Sell,600000,100,11,8.15,1091.85,10033.70,41.70,3.94%,1091.85");
}

void TestJournalCore::exportLines() {
    QFETCH(JournalRow, row);
    QFETCH(QString, line);
    QCOMPARE(journal::exportLine(row), line);
    QCOMPARE(line.count(u','), 12);
    QCOMPARE(journal::exportHeader(),
             QStringLiteral("serial number, account name, the number of transactions, "
                            "trading, stock code, the number of transactions, "
                            "transaction prices, fees, turnover, profit, turnover"));
    QCOMPARE(journal::exportHeader().count(u','), 10);
}

void TestJournalCore::exportFile() {
    const QList<JournalRow> rows{buyRow(QStringLiteral("00001"), QStringLiteral("张三")),
                                 sellRow(QStringLiteral("00002"), QStringLiteral("张三"))};
    // A fresh installation: no tradeLog folder yet.
    QVERIFY(!QDir(appDir() + QStringLiteral("tradeLog")).exists());
    QString path;
    QCOMPARE(journal::writeExport(rows, m_now, &path), journal::ExportOutcome::Written);
    QCOMPARE(path, appDir() + QStringLiteral("tradeLog/20240102150405.txt"));

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.size(), 4); // three lines, each ended, and nothing after the last
    QVERIFY(lines.last().isEmpty());
    for (int i = 0; i < 3; ++i)
        QVERIFY(lines.at(i).endsWith('\r'));
    QVERIFY(lines.at(0).startsWith("serial number, account name,"));
    // 张三 in code page 936.
    QVERIFY(lines.at(1).startsWith("00001,\xD5\xC5\xC8\xFD,0001,buy,"));
    QVERIFY(lines.at(2).startsWith("00002,\xD5\xC5\xC8\xFD,0001,Sell,"));
    QCOMPARE(QDir(appDir() + QStringLiteral("tradeLog")).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("20240102150405.txt")});
    QCOMPARE(m_rec->texts(), QStringList{QStringLiteral("data export success! Save to\r") + path});

    // The same second again replaces the file.
    m_rec->clear();
    QCOMPARE(journal::writeExport(rows.mid(0, 1), m_now), journal::ExportOutcome::Written);
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().count('\n'), 2);

    // No rows: no file, no message.
    m_rec->clear();
    QCOMPARE(journal::writeExport({}, m_now.addSecs(1)), journal::ExportOutcome::NoRows);
    QVERIFY(!QFile::exists(appDir() + QStringLiteral("tradeLog/20240102150406.txt")));
    QVERIFY(m_rec->entries.isEmpty());
}

void TestJournalCore::exportReadsTheAccountInXhOrder() {
    const JournalRow buy = buyRow(QStringLiteral("00001"), QStringLiteral("张三"));
    const JournalRow sell = sellRow(QStringLiteral("00002"), QStringLiteral("张三"));
    DM& dm = DM::instance();
    QVERIFY(dm.appendJournalRow(sell));
    QVERIFY(dm.appendJournalRow(buyRow(QStringLiteral("00003"), QStringLiteral("bob"))));
    QVERIFY(dm.appendJournalRow(buy));
    QString path;
    QCOMPARE(journal::exportJournal(QStringLiteral("张三"), m_now, &path), journal::ExportOutcome::Written);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The lines the database joins are the lines of the pure builder.
    QCOMPARE(f.readAll(), journal::exportText({journal::exportLine(buy), journal::exportLine(sell)}));
    QCOMPARE(journal::exportText({}), toGbk(journal::exportHeader() + QStringLiteral("\r\n")));

    m_rec->clear();
    QCOMPARE(journal::exportJournal(QStringLiteral("nobody"), m_now.addSecs(1)),
             journal::ExportOutcome::NoRows);
    QVERIFY(m_rec->entries.isEmpty());
}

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
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/20240102150405.txt")));
    }
    QString path;
    QCOMPARE(journal::writeExport({buyRow(QStringLiteral("00001"), QStringLiteral("a"))}, m_now, &path),
             journal::ExportOutcome::Failed);
    QCOMPARE(m_rec->entries.size(), 1);
    QCOMPARE(m_rec->entries.first().kind, RecordingDialogs::Kind::Error);
    QVERIFY2(
        m_rec->entries.first().text.startsWith(QStringLiteral("Cannot write ") + path + QStringLiteral(": ")),
        qPrintable(m_rec->entries.first().text));
    QVERIFY(m_rec->entries.first().text.size() > QStringLiteral("Cannot write : ").size() + path.size());
    if (!folderIsAFile) // nothing left beside the folder that took the name, no temporary file
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("20240102150405.txt")});
    QVERIFY(!QFileInfo(path).isFile());
}

void TestJournalCore::modelRowsColoursAndTitles() {
    DM& dm = DM::instance();
    JournalRow upper = buyRow(QStringLiteral("00003"), QStringLiteral("alice"));
    upper.jyfx = QStringLiteral("BUY");
    QVERIFY(dm.appendJournalRow(upper));
    QVERIFY(dm.appendJournalRow(buyRow(QStringLiteral("00001"), QStringLiteral("alice"))));
    QVERIFY(dm.appendJournalRow(buyRow(QStringLiteral("00002"), QStringLiteral("bob"))));
    QVERIFY(dm.appendJournalRow(sellRow(QStringLiteral("00004"), QStringLiteral("ALICE"))));

    JournalModel model;
    model.setRowForegrounds(QStringLiteral("red"), QStringLiteral("blue"));
    JournalSortProxy proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester sourceTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(!model.isOpen());
    QCOMPARE(proxy.rowCount(), 0);

    QVERIFY(model.refresh(QStringLiteral("alice")));
    QVERIFY(model.isOpen());
    QCOMPARE(column(proxy, JournalModel::Xh), (QStringList{"00001", "00003", "00004"}));

    QStringList titles;
    for (int c = 0; c < proxy.columnCount(); ++c)
        titles.append(proxy.headerData(c, Qt::Horizontal).toString());
    QCOMPARE(titles,
             (QStringList{"No.", "XSN ", "trade date", "Trade marks", "Code", "Volume", "price", "Amount",
                          "Fund Balances", "profit", "poundage", "profitability ratio", "Trading Interval"}));
    QCOMPARE(JournalModel::fieldName(JournalModel::Zjye), QStringLiteral("zjye"));
    QCOMPARE(proxy.index(2, JournalModel::Yl).data().toString(), QStringLiteral("41.70"));
    // The columns the grid does not show stay reachable through the row.
    QCOMPARE(model.row(1).tplj, QStringLiteral("log\\G00003.jpg"));
    QVERIFY(!(proxy.flags(proxy.index(0, 0)) & Qt::ItemIsEditable));

    // Only an exact "buy" is red.
    QCOMPARE(proxy.index(0, JournalModel::Jyjg).data(Qt::ForegroundRole), QVariant(QStringLiteral("red")));
    QCOMPARE(proxy.index(1, JournalModel::Xh).data(Qt::ForegroundRole), QVariant(QStringLiteral("blue")));
    QCOMPARE(proxy.index(2, JournalModel::Cjjg).data(Qt::ForegroundRole), QVariant(QStringLiteral("blue")));

    model.close();
    QVERIFY(!model.isOpen());
    QCOMPARE(proxy.rowCount(), 0);
    QVERIFY(m_rec->entries.isEmpty());
}

void TestJournalCore::titleClicksCycleThreeStates() {
    DM& dm = DM::instance();
    QVERIFY(dm.appendJournalRow(buyRow(QStringLiteral("00001"), QStringLiteral("a"), QStringLiteral("9.8"))));
    QVERIFY(
        dm.appendJournalRow(sellRow(QStringLiteral("00002"), QStringLiteral("a"), QStringLiteral("10.5"))));
    QVERIFY(dm.appendJournalRow(buyRow(QStringLiteral("00003"), QStringLiteral("a"), QStringLiteral("100"))));
    QVERIFY(
        dm.appendJournalRow(sellRow(QStringLiteral("00004"), QStringLiteral("a"), QStringLiteral("10.5"))));

    JournalModel model;
    JournalSortProxy proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    using M = JournalSortProxy::Marker;
    auto marker = [&](int c) {
        return M(proxy.headerData(c, Qt::Horizontal, JournalSortProxy::MarkerRole).toInt());
    };

    // Closed: a title click does nothing.
    proxy.titleClicked(JournalModel::Cjjg);
    QCOMPARE(marker(JournalModel::Cjjg), M::None);

    QVERIFY(model.refresh(QStringLiteral("a")));
    const int price = JournalModel::Cjjg;
    // Text order: "10.5" before "100" before "9.8"; equal prices keep their xh order.
    proxy.titleClicked(price);
    QCOMPARE(marker(price), M::Up);
    QCOMPARE(column(proxy, JournalModel::Xh), (QStringList{"00002", "00004", "00003", "00001"}));
    proxy.titleClicked(price);
    QCOMPARE(marker(price), M::Down);
    QCOMPARE(column(proxy, price), (QStringList{"9.8", "100", "10.5", "10.5"}));
    proxy.titleClicked(price);
    QCOMPARE(marker(price), M::None);
    QCOMPARE(column(proxy, JournalModel::Xh), (QStringList{"00001", "00002", "00003", "00004"}));

    // Another column's click replaces the sort; the first column's marker stays.
    proxy.titleClicked(price);
    proxy.titleClicked(JournalModel::Jyfx);
    QCOMPARE(marker(price), M::Up);
    QCOMPARE(marker(JournalModel::Jyfx), M::Up);
    QCOMPARE(column(proxy, JournalModel::Xh), (QStringList{"00001", "00003", "00002", "00004"}));

    // A re-read returns to xh order and keeps the markers; the next click goes on from them.
    QVERIFY(dm.appendJournalRow(buyRow(QStringLiteral("00005"), QStringLiteral("a"), QStringLiteral("1"))));
    proxy.clearSort();
    QVERIFY(model.refresh(QStringLiteral("a")));
    QCOMPARE(column(proxy, JournalModel::Xh), (QStringList{"00001", "00002", "00003", "00004", "00005"}));
    QCOMPARE(marker(price), M::Up);
    proxy.titleClicked(price);
    QCOMPARE(marker(price), M::Down);
    QCOMPARE(column(proxy, price).first(), QStringLiteral("9.8"));
}

void TestJournalCore::sortCoversEveryRow() {
    // More rows than a query model fetches in one batch (256).
    const int n = 300;
    for (int i = 1; i <= n; ++i)
        QVERIFY(DM::instance().appendJournalRow(buyRow(QString::asprintf("%.5d", i), QStringLiteral("a"))));
    JournalModel model;
    JournalSortProxy proxy;
    proxy.setSourceModel(&model);
    QVERIFY(model.refresh(QStringLiteral("a")));
    proxy.titleClicked(JournalModel::Xh);
    proxy.titleClicked(JournalModel::Xh);
    QCOMPARE(proxy.rowCount(), n);
    QCOMPARE(proxy.index(0, JournalModel::Xh).data().toString(), QStringLiteral("00300"));
    QCOMPARE(proxy.index(n - 1, JournalModel::Xh).data().toString(), QStringLiteral("00001"));
}

void TestJournalCore::equityPoints() {
    DM& dm = DM::instance();
    QVERIFY(dm.appendEquityRow({"0002", "10500.50", "20240102000000", "g2", "alice"}));
    QVERIFY(dm.appendEquityRow({"0001", "10000", "20240101000000", "g1", "alice"}));
    QVERIFY(dm.appendEquityRow({"0003", "7", "20240101000000", "g3", "bob"}));
    QVERIFY(dm.appendEquityRow({"0004", "n/a", "20240103000000", "g4", "alice"}));
    const auto points = journal::loadEquity(QStringLiteral("alice"));
    QVERIFY(points);
    QCOMPARE(points->labels, (QStringList{"0001", "0002", "0004"}));
    QCOMPARE(points->values, (std::vector<double>{10000.0, 10500.5, 0.0}));
    QCOMPARE(journal::equityPicturePath(m_now), appDir() + QStringLiteral("pic/20240102150405.jpg"));
}

QTEST_GUILESS_MAIN(TestJournalCore)
#include "test_journal_core.moc"
