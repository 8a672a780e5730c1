/*
 * Wraps SQLite's C handles. Statement owns one sqlite3_stmt and finalizes it, records whether the
 * last bind or step failed, and reads the current row's columns. Connection owns the sqlite3
 * handle, prepares one-use statements, caches kept statements by their SQL text and runs
 * semicolon-separated SQL through sqlite3_exec. Errors reach callers as SQLite's message text in
 * an optional QString.
 */
#include "Sqlite.h"

#include <sqlite3.h>

namespace sqlite {

Statement::~Statement() {
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

// The moved-from statement keeps a null handle, so its destructor finalizes nothing.
Statement::Statement(Statement&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_db(other.m_db), m_failed(other.m_failed) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // Our own statement is finalized before we take the other's, or it would be lost
        // unfinalized.
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_db = other.m_db;
        m_failed = other.m_failed;
    }
    return *this;
}

bool Statement::bind(int index, QStringView text) {
    // A null view converts to a null array; passing "" then binds empty text rather than SQL NULL.
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT: SQLite copies the bytes, so the temporary may go.
    const int rc = sqlite3_bind_text(m_stmt, index, bytes.isNull() ? "" : bytes.constData(),
                                     static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    m_failed = rc != SQLITE_OK;
    return !m_failed;
}

bool Statement::bind(int index, qint64 value) {
    m_failed = sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK;
    return !m_failed;
}

bool Statement::bindAll(const QStringList& values) {
    // Stops at the first bind that fails and leaves the parameters after it as they were.
    for (int i = 0; i < values.size(); ++i)
        if (!bind(i + 1, QStringView(values[i])))
            return false;
    return true;
}

bool Statement::next() {
    const int rc = sqlite3_step(m_stmt);
    // SQLITE_DONE is the normal end, not a failure: a select with two rows gives true, true, then
    // false with failed() false.
    m_failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
    return rc == SQLITE_ROW;
}

bool Statement::run() {
    // Steps until no row comes; any rows the statement does return are skipped.
    while (next()) {
    }
    return !m_failed;
}

QByteArrayView Statement::bytes(int column) const {
    // The pointer first, then the size, as SQLite asks; UTF-8 whatever the file's encoding.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

QString Statement::text(int column) const {
    const QByteArrayView b = bytes(column);
    // A NULL column gives an empty string, not a null QString.
    return b.isNull() ? QStringLiteral("") : QString::fromUtf8(b);
}

qint64 Statement::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

bool Statement::isText(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_TEXT;
}

void Statement::reset() {
    // The failure flag is cleared even for an invalid statement.
    m_failed = false;
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    // After reset the bindings are cleared, so the next use starts with every parameter NULL.
    sqlite3_clear_bindings(m_stmt);
}

QString Statement::message() const {
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}

Connection::~Connection() {
    close();
}

bool Connection::open(const QString& path, bool create, QString* error) {
    close();
    // One thread uses a connection: without SQLite's own mutex every column read is a plain call.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = m_db ? message() : QString::fromUtf8(sqlite3_errstr(rc));
        // sqlite3_open_v2 can hand back a handle even when it fails; close() releases it.
        close();
        return false;
    }
    // Results stay primary codes, which is what the comparisons with SQLITE_OK, SQLITE_ROW and
    // SQLITE_DONE expect.
    sqlite3_extended_result_codes(m_db, 0);
    return true;
}

void Connection::close() {
    m_kept.clear(); // finalized before the connection closes
    if (m_db)
        sqlite3_close(m_db);
    // Back to null, so a second close() or the destructor does nothing more.
    m_db = nullptr;
}

void Connection::setBusyTimeout(int milliseconds) {
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

Statement Connection::prepare(const QString& sql, QString* error) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    if (!m_db || sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &prepared,
                                    nullptr) != SQLITE_OK) {
        if (error)
            *error = m_db ? message() : QStringLiteral("not open");
        // An empty Statement, for which isValid() is false.
        return {};
    }
    return Statement(prepared, m_db);
}

Statement* Connection::kept(const QString& sql, QString* error) {
    // A cache hit returns the same object; the shared_ptr keeps it on the heap, so the pointer
    // survives hash growth until close().
    if (const auto it = m_kept.constFind(sql); it != m_kept.cend())
        return it->get();
    Statement s = prepare(sql, error);
    // A statement that fails to prepare is not cached, so the next call tries again.
    if (!s.isValid())
        return nullptr;
    auto held = std::make_shared<Statement>(std::move(s));
    m_kept.insert(sql, held);
    return held.get();
}

bool Connection::exec(const QString& sql, QString* error) {
    char* text = nullptr;
    if (!m_db || sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &text) != SQLITE_OK) {
        if (error)
            *error = text ? QString::fromUtf8(text) : m_db ? message() : QStringLiteral("not open");
        sqlite3_free(text);
        return false;
    }
    return true;
}

QString Connection::message() const {
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}

} // namespace sqlite
