/*
 * Holds a code page 936 config file line by line and writes it back with CRLF breaks. Lines before
 * the first section form a preamble, and every other line belongs to the section above it. Key
 * lines are stored trimmed, so "a = b" saves as "a=b", while comments, blank lines and other lines
 * keep their text. Section and key names compare without case; lookups search every section of a
 * name in order, while writes go to the first.
 */
#include "IniFile.h"

#include "CodePage.h"
#include "FileWrite.h"
#include "NumberText.h"

#include <QFile>

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString trimBlanks(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b).toString();
}

} // namespace

// An empty path reads nothing, and a file that cannot be opened leaves the contents empty; writes
// still build up in memory.
IniFile::IniFile(const QString& path) : m_path(path) {
    if (path.isEmpty())
        return;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        parse(f.readAll());
}

void IniFile::parse(QByteArrayView bytes) {
    m_preamble.clear();
    m_sections.clear();
    QString text = fromGbk(bytes);
    // A leading byte order mark is dropped so that it does not become part of the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = splitLines(text);
    QList<Line>* target = &m_preamble;
    for (const QString& raw : lines) {
        const QString t = trimBlanks(raw);
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            // Text after the closing bracket is dropped; a "[" with no "]" falls through and is
            // treated as an ordinary line.
            if (close > 0) {
                m_sections.append(Section{trimBlanks(QStringView(t).mid(1, close - 1)), {}});
                target = &m_sections.last().lines;
                continue;
            }
        }
        const qsizetype eq = t.indexOf(u'=');
        // A line with "=" at position 0, one starting with ';', or one with no "=" is kept
        // verbatim.
        if (eq > 0 && !t.startsWith(u';')) {
            QString value = trimBlanks(QStringView(t).mid(eq + 1));
            target->append(Line{trimBlanks(QStringView(t).left(eq)), value});
        } else {
            target->append(Line{QString(), raw});
        }
    }
}

QByteArray IniFile::serialize() const {
    QString out;
    auto put = [&out](const QList<Line>& lines) {
        for (const Line& l : lines) {
            out += l.key.isEmpty() ? l.value : l.key + u'=' + l.value;
            out += QLatin1String("\r\n");
        }
    };
    put(m_preamble);
    for (const Section& s : m_sections) {
        out += u'[' + s.name + QLatin1String("]\r\n");
        put(s.lines);
    }
    return toGbk(out);
}

const IniFile::Line* IniFile::find(const QString& section, const QString& key) const {
    for (const Section& s : m_sections) {
        if (!sameName(s.name, section))
            continue;
        for (const Line& l : s.lines)
            if (!l.key.isEmpty() && sameName(l.key, key))
                return &l;
    }
    return nullptr;
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    return find(section, key) != nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Line* l = find(section, key);
    if (!l)
        return def;
    // For example, 'abc' and "abc" both read as abc, while a value that is one quote character
    // alone is kept.
    QString v = l->value;
    // Like the Windows profile API: one pair of matching enclosing quotes is removed.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const Line* l = find(section, key);
    // A missing key gives def; a present value goes through readInt with def passed on.
    return l ? readInt(l->value, def) : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    // Any non-zero integer reads as true.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

IniFile::Section& IniFile::sectionFor(const QString& section) {
    for (Section& s : m_sections)
        if (sameName(s.name, section))
            return s;
    // A new section follows a blank line, as the Windows profile API writes it.
    if (!m_sections.isEmpty() || !m_preamble.isEmpty()) {
        QList<Line>& last = m_sections.isEmpty() ? m_preamble : m_sections.last().lines;
        // No blank line goes before the first section of an empty file, and no second one after a
        // list that already ends blank.
        if (last.isEmpty() || !(last.last().key.isEmpty() && last.last().value.trimmed().isEmpty()))
            last.append(Line{QString(), QString()});
    }
    m_sections.append(Section{section, {}});
    return m_sections.last();
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // Line breaks would split the entry; they are stored as spaces.
    QString v = value;
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    Section& s = sectionFor(section);
    for (Line& l : s.lines)
        if (!l.key.isEmpty() && sameName(l.key, key)) {
            l.value = v;
            return;
        }
    // Append after the last key, before any trailing blank lines.
    qsizetype at = s.lines.size();
    // For example, the lines a=1, blank, blank give at = 1, so the new key lands right after a=1.
    while (at > 0 && s.lines[at - 1].key.isEmpty() && s.lines[at - 1].value.trimmed().isEmpty())
        --at;
    s.lines.insert(at, Line{key, v});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::save(QString* error) const {
    // The whole file is written again from memory, so edits made on disk since the load are lost;
    // an empty path fails inside writeFileAtomically.
    return writeFileAtomically(m_path, serialize(), error);
}
