// A whole quote file: the two-pass loader (line census, then parsing) must agree with itself: a
// stretch loaded by LoadRange holds the same lines as the whole file loaded by LoadFile, for
// any bytes and any line breaks, and its count of bad lines stays within the stretch.
#include "QuoteSeries.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    if (size < 2)
        return 0;
    // The first two bytes choose the stretch and the grouping.
    const int start = data[0] % 16;
    const int group = 1 + data[1] % 4;
    const QString path = dir.filePath(QStringLiteral("F.TXT"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(reinterpret_cast<const char*>(data + 2), static_cast<qint64>(size - 2));
    }
    QuoteSeries all;
    all.fileName = path;
    all.groupSize = 1;
    if (!all.LoadFile() || all.count != all.rows.size())
        std::abort();
    const LoadReport& whole = all.lastLoad;
    if (whole.failed() || whole.badLines < 0 || whole.badLines > all.count ||
        (whole.badLines == 0) != (whole.firstBadLine == 0) || whole.firstBadLine > all.count)
        std::abort();
    QuoteSeries part;
    part.fileName = path;
    part.groupSize = group;
    part.startRow = start;
    part.endRow = start + 9;
    if (!part.LoadRange() || part.count != part.rows.size())
        std::abort();
    const int end = qMin(start + 9, all.count - 1);
    if (part.endRow != end)
        std::abort();
    const int lines = start <= end ? end - start + 1 : 0;
    if (part.count != (lines + group - 1) / group)
        std::abort();
    // The stretch's bad lines are among the file's, numbered as lines of the file.
    const LoadReport& stretch = part.lastLoad;
    if (stretch.failed() || stretch.badLines > lines || stretch.badLines > whole.badLines ||
        (stretch.badLines == 0) != (stretch.firstBadLine == 0) ||
        (stretch.badLines > 0 && (stretch.firstBadLine <= start || stretch.firstBadLine > end + 1 ||
                                  stretch.firstBadLine < whole.firstBadLine)))
        std::abort();
    for (int i = 0; i < part.count; ++i) {
        const int line = qMin(start + i * group + group - 1, end);
        const Price& want = all.rows[line];
        if (want.index == line && (part.rows[i].date != want.date || part.rows[i].close != want.close))
            std::abort();
    }
    all.CalcChange();
    if (all.count > 0)
        all.FindDate(0, all.count - 1, 20100101);
    return 0;
}
