#include "Settings.h"

#include "AppDir.h"
#include "FileWrite.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <vector>

const QString kSystemSection = QStringLiteral("系统设置");

namespace {

enum class Kind { Text, Integer, Boolean };
enum class Section { User, System };

// One key of config.ini: where it is read and written, how, and in which turn. A turn of -1
// means the key is not read (or not written) through this entry. The defaults are those of a
// default-constructed UserSettings.
struct Key {
    const char16_t* name;
    Kind kind;
    Section readSection;
    Section writeSection;
    int readTurn;
    int writeTurn;
    QString* (*text)(UserSettings&) = nullptr;
    int* (*integer)(UserSettings&) = nullptr;
    bool* (*boolean)(UserSettings&) = nullptr;
};

#define TEXT(field) [](UserSettings& s) { return &s.field; }, nullptr, nullptr
#define INTEGER(field) nullptr, [](UserSettings& s) { return &s.field; }, nullptr
#define BOOLEAN(field) nullptr, nullptr, [](UserSettings& s) { return &s.field; }

constexpr Section U = Section::User;
constexpr Section S = Section::System;

// The stock code (read turn 3) is special: its default is drawn at random at every load, before
// the key is read. The account name is read from the user's section but written to the shared
// one, as the program has always done; "当前行" is read twice, as the start-line text and as the
// last row.
const Key kKeys[] = {
    {u"账户名称", Kind::Text, U, S, 0, 1, TEXT(accountName)},
    {u"可用资金", Kind::Text, U, U, 1, 0, TEXT(cash)},
    {u"当前行", Kind::Text, U, U, 2, -1, TEXT(startLineText)},
    {u"股票代码", Kind::Text, U, U, 3, 7, TEXT(stockCode)},
    {u"持仓", Kind::Text, U, U, 4, 3, TEXT(position)},
    {u"成本价", Kind::Text, U, U, 5, 4, TEXT(costPrice)},
    {u"卖出仓位", Kind::Integer, U, U, 6, 28, INTEGER(sellFraction)},
    {u"买入仓位", Kind::Integer, U, U, 7, 29, INTEGER(buyFraction)},
    {u"是否显示日期", Kind::Integer, U, U, 8, 30, INTEGER(showDate)},
    {u"MA1", Kind::Text, U, U, 9, 12, TEXT(ma[0])},
    {u"MA2", Kind::Text, U, U, 10, 14, TEXT(ma[1])},
    {u"MA3", Kind::Text, U, U, 11, 15, TEXT(ma[2])},
    {u"MA4", Kind::Text, U, U, 12, 16, TEXT(ma[3])},
    {u"MA5", Kind::Text, U, U, 13, 17, TEXT(ma[4])},
    {u"MA6", Kind::Text, U, U, 14, 18, TEXT(ma[5])},
    {u"MA7", Kind::Text, U, U, 15, 19, TEXT(ma[6])},
    {u"MACD1", Kind::Text, U, U, 16, 20, TEXT(macd[0])},
    {u"MACD2", Kind::Text, U, U, 17, 21, TEXT(macd[1])},
    {u"MACD3", Kind::Text, U, U, 18, 22, TEXT(macd[2])},
    {u"佣金率", Kind::Text, U, U, 19, 23, TEXT(commission)},
    {u"印花税率", Kind::Text, U, U, 20, 24, TEXT(stampTax)},
    {u"其他费用", Kind::Text, U, U, 21, 25, TEXT(otherFees)},
    {u"皮肤", Kind::Integer, U, U, 22, 11, INTEGER(skin)},
    {u"划线工具", Kind::Boolean, U, U, 23, 31, BOOLEAN(drawingTools)},
    {u"初始资金", Kind::Text, U, U, 24, 27, TEXT(initialCapital)},
    {u"日期格式", Kind::Text, S, S, 25, 2, TEXT(dateFormat)},
    {u"交易日", Kind::Integer, U, U, 26, 8, INTEGER(tradeInterval)},
    {u"交易次数", Kind::Integer, U, U, 27, 9, INTEGER(tradeCount)},
    {u"盈利次数", Kind::Integer, U, U, 28, 10, INTEGER(winCount)},
    {u"训练周期", Kind::Integer, U, U, 29, 13, INTEGER(trainingCycles)},
    {u"开始行", Kind::Integer, U, U, 30, 6, INTEGER(startRow)},
    {u"当前行", Kind::Integer, U, U, 31, 5, INTEGER(endRow)},
    {u"风险比例", Kind::Text, U, U, 32, 32, TEXT(riskPercent)},
    {u"已复盘", Kind::Integer, U, U, 33, 33, INTEGER(reviewed)},
    {u"大周期", Kind::Boolean, U, U, 34, 34, BOOLEAN(higherPeriod)},
};

#undef TEXT
#undef INTEGER
#undef BOOLEAN

const Key& stockCodeKey() {
    return kKeys[3];
}

// The entries in the given turn order, skipping those without a turn.
std::vector<const Key*> inTurn(int Key::*turn) {
    std::vector<const Key*> keys;
    for (const Key& k : kKeys)
        if (k.*turn >= 0)
            keys.push_back(&k);
    std::sort(keys.begin(), keys.end(), [turn](const Key* a, const Key* b) { return a->*turn < b->*turn; });
    return keys;
}

QString sectionName(Section s, const QString& user) {
    return s == Section::System ? kSystemSection : user;
}

} // namespace

UserSettings readUserSettings(const IniFile& ini, const QString& user,
                              const std::function<QString()>& pickCode) {
    UserSettings d; // the defaults
    UserSettings s;
    for (const Key* k : inTurn(&Key::readTurn)) {
        const QString section = sectionName(k->readSection, user);
        const QString name = QString::fromUtf16(k->name);
        switch (k->kind) {
        case Kind::Text: {
            // The stock code's default is drawn at every load, even when the key exists.
            const QString def = k == &stockCodeKey() ? (pickCode ? pickCode() : QString()) : *k->text(d);
            *k->text(s) = ini.readString(section, name, def);
            break;
        }
        case Kind::Integer:
            *k->integer(s) = ini.readInteger(section, name, *k->integer(d));
            break;
        case Kind::Boolean:
            *k->boolean(s) = ini.readBool(section, name, *k->boolean(d));
            break;
        }
    }
    return s;
}

void writeUserSettings(IniFile& ini, const QString& user, const UserSettings& settings) {
    UserSettings s = settings; // the accessors hand out fields of a non-const record
    for (const Key* k : inTurn(&Key::writeTurn)) {
        const QString section = sectionName(k->writeSection, user);
        const QString name = QString::fromUtf16(k->name);
        switch (k->kind) {
        case Kind::Text:
            ini.writeString(section, name, *k->text(s));
            break;
        case Kind::Integer:
            ini.writeInteger(section, name, *k->integer(s));
            break;
        case Kind::Boolean:
            ini.writeBool(section, name, *k->boolean(s));
            break;
        }
    }
}

namespace {

const Key& initialCapitalKey() {
    UserSettings probe;
    for (const Key& k : kKeys)
        if (k.text && k.text(probe) == &probe.initialCapital)
            return k;
    Q_UNREACHABLE();
}

} // namespace

QString settingsPath() {
    return AppDir() + QStringLiteral("config.ini");
}

QString readInitialCapital(const IniFile& ini, const QString& user) {
    const Key& k = initialCapitalKey();
    return ini.readString(sectionName(k.readSection, user), QString::fromUtf16(k.name),
                          UserSettings().initialCapital);
}

void writeInitialCapital(IniFile& ini, const QString& user, const QString& text) {
    const Key& k = initialCapitalKey();
    ini.writeString(sectionName(k.writeSection, user), QString::fromUtf16(k.name), text);
}

bool SettingsFile::save(
    const std::function<void(IniFile&)>& change, QString* error,
    const std::function<bool(const QByteArray& before, QString* error)>& beforeReplacing) {
    const QString path = settingsPath();
    QFile old(path);
    const bool existed = old.exists();
    QByteArray before;
    if (existed) {
        if (!old.open(QIODevice::ReadOnly)) {
            m_reason = old.errorString();
            if (error)
                *error = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), m_reason);
            return false;
        }
        before = old.readAll();
    }
    if (beforeReplacing && !beforeReplacing(before, error))
        return false;
    IniFile ini(path);
    change(ini);
    if (!ini.save(&m_reason)) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), m_reason);
        return false;
    }
    m_saved = true;
    m_existed = existed;
    m_before = before;
    return true;
}

namespace {

struct SystemEntry {
    SystemKey key;
    const char16_t* name;
};

// Every key of the shared section that is not a user's setting.
const SystemEntry kSystemKeys[] = {
    {SystemKey::LoginName, u"名称"},
    {SystemKey::LoginPassword, u"密码"},
    {SystemKey::RememberPassword, u"记住密码"},
    {SystemKey::ChainWordA, u"摘要初值A"},
    {SystemKey::ChainWordB, u"摘要初值B"},
    {SystemKey::ChainWordC, u"摘要初值C"},
    {SystemKey::ChainWordD, u"摘要初值D"},
    {SystemKey::ScrambleInitial, u"密码初始密钥"},
    {SystemKey::ScrambleMultiplier, u"密码乘数"},
    {SystemKey::ScrambleAddend, u"密码加数"},
    {SystemKey::PendingUser, u"待确认用户"},
    {SystemKey::PendingUnit, u"待确认记录"},
};

} // namespace

QString systemKeyName(SystemKey key) {
    for (const SystemEntry& e : kSystemKeys)
        if (e.key == key)
            return QString::fromUtf16(e.name);
    Q_UNREACHABLE();
}

QString readSystemText(const IniFile& ini, SystemKey key, const QString& def) {
    return ini.readString(kSystemSection, systemKeyName(key), def);
}

bool readSystemBool(const IniFile& ini, SystemKey key, bool def) {
    return ini.readBool(kSystemSection, systemKeyName(key), def);
}

void writeSystemText(IniFile& ini, SystemKey key, const QString& value) {
    ini.writeString(kSystemSection, systemKeyName(key), value);
}

void writeSystemBool(IniFile& ini, SystemKey key, bool value) {
    ini.writeBool(kSystemSection, systemKeyName(key), value);
}

bool SettingsFile::saveSystem(const std::function<void(IniFile&)>& write, QString* error) {
    return save(write, error);
}

bool SettingsFile::saveUser(const QString& user, const UserSettings& s, QString* error) {
    return save([&](IniFile& ini) { writeUserSettings(ini, user, s); }, error);
}

bool SettingsFile::saveInitialCapital(const QString& user, const QString& text, QString* error) {
    return save([&](IniFile& ini) { writeInitialCapital(ini, user, text); }, error);
}

QString settingsUndoPath() {
    return settingsPath() + QStringLiteral(".undo");
}

bool SettingsFile::saveUnit(const QString& user, const UserSettings& s, const QString& unitGuid,
                            QString* error) {
    // The file as it is now goes to the copy before the settings replace it.
    const auto keepCopy = [&](const QByteArray& before, QString* copyError) {
        if (writeFileAtomically(settingsUndoPath(), before, &m_reason))
            return true;
        if (copyError)
            *copyError = QStringLiteral("Cannot write %1: %2")
                             .arg(QDir::toNativeSeparators(settingsUndoPath()), m_reason);
        return false;
    };
    const bool saved = save(
        [&](IniFile& ini) {
            writeUserSettings(ini, user, s);
            writeSystemText(ini, SystemKey::PendingUser, user);
            writeSystemText(ini, SystemKey::PendingUnit, unitGuid);
        },
        error, keepCopy);
    if (!saved)
        QFile::remove(settingsUndoPath());
    return saved;
}

void SettingsFile::unitStored() {
    m_saved = false;
    QFile::remove(settingsUndoPath());
}

void SettingsFile::restore() {
    if (!m_saved)
        return;
    m_saved = false;
    const QString path = settingsPath();
    const bool putBack = m_existed ? writeFileAtomically(path, m_before) : QFile::remove(path);
    // Should the file not go back now (a full disk), the copy stays: the next login puts it back,
    // since the database does not hold the unit it names.
    if (putBack)
        QFile::remove(settingsUndoPath());
}

Recovery
recoverSettings(const std::function<std::optional<bool>(const QString& user, const QString& guid)>& stored,
                QString* error) {
    const QString undo = settingsUndoPath();
    if (!QFile::exists(undo))
        return Recovery::Nothing;
    const IniFile ini(settingsPath());
    const QString user = readSystemText(ini, SystemKey::PendingUser);
    const QString guid = readSystemText(ini, SystemKey::PendingUnit);
    // Without a unit the settings were not replaced yet: they agree with the database.
    std::optional<bool> done = true;
    if (!guid.isEmpty())
        done = stored(user, guid);
    if (!done) {
        if (error)
            *error = QString();
        return Recovery::Failed;
    }
    if (*done) {
        QFile::remove(undo);
        return Recovery::Finished;
    }
    // The unit's rows were rolled back: the settings go back to what they were before it, in one
    // rename over the file, so that a kill here too leaves one whole file.
    if (::rename(QFile::encodeName(undo).constData(), QFile::encodeName(settingsPath()).constData()) != 0) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2")
                         .arg(QDir::toNativeSeparators(settingsPath()),
                              QString::fromLocal8Bit(std::strerror(errno)));
        return Recovery::Failed;
    }
    return Recovery::Undone;
}
