/*
 * Keeps one SQLite connection to log.mdb and runs every statement of the program on it. Each
 * public call first goes through ensureOpen, which reopens when AppDir() has changed and builds a
 * missing file. Writes hand a body to write(), which wraps it in BEGIN IMMEDIATE, or in a
 * savepoint while a Transaction object holds the lock. Reads go through visit(), which binds
 * values, walks the rows and passes each row's raw bytes to a visitor. m_transactions, m_openPath
 * and m_waitingTable are the state these paths share.
 */
#include "Database.h"

#include "AppDir.h"

#include <QFile>

namespace {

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
// The waiting orders came after the other three tables: a file from before them gets their table
// when it is opened.
const char* const kCreateWaitingOrders =
    "CREATE TABLE IF NOT EXISTS WaitingOrders (guid TEXT COLLATE NOCASE, zhmc TEXT COLLATE NOCASE,"
    " gpdm TEXT COLLATE NOCASE, kind TEXT COLLATE NOCASE, price TEXT COLLATE NOCASE,"
    " quantity TEXT COLLATE NOCASE, reason TEXT COLLATE NOCASE, setAt TEXT COLLATE NOCASE)";

// Both indexes lead with the account column and then the column the reads sort by, so each
// account's rows come out already ordered.
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS jyrz_account ON jyrz (zhmc, xh)",
    "CREATE INDEX IF NOT EXISTS property_account ON property (sUsername, sTime)",
};
// A writer that finds the file locked waits this long before it reports.
constexpr int kBusyMilliseconds = 1000;

// Used only by insertUser, where it replaces kFilePrefix on every error.
const QString kUserInsertPrefix = QStringLiteral("向表TUser新增数据时出错: ");
// write() strips this prefix by its length when it has to put a caller's prefix in its place, so
// its text and size must stay together.
const QString kFilePrefix = QStringLiteral("log.mdb: ");

const QString kJournalInsert =
    QStringLiteral("insert into jyrz (xh, zhmc, jycs, jyfx, jyrq, gpdm, mmsl, cjjg, yl, ylb,"
                   " sxf, zjfse, zjye, jyjg, czsj, jyly, guid, tplj)"
                   " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kEquityInsert =
    QStringLiteral("insert into property (SNo, sProperty, sTime, sGuid, sUsername) values (?, ?, ?, ?, ?)");
const QString kWaitingInsert =
    QStringLiteral("insert into WaitingOrders (guid, zhmc, gpdm, kind, price, quantity, reason, setAt)"
                   " values (?, ?, ?, ?, ?, ?, ?, ?)");

// Each list follows the column order of the matching insert statement, because the values are
// bound by position.
QStringList valuesOf(const JournalRow& r) {
    return {r.xh,  r.zhmc, r.jycs,  r.jyfx, r.jyrq, r.gpdm, r.mmsl, r.cjjg, r.yl,
            r.ylb, r.sxf,  r.zjfse, r.zjye, r.jyjg, r.czsj, r.jyly, r.guid, r.tplj};
}

QStringList valuesOf(const EquityRow& r) {
    return {r.sNo, r.sProperty, r.sTime, r.sGuid, r.sUsername};
}

QStringList valuesOf(const WaitingOrderRow& r) {
    return {r.guid, r.zhmc, r.gpdm, r.kind, r.price, r.quantity, r.reason, r.setAt};
}

// Column names reach statement texts only when they are names of the journal table.
bool knownColumns(const QStringList& columns) {
    // The check ignores case, as SQLite does with identifiers, so "XH" passes as well as "xh".
    for (const QString& c : columns)
        if (!Database::journalColumns().contains(c, Qt::CaseInsensitive))
            return false;
    // An empty list fails too: it would build "select rowid,  from jyrz", which is not valid SQL.
    return !columns.isEmpty();
}

} // namespace

// A function-local static, built on the first call and shared by every caller afterwards.
Database& Database::instance() {
    static Database dm;
    return dm;
}

Database::~Database() = default;

QString Database::databasePath() {
    return AppDir() + QStringLiteral("log.mdb");
}

// The order matches the jyrz create statement and the fields of JournalRow; journalRows relies on
// this when it fills a row by position.
const QStringList& Database::journalColumns() {
    static const QStringList columns{QStringLiteral("xh"),   QStringLiteral("zhmc"), QStringLiteral("jycs"),
                                     QStringLiteral("jyfx"), QStringLiteral("jyrq"), QStringLiteral("gpdm"),
                                     QStringLiteral("mmsl"), QStringLiteral("cjjg"), QStringLiteral("yl"),
                                     QStringLiteral("ylb"),  QStringLiteral("sxf"),  QStringLiteral("zjfse"),
                                     QStringLiteral("zjye"), QStringLiteral("jyjg"), QStringLiteral("czsj"),
                                     QStringLiteral("jyly"), QStringLiteral("guid"), QStringLiteral("tplj")};
    return columns;
}

void Database::close() {
    m_db.close();
    // Clearing the path means the next ensureOpen cannot match it, so the file is opened again.
    m_openPath.clear();
}

DbStatus Database::failure(const QString& message) const {
    // Every error this class builds gets kFilePrefix here, except those that write() re-prefixes.
    return DbStatus::failure(kFilePrefix + message);
}

namespace {

// Built beside the real name and renamed into place, so a failure never leaves a file without its
// tables that the next start would take for the database.
bool createDatabase(const QString& path, QString* error) {
    // A leftover ".new" file from an earlier failed attempt is removed first, so each attempt
    // starts from an empty file.
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    bool ok;
    {
        // The scope ends the connection's lifetime before the file is renamed.
        sqlite::Connection db;
        // All creates run in one transaction, so the new file holds either every table or none of
        // them.
        ok = db.open(building, true, error) && db.exec(QStringLiteral("BEGIN"), error);
        for (const char* statement : kCreateStatements)
            ok = ok && db.exec(QLatin1String(statement), error);
        // A new file gets the waiting orders' table together with the other three, so it has four
        // tables from the start.
        ok = ok && db.exec(QLatin1String(kCreateWaitingOrders), error) &&
             db.exec(QStringLiteral("COMMIT"), error);
    }
    // QFile::rename does not overwrite: it fails when the target exists, which is the case the
    // next lines accept.
    if (ok && !QFile::rename(building, path)) {
        // Another copy may have made it meanwhile; use theirs.
        ok = QFile::exists(path);
        if (!ok && error)
            *error = QStringLiteral("cannot create ") + path;
    }
    if (!ok)
        QFile::remove(building);
    return ok;
}

} // namespace

DbStatus Database::ensureOpen() {
    const QString path = databasePath();
    // Reopening happens only when the path has moved, for example when AppDir() changes; an open
    // connection to the same path is kept.
    if (m_db.isOpen() && m_openPath == path)
        return {};
    close();
    QString error;
    // Only a missing file is built. An existing file is opened as it is, even when it lacks
    // tables.
    if (!QFile::exists(path) && !createDatabase(path, &error))
        return failure(error);
    if (!m_db.open(path, false, &error))
        return failure(error);
    // Without a busy timeout, a write that met another writer's lock would fail at once instead of
    // waiting.
    m_db.setBusyTimeout(kBusyMilliseconds);
    // A file from before the waiting orders gets their table. A file that cannot take it now (read
    // only, or locked by a writer) is used as it is: a write of waiting orders makes the table
    // itself, and a read finds none in a file without it.
    m_waitingTable = m_db.exec(QLatin1String(kCreateWaitingOrders), nullptr);
    // The account's rows are read in serial and time order; these indexes serve those reads. A
    // file that cannot take them is used as it is: they only make reading faster. (A file that
    // could not take the table cannot take them either.)
    for (const char* index : kIndexes)
        if (!m_waitingTable || !m_db.exec(QLatin1String(index), nullptr))
            break;
    // The path is recorded only after a successful open, so any failure above leaves the next call
    // trying again.
    m_openPath = path;
    return {};
}

DbStatus Database::open() {
    // Opening alone does not read the file, so the count of TUser that follows is what proves the
    // file is a usable database.
    DbStatus s = ensureOpen();
    if (!s)
        return s;
    // SQLite reads the file's head lazily: a file that is not a database shows itself here.
    return countRows(QStringLiteral("TUser")).status();
}

// ---- transactions ----

Database::Transaction::Transaction(Database* dm) : m_dm(dm) {
    // ensureOpen runs before the nesting check, so a Transaction may be the first statement of the
    // program.
    m_status = dm->ensureOpen();
    if (!m_status)
        return;
    QString error;
    // Only one Transaction may be open at a time; write() counts on this when it nests its
    // savepoints.
    if (dm->m_transactions > 0) {
        m_status = dm->failure(QStringLiteral("a transaction is open already"));
        return;
    }
    // IMMEDIATE takes the write lock now, waiting up to kBusyMilliseconds, rather than at the
    // first write inside the transaction.
    if (!dm->m_db.exec(QStringLiteral("BEGIN IMMEDIATE"), &error)) {
        m_status = dm->failure(error);
        // The counter is still 0 here, so the connection is closed and the next call reopens the
        // file.
        dm->closeAfterFailedWrite();
        return;
    }
    m_open = true;
    ++dm->m_transactions;
}

// std::exchange clears the source's open flag, so when the moved-from object is destroyed its
// rollback does nothing.
Database::Transaction::Transaction(Transaction&& other) noexcept
    : m_dm(other.m_dm), m_open(std::exchange(other.m_open, false)), m_status(other.m_status) {}

Database::Transaction::~Transaction() {
    rollback();
}

void Database::Transaction::rollback() {
    if (!m_open)
        return;
    // An error from ROLLBACK is ignored: the object is marked closed whatever happens.
    m_dm->m_db.exec(QStringLiteral("ROLLBACK"), nullptr);
    m_open = false;
    --m_dm->m_transactions;
}

DbStatus Database::Transaction::commit() {
    if (!m_open)
        return m_status.ok() ? m_dm->failure(QStringLiteral("no transaction is open")) : m_status;
    QString error;
    if (!m_dm->m_db.exec(QStringLiteral("COMMIT"), &error)) {
        // Rolling back first brings the counter down to 0, so the closeAfterFailedWrite that
        // follows really closes the connection.
        rollback();
        m_dm->closeAfterFailedWrite();
        return m_dm->failure(error);
    }
    m_open = false;
    --m_dm->m_transactions;
    return {};
}

Database::Transaction Database::begin() {
    // A Transaction is returned even when it failed to begin; the caller checks it with operator
    // bool or status().
    return Transaction(this);
}

void Database::closeAfterFailedWrite() {
    // The file may have been read only, locked or broken when it was opened: the next statement
    // opens it afresh, so that a file made writable again is written without a restart.
    if (m_transactions == 0)
        close();
}

DbStatus Database::write(const std::function<bool(QString* error)>& body, const QString& prefix) {
    const auto failed = [&](const QString& error) {
        closeAfterFailedWrite();
        // An empty prefix means the default kFilePrefix.
        return DbStatus::failure((prefix.isEmpty() ? kFilePrefix : prefix) + error);
    };
    if (DbStatus s = ensureOpen(); !s)
        return prefix.isEmpty() ? s : failed(s.error().mid(kFilePrefix.size()));
    // Inside an open transaction the write is a savepoint of it; alone, a transaction of its own.
    const bool nested = m_transactions > 0;
    QString error;
    // The savepoint name is fixed, which works because only one Transaction can be open, so writes
    // nest at most one level deep.
    if (!m_db.exec(nested ? QStringLiteral("SAVEPOINT write") : QStringLiteral("BEGIN IMMEDIATE"), &error))
        return failed(error);
    if (!body(&error)) {
        // When nested, rolling back to the savepoint and then releasing it undoes only this body
        // and leaves the outer transaction open.
        m_db.exec(nested ? QStringLiteral("ROLLBACK TO write; RELEASE write") : QStringLiteral("ROLLBACK"),
                  nullptr);
        return failed(error);
    }
    if (!m_db.exec(nested ? QStringLiteral("RELEASE write") : QStringLiteral("COMMIT"), &error)) {
        m_db.exec(nested ? QStringLiteral("ROLLBACK TO write; RELEASE write") : QStringLiteral("ROLLBACK"),
                  nullptr);
        return failed(error);
    }
    return {};
}

bool Database::run(const QString& sql, const QStringList& values, QString* error) {
    // The StatementUse scope wraps the kept statement for the length of this call; a statement
    // that cannot be prepared has already filled *error.
    const sqlite::StatementUse s(m_db.kept(sql, error));
    if (!s)
        return false;
    if (!s->bindAll(values) || !s->run()) {
        *error = s->message();
        return false;
    }
    return true;
}

// ---- reads of one value ----

DbResult<bool> Database::anyRow(const QString& sql, const QStringList& values) {
    bool any = false;
    // No columns are read. Any row at all sets the flag, and visit still steps to the end of the
    // result.
    const DbStatus s = visit(
        sql, [&](sqlite::Statement& st) { st.bindAll(values); }, 0, false,
        [&](qint64, std::span<const QByteArrayView>) { any = true; });
    if (!s)
        return s;
    return any;
}

bool Database::countRows(const QString& table, int* count, QString* error) {
    // The table name is joined into the SQL text, so every call in this file passes a fixed name:
    // TUser, jyrz or property.
    const sqlite::StatementUse s(m_db.kept(QStringLiteral("select count(*) from ") + table, error));
    if (!s)
        return false;
    if (!s->next()) {
        *error = s->message();
        return false;
    }
    *count = static_cast<int>(s->integer(0));
    return true;
}

DbResult<int> Database::countRows(const QString& table) {
    // The three-argument overload assumes an open connection; this one opens it first.
    if (DbStatus s = ensureOpen(); !s)
        return s;
    int count = 0;
    QString error;
    if (!countRows(table, &count, &error))
        return failure(error);
    return count;
}

// ---- TUser ----

DbStatus Database::insertUser(const QString& userName, const QString& passwordDigest, const QString& guid,
                              const QString& zzc) {
    return write(
        [&](QString* error) {
            // The password column is COLLATE NOCASE, so the digest comparison in credentialsMatch
            // also ignores letter case.
            return run(QStringLiteral("INSERT INTO TUser([sUserName], [sPassWord], [sGuid], [Zzc]) VALUES "
                                      "( :sUserName , :sPassWord , :sGuid , :Zzc )"),
                       {userName, passwordDigest, guid, zzc}, error);
        },
        kUserInsertPrefix);
}

DbResult<QStringList> Database::userNames() {
    QStringList names;
    const DbStatus s = visit(
        QStringLiteral("select sUserName from TUser"), [](sqlite::Statement&) {}, 1, false,
        [&](qint64, std::span<const QByteArrayView> v) { names.append(QString::fromUtf8(v[0])); });
    if (!s)
        return s;
    return names;
}

DbResult<bool> Database::userExists(const QString& userName) {
    return anyRow(QStringLiteral("select 1 from TUser where sUsername=?"), {userName});
}

DbResult<bool> Database::credentialsMatch(const QString& userName, const QString& passwordDigest) {
    return anyRow(QStringLiteral("select 1 from TUser where( sUsername=? and sPassWord=?)"),
                  {userName, passwordDigest});
}

DbStatus Database::setPassword(const QString& userName, const QString& passwordDigest) {
    return write([&](QString* error) {
        return run(QStringLiteral("update Tuser set sPassword=? where susername=?"),
                   {passwordDigest, userName}, error);
    });
}

DbStatus Database::deleteUser(const QString& userName) {
    return write([&](QString* error) {
        // The && chain stops at the first failure, and write() then rolls back every delete before
        // it. haveWaitingTable comes just before the WaitingOrders delete because that table may
        // be missing.
        return run(QStringLiteral("delete from Tuser where sUsername=?"), {userName}, error) &&
               run(QStringLiteral("delete from jyrz where zhmc=?"), {userName}, error) &&
               run(QStringLiteral("delete from property where sUsername=?"), {userName}, error) &&
               haveWaitingTable(error) &&
               run(QStringLiteral("delete from WaitingOrders where zhmc=?"), {userName}, error);
    });
}

// ---- jyrz and property: writes ----

DbResult<int> Database::journalRowCount() {
    return countRows(QStringLiteral("jyrz"));
}

DbResult<int> Database::equityRowCount() {
    return countRows(QStringLiteral("property"));
}

DbStatus Database::appendOrderRows(std::span<const OrderRows> orders) {
    return write([&](QString* error) {
        for (const OrderRows& o : orders) {
            // All orders share one transaction. If the second order's equity insert fails out of
            // three orders, none of the three orders' rows stay.
            if (!run(kJournalInsert, valuesOf(o.journal), error))
                return false;
            if (o.equity && !run(kEquityInsert, valuesOf(*o.equity), error))
                return false;
        }
        return true;
    });
}

DbStatus Database::appendOrderRows(const JournalRow& journal, const std::optional<EquityRow>& equity) {
    const OrderRows one{journal, equity};
    // A single order is sent as a span of one, so both overloads run the same code.
    return appendOrderRows(std::span<const OrderRows>(&one, 1));
}

DbResult<EquityRow> Database::resetAccount(const QString& accountName, EquityRow first) {
    const DbStatus s = write([&](QString* error) {
        int rows = 0;
        // The deletes come before the count, so the new serial counts only the rows that remain,
        // across all accounts.
        if (!run(QStringLiteral("delete from jyrz where zhmc=?"), {accountName}, error) ||
            !run(QStringLiteral("delete from property where sUsername=?"), {accountName}, error) ||
            !haveWaitingTable(error) ||
            !run(QStringLiteral("delete from WaitingOrders where zhmc=?"), {accountName}, error) ||
            !countRows(QStringLiteral("property"), &rows, error))
            return false;
        // If 12 property rows remain after the deletes, rows + 1 = 13 and "%.4d" gives "0013".
        first.sNo = QString::asprintf("%.4d", rows + 1);
        return run(kEquityInsert, valuesOf(first), error);
    });
    if (!s)
        return s;
    // The copy returned carries the sNo that was computed inside the write.
    return first;
}

DbResult<bool> Database::unitStored(const QString& userName, const QString& guid) {
    // union all joins both tables' matches, so one row from either table makes the answer true.
    return anyRow(QStringLiteral("select 1 from jyrz where zhmc=? and guid=?"
                                 " union all select 1 from property where sUsername=? and sGuid=?"),
                  {userName, guid, userName, guid});
}

// ---- jyrz and property: reads ----

DbStatus Database::visit(const QString& sql, const std::function<void(sqlite::Statement&)>& bind, int columns,
                         bool withId, const KeyedRowVisitor& visit) {
    if (DbStatus s = ensureOpen(); !s)
        return s;
    QString error;
    const sqlite::StatementUse s(m_db.kept(sql, &error));
    if (!s)
        return failure(error);
    // Bind results are not checked one by one: the statement's failed state is read just below
    // instead.
    bind(*s);
    if (s->failed())
        return failure(s->message());
    // With withId, column 0 holds the rowid and the values start at column 1.
    const int first = withId ? 1 : 0;
    // The vector is reused for every row; its views point into the statement's current row.
    std::vector<QByteArrayView> row(static_cast<size_t>(columns));
    while (s->next()) {
        for (int i = 0; i < columns; ++i)
            row[static_cast<size_t>(i)] = s->bytes(first + i);
        // Without withId, the visitor gets 0 as the id.
        visit(withId ? s->integer(0) : 0, row);
    }
    // next() returns false both at the end and on an error, so failed() tells the two apart.
    if (s->failed())
        return failure(s->message());
    return {};
}

DbResult<QList<qint64>> Database::journalKeys(const QString& accountName) {
    QList<qint64> keys;
    const DbStatus s = visit(
        QStringLiteral("select rowid from jyrz where zhmc=? order by xh"),
        [&](sqlite::Statement& st) { st.bind(1, QStringView(accountName)); }, 0, true,
        [&](qint64 id, std::span<const QByteArrayView>) { keys.append(id); });
    if (!s)
        return s;
    return keys;
}

DbResult<QList<JournalRow>> Database::journalRows(std::span<const qint64> keys, QList<qint64>* ids) {
    QString sql = QStringLiteral("select rowid, ") + journalColumns().join(QStringLiteral(", ")) +
                  QStringLiteral(" from jyrz where rowid in (");
    // Each key gets one placeholder. Keys {5, 9, 12} give "rowid in (?,?,?)".
    for (size_t i = 0; i < keys.size(); ++i)
        sql += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    sql += u')';
    QList<JournalRow> rows;
    rows.reserve(static_cast<qsizetype>(keys.size()));
    ids->clear();
    const auto text = [](QByteArrayView b) { return QString::fromUtf8(b); };
    const DbStatus s = visit(
        sql,
        [&](sqlite::Statement& st) {
            // Binding stops at the first failure, and visit then reports it through failed().
            for (size_t i = 0; i < keys.size(); ++i)
                if (!st.bind(static_cast<int>(i) + 1, keys[i]))
                    return;
        },
        18, true,
        [&](qint64 id, std::span<const QByteArrayView> v) {
            ids->append(id);
            rows.append({text(v[0]), text(v[1]), text(v[2]), text(v[3]), text(v[4]), text(v[5]), text(v[6]),
                         text(v[7]), text(v[8]), text(v[9]), text(v[10]), text(v[11]), text(v[12]),
                         text(v[13]), text(v[14]), text(v[15]), text(v[16]), text(v[17])});
        });
    if (!s)
        return s;
    return rows;
}

DbResult<QStringList> Database::journalColumn(const QString& accountName, const QString& column,
                                              QList<qint64>* ids) {
    // The column name is joined into the SQL text, so it must pass knownColumns first.
    if (!knownColumns({column}))
        return failure(QStringLiteral("no such column: ") + column);
    QStringList values;
    ids->clear();
    const DbStatus s = visit(
        QStringLiteral("select rowid, ") + column + QStringLiteral(" from jyrz where zhmc=? order by xh"),
        [&](sqlite::Statement& st) { st.bind(1, QStringView(accountName)); }, 1, true,
        [&](qint64 id, std::span<const QByteArrayView> v) {
            ids->append(id);
            values.append(QString::fromUtf8(v[0]));
        });
    if (!s)
        return s;
    return values;
}

DbStatus Database::exportValues(const QString& accountName, const QStringList& columns,
                                const KeyedRowVisitor& visitor) {
    if (!knownColumns(columns))
        return failure(QStringLiteral("no such column: ") + columns.join(QStringLiteral(", ")));
    return visit(
        QStringLiteral("select rowid, ") + columns.join(QStringLiteral(", ")) +
            QStringLiteral(" from jyrz where zhmc=? order by xh"),
        [&](sqlite::Statement& st) { st.bind(1, QStringView(accountName)); },
        static_cast<int>(columns.size()), true, visitor);
}

DbStatus Database::journalValues(const QString& accountName, const QStringList& columns,
                                 const RowVisitor& visitor, qint64 limit) {
    if (!knownColumns(columns))
        return failure(QStringLiteral("no such column: ") + columns.join(QStringLiteral(", ")));
    return visit(
        QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
            QStringLiteral(" from jyrz where zhmc=? order by xh limit ?"),
        [&](sqlite::Statement& st) {
            // The limit is bound only when the account name was bound, so a failed bind leaves the
            // statement failed for visit to report.
            if (st.bind(1, QStringView(accountName)))
                st.bind(2, limit);
        },
        static_cast<int>(columns.size()), false,
        [&](qint64, std::span<const QByteArrayView> v) { visitor(v); });
}

DbStatus Database::equityValues(const QString& userName, const RowVisitor& visitor) {
    return visit(
        QStringLiteral("select sNo, sProperty from property where sUsername=? order by sTime, rowid"),
        [&](sqlite::Statement& st) { st.bind(1, QStringView(userName)); }, 2, false,
        [&](qint64, std::span<const QByteArrayView> v) { visitor(v); });
}

// ---- WaitingOrders ----

bool Database::haveWaitingTable(QString* error) {
    // Made inside the write's transaction, it goes if that is rolled back: the flag stays as the
    // opening left it, and the next write makes the table again.
    return m_waitingTable || run(QLatin1String(kCreateWaitingOrders), {}, error);
}

DbResult<QList<WaitingOrderRow>> Database::waitingOrders(const QString& accountName) {
    if (DbStatus s = ensureOpen(); !s)
        return s;
    // The flag is false when the table could not be made at opening, yet a write since then may
    // have made it, so the catalog is asked.
    if (!m_waitingTable) {
        const DbResult<bool> present = anyRow(
            QStringLiteral(
                "select 1 from sqlite_master where type='table' and name='WaitingOrders' collate nocase"),
            {});
        if (!present)
            return present.status();
        // A file without the table has no waiting orders, and selecting from a missing table would
        // be an error.
        if (!*present)
            return QList<WaitingOrderRow>();
    }
    QList<WaitingOrderRow> rows;
    const auto text = [](QByteArrayView b) { return QString::fromUtf8(b); };
    const DbStatus s = visit(
        QStringLiteral("select guid, zhmc, gpdm, kind, price, quantity, reason, setAt from WaitingOrders"
                       " where zhmc=? order by setAt, rowid"),
        [&](sqlite::Statement& st) { st.bind(1, QStringView(accountName)); }, 8, false,
        [&](qint64, std::span<const QByteArrayView> v) {
            rows.append({text(v[0]), text(v[1]), text(v[2]), text(v[3]), text(v[4]), text(v[5]), text(v[6]),
                         text(v[7])});
        });
    if (!s)
        return s;
    return rows;
}

DbStatus Database::setWaitingOrder(const WaitingOrderRow& row) {
    return write([&](QString* error) {
        // Deleting before inserting leaves the new row as the account's only order of its kind,
        // for writes that go through this method.
        return haveWaitingTable(error) &&
               run(QStringLiteral("delete from WaitingOrders where zhmc=? and kind=?"), {row.zhmc, row.kind},
                   error) &&
               run(kWaitingInsert, valuesOf(row), error);
    });
}

DbStatus Database::deleteWaitingOrders(const QString& accountName, const QStringList& guids) {
    return write([&](QString* error) {
        if (!haveWaitingTable(error))
            return false;
        // Each guid runs its own delete inside one transaction. An empty list deletes nothing and
        // still succeeds.
        for (const QString& guid : guids)
            if (!run(QStringLiteral("delete from WaitingOrders where zhmc=? and guid=?"), {accountName, guid},
                     error))
                return false;
        return true;
    });
}

DbStatus Database::clearWaitingOrders(const QString& accountName) {
    return write([&](QString* error) {
        // As in every write here, the table is made first when the file did not have it at
        // opening.
        return haveWaitingTable(error) &&
               run(QStringLiteral("delete from WaitingOrders where zhmc=?"), {accountName}, error);
    });
}
