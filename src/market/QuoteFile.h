#pragma once

#include <QString>
#include <QStringList>

// Whether code can name a quote file inside the Stock folder: not empty, no path separator, no
// "..", no control character. Anything else must never change which file is opened.
bool isSafeStockCode(const QString& code);

// The quote file of a stock: AppDir() + "Stock/" + code + ".TXT". The name is matched without
// regard to letter case: when that exact file is missing, a file of the folder whose name equals
// it ignoring case is returned. A code that is not safe (see above) gives an empty path, which
// names no file.
QString QuoteFilePath(const QString& code);

// The stock codes of the Stock folder: every entry matching "*.txt" in any letter case (hidden,
// system and read-only files included), in the order the folder scan returns them, each name
// cut before the first occurrence of its extension.
QStringList ScanStockCodes();

// The list file of stock codes, AppDir() + "datalist.txt".
QString CodeListPath();

// Writes lines to the list file (code page 936, each line ended by CR LF), replacing it
// atomically (writeFileAtomically). On failure returns false with the operating system's reason in
// *error; the old file stays as it was.
bool SaveCodeList(const QStringList& lines, QString* error = nullptr);

// One code of the list file picked at random, and what to tell the user about the list.
struct RandomCode {
    enum class Notice {
        None,        // nothing to say
        Information, // the list file is missing: "File " + its path + "Not exists!"
        Error,       // the list file cannot be read: "Cannot read the list of stocks " ...
    };
    QString code; // empty when the list is missing, unreadable or without lines
    Notice notice = Notice::None;
    QString text; // the notice's text; empty with Notice::None
};
RandomCode drawRandomCode();
