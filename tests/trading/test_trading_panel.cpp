/*
 * Checks the trading panel as a user would see it, by rendering widgets and sending key events.
 * Panel lays the trade and Account tabs out in one window with the settings tab hidden inside it,
 * then binds a TradingPanel to all three. One test sets each skin's style sheet, drives the
 * panel's AccountModel and counts rendered pixels near the expected colours. The other types
 * characters into the commission box and compares the text it ends up with.
 */
#include "AccountTab.h"
#include "SettingsTab.h"
#include "Skins.h"
#include "TradeTab.h"
#include "TradingPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QtTest>

#include <cstdlib>
#include <memory>

using F = AccountField;

namespace {

// The trade and Account tabs side by side, bound to a panel, as the main window shows them.
struct Panel {
    // Parent of every tab, so deleting the window deletes them; the tab pointers are raw and never
    // deleted directly.
    QWidget window;
    TradeTab* trade = new TradeTab;
    AccountTab* account = new AccountTab;
    SettingsTab* settings = new SettingsTab;
    // Declared after the window, so it is destroyed first, while the tabs it holds references to
    // still exist.
    std::unique_ptr<TradingPanel> panel;

    Panel() {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(trade);
        layout->addWidget(account);
        // Parented so the window deletes it and window.findChild can reach its boxes; hidden and
        // kept out of the layout.
        settings->setParent(&window);
        settings->hide();
        // Built only after all three tabs exist, because the panel takes them by reference.
        panel = std::make_unique<TradingPanel>(*trade, *account, *settings);
    }
    // Looks a box up by the object name fieldName gives the field, anywhere under the window;
    // returns null when no box has that name.
    QLineEdit* box(F field) const { return window.findChild<QLineEdit*>(fieldName(field)); }
};

// Sum of the absolute RGB differences, ignoring alpha: 0xf0f0f0 against 0xffffff gives 15 + 15 +
// 15 = 45.
int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The pixels of the box's text area (inside its frame) close to `colour`.
int pixelsNear(QLineEdit* box, QColor colour) {
    // Renders the box as it currently looks, so the count reflects the style sheet and the text
    // colour actually applied.
    const QImage image = box->grab().toImage();
    // Shrinks the rectangle by 3 pixels on each side to leave out the frame.
    const QRect inside = QRect(QPoint(), box->size()).adjusted(3, 3, -3, -3);
    int n = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += distance(image.pixelColor(x, y), colour) <= 48;
    return n;
}

// Types each character as a key press carrying it, whatever keyboard would give it.
void type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        // Key_unknown carries no key code, so only the event's text can reach the box's filter.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // Delivered straight to the widget, so the test does not depend on focus or on an input
        // method.
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

class TestTradingPanel final : public QObject {
    Q_OBJECT

private slots:
    // Clears the application style sheet after every row, so the next row and the next test start
    // unskinned.
    void cleanup() { qApp->setStyleSheet(QString()); }
    void coloursShowUnderEverySkin_data();
    void coloursShowUnderEverySkin();
    void keyFilterLetsOnlyAsciiDigitsThrough_data();
    void keyFilterLetsOnlyAsciiDigitsThrough();
};

void TestTradingPanel::coloursShowUnderEverySkin_data() {
    QTest::addColumn<int>("skin");
    QTest::addColumn<QColor>("plainText"); // the skin's text colour in fields
    // The first column is the index passed to skinStyleSheet; the second is the text colour that
    // index gives field text.
    QTest::newRow("dark") << 0 << QColor(0xf0f0f0);
    QTest::newRow("light") << 1 << QColor(0x101010);
    QTest::newRow("jade") << 2 << QColor(0x0c2a21);
}

void TestTradingPanel::coloursShowUnderEverySkin() {
    QFETCH(int, skin);
    QFETCH(QColor, plainText);
    // Applied before the panel is built, so every widget is created under the skin.
    qApp->setStyleSheet(skinStyleSheet(skin));
    Panel p;
    p.window.show();
    // Grabbing before the window is exposed could render pixels the skin has not yet styled.
    QVERIFY(QTest::qWaitForWindowExposed(&p.window));
    AccountModel& model = p.panel->model();

    // A profit and a success rate above one half, then a loss and a rate of one half; the cash
    // box is never coloured and keeps the skin's colour.
    const QColor red(0xff0000), blue(0x0000ff), rateNotAbove(31, 241, 241);
    // The cash box is never coloured, so the later check expects the skin's plain text colour
    // there.
    model.setText(F::AvailableCash, QStringLiteral("8888.88"));
    // Counters are set before the success rate text: 2 wins in 3 trades is above one half.
    model.counters().TradeCount = 3;
    model.counters().WinCount = 2;
    model.setText(F::FloatingProfit, QStringLiteral("888.88"));
    model.setText(F::ProfitRatio, QStringLiteral("88.88%"));
    // Run after both the profit and the ratio texts are set, so it sees the new values.
    model.runProfitColouring();
    model.setText(F::SuccessRate, QStringLiteral("66.67%"));
    const QList<QPair<F, QColor>> first = {
        {F::FloatingProfit, red}, {F::ProfitRatio, red}, {F::SuccessRate, red}};
    for (const auto& [field, colour] : first) {
        QVERIFY2(pixelsNear(p.box(field), colour) >= 10, qPrintable(fieldName(field)));
        // Zero plain-text pixels shows the colouring replaced the skin's colour instead of being
        // drawn beside it.
        QCOMPARE(pixelsNear(p.box(field), plainText), 0);
    }
    QVERIFY(pixelsNear(p.box(F::AvailableCash), plainText) >= 10);

    model.setText(F::FloatingProfit, QStringLiteral("-888.88"));
    model.setText(F::ProfitRatio, QStringLiteral("-88.88%"));
    model.runProfitColouring();
    // With WinCount still 2, 4 trades put the rate at exactly one half, which must take the
    // not-above colour.
    model.counters().TradeCount = 4;
    model.setText(F::SuccessRate, QStringLiteral("50.00%"));
    const QList<QPair<F, QColor>> second = {
        {F::FloatingProfit, blue}, {F::ProfitRatio, blue}, {F::SuccessRate, rateNotAbove}};
    for (const auto& [field, colour] : second) {
        QVERIFY2(pixelsNear(p.box(field), colour) >= 10, qPrintable(fieldName(field)));
        QCOMPARE(pixelsNear(p.box(field), plainText), 0);
    }
}

void TestTradingPanel::keyFilterLetsOnlyAsciiDigitsThrough_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("digits, point, a letter") << "1a.5"
                                             << "10.5";
    // As the rows show, each rejected character appears as a 0: "1a.5" shows "10.5", two
    // Arabic-Indic digits show "00".
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("١٢") << "00";
    QTest::newRow("full-width digit") << QStringLiteral("３") << "0";
    QTest::newRow("Devanagari digit") << QStringLiteral("७") << "0";
    QTest::newRow("superscript two") << QStringLiteral("²") << "0";
}

void TestTradingPanel::keyFilterLetsOnlyAsciiDigitsThrough() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Panel p;
    p.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.window));
    QLineEdit* commission = p.box(F::Commission);
    // Emptied first, so the result depends only on what is typed.
    commission->clear();
    commission->setFocus();
    type(commission, typed);
    QCOMPARE(commission->text(), shown);
}

QTEST_MAIN(TestTradingPanel)
#include "test_trading_panel.moc"
