#pragma once

#include <QString>

#include <optional>
#include <utility>

// What a statement on log.mdb came to: done, or failed with the text to show the user ("log.mdb: "
// and SQLite's message, or the user insert's own prefix). The database layer never shows anything;
// the caller shows the error after the transaction has ended.
class DbStatus {
public:
    DbStatus() = default;
    static DbStatus failure(QString error) {
        DbStatus s;
        s.m_error = error.isEmpty() ? QStringLiteral("log.mdb: unknown error") : std::move(error);
        return s;
    }
    bool ok() const { return m_error.isEmpty(); }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_error; }

private:
    QString m_error; // empty: done
};

// A value read from log.mdb, or the error that stopped the read.
template <class T> class DbResult {
public:
    DbResult(T value) : m_value(std::move(value)) {}
    DbResult(const DbStatus& failed)
        : m_error(failed.ok() ? QStringLiteral("log.mdb: no value") : failed.error()) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_error; }
    DbStatus status() const { return ok() ? DbStatus() : DbStatus::failure(m_error); }

    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }
    T value_or(T other) const { return m_value ? *m_value : std::move(other); }

private:
    std::optional<T> m_value;
    QString m_error;
};
