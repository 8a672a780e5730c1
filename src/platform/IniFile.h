#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// An INI file with the Windows profile semantics: section and key names compare without case,
// values are trimmed of blanks (and of one pair of enclosing quotes), the file is code page 936.
// A missing or unreadable file, section or key reads as the default. Integers are decimal and a
// text that is not a number reads as the default; booleans are stored as "1" and "0" and any
// non-zero integer reads as true.
//
// The file is read once when the object is made; writes change the copy in memory and save()
// replaces the file atomically (a new file synced to the disk and renamed over the old, see
// writeFileAtomically), so a crash or a full disk leaves either the old or the new file, never a
// mix or an empty file.
class IniFile {
public:
    explicit IniFile(const QString& path);

    // Parses bytes as the file's content (used by the constructor and by the fuzzer).
    void parse(QByteArrayView bytes);
    QByteArray serialize() const;

    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    bool hasKey(const QString& section, const QString& key) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    // Writes the file; on failure returns false with the operating system's reason in *error
    // ("No space left on device") and leaves the old file as it was.
    bool save(QString* error = nullptr) const;

    const QString& path() const { return m_path; }

private:
    struct Line {
        QString key;   // empty for a line that holds no key (comment, blank, junk)
        QString value; // the value, or the raw text of a line without key
    };
    struct Section {
        QString name;
        QList<Line> lines;
    };

    const Line* find(const QString& section, const QString& key) const;
    Section& sectionFor(const QString& section);

    QString m_path;
    QList<Line> m_preamble; // lines before the first section
    QList<Section> m_sections;
};
