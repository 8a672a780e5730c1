/*
 * Encodes and decodes JPEG through libjpeg's C interface, writes encoded pictures to disk through
 * a temporary file and a rename, and reads files back. Fatal library errors go through an error
 * manager that formats the message and longjmps back to the last armed setjmp; each public
 * function then turns that message into its QString error. Encoding passes 32-bit QImage scan
 * lines to the library without per-row conversion, and decoding writes rows straight into a newly
 * allocated RGB32 image.
 */
#include "JpegCodec.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace plot {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: jump back to the
// caller with the library's message.
struct ErrorManager {
    // pub must stay the first member, because onError casts the library's jpeg_error_mgr pointer
    // back to ErrorManager.
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    // Returns into whichever setjmp last armed err.jump, with the formatted text already in
    // err.message.
    longjmp(err->jump, 1);
}

// Warnings (a file cut short, extra bytes) are not errors: the picture is still shown.
void onMessage(j_common_ptr) {}

// A null pointer means the caller does not want the error text.
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

QByteArray encodeJpeg(const QImage& image, QString* error, const JpegOptions& options) {
    if (image.isNull()) {
        setError(error, QStringLiteral("The picture is empty."));
        return {};
    }
    // RGB32 in memory is B, G, R, X per pixel on little-endian machines, which libjpeg-turbo
    // reads directly (no per-row conversion).
    QImage src = image;
    // QImage reports an alpha channel for every ARGB32 format, so in effect any image not already
    // RGB32 is converted to RGB32. Only RGB32 data, four bytes per pixel with the fourth ignored,
    // reaches the encoder.
    if (src.format() != QImage::Format_RGB32 && src.format() != QImage::Format_ARGB32_Premultiplied &&
        src.format() != QImage::Format_ARGB32)
        src = src.convertToFormat(QImage::Format_RGB32);
    else if (src.hasAlphaChannel())
        src = src.convertToFormat(QImage::Format_RGB32);

    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
    // jpeg_mem_dest makes the library allocate this buffer and grow it as it writes, and size
    // receives the byte count. Both are declared before setjmp so the error branch can free what
    // was allocated.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // A library error lands here: the compression object is destroyed, the partial output is freed
    // and an empty array is returned.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        free(buffer);
        setError(error, QString::fromLocal8Bit(err.message));
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(src.width());
    cinfo.image_height = static_cast<JDIMENSION>(src.height());
    cinfo.input_components = 4;
    // Matches the memory order of RGB32, which is B, G, R, X on little-endian machines and X, R,
    // G, B on big-endian ones.
    cinfo.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&cinfo);
    // Out-of-range qualities are clamped, so 0 becomes 1 and 150 becomes 100.
    jpeg_set_quality(&cinfo, std::clamp(options.quality, 1, 100), TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.optimize_coding = options.optimizeCoding ? TRUE : FALSE;
    // Sampling factor 1 on every component keeps colour at full resolution; otherwise the sampling
    // set by jpeg_set_defaults stays.
    if (options.fullChroma) {
        for (int c = 0; c < cinfo.num_components; ++c) {
            cinfo.comp_info[c].h_samp_factor = 1;
            cinfo.comp_info[c].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&cinfo, TRUE);
    // Rows go to the library in batches of up to 64 pointers into the image itself, and the last
    // batch takes the rest. Example: 150 rows go as 64, 64 and 22.
    JSAMPROW rows[64];
    while (cinfo.next_scanline < cinfo.image_height) {
        JDIMENSION n = 0;
        for (; n < 64 && cinfo.next_scanline + n < cinfo.image_height; ++n)
            rows[n] = const_cast<JSAMPROW>(src.constScanLine(static_cast<int>(cinfo.next_scanline + n)));
        jpeg_write_scanlines(&cinfo, rows, n);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The library's buffer is copied into the QByteArray and then released with free, matching how
    // the library allocated it.
    QByteArray out(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    free(buffer);
    return out;
}

bool saveJpeg(const QImage& image, const QString& path, QString* error, const JpegOptions& options) {
    const QByteArray data = encodeJpeg(image, error, options);
    if (data.isEmpty())
        return false;
    // Written beside the target and renamed over it, so the picture is there whole or not at
    // all. No fsync: a picture lost to a power cut is acceptable, a flush per trade costs more
    // than the encoding.
    QFile tmp(path + QStringLiteral(".part-") + QString::number(QRandomGenerator::global()->generate(), 16));
    // NewOnly makes open fail if a file with this random name already exists, instead of writing
    // into it.
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        setError(error, tmp.errorString());
        return false;
    }
    // The write error text is captured before the file is closed.
    const bool written = tmp.write(data) == data.size() && tmp.flush();
    const QString writeError = tmp.errorString();
    tmp.close();
    // If writing or renaming fails, the error from that step is reported and the temporary file is
    // removed.
    if (!written || std::rename(QFile::encodeName(tmp.fileName()).constData(),
                                QFile::encodeName(path).constData()) != 0) {
        setError(error, written ? QString::fromLocal8Bit(std::strerror(errno)) : writeError);
        tmp.remove();
        return false;
    }
    return true;
}

namespace {

// Each step that may longjmp lives in its own function, so no jump crosses the lifetime of an
// object with a destructor.
bool startDecoding(jpeg_decompress_struct& cinfo, ErrorManager& err, const QByteArray& data) {
    // Catches errors from jpeg_read_header and jpeg_start_decompress; a false return leaves the
    // message in err.message.
    if (setjmp(err.jump))
        return false;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    // CMYK and YCCK sources are refused with this function's own message before decompression
    // starts.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        snprintf(err.message, sizeof err.message, "CMYK pictures are not supported.");
        return false;
    }
    // The output has RGB32's memory layout, so rows can be written straight into QImage bits.
    cinfo.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&cinfo);
    return true;
}

bool readRows(jpeg_decompress_struct& cinfo, ErrorManager& err, uchar* bits, qsizetype stride) {
    if (setjmp(err.jump))
        return false;
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each scan line goes to its own image row, stride bytes apart, so any padding in
        // bytesPerLine is skipped over.
        JSAMPROW row = bits + stride * static_cast<qsizetype>(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

QImage decodeJpeg(const QByteArray& data, QString* error) {
    if (data.isEmpty()) {
        setError(error, QStringLiteral("The picture file is empty."));
        return {};
    }
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
    jpeg_create_decompress(&cinfo);
    QImage img;
    // The QImage has a destructor, so it is created here, between the two guarded steps, and never
    // lives inside a setjmp frame.
    bool ok = startDecoding(cinfo, err, data);
    if (ok) {
        img = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                     QImage::Format_RGB32);
        // A null image means Qt could not allocate a picture of these dimensions.
        if (img.isNull()) {
            snprintf(err.message, sizeof err.message, "The picture is too large.");
            ok = false;
        } else {
            ok = readRows(cinfo, err, img.bits(), img.bytesPerLine());
        }
    }
    // Runs on every path, whether either step failed or both succeeded.
    jpeg_destroy_decompress(&cinfo);
    if (!ok) {
        setError(error, QString::fromLocal8Bit(err.message));
        return {};
    }
    return img;
}

QImage loadJpeg(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return {};
    }
    return decodeJpeg(file.readAll(), error);
}

} // namespace plot
