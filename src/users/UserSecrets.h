#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

class IniFile;

// The four 32-bit words the password digest starts from (A, B, C, D).
using ChainWords = std::array<quint32, 4>;

// The running-key constants of the remembered-password scrambling.
struct ScrambleKey {
    quint16 initial;
    quint16 multiplier;
    quint16 addend;
};

// The constants behind stored digests and remembered passwords. Each is a setting of section
// "系统设置" in config.ini whose default is the built-in value, so an installation may choose its
// own; changing the chain words makes every stored digest unusable, changing the scramble key
// makes the remembered password unreadable (it then reads as some other text, never fails).
// Their names are in the settings key table (SystemKey). Values are decimal, or hexadecimal with a leading
// "0x"; anything else, or a value too large for its width, reads as the built-in value.
struct UserSecrets {
    ChainWords chain;
    ScrambleKey scramble;

    static UserSecrets builtIn();
    static UserSecrets fromIni(const IniFile& ini);
    // Reads config.ini (a missing or unreadable file gives the built-in values).
    static UserSecrets load();
};
