#pragma once

#include <QString>

// Writes a quote file of `lines` 7-field daily lines (CR LF) with a random walk of prices, the
// shape of the real files. Returns the number of bytes written, or -1.
qint64 writeQuoteFile(const QString& path, int lines, unsigned seed = 1);
