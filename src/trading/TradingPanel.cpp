/*
 * Keeps an account model and the trade, account and settings tab controls in step. The constructor
 * fills a table from each field to its control, sets the model's text and colour listeners, seeds
 * the model from what the controls show and only then connects the controls. After that, each edit
 * of a control goes into the model through its signal, and each text or colour the model reports
 * is routed by showText and showColour to the field's control, to the LED sink or to the fee
 * caption. An event filter turns non-numeric keys in the fee and amount boxes into "0" and reruns
 * the profit colouring when the mouse enters or leaves the two profit boxes.
 */
#include "TradingPanel.h"

#include "AccountTab.h"
#include "SettingsTab.h"
#include "TradeTab.h"
#include "ui_AccountTab.h"
#include "ui_SettingsTab.h"
#include "ui_TradeTab.h"

#include "NumberText.h"
#include "Sizing.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Only fields whose control is a QLineEdit belong here, since the seeding and connecting loops
// cast to QLineEdit. OrderQuantity (a spin box) and FeeCaption (a label) are handled on their own,
// and TradeCountLed has no control.
constexpr AccountField kLineFields[] = {
    AccountField::AvailableCash,  AccountField::SharesHeld,     AccountField::CostPrice,
    AccountField::CurrentPrice,   AccountField::MarketValue,    AccountField::TotalAssets,
    AccountField::FloatingProfit, AccountField::ProfitRatio,    AccountField::MaxAffordable,
    AccountField::LastFee,        AccountField::CycleStartCash, AccountField::AccountName,
    AccountField::TradeCountText, AccountField::WinCountText,   AccountField::SuccessRate,
    AccountField::Commission,     AccountField::StampTax,       AccountField::OtherFees,
};

} // namespace

TradingPanel::TradingPanel(TradeTab& trade, AccountTab& account, SettingsTab& settings, QObject* parent)
    : QObject(parent), m_trade(trade.ui()), m_account(account.ui()), m_settings(settings.ui()) {
    using F = AccountField;
    // Fields that are never set, such as TradeCountLed, keep the null entry from m_widgets'
    // value-initialisation.
    auto set = [this](F f, QWidget* w) { m_widgets[std::size_t(f)] = w; };
    set(F::AvailableCash, m_trade.edtkyzj);
    set(F::SharesHeld, m_trade.edtcc);
    set(F::CostPrice, m_trade.edtcbj);
    set(F::CurrentPrice, m_trade.edtdqj);
    set(F::MarketValue, m_trade.edtzxsz);
    set(F::TotalAssets, m_trade.edtzzc);
    set(F::FloatingProfit, m_trade.edtfdyl);
    set(F::ProfitRatio, m_trade.edtylb);
    set(F::MaxAffordable, m_trade.edtzdkm);
    set(F::OrderQuantity, m_trade.edtmmsl);
    set(F::LastFee, m_account.edtsxf);
    set(F::CycleStartCash, m_account.edtcszj);
    set(F::AccountName, m_account.edtzhmc);
    set(F::TradeCountText, m_account.edtjycs);
    set(F::WinCountText, m_account.edtylcs);
    set(F::SuccessRate, m_account.edtjycgl);
    set(F::Commission, m_settings.edtyjl);
    set(F::StampTax, m_settings.edtyhsl);
    set(F::OtherFees, m_settings.edtqtfy);
    set(F::FeeCaption, m_account.Label20);

    // The listeners are set before the seeding, so any text the model produces while being seeded
    // reaches its control. connectControls runs last, so those writes are not fed back into the
    // model.
    m_model.setTextListener([this](AccountField f, const QString& text) { showText(f, text); });
    m_model.setColourListener([this](AccountField f, FontColour c) { showColour(f, c); });
    // The model starts from what the controls show.
    for (AccountField f : kLineFields)
        m_model.setText(f, static_cast<QLineEdit*>(widgetOf(f))->text());
    m_model.setText(F::FeeCaption, m_account.Label20->text());
    m_model.setBuyFraction(m_trade.cbb1->currentIndex());
    m_model.setSellFraction(m_trade.cbb2->currentIndex());
    connectControls();
}

TradingPanel::~TradingPanel() = default;

// Returns null for a field that has no control.
QWidget* TradingPanel::widgetOf(AccountField field) const {
    return m_widgets[std::size_t(field)];
}

void TradingPanel::connectControls() {
    for (AccountField f : kLineFields) {
        auto* edit = static_cast<QLineEdit*>(widgetOf(f));
        connect(edit, &QLineEdit::textChanged, this,
                [this, f](const QString& text) { m_model.setText(f, text); });
    }
    connect(m_trade.edtmmsl, &QDoubleSpinBox::textChanged, this,
            [this](const QString& text) { m_model.setText(AccountField::OrderQuantity, text); });
    for (QLineEdit* e : {m_trade.edtfdyl, m_trade.edtylb})
        e->installEventFilter(this);

    connect(m_trade.cbb1, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_model.setBuyFraction(i); });
    connect(m_trade.cbb2, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_model.setSellFraction(i); });
    // activated is emitted only on a user's choice, not on setCurrentIndex, so setFractions and
    // the settings load do not size an order; currentIndexChanged above still tells the model of
    // every index change.
    connect(m_trade.cbb1, &QComboBox::activated, this, [this] { cbb1Click(); });
    connect(m_trade.cbb2, &QComboBox::activated, this, [this] { cbb2Click(); });
    connect(m_settings.ComboBox1, &QComboBox::currentTextChanged, this, &TradingPanel::initialCapitalChanged);
    // The three texts set by resetFees come back into the model through the textChanged
    // connections made above.
    connect(m_settings.Button4, &QPushButton::clicked, this, &TradingPanel::resetFees);

    // The numeric key filter: an editable box types into its line edit.
    for (QObject* o : {static_cast<QObject*>(m_settings.edtyjl), static_cast<QObject*>(m_settings.edtyhsl),
                       static_cast<QObject*>(m_settings.edtqtfy), static_cast<QObject*>(m_account.edtksh),
                       static_cast<QObject*>(m_settings.edt1)})
        o->installEventFilter(this);
    if (QLineEdit* edit = m_settings.ComboBox1->lineEdit())
        edit->installEventFilter(this);
}

// The default case expects a field whose control is a QLineEdit.
void TradingPanel::showText(AccountField field, const QString& text) {
    switch (field) {
    case AccountField::TradeCountLed:
        if (m_led)
            m_led(text);
        return;
    case AccountField::FeeCaption:
        m_account.Label20->setText(text);
        return;
    // An empty text clears the spin box rather than setting it to a number.
    case AccountField::OrderQuantity:
        if (text.isEmpty())
            m_trade.edtmmsl->clear();
        else
            m_trade.edtmmsl->setValue(readDouble(QStringView(text), 0));
        return;
    default:
        static_cast<QLineEdit*>(widgetOf(field))->setText(text);
    }
}

void TradingPanel::showColour(AccountField field, FontColour colour) {
    QWidget* w = widgetOf(field);
    if (!w)
        return;
    // A palette colour would lose to the skin's application-wide sheet; the box's own sheet wins
    // over it and leaves the rest of the skin's look in place. The selector keeps the colour off
    // the box's context menu, which is its child. The default colour is the skin's.
    const QString sheet =
        colour == FontColour::Default
            ? QString()
            : QStringLiteral("%1 { color: %2; }")
                  .arg(QLatin1String(w->metaObject()->className()), QColor::fromRgb(fontRgb(colour)).name());
    // A new sheet polishes the box again: only when the colour changed.
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
}

void TradingPanel::setFractions(int buyIndex, int sellIndex) {
    m_storedSellFraction = sellIndex;
    m_storedBuyFraction = buyIndex;
    // A stored index outside the box's items, say 5 in a box of four, selects nothing (-1). The
    // stored 5 is still what sellFractionToSave returns while nothing is selected.
    m_trade.cbb2->setCurrentIndex(sellIndex >= 0 && sellIndex < m_trade.cbb2->count() ? sellIndex : -1);
    m_trade.cbb1->setCurrentIndex(buyIndex >= 0 && buyIndex < m_trade.cbb1->count() ? buyIndex : -1);
}

int TradingPanel::buyFractionToSave() const {
    return m_trade.cbb1->currentIndex() >= 0 ? m_trade.cbb1->currentIndex() : m_storedBuyFraction;
}

int TradingPanel::sellFractionToSave() const {
    return m_trade.cbb2->currentIndex() >= 0 ? m_trade.cbb2->currentIndex() : m_storedSellFraction;
}

void TradingPanel::resetFees() {
    m_settings.edtyjl->setText(QStringLiteral("3"));
    m_settings.edtyhsl->setText(QStringLiteral("1.5"));
    m_settings.edtqtfy->setText(QStringLiteral("5"));
}

// The leading :: calls the namespace-scope function; an unqualified call would resolve to this
// member and recurse.
void TradingPanel::cbb1Click() {
    ::cbb1Click(m_model);
}

void TradingPanel::cbb2Click() {
    ::cbb2Click(m_model);
}

void TradingPanel::initialCapitalChanged(const QString& text) {
    // With no sink set, the text is dropped.
    if (m_capital)
        m_capital(text);
}

void TradingPanel::setTradeAllowed(bool buy, bool sell) {
    m_trade.btnBuy->setEnabled(buy);
    m_trade.btnSell->setEnabled(sell);
}

// Backspace, CR and LF pass so that editing and Enter keep working. Every other character, letters
// and non-ASCII digits included, maps to '0'.
QChar TradingPanel::filterKey(QChar key) {
    // Only the ASCII digits: the texts are read as numbers in that script alone.
    if ((key >= u'0' && key <= u'9') || key == u'.' || key == u'\b' || key == u'\r' || key == u'\n')
        return key;
    return u'0';
}

bool TradingPanel::eventFilter(QObject* watched, QEvent* event) {
    // The profit boxes only recolour on Enter and Leave; their events are never consumed.
    if (watched == m_trade.edtfdyl || watched == m_trade.edtylb) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
            m_model.runProfitColouring();
        return QObject::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Keys without a character (arrows, Delete) and control keys (Tab, Ctrl shortcuts) keep their
    // meaning; every other character that is not a digit or "." becomes "0".
    if (text.size() != 1 || (text[0].category() == QChar::Other_Control && text[0] != u'\b'))
        return QObject::eventFilter(watched, event);
    const QChar replaced = filterKey(text[0]);
    if (replaced == text[0])
        return QObject::eventFilter(watched, event);
    // Typing "a" sends this Key_0 press with text "0" to the same object. It passes through this
    // filter again, where filterKey('0') returns '0', so it goes on to the box without recursing.
    // The original key is then swallowed by returning true.
    QKeyEvent zero(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, QString(replaced));
    QCoreApplication::sendEvent(watched, &zero);
    return true;
}
