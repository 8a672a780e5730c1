#include "UserSecrets.h"

#include "IniFile.h"
#include "Settings.h"

namespace {

// Our own starting words: any 128 bits other than the published MD5 ones, fixed for good, since
// every stored digest depends on them.
constexpr ChainWords kBuiltInChain = {0x7B3D19E4u, 0xC2A85F61u, 0x1E9047BDu, 0x64F3A2C8u};
constexpr ScrambleKey kBuiltInScramble = {0x6B2D, 0x9E37, 0x3C19};

// Reads an unsigned setting; the fallback when missing, not a number or above max.
quint64 readUnsigned(const IniFile& ini, SystemKey key, quint64 fallback, quint64 max) {
    const QString text = readSystemText(ini, key).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    quint64 value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toULongLong(&ok, 16);
    else
        value = text.toULongLong(&ok, 10);
    return ok && value <= max ? value : fallback;
}

} // namespace

UserSecrets UserSecrets::builtIn() {
    return {kBuiltInChain, kBuiltInScramble};
}

UserSecrets UserSecrets::fromIni(const IniFile& ini) {
    UserSecrets s = builtIn();
    const SystemKey chain[4] = {SystemKey::ChainWordA, SystemKey::ChainWordB, SystemKey::ChainWordC,
                                SystemKey::ChainWordD};
    for (int i = 0; i < 4; ++i)
        s.chain[i] = quint32(readUnsigned(ini, chain[i], s.chain[i], 0xFFFFFFFFu));
    s.scramble.initial = quint16(readUnsigned(ini, SystemKey::ScrambleInitial, s.scramble.initial, 0xFFFF));
    s.scramble.multiplier =
        quint16(readUnsigned(ini, SystemKey::ScrambleMultiplier, s.scramble.multiplier, 0xFFFF));
    s.scramble.addend = quint16(readUnsigned(ini, SystemKey::ScrambleAddend, s.scramble.addend, 0xFFFF));
    return s;
}

UserSecrets UserSecrets::load() {
    return fromIni(IniFile(settingsPath()));
}
