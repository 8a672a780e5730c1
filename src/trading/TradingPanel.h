#pragma once

#include "AccountModel.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class AccountTab;
class SettingsTab;
class TradeTab;
namespace Ui {
class AccountTab;
class SettingsTab;
class TradeTab;
} // namespace Ui

// Binds the account to its controls: every real change of the model is written into its control
// in the order it happens (texts, font colours, the fee caption), and every change a user or
// other code makes to a control goes to the model, whose handlers then run. The LED of the
// journal tab is not among the controls: its texts go to setLedSink().
class TradingPanel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TradingPanel)

public:
    // The account's controls lie on the trade, Account and system-settings tabs, which must outlive
    // the panel.
    TradingPanel(TradeTab& trade, AccountTab& account, SettingsTab& settings, QObject* parent = nullptr);
    ~TradingPanel() override;

    AccountModel& model() { return m_model; }

    // Where the texts of RzLEDDisplay1 go (an empty text clears it).
    void setLedSink(std::function<void(const QString&)> sink) { m_led = std::move(sink); }
    // Told of every change of the initial-capital box's text (the window stores it at once).
    void setInitialCapitalSink(std::function<void(const QString&)> sink) { m_capital = std::move(sink); }

    // A field as the settings load or other code sets it: runs its handler on a real change.
    void setText(AccountField field, const QString& text) { m_model.setText(field, text); }
    // The fraction boxes as the settings load sets them (no sizing runs). A stored index that
    // names no item selects nothing, and is what the save writes back while nothing is selected.
    void setFractions(int buyIndex, int sellIndex);
    int buyFractionToSave() const;
    int sellFractionToSave() const;

    // "reNew": the fees back to 3, 1.5 and 5 per mille, per mille and money.
    void resetFees();
    // The buy and sell boxes' selections: size the next order's quantity.
    void cbb1Click();
    void cbb2Click();
    // The initial-capital box's text changed.
    void initialCapitalChanged(const QString& text);
    // Buy and sell enabled as the replay's limit rule says.
    void setTradeAllowed(bool buy, bool sell);

    // The numeric key filter: digits, ".", Backspace and Enter pass; any other character
    // becomes "0". Returns the character to insert (or the same key), for tests.
    static QChar filterKey(QChar key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widgetOf(AccountField field) const;
    void showText(AccountField field, const QString& text);
    void showColour(AccountField field, FontColour colour);
    void connectControls();

    Ui::TradeTab& m_trade;
    Ui::AccountTab& m_account;
    Ui::SettingsTab& m_settings;
    AccountModel m_model;
    std::function<void(const QString&)> m_led;
    std::function<void(const QString&)> m_capital;
    std::array<QWidget*, kAccountFieldCount> m_widgets{};
    bool m_filling = false; // the panel writes a fraction box: no sizing
    int m_storedBuyFraction = 0;
    int m_storedSellFraction = 0;
};
