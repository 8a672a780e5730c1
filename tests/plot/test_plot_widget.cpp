// The chart widget: visible ranges of the last paint, paging, the order in which the owner and
// the tools see the mouse, drawing with the mouse as the trainer arms it, the cursor over a
// kept picture, candle styles and chart colours.

#include "PlotWidget.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>
#include <optional>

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
    QImage paint() { return w.renderToImage(); }
    QPoint pixel(double x, double y) const { return w.paneMap(w.leftAxis()).toPixel(x, y).toPoint(); }
    QPointF value(QPoint p) const { return w.paneMap(w.leftAxis()).toValue(QPointF(p)); }
    QLine shapePixels(int i) const {
        const DrawTool::Shape& s = w.drawTool()->shapes()[size_t(i)];
        return {pixel(s.start.x(), s.start.y()), pixel(s.end.x(), s.end.y())};
    }

    PlotWidget w;
    Axis* volumeAxis;
    CandleSeries* candles;
    BarSeries* volume;
};

// The trainer's price pane with its waiting orders: the price axis fitted to the candles alone,
// order lines on it, and what the tool reports to its owner.
struct OrderLines : Chart {
    OrderLines() : Chart(100) {
        w.bottomAxis()->setRange(0, 99);
        w.leftAxis()->fitTo({candles});
        w.cursor()->setActive(false); // its line would cover the row of a line under the mouse
        lines = w.priceLines();
        lines->onMoved = [this](int id, double value) { moved.append({id, value}); };
        lines->onRemoveRequested = [this](int id) { removeAsked.append(id); };
    }
    QImage frame() { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The left part of row y of the plot, clear of the labels at the right end.
    QRect row(int y) const {
        const QRect plotRect = w.geometryForSize(w.size()).plotRect;
        return {plotRect.left(), y, 400, 1};
    }

    PriceLineTool* lines;
    QList<QPair<int, double>> moved;
    QList<int> removeAsked;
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

// The trainer's drawing mode: a shape button arms it, the chart's press handler applies it to
// the tool before the tool sees the press, the release handler disarms it.
struct DrawingOwner {
    explicit DrawingOwner(PlotWidget& w) {
        DrawTool* tool = w.drawTool();
        QObject::connect(&w, &PlotWidget::mouseDown, &w, [this, tool](QMouseEvent*) {
            tool->setDrawingEnabled(mode.has_value());
            if (mode) {
                tool->setPen(QPen(Qt::red));
                tool->setNewShapeStyle(*mode);
            }
        });
        QObject::connect(&w, &PlotWidget::mouseUp, &w, [this](QMouseEvent*) { mode.reset(); });
    }
    std::optional<ShapeStyle> mode;
};

struct Step {
    enum Kind { Arm, Drag, Click } kind;
    ShapeStyle style = ShapeStyle::Line;
    QPoint from, to;
};
using Steps = QList<Step>;

Step arm(ShapeStyle s) {
    return {Step::Arm, s, {}, {}};
}
Step dragFrom(QPoint from, QPoint to) {
    return {Step::Drag, ShapeStyle::Line, from, to};
}
Step click(QPoint at) {
    return {Step::Click, ShapeStyle::Line, at, at};
}

bool near(const QImage& img, QPoint p, QRgb colour, int reach = 1) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (img.pixel(p + QPoint(dx, dy)) == colour)
                return true;
    return false;
}

bool boxHas(const QImage& img, const QRect& box, QRgb colour) {
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (img.pixel(x, y) == colour)
                return true;
    return false;
}

const QRgb kRed = qRgb(255, 0, 0), kLime = qRgb(0, 255, 0), kAqua = qRgb(0, 255, 255),
           kMagenta = qRgb(255, 0, 255), kOrange = qRgb(255, 128, 0), kBlue = qRgb(0, 0, 255);

// The ink (whatever is not the label's colour) at the left end of a price line's label, where a
// pinned label has its mark, in the upper and the lower half of the label.
QPair<int, int> markInk(const QImage& img, const QRect& cross, QRgb colour) {
    int left = cross.left();
    while (img.pixel(left - 1, cross.top()) == colour) // the label's top row is bare
        --left;
    const int mid = cross.top() + cross.height() / 2;
    int upper = 0, lower = 0;
    for (int y = cross.top(); y <= cross.bottom(); ++y)
        for (int x = left + 2; x < left + 4 + cross.height() / 2; ++x)
            (y < mid ? upper : lower) += img.pixel(x, y) != colour ? 1 : 0;
    return {upper, lower};
}

} // namespace

Q_DECLARE_METATYPE(Steps)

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

    void fittedBeforeThePaintAndPaintedOnce() {
        // The trainer's panes: price over the candles alone, volume from 0 with a tenth on top.
        // A box that shows the price range is set as the ranges are fitted, in the same frame.
        Chart c(100);
        c.w.bottomAxis()->setRange(50, 59);
        LineSeries* far = c.w.addLineSeries();
        far->add(55, 1000); // on the price axis, but not one of the series it fits to
        c.w.leftAxis()->fitTo({c.candles});
        c.volumeAxis->fitTo({c.volume}, 0.0, 0.1);
        c.volume->setActive(false); // hidden, the bars still set the range
        Annotation* box = c.w.addAnnotation();
        QObject::connect(&c.w, &PlotWidget::viewFitted, &c.w,
                         [&] { box->setText(QString::number(c.w.leftAxis()->shownMaximum())); });
        c.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.w));
        QTRY_VERIFY(c.w.renderCount() > 0);
        QCOMPARE(c.w.leftAxis()->shownMinimum(), 14.0); // low of bar 50
        QCOMPARE(c.w.leftAxis()->shownMaximum(), 16.9); // high of bar 59
        QCOMPARE(c.volumeAxis->shownMinimum(), 0.0);
        QCOMPARE(c.volumeAxis->shownMaximum(), 159.0 * 1.1);
        QCOMPARE(box->text(), QStringLiteral("16.9"));

        // A new highest high: drawn once, with the new range and the box that follows it.
        const quint64 drawn = c.w.renderCount();
        QSignalSpy painted(&c.w, &PlotWidget::afterPaint);
        c.candles->add(58.5, 16, 30, 15, 16);
        QTRY_COMPARE(painted.count(), 1);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(c.w.renderCount(), drawn + 1);
        QCOMPARE(c.w.leftAxis()->shownMaximum(), 30.0);
        QCOMPARE(box->text(), QStringLiteral("30"));
        QImage frame = c.w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(frame, c.paint()); // the screen shows the box's new text
        QCOMPARE(c.w.renderCount(), drawn + 1);

        // Scrolled where no fitted point is: the ranges stay; back on automatic, the line counts.
        c.w.bottomAxis()->setRange(500, 600);
        c.paint();
        QCOMPARE(c.w.leftAxis()->shownMaximum(), 30.0);
        c.w.bottomAxis()->setRange(50, 59);
        c.w.leftAxis()->fitTo({});
        c.paint();
        QCOMPARE(c.w.leftAxis()->shownMaximum(), 1000.0);
    }

    void legendWrapsInsteadOfCuttingItems() {
        // Legend items in a row wider than the plot: every item is drawn whole, inside the plot.
        // Text is red and symbols green, so a red pixel is legend text.
        const QStringList titles{QStringLiteral("first series"), QStringLiteral("second series"),
                                 QStringLiteral("third series"), QStringLiteral("fourth series"),
                                 QStringLiteral("the fifth and last one")};
        const auto legend = [&](const QList<int>& shown) {
            PlotWidget w;
            w.resize(420, 300);
            w.setLegendVisible(true);
            w.setLegendTextColor(Qt::red);
            w.leftAxis()->setVisible(false);
            w.bottomAxis()->setVisible(false);
            for (int i : shown) {
                LineSeries* s = w.addLineSeries();
                s->setPen(QPen(Qt::green, 1));
                s->setTitle(titles[i]);
                s->setShowInLegend(true);
            }
            return std::make_pair(w.renderToImage(), w.geometryForSize(w.size()).plotRect);
        };
        const auto redPixels = [](const QImage& img, int fromX) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = fromX; x < img.width(); ++x)
                    n += qRed(img.pixel(x, y)) > 0 && qGreen(img.pixel(x, y)) == 0 ? 1 : 0;
            return n;
        };
        const auto [all, plotRect] = legend({0, 1, 2, 3, 4});
        int alone = 0;
        for (int i = 0; i < titles.size(); ++i)
            alone += redPixels(legend({i}).first, 0);
        QCOMPARE(redPixels(all, 0), alone);
        QCOMPARE(redPixels(all, plotRect.right() + 1), 0);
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

    void equityLineWithLabels() {
        // The equity curve: one point per step, each labelled by its serial, painted in lime on a
        // white wall.
        PlotWidget w;
        w.resize(600, 400);
        w.setTitle(QStringLiteral("equity curve "));
        w.setPlotBackground(Qt::white);
        w.setPointsPerPage(200);
        w.pageNumber()->setVisible(true);
        LineSeries* line = w.addLineSeries();
        line->setPen(QPen(QColor(0, 255, 0), 2));
        line->setValueMarksVisible(true);
        line->add(0, 100000, QStringLiteral("0001"));
        line->add(1, 98500.5, QStringLiteral("0004"));
        line->add(2, 0, QStringLiteral("0009"));
        QCOMPARE(line->label(1), QStringLiteral("0004"));
        const QImage img = w.renderToImage();
        QCOMPARE(line->visibleCount(), 3);
        QCOMPARE(w.leftAxis()->shownMaximum(), 100000.0);
        QVERIFY(near(img, w.paneMap(nullptr).toPixel(0.5, 99250.25).toPoint(), kLime, 3));
    }

    void drawingWithTheMouse_data() {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<int>("shapes");
        QTest::addColumn<bool>("panned");
        QTest::addColumn<QLine>("firstShape"); // in pixels after the last step
        const QPoint a(300, 200), b(500, 100);
        QTest::newRow("an armed drag draws one line")
            << Steps{arm(ShapeStyle::Line), dragFrom(a, b)} << 1 << false << QLine(a, b);
        QTest::newRow("a second drag pans, and the line follows")
            << Steps{arm(ShapeStyle::Line), dragFrom(a, b), dragFrom({300, 280}, {400, 280})} << 1 << true
            << QLine(400, 200, 600, 100);
        QTest::newRow("an armed click adds nothing and disarms")
            << Steps{arm(ShapeStyle::Rectangle), click(a), dragFrom({300, 280}, {350, 280})} << 0 << true
            << QLine();
        QTest::newRow("a drag on a line moves it whole")
            << Steps{arm(ShapeStyle::Line), dragFrom(a, b), dragFrom({400, 150}, {410, 170})} << 1 << false
            << QLine(310, 220, 510, 120);
        QTest::newRow("an armed press on a shape grabs it instead of drawing")
            << Steps{arm(ShapeStyle::Rectangle), dragFrom({300, 100}, {500, 200}), arm(ShapeStyle::Line),
                     dragFrom({400, 150}, {420, 150})}
            << 1 << false << QLine(320, 100, 520, 200);
        QTest::newRow("the end square of the selected line moves that end")
            << Steps{arm(ShapeStyle::Line), dragFrom(a, b), dragFrom(b, {520, 80})} << 1 << false
            << QLine(300, 200, 520, 80);
        QTest::newRow("2 px off the line takes it")
            << Steps{arm(ShapeStyle::Line), dragFrom(a, b), click({700, 280}),
                     dragFrom({400, 152}, {420, 152})}
            << 1 << false << QLine(320, 200, 520, 100);
        QTest::newRow("4 px off the line pans") << Steps{arm(ShapeStyle::Line), dragFrom(a, b),
                                                         click({700, 280}), dragFrom({400, 154}, {420, 154})}
                                                << 1 << true << QLine(320, 200, 520, 100);
        QTest::newRow("the 50 % line of Fibonacci lines is not the shape")
            << Steps{arm(ShapeStyle::Fibonacci), dragFrom({300, 250}, {500, 150}), click({700, 280}),
                     dragFrom({400, 200}, {420, 200})}
            << 1 << true << QLine(320, 250, 520, 150);
    }

    void drawingWithTheMouse() {
        QFETCH(Steps, steps);
        QFETCH(int, shapes);
        QFETCH(bool, panned);
        QFETCH(QLine, firstShape);
        Chart c(100);
        c.w.bottomAxis()->setRange(0, 99);
        c.w.leftAxis()->setRange(5, 25);
        c.paint();
        DrawingOwner owner(c.w);
        QSignalSpy scrolled(&c.w, &PlotWidget::scrolled);
        for (const Step& s : steps) {
            if (s.kind == Step::Arm) {
                owner.mode = s.style;
                continue;
            }
            if (s.kind == Step::Click) {
                send(c.w, QEvent::MouseButtonPress, s.from);
                send(c.w, QEvent::MouseButtonRelease, s.from);
            } else {
                drag(c.w, s.from, s.to);
            }
            c.paint(); // what the screen would show before the next step
        }
        QCOMPARE(int(c.w.drawTool()->shapes().size()), shapes);
        QCOMPARE(scrolled.count() > 0, panned);
        QVERIFY(!owner.mode); // every press disarms
        if (shapes > 0)
            QCOMPARE(c.shapePixels(0), firstShape);
    }

    void shapesFollowTheLogarithmicScale() {
        // Price 10 .. 40 over the whole plot: a line at 20 sits a third of the way up, and on a
        // logarithmic axis in the middle (20 is the geometric mean of 10 and 40).
        PlotWidget w;
        w.resize(972, 573);
        w.setMargins(0, 0, 0, 0);
        w.bottomAxis()->setRange(0, 100);
        w.leftAxis()->setRange(10, 40);
        w.drawTool()->addShape({QPointF(20, 20), QPointF(80, 20), ShapeStyle::Line});
        QImage img = w.renderToImage();
        QCOMPARE(img.pixel(486, 573 - 191), kRed);
        w.leftAxis()->setLogarithmic(true);
        w.leftAxis()->setLogBase(12.3); // the base moves nothing
        img = w.renderToImage();
        QVERIFY(near(img, {486, 286}, kRed));
        QVERIFY(img.pixel(486, 573 - 191) != kRed);
    }

    void recolourHideShowDeleteClear() {
        Chart c(100);
        c.w.bottomAxis()->setRange(0, 99);
        c.w.leftAxis()->setRange(5, 25);
        c.w.setBackground(Qt::black);
        c.candles->setActive(false); // an empty wall, so every coloured pixel is a shape's
        c.paint();
        DrawTool* tool = c.w.drawTool();
        tool->addShape({c.value({300, 300}), c.value({500, 100}), ShapeStyle::Fibonacci});
        tool->addShape({c.value({600, 300}), c.value({800, 100}), ShapeStyle::Line});
        const QRgb yellow = qRgb(255, 255, 0);
        tool->setPen(QPen(QColor(yellow), 1, Qt::DashLine));
        const QImage shown = c.paint();
        // Every shape takes the new colour, drawn solid; the dotted levels stay lime.
        QCOMPARE(shown.pixel(400, 300), yellow);
        QCOMPARE(shown.pixel(400, 100), yellow);
        QVERIFY(near(shown, {700, 200}, yellow));
        QVERIFY(boxHas(shown, QRect(310, 176, 180, 1), kLime));
        QVERIFY(!boxHas(shown, QRect(310, 176, 180, 1), yellow));
        // Hidden: nothing of them; shown again: the same picture.
        tool->setActive(false);
        const QImage hidden = c.paint();
        QVERIFY(!boxHas(hidden, QRect(300, 20, 510, 300), yellow));
        QVERIFY(!boxHas(hidden, QRect(300, 20, 510, 300), kLime));
        tool->setActive(true);
        QCOMPARE(c.paint(), shown);
        // Delete the selected one; with none selected nothing goes.
        tool->setSelectedIndex(1);
        tool->deleteSelected();
        QCOMPARE(tool->shapes().size(), size_t(1));
        QCOMPARE(tool->shapes()[0].style, ShapeStyle::Fibonacci);
        tool->deleteSelected();
        QCOMPARE(tool->shapes().size(), size_t(1));
        tool->clear();
        QVERIFY(tool->shapes().empty());
    }

    void shapesAreCutAtThePlotEdges() {
        Chart c(100);
        c.w.bottomAxis()->setRange(0, 99);
        c.w.leftAxis()->setRange(5, 25);
        c.w.leftAxis()->setBand(0, 100);
        c.candles->setActive(false);
        c.volume->setActive(false);
        c.paint();
        const QRect plotRect = c.w.geometryForSize(c.w.size()).plotRect;
        DrawTool* tool = c.w.drawTool();
        tool->setPen(QPen(Qt::red));
        // Every kind reaching past the plot on both sides; labels past its right edge.
        tool->addShape({c.value({10, 300}), c.value({990, 100}), ShapeStyle::Fibonacci});
        tool->addShape({c.value({-50, 250}), c.value({1000, 50}), ShapeStyle::Rectangle});
        tool->addShape({c.value({30, 500}), c.value({950, 200}), ShapeStyle::Ellipse});
        tool->addShape({c.value({-100, 0}), c.value({1100, 573}), ShapeStyle::Line});
        tool->addShape({c.value({900, 400}), c.value({960, 350}), ShapeStyle::Fibonacci});
        tool->addShape(
            {c.value({-200, 450}), c.value({50, 420}), ShapeStyle::Fibonacci}); // only labels inside
        const QImage img = c.paint();
        QVERIFY(boxHas(img, QRect(100, 176, 800, 1), kLime));
        QVERIFY(boxHas(img, QRect(100, 250, 800, 1), kRed));
        for (const QRect& outside :
             {QRect(0, 0, plotRect.left(), 573), QRect(plotRect.right() + 1, 0, 8, 573),
              QRect(0, plotRect.bottom() + 1, 972, 573 - plotRect.bottom() - 1)}) {
            QVERIFY(!boxHas(img, outside, kRed));
            QVERIFY(!boxHas(img, outside, kLime));
        }
    }

    void paintedFibonacciLevelsAndLabels_data() {
        QTest::addColumn<int>("ratio");
        QTest::newRow("written into the picture") << 1;
        // Twice the pixels: drawn through the painter instead.
        QTest::newRow("high pixel ratio") << 2;
    }

    void paintedFibonacciLevelsAndLabels() {
        QFETCH(int, ratio);
        PlotWidget w;
        w.resize(972, 573);
        w.setBackground(Qt::black);
        w.bottomAxis()->setRange(0, 100);
        w.leftAxis()->setRange(0, 30);
        w.renderToImage();
        DrawTool* tool = w.drawTool();
        tool->setPen(QPen(Qt::red));
        const PaneMap pm = w.paneMap(nullptr);
        // Dragged from row 300 up to row 100, from column 600 to 800.
        tool->addShape({pm.toValue(QPointF(600, 300)), pm.toValue(QPointF(800, 100)), ShapeStyle::Fibonacci});
        QImage img(w.size() * ratio, QImage::Format_RGB32);
        img.setDevicePixelRatio(ratio);
        {
            QPainter p(&img);
            w.render(p, w.size());
        }
        auto scaled = [ratio](QRect r) { return QRect(r.topLeft() * ratio, r.size() * ratio); };
        struct Row {
            int y;
            QRgb colour;
        };
        // Base and 100 % in the tool's colour, the others dotted lime; 150 % (row 0) and
        // 161.8 % (row -24) lie above the plot.
        const Row rows[] = {{300, kRed},  {100, kRed},  {176, kLime}, {200, kLime},
                            {224, kLime}, {253, kLime}, {138, kLime}, {24, kLime}};
        const int ascent = QFontMetrics(QFont()).ascent();
        for (const Row& r : rows) {
            QVERIFY2(boxHas(img, scaled(QRect(620, r.y, 160, 1)), r.colour),
                     qPrintable(QString::number(r.y)));
            // Its label stands on the line's height right of the end.
            QVERIFY2(boxHas(img, scaled(QRect(802, r.y - ascent, 40, ascent)), r.colour),
                     qPrintable(QString::number(r.y)));
        }
        QVERIFY(!boxHas(img, scaled(QRect(620, 150, 160, 1)), kLime));
        QVERIFY(!boxHas(img, scaled(QRect(620, 150, 160, 1)), kRed));
        QVERIFY(!boxHas(img, scaled(QRect(560, 0, 300, 4)), kLime)); // the top margin stays clear
    }

    void candleStylesAndChartColours_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("highLow");
        QTest::addColumn<QRgb>("bodyCentre"); // beside the middle of the falling candle's body
        QTest::addColumn<QRgb>("wick");       // on the falling candle's upper wick
        QTest::addColumn<QRgb>("between");    // halfway to the next candle, at the closes' mid
        const int stick = int(CandleSeries::Style::Candlestick), bar = int(CandleSeries::Style::Bar),
                  line = int(CandleSeries::Style::CloseLine);
        const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
        QTest::newRow("candlesticks, black chart")
            << stick << QColor(Qt::black) << QColor(Qt::white) << kAqua << white << black;
        QTest::newRow("candlesticks, white chart")
            << stick << QColor(Qt::white) << QColor(Qt::black) << kAqua << black << white;
        QTest::newRow("bars: no bodies, the bar in the falling colour")
            << bar << QColor(Qt::black) << QColor(Qt::white) << black << kAqua << black;
        QTest::newRow("close line: only the line")
            << line << QColor(Qt::black) << QColor(Qt::white) << black << black << kRed;
    }

    void candleStylesAndChartColours() {
        QFETCH(int, style);
        QFETCH(QColor, background);
        QFETCH(QColor, highLow);
        QFETCH(QRgb, bodyCentre);
        QFETCH(QRgb, wick);
        QFETCH(QRgb, between);
        PlotWidget w;
        w.resize(972, 573);
        w.setBackground(background);
        w.leftAxis()->setGridVisible(false);
        CandleSeries* c = w.addCandleSeries();
        c->setCandleWidth(9);
        c->setHighLowPen(QPen(highLow, 1));
        c->setStyle(CandleSeries::Style(style));
        c->add(50, 20, 25, 5, 10); // falling
        c->add(60, 10, 25, 5, 20); // rising
        w.bottomAxis()->setRange(0, 100);
        w.leftAxis()->setRange(0, 30);
        const QImage img = w.renderToImage();
        const PaneMap pm = w.paneMap(nullptr);
        QCOMPARE(img.pixel(pm.toPixel(50, 15).toPoint() + QPoint(2, 0)), bodyCentre);
        QCOMPARE(img.pixel(pm.toPixel(50, 23).toPoint()), wick);
        QVERIFY(near(img, pm.toPixel(55, 15).toPoint(), between));
        QCOMPARE(img.pixel(pm.toPixel(80, 28).toPoint()), background.rgb());
    }

    void candleBodiesAsThePainterStrokesThem_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("pen");
        QTest::addColumn<int>("bars"); // in view: more bars than pixels makes bodies overlap
        QTest::newRow("trainer's 6 pixels, pen 2") << 6 << 2 << 88;
        QTest::newRow("1 pixel, pen 2") << 1 << 2 << 300;
        QTest::newRow("9 pixels, pen 1") << 9 << 1 << 60;
        QTest::newRow("overlapping, pen 3") << 16 << 3 << 120;
        QTest::newRow("cosmetic pen") << 7 << 0 << 88;
    }

    void candleBodiesAsThePainterStrokesThem() {
        // Bodies are filled from a kept picture of one body; a see-through outline makes the
        // painter stroke every body itself. Both must give the same pixels (colours within the
        // one step the see-through pen lets the body show through).
        QFETCH(int, width);
        QFETCH(int, pen);
        QFETCH(int, bars);
        PlotWidget w;
        w.resize(972, 573);
        CandleSeries* c = w.addCandleSeries();
        c->setCandleWidth(width);
        QRandomGenerator rng(5);
        double close = 50;
        for (int i = 0; i < bars; ++i) {
            const double open = close + rng.bounded(6.0) - 3, high = std::max(open, close) + rng.bounded(3.0);
            close = open + (i % 7 == 0 ? 0.0 : rng.bounded(8.0) - 4);
            c->add(i, open, high, std::min(open, close) - rng.bounded(3.0), close);
        }
        w.bottomAxis()->setRange(-1, bars);
        w.leftAxis()->setGridVisible(false);
        c->setOutlinePen(QPen(QColor(255, 0, 0), pen));
        const QImage filled = w.renderToImage();
        c->setOutlinePen(QPen(QColor(255, 0, 0, 254), pen));
        const QImage stroked = w.renderToImage();
        int differ = 0;
        for (int y = 0; y < filled.height(); ++y)
            for (int x = 0; x < filled.width(); ++x) {
                const QRgb a = filled.pixel(x, y), b = stroked.pixel(x, y);
                differ += std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1 ||
                                  std::abs(qBlue(a) - qBlue(b)) > 1
                              ? 1
                              : 0;
            }
        QCOMPARE(differ, 0);
    }

    void bottomAxisLabelsOnAndOff() {
        Chart c(100);
        c.w.bottomAxis()->setRange(0, 99);
        c.w.bottomAxis()->setLabelColor(Qt::yellow);
        const QRect plotRect = c.w.geometryForSize(c.w.size()).plotRect;
        const QRect strip(plotRect.left(), plotRect.bottom() + 6, plotRect.width(), 14);
        QVERIFY(boxHas(c.paint(), strip, qRgb(255, 255, 0)));
        c.w.bottomAxis()->setLabelsVisible(false);
        QVERIFY(!boxHas(c.paint(), strip, qRgb(255, 255, 0)));
    }

    void priceLinesInThePicture() {
        OrderLines c;
        c.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.w));
        QTRY_VERIFY(c.w.renderCount() > 0);
        const double shownMin = c.w.leftAxis()->shownMinimum(), shownMax = c.w.leftAxis()->shownMaximum();

        // Without an axis nothing is painted and a press on the row pans.
        const int id = c.lines->add(15.0, QStringLiteral("stop 15.00"), QColor(kMagenta));
        QImage frame = c.frame();
        const int y = int(std::lround(c.w.paneMap(c.w.leftAxis()).y.toPixel(15.0)));
        QVERIFY(!boxHas(frame, c.w.rect(), kMagenta));
        QCOMPARE(c.lines->paintedY(id), -1);
        QSignalSpy scrolled(&c.w, &PlotWidget::scrolled);
        drag(c.w, {300, y}, {320, y});
        QVERIFY(scrolled.count() > 0);
        c.w.bottomAxis()->setRange(0, 99);

        // On the price axis: drawn once with the line, dashed on its row, the label at the right
        // end with the cross in it; the range stays that of the candles, and of one line far above
        // it only the label shows, pinned to the top edge.
        c.frame();
        const quint64 drawn = c.w.renderCount();
        QSignalSpy painted(&c.w, &PlotWidget::afterPaint);
        c.lines->setVerticalAxis(c.w.leftAxis());
        const int far = c.lines->add(1000.0, QStringLiteral("take profit"), QColor(kMagenta));
        QTRY_COMPARE(painted.count(), 1);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(c.w.renderCount(), drawn + 1);
        frame = c.frame();
        QCOMPARE(c.w.leftAxis()->shownMinimum(), shownMin);
        QCOMPARE(c.w.leftAxis()->shownMaximum(), shownMax);
        QCOMPARE(c.lines->paintedY(id), y);
        QCOMPARE(c.lines->paintedY(far), -1);
        QVERIFY(c.lines->isPinned(far));
        QVERIFY(!c.lines->isPinned(id));
        int ink = 0;
        for (int x = c.row(y).left(); x <= c.row(y).right(); ++x)
            ink += frame.pixel(x, y) == kMagenta ? 1 : 0;
        QVERIFY(ink > 100 && ink < 400); // dashed
        QVERIFY(!boxHas(frame, c.row(y - 3), kMagenta));
        QVERIFY(!boxHas(frame, c.row(y + 3), kMagenta));
        const QRect cross = c.lines->crossRect(id);
        const QRect plotRect = c.w.geometryForSize(c.w.size()).plotRect;
        QVERIFY(plotRect.contains(cross));
        QVERIFY(cross.right() >= plotRect.right() - 1);
        QVERIFY(cross.top() <= y && cross.bottom() >= y);
        // The filled label, and the cross in white on it.
        QVERIFY(boxHas(frame, cross, kMagenta));
        int light = 0;
        for (int yy = cross.top(); yy <= cross.bottom(); ++yy)
            for (int x = cross.left(); x <= cross.right(); ++x)
                light += qGreen(frame.pixel(x, yy)) > 128 ? 1 : 0;
        QVERIFY(light > 0);
        // A saved picture is the same as the screen.
        QCOMPARE(c.paint(), frame);

        // Hidden with the axis.
        c.w.leftAxis()->setVisible(false);
        QVERIFY(!boxHas(c.frame(), c.w.rect(), kMagenta));
        c.w.leftAxis()->setVisible(true);
        QCOMPARE(c.frame(), frame);
    }

    void draggingAPriceLine_data() {
        QTest::addColumn<bool>("logarithmic");
        QTest::addColumn<int>("pressOffset"); // pixels below the line's row
        QTest::addColumn<bool>("armed");      // the drawing tool armed for a new line
        QTest::addColumn<bool>("escape");     // Esc before the release
        QTest::addColumn<bool>("grabs");
        QTest::newRow("on the line") << false << 0 << false << false << true;
        QTest::newRow("logarithmic, 3 px below, drawing armed") << true << 3 << true << false << true;
        QTest::newRow("Esc puts it back") << false << -2 << true << true << true;
        QTest::newRow("4 px off: a drawing") << false << 4 << true << false << false;
        QTest::newRow("4 px off: panning") << true << -4 << false << false << false;
    }

    void draggingAPriceLine() {
        QFETCH(bool, logarithmic);
        QFETCH(int, pressOffset);
        QFETCH(bool, armed);
        QFETCH(bool, escape);
        QFETCH(bool, grabs);
        OrderLines c;
        c.w.leftAxis()->setLogarithmic(logarithmic);
        DrawingOwner owner(c.w);
        if (armed)
            owner.mode = ShapeStyle::Line;
        c.lines->setVerticalAxis(c.w.leftAxis());
        const int id = c.lines->add(15.0, QStringLiteral("buy 15.00"), QColor(kMagenta));
        c.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.w));
        c.frame();
        const double pixel = c.w.paneMap(c.w.leftAxis()).y.toPixel(15.0);
        const int y = c.lines->paintedY(id);
        QCOMPARE(y, int(std::lround(pixel)));

        // The cursor tells a line from the chart.
        const QPoint at(300, y + pressOffset);
        send(c.w, QEvent::MouseMove, at, Qt::NoButton);
        QCOMPARE(c.w.QWidget::cursor().shape() == Qt::SizeVerCursor, grabs);

        // Dragged 40 pixels up: the picture is drawn once without the line, which then follows
        // the mouse on top of it; a picture saved now has it where it is shown.
        QSignalSpy scrolled(&c.w, &PlotWidget::scrolled);
        const quint64 drawn = c.w.renderCount();
        send(c.w, QEvent::MouseButtonPress, at);
        send(c.w, QEvent::MouseMove, at + QPoint(-30, 20));
        c.frame();
        send(c.w, QEvent::MouseMove, at + QPoint(40, -40));
        QImage frame = c.frame();
        if (grabs) {
            QCOMPARE(c.w.renderCount(), drawn + 1);
            QVERIFY(boxHas(frame, c.row(y - 40), kMagenta));
            QVERIFY(!boxHas(frame, c.row(y), kMagenta));
            QVERIFY(boxHas(c.paint(), c.row(y - 40), kMagenta));
        }
        if (escape)
            QTest::keyClick(&c.w, Qt::Key_Escape);
        send(c.w, QEvent::MouseButtonRelease, at + QPoint(40, -40));
        frame = c.frame();

        QCOMPARE(c.w.drawTool()->shapes().size(), size_t(!grabs && armed ? 1 : 0));
        QCOMPARE(scrolled.count() > 0, !grabs && !armed);
        if (grabs && !escape) {
            // Reported once, at the value 40 pixels above the line, within half a pixel.
            QCOMPARE(c.moved.size(), 1);
            QCOMPARE(c.moved[0].first, id);
            const double value = c.moved[0].second;
            QVERIFY(std::abs(c.w.paneMap(c.w.leftAxis()).y.toPixel(value) - (pixel - 40)) <= 0.5);
            QCOMPARE(c.lines->value(id), value);
            QCOMPARE(c.lines->paintedY(id), y - 40);
            QVERIFY(boxHas(frame, c.row(y - 40), kMagenta));
            QCOMPARE(c.w.renderCount(), drawn + 2); // and once more with the line back in it
        } else {
            QVERIFY(c.moved.isEmpty());
            QCOMPARE(c.lines->value(id), 15.0);
            const int now = int(std::lround(c.w.paneMap(c.w.leftAxis()).y.toPixel(15.0)));
            QCOMPARE(c.lines->paintedY(id), now);
            QVERIFY(boxHas(frame, c.row(now), kMagenta));
        }
    }

    void priceLineCrossAsksForRemoval() {
        OrderLines c;
        c.lines->setVerticalAxis(c.w.leftAxis());
        const int stop = c.lines->add(13.0, QStringLiteral("stop 13.00"), QColor(Qt::yellow));
        const int take = c.lines->add(17.0, QStringLiteral("take profit 17.00"), QColor(kMagenta));
        c.paint();
        QSignalSpy scrolled(&c.w, &PlotWidget::scrolled);
        const QRect cross = c.lines->crossRect(take);
        QVERIFY(!cross.isEmpty());

        // A click on the cross asks; the line stays until the owner removes it.
        send(c.w, QEvent::MouseButtonPress, cross.center());
        send(c.w, QEvent::MouseButtonRelease, cross.center());
        QCOMPARE(c.removeAsked, QList<int>{take});
        QCOMPARE(c.lines->ids(), (QList<int>{stop, take}));
        // Released off the cross, or a click on the label's text: no request, and no panning.
        send(c.w, QEvent::MouseButtonPress, cross.center());
        send(c.w, QEvent::MouseButtonRelease, cross.center() - QPoint(200, 0));
        const QPoint text = cross.center() - QPoint(cross.width() + 10, 0);
        send(c.w, QEvent::MouseButtonPress, text);
        send(c.w, QEvent::MouseButtonRelease, text);
        QCOMPARE(c.removeAsked, QList<int>{take});
        QCOMPARE(scrolled.count(), 0);
        QVERIFY(c.moved.isEmpty());

        c.lines->remove(take);
        const QImage img = c.paint();
        QVERIFY(!boxHas(img, c.w.rect(), kMagenta));
        QCOMPARE(c.lines->paintedY(take), -1);
        QVERIFY(c.lines->paintedY(stop) > 0);
        QCOMPARE(c.lines->ids(), QList<int>{stop});
        QVERIFY(std::isnan(c.lines->value(take)));
        // Ids are never reused.
        QVERIFY(c.lines->add(17.0, QString(), QColor(kMagenta)) > take);
    }

    void priceLinesBeyondTheRangeArePinned() {
        OrderLines c;
        c.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.w));
        c.frame();
        const double shownMin = c.w.leftAxis()->shownMinimum(), shownMax = c.w.leftAxis()->shownMaximum();
        c.lines->setVerticalAxis(c.w.leftAxis());
        const int high = c.lines->add(shownMax * 2, QStringLiteral("take profit"), QColor(kOrange));
        const int low = c.lines->add(shownMin / 2, QStringLiteral("stop"), QColor(kBlue));
        const int inRange = c.lines->add((shownMin + shownMax) / 2, QStringLiteral("buy"), QColor(kMagenta));
        const int lower = c.lines->add(shownMin / 3, QStringLiteral("stop 2"), QColor(kLime));
        const QImage frame = c.frame();
        QCOMPARE(c.w.leftAxis()->shownMinimum(), shownMin);
        QCOMPARE(c.w.leftAxis()->shownMaximum(), shownMax);

        const AxisMap y = c.w.paneMap(c.w.leftAxis()).y;
        const int top = int(std::lround(y.pixelAtMax)), bottom = int(std::lround(y.pixelAtMin)) - 1;
        const QRect plotRect = c.w.geometryForSize(c.w.size()).plotRect;
        const auto rightEnd = [&](int from, int to) {
            return QRect(plotRect.right() - 199, from, 200, to - from + 1);
        };
        QVERIFY(c.lines->isPinned(high) && c.lines->isPinned(low) && c.lines->isPinned(lower));
        QVERIFY(!c.lines->isPinned(inRange));
        QCOMPARE(c.lines->paintedY(high), -1);
        QCOMPARE(c.lines->paintedY(low), -1);
        QCOMPARE(c.lines->paintedY(inRange), int(std::lround(y.toPixel((shownMin + shownMax) / 2))));

        // Above the range: on the band's first rows, marked upwards; below: on its last rows,
        // marked downwards, the second one stacked on top of the first.
        const QRect highCross = c.lines->crossRect(high), lowCross = c.lines->crossRect(low),
                    lowerCross = c.lines->crossRect(lower);
        QCOMPARE(highCross.top(), top);
        QCOMPARE(lowCross.bottom(), bottom);
        QVERIFY(!lowCross.intersects(lowerCross));
        QVERIFY(lowerCross.bottom() < lowCross.top() && lowerCross.top() > top);
        QVERIFY(boxHas(frame, rightEnd(top, top + 1), kOrange));
        QVERIFY(boxHas(frame, rightEnd(bottom - 1, bottom), kBlue));
        QVERIFY(!boxHas(frame, rightEnd(bottom - 1, bottom), kLime));
        QVERIFY(boxHas(frame, lowerCross, kLime));
        const auto up = markInk(frame, highCross, kOrange), down = markInk(frame, lowCross, kBlue);
        QVERIFY(up.second > up.first);
        QVERIFY(down.first > down.second);
        // No line across for them: their value is not on any row.
        const QRect leftPart(plotRect.left(), top, plotRect.width() - 300, bottom - top + 1);
        for (QRgb colour : {kOrange, kBlue, kLime})
            QVERIFY(!boxHas(frame, leftPart, colour));
        QVERIFY(boxHas(frame, leftPart, kMagenta));
        // Saved pictures show them too.
        QCOMPARE(c.paint(), frame);

        // A click on a pinned cross asks for the removal, nothing else.
        QSignalSpy scrolled(&c.w, &PlotWidget::scrolled);
        send(c.w, QEvent::MouseButtonPress, lowerCross.center());
        send(c.w, QEvent::MouseButtonRelease, lowerCross.center());
        QCOMPARE(c.removeAsked, QList<int>{lower});
        QVERIFY(c.moved.isEmpty());
        QCOMPARE(scrolled.count(), 0);
    }

    void draggingAPinnedLabel_data() {
        QTest::addColumn<bool>("logarithmic");
        QTest::addColumn<bool>("above"); // the line above the range, else below
        QTest::addColumn<bool>("escape");
        QTest::newRow("from the top") << false << true << false;
        QTest::newRow("from the bottom, logarithmic") << true << false << false;
        QTest::newRow("Esc pins it again") << true << true << true;
    }

    void draggingAPinnedLabel() {
        QFETCH(bool, logarithmic);
        QFETCH(bool, above);
        QFETCH(bool, escape);
        OrderLines c;
        c.w.leftAxis()->setLogarithmic(logarithmic);
        c.lines->setVerticalAxis(c.w.leftAxis());
        c.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.w));
        c.frame();
        const double start =
            above ? c.w.leftAxis()->shownMaximum() * 1.5 : c.w.leftAxis()->shownMinimum() / 1.5;
        const int id = c.lines->add(start, QStringLiteral("stop loss"), QColor(kOrange));
        c.frame();
        QVERIFY(c.lines->isPinned(id));
        const QRect cross = c.lines->crossRect(id);
        const QPoint grab = cross.center() - QPoint(cross.width() + 10, 0); // on the label's text
        send(c.w, QEvent::MouseMove, grab, Qt::NoButton);
        QCOMPARE(c.w.QWidget::cursor().shape(), Qt::SizeVerCursor);

        // From the first movement the line stands on the mouse's row, dashed, and the label
        // leaves the edge.
        const AxisMap y = c.w.paneMap(c.w.leftAxis()).y;
        const int target = int(std::lround((y.pixelAtMin + y.pixelAtMax) / 2)) + 7;
        send(c.w, QEvent::MouseButtonPress, grab);
        send(c.w, QEvent::MouseMove, QPoint(grab.x() - 100, (grab.y() + target) / 2));
        send(c.w, QEvent::MouseMove, QPoint(grab.x() - 100, target));
        QImage frame = c.frame();
        QVERIFY(boxHas(frame, c.row(target), kOrange));
        QVERIFY(!boxHas(frame, cross, kOrange));
        if (escape)
            QTest::keyClick(&c.w, Qt::Key_Escape);
        send(c.w, QEvent::MouseButtonRelease, QPoint(grab.x() - 100, target));
        frame = c.frame();

        if (escape) {
            QVERIFY(c.moved.isEmpty());
            QCOMPARE(c.lines->value(id), start);
            QVERIFY(c.lines->isPinned(id));
            QCOMPARE(c.lines->crossRect(id), cross);
            QVERIFY(boxHas(frame, cross, kOrange));
            QVERIFY(!boxHas(frame, c.row(target), kOrange));
        } else {
            // Reported at the value of the release row, within half a pixel.
            QCOMPARE(c.moved.size(), 1);
            QCOMPARE(c.moved[0].first, id);
            QVERIFY(std::abs(y.toPixel(c.moved[0].second) - target) <= 0.5);
            QCOMPARE(c.lines->value(id), c.moved[0].second);
            QVERIFY(!c.lines->isPinned(id));
            QCOMPARE(c.lines->paintedY(id), target);
            QVERIFY(boxHas(frame, c.row(target), kOrange));
        }
        QVERIFY(c.removeAsked.isEmpty());
    }

    void cursorMovesOverTheKeptPicture() {
        Chart c(1000);
        c.w.bottomAxis()->setRange(900, 999);
        c.w.leftAxis()->setRange(100, 112);
        c.w.setBackground(Qt::black);
        // The trainer's readout: the price into a box and onto the price axis.
        Annotation* priceBox = c.w.addAnnotation();
        priceBox->setPosition(90, 80);
        priceBox->setBackground(Qt::black);
        priceBox->setTextColor(Qt::white);
        connect(&c.w, &PlotWidget::cursorChanged, &c.w, [&](QPoint pixel, double, double y) {
            priceBox->setText(QString::number(y, 'f', 2));
            c.w.drawAxisLabel(c.w.leftAxis(), pixel.y(), QString::number(y, 'f', 2));
        });
        c.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.w));
        QTRY_VERIFY(c.w.renderCount() > 0);
        const quint64 drawn = c.w.renderCount();
        QSignalSpy afterPaint(&c.w, &PlotWidget::afterPaint);
        const QImage picture = c.paint();

        const QPoint at = c.pixel(950, 106);
        send(c.w, QEvent::MouseMove, at, Qt::NoButton);
        QImage frame = c.w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(c.w.renderCount(), drawn);
        QCOMPARE(afterPaint.count(), 0);
        QCOMPARE(priceBox->text(), QString::number(c.value(at).y(), 'f', 2));
        // The cross, in red, over the chart picture.
        QCOMPARE(frame.pixel(at.x() + 40, at.y()), kRed);
        QCOMPARE(frame.pixel(at.x(), at.y() + 40), kRed);
        const QRect plotRect = c.w.geometryForSize(c.w.size()).plotRect;
        const QRect label(0, at.y() - 4, plotRect.left() - 1, 9);
        QVERIFY(frame.copy(label) != picture.copy(label));

        // Moved on: still the same picture, nothing left on the old row.
        const QPoint next = at + QPoint(-100, 30);
        send(c.w, QEvent::MouseMove, next, Qt::NoButton);
        frame = c.w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(c.w.renderCount(), drawn);
        const QRect oldRow(plotRect.left(), at.y(), plotRect.width(), 1);
        QImage oldRowNow = frame.copy(oldRow), oldRowChart = picture.copy(oldRow);
        oldRowNow.setPixel(next.x() - plotRect.left(), 0, 0); // the new vertical line crosses it
        oldRowChart.setPixel(next.x() - plotRect.left(), 0, 0);
        QCOMPARE(oldRowNow, oldRowChart);

        // New data draw the chart again, and the label goes with that drawing.
        c.candles->add(1000, 105, 106, 104, 105.5);
        frame = c.w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(c.w.renderCount(), drawn + 1);
        QCOMPARE(afterPaint.count(), 1);
        const QRect newLabel(0, next.y() - 4, plotRect.left() - 1, 9);
        QCOMPARE(frame.copy(newLabel), c.paint().copy(newLabel));
    }
};

QTEST_MAIN(TestPlotWidget)
#include "test_plot_widget.moc"
