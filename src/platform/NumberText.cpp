#include "NumberText.h"

#include <QByteArrayView>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

double readDouble(std::string_view s, double fallback) {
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

double readDouble(QStringView text, double fallback) {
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

int readInt(QStringView text, int fallback) {
    QStringView t = text.trimmed();
    if (t.startsWith(u'+'))
        t = t.mid(1);
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    return ok ? v : fallback;
}

int readInt(std::string_view text, int fallback) {
    // Counters and serials are plain digits: read those at once.
    if (!text.empty() && text.size() <= 9) {
        int value = 0;
        bool digits = true;
        for (char c : text) {
            digits = digits && c >= '0' && c <= '9';
            value = value * 10 + (c - '0');
        }
        if (digits)
            return value;
    }
    QByteArrayView t = QByteArrayView(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    if (t.startsWith('+'))
        t = t.sliced(1);
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    return ok ? v : fallback;
}

QString formatGeneral(double value) {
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
        s = mant + u'E' + (exp < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
            QString::number(std::abs(exp));
    }
    return s;
}

QString formatMoney(double value) {
    // Rounded half away from zero on the value's 15 significant digits, the digits a user sees:
    // 2.125 gives "2.13" and 30.149999999999998 (from 10.05 * 3) gives "30.15".
    if (!std::isfinite(value))
        return QString::number(value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]xx
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    const int exp10 = std::atoi(buf + 17);
    // Value = 0.digits * 10^(exp10 + 1). Keep digits up to the hundredths.
    const int intDigits = exp10 + 1; // digits before the decimal point (may be <= 0)
    const int keep = intDigits + 2;  // digits kept up to hundredths
    std::string kept;
    bool roundUp = false;
    if (keep <= 0) {
        roundUp = keep == 0 && digits[0] >= '5';
        kept = "";
    } else if (keep >= static_cast<int>(digits.size())) {
        kept = digits + std::string(static_cast<size_t>(keep) - digits.size(), '0');
    } else {
        kept = digits.substr(0, static_cast<size_t>(keep));
        roundUp = digits[static_cast<size_t>(keep)] >= '5';
    }
    // kept holds the value in hundredths as a decimal string.
    std::string cents = kept.empty() ? "0" : kept;
    if (roundUp) {
        int i = static_cast<int>(cents.size()) - 1;
        while (i >= 0 && cents[static_cast<size_t>(i)] == '9')
            cents[static_cast<size_t>(i--)] = '0';
        if (i < 0)
            cents.insert(cents.begin(), '1');
        else
            ++cents[static_cast<size_t>(i)];
    }
    while (cents.size() < 3)
        cents.insert(cents.begin(), '0');
    size_t nz = 0;
    while (nz + 3 < cents.size() && cents[nz] == '0')
        ++nz;
    cents.erase(0, nz);
    std::string out = cents.substr(0, cents.size() - 2) + "." + cents.substr(cents.size() - 2);
    const bool isZero = out.find_first_not_of("0.") == std::string::npos;
    if (value < 0 && !isZero)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}
