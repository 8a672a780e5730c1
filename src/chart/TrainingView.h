#pragma once

#include "ChartLayout.h"
#include "ChartLogic.h"
#include "QuoteSeries.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QTimer;
class QWidget;
class ReplaySession;
class HigherPeriodView;
class DrawingToolsPanel;
class SettingsTab;
class TradeTab;
class TrainingChartTab;
namespace Ui {
class DrawingToolsPanel;
class SettingsTab;
class TradeTab;
class TrainingChartTab;
} // namespace Ui
struct Price;

// The parts of the main window whose controls the training view drives: the chart with its
// readouts and code box, the replay buttons and memo of the trade tab, the indicator periods, speed
// and date display of the settings tab, and the zoom buttons of the drawing-tools panel.
struct TrainingParts {
    TrainingChartTab& chart;
    TradeTab& trade;
    SettingsTab& settings;
    DrawingToolsPanel& tools;
};

// The main window's menu items the training view serves; each must be set and outlive the view.
struct TrainingMenu {
    QAction* volumePane = nullptr; // show or hide the volume pane
    QAction* macdPane = nullptr;   // show or hide the MACD pane
    QAction* enlarge = nullptr;
    QAction* shrink = nullptr;
    QAction* renew = nullptr;
    // day, week, month, season, year, 5, 15, 30, 60 and 240 minutes
    std::array<QAction*, 10> periods{};
    QMenu* periodMenu = nullptr;     // the period menu, also the chart's context menu
    QAction* higherPeriod = nullptr; // checkable: shows or hides the higher period's chart
};

class TrainingView final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrainingView)

public:
    // The parts, the menu items and `session` must outlive the view; `window` (the main window)
    // parents the timers.
    TrainingView(const TrainingParts& parts, const TrainingMenu& menu, ReplaySession& session,
                 QWidget* window);
    ~TrainingView() override;

    ChartLayout& layout() { return m_chart; }
    plot::PlotWidget* chart() const { return m_chart.chart; }

    // Replay. The handlers that read the quote file (restore, random start, a step that starts
    // afresh, a grouped step or step back, a period view) draw first and then, as the last thing
    // they do, show what the load met: a file error, or one message for all the bad lines.
    void RestoreTraining();
    void RandomStart();
    void NextBar();
    void ClearSeries(); // the price chart and the higher period's chart are emptied
    void nextStep();    // NextBar, UpdateVolumeAverages, FitWindow
    // One step back: the chart, readouts, current price and trading interval as they were before
    // the last step. Refused at the first bar of the stretch and when `orderOnNewestBar` says an
    // order was placed on the bar that would leave.
    void stepBack();
    void setOrderOnNewestBar(std::function<bool()> check) { m_orderOnNewestBar = std::move(check); }
    // While `guard` gives a text, Next (button, key, autoplay tick), Back and the autoplay toggle
    // only stop autoplay and show that text. An empty function or text lets them run.
    void setStepGuard(std::function<QString()> guard) { m_stepGuard = std::move(guard); }
    void toggleAutoplay(); // autoplay on or off
    void stopAutoplay();   // autoplay off, when it is on
    void applySpeed();     // a new speed applies at once
    void TmrsortTimer();
    QTimer* tmrautorun() const { return m_autorun; }
    QTimer* Tmrsort() const { return m_captionTimer; }

    // Bars and readouts. The caller guarantees that `row` exists.
    void DrawBar(const Price& row, double x);
    void ShowQuote(const Price& row, chartlogic::Readout readout);
    void MarkPriceLimit(const Price& row, double x, const QString& upText, const QString& downText);
    void AddBar(int row); // a bar of the random start: drawn, read out (A) and limit-marked
    void addTag();        // "Add Tags"
    void PlaceCodeBox();
    bool showDates() const; // the date display on "Yes"

    // Indicators. k is 1..7 for edtma1..edtma7, which is 1..3 for macd1..macd3.
    void setMovingAveragePeriod(int k, const QString& text);
    void resetMovingAverages(); // "reNew": 5, 10, 20, 60, 120, 240, 480
    void setMacdPeriod(int which, const QString& text);
    void resetMacdPeriods(); // "renew": 26, 12, 9
    void UpdateVolumeAverages();
    void toggleVolumePane(); // show or hide the volume pane
    void toggleMacdPane();   // show or hide the MACD pane

    // Visible window.
    void FitWindow();
    // The log base and the golden-section text of the price range just fitted for a drawing.
    void showFittedRange();
    int WindowSize() const;
    int candleWidth() const;
    void zoomIn();              // enlarge
    void zoomOut();             // shrink
    void renewZoom();           // renew
    void candleStepUp();        // key Up
    void candleStepDown();      // key Down
    void scrollBars(int delta); // keys Left (-1) and Right (+1)

    // Period views.
    bool ShowPeriod(int groupSize); // false when no quotes are loaded
    void choosePeriod(chartlogic::Period period);
    void NDayClick() { choosePeriod(chartlogic::Period::Day); }
    void NWeekClick() { choosePeriod(chartlogic::Period::Week); }
    void NMonthClick() { choosePeriod(chartlogic::Period::Month); }
    void NSeasonClick() { choosePeriod(chartlogic::Period::Season); }
    void NYearClick() { choosePeriod(chartlogic::Period::Year); }
    void N5MinClick() { choosePeriod(chartlogic::Period::Min5); }
    void N15MinClick() { choosePeriod(chartlogic::Period::Min15); }
    void N30minClick() { choosePeriod(chartlogic::Period::Min30); }
    void N60minClick() { choosePeriod(chartlogic::Period::Min60); }
    void N240minClick() { choosePeriod(chartlogic::Period::Min240); }

    QLabel* statusPanel(int index) const;

    // The higher period's chart beside the price chart (the menu's "higher period"). Off until
    // set; setting it emits nothing, the user's toggle emits higherPeriodToggled.
    void setHigherPeriodShown(bool on);
    bool higherPeriodShown() const;
    HigherPeriodView& higherPeriod() { return *m_higher; }

    ReplaySession& session() { return m_session; }

signals:
    // The period menu is about to open over the chart: the drawing mode goes back to none.
    void periodMenuOpening();
    // The close of the bar traded on, as general number text, for the current-price field.
    void currentPriceChanged(const QString& text);
    // The limit rule: a bar that closed more than 9.9 % up locks buying, one down locks selling.
    void tradeAllowed(bool buy, bool sell);
    // Every press of Next (or autoplay tick), also one that only reports the end of the data.
    void replayStepped();
    // A step taken back.
    void replaySteppedBack();
    // A step of Next (or autoplay) drew a new bar, row `row` of the session's series, and the chart
    // is fitted: what waits for a price is checked against it.
    void barRevealed(int row);
    // Next found no bar left in the file (after its "Last rows！").
    void endOfDataReached();
    // The user showed or hid the higher period's chart: the per-user setting follows.
    void higherPeriodToggled(bool on);

private:
    class LoadReportScope;

    void connectControls();
    void noteLoad(const LoadReport& report);
    void showLoadReport();
    void setPrice(double close);
    void allowTrades(chartlogic::LimitMove move);
    void applyCandleWidth(int width);
    void zoomTo(int candleWidth);          // enlarge or shrink to this candle width and refit
    void stepCandleWidth(int candleWidth); // a key step: new width and window, no refit
    void showPeriodMenu(const QPoint& pos);
    void clearChart();  // the price chart's bars, volume, marks and volume averages
    bool stepRefused(); // the step guard has a text: autoplay stops and the text is shown

    Ui::TrainingChartTab& m_chartTab;
    Ui::TradeTab& m_trade;
    Ui::SettingsTab& m_settings;
    Ui::DrawingToolsPanel& m_tools;
    TrainingMenu m_menu;
    std::array<QLabel*, 8> m_panels{}; // StatusBar1Panel0 .. StatusBar1Panel7
    std::array<QSpinBox*, 7> m_ma{};   // edtma1 .. edtma7
    std::array<QSpinBox*, 3> m_macd{}; // macd1 .. macd3
    ReplaySession& m_session;
    QWidget* m_window;
    ChartLayout m_chart;
    QTimer* m_autorun;
    QTimer* m_captionTimer;
    bool m_volumeShown = true;
    bool m_macdShown = true;
    int m_revealedRow = -1; // the bar the running step drew, until nextStep reports it
    std::function<bool()> m_orderOnNewestBar;
    std::function<QString()> m_stepGuard;
    std::unique_ptr<HigherPeriodView> m_higher;
    LoadReport m_loadReport;     // what the loads of the running handler met, until it is shown
    int m_handlerDepth = 0;      // handlers running inside one another (NextBar inside nextStep ...)
    bool m_reportOfStep = false; // the outermost running handler is a replay step
    QString m_lastReport;        // the code and text of the last report shown
};
