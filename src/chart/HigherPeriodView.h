#pragma once

#include "ChartLogic.h"
#include "HigherPeriod.h"

#include <QObject>
#include <QPoint>
#include <array>
#include <functional>

class QAction;
class QLabel;
class QWidget;
class ReplaySession;
struct ChartLayout;

namespace plot {
class Axis;
class BarSeries;
class CandleSeries;
class LineSeries;
class PlotWidget;
} // namespace plot

// The chart of the next larger period beside the price chart, and the readout of its newest
// candle. It is built only from the base rows revealed so far: a replay step adds or takes back one
// row (step()), anything else builds it afresh from the session (rebuild()). While it is hidden it
// does no work and is built afresh when shown again.
//
// The cursor of either chart shows the matching place on the other: the higher candle whose rows
// hold the price chart's bar, and on the price chart the last revealed bar of the higher candle.
class HigherPeriodView final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HigherPeriodView)

public:
    // `panel` holds `chart` and `readout` and is what is shown or hidden; `toggle` is the menu's
    // checkable action. All of them, `main` and `session` must outlive the view. `showDates` says
    // whether the readout leads with the candle's dates.
    HigherPeriodView(const ReplaySession& session, const ChartLayout& main, QWidget* panel,
                     plot::PlotWidget* chart, QLabel* readout, QAction* toggle,
                     std::function<bool()> showDates, QObject* parent = nullptr);
    ~HigherPeriodView() override;

    // Shown or hidden without the toggled signal (the per-user setting).
    void setShown(bool on);
    bool isShown() const { return m_shown; }

    // The price chart's period; the higher chart follows it and is built afresh.
    void setViewPeriod(chartlogic::Period view);
    chartlogic::Period viewPeriod() const { return m_view; }
    // The period the price chart shows: the chosen one, except that the day view of a file of
    // minute bars shows minute bars.
    chartlogic::Period shownPeriod() const;

    // Built afresh from the rows the session has revealed.
    void rebuild();
    // After a step forward or back: the newest revealed row was added or taken back. Anything
    // else the session did since the last build is a rebuild.
    void step();
    // The price chart was emptied: so is this one; later steps start from the next row revealed.
    void clear();

    // The readout again, after the date display changed.
    void refreshReadout();
    // The moving averages take the periods and visibility of the price chart's.
    void followAverages();

    const chartlogic::HigherSeries& series() const { return m_series; }
    plot::PlotWidget* chart() const { return m_chart; }
    plot::CandleSeries* candles() const { return m_candles; }

    // The pixel on the other chart that matches a cursor at x value `x` and price `y` of one
    // chart; (-1, -1) when there is none.
    QPoint higherPixelFor(double mainX, double price) const;
    QPoint mainPixelFor(double higherX, double price) const;

signals:
    // The user toggled the menu action.
    void toggled(bool on);

private:
    struct Revealed {
        int first;
        int last; // below first: none
    };
    Revealed revealed() const;
    void redrawAll();
    void redrawNewest(int keptBefore);
    void fitWindow();
    void placeReadout(); // below the chart, in the panel's bottom margin
    bool eventFilter(QObject* watched, QEvent* event) override;

    const ReplaySession& m_session;
    const ChartLayout& m_main;
    QWidget* m_panel;
    plot::PlotWidget* m_chart;
    QLabel* m_readout;
    QAction* m_toggle;
    std::function<bool()> m_showDates;

    plot::Axis* m_priceAxis = nullptr;
    plot::Axis* m_volumeAxis = nullptr;
    plot::CandleSeries* m_candles = nullptr;
    plot::BarSeries* m_volume = nullptr;
    std::array<plot::LineSeries*, 7> m_ma{};

    chartlogic::HigherSeries m_series;
    chartlogic::Period m_view = chartlogic::Period::Day;
    bool m_shown = false;
    bool m_stale = true; // hidden since the last change: built afresh when shown
    int m_start = -1;    // the session's first row of the stretch the candles were built for
    int m_last = -1;     // the last row taken (or, after clear(), the row before the next one)
};
