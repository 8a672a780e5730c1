// One quote line: the parser must take any bytes without a crash or a sanitizer report, leave the
// record alone for a line it refuses, and hand back texts that lie inside the line.
#include "Price.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Price p;
    p.date.assign("previous");
    p.close = 42;
    const bool ok = parseQuoteFields(line, 7, p);
    if (!ok) {
        if (p.date.bytes() != QByteArrayView("previous") || p.close != 42 || p.index != 0)
            std::abort(); // a bad line leaves the record as it was
        return 0;
    }
    if (p.index != 7 || p.date.isEmpty())
        std::abort();
    for (const QuoteText* t : {&p.date, &p.time}) {
        const QByteArrayView b = t->bytes();
        if (!b.isEmpty() && line.indexOf(b) < 0)
            std::abort();
        (void)t->toString();
    }
    // Copies keep their own texts.
    Price copy = p;
    p.date.assign("x");
    if (copy.date == p.date && line.indexOf("x") < 0)
        std::abort();
    (void)quoteNumber(line);
    return 0;
}
