#pragma once

#include "Price.h"

#include <QList>
#include <QString>

// One stock's quote file in memory plus the replay position the main window keeps in it. The main
// window reads and writes the fields directly; the class guards none of them.
class Tstock {
public:
    QString fileName;      // full path of the quote file, set before a load
    qint32 count = 0;      // rows in `rows`; 0 after a failed load
    qint32 currentRow = 0; // index of the row the next replay step adds
    QList<Price> rows;     // loaded rows, from 0
    qint32 foundRow = 0;   // FindDate: 1-based number of the matching row
    bool found = false;    // FindDate: whether the last search matched
    qint32 groupSize = 0;  // file lines per bar when loading; 1 = each line is a bar
    qint32 startRow = 0;   // first file line that LoadRange takes, from 0
    qint32 endRow = 0;     // last file line that LoadRange takes, from 0

    // Reads every line of fileName into rows, merging groupSize lines into one bar when it is
    // above 1. A file that cannot be read is reported with ShowError and leaves no rows; returns
    // false then. Each bad line is reported once and repeats the last good line before it.
    // Leaves change at 0 and the cursor fields as they are.
    bool LoadFile();

    // As LoadFile over file lines startRow to endRow only, after clamping them to the file
    // (stored back). Row indexes count from 0 at startRow. Lines before startRow are not parsed.
    bool LoadRange();

    // change of every row: percent of the close against the previous row's close (0 for row 0
    // and after a close of 0).
    void CalcChange();

    // Binary search for date (the rows' date texts read as numbers) over rows low to high; sets
    // found and, on a match, foundRow. Assumes ascending dates; expects count >= 1.
    void FindDate(int low, int high, double date);

private:
    bool load(qint64 first, qint64 last, bool range);
    bool failed(const QString& reason);
};
