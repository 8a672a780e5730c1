#include "QuoteSeries.h"

#include "NumberText.h"

#include <QDir>
#include <QFile>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first CR or LF in [p, e), or e. Eight bytes at a time: a byte equal to CR or LF turns
// into a zero byte after the xor, which the classic has-zero test finds.
const char* findBreak(const char* p, const char* e) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    constexpr std::uint64_t lf = ones * '\n';
    constexpr std::uint64_t cr = ones * '\r';
    while (e - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        const std::uint64_t a = w ^ lf;
        const std::uint64_t b = w ^ cr;
        if (((a - ones) & ~a & highs) | ((b - ones) & ~b & highs))
            break;
        p += 8;
    }
    while (p < e && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

// Reads a file in blocks and hands out its lines without their breaks: CR LF, a lone LF and a
// lone CR each end a line; a break after the last line adds no line. Only one block is held, so
// a load costs the rows and not a copy of the whole file.
class LineReader {
public:
    explicit LineReader(QFile& file) : m_file(file), m_buf(BlockSize) {}

    // False at the end of the file or on a read error (see error()).
    bool next(const char*& b, const char*& e) {
        for (;;) {
            const char* p = m_buf.data() + m_begin;
            const char* lim = m_buf.data() + m_end;
            const char* q = findBreak(p, lim);
            if (q < lim && !(*q == '\r' && q + 1 == lim && !m_eof)) {
                b = p;
                e = q;
                const char* after = q + 1;
                if (*q == '\r' && after < lim && *after == '\n')
                    ++after;
                m_begin = static_cast<size_t>(after - m_buf.data());
                return true;
            }
            if (m_eof) {
                if (p == lim)
                    return false;
                b = p;
                e = lim;
                m_begin = m_end;
                return true;
            }
            if (!refill())
                return false;
        }
    }

    // File offset of the next line next() returns.
    qint64 offset() const { return m_base + static_cast<qint64>(m_begin); }
    bool error() const { return m_error; }

private:
    static constexpr size_t BlockSize = size_t(1) << 20;

    bool refill() {
        if (m_begin > 0) {
            std::memmove(m_buf.data(), m_buf.data() + m_begin, m_end - m_begin);
            m_base += static_cast<qint64>(m_begin);
            m_end -= m_begin;
            m_begin = 0;
        }
        if (m_end == m_buf.size())
            m_buf.resize(m_buf.size() * 2); // a line longer than a block
        const qint64 n = m_file.read(m_buf.data() + m_end, static_cast<qint64>(m_buf.size() - m_end));
        if (n < 0) {
            m_error = true;
            m_eof = true;
            return false;
        }
        if (n == 0)
            m_eof = true;
        m_end += static_cast<size_t>(n);
        return true;
    }

    QFile& m_file;
    std::vector<char> m_buf;
    size_t m_begin = 0;
    size_t m_end = 0;
    qint64 m_base = 0;
    bool m_eof = false;
    bool m_error = false;
};

// Counts the line ends in p[0, n): an LF, or a CR not followed by an LF (lookahead is the byte
// after the span, or 0). When `need` (>= 1) ends have been seen, *pos gets the index of that
// end and counting stops. Sixteen bytes at a time: the first pass over a file only needs the
// number of lines and where the wanted stretch starts, and this keeps it near memory speed.
qint64 countLineEnds(const unsigned char* p, size_t n, unsigned char lookahead, qint64 need, size_t* pos) {
    qint64 counted = 0;
    size_t i = 0;
    auto scalarEnd = [&](size_t k) {
        const unsigned char next = k + 1 < n ? p[k + 1] : lookahead;
        return p[k] == '\n' || (p[k] == '\r' && next != '\n');
    };
#if defined(__SSE2__)
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i crs = _mm_set1_epi8('\r');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lfs)));
        const unsigned cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs)));
        if ((lf | cr) == 0)
            continue;
        const unsigned nextLf = (i + 16 < n ? p[i + 16] : lookahead) == '\n' ? 1u : 0u;
        unsigned ends = (lf | (cr & ~((lf >> 1) | (nextLf << 15)))) & 0xFFFFu;
        const int c = std::popcount(ends);
        if (counted + c >= need) {
            for (qint64 k = need - counted; k > 1; --k)
                ends &= ends - 1;
            *pos = i + static_cast<size_t>(std::countr_zero(ends));
            return need;
        }
        counted += c;
    }
#endif
    for (; i < n; ++i) {
        if (scalarEnd(i) && ++counted == need) {
            *pos = i;
            return need;
        }
    }
    return counted;
}

// Where the lines of a file are: how many there are (counting stops once line `stopAfter` is
// known to be complete) and the offset of line `first`, without looking into the lines.
struct LineCensus {
    qint64 lines = 0;
    qint64 firstOffset = -1; // -1 when the file has no line `first`
    bool error = false;
};

LineCensus takeCensus(QFile& file, qint64 first, qint64 stopAfter) {
    LineCensus census;
    constexpr size_t BlockSize = size_t(1) << 20;
    std::vector<unsigned char> buf(BlockSize + 1);
    size_t held = 0;        // bytes at the front of buf carried over from the last block
    qint64 base = 0;        // file offset of buf[0]
    qint64 ends = 0;        // line ends seen
    unsigned char last = 0; // the last byte of the file so far
    bool any = false;
    if (first == 0)
        census.firstOffset = 0;
    for (;;) {
        const qint64 got =
            file.read(reinterpret_cast<char*>(buf.data() + held), static_cast<qint64>(BlockSize));
        if (got < 0) {
            census.error = true;
            return census;
        }
        const size_t len = held + static_cast<size_t>(got);
        const bool eof = got == 0;
        if (len == 0)
            break;
        any = true;
        last = buf[len - 1];
        // The last byte waits for the next block, which shows whether a CR is followed by an LF.
        const size_t span = eof ? len : len - 1;
        const unsigned char lookahead = eof ? 0 : buf[span];
        size_t done = 0;
        while (done < span) {
            if (census.firstOffset >= 0 && ends > stopAfter) {
                census.lines = ends; // enough is known
                return census;
            }
            const qint64 need = census.firstOffset < 0 ? first - ends : stopAfter + 1 - ends;
            size_t pos = 0;
            const qint64 c = countLineEnds(buf.data() + done, span - done, lookahead, need, &pos);
            ends += c;
            if (c < need)
                break;
            done += pos + 1;
            if (census.firstOffset < 0)
                census.firstOffset = base + static_cast<qint64>(done);
        }
        if (census.firstOffset >= 0 && ends > stopAfter) {
            census.lines = ends;
            return census;
        }
        if (eof)
            break;
        buf[0] = buf[len - 1];
        base += static_cast<qint64>(len - 1);
        held = 1;
    }
    // A line without a break at the end of the file still counts.
    census.lines = ends + (any && last != '\n' && last != '\r' ? 1 : 0);
    if (first >= census.lines)
        census.firstOffset = -1;
    return census;
}

constexpr qint64 kMaxRows = std::numeric_limits<qint32>::max();

} // namespace

QString loadReportText(const LoadReport& report) {
    if (report.failed())
        return report.error;
    if (report.badLines <= 0)
        return QString();
    const QString where = report.badLines == 1
                              ? QStringLiteral("1 line could not be read: line %1.").arg(report.firstBadLine)
                              : QStringLiteral("%1 lines could not be read; the first is line %2.")
                                    .arg(report.badLines)
                                    .arg(report.firstBadLine);
    return badLineMessage() + QLatin1Char('\n') + where;
}

bool QuoteSeries::failed(const QString& reason) {
    rows.clear();
    count = 0;
    // The rows are gone, and with them whatever the lines read so far were worth.
    lastLoad = LoadReport();
    lastLoad.error = QStringLiteral("Cannot read the quote file \"%1\": %2")
                         .arg(QDir::toNativeSeparators(fileName), reason);
    return false;
}

bool QuoteSeries::LoadFile() {
    return load(0, kMaxRows - 1, false);
}

bool QuoteSeries::LoadRange() {
    if (startRow < 0)
        startRow = 0;
    return load(startRow, endRow, true);
}

// Loads file lines first to last (both from 0); last is clamped to the file and, for LoadRange,
// stored back. Two passes: the first only finds line breaks, so the rows are allocated once at
// their final size and lines before `first` are never parsed; the second parses the stretch.
bool QuoteSeries::load(qint64 first, qint64 last, bool range) {
    rows.clear();
    count = 0;
    lastLoad = LoadReport();
    QFile file(fileName);
    if (fileName.isEmpty())
        return failed(QStringLiteral("no such file"));
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());

    const LineCensus census = takeCensus(file, first, last);
    if (census.error)
        return failed(file.errorString());
    const qint64 lines = census.lines;
    const qint64 firstOffset = census.firstOffset;
    if (range)
        endRow = static_cast<qint32>(qMin(last, lines - 1));
    const qint64 lastLine = qMin(last, lines - 1);
    if (firstOffset < 0 || first > lastLine)
        return true;
    const qint64 n = lastLine - first + 1;
    const int group = groupSize > 1 ? groupSize : 1;
    const qint64 groups = (n + group - 1) / group;

    if (!file.seek(firstOffset))
        return failed(file.errorString());
    rows.resize(groups);
    Price* out = rows.data();
    Price scratch;
    LineReader reader(file);
    const char* b;
    const char* e;
    qint64 filled = 0; // rows written
    qint64 bad = 0;    // lines that are not quote lines
    qint64 firstBad = 0;
    // A line that is not a quote line leaves scratch as the last good line made it.
    auto parse = [&](qint64 i) {
        if (!parseQuoteFields(QByteArrayView(b, e - b), static_cast<int>(i), scratch) && bad++ == 0)
            firstBad = first + i + 1;
    };
    if (group == 1) {
        for (qint64 i = 0; i < n && reader.next(b, e); ++i, ++filled) {
            parse(i);
            out[i] = scratch;
        }
    } else {
        qint64 g = 0;
        Price* bar = nullptr;
        for (qint64 i = 0; i < n && reader.next(b, e); ++i) {
            parse(i);
            if (i % group == 0) {
                bar = &out[g];
                bar->index = static_cast<qint32>(g);
                bar->open = scratch.open;
                bar->high = scratch.high;
                bar->low = scratch.low;
                bar->volume = scratch.volume;
                ++g;
            } else {
                bar->high = qMax(bar->high, scratch.high);
                bar->low = qMin(bar->low, scratch.low);
                bar->volume += scratch.volume;
            }
            bar->date = scratch.date;
            bar->time = scratch.time;
            bar->close = scratch.close;
        }
        filled = g;
    }
    if (reader.error())
        return failed(file.errorString());
    // The file may have shrunk between the two passes.
    if (filled < groups)
        rows.resize(filled);
    count = static_cast<qint32>(rows.size());
    // At most kMaxRows lines are read, so both fit.
    lastLoad.badLines = static_cast<int>(bad);
    lastLoad.firstBadLine = static_cast<int>(firstBad);
    return true;
}

void QuoteSeries::CalcChange() {
    const qint32 n = qMin<qint32>(count, static_cast<qint32>(rows.size()));
    if (n > 1) {
        Price* r = rows.data();
        for (qint32 i = 1; i < n; ++i) {
            const double p = r[i - 1].close;
            r[i].change = p != 0 ? (r[i].close - p) / p * 100 : 0;
        }
    } else if (n == 1) {
        rows[0].change = 0;
    }
}

namespace {

double rowDate(const Price& row) {
    const QByteArrayView d = row.date.bytes();
    return readDouble(std::string_view(d.data(), static_cast<size_t>(d.size())), 0.0);
}

} // namespace

void QuoteSeries::FindDate(int low, int high, double date) {
    // The caller checks count; a search outside the rows finds nothing instead of reading them.
    if (rows.isEmpty() || low < 0 || high >= rows.size()) {
        found = false;
        return;
    }
    for (;;) {
        if (high < low || date < rowDate(rows[0]) || date > rowDate(rows[high])) {
            found = false;
            return;
        }
        const int mid = (low + high) / 2;
        const double d = rowDate(rows[mid]);
        if (d == date) {
            foundRow = mid + 1;
            found = true;
            return;
        }
        if (d > date)
            high = mid - 1;
        else
            low = mid + 1;
    }
}
