#pragma once

#include "DM.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>

// The journal's reads that the grid, its sort, the export and the equity curve need in bulk:
// the account's rows in xh order and the user's snapshots in sTime order, as the data module's
// statements select them, but read by position and only the columns each use needs. At 10,000
// rows reading every column by name costs tens of times more than the database's own work.
//
// Every value is bound. On failure each returns an empty optional (or false) and sets *error to the
// database's message for the caller to show; an empty message when the database could not be
// opened at all, which the data module has shown already.
namespace journal::sql {

// The row ids of the account's journal rows in xh order.
std::optional<QList<qint64>> journalKeys(const QString& accountName, QString* error);

// Every column of the rows with these ids, in any order; `keys[i]` of a row that is gone is
// missing from the result. `ids` receives the row id of each returned row.
std::optional<QList<JournalRow>> journalRows(std::span<const qint64> keys, QList<qint64>* ids,
                                             QString* error);

// One column (a field name of JournalModel) of the account's rows in xh order, with their ids.
std::optional<QStringList> journalColumn(const QString& accountName, const QString& field, QList<qint64>* ids,
                                         QString* error);

// Called with each row's values as UTF-8 bytes (a missing value: empty), in result order. The
// views hold only during the call. The values are read as bytes straight from the database,
// without a Qt value per column: for a few thousand rows that copying costs several times the
// database's own work.
using RowVisitor = std::function<void(std::span<const QByteArrayView> values)>;

// The account's rows in xh order, each with its row id and the values of `columns` (fixed field
// names, never user text; a name may repeat).
using KeyedRowVisitor = std::function<void(qint64 id, std::span<const QByteArrayView> values)>;
bool exportValues(const QString& accountName, const QStringList& columns, const KeyedRowVisitor& visit,
                  QString* error);

// The values of `columns` of the account's first `limit` rows in xh order (every row when limit is
// below 0), without row ids: what a reader that needs no keys asks for.
bool journalValues(const QString& accountName, const QStringList& columns, const RowVisitor& visit,
                   QString* error, qint64 limit = -1);

// sNo and sProperty of the user's snapshots in sTime order (those of one second as stored).
bool equityValues(const QString& userName, const RowVisitor& visit, QString* error);

} // namespace journal::sql
