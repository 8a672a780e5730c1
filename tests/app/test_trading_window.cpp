#include "AccountModel.h"
#include "AccountTab.h"
#include "CurrentUser.h"
#include "Database.h"
#include "DatePattern.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "JournalView.h"
#include "MainWindow.h"
#include "ReasonViewer.h"
#include "ReviewView.h"
#include "Series.h"
#include "SettingsTab.h"
#include "TemporaryAppDir.h"
#include "Tools.h"
#include "TradeTab.h"
#include "TrainingChartTab.h"
#include "TrainingView.h"
#include "ui_AccountTab.h"
#include "ui_MainWindow.h"
#include "ui_SettingsTab.h"
#include "ui_TradeTab.h"
#include "ui_TrainingChartTab.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

// The main window trading the replay: orders end to end (fields, journal rows, pictures, chart
// marks, settings), navigation, the reset and the key filter.
class TestTradingWindow final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void roundOfOrders();
    void limitBarDisablesBuy();
    void stepBackCannotTradeOnTheFuture();
    void navigation_data();
    void navigation();
    void resetKeepsOtherUsers();
    void orderWhoseSettingsCannotBeWrittenChangesNothing();
    void keyFilterAndFees();
    void datePattern_data();
    void datePattern();
    void waitingOrdersRound();
    void waitingOrderRefusals_data();
    void waitingOrderRefusals();
    void reviewAfterAClosedTrade();
    void waitingOrdersFollowTheStock();

private:
    // A window logged in as `user` with the fixture loaded and the bar of `row` traded on.
    void open(const QString& user, int row);
    void step(int times = 1);
    QString text(QLineEdit* e) const { return e->text(); }
    // Replaces the quote file with bars given as "open high low close" from row 68 on; the rows before
    // are flat at 10 (high 10.5, low 9.5).
    void writeBars(const QStringList& tail);
    // The waiting orders' boxes and "set orders" pressed.
    void setOrders(const QString& stop, const QString& take, const QString& limit, const QString& buyStop);

    std::unique_ptr<TemporaryAppDir> m_dir;
    std::unique_ptr<MainWindow> m_w;
    std::unique_ptr<ReasonViewer> m_viewer;
};

namespace {

constexpr int kRows = 80;
const QDate kFirstDate(2010, 1, 1);

// Closes: 10 up to row 70, then 10.5, 11, 11.5, 12, 12, and a limit-up bar at 13.5.
double closeOf(int row) {
    static const double tail[] = {10.0, 10.5, 11.0, 11.5, 12.0, 12.0, 13.5};
    return row >= 70 && row < 77 ? tail[row - 70] : 10.0;
}

QList<JournalRow> journalOf(const QString& user) {
    const auto keys = Database::instance().journalKeys(user);
    QList<qint64> ids;
    const auto rows = Database::instance().journalRows(*keys, &ids);
    return *rows;
}

// The cash of each snapshot, in time order.
QStringList equityOf(const QString& user) {
    QStringList cash;
    Database::instance().equityValues(
        user, [&](std::span<const QByteArrayView> v) { cash << QString::fromUtf8(v[1]); });
    return cash;
}

} // namespace

void TestTradingWindow::init() {
    setUserName(QString());
    m_dir = std::make_unique<TemporaryAppDir>();
    QVERIFY(m_dir->isValid());
    QDir(m_dir->path()).mkpath("Stock");
    QFile list(m_dir->filePath("datalist.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("600000\r\n");
    QFile quotes(m_dir->filePath("Stock/600000.TXT"));
    QVERIFY(quotes.open(QIODevice::WriteOnly));
    for (int i = 0; i < kRows; ++i) {
        const double c = closeOf(i);
        quotes.write(QStringLiteral("%1,%2,%3,%4,%2,1000,5000\r\n")
                         .arg(kFirstDate.addDays(i).toString("yyyyMMdd"))
                         .arg(c, 0, 'f', 2)
                         .arg(c + 0.5, 0, 'f', 2)
                         .arg(c - 0.5, 0, 'f', 2)
                         .toLatin1());
    }
}

void TestTradingWindow::cleanup() {
    m_viewer.reset();
    m_w.reset();
    Database::instance().close();
    m_dir.reset();
}

void TestTradingWindow::open(const QString& user, int row) {
    m_w = std::make_unique<MainWindow>();
    m_viewer = std::make_unique<ReasonViewer>(m_w.get());
    m_w->setReasonViewer(m_viewer.get());
    setUserName(user);
    m_w->LoadSettings();
    m_w->setAccountName(user); // as the login does
    m_w->training()->RestoreTraining();
    if (row < 0)
        return;
    m_w->ui().tsAccount->ui().edtksh->setText(QString::number(row));
    m_w->jumpToStartLine();
    step();
}

void TestTradingWindow::step(int times) {
    for (int i = 0; i < times; ++i)
        m_w->ui().tsTrade->ui().btnNext->click();
}

void TestTradingWindow::roundOfOrders() {
    RecordingDialogs rec;
    open("newbie", 70);
    Ui::MainWindow& ui = m_w->ui();
    auto saved = [this](const char* key) {
        return IniFile(m_dir->filePath("config.ini")).readString("newbie", QString::fromUtf8(key), "?");
    };
    auto lastMark = [this] {
        const plot::MarkSeries* marks = m_w->training()->layout().marks;
        return marks->count() ? marks->text(marks->count() - 1) : QString();
    };
    QCOMPARE(ui.tsTrade->ui().edtdqj->text(), QString("10"));
    QCOMPARE(ui.tsTrade->ui().edtzdkm->text(), QString("997.00"));

    // First buy sized by "1/2" of 997: 400 at 10, fee 4000 x 3 per mille + 5.
    ui.tsTrade->ui().cbb1->setCurrentIndex(3);
    emit ui.tsTrade->ui().cbb1->activated(3);
    QCOMPARE(ui.tsTrade->ui().edtmmsl->text(), QString("400"));
    ui.tsTrade->ui().Memo1->setPlainText("breakout");
    rec.clear();
    m_w->placeBuy();
    QCOMPARE(rec.texts(), QStringList{" Buy400 600000"});
    QCOMPARE(text(ui.tsTrade->ui().edtkyzj), QString("5983.00"));
    QCOMPARE(text(ui.tsTrade->ui().edtcc), QString("400.00"));
    QCOMPARE(text(ui.tsTrade->ui().edtcbj), QString("10.00"));
    QCOMPARE(text(ui.tsAccount->ui().edtsxf), QString("17.00"));
    QCOMPARE(ui.tsAccount->ui().Label20->text(), QString("buy Fees"));
    QCOMPARE(lastMark(), QString("1\rBuy"));
    QCOMPARE(saved("可用资金"), QString("5983.00"));
    QCOMPARE(saved("持仓"), QString("400.00"));
    QCOMPARE(m_w->journal()->model()->rowCount(), 1); // the grid was refreshed

    // Second buy two bars later at 11: half of 542.28 affordable is 200.
    step(2);
    m_w->placeBuy();
    QCOMPARE(text(ui.tsTrade->ui().edtkyzj), QString("3771.40"));
    QCOMPARE(text(ui.tsTrade->ui().edtcc), QString("600.00"));
    QCOMPARE(text(ui.tsTrade->ui().edtcbj), QString("10.33"));
    QCOMPARE(text(ui.tsAccount->ui().edtsxf), QString("11.60"));

    // Partial sale at 12 of half the position: the cost price stays.
    step(2);
    ui.tsTrade->ui().cbb2->setCurrentIndex(3);
    rec.clear();
    m_w->placeSell();
    QCOMPARE(text(ui.tsTrade->ui().edtcc), QString("300"));
    QCOMPARE(text(ui.tsTrade->ui().edtkyzj), QString("7350.20"));
    QCOMPARE(text(ui.tsTrade->ui().edtcbj), QString("10.33"));
    QCOMPARE(text(ui.tsAccount->ui().edtsxf), QString("21.20"));
    QCOMPARE(text(ui.tsTrade->ui().edtzxsz), QString("3600.00"));
    QCOMPARE(text(ui.tsTrade->ui().edtzzc), QString("10950.20"));
    QCOMPARE(text(ui.tsTrade->ui().edtfdyl), QString("501.00"));
    QCOMPARE(ui.tsAccount->ui().Label20->text(), QString("sellFees"));
    QCOMPARE(lastMark(), QString("1\rsell"));
    QCOMPARE(rec.entries.size(), 1);
    QVERIFY(rec.texts().first().contains("469.00"));

    // Closing sale of the 300 left, typed: the cycle closes with a win.
    step();
    ui.tsTrade->ui().edtmmsl->setValue(300);
    m_w->placeSell();
    QCOMPARE(text(ui.tsTrade->ui().edtcc), QString("0"));
    QCOMPARE(text(ui.tsTrade->ui().edtkyzj), QString("10929.00"));
    QCOMPARE(text(ui.tsAccount->ui().edtcszj), QString("10929.00"));
    QCOMPARE(text(ui.tsTrade->ui().edtcbj), QString());
    QCOMPARE(text(ui.tsTrade->ui().edtfdyl), QString());
    QCOMPARE(m_w->state().TradeCount, 2);
    QCOMPARE(m_w->state().WinCount, 1);
    QCOMPARE(m_w->state().TradeInterval, 0);
    QCOMPARE(text(ui.tsAccount->ui().edtylcs), QString("0")); // shown before the count went up
    QCOMPARE(saved("交易次数"), QString("2"));
    QCOMPARE(saved("盈利次数"), QString("1"));

    // A sale with nothing held is refused, and still saves and refreshes.
    rec.clear();
    QFile::remove(m_dir->filePath("config.ini"));
    m_w->placeSell();
    QCOMPARE(rec.texts(), QStringList{"Please enter a number！"});
    QCOMPARE(saved("可用资金"), QString("10929.00"));

    const QList<JournalRow> rows = journalOf("newbie");
    QCOMPARE(rows.size(), 4);
    const QStringList sides{rows[0].jyfx, rows[1].jyfx, rows[2].jyfx, rows[3].jyfx};
    QCOMPARE(sides, (QStringList{"buy", "buy", "Sell", "Sell"}));
    QCOMPARE(rows[0].zjye, QString("5983.00"));
    QCOMPARE(rows[3].zjye, QString("10929.00"));
    QVERIFY(rows[0].jyly.endsWith("breakout"));
    for (const JournalRow& r : rows) {
        QVERIFY2(r.tplj.startsWith("log/") && QFile::exists(m_dir->filePath(r.tplj)), qPrintable(r.tplj));
        QCOMPARE(r.jycs, QString("0001"));
    }
    QCOMPARE(equityOf("newbie"), QStringList{"10929.00"});
    QCOMPARE(m_w->journal()->model()->rowCount(), 4);
}

void TestTradingWindow::limitBarDisablesBuy() {
    RecordingDialogs rec;
    open("u", 75);
    QVERIFY(m_w->ui().tsTrade->ui().btnBuy->isEnabled());
    step(); // row 76 closes 12.5 % up
    QVERIFY(!m_w->ui().tsTrade->ui().btnBuy->isEnabled());
    QVERIFY(m_w->ui().tsTrade->ui().btnSell->isEnabled());
    QCOMPARE(m_w->state().TradeInterval, 2); // the jump's first step and this one
}

void TestTradingWindow::stepBackCannotTradeOnTheFuture() {
    RecordingDialogs rec;
    open("u", 30); // row 30 shown, the cursor at 31
    step(3);
    const QString behind = QStringLiteral("You stepped back: press \"Next \" until the newest bar shown so "
                                          "far is back before you buy or sell.");
    m_w->ui().tsTrade->ui().btnBack->click();
    m_w->ui().tsTrade->ui().btnBack->click();
    QCOMPARE(m_w->session().currentRow(), 32);
    // Buy and Sell (buttons and keys run the same handlers) refuse until Next is back at the newest.
    m_w->ui().tsTrade->ui().edtmmsl->setValue(100);
    m_w->placeBuy();
    m_w->placeSell();
    QCOMPARE(rec.texts(), (QStringList{"jupm to: 30", behind, behind}));
    QCOMPARE(m_w->ui().tsTrade->ui().edtcc->text(), QString("0"));
    QVERIFY(m_w->SaveSettings()); // the newest row shown so far is kept, not the one stepped back to
    QCOMPARE(IniFile(m_dir->filePath("config.ini")).readString("u", "当前行", "?"), QString("33"));
    step(2);
    rec.clear();
    m_w->placeBuy();
    QCOMPARE(rec.texts(), QStringList{" Buy100 600000"});
    // The bar just traded on cannot be stepped back over.
    rec.clear();
    m_w->ui().tsTrade->ui().btnBack->click();
    QCOMPARE(rec.texts(), QStringList{"An order was placed on this bar: stepping back would hide it."});
    QCOMPARE(m_w->session().currentRow(), 34);
}

void TestTradingWindow::navigation_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("currentRow"); // -1: not checked
    const QString clear = QStringLiteral("At present no clearance, please clear the replacement！");
    QTest::newRow("code loads") << "code"
                                << "600000"
                                << "0.00"
                                << "Load sucess！" << -1;
    QTest::newRow("code missing") << "code"
                                  << "000002"
                                  << "0"
                                  << "file：%1not Exist" << -1;
    QTest::newRow("code while holding") << "code"
                                        << "600000"
                                        << "400.00" << clear << -1;
    QTest::newRow("line") << "line"
                          << "5"
                          << "0"
                          << "jupm to: 5" << 5;
    QTest::newRow("empty line is 1") << "line"
                                     << ""
                                     << "0"
                                     << "jupm to: 1" << 1;
    QTest::newRow("line 0") << "line"
                            << "0"
                            << "0"
                            << "jupm to: 0" << 0;
    QTest::newRow("line = count") << "line"
                                  << "80"
                                  << "0"
                                  << "start line is too big ！" << -1;
    QTest::newRow("line while holding") << "line"
                                        << "5"
                                        << "400.00" << clear << -1;
    QTest::newRow("date found, holding") << "yyyymmdd"
                                         << "20100301"
                                         << "400.00"
                                         << "Find20100301" << 60;
    QTest::newRow("date last row") << "yyyymmdd"
                                   << "20100321"
                                   << "0"
                                   << "Find20100321" << 80;
    QTest::newRow("date missing") << "yyyymmdd"
                                  << "20200101"
                                  << "0"
                                  << "Not Find20200101" << -1;
    QTest::newRow("dashes never match") << "yyyy-mm-dd"
                                        << "20100301"
                                        << "0"
                                        << "Not Find2010-03-01" << -1;
}

void TestTradingWindow::navigation() {
    QFETCH(QString, command);
    QFETCH(QString, input);
    QFETCH(QString, position);
    QFETCH(QString, message);
    QFETCH(int, currentRow);
    RecordingDialogs rec;
    open("u", -1);
    Ui::MainWindow& ui = m_w->ui();
    ui.tsTrade->ui().edtcc->setText(position);
    if (message.contains("%1"))
        message = message.arg(m_dir->filePath("Stock/" + input + ".TXT"));
    const int before = m_w->session().currentRow();
    rec.clear();
    if (command == "code") {
        ui.tsTraining->ui().edtgpdm->setText(input);
        QTest::keyClick(ui.tsTraining->ui().edtgpdm, Qt::Key_Return);
    } else if (command == "line") {
        ui.tsAccount->ui().edtksh->setText(input);
        ui.tsAccount->ui().btnKsh->click();
    } else {
        ui.tsAccount->ui().edtRqgs->setText(command);
        ui.tsAccount->ui().dtp1->setDate(QDate::fromString(input, "yyyyMMdd"));
        ui.tsAccount->ui().selectdate1->click();
    }
    QCOMPARE(rec.texts(), QStringList{message});
    if (currentRow >= 0)
        QCOMPARE(m_w->session().currentRow(), currentRow);
    else if (command != "code")
        QCOMPARE(m_w->session().currentRow(), before);
}

void TestTradingWindow::resetKeepsOtherUsers() {
    RecordingDialogs rec;
    JournalRow other;
    other.xh = "00001";
    other.zhmc = "other";
    other.jyfx = "buy";
    QVERIFY(Database::instance().appendOrderRows(other,
                                                 EquityRow{"0001", "9000", "20100101000000", "g", "other"}));

    open("u", 70);
    Ui::MainWindow& ui = m_w->ui();
    ui.tsSettings->ui().ComboBox1->setCurrentText("100000"); // stored at once for the reset
    QCOMPARE(IniFile(m_dir->filePath("config.ini")).readString("u", "初始资金", ""), QString("100000"));
    ui.tsTrade->ui().edtmmsl->setValue(100);
    m_w->placeBuy();
    QCOMPARE(journalOf("u").size(), 1);

    rec.answers = {false}; // Cancel: nothing changes
    m_w->askAndResetAccount();
    QCOMPARE(ui.tsTrade->ui().edtcc->text(), QString("100.00"));

    rec.clear();
    rec.answers = {true};
    m_w->askAndResetAccount();
    QCOMPARE(rec.texts(), QStringList{"Account initialization will delete all the cash record! "});
    QCOMPARE(ui.tsTrade->ui().edtkyzj->text(), QString("100000"));
    QCOMPARE(ui.tsAccount->ui().edtcszj->text(), QString("100000"));
    QCOMPARE(ui.tsTrade->ui().edtcc->text(), QString("0"));
    QCOMPARE(ui.tsAccount->ui().edtjycs->text(), QString());
    QCOMPARE(ui.tsAccount->ui().edtksh->text(), QString("1"));
    QCOMPARE(m_w->state().TradeCount, 1);
    QCOMPARE(m_w->state().TrainingCycles, 0);
    QCOMPARE(m_w->journal()->tradeCountText(), QString());
    QVERIFY(m_w->session().currentRow() > 0); // a new random start
    QCOMPARE(journalOf("u").size(), 0);
    QCOMPARE(journalOf("other").size(), 1);
    QCOMPARE(equityOf("u"), QStringList{"100000"});
    QCOMPARE(equityOf("other").size(), 1);
    // The account on disk agrees with the journal at once: a program killed now starts with it.
    const IniFile ini(m_dir->filePath("config.ini"));
    QCOMPARE(ini.readString("u", "可用资金", "?"), QString("100000"));
    QCOMPARE(ini.readString("u", "持仓", "?"), QString("0"));
    QCOMPARE(ini.readString("u", "交易次数", "?"), QString("1"));
    QCOMPARE(QDir(m_dir->filePath("pic")).entryList({"*.jpg"}).size(), 1);
    QCOMPARE(m_w->journal()->model()->rowCount(), 0);

    // A code list that is gone afterwards: the next reset is still done, the chart stays empty.
    QFile::remove(m_dir->filePath("datalist.txt"));
    rec.clear();
    m_w->askAndResetAccount();
    QCOMPARE(equityOf("u").size(), 1);
    QCOMPARE(m_w->training()->layout().candles->count(), 0);
    QVERIFY(rec.entries.size() >= 2);
}

void TestTradingWindow::orderWhoseSettingsCannotBeWrittenChangesNothing() {
    RecordingDialogs rec;
    open("u", 70);
    Ui::MainWindow& ui = m_w->ui();
    ui.tsTrade->ui().edtmmsl->setValue(100);
    m_w->placeBuy();
    QCOMPARE(journalOf("u").size(), 1);
    step();
    const QStringList fields{ui.tsTrade->ui().edtkyzj->text(), ui.tsTrade->ui().edtcc->text(),
                             ui.tsTrade->ui().edtcbj->text(), ui.tsTrade->ui().edtzzc->text()};
    const int marks = m_w->training()->layout().marks->count();
    const QStringList pictures = QDir(m_dir->filePath("log")).entryList(QDir::Files);

    // config.ini cannot be replaced: a folder of that name stands there.
    QVERIFY(QFile::remove(m_dir->filePath("config.ini")));
    QVERIFY(QDir(m_dir->path()).mkdir("config.ini"));
    ui.tsTrade->ui().edtmmsl->setValue(100);
    rec.clear();
    m_w->placeBuy();
    QCOMPARE(rec.entries.size(), 1);
    QCOMPARE(rec.entries.first().kind, RecordingDialogs::Kind::Error);
    QVERIFY2(rec.texts().first().startsWith("Cannot ") && rec.texts().first().contains("config.ini"),
             qPrintable(rec.texts().first()));
    QCOMPARE((QStringList{ui.tsTrade->ui().edtkyzj->text(), ui.tsTrade->ui().edtcc->text(),
                          ui.tsTrade->ui().edtcbj->text(), ui.tsTrade->ui().edtzzc->text()}),
             fields);
    QCOMPARE(ui.tsTrade->ui().edtmmsl->value(), 100);
    QCOMPARE(m_w->training()->layout().marks->count(), marks);
    QCOMPARE(journalOf("u").size(), 1);
    QCOMPARE(QDir(m_dir->filePath("log")).entryList(QDir::Files), pictures);
    QCOMPARE(m_w->journal()->model()->rowCount(), 1);
    QVERIFY(QDir(m_dir->path()).rmdir("config.ini"));
}

void TestTradingWindow::keyFilterAndFees() {
    RecordingDialogs rec;
    open("u", -1);
    Ui::MainWindow& ui = m_w->ui();
    ui.tsSettings->ui().edtyjl->clear();
    QTest::keyClicks(ui.tsSettings->ui().edtyjl, "1a.5");
    QCOMPARE(ui.tsSettings->ui().edtyjl->text(), QString("10.5"));
    QCOMPARE(m_w->account().text(AccountField::Commission), QString("10.5"));
    ui.tsSettings->ui().ComboBox1->lineEdit()->clear();
    QTest::keyClicks(ui.tsSettings->ui().ComboBox1->lineEdit(), "5x");
    QCOMPARE(ui.tsSettings->ui().ComboBox1->currentText(), QString("50"));
    ui.tsSettings->ui().Button4->click();
    QCOMPARE(ui.tsSettings->ui().edtyjl->text() + "|" + ui.tsSettings->ui().edtyhsl->text() + "|" +
                 ui.tsSettings->ui().edtqtfy->text(),
             QString("3|1.5|5"));
}

void TestTradingWindow::datePattern_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::newRow("default") << "yyyymmdd"
                             << "20100305";
    QTest::newRow("dashes") << "yyyy-mm-dd"
                            << "2010-03-05";
    QTest::newRow("short year, no zeros") << "yy/m/d"
                                          << "10/3/5";
    QTest::newRow("capitals") << "YYYYMMDD"
                              << "20100305";
    QTest::newRow("minutes after hours") << "hh:mm"
                                         << "14:07";
    QTest::newRow("quoted text") << "yyyy\"年\"m"
                                 << "2010年3";
}

void TestTradingWindow::datePattern() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(QDateTime(QDate(2010, 3, 5), QTime(14, 7)).toString(qtDatePattern(pattern)), text);
}

QTEST_MAIN(TestTradingWindow)
#include "test_trading_window.moc"

void TestTradingWindow::writeBars(const QStringList& tail) {
    QFile quotes(m_dir->filePath("Stock/600000.TXT"));
    QVERIFY(quotes.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (int i = 0; i < kRows; ++i) {
        QStringList ohlc = {"10.00", "10.50", "9.50", "10.00"};
        if (i >= 68 && i - 68 < tail.size())
            ohlc = tail[i - 68].split(' ');
        quotes.write(QStringLiteral("%1,%2,%3,%4,%5,1000,5000\r\n")
                         .arg(kFirstDate.addDays(i).toString("yyyyMMdd"), ohlc[0], ohlc[1], ohlc[2], ohlc[3])
                         .toLatin1());
    }
}

void TestTradingWindow::setOrders(const QString& stop, const QString& take, const QString& limit,
                                  const QString& buyStop) {
    Ui::TradeTab& t = m_w->ui().tsTrade->ui();
    t.edtStopLoss->setText(stop);
    t.edtTakeProfit->setText(take);
    t.edtBuyLimit->setText(limit);
    t.edtBuyStop->setText(buyStop);
    t.btnSetOrders->click();
}

// A round with waiting orders on hand-made bars: a stop-loss that a gap fills at the open, the
// take-profit cancelled with it, a buy limit filled at its price on a bar that touches it, the orders
// kept over a restart, and cancelled by a manual closing sale and by a jump.
void TestTradingWindow::waitingOrdersRound() {
    // Row 70 is traded on at 10; row 71 opens at 9.00, below the stop; row 72 dips to 8.50.
    writeBars({"10.00 10.50 9.50 10.00", "10.00 10.50 9.50 10.00", "10.00 10.50 9.50 10.00",
               "9.00 9.20 8.80 9.10", "9.10 9.60 8.50 9.20", "9.20 9.40 9.00 9.30"});
    RecordingDialogs rec;
    open("trader", 70);
    Ui::TradeTab& t = m_w->ui().tsTrade->ui();
    QCOMPARE(t.edtdqj->text(), QString("10"));
    t.edtmmsl->setValue(400);
    m_w->placeBuy(); // 400 at 10, fee 4000 x 3 per mille + 5 = 17: cash 5983.00
    QCOMPARE(t.edtkyzj->text(), QString("5983.00"));

    t.Memo1->setPlainText("protect");
    setOrders("9.5", "11", "", "");
    const auto waiting = [] {
        QStringList kinds;
        const DbResult<QList<WaitingOrderRow>> rows = Database::instance().waitingOrders("trader");
        for (const WaitingOrderRow& r : *rows)
            kinds << r.kind + u' ' + r.price;
        return kinds;
    };
    QCOMPARE(waiting(), QStringList({"StopLoss 9.5", "TakeProfit 11"}));
    QCOMPARE(m_w->training()->chart()->priceLines()->ids().size(), 2);

    // The gap: the sale fills at the open, 9.00, with the fees of a manual sale at 9:
    // 3600 x (3 + 1.5) per mille + 5 = 21.20; cash 5983 + 3600 - 21.20 = 9561.80.
    rec.clear();
    step();
    QCOMPARE(t.edtcc->text(), QString("0"));
    QCOMPARE(t.edtkyzj->text(), QString("9561.80"));
    QCOMPARE(rec.entries.size(), 1);
    QVERIFY2(rec.texts().first().startsWith("The stop-loss at 9.5 filled at 9: Success to sell 400"),
             qPrintable(rec.texts().first()));
    QList<JournalRow> rows = journalOf("trader");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.last().jyfx, QString("Sell"));
    QCOMPARE(rows.last().cjjg, QString("9"));
    QCOMPARE(rows.last().sxf, QString("21.20"));
    QCOMPARE(rows.last().jyrq, QString("20100313"));
    QCOMPARE(rows.last().jyly, QString("protect [stop-loss 9.5 filled at 9]"));
    QVERIFY(QFile::exists(m_dir->filePath(rows.last().tplj)));
    QCOMPARE(waiting(), QStringList()); // the take-profit went with the position
    QCOMPARE(t.edtTakeProfit->text(), QString());
    QCOMPARE(m_w->training()->chart()->priceLines()->ids().size(), 0);
    QCOMPARE(equityOf("trader").size(), 1); // the closing sale's snapshot
    rec.clear();
    m_w->training()->stepBack(); // the bar with the fill counts as traded
    QCOMPARE(t.edtdqj->text(), QString("9.1"));

    // A buy limit for 100 at 8.6: row 72 opens at 9.10 and dips to 8.50, so it fills at 8.60.
    // 860 + 860 x 3 per mille + 5 = 867.58: cash 8694.22.
    t.edtmmsl->setValue(100);
    t.Memo1->setPlainText("dip");
    setOrders("", "", "8.6", "");
    QCOMPARE(waiting(), QStringList({"BuyLimit 8.6"}));
    step();
    QCOMPARE(t.edtcc->text(), QString("100.00"));
    QCOMPARE(t.edtkyzj->text(), QString("8694.22"));
    QCOMPARE(journalOf("trader").last().cjjg, QString("8.6"));
    QCOMPARE(waiting(), QStringList());

    // Orders outlive a restart.
    setOrders("8", "", "", "12");
    QCOMPARE(waiting(), QStringList({"StopLoss 8", "BuyStop 12"}));
    QVERIFY(m_w->SaveSettings());
    m_viewer.reset();
    m_w.reset();
    open("trader", -1);
    Ui::TradeTab& t2 = m_w->ui().tsTrade->ui();
    QCOMPARE(t2.edtStopLoss->text(), QString("8"));
    QCOMPARE(t2.edtBuyStop->text(), QString("12"));
    QCOMPARE(m_w->training()->chart()->priceLines()->ids().size(), 2);

    // A manual sale that empties the position ends the stop-loss; a jump cancels the rest with a notice.
    t2.edtmmsl->setValue(100);
    m_w->placeSell();
    QCOMPARE(waiting(), QStringList({"BuyStop 12"}));
    QCOMPARE(t2.edtStopLoss->text(), QString());
    rec.clear();
    m_w->ui().tsAccount->ui().edtksh->setText("5");
    m_w->jumpToStartLine();
    QCOMPARE(rec.texts().last(), QString("The waiting orders were cancelled:\nbuy stop 12"));
    QCOMPARE(waiting(), QStringList());
    QCOMPARE(t2.edtBuyStop->text(), QString());
}

void TestTradingWindow::waitingOrderRefusals_data() {
    QTest::addColumn<QStringList>("boxes"); // stop-loss, take-profit, buy limit, buy stop
    QTest::addColumn<QString>("message");
    QTest::newRow("not a number") << QStringList{"abc", "", "", ""}
                                  << "The stop-loss price must be a number above 0.";
    QTest::newRow("zero") << QStringList{"", "0", "", ""}
                          << "The take-profit price must be a number above 0.";
    QTest::newRow("stop at the price")
        << QStringList{"10", "", "", ""} << "A stop-loss must be below the current price.";
    QTest::newRow("take below the price")
        << QStringList{"", "9.9", "", ""} << "A take-profit must be above the current price.";
    QTest::newRow("a good stop and a bad take")
        << QStringList{"9", "10", "", ""} << "A take-profit must be above the current price.";
    // Cash 1000 at 10: the biggest quantity is 99 shares, whose tenth is no lot of 100.
    QTest::newRow("buy without quantity")
        << QStringList{"", "", "9", ""}
        << "A waiting buy needs a quantity: type one in the quantity box or choose a buy fraction.";
}

// A refused box sets nothing, not even the boxes before it.
void TestTradingWindow::waitingOrderRefusals() {
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    RecordingDialogs rec;
    open("careful", 70);
    Ui::TradeTab& t = m_w->ui().tsTrade->ui();
    t.edtkyzj->setText("1000.00");
    t.cbb1->setCurrentIndex(0);
    emit t.cbb1->activated(0);
    t.edtmmsl->setValue(0);
    rec.clear();
    setOrders(boxes[0], boxes[1], boxes[2], boxes[3]);
    QCOMPARE(rec.texts(), QStringList{message});
    QCOMPARE(Database::instance().waitingOrders("careful")->size(), 0);
}

// The review ends the stretch: it shows the bars after it with the exit's extremes, refuses trading,
// and the next start is a new random one instead of the stretch whose future was seen.
void TestTradingWindow::reviewAfterAClosedTrade() {
    RecordingDialogs rec;
    open("reviewer", 60);
    Ui::TradeTab& t = m_w->ui().tsTrade->ui();
    t.edtmmsl->setValue(100);
    m_w->placeBuy();
    QVERIFY(!t.btnReview->isEnabled()); // shares are held
    step(2);
    t.edtmmsl->setValue(100);
    m_w->placeSell(); // the exit, at 10 on row 62
    QVERIFY(t.btnReview->isEnabled());
    const plot::CandleSeries* candles = m_w->training()->layout().candles;
    const int shown = candles->count();

    rec.clear();
    t.btnReview->click();
    QVERIFY(m_w->isReviewing());
    // Rows 63..79 follow (the file ends before 60 more); the exit's 20 bars after it reach up to row 79:
    // the highest high is the limit-up bar's 13.5 + 0.5, the lowest low row 63's 9.5.
    QCOMPARE(candles->count(), shown + 17);
    const plot::MarkSeries* marks = m_w->training()->layout().marks;
    QStringList texts;
    for (int i = 0; i < marks->count(); ++i)
        texts << marks->text(i);
    QVERIFY2(texts.contains("high after exit\r14"), qPrintable(texts.join(" | ")));
    QVERIFY(texts.contains("low after exit\r9.5"));
    QCOMPARE(IniFile(m_dir->filePath("config.ini")).readString("reviewer", "已复盘", "?"), QString("1"));

    // Nothing trades or steps while the review is open.
    rec.clear();
    m_w->placeBuy();
    t.edtBuyLimit->setText("9");
    t.btnSetOrders->click();
    step();
    m_w->training()->stepBack();
    m_w->training()->toggleAutoplay();
    QCOMPARE(rec.texts(), QStringList(5, ReviewView::refusal));
    QVERIFY(!m_w->training()->tmrautorun()->isActive());
    QCOMPARE(candles->count(), shown + 17);
    QCOMPARE(journalOf("reviewer").size(), 2);

    // Closing and starting again: a new random start, never the reviewed stretch.
    QVERIFY(m_w->SaveSettings());
    m_viewer.reset();
    m_w.reset();
    // A waiting buy set before the review, as a restart finds it.
    QVERIFY(Database::instance()
                .setWaitingOrder({"g1", "reviewer", "600000", "BuyLimit", "9", "100", "", "20260101000000"})
                .ok());
    open("reviewer", -1); // loads the settings only
    rec.clear();
    m_w->resumeTraining();
    QVERIFY(!m_w->isReviewing());
    // The new start cancels what was set on the reviewed stretch.
    QCOMPARE(rec.texts(), QStringList{"The waiting orders were cancelled:\nbuy limit 9"});
    QCOMPARE(Database::instance().waitingOrders("reviewer")->size(), 0);
    QCOMPARE(m_w->training()->layout().candles->count(), ReplaySession::kHistoryBars);
    QCOMPARE(IniFile(m_dir->filePath("config.ini")).readString("reviewer", "已复盘", "?"), QString("0"));
}

// Orders set after another stock was typed belong to that stock, and come back with it.
void TestTradingWindow::waitingOrdersFollowTheStock() {
    QVERIFY(QFile::copy(m_dir->filePath("Stock/600000.TXT"), m_dir->filePath("Stock/600001.TXT")));
    RecordingDialogs rec;
    open("switcher", 70);
    Ui::MainWindow& ui = m_w->ui();
    ui.tsTraining->ui().edtgpdm->setText("600001");
    m_w->typedStock();
    // A fixed stretch: the random start may lie so near the end that Next opens the review.
    ui.tsAccount->ui().edtksh->setText("60");
    m_w->jumpToStartLine();
    step(3);
    rec.clear();
    ui.tsTrade->ui().edtmmsl->setValue(100);
    setOrders("", "", "1", "");
    QVERIFY2(rec.texts().isEmpty(), qPrintable(rec.texts().join(" | ")));
    const DbResult<QList<WaitingOrderRow>> rows = Database::instance().waitingOrders("switcher");
    QCOMPARE(rows->size(), 1);
    QCOMPARE(rows->first().gpdm, QString("600001"));
    QVERIFY(m_w->SaveSettings());
    m_viewer.reset();
    m_w.reset();
    open("switcher", -1);
    QCOMPARE(m_w->ui().tsTrade->ui().edtBuyLimit->text(), QString("1"));
}
