#pragma once

#include "Price.h"

#include <QList>

#include <optional>
#include <span>

inline constexpr int kReviewBarsAfterStretch = 60; // bars a review shows after the last one shown
inline constexpr int kReviewBarsAfterExit = 20;    // bars after an exit whose extremes it marks

// A closing sale of the stretch: the bar it was placed on (a row of the replayed series) and its price.
struct StretchExit {
    int row = 0;
    double price = 0;
};

// What a review shows of an exit: what the price did in the bars after it.
struct ReviewExit {
    StretchExit exit;
    int barsAfter = 0;                  // bars after the sale the review shows, at most kReviewBarsAfterExit
    std::optional<double> highestAfter; // the highest high of those bars; none without a bar after it
    std::optional<double> lowestAfter;  // the lowest low of those bars
    int highestRow = -1;                // the first bar that reached it
    int lowestRow = -1;
};

// Each exit with the extremes of up to kReviewBarsAfterExit rows after it that are not beyond
// `shownLast` (the last bar the review shows). An exit outside the rows has no bars after it.
QList<ReviewExit> reviewExits(std::span<const StretchExit> exits, std::span<const Price> rows, int shownLast);

// The rows a review shows after the stretch that ended at `lastShown`: up to kReviewBarsAfterStretch
// more, as many as the series has. Returns the last row to show (lastShown when none is left).
int reviewLastRow(int lastShown, int rowCount);
