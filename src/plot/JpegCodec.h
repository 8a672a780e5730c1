#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace plot {

// JPEG through libjpeg-turbo's IJG API. Encoding is full colour at quality 100 with the
// encoder's best-quality settings: accurate integer DCT and no chroma subsampling (4:4:4).

// The defaults are the settings the trainer's pictures use. 4:2:0 halves the colour resolution,
// which turns thin red chart lines into dull smears. Optimised Huffman tables change only the
// file size (the picture is the same, about a fifth smaller) but nearly triple the encoding
// time of a chart, so they are off.
struct JpegOptions {
    int quality = 100;
    bool optimizeCoding = false;
    bool fullChroma = true; // 4:4:4; false: 4:2:0
};

// Encodes `image` (any format; alpha is dropped). Returns an empty array and sets *error on
// failure.
QByteArray encodeJpeg(const QImage& image, QString* error = nullptr, const JpegOptions& options = {});

// Encodes and writes `image` to `path` as a whole: a temporary file renamed into place, so a
// failure leaves no half-written picture. Returns false and sets *error on failure.
bool saveJpeg(const QImage& image, const QString& path, QString* error = nullptr,
              const JpegOptions& options = {});

// Decodes JPEG bytes or a JPEG file to an RGB32 image; a null image and *error on failure.
QImage decodeJpeg(const QByteArray& data, QString* error = nullptr);
QImage loadJpeg(const QString& path, QString* error = nullptr);

} // namespace plot
