/*
 * Computes moving averages, MACD lines and the candle colour rule over plain arrays of doubles.
 * The vector-returning overloads wrap versions that write into caller-owned storage. macd clears
 * its output and runs macdContinue from empty, so one loop serves both a full computation and an
 * extension after appends. MacdState carries the three running averages from one of those calls to
 * the next.
 */
#include "Indicators.h"

#include <cmath>

namespace plot {

std::vector<double> simpleMovingAverage(std::span<const double> values, int period) {
    std::vector<double> out;
    simpleMovingAverage(values, period, out);
    return out;
}

void simpleMovingAverage(std::span<const double> values, int period, std::vector<double>& out) {
    const size_t n = values.size();
    // Periods below 1 count as 1, and the result is then the input itself.
    const size_t p = static_cast<size_t>(period < 1 ? 1 : period);
    if (n < p) {
        out.clear();
        return;
    }
    // One output per full window: 10 inputs with period 3 give 8 averages.
    out.resize(n - p + 1);
    // A running sum is exact enough for prices; it is re-seeded every 4096 points so rounding
    // does not build up over a million points.
    double sum = 0.0;
    for (size_t i = 0; i < p; ++i)
        sum += values[i];
    out[0] = sum / static_cast<double>(p);
    for (size_t j = 1; j < out.size(); ++j) {
        // At every j that is a multiple of 4096, the sum is rebuilt from its p inputs, dropping
        // accumulated rounding. Every other step adds the entering value and subtracts the leaving
        // one.
        if ((j & 4095) == 0) {
            sum = 0.0;
            for (size_t i = j; i < j + p; ++i)
                sum += values[i];
        } else {
            sum += values[j + p - 1] - values[j - 1];
        }
        out[j] = sum / static_cast<double>(p);
    }
}

std::vector<double> exponentialAverage(std::span<const double> values, int period) {
    std::vector<double> out(values.size());
    if (values.empty())
        return out;
    // Period 9 gives k = 0.2; period 1 gives k = 1, so the output equals the input.
    const double k = 2.0 / (static_cast<double>(period < 1 ? 1 : period) + 1.0);
    double prev = values[0];
    out[0] = prev;
    for (size_t i = 1; i < values.size(); ++i) {
        prev = k * values[i] + (1.0 - k) * prev;
        out[i] = prev;
    }
    return out;
}

MacdResult macd(std::span<const double> values, int slowPeriod, int fastPeriod, int signalPeriod) {
    MacdResult r;
    macd(values, slowPeriod, fastPeriod, signalPeriod, r);
    return r;
}

void macd(std::span<const double> values, int slowPeriod, int fastPeriod, int signalPeriod, MacdResult& out) {
    out.macd.clear();
    out.signal.clear();
    out.histogram.clear();
    MacdState state;
    macdContinue(values, slowPeriod, fastPeriod, signalPeriod, state, out);
}

void macdContinue(std::span<const double> values, int slowPeriod, int fastPeriod, int signalPeriod,
                  MacdState& state, MacdResult& out) {
    const size_t n = values.size();
    size_t done = out.macd.size();
    // done > n means out holds more points than the input now has, so there is nothing to extend
    // and the result is cleared, as it is for fewer than two inputs.
    if (n < 2 || done > n) {
        out.macd.clear();
        out.signal.clear();
        out.histogram.clear();
        return;
    }
    // Periods below 1 would give a smoothing factor above 1 (or a division by zero at -1):
    // every period is at least 1 in effect.
    auto factor = [](int period) { return 2.0 / (static_cast<double>(period < 1 ? 1 : period) + 1.0); };
    const double kf = factor(fastPeriod), ks = factor(slowPeriod), kg = factor(signalPeriod);
    out.macd.resize(n);
    out.signal.resize(n);
    out.histogram.resize(n);
    // An empty out seeds all averages from values[0]. Otherwise the loop resumes at index done
    // from the saved state, so state must belong to exactly those done points.
    if (done == 0) {
        // Both averages start at the first close, so the MACD line and its signal start at 0.
        state = {values[0], values[0], 0.0};
        out.macd[0] = out.signal[0] = out.histogram[0] = 0.0;
        done = 1;
    }
    // The running values are read from state once and written back once after the loop, which is
    // what lets the next call continue from the last point.
    double fast = state.fast, slow = state.slow, signal = state.signal;
    for (size_t i = done; i < n; ++i) {
        fast = kf * values[i] + (1.0 - kf) * fast;
        slow = ks * values[i] + (1.0 - ks) * slow;
        const double m = fast - slow;
        signal = kg * m + (1.0 - kg) * signal;
        out.macd[i] = m;
        out.signal[i] = signal;
        out.histogram[i] = m - signal;
    }
    state = {fast, slow, signal};
}

// Example: open == close == 10 after a candle that closed at 9 is rising; after one that closed at
// 10, it takes that candle's colour.
bool candleRising(double open, double close, bool hasPrevious, double previousClose, bool previousRising) {
    if (close > open)
        return true;
    if (close < open)
        return false;
    if (!hasPrevious)
        return true;
    if (close > previousClose)
        return true;
    if (close < previousClose)
        return false;
    return previousRising;
}

} // namespace plot
