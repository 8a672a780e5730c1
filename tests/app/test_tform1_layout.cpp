// The main window's form: every control the handlers reach by name is there, with its caption,
// its accessible name (what UI automation finds it by) and the initial states the training
// relies on.
#include "ui_TForm1.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// The visible text of a control: a button's or label's text, a group's or menu's title.
QString captionOf(const QObject* o) {
    if (auto* a = qobject_cast<const QAction*>(o))
        return a->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(o))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(o))
        return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(o))
        return g->title();
    if (auto* m = qobject_cast<const QMenu*>(o))
        return m->title();
    return {};
}

QString accessibleName(const QObject* o) {
    if (auto* w = qobject_cast<const QWidget*>(o))
        return w->accessibleName();
    return o->property("accessibleName").toString();
}

// Reads the accessible description the same way as accessibleName: a widget's own property first,
// otherwise a property by that name, which is empty when unset. control() and tabs() compare the
// result against the expected description text.
QString accessibleDescription(const QObject* o) {
    if (auto* w = qobject_cast<const QWidget*>(o))
        return w->accessibleDescription();
    return o->property("accessibleDescription").toString();
}

// Lists the texts of a widget's actions in their stored order, with each separator written as "-"
// so menus_data can place separators among the entries. For a QMenuBar, each entry is a submenu's
// action, which carries the submenu's title.
QStringList actionTexts(const QWidget* w) {
    QStringList texts;
    for (const QAction* a : w->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

} // namespace

// Each private slot is a QTest test function, run in declaration order. A slot whose name ends in
// _data supplies the table rows for the slot of the same name without the suffix.
class TestTForm1Layout final : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test. All table-driven tests and the read-only checks share m_window.
    // Tests that trigger actions or show a window build their own copy, so their changes cannot
    // leak into the shared form.
    void initTestCase();

    void control_data();
    void control();
    void tabs_data();
    void tabs();
    void menus_data();
    void menus();
    void checkMarks_data();
    void checkMarks();
    void radioMenusAreExclusive();
    void periodMenuStaysOutOfTheMenuBar();
    void comboItems_data();
    void comboItems();
    void spinFields_data();
    void spinFields();
    void onlyTheQuantityIsEditableInTheAccount();
    void everyNamedObjectIsReachableOnce();
    void geometry();
    void statusPanels();

private:
    // Owns every control in the form through the Qt parent chain. m_ui only holds pointers into
    // this window, so m_ui is valid only after initTestCase has run setupUi.
    QMainWindow m_window;
    Ui::TForm1 m_ui;
};

void TestTForm1Layout::initTestCase() {
    m_ui.setupUi(&m_window);
}

// One row per control, tagged with its object name. Each row gives the class it must inherit, its
// caption (or a null string to skip the caption check) and its accessible description. The
// whitespace in these strings is significant, such as the trailing space in "equity curve ".
void TestTForm1Layout::control_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption"); // null: the control shows no caption of its own
    QTest::addColumn<QString>("description");

    // A nullptr caption becomes a null QString, so the caption is not checked. "" becomes an empty
    // but non-null QString, so the control must really show no text, as RzStatusPane2 and btn7
    // must.
    struct Row {
        const char *name, *cls, *caption, *description;
    };
    const Row rows[] = {
        // central page control and the Training tab
        {"pg2", "QTabWidget", nullptr, "central page control"},
        {"Chart1", "QWidget", nullptr, "Training chart"},
        {"StatusBar1", "QStatusBar", nullptr, "status bar"},
        {"edtgpdm", "QLineEdit", nullptr, "Code"},
        {"DBChart1", "QWidget", nullptr, "equity curve "},
        // transaction log
        {"RzStatusPane2", "QLabel", "", "status pane"},
        {"RzLEDDisplay1", "QLCDNumber", nullptr, "trade number"},
        {"RzStatusPane1", "QLabel", "Times", "Times"},
        {"dbgrdh1", "QTableView", nullptr, "transaction log"},
        {"btndc", "QPushButton", "Export", "Export"},
        // system settings
        {"Button5", "QPushButton", "reNew", "reNew"},
        {"Button6", "QPushButton", "renew", "renew"},
        {"Button4", "QPushButton", "reNew", "reNew"},
        {"grpInitialCapital", "QGroupBox", "The initial capital set", "The initial capital set"},
        {"ComboBox1", "QComboBox", nullptr, "The initial capital set"},
        {"grpSpeed", "QGroupBox", "Speed set", "Speed set"},
        {"edt1", "QLineEdit", nullptr, "Speed set"},
        {"grpFees", "QGroupBox", "Fees set", "Fees set"},
        {"edtyjl", "QLineEdit", nullptr, "commission(‰)"},
        {"lblyjl", "QLabel", "commission(‰)", "commission(‰)"},
        {"edtyhsl", "QLineEdit", nullptr, "tax(‰)"},
        {"lblyhsl", "QLabel", "tax(‰)", "tax(‰)"},
        {"edtqtfy", "QLineEdit", nullptr, "Other"},
        {"lblqtfy", "QLabel", "Other", "Other"},
        {"rgxz2", "QGroupBox", "dateRendered", "dateRendered"},
        {"rgxz2Yes", "QRadioButton", "Yes", "Yes"},
        {"rgxz2No", "QRadioButton", "no", "no"},
        {"mmoAbout", "QPlainTextEdit", nullptr, "About"},
        // tools panel
        {"bpnl1", "QGroupBox", "tools", "tools"},
        {"btn7", "QToolButton", "", "colour picker"},
        {"btn10", "QPushButton", "", "pointer"},
        {"btn6", "QPushButton", "line", "line"},
        {"btn8", "QPushButton", "square", "square"},
        {"btn11", "QPushButton", "Fibonacci Lines ", "Fibonacci Lines "},
        {"btn12", "QPushButton", "ellipse", "ellipse"},
        {"btn13", "QPushButton", "Clear ruling", "Clear ruling"},
        {"btn16", "QPushButton", "Hide/show", "Hide/show"},
        {"btn9", "QPushButton", "Delete the selected objects", "Delete the selected objects"},
        {"btn19", "QPushButton", "Enlarge", "Enlarge"},
        {"btn20", "QPushButton", "shrink", "shrink"},
        {"btn18", "QPushButton", "Renew", "Renew"},
        {"btn21", "QPushButton", "trading log", "trading log"},
        {"btn22", "QPushButton", "trading system", "trading system"},
        {"chklo", "QCheckBox", "The log switch ", "The log switch "},
        // trade tab
        {"PageControl1", "QTabWidget", nullptr, "right page control"},
        {"bskngrpbx7", "QGroupBox", "mock trading", "mock trading"},
        {"edtkyzj", "QLineEdit", nullptr, "available capital"},
        {"lblkyzj", "QLabel", "available capital", "available capital"},
        {"edtcc", "QLineEdit", nullptr, "position"},
        {"edtcbj", "QLineEdit", nullptr, "cost price"},
        {"edtdqj", "QLineEdit", nullptr, "current price"},
        {"edtzxsz", "QLineEdit", nullptr, "The latest value "},
        {"edtzzc", "QLineEdit", nullptr, "total assets"},
        {"edtfdyl", "QLineEdit", nullptr, "Floating profit"},
        {"edtylb", "QLineEdit", nullptr, "profit ratio"},
        {"edtzdkm", "QLineEdit", nullptr, "Biggest can buy"},
        {"edtmmsl", "QDoubleSpinBox", nullptr, "quantity"},
        {"lblPositionsSet", "QLabel", "positions set", "positions set"},
        {"cbb1", "QComboBox", nullptr, "positions set: buy"},
        {"cbb2", "QComboBox", nullptr, "positions set: sell"},
        {"btnBuy", "QPushButton", "&Buy", "&Buy"},
        {"btnSell", "QPushButton", "&Sell", "&Sell"},
        {"Btnsjhg", "QPushButton", "Random&R", "Random&R"},
        {"btnPlay", "QPushButton", "play(&Play)", "play(&Play)"},
        {"Memo1", "QPlainTextEdit", nullptr, "Trade reasons and the lesson"},
        {"bsSkinButton1", "QPushButton", "Add Tags", "Add Tags"},
        {"btnNext", "QPushButton", "Next ", "Next "},
        // Account tab
        {"bskngrpbx6", "QGroupBox", "start Line", "start Line"},
        {"edtksh", "QLineEdit", nullptr, "start Line"},
        {"btnKsh", "QPushButton", "Enter", "Enter"},
        {"Label20", "QLabel", "factorage", "factorage"},
        {"edtsxf", "QLineEdit", nullptr, "factorage"},
        {"grpAccount", "QGroupBox", " account", " account"},
        {"edtjycs", "QLineEdit", nullptr, "Trade Times"},
        {"edtylcs", "QLineEdit", nullptr, "Earnings number"},
        {"edtjycgl", "QLineEdit", nullptr, "Transaction success rate"},
        {"btn14", "QPushButton", "equity curve", "equity curve"},
        {"grpCashAccount", "QGroupBox", "cash account", "cash account"},
        {"edtcszj", "QLineEdit", nullptr, "The initial capital"},
        {"edtzhmc", "QLineEdit", nullptr, "Current user"},
        {"dtp1", "QDateEdit", nullptr, "Select Start Date"},
        {"selectdate1", "QPushButton", "Enter", "Enter"},
        {"edtRqgs", "QLineEdit", nullptr, "dateFormat"},
        {"lblRqgs", "QLabel", "dateFormat", "dateFormat"},
        // menu bar and menus
        {"bsSkinMainMenuBar1", "QMenuBar", nullptr, "main menu"},
        {"mnuSystem", "QMenu", "System", "System"},
        {"mnuStytle", "QMenu", "Stytle", "Stytle"},
        {"mnuCursor", "QMenu", "Cursor ", "Cursor "},
        {"mnuZoom", "QMenu", "Zoom", "Zoom"},
        {"mnuSkin", "QMenu", "Skin", "Skin"},
        {"mnuTools", "QMenu", "Tools", "Tools"},
        {"mnuHelp", "QMenu", "Help", "Help"},
        {"pmzqqh", "QMenu", "period", "period"},
        {"mnuChangePeriod", "QMenu", "changePeriod", "changePeriod"},
        {"mnuChangePeriodMin", "QMenu", "ChangePeriod", "ChangePeriod"},
        {"NAccount", "QAction", "account management", "account management"},
        {"N2", "QAction", "INITIALIZE", "INITIALIZE"},
        {"NRead", "QAction", "Read", "Read"},
        {"NSave", "QAction", "Save", "Save"},
        {"N29", "QAction", "data source", "data source"},
        {"NAppPath", "QAction", "AppPath", "AppPath"},
        {"NExit", "QAction", "Exit", "Exit"},
        {"N4", "QAction", "candle", "candle"},
        {"N5", "QAction", "bar", "bar"},
        {"N6", "QAction", "Close", "Close"},
        {"N8", "QAction", "standard", "standard"},
        {"N9", "QAction", "horizontal ", "horizontal "},
        {"N10", "QAction", "vertical ", "vertical "},
        {"N11", "QAction", "cross", "cross"},
        {"N24", "QAction", "enlarge", "enlarge"},
        {"N25", "QAction", "shrink", "shrink"},
        {"N26", "QAction", "Renew", "Renew"},
        {"N28", "QAction", "ChangeSkin", "ChangeSkin"},
        {"N44", "QAction", "White", "White"},
        {"N46", "QAction", "black", "black"},
        {"ncjl", "QAction", "Volume", "Volume"},
        {"N39", "QAction", "ruling", "ruling"},
        {"MACD4", "QAction", "MACD", "MACD"},
        {"NInstructions", "QAction", "instructions", "instructions"},
        {"NAboutUs", "QAction", "AboutUs", "AboutUs"},
        {"NDay", "QAction", "Day", "Day"},
        {"NWeek", "QAction", "week", "week"},
        {"NMonth", "QAction", "month", "month"},
        {"NSeason", "QAction", "season", "season"},
        {"NYear", "QAction", "Year", "Year"},
        {"N5Min", "QAction", "5M", "5M"},
        {"N15Min", "QAction", "15M", "15M"},
        {"N30min", "QAction", "30M", "30M"},
        {"N60min", "QAction", "60M", "60M"},
        {"N240min", "QAction", "240M", "240M"},
    };
    // Names and class names are plain ASCII and use fromLatin1. Captions and descriptions use
    // fromUtf8 because some contain "‰".
    for (const Row& r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << QString::fromLatin1(r.cls)
                              << (r.caption ? QString::fromUtf8(r.caption) : QString())
                              << QString::fromUtf8(r.description);
    // Adds two rows for each moving-average field. For i = 3, this gives edtma3, a QSpinBox with
    // no caption and description "MA3:", and lblma3, a QLabel whose caption and description are
    // both "MA3:".
    for (int i = 1; i <= 7; ++i) {
        const QString label = QStringLiteral("MA%1:").arg(i);
        QTest::addRow("edtma%d", i) << QStringLiteral("edtma%1").arg(i) << "QSpinBox" << QString() << label;
        QTest::addRow("lblma%d", i) << QStringLiteral("lblma%1").arg(i) << "QLabel" << label << label;
    }
    // The labels are indexed from i - 1, so macd1 gets "Fast:", macd2 gets "Slow:" and macd3 gets
    // "Ma:".
    const char* macdLabels[] = {"Fast:", "Slow:", "Ma:"};
    for (int i = 1; i <= 3; ++i)
        QTest::addRow("macd%d", i) << QStringLiteral("macd%1").arg(i) << "QSpinBox" << QString()
                                   << QString::fromLatin1(macdLabels[i - 1]);
}

void TestTForm1Layout::control() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(QString, description);

    // findChildren searches recursively, so this finds controls nested in tabs, group boxes and
    // menus. It also catches any second object, anywhere in the form, that shares the name.
    const QList<QObject*> found = m_window.findChildren<QObject*>(name);
    QCOMPARE(found.size(), 1);
    QObject* o = found.first();
    // inherits() also accepts subclasses, so a "QWidget" row such as Chart1 passes for any widget
    // type. On failure, the message shows the actual class.
    QVERIFY2(o->inherits(className.toLatin1().constData()), o->metaObject()->className());
    if (!caption.isNull())
        QCOMPARE(captionOf(o), caption);
    // The accessible name must equal the object name, because UI automation looks controls up by
    // it.
    QCOMPARE(accessibleName(o), name);
    QCOMPARE(accessibleDescription(o), description);
}

// For each tab widget, lists its page object names and tab captions in tab order. The description
// of each page must equal its caption.
void TestTForm1Layout::tabs_data() {
    QTest::addColumn<QString>("tabWidget");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QStringList>("captions");

    QTest::newRow("pg2") << "pg2" << QStringList{"tsTraining", "tsEquity", "tsLog", "tsSettings", "tsAbout"}
                         << QStringList{"Training", "equity curve ", "transaction log", "system settings",
                                        "About"};
    QTest::newRow("PageControl1") << "PageControl1" << QStringList{"tsTrade", "tsAccount"}
                                  << QStringList{"trade", "Account"};
    QTest::newRow("pgIndicators") << "pgIndicators" << QStringList{"tsMovingAverage", "tsMacd"}
                                  << QStringList{"Moving Average", "MACD"};
}

void TestTForm1Layout::tabs() {
    QFETCH(QString, tabWidget);
    QFETCH(QStringList, pages);
    QFETCH(QStringList, captions);

    auto* tabs = m_window.findChild<QTabWidget*>(tabWidget);
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), pages.size());
    // Every tab widget must open on its first page.
    QCOMPARE(tabs->currentIndex(), 0);
    for (int i = 0; i < tabs->count(); ++i) {
        QCOMPARE(tabs->widget(i)->objectName(), pages.at(i));
        QCOMPARE(tabs->tabText(i), captions.at(i));
        // Pages carry their object name as accessible name and their caption as description, like
        // the controls in control_data.
        QCOMPARE(tabs->widget(i)->accessibleName(), pages.at(i));
        QCOMPARE(tabs->widget(i)->accessibleDescription(), captions.at(i));
    }
}

// Lists the expected entries of the menu bar and of each menu, in order, with "-" marking a
// separator. Trailing spaces, as in "Cursor ", must match exactly.
void TestTForm1Layout::menus_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("menu bar") << "bsSkinMainMenuBar1"
                              << QStringList{"System", "Stytle", "Cursor ", "Zoom", "Skin", "Tools", "Help"};
    QTest::newRow("System") << "mnuSystem" << QStringList{"account management", "INITIALIZE", "Read", "Save",
                                                          "data source",        "AppPath",    "Exit"};
    QTest::newRow("Stytle") << "mnuStytle" << QStringList{"candle", "bar", "Close"};
    QTest::newRow("Cursor ") << "mnuCursor" << QStringList{"standard", "horizontal ", "vertical ", "cross"};
    QTest::newRow("Zoom") << "mnuZoom" << QStringList{"enlarge", "shrink", "Renew"};
    QTest::newRow("Skin") << "mnuSkin" << QStringList{"ChangeSkin", "White", "black"};
    QTest::newRow("Tools") << "mnuTools" << QStringList{"Volume", "ruling", "MACD"};
    QTest::newRow("Help") << "mnuHelp" << QStringList{"instructions", "AboutUs"};
    QTest::newRow("period") << "pmzqqh" << QStringList{"changePeriod", "-", "ChangePeriod"};
    QTest::newRow("changePeriod") << "mnuChangePeriod"
                                  << QStringList{"Day", "week", "month", "season", "Year"};
    QTest::newRow("ChangePeriod") << "mnuChangePeriodMin" << QStringList{"5M", "15M", "30M", "60M", "240M"};
}

void TestTForm1Layout::menus() {
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);

    // QMenuBar and QMenu are both widgets, so one lookup and actionTexts() serve the menu bar and
    // all the menus.
    auto* w = m_window.findChild<QWidget*>(menu);
    QVERIFY(w);
    QCOMPARE(actionTexts(w), entries);
}

// Sets up three kinds of action. The style and cursor choices are checkable and start unchecked.
// Volume, ruling and MACD are checkable and start checked. The remaining commands listed are
// plain, non-checkable actions.
void TestTForm1Layout::checkMarks_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");

    for (const char* name : {"N4", "N5", "N6", "N8", "N9", "N10", "N11"})
        QTest::newRow(name) << name << true << false;
    for (const char* name : {"ncjl", "N39", "MACD4"})
        QTest::newRow(name) << name << true << true;
    for (const char* name : {"N2", "N24", "N28", "N44", "N46", "NExit", "NWeek", "N5Min"})
        QTest::newRow(name) << name << false << false;
}

void TestTForm1Layout::checkMarks() {
    QFETCH(QString, action);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);

    auto* a = m_window.findChild<QAction*>(action);
    QVERIFY(a);
    QCOMPARE(a->isCheckable(), checkable);
    QCOMPARE(a->isChecked(), checked);
}

// Uses a fresh window because trigger() changes checked states. For a checkable action, trigger()
// toggles the check. Inside an exclusive QActionGroup, checking one member unchecks the others.
void TestTForm1Layout::radioMenusAreExclusive() {
    QMainWindow window;
    Ui::TForm1 ui;
    ui.setupUi(&window);

    // N10 is checked first so that triggering N8 has to clear it. This proves N8 to N11 form one
    // exclusive group.
    ui.N10->trigger();
    QVERIFY(ui.N10->isChecked());
    ui.N8->trigger();
    QVERIFY(ui.N8->isChecked());
    QVERIFY(!ui.N9->isChecked() && !ui.N10->isChecked() && !ui.N11->isChecked());

    // N5 then N6: after the second trigger, only N6 may stay checked, so N4 to N6 form their own
    // exclusive group.
    ui.N5->trigger();
    ui.N6->trigger();
    QVERIFY(ui.N6->isChecked() && !ui.N5->isChecked() && !ui.N4->isChecked());
    // the two groups do not reach into each other
    QVERIFY(ui.N8->isChecked());
}

// The period menu is a popup reached some other way than the menu bar. No menu-bar entry may lead
// to it, and after setup it must not be showing.
void TestTForm1Layout::periodMenuStaysOutOfTheMenuBar() {
    for (const QAction* a : m_ui.bsSkinMainMenuBar1->actions())
        QVERIFY(a->menu() != m_ui.pmzqqh);
    QVERIFY(!m_ui.pmzqqh->isVisible());
}

// Both position combos list the same fractions and start at index 3, which is "1/2". The capital
// combo starts at index 0, which is "10000".
void TestTForm1Layout::comboItems_data() {
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("current");

    const QStringList fractions{"1/10", "1/5", "1/3", "1/2", "1"};
    QTest::newRow("cbb1") << "cbb1" << fractions << 3;
    QTest::newRow("cbb2") << "cbb2" << fractions << 3;
    QTest::newRow("ComboBox1") << "ComboBox1" << QStringList{"10000", "100000", "1000000", "10000000"} << 0;
}

void TestTForm1Layout::comboItems() {
    QFETCH(QString, combo);
    QFETCH(QStringList, items);
    QFETCH(int, current);

    auto* box = m_window.findChild<QComboBox*>(combo);
    QVERIFY(box);
    QVERIFY(box->isEditable()); // all three accept typed text
    QStringList actual;
    for (int i = 0; i < box->count(); ++i)
        actual << box->itemText(i);
    QCOMPARE(actual, items);
    QCOMPARE(box->currentIndex(), current);
}

// Each moving-average spin box allows 1 to 9999 with its own default. Each MACD box allows 1 to
// 999. The step of 1 is checked in spinFields.
void TestTForm1Layout::spinFields_data() {
    QTest::addColumn<QString>("spin");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");

    const int ma[] = {5, 10, 20, 60, 120, 250, 999};
    // The loop runs from 0, but the names are 1-based. For i = 0, the row is edtma1 with default
    // 5; for i = 6, it is edtma7 with default 999.
    for (int i = 0; i < 7; ++i)
        QTest::addRow("edtma%d", i + 1) << QStringLiteral("edtma%1").arg(i + 1) << 1 << 9999 << ma[i];
    QTest::newRow("macd1") << "macd1" << 1 << 999 << 26;
    QTest::newRow("macd2") << "macd2" << 1 << 999 << 12;
    QTest::newRow("macd3") << "macd3" << 1 << 999 << 9;
}

void TestTForm1Layout::spinFields() {
    QFETCH(QString, spin);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);

    // Looking the box up as QSpinBox also checks its type: a double spin box under this name would
    // return null and fail.
    auto* box = m_window.findChild<QSpinBox*>(spin);
    QVERIFY(box);
    QCOMPARE(box->minimum(), minimum);
    QCOMPARE(box->maximum(), maximum);
    QCOMPARE(box->singleStep(), 1);
    QCOMPARE(box->value(), value);
}

// Every listed account and trade display field must be read-only, so only the quantity box takes
// input there.
void TestTForm1Layout::onlyTheQuantityIsEditableInTheAccount() {
    for (const char* name : {"edtkyzj", "edtcc", "edtcbj", "edtdqj", "edtzxsz", "edtzzc", "edtfdyl", "edtylb",
                             "edtzdkm", "edtsxf", "edtcszj", "edtzhmc", "edtjycs", "edtylcs", "edtjycgl"}) {
        auto* edit = m_window.findChild<QLineEdit*>(name);
        QVERIFY2(edit && edit->isReadOnly(), name);
    }
    QVERIFY(!m_ui.edtmmsl->isReadOnly());
    QCOMPARE(m_ui.edtmmsl->decimals(), 0);
    QCOMPARE(m_ui.edtmmsl->singleStep(), 100.0);
    // A QSpinBox is limited to int, whose maximum is 2147483647. A double spin box with 0 decimals
    // holds whole numbers up to 10000000000 in steps of 100.
    QCOMPARE(m_ui.edtmmsl->maximum(), 10000000000.0);

    // defaults the settings load falls back on
    QCOMPARE(m_ui.edtyjl->text(), QStringLiteral("3"));
    QCOMPARE(m_ui.edtyhsl->text(), QStringLiteral("1.5"));
    QCOMPARE(m_ui.edtqtfy->text(), QStringLiteral("5"));
    QCOMPARE(m_ui.edt1->text(), QStringLiteral("10"));
    QCOMPARE(m_ui.edtRqgs->text(), QStringLiteral("yyyymmdd"));
    // By default, the dateRendered choice is "no" and the log switch is off.
    QVERIFY(m_ui.rgxz2No->isChecked() && !m_ui.rgxz2Yes->isChecked());
    QVERIFY(!m_ui.chklo->isChecked());
}

// Walks every descendant object of the shared window. It counts each object name, which must occur
// once, and for widgets and actions also checks that the accessible name matches.
void TestTForm1Layout::everyNamedObjectIsReachableOnce() {
    QHash<QString, int> seen;
    for (QObject* o : m_window.findChildren<QObject*>()) {
        const QString name = o->objectName();
        // Qt's own helpers (the tab bars' scroll buttons, "qt_" widgets) are not part of the form
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || qobject_cast<QTabBar*>(o->parent()))
            continue;
        // QHash::operator[] inserts 0 for a name seen for the first time, so the counter starts
        // from zero.
        ++seen[name];
        // widgets and actions carry their name for UI automation; layouts and spacers need not
        if (o->isWidgetType() || qobject_cast<QAction*>(o))
            QVERIFY2(accessibleName(o) == name, qPrintable(name));
    }
    // Any name counted more than once fails, and the failure message reports that name.
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key()));
}

// Builds its own window because showing it and switching tabs would change the current pages that
// tabs() expects on the shared form.
void TestTForm1Layout::geometry() {
    QMainWindow window;
    Ui::TForm1 ui;
    ui.setupUi(&window);
    // The size is set by setupUi itself and is checked before show() can let the platform adjust
    // it.
    QCOMPARE(window.size(), QSize(972, 573));
    window.show();
    // Waiting until the window is exposed lets layouts run, so the positions and sizes read below
    // are final.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(ui.pg2->tabPosition(), QTabWidget::South);
    QCOMPARE(ui.bpnl1->width(), 72);
    // left to right: the page control with the chart, the tools panel, the trade pages
    const auto left = [&](QWidget* w) { return w->mapTo(&window, QPoint(0, 0)).x(); };
    QVERIFY(left(ui.pg2) < left(ui.bpnl1));
    QVERIFY(left(ui.bpnl1) < left(ui.PageControl1));
    QVERIFY(ui.PageControl1->geometry().right() <= window.width());
    // the chart fills most of the Training tab, the status bar sits below it
    QVERIFY2(ui.Chart1->width() >= 640, qPrintable(QString::number(ui.Chart1->width())));
    // QRect::bottom() is top + height - 1, so a status bar that starts right under the chart
    // passes.
    QVERIFY(ui.StatusBar1->geometry().top() >= ui.Chart1->geometry().bottom());
    QCOMPARE(ui.StatusBar1->parentWidget(), ui.tsTraining);
    QCOMPARE(ui.edtgpdm->parentWidget(), ui.StatusBar1);

    // every control on the two right-hand tabs is inside its page
    for (QWidget* page : {static_cast<QWidget*>(ui.tsTrade), static_cast<QWidget*>(ui.tsAccount)}) {
        // Children of a hidden page report themselves as not visible. Making each page current and
        // processing events gets it shown and laid out before its children are measured.
        ui.PageControl1->setCurrentWidget(page);
        QApplication::processEvents();
        for (QWidget* w : page->findChildren<QWidget*>()) {
            // Skips Qt's internal widgets and widgets hidden on purpose, whose geometry need not
            // fit.
            if (w->objectName().startsWith(QLatin1String("qt_")) || !w->isVisible())
                continue;
            const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
            // The whole rectangle, mapped into page coordinates, must lie inside the page. On
            // failure, the message names the widget that sticks out.
            QVERIFY2(page->rect().contains(r), qPrintable(w->objectName()));
        }
    }
}

// The status bar holds eight labels, StatusBar1Panel0 to StatusBar1Panel7. Equal minimum and
// maximum widths fix each width. Panels 1 to 3 have width 0, so they take no space.
void TestTForm1Layout::statusPanels() {
    const int widths[] = {90, 0, 0, 0, 95, 95, 95, 95};
    for (int i = 0; i < 8; ++i) {
        auto* panel = m_ui.StatusBar1->findChild<QLabel*>(QStringLiteral("StatusBar1Panel%1").arg(i));
        QVERIFY(panel);
        QCOMPARE(panel->minimumWidth(), widths[i]);
        QCOMPARE(panel->maximumWidth(), widths[i]);
    }
    // The last panel shows the "Code" caption next to the edtgpdm field inside the same status
    // bar.
    QCOMPARE(m_ui.StatusBar1Panel7->text(), QStringLiteral("Code"));
}

// Creates the QApplication that widgets need and runs the slots. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestTForm1Layout)
#include "test_tform1_layout.moc"
