#pragma once

#include "ChartLayout.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <functional>

class DrawingToolsPanel;
class QAction;
class SettingsTab;
namespace Ui {
class DrawingToolsPanel;
class SettingsTab;
} // namespace Ui
class QCheckBox;
class QGroupBox;
class QMouseEvent;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

// What the next press on the chart draws: one shape per arming.
enum class DrawMode { None, Line, Rectangle, Fibonacci, Ellipse };

// The main window's menu items the chart tools serve; each must be set and outlive the tools.
struct ChartToolMenu {
    QAction* candles = nullptr; // candle styles: candlesticks, open-high-low-close bars, close line
    QAction* bars = nullptr;
    QAction* closeLine = nullptr;
    QAction* cursorScope = nullptr; // cursor styles
    QAction* cursorHorizontal = nullptr;
    QAction* cursorVertical = nullptr;
    QAction* cursorCross = nullptr;
    QAction* whiteChart = nullptr;
    QAction* blackChart = nullptr;
    QAction* toolsPanel = nullptr; // "ruling": shows or hides the drawing-tools panel
};

// The drawing panel, the candle-style and cursor menus, the cursor's price readout, the white
// and black chart, the date labels and the logarithmic price axis.
class ChartTools final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartTools)

public:
    // Asks the user for a colour, starting at the current one; an invalid colour: cancelled.
    using ColourChooser = std::function<QColor(const QColor& current)>;

    // The panel, the settings tab (the date display), the menu items and `chart` must outlive the
    // tools; `parent` owns them. btn19, btn20 and btn18 act through the training view; here they
    // only get their pictures.
    ChartTools(DrawingToolsPanel& panel, SettingsTab& settings, const ChartToolMenu& menu,
               const ChartLayout& chart, QObject* parent = nullptr);
    ~ChartTools() override;

    DrawMode drawMode() const { return m_mode; }
    void setDrawMode(DrawMode mode) { m_mode = mode; }
    // The period menu opens over the chart: nothing stays armed.
    void resetDrawMode() { m_mode = DrawMode::None; }
    QColor colour() const { return m_colour; }
    // Tests replace the colour dialog.
    void setColourChooser(ColourChooser chooser) { m_chooser = std::move(chooser); }

    // The tools panel.
    void stopDrawing() { setDrawMode(DrawMode::None); }
    void armLine() { setDrawMode(DrawMode::Line); }
    void armRectangle() { setDrawMode(DrawMode::Rectangle); }
    void armFibonacci() { setDrawMode(DrawMode::Fibonacci); }
    void armEllipse() { setDrawMode(DrawMode::Ellipse); }
    void chooseColour(); // asks for a colour
    void useColour(const QColor& colour);
    void deleteSelectedShape(); // delete the selected shape
    void clearShapes();         // clear every shape
    void toggleShapes();        // hide or show the shapes
    void requestJournalTab() { emit journalTabRequested(); }
    void requestTradingTabs() { emit tradingTabsRequested(); }
    void toggleToolsPanel(); // show or hide the panel

    // The chart's own mouse handlers, before its tools see the same press or release.
    void chartPressed();
    void chartReleased();
    void chartDoubleClicked();

    // Looks.
    void showCandlesticks();    // candlesticks
    void showBars();            // open-high-low-close bars
    void showCloseLine();       // close line
    void useScopeCursor();      // cursor: scope
    void useHorizontalCursor(); // cursor: horizontal line
    void useVerticalCursor();   // cursor: vertical line
    void useCrossCursor();      // cursor: both lines
    void showCursorPrice(QPoint pixel, double price);
    void useWhiteChart(); // white chart
    void useBlackChart(); // black chart
    void applyDateDisplay();
    void applyLogScale();

signals:
    void journalTabRequested();  // "trading log": the journal tab to the front
    void tradingTabsRequested(); // "trading system": the training and trade tabs to the front

private:
    void connectControls();
    void givePictures();

    DrawingToolsPanel& m_panel;
    Ui::DrawingToolsPanel& m_ui;
    Ui::SettingsTab& m_settings;
    ChartToolMenu m_menu;
    ChartLayout m_chart;
    DrawMode m_mode = DrawMode::None;
    QColor m_colour{Qt::red};
    ColourChooser m_chooser;
};
