#include "JournalQueries.h"

#include <QSqlError>
#include <QSqlQuery>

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

// Reads each row's values as bytes, after its row id when `withId`.
bool visitRows(const QString& statement, const QVariantList& values, int columns, bool withId,
               const KeyedRowVisitor& visit, QString* error) {
    QSqlQuery q;
    if (!run(q, statement, values, error))
        return false;
    const int first = withId ? 1 : 0;
    std::vector<QByteArray> row(static_cast<size_t>(columns));
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            row[static_cast<size_t>(i)] = q.value(first + i).toByteArray();
        visit(withId ? q.value(0).toLongLong() : 0, row);
    }
    return finished(q, error);
}

QString asBytes(const QStringList& columns) {
    QStringList parts;
    for (const QString& c : columns)
        parts.append(QStringLiteral("cast(") + c + QStringLiteral(" as blob)"));
    return parts.join(QStringLiteral(", "));
}

} // namespace

bool exportValues(const QString& accountName, const QStringList& columns, const KeyedRowVisitor& visit,
                  QString* error) {
    return visitRows(QStringLiteral("select rowid, ") + asBytes(columns) +
                         QStringLiteral(" from jyrz where zhmc=? order by xh"),
                     {accountName}, static_cast<int>(columns.size()), true, visit, error);
}

bool equityValues(const QString& userName, const RowVisitor& visit, QString* error) {
    return visitRows(
        QStringLiteral("select ") + asBytes({QStringLiteral("sNo"), QStringLiteral("sProperty")}) +
            QStringLiteral(" from property where sUsername=? order by sTime"),
        {userName}, 2, false, [&](qint64, std::span<const QByteArray> v) { visit(v); }, error);
}

} // namespace journal::sql
