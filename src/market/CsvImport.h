#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>

// Daily bars from a CSV file, turned into a quote file.
//
// The first line that holds anything is the header. It names the columns date, open, high, low,
// close and volume, and optionally amount, in any order and any letter case; common variants are
// understood ("Vol", "Trade_Date", "Close Price", "收盘", ...). Fields are separated by the comma,
// or by the semicolon or tab when the header uses that instead, and may be quoted ("10.5").
// Dates are yyyymmdd, yyyy-mm-dd or yyyy/mm/dd (month and day may have one digit with a
// separator) and must exist in the calendar. Every named column must hold a plain decimal number.
// A bar must be possible: prices above zero and at most kCsvMaxPrice, the high at or above the
// open and the close and the low at or below them, volume and amount from zero to kCsvMaxVolume,
// no number longer than kCsvMaxNumberText characters. Of the rows of one date the first possible
// one is kept. A row that breaks any of this is counted with its line number under its fault and
// left out; a line with no text in any field is no row. Bars are written oldest first: a file
// that is newest first is turned round, one in no order is sorted by date.

// Why a row was left out. A row counts once, under the first of these it breaks.
enum class CsvRowFault {
    Unreadable,   // a field missing or one too many, no day of the calendar, a value that is no number
    OutOfRange,   // a number above its bound, too long, or beyond what a double holds
    NotPositive,  // a price of zero or below
    Negative,     // a volume or amount below zero
    HighLow,      // the high below the open or the close, or the low above either
    RepeatedDate, // the date of a row kept before it
};
inline constexpr int kCsvRowFaults = 6;

// The highest price a bar may have. The dearest shares trade at some hundreds of thousands in
// their currency and A shares at a few thousand yuan: a billion is far beyond any market, and below
// it a double still holds a price with more decimals than any tick (its 15 to 16 digits).
inline constexpr double kCsvMaxPrice = 1e9;
// The highest volume and amount. The busiest day of any share is some billions of shares, and of
// money some hundred billions in the smallest currency units markets quote in; 10^15 is a
// thousand times that, and below 2^53 a double holds every whole number, so a volume is kept exactly.
inline constexpr double kCsvMaxVolume = 1e15;
// The longest number text: a double's shortest exact form has at most 24 characters
// ("-2.2250738585072014e-308"); a longer text adds digits no double keeps, and would be written
// to the quote file as it is.
inline constexpr int kCsvMaxNumberText = 32;

// The CSV line numbers (from 1) of the rows left out, for each fault in ascending order.
struct CsvBadLines {
    std::array<QList<int>, kCsvRowFaults> lines;

    QList<int>& operator[](CsvRowFault fault) { return lines[static_cast<size_t>(fault)]; }
    const QList<int>& operator[](CsvRowFault fault) const { return lines[static_cast<size_t>(fault)]; }
    qsizetype count() const;
    bool isEmpty() const { return count() == 0; }
    bool operator==(const CsvBadLines&) const = default;
};

struct CsvConversion {
    QByteArray quoteLines;  // 7-field lines (date,open,high,low,close,volume,amount), each CR LF
    int rows = 0;           // bars in quoteLines
    CsvBadLines badLines;   // the rows left out
    bool reordered = false; // the bars were not in ascending date order in the CSV
    bool sorted = false;    // ... nor in descending order: they were sorted by date
    QString error;          // why the whole file was refused; empty when it was converted
    bool ok() const { return error.isEmpty(); }
};

// The conversion of the CSV's bytes (UTF-8, with or without its mark, or code page 936). Refuses
// a UTF-16 file (by its mark, or by the zero bytes of its ASCII characters), a file without a
// header, a header that lacks a column or names one twice, and a file without one possible bar. Rows of at
// least splitFrom bytes are converted in two halves at once, with the same result.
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
    CsvBadLines badLines;  // CSV line numbers of the rows left out
    bool sorted = false;   // the rows were in no date order and were sorted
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

// What the user is told after an import of code: the bars written; for each fault of the rows left
// out, how many and on which lines of the CSV ("3 rows could not be read: lines 4, 9, 12.", "1 row
// was left out for a price of zero or below: line 7."), the first 20 of each; and whether the rows
// had to be sorted.
QString importSummary(const QString& code, const CsvImportReport& report);
