#include "CsvImport.h"

#include "AppDir.h"
#include "CodePage.h"
#include "FileWrite.h"
#include "QuoteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>
#include <optional>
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
const char* firstBreak(const char* p, const char* e) {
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

enum class Number { Good, Unreadable, OutOfRange };

// A decimal number as the quote loader reads it: optional sign, digits with an optional '.', an
// optional exponent. Blanks were already dropped. A number too long to be written as it is, or
// beyond the range of a double (which the loader would read as 0), is out of range.
Number readNumber(const char* p, const char* e, double* value) {
    const char* const b = p;
    bool negative = false;
    if (p < e && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    const char* const unsignedStart = p;
    int digits = 0, fraction = 0;
    quint64 mantissa = 0; // the digits as a whole number: exact up to 19 of them, used up to 15
    for (; p < e && static_cast<unsigned char>(*p - '0') < 10; ++p, ++digits)
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    if (p < e && *p == '.') {
        ++p;
        for (; p < e && static_cast<unsigned char>(*p - '0') < 10; ++p, ++digits, ++fraction)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    }
    if (digits == 0)
        return Number::Unreadable;
    const bool exponent = p < e;
    if (exponent) {
        if (*p != 'e' && *p != 'E')
            return Number::Unreadable;
        ++p;
        if (p < e && (*p == '+' || *p == '-'))
            ++p;
        int expDigits = 0;
        while (p < e && static_cast<unsigned char>(*p - '0') < 10)
            ++p, ++expDigits;
        if (p != e || expDigits == 0)
            return Number::Unreadable;
    }
    if (e - b > kCsvMaxNumberText)
        return Number::OutOfRange;
    double v = 0;
    if (!exponent && digits <= 15) {
        // Both held exactly by a double, so the one division rounds as reading the text does.
        static constexpr double kPowers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        v = static_cast<double>(mantissa) / kPowers[fraction];
    } else {
        const auto [end, ec] = std::from_chars(unsignedStart, e, v, std::chars_format::general);
        if (ec == std::errc::result_out_of_range)
            return Number::OutOfRange;
        if (ec != std::errc() || end != e)
            return Number::Unreadable;
    }
    *value = negative ? -v : v;
    return Number::Good;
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
    e = firstBreak(p, end);
    p = e;
    if (p < end && *p++ == '\r' && p < end && *p == '\n')
        ++p;
    return true;
}

// What makes a bar of readable numbers impossible, in the order of CsvRowFault; nothing for a
// possible bar. v holds the value of each column (0 for an amount the CSV does not name).
std::optional<CsvRowFault> barFault(const double (&v)[ColumnCount], bool outOfRange) {
    if (outOfRange || std::max({v[Open], v[High], v[Low], v[Close]}) > kCsvMaxPrice ||
        std::max(v[Volume], v[Amount]) > kCsvMaxVolume)
        return CsvRowFault::OutOfRange;
    if (std::min({v[Open], v[High], v[Low], v[Close]}) <= 0)
        return CsvRowFault::NotPositive;
    if (v[Volume] < 0 || v[Amount] < 0)
        return CsvRowFault::Negative;
    if (v[High] < std::max(v[Open], v[Close]) || v[Low] > std::min(v[Open], v[Close]))
        return CsvRowFault::HighLow;
    return std::nullopt;
}

// The rows of one stretch of the CSV's lines, converted. Repeated dates are left to the whole
// file: the first row of a date may lie in the other stretch.
struct Rows {
    QByteArray bytes;              // quote lines in the order read
    std::vector<int> dates;        // of each line in bytes
    std::vector<qsizetype> starts; // where each line starts in bytes
    std::vector<int> lineNumbers;  // of each line in bytes, counted from the stretch's first line (1)
    CsvBadLines badLines;          // counted from the stretch's first line (1)
    int lines = 0;                 // lines in the stretch
    bool ascending = true, descending = true;
};

Rows convertRows(const char* p, const char* const end, const Header& h) {
    Rows r;
    r.bytes.resize(static_cast<qsizetype>(end - p) + (end - p) / 4 + 64);
    char* o = r.bytes.data();
    r.dates.reserve(static_cast<size_t>((end - p) / 48 + 1));
    r.starts.reserve(r.dates.capacity());
    r.lineNumbers.reserve(r.dates.capacity());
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
        double values[ColumnCount] = {};
        bool outOfRange = false;
        if (good) {
            const Field& d = fields[h.index[Date]];
            date = d.broken ? -1 : readDate(d.b, d.e);
            good = date >= 0;
            for (int c = Open; good && c < ColumnCount; ++c) {
                if (h.index[c] < 0)
                    continue;
                const Field& v = fields[h.index[c]];
                const Number read = v.broken ? Number::Unreadable : readNumber(v.b, v.e, &values[c]);
                good = read != Number::Unreadable;
                outOfRange = outOfRange || read == Number::OutOfRange;
            }
        }
        if (!good) {
            r.badLines[CsvRowFault::Unreadable].append(r.lines);
            continue;
        }
        if (const std::optional<CsvRowFault> fault = barFault(values, outOfRange)) {
            r.badLines[*fault].append(r.lines);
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
        r.lineNumbers.push_back(r.lines);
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
    for (size_t k = 0; k < first.badLines.lines.size(); ++k)
        for (int line : std::as_const(second.badLines.lines[k]))
            first.badLines.lines[k].append(first.lines + line);
    for (int line : second.lineNumbers)
        first.lineNumbers.push_back(first.lines + line);
    first.lines += second.lines;
    const qsizetype offset = first.bytes.size();
    for (qsizetype start : second.starts)
        first.starts.push_back(offset + start);
    first.dates.insert(first.dates.end(), second.dates.begin(), second.dates.end());
    first.bytes.append(second.bytes);
}

// UTF-16 text: by its byte order mark, or by the zero byte beside each of its ASCII characters
// (the names of the header, the digits), which text in UTF-8 or code page 936 never holds.
bool isUtf16(QByteArrayView csv) {
    if (csv.startsWith("\xFF\xFE") || csv.startsWith("\xFE\xFF"))
        return true;
    const qsizetype n = std::min<qsizetype>(csv.size(), 4096) & ~qsizetype(1);
    qsizetype zeros[2] = {0, 0};
    for (qsizetype i = 0; i < n; ++i)
        zeros[i & 1] += csv[i] == '\0';
    const qsizetype most = std::max(zeros[0], zeros[1]), fewest = std::min(zeros[0], zeros[1]);
    // A quarter of the bytes of one side zero, and the other side almost none (a binary file has
    // them on both sides).
    return n > 0 && most * 4 >= n / 2 && fewest * 8 <= most;
}

struct FaultText {
    const char* one;  // the sentence for one row, before ": line n"
    const char* many; // for %1 rows
};

const FaultText kFaultTexts[kCsvRowFaults] = {
    {"1 row could not be read", "%1 rows could not be read"},
    {"1 row was left out for a number beyond the range of any market",
     "%1 rows were left out for a number beyond the range of any market"},
    {"1 row was left out for a price of zero or below", "%1 rows were left out for a price of zero or below"},
    {"1 row was left out for a negative volume or amount",
     "%1 rows were left out for a negative volume or amount"},
    {"1 row was left out for a high below the open or the close or a low above them",
     "%1 rows were left out for a high below the open or the close or a low above them"},
    {"1 row was left out for repeating the date of an earlier row",
     "%1 rows were left out for repeating the date of an earlier row"},
};

// A sentence for each fault with rows: how many, and the first 20 line numbers.
QStringList badLineSentences(const CsvBadLines& badLines) {
    constexpr qsizetype kListed = 20;
    QStringList sentences;
    for (int k = 0; k < kCsvRowFaults; ++k) {
        const QList<int>& lines = badLines.lines[static_cast<size_t>(k)];
        const qsizetype bad = lines.size();
        if (bad == 0)
            continue;
        QStringList numbers;
        for (qsizetype i = 0; i < std::min(bad, kListed); ++i)
            numbers << QString::number(lines.at(i));
        QString text = bad == 1
                           ? QLatin1String(kFaultTexts[k].one) + QStringLiteral(": line ") + numbers.first()
                           : QString::fromLatin1(kFaultTexts[k].many).arg(bad) + QStringLiteral(": lines ") +
                                 numbers.join(QStringLiteral(", "));
        if (bad > kListed)
            text += QStringLiteral(" and %1 more").arg(bad - kListed);
        sentences << text + u'.';
    }
    return sentences;
}

} // namespace

qsizetype CsvBadLines::count() const {
    qsizetype n = 0;
    for (const QList<int>& l : lines)
        n += l.size();
    return n;
}

CsvConversion convertCsv(QByteArrayView csv, qsizetype splitFrom) {
    CsvConversion out;
    if (isUtf16(csv)) {
        out.error = QStringLiteral("The CSV file is in UTF-16, which the import does not read. Save it as "
                                   "UTF-8 and import it again.");
        return out;
    }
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
    const char* middle = end - p >= splitFrom ? firstBreak(p + (end - p) / 2, end) : end;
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
    for (size_t k = 0; k < rows.badLines.lines.size(); ++k)
        for (int line : std::as_const(rows.badLines.lines[k]))
            out.badLines.lines[k].append(headerLine + line);
    const std::vector<int>& dates = rows.dates;
    const std::vector<qsizetype>& starts = rows.starts;
    QByteArray& bytes = rows.bytes;

    const size_t n = dates.size();
    if (n == 0) {
        const qsizetype unreadable = out.badLines[CsvRowFault::Unreadable].size();
        out.error = unreadable == out.badLines.count()
                        ? QStringLiteral("No row of the CSV file could be read.")
                        : QStringLiteral("No row of the CSV file holds a possible bar. ") +
                              badLineSentences(out.badLines).join(u' ');
        return out;
    }
    out.reordered = !rows.ascending;
    out.sorted = !rows.ascending && !rows.descending;

    // In ascending order without a repeated date, the bytes are written as they are.
    bool asRead = rows.ascending;
    for (size_t i = 1; asRead && i < n; ++i)
        asRead = dates[i] != dates[i - 1];
    if (asRead) {
        out.rows = static_cast<int>(n);
        out.quoteLines = std::move(bytes);
        return out;
    }
    // The rows by date: newest first turned round, no order sorted (rows of one date keep theirs).
    std::vector<int> byDate(n);
    std::iota(byDate.begin(), byDate.end(), 0);
    if (!rows.ascending && rows.descending)
        std::reverse(byDate.begin(), byDate.end());
    else if (!rows.ascending)
        std::stable_sort(byDate.begin(), byDate.end(), [&](int x, int y) {
            return dates[static_cast<size_t>(x)] < dates[static_cast<size_t>(y)];
        });
    // Of each date the row first in the file is written; the others are repeats.
    std::vector<int> written, repeats;
    written.reserve(n);
    for (size_t i = 0; i < n;) {
        const int date = dates[static_cast<size_t>(byDate[i])];
        size_t j = i;
        int first = byDate[i];
        for (; j < n && dates[static_cast<size_t>(byDate[j])] == date; ++j)
            first = std::min(first, byDate[j]);
        written.push_back(first);
        for (size_t k = i; k < j; ++k)
            if (byDate[k] != first)
                repeats.push_back(byDate[k]);
        i = j;
    }
    std::sort(repeats.begin(), repeats.end());
    for (int r : repeats)
        out.badLines[CsvRowFault::RepeatedDate].append(headerLine + rows.lineNumbers[static_cast<size_t>(r)]);
    QByteArray kept;
    kept.resize(bytes.size());
    char* s = kept.data();
    for (int i : written) {
        const qsizetype from = starts[static_cast<size_t>(i)];
        const qsizetype to =
            static_cast<size_t>(i) + 1 < starts.size() ? starts[static_cast<size_t>(i) + 1] : bytes.size();
        std::memcpy(s, bytes.constData() + from, static_cast<size_t>(to - from));
        s += to - from;
    }
    kept.truncate(s - kept.data());
    out.rows = static_cast<int>(written.size());
    out.quoteLines = std::move(kept);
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
    QString reason;
    if (!writeFileAtomically(path, lines, &reason)) {
        *error = QStringLiteral("Cannot write the quote file \"%1\": %2")
                     .arg(QDir::toNativeSeparators(path), reason);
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
    report.sorted = conversion.sorted;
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
    QStringList sentences{
        QStringLiteral("%1 bars written to the quote file of %2.").arg(report.rows).arg(code)};
    sentences += badLineSentences(report.badLines);
    if (report.sorted)
        sentences << QStringLiteral("The rows were not in date order and were sorted by date.");
    return sentences.join(u' ');
}
