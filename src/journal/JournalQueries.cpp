#include "JournalQueries.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace journal::sql {

namespace {

QString messageOf(const QSqlError& e) {
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.driverText().trimmed() : db;
}

// Runs `text` with `values` bound in order on a forward-only query; false and *error on failure.
bool run(QSqlQuery& q, const QString& text, const QVariantList& values, QString* error) {
    QSqlDatabase db = DM::instance().connection();
    if (!db.isValid()) {
        if (error)
            error->clear(); // the data module has shown why
        return false;
    }
    q = QSqlQuery(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(text);
    if (ok) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok && error)
        *error = messageOf(q.lastError());
    return ok;
}

// A query that ended early (a read error after some rows) is a failure too.
bool finished(const QSqlQuery& q, QString* error) {
    if (!q.lastError().isValid())
        return true;
    if (error)
        *error = messageOf(q.lastError());
    return false;
}

QString text(const QSqlQuery& q, int i) {
    return q.value(i).toString();
}

} // namespace

std::optional<QList<qint64>> journalKeys(const QString& accountName, QString* error) {
    QSqlQuery q;
    if (!run(q, QStringLiteral("select rowid from jyrz where zhmc=? order by xh"), {accountName}, error))
        return std::nullopt;
    QList<qint64> keys;
    while (q.next())
        keys.append(q.value(0).toLongLong());
    if (!finished(q, error))
        return std::nullopt;
    return keys;
}

std::optional<QList<JournalRow>> journalRows(std::span<const qint64> keys, QList<qint64>* ids,
                                             QString* error) {
    QString statement =
        QStringLiteral("select rowid, xh, zhmc, jycs, jyfx, jyrq, gpdm, mmsl, cjjg, yl, ylb, sxf, zjfse,"
                       " zjye, jyjg, czsj, jyly, guid, tplj from jyrz where rowid in (");
    QVariantList values;
    values.reserve(static_cast<qsizetype>(keys.size()));
    for (qint64 k : keys) {
        statement += values.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        values.append(k);
    }
    statement += u')';
    QSqlQuery q;
    if (!run(q, statement, values, error))
        return std::nullopt;
    QList<JournalRow> rows;
    rows.reserve(values.size());
    ids->clear();
    while (q.next()) {
        ids->append(q.value(0).toLongLong());
        rows.append({text(q, 1), text(q, 2), text(q, 3), text(q, 4), text(q, 5), text(q, 6), text(q, 7),
                     text(q, 8), text(q, 9), text(q, 10), text(q, 11), text(q, 12), text(q, 13), text(q, 14),
                     text(q, 15), text(q, 16), text(q, 17), text(q, 18)});
    }
    if (!finished(q, error))
        return std::nullopt;
    return rows;
}

std::optional<QStringList> journalColumn(const QString& accountName, const QString& field, QList<qint64>* ids,
                                         QString* error) {
    // `field` is one of the grid's fixed column names, never user text.
    QSqlQuery q;
    if (!run(q,
             QStringLiteral("select rowid, ") + field + QStringLiteral(" from jyrz where zhmc=? order by xh"),
             {accountName}, error))
        return std::nullopt;
    QStringList values;
    ids->clear();
    while (q.next()) {
        ids->append(q.value(0).toLongLong());
        values.append(text(q, 1));
    }
    if (!finished(q, error))
        return std::nullopt;
    return values;
}

namespace {

// The connection's own SQLite handle; nullptr when the driver is not SQLite. The driver links the
// system's SQLite library, the one this program links, so the handle can be used here.
sqlite3* sqliteHandle(const QSqlDatabase& db) {
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// The rows straight from SQLite: each value a view of the bytes the database holds for it.
bool visitDirect(sqlite3* handle, const QString& statement, const QVariantList& values, int columns,
                 bool withId, const KeyedRowVisitor& visit, QString* error) {
    auto fail = [&] {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(handle));
        return false;
    };
    const QByteArray text = statement.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), static_cast<int>(text.size()), &prepared, nullptr) !=
        SQLITE_OK)
        return fail();
    const Statement guard(prepared, sqlite3_finalize);
    for (int i = 0; i < values.size(); ++i) {
        int bound;
        if (values[i].typeId() == QMetaType::LongLong) {
            bound = sqlite3_bind_int64(prepared, i + 1, values[i].toLongLong());
        } else {
            const QByteArray v = values[i].toString().toUtf8();
            bound = sqlite3_bind_text(prepared, i + 1, v.constData(), static_cast<int>(v.size()),
                                      SQLITE_TRANSIENT);
        }
        if (bound != SQLITE_OK)
            return fail();
    }
    const int first = withId ? 1 : 0;
    std::vector<QByteArrayView> row(static_cast<size_t>(columns));
    int rc;
    while ((rc = sqlite3_step(prepared)) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            // UTF-8 whatever the file's text encoding; the pointer first, then the size, as
            // SQLite asks.
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(prepared, first + i));
            const int size = sqlite3_column_bytes(prepared, first + i);
            row[static_cast<size_t>(i)] = bytes ? QByteArrayView(bytes, size) : QByteArrayView();
        }
        visit(withId ? sqlite3_column_int64(prepared, 0) : 0, row);
    }
    return rc == SQLITE_DONE ? true : fail();
}

// Reads each row's values as bytes, after its row id when `withId`.
bool visitRows(const QString& statement, const QVariantList& values, int columns, bool withId,
               const KeyedRowVisitor& visit, QString* error) {
    QSqlDatabase db = DM::instance().connection();
    if (!db.isValid()) {
        if (error)
            error->clear(); // the data module has shown why
        return false;
    }
    if (sqlite3* handle = sqliteHandle(db))
        return visitDirect(handle, statement, values, columns, withId, visit, error);
    QSqlQuery q;
    if (!run(q, statement, values, error))
        return false;
    const int first = withId ? 1 : 0;
    std::vector<QByteArray> held(static_cast<size_t>(columns));
    std::vector<QByteArrayView> row(static_cast<size_t>(columns));
    while (q.next()) {
        for (size_t i = 0; i < held.size(); ++i) {
            held[i] = q.value(first + static_cast<int>(i)).toByteArray();
            row[i] = held[i];
        }
        visit(withId ? q.value(0).toLongLong() : 0, row);
    }
    return finished(q, error);
}

// The columns as they are: SQLite hands out the UTF-8 bytes of a text (without a copy when the
// file keeps text as UTF-8, as ours does), and the driver's text is made UTF-8 where the handle is
// not at hand.
QString columnList(const QStringList& columns) {
    return columns.join(QStringLiteral(", "));
}

} // namespace

bool exportValues(const QString& accountName, const QStringList& columns, const KeyedRowVisitor& visit,
                  QString* error) {
    return visitRows(QStringLiteral("select rowid, ") + columnList(columns) +
                         QStringLiteral(" from jyrz where zhmc=? order by xh"),
                     {accountName}, static_cast<int>(columns.size()), true, visit, error);
}

bool journalValues(const QString& accountName, const QStringList& columns, const RowVisitor& visit,
                   QString* error, qint64 limit) {
    return visitRows(
        QStringLiteral("select ") + columnList(columns) +
            QStringLiteral(" from jyrz where zhmc=? order by xh limit ?"),
        {accountName, QVariant::fromValue(limit)}, static_cast<int>(columns.size()), false,
        [&](qint64, std::span<const QByteArrayView> v) { visit(v); }, error);
}

bool equityValues(const QString& userName, const RowVisitor& visit, QString* error) {
    return visitRows(
        QStringLiteral("select ") + columnList({QStringLiteral("sNo"), QStringLiteral("sProperty")}) +
            QStringLiteral(" from property where sUsername=? order by sTime, rowid"),
        {userName}, 2, false, [&](qint64, std::span<const QByteArrayView> v) { visit(v); }, error);
}

} // namespace journal::sql
