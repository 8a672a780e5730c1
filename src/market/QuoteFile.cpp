/*
 * Maps stock codes to quote files in the Stock folder and keeps the code list file. A code is
 * checked by isSafeStockCode before it becomes part of a path, and the lookup accepts a file whose
 * name differs only in letter case. ScanStockCodes takes codes from the folder's file names,
 * SaveCodeList writes them in code page 936 with CR LF endings, and drawRandomCode reads that file
 * back and picks one line.
 */
#include "QuoteFile.h"

#include "AppDir.h"
#include "CodePage.h"
#include "FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

bool isSafeStockCode(const QString& code) {
    // ".." is refused anywhere in the code, so "a..b" is refused as well.
    if (code.isEmpty() || code.contains(QLatin1String("..")))
        return false;
    for (QChar c : code) {
        const char16_t u = c.unicode();
        // Refuses separators, C0 control characters, DEL and the C1 controls 0x80 to 0x9F.
        if (u == u'/' || u == u'\\' || u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            return false;
    }
    return true;
}

QString QuoteFilePath(const QString& code) {
    if (!isSafeStockCode(code))
        return QString();
    const QString folder = AppDir() + QStringLiteral("Stock/");
    const QString name = code + QStringLiteral(".TXT");
    if (QFileInfo::exists(folder + name))
        return folder + name;
    // The files come from Windows, where names ignore case; here they may be "600000.txt".
    QDir dir(folder);
    const QStringList entries =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + entry;
    // With no match the exact name is returned, which is where a new file would go.
    return folder + name;
}

QStringList ScanStockCodes() {
    QDir dir(AppDir() + QStringLiteral("Stock/"));
    dir.setNameFilters({QStringLiteral("*.txt")});
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Unsorted);
    QStringList codes;
    for (const QString& name : dir.entryList()) {
        // The name up to the first place its extension occurs: "a.txt.txt" gives "a".
        const QString ext = name.right(4);
        codes.append(name.left(name.indexOf(ext)));
    }
    return codes;
}

QString CodeListPath() {
    return AppDir() + QStringLiteral("datalist.txt");
}

bool SaveCodeList(const QStringList& lines, QString* error) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += toGbk(line);
        bytes += "\r\n";
    }
    // writeFileAtomically replaces the old list only once the new bytes are written.
    return writeFileAtomically(CodeListPath(), bytes, error);
}

RandomCode drawRandomCode() {
    RandomCode pick;
    const QString path = CodeListPath();
    // A missing list is only information: no code, and no error.
    if (!QFileInfo::exists(path)) {
        pick.notice = RandomCode::Notice::Information;
        pick.text = QStringLiteral("File ") + QDir::toNativeSeparators(path) + QStringLiteral("Not exists!");
        return pick;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        pick.notice = RandomCode::Notice::Error;
        pick.text = QStringLiteral("Cannot read the list of stocks %1: %2")
                        .arg(QDir::toNativeSeparators(path), f.errorString());
        return pick;
    }
    const QStringList lines = splitLines(fromGbk(f.readAll()));
    // An empty list yields no code and no notice.
    if (lines.isEmpty())
        return pick;
    // The global generator is seeded by the system at start, which stands in for the clock.
    pick.code = lines.at(QRandomGenerator::global()->bounded(lines.size()));
    return pick;
}
