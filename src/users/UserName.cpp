#include "UserName.h"

#include "CodePage.h"

#include <iconv.h>

namespace {

// Whether code page 936 holds each character of a text. toGbk writes GB18030, which has a code for
// every character so that no text is ever lost: four bytes long for those outside GBK, and for a
// few (the euro sign, some radicals and rare Han characters) two-byte codes that GBK gives to
// other characters or to none. A character is held when GBK has a code for it and toGbk writes
// that same code.
class Cp936 {
public:
    Cp936() : m_cd(iconv_open("GBK", "UTF-16LE")) {}
    ~Cp936() {
        if (m_cd != kNone)
            iconv_close(m_cd);
    }
    Cp936(const Cp936&) = delete;
    Cp936& operator=(const Cp936&) = delete;

    // One character: one UTF-16 unit, or a surrogate pair.
    bool holds(QStringView ch) {
        const QByteArray written = toGbk(ch);
        if (fromGbk(written) != ch)
            return false;
        if (m_cd == kNone) // no GBK table in the C library: at least GB18030's four-byte codes are refused
            return written.size() <= 2;
        char out[8];
        char* in = const_cast<char*>(reinterpret_cast<const char*>(ch.utf16()));
        size_t inLeft = size_t(ch.size()) * 2;
        char* outPtr = out;
        size_t outLeft = sizeof out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
            return false;
        return QByteArrayView(out, outPtr - out) == written;
    }

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
    iconv_t m_cd;
};

QString describe(QStringView ch) {
    const char32_t code = ch.size() == 2 ? QChar::surrogateToUcs4(ch[0], ch[1]) : ch[0].unicode();
    const QString number = QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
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
    Cp936 cp936;
    for (qsizetype i = 0, n = 1; i < name.size(); i += n) {
        n = name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView ch = QStringView(name).mid(i, n);
        if (!cp936.holds(ch))
            return QStringLiteral(
                       "A user name may hold only characters of code page 936 (GBK): %1 is not one of "
                       "them.")
                .arg(describe(ch));
    }
    if (name.front().isSpace() || name.back().isSpace())
        return QStringLiteral("A user name may not begin or end with a blank.");
    if (name.size() > kUserNameMaxLength)
        return QStringLiteral("A user name may not be longer than %1 characters.").arg(kUserNameMaxLength);
    return {};
}
