/*
 * Encodes a bitmap as BMP, TGA, JPEG, TIFF or PNG bytes in memory and saves them to a file. Each
 * encoder checks the size first and returns an empty string on failure, which the Write functions
 * pass to Save as the sign to write nothing. BMP and TGA are laid out by hand; the other three
 * hand pixels to libjpeg, libtiff and cairo, whose output is collected in memory. The libjpeg part
 * stands apart because its errors leave by longjmp.
 */
#include "platform/gfx/ImageWriter.h"

#include <cairo.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <tiffio.h>

#include <vector>

#include "platform/base/FileIO.h"

namespace pv::gfx {

namespace {

void Put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, giving the little-endian order that BMP and TGA use: 54 becomes the bytes 36 00
// 00 00 in hexadecimal.
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

bool CheckSize(const Bitmap& b, int limit, std::string* error) {
    if (b.IsEmpty()) {
        if (error) *error = "the image is empty";
        return false;
    }
    if (b.Width() > limit || b.Height() > limit) {
        if (error) *error = "the image is too large for this file type";
        return false;
    }
    return true;
}

std::vector<unsigned char> BgrRow(const Bitmap& b, int y) {
    std::vector<unsigned char> row(static_cast<std::size_t>(b.Width()) * 3);
    b.RowBytes(y, row.data(), true);
    return row;
}

std::vector<unsigned char> RgbRow(const Bitmap& b, int y) {
    std::vector<unsigned char> row(static_cast<std::size_t>(b.Width()) * 3);
    b.RowBytes(y, row.data(), false);
    return row;
}

// Empty bytes mean the encoder failed and has already given its reason, so the file at `path` is
// left as it was.
bool Save(const std::string& bytes, const std::string& path, std::string* error) {
    if (bytes.empty()) return false;
    return SaveFileAtomic(path, bytes, error);
}

// libjpeg reports errors through a jump back to the encoder.
struct JpegError {
    // Must stay the first member: JpegErrorExit casts libjpeg's pointer to it back to the whole
    // JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this handler not return. The message is formatted before the jump, because
// RunJpeg destroys cinfo where it lands.
void JpegErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// libtiff writes through these procedures into a growing buffer.
struct TiffBuffer {
    std::string data;
    toff_t pos = 0;
};

tsize_t TiffRead(thandle_t, tdata_t, tsize_t) {
    return 0;
}
// Writes at pos, which may lie inside the data after a seek back, so the buffer grows only when
// the write passes its end: with 100 bytes held, 8 bytes at pos 4 overwrite, while 8 at pos 96
// grow it to 104.
tsize_t TiffWrite(thandle_t h, tdata_t buf, tsize_t size) {
    auto* t = static_cast<TiffBuffer*>(h);
    if (t->pos + size > t->data.size()) t->data.resize(t->pos + size);
    std::memcpy(t->data.data() + t->pos, buf, static_cast<std::size_t>(size));
    t->pos += size;
    return size;
}
// Moves pos without resizing; if it goes past the end, the resize in the next TiffWrite fills the
// gap with zeros.
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
    auto* t = static_cast<TiffBuffer*>(h);
    toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? t->pos : t->data.size();
    t->pos = base + off;
    return t->pos;
}
int TiffClose(thandle_t) {
    return 0;
}
toff_t TiffSize(thandle_t h) {
    return static_cast<TiffBuffer*>(h)->data.size();
}
// Returning 0 tells libtiff that the data cannot be memory-mapped, so it keeps to the other
// procedures.
int TiffMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

// cairo calls this repeatedly with consecutive pieces of the file, so each one is appended.
cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::string EncodeBmp(const Bitmap& b, std::string* error) {
    if (!CheckSize(b, 1 << 15, error)) return {};
    // Rows are padded to a multiple of four bytes: width 5 gives (15 + 3) & ~3 = 16, so one zero
    // byte follows each row. The limit of 32768 a side keeps the sizes within 32 bits: 98304 *
    // 32768 + 54 is about 3.2 billion.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(b.Width()) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(b.Height());
    std::string out;
    out.reserve(54 + imageBytes);
    out += "BM";
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels.
    Put32(out, 54 + imageBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(b.Width()));
    Put32(out, static_cast<std::uint32_t>(b.Height())); // positive: rows bottom-up
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0); // BI_RGB
    Put32(out, imageBytes);
    Put32(out, 3780); // 96 pixels per inch
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = b.Height() - 1; y >= 0; --y) {
        std::vector<unsigned char> row = BgrRow(b, y);
        out.append(reinterpret_cast<const char*>(row.data()), row.size());
        out.append(rowBytes - row.size(), '\0');
    }
    return out;
}

std::string EncodeTga(const Bitmap& b, std::string* error) {
    // Width and height are 16-bit fields in the header, hence the limit. Unlike BMP, the rows
    // follow each other without padding.
    if (!CheckSize(b, 0xFFFF, error)) return {};
    std::string out;
    out += '\0'; // no image id
    out += '\0'; // no colour map
    out += '\2'; // uncompressed true colour
    out.append(5, '\0');
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(b.Width()));
    Put16(out, static_cast<unsigned>(b.Height()));
    out += static_cast<char>(24);
    out += '\0'; // rows bottom-up
    for (int y = b.Height() - 1; y >= 0; --y) {
        std::vector<unsigned char> row = BgrRow(b, y);
        out.append(reinterpret_cast<const char*>(row.data()), row.size());
    }
    // Version 2 footer without extension or developer areas.
    Put32(out, 0);
    Put32(out, 0);
    out += "TRUEVISION-XFILE.";
    out += '\0';
    return out;
}

namespace {

// The libjpeg part, free of objects with destructors because errors jump out of it.
struct JpegJob {
    // Borrowed from EncodeJpeg: three bytes per pixel, with no gap between rows.
    const unsigned char* rgb = nullptr;
    int width = 0, height = 0, quality = 100;
    // Starts null so that jpeg_mem_dest allocates the buffer itself.
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    JpegError err;
};

bool RunJpeg(JpegJob& job) {
    jpeg_compress_struct cinfo;
    cinfo.err = jpeg_std_error(&job.err.mgr);
    job.err.mgr.error_exit = JpegErrorExit;
    // Errors in the libjpeg calls below come back here with a non-zero value, so the jump point
    // must be set before the first of them.
    if (setjmp(job.err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &job.mem, &job.size);
    cinfo.image_width = static_cast<JDIMENSION>(job.width);
    cinfo.image_height = static_cast<JDIMENSION>(job.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space already set, and loads default tables that the quality call then
    // replaces, so this order matters.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job.quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg advances next_scanline as it takes rows. In an image 10 pixels wide, row 2 starts at
    // byte 2 * 10 * 3 = 60.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {const_cast<unsigned char*>(job.rgb) +
                            static_cast<std::size_t>(cinfo.next_scanline) * job.width * 3};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

std::string EncodeJpeg(const Bitmap& b, int quality, std::string* error) {
    if (!CheckSize(b, 65500, error)) return {};
    // Held here rather than in RunJpeg, since a longjmp out of the vector's scope would skip its
    // destructor.
    const std::vector<unsigned char> rgb = b.RgbBytes();
    JpegJob job;
    job.rgb = rgb.data();
    job.width = b.Width();
    job.height = b.Height();
    job.quality = std::clamp(quality, 0, 100);
    bool ok = RunJpeg(job);
    std::string out;
    if (ok && job.mem) out.assign(reinterpret_cast<const char*>(job.mem), job.size);
    std::free(job.mem);
    if (!ok && error) *error = std::string("JPEG encoder: ") + job.err.message;
    return out;
}

std::string EncodeTiff(const Bitmap& b, TiffCompression compression, std::string* error) {
    if (!CheckSize(b, 1 << 20, error)) return {};
    TiffBuffer buffer;
    // The handlers are process-wide: libtiff's messages are silenced for its other users too, and
    // failures here show only through return values.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFClientOpen("image", "w", &buffer, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
                               TiffMap, TiffUnmap);
    if (!tif) {
        if (error) *error = "TIFF encoder could not start";
        return {};
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(b.Width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(b.Height()));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<int>(compression));
    // Comes after the size, sample and compression tags because libtiff works out the strip size
    // from them; 0 asks for its default.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 96.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 96.0f);
    bool ok = true;
    for (int y = 0; y < b.Height() && ok; ++y) {
        std::vector<unsigned char> row = RgbRow(b, y);
        ok = TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) == 1;
    }
    // Closing flushes the last strip and writes the directory into `buffer`, so it must come
    // before the data is returned. It also releases tif when a row failed.
    TIFFClose(tif);
    if (!ok) {
        if (error) *error = "TIFF encoder failed";
        return {};
    }
    return buffer.data;
}

std::string EncodePng(const Bitmap& b, std::string* error) {
    if (!CheckSize(b, 1 << 15, error)) return {};
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, b.Width(), b.Height());
    cairo_surface_flush(s);
    unsigned char* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Copied row by row because cairo chooses its own stride, which may exceed Width() * 4.
    for (int y = 0; y < b.Height(); ++y)
        std::memcpy(d + y * stride, b.Data() + static_cast<std::size_t>(y) * b.Width(),
                    static_cast<std::size_t>(b.Width()) * 4);
    // Needed after writing pixels directly, so that cairo does not rely on anything it cached for
    // the surface.
    cairo_surface_mark_dirty(s);
    std::string out;
    cairo_status_t st = cairo_surface_write_to_png_stream(s, AppendPng, &out);
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS) {
        if (error) *error = std::string("PNG encoder: ") + cairo_status_to_string(st);
        return {};
    }
    return out;
}

// The encoder finishes before Save is entered, so on failure Save sees an empty string and leaves
// the encoder's message in place. The other four writers work the same way.
bool WriteBmp(const Bitmap& b, const std::string& path, std::string* error) {
    return Save(EncodeBmp(b, error), path, error);
}
bool WriteTga(const Bitmap& b, const std::string& path, std::string* error) {
    return Save(EncodeTga(b, error), path, error);
}
bool WriteJpeg(const Bitmap& b, const std::string& path, int quality, std::string* error) {
    return Save(EncodeJpeg(b, quality, error), path, error);
}
bool WriteTiff(const Bitmap& b, const std::string& path, TiffCompression compression, std::string* error) {
    return Save(EncodeTiff(b, compression, error), path, error);
}
bool WritePng(const Bitmap& b, const std::string& path, std::string* error) {
    return Save(EncodePng(b, error), path, error);
}

} // namespace pv::gfx
