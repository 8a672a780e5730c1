/*
 * Writes a synthetic daily quote file from a seeded random walk, one CR LF line per bar: date,
 * open, high, low, close, volume and amount (volume times close), flushed in chunks near 1 MiB.
 */
#include "QuoteFixture.h"

#include <QFile>

#include <cstdio>
#include <random>

qint64 writeQuoteFile(const QString& path, int lines, unsigned seed) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> step(-0.03, 0.03);
    std::uniform_int_distribution<int> vol(10000, 90000000);
    double close = 20;
    int y = 1990, m = 1, d = 1;
    QByteArray out;
    out.reserve(1 << 20);
    char line[160];
    for (int i = 0; i < lines; ++i) {
        const double open = close * (1 + step(rng) / 3);
        const double next = close * (1 + step(rng));
        // High and low stretch beyond the larger and smaller of open and close, so every bar keeps
        // low <= open, close <= high.
        const double high = std::max(open, next) * (1 + std::abs(step(rng)) / 2);
        const double low = std::min(open, next) * (1 - std::abs(step(rng)) / 2);
        const int volume = vol(rng);
        const int n = std::snprintf(line, sizeof line, "%04d%02d%02d,%.2f,%.2f,%.2f,%.2f,%d,%.2f\r\n", y, m,
                                    d, open, high, low, next, volume, volume * next);
        out.append(line, n);
        // Restarting at 20 below 1 keeps prices away from zero.
        close = next < 1 ? 20 : next;
        // Every month has 28 days, so each date is valid: 19900128 is followed by 19900201.
        if (++d > 28) {
            d = 1;
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
        // Lines stay under 160 bytes, so flushing within 200 of 1 MiB keeps the buffer inside its
        // reservation.
        if (out.size() > (1 << 20) - 200) {
            f.write(out);
            out.clear();
        }
    }
    f.write(out);
    return f.size();
}
