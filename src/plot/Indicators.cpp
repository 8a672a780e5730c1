/*
 * Computes chart indicators from price arrays and stores no state between calls: a simple moving
 * average, an exponential average, MACD, the rising-or-falling rule for a candle, and Fibonacci
 * levels with their pixel positions. macd calls exponentialAverage three times: once for the fast
 * average, once for the slow one, and once for the signal line of their difference.
 */
#include "Indicators.h"

#include <array>
#include <cmath>

namespace plot {

// Returns n - p + 1 means, where out[j] is the mean of values[j..j+p-1]; if there are fewer than p
// values the result is empty. Example: 5 values with period 3 give 3 means, and a period below 1
// counts as 1.
std::vector<double> simpleMovingAverage(std::span<const double> values, int period)
{
    const size_t n = values.size();
    const size_t p = static_cast<size_t>(period < 1 ? 1 : period);
    std::vector<double> out;
    if (n < p)
        return out;
    out.resize(n - p + 1);
    // A running sum is exact enough for prices; it is re-seeded every 4096 points so rounding
    // does not build up over a million points.
    double sum = 0.0;
    for (size_t i = 0; i < p; ++i)
        sum += values[i];
    out[0] = sum / static_cast<double>(p);
    for (size_t j = 1; j < out.size(); ++j) {
        if ((j & 4095) == 0) {
            sum = 0.0;
            // This fresh sum covers values[j..j+p-1], the same window as out[j].
            for (size_t i = j; i < j + p; ++i)
                sum += values[i];
        } else {
            // Slides the window one step: the value entering at j+p-1 is added and the one leaving
            // at j-1 is subtracted.
            sum += values[j + p - 1] - values[j - 1];
        }
        out[j] = sum / static_cast<double>(p);
    }
    return out;
}

std::vector<double> exponentialAverage(std::span<const double> values, int period)
{
    std::vector<double> out(values.size());
    if (values.empty())
        return out;
    // k = 2/(period+1), so period 9 gives k = 0.2 and each output is 20% the new value plus 80%
    // the previous output. The output starts at values[0] and has the input's length.
    const double k = 2.0 / (static_cast<double>(period < 1 ? 1 : period) + 1.0);
    double prev = values[0];
    out[0] = prev;
    for (size_t i = 1; i < values.size(); ++i) {
        prev = k * values[i] + (1.0 - k) * prev;
        out[i] = prev;
    }
    return out;
}

MacdResult macd(std::span<const double> values, int slowPeriod, int fastPeriod, int signalPeriod)
{
    MacdResult r;
    if (values.size() < 2)
        return r;
    // Periods below 1 would give a smoothing factor above 1 (or a division by zero at -1):
    // every period is at least 1 in effect.
    const std::vector<double> fast = exponentialAverage(values, fastPeriod < 1 ? 1 : fastPeriod);
    const std::vector<double> slow = exponentialAverage(values, slowPeriod < 1 ? 1 : slowPeriod);
    r.macd.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        r.macd[i] = fast[i] - slow[i];
    // The signal line smooths the MACD line itself, and the histogram is the gap between the two;
    // all three vectors are as long as the input.
    r.signal = exponentialAverage(r.macd, signalPeriod < 1 ? 1 : signalPeriod);
    r.histogram.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        r.histogram[i] = r.macd[i] - r.signal[i];
    return r;
}

// A flat candle (close equal to open) is judged against the previous close; if that is equal too,
// the previous candle's direction carries on. A flat first candle counts as rising.
bool candleRising(double open, double close, bool hasPrevious, double previousClose,
                  bool previousRising)
{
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

int fibonacciLevelPixel(double y0, double y1, double level)
{
    // Interpolates between two pixel rows and rounds to the nearest: y0 = 100, y1 = 300 and level
    // 0.382 give 176.4, so 176.
    return static_cast<int>(std::lround(y0 + (y1 - y0) * level));
}

std::span<const FibonacciLevel> fibonacciLevels()
{
    // The array is static, so the returned span stays valid for the whole program. Entries are
    // kept in the order listed, not sorted by ratio.
    static constexpr std::array<FibonacciLevel, 10> levels{{
        {0.0, "Base 0%", false},
        {0.618, "61.8%", true},
        {0.5, "50%", true},
        {0.382, "38.2%", true},
        {0.236, "23.6%", true},
        {0.809, "80.9%", true},
        {1.0, "100%", false},
        {1.5, "150%", true},
        {1.382, "138.2%", true},
        {1.618, "161.8%", true},
    }};
    return levels;
}

} // namespace plot
