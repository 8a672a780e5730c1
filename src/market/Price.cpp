/*
 * Keeps the short texts of quote lines and reads one quote line into a Price. QuoteText stores up
 * to 15 bytes inside a 16-byte buffer whose last byte holds either the length or a heap marker.
 * Its copy, move and assign operations keep that tag valid, so that release() frees each heap
 * block exactly once. parseQuoteFields splits a line with splitFields and reads each number field
 * with number(), which works out plain decimals itself and passes every other form to readDouble.
 */
#include "Price.h"

#include "CodePage.h"
#include "NumberText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

// ---- QuoteText ----

QuoteText::QuoteText(QByteArrayView bytes) {
    // The tag must be set before assign, whose release() reads it; an uninitialised byte equal to
    // OnHeap would make it free a pointer that was never allocated.
    m_buf[InlineCapacity] = 0;
    assign(bytes);
}

QuoteText::QuoteText(const QuoteText& other) {
    m_buf[InlineCapacity] = 0;
    // A heap text gets its own block so that the two objects never free the same pointer; an
    // inline text is copied whole, tag included.
    if (other.onHeap())
        assign(other.bytes());
    else
        std::memcpy(m_buf, other.m_buf, sizeof m_buf);
}

QuoteText::QuoteText(QuoteText&& other) noexcept {
    std::memcpy(m_buf, other.m_buf, sizeof m_buf);
    // The block now belongs to this object; resetting the source's tag to empty keeps its
    // destructor from freeing it.
    other.m_buf[InlineCapacity] = 0;
}

QuoteText& QuoteText::operator=(const QuoteText& other) {
    if (this == &other)
        return *this;
    // Only when both texts are inline is a plain copy enough; otherwise assign frees this object's
    // block and, for a long text, allocates a new one.
    if (!onHeap() && !other.onHeap()) {
        std::memcpy(m_buf, other.m_buf, sizeof m_buf);
        return *this;
    }
    assign(other.bytes());
    return *this;
}

QuoteText& QuoteText::operator=(QuoteText&& other) noexcept {
    if (this != &other) {
        // The old block is freed first, or it would leak once its pointer is overwritten.
        release();
        std::memcpy(m_buf, other.m_buf, sizeof m_buf);
        other.m_buf[InlineCapacity] = 0;
    }
    return *this;
}

QuoteText::~QuoteText() {
    release();
}

QuoteText QuoteText::fromString(QStringView text) {
    return QuoteText(QByteArrayView(toGbk(text)));
}

const char* QuoteText::heapData() const {
    const char* p;
    // m_buf is only char-aligned, so the pointer is copied out instead of being read through a
    // cast.
    std::memcpy(&p, m_buf, sizeof p);
    return p;
}

void QuoteText::release() {
    if (onHeap())
        std::free(const_cast<char*>(heapData()));
    // Leaves an empty inline text, which is why clear() needs nothing more.
    m_buf[InlineCapacity] = 0;
}

void QuoteText::assign(QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    // Inline lengths 0 to 15 are stored in the tag byte and can never equal OnHeap (0xFF). For
    // example "20240102" takes 8 bytes inline with tag 8.
    if (n <= InlineCapacity) {
        // Copy first: bytes may point into this object's own heap block.
        char tmp[InlineCapacity];
        if (n > 0)
            std::memcpy(tmp, bytes.data(), static_cast<size_t>(n));
        release();
        if (n > 0)
            std::memcpy(m_buf, tmp, static_cast<size_t>(n));
        m_buf[InlineCapacity] = static_cast<char>(n);
        return;
    }
    // Quote lines are short; a text beyond 4 GiB cannot come from one.
    const auto len = static_cast<quint32>(qMin<qsizetype>(n, 0x7FFFFFFF));
    // The new block is filled before release(), so bytes that point into this object's old block
    // are still readable while they are copied.
    char* p = static_cast<char*>(std::malloc(len));
    if (!p)
        qFatal("out of memory");
    std::memcpy(p, bytes.data(), len);
    release();
    // The pointer and the 32-bit length sit side by side in front of the tag byte; on 32- and
    // 64-bit platforms they take at most 12 of the 15 bytes.
    std::memcpy(m_buf, &p, sizeof p);
    std::memcpy(m_buf + sizeof p, &len, sizeof len);
    m_buf[InlineCapacity] = static_cast<char>(OnHeap);
}

void QuoteText::clear() {
    release();
}

QByteArrayView QuoteText::bytes() const {
    if (onHeap())
        return QByteArrayView(heapData(), size());
    return QByteArrayView(m_buf, size());
}

qsizetype QuoteText::size() const {
    if (onHeap()) {
        quint32 len;
        std::memcpy(&len, m_buf + sizeof(char*), sizeof len);
        return len;
    }
    // Read as unsigned so the inline length comes out as 0 to 15.
    return static_cast<unsigned char>(m_buf[InlineCapacity]);
}

QString QuoteText::toString() const {
    return fromGbk(bytes());
}

// ---- the line grammar ----

QString badLineMessage() {
    return QStringLiteral("数据格式不合法，请检查数据文件格式！");
}

namespace {

struct Span {
    const char* b;
    const char* e;
};

// Every power of ten up to 1e22 is exact in a double; the reader below only ever needs up to 1e18.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Plain decimals ("12.34", "-5", "1000") are read here: a mantissa of at most 2^53 divided by an
// exact power of ten is one correctly rounded division, the same value the general reader gives.
// Everything else goes to the general reader.
double number(const char* b, const char* e) {
    const char* p = b;
    bool negative = false;
    if (p < e && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t m = 0;
    int digits = 0;
    int fraction = 0;
    // The unsigned cast makes characters below '0' wrap to large values, so one comparison tests
    // for a digit.
    while (p < e && static_cast<unsigned char>(*p - '0') < 10) {
        m = m * 10 + static_cast<unsigned>(*p - '0');
        ++digits;
        ++p;
        // Stopping after 18 digits keeps m below 10^18, far from overflowing 64 bits.
        if (digits > 18)
            return readDouble(std::string_view(b, static_cast<size_t>(e - b)), 0.0);
    }
    if (p < e && *p == '.') {
        ++p;
        while (p < e && static_cast<unsigned char>(*p - '0') < 10) {
            m = m * 10 + static_cast<unsigned>(*p - '0');
            ++digits;
            ++fraction;
            ++p;
            if (digits > 18)
                return readDouble(std::string_view(b, static_cast<size_t>(e - b)), 0.0);
        }
    }
    while (p < e && (*p == ' ' || *p == '\t'))
        ++p;
    // Anything after the trailing blanks, such as an exponent, also goes to the general reader, as
    // does an empty field or a mantissa above 2^53, where the cast to double could round before
    // the division rounds again. Example: "12.34" gives m = 1234 and fraction = 2, so 1234 / 100 =
    // 12.34.
    if (p != e || digits == 0 || m > (std::uint64_t(1) << 53))
        return readDouble(std::string_view(b, static_cast<size_t>(e - b)), 0.0);
    double v = static_cast<double>(m);
    if (fraction > 0)
        v /= kPow10[fraction];
    return negative ? -v : v;
}

// Splits by the line grammar: spaces before a field are skipped, a comma ends a field, empty
// fields are not counted, a quote opens a stretch up to the same quote in which commas do not
// split. Returns the number of fields, or 10 as soon as there are more than 9.
int splitFields(const char* p, const char* e, Span* out) {
    int n = 0;
    for (;;) {
        while (p < e && *p == ' ')
            ++p;
        if (p == e)
            return n;
        if (*p == ',') {
            ++p;
            continue;
        }
        const char* start = p;
        while (p < e && *p != ',') {
            const char c = *p;
            // The quote marks stay inside the field; an unmatched quote runs to the end of the
            // line.
            if (c == '"' || c == '\'') {
                const void* q = std::memchr(p + 1, c, static_cast<size_t>(e - p - 1));
                p = q ? static_cast<const char*>(q) + 1 : e;
            } else {
                ++p;
            }
        }
        // The tenth field is found before anything is written, so out needs room for only nine
        // spans.
        if (n == 9)
            return 10;
        // The span keeps any spaces that follow the field text; number() skips trailing blanks.
        out[n++] = Span{start, p};
        if (p < e)
            ++p;
    }
}

} // namespace

double quoteNumber(QByteArrayView field) {
    return number(field.data(), field.data() + field.size());
}

bool parseQuoteFields(QByteArrayView line, int index, Price& rec) {
    Span f[9];
    const int n = splitFields(line.data(), line.data() + line.size(), f);
    // The check comes before any write, so a rejected line leaves rec as it was.
    if (n < 7 || n > 9)
        return false;
    rec.index = index;
    rec.date.assign(QByteArrayView(f[0].b, f[0].e - f[0].b));
    int k = 1;
    // Seven fields are the date and six numbers; eight or nine fields add a time after the date,
    // and a ninth field is not read.
    if (n == 7) {
        rec.time.clear();
    } else {
        rec.time.assign(QByteArrayView(f[1].b, f[1].e - f[1].b));
        k = 2;
    }
    rec.open = number(f[k].b, f[k].e);
    rec.high = number(f[k + 1].b, f[k + 1].e);
    rec.low = number(f[k + 2].b, f[k + 2].e);
    rec.close = number(f[k + 3].b, f[k + 3].e);
    rec.volume = number(f[k + 4].b, f[k + 4].e);
    rec.amount = number(f[k + 5].b, f[k + 5].e);
    return true;
}
