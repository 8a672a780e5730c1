#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Quote files, datalist.txt, config.ini and the export are code page 936 (GBK) on disk; the code
// holds Unicode. Bytes that GBK cannot map decode to U+FFFD.
QString fromGbk(QByteArrayView bytes);
QByteArray toGbk(QStringView text);

// Splits text into lines: CR LF, a lone LF and a lone CR each end a line; a break after the last
// line adds no line.
QStringList splitLines(const QString& text);
