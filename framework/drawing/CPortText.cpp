//===- framework/drawing/CPortText.cpp - Measuring, trimming, drawing text -===//
#include <algorithm>

#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "platform/text/PlatFont.h"
#include "platform/text/PlatShownText.h"

namespace Tarvo {

namespace {

// Width and height of one line (wrapWidth < 0) or wrapped text; 0 when the
// text engine refuses.
CPointL PortTextMeasure(plat::CGrafPtr os, const CString& text, int32_t wrapWidth) {
  int32_t w = 0, h = 0;
  if (!plat::GetThemeTextDimensions(os, text.UTF8String(), wrapWidth, &w, &h))
    return {};
  return {w, h};
}

// Keeps the low 16 bits, because the platform rectangle holds 16-bit coordinates: 300 stays 300,
// while 40000 wraps to -25536 instead of being clamped.
int16_t Cut(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }

} // namespace

void CSystemPort::SetFont(const CFont& font) {
  // fFont changes only after Apply returns, so a throw there leaves the earlier font on record.
  // The measuring methods call this too, so asking for a size also changes the port's font.
  font.Data().Apply(*this);
  fFont = font;
}

void CSystemPort::FontMetrics(const CFont& font, CFontMetrics& metrics) {
  SetFont(font);
  plat::FontInfo info;
  plat::GetFontInfo(GetOSPort(), &info);
  metrics.ascent = info.ascent;
  metrics.descent = info.descent;
  metrics.leading = info.leading;
  metrics.widMax = info.widMax;
}

int32_t CSystemPort::StringWidth(const CString& text, const CFont& font, CTextFlags) {
  SetFont(font);
  return PortTextMeasure(GetOSPort(), text, -1).x;
}

CPointL CSystemPort::TextDimensions(const CString& text, const CFont& font, int32_t width,
                                    CTextFlags flags) {
  SetFont(font);
  const CPointL measured = PortTextMeasure(GetOSPort(), text, flags.Any(kTextDraw_Wrap) ? width : -1);
  if (measured == CPointL())
    return {};
  // Wrapped text is reported no wider than its single-line width: if the engine answers 200 for
  // text that takes 60 on one line, the result is 60.
  return {std::min(measured.x, StringWidth(text, font, flags)), measured.y};
}

void CSystemPort::TrimStringToFit(CString& text, const CFont& font, int32_t width, ETextTrim trim,
                                  CTextFlags flags) {
  // Two units are held back from the width, and the limit never falls below 1: width 100 gives 98,
  // width 0 gives 1.
  const int32_t limit = std::max(width - 2, 1);
  if (trim == kTrim_None || StringWidth(text, font, flags) <= limit)
    return;
  CString ellipsis = CString::FromUTF8("$$$/Tarvo/Ellipsis=...");
  ellipsis.ConvertZString();
  const unsigned long n = text.Count();
  // Searches for the largest number of characters to keep, by falling powers of two. With n = 10
  // the steps are 8, 4, 2, 1: if 8 fits, 12 and 10 are skipped as not shorter than the text, and 9
  // is tried last. If no candidate fits, best stays empty and so does the text.
  unsigned long step = 1;
  while (2 * step < n)
    step *= 2;
  unsigned long kept = 0;
  CString best;
  for (; step != 0; step /= 2) {
    const unsigned long e = kept + step;
    if (e >= n)
      continue;
    CString candidate;
    switch (trim) {
    case kTrim_Start:
      candidate = ellipsis;
      candidate.Append(text.GetStringAfter(CStrPos(text, n - e)));
      break;
    case kTrim_End:
      candidate = text.GetStringBefore(CStrPos(text, e));
      candidate.Append(ellipsis);
      break;
    default:
      // The front gets the odd character: e = 5 with n = 10 keeps the first 3 and the last 2.
      candidate = text.GetStringBefore(CStrPos(text, (e + 1) / 2));
      candidate.Append(ellipsis);
      candidate.Append(text.GetStringAfter(CStrPos(text, n - e / 2)));
      break;
    }
    if (StringWidth(candidate, font, flags) <= limit) {
      best = candidate;
      kept = e;
    }
  }
  // Must come before the assignment, while text still holds the full string.
  plat::text::NoteElidedText(text.UTF8String(), best.UTF8String());
  text = best;
}

void CSystemPort::ApplyTextColor(CTextFlags flags) {
  // The first matching flag wins, disabled ahead of the others; with none of them set, the port's
  // colour is left alone.
  if (flags.Any(kTextDraw_Disabled)) {
    plat::RGBColor c;
    CDrawTools::Get(true)->Color(Color_3DTextDisabled)->GetOSColor(c);
    plat::RGBForeColor(GetOSPort(), c);
  } else if (flags.Any(kTextDraw_BrushColor)) {
    SetBrush(CBrush(fBrush));
  } else if (flags.Any(kTextDraw_PenColor)) {
    SetPen(CPen(fPen));
  }
}

void CSystemPort::DrawString(const CString& text, const CPointL& point, const CFont& font,
                             ETextAlign align, ETextPos position, CTextFlags flags) {
  DefaultDrawState();
  SetFont(font);
  CDeviceBracket bracket(*this);
  ApplyTextColor(flags);
  plat::CGrafPtr os = GetOSPort();
  plat::FontInfo info;
  plat::GetFontInfo(os, &info);
  // Laid out once: measured to place it, then drawn.
  const auto line = plat::GetTextLine(os, text.UTF8String());
  const CPointL size(line->Width(), line->Height());
  // The alignment and position turn point into the top left corner of the box. With a width of 40,
  // a centred x of 100 becomes 80 and a right-aligned one 60; with an ascent of 12, a baseline at
  // 100 puts the top at 88.
  int32_t x = point.x, y = point.y;
  if (align == kAlign_Center)
    x -= size.x / 2;
  else if (align == kAlign_Right)
    x -= size.x;
  switch (position) {
  case kTextPos_Top: y += info.leading; break;
  case kTextPos_Middle: y -= size.y / 2; break;
  case kTextPos_Baseline: y -= info.ascent; break;
  case kTextPos_Descent: y -= info.ascent + info.descent; break;
  case kTextPos_Bottom: y -= size.y; break;
  default: break;
  }
  const plat::Rect box{Cut(y), Cut(x), Cut(y + size.y), Cut(x + size.x)};
  line->Draw(os, box);
}

void CSystemPort::DrawString(const CString& text, const CRectL& rect, const CFont& font,
                             ETextAlign horizontal, ETextAlign vertical, CTextFlags flags) {
  if (rect.IsEmpty())
    return;
  CRegion saved;
  GetClipRegion(saved);
  // The new clip is the old one cut by rect, so the text can't spill outside a clip the caller had
  // already set.
  SetClipRegion(CRegion(saved, CRegion(rect), &CRegion::IntersectF));
  // Puts the old clip back on return and when the drawing below throws. saved is declared earlier,
  // so it outlives this guard.
  struct Restore {
    CSystemPort& port;
    const CRegion& clip;
    ~Restore() { port.SetClipRegion(clip); }
  } restore{*this, saved};
  const int32_t x = horizontal == kAlign_Center  ? (rect.left + rect.right) / 2
                    : horizontal == kAlign_Right ? rect.right
                                                 : rect.left;
  int32_t y = rect.top;
  ETextPos position = kTextPos_Top;
  if (vertical == kAlign_Center) {
    y = (rect.top + rect.bottom) / 2;
    position = kTextPos_Middle;
  } else if (vertical == kAlign_Bottom) {
    y = rect.bottom;
    position = kTextPos_Bottom;
  }
  DrawString(text, CPointL(x, y), font, horizontal, position, flags);
}

void CSystemPort::DrawTextBox(const CString& text, const CRectL& rect, const CFont& font,
                              const CBrush& eraser, ETextAlign align, CTextFlags flags) {
  DefaultDrawState();
  SetEraser(eraser);
  SetFont(font);
  CDeviceBracket bracket(*this);
  ApplyTextColor(flags);
  const int16_t just = align == kAlign_Center  ? plat::teCenter
                       : align == kAlign_Right ? plat::teFlushRight
                                               : plat::teFlushDefault;
  plat::DrawThemeTextBox(GetOSPort(), text.UTF8String(), rect.ToOS(), true, just);
}

} // namespace Tarvo
