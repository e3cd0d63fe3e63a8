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

} // namespace pv::gfx
