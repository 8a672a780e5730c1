/*
 * Converts between Unicode text and code page 936 bytes through iconv, using GB18030 as the
 * on-disk form, and splits text into lines. Pure ASCII skips iconv in both directions because
 * GB18030 keeps it byte for byte. convert does every conversion and skips past each byte it cannot
 * map, so no call fails outright. firstOutsideGbk uses it once more with plain GBK to find
 * characters whose written bytes GBK would not produce.
 */
#include "CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace {

// iconv keeps no global state between calls here: each conversion opens its own descriptor.
QByteArray convert(const char* to, const char* from, const char* in, size_t inLen) {
    QByteArray out;
    // Empty input gives empty output without opening a descriptor.
    if (inLen == 0)
        return out;
    iconv_t cd = iconv_open(to, from);
    // An encoding iconv does not know also gives empty output, which callers cannot tell from
    // empty input.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    // Four output bytes per input byte plus slack; if iconv still runs out of room (E2BIG), the
    // filled part is appended and the same buffer is reused for the rest.
    std::vector<char> buf(inLen * 4 + 16);
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = inLen;
    while (inLeft > 0) {
        char* outPtr = buf.data();
        size_t outLeft = buf.size();
        size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // What was converted before any stop is kept, on success and on each kind of error alike.
        out.append(buf.data(), static_cast<qsizetype>(buf.size() - outLeft));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // An unmappable or cut sequence: keep going one byte further.
            ++inPtr;
            --inLeft;
            // One replacement goes out for each skipped byte: a UTF-16 unit when the target is
            // UTF-16, otherwise a question mark.
            out.append(std::string_view(to).starts_with("UTF-16") ? QByteArray("\xFD\xFF", 2)
                                                                  : QByteArray("?"));
        }
    }
    iconv_close(cd);
    return out;
}

bool isAscii(const char* p, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

} // namespace

QString fromGbk(QByteArrayView bytes) {
    if (isAscii(bytes.data(), bytes.size()))
        return QString::fromLatin1(bytes.data(), bytes.size());
    const QByteArray u16 = convert("UTF-16LE", "GB18030", bytes.data(), static_cast<size_t>(bytes.size()));
    // Halving the byte count gives the number of UTF-16 units.
    return QString(reinterpret_cast<const QChar*>(u16.constData()), u16.size() / 2);
}

QByteArray toGbk(QStringView text) {
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return text.toLatin1();
    return convert("GB18030", "UTF-16LE", reinterpret_cast<const char*>(text.utf16()),
                   static_cast<size_t>(text.size()) * 2);
}

qsizetype firstOutsideGbk(QStringView text, qsizetype* length) {
    for (qsizetype i = 0, n = 1; i < text.size(); i += n) {
        // A valid surrogate pair is tested as one character; a lone surrogate is tested on its
        // own.
        n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        if (text[i].unicode() < 0x80)
            continue;
        const QStringView ch = text.mid(i, n);
        const QByteArray written = toGbk(ch);
        // The GB18030 bytes must decode back to the same character, and plain GBK must produce
        // exactly those bytes, so a four-byte code or a code GBK lacks fails here.
        if (fromGbk(written) != ch ||
            convert("GBK", "UTF-16LE", reinterpret_cast<const char*>(ch.utf16()), size_t(n) * 2) != written) {
            if (length)
                *length = n;
            return i;
        }
    }
    return -1;
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // CR LF counts as one break, so "a\r\nb\n" gives "a" and "b", while "a\n\nb" gives
            // "a", "" and "b".
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // Text after the last break becomes the last line; empty text gives no lines.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}
