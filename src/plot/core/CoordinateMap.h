#pragma once

#include <QList>
#include <QPointF>
#include <QRect>

namespace plot {

// One axis's value <-> pixel conversion. Plain data, no widgets: painting, hit testing, the
// cursor, the drawing tool and the visible-range bookkeeping all go through it.
//
// `pixelAtMin` is the pixel of `min` and `pixelAtMax` the pixel of `max`; for a vertical axis
// pixelAtMin is the bottom of its band (pixels grow downwards), for the horizontal axis the left
// edge of the plot. A logarithmic map is linear in log(value); the base does not change where
// a value lands (log_b(v) / log_b(max) is the same for every b) and is only carried along.
// Values at or below 0 on a logarithmic map are clamped to the smallest positive double.
struct AxisMap {
    double min = 0.0;
    double max = 1.0;
    double pixelAtMin = 0.0;
    double pixelAtMax = 1.0;
    bool logarithmic = false;
    double logBase = 10.0;

    double toPixel(double value) const;
    double toValue(double pixel) const;
    // Value units per pixel at the minimum end (linear: the same everywhere).
    double valuePerPixel() const;
    // Pixel distance of one value unit (linear maps only; horizontal bar spacing).
    double pixelsPerUnit() const;
    // A map whose range is moved by `delta` value units (linear) or by the factor exp(delta)
    // in log space (logarithmic), as panning does.
    AxisMap shifted(double delta) const;
    // A map whose range is shrunk (factor < 1) or grown (factor > 1) around `centre`.
    AxisMap zoomed(double factor, double centre) const;
};

// The maps of one pane: the shared horizontal map and the pane's own vertical map.
struct PaneMap {
    AxisMap x;
    AxisMap y;

    QPointF toPixel(double xValue, double yValue) const;
    QPointF toValue(QPointF pixel) const;
};

// The geometry of the chart for a given widget size: the outer chart rectangle (inside the
// border), the plot rectangle (inside the axis margins) and the pixel band of a vertical axis.
struct PlotGeometry {
    QRect chartRect; // inside the border
    QRect plotRect;  // where series are drawn

    // The band of a vertical axis whose start and end are given in percent of the plot height,
    // measured from the top. Returned as [top, bottom] pixel rows.
    QRect bandRect(double startPercent, double endPercent) const;
};

// Thins a polyline in pixels to at most two points per pixel column: of each run of consecutive
// points whose x falls in one column it keeps the lowest and the highest, in their order. Drawn,
// the thinned line covers each column over the same heights as the whole line (only the joins to
// the next column may move by a pixel), at a cost bound by the plot's width instead of the number
// of points; a line with one point per column is left as it is.
void thinToColumns(QList<QPointF>& line);

} // namespace plot
