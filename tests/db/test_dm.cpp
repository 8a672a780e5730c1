/*
 * Tests the DM singleton, which keeps users, journal rows and equity snapshots in an SQLite file
 * named log.mdb inside the folder given to setAppDir. init gives every test a fresh temporary
 * folder and a fresh RecordingDialogs, and cleanup closes DM, so each test starts from a missing
 * file. Errors are checked through m_rec->entries, where each failure that is shown to the user
 * appears as one entry. OtherConnection opens a second connection to the same file. Tests use it
 * to drop tables, add triggers or hold locks behind DM's back.
 */
#include "AppDir.h"
#include "DM.h"
#include "Dialogs.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Builds a journal row in which only xh and the account vary. guid and tplj are derived from xh,
// so "00002" gives "G00002" and "log/G00002.jpg". jyly holds double quotes so that a round trip
// shows quoting survives. yl is left unset, and the tests expect it to read back as an empty
// string.
JournalRow journalRow(const QString& xh, const QString& account) {
    JournalRow r;
    r.xh = xh;
    r.zhmc = account;
    r.jycs = QStringLiteral("0001");
    r.jyfx = QStringLiteral("buy");
    r.jyrq = QStringLiteral("20200102");
    r.gpdm = QStringLiteral("600000");
    r.mmsl = QStringLiteral("100");
    r.cjjg = QStringLiteral("10.5");
    r.sxf = QStringLiteral("8.15");
    r.zjfse = QStringLiteral("-1058.15");
    r.zjye = QStringLiteral("8941.85");
    r.jyjg = QStringLiteral("0");
    r.czsj = QStringLiteral("2024-01-02 10:00:00");
    r.jyly = QStringLiteral("理由 \"quoted\"");
    r.guid = QStringLiteral("G") + xh;
    r.tplj = QStringLiteral("log/G") + xh + QStringLiteral(".jpg");
    return r;
}

// The braced initialiser depends on EquityRow's member order. The tests read the fields back as
// sNo, sProperty, sTime and sGuid, followed by the user. sGuid is "E" plus the number.
EquityRow equityRow(const QString& no, const QString& user, const QString& time) {
    return {no, QStringLiteral("10000.00"), time, QStringLiteral("E") + no, user};
}

// A second connection to the same file, as another program would hold it.
class OtherConnection {
public:
    // The connection name is fixed, so only one OtherConnection should exist at a time. On a
    // failed open, QVERIFY records the failure and returns from the constructor early.
    explicit OtherConnection(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(path);
        QVERIFY(db.open());
    }
    // Closing and removing the connection at scope end releases its locks, so DM sees the changed
    // file afterwards. database(name, false) looks the connection up without reopening it.
    ~OtherConnection() {
        QSqlDatabase::database(name(), false).close();
        QSqlDatabase::removeDatabase(name());
    }
    // Returns only success or failure. The database's error text is not kept.
    bool exec(const QString& text) {
        QSqlQuery q(QSqlDatabase::database(name(), false));
        return q.exec(text);
    }
    static QString name() { return QStringLiteral("other"); }
};

} // namespace

class TestDM : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init before every test function and cleanup after it.
    void init();
    void cleanup();

    void createsTheThreeTablesWhenMissing();
    void followsTheProgramFolder();
    void userStatements();
    void namesStayOneLiteral_data();
    void namesStayOneLiteral();
    void deleteUserRemovesItsRowsOnly();
    void journalAndEquityRows();
    void journalModelForTheGrid();
    void missingTableInsertIsPrefixed();
    void failedDeleteChangesNothing();
    void orderRowsAndResetAreAllOrNothing();
    void notADatabase();
    void lockedFile();
    void readsAFileThatCannotTakeTheIndexes();

private:
    // Owned through unique_ptr so cleanup can delete the folder at a chosen point, after DM has
    // closed the file inside it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingDialogs> m_rec;
    // The same DM instance serves every test. It reopens its file when the program folder changes,
    // as followsTheProgramFolder shows.
    DM& dm() { return DM::instance(); }
    QString path() const { return m_dir->path() + QStringLiteral("/log.mdb"); }
};

void TestDM::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    setAppDir(m_dir->path());
    m_rec = std::make_unique<RecordingDialogs>();
}

// DM is closed first so the file is not still open when the temporary folder is removed.
void TestDM::cleanup() {
    DM::instance().close();
    m_rec.reset();
    m_dir.reset();
}

// The first query creates the file. No leftover ".new" file may remain, and the file must hold
// exactly the three tables. A clean creation reports nothing.
void TestDM::createsTheThreeTablesWhenMissing() {
    QVERIFY(!QFile::exists(path()));
    QCOMPARE(dm().userNames(), QStringList());
    QVERIFY(QFile::exists(path()));
    QVERIFY(!QFile::exists(path() + QStringLiteral(".new")));
    QCOMPARE(dm().journalRowCount(), 0);
    QCOMPARE(dm().equityRowCount(), 0);
    const QStringList tables = dm().connection().tables();
    QCOMPARE(tables.size(), 3);
    QVERIFY(tables.contains(QStringLiteral("TUser")));
    QVERIFY(tables.contains(QStringLiteral("jyrz")));
    QVERIFY(tables.contains(QStringLiteral("property")));
    QVERIFY(m_rec->entries.isEmpty());
}

// After setAppDir switches folders, the next call opens a new, empty log.mdb there. Switching back
// finds the first file's user again.
void TestDM::followsTheProgramFolder() {
    QVERIFY(dm().insertUser(QStringLiteral("first"), QStringLiteral("d"), QStringLiteral("g"),
                            QStringLiteral("10000")));
    QTemporaryDir other;
    setAppDir(other.path());
    QCOMPARE(dm().userNames(), QStringList());
    QVERIFY(QFile::exists(other.path() + QStringLiteral("/log.mdb")));
    setAppDir(m_dir->path());
    QCOMPARE(dm().userNames(), QStringList{QStringLiteral("first")});
}

void TestDM::userStatements() {
    QVERIFY(dm().insertUser(QStringLiteral("Admin"), QStringLiteral("aaaa"), QStringLiteral("g1"),
                            QStringLiteral("10000")));
    QVERIFY(dm().insertUser(QStringLiteral("张三"), QStringLiteral("bbbb"), QStringLiteral("g2"),
                            QStringLiteral("10000")));
    QCOMPARE(dm().userNames(), (QStringList{QStringLiteral("Admin"), QStringLiteral("张三")}));

    // Names compare without case; the stored name keeps its case.
    QCOMPARE(dm().userExists(QStringLiteral("ADMIN")), true);
    // Case is ignored but spaces are not trimmed, so a trailing space makes a different name.
    QCOMPARE(dm().userExists(QStringLiteral("admin ")), false);
    QCOMPARE(dm().credentialsMatch(QStringLiteral("admin"), QStringLiteral("aaaa")), true);
    QCOMPARE(dm().credentialsMatch(QStringLiteral("admin"), QStringLiteral("bbbb")), false);
    QCOMPARE(dm().credentialsMatch(QStringLiteral("nobody"), QStringLiteral("aaaa")), false);

    // The mixed-case name still finds "Admin". Only that row's password changes, which is why 张三
    // keeps "bbbb".
    QVERIFY(dm().setPassword(QStringLiteral("aDmIn"), QStringLiteral("cccc")));
    QCOMPARE(dm().credentialsMatch(QStringLiteral("Admin"), QStringLiteral("aaaa")), false);
    QCOMPARE(dm().credentialsMatch(QStringLiteral("Admin"), QStringLiteral("cccc")), true);
    QCOMPARE(dm().credentialsMatch(QStringLiteral("张三"), QStringLiteral("bbbb")), true);

    // Every column of the row holds what was written, as text.
    QSqlQuery q(dm().connection());
    // The lower-case table and column names work because SQLite treats identifiers without regard
    // to case.
    QVERIFY(q.exec(QStringLiteral("select * from tuser where sguid='g1'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("sUserName")).toString(), QStringLiteral("Admin"));
    QCOMPARE(q.value(QStringLiteral("Zzc")).toString(), QStringLiteral("10000"));
    QVERIFY(m_rec->entries.isEmpty());
}

// Each row holds a name that would break or widen a statement if it were pasted into the SQL text.
// The last row is a null QString.
void TestDM::namesStayOneLiteral_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("double quote") << QStringLiteral("a\"b");
    QTest::newRow("always true") << QStringLiteral("x\" or \"1\"=\"1");
    QTest::newRow("single quotes") << QStringLiteral("x' or '1'='1");
    QTest::newRow("statement") << QStringLiteral("\"; delete from TUser; --");
    QTest::newRow("empty") << QString();
}

// The user "other" must come through untouched. Looking up, updating or deleting an odd name that
// matches no row must not affect it, although setPassword and deleteUser still report success.
void TestDM::namesStayOneLiteral() {
    QFETCH(QString, name);
    QVERIFY(dm().insertUser(QStringLiteral("other"), QStringLiteral("p"), QStringLiteral("g0"),
                            QStringLiteral("10000")));
    QCOMPARE(dm().userExists(name), false);
    QCOMPARE(dm().credentialsMatch(name, QStringLiteral("p")), false);
    QVERIFY(dm().setPassword(name, QStringLiteral("hacked")));
    QVERIFY(dm().deleteUser(name));
    QCOMPARE(dm().credentialsMatch(QStringLiteral("other"), QStringLiteral("p")), true);

    // The same odd name then serves as a real user and account. It has to round trip through both
    // the TUser and jyrz tables.
    QVERIFY(dm().insertUser(name, QStringLiteral("q"), QStringLiteral("g1"), QStringLiteral("10000")));
    QCOMPARE(dm().userNames(), (QStringList{QStringLiteral("other"), name}));
    QCOMPARE(dm().userExists(name), true);
    QCOMPARE(dm().credentialsMatch(name, QStringLiteral("q")), true);
    QVERIFY(dm().appendJournalRow(journalRow(QStringLiteral("00001"), name)));
    QCOMPARE(dm().journalOf(name)->size(), 1);
    // A null name is stored and read back as an empty string, not a null one.
    QCOMPARE(dm().journalOf(name)->first().zhmc, name.isNull() ? QStringLiteral("") : name);
    QVERIFY(dm().deleteUser(name));
    QCOMPARE(dm().userNames(), QStringList{QStringLiteral("other")});
    QCOMPARE(dm().journalRowCount(), 0);
    QVERIFY(m_rec->entries.isEmpty());
}

void TestDM::deleteUserRemovesItsRowsOnly() {
    // The journal xh is "0000" plus the name's length, which gives "00003" for bob and "00005" for
    // carol. The name also serves as each user's guid.
    for (const char* n : {"bob", "carol"}) {
        const QString name = QString::fromLatin1(n);
        QVERIFY(dm().insertUser(name, QStringLiteral("p"), name, QStringLiteral("10000")));
        QVERIFY(
            dm().appendJournalRow(journalRow(QStringLiteral("0000") + QString::number(name.size()), name)));
        QVERIFY(
            dm().appendEquityRow(equityRow(QStringLiteral("0001"), name, QStringLiteral("20240101000000"))));
    }
    // Deleting "BOB" removes bob's user, journal and equity rows and nothing of carol's.
    QVERIFY(dm().deleteUser(QStringLiteral("BOB")));
    QCOMPARE(dm().userNames(), QStringList{QStringLiteral("carol")});
    QCOMPARE(dm().journalRowCount(), 1);
    QCOMPARE(dm().equityRowCount(), 1);
    QCOMPARE(dm().journalOf(QStringLiteral("bob"))->size(), 0);
    QCOMPARE(dm().equityOf(QStringLiteral("carol"))->size(), 1);

    // The reset's two deletes leave the user row.
    QVERIFY(dm().deleteJournalAndEquity(QStringLiteral("Carol")));
    QCOMPARE(dm().journalRowCount(), 0);
    QCOMPARE(dm().equityRowCount(), 0);
    QCOMPARE(dm().userNames(), QStringList{QStringLiteral("carol")});
}

void TestDM::journalAndEquityRows() {
    // xh is text: "100000" sorts between "10000" and "10001".
    for (const char* xh : {"10001", "100000", "00002", "10000"})
        QVERIFY(dm().appendJournalRow(journalRow(QString::fromLatin1(xh), QStringLiteral("Ann"))));
    // A row for another account, so journalOf("ann") must filter by account.
    QVERIFY(dm().appendJournalRow(journalRow(QStringLiteral("00001"), QStringLiteral("Other"))));
    QCOMPARE(dm().journalRowCount(), 5);

    const auto rows = dm().journalOf(QStringLiteral("ann"));
    QVERIFY(rows);
    QStringList order;
    for (const JournalRow& r : *rows)
        order << r.xh;
    // As strings, "10000" comes before "100000" because it is a prefix of it. "100000" then comes
    // before "10001" because its fifth character is '0' rather than '1'.
    QCOMPARE(order, (QStringList{QStringLiteral("00002"), QStringLiteral("10000"), QStringLiteral("100000"),
                                 QStringLiteral("10001")}));
    const JournalRow expected = journalRow(QStringLiteral("00002"), QStringLiteral("Ann"));
    const JournalRow& got = rows->first();
    QCOMPARE(got.jyly, expected.jyly);
    QCOMPARE(got.tplj, expected.tplj);
    QCOMPARE(got.zjfse, expected.zjfse);
    QCOMPARE(got.yl, QStringLiteral(""));

    QVERIFY(dm().appendEquityRow(
        equityRow(QStringLiteral("0002"), QStringLiteral("Ann"), QStringLiteral("20240301000000"))));
    QVERIFY(dm().appendEquityRow(
        equityRow(QStringLiteral("0001"), QStringLiteral("ANN"), QStringLiteral("20240101000000"))));
    QVERIFY(dm().appendEquityRow(
        equityRow(QStringLiteral("0003"), QStringLiteral("Bo"), QStringLiteral("20240201000000"))));
    // "ANN" and "Ann" are the same account. The rows come back by sTime: 0001 (January) before
    // 0002 (March), even though 0002 was stored first.
    const auto equity = dm().equityOf(QStringLiteral("ann"));
    QVERIFY(equity);
    QCOMPARE(equity->size(), 2);
    QCOMPARE(equity->at(0).sNo, QStringLiteral("0001"));
    QCOMPARE(equity->at(1).sNo, QStringLiteral("0002"));
    QCOMPARE(equity->at(1).sProperty, QStringLiteral("10000.00"));
    QCOMPARE(equity->at(1).sGuid, QStringLiteral("E0002"));
    QCOMPARE(dm().equityRowCount(), 3);
    // Snapshots stored within one second (sTime has seconds) come back in the order stored, also
    // from a file without the index that would keep them so.
    dm().connection().exec(QStringLiteral("drop index property_account"));
    for (const char* no : {"0009", "0004", "0007"})
        QVERIFY(dm().appendEquityRow(
            equityRow(QLatin1String(no), QStringLiteral("Ann"), QStringLiteral("20240401000000"))));
    const auto same = dm().equityOf(QStringLiteral("Ann"));
    QVERIFY(same);
    QStringList stored;
    for (const EquityRow& e : *same)
        stored << e.sNo;
    QCOMPARE(stored, (QStringList{"0001", "0002", "0009", "0004", "0007"}));
    QVERIFY(m_rec->entries.isEmpty());
}

void TestDM::journalModelForTheGrid() {
    // "%.5d" zero-pads to five digits: 1 gives "00001" and 300 gives "00300". Text order therefore
    // matches numeric order here.
    for (int i = 1; i <= 300; ++i)
        QVERIFY(dm().appendJournalRow(journalRow(QString::asprintf("%.5d", i), QStringLiteral("Ann"))));
    QSqlQueryModel model;
    // The model is filled for "ANN" and holds all 300 rows. jyly sits at column 15, and the last
    // row holds "00300", so the grid gets ascending xh.
    QVERIFY(dm().selectJournal(model, QStringLiteral("ANN")));
    QCOMPARE(model.rowCount(), 300);
    QCOMPARE(model.record().indexOf(QStringLiteral("jyly")), 15);
    QCOMPARE(model.data(model.index(299, 0)).toString(), QStringLiteral("00300"));
}

void TestDM::missingTableInsertIsPrefixed() {
    // The first query makes DM create the file and its tables before the other connection drops
    // TUser.
    QVERIFY(dm().userNames());
    {
        OtherConnection other(path());
        QVERIFY(other.exec(QStringLiteral("drop table TUser")));
    }
    // The failed insert is reported once as an error. The text is the Chinese table prefix
    // followed by SQLite's "no such table" message.
    QVERIFY(!dm().insertUser(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                             QStringLiteral("10000")));
    QCOMPARE(m_rec->entries.size(), 1);
    const QString text = m_rec->entries.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("向表TUser新增数据时出错: ")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("no such table")), qPrintable(text));
    QCOMPARE(m_rec->entries.first().kind, RecordingDialogs::Kind::Error);

    // Other statements name the database's complaint without the insert's prefix.
    m_rec->clear();
    QVERIFY(!dm().userNames());
    QCOMPARE(m_rec->entries.size(), 1);
    QVERIFY(!m_rec->entries.first().text.startsWith(QStringLiteral("向表")));
}

// deleteUser's deletes must run as one transaction. With the property table gone, the delete there
// fails. The report names that table, and the user and journal deletes are undone.
void TestDM::failedDeleteChangesNothing() {
    QVERIFY(dm().insertUser(QStringLiteral("bob"), QStringLiteral("p"), QStringLiteral("g"),
                            QStringLiteral("10000")));
    QVERIFY(dm().appendJournalRow(journalRow(QStringLiteral("00001"), QStringLiteral("bob"))));
    {
        OtherConnection other(path());
        QVERIFY(other.exec(QStringLiteral("drop table property")));
    }
    QVERIFY(!dm().deleteUser(QStringLiteral("bob")));
    QCOMPARE(m_rec->entries.size(), 1);
    QVERIFY(m_rec->entries.first().text.contains(QStringLiteral("property")));
    // The first two deletes were rolled back with the third.
    QCOMPARE(dm().userNames(), QStringList{QStringLiteral("bob")});
    QCOMPARE(dm().journalRowCount(), 1);
}

void TestDM::orderRowsAndResetAreAllOrNothing() {
    const EquityRow closing =
        equityRow(QStringLiteral("0001"), QStringLiteral("ann"), QStringLiteral("20240101000000"));
    QVERIFY(dm().connection().isValid());
    {
        OtherConnection other(path());
        // The trigger aborts every insert into property. This forces the equity half of an order
        // or reset to fail.
        QVERIFY(other.exec(QStringLiteral("create trigger refuse before insert on property"
                                          " begin select raise(abort, 'refused'); end")));
    }
    // The journal row of a failed order is not kept, and the failed reset writes nothing. Two
    // calls give two reports.
    QVERIFY(!dm().appendOrderRows(journalRow(QStringLiteral("00001"), QStringLiteral("ann")), closing));
    QVERIFY(!dm().resetAccount(QStringLiteral("ann"), closing));
    QCOMPARE(m_rec->entries.size(), 2);
    QCOMPARE(dm().journalRowCount(), 0);
    // A buy's row goes alone.
    QVERIFY(dm().appendOrderRows(journalRow(QStringLiteral("00001"), QStringLiteral("ann")), std::nullopt));
    QCOMPARE(dm().journalRowCount(), 1);

    {
        OtherConnection other(path());
        QVERIFY(other.exec(QStringLiteral("drop trigger refuse")));
    }
    // The closing row belongs to ann while the journal row is bob's. Together with the next
    // append, ann has two snapshots.
    QVERIFY(dm().appendOrderRows(journalRow(QStringLiteral("00002"), QStringLiteral("bob")), closing));
    QVERIFY(dm().appendEquityRow(
        equityRow(QStringLiteral("0002"), QStringLiteral("ann"), QStringLiteral("20240102000000"))));
    QCOMPARE(dm().equityRowCount(), 2);
    // The reset's first row is numbered after the deletes.
    const auto first = dm().resetAccount(
        QStringLiteral("ANN"), equityRow({}, QStringLiteral("ann"), QStringLiteral("20240103000000")));
    QVERIFY(first);
    QCOMPARE(first->sNo, QStringLiteral("0001"));
    QCOMPARE(dm().journalOf(QStringLiteral("ann"))->size(), 0);
    QCOMPARE(dm().journalOf(QStringLiteral("bob"))->size(), 1);
    const auto equity = dm().equityOf(QStringLiteral("ann"));
    QCOMPARE(equity->size(), 1);
    QCOMPARE(equity->first().sNo, QStringLiteral("0001"));
    QCOMPARE(equity->first().sTime, QStringLiteral("20240103000000"));
}

void TestDM::notADatabase() {
    // Bytes that are not an SQLite file sit where log.mdb should be.
    const QByteArray junk =
        QByteArrayLiteral("Standard Jet DB, or any text that is no SQLite file at all........."
                          "................................................................");
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    // Each of the four calls fails and reports SQLite's "not a database". Only the insert's report
    // carries the table prefix. The file keeps its exact bytes afterwards, so DM does not replace
    // it.
    QVERIFY(!dm().userNames());
    QVERIFY(!dm().insertUser(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                             QStringLiteral("10000")));
    QVERIFY(!dm().deleteUser(QStringLiteral("a")));
    QVERIFY(!dm().appendJournalRow(journalRow(QStringLiteral("00001"), QStringLiteral("a"))));
    QCOMPARE(m_rec->entries.size(), 4);
    for (const auto& e : m_rec->entries)
        QVERIFY2(e.text.contains(QStringLiteral("not a database")), qPrintable(e.text));
    QVERIFY(m_rec->entries.at(1).text.startsWith(QStringLiteral("向表TUser新增数据时出错: ")));
    QFile f(path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), junk);
}

void TestDM::lockedFile() {
    QVERIFY(dm().insertUser(QStringLiteral("bob"), QStringLiteral("p"), QStringLiteral("g"),
                            QStringLiteral("10000")));
    QVERIFY(dm().appendJournalRow(journalRow(QStringLiteral("00001"), QStringLiteral("bob"))));
    {
        OtherConnection other(path());
        // While the other connection holds an exclusive lock, both the delete and the read fail,
        // and each reports a "locked" message.
        QVERIFY(other.exec(QStringLiteral("begin exclusive")));
        QVERIFY(!dm().deleteUser(QStringLiteral("bob")));
        QVERIFY(!dm().userNames());
        QCOMPARE(m_rec->entries.size(), 2);
        for (const auto& e : m_rec->entries)
            QVERIFY2(e.text.contains(QStringLiteral("locked")), qPrintable(e.text));
        // Once the lock is released, the rows from before are all still there.
        QVERIFY(other.exec(QStringLiteral("rollback")));
    }
    QCOMPARE(dm().userNames(), QStringList{QStringLiteral("bob")});
    QCOMPARE(dm().journalRowCount(), 1);
}

void TestDM::readsAFileThatCannotTakeTheIndexes() {
    // A file from before the indexes, opened while another program is writing to it: the indexes
    // cannot be made, the rows still read and nothing is reported; the next opening adds them.
    QVERIFY(dm().appendJournalRow(journalRow(QStringLiteral("00001"), QStringLiteral("bob"))));
    // Closing makes DM's next call reopen the file and try again to create the indexes.
    dm().close();
    // Counts the file's indexes through a fresh second connection. The result is -1 if the query
    // returns no row.
    auto indexes = [this] {
        OtherConnection other(path());
        QSqlQuery q(QSqlDatabase::database(OtherConnection::name(), false));
        q.exec(QStringLiteral("select count(*) from sqlite_master where type='index'"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    // DM creates two indexes when it opens a file.
    QCOMPARE(indexes(), 2);
    {
        OtherConnection other(path());
        QVERIFY(other.exec(QStringLiteral("drop index jyrz_account")));
        QVERIFY(other.exec(QStringLiteral("drop index property_account")));
        // "begin immediate" takes the write lock, so DM cannot create indexes while it reads the
        // rows.
        QVERIFY(other.exec(QStringLiteral("begin immediate")));
        QVERIFY(other.exec(QStringLiteral("insert into TUser (sUserName) values ('writing')")));
        const auto rows = dm().journalOf(QStringLiteral("bob"));
        QVERIFY(rows);
        QCOMPARE(rows->size(), 1);
        QVERIFY(m_rec->entries.isEmpty());
        QVERIFY(other.exec(QStringLiteral("rollback")));
    }
    dm().close();
    // Still no indexes: the open made during the lock could not add them.
    QCOMPARE(indexes(), 0);
    // This open happens with no lock held, so it adds the indexes, and the count after closing is
    // 2 again.
    QCOMPARE(dm().journalRowCount(), 1);
    dm().close();
    QCOMPARE(indexes(), 2);
}

// Builds a main that runs TestDM under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestDM)
#include "test_dm.moc"
