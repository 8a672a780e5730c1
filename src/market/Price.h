#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// A short text of a quote line (the date or the time) kept as the raw code page 936 bytes of the
// file. Up to 15 bytes live inside the object, so a loaded row needs no heap block of its own;
// longer texts go to the heap. A million rows must fit in little memory, and a QString per text
// would cost a heap block and twice the bytes. The text is decoded to Unicode on access.
class QuoteText {
public:
    QuoteText() noexcept { m_buf[InlineCapacity] = 0; }
    explicit QuoteText(QByteArrayView bytes);
    QuoteText(const QuoteText& other);
    QuoteText(QuoteText&& other) noexcept;
    QuoteText& operator=(const QuoteText& other);
    QuoteText& operator=(QuoteText&& other) noexcept;
    ~QuoteText();

    // Encodes text in code page 936.
    static QuoteText fromString(QStringView text);

    void assign(QByteArrayView bytes);
    void clear();

    // The bytes as read from the file.
    QByteArrayView bytes() const;
    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }

    // Decoded from code page 936.
    QString toString() const;
    operator QString() const { return toString(); }

    friend bool operator==(const QuoteText& a, const QuoteText& b) { return a.bytes() == b.bytes(); }
    friend bool operator!=(const QuoteText& a, const QuoteText& b) { return !(a == b); }

private:
    static constexpr int InlineCapacity = 15;
    static constexpr unsigned char OnHeap = 0xFF;

    bool onHeap() const { return static_cast<unsigned char>(m_buf[InlineCapacity]) == OnHeap; }
    const char* heapData() const;
    void release();

    // Inline: bytes in m_buf[0..14], length in m_buf[15]. On the heap: the pointer and the 32-bit
    // length stored in m_buf, m_buf[15] = OnHeap.
    char m_buf[InlineCapacity + 1];
};
Q_DECLARE_TYPEINFO(QuoteText, Q_RELOCATABLE_TYPE);

// One bar of a quote file. A fresh record has index 0, empty texts and all numbers 0; copying a
// record copies its texts.
struct Price {
    qint32 index = 0; // row in its series from 0; for a grouped series the group's number
    QuoteText date;   // as written, leading spaces removed
    QuoteText time;   // empty for a 7-field line
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
    double amount = 0;
    double change = 0; // percent against the previous row's close; filled by QuoteSeries::CalcChange
};
Q_DECLARE_TYPEINFO(Price, Q_RELOCATABLE_TYPE);

// What the user is told about lines that are not quote lines (the head of loadReportText()).
QString badLineMessage();

// Splits one line of a quote file (code page 936 bytes without the line break) into its fields.
// On 7, 8 or 9 fields fills every field of rec except change, with index as the row index, and
// returns true. On any other count the line is not a quote line: rec is left untouched and the
// result is false. Nothing is shown; the loaders count such lines (see LoadReport).
bool parseQuoteFields(QByteArrayView line, int index, Price& rec);

// A number field of a quote line: decimal with optional sign, '.', exponent and blanks around;
// anything else reads as 0.
double quoteNumber(QByteArrayView field);
