#pragma once

#include "ChartLayout.h"
#include "ChartLogic.h"

#include <QObject>
#include <QString>

class QLabel;
class QTimer;
class QWidget;
struct Price;
struct TrainerState;
namespace Ui {
class TForm1;
}

// The "Training" tab of the main window: bar replay, the chart's bars and readouts, the
// indicators, the visible window and the period views. The main window constructs one and
// calls RestoreTraining() then FitWindow() from its show handler, PlaceCodeBox() from its
// resize handler and after LoadSettings; everything else is wired to the form's controls here.
//
// All of it runs on the user-interface thread; the two timers are ordinary event-loop ticks.
class TrainingView final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrainingView)

public:
    // `ui` and `state` must outlive the view; `window` (the main window) parents the timers.
    TrainingView(Ui::TForm1& ui, TrainerState& state, QWidget* window);
    ~TrainingView() override;

    ChartLayout& layout() { return m_chart; }
    plot::PlotWidget* chart() const { return m_chart.chart; }

    // Replay.
    void RestoreTraining();
    void RandomStart();
    void NextBar();
    void ClearSeries();
    void btnNextClick(); // NextBar, UpdateVolumeAverages, FitWindow
    void btnPlayClick(); // autoplay on or off
    void edt1Change();   // a new speed applies at once
    void TmrsortTimer();
    QTimer* tmrautorun() const { return m_autorun; }
    QTimer* Tmrsort() const { return m_captionTimer; }

    // Bars and readouts. The caller guarantees that `row` exists.
    void DrawBar(const Price& row, double x);
    void ShowQuote(const Price& row, chartlogic::Readout readout);
    void MarkPriceLimit(const Price& row, double x, const QString& upText, const QString& downText);
    void AddBar();
    void bsSkinButton1Click(); // "Add Tags"
    void PlaceCodeBox();
    bool showDates() const; // the date display on "Yes"

    // Indicators. k is 1..7 for edtma1..edtma7, which is 1..3 for macd1..macd3.
    void edtmaChange(int k, const QString& text);
    void Button5Click(); // "reNew": 5, 10, 20, 60, 120, 240, 480
    void macdChange(int which, const QString& text);
    void Button6Click(); // "renew": 26, 12, 9
    void UpdateVolumeAverages();
    void ncjlClick();  // show or hide the volume pane
    void MACD4Click(); // show or hide the MACD pane

    // Visible window.
    void FitWindow();
    void RefitView();
    int WindowSize() const;
    int candleWidth() const;
    void N24Click();            // enlarge
    void N25Click();            // shrink
    void N26Click();            // renew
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

signals:
    // The period menu is about to open over the chart: the drawing mode goes back to none.
    void periodMenuOpening();

private:
    void connectControls();
    void setPrice(double close);
    void applyCandleWidth(int width);
    void zoomTo(int candleWidth);          // enlarge or shrink to this candle width and refit
    void stepCandleWidth(int candleWidth); // a key step: new width and window, no refit
    void showPeriodMenu(const QPoint& pos);

    Ui::TForm1& m_ui;
    TrainerState& m_state;
    QWidget* m_window;
    ChartLayout m_chart;
    QTimer* m_autorun;
    QTimer* m_captionTimer;
    bool m_volumeShown = true;
    bool m_macdShown = true;
};
