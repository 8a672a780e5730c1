#include "JournalExport.h"

#include "AppDir.h"
#include "CodePage.h"
#include "FileWrite.h"

#include <QDir>
#include <QHash>

#include <array>

namespace journal {

namespace {

struct ExportColumn {
    const char* field;
    QString JournalRow::*member;
};

const std::array<ExportColumn, 13> kExportColumns{{
    {"xh", &JournalRow::xh},
    {"zhmc", &JournalRow::zhmc},
    {"jycs", &JournalRow::jycs},
    {"jyfx", &JournalRow::jyfx},
    {"gpdm", &JournalRow::gpdm},
    {"mmsl", &JournalRow::mmsl},
    {"cjjg", &JournalRow::cjjg},
    {"sxf", &JournalRow::sxf},
    {"zjfse", &JournalRow::zjfse},
    {"zjye", &JournalRow::zjye},
    {"yl", &JournalRow::yl},
    {"ylb", &JournalRow::ylb},
    {"zjfse", &JournalRow::zjfse},
}};

bool isAscii(QStringView s) {
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Lines are mostly ASCII, and what is not is mostly the account name on every line: values are
// converted one by one and each distinct one only once. GBK keeps ASCII as it is, so converting
// the pieces between commas gives the bytes of the whole line.
class GbkWriter {
public:
    void append(QStringView line, QByteArray& out) {
        if (isAscii(line)) {
            out += line.toLatin1();
            return;
        }
        qsizetype start = 0;
        for (;;) {
            const qsizetype comma = line.indexOf(u',', start);
            const QStringView piece = line.mid(start, comma < 0 ? -1 : comma - start);
            if (isAscii(piece)) {
                out += piece.toLatin1();
            } else {
                auto it = m_cache.constFind(piece.toString());
                if (it == m_cache.cend())
                    it = m_cache.insert(piece.toString(), toGbk(piece));
                out += *it;
            }
            if (comma < 0)
                break;
            out += ',';
            start = comma + 1;
        }
    }

    // One value as the database keeps it (UTF-8).
    void appendUtf8(QByteArrayView value, QByteArray& out) {
        if (isAsciiBytes(value)) {
            out += value;
            return;
        }
        // Looked up without a copy; the key stored is a copy of its own.
        auto it = m_utf8Cache.constFind(QByteArray::fromRawData(value.data(), value.size()));
        if (it == m_utf8Cache.cend())
            it = m_utf8Cache.insert(value.toByteArray(), toGbk(QString::fromUtf8(value)));
        out += *it;
    }

private:
    static bool isAsciiBytes(QByteArrayView bytes) {
        for (char c : bytes)
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        return true;
    }

    QHash<QString, QByteArray> m_cache;
    QHash<QByteArray, QByteArray> m_utf8Cache;
};

} // namespace

QString exportHeader() {
    return QStringLiteral("serial number, account name, the number of transactions, trading, stock code, the "
                          "number of transactions, transaction prices, fees, turnover, profit, turnover");
}

QStringList exportColumns() {
    QStringList names;
    for (const ExportColumn& c : kExportColumns)
        names.append(QLatin1String(c.field));
    return names;
}

QString exportLine(const JournalRow& r) {
    QString line;
    line.reserve(96);
    for (const ExportColumn& c : kExportColumns) {
        if (&c != &kExportColumns.front())
            line += u',';
        line += r.*c.member;
    }
    return line;
}

QByteArray exportText(const QStringList& lines) {
    QByteArray bytes;
    bytes.reserve((lines.size() + 1) * 96);
    GbkWriter gbk;
    gbk.append(exportHeader(), bytes);
    bytes += "\r\n";
    for (const QString& line : lines) {
        gbk.append(line, bytes);
        bytes += "\r\n";
    }
    return bytes;
}

QString exportPath(const QDateTime& now) {
    return AppDir() + QStringLiteral("tradeLog/") + now.toString(QStringLiteral("yyyyMMddHHmmss")) +
           QStringLiteral(".txt");
}

namespace {

// Writes the whole file; the caller has made sure there is at least one data line.
void writeFile(const QByteArray& bytes, ExportResult& result) {
    const QString shown = QDir::toNativeSeparators(result.path);
    auto fail = [&](const QString& reason) {
        result.outcome = ExportOutcome::WriteFailed;
        result.message = QStringLiteral("Cannot write %1: %2").arg(shown, reason);
    };
    // A fresh installation has no tradeLog folder yet.
    const QString folder = AppDir() + QStringLiteral("tradeLog");
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    QString reason;
    if (!writeFileAtomically(result.path, bytes, &reason))
        return fail(reason);
    result.outcome = ExportOutcome::Written;
    result.message = QStringLiteral("data export success! Save to") + QChar(u'\r') + shown;
}

} // namespace

ExportResult writeExportLines(const QStringList& lines, const QDateTime& now) {
    ExportResult result;
    result.path = exportPath(now);
    if (!lines.isEmpty())
        writeFile(exportText(lines), result);
    return result;
}

ExportResult writeExport(const QList<JournalRow>& rows, const QDateTime& now) {
    QStringList lines;
    lines.reserve(rows.size());
    for (const JournalRow& r : rows)
        lines.append(exportLine(r));
    return writeExportLines(lines, now);
}

ExportResult exportJournal(const QString& accountName, const QDateTime& now) {
    ExportResult result;
    result.path = exportPath(now);
    // The bytes are made straight from the stored values: the same bytes as exportText() of the
    // exportLine()s, without a text per value on the way.
    QByteArray bytes;
    GbkWriter gbk;
    gbk.append(exportHeader(), bytes);
    bytes += "\r\n";
    const DbStatus read = Database::instance().exportValues(
        accountName, exportColumns(), [&](qint64 id, std::span<const QByteArrayView> values) {
            result.keys.append(id);
            for (size_t i = 0; i < values.size(); ++i) {
                if (i > 0)
                    bytes += ',';
                gbk.appendUtf8(values[i], bytes);
            }
            bytes += "\r\n";
        });
    if (!read) {
        result.keys.clear();
        result.outcome = ExportOutcome::ReadFailed;
        result.message = read.error();
        return result;
    }
    if (!result.keys.isEmpty())
        writeFile(bytes, result);
    return result;
}

} // namespace journal
