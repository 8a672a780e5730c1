/*
 * Tests the Database singleton against a log.mdb file that it creates and reopens inside a
 * temporary program folder. init gives each case a fresh TemporaryAppDir, and cleanup closes the
 * singleton before removing the folder, so no case sees another's file or open connection. Helpers
 * in the anonymous namespace build journal, equity and waiting-order rows. The xhOf, equityNosOf
 * and waitingGuidsOf members turn reads into string lists, putting the error text in place of the
 * values when a read fails. Many cases use OtherProgram on the same path to drop tables or
 * indexes, refuse inserts, lock the file or hold a write, then check the errors Database reports
 * and what it leaves in place.
 */
#include "Database.h"
#include "FileSizeLimit.h"
#include "JournalRows.h"
#include "OtherProgram.h"
#include "TemporaryAppDir.h"

#include <QFile>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A buy as the orders write it, with a reason holding quotes unless one is given.
JournalRow journalRow(const QString& xh, const QString& account, const QString& reason = {}) {
    // Starts from journaltest::buyRow and replaces only jyly, so every other column is whatever
    // buyRow gives for that xh and account.
    JournalRow r = journaltest::buyRow(xh, account);
    // The default argument is a null QString, so only an omitted reason gets the quoted default;
    // an explicitly empty but non-null string is stored as given.
    r.jyly = reason.isNull() ? QStringLiteral("理由 \"quoted\"") : reason;
    return r;
}

// The second value is a fixed amount and the fourth is "E" followed by no, so no "0001" gives
// "E0001"; callers pass an empty no where resetAccount is expected to number the row itself.
EquityRow equityRow(const QString& no, const QString& user, const QString& time) {
    return {no, QStringLiteral("10000.00"), time, QStringLiteral("E") + no, user};
}

// An order waiting for a price: a buy of 300 shares, or a stop of the holding.
WaitingOrderRow waitingOrder(const QString& guid, const QString& account,
                             const QString& kind = QStringLiteral("StopLoss"),
                             const QString& setAt = QStringLiteral("20240101000000")) {
    // Kinds starting with "Buy", such as BuyLimit or BuyStop, get a quantity of 300; StopLoss,
    // TakeProfit and any other kind get "0".
    const bool buy = kind.startsWith(QStringLiteral("Buy"));
    // The reason holds double quotes and a character outside the Basic Multilingual Plane, so
    // tests that compare it after a read check that both come back unchanged.
    return {guid,
            account,
            QStringLiteral("600000"),
            kind,
            QStringLiteral("10.5"),
            buy ? QStringLiteral("300") : QStringLiteral("0"),
            QStringLiteral("止损 \"quoted\" 😀"),
            setAt};
}

// A log.mdb as it was made before the waiting orders: the three tables, a user and a journal row.
bool makeFileWithoutWaitingOrders(const QString& path) {
    // Writes the file through sqlite::Connection directly, bypassing Database, so the file has no
    // WaitingOrders table and no indexes.
    sqlite::Connection db;
    // The && chain returns false at the first failing step; the journal insert names only xh, zhmc
    // and jyly, so its other columns are NULL.
    return db.open(path, true, nullptr) &&
           db.exec(
               QStringLiteral(
                   "CREATE TABLE TUser (sUserName TEXT COLLATE NOCASE, sPassWord TEXT COLLATE NOCASE,"
                   " sGuid TEXT COLLATE NOCASE, Zzc TEXT COLLATE NOCASE);"
                   "CREATE TABLE jyrz (xh TEXT COLLATE NOCASE, zhmc TEXT COLLATE NOCASE,"
                   " jycs TEXT COLLATE NOCASE, jyfx TEXT COLLATE NOCASE, jyrq TEXT COLLATE NOCASE,"
                   " gpdm TEXT COLLATE NOCASE, mmsl TEXT COLLATE NOCASE, cjjg TEXT COLLATE NOCASE,"
                   " yl TEXT COLLATE NOCASE, ylb TEXT COLLATE NOCASE, sxf TEXT COLLATE NOCASE,"
                   " zjfse TEXT COLLATE NOCASE, zjye TEXT COLLATE NOCASE, jyjg TEXT COLLATE NOCASE,"
                   " czsj TEXT COLLATE NOCASE, jyly TEXT COLLATE NOCASE, guid TEXT COLLATE NOCASE,"
                   " tplj TEXT COLLATE NOCASE);"
                   "CREATE TABLE property (SNo TEXT COLLATE NOCASE, sProperty TEXT COLLATE NOCASE,"
                   " sTime TEXT COLLATE NOCASE, sGuid TEXT COLLATE NOCASE, sUsername TEXT COLLATE NOCASE);"
                   "INSERT INTO TUser VALUES ('old', 'digest', 'g', '10000');"
                   "INSERT INTO jyrz (xh, zhmc, jyly) VALUES ('00001', 'old', 'kept');"),
               nullptr);
}

// The statements that made the file's tables, by table name.
QStringList tableStatements(const QString& path) {
    sqlite::Connection db;
    // A failed open yields a one-element list instead of an empty one, so size and content
    // comparisons against it fail visibly.
    if (!db.open(path, false, nullptr))
        return {QStringLiteral("cannot open")};
    // sqlite_master holds the CREATE text of each table; ordering by name makes two calls on the
    // same file produce comparable lists.
    sqlite::Statement s =
        db.prepare(QStringLiteral("select sql from sqlite_master where type='table' order by name"), nullptr);
    QStringList out;
    // If prepare failed, the loop never runs and the result is empty.
    while (s.isValid() && s.next())
        out << s.text(0);
    return out;
}

} // namespace

// Each private slot is a Qt Test case; Qt runs them in declaration order, calling init before and
// cleanup after each one.
class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createsTheFourTablesWhenMissing();
    void followsTheProgramFolder();
    void userStatements();
    void namesStayOneLiteral_data();
    void namesStayOneLiteral();
    void deleteUserRemovesItsRowsOnly();
    void journalAndEquityReads();
    void onlyJournalColumnsReachAStatement();
    void missingTableInsertIsPrefixed();
    void failedDeleteChangesNothing();
    void orderRowsAndResetAreAllOrNothing();
    void transactionRollsBackUnlessCommitted();
    void notADatabase();
    void lockedFile();
    void fullDisk();
    void writesAgainOnceTheFileIsWritable();
    void readsAFileThatCannotTakeTheIndexes();
    void waitingOrdersOfAnAccount();
    void addsTheWaitingOrdersToAnOlderFile();
    void olderFileThatCannotTakeTheTableAtOpening();
    void resetAndDeleteUserTakeTheWaitingOrders();

private:
    // Made in init and reset in cleanup only after the Database has been closed.
    std::unique_ptr<TemporaryAppDir> m_dir;
    // Database is one process-wide instance, so without cleanup's close a connection opened by one
    // case would still be held in the next.
    Database& dm() { return Database::instance(); }
    // The file the tests expect Database to use in the current temporary folder.
    QString path() const { return m_dir->path() + QStringLiteral("/log.mdb"); }
    // Each helper returns the values it read, or a one-element list holding the error text, so a
    // failed read shows up in the QCOMPARE message.
    QStringList xhOf(const QString& account);
    QStringList equityNosOf(const QString& user);
    QStringList waitingGuidsOf(const QString& account);
};

QStringList TestDatabase::xhOf(const QString& account) {
    QStringList xh;
    // journalValues calls the lambda once per journal row of the account, with the requested
    // columns as byte views; v[0] is the only column asked for, decoded as UTF-8.
    const DbStatus s =
        dm().journalValues(account, {QStringLiteral("xh")},
                           [&](std::span<const QByteArrayView> v) { xh << QString::fromUtf8(v[0]); });
    // DbStatus tests true on success; on failure the error replaces any values collected before
    // the failure.
    return s ? xh : QStringList{s.error()};
}

QStringList TestDatabase::equityNosOf(const QString& user) {
    QStringList nos;
    const DbStatus s =
        dm().equityValues(user, [&](std::span<const QByteArrayView> v) { nos << QString::fromUtf8(v[0]); });
    return s ? nos : QStringList{s.error()};
}

QStringList TestDatabase::waitingGuidsOf(const QString& account) {
    const auto rows = dm().waitingOrders(account);
    // waitingOrders returns either a list of rows or an error, and is falsy in the error case.
    if (!rows)
        return {rows.error()};
    QStringList guids;
    for (const WaitingOrderRow& r : *rows)
        guids << r.guid;
    return guids;
}

void TestDatabase::init() {
    // The folder starts empty; log.mdb only appears once Database first touches it.
    m_dir = std::make_unique<TemporaryAppDir>();
    QVERIFY(m_dir->isValid());
}

void TestDatabase::cleanup() {
    // Closing first makes Database drop its connection to the file before the folder holding it is
    // removed.
    Database::instance().close();
    m_dir.reset();
}

void TestDatabase::createsTheFourTablesWhenMissing() {
    QVERIFY(!QFile::exists(path()));
    // A read on a missing file creates it with its tables and returns an empty list instead of an
    // error.
    QCOMPARE(*dm().userNames(), QStringList());
    QVERIFY(QFile::exists(path()));
    // No "log.mdb.new" may be left next to the created file.
    QVERIFY(!QFile::exists(path() + QStringLiteral(".new")));
    QCOMPARE(*dm().journalRowCount(), 0);
    QCOMPARE(*dm().equityRowCount(), 0);
    OtherProgram other(path());
    // Read independently through OtherProgram, the new file holds four tables and all four are
    // empty.
    QCOMPARE(other.tableCount(), 4);
    for (const char* table : {"TUser", "jyrz", "property", "WaitingOrders"})
        QCOMPARE(other.rows(QLatin1String(table)), QList<QStringList>());
}

void TestDatabase::followsTheProgramFolder() {
    QVERIFY(dm().insertUser(QStringLiteral("first"), QStringLiteral("d"), QStringLiteral("g"),
                            QStringLiteral("10000")));
    {
        // While a second TemporaryAppDir exists, Database reads an empty file in that folder; once
        // it goes out of scope, the first folder's user "first" is visible again.
        const TemporaryAppDir other;
        QVERIFY(other.isValid());
        QCOMPARE(*dm().userNames(), QStringList());
        QVERIFY(QFile::exists(other.path() + QStringLiteral("/log.mdb")));
    }
    QCOMPARE(*dm().userNames(), QStringList{QStringLiteral("first")});
}

void TestDatabase::userStatements() {
    QVERIFY(dm().insertUser(QStringLiteral("Admin"), QStringLiteral("aaaa"), QStringLiteral("g1"),
                            QStringLiteral("10000")));
    QVERIFY(dm().insertUser(QStringLiteral("张三"), QStringLiteral("bbbb"), QStringLiteral("g2"),
                            QStringLiteral("10000")));
    QCOMPARE(*dm().userNames(), (QStringList{QStringLiteral("Admin"), QStringLiteral("张三")}));

    // Names compare without case; the stored name keeps its case.
    QCOMPARE(*dm().userExists(QStringLiteral("ADMIN")), true);
    // The trailing space is part of the value, so case-insensitive comparison still does not match
    // "Admin".
    QCOMPARE(*dm().userExists(QStringLiteral("admin ")), false);
    QCOMPARE(*dm().credentialsMatch(QStringLiteral("admin"), QStringLiteral("aaaa")), true);
    QCOMPARE(*dm().credentialsMatch(QStringLiteral("admin"), QStringLiteral("bbbb")), false);
    QCOMPARE(*dm().credentialsMatch(QStringLiteral("nobody"), QStringLiteral("aaaa")), false);

    // setPassword finds the user regardless of case; afterwards only the new password matches, and
    // the other user's password is untouched.
    QVERIFY(dm().setPassword(QStringLiteral("aDmIn"), QStringLiteral("cccc")));
    QCOMPARE(*dm().credentialsMatch(QStringLiteral("Admin"), QStringLiteral("aaaa")), false);
    QCOMPARE(*dm().credentialsMatch(QStringLiteral("Admin"), QStringLiteral("cccc")), true);
    QCOMPARE(*dm().credentialsMatch(QStringLiteral("张三"), QStringLiteral("bbbb")), true);

    // Every column of the row holds what was written, as text.
    OtherProgram other(path());
    // The first TUser row keeps the name's original case, the new password, the guid and the
    // fourth value, in column order.
    QCOMPARE(other.rows(QStringLiteral("TUser")).first(), (QStringList{"Admin", "cccc", "g1", "10000"}));
    QVERIFY(other.allText(QStringLiteral("TUser")));
}

void TestDatabase::namesStayOneLiteral_data() {
    // Each row is a name holding quotes or statement text; the case expects every such name to
    // behave as one ordinary value.
    QTest::addColumn<QString>("name");
    QTest::newRow("double quote") << QStringLiteral("a\"b");
    QTest::newRow("always true") << QStringLiteral("x\" or \"1\"=\"1");
    QTest::newRow("single quotes") << QStringLiteral("x' or '1'='1");
    QTest::newRow("statement") << QStringLiteral("\"; delete from TUser; --");
    // A null QString; after insertUser, userNames returns it as an empty string, which the
    // comparison near the end of the case allows for.
    QTest::newRow("empty") << QString();
}

void TestDatabase::namesStayOneLiteral() {
    QFETCH(QString, name);
    QVERIFY(dm().insertUser(QStringLiteral("other"), QStringLiteral("p"), QStringLiteral("g0"),
                            QStringLiteral("10000")));
    // W0 belongs to "other", so the case can check that statements made with the odd name never
    // reach another account's orders.
    QVERIFY(dm().setWaitingOrder(waitingOrder(QStringLiteral("W0"), QStringLiteral("other"))));
    QVERIFY(dm().setWaitingOrder(waitingOrder(QStringLiteral("W1"), name)));
    QCOMPARE(waitingGuidsOf(name), QStringList{QStringLiteral("W1")});
    // Deleting W0 under the odd name reports success but removes nothing, since W0 is other's; its
    // survival is checked at the end.
    QVERIFY(dm().deleteWaitingOrders(name, {QStringLiteral("W0")}));
    QVERIFY(dm().clearWaitingOrders(name));
    QCOMPARE(waitingGuidsOf(name), QStringList());
    // No user of that name exists yet, yet setPassword and deleteUser on it still report success
    // without touching "other".
    QCOMPARE(*dm().userExists(name), false);
    QCOMPARE(*dm().credentialsMatch(name, QStringLiteral("p")), false);
    QVERIFY(dm().setPassword(name, QStringLiteral("hacked")));
    QVERIFY(dm().deleteUser(name));
    // other's password still matches, so none of the statements above changed or removed its row.
    QCOMPARE(*dm().credentialsMatch(QStringLiteral("other"), QStringLiteral("p")), true);

    QVERIFY(dm().insertUser(name, QStringLiteral("q"), QStringLiteral("g1"), QStringLiteral("10000")));
    QCOMPARE(*dm().userNames(),
             (QStringList{QStringLiteral("other"), name.isNull() ? QStringLiteral("") : name}));
    QCOMPARE(*dm().userExists(name), true);
    QCOMPARE(*dm().credentialsMatch(name, QStringLiteral("q")), true);
    QVERIFY(dm().appendOrderRows(journalRow(QStringLiteral("00001"), name), std::nullopt));
    QCOMPARE(xhOf(name), QStringList{QStringLiteral("00001")});
    QVERIFY(dm().setWaitingOrder(waitingOrder(QStringLiteral("W2"), name)));
    // deleteUser also takes the journal row and the waiting order W2 of that name, as the counts
    // below check.
    QVERIFY(dm().deleteUser(name));
    QCOMPARE(*dm().userNames(), QStringList{QStringLiteral("other")});
    QCOMPARE(*dm().journalRowCount(), 0);
    QCOMPARE(waitingGuidsOf(name), QStringList());
    QCOMPARE(waitingGuidsOf(QStringLiteral("other")), QStringList{QStringLiteral("W0")});
}

void TestDatabase::deleteUserRemovesItsRowsOnly() {
    for (const char* n : {"bob", "carol"}) {
        const QString name = QString::fromLatin1(n);
        QVERIFY(dm().insertUser(name, QStringLiteral("p"), name, QStringLiteral("10000")));
        // xh is "0000" plus the name's length, "00003" for bob and "00005" for carol; both users
        // get an equity row numbered "0001".
        QVERIFY(
            dm().appendOrderRows(journalRow(QStringLiteral("0000") + QString::number(name.size()), name),
                                 equityRow(QStringLiteral("0001"), name, QStringLiteral("20240101000000"))));
    }
    // The upper-case "BOB" still matches bob, and only bob's user, journal and equity rows go.
    QVERIFY(dm().deleteUser(QStringLiteral("BOB")));
    QCOMPARE(*dm().userNames(), QStringList{QStringLiteral("carol")});
    QCOMPARE(*dm().journalRowCount(), 1);
    QCOMPARE(*dm().equityRowCount(), 1);
    QCOMPARE(xhOf(QStringLiteral("bob")), QStringList());
    QCOMPARE(equityNosOf(QStringLiteral("carol")), QStringList{QStringLiteral("0001")});
}

void TestDatabase::journalAndEquityReads() {
    // xh is text: "100000" sorts between "10000" and "10001".
    QList<OrderRows> rows;
    // Stored out of order for Ann so the read must sort; a fifth row for Other carries a reason
    // with an emoji and quotes.
    for (const char* xh : {"10001", "100000", "00002", "10000"})
        rows.append({journalRow(QString::fromLatin1(xh), QStringLiteral("Ann")), std::nullopt});
    rows.append({journalRow(QStringLiteral("00001"), QStringLiteral("Other"), QStringLiteral("😀 \"x\"")),
                 std::nullopt});
    QVERIFY(dm().appendOrderRows(rows));
    QCOMPARE(*dm().journalRowCount(), 5);
    // "ann" matches rows stored as "Ann"; as text, "00002" < "10000" < "100000" < "10001".
    QCOMPARE(xhOf(QStringLiteral("ann")), (QStringList{QStringLiteral("00002"), QStringLiteral("10000"),
                                                       QStringLiteral("100000"), QStringLiteral("10001")}));
    QCOMPARE(xhOf(QStringLiteral("Ann")), xhOf(QStringLiteral("ann")));

    // Keys in xh order; whole rows by key, every value as stored; one column with its keys.
    const auto keys = dm().journalKeys(QStringLiteral("other"));
    // Other has exactly one journal row, so one key comes back.
    QVERIFY(keys);
    QCOMPARE(keys->size(), 1);
    QList<qint64> ids;
    // journalRows fills ids with the key of each row it returns, which here must equal the keys
    // passed in.
    const auto whole = dm().journalRows(*keys, &ids);
    QVERIFY(whole);
    QCOMPARE(ids, *keys);
    const JournalRow expected =
        journalRow(QStringLiteral("00001"), QStringLiteral("Other"), QStringLiteral("😀 \"x\""));
    QCOMPARE(whole->first().jyly, expected.jyly);
    QCOMPARE(whole->first().tplj, expected.tplj);
    QCOMPARE(whole->first().yl, QStringLiteral(""));
    // One column of ann's four rows, with ids filled alongside so each value can be tied to its
    // row.
    const auto prices = dm().journalColumn(QStringLiteral("ann"), QStringLiteral("cjjg"), &ids);
    QVERIFY(prices);
    QCOMPARE(prices->size(), 4);
    QCOMPARE(ids.size(), 4);
    int limited = 0;
    // The trailing 1 caps the read at one row, so the callback runs once although ann has four;
    // each call gets both requested columns.
    QVERIFY(dm().journalValues(
        QStringLiteral("ann"), {QStringLiteral("zjye"), QStringLiteral("zjfse")},
        [&](std::span<const QByteArrayView> v) {
            ++limited;
            QCOMPARE(v.size(), size_t(2));
        },
        1));
    QCOMPARE(limited, 1);

    // Snapshots in time order; those stored within one second in the order stored, also from a file
    // without the index that would keep them so.
    QVERIFY(dm().appendOrderRows(
        journalRow(QStringLiteral("00006"), QStringLiteral("x")),
        equityRow(QStringLiteral("0002"), QStringLiteral("Ann"), QStringLiteral("20240301000000"))));
    // ANN's snapshot from January is stored after the March one, so the read below has to sort by
    // time, not by insertion.
    QVERIFY(dm().appendOrderRows(
        journalRow(QStringLiteral("00007"), QStringLiteral("x")),
        equityRow(QStringLiteral("0001"), QStringLiteral("ANN"), QStringLiteral("20240101000000"))));
    {
        OtherProgram other(path());
        // With the indexes dropped from outside and the connection closed, the next call reopens
        // the file without them.
        QVERIFY(other.dropIndexes());
    }
    dm().close();
    QList<OrderRows> same;
    // Three snapshots share one time and are stored as 0009, 0004, 0007; their journal xh values
    // are "10009", "10004" and "10007".
    for (const char* no : {"0009", "0004", "0007"})
        same.append({journalRow(QStringLiteral("1") + QLatin1String(no), QStringLiteral("x")),
                     equityRow(QLatin1String(no), QStringLiteral("Ann"), QStringLiteral("20240401000000"))});
    QVERIFY(dm().appendOrderRows(same));
    // January's 0001 before March's 0002, then the three April rows in stored order rather than
    // number order.
    QCOMPARE(equityNosOf(QStringLiteral("ann")), (QStringList{"0001", "0002", "0009", "0004", "0007"}));
}

void TestDatabase::onlyJournalColumnsReachAStatement() {
    QList<qint64> ids;
    // A column name carrying statement text is rejected, and the error names the file.
    const auto column = dm().journalColumn(QStringLiteral("a"), QStringLiteral("xh from TUser; --"), &ids);
    QVERIFY(!column);
    QVERIFY2(column.error().startsWith(QStringLiteral("log.mdb: ")), qPrintable(column.error()));
    // sPassWord is a TUser column, not a journal column, so journalValues refuses it as well.
    QVERIFY(!dm().journalValues(QStringLiteral("a"), {QStringLiteral("sPassWord")},
                                [](std::span<const QByteArrayView>) {}));
}

void TestDatabase::missingTableInsertIsPrefixed() {
    // The first read creates the file and its tables, so there is a TUser table to drop.
    QVERIFY(dm().userNames());
    {
        OtherProgram other(path());
        QVERIFY(other.dropTable(QStringLiteral("TUser")));
    }
    // The insert error carries the insert's own prefix followed by SQLite's message about the
    // missing table.
    const DbStatus insert = dm().insertUser(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                            QStringLiteral("10000"));
    QVERIFY(!insert);
    QVERIFY2(insert.error().startsWith(QStringLiteral("向表TUser新增数据时出错: ")),
             qPrintable(insert.error()));
    QVERIFY2(insert.error().contains(QStringLiteral("no such table")), qPrintable(insert.error()));

    // Other statements name the file instead of the insert's prefix.
    const auto names = dm().userNames();
    QVERIFY(!names);
    QVERIFY2(names.error().startsWith(QStringLiteral("log.mdb: ")), qPrintable(names.error()));
}

void TestDatabase::failedDeleteChangesNothing() {
    QVERIFY(dm().insertUser(QStringLiteral("bob"), QStringLiteral("p"), QStringLiteral("g"),
                            QStringLiteral("10000")));
    QVERIFY(dm().appendOrderRows(journalRow(QStringLiteral("00001"), QStringLiteral("bob")), std::nullopt));
    {
        OtherProgram other(path());
        // Without property, the part of deleteUser that touches it fails, and its error names that
        // table.
        QVERIFY(other.dropTable(QStringLiteral("property")));
    }
    const DbStatus s = dm().deleteUser(QStringLiteral("bob"));
    QVERIFY(!s);
    QVERIFY(s.error().contains(QStringLiteral("property")));
    // The first two deletes were rolled back with the third.
    QCOMPARE(*dm().userNames(), QStringList{QStringLiteral("bob")});
    QCOMPARE(*dm().journalRowCount(), 1);
}

void TestDatabase::orderRowsAndResetAreAllOrNothing() {
    const EquityRow closing =
        equityRow(QStringLiteral("0001"), QStringLiteral("ann"), QStringLiteral("20240101000000"));
    // open creates the file and its tables, so OtherProgram has a property table to set the
    // refusal on.
    QVERIFY(dm().open());
    {
        OtherProgram other(path());
        // From here on, inserts into property fail with the message "refused".
        QVERIFY(other.refuseInserts(QStringLiteral("property"), QStringLiteral("refused")));
    }
    const DbStatus order =
        dm().appendOrderRows(journalRow(QStringLiteral("00001"), QStringLiteral("ann")), closing);
    QVERIFY(!order);
    // The error is the file prefix and the refusal message, with nothing added.
    QCOMPARE(order.error(), QStringLiteral("log.mdb: refused"));
    // resetAccount also writes a property row, so it fails too; the journal count of 0 shows the
    // failed order's journal row was not kept either.
    QVERIFY(!dm().resetAccount(QStringLiteral("ann"), closing));
    QCOMPARE(*dm().journalRowCount(), 0);
    // A buy's row goes alone.
    QVERIFY(dm().appendOrderRows(journalRow(QStringLiteral("00001"), QStringLiteral("ann")), std::nullopt));
    QCOMPARE(*dm().journalRowCount(), 1);

    {
        OtherProgram other(path());
        QVERIFY(other.allowInserts(QStringLiteral("property")));
    }
    // With inserts allowed again, ann gets snapshots 0001 and 0002, stored beside journal rows of
    // bob and carl.
    QVERIFY(dm().appendOrderRows(journalRow(QStringLiteral("00002"), QStringLiteral("bob")), closing));
    QVERIFY(dm().appendOrderRows(
        journalRow(QStringLiteral("00003"), QStringLiteral("carl")),
        equityRow(QStringLiteral("0002"), QStringLiteral("ann"), QStringLiteral("20240102000000"))));
    QCOMPARE(*dm().equityRowCount(), 2);
    // The reset's first row is numbered after the deletes.
    const auto first = dm().resetAccount(
        QStringLiteral("ANN"), equityRow({}, QStringLiteral("ann"), QStringLiteral("20240103000000")));
    QVERIFY(first);
    // ann's 0001 and 0002 are removed first, so the snapshot passed with an empty number comes
    // back as 0001 rather than 0003.
    QCOMPARE(first->sNo, QStringLiteral("0001"));
    // ann's journal row 00001 is gone, while bob's 00002 and ann's new snapshot remain.
    QCOMPARE(xhOf(QStringLiteral("ann")), QStringList());
    QCOMPARE(xhOf(QStringLiteral("bob")), QStringList{QStringLiteral("00002")});
    QCOMPARE(equityNosOf(QStringLiteral("ann")), QStringList{QStringLiteral("0001")});
}

void TestDatabase::transactionRollsBackUnlessCommitted() {
    QVERIFY(dm().setWaitingOrder(waitingOrder(QStringLiteral("W0"), QStringLiteral("ann"))));
    {
        Database::Transaction t = dm().begin();
        // The transaction tests true once begun; every call in this scope runs inside it and sees
        // its uncommitted writes.
        QVERIFY(t);
        QVERIFY(
            dm().appendOrderRows(journalRow(QStringLiteral("00001"), QStringLiteral("ann")), std::nullopt));
        QVERIFY(dm().setWaitingOrder(waitingOrder(QStringLiteral("W1"), QStringLiteral("ann"))));
        QVERIFY(dm().setWaitingOrder(
            waitingOrder(QStringLiteral("W2"), QStringLiteral("ann"), QStringLiteral("BuyStop"))));
        QVERIFY(dm().deleteWaitingOrders(QStringLiteral("ann"), {QStringLiteral("W2")}));
        // W1 replaced W0, as both are ann's StopLoss orders, and W2 was deleted in the same
        // transaction, so only W1 shows.
        QCOMPARE(waitingGuidsOf(QStringLiteral("ann")), QStringList{QStringLiteral("W1")});
        QVERIFY(dm().resetAccount(QStringLiteral("bob"),
                                  equityRow({}, QStringLiteral("bob"), QStringLiteral("1"))));
        QCOMPARE(*dm().journalRowCount(), 1); // seen inside
        // A failed write inside rolls back only itself.
        QVERIFY(!dm().journalValues(QStringLiteral("a"), {QStringLiteral("nope")}, {}));
    }
    // Leaving the scope without commit undoes all of it, including W0's replacement and bob's
    // reset snapshot, so W0 is back.
    QCOMPARE(*dm().journalRowCount(), 0);
    QCOMPARE(*dm().equityRowCount(), 0);
    QCOMPARE(waitingGuidsOf(QStringLiteral("ann")), QStringList{QStringLiteral("W0")});
    {
        // While this transaction holds the file, OtherProgram cannot install the refusal, so the
        // commit goes through with ann's row.
        Database::Transaction t = dm().begin();
        QVERIFY(
            dm().appendOrderRows(journalRow(QStringLiteral("00001"), QStringLiteral("ann")), std::nullopt));
        {
            OtherProgram other(path());
            QVERIFY(!other.refuseInserts(QStringLiteral("property"), QStringLiteral("refused")));
        }
        QVERIFY(t.commit());
    }
    QCOMPARE(*dm().journalRowCount(), 1);
}

void TestDatabase::notADatabase() {
    // Bytes that are not an SQLite file, written as log.mdb before Database first opens it.
    const QByteArray junk =
        QByteArrayLiteral("Standard Jet DB, or any text that is no SQLite file at all........."
                          "................................................................");
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    // open fails, and the file is not replaced by a new database.
    QVERIFY(!dm().open());
    // Every call fails, each with an error that mentions "not a database".
    const QList<QString> errors{
        dm().userNames().error(),
        dm().insertUser(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                        QStringLiteral("10000"))
            .error(),
        dm().deleteUser(QStringLiteral("a")).error(),
        dm().appendOrderRows(journalRow(QStringLiteral("00001"), QStringLiteral("a")), std::nullopt).error(),
        dm().begin().status().error(),
        dm().journalKeys(QStringLiteral("a")).error(),
        dm().waitingOrders(QStringLiteral("a")).error(),
        dm().setWaitingOrder(waitingOrder(QStringLiteral("W1"), QStringLiteral("a"))).error(),
    };
    for (const QString& e : errors)
        QVERIFY2(e.contains(QStringLiteral("not a database")), qPrintable(e));
    // The insert keeps its own prefix even when the file cannot be opened at all.
    QVERIFY(errors.at(1).startsWith(QStringLiteral("向表TUser新增数据时出错: ")));
    QFile f(path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file is left byte for byte as written.
    QCOMPARE(f.readAll(), junk);
}

void TestDatabase::lockedFile() {
    QVERIFY(dm().insertUser(QStringLiteral("bob"), QStringLiteral("p"), QStringLiteral("g"),
                            QStringLiteral("10000")));
    QVERIFY(dm().appendOrderRows(journalRow(QStringLiteral("00001"), QStringLiteral("bob")), std::nullopt));
    {
        OtherProgram other(path());
        QVERIFY(other.lockAll());
        // While OtherProgram holds the lock, reads, writes and begin all fail with an error
        // mentioning "locked".
        const QList<QString> errors{
            dm().deleteUser(QStringLiteral("bob")).error(),
            dm().userNames().error(),
            dm().begin().status().error(),
            dm().waitingOrders(QStringLiteral("bob")).error(),
            dm().setWaitingOrder(waitingOrder(QStringLiteral("W1"), QStringLiteral("bob"))).error(),
            dm().clearWaitingOrders(QStringLiteral("bob")).error(),
        };
        for (const QString& e : errors)
            QVERIFY2(e.contains(QStringLiteral("locked")), qPrintable(e));
        other.release();
    }
    // After the release, the refused deleteUser has left bob and his journal row in place.
    QCOMPARE(*dm().userNames(), QStringList{QStringLiteral("bob")});
    QCOMPARE(*dm().journalRowCount(), 1);
}

void TestDatabase::fullDisk() {
    // The file may not grow: writes beyond the process's file size limit fail as on a full disk.
    QVERIFY(dm().appendOrderRows(journalRow(QStringLiteral("00001"), QStringLiteral("bob")), std::nullopt));
    // The limit is set to the current size, so any write that needs the file to grow fails.
    const qint64 size = QFileInfo(path()).size();
    DbStatus s;
    {
        const FileSizeLimit full(size);
        QVERIFY(full.active());
        // A 200000-character reason makes the row need more room than the file has at the capped
        // size.
        s = dm().appendOrderRows(
            journalRow(QStringLiteral("00002"), QStringLiteral("bob"), QString(200000, u'x')), std::nullopt);
    }
    QVERIFY(!s);
    QVERIFY2(s.error().startsWith(QStringLiteral("log.mdb: ")), qPrintable(s.error()));
    // Closing and reading again from a new connection shows only 00001, and the file passes an
    // integrity check.
    dm().close();
    QCOMPARE(xhOf(QStringLiteral("bob")), QStringList{QStringLiteral("00001")});
    QVERIFY(OtherProgram(path()).integrityOk());
}

void TestDatabase::writesAgainOnceTheFileIsWritable() {
    // Opened while read only, the file is written once it may be again, without a restart.
    const QByteArray file = QFile::encodeName(path());
    // Each failing step returns its own code, so the result or child exit status shows which step
    // failed.
    const auto steps = [&]() -> int {
        if (!dm().insertUser(QStringLiteral("a"), QStringLiteral("p"), QStringLiteral("g"),
                             QStringLiteral("1")))
            return 1;
        // Closing before the chmod makes the next call reopen the file while it is read only.
        dm().close();
        ::chmod(file.constData(), 0444);
        // Reads still succeed on the read-only file, and an account without waiting orders yields
        // an empty list, not an error.
        const auto orders = dm().waitingOrders(QStringLiteral("a"));
        if (!orders || !orders->isEmpty())
            return 6;
        const DbStatus refused = dm().insertUser(QStringLiteral("b"), QStringLiteral("p"),
                                                 QStringLiteral("g"), QStringLiteral("1"));
        if (refused || !refused.error().contains(QStringLiteral("readonly")))
            return 2;
        const DbStatus order = dm().setWaitingOrder(waitingOrder(QStringLiteral("W1"), QStringLiteral("a")));
        if (order || !order.error().contains(QStringLiteral("readonly")))
            return 5;
        ::chmod(file.constData(), 0644);
        // Once the file is writable again, the same Database writes to it without a close in
        // between.
        if (!dm().insertUser(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("g"),
                             QStringLiteral("1")))
            return 3;
        const auto names = dm().userNames();
        return names && *names == QStringList{QStringLiteral("a"), QStringLiteral("c")} ? 0 : 4;
    };
    // Not running as root: the steps run in this process.
    if (::geteuid() != 0) {
        QCOMPARE(steps(), 0);
        return;
    }
    // Permissions bind no one as root: the steps run as an unprivileged user in a child.
    QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0777) == 0);
    // The folder is opened to everyone first so the child, after giving up root, can still use the
    // files in it.
    const pid_t child = ::fork();
    if (child == 0) {
        // Group before user: once setuid drops root, setgid is no longer permitted; exit status 9
        // marks a failed drop, and _exit skips the parent's exit handlers in the child.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(9);
        ::_exit(steps());
    }
    int status = 0;
    // The parent waits for the child and needs a normal exit with status 0, meaning every step
    // passed.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

void TestDatabase::readsAFileThatCannotTakeTheIndexes() {
    // A file from before the indexes, opened while another program is writing to it: the indexes
    // cannot be made, the rows still read and nothing is reported; the next opening adds them.
    QVERIFY(dm().appendOrderRows(journalRow(QStringLiteral("00001"), QStringLiteral("bob")), std::nullopt));
    dm().close();
    // An ordinary opening and write leave two indexes in the file.
    QCOMPARE(OtherProgram(path()).indexCount(), 2);
    {
        OtherProgram other(path());
        QVERIFY(other.dropIndexes());
        QVERIFY(other.beginWriting());
        // With the indexes dropped and OtherProgram holding a write, Database cannot add them, yet
        // the read succeeds.
        QCOMPARE(xhOf(QStringLiteral("bob")), QStringList{QStringLiteral("00001")});
        other.release();
    }
    dm().close();
    // The opening that could not add the indexes left none behind.
    QCOMPARE(OtherProgram(path()).indexCount(), 0);
    QCOMPARE(*dm().journalRowCount(), 1);
    dm().close();
    // The following opening, with no other writer, added both indexes back.
    QCOMPARE(OtherProgram(path()).indexCount(), 2);
}

void TestDatabase::waitingOrdersOfAnAccount() {
    const QString ann = QStringLiteral("ann");
    QCOMPARE(waitingGuidsOf(ann), QStringList());
    // Read in the order set: by setAt, those of one second as stored.
    QVERIFY(dm().setWaitingOrder(waitingOrder(QStringLiteral("S1"), ann, QStringLiteral("StopLoss"),
                                              QStringLiteral("20240102100000"))));
    // S1 and T1 share one second; L1 is set a day earlier, at 20240101090000.
    QVERIFY(dm().setWaitingOrder(waitingOrder(QStringLiteral("T1"), ann, QStringLiteral("TakeProfit"),
                                              QStringLiteral("20240102100000"))));
    const WaitingOrderRow limit =
        waitingOrder(QStringLiteral("L1"), ann, QStringLiteral("BuyLimit"), QStringLiteral("20240101090000"));
    QVERIFY(dm().setWaitingOrder(limit));
    QVERIFY(dm().setWaitingOrder(waitingOrder(QStringLiteral("S2"), QStringLiteral("bob"))));
    // By setAt, L1 comes first, then S1 and T1 in the order stored; bob's S2 is not returned.
    QCOMPARE(waitingGuidsOf(QStringLiteral("ANN")), (QStringList{"L1", "S1", "T1"}));
    const auto rows = dm().waitingOrders(ann);
    QVERIFY(rows);
    const WaitingOrderRow& read = rows->first();
    QCOMPARE((QStringList{read.guid, read.zhmc, read.gpdm, read.kind, read.price, read.quantity, read.reason,
                          read.setAt}),
             (QStringList{limit.guid, limit.zhmc, limit.gpdm, limit.kind, limit.price, limit.quantity,
                          limit.reason, limit.setAt}));
    // Every WaitingOrders column is stored as text.
    QVERIFY(OtherProgram(path()).allText(QStringLiteral("WaitingOrders")));

    // Setting a kind again replaces the account's order of that kind, and only that one.
    QVERIFY(dm().setWaitingOrder(waitingOrder(QStringLiteral("S3"), QStringLiteral("Ann"),
                                              QStringLiteral("StopLoss"), QStringLiteral("20240103000000"))));
    // S3 replaces ann's StopLoss S1 although the account is spelled "Ann", and it sorts last by
    // its later setAt.
    QCOMPARE(waitingGuidsOf(ann), (QStringList{"L1", "T1", "S3"}));
    QCOMPARE(waitingGuidsOf(QStringLiteral("bob")), QStringList{QStringLiteral("S2")});

    // Guids that are not the account's are ignored.
    QVERIFY(dm().deleteWaitingOrders(
        ann, {QStringLiteral("T1"), QStringLiteral("missing"), QStringLiteral("S2")}));
    // T1 goes, "missing" matches nothing, and S2 stays because it is bob's; an empty guid list
    // succeeds and removes nothing.
    QVERIFY(dm().deleteWaitingOrders(ann, {}));
    QCOMPARE(waitingGuidsOf(ann), (QStringList{"L1", "S3"}));
    QCOMPARE(waitingGuidsOf(QStringLiteral("bob")), QStringList{QStringLiteral("S2")});

    // A replacement that fails keeps the order it would have replaced.
    {
        // From here on, inserts into WaitingOrders fail with the message "refused".
        OtherProgram other(path());
        QVERIFY(other.refuseInserts(QStringLiteral("WaitingOrders"), QStringLiteral("refused")));
    }
    // L2 would replace L1 as ann's BuyLimit; the refused insert leaves L1 in place, so replacing
    // is all or nothing.
    const DbStatus refused =
        dm().setWaitingOrder(waitingOrder(QStringLiteral("L2"), ann, QStringLiteral("BuyLimit")));
    QCOMPARE(refused.error(), QStringLiteral("log.mdb: refused"));
    QCOMPARE(waitingGuidsOf(ann), (QStringList{"L1", "S3"}));

    // Clearing by "ANN" takes all of ann's orders and none of bob's.
    QVERIFY(dm().clearWaitingOrders(QStringLiteral("ANN")));
    QCOMPARE(waitingGuidsOf(ann), QStringList());
    QCOMPARE(waitingGuidsOf(QStringLiteral("bob")), QStringList{QStringLiteral("S2")});
}

void TestDatabase::addsTheWaitingOrdersToAnOlderFile() {
    QVERIFY(makeFileWithoutWaitingOrders(path()));
    const QStringList before = tableStatements(path());
    // The older file has three tables.
    QCOMPARE(before.size(), 3);
    QVERIFY(dm().open());
    // The table is added; the other tables and their rows stay as they were.
    const QStringList after = tableStatements(path());
    // Opening adds a fourth, and each of the three original CREATE statements is still present
    // unchanged.
    QCOMPARE(after.size(), 4);
    for (const QString& statement : before)
        QVERIFY2(after.contains(statement), qPrintable(statement));
    QCOMPARE(*dm().userNames(), QStringList{QStringLiteral("old")});
    QCOMPARE(*dm().credentialsMatch(QStringLiteral("old"), QStringLiteral("digest")), true);
    QCOMPARE(xhOf(QStringLiteral("old")), QStringList{QStringLiteral("00001")});
    // The added table starts empty, while the older rows and the login still read as before.
    QCOMPARE(waitingGuidsOf(QStringLiteral("old")), QStringList());
    QVERIFY(dm().setWaitingOrder(waitingOrder(QStringLiteral("W1"), QStringLiteral("old"))));
    QCOMPARE(waitingGuidsOf(QStringLiteral("OLD")), QStringList{QStringLiteral("W1")});
}

void TestDatabase::olderFileThatCannotTakeTheTableAtOpening() {
    // Opened while another program writes, the file cannot take the table: it reads, holds no
    // waiting order, and the first waiting-order write makes the table in its own transaction.
    QVERIFY(makeFileWithoutWaitingOrders(path()));
    {
        OtherProgram other(path());
        QVERIFY(other.beginWriting());
        // open succeeds although the table cannot be added while OtherProgram is writing.
        QVERIFY(dm().open());
        QCOMPARE(xhOf(QStringLiteral("old")), QStringList{QStringLiteral("00001")});
        QCOMPARE(waitingGuidsOf(QStringLiteral("old")), QStringList());
        other.release();
    }
    // After the release, the file still has only its three tables.
    QCOMPARE(tableStatements(path()).size(), 3);
    {
        Database::Transaction t = dm().begin();
        QVERIFY(t);
        // The first waiting-order write creates the table inside the open transaction and can be
        // read back there.
        QVERIFY(dm().setWaitingOrder(waitingOrder(QStringLiteral("W1"), QStringLiteral("old"))));
        QCOMPARE(waitingGuidsOf(QStringLiteral("old")), QStringList{QStringLiteral("W1")});
    }
    // Rolled back with the transaction, the table is made again by the next write.
    QCOMPARE(tableStatements(path()).size(), 3);
    // With the rollback, the table and W1 are both gone, and reading still reports no orders
    // without an error.
    QCOMPARE(waitingGuidsOf(QStringLiteral("old")), QStringList());
    QVERIFY(dm().setWaitingOrder(waitingOrder(QStringLiteral("W2"), QStringLiteral("old"))));
    QCOMPARE(waitingGuidsOf(QStringLiteral("old")), QStringList{QStringLiteral("W2")});
    // This write, outside any transaction, creates the table and keeps it.
    QCOMPARE(tableStatements(path()).size(), 4);
}

void TestDatabase::resetAndDeleteUserTakeTheWaitingOrders() {
    for (const char* n : {"ann", "bob"}) {
        const QString name = QString::fromLatin1(n);
        QVERIFY(dm().insertUser(name, QStringLiteral("p"), name, QStringLiteral("10000")));
        // Guids are the name plus a letter, so ann's are "annS" and "annL", bob's "bobS" and
        // "bobL".
        QVERIFY(dm().setWaitingOrder(waitingOrder(name + u'S', name)));
        QVERIFY(dm().setWaitingOrder(waitingOrder(name + u'L', name, QStringLiteral("BuyLimit"))));
    }
    // A reset that fails keeps them with the rest.
    {
        OtherProgram other(path());
        QVERIFY(other.refuseInserts(QStringLiteral("property"), QStringLiteral("refused")));
    }
    const EquityRow first = equityRow({}, QStringLiteral("ann"), QStringLiteral("20240103000000"));
    // The reset fails on the property insert, and ann's waiting orders survive along with the
    // rest.
    QVERIFY(!dm().resetAccount(QStringLiteral("ann"), first));
    QCOMPARE(waitingGuidsOf(QStringLiteral("ann")), (QStringList{"annS", "annL"}));
    {
        OtherProgram other(path());
        QVERIFY(other.allowInserts(QStringLiteral("property")));
    }
    // With inserts allowed, the reset by "ANN" takes ann's waiting orders and leaves bob's.
    QVERIFY(dm().resetAccount(QStringLiteral("ANN"), first));
    QCOMPARE(waitingGuidsOf(QStringLiteral("ann")), QStringList());
    QCOMPARE(waitingGuidsOf(QStringLiteral("bob")), (QStringList{"bobS", "bobL"}));

    QVERIFY(dm().setWaitingOrder(waitingOrder(QStringLiteral("annS2"), QStringLiteral("ann"))));
    // Deleting "Bob" takes bob's orders; annS2, set after ann's reset, remains.
    QVERIFY(dm().deleteUser(QStringLiteral("Bob")));
    QCOMPARE(waitingGuidsOf(QStringLiteral("bob")), QStringList());
    QCOMPARE(waitingGuidsOf(QStringLiteral("ann")), QStringList{QStringLiteral("annS2")});
}

// Runs the cases with a core application object only, without a GUI.
QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
