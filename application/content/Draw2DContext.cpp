//===- application/content/Draw2DContext.cpp - Antialiased drawing of panes ===//
#include "application/content/Draw2DContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PPreferences.h"
#include "formats/pixels/Pixels.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/controls/CListSheet.h"
#include "framework/pixmaps/CPixmap.h"
#include "framework/support/CException.h"
#include "platform/cg/PlatCG.h"
#include "platform/text/PlatFont.h"

namespace KelvraUI {

using Tarvo::CFont;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Text widths remembered per thread before the table starts again.
constexpr size_t kMeasuredWidths = 8192;

plat::cg::CGRect ToCGRect(const CRectL& r) {
  return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.Width()),
          static_cast<float>(r.Height())};
}

// Takes one byte out of an ARGB word as a fraction of 1. The shift picks the byte: 24 alpha, 16
// red, 8 green, 0 blue. For 0xCCA0A0A0 and shift 24 the byte is 204, and 204 / 255 gives 0.8.
float Channel(uint32_t argb, int shift) {
  return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f;
}

// The family, size and style the font draws with.
plat::cg::Font FontOf(const CFont& font) {
  const Tarvo::CFontData& d = font.Data();
  plat::cg::Font f;
  std::string name;
  int16_t size = 0, style = 0;
  // The theme is asked first; code 201 and a failed lookup both end in the else branch, which uses
  // the font's own family, size and style. On the theme path the size comes from the theme and
  // d.size is not read, so a size set on a theme font has no effect here. AdjustThemeFontSize has
  // to turn it into a family font first.
  if (d.themeFont != Tarvo::kThemeFont_None && d.themeFont != 201 &&
      plat::GetThemeFont(d.themeFont, &name, &size, &style)) {
    f.family = name;
    f.size = size;
    // The theme gives the face; a style set on the font (an italic, an
    // underline) is drawn over it.
    f.style = static_cast<int16_t>(style | d.style);
  } else {
    f.family = plat::FMGetFontFamilyName(d.family);
    f.size = d.size;
    f.style = d.style;
  }
  return f;
}

bool HasShadowStyle(const CFont& font) {
  return (font.GetStyle() & Tarvo::kStyle_Shadow) != 0;
}

// Codes 2 and 4 both centre, 3 aligns to the end, and any other value, 0 and 1 included, aligns to
// the start. VerticalAlign differs in one point: there 4 is not a centring code and falls to the
// start.
int32_t HorizontalAlign(int32_t code) {
  if (code == 2 || code == 4)
    return plat::cg::Context::kAlignCenter;
  return code == 3 ? plat::cg::Context::kAlignEnd : plat::cg::Context::kAlignStart;
}

int32_t VerticalAlign(int32_t code) {
  if (code == 2)
    return plat::cg::Context::kAlignCenter;
  return code == 3 ? plat::cg::Context::kAlignEnd : plat::cg::Context::kAlignStart;
}

// UTF-8 boundaries of each character and the end.
std::vector<size_t> CharacterStarts(const std::string& s) {
  // Bytes of the form 10xxxxxx continue a character and are passed over. The closing entry makes
  // the character count size() - 1 and lets a caller cut at the end without a special case. For
  // "aé", the bytes 61 C3 A9, the result is 0, 1, 3: two characters.
  std::vector<size_t> starts;
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
      starts.push_back(i);
  starts.push_back(s.size());
  return starts;
}

// The callback DrawAxialShading calls for a point t along the axis, 0 at the first colour and 1 at
// the second. info must point to two ARGB words that stay alive for the whole shading. The result
// is in the order red, green, blue, alpha, which is why the shifts end with 24. Alpha from 0x33 to
// 0x00 is 0.2 at t = 0 and 0.1 at t = 0.5.
void EvaluateTwoColorGradient(void* info, float t, float out[4]) {
  const auto* colors = static_cast<const uint32_t*>(info);
  const int shifts[4] = {16, 8, 0, 24};
  for (int i = 0; i < 4; ++i) {
    const float c0 = Channel(colors[0], shifts[i]), c1 = Channel(colors[1], shifts[i]);
    out[i] = c0 + (c1 - c0) * t;
  }
}

// Straight ARGB words of an icon's planes (red, green, blue and alpha).
std::vector<uint32_t> IconWords(const Tarvo::CIcon& icon, int32_t& width, int32_t& height) {
  std::vector<uint32_t> words;
  const Tarvo::CMemoryPixmap* pixmap = icon.Pixmap();
  width = height = 0;
  // Only 8-bit pixmaps with at least three planes are read. Anything else gives no words, with
  // width and height left at 0, so the caller sees an empty picture and not a wrong size.
  if (pixmap == nullptr || pixmap->GetPixBits() != 8 || pixmap->GetPlanes() < 3)
    return words;
  width = pixmap->GetWidth();
  height = pixmap->GetHeight();
  const uint8_t* base = pixmap->Base();
  const uint64_t rowBytes = static_cast<uint64_t>(pixmap->GetRowBytes());
  // The planes follow one another, each rowBytes * height long; a row may be longer than width, so
  // width must not be used for the offsets. With rowBytes 20 and height 16 a plane takes 320
  // bytes: the pixel at x 2, y 1 has its red at 22, green at 342, blue at 662 and alpha at 982.
  // The words themselves are packed without gaps.
  const uint64_t plane = rowBytes * static_cast<uint64_t>(height);
  // Without a fourth plane each pixel is taken as opaque.
  const bool alpha = pixmap->GetPlanes() >= 4;
  words.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint64_t at = static_cast<uint64_t>(y) * rowBytes + static_cast<uint64_t>(x);
      const uint32_t a = alpha ? base[3 * plane + at] : 0xFFu;
      words[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          (a << 24) | (uint32_t(base[at]) << 16) | (uint32_t(base[plane + at]) << 8) |
          base[2 * plane + at];
    }
  return words;
}

// The five rating icons, made on first use and kept.
const Tarvo::CIcon& RatingIcon(const char* name) {
  // The icons are held by pointer so that a reference handed out earlier stays good when the
  // vector grows. DrawKeptIcon depends on this too, since it knows an icon by its address. The
  // list is searched by name from the front, which is cheap for so few entries.
  static std::vector<std::pair<std::string, std::unique_ptr<Tarvo::CIcon>>> icons;
  for (auto& [n, icon] : icons)
    if (n == name)
      return *icon;
  icons.emplace_back(name, std::make_unique<Tarvo::CIcon>(name));
  return *icons.back().second;
}

} // namespace

// Colours ---------------------------------------------------------------------------

uint32_t Draw2DColor::ToARGB() const {
  // Expects channels from 0 to 1. The product is cut, not rounded, so 0.5 becomes 127. Values
  // outside the range are masked and not clamped: 1.1 gives 280, which wraps to 24. The result is
  // opaque whatever the colour was used for.
  auto byte = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 255.0f)) & 0xFFu; };
  return 0xFF000000u | (byte(red) << 16) | (byte(green) << 8) | byte(blue);
}

// Moves each channel the fraction amount towards the given colour: 0 keeps this colour, 1 gives
// the other. Red 0.2 mixed by 0.25 with 1.0 becomes 0.4. Nothing is clamped, so amount should stay
// between 0 and 1 if the result goes to ToARGB.
Draw2DColor Draw2DColor::Mix(float amount, float r, float g, float b) const {
  return {red + (r - red) * amount, green + (g - green) * amount, blue + (b - blue) * amount};
}

// Images and layers -------------------------------------------------------------------

Draw2DImage::Draw2DImage(int32_t kind, int32_t width, int32_t height, int32_t bytesPerRow,
                         const uint8_t* data, bool /*copy*/) {
  Make(kind, width, height, bytesPerRow, data);
}

Draw2DImage::Draw2DImage(const Tarvo::CIcon& icon) {
  int32_t w = 0, h = 0;
  // The words are a local buffer that is gone when the constructor returns, so the image must not
  // go on pointing at them. This is why the picture is built through Make and not through Over.
  const std::vector<uint32_t> words = IconWords(icon, w, h);
  Make(plat::cg::kBitmapARGB, w, h, w * 4, reinterpret_cast<const uint8_t*>(words.data()));
}

Draw2DImage::Draw2DImage(const char* iconName) : Draw2DImage(Tarvo::CIcon(iconName)) {}

Draw2DImage::Draw2DImage(const boost::shared_ptr<Velmira::Pixels>& pixels, bool /*copy*/) {
  // Null pixels stay null here and are caught by the test below together with empty ones. That
  // test has to leave the constructor by an exception, as the code after it reads chunky without
  // asking again.
  boost::shared_ptr<Velmira::Pixels> chunky = pixels ? pixels->ConvertToChunky() : pixels;
  if (!chunky || chunky->Base() == nullptr || chunky->width == 0 || chunky->height == 0) {
    Tarvo::RSThrowNull(nullptr);
  }
  // Chunky samples are bytes, alpha first; drawing takes native words.
  const uint32_t w = chunky->width, h = chunky->height;
  const int32_t channels = chunky->channels;
  std::vector<uint32_t> words(static_cast<size_t>(w) * h);
  for (uint32_t y = 0; y < h; ++y) {
    // Rows are found through rowBytes because they may carry padding, while the words written are
    // packed at w to a row.
    const uint8_t* row = chunky->Base() + static_cast<uint64_t>(y) * chunky->rowBytes;
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = row + static_cast<uint64_t>(x) * static_cast<uint32_t>(channels);
      uint32_t word;
      // The channel count decides the layout: four or more are alpha, red, green, blue, and
      // further ones are ignored; three are an opaque colour; two are alpha and grey; one is an
      // opaque grey. Multiplying by 0x010101 copies the grey into all three colour bytes, so the
      // two bytes 0x80, 0x40 become 0x80404040.
      if (channels >= 4)
        word = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
      else if (channels == 3)
        word = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
      else if (channels == 2)
        word = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) * 0x010101u);
      else
        word = 0xFF000000u | (uint32_t(p[0]) * 0x010101u);
      words[static_cast<size_t>(y) * w + x] = word;
    }
  }
  Make(plat::cg::kBitmapARGB, static_cast<int32_t>(w), static_cast<int32_t>(h),
       static_cast<int32_t>(w * 4), reinterpret_cast<const uint8_t*>(words.data()));
}

void Draw2DImage::Make(int32_t kind, int32_t width, int32_t height, int32_t bytesPerRow,
                       const uint8_t* data) {
  fImage = plat::cg::Image::Make(kind, width, height, bytesPerRow, data, true);
  // An image object with no picture behind it must not exist: GetWidth, GetHeight and the drawing
  // calls use fImage without testing it.
  Tarvo::RSThrowNull(fImage.get());
  fBytesPerRow = bytesPerRow;
}

std::unique_ptr<Draw2DImage> Draw2DImage::Over(int32_t kind, int32_t width, int32_t height,
                                               int32_t bytesPerRow, const uint8_t* data) {
  // Unlike the constructors, this lays the picture over the caller's data, so data has to stay
  // alive and in place for as long as the image is used.
  std::unique_ptr<Draw2DImage> image(new Draw2DImage());
  image->fImage = plat::cg::Image::Over(kind, width, height, bytesPerRow, data, true);
  Tarvo::RSThrowNull(image->fImage.get());
  image->fBytesPerRow = bytesPerRow;
  return image;
}

Draw2DImage::~Draw2DImage() = default;
int32_t Draw2DImage::GetWidth() const { return fImage->Width(); }
int32_t Draw2DImage::GetHeight() const { return fImage->Height(); }

Draw2DLayer::Draw2DLayer(int32_t kind, float alpha, int32_t width, int32_t height,
                         int32_t bytesPerRow, const uint8_t* pixels, Draw2DContext& /*context*/)
    : fAlpha(alpha) {
  // Drawn at once: the caller's pixels outlive the picture made over them.
  auto image = plat::cg::Image::Over(kind, width, height, bytesPerRow, pixels, false);
  Tarvo::RSThrowNull(image.get());
  // The layer gets a surface of its own, the size of the picture, and the picture is drawn into it
  // right away. After the constructor neither the image nor the pixels are needed any more.
  fLayer = plat::cg::Layer::Make(width, height);
  Tarvo::RSThrowNull(fLayer.get());
  fLayer->DrawImage(*image, alpha);
}

Draw2DLayer::Draw2DLayer(const Draw2DImage& image, float alpha) : fAlpha(alpha) {
  fLayer = plat::cg::Layer::Make(image.GetWidth(), image.GetHeight());
  Tarvo::RSThrowNull(fLayer.get());
  fLayer->DrawImage(image.GetImage(), alpha);
}

Draw2DLayer::~Draw2DLayer() = default;

// Construction ---------------------------------------------------------------------------

Draw2DContext::Draw2DContext(Tarvo::CSystemPort& port) : fPort(&port) {
  // fContext may come out empty, here and in the other constructors. The drawing methods test it
  // and then do nothing, so callers can draw without asking whether a context was made.
  fContext = plat::cg::Context::ForPort(port.GetOSPort());
}

Draw2DContext::Draw2DContext(Tarvo::CSystemPort& port, const CRectL& clip) : fPort(&port) {
  // The port's rectangle takes top, left, bottom, right in 16 bits, while CRectL is built as left,
  // top, right, bottom; the order here is deliberate.
  const plat::Rect r{Tarvo::Cut16(clip.top), Tarvo::Cut16(clip.left), Tarvo::Cut16(clip.bottom),
                     Tarvo::Cut16(clip.right)};
  // The rectangle replaces the port's clip: the context is made while the
  // port is clipped to its bounds only.
  plat::CGrafPtr os = port.GetOSPort();
  plat::RgnHandle saved = plat::NewRgn();
  plat::RgnHandle wide = plat::NewRgn();
  // If a region cannot be had or the port has no OS port, the context stays empty and the port's
  // clip is never touched. Otherwise the old clip is put back as soon as the context exists, so
  // other drawing in the port does not see the wide one.
  if (saved != nullptr && wide != nullptr && os != nullptr) {
    plat::GetClip(os, saved);
    plat::Rect bounds;
    plat::GetPortBounds(os, &bounds);
    plat::RectRgn(wide, &bounds);
    plat::SetClip(os, wide);
    fContext = plat::cg::Context::ForPort(os, &r);
    plat::SetClip(os, saved);
  }
  if (saved != nullptr)
    plat::DisposeRgn(saved);
  if (wide != nullptr)
    plat::DisposeRgn(wide);
}

Draw2DContext::Draw2DContext(Tarvo::CListSheet& sheet) : fPort(sheet.GetPort()) {
  // A sheet that is in no port gives a context that draws nothing. Here the port's own clip is
  // left alone while the context is made, unlike in the constructor that takes a clip rectangle.
  if (fPort == nullptr)
    return;
  CRectL view;
  sheet.GetView(view);
  const plat::Rect r{Tarvo::Cut16(view.top), Tarvo::Cut16(view.left), Tarvo::Cut16(view.bottom),
                     Tarvo::Cut16(view.right)};
  fContext = plat::cg::Context::ForPort(fPort->GetOSPort(), &r);
}

Draw2DContext::Draw2DContext(int32_t kind, int32_t width, int32_t height) : fKind(kind) {
  const int32_t bpp = plat::cg::BytesPerPixel(kind);
  if (bpp == 0 || width <= 0 || height <= 0)
    return;
  // The sizes are worked out in 64 bits so that a large width and height cannot wrap before the
  // limits are tested. The row must also fit an int32_t, as that is how it is handed on. At 4
  // bytes a pixel, 1000 by 500 gives rows of 4000 bytes and 2,000,000 bytes in all.
  const uint64_t rowBytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(bpp);
  const uint64_t bytes = rowBytes * static_cast<uint64_t>(height);
  if (rowBytes > INT32_MAX || bytes > Velmira::kMaxPixelsBytes)
    return;
  try {
    // The bitmap starts with all bytes zero, which is fully transparent in a kind that has alpha.
    fBuffer.assign(static_cast<size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    return;
  }
  fContext = plat::cg::Context::ForBitmap(fBuffer.data(), width, height,
                                          static_cast<int32_t>(rowBytes), kind);
  if (!fContext) {
    // The buffer is given back when no context could be made over it. MakeImage and MakePixels
    // take a non-empty fBuffer as the sign of a usable bitmap, so it must not stay filled while
    // the width, height and row length are unset.
    std::vector<uint8_t>().swap(fBuffer);
    return;
  }
  fWidth = width;
  fHeight = height;
  fBytesPerRow = static_cast<int32_t>(rowBytes);
}

// The context draws into fBuffer, so it is let go first, before the members are destroyed in
// whatever order they are declared.
Draw2DContext::~Draw2DContext() { fContext.reset(); }

// State ----------------------------------------------------------------------------------

void Draw2DContext::SetStrokeColor(float r, float g, float b, float a) {
  if (fContext)
    fContext->SetRGBStrokeColor(r, g, b, a);
}
void Draw2DContext::SetStrokeGray(float gray, float alpha) { SetStrokeColor(gray, gray, gray, alpha); }
void Draw2DContext::SetFillColor(float r, float g, float b, float a) {
  if (fContext)
    fContext->SetRGBFillColor(r, g, b, a);
}
void Draw2DContext::SetFillGray(float gray, float alpha) { SetFillColor(gray, gray, gray, alpha); }
void Draw2DContext::SetLineWidth(float width) {
  if (fContext)
    fContext->SetLineWidth(width);
}
void Draw2DContext::SaveState() {
  if (fContext)
    fContext->SaveGState();
}
void Draw2DContext::RestoreState() {
  if (fContext)
    fContext->RestoreGState();
}
void Draw2DContext::Translate(float dx, float dy) {
  if (fContext)
    fContext->TranslateCTM(dx, dy);
}
void Draw2DContext::Scale(float sx, float sy) {
  if (fContext)
    fContext->ScaleCTM(sx, sy);
}
void Draw2DContext::Rotate(float degrees) {
  // The factor is pi / 180, as the context turns by radians: 90 degrees become about 1.5708.
  if (fContext)
    fContext->RotateCTM(degrees * 0.01745329252f);
}
void Draw2DContext::ClearBitmap() {
  if (fContext)
    fContext->ClearRect({0, 0, static_cast<float>(fWidth), static_cast<float>(fHeight)});
}

// Shapes ---------------------------------------------------------------------------------

void Draw2DContext::StrokeLine(const CPointL& from, const CPointL& to) {
  if (!fContext)
    return;
  // Through pixel centres, so a one-pixel line covers one row or column.
  fContext->SetShouldAntialias(false);
  // A line from (0, 10) to (50, 10) runs along y = 10.5 and so fills row 10 alone; without the
  // half pixel it would lie on the border of rows 9 and 10. Antialiasing is on after the call,
  // whatever it was before.
  fContext->BeginPath();
  fContext->MoveToPoint(from.x + 0.5f, from.y + 0.5f);
  fContext->AddLineToPoint(to.x + 0.5f, to.y + 0.5f);
  fContext->StrokePath();
  fContext->SetShouldAntialias(true);
}

void Draw2DContext::FillRect(const CRectL& rect) {
  if (fContext)
    fContext->FillRect(ToCGRect(rect));
}

// The outline is drawn half a pixel inside, so a line of width 1 stays within the rectangle. For
// left 10 and right 20 it runs from 10.5 to 19.5 and covers columns 10 and 19, the first and the
// last.
void Draw2DContext::StrokeRect(const CRectL& rect) {
  if (fContext)
    fContext->StrokeRect({rect.left + 0.5f, rect.top + 0.5f, rect.Width() - 1.0f,
                          rect.Height() - 1.0f});
}

// Adds to the current path and does not start one: the caller calls BeginPath before and fills,
// strokes or clips after. Radius 0 adds the rectangle on whole pixels, fit for filling; any other
// radius moves the outline half a pixel inwards so that a one-pixel stroke falls on the border
// pixels.
void Draw2DContext::AddRoundRectPath(const CRectL& rect, int32_t radius) {
  if (!fContext)
    return;
  if (radius == 0) {
    fContext->AddRect(ToCGRect(rect));
    return;
  }
  const plat::cg::CGRect r{rect.left + 0.5f, rect.top + 0.5f, rect.Width() - 1.0f,
                           rect.Height() - 1.0f};
  float rad = static_cast<float>(radius);
  // The radius is held to half the shorter side, or the corner arcs would overlap. The halves are
  // whole numbers, so a side of 1 brings the radius to 0; the plain rectangle is added then, and
  // the division by rad below is never by zero.
  rad = std::min(rad, static_cast<float>(rect.Height() / 2));
  rad = std::min(rad, static_cast<float>(rect.Width() / 2));
  if (rad <= 0) {
    fContext->AddRect(r);
    return;
  }
  fContext->SaveGState();
  fContext->TranslateCTM(r.x, r.y);
  // The corner is made the unit of length, so each arc has radius 1. A rectangle 101 by 41 with
  // radius 8 leaves r at 100 by 40, hence fw 12.5 and fh 5, and the path starts in the middle of
  // the right side at (12.5, 2.5).
  fContext->ScaleCTM(rad, rad);
  const float fw = r.width / rad, fh = r.height / rad;
  fContext->MoveToPoint(fw, fh / 2);
  fContext->AddArcToPoint(fw, fh, fw / 2, fh, 1);
  fContext->AddArcToPoint(0, fh, 0, fh / 2, 1);
  fContext->AddArcToPoint(0, 0, fw / 2, 0, 1);
  fContext->AddArcToPoint(fw, 0, fw, fh / 2, 1);
  fContext->ClosePath();
  // The scale is undone before anything is stroked; otherwise the line width would be multiplied
  // by the radius. The points added so far keep their places.
  fContext->RestoreGState();
}

void Draw2DContext::FillRoundRect(const CRectL& rect, int32_t radius) {
  if (!fContext)
    return;
  if (radius == 0) {
    FillRect(rect);
    return;
  }
  fContext->BeginPath();
  AddRoundRectPath(rect, radius);
  fContext->FillPath();
}

void Draw2DContext::StrokeRoundRect(const CRectL& rect, int32_t radius) {
  if (!fContext)
    return;
  if (radius == 0) {
    StrokeRect(rect);
    return;
  }
  radius = std::min({radius, rect.Width() / 2, rect.Height() / 2});
  fContext->BeginPath();
  AddRoundRectPath(rect, radius);
  fContext->StrokePath();
}

void Draw2DContext::AddEllipsePath(const CPointL& centre, float radiusX, float radiusY) {
  if (!fContext)
    return;
  // The ellipse is a unit circle under a scaled transform. As in AddRoundRectPath, the state is
  // restored before the caller strokes, so the line has the same width all round.
  fContext->SaveGState();
  fContext->TranslateCTM(static_cast<float>(centre.x), static_cast<float>(centre.y));
  fContext->ScaleCTM(radiusX, radiusY);
  fContext->MoveToPoint(1, 0);
  fContext->AddArc(0, 0, 1, 0, 2 * std::numbers::pi_v<float>, false);
  fContext->ClosePath();
  fContext->RestoreGState();
}

void Draw2DContext::StrokeEllipse(const CRectL& rect) {
  if (!fContext)
    return;
  fContext->BeginPath();
  AddEllipsePath(CPointL(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2),
                 rect.Width() / 2.0f, rect.Height() / 2.0f);
  fContext->StrokePath();
}

void Draw2DContext::FillGradientRoundRect(const CRectL& rect, int32_t radius,
                                          const uint32_t colors[2], uint32_t flags) {
  if (!fContext)
    return;
  fContext->SaveGState();
  fContext->BeginPath();
  AddRoundRectPath(rect, radius);
  // The shading runs from top to bottom and needs the path as a clip, since it would otherwise
  // paint outside the box. With flags 0 or two equal colours there is nothing to shade, and
  // colors[0] alone fills the shape.
  if (flags != 0 && colors[0] != colors[1]) {
    fContext->Clip();
    // A copy, because the shading takes a pointer to data that is not const. It lives on the
    // stack, so it serves only for the length of this call.
    uint32_t pair[2] = {colors[0], colors[1]};
    fContext->DrawAxialShading({static_cast<float>(rect.left), static_cast<float>(rect.top)},
                               {static_cast<float>(rect.left), static_cast<float>(rect.bottom)},
                               EvaluateTwoColorGradient, pair);
  } else {
    fContext->SetRGBFillColor(Channel(colors[0], 16), Channel(colors[0], 8), Channel(colors[0], 0),
                              Channel(colors[0], 24));
    if (radius == 0) {
      // Whole pixels: the same fill without tracing a path.
      fContext->BeginPath();
      fContext->FillRect(ToCGRect(rect));
    } else {
      fContext->FillPath();
    }
  }
  fContext->RestoreGState();
  // The gloss is laid on after the state is restored, so the clip of the first fill no longer
  // applies. It covers the upper half but at most 30 pixels: 20 of a box 40 high, 30 of one 100
  // high. White fades from alpha 0x33, one fifth, to nothing. The inner call passes flags 1, which
  // must not contain kGloss, or the method would call itself without end.
  if ((flags & BoxStyle::kGloss) != 0) {
    CRectL top = rect;
    top.bottom = top.top + std::min((rect.bottom - rect.top) / 2, 30);
    const uint32_t gloss[2] = {0x33FFFFFF, 0x00FFFFFF};
    FillGradientRoundRect(top, radius, gloss, 1);
  }
}

void Draw2DContext::DrawBox(const CRectL& rect, const BoxStyle& style) {
  if (!fContext)
    return;
  SaveState();
  CRectL o = rect;
  // The shadow outline is the same box moved by one pixel right and down, so the box gives up its
  // last column and row to keep both inside rect. For 0, 0, 100, 40 the box becomes 0, 0, 99, 39
  // and the shadow 1, 1, 100, 40.
  if ((style.flags & BoxStyle::kShadowOutline) != 0) {
    o.right -= 1;
    o.bottom -= 1;
  }
  // Fill and border share a rectangle drawn in by half the border width, which keeps a thick line
  // from spilling outwards. The half is a whole number: width 1 moves nothing, width 3 moves it by
  // 1.
  const auto half = static_cast<int32_t>(style.borderWidth / 2);
  const CRectL i(o.left + half, o.top + half, o.right - half, o.bottom - half);
  // The top byte of a colour is its alpha. The fill is left out only when both colours are fully
  // transparent, so a fade from or to nothing is still drawn.
  if ((style.topColor >> 24) != 0 || (style.bottomColor >> 24) != 0) {
    const int32_t radius = std::min(static_cast<int32_t>(style.radius), i.Height() / 2);
    const uint32_t colors[2] = {style.topColor, style.bottomColor};
    FillGradientRoundRect(i, radius, colors, style.flags);
  }
  if ((style.flags & BoxStyle::kShadowOutline) != 0) {
    const CRectL s(o.left + 1, o.top + 1, o.right + 1, o.bottom + 1);
    SetStrokeGray(IsUIDark() ? 0.5f : 0.3f, 0.5f);
    SetLineWidth(1);
    StrokeRoundRect(s, static_cast<int32_t>(style.radius));
  }
  if ((style.borderColor >> 24) != 0) {
    SetStrokeColor(Channel(style.borderColor, 16), Channel(style.borderColor, 8),
                   Channel(style.borderColor, 0), Channel(style.borderColor, 24));
    // Any of these flags replaces the outline: the box then gets single lines and no frame, and
    // borderWidth is not looked at. A borderColor with alpha 0 turns all of them off, the etched
    // line included, though that one uses colours of its own.
    const uint32_t rules = BoxStyle::kTopRule | BoxStyle::kEtchedTop | BoxStyle::kBottomRule;
    if ((style.flags & rules) != 0) {
      SetLineWidth(1);
      if ((style.flags & BoxStyle::kTopRule) != 0)
        StrokeLine(CPointL(rect.left, rect.top), CPointL(rect.right, rect.top));
      if ((style.flags & BoxStyle::kBottomRule) != 0)
        StrokeLine(CPointL(rect.left, rect.bottom), CPointL(rect.right, rect.bottom));
      // Etched means a dark line on the first row and a light one right below it. This comes last
      // because it changes the stroke colour the other two rules need.
      if ((style.flags & BoxStyle::kEtchedTop) != 0) {
        SetStrokeColor(0, 0, 0, 0.36f);
        StrokeLine(CPointL(rect.left, rect.top), CPointL(rect.right, rect.top));
        SetStrokeColor(1, 1, 1, 0.48f);
        StrokeLine(CPointL(rect.left, rect.top + 1), CPointL(rect.right, rect.top + 1));
      }
    } else if (style.borderWidth != 0) {
      SetLineWidth(static_cast<float>(style.borderWidth));
      StrokeRoundRect(i, static_cast<int32_t>(style.radius));
    }
  }
  RestoreState();
}

// Pictures -------------------------------------------------------------------------------

void Draw2DContext::DrawImage(const Draw2DImage& image, const CRectL& rect, float alpha) {
  DrawImageBy(&plat::cg::Context::DrawImage, image, rect, alpha);
}

void Draw2DContext::DrawScaledImage(const Draw2DImage& image, const CRectL& rect, float alpha) {
  DrawImageBy(&plat::cg::Context::DrawScaledImage, image, rect, alpha);
}

// The one body behind DrawImage and DrawScaledImage, which differ just in the context method they
// pass. Alpha is set between save and restore so that it does not carry over to later drawing.
void Draw2DContext::DrawImageBy(void (plat::cg::Context::*draw)(const plat::cg::CGRect&, const plat::cg::Image&),
                                const Draw2DImage& image, const CRectL& rect, float alpha) {
  if (!fContext)
    return;
  fContext->SaveGState();
  fContext->SetAlpha(alpha);
  (fContext.get()->*draw)(ToCGRect(rect), image.GetImage());
  fContext->RestoreGState();
}

bool Draw2DContext::DirectPixels(const CRectL& rect, uint8_t*& pixels, std::size_t& rowBytes) {
  // Without a context the answer is false and pixels and rowBytes keep what the caller had in
  // them, so they are to be read only after true.
  return fContext && fContext->DirectPixels(ToCGRect(rect), pixels, rowBytes);
}

void Draw2DContext::DrawIcon(const Tarvo::CIcon& icon, const CRectL& rect, float alpha) {
  if (!fContext || icon.IsEmpty())
    return;
  // The icon is converted anew on each call, which suits icons that live briefly or change.
  // DrawKeptIcon saves that work for icons that stay.
  const Draw2DImage image(icon);
  DrawImage(image, rect, std::clamp(alpha, 0.0f, 1.0f));
}

void Draw2DContext::DrawKeptIcon(const Tarvo::CIcon& icon, const CRectL& rect, float alpha) {
  if (!fContext || icon.IsEmpty())
    return;
  // The pictures of the kept icons drawn so far on this thread, made once
  // each (a caption may be drawn away from the application's thread).
  thread_local std::vector<std::pair<const Tarvo::CIcon*, std::unique_ptr<Draw2DImage>>> kept;
  const Draw2DImage* image = nullptr;
  // An icon is known by its address, and its picture is kept until the thread ends. So the icon
  // must outlive its use on the thread and must not change: another icon at the same address would
  // be drawn with the old picture. RatingIcon hands out icons that meet this.
  for (const auto& [known, picture] : kept)
    if (known == &icon) {
      image = picture.get();
      break;
    }
  if (image == nullptr) {
    kept.emplace_back(&icon, std::make_unique<Draw2DImage>(icon));
    image = kept.back().second.get();
  }
  DrawImage(*image, rect, std::clamp(alpha, 0.0f, 1.0f));
}

void Draw2DContext::DrawIconCentered(const Tarvo::CIcon& icon, int32_t x, int32_t y, float alpha) {
  const auto w = static_cast<int32_t>(icon.Width()), h = static_cast<int32_t>(icon.Height());
  // The right and bottom edges are counted from the left and top ones and not halved separately,
  // so odd sizes stay whole. An icon 5 wide at x 20 covers 18 to 23.
  DrawIcon(icon, CRectL(x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h), alpha);
}

bool Draw2DContext::DrawLayer(const Draw2DLayer* layer, const CRectL& rect) {
  if (layer == nullptr)
    return false;
  // The answer says whether there was a layer, not whether anything was painted: with a layer but
  // no context it is still true. False tells the caller that it has no layer to draw.
  if (!fContext)
    return true;
  fContext->SaveGState();
  fContext->SetAlpha(layer->GetAlpha());
  fContext->DrawLayerInRect(ToCGRect(rect), layer->GetLayer());
  fContext->RestoreGState();
  return true;
}

std::unique_ptr<Draw2DImage> Draw2DContext::MakeImage() const {
  // Only a context made over its own bitmap has a buffer; one made for a port gives null.
  if (fBuffer.empty())
    return nullptr;
  return std::make_unique<Draw2DImage>(fKind, fWidth, fHeight, fBytesPerRow, fBuffer.data(), true);
}

boost::shared_ptr<Velmira::Pixels> Draw2DContext::MakePixels() const {
  // The loop below reads one 32-bit word per pixel; a context without a buffer or of kind
  // kBitmapRGB gives no pixels.
  if (fBuffer.empty() || fKind == kBitmapRGB)
    return {};
  auto pixels = Velmira::Pixels::Make(static_cast<uint32_t>(fWidth), static_cast<uint32_t>(fHeight),
                                      true, Velmira::kRGB, Velmira::Pixels::kChunky, false, -1, true);
  if (!pixels || pixels->Base() == nullptr)
    return {};
  // Native words become chunky bytes, alpha first.
  for (int32_t y = 0; y < fHeight; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(fBuffer.data() +
                                                        static_cast<size_t>(y) * fBytesPerRow);
    uint8_t* out = pixels->Base() + static_cast<uint64_t>(y) * pixels->rowBytes;
    for (int32_t x = 0; x < fWidth; ++x) {
      // In a kBitmapXRGB word the top byte is not alpha, so it is set to 0xFF and the pixel comes
      // out opaque. The bytes are then taken by shifts, which makes their order independent of the
      // machine: 0x80FF4020 becomes 80, FF, 40, 20.
      const uint32_t w = fKind == kBitmapXRGB ? (row[x] | 0xFF000000u) : row[x];
      out[4 * x] = static_cast<uint8_t>(w >> 24);
      out[4 * x + 1] = static_cast<uint8_t>(w >> 16);
      out[4 * x + 2] = static_cast<uint8_t>(w >> 8);
      out[4 * x + 3] = static_cast<uint8_t>(w);
    }
  }
  return pixels;
}

// Text -----------------------------------------------------------------------------------

int32_t Draw2DContext::GetTextHeight(const CFont& font) { return MeasureTextHeight(font); }

int32_t Draw2DContext::MeasureTextHeight(const CFont& font) {
  // A line's height depends on the font alone; cells ask for it on every
  // draw.
  struct Measured {
    plat::cg::Font font;
    int32_t height;
  };
  thread_local std::vector<Measured> measured;
  const plat::cg::Font f = FontOf(font);
  // A height of -1 means not remembered yet; 0 could be a measured value.
  int32_t h = -1;
  for (const Measured& m : measured)
    if (m.font == f) {
      h = m.height;
      break;
    }
  if (h < 0) {
    int32_t w = 0;
    h = 0;
    plat::cg::TextDimensions(f, "hello world", -1, &w, &h);
    // The table is searched from the front, so it stops growing at 64 fonts. Fonts beyond that are
    // still measured correctly, but again on each call.
    if (measured.size() < 64)
      measured.push_back(Measured{f, h});
  }
  // The shadow's 2 pixels are added on the way out, so the table holds the bare height of the
  // line.
  return h + (HasShadowStyle(font) ? 2 : 0);
}

int32_t Draw2DContext::GetTextWidth(const CString& text, const CFont& font, bool pad) {
  if (text.IsEmpty())
    return 0;
  // A line's width depends on its text and font alone, and cells measure
  // their names on every draw: widths already laid out are remembered.
  thread_local std::unordered_map<std::string, int32_t> measured;
  const plat::cg::Font f = FontOf(font);
  const std::string utf8 = text.UTF8String();
  // The key joins family, size, style and text. The zero bytes and the slash keep the parts apart,
  // so that a family ending in digits cannot be mistaken for another font with a different size.
  // Whatever else comes to affect the width has to go into the key as well.
  std::string key = f.family;
  key += '\0';
  key += std::to_string(f.size);
  key += '/';
  key += std::to_string(f.style);
  key += '\0';
  key += utf8;
  if (const auto found = measured.find(key); found != measured.end())
    return found->second + (pad ? 2 : 0);
  int32_t w = 0, h = 0;
  // Only a successful measurement is remembered. A full table is emptied as a whole, which costs
  // one round of measuring and needs no record of which entry is oldest. The width is stored
  // without padding, so calls with and without pad share an entry.
  if (plat::cg::TextDimensions(f, utf8, -1, &w, &h)) {
    if (measured.size() >= kMeasuredWidths)
      measured.clear();
    measured.emplace(std::move(key), w);
  }
  return w + (pad ? 2 : 0);
}

int32_t Draw2DContext::GetStyledTextWidth(const CString& text, const TextStyle& style) {
  return GetTextWidth(text, style.font, style.shadow != 0);
}

void Draw2DContext::MeasureText(const CString& text, int32_t maxWidth, int32_t maxHeight,
                                const CFont& font, CPointL& size, bool pad) {
  size = CPointL(0, 0);
  if (text.IsEmpty())
    return;
  int32_t w = 0, h = 0;
  // The text is wrapped at maxWidth, unlike in GetTextWidth, where -1 asks for a single line. The
  // height therefore tells how many lines were needed, which is what FitTextWithMiddleEllipsis
  // goes by.
  plat::cg::TextDimensions(FontOf(font), text.UTF8String(), std::max(maxWidth, 0), &w, &h);
  size.x = std::min(w, maxWidth) + (pad ? 2 : 0);
  size.y = std::min(h, maxHeight) + (pad ? 2 : 0);
}

void Draw2DContext::DrawText(const CString& text, const CRectL& rect, const CFont& font,
                             int32_t hAlign, int32_t vAlign, float red, float green, float blue,
                             float alpha, bool shadow, int32_t truncation) {
  if (!fContext || text.IsEmpty() || rect.IsEmpty())
    return;
  // A shadow offset of (2, -2) counts y upwards: 2 right and 2 down.
  if (shadow)
    fContext->SetShadow(2, 2, 0.33f);
  // The context's fill colour is the text's colour from here on; a caller that fills shapes
  // afterwards sets its own again.
  fContext->SetRGBFillColor(red, green, blue, alpha);
  const int32_t mode = truncation == 1   ? plat::cg::Context::kTruncateMiddle
                       : truncation == 2 ? plat::cg::Context::kTruncateEnd
                                         : plat::cg::Context::kTruncateNone;
  fContext->DrawTextBox(text.UTF8String(), ToCGRect(rect), FontOf(font), HorizontalAlign(hAlign),
                        VerticalAlign(vAlign), mode);
}

void Draw2DContext::DrawStyledText(const CString& text, const CRectL& rect, const TextStyle& style) {
  DrawText(text, rect, style.font, style.hAlign, style.vAlign, Channel(style.color, 16),
           Channel(style.color, 8), Channel(style.color, 0), Channel(style.color, 24),
           style.shadow != 0, style.truncation);
}

void Draw2DContext::DrawBlackText(const CString& text, const CRectL& rect, const CFont& font,
                                  int32_t hAlign, int32_t vAlign) {
  DrawText(text, rect, font, hAlign, vAlign, 0, 0, 0, 1, false, 0);
}

void Draw2DContext::TruncateTextMiddle(CString& text, const CRectL& rect, const TextStyle& style) {
  const bool pad = style.shadow != 0;
  // Both sides are compared as unsigned numbers, so a rectangle whose right lies before its left
  // counts as very wide and the text is left as it is.
  const int32_t available = rect.right - rect.left;
  if (static_cast<uint32_t>(GetTextWidth(text, style.font, pad)) <= static_cast<uint32_t>(available))
    return;
  text = BrowserCell::FitTextWithMiddleEllipsis(*this, text, CString(), style.font, available, 1,
                                                pad);
}

CString BrowserCell::FitTextWithMiddleEllipsis(Draw2DContext& context, const CString& name,
                                               const CString& suffix, const Tarvo::CFont& font,
                                               int32_t width, int32_t lines, bool pad) {
  const int32_t limit = std::max(width - 2, 1);
  const int32_t height = context.GetTextHeight(font) * std::max(lines, 1);
  CPointL size;
  // A candidate fits when, wrapped at limit, it is no higher than the allowed lines. The lambda
  // leaves its measurement in size, which the last loop reads, so the call to fits must come
  // before the test of size.x.
  auto fits = [&](const CString& candidate) {
    context.MeasureText(candidate, limit, 32000, font, size, pad);
    return size.y <= height;
  };
  const CString whole = CString::FromUTF8(name.UTF8String() + suffix.UTF8String());
  if (fits(whole))
    return whole;
  const CString ellipsis = CString("$$$/Tarvo/Ellipsis=...").ConvertZString();
  const std::string utf8 = name.UTF8String();
  const std::vector<size_t> starts = CharacterStarts(utf8);
  // The number of characters; starts has one entry more, for the end of the text.
  const int64_t n = static_cast<int64_t>(starts.size()) - 1;
  CString best;
  int64_t step = 1;
  // The search looks for the largest number k of characters that can be kept, from 1 to n - 1. It
  // begins with the greatest power of two below n and halves it each round, adding it to kept
  // whenever the result still fits. For n = 10 the steps are 8, 4, 2, 1. It relies on a text with
  // more characters kept never needing less room.
  while (2 * step < n)
    step *= 2;
  int64_t kept = 0;
  while (step > 0) {
    const int64_t k = kept + step;
    if (k < n) {
      // The odd character goes to the front: with n = 10 and k = 5 the first three and the last
      // two stay around the ellipsis. Cutting at entries of starts keeps multi-byte characters
      // whole. The suffix is always kept in full.
      const int64_t head = (k + 1) / 2, tail = k / 2;
      const CString c = CString::FromUTF8(
          utf8.substr(0, starts[static_cast<size_t>(head)]) + ellipsis.UTF8String() +
          utf8.substr(starts[static_cast<size_t>(n - tail)]) + suffix.UTF8String());
      if (fits(c)) {
        best = c;
        kept = k;
      }
    }
    step /= 2;
  }
  if (!best.IsEmpty())
    return best;
  // Not even one character of the name fits. The ellipsis with the suffix is tried next, then the
  // ellipsis alone; an empty string means that there is no room for either.
  for (const CString& c :
       {CString::FromUTF8(ellipsis.UTF8String() + suffix.UTF8String()), ellipsis})
    if (fits(c) && size.x <= limit)
      return c;
  return CString();
}

void Draw2DContext::DrawRejectLabel(const CRectL& rect, bool highlighted) {
  const CString reject = CString("$$$/Kelvra/BrowserPane/RejectRating=Reject").ConvertZString();
  const CFont* font = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UISmallBold);
  // Without the small bold font the label is drawn with a default CFont, so the word still
  // appears.
  const CFont f = font != nullptr ? *font : CFont();
  if (highlighted)
    DrawText(reject, rect, f, 2, 2, 1, 1, 1, 1, false, 2);
  else
    DrawText(reject, rect, f, 2, 2, 1.0f, 0.2f, 0.2f, 1, false, 2);
}

int32_t Draw2DContext::GetRatingGlyphsWidth(int32_t count, int32_t variant) {
  const Tarvo::CIcon& star = RatingIcon(variant == 1 ? "P_RatingAdd_White_N" : "P_RatingAdd_N");
  // The 2 pixels lie between the icons and not after the last one. Five stars 12 wide take 5 * 14
  // - 2 = 68. count should be at least 1, as 0 gives -2.
  return count * (static_cast<int32_t>(star.Width()) + 2) - 2;
}

void Draw2DContext::DrawRatingGlyphs(int32_t rating, const CRectL& rect, int32_t variant,
                                     bool dotsWhenActive, bool clearWhenActive, bool active,
                                     bool alwaysClear, bool centred, bool alwaysDots) {
  const Tarvo::CIcon& star = RatingIcon(variant == 1 ? "P_RatingAdd_White_N" : "P_RatingAdd_N");
  const Tarvo::CIcon& dot = RatingIcon(variant == 1 ? "P_RatingNone_White_N" : "P_RatingNone_N");
  const Tarvo::CIcon& clear = RatingIcon("P_RatingClear_N");
  const auto sw = static_cast<int32_t>(star.Width()), sh = static_cast<int32_t>(star.Height());
  // Room for five icons is taken whatever the rating, so the stars keep their places when it
  // changes. Centred in a width of 100 with stars 12 wide, the row starts 16 from the left.
  const int32_t total = GetRatingGlyphsWidth(5, variant);
  int32_t x = centred ? rect.left + (rect.Width() - total) / 2 : rect.left + 7;
  const int32_t top = rect.top + (rect.Height() - sh) / 2;
  // The clear icon stands to the left of the row and is not counted in its width, so it does not
  // push the stars aside. Without alwaysClear it needs an active cell and a rating to clear.
  if ((clearWhenActive && active && rating > 0) || alwaysClear) {
    const int32_t cx = x - (static_cast<int32_t>(clear.Width()) + 2);
    DrawKeptIcon(clear, CRectL(cx, top, cx + sw, top + sh), 1);
  }
  for (int32_t position = 1; position <= 5; ++position) {
    const CRectL cell(x, top, x + sw, top + sh);
    // Positions up to the rating get a star. The rest get a dot or stay blank, but x moves on
    // either way, so the spacing holds.
    if (position <= rating)
      DrawKeptIcon(star, cell, 1);
    else if ((dotsWhenActive && active) || alwaysDots)
      DrawKeptIcon(dot, cell, 1);
    x += sw + 2;
  }
}

void Draw2DContext::DrawPendingRatingGlyphs(int32_t rating, const CRectL& rect, int32_t variant) {
  const Tarvo::CIcon& star = RatingIcon(variant == 1 ? "P_RatingAdd_White_N" : "P_RatingAdd_N");
  const Tarvo::CIcon& dot = RatingIcon(variant == 1 ? "P_RatingNone_White_N" : "P_RatingNone_N");
  const auto sw = static_cast<int32_t>(star.Width()), sh = static_cast<int32_t>(star.Height());
  int32_t x = rect.left + (rect.Width() - GetRatingGlyphsWidth(5, variant)) / 2;
  const int32_t top = rect.top + (rect.Height() - sh) / 2;
  // Same places as the centred row of DrawRatingGlyphs, so nothing jumps when the rating is
  // settled. The stars are faint here and the dots are drawn without any condition.
  for (int32_t position = 1; position <= 5; ++position) {
    const CRectL cell(x, top, x + sw, top + sh);
    if (position <= rating)
      DrawKeptIcon(star, cell, 0.4f);
    else
      DrawKeptIcon(dot, cell, 1);
    x += sw + 2;
  }
}

void Draw2DContext::DrawLabelBadge(const CString& labelText, const CRectL& rect, const CFont& font,
                                   bool drawText, bool darkText) {
  PPreferences* prefs = GetPreferences();
  if (labelText.IsEmpty() || (prefs != nullptr && !prefs->GetShowLabels()))
    return;
  // Each row below holds the outline's red, green and blue and then the fill's. Without
  // preferences, or with an index outside 0 to 5, the first row is used, so a label the
  // preferences do not know still shows as a grey badge.
  const int index = prefs != nullptr ? prefs->FindLabelIndex(labelText) : 0;
  static const uint8_t kColors[6][6] = {
      {137, 137, 137, 243, 243, 243}, {139, 67, 69, 247, 50, 50},  {139, 141, 69, 246, 247, 50},
      {75, 132, 88, 75, 223, 99},     {77, 125, 132, 80, 207, 218}, {114, 67, 143, 180, 50, 247}};
  const uint8_t* c = kColors[(index >= 0 && index <= 5) ? index : 0];
  SetLineWidth(1);
  SetStrokeColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1);
  SetFillColor(c[3] / 255.0f, c[4] / 255.0f, c[5] / 255.0f, 1);
  const int32_t radius = (rect.bottom - rect.top) / 2;
  // Half the height as radius gives the badge round ends. The joint path is traced only if the
  // radius AddRoundRectPath arrives at is above 0; a badge too small for that is filled and
  // stroked separately, each with its own handling of radius 0.
  if (fContext && std::min({radius, rect.Width() / 2, rect.Height() / 2}) > 0) {
    // The pill and its outline: one path, traced once.
    fContext->BeginPath();
    AddRoundRectPath(rect, radius);
    fContext->FillStrokePath();
  } else {
    FillRoundRect(rect, radius);
    StrokeRoundRect(rect, radius);
  }
  if (drawText) {
    const float v = darkText ? 0.0f : 1.0f;
    DrawText(labelText, CRectL(rect.left + 3, rect.top, rect.right - 3, rect.bottom), font, 2, 2, v,
             v, v, 1, false, 2);
  }
}

void Draw2DContext::DrawLabelBadge(const CString& labelText, const CRectL& rect, bool drawText,
                                   bool darkText) {
  const CFont* font = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UISmall);
  DrawLabelBadge(labelText, rect, font != nullptr ? *font : CFont(), drawText, darkText);
}

void Draw2DContext::DrawMessageBox(const CString& text, const CString& subText, const CRectL& rect,
                                   bool wrapSubText) {
  TextStyle main = GetPlacardTextStyle();
  TextStyle sub = main;
  sub.color = 0x7FFFFFFF;
  AdjustThemeFontSize(sub.font, -2);
  int32_t w = GetTextWidth(text, main.font, false);
  int32_t h = GetTextHeight(main.font);
  // The 16 is the margin of 8 on both sides. If the text is too wide, it takes over the second
  // line's style, colour included, and that line becomes smaller still, so the two keep their
  // order of size. If it is too wide even then, nothing is drawn.
  if (rect.Width() < w + 16) {
    main = sub;
    w = GetTextWidth(text, main.font, false);
    h = GetTextHeight(main.font);
    AdjustThemeFontSize(sub.font, -1);
  }
  if (rect.Width() < w + 16)
    return;
  int32_t sw = 0, sh = 0;
  if (!subText.IsEmpty()) {
    // Wrapped, the second line adapts to the width of the first and grows downwards; unwrapped, it
    // stays on one line and may widen the box.
    if (wrapSubText) {
      CPointL size;
      MeasureText(subText, w - 4, rect.Height(), sub.font, size, false);
      sw = size.x;
      sh = size.y;
    } else {
      sw = GetTextWidth(subText, sub.font, false);
      sh = GetTextHeight(sub.font);
      w = std::max(w, sw);
    }
    // The gap between the two texts is counted into sh. With a main line of 18 and a second of 13,
    // sh is 16 and the box is 18 + 16 + 16 = 50 high; without a second text it is 34.
    sh += 3;
  }
  const int32_t boxWidth = w + 20, boxHeight = h + sh + 16;
  const int32_t left = rect.left + rect.Width() / 2 - boxWidth / 2;
  const int32_t top = rect.top + rect.Height() / 2 - boxHeight / 2;
  const CRectL box(left, top, left + boxWidth, top + boxHeight);
  DrawBox(box, GetPlacardFill());
  if (subText.IsEmpty()) {
    DrawStyledText(text, CRectL(box.left + 8, box.top + 8, box.right - 8, box.bottom - 8), main);
    return;
  }
  // The main text gets a rectangle exactly one line high, so that the second can be placed from
  // its bottom edge.
  const CRectL line(box.left + 8, box.top + 8, box.right - 8, box.top + 8 + h);
  DrawStyledText(text, line, main);
  DrawStyledText(subText, CRectL(line.left, line.bottom + 3, line.right, line.bottom + 3 + sh), sub);
}

// Fonts ----------------------------------------------------------------------------------

namespace {

// A theme font becomes the family font it stands for.
void MakeFamilyFont(CFont& font) {
  const Tarvo::CFontData& d = font.Data();
  // Fonts that are family fonts already are left alone, so the functions below can be applied one
  // after another. A theme font the platform cannot resolve also stays as it is.
  if (d.themeFont == Tarvo::kThemeFont_None)
    return;
  std::string name;
  int16_t size = 0, style = 0;
  if (!plat::GetThemeFont(d.themeFont, &name, &size, &style))
    return;
  font = CFont(plat::FMGetFontFamilyFromName(name), size, style);
}

} // namespace

void AdjustThemeFontSize(CFont& font, int32_t delta) {
  // A delta of 0 returns before the conversion, so the font goes on following the theme. The size
  // has no lower limit here; callers keep the sum above zero.
  if (delta == 0)
    return;
  MakeFamilyFont(font);
  font.SetSize(font.GetSize() + delta);
}

void SetThemeFontBold(CFont& font, bool on) {
  // The conversion has to come first. FontOf joins a theme font's own style with the one set on
  // it, so a bold that comes from the theme could not be switched off; in a family font the style
  // set here is the whole style.
  MakeFamilyFont(font);
  Tarvo::CFlags<unsigned long> style = font.GetStyle();
  style.Set(Tarvo::kStyle_Bold, on);
  font.SetStyle(style);
}

void SetThemeFontItalic(CFont& font, bool on) {
  MakeFamilyFont(font);
  Tarvo::CFlags<unsigned long> style = font.GetStyle();
  style.Set(Tarvo::kStyle_Italic, on);
  font.SetStyle(style);
}

} // namespace KelvraUI
