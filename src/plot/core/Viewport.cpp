/*
 * Works out what one drawing shows: the horizontal x range (explicit, one page or every point),
 * the index range of each series inside it, and a value map for each vertical axis, either
 * explicit or fitted to the visible points. computeView fills a View, and recordView afterwards
 * writes its visible ranges and axis ranges back into the series and axes. A rule fit that finds
 * no points falls back on the range shown by the last drawing. View::visible is indexed like the
 * series span, so fitting matches ranges to series by position.
 */
#include "Viewport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plot {

namespace {

// The range `rule` gives over the points in view (`visible`, in the order of `series`); false
// when none of its series has a point in view.
bool fitToRule(const FitRule& rule, std::span<const ViewSeries> series,
               const std::vector<std::pair<int, int>>& visible, double& lo, double& hi) {
    bool any = false;
    for (size_t i = 0; i < series.size(); ++i) {
        const SeriesData* data = series[i].data;
        // Only series named in the rule count, whatever their axis and whether active or not.
        if (std::find(rule.series.begin(), rule.series.end(), data) == rule.series.end())
            continue;
        double slo, shi;
        if (!data->yExtent(visible[i].first, visible[i].second, slo, shi))
            continue;
        lo = any ? std::min(lo, slo) : slo;
        hi = any ? std::max(hi, shi) : shi;
        any = true;
    }
    if (!any)
        return false;
    // Margins are fractions of the fitted span: lo=10, hi=20 with marginAbove 0.1 gives hi=21. A
    // flat span of 0 gets no margin.
    const double span = hi - lo;
    lo -= span * rule.marginBelow;
    hi += span * rule.marginAbove;
    return true;
}

} // namespace

const VerticalView* View::find(const AxisScale* axis) const {
    for (const VerticalView& v : verticals)
        if (v.axis == axis)
            return &v;
    // An axis without a vertical of its own borrows the first one.
    return verticals.empty() ? nullptr : &verticals.front();
}

PaneMap View::pane(const AxisScale* axis) const {
    const VerticalView* v = find(axis);
    return {x, v ? v->map : AxisMap{}};
}

const SeriesData* pagingSeries(std::span<const ViewSeries> series) {
    for (const ViewSeries& s : series)
        if (s.data->count() > 0)
            return s.data;
    // When every series is empty the first one is returned; with no series at all, nullptr.
    return series.empty() ? nullptr : series.front().data;
}

int pageCount(const Paging& paging, const SeriesData* ps) {
    if (paging.pointsPerPage <= 0 || !ps || ps->count() == 0)
        return 1;
    // Rounds up: 250 points at 100 per page gives (250 + 99) / 100 = 3 pages.
    return (ps->count() + paging.pointsPerPage - 1) / paging.pointsPerPage;
}

std::pair<double, double> horizontalRange(const AxisScale& bottom, std::span<const ViewSeries> series,
                                          const Paging& paging) {
    if (!bottom.isAutomatic())
        return {bottom.minimum(), bottom.maximum()};
    const SeriesData* ps = pagingSeries(series);
    if (paging.pointsPerPage > 0 && ps && ps->count() > 0) {
        // A page past the end is clamped to the last point: page 2 at 100 per page with 150 points
        // starts at index 149.
        const int first = std::min(paging.page * paging.pointsPerPage, ps->count() - 1);
        const double x0 = ps->x(first);
        // Always N x units wide from half a unit before the first point: x0=200, N=100 gives
        // 199.5..299.5, so a short last page leaves space on the right.
        return {x0 - 0.5, x0 + paging.pointsPerPage - 0.5};
    }
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (const ViewSeries& s : series) {
        const SeriesData& d = *s.data;
        if (d.count() == 0)
            continue;
        // For sorted points the first and last x are the extremes; otherwise every x is scanned.
        if (d.isSortedByX()) {
            lo = std::min(lo, d.x(0));
            hi = std::max(hi, d.x(d.count() - 1));
        } else {
            const auto [mn, mx] = std::minmax_element(d.xValues().begin(), d.xValues().end());
            lo = std::min(lo, *mn);
            hi = std::max(hi, *mx);
        }
    }
    // lo > hi only when no series had a point, since lo still holds the largest double.
    if (lo > hi)
        return {0.0, 1.0};
    return {lo - 0.5, hi + 0.5};
}

void computeView(View& view, const PlotGeometry& g, const AxisScale& bottom,
                 std::span<AxisScale* const> verticals, std::span<const ViewSeries> series,
                 const Paging& paging) {
    view.geometry = g;
    const auto [xmin, xmax] = horizontalRange(bottom, series, paging);
    view.x = AxisMap{xmin,
                     xmax,
                     static_cast<double>(g.plotRect.left()),
                     static_cast<double>(g.plotRect.left() + g.plotRect.width()),
                     false,
                     10.0};

    view.visible.clear();
    view.visible.reserve(series.size());
    for (const ViewSeries& s : series)
        view.visible.push_back(s.data->indexRange(xmin, xmax));

    view.verticals.clear();
    for (const AxisScale* a : verticals) {
        const QRect band = g.bandRect(a->bandStart(), a->bandEnd());
        double lo = a->minimum(), hi = a->maximum();
        // Three cases: the fit rule, an automatic fit over this axis's active series, or the
        // axis's own minimum and maximum.
        if (a->isAutomatic() && !a->fitRule().series.empty()) {
            if (!fitToRule(a->fitRule(), series, view.visible, lo, hi)) {
                // Keeps the range of the last drawing, so the axis does not jump when its series
                // scroll out of view.
                lo = a->shownMinimum();
                hi = a->shownMaximum();
            }
        } else if (a->isAutomatic()) {
            bool any = false;
            for (size_t i = 0; i < series.size(); ++i) {
                const ViewSeries& s = series[i];
                // Inactive series and series drawn against other axes count for nothing.
                if (s.axis != a || !s.active)
                    continue;
                double slo, shi;
                if (!s.data->yExtent(view.visible[i].first, view.visible[i].second, slo, shi))
                    continue;
                lo = any ? std::min(lo, slo) : slo;
                hi = any ? std::max(hi, shi) : shi;
                any = true;
            }
            if (!any) {
                lo = 0.0;
                hi = 1.0;
            } else if (lo == hi) {
                // Flat data is widened by 5 % of its value on each side, or by 1 around zero:
                // values all 50 give 47.5..52.5.
                const double d = lo == 0.0 ? 1.0 : std::abs(lo) * 0.05;
                lo -= d;
                hi += d;
            }
        }
        // Pixel range runs from the band's bottom to its top, so higher values are drawn higher.
        const AxisMap m{lo,
                        hi,
                        static_cast<double>(band.top() + band.height()),
                        static_cast<double>(band.top()),
                        a->isLogarithmic(),
                        a->logBase()};
        view.verticals.push_back({a, m, band});
    }
}

void recordView(const View& view, AxisScale& bottom, std::span<AxisScale* const> verticals,
                std::span<const ViewSeries> series) {
    // Bounded by both sizes, so a series or axis list longer than the view is only recorded as far
    // as the view reaches.
    for (size_t i = 0; i < series.size() && i < view.visible.size(); ++i)
        series[i].data->recordVisible(view.visible[i]);
    bottom.recordShown(view.x.min, view.x.max);
    for (size_t i = 0; i < verticals.size() && i < view.verticals.size(); ++i)
        verticals[i]->recordShown(view.verticals[i].map.min, view.verticals[i].map.max);
}

} // namespace plot
