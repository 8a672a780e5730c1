#pragma once

#include <QString>

class ReplaySession;

// Moving to another stock, start line or date: what the trade panel's navigation asks of the replay
// session, decided without widgets. Each says whether the window may go on (and draw) and which
// text it shows afterwards; nothing here draws or shows.
namespace navigation {

inline const QString clearFirst = QStringLiteral("At present no clearance, please clear the replacement！");

struct Outcome {
    bool proceed = false; // the window draws the new stretch
    QString message;      // shown after the drawing (or instead of it); empty: nothing to show
};

// A stock by code, from "Random&R" (a code drawn from the list) or the code box (typed): refused
// while shares are held; a code whose quote file is missing is reported with the path it would
// have had. `typed` adds "Load sucess！" after a successful start.
Outcome chooseStock(double position, const QString& code, bool typed);

// The start line: refused while more than 0 shares are held; otherwise the session jumps to the
// row (the window empties the chart, also when the line is too big) and the text tells where, or
// that the line is too big.
Outcome jumpToLine(ReplaySession& session, double position, int row);

// The start date, formatted as the quote files write dates: the session moves to the row after
// the match. Nothing happens without rows; a date no row carries is reported.
Outcome findDate(ReplaySession& session, const QString& dateText);

} // namespace navigation
