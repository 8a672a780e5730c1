#pragma once

// Painting internals shared by the widget, its series and its tools; not part of the API.

#include "Viewport.h"

#include <QColor>
#include <QSize>

namespace plot {

// One drawing of the chart: what the view calculation found (maps, bands, visible ranges)
// plus what painting needs beside it.
struct RenderContext : View {
    QSize size; // the whole picture
    QColor background;
};

} // namespace plot
