// Writes a generated quote file. Usage: gen_quotes <path> <lines>
#include "QuoteFixture.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <path> <lines>\n", argv[0]);
        return 2;
    }
    const qint64 n = writeQuoteFile(QString::fromLocal8Bit(argv[1]), std::atoi(argv[2]));
    if (n < 0)
        return 1;
    std::printf("%lld bytes\n", static_cast<long long>(n));
    return 0;
}
