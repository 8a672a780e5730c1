// The INI reader: any bytes parse without a crash or a sanitizer report, and what a file says
// survives serialize() and a second parse, as does a value written into any of its sections.
#include "CodePage.h"
#include "IniFile.h"

#include <QSet>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

// The section and key names the text mentions, found the plain way.
void names(const QString& text, QStringList& sections, QStringList& keys) {
    for (const QString& raw : splitLines(text)) {
        const QString t = raw.trimmed();
        if (t.startsWith(u'[') && t.indexOf(u']') > 0)
            sections.append(t.mid(1, t.indexOf(u']') - 1).trimmed());
        else if (t.indexOf(u'=') > 0)
            keys.append(t.left(t.indexOf(u'=')).trimmed());
    }
    sections.append(QStringLiteral("Missing"));
    keys.append(QStringLiteral("Missing"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    IniFile a{QString()};
    a.parse(bytes);
    IniFile b{QString()};
    b.parse(a.serialize());
    QStringList sections, keys;
    names(fromGbk(bytes), sections, keys);
    if (sections.size() > 40 || keys.size() > 40)
        return 0; // the pairs grow as the square; long inputs add nothing here
    const QString def = QString(QChar(1)) + QStringLiteral("default");
    for (const QString& s : sections)
        for (const QString& k : keys) {
            if (a.readString(s, k, def) != b.readString(s, k, def))
                std::abort();
            if (a.readInteger(s, k, -7) != b.readInteger(s, k, -7))
                std::abort();
            if (a.hasKey(s, k) != b.hasKey(s, k))
                std::abort();
        }
    // A write lands where a read finds it, also after a round trip.
    const int value = static_cast<int>(size * 2654435761u);
    const QString& section = sections.front();
    a.writeInteger(section, QStringLiteral("FuzzKey"), value);
    if (a.readInteger(section, QStringLiteral("fuzzkey"), value + 1) != value)
        std::abort();
    IniFile c{QString()};
    c.parse(a.serialize());
    if (c.readInteger(section.toUpper(), QStringLiteral("FUZZKEY"), value + 1) != value)
        std::abort();
    return 0;
}
