// Memory held per loaded row: loads a quote file and prints the peak resident memory over the
// row count. Usage: market_rss <quote file>
#include "QuoteSeries.h"

#include <sys/resource.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <quote file>\n", argv[0]);
        return 2;
    }
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QuoteSeries s;
    s.fileName = QString::fromLocal8Bit(argv[1]);
    s.groupSize = 1;
    if (!s.LoadFile()) {
        std::fprintf(stderr, "%s\n", qPrintable(s.lastLoad.error));
        return 1;
    }
    s.CalcChange();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const double peak = static_cast<double>(after.ru_maxrss) * 1024;
    const double base = static_cast<double>(before.ru_maxrss) * 1024;
    std::printf("rows %d  sizeof(Price) %zu  peak RSS %.1f MiB (%.1f MiB before loading)\n", s.count,
                sizeof(Price), peak / (1 << 20), base / (1 << 20));
    std::printf("bytes per row: %.1f (peak RSS / rows), %.1f (growth while loading / rows)\n", peak / s.count,
                (peak - base) / s.count);
    return 0;
}
