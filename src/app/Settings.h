#pragma once

#include <QString>
#include <array>
#include <functional>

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
    int startRow = 3; // first replayed file line
    int endRow = 3;   // last file line on the chart
};

extern const QString kSystemSection; // "系统设置"

// Reads a user's section (and the date format of the shared section). pickCode draws the
// default stock code; it runs at every load, before the key is read, even when the key exists.
UserSettings readUserSettings(const IniFile& ini, const QString& userName,
                              const std::function<QString()>& pickCode);

// Writes a user's section and the account name and date format of the shared section, in the
// order the program has always written them. The caller saves the file.
void writeUserSettings(IniFile& ini, const QString& userName, const UserSettings& s);
