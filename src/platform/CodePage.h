#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Quote files, datalist.txt, config.ini and the export are code page 936 (GBK) on disk; the code
// holds Unicode. Bytes that GBK cannot map decode to U+FFFD.
QString fromGbk(QByteArrayView bytes);
QByteArray toGbk(QStringView text);

// Where the first character of text lies that code page 936 (GBK) itself has no code for, -1 when
// it holds them all; *length gets that character's UTF-16 units (2 for a surrogate pair). toGbk
// writes GB18030, which loses no character: four-byte codes for those outside GBK, and for a few
// (the euro sign, some radicals and rare Han characters) two-byte codes that GBK gives to other
// characters or to none. A character is held when GBK has a code for it and toGbk writes that code.
qsizetype firstOutsideGbk(QStringView text, qsizetype* length = nullptr);

// Splits text into lines: CR LF, a lone LF and a lone CR each end a line; a break after the last
// line adds no line.
QStringList splitLines(const QString& text);
