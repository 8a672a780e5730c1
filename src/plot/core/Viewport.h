#pragma once

#include "AxisScale.h"
#include "CoordinateMap.h"
#include "SeriesData.h"

#include <QRect>
#include <span>
#include <utility>
#include <vector>

namespace plot {

// One series as the view calculation sees it: its points, the vertical axis it is drawn
// against and whether it is drawn at all (an inactive series counts for no vertical range).
struct ViewSeries {
    SeriesData* data;
    const AxisScale* axis;
    bool active;
};

// Paging of the automatic horizontal range: with pointsPerPage N > 0 it shows page p, the
// points p*N .. p*N+N-1 of the paging series, scaled as if the page held N points; N == 0 shows
// every point.
struct Paging {
    int pointsPerPage = 0;
    int page = 0;
};

// A vertical axis as drawn: its value map and its pixel band.
struct VerticalView {
    const AxisScale* axis;
    AxisMap map;
    QRect band;
};

// What one drawing of the chart shows: geometry, the horizontal map shared by every pane, the
// map of every vertical axis and the index range of every series inside the horizontal range.
struct View {
    PlotGeometry geometry;
    AxisMap x;
    std::vector<VerticalView> verticals;
    // Visible index range of every series, in the order given; {-1, -1} when none.
    std::vector<std::pair<int, int>> visible;

    // The vertical of `axis`; the first vertical when `axis` has none (nullptr: no verticals).
    const VerticalView* find(const AxisScale* axis) const;
    PaneMap pane(const AxisScale* axis) const;
};

// The series paging counts in: the first one holding points, else the first one.
const SeriesData* pagingSeries(std::span<const ViewSeries> series);
// At least 1.
int pageCount(const Paging& paging, const SeriesData* pagingSeries);

// The horizontal range [min, max] in x values: the bottom axis's explicit range, or
// automatic: the current page (the half unit before its first point to N units later), or
// every point of every series with half a unit to spare at both ends.
std::pair<double, double> horizontalRange(const AxisScale& bottom, std::span<const ViewSeries> series,
                                          const Paging& paging);

// Computes `view` (its vectors are reused) for geometry `g`: the horizontal map, the visible
// index range of each series by binary search on x, and each vertical axis's map, explicit or
// fitted to the visible points by the axis's fit rule (see AxisScale::setFitRule).
void computeView(View& view, const PlotGeometry& g, const AxisScale& bottom,
                 std::span<AxisScale* const> verticals, std::span<const ViewSeries> series,
                 const Paging& paging);

// Stores what `view` shows as "the last drawing": the visible indexes of every series and the
// shown range of every axis. `verticals` and `series` in the order computeView had them.
void recordView(const View& view, AxisScale& bottom, std::span<AxisScale* const> verticals,
                std::span<const ViewSeries> series);

} // namespace plot
