#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

double readDouble(std::string_view s, double fallback)
{
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    if (b == e)
        return fallback;
    const char* first = s.data() + b;
    const char* last = s.data() + e;
    bool negative = false;
    if (*first == '+' || *first == '-') {
        negative = *first == '-';
        ++first;
        if (first == last || *first == '+' || *first == '-')
            return fallback;
    }
    // Keep to digits, '.' and an exponent, so that "inf" and "nan" fall back.
    const char c0 = *first;
    if (!((c0 >= '0' && c0 <= '9') || c0 == '.'))
        return fallback;
    double value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ptr != last)
        return fallback;
    if (ec != std::errc()) // out of range included
        return fallback;
    return negative ? -value : value;
}

double readDouble(QStringView text, double fallback)
{
    // Numbers are ASCII; any other character makes the text not a number.
    char buf[128];
    if (text.size() >= static_cast<qsizetype>(sizeof buf))
        return fallback;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return fallback;
        buf[i] = static_cast<char>(c);
    }
    return readDouble(std::string_view(buf, static_cast<size_t>(text.size())), fallback);
}

int readInt(QStringView text, int fallback)
{
    QStringView t = text.trimmed();
    if (t.startsWith(u'+'))
        t = t.mid(1);
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    return ok ? v : fallback;
}

QString formatGeneral(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    QString s = QString::fromLatin1(buf);
    // %G keeps no trailing zeros; only the exponent needs the '+' and leading zeros tidied.
    const qsizetype e = s.indexOf(u'E');
    if (e >= 0) {
        QString mant = s.left(e);
        int exp = s.mid(e + 1).toInt();
        s = mant + u'E' + (exp < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::abs(exp));
    }
    return s;
}

QString formatMoney(double value)
{
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    QString s = QString::fromLatin1(buf);
    if (s == QLatin1String("-0.00"))
        s = QStringLiteral("0.00");
    return s;
}
