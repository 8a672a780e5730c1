#include "TradingPanel.h"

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

constexpr AccountField kLineFields[] = {
    AccountField::edtkyzj, AccountField::edtcc,   AccountField::edtcbj,   AccountField::edtdqj,
    AccountField::edtzxsz, AccountField::edtzzc,  AccountField::edtfdyl,  AccountField::edtylb,
    AccountField::edtzdkm, AccountField::edtsxf,  AccountField::edtcszj,  AccountField::edtzhmc,
    AccountField::edtjycs, AccountField::edtylcs, AccountField::edtjycgl, AccountField::edtyjl,
    AccountField::edtyhsl, AccountField::edtqtfy,
};

} // namespace

TradingPanel::TradingPanel(const TradingControls& controls, QObject* parent)
    : QObject(parent), m_c(controls) {
    using F = AccountField;
    auto set = [this](F f, QWidget* w) { m_widgets[std::size_t(f)] = w; };
    set(F::edtkyzj, m_c.edtkyzj);
    set(F::edtcc, m_c.edtcc);
    set(F::edtcbj, m_c.edtcbj);
    set(F::edtdqj, m_c.edtdqj);
    set(F::edtzxsz, m_c.edtzxsz);
    set(F::edtzzc, m_c.edtzzc);
    set(F::edtfdyl, m_c.edtfdyl);
    set(F::edtylb, m_c.edtylb);
    set(F::edtzdkm, m_c.edtzdkm);
    set(F::edtmmsl, m_c.edtmmsl);
    set(F::edtsxf, m_c.edtsxf);
    set(F::edtcszj, m_c.edtcszj);
    set(F::edtzhmc, m_c.edtzhmc);
    set(F::edtjycs, m_c.edtjycs);
    set(F::edtylcs, m_c.edtylcs);
    set(F::edtjycgl, m_c.edtjycgl);
    set(F::edtyjl, m_c.edtyjl);
    set(F::edtyhsl, m_c.edtyhsl);
    set(F::edtqtfy, m_c.edtqtfy);
    set(F::Label20, m_c.Label20);

    m_model.setTextListener([this](AccountField f, const QString& text) { showText(f, text); });
    m_model.setColourListener([this](AccountField f, FontColour c) { showColour(f, c); });
    // The model starts from what the controls show.
    for (AccountField f : kLineFields)
        m_model.setText(f, static_cast<QLineEdit*>(widgetOf(f))->text());
    m_model.setText(F::Label20, m_c.Label20->text());
    m_model.setBuyFraction(m_c.cbb1->currentIndex());
    m_model.setSellFraction(m_c.cbb2->currentIndex());
    connectControls();
}

TradingPanel::~TradingPanel() = default;

QWidget* TradingPanel::widgetOf(AccountField field) const {
    return m_widgets[std::size_t(field)];
}

void TradingPanel::connectControls() {
    for (AccountField f : kLineFields) {
        auto* edit = static_cast<QLineEdit*>(widgetOf(f));
        connect(edit, &QLineEdit::textChanged, this,
                [this, f](const QString& text) { m_model.setText(f, text); });
    }
    connect(m_c.edtmmsl, &QDoubleSpinBox::textChanged, this,
            [this](const QString& text) { m_model.setText(AccountField::edtmmsl, text); });
    for (QLineEdit* e : {m_c.edtfdyl, m_c.edtylb})
        e->installEventFilter(this);

    connect(m_c.cbb1, &QComboBox::currentIndexChanged, this, [this](int i) { m_model.setBuyFraction(i); });
    connect(m_c.cbb2, &QComboBox::currentIndexChanged, this, [this](int i) { m_model.setSellFraction(i); });
    connect(m_c.cbb1, &QComboBox::activated, this, [this] { cbb1Click(); });
    connect(m_c.cbb2, &QComboBox::activated, this, [this] { cbb2Click(); });
    connect(m_c.ComboBox1, &QComboBox::currentTextChanged, this, &TradingPanel::ComboBox1Change);
    connect(m_c.Button4, &QPushButton::clicked, this, &TradingPanel::Button4Click);

    // The numeric key filter: an editable box types into its line edit.
    for (QObject* o : {static_cast<QObject*>(m_c.edtyjl), static_cast<QObject*>(m_c.edtyhsl),
                       static_cast<QObject*>(m_c.edtqtfy), static_cast<QObject*>(m_c.edtksh),
                       static_cast<QObject*>(m_c.edt1)})
        o->installEventFilter(this);
    if (QLineEdit* edit = m_c.ComboBox1->lineEdit())
        edit->installEventFilter(this);
}

void TradingPanel::showText(AccountField field, const QString& text) {
    switch (field) {
    case AccountField::RzLEDDisplay1:
        if (m_led)
            m_led(text);
        return;
    case AccountField::Label20:
        m_c.Label20->setText(text);
        return;
    case AccountField::edtmmsl:
        if (text.isEmpty())
            m_c.edtmmsl->clear();
        else
            m_c.edtmmsl->setValue(readDouble(QStringView(text), 0));
        return;
    default:
        static_cast<QLineEdit*>(widgetOf(field))->setText(text);
    }
}

void TradingPanel::showColour(AccountField field, FontColour colour) {
    QWidget* w = widgetOf(field);
    if (!w)
        return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Text, colour == FontColour::Default ? QPalette().color(QPalette::Text)
                                                               : QColor::fromRgb(fontRgb(colour)));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Text));
    w->setPalette(pal);
}

void TradingPanel::setFractions(int buyIndex, int sellIndex) {
    m_storedSellFraction = sellIndex;
    m_storedBuyFraction = buyIndex;
    m_c.cbb2->setCurrentIndex(sellIndex >= 0 && sellIndex < m_c.cbb2->count() ? sellIndex : -1);
    m_c.cbb1->setCurrentIndex(buyIndex >= 0 && buyIndex < m_c.cbb1->count() ? buyIndex : -1);
}

int TradingPanel::buyFractionToSave() const {
    return m_c.cbb1->currentIndex() >= 0 ? m_c.cbb1->currentIndex() : m_storedBuyFraction;
}

int TradingPanel::sellFractionToSave() const {
    return m_c.cbb2->currentIndex() >= 0 ? m_c.cbb2->currentIndex() : m_storedSellFraction;
}

void TradingPanel::Button4Click() {
    m_c.edtyjl->setText(QStringLiteral("3"));
    m_c.edtyhsl->setText(QStringLiteral("1.5"));
    m_c.edtqtfy->setText(QStringLiteral("5"));
}

void TradingPanel::cbb1Click() {
    ::cbb1Click(m_model);
}

void TradingPanel::cbb2Click() {
    ::cbb2Click(m_model);
}

void TradingPanel::ComboBox1Change(const QString& text) {
    if (m_capital)
        m_capital(text);
}

void TradingPanel::setTradeAllowed(bool buy, bool sell) {
    m_c.btnBuy->setEnabled(buy);
    m_c.btnSell->setEnabled(sell);
}

QChar TradingPanel::edtma1KeyPress(QChar key) {
    if (key.isDigit() || key == u'.' || key == u'\b' || key == u'\r' || key == u'\n')
        return key;
    return u'0';
}

bool TradingPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_c.edtfdyl || watched == m_c.edtylb) {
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
    const QChar replaced = edtma1KeyPress(text[0]);
    if (replaced == text[0])
        return QObject::eventFilter(watched, event);
    QKeyEvent zero(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, QString(replaced));
    QCoreApplication::sendEvent(watched, &zero);
    return true;
}
