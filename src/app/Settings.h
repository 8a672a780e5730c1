#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class IniFile;

// Everything config.ini keeps for one user, plus the two keys of the shared section that the
// main window reads and writes. Texts stay exactly as the controls show them.
struct UserSettings {
    QString accountName = QStringLiteral("账户一");
    QString cash = QStringLiteral("10000");      // available cash; also the initial-capital box
    QString startLineText = QStringLiteral("1"); // the saved last row, as text, for the start-line box
    QString stockCode;
    QString position = QStringLiteral("0");
    QString costPrice = QStringLiteral("0");
    int sellFraction = 0;
    int buyFraction = 0;
    int showDate = 0; // 0: show dates; 1: random training mode
    std::array<QString, 7> ma{QStringLiteral("5"),  QStringLiteral("10"),  QStringLiteral("20"),
                              QStringLiteral("60"), QStringLiteral("120"), QStringLiteral("250"),
                              QStringLiteral("999")};
    std::array<QString, 3> macd{QStringLiteral("26"), QStringLiteral("12"), QStringLiteral("9")};
    QString commission = QStringLiteral("3"); // per mille
    QString stampTax = QStringLiteral("1.5"); // per mille
    QString otherFees = QStringLiteral("5");  // per order
    int skin = 1;
    bool drawingTools = true;
    QString initialCapital = QStringLiteral("10000");
    QString dateFormat = QStringLiteral("yyyymmdd"); // shared by all users
    int tradeInterval = 0;
    int tradeCount = 1;
    int winCount = 0;
    int trainingCycles = 1;
    int startRow = 3;          // first replayed file line
    int endRow = 3;            // last file line on the chart
    QString riskPercent;       // percent of total assets a buy with a stop-loss risks; empty: off
    int reviewed = 0;          // 1: the stretch was reviewed, so the next start is a new random one
    bool higherPeriod = false; // the chart of the next larger period is shown
};

extern const QString kSystemSection; // "系统设置"

// The settings file: AppDir() + "config.ini", built here only.
QString settingsPath();

// Reads a user's section (and the date format of the shared section). pickCode draws the
// default stock code; it runs at every load, before the key is read, even when the key exists.
UserSettings readUserSettings(const IniFile& ini, const QString& userName,
                              const std::function<QString()>& pickCode);

// Writes a user's section and the account name and date format of the shared section, in the
// order the program has always written them. The caller saves the file.
void writeUserSettings(IniFile& ini, const QString& userName, const UserSettings& s);

// The user's initial capital ("初始资金"), read and written through the same key table.
QString readInitialCapital(const IniFile& ini, const QString& userName);
void writeInitialCapital(IniFile& ini, const QString& userName, const QString& text);

// The keys of the shared section "系统设置" besides those a user's settings write there: the login
// window's remembered name and password, and an installation's own constants behind stored digests
// and remembered passwords. They are read and written through the same key table.
enum class SystemKey {
    LoginName,        // "名称": the name last typed at login
    LoginPassword,    // "密码": the remembered password, scrambled
    RememberPassword, // "记住密码": 1 to remember it
    ChainWordA,       // "摘要初值A" ... "摘要初值D": the digest's starting words
    ChainWordB,
    ChainWordC,
    ChainWordD,
    ScrambleInitial,    // "密码初始密钥"
    ScrambleMultiplier, // "密码乘数"
    ScrambleAddend,     // "密码加数"
    PendingUser,        // "待确认用户": the user of the last order or reset saved with the settings
    PendingUnit,        // "待确认记录": its journal row's guid (a reset: its first snapshot's)
};
// The key's name as config.ini spells it.
QString systemKeyName(SystemKey key);
QString readSystemText(const IniFile& ini, SystemKey key, const QString& def = {});
bool readSystemBool(const IniFile& ini, SystemKey key, bool def);
void writeSystemText(IniFile& ini, SystemKey key, const QString& value);
void writeSystemBool(IniFile& ini, SystemKey key, bool value);

// The copy of config.ini as it was before an order or a reset saved it: AppDir() + "config.ini.undo".
QString settingsUndoPath();

// At login: a copy left by an order or a reset that did not finish (the program ended between the
// settings and the database's commit) is settled. When the database holds the unit's row
// (`stored(user, guid)`), the settings agree with it and the copy goes (Finished); when it does
// not, the copy goes back over config.ini (Undone), so that the account agrees with the journal.
// A database error leaves both files as they are (Failed, with the text to show in *error).
enum class Recovery { Nothing, Finished, Undone, Failed };
Recovery
recoverSettings(const std::function<std::optional<bool>(const QString& user, const QString& guid)>& stored,
                QString* error);

// Saves settings to config.ini (settingsPath()) and can put the file back as it was before the last
// save: an order or a reset saves the settings inside its database transaction and puts them back
// when the commit fails. Errors are the text to show: "Cannot write <path>: <reason>" (or
// "Cannot read …" when the file as it is cannot be read).
class SettingsFile {
public:
    // Writes a user's settings (writeUserSettings) over the file as it is on disk now.
    bool saveUser(const QString& userName, const UserSettings& s, QString* error);
    // Writes a user's settings as an order or a reset stores them, before its database commit: first
    // the file as it is now to settingsUndoPath(), then the settings with the unit's user and guid
    // (PendingUser, PendingUnit). After the commit unitStored() drops the copy; should the program
    // end between the two, recoverSettings() at the next login finishes or undoes the unit.
    bool saveUnit(const QString& userName, const UserSettings& s, const QString& unitGuid, QString* error);
    void unitStored();
    // Writes the initial capital alone.
    bool saveInitialCapital(const QString& userName, const QString& text, QString* error);
    // Writes keys of the shared section alone.
    bool saveSystem(const std::function<void(IniFile&)>& write, QString* error);
    // The file as it was before the last save: its bytes written back, or removed when there was none,
    // and the copy of a unit dropped; when the file cannot be put back, the copy stays for
    // recoverSettings() at the next login.
    void restore();
    // The reason the last save failed, without the path ("Permission denied").
    const QString& lastReason() const { return m_reason; }

private:
    // Reads the file as it is, hands its bytes to beforeReplacing (which may refuse), applies change
    // and replaces the file.
    bool save(const std::function<void(IniFile&)>& change, QString* error,
              const std::function<bool(const QByteArray& before, QString* error)>& beforeReplacing = {});
    bool m_saved = false;
    bool m_existed = false;
    QByteArray m_before;
    QString m_reason;
};
