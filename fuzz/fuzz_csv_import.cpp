// The CSV import: any bytes convert without a crash or a sanitizer report, and converting the rows
// in two halves at once gives what one pass gives: the same quote lines, the same rows left out
// under the same faults and line numbers, the same refusal. What is written is a quote file the
// loader reads: one 7-field line per bar, dates ascending without a repeat.
#include "CsvImport.h"
#include "Price.h"

#include <QSet>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Lines as the import counts them: CR LF, a lone LF and a lone CR each end one.
int lineCount(QByteArrayView bytes) {
    int lines = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            ++lines;
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        }
    }
    return lines + (bytes.isEmpty() || bytes.back() == '\n' || bytes.back() == '\r' ? 0 : 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView csv(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const CsvConversion whole = convertCsv(csv, csv.size() + 1);
    const CsvConversion halves = convertCsv(csv, 1);
    if (halves.quoteLines != whole.quoteLines || halves.rows != whole.rows ||
        halves.badLines != whole.badLines || halves.reordered != whole.reordered ||
        halves.sorted != whole.sorted || halves.error != whole.error)
        std::abort();

    if (whole.ok() != (whole.rows > 0) || (!whole.ok() && !whole.quoteLines.isEmpty()) ||
        (whole.sorted && !whole.reordered))
        std::abort();
    // A row is left out once, under one fault, and lies below the header within the file.
    const int lines = lineCount(csv);
    QSet<int> bad;
    for (const QList<int>& faultLines : whole.badLines.lines)
        for (qsizetype i = 0; i < faultLines.size(); ++i) {
            const int line = faultLines[i];
            if (line < 2 || line > lines || (i > 0 && line <= faultLines[i - 1]) || bad.contains(line))
                std::abort();
            bad.insert(line);
        }
    if (whole.rows + bad.size() > std::max(lines - 1, 0))
        std::abort();

    int rows = 0;
    QByteArray previous;
    for (QByteArrayView rest = whole.quoteLines; !rest.isEmpty(); ++rows) {
        const qsizetype end = rest.indexOf("\r\n");
        if (end < 0)
            std::abort(); // every line ends in CR LF
        Price bar;
        if (!parseQuoteFields(rest.first(end), rows, bar) || !bar.time.isEmpty())
            std::abort();
        const QByteArray date = bar.date.bytes().toByteArray();
        if (date.size() != 8 || (rows > 0 && date <= previous))
            std::abort();
        previous = date;
        rest = rest.sliced(end + 2);
    }
    if (rows != whole.rows)
        std::abort();
    return 0;
}
