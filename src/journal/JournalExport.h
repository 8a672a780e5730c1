#pragma once

#include "DM.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The journal export: the account's rows as comma-separated lines in code page 936, one new file
// per export in AppDir() + "tradeLog/".
namespace journal {

// The first line of every export (11 names; a data line carries 13 values).
QString exportHeader();

// The columns of a data line in order: xh, zhmc, jycs, jyfx, gpdm, mmsl, cjjg, sxf, zjfse, zjye,
// yl, ylb and zjfse again.
QStringList exportColumns();

// One data line: the values of exportColumns() joined by "," with no quoting; empty values
// stay empty.
QString exportLine(const JournalRow& row);

// The whole file: the header and each line, each ended by CR LF, as GBK bytes.
QByteArray exportText(const QStringList& lines);

// AppDir() + "tradeLog/" + now as "yyyymmddhhnnss" + ".txt".
QString exportPath(const QDateTime& now);

enum class ExportOutcome { NoRows, Written, Failed };

// Writes the data `lines` to exportPath(now), creating the folder when missing. The file is
// written whole or not at all (a temporary file renamed into place), replacing one of the same
// name. No lines: nothing is written and nothing shown. Success shows "data export success! Save
// to", a carriage return and the full path; a failure shows the path and the reason instead.
// *path receives the file's path when it is not null.
ExportOutcome writeExportLines(const QStringList& lines, const QDateTime& now, QString* path = nullptr);
// The same for rows, each made a line by exportLine().
ExportOutcome writeExport(const QList<JournalRow>& rows, const QDateTime& now, QString* path = nullptr);

// The export button's work: the account's rows in xh order (a database error is shown and fails)
// written as writeExportLines does with their exportLine()s. *keys, when not null, receives the
// row ids in xh order (empty after a failed read): the grid shows the rows the export read.
ExportOutcome exportJournal(const QString& accountName, const QDateTime& now, QString* path = nullptr,
                            QList<qint64>* keys = nullptr);

} // namespace journal
