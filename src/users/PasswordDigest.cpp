/*
 * Computes an MD5-style digest whose four starting words come from the caller, and turns a
 * password into 32 hex digits. Md5Digest feeds each whole 64-byte block to transform, then pads
 * the leftover bytes into one or two more blocks. transform mixes one block into the four-word
 * state using the step constants and shifts. PasswordDigest first converts the text to code page
 * 936 bytes. The one-argument form reads the words through UserSecrets::load on every call.
 */
#include "PasswordDigest.h"

#include "CodePage.h"

#include <cstring>

namespace {

constexpr quint32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Left-rotate amounts, four per group of 16 steps; step i uses kShift[i].
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// n ranges from 4 to 23 here, so neither shift reaches 32.
constexpr quint32 rotl(quint32 x, int n) {
    return (x << n) | (x >> (32 - n));
}

void transform(quint32 state[4], const quint8 block[64]) {
    quint32 x[16];
    // Reads the block as 16 little-endian words, so bytes 01 02 03 04 give 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = quint32(block[4 * i]) | quint32(block[4 * i + 1]) << 8 | quint32(block[4 * i + 2]) << 16 |
               quint32(block[4 * i + 3]) << 24;
    quint32 a = state[0], b = state[1], c = state[2], d = state[3];
    // Each group of 16 steps has its own mix function and word order g; at i = 17, g = (5*17+1) %
    // 16 = 6.
    for (int i = 0; i < 64; ++i) {
        quint32 f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const quint32 next = b + rotl(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding to the incoming state, rather than replacing it, chains one block to the next.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

std::array<quint8, 16> Md5Digest(QByteArrayView bytes, const ChainWords& init) {
    quint32 state[4] = {init[0], init[1], init[2], init[3]};
    const auto* data = reinterpret_cast<const quint8*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype offset = 0;
    for (; offset + 64 <= size; offset += 64)
        transform(state, data + offset);

    // Tail: the rest, 0x80, zeros up to 56 mod 64, the bit length as 64-bit little-endian.
    quint8 tail[128] = {};
    const qsizetype rest = size - offset;
    if (rest > 0)
        std::memcpy(tail, data + offset, size_t(rest));
    tail[rest] = 0x80;
    // Example: with 60 leftover bytes, 60 ≥ 56, so 0x80 goes at 60 and the length fills bytes
    // 120..127 of a two-block tail; with 10 bytes the length fits at 56..63 of one block.
    const int tailSize = rest < 56 ? 64 : 128;
    const quint64 bits = quint64(size) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 8 + i] = quint8(bits >> (8 * i));
    transform(state, tail);
    if (tailSize == 128)
        transform(state, tail + 64);

    // Each state word is written low byte first.
    std::array<quint8, 16> out{};
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < 4; ++i)
            out[4 * w + i] = quint8(state[w] >> (8 * i));
    return out;
}

QString PasswordDigest(const QString& password, const ChainWords& init) {
    static constexpr char kHex[] = "0123456789abcdef";
    const QByteArray bytes = toGbk(password);
    QString text;
    text.reserve(32);
    // High nibble first, so byte 0x3f becomes "3f".
    for (quint8 b : Md5Digest(bytes, init)) {
        text += QLatin1Char(kHex[b >> 4]);
        text += QLatin1Char(kHex[b & 15]);
    }
    return text;
}

QString PasswordDigest(const QString& password) {
    return PasswordDigest(password, UserSecrets::load().chain);
}
