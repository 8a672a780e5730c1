#pragma once

#include "AxisScale.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <vector>

namespace plot {

class PlotWidget;
class Series;

// One axis of the chart: the bottom (horizontal) axis, the left axis or a custom vertical axis.
// Its range, band and scale are those of AxisScale; this adds how it looks. Vertical axes
// occupy a band of the plot height given in percent from the top; all are drawn at the left
// edge of the plot. Owned by the PlotWidget; setters repaint the chart.
class Axis final : public AxisScale {
public:
    enum class Kind { Bottom, Left, Custom };

    Kind kind() const { return m_kind; }
    bool isHorizontal() const { return m_kind == Kind::Bottom; }

    // The fit rule of a vertical axis, in series of this chart: the automatic range spans the
    // points in view of `series`, drawn or not, widened by the margins (fractions of the span;
    // see AxisScale::setFitRule). An empty list goes back to every active series on the axis.
    void fitTo(const std::vector<const Series*>& series, double marginBelow = 0.0, double marginAbove = 0.0);

    void setLabelsVisible(bool on);
    bool labelsVisible() const { return m_labels; }
    void setTitle(const QString& title);
    QString title() const { return m_title; }
    void setGridVisible(bool on);
    bool gridVisible() const { return m_grid; }
    void setVisible(bool on); // axis line, labels and title
    bool isVisible() const { return m_visible; }

    void setLineColor(const QColor& c);
    QColor lineColor() const { return m_lineColor; }
    void setLabelColor(const QColor& c);
    QColor labelColor() const { return m_labelColor; }
    void setLabelFont(const QFont& f);
    QFont labelFont() const { return m_labelFont; }
    // Text of a label at a value; default: the shortest form with up to 15 significant digits
    // (bottom axis) or two decimals (vertical axes).
    void setLabelFormatter(std::function<QString(double)> formatter);

private:
    friend class PlotWidget;
    Axis(PlotWidget* plot, Kind kind);
    void changed() override;
    QString labelText(double value) const;

    PlotWidget* m_plot;
    Kind m_kind;
    bool m_labels = true;
    bool m_grid = true;
    bool m_visible = true;
    QString m_title;
    QColor m_lineColor{Qt::gray};
    QColor m_labelColor{Qt::gray};
    QFont m_labelFont;
    std::function<QString(double)> m_formatter;
};

} // namespace plot
