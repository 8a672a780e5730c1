#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>

namespace plot {

class PlotWidget;

// One axis of the chart: the bottom (horizontal) axis, the left axis or a custom vertical axis.
// Vertical axes occupy a band of the plot height given in percent from the top; all are drawn
// at the left edge of the plot. Owned by the PlotWidget; setters repaint the chart.
class Axis {
public:
    enum class Kind { Bottom, Left, Custom };

    Kind kind() const { return m_kind; }
    bool isHorizontal() const { return m_kind == Kind::Bottom; }

    // Band of a vertical axis in percent of the plot height from the top (0..100). A band with
    // start == end (for example 100..100) has zero height: its series are not drawn.
    void setBand(double startPercent, double endPercent);
    double bandStart() const { return m_bandStart; }
    double bandEnd() const { return m_bandEnd; }

    // Automatic: the vertical range fits the points in view of the series on this axis; the
    // horizontal range shows the current page (see PlotWidget::setPointsPerPage).
    void setAutomatic(bool on);
    bool isAutomatic() const { return m_automatic; }
    // An explicit range; switches automatic off. min > max is swapped.
    void setRange(double min, double max);
    // The explicit range set last (meaningful while not automatic).
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    // Moves an explicit range by delta (both ends); an automatic axis first takes the range it
    // showed at the last paint. Used by the arrow keys and panning.
    void scrollBy(double delta);
    // The range in effect at the last paint (automatic or explicit).
    double shownMinimum() const { return m_shownMin; }
    double shownMaximum() const { return m_shownMax; }

    void setLogarithmic(bool on);
    bool isLogarithmic() const { return m_log; }
    void setLogBase(double base); // bases <= 1 are ignored
    double logBase() const { return m_logBase; }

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
    void changed();
    QString labelText(double value) const;

    PlotWidget* m_plot;
    Kind m_kind;
    double m_bandStart = 0.0;
    double m_bandEnd = 100.0;
    bool m_automatic = true;
    double m_min = 0.0;
    double m_max = 1.0;
    double m_shownMin = 0.0;
    double m_shownMax = 1.0;
    bool m_log = false;
    double m_logBase = 10.0;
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
