#include "Database.h"
#include "Dialogs.h"
#include "JournalRows.h"
#include "PlotWidget.h"
#include "StatisticsView.h"
#include "TemporaryAppDir.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

int g_serial = 0;

// An order of 100 shares at 10 that paid 5.00 in fees; the buy left 8995.00 after moving -1005.00.
JournalRow order(const QString& user, const char* cycle, bool buy, const char* yl, const char* bars) {
    const QString xh = QString::asprintf("%.5d", ++g_serial);
    JournalRow r = buy ? journaltest::buyRow(xh, user, QStringLiteral("10"))
                       : journaltest::sellRow(xh, user, QStringLiteral("10"));
    r.jycs = QString::fromLatin1(cycle);
    r.yl = QString::fromLatin1(yl);
    r.sxf = QStringLiteral("5.00");
    r.zjfse = QStringLiteral("-1005.00");
    r.zjye = QStringLiteral("8995.00");
    r.jyjg = QString::fromLatin1(bars);
    return r;
}

EquityRow snapshot(const QString& user, const char* cash, const char* time) {
    return journaltest::snapshot(QString::asprintf("%.4d", ++g_serial), QString::fromLatin1(cash),
                                 QString::fromLatin1(time), user);
}

// A sale that closed its cycle, with the snapshot it leaves.
OrderRows closing(const QString& user, const char* cycle, const char* yl, const char* bars, const char* cash,
                  const char* time) {
    return {order(user, cycle, false, yl, bars), snapshot(user, cash, time)};
}

OrderRows opening(const QString& user, const char* cycle, const char* bars) {
    return {order(user, cycle, true, "", bars), std::nullopt};
}

// An order of a stock on a bar's date, at a price.
OrderRows traded(const QString& user, const char* cycle, bool buy, const char* quantity, const char* price,
                 const char* date, const char* code) {
    JournalRow r = order(user, cycle, buy, buy ? "" : "0.00", "1");
    r.mmsl = QString::fromLatin1(quantity);
    r.cjjg = QString::fromLatin1(price);
    r.jyrq = QString::fromLatin1(date);
    r.gpdm = QString::fromLatin1(code);
    return {r, std::nullopt};
}

} // namespace

class TestStatisticsView final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void figuresOfTheUserWhenTheTabIsShown();
    void emptyHistoryShowsDashes();
    void curveStartsBeforeTheFirstOrderWithoutAReset();
    void databaseErrorIsShown_data();
    void databaseErrorIsShown();
    void showingTheTabKeepsTheWindowWidth();
    void excursionsOfEachClosedCycle();

private:
    QString text(const char* name) const {
        auto* l = m_pages->findChild<QLabel*>(QStringLiteral("stat_") + QLatin1String(name));
        return l ? l->text() : QStringLiteral("<no label>");
    }

    std::unique_ptr<TemporaryAppDir> m_dir;
    std::unique_ptr<QTabWidget> m_pages;
    std::unique_ptr<StatisticsView> m_view;
    QString m_user = QStringLiteral("trader");
    QString m_success = QStringLiteral("33.33%");
};

void TestStatisticsView::init() {
    m_dir = std::make_unique<TemporaryAppDir>();
    QVERIFY(m_dir->isValid());
    // Another user's losing cycle after a reset, which must not count.
    const QString other = QStringLiteral("other");
    QVERIFY(Database::instance().resetAccount(other, snapshot(other, "5000", "20240101090000")));
    QCOMPARE(journaltest::storeOrders({opening(other, "0001", "0"),
                                       closing(other, "0001", "-900.00", "9", "4100", "20240101100000")})
                 .error(),
             QString());

    m_pages = std::make_unique<QTabWidget>();
    m_pages->addTab(new QWidget, QStringLiteral("Trade"));
    m_pages->addTab(new QWidget, QStringLiteral("About"));
    m_pages->resize(900, 500);
    m_view = std::make_unique<StatisticsView>(
        m_pages.get(), [this] { return m_user; }, [this] { return m_success; });
}

void TestStatisticsView::cleanup() {
    m_view.reset();
    m_pages.reset();
    Database::instance().close();
    m_dir.reset();
}

void TestStatisticsView::figuresOfTheUserWhenTheTabIsShown() {
    QCOMPARE(m_pages->count(), 3);
    QCOMPARE(m_pages->tabText(2), QStringLiteral("statistics"));
    QCOMPARE(m_pages->widget(2), m_view->page());
    m_pages->show();

    // After a reset to 10000: a cycle won (+200), a cycle lost (-100), an open purchase. Every row
    // paid 5.00 in fees; the closing sales came 4 and 6 bars after their purchases.
    QVERIFY(Database::instance().resetAccount(m_user, snapshot(m_user, "10000", "20240105090000")));
    QCOMPARE(journaltest::storeOrders({opening(m_user, "0001", "0"),
                                       closing(m_user, "0001", "200.00", "4", "10200", "20240105100000"),
                                       opening(m_user, "0002", "3"),
                                       closing(m_user, "0002", "-100.00", "6", "10100", "20240105110000"),
                                       opening(m_user, "0003", "2")})
                 .error(),
             QString());

    // Another tab in front: nothing is read until the tab is shown.
    m_view->refresh();
    QCOMPARE(text("closedCycles"), QStringLiteral("-"));
    m_pages->setCurrentIndex(2);

    const QList<QPair<const char*, const char*>> expected = {
        {"closedCycles", "2"},
        {"wonCycles", "1"},
        {"lostCycles", "1"},
        {"winRate", "50.00%"},
        {"successRate", "33.33%"}, // the program's own, as given
        {"averageWin", "200.00"},
        {"averageLoss", "-100.00"},
        {"winLossRatio", "2.00"},
        {"profitFactor", "2.00"}, // 200 / 100
        {"expectancy", "50.00"},  // (200 - 100) / 2
        {"largestWin", "200.00"},
        {"largestLoss", "-100.00"},
        {"longestWinRun", "1"},
        {"longestLossRun", "1"},
        {"initialCapital", "10000.00"},
        {"returnPercent", "1.00%"},      // 10100 against 10000
        {"maxDrawdown", "100.00"},       // 10200 down to 10100
        {"maxDrawdownPercent", "0.98%"}, // 100 / 10200
        {"longestUnderWater", "1"},
        {"averageHoldingBars", "5.00"},       // (4 + 6) / 2
        {"totalFees", "25.00"},               // five rows of 5.00
        {"feesShareOfGrossProfit", "12.50%"}, // 25 / 200
    };
    for (const auto& [name, value] : expected)
        QCOMPARE(name + (u'=' + text(name)), name + (u'=' + QString::fromLatin1(value)));

    plot::PlotWidget* plot = m_view->plot();
    QCOMPARE(plot->seriesCount(), 2);
    const auto values = [](plot::Series* s) { return QList<double>(s->values().begin(), s->values().end()); };
    QCOMPARE(values(plot->series(0)), (QList<double>{10000, 10200, 10100}));
    QCOMPARE(values(plot->series(1)), (QList<double>{0, 0, -100}));

    // The drawdown is a band below the curve: under the last point it is shaded across the whole
    // width of that point, under the second (at its peak) it is not.
    const QImage image = plot->renderToImage();
    const plot::PaneMap pm = plot->paneMap(plot->customAxis(0));
    const int y = qRound(pm.y.toPixel(-50));
    const double unit = pm.x.toPixel(2) - pm.x.toPixel(1);
    const QColor band = plot->series(1)->color();
    for (double at : {1.7, 2.0, 2.3})
        QCOMPARE(image.pixelColor(qRound(pm.x.toPixel(at)), y), band);
    QVERIFY(image.pixelColor(qRound(pm.x.toPixel(1)), y) != band);
    QVERIFY(unit > 100);

    // A closing sale made with another tab in front is read when the tab is shown again.
    m_pages->setCurrentIndex(0);
    m_success = QStringLiteral("50.00%");
    QCOMPARE(
        journaltest::storeOrders({closing(m_user, "0003", "300.00", "1", "10400", "20240105120000")}).error(),
        QString());
    m_view->refresh();
    QCOMPARE(text("closedCycles"), QStringLiteral("2"));
    m_pages->setCurrentIndex(2);
    QCOMPARE(text("closedCycles"), QStringLiteral("3"));
    QCOMPARE(text("successRate"), QStringLiteral("50.00%"));
    QCOMPARE(text("longestUnderWater"), QStringLiteral("1"));
    QCOMPARE(plot->series(0)->count(), 4);
}

void TestStatisticsView::emptyHistoryShowsDashes() {
    RecordingDialogs rec;
    m_pages->show();
    m_pages->setCurrentIndex(2);
    m_view->refresh();
    const QList<QLabel*> labels =
        m_view->page()->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^stat_")));
    QCOMPARE(labels.size(), 27); // 22 figures and 5 averages of the excursions
    for (QLabel* l : labels)
        QCOMPARE(l->objectName() + u'=' + l->text(),
                 l->objectName() + u'=' +
                     (l->objectName() == u"stat_successRate" ? m_success : QStringLiteral("-")));
    QCOMPARE(m_view->plot()->series(0)->count(), 0);
    QVERIFY(!m_view->plot()->renderToImage().isNull());
    QCOMPARE(m_view->excursionTable()->rowCount(), 0);
    QCOMPARE(rec.entries.size(), 0);
}

void TestStatisticsView::curveStartsBeforeTheFirstOrderWithoutAReset() {
    // No snapshot at the start: the first purchase left 8995.00 after moving -1005.00.
    QCOMPARE(journaltest::storeOrders({opening(m_user, "0001", "0"),
                                       closing(m_user, "0001", "200.00", "4", "10200", "20240105100000")})
                 .error(),
             QString());
    m_pages->show();
    m_pages->setCurrentIndex(2);
    QCOMPARE(text("initialCapital"), QStringLiteral("10000.00"));
    QCOMPARE(text("returnPercent"), QStringLiteral("2.00%"));
    QCOMPARE(m_view->plot()->series(0)->count(), 2);
}

void TestStatisticsView::databaseErrorIsShown_data() {
    QTest::addColumn<QStringList>("dropped"); // tables dropped beside; none: the file made text
    QTest::addColumn<QString>("message");
    QTest::newRow("journal table dropped")
        << QStringList{"jyrz"} << QStringLiteral("log.mdb: no such table: jyrz");
    QTest::newRow("not a database") << QStringList() << QStringLiteral("log.mdb: file is not a database");
}

void TestStatisticsView::databaseErrorIsShown() {
    QFETCH(QStringList, dropped);
    QFETCH(QString, message);
    RecordingDialogs rec;
    QCOMPARE(journaltest::storeOrders({opening(m_user, "0001", "0"),
                                       closing(m_user, "0001", "200.00", "4", "10200", "20240105100000")})
                 .error(),
             QString());
    m_pages->show();
    m_pages->setCurrentIndex(2);
    QCOMPARE(text("closedCycles"), QStringLiteral("1"));
    m_pages->setCurrentIndex(0);
    if (dropped.isEmpty())
        QVERIFY(!journaltest::replaceDatabaseWithText().isEmpty());
    else
        QVERIFY(journaltest::dropTables(dropped));

    // Shown once; the figures are dashes again and the curve is gone.
    m_pages->setCurrentIndex(2);
    QCOMPARE(rec.texts(), QStringList{message});
    QCOMPARE(rec.entries[0].kind, RecordingDialogs::Kind::Error);
    QCOMPARE(text("closedCycles"), QStringLiteral("-"));
    QCOMPARE(m_view->plot()->series(0)->count(), 0);
}

void TestStatisticsView::showingTheTabKeepsTheWindowWidth() {
    // Large figures, shown in a window about as wide as the main window gives the tab.
    QVERIFY(Database::instance().resetAccount(m_user, snapshot(m_user, "1000000", "20240105090000")));
    QCOMPARE(
        journaltest::storeOrders({opening(m_user, "0001", "0"),
                                  closing(m_user, "0001", "123456.78", "4", "1123456.78", "20240105100000"),
                                  opening(m_user, "0002", "3"),
                                  closing(m_user, "0002", "-98765.43", "6", "1024691.35", "20240105110000")})
            .error(),
        QString());
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages.get());
    const auto giveBack = qScopeGuard([this] { m_pages->setParent(nullptr); });
    window.resize(660, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.width(), 660); // the page asks for no more room than that

    m_pages->setCurrentIndex(2);
    QCOMPARE(text("initialCapital"), QStringLiteral("1000000.00"));
    QTest::qWait(50); // the layouts take in the new texts
    QCOMPARE(window.width(), 660);
    // Every figure has room for its whole text.
    for (QLabel* l : m_view->page()->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^stat_"))))
        QVERIFY2(l->contentsRect().width() >= l->sizeHint().width(),
                 qPrintable(l->objectName() + u'=' + l->text()));
}

void TestStatisticsView::excursionsOfEachClosedCycle() {
    RecordingDialogs rec;
    // The quote file of 600000 (date, open, high, low, close, volume, amount):
    //   row 0 20240102 high 10.40 low 9.50; row 1 20240103 10.60 10.10; row 2 20240104 11.20 10.30;
    //   row 3 20240105 11.80 10.90; row 4 20240108 12.00 10.70.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("Stock")));
    QFile file(m_dir->filePath(QStringLiteral("Stock/600000.TXT")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("20240102,10.00,10.40,9.50,10.20,1000,10000.00\r\n"
               "20240103,10.20,10.60,10.10,10.40,1000,10000.00\r\n"
               "20240104,10.40,11.20,10.30,11.00,1000,10000.00\r\n"
               "20240105,11.00,11.80,10.90,11.50,1000,10000.00\r\n"
               "20240108,11.50,12.00,10.70,11.40,1000,10000.00\r\n");
    file.close();
    // 0001: buy 100 at 10.00 (row 0) and 300 at 10.40 (row 1), sell 100 at 11.80 (row 3) and 300
    // at 11.40 (row 4). Cost (1000 + 3120) / 400 = 10.30, exit (1180 + 3420) / 400 = 11.50.
    // Rows 1..4 reach 12.00; the lowest price held is the buy at 10.00 (row 0 is before it).
    // Favourable 1.70 x 400 = 680.00, 1.70 / 10.30 = 16.50 %; adverse 0.30 x 400 = 120.00,
    // 0.30 / 10.30 = 2.91 %; kept 1.20 / 1.70 = 70.59 %.
    // 0002: a stock without a quote file: dashes, and left out of the averages.
    QCOMPARE(journaltest::storeOrders({traded(m_user, "0001", true, "100", "10.00", "20240102", "600000"),
                                       traded(m_user, "0001", true, "300", "10.40", "20240103", "600000"),
                                       traded(m_user, "0001", false, "100", "11.80", "20240105", "600000"),
                                       traded(m_user, "0001", false, "300", "11.40", "20240108", "600000"),
                                       traded(m_user, "0002", true, "100", "10.00", "20240102", "000001"),
                                       traded(m_user, "0002", false, "100", "10.50", "20240103", "000001")})
                 .error(),
             QString());
    m_pages->show();
    m_pages->setCurrentIndex(2);

    QTableWidget* table = m_view->page()->findChild<QTableWidget*>(QStringLiteral("grdExcursions"));
    QVERIFY(table);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The averages' labels, then the table's rows.
    const auto shown = [&] {
        QStringList texts;
        for (const char* name : {"averageFavourable", "averageFavourablePercent", "averageAdverse",
                                 "averageAdversePercent", "keptOfFavourable"})
            texts << text(name);
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c) {
                const QTableWidgetItem* item = table->item(r, c);
                cells << (!item                                ? QStringLiteral("<none>")
                          : item->flags() & Qt::ItemIsEditable ? QStringLiteral("<editable>")
                                                               : item->text());
            }
            texts << cells.join(u' ');
        }
        return texts;
    };
    QCOMPARE(shown(), (QStringList{"680.00", "16.50%", "120.00", "2.91%", "70.59%",
                                   "0001 680.00 16.50 120.00 2.91 70.59", "0002 - - - - -"}));

    // The quote file of 000001 turns up: 20240102 high 10.20 low 9.80, 20240103 high 10.90 low
    // 9.70. 0002 held row 1 only: favourable 10.90 - 10.00 = 0.90, x 100 = 90.00, 9.00 %; adverse
    // 10.00 - 9.70 = 0.30, x 100 = 30.00, 3.00 %; kept 0.50 / 0.90 = 55.56 %. Averages:
    // (680 + 90) / 2 = 385.00, (16.505 + 9.00) / 2 = 12.75 %, (120 + 30) / 2 = 75.00,
    // (2.913 + 3.00) / 2 = 2.96 %; kept (480 + 50) / (680 + 90) = 68.83 %. The next showing of
    // the tab reads it and rewrites that row.
    QFile other(m_dir->filePath(QStringLiteral("Stock/000001.TXT")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("20240102,10.00,10.20,9.80,10.10,1000,10000.00\r\n"
                "20240103,10.10,10.90,9.70,10.50,1000,10000.00\r\n");
    other.close();
    m_pages->setCurrentIndex(0);
    m_pages->setCurrentIndex(2);
    QCOMPARE(shown(),
             (QStringList{"385.00", "12.75%", "75.00", "2.96%", "68.83%",
                          "0001 680.00 16.50 120.00 2.91 70.59", "0002 90.00 9.00 30.00 3.00 55.56"}));
    QCOMPARE(rec.entries.size(), 0); // a missing quote file is no error to show
}

QTEST_MAIN(TestStatisticsView)
#include "test_statisticsview.moc"
