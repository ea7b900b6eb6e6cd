//===- platform/theme/PlatTheme.cpp - The look of frames, buttons ----------===//
#include "platform/theme/PlatTheme.h"
#include "platform/theme/PlatThemeControls.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <utility>
#include <vector>

namespace plat {

namespace {

// One size and the metrics that have it. Unused slots are filled with 0, and 0 is itself a metric
// (15 in the aqua table), so a row without its -1 would wrongly answer for metric 0. Twelve slots
// leave room for eleven metrics and the end mark.
struct MetricRow {
  int32_t value;
  int32_t metrics[12];
};

// Aqua and plain answers: each row lists the metrics of one value, -1 ends.
constexpr MetricRow kAqua[] = {
    {-1, {13, -1}},
    {1, {5, 6, 14, 61, 62, -1}},
    {2, {4, 60, -1}},
    {3, {8, 12, -1}},
    {4, {7, 44, 48, 59, -1}},
    {5, {42, 46, -1}},
    {6, {56, 57, -1}},
    {8, {29, -1}},
    {10, {16, 37, -1}},
    {11, {1, 39, -1}},
    {12, {11, 58, -1}},
    {13, {25, 26, 28, 49, 54, -1}},
    {14, {51, 53, 55, -1}},
    {15, {0, 36, 38, 43, 47, -1}},
    {16, {21, 32, -1}},
    {17, {20, 23, 24, 31, 34, 35, -1}},
    {18, {2, 3, 50, 52, -1}},
    {19, {15, -1}},
    {20, {17, 18, 19, 30, 33, -1}},
    {21, {22, 27, -1}},
    {22, {41, 45, -1}},
    {23, {10, -1}},
    {25, {40, -1}},
};
// A shorter table than the aqua one: metric 61 is 1 there and unknown here. Metrics found in both
// may differ, as 5 does: 1 for aqua, 2 for plain.
constexpr MetricRow kPlain[] = {
    {1, {9, -1}},           {2, {4, 5, 6, 8, -1}}, {3, {7, 12, -1}},
    {5, {13, -1}},          {11, {1, -1}},         {12, {2, 3, 11, 16, 21, 25, 26, 36, 52, 53, -1}},
    {14, {50, 51, 58, -1}}, {16, {0, 15, -1}},     {20, {19, 32, -1}},
    {21, {10, -1}},
};

template <std::size_t N> bool Find(const MetricRow (&rows)[N], int32_t metric, int32_t* size) {
  for (const MetricRow& row : rows)
    for (int32_t m : row.metrics) {
      // Testing for the end mark before comparing keeps a request for metric -1 from matching the
      // mark itself.
      if (m < 0)
        break;
      if (m == metric) {
        *size = row.value;
        return true;
      }
    }
  return false;
}

// Widens an 8-bit level to the 16 bits of a colour channel. Times 257 repeats the byte, so 0x8E
// becomes 0x8E8E and 0xFF reaches the full 0xFFFF; a shift by 8 would stop at 0xFF00.
constexpr RGBColor Grey(uint8_t l) {
  return {static_cast<uint16_t>(l * 257), static_cast<uint16_t>(l * 257),
          static_cast<uint16_t>(l * 257)};
}
constexpr RGBColor Rgb(uint32_t c) {
  return {static_cast<uint16_t>(((c >> 16) & 0xFF) * 257),
          static_cast<uint16_t>(((c >> 8) & 0xFF) * 257), static_cast<uint16_t>((c & 0xFF) * 257)};
}

constexpr RGBColor kFocus = Rgb(0x7DA3D0);
constexpr RGBColor kFrameDark = Grey(0x8E);
constexpr RGBColor kFrameLight = Grey(0xC6);
constexpr RGBColor kWhite = Grey(0xFF);
constexpr RGBColor kFace = Grey(0xE8);
constexpr RGBColor kFacePressed = Grey(0xB4);
constexpr RGBColor kFaceDisabled = Grey(0xF2);
constexpr RGBColor kArrow = Grey(0x00);
constexpr RGBColor kArrowDisabled = Grey(0x9A);

bool Inactive(uint32_t state) {
  return state == kThemeStateInactive || state == kThemeStateUnavailable ||
         state == kThemeStateUnavailableInactive;
}

Pattern Solid() {
  Pattern p;
  p.pat.fill(0xFF);
  return p;
}

// Paints a region in one colour, leaving the port's pen as it was.
void PaintColor(CGrafPtr port, RgnHandle rgn, const RGBColor& c) {
  // Colour, pattern and mode are read before anything changes and put back at the end. patCopy
  // with the solid pattern replaces what is there, whatever mode the caller had set.
  PenState saved;
  GetPenState(port, &saved);
  RGBColor fore;
  GetForeColor(port, &fore);
  RGBForeColor(port, c);
  PenPat(port, Solid());
  PenMode(port, patCopy);
  PaintRgn(port, rgn);
  RGBForeColor(port, fore);
  PenPat(port, saved.pnPat);
  PenMode(port, saved.pnMode);
}

void PaintRect32(CGrafPtr port, int32_t l, int32_t t, int32_t r, int32_t b, const RGBColor& c) {
  // An empty or reversed rectangle paints nothing, so callers can inset tiny bounds without
  // checking. The coordinates are cast, not clamped, and must fit 16 bits.
  if (l >= r || t >= b)
    return;
  Rgn rgn;
  ShapeRect(&rgn, Rect{static_cast<int16_t>(t), static_cast<int16_t>(l), static_cast<int16_t>(b),
                       static_cast<int16_t>(r)});
  PaintColor(port, &rgn, c);
}

// A band of the given width around r, outset by `out` (negative: inset).
void Band(CGrafPtr port, const Rect& r, int32_t out, int32_t width, const RGBColor& c) {
  // With r from 10 to 50 across, out 4 and width 3, the band takes columns 6 to 8 on the left and
  // 51 to 53 on the right. An out of 0 puts it on r's own edge pixels.
  const int32_t l = r.left - out, t = r.top - out, rr = r.right + out, b = r.bottom + out;
  if (l >= rr || t >= b)
    return;
  Rgn outer, inner, band;
  ShapeRect(&outer, Rect{static_cast<int16_t>(t), static_cast<int16_t>(l), static_cast<int16_t>(b),
                         static_cast<int16_t>(rr)});
  ShapeRect(&inner, Rect{static_cast<int16_t>(t + width), static_cast<int16_t>(l + width),
                         static_cast<int16_t>(b - width), static_cast<int16_t>(rr - width)});
  DiffRgn(&outer, &inner, &band);
  PaintColor(port, &band, c);
}

} // namespace

bool GetThemeMetric(int32_t metric, bool aqua, int32_t* size) {
  *size = 0;
  return aqua ? Find(kAqua, metric, size) : Find(kPlain, metric, size);
}

void NormalizeThemeDrawingState(CGrafPtr port) {
  PenNormal(port);
  RGBForeColor(port, Grey(0));
  RGBBackColor(port, kWhite);
  BackPat(port, Pattern{});
}

bool GetSystemHighlightColor(bool secondary, uint32_t* rgb) {
  // The palette belongs to the GUI application, so it is not asked before one exists. On every
  // false return *rgb keeps its old value.
  if (rgb == nullptr || QGuiApplication::instance() == nullptr)
    return false;
  const QColor c = QGuiApplication::palette().color(
      secondary ? QPalette::Inactive : QPalette::Active, QPalette::Highlight);
  if (!c.isValid())
    return false;
  *rgb = (static_cast<uint32_t>(c.red()) << 16) | (static_cast<uint32_t>(c.green()) << 8) |
         static_cast<uint32_t>(c.blue());
  return true;
}

// Only brush 0 is refused, and then *color is not written; SetThemePen and SetThemeBackground rely
// on that result to leave the port as it is.
bool GetThemeBrushAsColor(int16_t brush, RGBColor* color) {
  switch (brush) {
  case 0: return false;
  case 1: // dialog background
  case 2: // alert background
  case 3: // modeless dialog background
  case 4: // utility window background
    *color = Grey(0xEC);
    return true;
  case 5: // list view background
    *color = kWhite;
    return true;
  case 6: // list view separator
    *color = Grey(0xD9);
    return true;
  case 7: // list view sort column
    *color = Rgb(0xEDF3FE);
    return true;
  case 8: // focus highlight
    *color = kFocus;
    return true;
  case 14: // document window background
    *color = kWhite;
    return true;
  case -3: // primary highlight
    *color = Rgb(0x3875D7);
    return true;
  case -4: // secondary highlight
    *color = Grey(0xD4);
    return true;
  case -1: // black
    *color = Grey(0);
    return true;
  case -2: // white
  default: *color = kWhite; return true;
  }
}

bool GetThemeTextColor(int16_t textColor, RGBColor* color) {
  if (textColor == 0)
    return false;
  switch (textColor) {
  case 2:  // dialog inactive
  case 4:  // alert inactive
  case 6:  // modeless dialog inactive
  case 14: // push button inactive
  case 21: // placard inactive
    *color = Grey(0x80);
    return true;
  case -2: // white
    *color = kWhite;
    return true;
  default: *color = Grey(0); return true;
  }
}

void SetThemePen(CGrafPtr port, int16_t brush) {
  RGBColor c;
  if (GetThemeBrushAsColor(brush, &c)) {
    RGBForeColor(port, c);
    PenPat(port, Solid());
  }
}

void SetThemeBackground(CGrafPtr port, int16_t brush) {
  RGBColor c;
  if (GetThemeBrushAsColor(brush, &c)) {
    RGBBackColor(port, c);
    BackPat(port, Pattern{});
  }
}

void SetThemeTextColor(CGrafPtr port, int16_t textColor) {
  RGBColor c;
  if (GetThemeTextColor(textColor, &c))
    RGBForeColor(port, c);
}

void ApplyThemeBackground(CGrafPtr port, uint32_t kind, const Rect& bounds, uint32_t state) {
  (void)bounds;
  // Kind 0 is white in every state; any other kind takes 0xF0 when inactive or unavailable and
  // 0xE8 otherwise. Only the port's background settings change, and no pixel is painted here.
  RGBColor c = kind == 0 ? kWhite : (Inactive(state) ? Grey(0xF0) : Grey(0xE8));
  RGBBackColor(port, c);
  BackPat(port, Pattern{});
}

void DrawThemeFocusRect(CGrafPtr port, const Rect& r, bool focused) {
  if (!focused)
    return;
  // Out 4 equals the aqua value of metric 7, so a wider ring here needs the table changed with it.
  // The second band fills the one pixel next to r that the first leaves free.
  Band(port, r, 4, 3, kFocus); // outside r by 2 to 4 pixels
  Band(port, r, 1, 1, Rgb(0xA8C4E4));
}

void DrawThemeEditTextFrame(CGrafPtr port, const Rect& r, uint32_t state) {
  Band(port, r, 1, 1, Inactive(state) ? kFrameLight : kFrameDark);
}

void DrawThemeGenericWell(CGrafPtr port, const Rect& r, uint32_t state, bool fillCenter) {
  // Three one-pixel bands from the outside in, 3 pixels together, as the aqua table gives for
  // metric 8. The centre is filled last and only on request, so a caller with its own content
  // keeps it.
  Band(port, r, 3, 1, kFrameDark);
  Band(port, r, 2, 1, kFrameLight);
  Band(port, r, 1, 1, kWhite);
  if (fillCenter)
    PaintRect32(port, r.left, r.top, r.right, r.bottom, Inactive(state) ? kFaceDisabled : kWhite);
}

void DrawThemeListBoxFrame(CGrafPtr port, const Rect& r, uint32_t state) {
  Band(port, r, 1, 1, Inactive(state) ? kFrameLight : kFrameDark);
}

void DrawThemePlacard(CGrafPtr port, const Rect& r, uint32_t state) {
  Band(port, r, 0, 1, kFrameDark);
  PaintRect32(port, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1,
              Inactive(state) ? kFaceDisabled : kFace);
}

void DrawThemePrimaryGroup(CGrafPtr port, const Rect& r, uint32_t state) {
  Band(port, r, 0, 1, Inactive(state) ? kFrameLight : Grey(0xB4));
}

void DrawThemeSecondaryGroup(CGrafPtr port, const Rect& r, uint32_t state) {
  Band(port, r, 0, 1, Inactive(state) ? Grey(0xDC) : kFrameLight);
}

void DrawThemeSeparator(CGrafPtr port, const Rect& r, uint32_t state) {
  const RGBColor c = Inactive(state) ? kFrameLight : kFrameDark;
  // The longer side decides the direction, and a square counts as horizontal. The line is one
  // pixel at the top or left edge, whatever the thickness of r: 100 by 4 paints only the top row.
  if (r.right - r.left >= r.bottom - r.top)
    PaintRect32(port, r.left, r.top, r.right, r.top + 1, c);
  else
    PaintRect32(port, r.left, r.top, r.left + 1, r.bottom, c);
}

void DrawThemeModelessDialogFrame(CGrafPtr port, const Rect& r, uint32_t state) {
  Band(port, r, 0, 1, Inactive(state) ? kFrameLight : kFrameDark);
}

bool GetThemeButtonMargins(uint16_t kind, uint32_t, uint16_t, int16_t outset[4], int16_t inset[4]) {
  for (int i = 0; i < 4; ++i)
    outset[i] = inset[i] = 0;
  switch (kind) {
  case kThemeBevelButton:
  case kThemeSmallBevelButton:
    // A one-pixel frame and one pixel of face around the content; nothing
    // is painted outside the bounds.
    for (int i = 0; i < 4; ++i)
      inset[i] = 2;
    return true;
  case kThemePopupButton:
    // The arrows take the 20 pixels at the right end.
    inset[0] = 6;
    inset[1] = 2;
    inset[2] = 20;
    inset[3] = 2;
    return true;
  // The control kinds fill the arrays themselves; a kind unknown there too leaves them zero and
  // gives false.
  default: return GetThemeControlMargins(kind, outset, inset);
  }
}

void DrawThemeButton(CGrafPtr port, const Rect& r, uint16_t kind, uint32_t state, uint16_t value) {
  if (kind != kThemeBevelButton && kind != kThemeSmallBevelButton && kind != kThemePopupButton)
    return;
  // A non-zero value keeps a bevel button down; for the pop-up the value does not matter. Disabled
  // wins over both when the face is chosen.
  const bool pressed = state == kThemeStatePressed || (value != 0 && kind != kThemePopupButton);
  const bool disabled = state == kThemeStateUnavailable || state == kThemeStateUnavailableInactive;
  const RGBColor face = disabled ? kFaceDisabled : (pressed ? kFacePressed : kFace);
  Band(port, r, 0, 1, disabled ? kFrameLight : kFrameDark);
  PaintRect32(port, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, face);
  if (kind != kThemePopupButton)
    return;
  // The arrows at the right end: up and down, 7 wide, around the middle.
  const RGBColor arrow = disabled ? kArrowDisabled : kArrow;
  // The middle of the 20-pixel strip that GetThemeButtonMargins reserves at the right, so the two
  // must change together.
  const int32_t cx = r.right - 10, cy = (r.top + r.bottom) / 2;
  for (int32_t i = 0; i < 4; ++i) {
    // For i from 0 to 3 the upper rows run from cy - 5 to cy - 2 with widths 1, 3, 5 and 7; the
    // lower triangle mirrors them from cy + 4 back to cy + 1, which leaves two empty rows between.
    PaintRect32(port, cx - i, cy - 5 + i, cx + i + 1, cy - 4 + i, arrow);
    PaintRect32(port, cx - i, cy + 4 - i, cx + i + 1, cy + 5 - i, arrow);
  }
}

void PlotIconRef(CGrafPtr port, const Rect& r, const std::string& name) {
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  const int32_t side = std::min(w, h);
  if (side <= 0 || name.empty() ||
      qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return;
  const QIcon icon = QIcon::fromTheme(QString::fromStdString(name));
  if (icon.isNull())
    return;
  QImage image = icon.pixmap(QSize(side, side)).toImage();
  if (image.isNull())
    return;
  // The pixmap may be smaller than asked, so it is scaled to exactly side by side, the width the
  // copy below reads from each row. Converting last fixes the word layout whatever format the icon
  // had.
  image = image.scaled(side, side).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (int32_t y = 0; y < side; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    std::copy(row, row + side, pixels.begin() + static_cast<std::ptrdiff_t>(y) * side);
  }
  // Centred in r: 40 by 16 gives side 16 and starts 12 pixels in from the left.
  PaintImage(port, r.left + (w - side) / 2, r.top + (h - side) / 2, side, side, pixels.data(),
             side);
}

} // namespace plat
