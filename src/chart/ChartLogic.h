#pragma once

#include <QString>
#include <optional>
#include <span>

struct Price;
class QuoteSeries;

// The training view's arithmetic and texts, free of widgets so they can be checked fast.
namespace chartlogic {

// The four ways a bar is read out: A the random start, B the replay step, C the restore at
// start-up, D the period redraw. They differ in labels, panels and the hidden-date text.
enum class Readout { A, B, C, D };

struct QuoteReadout {
    QString quoteText; // the quote box, lines joined by a lone carriage return
    int changePanel;   // status panel for the change, -1 when the readout has none
    QString changeText;
    int datePanel; // status panel for the date (or the hidden-date text)
    QString dateText;
};

// The readout of one row. showDates is the date display choice ("Yes"); readout C always shows
// the date.
QuoteReadout quoteReadout(const Price& row, Readout readout, bool showDates);

// The quote box before any bar was read out.
QString initialQuoteText();

// The limit rule: strictly above 9.9 % is a limit-up bar, strictly below -9.9 % a limit-down bar.
enum class LimitMove { None, Up, Down };
LimitMove limitMove(double change);

// A volume bar is red only when its row closed up (a change of exactly 0 is not red).
bool volumeRising(double change);

// Bars per page: the chart's width over the candle width, times 0.8, truncated.
int windowSize(int chartWidthPixels, int candleWidthPixels);

// Autoplay interval in milliseconds from the speed box (tenths of a second). Text that is not a
// whole number, and any number below 1, count as 1.
int autoplayInterval(const QString& speedText);

// Candle widths after the zoom commands; each returns the width unchanged when it may not move.
int enlargedWidth(int width);    // +2 while below 16
int shrunkWidth(int width);      // -2 while above 2
int steppedUpWidth(int width);   // +1 while below 32
int steppedDownWidth(int width); // -1 while above 1

// The golden-section box: "Highest", H, and the 0.618, 0.5 and 0.382 levels measured up from L.
QString goldenSectionText(double low, double high);

// Mean of the n volumes ending at index `last` (the last bar visible at the last drawing), or
// nothing when the series holds n bars or fewer, or when any of those n indexes lies outside
// the series (nothing visible, or too few bars before the last visible one).
std::optional<double> volumeAverage(std::span<const double> volumes, int last, int n);

// A moving-average period from its edit: a positive whole number, else nothing.
std::optional<int> positivePeriod(const QString& text);
// A MACD period from its edit: the number, 0 when it is not one, and never below 1 in effect.
int macdPeriod(const QString& text);
QString macdTitle(const QString& first, const QString& second, const QString& third);

// Which branch of the replay step runs for a series.
enum class Step {
    Fresh,   // no rows or the cursor at 0 or below: reload and draw the first row
    End,     // the cursor at the last row: nothing more to draw
    Base,    // one more day bar
    Grouped, // one more day inside the grouped view
};
Step replayStep(const QuoteSeries& s);

// The saved stretch clamped to the rows that exist: start to 0..count-1, end to start..count-1.
// Nothing when the series has no rows.
struct Stretch {
    int start;
    int end;
};
std::optional<Stretch> clampStretch(int start, int end, int count);

// The period menu: group sizes, quote box prefixes and the period panel's text.
enum class Period { Day, Week, Month, Season, Year, Min5, Min15, Min30, Min60, Min240 };
struct PeriodInfo {
    int groupSize;  // 1: the base period, no rebuild
    QString prefix; // put before the quote box text; empty for Day
    QString panelText;
};
PeriodInfo periodInfo(Period p);

} // namespace chartlogic
