#pragma once

// Painting internals shared by the widget, its series and its tools; not part of the API.

#include "CoordinateMap.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <utility>
#include <vector>

namespace plot {

class Axis;

struct RenderContext {
    QSize size;
    PlotGeometry geometry;
    AxisMap x;
    struct Vertical {
        const Axis* axis;
        AxisMap map;
        QRect band;
    };
    std::vector<Vertical> verticals;
    QColor background;
    // Visible index range of every series, in the widget's series order; -1 when none.
    std::vector<std::pair<int, int>> visible;

    const Vertical* find(const Axis* axis) const {
        for (const Vertical& v : verticals)
            if (v.axis == axis)
                return &v;
        return verticals.empty() ? nullptr : &verticals.front();
    }
    PaneMap pane(const Axis* axis) const {
        const Vertical* v = find(axis);
        return {x, v ? v->map : AxisMap{}};
    }
};

} // namespace plot
