#pragma once

#include "Price.h"

#include <QList>
#include <QString>

// What a load of a quote file met. A file that cannot be read gives an error and no rows; a file
// that was read gives a row for every line, and the lines that are not quote lines are counted.
struct LoadReport {
    QString error;        // why the file could not be read, ready to show; empty when it was read
    int badLines = 0;     // lines that are not quote lines (each repeats the good line before it)
    int firstBadLine = 0; // line number in the file, from 1, of the first of them; 0 when none

    bool failed() const { return !error.isEmpty(); }
    // Nothing to tell the user.
    bool isClean() const { return error.isEmpty() && badLines == 0; }
};

// The one text to show after a load: for a file that could not be read its error (an error box);
// for bad lines badLineMessage(), a line break, and how many lines could not be read and where the
// first one is (an information box); empty for a clean load.
QString loadReportText(const LoadReport& report);

// One stock's quote file in memory plus the replay position the main window keeps in it. The main
// window reads and writes the fields directly; the class guards none of them.
class QuoteSeries {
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
    LoadReport lastLoad;   // what the last LoadFile or LoadRange met; shows nothing itself

    // Reads every line of fileName into rows, merging groupSize lines into one bar when it is
    // above 1. A file that cannot be read leaves no rows and its error in lastLoad; returns false
    // then. A bad line repeats the last good line before it and is counted in lastLoad.
    // Leaves change at 0 and the cursor fields as they are.
    bool LoadFile();

    // As LoadFile over file lines startRow to endRow only, after clamping them to the file
    // (stored back). Row indexes count from 0 at startRow. Lines before startRow are not parsed.
    // The bad lines counted are those of the stretch; their line numbers are the file's.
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
