#pragma once

#include "UserSecrets.h"

#include <QString>

// The remembered password is kept in config.ini scrambled, never in plain text: each code page
// 936 byte is XORed with the high byte of a running 16-bit key and written as two upper-case hex
// digits. A byte equal to the key's high byte is stored as it is (its XOR would be 0).
QString ScrambleText(const QString& text, const ScrambleKey& key);
// Reverses ScrambleText. Reads whole pairs of hex digits only: an odd last digit is ignored and
// a pair that is not hex ends the text there.
QString UnscrambleText(const QString& hex, const ScrambleKey& key);

// The same with the installation's constants (UserSecrets::load()).
QString ScrambleText(const QString& text);
QString UnscrambleText(const QString& hex);
