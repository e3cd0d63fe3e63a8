#pragma once
// Image files from a bitmap: BMP (24-bit), Targa, JPEG, TIFF and PNG. Every
// Write* function encodes in memory and saves through the atomic save, so a
// failed write leaves any old file as it was; it returns false and sets *error.
#include <string>

#include "platform/gfx/Bitmap.h"

namespace pv::gfx {

enum class TiffCompression { None = 1, PackBits = 32773 };

// Encoders; an empty string (with *error set) when the bitmap cannot be encoded.
std::string EncodeBmp(const Bitmap& bitmap, std::string* error = nullptr);
std::string EncodeTga(const Bitmap& bitmap, std::string* error = nullptr);
std::string EncodeJpeg(const Bitmap& bitmap, int quality, std::string* error = nullptr);
std::string EncodeTiff(const Bitmap& bitmap, TiffCompression compression, std::string* error = nullptr);
std::string EncodePng(const Bitmap& bitmap, std::string* error = nullptr);

bool WriteBmp(const Bitmap& bitmap, const std::string& path, std::string* error = nullptr);
bool WriteTga(const Bitmap& bitmap, const std::string& path, std::string* error = nullptr);
// Quality 0..100 (the chart's exports use 100).
bool WriteJpeg(const Bitmap& bitmap, const std::string& path, int quality = 100,
               std::string* error = nullptr);
bool WriteTiff(const Bitmap& bitmap, const std::string& path,
               TiffCompression compression = TiffCompression::PackBits, std::string* error = nullptr);
bool WritePng(const Bitmap& bitmap, const std::string& path, std::string* error = nullptr);

} // namespace pv::gfx
