/*
 * Draws the review of the stretch just left on the price chart. It adds the bars past the saved
 * end row, draws one dashed exit line per exit, and marks the highest and lowest price after each
 * exit. It then narrows the visible range. The line series are made once and reused by later
 * reviews, and close only empties them.
 */
#include "ReviewView.h"

#include "ChartLayout.h"
#include "NumberText.h"
#include "PlotWidget.h"
#include "ReplaySession.h"
#include "Series.h"
#include "TrainingView.h"

#include <QPen>

#include <algorithm>

const QString ReviewView::refusal = QStringLiteral(
    "The review shows what came after this stretch, so it cannot be traded or stepped any more: "
    "press \"Random&R\", type a stock code or jump to start a new one.");

namespace {

const QColor kExitLine(0xFF, 0xD7, 0x00);  // gold
const QColor kHighAfter(0xFF, 0x40, 0xFF); // the highest after an exit
const QColor kLowAfter(0x40, 0xC0, 0xFF);  // the lowest after an exit

} // namespace

int ReviewView::open(std::span<const StretchExit> exits) {
    const QuoteSeries& s = m_session.series();
    const int lastShown = m_session.savedEndRow();
    const int last = reviewLastRow(lastShown, int(s.rows.size()));
    ChartLayout& chart = m_training.layout();
    for (int r = lastShown + 1; r <= last; ++r)
        m_training.DrawBar(s.rows[r], r);
    // The exits are computed against the rows up to last only, so highs and lows never look past
    // the bars drawn above.
    m_exits = reviewExits(exits, std::span<const Price>(s.rows.constData(), size_t(s.rows.size())), last);
    for (qsizetype i = 0; i < m_exits.size(); ++i) {
        const ReviewExit& e = m_exits[i];
        // A line series is added only when this review has more exits than any earlier one.
        if (size_t(i) >= m_lines.size()) {
            plot::LineSeries* line = chart.chart->addLineSeries(chart.priceAxis);
            line->setShowInLegend(false);
            line->setPen(QPen(kExitLine, 1, Qt::DashLine));
            m_lines.push_back(line);
        }
        plot::LineSeries* line = m_lines[size_t(i)];
        line->clear();
        line->add(e.exit.row, e.exit.price);
        // An exit with no bars after it still gets a one-bar line, for example row 40 to 41, so
        // that it stays visible.
        line->add(e.exit.row + std::max(e.barsAfter, 1), e.exit.price);
        if (e.highestAfter)
            chart.marks->add(e.highestRow, *e.highestAfter,
                             QStringLiteral("high after exit\r") + formatGeneral(*e.highestAfter),
                             kHighAfter);
        if (e.lowestAfter)
            chart.marks->add(e.lowestRow, *e.lowestAfter,
                             QStringLiteral("low after exit\r") + formatGeneral(*e.lowestAfter), kLowAfter);
    }
    chart.candles->refresh();
    m_training.FitWindow();
    // In view: the exits and the bars after the stretch, as far as two pages reach back.
    int from = lastShown;
    for (const ReviewExit& e : m_exits)
        from = std::min(from, e.exit.row);
    const int page = std::max(chart.chart->pointsPerPage(), 1);
    // Keeps a five-bar margin before the earliest exit, but reaches back no further than two
    // pages. For example, with a page of 50 and last at 200, an exit at 120 gives 115, and an exit
    // at 60 gives 100.
    from = std::max(from - 5, last - 2 * page);
    chart.chart->bottomAxis()->setRange(from, last + 1);
    m_open = true;
    return last;
}

void ReviewView::close() {
    // The series stay in m_lines for the next review; only their points go.
    for (plot::LineSeries* line : m_lines)
        line->clear();
    m_exits.clear();
    m_open = false;
}
