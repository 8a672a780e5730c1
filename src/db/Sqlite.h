#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// A thin layer of our own over SQLite's C API: a connection that keeps its prepared statements for
// reuse, statements that bind text and integers and read column values as views, and errors as
// SQLite's own message. Nothing here knows the program's tables. A connection and its statements
// belong to one thread at a time.
namespace sqlite {

class Statement {
public:
    Statement() = default;
    Statement(sqlite3_stmt* prepared, sqlite3* db) : m_stmt(prepared), m_db(db) {}
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    // Parameters count from 1. A null text is bound as an empty one: every value is text.
    bool bind(int index, QStringView text);
    bool bind(int index, qint64 value);
    // Binds values to parameters 1, 2, ... in order.
    bool bindAll(const QStringList& values);

    // The next row: true while rows come; false at the end or on an error (see failed()).
    bool next();
    // The last step (or bind) failed; message() says why.
    bool failed() const { return m_failed; }
    // Runs a statement that returns no rows; false on an error.
    bool run();

    // The value of a column of the current row, from 0. The view holds until the next step.
    QByteArrayView bytes(int column) const;
    QString text(int column) const;
    qint64 integer(int column) const;
    int columnCount() const;
    bool isText(int column) const; // the value is stored as text

    // Ready to run again, with no values bound.
    void reset();
    QString message() const;

private:
    sqlite3_stmt* m_stmt = nullptr;
    sqlite3* m_db = nullptr;
    bool m_failed = false;
};

// A kept statement in use: reset when the use ends, so it holds no lock and no values afterwards.
class StatementUse {
public:
    explicit StatementUse(Statement* s) : m_s(s) {}
    ~StatementUse() {
        if (m_s)
            m_s->reset();
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    explicit operator bool() const { return m_s != nullptr; }
    Statement* operator->() const { return m_s; }
    Statement& operator*() const { return *m_s; }

private:
    Statement* m_s;
};

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing file (or creates it when `create`); false with SQLite's message in *error.
    bool open(const QString& path, bool create, QString* error);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // A writer that finds the file locked waits this long before it reports "database is locked".
    void setBusyTimeout(int milliseconds);

    // The statement for `sql`, prepared once and kept for reuse until close(); nullptr with *error
    // when it cannot be prepared. The use resets it.
    Statement* kept(const QString& sql, QString* error);
    // A statement for one use.
    Statement prepare(const QString& sql, QString* error);
    // Runs statements without values (";"-separated); false with *error on failure.
    bool exec(const QString& sql, QString* error);

    QString message() const;
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    QHash<QString, std::shared_ptr<Statement>> m_kept;
};

} // namespace sqlite
