//===- application/preview/CinemaCaption.cpp - The line under a picture ----===//
#include "application/preview/CinemaCaption.h"

#include <algorithm>
#include <vector>

#include "application/content/Draw2DContext.h"
#include "application/preview/CinemaPixels.h"
#include "application/preview/CinemaView.h"
#include "application/shell/PPreferences.h"
#include "framework/drawing/CDrawTools.h"

namespace KelvraUI {

namespace {
// Draws a picture's caption into an off-screen bitmap and passes the result to the inner item as
// pixels. Setters compare with the stored value and raise fDirty on a change; AnimateStep clears
// the flag and calls Render, which rebuilds the whole bitmap from the stored text, label, rating
// and widths. The width set from outside limits the box behind the text, while the bitmap keeps
// its fixed size and centres everything in it. Without a small bold font from the drawing tools, a
// default font serves the upper line.
Tarvo::CFont SmallBoldFont() {
  const Tarvo::CFont* f = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UISmallBold);
  return f != nullptr ? *f : Tarvo::CFont();
}
} // namespace

CinemaCaption::CinemaCaption(CinemaView* view)
    : CinemaImageEnvelope(view, 1.0f, 1.0f),
      fBitmap(std::make_unique<Draw2DContext>(Draw2DContext::kBitmapARGB, kWidth, kHeight)),
      fStyle(GetContentTextStyle(true)) {
  fStyle.vAlign = 2;
  // Room for five rating glyphs plus 32 pixels, so the upper line keeps its width under a short
  // name.
  fMinimumBoxWidth = Draw2DContext::GetRatingGlyphsWidth(5, 0) + 32;
}

CinemaCaption::~CinemaCaption() = default;

const uint8_t* CinemaCaption::GetBitmap() const { return fBitmap->GetBitmapData(); }

void CinemaCaption::SetText(const Tarvo::CString& text) {
  if (text == fText)
    return;
  fText = text;
  // Measured here once per change; the 8 extra pixels leave a margin around the text in the lower
  // box.
  fTextWidth = fBitmap->GetStyledTextWidth(fText, fStyle) + 8;
  fDirty = true;
}

void CinemaCaption::SetLabel(const Tarvo::CString& label) {
  if (label == fLabel)
    return;
  fLabel = label;
  fDirty = true;
}

void CinemaCaption::SetRating(int32_t rating) {
  if (rating == fRating)
    return;
  fRating = rating;
  fDirty = true;
}

// Draws even when hidden or transparent, and leaves fDirty as it was, so a pending redraw still
// comes at the next tick.
void CinemaCaption::RenderNow() {
  Render();
  if (CinemaView* view = GetView())
    view->StartAnimationTimer();
}

void CinemaCaption::SetPosition(const CinemaVector& point) {
  CinemaImage* inner = GetInner();
  if (inner == nullptr)
    return;
  inner->SetPosition(point);
  // The units per pixel depend on depth, so the inner size is worked out again for the new z.
  if (CinemaView* view = GetView())
    inner->SetSize({view->PixelsToUnits(kWidth, point.z), view->PixelsToUnits(kHeight, point.z)});
  fDirty = true;
}

CinemaSize CinemaCaption::GetSize() const {
  CinemaImage* inner = GetInner();
  if (inner == nullptr)
    return {};
  CinemaSize size = inner->GetSize();
  // Reports the caption's width limit instead of the full bitmap width held by the inner item.
  if (CinemaView* view = GetView())
    size.width = view->PixelsToUnits(static_cast<float>(fCaptionWidth), inner->GetZ());
  return size;
}

// Takes the width alone, in pixels and capped at kWidth; the height passed in is ignored.
void CinemaCaption::SetSize(const CinemaSize& size) {
  CinemaView* view = GetView();
  if (view == nullptr)
    return;
  const int32_t width =
      static_cast<int32_t>(std::min<uint32_t>(view->UnitsToPixels(size.width, GetZ()), kWidth));
  if (width == fCaptionWidth)
    return;
  fCaptionWidth = width;
  const int32_t m = std::max(fTextWidth, fMinimumBoxWidth);
  // With a box of 132, a width of 138 leaves 0 pixels and asks for a redraw, while 200 leaves 62
  // and does not if 132 was also the box last drawn.
  fDirty = fDirty || width - 6 - m <= 0 || m != fBoxWidth;
}

bool CinemaCaption::AnimateStep(const Tarvo::CSystemTime& time) {
  // Runs first, so a change it makes to the caption is drawn in this same tick.
  const bool done = CinemaImageEnvelope::AnimateStep(time);
  if (fDirty) {
    fDirty = false;
    if (IsVisible() && GetOpacity() > 0)
      Render();
  }
  return done;
}

void CinemaCaption::Render() {
  Draw2DContext& c = *fBitmap;
  if (!c.IsValid())
    return;
  ++fRenders;
  // Compared unsigned: a caption narrower than 6 pixels leaves the text's
  // width.
  const int32_t d = static_cast<int32_t>(
      std::min(static_cast<uint32_t>(fTextWidth), static_cast<uint32_t>(fCaptionWidth - 6)));
  // A text of 300 in a caption of 206 gives d = 200; a text of 40 still gets the minimum box.
  const int32_t boxWidth = std::max(d, fMinimumBoxWidth);
  fBoxWidth = boxWidth;
  const bool dark = IsImageBackdropDark();
  const bool lightGlyphs = dark && fLabel.IsEmpty();
  c.ClearBitmap();

  // The upper line: label, then rating or the reject word.
  const Tarvo::CFont bold = SmallBoldFont();
  const int32_t lineHeight = c.GetTextHeight(bold);
  // At most 16, which keeps the upper line within rows 0 to 16, above the lower box.
  const int32_t g = lineHeight < 16 ? lineHeight + 1 : 16;
  const int32_t side = (kWidth - boxWidth) / 2;
  const Tarvo::CRectL upper(side, 8 - g / 2, kWidth - side, 8 + g / 2);
  PPreferences* prefs = GetPreferences();
  if (!fLabel.IsEmpty() && (prefs == nullptr || prefs->GetShowLabels()))
    c.DrawLabelBadge(fLabel, upper, false, false);
  if (fRating < 0) {
    const bool first = prefs != nullptr && fLabel == prefs->GetLabelName(1);
    const Tarvo::CString reject =
        Tarvo::CString("$$$/Kelvra/BrowserPane/RejectRating=Reject").ConvertZString();
    if (first)
      c.DrawText(reject, upper, bold, 2, 2, 1, 1, 1, 1, false, 2);
    else
      c.DrawText(reject, upper, bold, 2, 2, 1.0f, 0.2f, 0.2f, 1, false, 2);
  } else if (fRating > 0) {
    const int32_t variant = lightGlyphs ? 1 : 0;
    const int32_t shown = Draw2DContext::GetRatingGlyphsWidth(std::min(fRating, 5), variant);
    const int32_t all = Draw2DContext::GetRatingGlyphsWidth(5, variant);
    const int32_t left = upper.left + (upper.Width() - shown) / 2;
    // The rectangle spans five glyphs but starts where the shown ones are centred.
    c.DrawRatingGlyphs(fRating, Tarvo::CRectL(left, upper.top, left + all, upper.bottom), variant,
                       false, false, false, false, true, false);
  }

  // The lower box and the text in it.
  const int32_t lowerSide = (kWidth - d) / 2;
  // Uses d, not boxWidth, so this box can be narrower than the upper line: d = 100 spans 206 to
  // 306.
  const Tarvo::CRectL lower(lowerSide, 16, kWidth - lowerSide, 32);
  c.SetFillGray(GetImageBackdropLevel(), 1.0f);
  c.FillRect(lower);
  TextStyle style = fStyle;
  style.color = dark ? 0xFFFFFFFF : 0xFF000000;
  c.DrawStyledText(fText, lower, style);

  // The bitmap is premultiplied; items take straight alpha.
  std::vector<uint32_t> straight(static_cast<size_t>(kWidth) * kHeight);
  cinemapixels::Unpremultiply(c.GetBitmapData(), c.GetBytesPerRow(), kWidth, kHeight, straight.data());
  if (CinemaImage* inner = GetInner())
    inner->SetPixelsWithRowBytes(reinterpret_cast<const uint8_t*>(straight.data()), kWidth * 4, kWidth, kHeight, true);
}

} // namespace KelvraUI
