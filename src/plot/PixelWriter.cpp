/*
 * Draws one-pixel shapes and pre-rendered sprites by writing QRgb values straight into the bits of
 * the QImage a QPainter is drawing on. Sprite::fromImage packs a picture's non-transparent pixels
 * into runs of equal premultiplied values. The PixelWriter constructor checks whether the
 * painter's target can be written directly and, if so, caches the clip edges as four integers.
 * After that, row, column, rectOutline and ellipse store opaque colours, and blend composites
 * sprite runs over the pixels already there, all within the cached clip.
 */
#include "PixelWriter.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace plot {

Sprite Sprite::fromImage(const QImage& image) {
    Sprite s;
    // A pixel ratio other than 1 returns the sprite still empty, with no size either.
    if (image.devicePixelRatio() != 1.0)
        return s;
    const QImage img = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    s.size = img.size();
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            Run* last = s.runs.empty() ? nullptr : &s.runs.back();
            // A pixel extends the last run only if it comes right after that run on the same row
            // with the same premultiplied value. Example: three equal pixels at x = 3, 4, 5
            // followed by a different one at 6 give runs of length 3 and 1.
            if (last && last->dy == y && last->dx + last->length == x && last->premultiplied == line[x])
                ++last->length;
            else
                s.runs.push_back({static_cast<short>(x), static_cast<short>(y), 1, line[x]});
        }
    }
    return s;
}

PixelWriter::PixelWriter(QPainter& p, const QRect& clip) {
    QPaintDevice* device = p.device();
    // Direct writing needs a QImage target, an identity device transform and SourceOver
    // composition. If any is missing, m_bits stays null; the default edges (right and bottom at
    // -1) then reject every row, column and pixel write.
    if (!device || device->devType() != QInternal::Image || !p.deviceTransform().isIdentity() ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return;
    // A shared image would be copied by bits(), away from the one being painted.
    if (!image->isDetached())
        return;
    // The clip is intersected with the image rectangle, so every index the writers compute falls
    // inside the image's bits.
    m_clip = clip & image->rect();
    m_left = m_clip.left();
    m_right = m_clip.right();
    m_top = m_clip.top();
    m_bottom = m_clip.bottom();
    m_bits = image->bits();
    m_stride = image->bytesPerLine();
}

void PixelWriter::put(int x, int y, QRgb colour) {
    if (x >= m_left && x <= m_right && y >= m_top && y <= m_bottom)
        reinterpret_cast<QRgb*>(m_bits + y * m_stride)[x] = colour;
}

void PixelWriter::row(int x0, int x1, int y, QRgb colour, bool everyOther) {
    if (y < m_top || y > m_bottom)
        return;
    if (x0 > x1)
        std::swap(x0, x1);
    x0 = std::max(x0, m_left);
    x1 = std::min(x1, m_right);
    if (x0 > x1)
        return;
    QRgb* line = reinterpret_cast<QRgb*>(m_bits + y * m_stride);
    if (!everyOther) {
        std::fill(line + x0, line + x1 + 1, colour);
        return;
    }
    // Starts at the first x where x + y is even: x0 = 3 and y = 4 give 3 + 1 = 4, then 6, 8 and so
    // on. On the next row the dots shift by one pixel.
    for (int x = x0 + ((x0 + y) & 1); x <= x1; x += 2)
        line[x] = colour;
}

void PixelWriter::column(int x, int y0, int y1, QRgb colour) {
    if (x < m_left || x > m_right)
        return;
    if (y0 > y1)
        std::swap(y0, y1);
    y0 = std::max(y0, m_top);
    y1 = std::min(y1, m_bottom);
    // If clamping leaves y0 above y1, the loop runs zero times.
    for (int y = y0; y <= y1; ++y)
        reinterpret_cast<QRgb*>(m_bits + y * m_stride)[x] = colour;
}

// Corner pixels are written twice, once by a row and once by a column.
void PixelWriter::rectOutline(const QRect& r, QRgb colour) {
    row(r.left(), r.right(), r.top(), colour);
    row(r.left(), r.right(), r.bottom(), colour);
    column(r.left(), r.top(), r.bottom(), colour);
    column(r.right(), r.top(), r.bottom(), colour);
}

void PixelWriter::ellipse(const QRect& r, QRgb colour) {
    if (!r.intersects(m_clip.adjusted(-1, -1, 1, 1)))
        return;
    const int left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double a = (right - left) / 2.0, b = (bottom - top) / 2.0;
    // Semi-axes below half a pixel mean r is at most one pixel wide or tall; that case is drawn as
    // the rectangle outline.
    if (a < 0.5 || b < 0.5) {
        rectOutline(r, colour);
        return;
    }
    auto round = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
    // Walking along x finds the flat parts, along y the steep ones: together no gaps. Each
    // point found in the left or upper half stands for its mirror images in the other three.
    auto put4 = [&](int x, int y) {
        put(x, y, colour);
        put(left + right - x, y, colour);
        put(x, top + bottom - y, colour);
        put(left + right - x, top + bottom - y, colour);
    };
    // For each x from left to the centre column, the upper arc is at cy - b·sqrt(1 - t²). Example:
    // r from (0,0) to (10,6) gives cx = 5, a = 5, cy = 3, b = 3, so x = 0 has t = -1 and lands on
    // y = 3.
    for (int x = left; 2 * x <= left + right; ++x) {
        const double t = (x - cx) / a;
        // The max with 0 keeps rounding error just past the ends from reaching sqrt with a
        // negative argument.
        put4(x, round(cy - b * std::sqrt(std::max(0.0, 1.0 - t * t))));
    }
    for (int y = top; 2 * y <= top + bottom; ++y) {
        const double t = (y - cy) / b;
        put4(round(cx - a * std::sqrt(std::max(0.0, 1.0 - t * t))), y);
    }
}

void PixelWriter::blend(const Sprite& sprite, QPoint at) {
    const QRect area(at, sprite.size);
    if (!area.intersects(m_clip))
        return;
    // When the whole sprite lies inside the clip, clipping each run is skipped.
    const bool inside = m_clip.contains(area);
    for (const Sprite::Run& run : sprite.runs) {
        const int y = at.y() + run.dy;
        int x0 = at.x() + run.dx, x1 = x0 + run.length - 1;
        if (!inside) {
            if (y < m_top || y > m_bottom)
                continue;
            x0 = std::max(x0, m_left);
            x1 = std::min(x1, m_right);
            if (x0 > x1)
                continue;
        }
        QRgb* line = reinterpret_cast<QRgb*>(m_bits + y * m_stride);
        const QRgb s = run.premultiplied;
        const uint keep = 255 - qAlpha(s);
        // A fully opaque run simply replaces the pixels.
        if (keep == 0) {
            std::fill(line + x0, line + x1 + 1, s);
            continue;
        }
        // Premultiplied "over" on an opaque picture.
        for (int x = x0; x <= x1; ++x) {
            const QRgb d = line[x];
            // Computes source + destination·(255 - alpha)/255, rounded; the source is already
            // premultiplied, so only the destination is scaled. Example: alpha 128, source red 100
            // and destination red 200 give keep 127 and 100 + 25527/255 = 200. The result is
            // written as opaque.
            line[x] = qRgb(qRed(s) + (qRed(d) * keep + 127) / 255, qGreen(s) + (qGreen(d) * keep + 127) / 255,
                           qBlue(s) + (qBlue(d) * keep + 127) / 255);
        }
    }
}

} // namespace plot
