/*
 * Rewrites a settings date pattern such as "yyyymmdd" into QDate::toString letters in one pass
 * from left to right. Each run of one letter, compared without case, becomes one Qt field of
 * clamped length, and other characters are copied. Quoted text and unmapped letters are wrapped in
 * single quotes so that Qt prints them as they are.
 */
#include "DatePattern.h"

namespace {

// Qt writes a literal quote inside quoted text as two quotes, so "it's" becomes 'it''s'.
QString quoted(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

} // namespace

QString qtDatePattern(const QString& pattern) {
    QString out;
    bool afterHour = false;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'"' || c == u'\'') {
            // An unclosed quote takes the rest of the pattern; i then lands past the end and the
            // loop stops.
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            out += quoted(pattern.mid(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        if (!c.isLetter()) {
            out += c;
            ++i;
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == lower)
            ++run;
        i += run;
        const auto repeat = [](char letter, qsizetype n) { return QString(n, QLatin1Char(letter)); };
        switch (lower.toLatin1()) {
        case 'y':
            out += run <= 2 ? repeat('y', 2) : repeat('y', 4);
            break;
        case 'm':
            // Separators skip the afterHour assignment at the end of the loop, so the flag carries
            // across them. In "hh:mm" the "mm" becomes minutes, while in "yyyy-mm-dd" it becomes
            // "MM".
            out += afterHour ? repeat('m', run >= 2 ? 2 : 1) : repeat('M', qMin<qsizetype>(run, 4));
            break;
        case 'n':
            out += repeat('m', run >= 2 ? 2 : 1);
            break;
        case 'd':
            out += repeat('d', qMin<qsizetype>(run, 4));
            break;
        case 'h':
            out += repeat('h', run >= 2 ? 2 : 1);
            break;
        case 's':
            out += repeat('s', run >= 2 ? 2 : 1);
            break;
        case 'z':
            out += repeat('z', run >= 3 ? 3 : 1);
            break;
        default:
            out += quoted(QString(run, c));
        }
        afterHour = lower == u'h';
    }
    return out;
}
