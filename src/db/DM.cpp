/*
 * Keeps one named SQLite connection to the log file and runs every statement through it.
 * ensureOpen opens it lazily, first creating the file with its three tables when it is missing,
 * and reopens it when databasePath changes; connection and transact call it before any work. run
 * prepares a statement, binds text values in order and shows any error itself. runInTransaction
 * and transact wrap writes so that any failure rolls back. Reads return an empty optional after
 * their error is shown, and a post routine registered on the first open closes the connection.
 */
#include "DM.h"

#include "AppDir.h"
#include "Dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace {

// The key of the one connection in Qt SQL's registry. close, ensureOpen and connection look it up
// by this name, and createDatabase derives a separate name from it.
const QString kConnection = QStringLiteral("trainer-log");

// Every value is text and every text compares without case.
const char* const kCreateStatements[] = {
    "CREATE TABLE TUser (sUserName TEXT COLLATE NOCASE, sPassWord TEXT COLLATE NOCASE,"
    " sGuid TEXT COLLATE NOCASE, Zzc TEXT COLLATE NOCASE)",
    "CREATE TABLE jyrz (xh TEXT COLLATE NOCASE, zhmc TEXT COLLATE NOCASE,"
    " jycs TEXT COLLATE NOCASE, jyfx TEXT COLLATE NOCASE, jyrq TEXT COLLATE NOCASE,"
    " gpdm TEXT COLLATE NOCASE, mmsl TEXT COLLATE NOCASE, cjjg TEXT COLLATE NOCASE,"
    " yl TEXT COLLATE NOCASE, ylb TEXT COLLATE NOCASE, sxf TEXT COLLATE NOCASE,"
    " zjfse TEXT COLLATE NOCASE, zjye TEXT COLLATE NOCASE, jyjg TEXT COLLATE NOCASE,"
    " czsj TEXT COLLATE NOCASE, jyly TEXT COLLATE NOCASE, guid TEXT COLLATE NOCASE,"
    " tplj TEXT COLLATE NOCASE)",
    "CREATE TABLE property (SNo TEXT COLLATE NOCASE, sProperty TEXT COLLATE NOCASE,"
    " sTime TEXT COLLATE NOCASE, sGuid TEXT COLLATE NOCASE, sUsername TEXT COLLATE NOCASE)",
};

// Run on every open; IF NOT EXISTS makes repeating them harmless.
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS jyrz_account ON jyrz (zhmc, xh)",
    "CREATE INDEX IF NOT EXISTS property_account ON property (sUsername, sTime)",
};
// A writer that finds the file locked waits this long before it reports.
const char* const kOptions = "QSQLITE_BUSY_TIMEOUT=1000";

const QString kUserInsertPrefix = QStringLiteral("向表TUser新增数据时出错: ");

// Joins the database text and the driver text: database text A and driver text B give "A (B)", an
// empty A gives just B, and a B equal to A is dropped.
QString messageOf(const QSqlError& e) {
    QString text = e.databaseText().trimmed();
    const QString driver = e.driverText().trimmed();
    if (text.isEmpty())
        return driver;
    if (!driver.isEmpty() && driver != text)
        text += QStringLiteral(" (") + driver + u')';
    return text;
}

// The insert of a user names its table in its own prefix; every other message names the file.
QString report(const QString& prefix, const QString& text) {
    // An empty prefix gives "log.mdb: " followed by the text.
    return prefix.isEmpty() ? QStringLiteral("log.mdb: ") + text : prefix + text;
}

// Columns are read by name, so their order in the select does not matter. A name missing from the
// record gives an invalid value, which reads as empty text.
JournalRow journalRowOf(const QSqlQuery& q) {
    const QSqlRecord r = q.record();
    auto v = [&](const char* name) { return r.value(QLatin1String(name)).toString(); };
    return {v("xh"),   v("zhmc"), v("jycs"), v("jyfx"), v("jyrq"), v("gpdm"),
            v("mmsl"), v("cjjg"), v("yl"),   v("ylb"),  v("sxf"),  v("zjfse"),
            v("zjye"), v("jyjg"), v("czsj"), v("jyly"), v("guid"), v("tplj")};
}

} // namespace

// A function-local static: built on the first call and destroyed at program exit.
DM& DM::instance() {
    static DM dm;
    return dm;
}

// Qt SQL's own registry is gone by the time statics are destroyed, so the connection is closed
// when the application object goes (qAddPostRoutine) and the destructor leaves it alone.
DM::~DM() = default;

namespace {
void closeAtExit() {
    DM::instance().close();
}
} // namespace

QString DM::databasePath() {
    return AppDir() + QStringLiteral("log.mdb");
}

void DM::close() {
    if (!QSqlDatabase::contains(kConnection))
        return;
    {
        // The handle lives in its own block so that it is gone before removeDatabase, which
        // expects no handle to the connection to remain. Clearing m_openPath afterwards makes the
        // next ensureOpen open the file again.
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
    m_openPath.clear();
}

bool DM::createDatabase(const QString& path, QString* error) {
    // Built beside the real name and renamed into place, so a failure never leaves a file
    // without its tables that the next start would take for the database.
    const QString building = path + QStringLiteral(".new");
    // A name of its own keeps the build apart from the main connection, which may still be
    // registered.
    const QString name = kConnection + QStringLiteral("-create");
    // Clears any leftover of an earlier build that failed.
    QFile::remove(building);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(building);
        ok = db.open();
        if (ok) {
            // All three tables are created in one transaction. The loop stops at the first
            // statement that fails, and ok stays false from then on.
            ok = db.transaction();
            QSqlQuery q(db);
            for (const char* statement : kCreateStatements) {
                if (!ok)
                    break;
                ok = q.exec(QLatin1String(statement));
            }
            if (ok)
                ok = db.commit();
            // The query's error names the failing statement. When the query has none (the
            // transaction or the commit failed), the database's error is used instead.
            if (!ok && error)
                *error = messageOf(q.lastError().isValid() ? q.lastError() : db.lastError());
            // The query is finished and the database closed inside the block, so removeDatabase
            // below finds no handle still in use.
            q.finish();
        } else if (error) {
            *error = messageOf(db.lastError());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (ok && !QFile::rename(building, path)) {
        // Another copy may have made it meanwhile; use theirs.
        ok = QFile::exists(path);
        if (!ok && error)
            *error = QStringLiteral("cannot create ") + path;
    }
    // Any failure removes the partly built file, so it cannot linger beside the real name.
    if (!ok)
        QFile::remove(building);
    return ok;
}

bool DM::ensureOpen(QString* error) {
    const QString path = databasePath();
    // Fast path: the same path as the last open, and the connection still registered. A changed
    // AppDir gives a different path, which falls through to close and reopen.
    if (!m_openPath.isEmpty() && m_openPath == path && QSqlDatabase::contains(kConnection))
        return true;
    close();
    // Only a missing file is created; an existing file is opened as it is, whatever tables it
    // holds.
    if (!QFile::exists(path) && !createDatabase(path, error))
        return false;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(path);
    db.setConnectOptions(QLatin1String(kOptions));
    if (!db.open()) {
        if (error)
            *error = messageOf(db.lastError());
        // Drops this handle before removeDatabase so that the failed connection can be
        // unregistered.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kConnection);
        return false;
    }
    // The account's rows are read in serial and time order; these indexes serve those reads. A
    // file that cannot take them (read only, or locked by a writer) is used as it is: they only
    // make reading faster.
    for (const char* index : kIndexes) {
        QSqlQuery q(db);
        // Stops at the first index that fails; the open still counts as a success.
        if (!q.exec(QLatin1String(index)))
            break;
    }
    m_openPath = path;
    // A static is initialised once per process, so closeAtExit is registered only once, however
    // often the file is reopened.
    static const bool registered = (qAddPostRoutine(closeAtExit), true);
    Q_UNUSED(registered);
    return true;
}

QSqlDatabase DM::connection() {
    QString error;
    if (!ensureOpen(&error)) {
        ShowError(report({}, error));
        // A default-constructed QSqlDatabase is invalid; every caller tests isValid before using
        // it.
        return {};
    }
    return QSqlDatabase::database(kConnection, false);
}

// Values are bound positionally with addBindValue, in list order, whether the text uses ? or named
// placeholders. insertUser's four :names, for example, take its four values in the order given.
bool DM::run(QSqlQuery& query, const QString& text, const QStringList& values, const QString& errorPrefix) {
    bool ok = query.prepare(text);
    if (ok) {
        for (const QString& v : values)
            query.addBindValue(v.isNull() ? QStringLiteral("") : v); // never NULL: every value is text
        ok = query.exec();
    }
    if (!ok)
        ShowError(report(errorPrefix, messageOf(query.lastError())));
    return ok;
}

bool DM::transact(const std::function<bool(QSqlQuery&)>& body, const QString& errorPrefix) {
    QString error;
    if (!ensureOpen(&error)) {
        ShowError(report(errorPrefix, error));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    if (!db.transaction()) {
        ShowError(report(errorPrefix, messageOf(db.lastError())));
        return false;
    }
    bool ok = true;
    {
        // The query is finished and destroyed inside this block, so no statement is still active
        // when commit runs.
        QSqlQuery q(db);
        ok = body(q);
        q.finish();
    }
    if (ok && !db.commit()) {
        ShowError(report(errorPrefix, messageOf(db.lastError())));
        ok = false;
    }
    // Rolls back after a body that failed or a commit that failed; either way the message has
    // already been shown.
    if (!ok)
        db.rollback();
    return ok;
}

bool DM::runInTransaction(const QList<QPair<QString, QStringList>>& statements, const QString& errorPrefix) {
    return transact(
        [&](QSqlQuery& q) {
            // Stops at the first statement that fails. run has already shown its message, and
            // transact rolls back every statement in the list.
            for (const auto& [text, values] : statements) {
                if (!run(q, text, values, errorPrefix))
                    return false;
            }
            return true;
        },
        errorPrefix);
}

// Only the first row matters, so the query reads forward only. The result is nullopt when the
// connection or the statement fails, otherwise whether any row matched.
std::optional<bool> DM::anyRow(const QString& text, const QStringList& values) {
    QSqlDatabase db = connection();
    if (!db.isValid())
        return std::nullopt;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, text, values))
        return std::nullopt;
    return q.next();
}

std::optional<int> DM::countRows(const QString& table) {
    QSqlDatabase db = connection();
    if (!db.isValid())
        return std::nullopt;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The table name is joined into the text rather than bound; the only callers here pass the
    // fixed names jyrz and property. A result with no row gives nullopt without a message of its
    // own.
    if (!run(q, QStringLiteral("select count(*) from ") + table, {}) || !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

bool DM::insertUser(const QString& userName, const QString& passwordDigest, const QString& guid,
                    const QString& zzc) {
    return runInTransaction(
        {{QStringLiteral(" INSERT INTO TUser([sUserName], [sPassWord], [sGuid], [Zzc]) VALUES "
                         "( :sUserName , :sPassWord , :sGuid , :Zzc )"),
          {userName, passwordDigest, guid, zzc}}},
        kUserInsertPrefix);
}

std::optional<QStringList> DM::userNames() {
    QSqlDatabase db = connection();
    if (!db.isValid())
        return std::nullopt;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, QStringLiteral("select * from TUser "), {}))
        return std::nullopt;
    QStringList names;
    // QSqlRecord looks up field names without regard to case, so "susername" finds the column
    // sUserName.
    while (q.next())
        names.append(q.value(QStringLiteral("susername")).toString());
    return names;
}

std::optional<bool> DM::userExists(const QString& userName) {
    return anyRow(QStringLiteral("select * from TUser where sUsername=?"), {userName});
}

std::optional<bool> DM::credentialsMatch(const QString& userName, const QString& passwordDigest) {
    return anyRow(QStringLiteral("select * from TUser where( sUsername=? and sPassWord=?)"),
                  {userName, passwordDigest});
}

bool DM::setPassword(const QString& userName, const QString& passwordDigest) {
    // When no row matches, nothing is updated; the commit still succeeds and the result is true.
    return runInTransaction(
        {{QStringLiteral("update Tuser set sPassword=? where susername=?"), {passwordDigest, userName}}});
}

bool DM::deleteUser(const QString& userName) {
    // The three deletes share one transaction, so a failure in any of them keeps all three tables
    // unchanged.
    return runInTransaction({
        {QStringLiteral("delete from Tuser where sUsername=?"), {userName}},
        {QStringLiteral("delete from jyrz where zhmc=?"), {userName}},
        {QStringLiteral("delete from property where sUsername=?"), {userName}},
    });
}

bool DM::deleteJournalAndEquity(const QString& accountName) {
    return runInTransaction({
        {QStringLiteral("delete from jyrz where zhmc=?"), {accountName}},
        {QStringLiteral("delete from property where sUsername=?"), {accountName}},
    });
}

std::optional<int> DM::journalRowCount() {
    return countRows(QStringLiteral("jyrz"));
}

std::optional<int> DM::equityRowCount() {
    return countRows(QStringLiteral("property"));
}

namespace {

const QString kJournalInsert =
    QStringLiteral("insert into jyrz (xh, zhmc, jycs, jyfx, jyrq, gpdm, mmsl, cjjg, yl, ylb,"
                   " sxf, zjfse, zjye, jyjg, czsj, jyly, guid, tplj)"
                   " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kEquityInsert =
    QStringLiteral("insert into property (SNo, sProperty, sTime, sGuid, sUsername) values (?, ?, ?, ?, ?)");

QStringList valuesOf(const JournalRow& r) {
    return {r.xh,  r.zhmc, r.jycs,  r.jyfx, r.jyrq, r.gpdm, r.mmsl, r.cjjg, r.yl,
            r.ylb, r.sxf,  r.zjfse, r.zjye, r.jyjg, r.czsj, r.jyly, r.guid, r.tplj};
}

QStringList valuesOf(const EquityRow& r) {
    return {r.sNo, r.sProperty, r.sTime, r.sGuid, r.sUsername};
}

} // namespace

bool DM::appendJournalRow(const JournalRow& r) {
    return runInTransaction({{kJournalInsert, valuesOf(r)}});
}

bool DM::appendEquityRow(const EquityRow& r) {
    return runInTransaction({{kEquityInsert, valuesOf(r)}});
}

bool DM::appendOrderRows(const JournalRow& journal, const std::optional<EquityRow>& equity) {
    QList<QPair<QString, QStringList>> statements{{kJournalInsert, valuesOf(journal)}};
    if (equity)
        statements.append({kEquityInsert, valuesOf(*equity)});
    return runInTransaction(statements);
}

std::optional<EquityRow> DM::resetAccount(const QString& accountName, EquityRow first) {
    // Delete, count and insert share one transaction, so SNo counts the table after the deletes,
    // and any failure leaves the account as it was.
    const bool ok = transact([&](QSqlQuery& q) {
        if (!run(q, QStringLiteral("delete from jyrz where zhmc=?"), {accountName}) ||
            !run(q, QStringLiteral("delete from property where sUsername=?"), {accountName}) ||
            !run(q, QStringLiteral("select count(*) from property"), {}))
            return false;
        // count(*) always yields one row, so a missing row means the read failed. run did not
        // report that, so it is shown here.
        if (!q.next()) {
            ShowError(report({}, messageOf(q.lastError())));
            return false;
        }
        // Pads the count to at least four digits; for example, 3 rows left in property give sNo
        // "0004".
        first.sNo = QString::asprintf("%.4d", q.value(0).toInt() + 1);
        // Releases the count's result before the same query object runs the insert.
        q.finish();
        return run(q, kEquityInsert, valuesOf(first));
    });
    if (!ok)
        return std::nullopt;
    // first was taken by value, so the copy returned carries the new sNo.
    return first;
}

std::optional<QList<JournalRow>> DM::journalOf(const QString& accountName) {
    QSqlDatabase db = connection();
    if (!db.isValid())
        return std::nullopt;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // xh is text; its zero-padded serials sort in number order.
    if (!run(q, QStringLiteral("select * from jyrz where zhmc=? order by xh"), {accountName}))
        return std::nullopt;
    QList<JournalRow> rows;
    while (q.next())
        rows.append(journalRowOf(q));
    return rows;
}

bool DM::selectJournal(QSqlQueryModel& model, const QString& accountName) {
    QSqlDatabase db = connection();
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    // This query is not forward only, since the model it is handed to reads its rows.
    if (!run(q, QStringLiteral("select * from jyrz where zhmc=? order by xh"), {accountName}))
        return false;
    model.setQuery(std::move(q));
    // Every row is fetched now, so the grid holds the whole journal and any fetch error surfaces
    // here rather than later.
    while (model.canFetchMore())
        model.fetchMore();
    if (model.lastError().isValid()) {
        ShowError(report({}, messageOf(model.lastError())));
        return false;
    }
    return true;
}

std::optional<QList<EquityRow>> DM::equityOf(const QString& userName) {
    QSqlDatabase db = connection();
    if (!db.isValid())
        return std::nullopt;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // rowid is SQLite's insertion key, so snapshots within the same second come back in the order
    // they were stored.
    if (!run(q, QStringLiteral("select * from property where sUsername=? order by sTime, rowid"), {userName}))
        return std::nullopt;
    QList<EquityRow> rows;
    while (q.next()) {
        rows.append({q.value(QStringLiteral("sNo")).toString(),
                     q.value(QStringLiteral("sProperty")).toString(),
                     q.value(QStringLiteral("sTime")).toString(), q.value(QStringLiteral("sGuid")).toString(),
                     q.value(QStringLiteral("sUsername")).toString()});
    }
    return rows;
}
