#pragma once

#include "Review.h"

#include <QList>
#include <QString>

#include <span>
#include <vector>

class ReplaySession;
class TrainingView;
namespace plot {
class LineSeries;
}

// The review after a stretch, drawn on the price chart: the bars that came after the last one shown
// (at most kReviewBarsAfterStretch), a line at each exit's price over the bars after it, and the
// highest and lowest price those bars reached, as marks. The trade marks of the stretch stay. The
// review draws past the replay's cursor, so while it is open nothing may step or trade; leaving it
// (a new start) clears the chart.
class ReviewView {
public:
    ReviewView(TrainingView& training, ReplaySession& session) : m_training(training), m_session(session) {}

    bool isOpen() const { return m_open; }
    // Opens the review of the stretch shown now, with its exits. Returns the last row it shows.
    int open(std::span<const StretchExit> exits);
    // Takes the exit lines off the chart (the bars and marks go with the next start's clearing).
    void close();

    const QList<ReviewExit>& exits() const { return m_exits; }

    // What a step, an order or a waiting order is refused with while the review is open.
    static const QString refusal;

private:
    TrainingView& m_training;
    ReplaySession& m_session;
    bool m_open = false;
    QList<ReviewExit> m_exits;
    std::vector<plot::LineSeries*> m_lines; // one per exit, kept for the next review
};
