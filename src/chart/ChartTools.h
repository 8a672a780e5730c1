#pragma once

#include "ChartLayout.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QMouseEvent;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

// What the next press on the chart draws: one shape per arming.
enum class DrawMode { None, Line, Rectangle, Fibonacci, Ellipse };

// The controls of the main window that the chart tools own; every pointer must be set and
// outlive the tools. btn19, btn20 and btn18 act through the training view; here they only get
// their pictures.
struct ChartToolControls {
    QGroupBox* bpnl1 = nullptr;  // the "tools" panel
    QToolButton* btn7 = nullptr; // colour picker
    QPushButton* btn10 = nullptr;
    QPushButton* btn6 = nullptr;
    QPushButton* btn8 = nullptr;
    QPushButton* btn11 = nullptr;
    QPushButton* btn12 = nullptr;
    QPushButton* btn13 = nullptr;
    QPushButton* btn16 = nullptr;
    QPushButton* btn9 = nullptr;
    QPushButton* btn19 = nullptr;
    QPushButton* btn20 = nullptr;
    QPushButton* btn18 = nullptr;
    QPushButton* btn21 = nullptr;
    QPushButton* btn22 = nullptr;
    QCheckBox* chklo = nullptr;
    QAction* N4 = nullptr; // candle styles
    QAction* N5 = nullptr;
    QAction* N6 = nullptr;
    QAction* N8 = nullptr; // cursor styles
    QAction* N9 = nullptr;
    QAction* N10 = nullptr;
    QAction* N11 = nullptr;
    QAction* N44 = nullptr; // white chart
    QAction* N46 = nullptr; // black chart
    QAction* N39 = nullptr; // "ruling": the tools panel
    QRadioButton* rgxz2Yes = nullptr;
    QRadioButton* rgxz2No = nullptr;
    QTabWidget* pg2 = nullptr;          // the left page control
    QTabWidget* PageControl1 = nullptr; // the right page control
};

// The drawing panel, the candle-style and cursor menus, the cursor's price readout, the white
// and black chart, the date labels and the logarithmic price axis.
class ChartTools final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartTools)

public:
    // Asks the user for a colour, starting at the current one; an invalid colour: cancelled.
    using ColourChooser = std::function<QColor(const QColor& current)>;

    // `controls` and `chart` must outlive the tools; `parent` owns them.
    ChartTools(const ChartToolControls& controls, const ChartLayout& chart, QObject* parent = nullptr);
    ~ChartTools() override;

    DrawMode drawMode() const { return m_mode; }
    void setDrawMode(DrawMode mode) { m_mode = mode; }
    // The period menu opens over the chart: nothing stays armed.
    void resetDrawMode() { m_mode = DrawMode::None; }
    QColor colour() const { return m_colour; }
    // Tests replace the colour dialog.
    void setColourChooser(ColourChooser chooser) { m_chooser = std::move(chooser); }

    // The tools panel.
    void btn10Click() { setDrawMode(DrawMode::None); }
    void btn6Click() { setDrawMode(DrawMode::Line); }
    void btn8Click() { setDrawMode(DrawMode::Rectangle); }
    void btn11Click() { setDrawMode(DrawMode::Fibonacci); }
    void btn12Click() { setDrawMode(DrawMode::Ellipse); }
    void btn7Click(); // asks for a colour
    void btn7ChangeColor(const QColor& colour);
    void btn9Click();  // delete the selected shape
    void btn13Click(); // clear every shape
    void btn16Click(); // hide or show the shapes
    void btn21Click(); // the journal tab
    void btn22Click(); // the trade and training tabs
    void N39Click();   // show or hide the panel

    // The chart's own mouse handlers, before its tools see the same press or release.
    void Chart1MouseDown();
    void Chart1MouseUp();
    void Chart1DblClick();

    // Looks.
    void N4Click();  // candlesticks
    void N5Click();  // open-high-low-close bars
    void N6Click();  // close line
    void N8Click();  // cursor: scope
    void N9Click();  // cursor: horizontal line
    void N10Click(); // cursor: vertical line
    void N11Click(); // cursor: both lines
    void ChartTool1Change(QPoint pixel, double price);
    void N44Click(); // white chart
    void N46Click(); // black chart
    void rgxz2Click();
    void chklogClick();

private:
    void connectControls();
    void givePictures();

    ChartToolControls m_ui;
    ChartLayout m_chart;
    DrawMode m_mode = DrawMode::None;
    QColor m_colour{Qt::red};
    ColourChooser m_chooser;
};
