/*
 * For each exit, scans the bars after its row, no further than the last shown row, and records
 * their highest high and lowest low; also sets how far a review extends.
 */
#include "Review.h"

#include <algorithm>

QList<ReviewExit> reviewExits(std::span<const StretchExit> exits, std::span<const Price> rows,
                              int shownLast) {
    QList<ReviewExit> out;
    const int last = std::min(shownLast, int(rows.size()) - 1);
    for (const StretchExit& e : exits) {
        ReviewExit r;
        r.exit = e;
        // Exit at row 10 with shownLast 25 scans rows 11..25: fifteen bars, under the cap of
        // twenty.
        for (int row = std::max(e.row + 1, 0); row <= std::min(e.row + kReviewBarsAfterExit, last); ++row) {
            const Price& p = rows[size_t(row)];
            ++r.barsAfter;
            // Strict comparison keeps the first row that reached the extreme.
            if (!r.highestAfter || p.high > *r.highestAfter) {
                r.highestAfter = p.high;
                r.highestRow = row;
            }
            if (!r.lowestAfter || p.low < *r.lowestAfter) {
                r.lowestAfter = p.low;
                r.lowestRow = row;
            }
        }
        out.append(r);
    }
    return out;
}

int reviewLastRow(int lastShown, int rowCount) {
    // max returns lastShown when the series has no rows beyond it.
    return std::max(lastShown, std::min(lastShown + kReviewBarsAfterStretch, rowCount - 1));
}
