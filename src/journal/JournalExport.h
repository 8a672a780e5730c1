#pragma once

#include "Database.h"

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

enum class ExportOutcome { NoRows, Written, WriteFailed, ReadFailed };

// What an export came to. Nothing is shown here: the window shows `message`, as information when
// the file was written and as an error when the export failed.
struct ExportResult {
    ExportOutcome outcome = ExportOutcome::NoRows;
    // exportPath(now), whatever the outcome.
    QString path;
    // Written: "data export success! Save to", a carriage return and the full path. WriteFailed:
    // "Cannot write <path>: <reason>" (the operating system's, such as "No space left on device").
    // ReadFailed: the database's message ("log.mdb: ..."). NoRows: empty.
    QString message;
    // exportJournal(): the row ids read, in xh order (empty when the read failed).
    QList<qint64> keys;

    bool failed() const {
        return outcome == ExportOutcome::WriteFailed || outcome == ExportOutcome::ReadFailed;
    }
};

// Writes the data `lines` to exportPath(now), creating the folder when missing. The file is
// written whole or not at all (writeFileAtomically: a new file synced to the disk and renamed into
// place), replacing one of the same name; a full disk is a WriteFailed with the system's reason.
// No lines: nothing is written.
ExportResult writeExportLines(const QStringList& lines, const QDateTime& now);
// The same for rows, each made a line by exportLine().
ExportResult writeExport(const QList<JournalRow>& rows, const QDateTime& now);

// The export button's work: the account's rows in xh order read through the data module, written
// as writeExportLines does with their exportLine()s. A failed read writes nothing.
ExportResult exportJournal(const QString& accountName, const QDateTime& now);

} // namespace journal
