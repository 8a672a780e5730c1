#pragma once

#include <QString>
#include <string_view>

// Numbers are held as text. Every read takes a fallback and never reports an error; the decimal
// separator is '.'.

// A decimal number with optional sign, '.', and optional exponent; blanks around it allowed.
// Anything else (thousands separators, letters, an empty text) gives the fallback.
double readDouble(std::string_view text, double fallback = 0.0);
double readDouble(QStringView text, double fallback = 0.0);

// A decimal integer with optional sign; blanks around it allowed. Anything else, or a value
// outside 32 bits, gives the fallback.
int readInt(QStringView text, int fallback = 0);
int readInt(std::string_view text, int fallback = 0);

// The general number format: shortest form with up to 15 significant digits, no trailing zeros,
// exponent form only for very large or small magnitudes ("10.5", "1000", "0.1").
QString formatGeneral(double value);

// "%.2f": money, prices and derived figures.
QString formatMoney(double value);
