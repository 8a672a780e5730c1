#include "Dialogs.h"
#include "DrawingToolsPanel.h"
#include "HigherPeriodView.h"
#include "MainMenus.h"
#include "PlotWidget.h"
#include "QuoteSeries.h"
#include "ReplaySession.h"
#include "SettingsTab.h"
#include "TemporaryAppDir.h"
#include "TradeTab.h"
#include "TrainingChartTab.h"
#include "TrainingView.h"
#include "ui_DrawingToolsPanel.h"
#include "ui_MainWindow.h"
#include "ui_SettingsTab.h"
#include "ui_TradeTab.h"
#include "ui_TrainingChartTab.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

using chartlogic::HigherBar;
using chartlogic::Readout;

static QLineEdit* editorOf(QSpinBox* box) {
    return box->findChild<QLineEdit*>();
}

// A quote file of `rows` lines with closes that wander between 10 and 11 and rising volumes.
static void writeQuotes(const QString& path, int rows) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    for (int i = 0; i < rows; ++i) {
        const double close = 10 + (i % 10) * 0.1;
        const QString line = QStringLiteral("%1,%2,%3,%4,%5,%6,1000.00\r\n")
                                 .arg(20000101 + i)
                                 .arg(close - 0.05, 0, 'f', 2)
                                 .arg(close + 0.2, 0, 'f', 2)
                                 .arg(close - 0.2, 0, 'f', 2)
                                 .arg(close, 0, 'f', 2)
                                 .arg(1000 + i);
        f.write(line.toLatin1());
    }
}

// A daily file on real weekdays from Monday 2024-01-01 (January is rows 0..22, February starts at
// row 23). Row r opens at 100 + r and closes half a point higher; its high is 2 above the open and
// 12 on Tuesdays, its low 1 below and 6 on Mondays, so a week's high is its Tuesday's and its low
// its Monday's. Volumes are 1000 + r.
static void writeWeekdays(const QString& path, int rows) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QDate day(2024, 1, 1);
    for (int r = 0; r < rows; day = day.addDays(1)) {
        if (day.dayOfWeek() > 5)
            continue;
        const double open = 100 + r;
        const double high = open + (day.dayOfWeek() == 2 ? 12 : 2);
        const double low = open - (day.dayOfWeek() == 1 ? 6 : 1);
        f.write(QStringLiteral("%1,%2,%3,%4,%5,%6,1000.00\r\n")
                    .arg(day.toString(QStringLiteral("yyyyMMdd")))
                    .arg(open, 0, 'f', 2)
                    .arg(high, 0, 'f', 2)
                    .arg(low, 0, 'f', 2)
                    .arg(open + 0.5, 0, 'f', 2)
                    .arg(1000 + r)
                    .toLatin1());
        ++r;
    }
}

// The main window's form with a training view on a temporary program folder; the window's part
// of the wiring (current price, trade buttons, step counter) is done as the main window does it.
struct Fixture {
    TemporaryAppDir dir;
    QMainWindow window;
    Ui::MainWindow ui;
    QRandomGenerator random{20041122};
    ReplaySession session{random};
    int TradeInterval = 0;
    std::unique_ptr<TrainingView> view;

    explicit Fixture(int rows = 200) {
        QDir(dir.path()).mkpath(QStringLiteral("Stock"));
        writeQuotes(dir.path() + QStringLiteral("/Stock/TEST.TXT"), rows);
        ui.setupUi(&window);
        window.resize(972, 573);
        ui.tsTraining->ui().edtgpdm->setText(QStringLiteral("TEST"));
        ui.tsSettings->ui().rgxz2Yes->setChecked(true); // what the settings load puts there for a new user
        session.open();
        view = std::make_unique<TrainingView>(trainingPartsOf(ui), trainingMenuOf(ui), session, &window);
        QObject::connect(view.get(), &TrainingView::currentPriceChanged, ui.tsTrade->ui().edtdqj,
                         &QLineEdit::setText);
        QObject::connect(view.get(), &TrainingView::tradeAllowed, &window, [this](bool buy, bool sell) {
            ui.tsTrade->ui().btnBuy->setEnabled(buy);
            ui.tsTrade->ui().btnSell->setEnabled(sell);
        });
        QObject::connect(view.get(), &TrainingView::replayStepped, &window, [this] { ++TradeInterval; });
        QObject::connect(view.get(), &TrainingView::replaySteppedBack, &window, [this] { --TradeInterval; });
        window.show();
        QCoreApplication::processEvents();
    }
    const QuoteSeries& s() const { return session.series(); }
    ChartLayout& c() { return view->layout(); }
    // A drawing of the chart: the visible bars are those of the last drawing.
    void paint() { view->chart()->renderToImage(); }
    // The weekday file in place of the fixture's, rows 0..last restored, the higher chart shown.
    void restoreWeekdays(int last, int rows = 80) {
        writeWeekdays(dir.path() + QStringLiteral("/Stock/TEST.TXT"), rows);
        session.setStretch(0, last);
        view->RestoreTraining();
        view->setHigherPeriodShown(true);
        QCoreApplication::processEvents();
    }
    HigherPeriodView& higher() { return view->higherPeriod(); }
    QString higherText() const { return ui.tsTraining->ui().lblHigherBar->text(); }
};

// What the chart and the window show: the moment a box comes up is compared with the end of the
// handler, which must not change anything after the box.
struct Screen {
    int candles = 0;
    int volumes = 0;
    int averages = 0;
    int marks = 0;
    int interval = 0;
    QString quote;
    QString period;
    QString price;
    double bottomMin = 0;
    double bottomMax = 0;
    bool bottomAutomatic = false;
    bool operator==(const Screen&) const = default;
};

static Screen screenOf(Fixture& f) {
    Screen s;
    s.candles = f.c().candles->count();
    s.volumes = f.c().volume->count();
    s.averages = f.c().volma[0]->count();
    s.marks = f.c().marks->count();
    s.interval = f.TradeInterval;
    s.quote = f.c().quoteBox->text();
    s.period = f.view->statusPanel(4)->text();
    s.price = f.ui.tsTrade->ui().edtdqj->text();
    s.bottomMin = f.view->chart()->bottomAxis()->minimum();
    s.bottomMax = f.view->chart()->bottomAxis()->maximum();
    s.bottomAutomatic = f.view->chart()->bottomAxis()->isAutomatic();
    return s;
}

// Message boxes that note the screen when each comes up and then end the session, as choosing Exit
// while a box is up does.
class ExitDuringTheBox final : public Dialogs {
public:
    struct Box {
        bool error;
        QString text;
        Screen screen;
    };

    explicit ExitDuringTheBox(Fixture& f) : m_f(f) { install(this); }
    ~ExitDuringTheBox() override { install(nullptr); }
    void information(const QString& text) override { box(false, text); }
    bool question(const QString&) override { return true; }
    bool confirm(const QString&, const QString&, bool) override { return true; }
    void error(const QString& text) override { box(true, text); }

    QList<Box> boxes;

private:
    void box(bool error, const QString& text) {
        boxes.append({error, text, screenOf(m_f)});
        m_f.session.close();
    }
    Fixture& m_f;
};

class TestTrainingView : public QObject {
    Q_OBJECT

private slots:
    void randomStartDrawsSixtyBars();
    void randomStartOn61Rows();
    void randomStartOnTooShortData();
    void replayStepReadsOut();
    void limitRule_data();
    void limitRule();
    void restore_data();
    void restore();
    void freshStep_data();
    void freshStep();
    void tags();
    void movingAverageEdits();
    void macdEdits();
    void volumeAverages();
    void fitWindowFollowsNewest();
    void stepsPaintTheChartOnce();
    void zoomCommands();
    void panes();
    void periods();
    void groupedReplayGrows();
    void autoplay();
    void backShowsTheScreenBeforeNext();
    void codeBoxAndPeriodMenu();
    void loadReportShownOnceAfterTheDrawing_data();
    void loadReportShownOnceAfterTheDrawing();
    void groupedStepsRepeatNoReport();
    void higherPeriodFollowsSteps();
    void higherPeriodOfEachView_data();
    void higherPeriodOfEachView();
    void higherPeriodToggle();
    void higherPeriodOfMinuteBars();
    void higherPeriodCursors();
    void stepGuardRefusesSteps();
};

void TestTrainingView::randomStartDrawsSixtyBars() {
    Fixture f;
    RecordingDialogs rec;
    f.view->RandomStart();
    const int a = f.s().currentRow;
    QCOMPARE(a, 75); // the fixture's seeded draw from 60..199
    QCOMPARE(f.s().startRow, a - 60);
    QCOMPARE(f.s().endRow, a - 1);
    QCOMPARE(f.c().candles->count(), 60);
    QCOMPARE(f.c().candles->x(0), double(a - 60));
    QCOMPARE(f.c().volume->count(), 60);
    QCOMPARE(f.ui.tsTrade->ui().edtdqj->text(), QString::number(f.s().rows[a - 1].close, 'g', 15));
    // Readout A: change in panel 5, date in panel 6.
    QVERIFY(f.view->statusPanel(5)->text().startsWith(QStringLiteral("gains:")));
    QCOMPARE(f.view->statusPanel(6)->text(), QStringLiteral("date:") + f.s().rows[a - 1].date.toString());
    QVERIFY(f.c().quoteBox->text().startsWith(QStringLiteral("Open\r")));
    QVERIFY(rec.entries.isEmpty());
}

void TestTrainingView::randomStartOn61Rows() {
    Fixture f(61);
    RecordingDialogs rec;
    f.view->RandomStart();
    QCOMPARE(f.s().currentRow, 60);
    QCOMPARE(f.c().candles->x(0), 0.0);
    f.view->nextStep();
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("Last rows！")});
    QCOMPARE(f.ui.tsTrade->ui().edtdqj->text(), QString::number(f.s().rows[60].close, 'g', 15));
    QCOMPARE(f.c().candles->count(), 60);
    QCOMPARE(f.TradeInterval, 1); // the press that reports the end counts too
}

void TestTrainingView::randomStartOnTooShortData() {
    Fixture f(200);
    RecordingDialogs rec;
    f.view->RandomStart();
    const int start = f.s().startRow;
    writeQuotes(f.dir.path() + QStringLiteral("/Stock/TEST.TXT"), 60);
    f.view->RandomStart();
    QCOMPARE(rec.texts(), QStringList{QStringLiteral(
                              "The current data are too short, unable to make short-term movements！")});
    QCOMPARE(f.s().currentRow, 1);
    QCOMPARE(f.s().startRow, start);
    QCOMPARE(f.c().candles->count(), 60); // the old chart stays
}

void TestTrainingView::replayStepReadsOut() {
    Fixture f;
    RecordingDialogs rec;
    f.view->RandomStart();
    const int a = f.s().currentRow;
    QCOMPARE(a, 75); // the seeded draw, far from the last row
    f.view->nextStep();
    QCOMPARE(f.s().currentRow, a + 1);
    QCOMPARE(f.s().endRow, a);
    QCOMPARE(f.c().candles->count(), 61);
    QCOMPARE(f.c().candles->x(60), double(a));
    QCOMPARE(f.TradeInterval, 1);
    // Readout B swaps the panels of the random start.
    QVERIFY(f.view->statusPanel(6)->text().startsWith(QStringLiteral("gains:")));
    QCOMPARE(f.view->statusPanel(5)->text(), QStringLiteral("date:") + f.s().rows[a].date.toString());
    QVERIFY(f.c().quoteBox->text().startsWith(QStringLiteral("Open\r")));
    QVERIFY(f.c().quoteBox->text().contains(QStringLiteral("\rHigh\r")));

    f.ui.tsSettings->ui().rgxz2No->setChecked(true);
    f.view->nextStep();
    QCOMPARE(f.view->statusPanel(5)->text(), QStringLiteral("random Mode"));
}

void TestTrainingView::limitRule_data() {
    QTest::addColumn<double>("change");
    QTest::addColumn<bool>("buy");
    QTest::addColumn<bool>("sell");
    QTest::addColumn<QString>("mark");
    // The thresholds themselves are the chart logic's table; here, what the view does with each move.
    QTest::newRow("ordinary") << 9.9 << true << true << QString();
    QTest::newRow("up") << 9.91 << false << true << "limited";
    QTest::newRow("down") << -10.0 << true << false << "drop down";
}

void TestTrainingView::limitRule() {
    QFETCH(double, change);
    QFETCH(QString, mark);
    Fixture f;
    Price p;
    p.high = 12.5;
    p.change = change;
    f.view->MarkPriceLimit(p, 42, QStringLiteral("limited"), QStringLiteral("drop down"));
    QTEST(f.ui.tsTrade->ui().btnBuy->isEnabled(), "buy");
    QTEST(f.ui.tsTrade->ui().btnSell->isEnabled(), "sell");
    QCOMPARE(f.c().marks->count(), mark.isEmpty() ? 0 : 1);
    if (!mark.isEmpty()) {
        QCOMPARE(f.c().marks->text(0), mark);
        QCOMPARE(f.c().marks->x(0), 42.0);
        QCOMPARE(f.c().marks->value(0), 12.5);
        QCOMPARE(f.c().marks->markColor(0), QColor(255, 0, 0));
    }
    // The next ordinary bar enables both again.
    p.change = 0;
    f.view->MarkPriceLimit(p, 43, QStringLiteral("limited"), QStringLiteral("drop down"));
    QVERIFY(f.ui.tsTrade->ui().btnBuy->isEnabled() && f.ui.tsTrade->ui().btnSell->isEnabled());
}

void TestTrainingView::restore_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("drawnStart");
    QTest::addColumn<int>("drawnEnd");
    QTest::newRow("saved stretch") << 300 << 100 << 149 << 100 << 149;
    QTest::newRow("file replaced by a shorter one") << 120 << 100 << 149 << 100 << 119;
    QTest::newRow("whole stretch beyond the file") << 50 << 100 << 149 << 49 << 49;
    QTest::newRow("new user") << 300 << 3 << 3 << 3 << 3;
}

void TestTrainingView::restore() {
    QFETCH(int, rows);
    QFETCH(int, drawnStart);
    QFETCH(int, drawnEnd);
    Fixture f(rows);
    RecordingDialogs rec;
    QFETCH(int, start);
    QFETCH(int, end);
    f.session.setStretch(start, end);
    f.ui.tsSettings->ui().rgxz2No->setChecked(true); // the restore shows dates whatever the choice
    f.view->RestoreTraining();
    f.view->FitWindow();
    QCOMPARE(f.c().candles->count(), drawnEnd - drawnStart + 1);
    QCOMPARE(f.c().candles->x(0), double(drawnStart));
    QCOMPARE(f.s().startRow, drawnStart);
    QCOMPARE(f.s().endRow, drawnEnd);
    QCOMPARE(f.s().currentRow, drawnEnd + 1);
    QCOMPARE(f.c().candles->candleWidth(), 6);
    QCOMPARE(f.c().volume->barWidth(), 6);
    QCOMPARE(f.ui.tsTrade->ui().edtdqj->text(), QString::number(f.s().rows[drawnEnd].close, 'g', 15));
    QCOMPARE(f.view->statusPanel(5)->text(), QStringLiteral("日期:") + f.s().rows[drawnEnd].date.toString());
    QVERIFY(f.view->statusPanel(6)->text().startsWith(QStringLiteral("涨幅:")));
    QVERIFY(f.c().quoteBox->text().startsWith(QStringLiteral("开盘\r")));
    QCOMPARE(f.c().marks->count(), 0);
    QVERIFY(rec.entries.isEmpty());
}

void TestTrainingView::freshStep_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("bars");
    QTest::newRow("fresh series") << 100 << 0 << 1;
    QTest::newRow("negative cursor") << 100 << -5 << 1;
    QTest::newRow("empty file") << 0 << 0 << 0;
}

void TestTrainingView::freshStep() {
    QFETCH(int, rows);
    QFETCH(int, cursor);
    QFETCH(int, bars);
    Fixture f(rows);
    RecordingDialogs rec;
    f.session.setCurrentRow(cursor);
    f.view->nextStep();
    QCOMPARE(f.c().candles->count(), bars);
    QCOMPARE(f.s().currentRow, bars);
    if (bars)
        QCOMPARE(f.c().candles->x(0), 0.0);
    QCOMPARE(f.TradeInterval, 1);
    // A second press on an empty file tries again and still reads nothing.
    f.view->nextStep();
    QCOMPARE(f.c().candles->count(), bars ? 2 : 0);
}

void TestTrainingView::tags() {
    Fixture f;
    RecordingDialogs rec;
    f.view->addTag(); // no bar drawn: nothing to tag
    QCOMPARE(f.c().marks->count(), 0);
    f.session.close();
    f.view->addTag();
    f.session.open();

    f.view->RandomStart();
    const int r = f.s().currentRow - 1;
    const int marks = f.c().marks->count();
    f.ui.tsTrade->ui().Memo1->setPlainText(QStringLiteral("breakout"));
    f.view->addTag();
    f.view->addTag();
    QCOMPARE(f.c().marks->count(), marks + 2);
    QCOMPARE(f.c().marks->text(marks), QStringLiteral("breakout\r"));
    QCOMPARE(f.c().marks->x(marks), double(r));
    QCOMPARE(f.c().marks->value(marks), f.s().rows[r].high);
    f.ui.tsTrade->ui().Memo1->clear();
    f.view->addTag();
    QCOMPARE(f.c().marks->text(marks + 2), QStringLiteral("\r"));
}

void TestTrainingView::movingAverageEdits() {
    Fixture f;
    plot::LineSeries* ma3 = f.c().ma[2];
    editorOf(f.ui.tsSettings->ui().edtma3)->setText(QStringLiteral("3"));
    QCOMPARE(ma3->period(), 3);
    editorOf(f.ui.tsSettings->ui().edtma3)->setText(QStringLiteral("30"));
    QCOMPARE(ma3->period(), 30);
    QCOMPARE(ma3->title(), QStringLiteral("MA30"));

    plot::LineSeries* ma2 = f.c().ma[1];
    const int before = ma2->period();
    editorOf(f.ui.tsSettings->ui().edtma2)->clear();
    QCOMPARE(ma2->period(), before);
    QCOMPARE(ma2->title(), QStringLiteral("MA"));

    plot::LineSeries* ma7 = f.c().ma[6];
    f.ui.tsSettings->ui().edtma7->setValue(999);
    QCOMPARE(ma7->title(), QStringLiteral("MA999"));
    editorOf(f.ui.tsSettings->ui().edtma7)->clear();
    QCOMPARE(ma7->period(), 999);
    QCOMPARE(ma7->title(), QStringLiteral("MA999"));

    f.ui.tsSettings->ui().Button5->click();
    const int expected[7] = {5, 10, 20, 60, 120, 240, 480};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(f.c().ma[static_cast<size_t>(i)]->period(), expected[i]);
    QCOMPARE(f.c().ma[5]->title(), QStringLiteral("MA240"));

    // With 4 candles MA5 is empty; the fifth gives its first point, the mean of five closes.
    f.view->ClearSeries();
    for (int i = 0; i < 5; ++i) {
        Price p;
        p.open = p.high = p.low = p.close = 10 + i;
        f.view->DrawBar(p, i);
        f.c().candles->refresh();
        QCOMPARE(f.c().ma[0]->count(), i < 4 ? 0 : 1);
    }
    QCOMPARE(f.c().ma[0]->value(0), 12.0);
}

void TestTrainingView::macdEdits() {
    Fixture f;
    f.ui.tsSettings->ui().Button6->click();
    f.ui.tsSettings->ui().macd1->setValue(20);
    QCOMPARE(f.c().macd->title(), QStringLiteral("MACD:(20,12,9)"));
    QCOMPARE(f.c().macd->slowPeriod(), 20);
    // An empty field while typing keeps every period at 1 or more.
    editorOf(f.ui.tsSettings->ui().macd3)->clear();
    QCOMPARE(f.c().macd->signalPeriod(), 1);
    QCOMPARE(f.c().macd->title(), QStringLiteral("MACD:(20,12,)"));
    f.ui.tsSettings->ui().Button6->click();
    QCOMPARE(f.c().macd->title(), QStringLiteral("MACD:(26,12,9)"));
    QCOMPARE(f.c().macd->signalPeriod(), 9);
}

void TestTrainingView::volumeAverages() {
    Fixture f(100);
    RecordingDialogs rec;
    f.session.setStretch(0, 13);
    f.view->RestoreTraining();
    f.view->FitWindow();
    f.paint();          // 14 bars visible
    f.view->nextStep(); // 15 bars: the last visible is bar 13
    QCOMPARE(f.c().volma[0]->count(), 1);
    QCOMPARE(f.c().volma[1]->count(), 1);
    QCOMPARE(f.c().volma[2]->count(), 0);
    QCOMPARE(f.c().volma[0]->x(0), double(f.s().currentRow));
    // Volumes are 1000 + row: bars 9..13 average 1011.
    QCOMPARE(f.c().volma[0]->value(0), 1011.0);

    // Nothing visible (cleared since the last drawing): no average reads a missing bar.
    f.view->ClearSeries();
    f.view->UpdateVolumeAverages();
    QCOMPARE(f.c().volma[0]->count(), 0);
}

void TestTrainingView::fitWindowFollowsNewest() {
    Fixture f(400);
    RecordingDialogs rec;
    // Rows 0..99 lie far outside the rest (high 50, low 1, volume 99999): a refit that looked at
    // bars out of view would show them.
    {
        QFile file(f.dir.path() + QStringLiteral("/Stock/TEST.TXT"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QList<QByteArray> lines = file.readAll().split('\n');
        for (int i = 0; i < 100; ++i)
            lines[i] = QStringLiteral("%1,10,50,1,10,99999,1000.00\r").arg(20000101 + i).toLatin1();
        file.resize(0);
        file.write(lines.join('\n'));
    }
    f.session.setStretch(0, 299);
    f.view->RestoreTraining();
    const int n = f.view->WindowSize();
    QVERIFY(n > 10 && n < 300);
    f.view->FitWindow();
    f.paint(); // the automatic axis shows the first page: n bars visible
    QCOMPARE(f.c().candles->visibleCount(), n);
    f.view->nextStep();
    plot::Axis* bottom = f.view->chart()->bottomAxis();
    QVERIFY(!bottom->isAutomatic());
    QCOMPARE(bottom->maximum(), 300.0);
    QCOMPARE(bottom->minimum(), 300.0 - n);

    // The drawing fits the panes before it paints them: the price axis over the visible lows and
    // highs, the volume axis from 0 to 1.1 x the visible top. The file's closes cycle through
    // 10.0 .. 10.9 (lows 0.2 below, highs 0.2 above) and volumes are 1000 + row; only the newest
    // n + 1 bars (x 300 - n .. 300) are in view, so the top volume is row 300's.
    f.paint();
    QCOMPARE(f.c().candles->lastVisible(), 300);
    QCOMPARE(f.c().priceAxis->shownMinimum(), 9.8);
    QCOMPARE(f.c().priceAxis->shownMaximum(), 11.1);
    QCOMPARE(f.c().priceAxis->logBase(), 9.8);
    QCOMPARE(f.c().volumeAxis->shownMinimum(), 0.0);
    QCOMPARE(f.c().volumeAxis->shownMaximum(), 1300 * 1.1);
    QCOMPARE(f.c().goldenSectionBox->text(),
             QStringLiteral("Highest\r11.1\r0.618:\r10.60\r0.5:\r10.45\r0.382:\r10.30"));

    f.view->scrollBars(-5);
    QCOMPARE(bottom->maximum(), 295.0);
    f.view->nextStep();
    QCOMPARE(bottom->maximum(), 301.0);
}

void TestTrainingView::stepsPaintTheChartOnce() {
    Fixture f(400);
    RecordingDialogs rec;
    // Prices and volumes that rise row by row: every step moves the lowest low, the highest high
    // and the top volume in view.
    {
        QFile file(f.dir.path() + QStringLiteral("/Stock/TEST.TXT"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (int i = 0; i < 400; ++i) {
            const double close = 10 + i * 0.05;
            file.write(QStringLiteral("%1,%2,%3,%4,%2,%5,1000.00\r\n")
                           .arg(20000101 + i)
                           .arg(close, 0, 'f', 2)
                           .arg(close + 0.2, 0, 'f', 2)
                           .arg(close - 0.2, 0, 'f', 2)
                           .arg(1000 + i)
                           .toLatin1());
        }
    }
    plot::PlotWidget* chart = f.view->chart();
    // Runs the event loop until two rounds in a row draw nothing (at most 50 rounds).
    const auto settle = [chart] {
        for (int round = 0, quiet = 0; round < 50 && quiet < 2; ++round) {
            const quint64 drawn = chart->renderCount();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            quiet = chart->renderCount() == drawn ? quiet + 1 : 0;
        }
    };
    f.session.setStretch(0, 299);
    f.view->RestoreTraining();
    f.view->FitWindow();
    settle();
    f.view->FitWindow(); // the first page is full: the window follows the newest bar
    settle();
    QVERIFY(chart->renderCount() > 0);

    // What the screen must show after each step: the candles in view, lowest low to highest high.
    const auto fitsTheCandlesInView = [&f] {
        const plot::CandleSeries* candles = f.c().candles;
        QVERIFY(candles->visibleCount() > 0);
        double low = candles->low(candles->firstVisible()), high = candles->high(candles->firstVisible());
        double top = 0;
        for (int i = candles->firstVisible(); i <= candles->lastVisible(); ++i) {
            low = std::min(low, candles->low(i));
            high = std::max(high, candles->high(i));
            top = std::max(top, f.c().volume->value(i));
        }
        QCOMPARE(f.c().priceAxis->shownMinimum(), low);
        QCOMPARE(f.c().priceAxis->shownMaximum(), high);
        QCOMPARE(f.c().volumeAxis->shownMaximum(), top * 1.1);
        QCOMPARE(f.c().goldenSectionBox->text(), chartlogic::goldenSectionText(low, high));
    };
    QSignalSpy painted(chart, &plot::PlotWidget::afterPaint);
    for (const bool back : {false, false, true}) {
        const quint64 drawn = chart->renderCount();
        const double highBefore = f.c().priceAxis->shownMaximum();
        if (back)
            f.view->stepBack();
        else
            f.view->nextStep();
        settle();
        QCOMPARE(chart->renderCount(), drawn + 1);
        QVERIFY(f.c().priceAxis->shownMaximum() != highBefore);
        fitsTheCandlesInView();
    }
    QCOMPARE(painted.count(), 3);
    QVERIFY(rec.entries.isEmpty());
}

void TestTrainingView::zoomCommands() {
    Fixture f;
    f.view->renewZoom();
    QCOMPARE(f.view->candleWidth(), 6);
    f.ui.N24->trigger();
    QCOMPARE(f.view->candleWidth(), 8);
    QCOMPARE(f.c().volume->barWidth(), 8);
    QCOMPARE(f.view->chart()->pointsPerPage(), f.view->WindowSize());
    f.view->layout().candles->setCandleWidth(16);
    f.view->zoomIn();
    QCOMPARE(f.view->candleWidth(), 16);
    f.view->layout().candles->setCandleWidth(3);
    f.ui.bpnl1->ui().btn20->click();
    QCOMPARE(f.view->candleWidth(), 1);
    f.view->zoomOut();
    QCOMPARE(f.view->candleWidth(), 1);
    f.ui.bpnl1->ui().btn18->click();
    QCOMPARE(f.view->candleWidth(), 6);
    QCOMPARE(f.c().volume->barWidth(), 6);

    f.view->layout().candles->setCandleWidth(32);
    f.view->candleStepUp();
    QCOMPARE(f.view->candleWidth(), 32);
    QCOMPARE(f.c().volume->barWidth(), 32);
    f.view->layout().candles->setCandleWidth(6);
    f.view->candleStepUp();
    QCOMPARE(f.view->candleWidth(), 7);
    QVERIFY(f.view->chart()->bottomAxis()->isAutomatic());
    f.view->candleStepDown();
    QCOMPARE(f.view->candleWidth(), 6);
}

void TestTrainingView::panes() {
    Fixture f;
    QCOMPARE(f.c().priceAxis->bandStart(), 3.0);
    f.ui.ncjl->trigger();
    QCOMPARE(f.c().priceAxis->bandEnd(), 80.0);
    QVERIFY(!f.c().volume->isActive());
    QVERIFY(!f.ui.ncjl->isChecked());
    f.ui.ncjl->trigger();
    QCOMPARE(f.c().priceAxis->bandStart(), 0.0);
    QCOMPARE(f.c().priceAxis->bandEnd(), 60.0);
    QVERIFY(f.c().volume->isActive());
    QVERIFY(f.ui.ncjl->isChecked());
    QCOMPARE(f.c().volumeAxis->bandStart(), 60.0);

    for (bool shown : {false, true, false}) {
        f.ui.MACD4->trigger();
        QCOMPARE(f.ui.MACD4->isChecked(), shown);
        QCOMPARE(f.c().macdAxis->bandStart(), shown ? 80.0 : 100.0);
    }
}

void TestTrainingView::periods() {
    Fixture f(300);
    RecordingDialogs rec;
    f.ui.NWeek->trigger(); // nothing loaded yet
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("尚未载入！")});
    QCOMPARE(f.s().groupSize, 0);
    QVERIFY(f.view->statusPanel(4)->text().isEmpty());
    rec.clear();

    f.session.setStretch(100, 149);
    f.view->RestoreTraining();
    f.ui.NWeek->trigger();
    QCOMPARE(f.c().candles->count(), 8); // 7 weeks of 7 lines and one of 1
    QCOMPARE(f.c().candles->x(7), 7.0);
    QCOMPARE(f.s().groupSize, 7);
    QVERIFY(f.c().quoteBox->text().startsWith(QStringLiteral("周线\r\r开盘\r")));
    QCOMPARE(f.view->statusPanel(4)->text(), QStringLiteral("周期:week"));
    f.ui.tsSettings->ui().rgxz2No->setChecked(true);
    f.ui.N60min->trigger();
    QCOMPARE(f.c().candles->count(), 5);
    QCOMPARE(f.view->statusPanel(5)->text(), QStringLiteral("随机训练模式，不显示当前日期"));
    QCOMPARE(f.view->statusPanel(4)->text(), QStringLiteral("周期:60M"));
    f.ui.NDay->trigger();
    QCOMPARE(f.view->statusPanel(4)->text(), QStringLiteral("Period:day"));
    QCOMPARE(f.s().groupSize, 12);
    const QString quote = f.c().quoteBox->text();
    f.ui.N5Min->trigger();
    QCOMPARE(f.c().quoteBox->text(), QStringLiteral("5分线\r\r") + quote);
    QCOMPARE(f.view->statusPanel(4)->text(), QStringLiteral("周期:5M"));
    QVERIFY(rec.entries.isEmpty());
}

void TestTrainingView::groupedReplayGrows() {
    Fixture f(300);
    RecordingDialogs rec;
    f.session.setStretch(0, 43); // two full months
    f.view->RestoreTraining();
    f.ui.NMonth->trigger();
    QCOMPARE(f.c().candles->count(), 2);
    f.view->nextStep(); // day 45 starts a third month
    QCOMPARE(f.s().currentRow, 45);
    QCOMPARE(f.s().endRow, 45);
    QCOMPARE(f.c().candles->count(), 3);
    QCOMPARE(f.ui.tsTrade->ui().edtdqj->text(), QString::number(f.s().rows[45].close, 'g', 15));
    for (int i = 0; i < 20; ++i)
        f.view->nextStep();
    QCOMPARE(f.c().candles->count(), 3); // lines 44..65 make the third month
    f.view->nextStep();
    QCOMPARE(f.c().candles->count(), 4);
    QCOMPARE(f.TradeInterval, 22);
}

void TestTrainingView::autoplay() {
    Fixture f;
    RecordingDialogs rec;
    f.ui.tsSettings->ui().edt1->setText(QStringLiteral("3"));
    f.ui.tsTrade->ui().btnPlay->click();
    QVERIFY(f.view->tmrautorun()->isActive());
    QCOMPARE(f.view->tmrautorun()->interval(), 300);
    QCOMPARE(f.ui.tsTrade->ui().btnPlay->text(), QStringLiteral("pause"));
    QVERIFY(!f.view->chart()->cursor()->isActive());
    f.ui.tsSettings->ui().edt1->setText(QStringLiteral("0"));
    QCOMPARE(f.view->tmrautorun()->interval(), 100);
    QVERIFY(f.view->tmrautorun()->isActive());
    f.view->TmrsortTimer();
    QCOMPARE(f.ui.tsTrade->ui().btnPlay->text(), QStringLiteral("pause"));
    f.ui.tsTrade->ui().btnPlay->click();
    QVERIFY(!f.view->tmrautorun()->isActive());
    QCOMPARE(f.ui.tsTrade->ui().btnPlay->text(), QStringLiteral("play"));
    QVERIFY(f.view->chart()->cursor()->isActive());
    f.view->TmrsortTimer();
    QCOMPARE(f.ui.tsTrade->ui().btnPlay->text(), QStringLiteral("Play"));

    // Ticks run the Next handler; the end of the data switches the timer off.
    Fixture g(61);
    g.view->RandomStart();
    g.ui.tsSettings->ui().edt1->setText(QStringLiteral("1"));
    g.ui.tsTrade->ui().btnPlay->click();
    QTRY_VERIFY_WITH_TIMEOUT(!g.view->tmrautorun()->isActive(), 2000);
    QVERIFY(rec.texts().contains(QStringLiteral("Last rows！")));
}

void TestTrainingView::codeBoxAndPeriodMenu() {
    Fixture f;
    f.view->PlaceCodeBox();
    const QRect box = f.ui.tsTraining->ui().edtgpdm->geometry();
    QCOMPARE(box.right() + 1, f.ui.tsTraining->ui().StatusBar1->width() - 10);
    QCOMPARE(box.top(), 2);
    QCOMPARE(box.height(), f.ui.tsTraining->ui().StatusBar1->height() - 3);

    // The period menu is the chart's context menu; opening it disarms the drawing tool.
    QSignalSpy opening(f.view.get(), &TrainingView::periodMenuOpening);
    f.view->chart()->drawTool()->setDrawingEnabled(true);
    emit f.view->chart()->customContextMenuRequested(QPoint(20, 20));
    QCOMPARE(opening.count(), 1);
    QVERIFY(!f.view->chart()->drawTool()->isDrawingEnabled());
    QVERIFY(f.ui.pmzqqh->isVisible());
    f.ui.pmzqqh->close();
}

void TestTrainingView::backShowsTheScreenBeforeNext() {
    Fixture f(300);
    RecordingDialogs rec;
    f.session.setStretch(100, 199);
    f.view->RestoreTraining();
    f.view->FitWindow();
    // Volume averages and a view that follows the newest bar: drawn after every step, as the
    // window is, so that each step sees the bars of the drawing before it.
    for (int i = 0; i < 25; ++i) {
        f.view->nextStep();
        f.paint();
        QCoreApplication::processEvents();
    }
    // A tag on the bar that stays, and below one on the bar that leaves.
    f.ui.tsTrade->ui().Memo1->setPlainText(QStringLiteral("stays"));
    f.view->addTag();
    f.paint();
    QCoreApplication::processEvents();
    const QImage before = f.view->chart()->renderToImage();
    const QString price = f.ui.tsTrade->ui().edtdqj->text();
    const QString panel6 = f.view->statusPanel(6)->text();
    const int interval = f.TradeInterval;
    const int averages = f.c().volma[0]->count();
    const int marks = f.c().marks->count();

    f.view->nextStep();
    f.ui.tsTrade->ui().Memo1->setPlainText(QStringLiteral("leaves"));
    f.view->addTag();
    f.paint();
    QVERIFY(f.ui.tsTrade->ui().edtdqj->text() != price);
    f.view->stepBack();
    f.paint();
    QCoreApplication::processEvents();
    QCOMPARE(f.ui.tsTrade->ui().edtdqj->text(), price);
    QCOMPARE(f.view->statusPanel(6)->text(), panel6);
    QCOMPARE(f.TradeInterval, interval);
    QCOMPARE(f.c().volma[0]->count(), averages);
    QCOMPARE(f.c().marks->count(), marks); // the tag on the bar that left is beyond the picture
    QCOMPARE(f.c().candles->count(), 125);
    QCOMPARE(f.view->chart()->renderToImage(), before); // the whole picture, pixel for pixel
    QVERIFY(rec.entries.isEmpty());

    // An order on the newest bar, and the first bar of the stretch, refuse.
    f.view->setOrderOnNewestBar([] { return true; });
    f.view->stepBack();
    QCOMPARE(f.c().candles->count(), 125);
    f.view->setOrderOnNewestBar({});
    f.session.setStretch(50, 50);
    f.view->RestoreTraining();
    f.view->stepBack();
    QCOMPARE(rec.texts(),
             (QStringList{"An order was placed on this bar: stepping back would hide it.",
                          "This is the first bar of the stretch: there is no step to take back."}));
    QCOMPARE(f.c().candles->count(), 1);
}

enum class Handler { Restore, RandomStart, FreshStep, WeekView, GroupedStep, GroupedBack };
enum class Contents { BadLines, RandomBytes, Unreadable };

void TestTrainingView::loadReportShownOnceAfterTheDrawing_data() {
    QTest::addColumn<int>("handler");
    QTest::addColumn<int>("contents");
    QTest::addColumn<int>("bars"); // on the chart when the box comes up
    // The saved stretch is rows 100..149 of 300; a random start shows 60 bars, a grouped view
    // weeks of 7 lines.
    const int bad = int(Contents::BadLines);
    QTest::newRow("restore, bad lines") << int(Handler::Restore) << bad << 50;
    QTest::newRow("random start, bad lines") << int(Handler::RandomStart) << bad << 60;
    QTest::newRow("fresh step, bad lines") << int(Handler::FreshStep) << bad << 1;
    QTest::newRow("week view, bad lines") << int(Handler::WeekView) << bad << 8;
    QTest::newRow("grouped step, bad lines") << int(Handler::GroupedStep) << bad << 8;
    QTest::newRow("grouped step back, bad lines") << int(Handler::GroupedBack) << bad << 8;
    const int noise = int(Contents::RandomBytes);
    QTest::newRow("restore, random bytes") << int(Handler::Restore) << noise << 50;
    QTest::newRow("random start, random bytes") << int(Handler::RandomStart) << noise << 60;
    const int gone = int(Contents::Unreadable);
    QTest::newRow("restore, unreadable") << int(Handler::Restore) << gone << 0;
    QTest::newRow("random start, unreadable") << int(Handler::RandomStart) << gone << 0;
    QTest::newRow("fresh step, unreadable") << int(Handler::FreshStep) << gone << 0;
    QTest::newRow("week view, unreadable") << int(Handler::WeekView) << gone << 0;
    QTest::newRow("grouped step, unreadable") << int(Handler::GroupedStep) << gone << 0;
}

void TestTrainingView::loadReportShownOnceAfterTheDrawing() {
    QFETCH(int, handler);
    QFETCH(int, contents);
    QFETCH(int, bars);
    Fixture f(300);
    const QString path = f.dir.path() + QStringLiteral("/Stock/TEST.TXT");
    const auto spoil = [&] {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes;
        if (contents == int(Contents::RandomBytes)) {
            // About 500 lines, none of them a quote line.
            QRandomGenerator noise(7);
            bytes.resize(1 << 16);
            noise.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        } else {
            // Lines 121 and 126 of the file are bad, inside the saved stretch.
            QList<QByteArray> lines = file.readAll().split('\n');
            lines[120] = "date,open,high,low,close\r";
            lines[125] = "\r";
            bytes = lines.join('\n');
        }
        file.resize(0);
        file.write(bytes);
    };
    const Handler h = Handler(handler);
    // A step repeats no report the steps before it showed: those lines go bad after them.
    const bool step = h == Handler::GroupedStep || h == Handler::GroupedBack;
    if (!step && contents != int(Contents::Unreadable))
        spoil();
    f.session.setStretch(100, 149);
    RecordingDialogs setup; // the boxes of the steps that lead to the handler
    if (h == Handler::WeekView || h == Handler::GroupedStep || h == Handler::GroupedBack)
        f.view->RestoreTraining();
    if (h == Handler::GroupedStep || h == Handler::GroupedBack)
        f.ui.NWeek->trigger();
    if (h == Handler::GroupedBack)
        f.view->nextStep();
    if (contents == int(Contents::Unreadable)) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
    } else if (step) {
        spoil();
    }

    // The Next handler fits the window after drawing: a box before that would see this range.
    f.view->chart()->bottomAxis()->setRange(-5, -1);
    ExitDuringTheBox boxes(f);
    switch (h) {
    case Handler::Restore:
        f.view->RestoreTraining();
        break;
    case Handler::RandomStart:
        f.view->RandomStart();
        break;
    case Handler::FreshStep:
        f.session.setCurrentRow(0);
        f.view->nextStep();
        break;
    case Handler::WeekView:
        f.ui.NWeek->trigger();
        break;
    case Handler::GroupedStep:
        f.view->nextStep();
        break;
    case Handler::GroupedBack:
        f.view->stepBack();
        break;
    }

    // One box, after the drawing: the session it ended is touched no more.
    QCOMPARE(boxes.boxes.size(), 1);
    const ExitDuringTheBox::Box& box = boxes.boxes.first();
    QVERIFY(box.screen == screenOf(f));
    QCOMPARE(box.screen.candles, bars);
    QVERIFY(!f.session.isOpen());
    QCOMPARE(box.error, contents == int(Contents::Unreadable));
    switch (Contents(contents)) {
    case Contents::BadLines:
        QCOMPARE(box.text, QStringLiteral("数据格式不合法，请检查数据文件格式！\n"
                                          "2 lines could not be read; the first is line 121."));
        break;
    case Contents::RandomBytes:
        QVERIFY2(box.text.startsWith(QStringLiteral("数据格式不合法，请检查数据文件格式！\n")) &&
                     box.text.endsWith(QStringLiteral(" lines could not be read; the first is line 1.")),
                 qPrintable(box.text));
        break;
    case Contents::Unreadable: {
        const QString head =
            QStringLiteral("Cannot read the quote file \"%1\": ").arg(QDir::toNativeSeparators(path));
        QVERIFY2(box.text.startsWith(head) && box.text.size() > head.size(), qPrintable(box.text));
        break;
    }
    }
}

void TestTrainingView::groupedStepsRepeatNoReport() {
    Fixture f(300);
    const QString path = f.dir.path() + QStringLiteral("/Stock/TEST.TXT");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QList<QByteArray> lines = file.readAll().split('\n');
        lines[120] = "not a quote line\r";
        file.resize(0);
        file.write(lines.join('\n'));
    }
    f.session.setStretch(100, 149);
    RecordingDialogs rec;
    f.view->RestoreTraining();
    f.ui.NWeek->trigger(); // a new view of the lines: said again
    QCOMPARE(rec.entries.size(), 2);
    // Every step of the week view reads the stretch again, with the same bad line.
    for (int i = 0; i < 5; ++i)
        f.view->nextStep();
    f.view->stepBack();
    QCOMPARE(rec.entries.size(), 2);
    QCOMPARE(rec.texts().last(),
             QStringLiteral("数据格式不合法，请检查数据文件格式！\n1 line could not be read: line 121."));
}

// Next and Back in the day view: the week's candle so far, never a row beyond the newest.
void TestTrainingView::higherPeriodFollowsSteps() {
    Fixture f;
    RecordingDialogs rec;
    f.restoreWeekdays(11); // up to Tuesday 2024-01-16
    QCOMPARE(f.higher().candles()->count(), 3);
    QCOMPARE(f.higherText(), QStringLiteral("20240115-20240116 O 110.00 H 123.00 L 104.00 C 111.50"));

    f.view->nextStep(); // Wednesday
    QCOMPARE(f.higherText(), QStringLiteral("20240115-20240117 O 110.00 H 123.00 L 104.00 C 112.50"));
    QCOMPARE(f.higher().candles()->count(), 3);
    QCOMPARE(f.higher().candles()->close(2), 112.5);
    QCOMPARE(f.higher().series().bars().last().lastRow, 12);

    f.view->stepBack(); // Tuesday again
    QCOMPARE(f.higherText(), QStringLiteral("20240115-20240116 O 110.00 H 123.00 L 104.00 C 111.50"));
    QCOMPARE(f.higher().candles()->close(2), 111.5);
    f.ui.tsSettings->ui().rgxz2No->setChecked(true);
    QCOMPARE(f.higherText(), QStringLiteral("O 110.00 H 123.00 L 104.00 C 111.50"));
    f.ui.tsSettings->ui().rgxz2Yes->setChecked(true);

    // Back over the week's start takes its candle away; Next brings it back.
    f.view->stepBack();
    f.view->stepBack(); // Friday 2024-01-12
    QCOMPARE(f.higher().candles()->count(), 2);
    QCOMPARE(f.higherText(), QStringLiteral("20240108-20240112 O 105.00 H 118.00 L 99.00 C 109.50"));
    f.view->nextStep();
    QCOMPARE(f.higher().candles()->count(), 3);
    QCOMPARE(f.higherText(), QStringLiteral("20240115-20240115 O 110.00 H 112.00 L 104.00 C 110.50"));

    // The incremental candles are those a fresh build gives.
    for (int i = 0; i < 9; ++i)
        f.view->nextStep();
    const QString stepped = f.higherText();
    QCOMPARE(f.higher().candles()->count(), 4); // up to Friday 2024-01-26
    f.view->RestoreTraining();
    QCOMPARE(f.higherText(), stepped);
    QCOMPARE(f.higher().candles()->count(), 4);

    // A random start builds afresh from its own rows.
    f.view->RandomStart();
    const HigherBar& newest = f.higher().series().bars().last();
    QCOMPARE(newest.lastRow, f.s().currentRow - 1);
    QVERIFY(f.higher().series().bars().first().firstRow >= f.s().startRow);
    QVERIFY(rec.entries.isEmpty());
}

void TestTrainingView::higherPeriodOfEachView_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("candles");
    QTest::addColumn<QString>("readout");
    // Rows 0..30: Monday 2024-01-01 to Monday 2024-02-12.
    QTest::newRow("day: weeks") << "NDay" << 7 << "20240212-20240212 O 130.00 H 132.00 L 124.00 C 130.50";
    QTest::newRow("week: months") << "NWeek" << 2 << "20240201-20240212 O 123.00 H 138.00 L 119.00 C 130.50";
    QTest::newRow("month: years") << "NMonth" << 1 << "20240101-20240212 O 100.00 H 138.00 L 94.00 C 130.50";
    QTest::newRow("season: years") << "NSeason" << 1
                                   << "20240101-20240212 O 100.00 H 138.00 L 94.00 C 130.50";
    QTest::newRow("year: none") << "NYear" << 0 << "";
    QTest::newRow("5 minutes: days") << "N5Min" << 31
                                     << "20240212-20240212 O 130.00 H 132.00 L 124.00 C 130.50";
    QTest::newRow("60 minutes: days")
        << "N60min" << 31 << "20240212-20240212 O 130.00 H 132.00 L 124.00 C 130.50";
}

void TestTrainingView::higherPeriodOfEachView() {
    QFETCH(QString, action);
    Fixture f;
    RecordingDialogs rec;
    f.restoreWeekdays(30);
    f.ui.NYear->trigger(); // every view comes from another one
    f.window.findChild<QAction*>(action)->trigger();
    QTEST(f.higher().candles()->count(), "candles");
    QTEST(f.higherText(), "readout");
    QVERIFY(rec.entries.isEmpty());
}

void TestTrainingView::higherPeriodToggle() {
    Fixture f;
    RecordingDialogs rec;
    QWidget* panel = f.ui.tsTraining->ui().pnlHigher;
    QAction* action = f.ui.actHigherPeriod;
    QVERIFY(!f.view->higherPeriodShown());
    QVERIFY(!panel->isVisible() && !action->isChecked());
    writeWeekdays(f.dir.path() + QStringLiteral("/Stock/TEST.TXT"), 80);
    f.session.setStretch(0, 11);
    f.view->RestoreTraining();
    f.view->nextStep();
    // Hidden, it builds nothing.
    QCOMPARE(f.higher().candles()->count(), 0);
    QVERIFY(f.higherText().isEmpty());

    QSignalSpy toggled(f.view.get(), &TrainingView::higherPeriodToggled);
    action->trigger();
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).toBool(), true);
    QVERIFY(f.view->higherPeriodShown() && panel->isVisible());
    // Shown, it is built from the rows revealed so far.
    QCOMPARE(f.higherText(), QStringLiteral("20240115-20240117 O 110.00 H 123.00 L 104.00 C 112.50"));
    action->trigger();
    QCOMPARE(toggled.count(), 2);
    QCOMPARE(toggled.at(1).at(0).toBool(), false);
    QVERIFY(!f.view->higherPeriodShown() && !panel->isVisible());

    // The per-user setting shows it without a signal and checks the action.
    f.view->setHigherPeriodShown(true);
    QVERIFY(action->isChecked() && panel->isVisible());
    QCOMPARE(toggled.count(), 2);
    QVERIFY(rec.entries.isEmpty());
}

static void moveMouse(QWidget* w, QPoint p) {
    QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// The cursor on either chart marks the same bar on the other.
void TestTrainingView::higherPeriodCursors() {
    Fixture f;
    f.restoreWeekdays(12); // three weeks, the third up to Wednesday
    plot::PlotWidget* mainChart = f.view->chart();
    plot::PlotWidget* higherChart = f.higher().chart();
    mainChart->renderToImage();
    higherChart->renderToImage();
    const auto pixelOf = [](plot::PlotWidget* chart, double x) {
        return static_cast<int>(std::lround(chart->paneMap(chart->leftAxis()).x.toPixel(x)));
    };
    const int y = mainChart->geometryForSize(mainChart->size()).plotRect.center().y();

    moveMouse(mainChart, QPoint(pixelOf(mainChart, 7), y)); // Wednesday of week 2
    QCOMPARE(higherChart->cursor()->position().x(), pixelOf(higherChart, 1));
    moveMouse(mainChart, QPoint(pixelOf(mainChart, 12), y));
    QCOMPARE(higherChart->cursor()->position().x(), pixelOf(higherChart, 2));

    // A week marks its last revealed day.
    const int hy = higherChart->geometryForSize(higherChart->size()).plotRect.center().y();
    moveMouse(higherChart, QPoint(pixelOf(higherChart, 0), hy));
    QCOMPARE(mainChart->cursor()->position().x(), pixelOf(mainChart, 4));
    moveMouse(higherChart, QPoint(pixelOf(higherChart, 2), hy));
    QCOMPARE(mainChart->cursor()->position().x(), pixelOf(mainChart, 12));
}

// While the guard has a text, no step is taken: the screen stays and autoplay stops.
void TestTrainingView::stepGuardRefusesSteps() {
    Fixture f;
    RecordingDialogs rec;
    f.restoreWeekdays(11);
    QString refusal;
    f.view->setStepGuard([&refusal] { return refusal; });
    f.ui.tsTrade->ui().btnPlay->click();
    QVERIFY(f.view->tmrautorun()->isActive());

    refusal = QStringLiteral("Reviewing: the replay waits.");
    const Screen before = screenOf(f);
    const QString higherBefore = f.higherText();
    const int row = f.s().currentRow;
    f.view->nextStep(); // what a tick runs
    QVERIFY(!f.view->tmrautorun()->isActive());
    f.ui.tsTrade->ui().btnNext->click();
    f.ui.tsTrade->ui().btnBack->click();
    f.ui.tsTrade->ui().btnPlay->click();
    QVERIFY(!f.view->tmrautorun()->isActive());
    QCOMPARE(rec.texts(), QStringList(4, refusal));
    QCOMPARE(f.s().currentRow, row);
    QVERIFY(screenOf(f) == before);
    QCOMPARE(f.higherText(), higherBefore);

    refusal.clear();
    rec.clear();
    f.ui.tsTrade->ui().btnNext->click();
    QCOMPARE(f.s().currentRow, row + 1);
    f.ui.tsTrade->ui().btnBack->click();
    QCOMPARE(f.s().currentRow, row);
    QVERIFY(rec.entries.isEmpty());
}

QTEST_MAIN(TestTrainingView)
#include "test_trainingview.moc"

// A file of minute bars shown in its own period (the day view of the menu) has days as its higher
// period, never weeks.
void TestTrainingView::higherPeriodOfMinuteBars() {
    Fixture f;
    RecordingDialogs rec;
    QFile file(f.dir.path() + QStringLiteral("/Stock/TEST.TXT"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Monday to Wednesday, four bars a day; bar k opens at 10 + k.
    int k = 0;
    for (const char* day : {"20240108", "20240109", "20240110"})
        for (const char* time : {"0935", "0940", "0945", "0950"}) {
            const double open = 10 + k++;
            file.write(QStringLiteral("%1,%2,%3,%4,%5,%6,1000,5000\r\n")
                           .arg(QString::fromLatin1(day), QString::fromLatin1(time))
                           .arg(open, 0, 'f', 2)
                           .arg(open + 1, 0, 'f', 2)
                           .arg(open - 1, 0, 'f', 2)
                           .arg(open + 0.5, 0, 'f', 2)
                           .toLatin1());
        }
    file.close();
    f.session.setStretch(0, 9); // up to Wednesday's second bar
    f.view->RestoreTraining();
    f.view->setHigherPeriodShown(true);
    QCOMPARE(f.higher().candles()->count(), 3);
    QCOMPARE(f.higherText(), QStringLiteral("20240110-20240110 O 18.00 H 20.00 L 17.00 C 19.50"));
}
