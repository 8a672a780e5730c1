/*
 * Connects the drawing-tools panel, the main window's chart menu items and the settings tab's date
 * choice to the price chart's cursor and draw tool. The constructor sets up the cursor and the
 * draw tool, swaps the button captions for painted pictures, applies the current colour and date
 * display, and only then connects every control. Drawing is armed in two steps. A panel button
 * sets m_mode, and the next press on the chart (chartPressed) hands that mode and m_colour to the
 * draw tool. The release puts the mode back to None, so each arming draws one shape. m_colour is
 * shared by the colour button's background and the draw tool's pen.
 */
#include "ChartTools.h"

#include "DrawingToolsPanel.h"
#include "SettingsTab.h"
#include "ui_DrawingToolsPanel.h"
#include "ui_SettingsTab.h"

#include "NumberText.h"
#include "PlotWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Set once as the chart's tooltip by the constructor.
const QString kChartHint = QStringLiteral(" Click and drag around the chart!");

// One value per painted picture. Enlarge and Shrink share one magnifier and differ only by the
// plus sign's upright stroke.
enum class Picture {
    Pointer,
    Line,
    Rectangle,
    Fibonacci,
    Ellipse,
    Clear,
    HideShow,
    DeleteSelected,
    Enlarge,
    Shrink,
    Renew,
    Journal,
    Trading,
    Log
};

// The panel's pictures, drawn here so they need no files: mid-blue strokes with a red accent read on
// every skin's buttons.
QIcon pictureOf(Picture which) {
    // Every picture is drawn on a transparent 20 by 20 pixmap, the same size showAsPicture sets as
    // the button's icon size.
    constexpr int kSize = 20;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(50, 110, 220);
    const QColor accent(220, 30, 30);
    // Each case starts from this ink pen and no brush. A case that sets a brush fills every shape
    // it draws after that.
    QPen pen(ink, 1.6);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (which) {
    // A closed arrow path, filled white and outlined in ink.
    case Picture::Pointer: {
        QPainterPath arrow;
        arrow.moveTo(5, 2);
        arrow.lineTo(5, 16);
        arrow.lineTo(8.5, 12.5);
        arrow.lineTo(11.5, 18);
        arrow.lineTo(13.5, 17);
        arrow.lineTo(10.5, 11.5);
        arrow.lineTo(15, 11.5);
        arrow.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(arrow);
        break;
    }
    case Picture::Line:
        p.drawLine(QPointF(3, 17), QPointF(17, 3));
        // The pen is dropped after the diagonal, so the two 3 by 3 accent squares at the line's
        // ends are filled without an outline.
        p.setBrush(accent);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(1.5, 15.5, 3, 3));
        p.drawRect(QRectF(15.5, 1.5, 3, 3));
        break;
    case Picture::Rectangle:
        p.drawRect(QRectF(3, 5, 14, 10));
        break;
    case Picture::Fibonacci: {
        p.drawLine(QPointF(2, 3), QPointF(18, 3));
        p.drawLine(QPointF(2, 17), QPointF(18, 17));
        // Two solid ink levels at the top and bottom, with three dotted green levels between them.
        QPen dotted(QColor(0, 160, 0), 1.4, Qt::DotLine);
        p.setPen(dotted);
        for (double y : {7.5, 10.0, 12.5})
            p.drawLine(QPointF(2, y), QPointF(18, y));
        break;
    }
    case Picture::Ellipse:
        p.drawEllipse(QRectF(2.5, 5, 15, 10));
        break;
    case Picture::Clear:
        p.drawRect(QRectF(3, 3, 14, 14));
        p.setPen(QPen(accent, 2));
        p.drawLine(QPointF(6, 6), QPointF(14, 14));
        p.drawLine(QPointF(14, 6), QPointF(6, 14));
        break;
    case Picture::HideShow: {
        QPainterPath eye;
        eye.moveTo(2, 10);
        // Two quadratic curves that meet at (2, 10) and (18, 10) make the eye's outline. The
        // accent diagonal drawn over it marks hide or show.
        eye.quadTo(10, 1, 18, 10);
        eye.quadTo(10, 19, 2, 10);
        p.drawPath(eye);
        p.setBrush(ink);
        p.drawEllipse(QPointF(10, 10), 2.5, 2.5);
        p.setPen(QPen(accent, 1.6));
        p.drawLine(QPointF(3, 17), QPointF(17, 3));
        break;
    }
    case Picture::DeleteSelected:
        p.setPen(QPen(ink, 1.2, Qt::DashLine));
        p.drawRect(QRectF(2.5, 2.5, 15, 15));
        p.setPen(QPen(accent, 2.2));
        p.drawLine(QPointF(6.5, 6.5), QPointF(13.5, 13.5));
        p.drawLine(QPointF(13.5, 6.5), QPointF(6.5, 13.5));
        break;
    case Picture::Enlarge:
    case Picture::Shrink:
        // The lens is centred at (8.5, 8.5) with radius 5.5, and the handle starts just outside
        // it. The accent stroke below is the minus sign; Enlarge adds an upright stroke to make a
        // plus.
        p.drawEllipse(QPointF(8.5, 8.5), 5.5, 5.5);
        p.setPen(QPen(ink, 2.4));
        p.drawLine(QPointF(12.5, 12.5), QPointF(18, 18));
        p.setPen(QPen(accent, 1.8));
        p.drawLine(QPointF(6, 8.5), QPointF(11, 8.5));
        if (which == Picture::Enlarge)
            p.drawLine(QPointF(8.5, 6), QPointF(8.5, 11));
        break;
    case Picture::Renew: {
        // Arc angles are in sixteenths of a degree: the arc starts at 60 degrees and spans 300,
        // which leaves a gap at the top right where the triangular head sits.
        p.drawArc(QRectF(3.5, 3.5, 13, 13), 60 * 16, 300 * 16);
        QPainterPath head;
        head.moveTo(16.5, 2);
        head.lineTo(16.5, 8);
        head.lineTo(10.5, 8);
        head.closeSubpath();
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        p.drawPath(head);
        break;
    }
    case Picture::Journal:
        p.drawRect(QRectF(3.5, 2.5, 13, 15));
        p.setPen(QPen(ink, 1.2));
        for (double y : {6.5, 9.5, 12.5, 15.0})
            p.drawLine(QPointF(6, y), QPointF(14, y));
        break;
    // Two wicks, a white-filled body on the left and an accent-filled body on the right.
    case Picture::Trading:
        p.drawLine(QPointF(6, 2), QPointF(6, 18));
        p.drawLine(QPointF(14, 3), QPointF(14, 15));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 6, 5, 8));
        p.setBrush(accent);
        p.setPen(QPen(accent, 1.6));
        p.drawRect(QRectF(11.5, 5, 5, 6));
        break;
    case Picture::Log: {
        QPainterPath curve;
        curve.moveTo(2, 18);
        // A curve that rises steeply and then flattens, drawn over accent axes along the bottom
        // and the left.
        curve.cubicTo(4, 6, 9, 3, 18, 2.5);
        p.drawPath(curve);
        p.setPen(QPen(accent, 1.2));
        p.drawLine(QPointF(2, 18), QPointF(18, 18));
        p.drawLine(QPointF(2, 18), QPointF(2, 2));
        break;
    }
    }
    // The painter is ended so the pixmap is complete before it is copied into the icon.
    p.end();
    return QIcon(pixmap);
}

// A caption too wide for the 72-pixel panel becomes a picture; the caption stays as the tooltip
// and as what a screen reader says.
void showAsPicture(QAbstractButton* button, Picture picture) {
    // The caption comes from the text, or from the tooltip once the text is empty, so a second
    // call on the same button keeps the caption from the first.
    const QString caption = button->text().isEmpty() ? button->toolTip() : button->text();
    button->setText(QString());
    button->setIcon(pictureOf(picture));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(caption);
    button->setAccessibleName(caption);
}

} // namespace

ChartTools::ChartTools(DrawingToolsPanel& panel, SettingsTab& settings, const ChartToolMenu& menu,
                       const ChartLayout& chart, QObject* parent)
    : QObject(parent), m_panel(panel), m_ui(panel.ui()), m_settings(settings.ui()), m_menu(menu),
      m_chart(chart) {
    // The default chooser opens the modal colour dialog over btn7's window, titled with btn7's
    // tooltip. By the time of a click, givePictures has set that tooltip to "colour".
    m_chooser = [this](const QColor& current) {
        return QColorDialog::getColor(current, m_ui.btn7->window(), m_ui.btn7->toolTip());
    };

    // ChartTool1: red, both lines within the price pane, on from the start.
    plot::CursorTool* cursor = m_chart.chart->cursor();
    // The cursor reads prices from the price axis, the same axis showCursorPrice labels.
    cursor->setVerticalAxis(m_chart.priceAxis);
    cursor->setPen(QPen(QColor(255, 0, 0), 1));
    cursor->setStyle(plot::CursorTool::Style::Both);
    cursor->setFullChart(false);
    cursor->setActive(true);

    plot::DrawTool* draw = m_chart.chart->drawTool();
    draw->setVerticalAxis(m_chart.priceAxis);
    draw->setPen(QPen(m_colour, 1));
    // Drawing stays off until chartPressed finds an armed mode. The pen starts in m_colour, which
    // is red by default.
    draw->setDrawingEnabled(false);

    m_chart.chart->setToolTip(kChartHint);
    // The controls are connected last, so none of the setup steps above fires a handler.
    // applyDateDisplay brings the labels in line with the radio button's state before any toggle
    // arrives.
    givePictures();
    useColour(m_colour);
    applyDateDisplay();
    connectControls();
}

ChartTools::~ChartTools() = default;

// btn7 gets no picture, because useColour paints its background in the current colour. It only
// gets a tooltip and an accessible name.
void ChartTools::givePictures() {
    m_ui.btn7->setToolTip(QStringLiteral("colour"));
    m_ui.btn7->setAccessibleName(QStringLiteral("colour"));
    showAsPicture(m_ui.btn10, Picture::Pointer);
    showAsPicture(m_ui.btn6, Picture::Line);
    showAsPicture(m_ui.btn8, Picture::Rectangle);
    showAsPicture(m_ui.btn11, Picture::Fibonacci);
    showAsPicture(m_ui.btn12, Picture::Ellipse);
    showAsPicture(m_ui.btn13, Picture::Clear);
    showAsPicture(m_ui.btn16, Picture::HideShow);
    showAsPicture(m_ui.btn9, Picture::DeleteSelected);
    showAsPicture(m_ui.btn19, Picture::Enlarge);
    showAsPicture(m_ui.btn20, Picture::Shrink);
    showAsPicture(m_ui.btn18, Picture::Renew);
    showAsPicture(m_ui.btn21, Picture::Journal);
    showAsPicture(m_ui.btn22, Picture::Trading);
    showAsPicture(m_ui.chklo, Picture::Log);
}

void ChartTools::connectControls() {
    connect(m_ui.btn7, &QToolButton::clicked, this, &ChartTools::chooseColour);
    connect(m_ui.btn10, &QPushButton::clicked, this, &ChartTools::stopDrawing);
    connect(m_ui.btn6, &QPushButton::clicked, this, &ChartTools::armLine);
    connect(m_ui.btn8, &QPushButton::clicked, this, &ChartTools::armRectangle);
    connect(m_ui.btn11, &QPushButton::clicked, this, &ChartTools::armFibonacci);
    connect(m_ui.btn12, &QPushButton::clicked, this, &ChartTools::armEllipse);
    connect(m_ui.btn9, &QPushButton::clicked, this, &ChartTools::deleteSelectedShape);
    connect(m_ui.btn13, &QPushButton::clicked, this, &ChartTools::clearShapes);
    connect(m_ui.btn16, &QPushButton::clicked, this, &ChartTools::toggleShapes);
    connect(m_ui.btn21, &QPushButton::clicked, this, &ChartTools::requestJournalTab);
    connect(m_ui.btn22, &QPushButton::clicked, this, &ChartTools::requestTradingTabs);
    connect(m_menu.toolsPanel, &QAction::triggered, this, &ChartTools::toggleToolsPanel);
    connect(m_ui.chklo, &QCheckBox::toggled, this, &ChartTools::applyLogScale);

    connect(m_menu.candles, &QAction::triggered, this, &ChartTools::showCandlesticks);
    connect(m_menu.bars, &QAction::triggered, this, &ChartTools::showBars);
    connect(m_menu.closeLine, &QAction::triggered, this, &ChartTools::showCloseLine);
    connect(m_menu.cursorScope, &QAction::triggered, this, &ChartTools::useScopeCursor);
    connect(m_menu.cursorHorizontal, &QAction::triggered, this, &ChartTools::useHorizontalCursor);
    connect(m_menu.cursorVertical, &QAction::triggered, this, &ChartTools::useVerticalCursor);
    connect(m_menu.cursorCross, &QAction::triggered, this, &ChartTools::useCrossCursor);
    connect(m_menu.whiteChart, &QAction::triggered, this, &ChartTools::useWhiteChart);
    connect(m_menu.blackChart, &QAction::triggered, this, &ChartTools::useBlackChart);
    // The two buttons are exclusive: one toggle is heard for every change of the choice.
    connect(m_settings.rgxz2Yes, &QRadioButton::toggled, this, &ChartTools::applyDateDisplay);

    plot::PlotWidget* chart = m_chart.chart;
    connect(chart, &plot::PlotWidget::mouseDown, this, &ChartTools::chartPressed);
    connect(chart, &plot::PlotWidget::mouseUp, this, &ChartTools::chartReleased);
    connect(chart, &plot::PlotWidget::doubleClicked, this, &ChartTools::chartDoubleClicked);
    // The x value of cursorChanged is not used: only the pixel and the price feed the readout.
    connect(chart, &plot::PlotWidget::cursorChanged, this,
            [this](QPoint pixel, double, double price) { showCursorPrice(pixel, price); });
}

// ---------------------------------------------------------------------------------------------
// Drawing

void ChartTools::chooseColour() {
    // With no chooser, for example after setColourChooser was given an empty function, a click
    // does nothing.
    if (!m_chooser)
        return;
    const QColor chosen = m_chooser(m_colour);
    // An invalid colour means the dialog was cancelled, and the current colour stays.
    if (chosen.isValid())
        useColour(chosen);
}

void ChartTools::useColour(const QColor& colour) {
    m_colour = colour;
    // name() gives "#rrggbb", so red becomes "#ff0000". The style sheet set here replaces the
    // button's whole style sheet.
    m_ui.btn7->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; }").arg(colour.name()));
    m_chart.chart->drawTool()->setPen(QPen(colour, 1));
}

void ChartTools::deleteSelectedShape() {
    m_chart.chart->drawTool()->deleteSelected();
}

void ChartTools::clearShapes() {
    m_chart.chart->drawTool()->clear();
    m_chart.chart->invalidate();
}

void ChartTools::toggleShapes() {
    plot::DrawTool* draw = m_chart.chart->drawTool();
    // Flips the draw tool's active flag, so a second click undoes the first.
    draw->setActive(!draw->isActive());
}

void ChartTools::toggleToolsPanel() {
    // The hidden state is read before it is changed, and the menu item's check follows the new
    // state, so both stay in step whichever control was used.
    const bool show = m_panel.isHidden();
    m_panel.setVisible(show);
    m_menu.toolsPanel->setChecked(show);
}

void ChartTools::chartPressed() {
    plot::DrawTool* draw = m_chart.chart->drawTool();
    // With nothing armed, drawing is switched off, so a press in pointer mode starts no shape.
    if (m_mode == DrawMode::None) {
        draw->setDrawingEnabled(false);
        return;
    }
    // The pen is set again on every armed press, so the new shape takes the colour current at that
    // moment.
    draw->setPen(QPen(m_colour, 1));
    draw->setDrawingEnabled(true);
    switch (m_mode) {
    case DrawMode::Line:
        draw->setNewShapeStyle(plot::ShapeStyle::Line);
        break;
    case DrawMode::Rectangle:
        draw->setNewShapeStyle(plot::ShapeStyle::Rectangle);
        break;
    case DrawMode::Fibonacci:
        draw->setNewShapeStyle(plot::ShapeStyle::Fibonacci);
        break;
    case DrawMode::Ellipse:
        draw->setNewShapeStyle(plot::ShapeStyle::Ellipse);
        break;
    // Never reached, because None returns above. It is listed only so the switch names every mode.
    case DrawMode::None:
        break;
    }
}

void ChartTools::chartReleased() {
    // The release disarms: the next press draws nothing until a panel button arms a shape again.
    m_mode = DrawMode::None;
}

void ChartTools::chartDoubleClicked() {
    plot::CursorTool* cursor = m_chart.chart->cursor();
    // A double click switches the cursor off or back on.
    cursor->setActive(!cursor->isActive());
}

// ---------------------------------------------------------------------------------------------
// Looks

void ChartTools::showCandlesticks() {
    m_chart.candles->setStyle(plot::CandleSeries::Style::Candlestick);
    // The item is checked here as well, so a call made from code marks the menu the same way a
    // click does.
    m_menu.candles->setChecked(true);
}

void ChartTools::showBars() {
    m_chart.candles->setStyle(plot::CandleSeries::Style::Bar);
    m_menu.bars->setChecked(true);
}

void ChartTools::showCloseLine() {
    m_chart.candles->setStyle(plot::CandleSeries::Style::CloseLine);
    m_menu.closeLine->setChecked(true);
}

namespace {

// A cursor item: on, in its style; every style but both lines spans the whole chart, and both
// lines keep the span the cursor had.
void chooseCursor(plot::CursorTool* cursor, plot::CursorTool::Style style, QAction* item) {
    // Choosing a style also switches the cursor on, even after a double click turned it off.
    cursor->setActive(true);
    cursor->setStyle(style);
    // Both lines keeps whatever span the cursor had. It is false from the constructor, but after
    // Scope and then Cross it stays true.
    if (style != plot::CursorTool::Style::Both)
        cursor->setFullChart(true);
    item->setChecked(true);
}

} // namespace

void ChartTools::useScopeCursor() {
    chooseCursor(m_chart.chart->cursor(), plot::CursorTool::Style::Scope, m_menu.cursorScope);
}

void ChartTools::useHorizontalCursor() {
    chooseCursor(m_chart.chart->cursor(), plot::CursorTool::Style::Horizontal, m_menu.cursorHorizontal);
}

void ChartTools::useVerticalCursor() {
    chooseCursor(m_chart.chart->cursor(), plot::CursorTool::Style::Vertical, m_menu.cursorVertical);
}

void ChartTools::useCrossCursor() {
    chooseCursor(m_chart.chart->cursor(), plot::CursorTool::Style::Both, m_menu.cursorCross);
}

void ChartTools::showCursorPrice(QPoint pixel, double price) {
    // The same text goes into the price box and into the label drawn on the price axis at the
    // cursor's height.
    const QString text = formatMoney(price);
    m_chart.cursorPriceBox->setText(text);
    m_chart.chart->drawAxisLabel(m_chart.priceAxis, pixel.y(), text);
}

void ChartTools::useWhiteChart() {
    m_chart.chart->setBackground(Qt::white);
    // The pen is copied and only its colour changed, so its width and style stay. A white chart
    // gets black wicks, and a black chart gets white ones.
    QPen wick = m_chart.candles->highLowPen();
    wick.setColor(Qt::black);
    m_chart.candles->setHighLowPen(wick);
}

void ChartTools::useBlackChart() {
    QPen wick = m_chart.candles->highLowPen();
    wick.setColor(Qt::white);
    m_chart.candles->setHighLowPen(wick);
    m_chart.chart->setBackground(Qt::black);
}

void ChartTools::applyDateDisplay() {
    // When rgxz2Yes is checked, the bottom axis shows its date labels.
    m_chart.chart->bottomAxis()->setLabelsVisible(m_settings.rgxz2Yes->isChecked());
}

void ChartTools::applyLogScale() {
    // When chklo is checked, the price axis becomes logarithmic.
    m_chart.priceAxis->setLogarithmic(m_ui.chklo->isChecked());
}
