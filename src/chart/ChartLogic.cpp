/*
 * Computes the training view's texts and numbers as plain functions that keep no state between
 * calls. quoteReadout takes one of four fixed layouts from layoutOf and joins its labels and the
 * row's values with lone carriage returns. The other functions each turn an edit's text, a width,
 * a change or a series position into one value, so they can be called in any order.
 */
#include "ChartLogic.h"

#include "NumberText.h"
#include "Price.h"
#include "QuoteSeries.h"

#include <algorithm>
#include <array>
#include <climits>

namespace chartlogic {

namespace {

// Every multi-line box text here is split by this lone carriage return, never by a newline.
const QChar CR(u'\r');

// Panel fields are status panel indexes; a changePanel of -1 means this readout shows no change
// text.
struct ReadoutLayout {
    std::array<const char16_t*, 5> labels; // open, high, low, close, change
    int changePanel;
    const char16_t* changePrefix;
    int datePanel;
    const char16_t* datePrefix;
    const char16_t* hiddenDate; // nullptr: the date is always shown
};

// The layouts are built once and returned by reference. Any value other than A, B or C gets layout
// d.
const ReadoutLayout& layoutOf(Readout r) {
    static const ReadoutLayout a{
        {u"Open", u"high", u"Low", u"Close", u"gains"},      5, u"gains:", 6, u"date:",
        u"Random training mode, don't show the current date"};
    static const ReadoutLayout b{
        {u"Open", u"High", u"low", u"close", u"gains"}, 6, u"gains:", 5, u"date:", u"random Mode"};
    static const ReadoutLayout c{
        {u"开盘", u"最高", u"最低", u"收盘", u"涨幅"}, 6, u"涨幅:", 5, u"日期:", nullptr};
    static const ReadoutLayout d{
        {u"开盘", u"最高", u"最低", u"收盘", u"涨幅"}, -1, u"", 5, u"日期:", u"随机训练模式，不显示当前日期"};
    switch (r) {
    case Readout::A:
        return a;
    case Readout::B:
        return b;
    case Readout::C:
        return c;
    case Readout::D:
        break;
    }
    return d;
}

QString changeText(double change) {
    return formatMoney(change) + QLatin1Char('%');
}

} // namespace

QuoteReadout quoteReadout(const Price& row, Readout readout, bool showDates) {
    const ReadoutLayout& s = layoutOf(readout);
    const QString values[5] = {formatGeneral(row.open), formatGeneral(row.high), formatGeneral(row.low),
                               formatGeneral(row.close), changeText(row.change)};
    QString text;
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            text += CR;
        // Each label gets its own line with its value on the next, so five pairs make ten lines in
        // the quote box.
        text += QString::fromUtf16(s.labels[static_cast<size_t>(i)]) + CR + values[i];
    }
    QuoteReadout out;
    out.quoteText = text;
    out.changePanel = s.changePanel;
    // Layout d has changePanel -1, so its changeText stays empty.
    if (s.changePanel >= 0)
        out.changeText = QString::fromUtf16(s.changePrefix) + values[4];
    out.datePanel = s.datePanel;
    // Layout c has no hidden-date text, so it shows the row's date even when showDates is false.
    if (showDates || s.hiddenDate == nullptr)
        out.dateText = QString::fromUtf16(s.datePrefix) + row.date.toString();
    else
        out.dateText = QString::fromUtf16(s.hiddenDate);
    return out;
}

QString initialQuoteText() {
    // The four labels are separated by empty lines, where values would later stand.
    return QStringLiteral("Open\r\rHigh\r\rLow\r\rclose");
}

// The bounds are strict: a change of exactly 9.9 or -9.9 is None.
LimitMove limitMove(double change) {
    if (change > 9.9)
        return LimitMove::Up;
    if (change < -9.9)
        return LimitMove::Down;
    return LimitMove::None;
}

bool volumeRising(double change) {
    return change > 0;
}

int windowSize(int chartWidthPixels, int candleWidthPixels) {
    if (candleWidthPixels < 1)
        candleWidthPixels = 1;
    return static_cast<int>(static_cast<double>(chartWidthPixels) / candleWidthPixels * 0.8);
}

int autoplayInterval(const QString& speedText) {
    int tenths = readInt(speedText, 1);
    if (tenths < 1)
        tenths = 1;
    // A timer interval is an int of milliseconds.
    tenths = std::min(tenths, INT_MAX / 100);
    return tenths * 100;
}

// Example: 14 becomes 16, and 16 stays 16.
int enlargedWidth(int width) {
    return width >= 16 ? width : width + 2;
}
int shrunkWidth(int width) {
    return width <= 2 ? width : width - 2;
}
int steppedUpWidth(int width) {
    return width < 32 ? width + 1 : width;
}
int steppedDownWidth(int width) {
    return width > 1 ? width - 1 : width;
}

// Example: low 10 and high 20 put the 0.618 level at 10 + 10 * 0.618 = 16.18.
QString goldenSectionText(double low, double high) {
    const double range = high - low;
    return QStringLiteral("Highest") + CR + formatGeneral(high) + CR + QStringLiteral("0.618:") + CR +
           formatMoney(low + range * 0.618) + CR + QStringLiteral("0.5:") + CR +
           formatMoney(low + range * 0.5) + CR + QStringLiteral("0.382:") + CR +
           formatMoney(low + range * 0.382);
}

// Example: with 20 volumes, last 9 and n 5, this averages indexes 5 through 9. With exactly 5
// volumes and n 5, it returns nothing.
std::optional<double> volumeAverage(std::span<const double> volumes, int last, int n) {
    const auto count = static_cast<qsizetype>(volumes.size());
    if (n < 1 || count <= n)
        return std::nullopt;
    const int first = last - n + 1;
    if (first < 0 || last >= count)
        return std::nullopt;
    double sum = 0;
    for (int i = first; i <= last; ++i)
        sum += volumes[static_cast<size_t>(i)];
    return sum / n;
}

std::optional<int> positivePeriod(const QString& text) {
    const int v = readInt(text, 0);
    if (v > 0)
        return v;
    return std::nullopt;
}

int macdPeriod(const QString& text) {
    // Text that reads as 0 or a negative number becomes 1.
    return std::max(1, readInt(text, 0));
}

QString macdTitle(const QString& first, const QString& second, const QString& third) {
    return QStringLiteral("MACD:(") + first + QLatin1Char(',') + second + QLatin1Char(',') + third +
           QLatin1Char(')');
}

Step replayStep(const QuoteSeries& s) {
    const int a = s.currentRow;
    // This test comes first, so a one-row series with its cursor at 0 is Fresh, not End.
    if (a <= 0 || s.count < 1)
        return Step::Fresh;
    if (a >= s.count - 1)
        return Step::End;
    if (s.groupSize <= 1)
        return Step::Base;
    return Step::Grouped;
}

// Example: start 5, end 3 and count 10 give 5 to 5. Start 12 with count 10 gives 9 to 9.
std::optional<Stretch> clampStretch(int start, int end, int count) {
    if (count < 1)
        return std::nullopt;
    Stretch s;
    s.start = std::clamp(start, 0, count - 1);
    s.end = std::clamp(end, s.start, count - 1);
    return s;
}

PeriodInfo periodInfo(Period p) {
    auto grouped = [](int size, const char16_t* title, const char* caption) {
        // The prefix is the title followed by two carriage returns, which leaves an empty line
        // above the quote text.
        return PeriodInfo{size, QString::fromUtf16(title) + QStringLiteral("\r\r"),
                          QStringLiteral("周期:") + QLatin1String(caption)};
    };
    switch (p) {
    case Period::Day:
        return {1, QString(), QStringLiteral("Period:day")};
    case Period::Week:
        return grouped(7, u"周线", "week");
    case Period::Month:
        return grouped(22, u"月线", "month");
    case Period::Season:
        return grouped(66, u"季度线", "season");
    case Period::Year:
        return grouped(250, u"年线", "Year");
    case Period::Min5:
        return grouped(1, u"5分线", "5M");
    case Period::Min15:
        return grouped(3, u"15分线", "15M");
    case Period::Min30:
        return grouped(6, u"30分线", "30M");
    case Period::Min60:
        return grouped(12, u"60分线", "60M");
    case Period::Min240:
        break;
    }
    // Any value that is not one of the earlier cases gets Min240's settings, a group size of 48.
    return grouped(48, u"240分线", "240M");
}

} // namespace chartlogic
