/*
 * Runs a MainWindow against a new temporary application folder for each test. RecordingDialogs
 * keeps the text of every message and gives scripted answers in place of real dialogs. Each test
 * sets the user name, then loads the settings with LoadSettings, or with show, which also loads
 * them. It then works the tab controls and checks what SaveSettings writes to config.ini, or what
 * a close, the random draw or a restart brings back. init gives every test a Stock folder and a
 * datalist.txt with one code; tests that need quotes write Stock/600000.TXT themselves.
 */
#include "AccountTab.h"
#include "CurrentUser.h"
#include "Dialogs.h"
#include "DrawingToolsPanel.h"
#include "IniFile.h"
#include "MainWindow.h"
#include "Series.h"
#include "SettingsTab.h"
#include "TemporaryAppDir.h"
#include "TradeTab.h"
#include "TrainingChartTab.h"
#include "TrainingView.h"
#include "ui_AccountTab.h"
#include "ui_DrawingToolsPanel.h"
#include "ui_MainWindow.h"
#include "ui_SettingsTab.h"
#include "ui_TradeTab.h"
#include "ui_TrainingChartTab.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QTest>

// The main window's settings load and save through its controls, and its close confirmation.
class TestMainWindow final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void firstLoginShowsDefaults();
    void saveThenLoadTwoUsers();
    void closeBranches_data();
    void closeBranches();
    void missingDataListLeavesCodeEmpty();
    void randomButton();
    void restartContinuesWhereItStopped();
    void emptyCodeListOpensTheDataSource();
    void storedTextsKeptAsStored_data();
    void storedTextsKeptAsStored();
    void tabButtonsBringTheirTabs();

private:
    // Owned here so that each test gets its own folder. init destroys the old one before it makes
    // the next.
    std::unique_ptr<TemporaryAppDir> m_dir;
    // Only valid after init has made the folder; the path is the settings file that SaveSettings
    // writes.
    QString configPath() const { return m_dir->filePath("config.ini"); }
};

// Runs before every test function, so no test sees files or a user left by the one before.
void TestMainWindow::init() {
    // Clears the user left by the last test, so a window made before setUserName has no stale
    // section to load.
    setUserName(QString());
    m_dir.reset(); // the last test's folder goes first, and AppDir() with it
    m_dir = std::make_unique<TemporaryAppDir>();
    QVERIFY(m_dir->isValid());
    // The quote folder that randomButton and restartContinuesWhereItStopped fill with
    // Stock/600000.TXT.
    QDir(m_dir->path()).mkpath("Stock");
    QFile list(m_dir->filePath("datalist.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // A one-code list: a new user's code comes from here, so loading shows 600000, and the random
    // draw can only pick 600000.
    list.write("600000\r\n");
}

void TestMainWindow::firstLoginShowsDefaults() {
    RecordingDialogs rec;
    MainWindow w;
    // The user is set before LoadSettings, which reads that user's section of config.ini.
    setUserName(QStringLiteral("newbie"));
    w.LoadSettings();
    Ui::MainWindow& ui = w.ui();
    QCOMPARE(ui.tsTrade->ui().edtkyzj->text(), QString("10000"));
    QCOMPARE(ui.tsAccount->ui().edtcszj->text(), QString("10000"));
    QCOMPARE(ui.tsTrade->ui().edtcc->text(), QString("0"));
    QCOMPARE(ui.tsTrade->ui().edtcbj->text(), QString("0"));
    QCOMPARE(ui.tsAccount->ui().edtksh->text(), QString("1"));
    QCOMPARE(ui.tsTraining->ui().edtgpdm->text(), QString("600000"));
    QCOMPARE(ui.tsSettings->ui().edtma7->value(), 999);
    QCOMPARE(ui.tsSettings->ui().macd1->value(), 26);
    QCOMPARE(ui.tsSettings->ui().edtyhsl->text(), QString("1.5"));
    QCOMPARE(ui.tsAccount->ui().edtRqgs->text(), QString("yyyymmdd"));
    QVERIFY(ui.tsSettings->ui().rgxz2Yes->isChecked());
    QVERIFY(ui.N39->isChecked());
    QCOMPARE(ui.tsAccount->ui().edtjycs->text(), QString("1"));
    QCOMPARE(ui.tsAccount->ui().edtylcs->text(), QString("0"));
    // With nothing stored, the start and end rows both fall back to 3, and no row is current yet.
    QCOMPARE(w.session().startRow(), 3);
    QCOMPARE(w.session().endRow(), 3);
    QCOMPARE(w.session().currentRow(), 0);
    QCOMPARE(w.skin(), 1);
    for (const char* folder : {"log", "pic", "Stock"})
        QVERIFY(QDir(m_dir->filePath(folder)).exists());
    QVERIFY(!QDir(m_dir->filePath("stock")).exists()); // the quote folder, not a second one
    // A first login with a code list present shows no message at all.
    QVERIFY(rec.entries.isEmpty());
}

// One window saves alice, reloads as bob on that same window, and saves again; a second window
// then reloads alice from the file.
void TestMainWindow::saveThenLoadTwoUsers() {
    RecordingDialogs rec;
    QString user = "alice";
    {
        MainWindow w;
        setUserName(user);
        w.LoadSettings();
        w.ui().tsTrade->ui().edtkyzj->setText("8000.50");
        w.ui().tsTrade->ui().edtcc->setText("300");
        w.ui().tsSettings->ui().edtma1->setValue(7);
        // Current row 250 is saved as 249 under 当前行, and the stretch start of 100 under 开始行, as
        // the file checks below show.
        w.session().setCurrentRow(250);
        w.session().setStretch(100, w.session().endRow());
        // TradeCount is set on the state directly, not through a control, so the round trip covers
        // state fields too.
        w.state().TradeCount = 5;
        QVERIFY(w.SaveSettings());

        user = "bob";
        setUserName(user);
        // Reloading on the same window must replace every edited value with bob's own settings.
        w.LoadSettings();
        QCOMPARE(w.ui().tsTrade->ui().edtkyzj->text(), QString("10000")); // bob starts afresh
        QVERIFY(w.SaveSettings());
    }
    // Reads the file itself, so the check covers what was written for each user, not what the
    // window keeps in memory.
    const IniFile ini(configPath());
    QCOMPARE(ini.readString("alice", "当前行", ""), QString("249"));
    QCOMPARE(ini.readString("alice", "开始行", ""), QString("100"));
    // Nothing replayed yet: the position kept is the one bob's settings start with, never one not shown.
    QCOMPARE(ini.readString("bob", "当前行", ""), QString("3"));

    user = "alice";
    setUserName(user);
    // A new window, so none of alice's values can come from the first window's memory.
    MainWindow w;
    w.LoadSettings();
    QCOMPARE(w.ui().tsTrade->ui().edtkyzj->text(), QString("8000.50"));
    QCOMPARE(w.ui().tsTrade->ui().edtcc->text(), QString("300"));
    QCOMPARE(w.ui().tsSettings->ui().edtma1->value(), 7);
    // edtksh shows the saved end row, 249, not the current row 250 that was set before the save.
    QCOMPARE(w.ui().tsAccount->ui().edtksh->text(), QString("249"));
    QCOMPARE(w.session().endRow(), 249);
    QCOMPARE(w.session().startRow(), 100);
    QCOMPARE(w.state().TradeCount, 5);
}

void TestMainWindow::closeBranches_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    // The questions are compared exactly, with the full-width question mark and the trailing
    // space.
    const QString flat = QStringLiteral("quit？ ");
    const QString holding = QStringLiteral("You haven't clearance,are you sure  want to quit？ ");
    QTest::newRow("flat, No") << "0" << false << QStringList{flat} << false << false;
    QTest::newRow("flat, Yes") << "0" << true << QStringList{flat} << true << true;
    QTest::newRow("holding, Yes") << "300" << true << QStringList{holding} << true << true;
    QTest::newRow("holding, No") << "300" << false << QStringList{holding} << false << false;
    // Text that does not parse as a number is treated as no holding, so the flat question is
    // asked.
    QTest::newRow("not a number counts as flat") << "abc" << false << QStringList{flat} << false << false;
    // A negative holding closes the window without a question and without a save; the scripted
    // answer is never used.
    QTest::newRow("negative closes unasked") << "-100" << true << QStringList{} << true << false;
}

void TestMainWindow::closeBranches() {
    QFETCH(QString, position);
    QFETCH(bool, answer);
    QFETCH(QStringList, asked);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    RecordingDialogs rec;
    // One scripted answer for the one question a close can ask.
    rec.answers = {answer};
    MainWindow w;
    int pagesOpened = 0;
    // Counts the pages the window opens: a close that goes ahead opens exactly one, and a refused
    // close opens none.
    w.setPageOpener([&](const QString&) { ++pagesOpened; });
    setUserName(QStringLiteral("u"));
    w.LoadSettings();
    w.ui().tsTrade->ui().edtcc->setText(position);
    QCloseEvent event;
    // sendEvent delivers the close event at once, so whether it was accepted can be read on the
    // next line.
    QCoreApplication::sendEvent(&w, &event);
    QCOMPARE(rec.texts(), asked);
    QCOMPARE(event.isAccepted(), closed);
    // LoadSettings alone writes nothing, so config.ini only exists if the close saved.
    QCOMPARE(QFile::exists(configPath()), saved);
    QCOMPARE(pagesOpened, closed ? 1 : 0);
    QCOMPARE(!w.session().isOpen(), closed);
    // The holding text typed into edtcc is saved under 持仓 exactly as typed, even "abc".
    if (saved)
        QCOMPARE(IniFile(configPath()).readString("u", "持仓", ""), position);
}

void TestMainWindow::missingDataListLeavesCodeEmpty() {
    // Removes the list that init wrote; loading then leaves the code box empty and reports the
    // missing file once.
    QFile::remove(m_dir->filePath("datalist.txt"));
    RecordingDialogs rec;
    MainWindow w;
    setUserName(QStringLiteral("newbie"));
    w.LoadSettings();
    QCOMPARE(w.ui().tsTraining->ui().edtgpdm->text(), QString());
    // The path and the words are joined with no space between them, and the test matches the text
    // exactly.
    QCOMPARE(rec.texts(), QStringList{"File " + m_dir->filePath("datalist.txt") + "Not exists!"});
}

void TestMainWindow::randomButton() {
    QFile quotes(m_dir->filePath("Stock/600000.TXT"));
    QVERIFY(quotes.open(QIODevice::WriteOnly));
    // Two hundred rows with the same prices; only the row count and the replay offset are checked.
    for (int i = 0; i < 200; ++i)
        quotes.write(QStringLiteral("2010%1,10,11,9,10.5,1000,5000\r\n").arg(1000 + i).toLatin1());
    quotes.close();
    RecordingDialogs rec;
    MainWindow w;
    setUserName(QStringLiteral("u"));
    w.LoadSettings();

    w.ui().tsTrade->ui().edtcc->setText("100"); // shares held: refused
    w.ui().tsTraining->ui().edtgpdm->setText("000001");
    // Refused while shares are held: one message, and the code stays as typed.
    w.randomStock();
    QCOMPARE(rec.texts(),
             QStringList{QStringLiteral("At present no clearance, please clear the replacement！")});
    QCOMPARE(w.ui().tsTraining->ui().edtgpdm->text(), QString("000001"));

    // Clears the recorded texts, so the next check sees only the messages of this draw.
    rec.clear();
    w.ui().tsTrade->ui().edtcc->setText("0");
    // With nothing held, the draw succeeds without a message and picks 600000, the only code in
    // the list.
    w.randomStock();
    QCOMPARE(rec.texts(), QStringList());
    QCOMPARE(w.ui().tsTraining->ui().edtgpdm->text(), QString("600000"));
    const QuoteSeries& s = w.session().series();
    QCOMPARE(s.count, 200);
    QCOMPARE(s.currentRow - s.startRow, 60); // sixty bars from a random start

    // Once the quote file is gone, the draw names the file it could not find.
    QFile::remove(m_dir->filePath("Stock/600000.TXT"));
    w.randomStock();
    QCOMPARE(rec.texts(),
             QStringList{QStringLiteral("file：") + m_dir->filePath("Stock/600000.TXT") + "not exist"});
}

void TestMainWindow::restartContinuesWhereItStopped() {
    QFile quotes(m_dir->filePath("Stock/600000.TXT"));
    QVERIFY(quotes.open(QIODevice::WriteOnly));
    // The closes cycle through 10 to 16, so neighbouring rows differ and the price check after the
    // restart can tell rows apart.
    for (int i = 0; i < 300; ++i)
        quotes.write(
            QStringLiteral("2010%1,10,11,9,%2,1000,5000\r\n").arg(1000 + i).arg(10 + i % 7).toLatin1());
    quotes.close();
    RecordingDialogs rec;
    // One Yes, for the quit question the close asks.
    rec.answers = {true};
    int start = 0, current = 0;
    {
        MainWindow w;
        setUserName(QStringLiteral("u"));
        // An opener that does nothing, so the close opens no real page.
        w.setPageOpener([](const QString&) {});
        w.show(); // loads the settings and restores the (new user's) training state
        // A seeded draw: the random start lands at row 236 of 300, far from the end.
        w.random().seed(7);
        w.randomStock();
        QCOMPARE(w.session().currentRow(), 236);
        // Five Next clicks move the current row from 236 to 241; the start row 176 lies 60 rows
        // before 236, the same sixty-bar offset as in randomButton.
        for (int i = 0; i < 5; ++i)
            w.ui().tsTrade->ui().btnNext->click();
        start = w.session().startRow();
        current = w.session().currentRow();
        QCOMPARE(start, 176);
        QCOMPARE(current, 241);
        QVERIFY(w.close()); // "quit？ " answered Yes: saved
    }
    // A new window for the same user, so the restart can only use what the close saved.
    MainWindow again;
    setUserName(QStringLiteral("u"));
    again.show();
    const QuoteSeries& s = again.session().series();
    QCOMPARE(s.startRow, start);
    QCOMPARE(s.currentRow, current);
    // rows starts at zero, so row number current is rows[current - 1]; the price box shows that
    // row's close.
    QCOMPARE(again.ui().tsTrade->ui().edtdqj->text().toDouble(), s.rows[current - 1].close);
    again.ui().tsTrade->ui().btnNext->click();
    // Replay goes on from the restored row: one click moves the current row forward by one.
    QCOMPARE(again.session().currentRow(), current + 1);
    // rec outlives both windows, so its texts still hold the quit question from the first window.
    QVERIFY(rec.texts().contains(QStringLiteral("quit？ ")));
    again.hide();
}

void TestMainWindow::emptyCodeListOpensTheDataSource() {
    QFile list(m_dir->filePath("datalist.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate)); // an empty code list
    list.close();
    RecordingDialogs rec;
    setUserName(QStringLiteral("newbie"));
    // The window passed as the data source window; with an empty code list, show must make it
    // visible.
    QWidget dataSource;
    MainWindow w;
    w.setDataSourceWindow(&dataSource);
    w.show();
    QCOMPARE(rec.texts().size(), 1); // no quote-file error for an empty code
    QVERIFY(rec.texts().first().startsWith(QStringLiteral("The list of stock codes is empty")));
    QVERIFY(dataSource.isVisible());
    // No code means no quotes are loaded, so the chart draws no candles.
    QCOMPARE(w.training()->layout().candles->count(), 0);
    w.hide();
}

void TestMainWindow::storedTextsKeptAsStored_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown"); // the moving average's title, or the box's selected index
    QTest::addColumn<int>("period");    // the moving average's period; -1 for a fraction box
    // A period that is not a positive whole number keeps the line's period; the title shows it.
    QTest::newRow("MA1 0") << "MA1"
                           << "0"
                           << "MA0" << 5;
    QTest::newRow("MA2 below 0") << "MA2"
                                 << "-3"
                                 << "MA-3" << 10;
    QTest::newRow("MA3 not a number") << "MA3"
                                      << "abc"
                                      << "MAabc" << 20;
    QTest::newRow("MA7 changes nothing") << "MA7"
                                         << "0"
                                         << "MA999" << 999;
    QTest::newRow("MA1 10") << "MA1"
                            << "10"
                            << "MA10" << 10;
    // A fraction index that names no item selects nothing.
    QTest::newRow("buy 7") << "买入仓位"
                           << "7"
                           << "-1" << -1;
    QTest::newRow("buy -1 (an empty selection)") << "买入仓位"
                                                 << "-1"
                                                 << "-1" << -1;
    // 3 selects the fourth sell item; 5 is one past the last, so it selects none.
    QTest::newRow("sell 3") << "卖出仓位"
                            << "3"
                            << "3" << -1;
    QTest::newRow("sell 5") << "卖出仓位"
                            << "5"
                            << "-1" << -1;
}

void TestMainWindow::storedTextsKeptAsStored() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(int, period);
    {
        // Written and saved in its own scope, so the file is on disk before the window reads it.
        IniFile ini(configPath());
        ini.writeString("u", key, stored);
        QVERIFY(ini.save());
    }
    RecordingDialogs rec;
    setUserName(QStringLiteral("u"));
    MainWindow w;
    w.LoadSettings();
    if (period >= 0) {
        // The number after "MA" picks the line: "MA3" gives k = 3 and so ma[2].
        const int k = key.mid(2).toInt();
        const plot::LineSeries* line = w.training()->layout().ma[static_cast<size_t>(k - 1)];
        QCOMPARE(line->title(), shown);
        QCOMPARE(line->period(), period);
    } else {
        // The buy key uses cbb1 and the sell key uses cbb2.
        QComboBox* box =
            key == QStringLiteral("买入仓位") ? w.ui().tsTrade->ui().cbb1 : w.ui().tsTrade->ui().cbb2;
        QCOMPARE(QString::number(box->currentIndex()), shown);
    }
    QVERIFY(w.SaveSettings());
    QCOMPARE(IniFile(configPath()).readString("u", key, QString()), stored); // saved back as it was
}

// The buttons of the drawing-tools panel and the Account tab that bring other tabs to the front.
void TestMainWindow::tabButtonsBringTheirTabs() {
    // No user and no LoadSettings: the buttons work on a window that has just been built.
    MainWindow w;
    Ui::MainWindow& ui = w.ui();
    // Starts on the Account page, so the later check shows that btn22 really switched PageControl1
    // to tsTrade.
    ui.PageControl1->setCurrentWidget(ui.tsAccount);
    // btn21 brings the log page forward in pg2, btn22 brings Training in pg2 and Trade in
    // PageControl1, and btn14 on the Account tab brings the equity page.
    ui.bpnl1->ui().btn21->click();
    QCOMPARE(ui.pg2->currentWidget(), ui.tsLog);
    ui.bpnl1->ui().btn22->click();
    QCOMPARE(ui.pg2->currentWidget(), ui.tsTraining);
    QCOMPARE(ui.PageControl1->currentWidget(), ui.tsTrade);
    ui.tsAccount->ui().btn14->click();
    QCOMPARE(ui.pg2->currentWidget(), ui.tsEquity);
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
