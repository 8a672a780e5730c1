/*
 * Tests the main window's chart tools through the real form: the drawing-panel buttons, shape
 * drawing and editing, candle and cursor menu items, chart colours and the log axis, skins, key
 * bindings, window dragging and accessible names. Most slots build a `Fixture`, which sets up the
 * form and lays out a chart of 101 identical candles. The fixture wires `ChartTools` to the tools
 * panel, settings tab, chart-tool menu and chart, then shows the window so pixel maps exist. Mouse
 * input combines `QTest` presses and releases with `moveMouse`, and checks read back shapes, axis
 * ranges, widget states and signal counts. Some slots test free functions or standalone objects
 * (`Skins`, `KeyBindings`, `WindowDrag`) without the fixture.
 */
#include "AccessibleNames.h"
#include "AccountTab.h"
#include "ChartLayout.h"
#include "ChartTools.h"
#include "DrawingToolsPanel.h"
#include "JournalTab.h"
#include "KeyBindings.h"
#include "MainMenus.h"
#include "PlotWidget.h"
#include "SettingsTab.h"
#include "Skins.h"
#include "TradeTab.h"
#include "TrainingChartTab.h"
#include "WindowDrag.h"
#include "ui_AccountTab.h"
#include "ui_DrawingToolsPanel.h"
#include "ui_JournalTab.h"
#include "ui_MainWindow.h"
#include "ui_SettingsTab.h"
#include "ui_TradeTab.h"
#include "ui_TrainingChartTab.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTest>
#include <QTextCursor>
#include <memory>

using Style = plot::CursorTool::Style;

// A mouse movement as the window system delivers it (QTest's own goes through the screen cursor).
static void moveMouse(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::NoButton) {
    // The changed button is `NoButton` because a move changes none; `held` lists the buttons still
    // down, which a drag needs. `sendEvent` delivers synchronously, so the widget has reacted by
    // the time this returns.
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// The main window's form with the chart and the chart tools; the chart shows x 0..100 and
// prices 0..100 so that pixels and values are easy to tell apart.
struct Fixture {
    QMainWindow window;
    Ui::MainWindow ui;
    ChartLayout chart;
    // This is a pointer so the tools can be built in the constructor after the form and chart
    // exist. Being declared last, it is destroyed before the chart and the form it refers to.
    std::unique_ptr<ChartTools> tools;

    Fixture() {
        ui.setupUi(&window);
        window.resize(972, 573);
        // The chart layout wraps the plot widget behind the form's `Chart1`, and `ChartTools` must
        // receive this layout afterwards.
        chart = ChartLayout::build(plotWidgetFor(ui.tsTraining->ui().Chart1));
        tools = std::make_unique<ChartTools>(*ui.bpnl1, *ui.tsSettings, chartToolMenuOf(ui), chart);
        for (int i = 0; i <= 100; ++i)
            chart.candles->add(i, 50, 55, 45, 52);
        chart.chart->bottomAxis()->setRange(0, 100);
        chart.priceAxis->setRange(1, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        chart.chart->renderToImage(); // the maps of a drawing
    }
    plot::PlotWidget* plot() const { return chart.chart; }
    const std::vector<plot::Shape>& shapes() const { return plot()->drawTool()->shapes(); }
    // Converts a data point on the price axis to a widget pixel; `toPoint` rounds, so values read
    // back can be off by up to a pixel's worth.
    QPoint pixelOf(double x, double price) const {
        return plot()->paneMap(chart.priceAxis).toPixel(x, price).toPoint();
    }
    // The move to the midpoint gives the tool an intermediate position before the end, as a real
    // drag would; every move reports the left button as held.
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(plot(), Qt::LeftButton, {}, from);
        moveMouse(plot(), (from + to) / 2, Qt::LeftButton);
        moveMouse(plot(), to, Qt::LeftButton);
        QTest::mouseRelease(plot(), Qt::LeftButton, {}, to);
    }
};

class TestChartTools : public QObject {
    Q_OBJECT

private slots:
    void panelButtonsShowPictures();
    void eachArmingDrawsOneShape_data();
    void eachArmingDrawsOneShape();
    void clickWithoutMoveAddsNothing();
    void editingShapes();
    void panelAndTabs();
    void candleStyles_data();
    void candleStyles();
    void cursorItems_data();
    void cursorItems();
    void cursorReadout();
    void chartLooks();
    void skinCycle_data();
    void skinCycle();
    void skins();
    void keyCommands_data();
    void keyCommands();
    void keysActOncePerPress();
    void accessKeysNeedEnabledButtons();
    void windowDragging_data();
    void windowDragging();
    void windowFollowsMouseWithoutSystemMove();
    void readableNames();
};

void TestChartTools::panelButtonsShowPictures() {
    Fixture f;
    // The captions are compared exactly, including trailing spaces; each one must be both the
    // tooltip and the accessible name.
    const QList<QPair<QAbstractButton*, QString>> buttons = {
        {f.ui.bpnl1->ui().btn10, "pointer"},        {f.ui.bpnl1->ui().btn6, "line"},
        {f.ui.bpnl1->ui().btn8, "square"},          {f.ui.bpnl1->ui().btn11, "Fibonacci Lines "},
        {f.ui.bpnl1->ui().btn12, "ellipse"},        {f.ui.bpnl1->ui().btn13, "Clear ruling"},
        {f.ui.bpnl1->ui().btn16, "Hide/show"},      {f.ui.bpnl1->ui().btn9, "Delete the selected objects"},
        {f.ui.bpnl1->ui().btn19, "Enlarge"},        {f.ui.bpnl1->ui().btn20, "shrink"},
        {f.ui.bpnl1->ui().btn18, "Renew"},          {f.ui.bpnl1->ui().btn21, "trading log"},
        {f.ui.bpnl1->ui().btn22, "trading system"}, {f.ui.bpnl1->ui().chklo, "The log switch "}};
    for (const auto& [button, caption] : buttons) {
        // Panel buttons show only a picture: empty text and a non-null icon.
        QVERIFY2(button->text().isEmpty() && !button->icon().isNull(), qPrintable(caption));
        QCOMPARE(button->toolTip(), caption);
        QCOMPARE(button->accessibleName(), caption);
        // Nothing is cut off in the 72-pixel panel.
        QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(caption));
    }
    QCOMPARE(f.plot()->toolTip(), QStringLiteral(" Click and drag around the chart!"));
}

void TestChartTools::eachArmingDrawsOneShape_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<plot::ShapeStyle>("style");
    QTest::newRow("line") << "btn6" << plot::ShapeStyle::Line;
    QTest::newRow("square") << "btn8" << plot::ShapeStyle::Rectangle;
    QTest::newRow("Fibonacci") << "btn11" << plot::ShapeStyle::Fibonacci;
    QTest::newRow("ellipse") << "btn12" << plot::ShapeStyle::Ellipse;
}

void TestChartTools::eachArmingDrawsOneShape() {
    QFETCH(QString, button);
    QFETCH(plot::ShapeStyle, style);
    Fixture f;
    // The arming button is found by its object name from the data row.
    f.window.findChild<QPushButton*>(button)->click();
    QVERIFY(f.tools->drawMode() != DrawMode::None);

    // The drag is given in data units: from (20, 30) to (60, 70).
    f.drag(f.pixelOf(20, 30), f.pixelOf(60, 70));
    QCOMPARE(f.tools->drawMode(), DrawMode::None);
    QCOMPARE(f.shapes().size(), size_t(1));
    const plot::Shape& s = f.shapes().front();
    QCOMPARE(s.style, style);
    // Kept in data values: within a pixel of where the drag began and ended.
    QVERIFY(qAbs(s.start.x() - 20) < 1 && qAbs(s.start.y() - 30) < 1);
    QVERIFY(qAbs(s.end.x() - 60) < 1 && qAbs(s.end.y() - 70) < 1);

    // The press disarmed the tool: a second drag elsewhere pans and draws nothing.
    const double minBefore = f.plot()->bottomAxis()->minimum();
    f.drag(f.pixelOf(80, 10), f.pixelOf(90, 10));
    QCOMPARE(f.shapes().size(), size_t(1));
    QVERIFY(f.plot()->bottomAxis()->minimum() < minBefore);

    // The pointer button takes an arming back before it is used.
    f.window.findChild<QPushButton*>(button)->click();
    f.ui.bpnl1->ui().btn10->click();
    f.drag(f.pixelOf(20, 80), f.pixelOf(40, 90));
    QCOMPARE(f.shapes().size(), size_t(1));
}

void TestChartTools::clickWithoutMoveAddsNothing() {
    Fixture f;
    f.ui.bpnl1->ui().btn6->click();
    // A click with no movement in between still uses up the arming but creates no zero-size shape.
    QTest::mouseClick(f.plot(), Qt::LeftButton, {}, f.pixelOf(50, 50));
    QVERIFY(f.shapes().empty());
    QCOMPARE(f.tools->drawMode(), DrawMode::None);
    // Opening the period menu disarms as well.
    f.ui.bpnl1->ui().btn8->click();
    f.tools->resetDrawMode();
    f.drag(f.pixelOf(20, 30), f.pixelOf(60, 70));
    QVERIFY(f.shapes().empty());
}

void TestChartTools::editingShapes() {
    Fixture f;
    f.ui.bpnl1->ui().btn6->click();
    // This gives a line from (10, 20) to (30, 40) at index 0, then a Fibonacci shape at index 1.
    f.drag(f.pixelOf(10, 20), f.pixelOf(30, 40));
    f.ui.bpnl1->ui().btn11->click();
    f.drag(f.pixelOf(50, 80), f.pixelOf(70, 60));
    QCOMPARE(f.shapes().size(), size_t(2));

    // A colour chosen with btn7 becomes the pen of every shape and of the next arming.
    f.tools->setColourChooser([](const QColor&) { return QColor(0, 0, 255); });
    f.ui.bpnl1->ui().btn7->click();
    QCOMPARE(f.plot()->drawTool()->pen().color(), QColor(0, 0, 255));
    // The colour button shows the chosen colour in its style sheet as lower-case hex.
    QVERIFY(f.ui.bpnl1->ui().btn7->styleSheet().contains(QStringLiteral("#0000ff")));
    // An invalid `QColor` stands for a cancelled dialog and leaves the colour as it was.
    f.tools->setColourChooser([](const QColor&) { return QColor(); }); // cancelled
    f.ui.bpnl1->ui().btn7->click();
    QCOMPARE(f.tools->colour(), QColor(0, 0, 255));

    // Dragging the line by its middle moves it whole.
    f.drag(f.pixelOf(20, 30), f.pixelOf(25, 30));
    QCOMPARE(f.plot()->drawTool()->selectedIndex(), 0);
    QVERIFY(f.shapes()[0].start.x() > 12 && f.shapes()[0].end.x() > 32);

    const std::vector<plot::Shape> before = f.shapes();
    // `btn16` switches the drawing layer off and on without changing the shapes or their
    // coordinates.
    f.ui.bpnl1->ui().btn16->click();
    QVERIFY(!f.plot()->drawTool()->isActive());
    f.ui.bpnl1->ui().btn16->click();
    QVERIFY(f.plot()->drawTool()->isActive());
    QCOMPARE(f.shapes().size(), before.size());
    QCOMPARE(f.shapes()[1].start, before[1].start);

    // The move above left the line selected, so this deletes it and leaves only the Fibonacci
    // shape.
    f.ui.bpnl1->ui().btn9->click(); // the selected line
    QCOMPARE(f.shapes().size(), size_t(1));
    QCOMPARE(f.shapes()[0].style, plot::ShapeStyle::Fibonacci);
    f.ui.bpnl1->ui().btn9->click(); // nothing selected any more
    QCOMPARE(f.shapes().size(), size_t(1));
    // `btn13` removes every shape, whether selected or not.
    f.ui.bpnl1->ui().btn13->click();
    QVERIFY(f.shapes().empty());
}

void TestChartTools::panelAndTabs() {
    Fixture f;
    QVERIFY(f.ui.N39->isChecked() && f.ui.bpnl1->isVisible());
    // The `N39` menu item is checkable and toggles the tools panel's visibility along with its own
    // check state.
    f.ui.N39->trigger();
    QVERIFY(!f.ui.N39->isChecked() && f.ui.bpnl1->isHidden());
    f.ui.N39->trigger();
    QVERIFY(f.ui.N39->isChecked() && f.ui.bpnl1->isVisible());

    // The tab buttons ask the main window for their tabs.
    QSignalSpy journal(f.tools.get(), &ChartTools::journalTabRequested);
    QSignalSpy trading(f.tools.get(), &ChartTools::tradingTabsRequested);
    f.ui.bpnl1->ui().btn21->click();
    f.ui.bpnl1->ui().btn22->click();
    QCOMPARE(journal.count(), 1);
    QCOMPARE(trading.count(), 1);
}

void TestChartTools::candleStyles_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<plot::CandleSeries::Style>("style");
    QTest::newRow("bar") << "N5" << plot::CandleSeries::Style::Bar;
    QTest::newRow("Close") << "N6" << plot::CandleSeries::Style::CloseLine;
    QTest::newRow("candle") << "N4" << plot::CandleSeries::Style::Candlestick;
}

void TestChartTools::candleStyles() {
    QFETCH(QString, item);
    QFETCH(plot::CandleSeries::Style, style);
    Fixture f;
    QAction* const items[] = {f.ui.N4, f.ui.N5, f.ui.N6};
    // No style item is checked when the window opens.
    for (QAction* a : items)
        QVERIFY(!a->isChecked());
    // Switching away from another style first makes each row test a real change, including a row
    // that triggers N5 itself.
    f.ui.N5->trigger(); // something other than the default first
    f.window.findChild<QAction*>(item)->trigger();
    QCOMPARE(f.chart.candles->style(), style);
    // The style items act as exclusive choices: only the one triggered last stays checked.
    for (QAction* a : items)
        QCOMPARE(a->isChecked(), a->objectName() == item);
}

void TestChartTools::cursorItems_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<Style>("style");
    QTest::addColumn<bool>("fullChart");
    // Without any item the cursor stays off after the double-click, keeping the default cross
    // style and pane-only extent. N8, N9 and N10 set full-chart mode, and N11 alone does not. A
    // later N11 keeps the full-chart mode set before it, as the last row shows.
    QTest::newRow("start") << QStringList{} << Style::Both << false;
    QTest::newRow("cross first") << QStringList{"N11"} << Style::Both << false;
    QTest::newRow("standard") << QStringList{"N8"} << Style::Scope << true;
    QTest::newRow("vertical") << QStringList{"N10"} << Style::Vertical << true;
    QTest::newRow("horizontal, cross") << QStringList{"N9", "N11"} << Style::Both << true;
}

void TestChartTools::cursorItems() {
    QFETCH(QStringList, items);
    QFETCH(Style, style);
    QFETCH(bool, fullChart);
    Fixture f;
    plot::CursorTool* cursor = f.plot()->cursor();
    // The cursor starts with a red pen and follows the price axis.
    QCOMPARE(cursor->pen().color(), QColor(255, 0, 0));
    QCOMPARE(cursor->verticalAxis(), f.chart.priceAxis);
    f.tools->chartDoubleClicked(); // off: a cursor item turns it on again
    for (const QString& item : items)
        f.window.findChild<QAction*>(item)->trigger();
    QCOMPARE(cursor->isActive(), !items.isEmpty());
    QCOMPARE(cursor->style(), style);
    QCOMPARE(cursor->isFullChart(), fullChart);
    // Only the item triggered last is checked, and none is checked when no item was triggered.
    for (QAction* a : {f.ui.N8, f.ui.N9, f.ui.N10, f.ui.N11})
        QCOMPARE(a->isChecked(), !items.isEmpty() && a->objectName() == items.last());
}

void TestChartTools::cursorReadout() {
    Fixture f;
    // The mouse is moved to the pixel of price 12.3 at x 40, which makes the cursor readout
    // update.
    const QPoint at = f.pixelOf(40, 12.3);
    moveMouse(f.plot(), at);
    // Pixel rounding moves the price by less than half a cent on this scale.
    const double perPixel = f.plot()->paneMap(f.chart.priceAxis).y.valuePerPixel();
    QVERIFY(perPixel < 0.5);
    const QString shown = f.chart.cursorPriceBox->text();
    // The box shows the price under the pixel, so it may differ from 12.3 by up to one pixel's
    // value; it is always written with two decimals.
    QVERIFY2(qAbs(shown.toDouble() - 12.3) <= perPixel, qPrintable(shown));
    QCOMPARE(shown, QString::asprintf("%.2f", shown.toDouble()));
    // Given an exact price, the box shows it with two decimals.
    f.tools->showCursorPrice(at, 12.3);
    QCOMPARE(f.chart.cursorPriceBox->text(), QStringLiteral("12.30"));

    // Each double-click toggles the cursor, first off and then on again.
    QTest::mouseDClick(f.plot(), Qt::LeftButton, {}, at);
    QVERIFY(!f.plot()->cursor()->isActive());
    QTest::mouseDClick(f.plot(), Qt::LeftButton, {}, at);
    QVERIFY(f.plot()->cursor()->isActive());
}

void TestChartTools::chartLooks() {
    Fixture f;
    // N44 selects a white background with black high/low lines, and N46 the reverse.
    f.ui.N44->trigger();
    QCOMPARE(f.plot()->background(), QColor(Qt::white));
    QCOMPARE(f.chart.candles->highLowPen().color(), QColor(Qt::black));
    f.ui.N46->trigger();
    QCOMPARE(f.plot()->background(), QColor(Qt::black));
    QCOMPARE(f.chart.candles->highLowPen().color(), QColor(Qt::white));

    // The form starts on "no": no labels on the horizontal axis.
    QVERIFY(!f.plot()->bottomAxis()->labelsVisible());
    // The date radio buttons on the settings tab switch the bottom axis labels on and off
    // immediately.
    f.ui.tsSettings->ui().rgxz2Yes->setChecked(true);
    QVERIFY(f.plot()->bottomAxis()->labelsVisible());
    f.ui.tsSettings->ui().rgxz2No->setChecked(true);
    QVERIFY(!f.plot()->bottomAxis()->labelsVisible());

    // The `chklo` check box toggles a logarithmic price axis.
    f.ui.bpnl1->ui().chklo->click();
    QVERIFY(f.chart.priceAxis->isLogarithmic());
    f.ui.bpnl1->ui().chklo->click();
    QVERIFY(!f.chart.priceAxis->isLogarithmic());
}

void TestChartTools::skinCycle_data() {
    QTest::addColumn<int>("skin");
    QTest::addColumn<int>("next");
    // Skins cycle 0 -> 1 -> 2 -> 0, and any number outside 0..2 restarts at 0.
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("1") << 1 << 2;
    QTest::newRow("2") << 2 << 0;
    QTest::newRow("above") << 7 << 0;
    QTest::newRow("below") << -1 << 0;
}

void TestChartTools::skinCycle() {
    QFETCH(int, skin);
    QFETCH(int, next);
    QCOMPARE(nextSkin(skin), next);
}

void TestChartTools::skins() {
    QAction N28;
    QStringList applied;
    // The sheet callback replaces applying to the application, so the test can record every sheet.
    // A new `Skins` starts on skin 1 and applies its sheet at once.
    Skins skins(&N28, nullptr, [&](const QString& sheet) { applied << sheet; });
    QCOMPARE(skins.index(), 1);
    QCOMPARE(applied, QStringList{skinStyleSheet(1)});
    QList<int> seen;
    for (int i = 0; i < 3; ++i) {
        N28.trigger();
        seen << skins.index();
    }
    QCOMPARE(seen, (QList<int>{2, 0, 1}));
    // Each trigger applies the new sheet, so three triggers and the initial one make four sheets.
    QCOMPARE(applied,
             (QStringList{skinStyleSheet(1), skinStyleSheet(2), skinStyleSheet(0), skinStyleSheet(1)}));
    QVERIFY(skinStyleSheet(0) != skinStyleSheet(1) && skinStyleSheet(1) != skinStyleSheet(2) &&
            skinStyleSheet(0) != skinStyleSheet(2));
    QVERIFY(!skinStyleSheet(0).contains(QLatin1Char('%'))); // every colour filled in

    // A number from the settings outside the cycle is kept for saving and looks like skin 1.
    skins.setIndex(7);
    QCOMPARE(skins.index(), 7);
    QCOMPARE(applied.size(), 4);
    N28.trigger();
    QCOMPARE(skins.index(), 0);

    // The sheet is valid for the application: a window shown later takes it.
    Skins real(nullptr);
    real.setIndex(0);
    QCOMPARE(qApp->styleSheet(), skinStyleSheet(0));
    qApp->setStyleSheet(QString());
}

void TestChartTools::keyCommands_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<KeyCommand>("command");
    const Qt::KeyboardModifiers none;
    // Buy, sell, play and next need Ctrl; extra Shift and Alt still count, as Ctrl+Shift+Alt+S
    // shows. Alt alone, no modifier, and unbound letters give no command. Esc and the arrow keys
    // work with or without modifiers.
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << KeyCommand::Buy;
    QTest::newRow("Ctrl+Shift+Alt+S")
        << int(Qt::Key_S) << (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier) << KeyCommand::Sell;
    QTest::newRow("Ctrl+P") << int(Qt::Key_P) << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << KeyCommand::Play;
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << KeyCommand::Next;
    QTest::newRow("N alone") << int(Qt::Key_N) << none << KeyCommand::None;
    QTest::newRow("Alt+B") << int(Qt::Key_B) << Qt::KeyboardModifiers(Qt::AltModifier) << KeyCommand::None;
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << KeyCommand::None;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << none << KeyCommand::FitWindow;
    QTest::newRow("Shift+Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                              << KeyCommand::CandleStepUp;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << KeyCommand::CandleStepDown;
    QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ControlModifier)
                               << KeyCommand::ScrollBack;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << KeyCommand::ScrollForward;
}

void TestChartTools::keyCommands() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(KeyCommand, command);
    QCOMPARE(keyCommand(key, modifiers), command);
}

void TestChartTools::keysActOncePerPress() {
    Fixture f;
    QWidget other; // another window, a message box say
    // The field belongs to the other window, which owns and deletes it.
    QLineEdit* otherField = new QLineEdit(&other);
    QStringList calls;
    KeyActions actions;
    // The buy action types Return into the other window from inside the handler. The check below
    // that `calls` holds only "buy" proves that key reaches no command.
    actions.buy = [&] {
        calls << "buy";
        // The order's message box: a key typed there is no press of the main window.
        QTest::keyClick(otherField, Qt::Key_Return);
    };
    actions.next = [&] { calls << "next"; };
    actions.scrollBack = [&] { calls << "back"; };
    KeyBindings keys(&f.window, actions);
    // The bindings filter events application-wide, so key presses in any child of the main window
    // reach them.
    qApp->installEventFilter(&keys);

    f.ui.tsTrade->ui().Memo1->setPlainText(QStringLiteral("reason"));
    f.ui.tsTrade->ui().Memo1->moveCursor(QTextCursor::End);
    // Left in the memo both scrolls back and moves the memo's caret, from the end of "reason" (6)
    // to 5, so the filter does not swallow the key.
    QTest::keyClick(f.ui.tsTrade->ui().Memo1, Qt::Key_Left);
    QCOMPARE(calls, QStringList{"back"});
    QCOMPARE(f.ui.tsTrade->ui().Memo1->textCursor().position(), 5); // the memo's caret moved too

    calls.clear();
    QTest::keyClick(f.ui.tsTrade->ui().edtcc, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(f.ui.tsTrade->ui().edtcc, Qt::Key_N, Qt::ControlModifier);
    // Two presses give two calls; a press is not counted again as the event travels up through
    // parent widgets.
    QCOMPARE(calls, (QStringList{"next", "next"}));

    calls.clear();
    // The key binding fires even when the Buy button is disabled.
    f.ui.tsTrade->ui().btnBuy->setEnabled(false);
    QTest::keyClick(f.ui.tsTrade->ui().Memo1, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(calls, QStringList{"buy"});

    calls.clear();
    // The other window is not the main window, so Ctrl+N there is ignored.
    QTest::keyClick(otherField, Qt::Key_N, Qt::ControlModifier);
    QVERIFY(calls.isEmpty());
    // The filter is removed because `keys` is destroyed at the end of this slot.
    qApp->removeEventFilter(&keys);
}

void TestChartTools::accessKeysNeedEnabledButtons() {
    Fixture f;
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    int clicks = 0;
    QObject::connect(f.ui.tsTrade->ui().btnBuy, &QPushButton::clicked, [&] { ++clicks; });
    f.ui.tsTrade->ui().btnBuy->setEnabled(false);
    QTest::keyClick(&f.window, Qt::Key_B, Qt::AltModifier);
    // With the button disabled, the test still waits long enough for any delayed click before
    // checking that none came.
    QTest::qWait(300); // an access key clicks after a short animation
    QCOMPARE(clicks, 0);
    f.ui.tsTrade->ui().btnBuy->setEnabled(true);
    QTest::keyClick(&f.window, Qt::Key_B, Qt::AltModifier);
    // `QTRY_COMPARE` polls until the delayed click arrives or the timeout passes.
    QTRY_COMPARE(clicks, 1);
}

void TestChartTools::windowDragging_data() {
    QTest::addColumn<QString>("area");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("moves");
    const Qt::MouseButton left = Qt::LeftButton;
    // Presses on backgrounds and empty areas move the window. Buttons, menu titles, grid cells and
    // the chart keep their own presses. The status bar moves the window with the right button as
    // well.
    QTest::newRow("group box background") << "bskngrpbx7" << QPoint(4, 4) << left << true;
    QTest::newRow("tools panel") << "bpnl1" << QPoint(2, 2) << left << true;
    QTest::newRow("button in a group box") << "btnBuy" << QPoint(5, 5) << left << false;
    QTest::newRow("status bar, right button") << "StatusBar1" << QPoint(2, 2) << Qt::RightButton << true;
    QTest::newRow("menu bar past its menus") << "bsSkinMainMenuBar1" << QPoint(900, 5) << left << true;
    QTest::newRow("menu title") << "bsSkinMainMenuBar1" << QPoint(10, 5) << left << false;
    QTest::newRow("grid below its rows") << "dbgrdh1" << QPoint(20, 200) << left << true;
    QTest::newRow("grid cell") << "dbgrdh1" << QPoint(20, 5) << left << false;
    QTest::newRow("window background") << "centralwidget" << QPoint(1, 1) << left << true;
    QTest::newRow("chart") << "Chart1" << QPoint(200, 100) << left << false;
}

void TestChartTools::windowDragging() {
    QFETCH(QString, area);
    QFETCH(QPoint, at);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, moves);
    Fixture f;
    // The model gives the grid three rows, so y 5 lands on a cell while y 200 lies below the last
    // row.
    QStandardItemModel model(3, 2);
    f.ui.tsLog->ui().dbgrdh1->setModel(&model);
    // The grid sits on the log page, which must be current for the grid to be visible and receive
    // the press.
    if (area == QLatin1String("dbgrdh1"))
        f.ui.pg2->setCurrentWidget(f.ui.tsLog);
    int moved = 0;
    WindowDrag drag(&f.window);
    // The system move is replaced by a counter. Returning true reports the move as handled by the
    // system, so `WindowDrag` moves nothing itself.
    drag.setSystemMove([&](QWidget* w) {
        moved += w == &f.window;
        return true;
    });
    // `centralwidget` is not in this list, yet its row expects a move.
    for (QWidget* w :
         {static_cast<QWidget*>(f.ui.tsTraining->ui().StatusBar1),
          static_cast<QWidget*>(f.ui.tsLog->ui().dbgrdh1), static_cast<QWidget*>(f.ui.bsSkinMainMenuBar1),
          static_cast<QWidget*>(f.ui.PageControl1), static_cast<QWidget*>(f.ui.tsTrade->ui().bskngrpbx7),
          static_cast<QWidget*>(f.ui.tsAccount->ui().bskngrpbx6), static_cast<QWidget*>(f.ui.bpnl1)})
        drag.addArea(w);

    QWidget* target = f.window.findChild<QWidget*>(area);
    // Item views take mouse input on their viewport, so the press goes there.
    if (auto* view = qobject_cast<QAbstractItemView*>(target))
        target = view->viewport();
    QVERIFY(target->isVisible());
    QTest::mousePress(target, button, {}, at);
    QTest::mouseRelease(target, button, {}, at);
    QCOMPARE(moved, moves ? 1 : 0);
}

void TestChartTools::windowFollowsMouseWithoutSystemMove() {
    Fixture f;
    WindowDrag drag(&f.window);
    // When the system move reports failure, `WindowDrag` moves the window by the mouse delta
    // itself. Pressing at (2, 2) and moving to (32, 22) shifts it by (30, 20).
    drag.setSystemMove([](QWidget*) { return false; });
    drag.addArea(f.ui.bpnl1);
    const QPoint start = f.window.pos();
    QTest::mousePress(f.ui.bpnl1, Qt::LeftButton, {}, QPoint(2, 2));
    moveMouse(f.ui.bpnl1, QPoint(32, 22), Qt::LeftButton);
    QTest::mouseRelease(f.ui.bpnl1, Qt::LeftButton, {}, QPoint(32, 22));
    QCOMPARE(f.window.pos(), start + QPoint(30, 20));
}

void TestChartTools::readableNames() {
    Fixture f;
    // After this call, fields read the text of their label, while buttons and labels follow their
    // current text. Picture buttons read their caption.
    applyReadableNames(&f.window);
    // Fields read their label, buttons and labels their live text, pictures their caption.
    QCOMPARE(readableName(f.ui.tsTrade->ui().edtkyzj), f.ui.tsTrade->ui().lblkyzj->text());
    QCOMPARE(readableName(f.ui.tsSettings->ui().edtma1), f.ui.tsSettings->ui().lblma1->text());
    QCOMPARE(readableName(f.ui.tsTrade->ui().btnBuy), QStringLiteral("Buy"));
    // The name follows text changed after `applyReadableNames` ran.
    f.ui.tsTrade->ui().btnPlay->setText(QStringLiteral("pause"));
    QCOMPARE(readableName(f.ui.tsTrade->ui().btnPlay), QStringLiteral("pause"));
    f.ui.tsTraining->ui().StatusBar1Panel5->setText(QStringLiteral("日期:20041122"));
    QCOMPARE(readableName(f.ui.tsTraining->ui().StatusBar1Panel5), QStringLiteral("日期:20041122"));
    QCOMPARE(readableName(f.ui.bpnl1->ui().btn11), QStringLiteral("Fibonacci Lines "));
    QCOMPARE(readableName(f.ui.tsSettings->ui().rgxz2), QStringLiteral("dateRendered"));
    QCOMPARE(readableName(f.ui.tsLog), QStringLiteral("transaction log"));
    // Menu actions get the name through their `accessibleName` property.
    QCOMPARE(f.ui.N28->property("accessibleName").toString(), QStringLiteral("ChangeSkin"));

    // Every control is still found by its internal name, and none is read out by it.
    for (QWidget* w : f.window.findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // The check skips unnamed widgets, Qt's internal `qt_` children and the children of tab
        // bars.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || qobject_cast<QTabBar*>(w->parent()))
            continue;
        // Every named widget keeps its object name as its accessible description, so it can still
        // be found by that name.
        QCOMPARE(w->accessibleDescription(), name);
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QPlainTextEdit*>(w);
        // Buttons, line edits, spin boxes, combo boxes and plain-text edits must each have a
        // readable name that is not empty and differs from the object name.
        if (control)
            QVERIFY2(!readableName(w).isEmpty() && readableName(w) != name, qPrintable(name));
    }
}

// `QTEST_MAIN` creates the `QApplication` that the widget tests need.
QTEST_MAIN(TestChartTools)
#include "test_charttools.moc"
