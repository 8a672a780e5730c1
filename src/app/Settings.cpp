#include "Settings.h"

#include "IniFile.h"

const QString kSystemSection = QStringLiteral("系统设置");

namespace {
const char16_t* const kMaKeys[] = {u"MA1", u"MA2", u"MA3", u"MA4", u"MA5", u"MA6", u"MA7"};
const char16_t* const kMacdKeys[] = {u"MACD1", u"MACD2", u"MACD3"};
} // namespace

UserSettings readUserSettings(const IniFile& ini, const QString& user,
                              const std::function<QString()>& pickCode) {
    UserSettings d; // the defaults
    UserSettings s;
    s.accountName = ini.readString(user, QStringLiteral("账户名称"), d.accountName);
    s.cash = ini.readString(user, QStringLiteral("可用资金"), d.cash);
    s.startLineText = ini.readString(user, QStringLiteral("当前行"), d.startLineText);
    const QString randomCode = pickCode ? pickCode() : QString();
    s.stockCode = ini.readString(user, QStringLiteral("股票代码"), randomCode);
    s.position = ini.readString(user, QStringLiteral("持仓"), d.position);
    s.costPrice = ini.readString(user, QStringLiteral("成本价"), d.costPrice);
    s.sellFraction = ini.readInteger(user, QStringLiteral("卖出仓位"), d.sellFraction);
    s.buyFraction = ini.readInteger(user, QStringLiteral("买入仓位"), d.buyFraction);
    s.showDate = ini.readInteger(user, QStringLiteral("是否显示日期"), d.showDate);
    for (size_t i = 0; i < s.ma.size(); ++i)
        s.ma[i] = ini.readString(user, QString::fromUtf16(kMaKeys[i]), d.ma[i]);
    for (size_t i = 0; i < s.macd.size(); ++i)
        s.macd[i] = ini.readString(user, QString::fromUtf16(kMacdKeys[i]), d.macd[i]);
    s.commission = ini.readString(user, QStringLiteral("佣金率"), d.commission);
    s.stampTax = ini.readString(user, QStringLiteral("印花税率"), d.stampTax);
    s.otherFees = ini.readString(user, QStringLiteral("其他费用"), d.otherFees);
    s.skin = ini.readInteger(user, QStringLiteral("皮肤"), d.skin);
    s.drawingTools = ini.readBool(user, QStringLiteral("划线工具"), d.drawingTools);
    s.initialCapital = ini.readString(user, QStringLiteral("初始资金"), d.initialCapital);
    s.dateFormat = ini.readString(kSystemSection, QStringLiteral("日期格式"), d.dateFormat);
    s.tradeInterval = ini.readInteger(user, QStringLiteral("交易日"), d.tradeInterval);
    s.tradeCount = ini.readInteger(user, QStringLiteral("交易次数"), d.tradeCount);
    s.winCount = ini.readInteger(user, QStringLiteral("盈利次数"), d.winCount);
    s.trainingCycles = ini.readInteger(user, QStringLiteral("训练周期"), d.trainingCycles);
    s.startRow = ini.readInteger(user, QStringLiteral("开始行"), d.startRow);
    s.endRow = ini.readInteger(user, QStringLiteral("当前行"), d.endRow);
    return s;
}

void writeUserSettings(IniFile& ini, const QString& user, const UserSettings& s) {
    ini.writeString(user, QStringLiteral("可用资金"), s.cash);
    ini.writeString(kSystemSection, QStringLiteral("账户名称"), s.accountName);
    ini.writeString(kSystemSection, QStringLiteral("日期格式"), s.dateFormat);
    ini.writeString(user, QStringLiteral("持仓"), s.position);
    ini.writeString(user, QStringLiteral("成本价"), s.costPrice);
    ini.writeInteger(user, QStringLiteral("当前行"), s.endRow);
    ini.writeInteger(user, QStringLiteral("开始行"), s.startRow);
    ini.writeString(user, QStringLiteral("股票代码"), s.stockCode);
    ini.writeInteger(user, QStringLiteral("交易日"), s.tradeInterval);
    ini.writeInteger(user, QStringLiteral("交易次数"), s.tradeCount);
    ini.writeInteger(user, QStringLiteral("盈利次数"), s.winCount);
    ini.writeInteger(user, QStringLiteral("皮肤"), s.skin);
    ini.writeString(user, QStringLiteral("MA1"), s.ma[0]);
    ini.writeInteger(user, QStringLiteral("训练周期"), s.trainingCycles);
    for (size_t i = 1; i < s.ma.size(); ++i)
        ini.writeString(user, QString::fromUtf16(kMaKeys[i]), s.ma[i]);
    for (size_t i = 0; i < s.macd.size(); ++i)
        ini.writeString(user, QString::fromUtf16(kMacdKeys[i]), s.macd[i]);
    ini.writeString(user, QStringLiteral("佣金率"), s.commission);
    ini.writeString(user, QStringLiteral("印花税率"), s.stampTax);
    ini.writeString(user, QStringLiteral("其他费用"), s.otherFees);
    ini.writeString(user, QStringLiteral("初始资金"), s.initialCapital);
    ini.writeInteger(user, QStringLiteral("卖出仓位"), s.sellFraction);
    ini.writeInteger(user, QStringLiteral("买入仓位"), s.buyFraction);
    ini.writeInteger(user, QStringLiteral("是否显示日期"), s.showDate);
    ini.writeBool(user, QStringLiteral("划线工具"), s.drawingTools);
}
