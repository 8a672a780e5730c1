#pragma once

#include "DM.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The journal export: the account's rows as comma-separated lines in code page 936, one new file
// per export in AppDir() + "tradeLog/".
namespace journal {

// The first line of every export (11 names; a data line carries 13 values).
QString exportHeader();

// One data line: xh, zhmc, jycs, jyfx, gpdm, mmsl, cjjg, sxf, zjfse, zjye, yl, ylb and zjfse
// again, joined by "," with no quoting; empty values stay empty.
QString exportLine(const JournalRow& row);

// The whole file: the header and one line per row, each ended by CR LF, as GBK bytes.
QByteArray exportText(const QList<JournalRow>& rows);

// AppDir() + "tradeLog/" + now as "yyyymmddhhnnss" + ".txt".
QString exportPath(const QDateTime& now);

enum class ExportOutcome { NoRows, Written, Failed };

// Writes `rows` to exportPath(now), creating the folder when missing. The file is written whole
// or not at all (a temporary file renamed into place), replacing one of the same name.
// No rows: nothing is written and nothing shown. Success shows "data export success! Save to",
// a carriage return and the full path; a failure shows the path and the reason instead.
// *path receives the file's path when it is not null.
ExportOutcome writeExport(const QList<JournalRow>& rows, const QDateTime& now, QString* path = nullptr);

} // namespace journal
