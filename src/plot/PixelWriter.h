#pragma once

// Painting internals of the drawing tool; not part of the API.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <vector>

class QPainter;

namespace plot {

// The pixels of a small picture (a label) that are not fully transparent, premultiplied, as
// runs of equal pixels along its rows: blended run by run, a label costs only its ink.
struct Sprite {
    struct Run {
        short dx, dy, length;
        QRgb premultiplied;
    };
    std::vector<Run> runs;
    QSize size; // of the picture it came from

    // From an image of any format; a pixel ratio other than 1 gives an empty sprite.
    static Sprite fromImage(const QImage& image);
};

// Writes opaque pixels straight into the 32-bit picture a painter draws on, clipped to a
// rectangle. Meant for the many one-pixel outlines of drawn shapes, where one QPainter call
// per outline costs more than its pixels. usable() is false on any other device, under any
// transform (a high pixel ratio included) and with any composition other than plain drawing;
// the caller then draws through the painter instead.
class PixelWriter {
public:
    PixelWriter(QPainter& p, const QRect& clip);
    bool usable() const { return m_bits != nullptr; }

    // Pixels x0..x1 of row y; everyOther: only those with x + y even (a dotted line).
    void row(int x0, int x1, int y, QRgb colour, bool everyOther = false);
    void column(int x, int y0, int y1, QRgb colour);
    // The one-pixel outline of r, corners included.
    void rectOutline(const QRect& r, QRgb colour);
    // The one-pixel outline of the ellipse inscribed in r, without gaps.
    void ellipse(const QRect& r, QRgb colour);
    // The sprite with its top left corner at `at`, blended over what is there.
    void blend(const Sprite& sprite, QPoint at);

private:
    void put(int x, int y, QRgb colour);

    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    QRect m_clip;
    int m_left = 0, m_right = -1, m_top = 0, m_bottom = -1; // m_clip, for the pixel loop
};

} // namespace plot
