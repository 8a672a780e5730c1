/*
 * Holds one axis's range settings and reports each real change through the virtual changed().
 * Every notifying setter first compares against the stored value and returns silently when nothing
 * differs. setRange and scrollBy switch automatic off. On an automatic axis, scrollBy moves from
 * the shown range that the view calculation stored through recordShown, so it depends on
 * recordShown having run at a drawing.
 */
#include "AxisScale.h"

#include <utility>

namespace plot {

AxisScale::~AxisScale() = default;

void AxisScale::setBand(double startPercent, double endPercent) {
    if (m_bandStart == startPercent && m_bandEnd == endPercent)
        return;
    m_bandStart = startPercent;
    m_bandEnd = endPercent;
    changed();
}

void AxisScale::setAutomatic(bool on) {
    if (m_automatic == on)
        return;
    m_automatic = on;
    changed();
}

void AxisScale::setFitRule(FitRule rule) {
    if (m_fit.series == rule.series && m_fit.marginBelow == rule.marginBelow &&
        m_fit.marginAbove == rule.marginAbove)
        return;
    m_fit = std::move(rule);
    changed();
}

void AxisScale::setRange(double min, double max) {
    if (min > max)
        std::swap(min, max);
    // The check runs after the swap, so setRange(5, 2) on an explicit 2..5 range notifies nothing.
    if (!m_automatic && m_min == min && m_max == max)
        return;
    m_automatic = false;
    m_min = min;
    m_max = max;
    changed();
}

void AxisScale::scrollBy(double delta) {
    if (m_automatic)
        setRange(m_shownMin + delta, m_shownMax + delta);
    else
        setRange(m_min + delta, m_max + delta);
}

void AxisScale::recordShown(double min, double max) {
    m_shownMin = min;
    m_shownMax = max;
}

void AxisScale::setLogarithmic(bool on) {
    if (m_log == on)
        return;
    m_log = on;
    changed();
}

void AxisScale::setLogBase(double base) {
    if (base > 1.0)
        m_logBase = base;
}

} // namespace plot
