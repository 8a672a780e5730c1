/*
 * Gives tests a second SQLite connection to log.mdb that holds locks, refuses inserts, drops
 * tables and indexes, and reads the file back. Each method passes SQL text to Connection::exec or
 * prepare without an error out-parameter, so callers see only true or false, -1, or a short list.
 * The lock methods open a transaction that stays open until release() rolls it back, which also
 * discards beginWriting's row. Table names and orderBy are spliced into the SQL text with arg();
 * only the account is bound as a value.
 */
#include "OtherProgram.h"

#include "Database.h"

OtherProgram::OtherProgram(const QString& path) {
    // Opened without create, so a missing file is not made; the result is not checked here, and a
    // failed open shows later as every exec returning false and every prepare giving an invalid
    // statement.
    m_db.open(path.isEmpty() ? Database::databasePath() : path, false, nullptr);
}

bool OtherProgram::lockAll() {
    return m_db.exec(QStringLiteral("begin exclusive"), nullptr);
}

bool OtherProgram::beginWriting() {
    // Both statements run in one exec; if the insert fails after begin succeeded, the transaction
    // is still open until release().
    return m_db.exec(QStringLiteral("begin immediate; insert into TUser (sUserName) values ('writing')"),
                     nullptr);
}

bool OtherProgram::holdReading() {
    // The select is what makes the deferred transaction take its read lock, which it keeps until
    // the rollback.
    return m_db.exec(QStringLiteral("begin; select count(*) from jyrz"), nullptr);
}

void OtherProgram::release() {
    // With no transaction open the rollback fails, and that result is ignored.
    m_db.exec(QStringLiteral("rollback"), nullptr);
}

bool OtherProgram::refuseInserts(const QString& table, const QString& message) {
    QString text = message;
    // Doubling each quote keeps the message inside the SQL string literal: "can't" becomes
    // "can''t".
    text.replace(u'\'', QStringLiteral("''"));
    return m_db.exec(
        QStringLiteral("create trigger refuse_%1 before insert on %1 begin select raise(abort, '%2'); end")
            .arg(table, text),
        nullptr);
}

bool OtherProgram::allowInserts(const QString& table) {
    // The name refuse_<table> must match the trigger that refuseInserts created.
    return m_db.exec(QStringLiteral("drop trigger refuse_%1").arg(table), nullptr);
}

bool OtherProgram::dropTable(const QString& table) {
    return m_db.exec(QStringLiteral("drop table %1").arg(table), nullptr);
}

bool OtherProgram::dropIndexes() {
    return m_db.exec(QStringLiteral("drop index jyrz_account; drop index property_account"), nullptr);
}

int OtherProgram::number(const QString& query) {
    sqlite::Statement s = m_db.prepare(query, nullptr);
    // -1 when the query cannot be prepared, returns no row, or fails on its first step.
    return s.isValid() && s.next() ? int(s.integer(0)) : -1;
}

int OtherProgram::tableCount() {
    return number(QStringLiteral("select count(*) from sqlite_master where type='table'"));
}

int OtherProgram::indexCount() {
    return number(QStringLiteral("select count(*) from sqlite_master where type='index'"));
}

QList<QStringList> OtherProgram::rows(const QString& table) {
    QList<QStringList> out;
    sqlite::Statement s = m_db.prepare(QStringLiteral("select * from %1").arg(table), nullptr);
    if (!s.isValid())
        return out;
    const int columns = s.columnCount();
    while (s.next()) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
            row << s.text(i);
        out << row;
    }
    return out;
}

bool OtherProgram::allText(const QString& table) {
    sqlite::Statement s = m_db.prepare(QStringLiteral("select * from %1").arg(table), nullptr);
    if (!s.isValid())
        return false;
    // Stops at the first value not stored as text; a table with no rows gives true.
    while (s.next())
        for (int i = 0; i < s.columnCount(); ++i)
            if (!s.isText(i))
                return false;
    return true;
}

bool OtherProgram::integrityOk() {
    sqlite::Statement s = m_db.prepare(QStringLiteral("pragma integrity_check"), nullptr);
    // integrity_check's first row reads "ok" only when it found no problem.
    return s.isValid() && s.next() && s.text(0) == QLatin1String("ok");
}

QStringList OtherProgram::serialsOrderedBy(const QString& account, const QString& orderBy) {
    QStringList out;
    sqlite::Statement s =
        m_db.prepare(QStringLiteral("select xh from jyrz where zhmc=? order by %1").arg(orderBy), nullptr);
    // On failure the list holds the error text in place of serials, so a comparison with the
    // expected serials fails and shows why.
    if (!s.isValid() || !s.bind(1, QStringView(account)))
        return {QStringLiteral("cannot read: ") + s.message()};
    while (s.next())
        out << s.text(0);
    // A step error gives the message alone instead of the serials read so far.
    return s.failed() ? QStringList{s.message()} : out;
}
