#pragma once

#include <QString>

// The date pattern of the settings ("yyyymmdd") in the letters QDate::toString reads: letters
// are case-blind, "m" is the month ("mm" two digits, "mmm"/"mmmm" names) unless it follows an
// hour, when it is the minute like "n"; "d", "h", "s", "z" and "yy"/"yyyy" as usual; text in
// single or double quotes and any other letter are kept as they are.
QString qtDatePattern(const QString& pattern);
