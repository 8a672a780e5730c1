/*
 * Converts between axis values and pixels by linear interpolation between the two end pixels,
 * taken in natural-log space when the map is logarithmic, and builds moved or zoomed copies of a
 * map for panning and zooming. PaneMap pairs two axis maps into point conversions. PlotGeometry
 * cuts a vertical axis's band out of the plot rectangle. thinToColumns compacts a pixel polyline
 * in place before it is drawn.
 */
#include "CoordinateMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plot {

namespace {

// Clamps to the smallest positive normal double before the logarithm, so 0 or a negative value
// gives about -708 instead of -inf or NaN.
double safeLog(double v) {
    return std::log(std::max(v, std::numeric_limits<double>::min()));
}

} // namespace

double AxisMap::toPixel(double value) const {
    double lo = min, hi = max, v = value;
    if (logarithmic) {
        lo = safeLog(min);
        hi = safeLog(max);
        v = safeLog(value);
    }
    const double span = hi - lo;
    // A zero-width range (min == max) puts every value at the middle of the pixel span, which is
    // how a single value sits mid-band.
    if (span == 0.0)
        return (pixelAtMin + pixelAtMax) / 2.0;
    return pixelAtMin + (v - lo) / span * (pixelAtMax - pixelAtMin);
}

double AxisMap::toValue(double pixel) const {
    const double pixelSpan = pixelAtMax - pixelAtMin;
    double lo = min, hi = max;
    if (logarithmic) {
        lo = safeLog(min);
        hi = safeLog(max);
    }
    // A zero pixel span maps every pixel to min.
    const double t = pixelSpan == 0.0 ? 0.0 : (pixel - pixelAtMin) / pixelSpan;
    const double v = lo + t * (hi - lo);
    return logarithmic ? std::exp(v) : v;
}

double AxisMap::valuePerPixel() const {
    const double pixelSpan = pixelAtMax - pixelAtMin;
    if (pixelSpan == 0.0)
        return 0.0;
    if (logarithmic)
        return toValue(pixelAtMin + (pixelSpan > 0 ? 1.0 : -1.0)) - min;
    return (max - min) / std::abs(pixelSpan);
}

double AxisMap::pixelsPerUnit() const {
    const double span = max - min;
    return span == 0.0 ? 0.0 : std::abs(pixelAtMax - pixelAtMin) / span;
}

AxisMap AxisMap::shifted(double delta) const {
    AxisMap m = *this;
    if (logarithmic) {
        // delta is in natural-log units: a shift of log(2) doubles both ends and keeps their
        // ratio.
        const double f = std::exp(delta);
        m.min = min * f;
        m.max = max * f;
    } else {
        m.min = min + delta;
        m.max = max + delta;
    }
    return m;
}

AxisMap AxisMap::zoomed(double factor, double centre) const {
    AxisMap m = *this;
    if (logarithmic) {
        const double c = safeLog(centre);
        // Zooming in log space keeps the centre on its pixel and raises each end's ratio to the
        // centre to the power factor.
        m.min = std::exp(c + (safeLog(min) - c) * factor);
        m.max = std::exp(c + (safeLog(max) - c) * factor);
    } else {
        m.min = centre + (min - centre) * factor;
        m.max = centre + (max - centre) * factor;
    }
    return m;
}

QPointF PaneMap::toPixel(double xValue, double yValue) const {
    return {x.toPixel(xValue), y.toPixel(yValue)};
}

QPointF PaneMap::toValue(QPointF pixel) const {
    return {x.toValue(pixel.x()), y.toValue(pixel.y())};
}

QRect PlotGeometry::bandRect(double startPercent, double endPercent) const {
    const double h = plotRect.height();
    // Each edge is rounded on its own. With a height of 301 and a band of 0..50, the bottom lands
    // at top + 151, since 150.5 rounds away from zero.
    const int top = plotRect.top() + static_cast<int>(std::lround(h * startPercent / 100.0));
    const int bottom = plotRect.top() + static_cast<int>(std::lround(h * endPercent / 100.0));
    // [top, bottom) in pixel rows; an empty band has zero height.
    return QRect(plotRect.left(), top, plotRect.width(), std::max(0, bottom - top));
}

void thinToColumns(QList<QPointF>& line) {
    const qsizetype n = line.size();
    qsizetype out = 0;
    for (qsizetype i = 0; i < n;) {
        // Columns are whole pixels by floor, so x 3.2 and 3.9 share column 3 and a point at 4.0
        // starts the next run.
        const double column = std::floor(line[i].x());
        qsizetype end = i + 1, lowest = i, highest = i;
        for (; end < n && std::floor(line[end].x()) == column; ++end) {
            if (line[end].y() < line[lowest].y())
                lowest = end;
            if (line[end].y() > line[highest].y())
                highest = end;
        }
        // Written in place: the k-th point kept of a run lies at or after the k-th place left.
        const qsizetype kept[2] = {std::min(lowest, highest), std::max(lowest, highest)};
        qsizetype previous = -1;
        for (qsizetype k : kept) {
            if (k == previous)
                continue;
            line[out++] = line[k];
            previous = k;
        }
        i = end;
    }
    line.resize(out);
}

} // namespace plot
