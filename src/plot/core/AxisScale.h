#pragma once

#include <vector>

namespace plot {

class SeriesData;

// How an automatic vertical range is fitted to the points in view.
struct FitRule {
    // The series whose points in view the range spans, counted whether drawn or not (hiding one
    // does not rescale its axis). Empty: every active series drawn against the axis.
    std::vector<const SeriesData*> series;
    // Room below the lowest and above the highest point, as fractions of their span: 0.1 above
    // makes a range from 0 end at 1.1 times the highest point.
    double marginBelow = 0.0;
    double marginAbove = 0.0;
};

// The range of one axis without any look: explicit or automatic, linear or logarithmic, and
// for a vertical axis the band of the plot height it occupies. Setters report a real change
// through changed(), and only a real change, so setting what is already set draws nothing again.
class AxisScale {
public:
    virtual ~AxisScale();

    // Band of a vertical axis in percent of the plot height from the top (0..100). A band with
    // start == end (for example 100..100) has zero height: its series are not drawn.
    void setBand(double startPercent, double endPercent);
    double bandStart() const { return m_bandStart; }
    double bandEnd() const { return m_bandEnd; }

    // Automatic: the vertical range fits the points in view by the fit rule; the horizontal range
    // shows the current page (see PlotWidget::setPointsPerPage).
    void setAutomatic(bool on);
    bool isAutomatic() const { return m_automatic; }
    // The rule of an automatic vertical range. With series named, the range is exactly their
    // lowest to highest point in view widened by the margins (a single value stays one: its
    // points sit mid-band), and while none of them has a point in view the axis keeps the range
    // it showed last. Without (the default), every active series on the axis counts, a single
    // value is widened by 5 % each way and nothing in view shows 0 .. 1. The series must outlive
    // the rule.
    void setFitRule(FitRule rule);
    const FitRule& fitRule() const { return m_fit; }
    // An explicit range; switches automatic off. min > max is swapped.
    void setRange(double min, double max);
    // The explicit range set last (meaningful while not automatic).
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    // Moves an explicit range by delta (both ends); an automatic axis first takes the range it
    // showed at the last drawing. Used by the arrow keys and panning.
    void scrollBy(double delta);

    // The range in effect at the last drawing (automatic or explicit); the view calculation
    // records it.
    double shownMinimum() const { return m_shownMin; }
    double shownMaximum() const { return m_shownMax; }
    void recordShown(double min, double max);

    // Logarithmic: positions are linear in log(value). The base moves no point and no label (see
    // AxisMap): it is kept for owners that read it back, so setting it draws nothing again.
    void setLogarithmic(bool on);
    bool isLogarithmic() const { return m_log; }
    void setLogBase(double base); // bases <= 1 are ignored
    double logBase() const { return m_logBase; }

protected:
    AxisScale() = default;
    // Something of the axis changed that the chart shows.
    virtual void changed() {}

private:
    double m_bandStart = 0.0;
    double m_bandEnd = 100.0;
    bool m_automatic = true;
    FitRule m_fit;
    double m_min = 0.0;
    double m_max = 1.0;
    double m_shownMin = 0.0;
    double m_shownMax = 1.0;
    bool m_log = false;
    double m_logBase = 10.0;
};

} // namespace plot
