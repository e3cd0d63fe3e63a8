#include "platform/gfx/Bitmap.h"

namespace pv::gfx {

Bitmap::Bitmap(int width, int height, COLORREF fill, bool monochrome)
    : width_(width > 0 && height > 0 ? width : 0),
      height_(width > 0 && height > 0 ? height : 0),
      monochrome_(monochrome),
      pixels_(static_cast<std::size_t>(width_) * height_,
              ToNative(monochrome ? ToMonochrome(fill) : fill)) {}

COLORREF Bitmap::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kBlack;
  return FromNative(pixels_[static_cast<std::size_t>(y) * width_ + x]);
}

void Bitmap::SetPixel(int x, int y, COLORREF c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = ToNative(monochrome_ ? ToMonochrome(c) : c);
}

void Bitmap::Fill(COLORREF c) {
  std::uint32_t v = ToNative(monochrome_ ? ToMonochrome(c) : c);
  for (auto& p : pixels_) p = v;
}

Bitmap Bitmap::MonochromeMask(COLORREF transparent) const {
  Bitmap mask(width_, height_, kBlack, true);
  const std::uint32_t key = ToNative(transparent);
  const std::uint32_t white = ToNative(kWhite);
  for (std::size_t i = 0; i < pixels_.size(); ++i)
    if ((pixels_[i] & 0xFFFFFF) == key) mask.pixels_[i] = white;
  return mask;
}

void Bitmap::ReplaceColor(COLORREF from, COLORREF to) {
  const std::uint32_t f = ToNative(from), t = ToNative(to);
  for (auto& p : pixels_)
    if ((p & 0xFFFFFF) == f) p = t;
}

void Bitmap::RowBytes(int y, unsigned char* out, bool bgr) const {
  if (y < 0 || y >= height_) return;
  const std::uint32_t* p = pixels_.data() + static_cast<std::size_t>(y) * width_;
  for (int x = 0; x < width_; ++x) {
    const unsigned char r = static_cast<unsigned char>((p[x] >> 16) & 0xFF);
    const unsigned char g = static_cast<unsigned char>((p[x] >> 8) & 0xFF);
    const unsigned char b = static_cast<unsigned char>(p[x] & 0xFF);
    out[x * 3] = bgr ? b : r;
    out[x * 3 + 1] = g;
    out[x * 3 + 2] = bgr ? r : b;
  }
}

std::vector<unsigned char> Bitmap::RgbBytes() const {
  std::vector<unsigned char> out(static_cast<std::size_t>(width_) * height_ * 3);
  for (int y = 0; y < height_; ++y) RowBytes(y, out.data() + static_cast<std::size_t>(y) * width_ * 3);
  return out;
}

} // namespace pv::gfx
