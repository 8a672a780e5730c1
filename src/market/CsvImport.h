#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Daily bars from a CSV file, turned into a quote file.
//
// The first line that holds anything is the header. It names the columns date, open, high, low,
// close and volume, and optionally amount, in any order and any letter case; common variants are
// understood ("Vol", "Trade_Date", "Close Price", "收盘", ...). Fields are separated by the comma,
// or by the semicolon or tab when the header uses that instead, and may be quoted ("10.5").
// Dates are yyyymmdd, yyyy-mm-dd or yyyy/mm/dd (month and day may have one digit with a
// separator) and must exist in the calendar. Every named column must hold a plain decimal number.
// A row that breaks any of this is counted with its line number and left out; a line with no
// text in any field is no row. Bars are written oldest first: a file that is newest first is
// turned round, one in no order is sorted by date (rows of one date keep their order).
struct CsvConversion {
    QByteArray quoteLines;  // 7-field lines (date,open,high,low,close,volume,amount), each CR LF
    int rows = 0;           // bars in quoteLines
    QList<int> badLines;    // line numbers in the CSV (from 1) of the rows that could not be read
    bool reordered = false; // the bars were not in ascending date order in the CSV
    QString error;          // why the whole file was refused; empty when it was converted
    bool ok() const { return error.isEmpty(); }
};

// The conversion of the CSV's bytes (UTF-8, with or without its mark, or code page 936). Refuses
// a file without a header, a header that lacks a column or names one twice, and a file without
// one readable row. Rows of at least splitFrom bytes are converted in two halves at once, with the
// same result.
inline constexpr qsizetype kCsvSplitFrom = 4 * 1024 * 1024;
CsvConversion convertCsv(QByteArrayView csv, qsizetype splitFrom = kCsvSplitFrom);

// The stock code a CSV file gets unless the user types another: its name without the extension.
QString defaultStockCode(const QString& csvPath);

// Whether Stock/<code>.TXT exists (in any letter case), so that the caller can ask before it is
// replaced.
bool quoteFileExists(const QString& code);

// What importCsvFile did.
struct CsvImportReport {
    int rows = 0;          // bars written
    QList<int> badLines;   // CSV line numbers of the rows left out
    bool replaced = false; // a quote file of the code existed and was replaced
    QString error;         // the file was refused or could not be read or written; nothing changed
    bool ok() const { return error.isEmpty(); }
};

// Reads the CSV file, converts it and writes the quote file of code whole or not at all (a file
// of that code in another letter case is the one replaced). Shows nothing: the caller asks before
// replacing (quoteFileExists), shows error when there is one and otherwise importSummary().
CsvImportReport importCsvFile(const QString& csvPath, const QString& code);

// Writes lines as the quote file of code, whole or not at all. On failure returns false with the
// reason in *error and the old file untouched. *existed tells whether the file was there before.
bool writeQuoteFile(const QString& code, const QByteArray& lines, bool* existed, QString* error);

// What the user is told after an import of code: the bars written and, when rows were left out,
// how many and on which lines of the CSV ("3 rows could not be read: lines 4, 9, 12.").
QString importSummary(const QString& code, const CsvImportReport& report);
