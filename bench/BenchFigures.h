#pragma once

// Figures every benchmark reports: the median of its samples and processor time in milliseconds.

#include <algorithm>
#include <ctime>
#include <vector>

// The middle sample (the upper of the two middles for an even count); 0 without samples.
inline double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double cpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// This thread's processor time, which other work on a busy machine does not inflate.
inline double threadCpuMs() {
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}

// The processor time of the whole process, all its threads together.
inline double processCpuMs() {
    return cpuMs(CLOCK_PROCESS_CPUTIME_ID);
}
