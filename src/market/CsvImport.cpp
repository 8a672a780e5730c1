#include "CsvImport.h"

#include "AppDir.h"
#include "CodePage.h"
#include "NumberText.h"
#include "QuoteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <string_view>
#include <thread>
#include <vector>

namespace {

enum Column { Date, Open, High, Low, Close, Volume, Amount, ColumnCount };

const char* const kColumnNames[ColumnCount] = {"date", "open", "high", "low", "close", "volume", "amount"};

// Header names after folding case and dropping blanks, '_', '-' and '.'.
bool namesColumn(Column c, const QString& name) {
    static const QList<QStringList> aliases = {
        {QStringLiteral("date"), QStringLiteral("day"), QStringLiteral("tradedate"),
         QStringLiteral("tradingdate"), QStringLiteral("日期"), QStringLiteral("交易日期")},
        {QStringLiteral("open"), QStringLiteral("o"), QStringLiteral("openprice"), QStringLiteral("opening"),
         QStringLiteral("开盘"), QStringLiteral("开盘价")},
        {QStringLiteral("high"), QStringLiteral("h"), QStringLiteral("highprice"), QStringLiteral("highest"),
         QStringLiteral("最高"), QStringLiteral("最高价")},
        {QStringLiteral("low"), QStringLiteral("l"), QStringLiteral("lowprice"), QStringLiteral("lowest"),
         QStringLiteral("最低"), QStringLiteral("最低价")},
        {QStringLiteral("close"), QStringLiteral("c"), QStringLiteral("closeprice"),
         QStringLiteral("closing"), QStringLiteral("收盘"), QStringLiteral("收盘价")},
        {QStringLiteral("volume"), QStringLiteral("vol"), QStringLiteral("v"), QStringLiteral("volumes"),
         QStringLiteral("成交量")},
        {QStringLiteral("amount"), QStringLiteral("amt"), QStringLiteral("turnover"), QStringLiteral("money"),
         QStringLiteral("成交额"), QStringLiteral("成交金额")}};
    return aliases.at(c).contains(name);
}

QString foldName(QByteArrayView raw) {
    // Header texts are UTF-8 or, from older Windows tools, code page 936.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(raw);
    if (utf8.hasError())
        text = fromGbk(raw);
    QString out;
    for (QChar ch : text.toCaseFolded())
        if (!ch.isSpace() && ch != u'_' && ch != u'-' && ch != u'.')
            out += ch;
    return out;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The first CR or LF in [p, e), or e.
const char* findBreak(const char* p, const char* e) {
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(e - p));
    const char* stop = lf ? static_cast<const char*>(lf) : e;
    const void* cr = std::memchr(p, '\r', static_cast<size_t>(stop - p));
    return cr ? static_cast<const char*>(cr) : stop;
}

struct Field {
    const char* b = nullptr;
    const char* e = nullptr;
    bool broken = false; // text after a closing quote
    bool empty() const { return b == e && !broken; }
};

// Splits a line by sep: blanks around a field are dropped, a field in double quotes loses them
// ("" inside stands for one quote). Stores up to `max` fields and returns how many there are;
// *extraText tells whether a field beyond `max` holds anything.
int splitLine(const char* p, const char* e, char sep, Field* out, int max, bool* extraText) {
    // A tab is a blank unless it separates the fields.
    auto isPad = [sep](char c) { return c == ' ' || (c == '\t' && sep != '\t'); };
    int n = 0;
    *extraText = false;
    for (;;) {
        while (p < e && isPad(*p))
            ++p;
        Field f;
        if (p < e && *p == '"') {
            const char* b = ++p;
            while (p < e && !(*p == '"' && !(p + 1 < e && p[1] == '"')))
                p += *p == '"' ? 2 : 1;
            f.b = b;
            f.e = p;
            if (p < e)
                ++p;
            while (p < e && isPad(*p))
                ++p;
            if (p < e && *p != sep) {
                f.broken = true;
                while (p < e && *p != sep)
                    ++p;
            }
        } else {
            const char* b = p;
            const void* s = p < e ? std::memchr(p, sep, static_cast<size_t>(e - p)) : nullptr;
            p = s ? static_cast<const char*>(s) : e;
            const char* fe = p;
            while (fe > b && isPad(fe[-1]))
                --fe;
            f.b = b;
            f.e = fe;
        }
        if (n < max)
            out[n] = f;
        else if (!f.empty())
            *extraText = true;
        ++n;
        if (p == e)
            return n;
        ++p; // the separator
    }
}

// A decimal number as the quote loader reads it: optional sign, digits with an optional '.', an
// optional exponent. Blanks were already dropped.
bool isNumber(const char* p, const char* e) {
    const char* b = p;
    if (p < e && (*p == '+' || *p == '-'))
        ++p;
    int digits = 0;
    while (p < e && static_cast<unsigned char>(*p - '0') < 10)
        ++p, ++digits;
    if (p < e && *p == '.') {
        ++p;
        while (p < e && static_cast<unsigned char>(*p - '0') < 10)
            ++p, ++digits;
    }
    if (digits == 0)
        return false;
    if (p == e)
        return true;
    if (*p != 'e' && *p != 'E')
        return false;
    ++p;
    if (p < e && (*p == '+' || *p == '-'))
        ++p;
    int expDigits = 0;
    while (p < e && static_cast<unsigned char>(*p - '0') < 10)
        ++p, ++expDigits;
    if (p != e || expDigits == 0)
        return false;
    // An exponent can leave the range of a double, which the loader would read as 0.
    const double v =
        readDouble(std::string_view(b, static_cast<size_t>(e - b)), std::numeric_limits<double>::quiet_NaN());
    return std::isfinite(v);
}

int digitsValue(const char* p, const char* e) {
    int v = 0;
    for (; p < e; ++p) {
        if (static_cast<unsigned char>(*p - '0') >= 10)
            return -1;
        v = v * 10 + (*p - '0');
    }
    return v;
}

// yyyymmdd, yyyy-mm-dd or yyyy/mm/dd as the number yyyymmdd; -1 when it is none of them or no day
// of the calendar.
int readDate(const char* p, const char* e) {
    if (e - p < 8 || e - p > 10)
        return -1;
    int y, m, d;
    if (p[4] != '-' && p[4] != '/') {
        if (e - p != 8)
            return -1;
        y = digitsValue(p, p + 4);
        m = digitsValue(p + 4, p + 6);
        d = digitsValue(p + 6, p + 8);
    } else {
        const char sep = p[4];
        const void* second = std::memchr(p + 5, sep, static_cast<size_t>(e - p - 5));
        if (!second)
            return -1;
        const char* s = static_cast<const char*>(second);
        if (s - (p + 5) < 1 || s - (p + 5) > 2 || e - (s + 1) < 1 || e - (s + 1) > 2)
            return -1;
        y = digitsValue(p, p + 4);
        m = digitsValue(p + 5, s);
        d = digitsValue(s + 1, e);
    }
    if (y < 0 || m < 1 || m > 12 || d < 1)
        return -1;
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kDays[m - 1] || (m == 2 && d == 29 && !leap))
        return -1;
    return y * 10000 + m * 100 + d;
}

char* putDate(char* o, int date) {
    for (int i = 7; i >= 0; --i) {
        o[i] = static_cast<char>('0' + date % 10);
        date /= 10;
    }
    return o + 8;
}

char* put(char* o, const Field& f) {
    const size_t n = static_cast<size_t>(f.e - f.b);
    std::memcpy(o, f.b, n);
    return o + n;
}

QString columnList(const QStringList& names) {
    if (names.size() == 1)
        return names.first();
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

struct Header {
    int index[ColumnCount]; // field of each column, -1 when not named
    int fields = 0;
    int needed = 0; // fields a row must have to hold every named column
    char sep = ',';
};

QString readHeader(const char* b, const char* e, Header& h) {
    // The separator is the one of comma, semicolon and tab that the header uses most.
    int commas = 0, semicolons = 0, tabs = 0;
    for (const char* p = b; p < e; ++p) {
        commas += *p == ',';
        semicolons += *p == ';';
        tabs += *p == '\t';
    }
    h.sep = semicolons > commas && semicolons >= tabs ? ';' : tabs > commas && tabs > semicolons ? '\t' : ',';
    bool extra = false;
    const int n = splitLine(b, e, h.sep, nullptr, 0, &extra);
    std::vector<Field> fields(static_cast<size_t>(n));
    splitLine(b, e, h.sep, fields.data(), n, &extra);
    h.fields = n;
    std::fill(std::begin(h.index), std::end(h.index), -1);
    for (int i = 0; i < n; ++i) {
        const QString name = foldName(QByteArrayView(fields[i].b, fields[i].e - fields[i].b));
        for (int c = 0; c < ColumnCount; ++c) {
            if (!namesColumn(static_cast<Column>(c), name))
                continue;
            if (h.index[c] >= 0)
                return QStringLiteral("The first line of the CSV file names the %1 column twice.")
                    .arg(QLatin1String(kColumnNames[c]));
            h.index[c] = i;
        }
    }
    QStringList missing;
    for (int c = Date; c < Amount; ++c)
        if (h.index[c] < 0)
            missing << QLatin1String(kColumnNames[c]);
    if (!missing.isEmpty())
        return QStringLiteral(
                   "The first line of the CSV file names no column for %1. It must name the columns "
                   "date, open, high, low, close and volume in any order, and may name amount.")
            .arg(columnList(missing));
    h.needed = *std::max_element(std::begin(h.index), std::end(h.index)) + 1;
    return QString();
}

} // namespace

namespace {

// CR LF, a lone LF and a lone CR each end a line. Moves p past the line and its break.
bool nextLine(const char*& p, const char* end, const char*& b, const char*& e) {
    if (p >= end)
        return false;
    b = p;
    e = findBreak(p, end);
    p = e;
    if (p < end && *p++ == '\r' && p < end && *p == '\n')
        ++p;
    return true;
}

// The rows of one stretch of the CSV's lines, converted.
struct Rows {
    QByteArray bytes;              // quote lines in the order read
    std::vector<int> dates;        // of each line in bytes
    std::vector<qsizetype> starts; // where each line starts in bytes
    QList<int> badLines;           // counted from the stretch's first line (1)
    int lines = 0;                 // lines in the stretch
    bool ascending = true, descending = true;
};

Rows convertRows(const char* p, const char* const end, const Header& h) {
    Rows r;
    r.bytes.resize(static_cast<qsizetype>(end - p) + (end - p) / 4 + 64);
    char* o = r.bytes.data();
    r.dates.reserve(static_cast<size_t>((end - p) / 48 + 1));
    r.starts.reserve(r.dates.capacity());
    std::vector<Field> row(static_cast<size_t>(h.fields));
    Field* fields = row.data();
    const char *b = nullptr, *e = nullptr;
    while (nextLine(p, end, b, e)) {
        ++r.lines;
        bool extra = false;
        const int n = splitLine(b, e, h.sep, fields, h.fields, &extra);
        bool anyText = extra;
        for (int i = 0; i < std::min(n, h.fields); ++i)
            anyText = anyText || !fields[i].empty();
        if (!anyText)
            continue; // no row: an empty line or one of separators only
        bool good = n >= h.needed && !extra;
        int date = -1;
        if (good) {
            const Field& d = fields[h.index[Date]];
            date = d.broken ? -1 : readDate(d.b, d.e);
            good = date >= 0;
            for (int c = Open; good && c < ColumnCount; ++c) {
                if (h.index[c] < 0)
                    continue;
                const Field& v = fields[h.index[c]];
                good = !v.broken && isNumber(v.b, v.e);
            }
        }
        if (!good) {
            r.badLines.append(r.lines);
            continue;
        }
        const qsizetype need = (e - b) + 32;
        if (r.bytes.size() - (o - r.bytes.data()) < need) {
            const qsizetype used = o - r.bytes.data();
            r.bytes.resize(std::max(r.bytes.size() * 2, used + need));
            o = r.bytes.data() + used;
        }
        if (!r.dates.empty()) {
            r.ascending = r.ascending && date >= r.dates.back();
            r.descending = r.descending && date <= r.dates.back();
        }
        r.dates.push_back(date);
        r.starts.push_back(o - r.bytes.data());
        o = putDate(o, date);
        for (int c = Open; c < Amount; ++c) {
            *o++ = ',';
            o = put(o, fields[h.index[c]]);
        }
        *o++ = ',';
        if (h.index[Amount] >= 0)
            o = put(o, fields[h.index[Amount]]);
        else
            *o++ = '0';
        *o++ = '\r';
        *o++ = '\n';
    }
    r.bytes.truncate(o - r.bytes.data());
    return r;
}

// The second stretch's rows after the first's, as if read in one pass.
void appendRows(Rows& first, Rows&& second) {
    if (!first.dates.empty() && !second.dates.empty()) {
        first.ascending = first.ascending && second.dates.front() >= first.dates.back();
        first.descending = first.descending && second.dates.front() <= first.dates.back();
    }
    first.ascending = first.ascending && second.ascending;
    first.descending = first.descending && second.descending;
    for (int line : std::as_const(second.badLines))
        first.badLines.append(first.lines + line);
    first.lines += second.lines;
    const qsizetype offset = first.bytes.size();
    for (qsizetype start : second.starts)
        first.starts.push_back(offset + start);
    first.dates.insert(first.dates.end(), second.dates.begin(), second.dates.end());
    first.bytes.append(second.bytes);
}

} // namespace

CsvConversion convertCsv(QByteArrayView csv, qsizetype splitFrom) {
    CsvConversion out;
    const char* p = csv.data();
    const char* const end = p + csv.size();
    if (csv.size() >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;

    // Blanks, separators and quotes only: no text at all.
    auto isBlankLine = [](const char* b, const char* e) {
        for (; b < e; ++b)
            if (!isBlank(*b) && *b != ',' && *b != ';' && *b != '"')
                return false;
        return true;
    };

    Header h;
    const char *b = nullptr, *e = nullptr;
    int headerLine = 0;
    bool haveHeader = false;
    while (!haveHeader && nextLine(p, end, b, e)) {
        ++headerLine;
        haveHeader = !isBlankLine(b, e);
    }
    if (!haveHeader) {
        out.error = QStringLiteral("The CSV file holds no lines.");
        return out;
    }
    out.error = readHeader(b, e, h);
    if (!out.error.isEmpty())
        return out;

    // A long file is converted in two stretches at once, split after a line break near its middle.
    Rows rows;
    const char* middle = end - p >= splitFrom ? findBreak(p + (end - p) / 2, end) : end;
    if (middle < end) {
        const char* second = middle + 1;
        if (*middle == '\r' && second < end && *second == '\n')
            ++second;
        Rows later;
        std::thread worker([&] { later = convertRows(second, end, h); });
        rows = convertRows(p, second, h);
        worker.join();
        appendRows(rows, std::move(later));
    } else {
        rows = convertRows(p, end, h);
    }
    for (int line : std::as_const(rows.badLines))
        out.badLines.append(headerLine + line);
    std::vector<int>& dates = rows.dates;
    std::vector<qsizetype>& starts = rows.starts;
    QByteArray& bytes = rows.bytes;

    out.rows = static_cast<int>(dates.size());
    if (out.rows == 0) {
        out.error = QStringLiteral("No row of the CSV file could be read.");
        return out;
    }
    if (!rows.ascending) {
        out.reordered = true;
        std::vector<int> order(dates.size());
        std::iota(order.begin(), order.end(), 0);
        if (rows.descending)
            std::reverse(order.begin(), order.end());
        else
            std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
                return dates[static_cast<size_t>(x)] < dates[static_cast<size_t>(y)];
            });
        QByteArray sorted;
        sorted.resize(bytes.size());
        char* s = sorted.data();
        for (int i : order) {
            const qsizetype from = starts[static_cast<size_t>(i)];
            const qsizetype to = static_cast<size_t>(i) + 1 < starts.size()
                                     ? starts[static_cast<size_t>(i) + 1]
                                     : bytes.size();
            std::memcpy(s, bytes.constData() + from, static_cast<size_t>(to - from));
            s += to - from;
        }
        bytes = std::move(sorted);
    }
    out.quoteLines = std::move(bytes);
    return out;
}

QString defaultStockCode(const QString& csvPath) {
    return QFileInfo(csvPath).completeBaseName();
}

bool quoteFileExists(const QString& code) {
    const QString path = QuoteFilePath(code);
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool writeQuoteFile(const QString& code, const QByteArray& lines, bool* existed, QString* error) {
    const QString path = QuoteFilePath(code);
    if (path.isEmpty()) {
        *error = QStringLiteral("\"%1\" cannot be a stock code: it must name a file in the Stock folder.")
                     .arg(code);
        return false;
    }
    *existed = QFileInfo::exists(path);
    if (!QDir().mkpath(AppDir() + QStringLiteral("Stock"))) {
        *error = QStringLiteral("Cannot make the folder \"%1\".")
                     .arg(QDir::toNativeSeparators(AppDir() + QStringLiteral("Stock")));
        return false;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(lines) != lines.size() || !f.commit()) {
        *error = QStringLiteral("Cannot write the quote file \"%1\": %2")
                     .arg(QDir::toNativeSeparators(path), f.errorString());
        f.cancelWriting();
        return false;
    }
    return true;
}

CsvImportReport importCsvFile(const QString& csvPath, const QString& code) {
    CsvImportReport report;
    const QString shown = QDir::toNativeSeparators(csvPath);
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly)) {
        report.error = QStringLiteral("Cannot read the CSV file \"%1\": %2").arg(shown, file.errorString());
        return report;
    }
    // A mapped file is read without a copy; a pipe or a special file is read whole instead.
    QByteArray held;
    QByteArrayView data;
    if (uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr) {
        data = QByteArrayView(reinterpret_cast<const char*>(mapped), file.size());
    } else {
        held = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            report.error =
                QStringLiteral("Cannot read the CSV file \"%1\": %2").arg(shown, file.errorString());
            return report;
        }
        data = held;
    }
    CsvConversion conversion = convertCsv(data);
    report.badLines = std::move(conversion.badLines);
    if (!conversion.ok()) {
        report.error = QStringLiteral("Cannot import \"%1\": %2").arg(shown, conversion.error);
        return report;
    }
    QString error;
    if (!writeQuoteFile(code, conversion.quoteLines, &report.replaced, &error)) {
        report.error = error;
        return report;
    }
    report.rows = conversion.rows;
    return report;
}

QString importSummary(const QString& code, const CsvImportReport& report) {
    QString text = QStringLiteral("%1 bars written to the quote file of %2.").arg(report.rows).arg(code);
    const qsizetype bad = report.badLines.size();
    if (bad == 0)
        return text;
    constexpr qsizetype kListed = 20;
    QStringList lines;
    for (qsizetype i = 0; i < std::min(bad, kListed); ++i)
        lines << QString::number(report.badLines.at(i));
    text += bad == 1 ? QStringLiteral(" 1 row could not be read: line %1").arg(lines.first())
                     : QStringLiteral(" %1 rows could not be read: lines %2")
                           .arg(bad)
                           .arg(lines.join(QStringLiteral(", ")));
    if (bad > kListed)
        text += QStringLiteral(" and %1 more").arg(bad - kListed);
    return text + u'.';
}
