/*
 * Checks a proposed user name against each rule in turn and returns the message for the first rule
 * it breaks, or an empty string when it breaks none.
 */
#include "UserName.h"

#include "CodePage.h"

namespace {

QString describe(QStringView ch) {
    // A two-unit span is a surrogate pair and is joined into one code point; a single unit is
    // taken as its own value.
    const char32_t code = ch.size() == 2 ? QChar::surrogateToUcs4(ch[0], ch[1]) : ch[0].unicode();
    const QString number = QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
    // A lone surrogate is shown by number only, for example U+D800, because it cannot be printed
    // as a character.
    return ch.size() == 1 && ch[0].isSurrogate() ? number : QStringLiteral("\"%1\" (%2)").arg(ch, number);
}

} // namespace

QString userNameProblem(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("A user name may not be empty.");
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral(
                "A user name may not contain line breaks, tabs or other control characters.");
    if (name.contains(u']'))
        return QStringLiteral("A user name may not contain \"]\".");
    // firstOutsideGbk receives &length; the refused character is then taken as that many units
    // starting at `at`.
    qsizetype length = 1;
    if (const qsizetype at = firstOutsideGbk(name, &length); at >= 0)
        return QStringLiteral(
                   "A user name may hold only characters of code page 936 (GBK): %1 is not one of them.")
            .arg(describe(QStringView(name).mid(at, length)));
    if (name.front().isSpace() || name.back().isSpace())
        return QStringLiteral("A user name may not begin or end with a blank.");
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (name.size() > kUserNameMaxLength)
        return QStringLiteral("A user name may not be longer than %1 characters.").arg(kUserNameMaxLength);
    return {};
}
