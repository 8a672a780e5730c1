#pragma once

#include <span>
#include <vector>

namespace plot {

// Pure indicator maths over a column of values. Every function is O(n) and allocates only its
// result. Results are aligned with the input: element i belongs to input point i.

// Simple moving average of `period` values. The result has size max(0, n - period + 1):
// element j is the mean of inputs j .. j + period - 1 (so it belongs to input j + period - 1).
// A period below 1 counts as 1. Fewer inputs than the period give an empty result.
std::vector<double> simpleMovingAverage(std::span<const double> values, int period);

// Exponential average with k = 2 / (period + 1), seeded with the first input (no warm-up gap):
// out[0] = in[0], out[i] = k * in[i] + (1 - k) * out[i - 1]. A period below 1 counts as 1.
std::vector<double> exponentialAverage(std::span<const double> values, int period);

struct MacdResult {
    std::vector<double> macd;      // fast EMA - slow EMA
    std::vector<double> signal;    // EMA of the MACD line
    std::vector<double> histogram; // macd - signal
};

// MACD with the periods in the order the trainer names them: `slowPeriod` is the average that
// is subtracted (26), `fastPeriod` the one subtracted from (12), `signalPeriod` smooths the
// MACD line (9). The fast period is raised to 1 when below 1; the other two are used as given
// but never below 1 in effect. Fewer than two inputs give empty vectors.
MacdResult macd(std::span<const double> values, int slowPeriod, int fastPeriod, int signalPeriod);

// The same two computations written into `out`, whose storage is reused between calls (the
// chart recomputes its lines on every refresh without allocating).
void simpleMovingAverage(std::span<const double> values, int period, std::vector<double>& out);
void macd(std::span<const double> values, int slowPeriod, int fastPeriod, int signalPeriod, MacdResult& out);

// The running averages after the last computed point of a MACD.
struct MacdState {
    double fast = 0.0;
    double slow = 0.0;
    double signal = 0.0;
};

// Extends a MACD already computed over the first out.macd.size() values (same periods, with
// `state` as that computation left it) to all of `values`, in O(new points). An empty `out`
// computes from the start. This is how a refreshed chart follows one appended candle.
void macdContinue(std::span<const double> values, int slowPeriod, int fastPeriod, int signalPeriod,
                  MacdState& state, MacdResult& out);

// The colour rule of candles: rising when close > open, falling when close < open; when they
// are equal, rising if the close is above the previous candle's close, falling if below, and
// otherwise the previous candle's colour. The first candle with open == close counts as rising.
bool candleRising(double open, double close, bool hasPrevious, double previousClose, bool previousRising);

} // namespace plot
