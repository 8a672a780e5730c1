#pragma once

// Painting internals shared by the widget, its series and its tools; not part of the API.

#include "Viewport.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

namespace plot {

// One drawing of the chart: what the view calculation found (maps, bands, visible ranges)
// plus what painting needs beside it.
struct RenderContext : View {
    QSize size; // the whole picture
    QColor background;
};

// The lines of a text broken by carriage returns, line feeds or both, as marks and annotations
// show them.
inline QStringList textLines(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return t.split(QLatin1Char('\r'));
}

} // namespace plot
