#pragma once

#include "QuoteSeries.h"

#include <QString>
#include <algorithm>
#include <optional>

class QRandomGenerator;

// The replay of one stock without widgets: the quote series, the stretch of rows on the chart
// (`startRow` .. `endRow`, with `currentRow` the next row a step adds), the period grouping and
// the stock code. Each operation changes the cursor and says what the chart must show; drawing
// is the caller's. An operation that loads a quote file hands back what the load met (a file that
// cannot be read, lines that are not quote lines); telling the user is the caller's too.
//
// The series exists from open() (the settings load) to close() (the main window closes); before
// that every operation does nothing.
class ReplaySession {
public:
    static constexpr int kHistoryBars = 60; // bars a random start shows before its first step

    // The random start draws from `random`, which the caller owns (the program passes a system-seeded
    // generator, tests a seeded one).
    explicit ReplaySession(QRandomGenerator& random);

    // A fresh series with the cursor at 0 (the settings load); close() releases it.
    void open();
    void close();
    bool isOpen() const { return m_open; }

    void setCode(const QString& code) { m_code = code; }
    const QString& code() const { return m_code; }

    const QuoteSeries& series() const { return m_stock; }
    int currentRow() const { return m_stock.currentRow; }
    int startRow() const { return m_stock.startRow; }
    int endRow() const { return m_stock.endRow; }
    int groupSize() const { return m_stock.groupSize; }
    // The last row on the chart, as the settings keep it: after steps back, the newest row shown so
    // far, so that closing and starting again cannot skip back into a future already seen. While no
    // bar is shown (the quote file is missing or unreadable) the stretch as it was set is kept: a
    // position never shown is never saved.
    int savedEndRow() const {
        return m_stock.currentRow <= 0 && m_newest <= 0 ? m_stock.endRow
                                                        : std::max(m_stock.currentRow, m_newest) - 1;
    }
    // Steps back were taken and Next has not yet returned to the newest bar shown so far.
    bool isBehind() const { return m_stock.currentRow < m_newest; }

    // The stretch as the settings load found it; drawn by restore().
    void setStretch(int startRow, int endRow);
    // The cursor as given, unchecked: a step from a cursor at or below 0 starts afresh.
    void setCurrentRow(int row) { m_stock.currentRow = m_newest = row; }

    // Rows first..last (inclusive) that the chart must show.
    struct Rows {
        int first;
        int last;
    };

    // Loads the code's file in the base period and clamps the saved stretch to it. Nothing to
    // draw when the file has no rows (the cursor goes to 0, so the next step starts afresh);
    // otherwise the cursor stands after the stretch. Before open() nothing is loaded.
    struct Restored {
        std::optional<Rows> rows;
        LoadReport load;
    };
    Restored restore();

    // Loads the code's file and picks a start at random so that kHistoryBars rows come before it.
    enum class StartResult { Started, TooShort, FileError };
    struct RandomStart {
        StartResult result;
        Rows rows;            // Started: the kHistoryBars rows to show
        LoadReport load = {}; // the load's report (FileError: its error); clean before open()
    };
    RandomStart randomStart();

    // One replay step.
    enum class StepKind {
        Nothing,     // no series is open
        Reloaded,    // the series was read afresh; `row` (0) was drawn, or -1 when it has no rows
        EndReached,  // nothing more to draw; `row` is the last row, whose close stays the price
        BarAppended, // `row` is the new bar of the base period
        Regrouped,   // grouped view: the stretch grew to `row`; the grouped bars are redrawn
    };
    struct Step {
        StepKind kind;
        int row;
        LoadReport load = {}; // Reloaded: the load's report; clean for every other kind
    };
    Step next();

    // One step back: the newest bar leaves the chart. Refused at the first bar of the stretch.
    // In the base period `row` is the bar now newest; in a grouped view the grouped stretch ends at
    // `row` and is redrawn.
    enum class BackKind { Nothing, AtFirstBar, SteppedBack, Regrouped };
    struct Back {
        BackKind kind;
        int row;
    };
    Back back();

    // Start line: a row before the end of the series becomes start, end and cursor.
    bool jumpTo(int row);
    // Start date: the cursor moves to the row after the match, the start to half way there.
    // Nothing changes when no row carries the date. Needs rows.
    bool findDate(double date);
    // The stretch grouped by groupSize file lines per bar, which becomes the grouping in force;
    // nothing when no rows are loaded. The stretch is read from the file afresh: the series'
    // lastLoad says what that load met.
    std::optional<QuoteSeries> grouped(int groupSize);

private:
    LoadReport load();

    QRandomGenerator& m_random;
    QuoteSeries m_stock;
    QString m_code;
    bool m_open = false;
    int m_newest = 0; // the furthest cursor reached since the stretch was set
};
