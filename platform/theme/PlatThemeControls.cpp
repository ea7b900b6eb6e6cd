//===- platform/theme/PlatThemeControls.cpp - System controls' look -------===//
#include "platform/theme/PlatThemeControls.h"

#include <algorithm>
#include <cmath>

#include "platform/rgn/PlatRgn.h"
#include "platform/text/PlatFont.h"

namespace plat {
namespace {

constexpr RGBColor ThemeControlsGrey(uint8_t l) {
  return {static_cast<uint16_t>(l * 257), static_cast<uint16_t>(l * 257),
          static_cast<uint16_t>(l * 257)};
}
constexpr RGBColor ThemeControlsRgb(uint32_t c) {
  return {static_cast<uint16_t>(((c >> 16) & 0xFF) * 257),
          static_cast<uint16_t>(((c >> 8) & 0xFF) * 257), static_cast<uint16_t>((c & 0xFF) * 257)};
}

// Clamps instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536 and turn
// the rectangle inside out.
int16_t S16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

void PaintShape(CGrafPtr port, RgnHandle rgn, const RGBColor& c) {
  PenState saved;
  GetPenState(port, &saved);
  RGBColor fore;
  GetForeColor(port, &fore);
  RGBForeColor(port, c);
  Pattern solid;
  solid.pat.fill(0xFF);
  PenPat(port, solid);
  PenMode(port, patCopy);
  PaintRgn(port, rgn);
  RGBForeColor(port, fore);
  PenPat(port, saved.pnPat);
  PenMode(port, saved.pnMode);
}

void Fill(CGrafPtr port, int32_t l, int32_t t, int32_t r, int32_t b, const RGBColor& c) {
  // Right and bottom are exclusive, and an empty or reversed rectangle draws nothing. The
  // functions below lean on this for clipped stripes, a progress bar at 0 and bounds too small for
  // an inset face.
  if (l >= r || t >= b)
    return;
  Rgn rgn;
  ShapeRect(&rgn, Rect{S16(t), S16(l), S16(b), S16(r)});
  PaintShape(port, &rgn, c);
}

void Frame(CGrafPtr port, int32_t l, int32_t t, int32_t r, int32_t b, const RGBColor& c) {
  Fill(port, l, t, r, t + 1, c);
  Fill(port, l, b - 1, r, b, c);
  Fill(port, l, t + 1, l + 1, b - 1, c);
  Fill(port, r - 1, t + 1, r, b - 1, c);
}

void Title(CGrafPtr port, const std::string& title, int32_t l, int32_t t, int32_t r, int32_t b,
           int16_t just, const ThemeControlLook& look, const RGBColor& colour) {
  if (title.empty() || l >= r || t >= b)
    return;
  const TextState savedText = GetTextState(port);
  RGBColor fore;
  GetForeColor(port, &fore);
  // The font must be set on the port before measuring, since the size of the title depends on it.
  // A look without a positive size gets 13.
  TextFont(port, look.font);
  TextSize(port, look.size > 0 ? look.size : 13);
  TextFace(port, look.face);
  TextMode(port, 1);
  RGBForeColor(port, colour);
  int32_t w = 0, h = 0;
  if (GetThemeTextDimensions(port, title, -1, &w, &h)) {
    // Centres the text: 15 pixels of text in a box 20 high start 2 below its top. Text taller than
    // the box starts at the top and its rectangle ends at b, so it is not moved up.
    const int32_t top = t + std::max<int32_t>(0, (b - t - h) / 2);
    DrawThemeTextBox(port, title, Rect{S16(top), S16(l), S16(std::min(b, top + h)), S16(r)}, false,
                     just);
  }
  RGBForeColor(port, fore);
  TextFont(port, savedText.font);
  TextSize(port, savedText.size);
  TextFace(port, savedText.face);
  TextMode(port, savedText.mode);
}

// A triangle pointing along dir (0 up, 1 down, 2 left, 3 right) centred in
// the box.
void Arrow(CGrafPtr port, const int32_t box[4], int dir, const RGBColor& c) {
  const int32_t cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
  // Each step adds a row or column one pixel further from the tip and two wider, from 1 to 7. Case
  // 0 runs from cy - 2 down to cy + 1; the others are the same shape turned.
  for (int32_t i = 0; i < 4; ++i) {
    switch (dir) {
    case 0: Fill(port, cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i, c); break;
    case 1: Fill(port, cx - i, cy + 2 - i, cx + i + 1, cy + 3 - i, c); break;
    case 2: Fill(port, cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1, c); break;
    default: Fill(port, cx + 2 - i, cy - i, cx + 3 - i, cy + i + 1, c); break;
    }
  }
}

} // namespace

bool GetThemeControlMargins(uint16_t kind, int16_t outset[4], int16_t inset[4]) {
  for (int i = 0; i < 4; ++i)
    outset[i] = inset[i] = 0;
  switch (kind) {
  case kThemePushButton:
    // One pixel for the ring on each side and a second below for the shadow row. The insets match
    // the title box in DrawThemePushButton, 8 across and 2 down.
    outset[0] = outset[1] = outset[2] = 1;
    outset[3] = 2;
    inset[0] = inset[2] = 8;
    inset[1] = inset[3] = 2;
    return true;
  case kThemeCheckBox:
  // The 14-pixel mark plus a gap of 4; the title in DrawThemeCheckMark starts at the same 18.
  case kThemeRadioButton: inset[0] = 18; return true;
  default: return false;
  }
}

void DrawThemePushButton(CGrafPtr port, int32_t l, int32_t t, int32_t r, int32_t b,
                         const std::string& title, const ThemeControlLook& look) {
  if (l >= r || t >= b)
    return;
  // Ring and shadow outside, frame and face inside.
  const bool blue = look.isDefault && look.active;
  // Drawn outside the bounds: the ring takes one pixel all round and the shadow the row after it,
  // so the caller must allow the outset that GetThemeControlMargins gives.
  Frame(port, l - 1, t - 1, r + 1, b + 1, blue ? ThemeControlsRgb(0x2E64B8) : ThemeControlsGrey(0xD4));
  Fill(port, l, b + 1, r, b + 2, ThemeControlsGrey(0xE0));
  Frame(port, l, t, r, b, look.active ? ThemeControlsGrey(0x8A) : ThemeControlsGrey(0xC0));
  RGBColor face = look.active ? ThemeControlsGrey(0xF8) : ThemeControlsGrey(0xF0);
  if (blue)
    face = look.pressed ? ThemeControlsRgb(0x3D7FD6) : ThemeControlsRgb(0x6BA4E7);
  else if (look.pressed && look.active)
    face = ThemeControlsGrey(0xC8);
  Fill(port, l + 1, t + 1, r - 1, b - 1, face);
  Title(port, title, l + 8, t + 2, r - 8, b - 2, 1, look,
        blue ? ThemeControlsGrey(0xFF) : (look.active ? ThemeControlsGrey(0) : ThemeControlsGrey(0x8C)));
}

void DrawThemeCheckMark(CGrafPtr port, int32_t l, int32_t t, int32_t r, int32_t b, bool radio,
                        const std::string& title, const ThemeControlLook& look) {
  if (l >= r || t >= b)
    return;
  // The mark is 14 pixels high and centred: a height of 20 puts it 3 below t. With less than 14
  // the mark reaches beyond the bounds.
  const int32_t top = t + (b - t - 14) / 2;
  const RGBColor frame = look.active ? ThemeControlsGrey(0x8A) : ThemeControlsGrey(0xC0);
  RGBColor face = look.pressed && look.active ? ThemeControlsGrey(0xC8) : ThemeControlsGrey(0xFF);
  const bool marked = look.value == 1 || look.value == 2;
  if (marked && look.active)
    face = look.pressed ? ThemeControlsRgb(0x3D7FD6) : ThemeControlsRgb(0x6BA4E7);
  const RGBColor mark = look.active ? ThemeControlsGrey(0xFF) : ThemeControlsGrey(0x8C);
  if (radio) {
    Rgn outer, inner;
    ShapeOval(&outer, Rect{S16(top), S16(l), S16(top + 14), S16(l + 14)});
    ShapeOval(&inner, Rect{S16(top + 1), S16(l + 1), S16(top + 13), S16(l + 13)});
    // The frame colour fills the whole circle first and the face covers all but its rim, so
    // swapping these two would hide the face.
    PaintShape(port, &outer, frame);
    PaintShape(port, &inner, face);
    if (look.value == 1) {
      Rgn dot;
      ShapeOval(&dot, Rect{S16(top + 4), S16(l + 4), S16(top + 10), S16(l + 10)});
      PaintShape(port, &dot, mark);
    } else if (look.value == 2) {
      Fill(port, l + 4, top + 6, l + 10, top + 8, mark);
    }
  } else {
    Frame(port, l, top, l + 14, top + 14, frame);
    Fill(port, l + 1, top + 1, l + 13, top + 13, face);
    if (look.value == 1) {
      // A tick: down from (3, 7) to (6, 10), up to (11, 4), two pixels thick.
      for (int32_t i = 0; i < 3; ++i)
        Fill(port, l + 3 + i, top + 7 + i, l + 4 + i, top + 9 + i, mark);
      for (int32_t i = 0; i < 6; ++i)
        Fill(port, l + 6 + i, top + 9 - i, l + 7 + i, top + 11 - i, mark);
    } else if (look.value == 2) {
      Fill(port, l + 3, top + 6, l + 11, top + 8, mark);
    }
  }
  Title(port, title, l + 18, t, r, b, 0, look, look.active ? ThemeControlsGrey(0) : ThemeControlsGrey(0x8C));
}

void DrawThemeScrollBarPieces(CGrafPtr port, const ThemeScrollBarPieces& p, int16_t hilite,
                              bool active) {
  // Painted back to front: bar, edge line, pressed page area, arrows, thumb. The hilite numbers
  // tested here are 20 and 21 for the two arrows, 22 and 23 for the areas before and after the
  // thumb, and 129 for the thumb.
  const int32_t* b = p.bounds;
  Fill(port, b[0], b[1], b[2], b[3], ThemeControlsGrey(0xEE));
  // The track's edge lines along the bar.
  if (p.vertical) {
    Fill(port, b[0], b[1], b[0] + 1, b[3], ThemeControlsGrey(0xC4));
  } else {
    Fill(port, b[0], b[1], b[2], b[1] + 1, ThemeControlsGrey(0xC4));
  }
  if (hilite == 22 || hilite == 23) {
    // The pressed page area between the thumb and the track's end.
    int32_t r[4] = {p.track[0], p.track[1], p.track[2], p.track[3]};
    // With a vertical track from 16 to 184 and the thumb from 60 to 100, 22 fills 16 to 60 and 23
    // fills 100 to 184. An empty thumb leaves the whole track to be filled.
    if (p.thumb[0] < p.thumb[2]) {
      if (p.vertical)
        (hilite == 22 ? r[3] : r[1]) = hilite == 22 ? p.thumb[1] : p.thumb[3];
      else
        (hilite == 22 ? r[2] : r[0]) = hilite == 22 ? p.thumb[0] : p.thumb[2];
    }
    Fill(port, r[0] + (p.vertical ? 1 : 0), r[1] + (p.vertical ? 0 : 1), r[2], r[3], ThemeControlsGrey(0xD6));
  }
  const RGBColor arrowFace = ThemeControlsGrey(0xE4), arrowPressed = ThemeControlsGrey(0xB8);
  const RGBColor arrowInk = active ? ThemeControlsGrey(0x50) : ThemeControlsGrey(0xB0);
  for (int which = 0; which < 2; ++which) {
    const int32_t* a = which == 0 ? p.up : p.down;
    if (a[0] >= a[2] || a[1] >= a[3])
      continue;
    const bool down = hilite == (which == 0 ? 20 : 21);
    Fill(port, a[0], a[1], a[2], a[3], down ? arrowPressed : arrowFace);
    Frame(port, a[0], a[1], a[2], a[3], ThemeControlsGrey(0xC4));
    Arrow(port, a, p.vertical ? which : 2 + which, arrowInk);
  }
  const int32_t* t = p.thumb;
  // An inactive bar shows no thumb. The inset is 3 on the side of the edge line and 2 on the
  // other, which makes up for that line's pixel.
  if (active && t[0] < t[2] && t[1] < t[3]) {
    const RGBColor face = hilite == 129 ? ThemeControlsGrey(0x80) : ThemeControlsGrey(0xA8);
    if (p.vertical)
      Fill(port, t[0] + 3, t[1] + 1, t[2] - 2, t[3] - 1, face);
    else
      Fill(port, t[0] + 1, t[1] + 3, t[2] - 1, t[3] - 2, face);
  }
}

void DrawThemeProgressBar(CGrafPtr port, int32_t l, int32_t t, int32_t r, int32_t b, double fraction,
                          bool active) {
  if (l >= r || t >= b)
    return;
  Fill(port, l, t, r, b, ThemeControlsGrey(0xF4));
  Frame(port, l, t, r, b, ThemeControlsGrey(active ? 0x9A : 0xC4));
  const int32_t il = l + 1, it = t + 1, ir = r - 1, ib = b - 1;
  if (il >= ir || it >= ib)
    return;
  const RGBColor bar = active ? ThemeControlsRgb(0x3D7BE0) : ThemeControlsGrey(0xB0);
  // Each row starts its stripes one pixel further left, beginning before il so that the left end
  // is covered. In the fourth row a stripe from il - 3 to il + 5 is clipped to start at il;
  // stripes wholly outside collapse and Fill drops them.
  if (fraction < 0) {
    // Indeterminate: stripes 8 pixels wide every 16, leaning right.
    for (int32_t y = it; y < ib; ++y)
      for (int32_t x0 = il - 16 - (y - it); x0 < ir; x0 += 16)
        Fill(port, std::max(il, x0), y, std::min(ir, x0 + 8), y + 1, bar);
    return;
  }
  // The clamp keeps the bar in its frame: 98 pixels inside give 49 at 0.5 and stay 98 at 1.5.
  const int32_t filled = static_cast<int32_t>(std::lround((ir - il) * std::clamp(fraction, 0.0, 1.0)));
  Fill(port, il, it, il + filled, ib, bar);
}

void DrawThemeSliderPieces(CGrafPtr port, const int32_t bounds[4], const int32_t thumb[4], bool vertical,
                           bool pressed, bool active) {
  const int32_t *b = bounds, *k = thumb;
  const RGBColor track = ThemeControlsGrey(active ? 0x9A : 0xC4);
  if (vertical) {
    // The groove is 4 pixels thick around the middle and stops 2 short of each end: bounds from 0
    // to 20 across give columns 8 to 11.
    const int32_t x = (b[0] + b[2]) / 2;
    Fill(port, x - 2, b[1] + 2, x + 2, b[3] - 2, ThemeControlsGrey(0xE0));
    Frame(port, x - 2, b[1] + 2, x + 2, b[3] - 2, track);
  } else {
    const int32_t y = (b[1] + b[3]) / 2;
    Fill(port, b[0] + 2, y - 2, b[2] - 2, y + 2, ThemeControlsGrey(0xE0));
    Frame(port, b[0] + 2, y - 2, b[2] - 2, y + 2, track);
  }
  // Checked only after the groove, so a slider without a thumb still shows its track.
  if (k[0] >= k[2] || k[1] >= k[3])
    return;
  Fill(port, k[0], k[1], k[2], k[3], pressed ? ThemeControlsGrey(0xB8) : ThemeControlsGrey(0xF8));
  Frame(port, k[0], k[1], k[2], k[3], ThemeControlsGrey(active ? 0x70 : 0xB0));
}

void DrawThemeTabPane(CGrafPtr port, int32_t l, int32_t t, int32_t r, int32_t b, bool active) {
  if (l >= r || t >= b)
    return;
  Fill(port, l + 1, t + 1, r - 1, b - 1, ThemeControlsGrey(0xEC));
  Frame(port, l, t, r, b, active ? ThemeControlsGrey(0x9A) : ThemeControlsGrey(0xC4));
}

void DrawThemeTab(CGrafPtr port, int32_t l, int32_t t, int32_t r, int32_t b, const std::string& title, bool selected,
                  bool pressed, bool enabled, const ThemeControlLook& look) {
  if (l >= r || t >= b)
    return;
  const RGBColor edge = look.active ? ThemeControlsGrey(0x9A) : ThemeControlsGrey(0xC4);
  const RGBColor face = selected  ? (look.active ? ThemeControlsRgb(0x5B95E0) : ThemeControlsGrey(0xD0))
                        : pressed ? ThemeControlsGrey(0xC8)
                                  : ThemeControlsGrey(0xF6);
  // The selected tab reaches one pixel over the pane's top edge.
  const int32_t bottom = selected ? b + 1 : b;
  Fill(port, l + 1, t + 1, r - 1, bottom, face);
  // The edge lines skip the two top corner pixels, which rounds the tab, and no line is drawn at
  // the bottom.
  Fill(port, l + 1, t, r - 1, t + 1, edge);
  Fill(port, l, t + 1, l + 1, bottom, edge);
  Fill(port, r - 1, t + 1, r, bottom, edge);
  // Disabled or inactive is tested first: such a tab gets grey text even when selected.
  const RGBColor text = !enabled || !look.active ? ThemeControlsGrey(0x9A)
                        : selected              ? ThemeControlsGrey(0xFF)
                                                : ThemeControlsGrey(0x10);
  Title(port, title, l + 4, t, r - 4, b, 1, look, text);
}

void DrawThemeListHeaderButton(CGrafPtr port, int32_t l, int32_t t, int32_t r, int32_t b, const std::string& title,
                               int32_t offset, bool pressed, const ThemeControlLook& look) {
  if (l >= r || t >= b)
    return;
  Fill(port, l, t, r, b, pressed ? ThemeControlsGrey(0xD0) : ThemeControlsGrey(0xF2));
  Fill(port, l, b - 1, r, b, ThemeControlsGrey(0xB0));
  // A short divider: it leaves two rows free above and two between it and the bottom line.
  Fill(port, r - 1, t + 2, r, b - 3, ThemeControlsGrey(0xC4));
  Title(port, title, l + std::max<int32_t>(offset, 0), t, r - 4, b - 1, 0, look,
        look.active ? ThemeControlsGrey(0x10) : ThemeControlsGrey(0x9A));
}

void DrawThemeDisclosureTriangle(CGrafPtr port, int32_t l, int32_t t, int32_t r, int32_t b, bool open, bool active) {
  if (l >= r || t >= b)
    return;
  const RGBColor ink = active ? ThemeControlsGrey(0x50) : ThemeControlsGrey(0xA8);
  const int32_t cx = (l + r) / 2, cy = (t + b) / 2;
  // Five lines of 9, 7, 5, 3 and 1 pixels: stacked downwards when open, so the tip points down,
  // and left to right when closed, so it points right.
  for (int32_t i = 0; i < 5; ++i) {
    if (open)
      Fill(port, cx - 4 + i, cy - 2 + i, cx + 5 - i, cy - 1 + i, ink);
    else
      Fill(port, cx - 2 + i, cy - 4 + i, cx - 1 + i, cy + 5 - i, ink);
  }
}

} // namespace plat
