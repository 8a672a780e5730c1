#pragma once

#include <QColor>

#include <array>

class QWidget;

namespace plot {
class Annotation;
class Axis;
class BarSeries;
class CandleSeries;
class LineSeries;
class MacdSeries;
class MarkSeries;
class PlotWidget;
} // namespace plot

// The panes, series and overlay boxes of the training chart, built once on a PlotWidget that
// owns them. Other parts of the chart code (drawing tools, styles, cursor readout, trade marks)
// reach the series through these pointers.
// The volume bars' colours: red for a bar that closed up, cyan for the others.
inline const QColor kRisingVolume{255, 0, 0};
inline const QColor kFallingVolume{31, 241, 241};

struct ChartLayout {
    plot::PlotWidget* chart = nullptr;
    plot::Axis* priceAxis = nullptr;  // the left axis, 3 % to 59 %
    plot::Axis* volumeAxis = nullptr; // custom axis 0, 60 % to 79 %
    plot::Axis* macdAxis = nullptr;   // custom axis 1, 80 % to 100 %

    plot::CandleSeries* candles = nullptr;    // candles
    std::array<plot::LineSeries*, 7> ma{};    // MA1..MA7: Series3, 6, 5, 7, lnsrsSeries13, 131, 132
    plot::BarSeries* volume = nullptr;        // volume
    plot::MacdSeries* macd = nullptr;         // MACD
    plot::MarkSeries* marks = nullptr;        // limit marks, tags, trade marks
    std::array<plot::LineSeries*, 3> volma{}; // volma1, Volma2, volma3

    plot::Annotation* quoteBox = nullptr;         // quote box
    plot::Annotation* goldenSectionBox = nullptr; // golden-section box
    plot::Annotation* cursorPriceBox = nullptr;   // price box of the cursor readout

    // Builds everything on `chart` with the initial periods (MA 5 .. 999, MACD 26, 12, 9).
    static ChartLayout build(plot::PlotWidget* chart);
};

// The PlotWidget behind the form's Chart1: the placeholder itself once it is promoted, else a
// PlotWidget created to fill it.
plot::PlotWidget* plotWidgetFor(QWidget* chartPlaceholder);
