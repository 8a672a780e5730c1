#include "JpegCodec.h"
#include "PlotWidget.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

using namespace plot;

namespace {

// A chart of 972 x 573 pixels with `n` candles at x = 0 .. n-1 (price around 10 + i / 10) in
// the price band and volume bars in a band of their own, as the trainer lays it out.
struct Chart {
    explicit Chart(int n) {
        w.resize(972, 573);
        w.leftAxis()->setBand(3, 59);
        volumeAxis = w.addCustomAxis(60, 79);
        candles = w.addCandleSeries();
        volume = w.addBarSeries(volumeAxis);
        for (int i = 0; i < n; ++i) {
            const double base = 10.0 + i / 10.0;
            candles->add(i, base, base + 1.0, base - 1.0, base + 0.5);
            volume->add(i, 100.0 + i, Qt::red);
        }
    }
    void paint() { w.renderToImage(); }
    QPoint pixel(double x, double y) const { return w.paneMap(w.leftAxis()).toPixel(x, y).toPoint(); }
    QPointF value(QPoint p) const { return w.paneMap(w.leftAxis()).toValue(QPointF(p)); }

    PlotWidget w;
    Axis* volumeAxis;
    CandleSeries* candles;
    BarSeries* volume;
};

void send(QWidget& w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(pos), w.mapToGlobal(QPointF(pos)),
                  type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void drag(QWidget& w, QPoint from, QPoint to) {
    send(w, QEvent::MouseButtonPress, from);
    send(w, QEvent::MouseMove, (from + to) / 2);
    send(w, QEvent::MouseMove, to);
    send(w, QEvent::MouseButtonRelease, to);
}

} // namespace

class TestPlotWidget : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<QMouseEvent*>(); }

    void visibleRangeIsThatOfTheLastPaint() {
        Chart c(100);
        QCOMPARE(c.candles->firstVisible(), -1); // never painted
        c.w.bottomAxis()->setRange(10, 30);
        c.paint();
        QCOMPARE(c.candles->firstVisible(), 10);
        QCOMPARE(c.candles->lastVisible(), 30);
        QCOMPARE(c.volume->visibleCount(), 21);

        // Points added and ranges moved since the paint do not count until the next paint.
        c.candles->add(100, 1, 2, 0.5, 1.5);
        c.w.bottomAxis()->setRange(80, 120);
        QCOMPARE(c.candles->lastVisible(), 30);
        c.paint();
        QCOMPARE(c.candles->firstVisible(), 80);
        QCOMPARE(c.candles->lastVisible(), 100);
        QCOMPARE(c.volume->lastVisible(), 99);

        // Cleared: nothing visible, until the next paint.
        c.candles->clear();
        QCOMPARE(c.candles->visibleCount(), 0);
        QCOMPARE(c.candles->firstVisible(), -1);
        c.candles->add(90, 1, 2, 0.5, 1.5);
        QCOMPARE(c.candles->visibleCount(), 0);
        c.paint();
        QCOMPARE(c.candles->firstVisible(), 0);
        QCOMPARE(c.candles->lastVisible(), 0);

        // A range beyond every point shows none.
        c.w.bottomAxis()->setRange(500, 600);
        c.paint();
        QCOMPARE(c.volume->visibleCount(), 0);
        QCOMPARE(c.volume->firstVisible(), -1);
    }

    void unsortedMarksAreFound() {
        Chart c(50);
        MarkSeries* marks = c.w.addMarkSeries();
        marks->add(40, 12, "a", Qt::red);
        marks->add(5, 12, "b", Qt::red);
        marks->add(20, 12, "c\rd", Qt::red);
        c.w.bottomAxis()->setRange(0, 30);
        c.paint();
        QCOMPARE(marks->firstVisible(), 1);
        QCOMPARE(marks->lastVisible(), 2);
    }

    void automaticHorizontalRangeShowsThePage() {
        // 60 bars, pages of 88: the bars start at the left edge, scaled for 88.
        Chart c(60);
        c.w.setPointsPerPage(88);
        c.paint();
        QCOMPARE(c.candles->firstVisible(), 0);
        QCOMPARE(c.candles->lastVisible(), 59);
        QCOMPARE(c.w.bottomAxis()->shownMinimum(), -0.5);
        QCOMPARE(c.w.bottomAxis()->shownMaximum(), 87.5);
        const QRect plotRect = c.w.geometryForSize(c.w.size()).plotRect;
        const double unit = plotRect.width() / 88.0;
        QCOMPARE(c.w.paneMap(nullptr).x.toPixel(0), plotRect.left() + unit / 2);

        // More bars than a page: the automatic range still shows the first page.
        for (int i = 60; i < 450; ++i)
            c.candles->add(i, 1, 2, 0.5, 1.5);
        c.paint();
        QCOMPARE(c.candles->lastVisible(), 87);
        // An explicit range of N + 1 positions ending at the newest bar.
        c.w.bottomAxis()->setRange(449 - 88, 449);
        c.paint();
        QCOMPARE(c.candles->firstVisible(), 361);
        QCOMPARE(c.candles->visibleCount(), 89);
    }

    void paging() {
        PlotWidget w;
        w.resize(600, 400);
        QCOMPARE(w.pageNumber()->text(), QStringLiteral("page 1 ,total 1"));
        LineSeries* line = w.addLineSeries();
        for (int i = 0; i < 450; ++i)
            line->add(i, i % 7);
        w.setPointsPerPage(200);
        QCOMPARE(w.pageCount(), 3);
        QCOMPARE(w.pageNumber()->text(), QStringLiteral("page 1 ,total 3"));
        QSignalSpy pages(&w, &PlotWidget::pageChanged);
        w.nextPage();
        w.nextPage();
        w.nextPage(); // past the end: stays on the last page
        QCOMPARE(w.currentPage(), 2);
        QCOMPARE(pages.count(), 2);
        QCOMPARE(w.pageNumber()->text(), QStringLiteral("page 3 ,total 3"));
        w.renderToImage();
        QCOMPARE(line->firstVisible(), 400);
        QCOMPARE(line->lastVisible(), 449);
        // The vertical scale fits the page shown.
        QCOMPARE(w.leftAxis()->shownMinimum(), 0.0);
        QCOMPARE(w.leftAxis()->shownMaximum(), 6.0);
        w.previousPage();
        w.renderToImage();
        QCOMPARE(line->firstVisible(), 200);
        QCOMPARE(line->lastVisible(), 399);

        // The page buttons step pages; a click on them does not pan.
        w.pageNumber()->setVisible(true);
        w.renderToImage();
        const QRect chartRect = w.geometryForSize(w.size()).chartRect;
        const QFontMetrics fm{QFont()};
        const int h = fm.height() + 4;
        const QPoint next(chartRect.right() - 4 - h / 2, chartRect.bottom() - 2 - h / 2);
        send(w, QEvent::MouseButtonPress, next);
        send(w, QEvent::MouseButtonRelease, next);
        QCOMPARE(w.currentPage(), 2);
        QVERIFY(w.bottomAxis()->isAutomatic());
    }

    void automaticVerticalRangeFitsVisiblePoints() {
        Chart c(100);
        c.w.bottomAxis()->setRange(10, 20);
        c.paint();
        QCOMPARE(c.w.leftAxis()->shownMinimum(), 10.0 + 1.0 - 1.0); // low of bar 10
        QCOMPARE(c.w.leftAxis()->shownMaximum(), 10.0 + 2.0 + 1.0); // high of bar 20
        QCOMPARE(c.volumeAxis->shownMinimum(), 0.0);                // bars stand on 0
        QCOMPARE(c.volumeAxis->shownMaximum(), 120.0);
        c.w.leftAxis()->setRange(5, 50);
        c.paint();
        QCOMPARE(c.w.leftAxis()->shownMinimum(), 5.0);
        QCOMPARE(c.w.leftAxis()->shownMaximum(), 50.0);
    }

    void refreshRecomputesFunctionSeries() {
        Chart c(4);
        LineSeries* ma5 = c.w.addSmaSeries(c.candles, 5);
        MacdSeries* macd = c.w.addMacdSeries(c.candles, c.volumeAxis);
        QCOMPARE(ma5->count(), 0); // 4 candles, period 5
        QCOMPARE(macd->count(), 4);
        c.candles->add(4, 1, 2, 0.5, 1.5);
        QCOMPARE(ma5->count(), 0); // not before the refresh
        c.candles->refresh();
        QCOMPARE(ma5->count(), 1);
        QCOMPARE(ma5->x(0), 4.0);
        QCOMPARE(ma5->value(0), (10.5 + 10.6 + 10.7 + 10.8 + 1.5) / 5);
        QCOMPARE(macd->count(), 5);
        ma5->setPeriod(2);
        QCOMPARE(ma5->count(), 4);
        macd->setPeriods(0, 0, 0); // stays valid
        QCOMPARE(macd->count(), 5);
        QVERIFY(std::isfinite(macd->signal(4)));
        c.candles->clear();
        c.candles->refresh();
        QCOMPARE(ma5->count(), 0);
        QCOMPARE(macd->count(), 0);
    }

    void refreshAfterEachAppendMatchesAFullComputation() {
        // The replay appends one candle and refreshes; the lines are extended, not rebuilt, and
        // must end up equal to a computation over all closes.
        PlotWidget w;
        CandleSeries* c = w.addCandleSeries();
        LineSeries* ma = w.addSmaSeries(c, 20);
        MacdSeries* m = w.addMacdSeries(c);
        m->setPeriods(26, 12, 9);
        for (int i = 0; i < 300; ++i) {
            const double close = 10 + std::sin(i / 7.0) + i / 100.0;
            c->add(i, close - 0.1, close + 0.3, close - 0.3, close);
            if (i % 3 != 1) // sometimes two appends per refresh
                c->refresh();
        }
        c->refresh();
        const std::vector<double> sma = simpleMovingAverage(c->values(), 20);
        const MacdResult full = macd(c->values(), 26, 12, 9);
        QCOMPARE(ma->count(), int(sma.size()));
        QCOMPARE(m->count(), 300);
        QCOMPARE(ma->x(0), 19.0);
        for (int i = 0; i < ma->count(); ++i)
            QVERIFY(std::abs(ma->value(i) - sma[size_t(i)]) < 1e-9);
        for (int i = 0; i < 300; ++i) {
            QVERIFY(std::abs(m->value(i) - full.macd[size_t(i)]) < 1e-12);
            QVERIFY(std::abs(m->signal(i) - full.signal[size_t(i)]) < 1e-12);
            QVERIFY(std::abs(m->histogram(i) - full.histogram[size_t(i)]) < 1e-12);
        }
        // A clear and new candles start over.
        c->clear();
        c->add(0, 1, 2, 0.5, 5);
        c->add(1, 1, 2, 0.5, 7);
        c->refresh();
        QCOMPARE(m->count(), 2);
        QCOMPARE(m->value(0), 0.0);
        QCOMPARE(ma->count(), 0);
    }

    void lineFromModelColumns() {
        // The equity curve: labels from one column, values (text) from another, one step apart.
        QStandardItemModel model(3, 2);
        const char* rows[3][2] = {{"0001", "100000"}, {"0004", "98500.5"}, {"0009", "abc"}};
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 2; ++col)
                model.setItem(r, col, new QStandardItem(QString::fromLatin1(rows[r][col])));
        PlotWidget w;
        w.resize(600, 400);
        w.setTitle(QStringLiteral("equity curve "));
        w.setTitleAlignment(Qt::AlignRight);
        w.setPlotBackground(Qt::white);
        w.setPointsPerPage(200);
        w.pageNumber()->setVisible(true);
        LineSeries* line = w.addLineSeries();
        line->setPen(QPen(QColor(0, 255, 0), 2));
        line->setValueMarksVisible(true);
        line->loadFromModel(model, 0, 1);
        QCOMPARE(line->count(), 3);
        QCOMPARE(line->x(2), 2.0);
        QCOMPARE(line->label(1), QStringLiteral("0004"));
        QCOMPARE(line->value(1), 98500.5);
        QCOMPARE(line->value(2), 0.0); // not a number
        const QImage img = w.renderToImage();
        QCOMPARE(line->visibleCount(), 3);
        QCOMPARE(w.leftAxis()->shownMinimum(), 0.0);
        QCOMPARE(w.leftAxis()->shownMaximum(), 100000.0);
        // The line is painted in lime on the white wall.
        const QPointF mid = w.paneMap(nullptr).toPixel(0.5, 99250.25);
        bool lime = false;
        for (int dy = -3; dy <= 3; ++dy)
            lime = lime || img.pixel(mid.toPoint() + QPoint(0, dy)) == qRgb(0, 255, 0);
        QVERIFY(lime);
        // Re-reading replaces the points.
        model.removeRow(0);
        line->loadFromModel(model, 0, 1);
        QCOMPARE(line->count(), 2);
        QCOMPARE(line->label(0), QStringLiteral("0004"));
    }

    void lineFromAQueryFetchesEveryRow() {
        // A query model hands out its rows in batches; a long equity history must come in whole.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plotmodel"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("create table p (n text, v text)")));
            QVERIFY(db.transaction());
            QVERIFY(q.prepare(QStringLiteral("insert into p values (?, ?)")));
            for (int i = 0; i < 1000; ++i) {
                q.addBindValue(QString::number(i));
                q.addBindValue(QString::number(10000 + i));
                QVERIFY(q.exec());
            }
            QVERIFY(db.commit());
            QSqlQueryModel model;
            model.setQuery(QStringLiteral("select n, v from p"), db);
            PlotWidget w;
            LineSeries* line = w.addLineSeries();
            line->loadFromModel(model, 0, 1);
            QCOMPARE(line->count(), 1000);
            QCOMPARE(line->value(999), 10999.0);
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("plotmodel"));
    }

    void candleColoursFollowTheRule() {
        PlotWidget w;
        CandleSeries* s = w.addCandleSeries();
        s->add(0, 10, 11, 9, 10);   // first, equal: rising
        s->add(1, 10, 11, 9, 9.5);  // falling
        s->add(2, 9.5, 11, 9, 9.5); // equal to previous close: keeps falling
        s->add(3, 9.7, 11, 9, 9.7); // equal, above previous close: rising
        s->add(4, 9.6, 11, 9, 9.6); // equal, below: falling
        QCOMPARE(s->isRising(0), true);
        QCOMPARE(s->isRising(1), false);
        QCOMPARE(s->isRising(2), false);
        QCOMPARE(s->isRising(3), true);
        QCOMPARE(s->isRising(4), false);
    }

    void ownerSeesPressAndReleaseBeforeTheTool() {
        Chart c(100);
        c.w.bottomAxis()->setRange(0, 99);
        c.paint();
        DrawTool* tool = c.w.drawTool();
        QStringList log;
        // The owner arms the tool in its press handler and disarms in its release handler,
        // which only works when it runs before the tool.
        connect(&c.w, &PlotWidget::mouseDown, &c.w, [&](QMouseEvent*) {
            log << QStringLiteral("down dragging=%1").arg(tool->isDragging());
            tool->setDrawingEnabled(true);
            tool->setNewShapeStyle(DrawTool::ShapeStyle::Fibonacci);
        });
        connect(&c.w, &PlotWidget::mouseUp, &c.w,
                [&](QMouseEvent*) { log << QStringLiteral("up shapes=%1").arg(tool->shapes().size()); });
        QSignalSpy scrolled(&c.w, &PlotWidget::scrolled);
        const QPoint from = c.pixel(20, 12), to = c.pixel(40, 15);
        drag(c.w, from, to);
        QCOMPARE(log, (QStringList{"down dragging=0", "up shapes=0"}));
        QCOMPARE(tool->shapes().size(), size_t(1));
        QCOMPARE(tool->selectedIndex(), 0);
        const DrawTool::Shape s = tool->shapes().front();
        QCOMPARE(s.style, DrawTool::ShapeStyle::Fibonacci);
        QCOMPARE(s.start, c.value(from));
        QCOMPARE(s.end, c.value(to));
        // The press was the tool's: no panning.
        QCOMPARE(scrolled.count(), 0);
        QCOMPARE(c.w.bottomAxis()->minimum(), 0.0);
    }

    void pressNobodyTakesPans() {
        Chart c(100);
        c.w.bottomAxis()->setRange(0, 99);
        c.paint();
        QSignalSpy scrolled(&c.w, &PlotWidget::scrolled);
        const QRect plotRect = c.w.geometryForSize(c.w.size()).plotRect;
        const double perPixel = 99.0 / plotRect.width();
        drag(c.w, c.pixel(50, 12), c.pixel(50, 12) + QPoint(-100, 40));
        QVERIFY(scrolled.count() > 0);
        QVERIFY(std::abs(c.w.bottomAxis()->minimum() - 100 * perPixel) < 1e-9);
        QVERIFY(std::abs(c.w.bottomAxis()->maximum() - (99 + 100 * perPixel)) < 1e-9);
        QCOMPARE(c.w.leftAxis()->isAutomatic(), true); // horizontal only

        // Drawing enabled but a click at one pixel: nothing is added, nothing pans.
        c.w.drawTool()->setDrawingEnabled(true);
        const double before = c.w.bottomAxis()->minimum();
        send(c.w, QEvent::MouseButtonPress, c.pixel(50, 12));
        send(c.w, QEvent::MouseButtonRelease, c.pixel(50, 12));
        QCOMPARE(c.w.drawTool()->shapes().size(), size_t(0));
        QCOMPARE(c.w.bottomAxis()->minimum(), before);

        // Panning switched off: the range stays.
        c.w.drawTool()->setDrawingEnabled(false);
        c.w.setPanningEnabled(false);
        drag(c.w, c.pixel(50, 12), c.pixel(50, 12) + QPoint(-100, 0));
        QCOMPARE(c.w.bottomAxis()->minimum(), before);
    }

    void axisScrollToolDragsTheOtherWay() {
        Chart c(100);
        c.w.bottomAxis()->setRange(0, 99);
        c.paint();
        c.w.axisScroll()->setActive(true);
        c.w.axisScroll()->setInverted(true);
        const QRect plotRect = c.w.geometryForSize(c.w.size()).plotRect;
        const QPoint onAxis(plotRect.center().x(), plotRect.bottom() + 8);
        drag(c.w, onAxis, onAxis + QPoint(-100, 0));
        // Panning would move the range right; the inverted axis drag moves it left.
        QVERIFY(c.w.bottomAxis()->minimum() < 0.0);
    }

    void hitTest_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QPoint>("offset"); // from the shape's start pixel
        QTest::addColumn<bool>("hit");
        const int line = int(DrawTool::ShapeStyle::Line), fib = int(DrawTool::ShapeStyle::Fibonacci),
                  rect = int(DrawTool::ShapeStyle::Rectangle), ell = int(DrawTool::ShapeStyle::Ellipse);
        // Every shape runs from its start pixel to start + (200, -100).
        QTest::newRow("line, on it") << line << QPoint(100, -50) << true;
        QTest::newRow("line, 2 px off") << line << QPoint(100, -48) << true;
        QTest::newRow("line, 4 px off") << line << QPoint(100, -46) << false;
        QTest::newRow("line, past its end") << line << QPoint(210, -105) << false;
        QTest::newRow("fibonacci base line") << fib << QPoint(100, 2) << true;
        QTest::newRow("fibonacci 100 % line") << fib << QPoint(100, -101) << true;
        QTest::newRow("fibonacci 50 % line does not count") << fib << QPoint(100, -50) << false;
        QTest::newRow("fibonacci 161.8 % line does not count") << fib << QPoint(100, -162) << false;
        QTest::newRow("rectangle inside") << rect << QPoint(100, -50) << true;
        QTest::newRow("rectangle just outside") << rect << QPoint(205, -50) << false;
        QTest::newRow("ellipse inside its rectangle corner") << ell << QPoint(3, -3) << true;
        QTest::newRow("ellipse outside") << ell << QPoint(-5, 0) << false;
    }

    void hitTest() {
        QFETCH(int, style);
        QFETCH(QPoint, offset);
        QFETCH(bool, hit);
        Chart c(100);
        c.w.bottomAxis()->setRange(0, 99);
        c.w.leftAxis()->setRange(5, 25);
        c.paint();
        const QPoint start(300, 200), end = start + QPoint(200, -100);
        DrawTool* tool = c.w.drawTool();
        tool->addShape({c.value(start), c.value(end), DrawTool::ShapeStyle(style)});
        QCOMPARE(tool->hitTest(start + offset) == 0, hit);
    }

    void dragSelectedShapeAndItsEnd() {
        Chart c(100);
        c.w.bottomAxis()->setRange(0, 99);
        c.w.leftAxis()->setRange(5, 25);
        c.paint();
        DrawTool* tool = c.w.drawTool();
        tool->addShape({c.value({300, 200}), c.value({500, 100}), DrawTool::ShapeStyle::Line});
        QSignalSpy scrolled(&c.w, &PlotWidget::scrolled);
        // Grab the whole line at its middle and move it by (10, 20).
        drag(c.w, {400, 150}, {410, 170});
        QCOMPARE(tool->selectedIndex(), 0);
        QCOMPARE(scrolled.count(), 0);
        QCOMPARE(c.pixel(tool->shapes()[0].start.x(), tool->shapes()[0].start.y()), QPoint(310, 220));
        QCOMPARE(c.pixel(tool->shapes()[0].end.x(), tool->shapes()[0].end.y()), QPoint(510, 120));
        // Now its end square.
        drag(c.w, {510, 120}, {530, 90});
        QCOMPARE(c.pixel(tool->shapes()[0].start.x(), tool->shapes()[0].start.y()), QPoint(310, 220));
        QCOMPARE(c.pixel(tool->shapes()[0].end.x(), tool->shapes()[0].end.y()), QPoint(530, 90));
        // A press on nothing clears the selection; deleting then does nothing.
        send(c.w, QEvent::MouseButtonPress, {100, 400});
        send(c.w, QEvent::MouseButtonRelease, {100, 400});
        QCOMPARE(tool->selectedIndex(), -1);
        tool->deleteSelected();
        QCOMPARE(tool->shapes().size(), size_t(1));
        // Hidden: the tool ignores the mouse, the press pans instead.
        tool->setActive(false);
        drag(c.w, {420, 155}, {380, 155});
        QVERIFY(scrolled.count() > 0);
        QCOMPARE(tool->shapes().size(), size_t(1));
        tool->setActive(true);
        tool->setSelectedIndex(0);
        tool->deleteSelected();
        QCOMPARE(tool->shapes().size(), size_t(0));
    }

    void paintedFibonacciLevelsAndCandleBodies() {
        PlotWidget w;
        w.resize(972, 573);
        w.setBackground(Qt::black);
        CandleSeries* c = w.addCandleSeries();
        c->setCandleWidth(9);
        c->add(10, 10, 20, 5, 15); // rising: black body
        c->add(20, 15, 20, 5, 8);  // falling: aqua body
        w.bottomAxis()->setRange(0, 100);
        w.leftAxis()->setRange(0, 30);
        w.renderToImage();
        DrawTool* tool = w.drawTool();
        tool->setPen(QPen(Qt::red));
        const PaneMap pm = w.paneMap(nullptr);
        // Dragged from row 300 up to row 100 (the levels of the worked example).
        tool->addShape(
            {pm.toValue(QPointF(600, 300)), pm.toValue(QPointF(800, 100)), DrawTool::ShapeStyle::Fibonacci});
        const QImage img = w.renderToImage();
        auto rowHas = [&](int y, QRgb colour) {
            for (int x = 620; x < 780; ++x)
                if (img.pixel(x, y) == colour)
                    return true;
            return false;
        };
        const QRgb lime = qRgb(0, 255, 0), red = qRgb(255, 0, 0);
        QVERIFY(rowHas(300, red));
        QVERIFY(rowHas(100, red));
        for (int y : {176, 200, 224, 253, 138, 24})
            QVERIFY2(rowHas(y, lime), qPrintable(QString::number(y)));
        QVERIFY(!rowHas(150, lime));
        QVERIFY(!rowHas(150, red));
        // Bodies: the centre of each candle's body.
        const QPoint up = pm.toPixel(10, 12.5).toPoint(), down = pm.toPixel(20, 11.5).toPoint();
        QCOMPARE(img.pixel(up + QPoint(2, 0)), qRgb(0, 0, 0));
        QCOMPARE(img.pixel(down + QPoint(2, 0)), qRgb(0, 255, 255));
    }

    void cursorReportsValueAtThePixel() {
        Chart c(100);
        c.w.bottomAxis()->setRange(0, 99);
        c.w.leftAxis()->setRange(10, 20);
        c.paint();
        QSignalSpy changed(&c.w, &PlotWidget::cursorChanged);
        const QPoint p = c.pixel(30, 12.3);
        send(c.w, QEvent::MouseMove, p, Qt::NoButton);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toPoint(), p);
        // The price at the row the mouse is on (within a pixel of 12.3).
        QCOMPARE(changed.at(0).at(2).toDouble(), c.value(p).y());
        QVERIFY(std::abs(changed.at(0).at(2).toDouble() - 12.3) < 0.02);
        QCOMPARE(changed.at(0).at(1).toDouble(), c.value(p).x());
        c.w.cursor()->setActive(false);
        send(c.w, QEvent::MouseMove, p + QPoint(1, 1), Qt::NoButton);
        QCOMPARE(changed.count(), 1);
    }

    void ownerSeesDoubleClickAndResize() {
        Chart c(10);
        QSignalSpy dbl(&c.w, &PlotWidget::doubleClicked);
        QSignalSpy resized(&c.w, &PlotWidget::resized);
        send(c.w, QEvent::MouseButtonDblClick, {200, 200});
        QCOMPARE(dbl.count(), 1);
        c.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.w));
        c.w.resize(800, 500);
        QTRY_VERIFY(resized.count() > 0);
        QSignalSpy painted(&c.w, &PlotWidget::afterPaint);
        c.w.invalidate();
        QTRY_VERIFY(painted.count() > 0);
        QCOMPARE(c.candles->visibleCount(), 10);
    }

    void pictureAtOnScreenSize() {
        Chart c(300);
        c.w.setPointsPerPage(88);
        QTemporaryDir dir;
        const QString path = dir.filePath("chart.jpg");
        QString error;
        QVERIFY2(c.w.saveJpeg(path, &error), qPrintable(error));
        const QImage back = loadJpeg(path, &error);
        QCOMPARE(back.size(), QSize(972, 573));
        const QImage direct = c.w.renderToImage();
        // Same picture up to JPEG loss: compare one pixel of the plot background.
        QVERIFY(std::abs(qGray(direct.pixel(500, 300)) - qGray(back.pixel(500, 300))) < 16);
        QVERIFY(!c.w.saveJpeg(dir.filePath("missing/x.jpg"), &error));
    }
};

QTEST_MAIN(TestPlotWidget)
#include "test_plot_widget.moc"
