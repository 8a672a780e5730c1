// The main window's form and its parts: every internal name is in the names table and held by
// exactly one control, the tabs and menus are in their order, the parts sit where the window had
// its controls, and the few states the training relies on hold.
#include "AccountTab.h"
#include "DrawingToolsPanel.h"
#include "SettingsTab.h"
#include "TradeTab.h"
#include "TrainingChartTab.h"
#include "ui_AccountTab.h"
#include "ui_MainWindow.h"
#include "ui_SettingsTab.h"
#include "ui_TradeTab.h"
#include "ui_TrainingChartTab.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Lists a widget's actions in order as their texts, with "-" for a separator; menus compares these
// lists with menus_data.
QStringList actionTexts(const QWidget* w) {
    QStringList texts;
    for (const QAction* a : w->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// The internal names of the main window's tables in docs/names.md: the first column of every
// table row from the main window's heading to the login window's.
QStringList namesTable() {
    // TRAINER_SOURCE_DIR is the source folder, so the table is read from the source tree, not from
    // the build folder.
    QFile file(QStringLiteral(TRAINER_SOURCE_DIR "/docs/names.md"));
    // A file that cannot be read gives an empty list, and everyNameIsInTheTableAndHeldOnce fails
    // on that.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype from = text.indexOf(QLatin1String("### main window"));
    const qsizetype to = text.indexOf(QLatin1String("### login window"));
    // Multiline mode makes ^ match at the start of every line, and the capture is the text inside
    // the first backticks; "| `pg2` | …" gives pg2. Being static, it is compiled only once.
    static const QRegularExpression row(QStringLiteral("^\\| `([^`]+)` \\|"),
                                        QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = row.globalMatch(text.mid(from, to - from)); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace

// initTestCase builds the form once into m_window, and the read-only tests share it; tests that
// trigger actions or show a window build their own.
class TestMainWindowForm final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_ui.setupUi(&m_window); }
    void everyNameIsInTheTableAndHeldOnce();
    void tabs_data();
    void tabs();
    void menus_data();
    void menus();
    void radioMenusAreExclusive();
    void periodMenuStaysOutOfTheMenuBar();
    void fractionBoxesKeepTheirItems();
    void accountFieldsAndDefaults();
    void partsSitWhereTheWindowHadThem();

private:
    QMainWindow m_window;
    Ui::MainWindow m_ui;
};

// Counts how many controls hold each name, then checks both ways: every listed name is held
// exactly once, and every held name is listed.
void TestMainWindowForm::everyNameIsInTheTableAndHeldOnce() {
    QHash<QString, int> held;
    for (QObject* o : m_window.findChildren<QObject*>()) {
        const QString name = o->objectName();
        // Qt's own helpers (the tab bars' scroll buttons, "qt_" widgets) are not part of the form
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || qobject_cast<QTabBar*>(o->parent()))
            continue;
        // Only widgets, actions and action groups count; layouts and other named objects are not
        // controls.
        if (o->isWidgetType() || qobject_cast<QAction*>(o) || qobject_cast<QActionGroup*>(o))
            ++held[name];
    }
    // findChildren leaves out the window itself, so the window's own name is counted here.
    ++held[m_window.objectName()];
    const QStringList table = namesTable();
    QVERIFY2(!table.isEmpty(), "docs/names.md has no main-window table");
    QSet<QString> listed;
    for (const QString& name : table) {
        QVERIFY2(!listed.contains(name), qPrintable(name + QStringLiteral(" is listed twice")));
        listed.insert(name);
        // value gives 0 for a name that no control holds, so an unheld name fails here too.
        QVERIFY2(held.value(name) == 1,
                 qPrintable(name + QStringLiteral(" is not held by exactly one control")));
    }
    // The other direction: a named control that is missing from the table fails with its name.
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        QVERIFY2(listed.contains(it.key()),
                 qPrintable(it.key() + QStringLiteral(" is missing from docs/names.md")));
}

void TestMainWindowForm::tabs_data() {
    QTest::addColumn<QString>("tabWidget");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QStringList>("captions");

    // Captions are compared exactly, including the trailing space in "equity curve ".
    QTest::newRow("pg2") << "pg2" << QStringList{"tsTraining", "tsEquity", "tsLog", "tsSettings", "tsAbout"}
                         << QStringList{"Training", "equity curve ", "transaction log", "system settings",
                                        "About"};
    QTest::newRow("PageControl1") << "PageControl1" << QStringList{"tsTrade", "tsAccount"}
                                  << QStringList{"trade", "Account"};
    QTest::newRow("pgIndicators") << "pgIndicators" << QStringList{"tsMovingAverage", "tsMacd"}
                                  << QStringList{"Moving Average", "MACD"};
}

void TestMainWindowForm::tabs() {
    QFETCH(QString, tabWidget);
    QFETCH(QStringList, pages);
    QFETCH(QStringList, captions);

    auto* tabs = m_window.findChild<QTabWidget*>(tabWidget);
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), pages.size());
    // Every tab widget opens on its first page.
    QCOMPARE(tabs->currentIndex(), 0);
    for (int i = 0; i < tabs->count(); ++i) {
        QCOMPARE(tabs->widget(i)->objectName(), pages.at(i));
        QCOMPARE(tabs->tabText(i), captions.at(i));
    }
}

void TestMainWindowForm::menus_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");

    // Entry texts are compared exactly as the form has them, including trailing spaces.
    QTest::newRow("menu bar") << "bsSkinMainMenuBar1"
                              << QStringList{"System", "Stytle", "Cursor ", "Zoom", "Skin", "Tools", "Help"};
    QTest::newRow("System") << "mnuSystem" << QStringList{"account management", "INITIALIZE", "Read", "Save",
                                                          "data source",        "AppPath",    "Exit"};
    // pmzqqh holds the two period submenus with a separator between them.
    QTest::newRow("period") << "pmzqqh" << QStringList{"changePeriod", "-", "ChangePeriod"};
    QTest::newRow("changePeriod") << "mnuChangePeriod"
                                  << QStringList{"Day", "week", "month", "season", "Year"};
    QTest::newRow("ChangePeriod") << "mnuChangePeriodMin" << QStringList{"5M", "15M", "30M", "60M", "240M"};
}

void TestMainWindowForm::menus() {
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);

    // Looked up as a QWidget, because the menu bar and the menus both carry their entries as
    // actions.
    auto* w = m_window.findChild<QWidget*>(menu);
    QVERIFY(w);
    QCOMPARE(actionTexts(w), entries);
}

// A window of its own, so the checked states changed here never reach the shared form.
void TestMainWindowForm::radioMenusAreExclusive() {
    QMainWindow window;
    Ui::MainWindow ui;
    ui.setupUi(&window);

    // N8 to N11 form one exclusive group: triggering N8 after N10 leaves N8 as the only checked
    // one.
    ui.N10->trigger();
    QVERIFY(ui.N10->isChecked());
    ui.N8->trigger();
    QVERIFY(ui.N8->isChecked());
    QVERIFY(!ui.N9->isChecked() && !ui.N10->isChecked() && !ui.N11->isChecked());

    // N4 to N6 form a second group; checking N6 must leave N8 in the first group checked.
    ui.N5->trigger();
    ui.N6->trigger();
    QVERIFY(ui.N6->isChecked() && !ui.N5->isChecked() && !ui.N4->isChecked());
    // the two groups do not reach into each other
    QVERIFY(ui.N8->isChecked());
}

// pmzqqh is a popup that is not attached to the menu bar and stays hidden until it is shown.
void TestMainWindowForm::periodMenuStaysOutOfTheMenuBar() {
    for (const QAction* a : m_ui.bsSkinMainMenuBar1->actions())
        QVERIFY(a->menu() != m_ui.pmzqqh);
    QVERIFY(!m_ui.pmzqqh->isVisible());
}

// The fraction lists are fixed: typed text picks an item, and Enter never adds one.
void TestMainWindowForm::fractionBoxesKeepTheirItems() {
    TradeTab tab;
    for (QComboBox* box : {tab.ui().cbb1, tab.ui().cbb2}) {
        QCOMPARE(box->count(), 5);
        // By default an editable QComboBox adds the typed text on Enter, so a count that stays at
        // 5 shows that these boxes refuse new items.
        box->lineEdit()->setText(QStringLiteral("2/7"));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCOMPARE(box->count(), 5);
        // The last item is still "1", so nothing was appended after it either.
        QCOMPARE(box->itemText(box->count() - 1), QStringLiteral("1"));
    }
}

void TestMainWindowForm::accountFieldsAndDefaults() {
    const Ui::TradeTab& trade = m_ui.tsTrade->ui();
    const Ui::AccountTab& account = m_ui.tsAccount->ui();
    // Display boxes from the Trade and Account tabs, looked up across the whole window; each must
    // be read-only.
    for (const char* name : {"edtkyzj", "edtcc", "edtcbj", "edtdqj", "edtzxsz", "edtzzc", "edtfdyl", "edtylb",
                             "edtzdkm", "edtsxf", "edtcszj", "edtzhmc", "edtjycs", "edtylcs", "edtjycgl"}) {
        auto* edit = m_window.findChild<QLineEdit*>(name);
        QVERIFY2(edit && edit->isReadOnly(), name);
    }
    QVERIFY(!trade.edtmmsl->isReadOnly());
    QCOMPARE(trade.edtmmsl->decimals(), 0);
    // edtmmsl is the one editable amount: whole numbers only, in steps of 100.
    QCOMPARE(trade.edtmmsl->singleStep(), 100.0);

    // defaults the settings load falls back on
    const Ui::SettingsTab& settings = m_ui.tsSettings->ui();
    QCOMPARE(settings.edtyjl->text(), QStringLiteral("3"));
    QCOMPARE(settings.edtyhsl->text(), QStringLiteral("1.5"));
    QCOMPARE(settings.edtqtfy->text(), QStringLiteral("5"));
    QCOMPARE(settings.edt1->text(), QStringLiteral("10"));
    QCOMPARE(account.edtRqgs->text(), QStringLiteral("yyyymmdd"));
    // The form starts with rgxz2No checked; after LoadSettings, firstLoginShowsDefaults sees
    // rgxz2Yes, so loading sets it.
    QVERIFY(settings.rgxz2No->isChecked() && !settings.rgxz2Yes->isChecked());
}

// A window of its own, because this test shows it and reads real geometry.
void TestMainWindowForm::partsSitWhereTheWindowHadThem() {
    QMainWindow window;
    Ui::MainWindow ui;
    ui.setupUi(&window);
    // The size the form sets before the window is shown.
    QCOMPARE(window.size(), QSize(972, 573));
    window.show();
    // Waits until the window is on screen, so that the layouts have given widgets their real
    // geometry.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(ui.pg2->tabPosition(), QTabWidget::South);
    QCOMPARE(ui.bpnl1->width(), 72);
    // left to right: the page control with the chart, the tools panel, the trade pages
    const auto left = [&](QWidget* w) { return w->mapTo(&window, QPoint(0, 0)).x(); };
    QVERIFY(left(ui.pg2) < left(ui.bpnl1));
    QVERIFY(left(ui.bpnl1) < left(ui.PageControl1));
    QVERIFY(ui.PageControl1->geometry().right() <= window.width());
    // the chart fills most of the Training tab, the status bar sits below it
    const Ui::TrainingChartTab& chart = ui.tsTraining->ui();
    QVERIFY2(chart.Chart1->width() >= 640, qPrintable(QString::number(chart.Chart1->width())));
    QVERIFY(chart.StatusBar1->geometry().top() >= chart.Chart1->geometry().bottom());
    QCOMPARE(chart.edtgpdm->parentWidget(), chart.StatusBar1);

    // every control on the two right-hand tabs is inside its page
    for (QWidget* page : {static_cast<QWidget*>(ui.tsTrade), static_cast<QWidget*>(ui.tsAccount)}) {
        // A page that was never shown has no laid-out children, so each page is made current and
        // events are processed before checking it.
        ui.PageControl1->setCurrentWidget(page);
        QApplication::processEvents();
        for (QWidget* w : page->findChildren<QWidget*>()) {
            // Hidden widgets are skipped, since their geometry is not what the user sees.
            if (w->objectName().startsWith(QLatin1String("qt_")) || !w->isVisible())
                continue;
            // The widget's rectangle in its page's coordinates, which must lie fully inside the
            // page.
            const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
            QVERIFY2(page->rect().contains(r), qPrintable(w->objectName()));
        }
    }
}

QTEST_MAIN(TestMainWindowForm)
#include "test_main_window_form.moc"
