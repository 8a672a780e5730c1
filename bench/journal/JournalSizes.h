#pragma once

// The two journal sizes the journal and statistics benchmarks run at, and the ratio of their
// medians that each of them prints at its end: how a figure grows from 10,000 rows of the user to
// 100,000.

#include <cstdio>
#include <map>
#include <string>

inline constexpr int kSmallJournal = 10000;
inline constexpr int kLargeJournal = 100000;

// Medians in milliseconds by figure and journal rows of the user.
inline std::map<std::string, std::map<int, double>>& journalSizeMedians() {
    static std::map<std::string, std::map<int, double>> m;
    return m;
}

inline void recordMedian(const std::string& figure, int journalRows, double medianMs) {
    journalSizeMedians()[figure][journalRows] = medianMs;
}

// One line per figure measured at both sizes: both medians and large / small.
inline void printSizeRatios() {
    std::printf("\nmedian_ms at %d journal rows of the user against %d:\n", kLargeJournal, kSmallJournal);
    for (const auto& [figure, bySize] : journalSizeMedians()) {
        const auto small = bySize.find(kSmallJournal), large = bySize.find(kLargeJournal);
        if (small == bySize.end() || large == bySize.end() || small->second <= 0)
            continue;
        std::printf("  %-22s 10k %9.2f ms   100k %9.2f ms   ratio 100k/10k %6.2f\n", figure.c_str(),
                    small->second, large->second, large->second / small->second);
    }
    std::fflush(stdout);
}
