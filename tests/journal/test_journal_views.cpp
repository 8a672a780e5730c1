/*
 * Widget tests for the transaction log tab, the equity tab and ReasonViewer, with RecordingDialogs
 * capturing every message box instead of showing it. Tabs builds one window whose tab widget holds
 * a placeholder page, the equity tab and the log tab, and it wires JournalView and EquityCurveView
 * to a lambda returning its account field, so a test switches account by assigning to that field.
 * Tests send real clicks, tab switches, scrolls and repaints, then check grid contents, sort
 * markers, export files and pictures, and that each read or write failure reaches the recorder
 * exactly once. init makes a fresh folder and recorder; cleanup closes the database before both
 * go.
 */
#include "Database.h"
#include "Dialogs.h"
#include "EquityCurveView.h"
#include "EquityTab.h"
#include "FileSizeLimit.h"
#include "JournalModel.h"
#include "JournalRows.h"
#include "JournalTab.h"
#include "JournalView.h"
#include "JpegCodec.h"
#include "PlotWidget.h"
#include "ReasonViewer.h"
#include "TemporaryAppDir.h"
#include "ui_EquityTab.h"
#include "ui_JournalTab.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace journaltest;

namespace {

// The main window's log and equity tabs, in a tab widget of their own.
struct Tabs {
    // Declared first: the layout built in the constructor parents the tab widget and the tabs to
    // it, and the viewer names it as parent.
    QWidget window;
    QTabWidget* pg2 = new QTabWidget;
    EquityTab* tsEquity = new EquityTab;
    JournalTab* tsLog = new JournalTab;
    QWidget* tsOther = new QWidget;
    // These read the tabs' ui pointers, so they must stay declared after tsEquity and tsLog;
    // declaration order is the order of initialisation.
    plot::PlotWidget* DBChart1 = tsEquity->ui().DBChart1;
    QTableView* dbgrdh1 = tsLog->ui().dbgrdh1;
    QLabel* RzStatusPane2 = tsLog->ui().RzStatusPane2;
    QLCDNumber* RzLEDDisplay1 = tsLog->ui().RzLEDDisplay1;
    QLabel* RzStatusPane1 = tsLog->ui().RzStatusPane1;
    QPushButton* btndc = tsLog->ui().btndc;
    ReasonViewer viewer{&window};
    QString account = QStringLiteral("alice");
    // The lambdas capture this and return account at call time; log and equity are declared after
    // viewer and account, which they use.
    JournalView log{*tsLog, &viewer, [this] { return account; }};
    EquityCurveView equity{*tsEquity, [this] { return account; }};

    // The placeholder page goes in first and becomes current, so neither the log nor the equity
    // tab is shown, or reads anything, until a test switches to it.
    Tabs() {
        auto* top = new QVBoxLayout(&window);
        top->addWidget(pg2);
        pg2->addTab(tsOther, QStringLiteral("Training"));
        pg2->addTab(tsEquity, QStringLiteral("equity curve "));
        pg2->addTab(tsLog, QStringLiteral("transaction log"));
        window.resize(900, 500);
        window.show();
        // Lets the show and the first layout finish before a test measures or clicks anything.
        QCoreApplication::processEvents();
    }
    // Reads through the view's model, which is the sort proxy, so the list follows the order on
    // screen.
    QStringList gridColumn(int column) const {
        QStringList out;
        for (int r = 0; r < dbgrdh1->model()->rowCount(); ++r)
            out.append(dbgrdh1->model()->index(r, column).data().toString());
        return out;
    }
    // Centre of one title in header viewport coordinates; sectionViewportPosition already accounts
    // for horizontal scrolling.
    QPoint titleCentre(int column) const {
        const QHeaderView* h = dbgrdh1->horizontalHeader();
        return {h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2};
    }
};

// The area's bounds are inclusive. A pixel counts as red when red is above 200 and green and blue
// are below 80, so shaded edges of red text still count while the dark green test picture never
// does.
bool hasRed(const QImage& img, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                return true;
        }
    return false;
}

} // namespace

// Every test uses the dialog recorder made in init, so error and information boxes can be checked
// without blocking.
class TestJournalViews final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void viewerWindow();
    void tradePicture_data();
    void tradePicture();
    void gridShowsTheAccountSortedByTitles();
    void doubleClickOpensTheReason();
    void exportButton();
    void readErrorShownOnceChangesNothing_data();
    void readErrorShownOnceChangesNothing();
    void errorWhileTheGridPaintsIsShownOnce();
    void equityCurve();

private:
    QString appDir() const { return m_dir->path() + u'/'; }
    std::unique_ptr<TemporaryAppDir> m_dir;
    std::unique_ptr<RecordingDialogs> m_rec;
};

void TestJournalViews::init() {
    m_dir = std::make_unique<TemporaryAppDir>();
    QVERIFY(m_dir->isValid());
    m_rec = std::make_unique<RecordingDialogs>();
}

void TestJournalViews::cleanup() {
    Database::instance().close();
    m_rec.reset();
    m_dir.reset();
}

// The viewer is 1002 by 675, centred over its parent; mmo1 is 204 wide on the right and img1 fills
// the remaining 798 from the left.
void TestJournalViews::viewerWindow() {
    QWidget main;
    main.setGeometry(100, 100, 1400, 900);
    main.show();
    ReasonViewer viewer(&main);
    QCOMPARE(viewer.windowTitle(), QStringLiteral("reason"));
    const Qt::WindowFlags f = viewer.windowFlags();
    QVERIFY(f & Qt::Window);
    QVERIFY(f & Qt::WindowStaysOnTopHint);
    // None of these three hints may be set, so the window shows no close, minimise, maximise or
    // system menu buttons.
    QVERIFY(!(f & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint)));
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QCOMPARE(viewer.size(), QSize(1002, 675));
    QCOMPARE(viewer.frameGeometry().center(), main.frameGeometry().center());
    QCOMPARE(viewer.mmo1()->width(), 204);
    QCOMPARE(viewer.mmo1()->geometry().right(), viewer.rect().right());
    QCOMPARE(viewer.mmo1()->font().pixelSize(), 19);
    QVERIFY(viewer.mmo1()->font().bold());
    QCOMPARE(viewer.img1()->geometry(), QRect(0, 0, 1002 - 204, 675));

    viewer.showReason(QStringLiteral("first"));
    // The second reason replaces the first; the text starts with a newline and a full-width colon
    // follows "reason".
    viewer.showReason(QStringLiteral("突破\"买入\""));
    QCOMPARE(viewer.mmo1()->toPlainText(), QStringLiteral("\nreason：突破\"买入\""));

    // Escape on the text box hides the viewer.
    QTest::keyClick(viewer.mmo1(), Qt::Key_Escape);
    QVERIFY(!viewer.isVisible());
}

void TestJournalViews::tradePicture_data() {
    QTest::addColumn<QString>("tplj");
    QTest::addColumn<bool>("found");
    QTest::newRow("picture, '\\' in the path") << QStringLiteral("log\\P1.jpg") << true;
    QTest::newRow("picture, '/' in the path") << QStringLiteral("log/P1.jpg") << true;
    QTest::newRow("missing file") << QStringLiteral("log\\gone.jpg") << false;
    QTest::newRow("empty path") << QString() << false;
}

// The viewer is shown before the call so the label has its real size, which the missing case draws
// into.
void TestJournalViews::tradePicture() {
    QFETCH(QString, tplj);
    QFETCH(bool, found);
    QVERIFY(QDir().mkpath(appDir() + QStringLiteral("log")));
    QImage chart(640, 400, QImage::Format_RGB32);
    chart.fill(Qt::darkGreen);
    QVERIFY(plot::saveJpeg(chart, appDir() + QStringLiteral("log/P1.jpg")));

    ReasonViewer viewer;
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.setWindowTitle(QStringLiteral("earlier caption"));
    // Both separator styles find the same file; the caption then shows the native form of the full
    // path.
    viewer.ShowTradePicture(tplj);
    const QImage shown = viewer.img1()->pixmap().toImage();
    // Neither a found nor a missing picture opens a dialog.
    QVERIFY(m_rec->entries.isEmpty());
    if (found) {
        QCOMPARE(viewer.windowTitle(), QDir::toNativeSeparators(appDir() + QStringLiteral("log/P1.jpg")));
        QCOMPARE(shown.size(), chart.size());
        QVERIFY(!hasRed(shown, shown.rect()));
        return;
    }
    // The caption stays; the text is drawn in red with its top-left corner at (100, 100).
    QCOMPARE(viewer.windowTitle(), QStringLiteral("earlier caption"));
    QCOMPARE(shown.size(), viewer.img1()->size());
    QVERIFY(hasRed(shown, QRect(100, 100, 300, 40)));
    // The two strips above y = 100 and left of x = 100 stay free of red, pinning where the text
    // starts.
    QVERIFY(!hasRed(shown, QRect(0, 0, shown.width(), 100)));
    QVERIFY(!hasRed(shown, QRect(0, 0, 100, shown.height())));
    QCOMPARE(ReasonViewer::missingPictureText(), QStringLiteral("当前目录没有找到+#13+图片！"));
}

void TestJournalViews::gridShowsTheAccountSortedByTitles() {
    QCOMPARE(storeRows({buyRow(QStringLiteral("00001"), QStringLiteral("alice"), QStringLiteral("9.8")),
                        buyRow(QStringLiteral("00002"), QStringLiteral("bob")),
                        sellRow(QStringLiteral("00003"), QStringLiteral("alice"), QStringLiteral("10.5"))})
                 .error(),
             QString());
    Tabs t;
    QTableView* g = t.dbgrdh1;

    // Nothing before the tab is shown; showing it reads the account's rows.
    QCOMPARE(g->model()->rowCount(), 0);
    t.pg2->setCurrentWidget(t.tsLog);
    QCOMPARE(t.gridColumn(JournalModel::Xh), (QStringList{"00001", "00003"}));
    // Row 0 is 00001, a buy, drawn in pure red; row 1 is 00003, a sell, in pure blue.
    QCOMPARE(g->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    QCOMPARE(g->model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));

    // Grid settings.
    QCOMPARE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(g->toolTip(),
             QStringLiteral("Double-click the selected to see a detailed transaction records！"));
    QCOMPARE(g->font().pixelSize(), 14);
    QCOMPARE(g->font().families().first(), QStringLiteral("宋体"));
    QCOMPARE(t.RzStatusPane1->text(), QStringLiteral("Times"));
    QVERIFY(t.RzStatusPane2->text().isEmpty());
    // Widths keep their proportions and fill the grid's width, also after a resize.
    for (int width : {900, 1300}) {
        t.window.resize(width, 500);
        QCoreApplication::processEvents();
        int sum = 0;
        for (int c = 0; c < JournalModel::ColumnCount; ++c)
            sum += g->horizontalHeader()->sectionSize(c);
        // At both window widths the titles add up to exactly the viewport width.
        QCOMPARE(sum, g->viewport()->width());
        QVERIFY(g->horizontalHeader()->sectionSize(JournalModel::Jyfx) >
                g->horizontalHeader()->sectionSize(JournalModel::Xh) * 2);
    }

    // A click on a title sorts under the busy cursor and puts the normal one back.
    QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      t.titleCentre(JournalModel::Cjjg));
    // Text order puts "10.5" before "9.8", so this is the ascending sort.
    QCOMPARE(t.gridColumn(JournalModel::Cjjg), (QStringList{"10.5", "9.8"}));
    QCOMPARE(t.log.proxy()->marker(JournalModel::Cjjg), JournalSortProxy::Marker::Up);
    // The busy cursor is set for the sort and must be removed again afterwards.
    QVERIFY(!QApplication::overrideCursor());

    // The trade number: "%1d", nothing after a reset; the reset leaves the grid empty and closed.
    t.log.showTradeCount(12);
    QCOMPARE(t.log.tradeCountText(), QStringLiteral("12"));
    // The LCD shows the same count as a number.
    QCOMPARE(t.RzLEDDisplay1->intValue(), 12);
    t.log.clearTradeCount();
    QCOMPARE(t.log.tradeCountText(), QString());
    // Closing empties the grid; the sort that follows finds it closed, so price keeps the Up
    // marker from the click above.
    t.log.closeJournal();
    QCOMPARE(g->model()->rowCount(), 0);
    t.log.SortGridByColumn(JournalModel::Cjjg);
    QCOMPARE(t.log.proxy()->marker(JournalModel::Cjjg), JournalSortProxy::Marker::Up);
    // None of the steps above opened a dialog.
    QVERIFY(m_rec->entries.isEmpty());
}

void TestJournalViews::doubleClickOpensTheReason() {
    QCOMPARE(storeRows({buyRow(QStringLiteral("00001"), QStringLiteral("alice")),
                        sellRow(QStringLiteral("00002"), QStringLiteral("alice"))})
                 .error(),
             QString());
    QVERIFY(QDir().mkpath(appDir() + QStringLiteral("log")));
    QImage chart(320, 200, QImage::Format_RGB32);
    chart.fill(Qt::black);
    QVERIFY(plot::saveJpeg(chart, appDir() + QStringLiteral("log/G00002.jpg")));
    Tabs t;
    t.log.RefreshJournal(QStringLiteral("alice"));
    t.pg2->setCurrentWidget(t.tsLog);
    QCoreApplication::processEvents();

    // Row 1 is 00002, the sell, whose picture was saved above as log/G00002.jpg.
    const QRect cell = t.dbgrdh1->visualRect(t.dbgrdh1->model()->index(1, JournalModel::Gpdm));
    // The press of the first click, then the double-click, as a mouse sends them.
    QTest::mouseClick(t.dbgrdh1->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(t.dbgrdh1->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(t.viewer.isVisible());
    // The reason is the row's jyly, which for 00002 is "突破 00002".
    QCOMPARE(t.viewer.mmo1()->toPlainText(), QStringLiteral("\nreason：突破 00002"));
    QCOMPARE(t.viewer.windowTitle(), QDir::toNativeSeparators(appDir() + QStringLiteral("log/G00002.jpg")));
    // The picture is shown at its own size of 320 by 200.
    QCOMPARE(t.viewer.img1()->pixmap().size(), chart.size());
    QVERIFY(m_rec->entries.isEmpty());
}

void TestJournalViews::exportButton() {
    QCOMPARE(storeRows({sellRow(QStringLiteral("00002"), QStringLiteral("alice"), QStringLiteral("9.8")),
                        buyRow(QStringLiteral("00001"), QStringLiteral("alice"), QStringLiteral("10.5")),
                        buyRow(QStringLiteral("00003"), QStringLiteral("bob"))})
                 .error(),
             QString());
    Tabs t;
    // A fixed clock gives the file 20240506070809.txt.
    t.log.setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
    t.log.RefreshJournal(QStringLiteral("alice"));
    // Two clicks sort price descending: "9.8" before "10.5", so 00002 first.
    t.log.SortGridByColumn(JournalModel::Cjjg);
    t.log.SortGridByColumn(JournalModel::Cjjg);
    QCOMPARE(t.gridColumn(JournalModel::Xh), (QStringList{"00002", "00001"}));

    QTest::mouseClick(t.btndc, Qt::LeftButton);
    const QString path = appDir() + QStringLiteral("tradeLog/20240506070809.txt");
    QCOMPARE(m_rec->entries.size(), 1);
    QCOMPARE(m_rec->entries.first().kind, RecordingDialogs::Kind::Information);
    QCOMPARE(m_rec->texts(), QStringList{QStringLiteral("data export success! Save to\r") + path});
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.at(1).startsWith("00001,alice,0001,buy,"));
    QVERIFY(lines.at(2).startsWith("00002,alice,0001,Sell,"));
    // The grid was read again: xh order, the marker kept, the last row current.
    QCOMPARE(t.gridColumn(JournalModel::Xh), (QStringList{"00001", "00002"}));
    QCOMPARE(t.log.proxy()->marker(JournalModel::Cjjg), JournalSortProxy::Marker::Down);
    QCOMPARE(t.dbgrdh1->currentIndex().row(), 1);

    // An account without rows: no file, no message.
    m_rec->clear();
    // The lambda in Tabs returns this account on the next click.
    t.account = QStringLiteral("nobody");
    t.log.setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 10)); });
    // Ten seconds past the minute names a new file that must not appear.
    t.btndc->click();
    QVERIFY(m_rec->entries.isEmpty());
    QCOMPARE(QDir(appDir() + QStringLiteral("tradeLog")).entryList(QDir::Files),
             QStringList{"20240506070809.txt"});

    // A file that cannot be written: the error is shown, and the grid shows the rows read for it.
    QVERIFY(QDir().mkpath(appDir() + QStringLiteral("tradeLog/20240506070811.txt")));
    t.account = QStringLiteral("alice");
    t.log.setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 11)); });
    t.btndc->click();
    QCOMPARE(m_rec->entries.size(), 1);
    QCOMPARE(m_rec->entries.first().kind, RecordingDialogs::Kind::Error);
    QVERIFY2(m_rec->entries.first().text.startsWith(QStringLiteral("Cannot write ") + appDir() +
                                                    QStringLiteral("tradeLog/20240506070811.txt: ")),
             qPrintable(m_rec->entries.first().text));
    // Even though the write failed, the grid shows alice's rows read for the export.
    QCOMPARE(t.gridColumn(JournalModel::Xh), (QStringList{"00001", "00002"}));

    // A full disk: the reason and no success, and the export of that second is kept whole.
    m_rec->clear();
    // Back to the :09 second, so the export targets the existing file.
    t.log.setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
    // Reopened to read the earlier export from its start.
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray old = f.readAll();
    {
        // Half the old size is too small even for the same rows, so the write fails part-way.
        FileSizeLimit limit(old.size() / 2);
        QVERIFY(limit.active());
        t.btndc->click();
    }
    QCOMPARE(m_rec->entries.size(), 1);
    QCOMPARE(m_rec->entries.first().kind, RecordingDialogs::Kind::Error);
    QCOMPARE(m_rec->entries.first().text,
             QStringLiteral("Cannot write %1: %2").arg(path, FileSizeLimit::reason()));
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    // The failed write leaves the earlier file byte for byte as it was.
    QCOMPARE(again.readAll(), old);
}

void TestJournalViews::readErrorShownOnceChangesNothing_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("showing the tab") << QStringLiteral("show");
    QTest::newRow("refresh after an order") << QStringLiteral("refresh");
    QTest::newRow("export") << QStringLiteral("export");
    QTest::newRow("equity tab") << QStringLiteral("equity");
}

// Each action reads the damaged database once and must show its error once, changing neither the
// file nor the folder.
void TestJournalViews::readErrorShownOnceChangesNothing() {
    QFETCH(QString, action);
    QCOMPARE(storeOrders({{buyRow(QStringLiteral("00001"), QStringLiteral("alice")), std::nullopt},
                          {sellRow(QStringLiteral("00002"), QStringLiteral("alice")),
                           snapshot("0001", "10033.70", "20240102000000", "alice")}})
                 .error(),
             QString());
    Tabs t;
    t.log.RefreshJournal(QStringLiteral("alice"));
    QCOMPARE(t.gridColumn(JournalModel::Xh), (QStringList{"00001", "00002"}));
    // Returns the bytes written in place of the database, kept to compare with the file
    // afterwards.
    const QByteArray damaged = replaceDatabaseWithText();
    QVERIFY(!damaged.isEmpty());

    if (action == u"show")
        t.pg2->setCurrentWidget(t.tsLog);
    else if (action == u"refresh")
        t.log.RefreshJournal(QStringLiteral("alice"));
    else if (action == u"export")
        t.btndc->click();
    else
        t.pg2->setCurrentWidget(t.tsEquity);
    QCoreApplication::processEvents();
    // The error appears once, whichever of the four actions read the database.
    QCOMPARE(m_rec->entries.size(), 1);
    QCOMPARE(m_rec->entries.first().kind, RecordingDialogs::Kind::Error);
    QCOMPARE(m_rec->entries.first().text, QStringLiteral("log.mdb: file is not a database"));

    // The grid or the curve is empty; the file is as it was, and no export was written.
    if (action == u"equity")
        QCOMPARE(t.equity.Series10()->count(), 0);
    else
        QCOMPARE(t.dbgrdh1->model()->rowCount(), 0);
    // Closed before the file is read back, so it can be compared with the damaged bytes.
    Database::instance().close();
    QFile file(Database::databasePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), damaged);
    // No action, not even the export, created tradeLog.
    QVERIFY(!QDir(appDir() + QStringLiteral("tradeLog")).exists());
}

void TestJournalViews::errorWhileTheGridPaintsIsShownOnce() {
    // Rows enough for several blocks of reads, only the first of them read before the damage.
    QList<JournalRow> rows;
    for (int i = 1; i <= 4 * JournalModel::kBlockRows; ++i)
        rows.append(buyRow(QString::asprintf("%.5d", i), QStringLiteral("alice")));
    QCOMPARE(storeRows(rows).error(), QString());
    Tabs t;
    t.pg2->setCurrentWidget(t.tsLog);
    // Painting shows the first rows and so reads the first block before the table is dropped.
    t.dbgrdh1->viewport()->repaint();
    QCOMPARE(t.dbgrdh1->model()->rowCount(), rows.size());
    QVERIFY(dropTables({QStringLiteral("jyrz")}));

    // Each scroll paints rows of another block; the failure is shown after the first such paint,
    // not in it, and only once.
    for (int block = 1; block < 4; ++block) {
        t.dbgrdh1->scrollTo(t.dbgrdh1->model()->index(block * JournalModel::kBlockRows + 10, 0),
                            QAbstractItemView::PositionAtTop);
        t.dbgrdh1->viewport()->repaint();
        // Right after the first failing paint the recorder is still empty: the error is shown
        // later, from the event loop.
        if (block == 1)
            QCOMPARE(m_rec->entries.size(), 0);
        QCoreApplication::processEvents();
    }
    // Three blocks failed, but a single error was shown.
    QCOMPARE(m_rec->texts(), QStringList{QStringLiteral("log.mdb: no such table: jyrz")});
    QCOMPARE(m_rec->entries.first().kind, RecordingDialogs::Kind::Error);
    // A row in the last block, never read, shows empty text.
    const QModelIndex unread = t.dbgrdh1->model()->index(3 * JournalModel::kBlockRows + 10, JournalModel::Xh);
    QCOMPARE(unread.data().toString(), QString());

    // A title click that cannot read its column shows why; marker and order stay.
    m_rec->clear();
    // The sort needs the whole price column, fails, and shows the error immediately; the marker
    // and the cursor stay as they were.
    t.log.SortGridByColumn(JournalModel::Cjjg);
    QCOMPARE(m_rec->texts(), QStringList{QStringLiteral("log.mdb: no such table: jyrz")});
    QCOMPARE(t.log.proxy()->marker(JournalModel::Cjjg), JournalSortProxy::Marker::None);
    QVERIFY(!QApplication::overrideCursor());
}

void TestJournalViews::equityCurve() {
    Tabs t;
    // An empty curve still reports one page.
    QCOMPARE(t.equity.pageText(), QStringLiteral("page 1 ,total 1"));
    // 450 closing sales of alice, with a few of bob between them.
    QList<OrderRows> orders;
    for (int i = 1; i <= 450; ++i) {
        // i = 1 gives number "0002" and time "20240000000001"; numbers and times rise with i, so
        // the points keep this order.
        const QString no = QString::asprintf("%.4d", 2 * i);
        const QString time = QString::asprintf("2024%.10d", i);
        orders.append({sellRow(no, QStringLiteral("alice")),
                       snapshot(no, QString::number(10000 + i), time, QStringLiteral("alice"))});
        // Every hundredth step adds bob's sale with the same number and time, which alice's curve
        // must leave out.
        if (i % 100 == 0)
            orders.append(
                {sellRow(no, QStringLiteral("bob")), snapshot(no, "1", time, QStringLiteral("bob"))});
    }
    QCOMPARE(storeOrders(orders).error(), QString());
    // Showing the tab reads the points.
    t.pg2->setCurrentWidget(t.tsEquity);
    plot::LineSeries* s = t.equity.Series10();
    // Only alice's 450 points: the first is labelled "0002" and the last has the value 10000 +
    // 450.
    QCOMPARE(s->count(), 450);
    QCOMPARE(s->label(0), QStringLiteral("0002"));
    QCOMPARE(s->value(449), 10450.0);
    // 450 points at 200 per page give three pages.
    QCOMPARE(t.equity.pageText(), QStringLiteral("page 1 ,total 3"));
    t.DBChart1->nextPage();
    QCOMPARE(t.equity.pageText(), QStringLiteral("page 2 ,total 3"));

    // A closing sale puts the axes back to automatic after panning.
    t.DBChart1->bottomAxis()->setRange(3, 50);
    t.equity.afterClosingSale();
    // afterClosingSale returns the bottom axis from the range set by hand back to automatic.
    QVERIFY(t.DBChart1->bottomAxis()->isAutomatic());
    QCOMPARE(t.DBChart1->pointsPerPage(), 200);

    // The reset: a picture of the curve, then a re-read after the deletes.
    const QString picture = appDir() + QStringLiteral("pic/20240101000000.jpg");
    QVERIFY(t.equity.savePicture(picture));
    QFile jpeg(picture);
    QVERIFY(jpeg.open(QIODevice::ReadOnly));
    // FF D8 is the JPEG start-of-image marker.
    QVERIFY(jpeg.read(2) == QByteArray("\xFF\xD8"));
    // resetAccount replaces alice's snapshots with the one given; Rebuild then reads a single
    // point on one page.
    QVERIFY(Database::instance().resetAccount(QStringLiteral("alice"),
                                              snapshot("", "10000", "20250101000000", "alice")));
    QVERIFY(t.equity.Rebuild(QStringLiteral("alice")));
    QCOMPARE(s->count(), 1);
    QCOMPARE(t.equity.pageText(), QStringLiteral("page 1 ,total 1"));
    QVERIFY(m_rec->entries.isEmpty());

    // A picture that cannot be written is reported with its path.
    QFile blocker(appDir() + QStringLiteral("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    QVERIFY(!t.equity.savePicture(appDir() + QStringLiteral("blocker/x.jpg")));
    QCOMPARE(m_rec->entries.size(), 1);
    QVERIFY(m_rec->entries.first().text.startsWith(QStringLiteral("Cannot write ") + appDir() +
                                                   QStringLiteral("blocker/x.jpg: ")));
}

QTEST_MAIN(TestJournalViews)
#include "test_journal_views.moc"
