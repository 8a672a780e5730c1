/*
 * Holds one plot axis's display settings and fit rule. Each setter calls changed(), which
 * invalidates the owning PlotWidget when there is one. fitTo() builds a FitRule from the given
 * series and their margins, and labelText() turns tick values into text.
 */
#include "Axis.h"

#include "PlotWidget.h"
#include "Series.h"

#include <cmath>
#include <utility>

namespace plot {

Axis::Axis(PlotWidget* plot, Kind kind) : m_plot(plot), m_kind(kind) {
    m_labelFont.setPointSize(8);
}

void Axis::changed() {
    if (m_plot)
        m_plot->invalidate();
}

void Axis::fitTo(const std::vector<const Series*>& series, double marginBelow, double marginAbove) {
    FitRule rule;
    rule.series.reserve(series.size());
    for (const Series* s : series)
        rule.series.push_back(&s->data());
    rule.marginBelow = marginBelow;
    rule.marginAbove = marginAbove;
    setFitRule(std::move(rule));
}

// Setters repaint only on a real change (see AxisScale).
void Axis::setLabelsVisible(bool on) {
    if (m_labels == on)
        return;
    m_labels = on;
    changed();
}

void Axis::setTitle(const QString& title) {
    if (m_title == title)
        return;
    m_title = title;
    changed();
}

void Axis::setGridVisible(bool on) {
    if (m_grid == on)
        return;
    m_grid = on;
    changed();
}

void Axis::setVisible(bool on) {
    if (m_visible == on)
        return;
    m_visible = on;
    changed();
}

// Colour, font and formatter setters have no equality check, so they invalidate the plot on every
// call.
void Axis::setLineColor(const QColor& c) {
    m_lineColor = c;
    changed();
}

void Axis::setLabelColor(const QColor& c) {
    m_labelColor = c;
    changed();
}

void Axis::setLabelFont(const QFont& f) {
    m_labelFont = f;
    changed();
}

void Axis::setLabelFormatter(std::function<QString(double)> formatter) {
    m_formatter = std::move(formatter);
    changed();
}

QString Axis::labelText(double value) const {
    if (m_formatter)
        return m_formatter(value);
    if (isHorizontal())
        return QString::number(value, 'g', 15);
    const double a = std::abs(value);
    if (a >= 1e6)
        return QString::number(value / 1e6, 'g', 4) + QLatin1Char('M');
    if (a >= 1e4)
        return QString::number(value / 1e3, 'g', 4) + QLatin1Char('k');
    return QString::number(value, 'f', 2);
}

} // namespace plot
