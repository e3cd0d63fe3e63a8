#include "platform/gfx/EmfWriter.h"

#include <cstring>
#include <optional>

#include "platform/base/FileIO.h"

namespace pv::gfx {

namespace {

constexpr std::uint32_t kNullBrush = 0x80000005;  // stock objects
constexpr std::uint32_t kNullPen = 0x80000008;
constexpr std::uint32_t kRgnAnd = 1;
constexpr std::uint32_t kRgnCopy = 5;

class EmfBuilder {
public:
  EmfBuilder(int width, int height, int dpi) : width_(width), height_(height), dpi_(dpi) {}

  void Header(const std::string& description);
  void Draw(const DrawRecord& r);
  std::string Finish();

private:
  // Record framing.
  std::size_t Begin(std::uint32_t type) {
    std::size_t at = out_.size();
    U32(type);
    U32(0);
    return at;
  }
  void End(std::size_t at) {
    while ((out_.size() - at) % 4) out_ += '\0';
    std::uint32_t size = static_cast<std::uint32_t>(out_.size() - at);
    std::memcpy(out_.data() + at + 4, &size, 4);
    ++records_;
  }
  void Simple(std::uint32_t type, std::initializer_list<std::int64_t> values) {
    std::size_t at = Begin(type);
    for (auto v : values) U32(static_cast<std::uint32_t>(v));
    End(at);
  }
  void U16(std::uint32_t v) {
    out_ += static_cast<char>(v & 0xFF);
    out_ += static_cast<char>((v >> 8) & 0xFF);
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void I32(int v) { U32(static_cast<std::uint32_t>(v)); }
  void F32(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  void RectL(const Rect& r) {
    I32(r.left);
    I32(r.top);
    I32(r.right);
    I32(r.bottom);
  }
  // Inclusive bounds of a right/bottom-exclusive rectangle.
  void Bounds(const Rect& r0) {
    Rect r = r0.Normalized();
    RectL(Rect{r.left, r.top, std::max(r.left, r.right - 1), std::max(r.top, r.bottom - 1)});
  }

  std::uint32_t AllocHandle() {
    for (std::size_t i = 1; i < used_.size(); ++i)
      if (!used_[i]) {
        used_[i] = true;
        return static_cast<std::uint32_t>(i);
      }
    used_.push_back(true);
    if (used_.size() == 1) used_.push_back(true);
    return static_cast<std::uint32_t>(used_.size() - 1);
  }
  void Release(std::optional<std::uint32_t>& h) {
    if (h && !(*h & 0x80000000u)) {
      Simple(EMR_DELETEOBJECT, {*h});
      used_[*h] = false;
    }
    h.reset();
  }

  void UsePen(const Pen& pen);
  void UseBrush(const Brush& brush);
  void UseFont(const LogFont& font);
  void UseState(const DrawRecord& r);
  void Points(std::uint32_t type16, std::uint32_t type32, const std::vector<Point>& pts);
  void Box(std::uint32_t type, const Rect& r);
  void Blit(const DrawRecord& r);
  void Clip(const DrawRecord& r);
  void Text(const DrawRecord& r);

  int width_, height_, dpi_;
  std::string out_;
  std::uint32_t records_ = 0;
  std::vector<bool> used_{true};  // handle 0 is the metafile itself
  std::optional<Pen> pen_;
  std::optional<Brush> brush_;
  std::optional<LogFont> font_;
  std::optional<std::uint32_t> penHandle_, brushHandle_, fontHandle_;
  std::optional<COLORREF> textColor_, bkColor_;
  std::optional<int> bkMode_, rop2_, polyFill_;
  std::optional<unsigned> textAlign_;
};

void EmfBuilder::Header(const std::string& description) {
  std::u16string desc = Utf8ToUtf16(description);
  desc += u'\0';
  desc += u'\0';
  const int dpi = dpi_ > 0 ? dpi_ : 96;
  const int mmW = MulDiv(width_, 254, dpi * 10), mmH = MulDiv(height_, 254, dpi * 10);
  std::size_t at = Begin(EMR_HEADER);
  Bounds(Rect{0, 0, std::max(1, width_), std::max(1, height_)});
  // Frame in hundredths of a millimetre.
  RectL(Rect{0, 0, MulDiv(width_, 2540, dpi) - 1, MulDiv(height_, 2540, dpi) - 1});
  U32(0x464D4520);  // " EMF"
  U32(0x00010000);
  U32(0);  // total bytes, patched at the end
  U32(0);  // record count, patched
  U16(0);  // handle count, patched
  U16(0);
  U32(static_cast<std::uint32_t>(desc.size()));
  U32(108);  // the description follows the header fields
  U32(0);    // palette entries
  I32(width_);
  I32(height_);
  I32(mmW);
  I32(mmH);
  U32(0);  // pixel format size
  U32(0);  // pixel format offset
  U32(0);  // no OpenGL
  I32(mmW * 1000);
  I32(mmH * 1000);
  for (char16_t c : desc) U16(c);
  End(at);
}

std::string EmfBuilder::Finish() {
  std::size_t at = Begin(EMR_EOF);
  U32(0);   // palette entries
  U32(16);  // palette offset
  U32(20);  // size of this record
  End(at);
  std::uint32_t bytes = static_cast<std::uint32_t>(out_.size());
  std::uint16_t handles = static_cast<std::uint16_t>(std::max<std::size_t>(1, used_.size()));
  std::memcpy(out_.data() + 48, &bytes, 4);
  std::memcpy(out_.data() + 52, &records_, 4);
  std::memcpy(out_.data() + 56, &handles, 2);
  return out_;
}

void EmfBuilder::UsePen(const Pen& pen) {
  if (pen_ && *pen_ == pen) return;
  std::optional<std::uint32_t> old = penHandle_;
  if (pen.IsNull()) {
    Simple(EMR_SELECTOBJECT, {kNullPen});
    penHandle_ = kNullPen;
  } else {
    std::uint32_t h = AllocHandle();
    Simple(EMR_CREATEPEN, {h, pen.style, pen.width, 0, pen.color});
    Simple(EMR_SELECTOBJECT, {h});
    penHandle_ = h;
  }
  Release(old);
  pen_ = pen;
}

void EmfBuilder::UseBrush(const Brush& brush) {
  if (brush_ && *brush_ == brush) return;
  std::optional<std::uint32_t> old = brushHandle_;
  if (brush.IsNull()) {
    Simple(EMR_SELECTOBJECT, {kNullBrush});
    brushHandle_ = kNullBrush;
  } else {
    std::uint32_t h = AllocHandle();
    Simple(EMR_CREATEBRUSHINDIRECT,
           {h, brush.style, brush.color, brush.style == BS_HATCHED ? brush.hatch : 0});
    Simple(EMR_SELECTOBJECT, {h});
    brushHandle_ = h;
  }
  Release(old);
  brush_ = brush;
}

void EmfBuilder::UseFont(const LogFont& f) {
  if (font_ && *font_ == f) return;
  std::optional<std::uint32_t> old = fontHandle_;
  std::uint32_t h = AllocHandle();
  std::size_t at = Begin(EMR_EXTCREATEFONTINDIRECTW);
  U32(h);
  I32(f.height);
  I32(f.width);
  I32(f.escapement);
  I32(f.orientation);
  I32(f.weight);
  out_ += static_cast<char>(f.italic);
  out_ += static_cast<char>(f.underline);
  out_ += static_cast<char>(f.strikeOut);
  out_ += static_cast<char>(f.charSet);
  out_ += static_cast<char>(f.outPrecision);
  out_ += static_cast<char>(f.clipPrecision);
  out_ += static_cast<char>(f.quality);
  out_ += static_cast<char>(f.pitchAndFamily);
  std::u16string face = Utf8ToUtf16(f.faceName);
  face.resize(31);
  for (int i = 0; i < 32; ++i) U16(i < 31 ? face[static_cast<std::size_t>(i)] : 0);
  End(at);
  Simple(EMR_SELECTOBJECT, {h});
  fontHandle_ = h;
  Release(old);
  font_ = f;
}

void EmfBuilder::UseState(const DrawRecord& r) {
  if (textColor_ != r.textColor) Simple(EMR_SETTEXTCOLOR, {r.textColor});
  if (bkColor_ != r.bkColor) Simple(EMR_SETBKCOLOR, {r.bkColor});
  if (bkMode_ != r.bkMode) Simple(EMR_SETBKMODE, {r.bkMode});
  if (rop2_ != r.rop2) Simple(EMR_SETROP2, {r.rop2});
  if (textAlign_ != r.textAlign) Simple(EMR_SETTEXTALIGN, {r.textAlign});
  if (polyFill_ != r.polyFillMode) Simple(EMR_SETPOLYFILLMODE, {r.polyFillMode});
  textColor_ = r.textColor;
  bkColor_ = r.bkColor;
  bkMode_ = r.bkMode;
  rop2_ = r.rop2;
  textAlign_ = r.textAlign;
  polyFill_ = r.polyFillMode;
}

void EmfBuilder::Points(std::uint32_t type16, std::uint32_t type32, const std::vector<Point>& pts) {
  bool small = true;
  Rect b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const auto& p : pts) {
    small = small && p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767;
    b.left = std::min(b.left, p.x);
    b.top = std::min(b.top, p.y);
    b.right = std::max(b.right, p.x);
    b.bottom = std::max(b.bottom, p.y);
  }
  std::size_t at = Begin(small ? type16 : type32);
  RectL(b);
  U32(static_cast<std::uint32_t>(pts.size()));
  for (const auto& p : pts) {
    if (small) {
      U16(static_cast<std::uint16_t>(p.x));
      U16(static_cast<std::uint16_t>(p.y));
    } else {
      I32(p.x);
      I32(p.y);
    }
  }
  End(at);
}

void EmfBuilder::Box(std::uint32_t type, const Rect& r) {
  std::size_t at = Begin(type);
  RectL(r);
  End(at);
}

void EmfBuilder::Text(const DrawRecord& r) {
  UseState(r);
  UseFont(r.font);
  const std::u16string& s = r.text16;
  const std::uint32_t n = static_cast<std::uint32_t>(s.size());
  const std::uint32_t options = r.args.empty() ? 0 : static_cast<std::uint32_t>(r.args[0]);
  const Point p = r.points.empty() ? Point{} : r.points[0];
  int width = 0;
  for (std::size_t i = 1; i < r.args.size(); ++i) width += static_cast<int>(r.args[i]);
  const std::uint32_t stringBytes = (n * 2 + 3) & ~3u;
  const std::uint32_t offString = 76, offDx = offString + stringBytes;
  std::size_t at = Begin(EMR_EXTTEXTOUTW);
  Bounds(Rect{p.x, p.y, p.x + std::max(1, width), p.y + std::max(1, std::abs(r.font.height))});
  U32(1);  // GM_COMPATIBLE
  F32(0);
  F32(0);
  I32(p.x);
  I32(p.y);
  U32(n);
  U32(offString);
  U32(options);
  RectL(r.rect);
  U32(offDx);
  for (char16_t c : s) U16(c);
  while ((out_.size() - at) < offDx) out_ += '\0';
  for (std::uint32_t i = 0; i < n; ++i)
    I32(i + 1 < r.args.size() ? static_cast<int>(r.args[i + 1]) : 0);
  End(at);
}

void EmfBuilder::Blit(const DrawRecord& r) {
  using Op = DrawRecord::Op;
  UseState(r);
  UseBrush(r.brush);
  const Bitmap& src = *r.bitmap;
  auto arg = [&](std::size_t i) { return i < r.args.size() ? r.args[i] : 0; };
  const int sx = static_cast<int>(arg(0)), sy = static_cast<int>(arg(1));
  const int sw = static_cast<int>(arg(2)), sh = static_cast<int>(arg(3));
  std::uint32_t type = EMR_STRETCHBLT, rop = static_cast<std::uint32_t>(arg(4));
  if (r.op == Op::TransparentBlt) type = EMR_TRANSPARENTBLT;
  if (r.op == Op::AlphaBlend) {
    type = EMR_ALPHABLEND;
    rop = static_cast<std::uint32_t>(std::clamp<long long>(arg(4), 0, 255)) << 16;
  }
  const int w = src.Width(), h = src.Height();
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
  const std::uint32_t bitsBytes = rowBytes * static_cast<std::uint32_t>(h);
  std::size_t at = Begin(type);
  Bounds(r.rect);
  I32(r.rect.left);
  I32(r.rect.top);
  I32(r.rect.Width());
  I32(r.rect.Height());
  U32(rop);
  I32(sx);
  I32(sy);
  for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) F32(f);
  U32(r.bkColor);
  U32(0);  // DIB_RGB_COLORS
  U32(108);
  U32(40);
  U32(148);
  U32(bitsBytes);
  I32(sw);
  I32(sh);
  // BITMAPINFOHEADER, then 24-bit rows bottom-up. A monochrome picture is
  // written in the text and background colours it would be drawn in.
  U32(40);
  I32(w);
  I32(h);
  U16(1);
  U16(24);
  U32(0);
  U32(bitsBytes);
  U32(3780);
  U32(3780);
  U32(0);
  U32(0);
  const std::uint32_t fg = Bitmap::ToNative(r.textColor), bg = Bitmap::ToNative(r.bkColor);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = src.Data()[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF;
      if (src.IsMonochrome()) p = p == 0xFFFFFF ? bg : fg;
      out_ += static_cast<char>(p & 0xFF);
      out_ += static_cast<char>((p >> 8) & 0xFF);
      out_ += static_cast<char>((p >> 16) & 0xFF);
    }
    out_.append(rowBytes - static_cast<std::uint32_t>(w) * 3, '\0');
  }
  End(at);
}

void EmfBuilder::Clip(const DrawRecord& r) {
  Simple(EMR_EXTSELECTCLIPRGN, {0, kRgnCopy});
  for (const Region& g : r.clip) {
    const auto& polys = g.Polygons();
    if (polys.size() == 1 && polys[0].size() == 4 && polys[0][0].y == polys[0][1].y &&
        polys[0][1].x == polys[0][2].x && polys[0][2].y == polys[0][3].y &&
        polys[0][3].x == polys[0][0].x) {
      Rect b = g.Bounds();
      Simple(EMR_INTERSECTCLIPRECT, {b.left, b.top, b.right, b.bottom});
      continue;
    }
    Simple(EMR_SETPOLYFILLMODE, {g.EvenOdd() ? ALTERNATE : WINDING});
    polyFill_.reset();
    Simple(EMR_BEGINPATH, {});
    for (const auto& poly : polys)
      if (!poly.empty()) Points(EMR_POLYGON16, EMR_POLYGON, poly);
    Simple(EMR_ENDPATH, {});
    Simple(EMR_SELECTCLIPPATH, {kRgnAnd});
  }
}

void EmfBuilder::Draw(const DrawRecord& r) {
  using Op = DrawRecord::Op;
  switch (r.op) {
    case Op::Polyline:
      UseState(r);
      UsePen(r.pen);
      Points(EMR_POLYLINE16, EMR_POLYLINE, r.points);
      break;
    case Op::Polygon:
      UseState(r);
      UsePen(r.pen);
      UseBrush(r.brush);
      Points(EMR_POLYGON16, EMR_POLYGON, r.points);
      break;
    case Op::Rectangle:
    case Op::Ellipse:
    case Op::RoundRect:
      UseState(r);
      UsePen(r.pen);
      UseBrush(r.brush);
      if (r.op == Op::RoundRect) {
        std::size_t at = Begin(EMR_ROUNDRECT);
        RectL(r.rect);
        I32(r.args.size() > 0 ? static_cast<int>(r.args[0]) : 0);
        I32(r.args.size() > 1 ? static_cast<int>(r.args[1]) : 0);
        End(at);
      } else {
        Box(r.op == Op::Rectangle ? EMR_RECTANGLE : EMR_ELLIPSE, r.rect);
      }
      break;
    case Op::Arc:
    case Op::Pie:
    case Op::Chord: {
      UseState(r);
      UsePen(r.pen);
      UseBrush(r.brush);
      std::size_t at = Begin(r.op == Op::Arc ? EMR_ARC : r.op == Op::Pie ? EMR_PIE : EMR_CHORD);
      RectL(r.rect);
      for (std::size_t i = 0; i < 2; ++i) {
        Point p = i < r.points.size() ? r.points[i] : Point{};
        I32(p.x);
        I32(p.y);
      }
      End(at);
      break;
    }
    case Op::FillRect: {
      // A filled rectangle without a pen, one unit larger to make up for the missing frame.
      DrawRecord copy = r;
      copy.rop2 = R2_COPYPEN;
      UseState(copy);
      UsePen(Pen::Null());
      UseBrush(r.brush);
      Rect b = r.rect.Normalized();
      Box(EMR_RECTANGLE, Rect{b.left, b.top, b.right + 1, b.bottom + 1});
      break;
    }
    case Op::PatBlt: {
      UseState(r);
      UseBrush(r.brush);
      std::size_t at = Begin(EMR_BITBLT);
      Bounds(r.rect);
      I32(r.rect.left);
      I32(r.rect.top);
      I32(r.rect.Width());
      I32(r.rect.Height());
      U32(r.args.empty() ? PATCOPY : static_cast<std::uint32_t>(r.args[0]));
      I32(0);
      I32(0);
      for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) F32(f);
      for (int i = 0; i < 6; ++i) U32(0);  // no source
      End(at);
      break;
    }
    case Op::SetPixel:
      if (!r.points.empty())
        Simple(EMR_SETPIXELV, {r.points[0].x, r.points[0].y, r.args.empty() ? 0 : r.args[0]});
      break;
    case Op::TextOut: Text(r); break;
    case Op::DrawText: break;  // written as the text outputs that follow it
    case Op::BitBlt:
    case Op::StretchBlt:
    case Op::TransparentBlt:
    case Op::AlphaBlend:
      if (r.bitmap && !r.bitmap->IsEmpty()) Blit(r);
      break;
    case Op::GradientFill: {
      const COLORREF top = r.args.size() > 0 ? static_cast<COLORREF>(r.args[0]) : 0;
      const COLORREF bottom = r.args.size() > 1 ? static_cast<COLORREF>(r.args[1]) : 0;
      std::size_t at = Begin(EMR_GRADIENTFILL);
      Bounds(r.rect);
      U32(2);  // vertices
      U32(1);  // one rectangle
      U32(1);  // GRADIENT_FILL_RECT_V
      for (int i = 0; i < 2; ++i) {
        COLORREF c = i == 0 ? top : bottom;
        I32(i == 0 ? r.rect.left : r.rect.right);
        I32(i == 0 ? r.rect.top : r.rect.bottom);
        U16(static_cast<std::uint32_t>(GetRValue(c)) << 8);
        U16(static_cast<std::uint32_t>(GetGValue(c)) << 8);
        U16(static_cast<std::uint32_t>(GetBValue(c)) << 8);
        U16(0);
      }
      U32(0);
      U32(1);
      End(at);
      break;
    }
    case Op::Clip: Clip(r); break;
  }
}

} // namespace

std::string EncodeEmf(const RecordingCanvas& drawing, const std::string& description) {
  EmfBuilder b(drawing.GetDeviceCaps(HORZRES), drawing.GetDeviceCaps(VERTRES),
               drawing.GetDeviceCaps(LOGPIXELSX));
  b.Header(description);
  for (const DrawRecord& r : drawing.Records()) b.Draw(r);
  return b.Finish();
}

bool WriteEmf(const RecordingCanvas& drawing, const std::string& path,
              const std::string& description, std::string* error) {
  return SaveFileAtomic(path, EncodeEmf(drawing, description), error);
}

} // namespace pv::gfx
