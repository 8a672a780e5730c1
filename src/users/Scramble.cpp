/*
 * Turns text into a reversible hex string and back, using a 16-bit running key that both
 * directions advance the same way. Each code page 936 byte is XORed with the key's high byte, and
 * nextKey steps the key from the XOR result.
 */
#include "Scramble.h"

#include "CodePage.h"

namespace {

quint16 nextKey(quint16 key, quint8 c, const ScrambleKey& k) {
    // The sum is cut to 16 bits before the multiply, and the result is masked back to 16 bits.
    return quint16((quint32(quint16(key + c)) * k.multiplier + k.addend) & 0xFFFF);
}

int hexValue(QChar ch) {
    const char16_t u = ch.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

QString ScrambleText(const QString& text, const ScrambleKey& k) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    quint16 key = k.initial;
    QString out;
    const QByteArray bytes = toGbk(text);
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto b = quint8(ch);
        const auto c = quint8(b ^ (key >> 8));
        // When the XOR is 0, the byte itself, equal to the key's high byte, is stored, and the key
        // advances with c = 0.
        const quint8 stored = c == 0 ? b : c;
        out += QLatin1Char(kHex[stored >> 4]);
        out += QLatin1Char(kHex[stored & 15]);
        key = nextKey(key, c, k);
    }
    return out;
}

QString UnscrambleText(const QString& hex, const ScrambleKey& k) {
    quint16 key = k.initial;
    QByteArray bytes;
    // Stops before an unpaired last digit.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]);
        const int lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        const auto d = quint8(hi * 16 + lo);
        const auto high = quint8(key >> 8);
        // A stored byte equal to the high byte is kept as it is, and the key advances with 0,
        // matching ScrambleText.
        if (d == high) {
            bytes += char(d);
            key = nextKey(key, 0, k);
        } else {
            bytes += char(d ^ high);
            key = nextKey(key, d, k);
        }
    }
    return fromGbk(bytes);
}

QString ScrambleText(const QString& text) {
    return ScrambleText(text, UserSecrets::load().scramble);
}

QString UnscrambleText(const QString& hex) {
    return UnscrambleText(hex, UserSecrets::load().scramble);
}
