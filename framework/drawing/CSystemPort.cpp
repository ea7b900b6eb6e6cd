//===- framework/drawing/CSystemPort.cpp - The drawing port ----------------===//
#include "framework/drawing/CSystemPort.h"

#include <algorithm>

#include "framework/drawing/CDrawState.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CImagePort.h"
#include "framework/pixmaps/CPixScaler.h"
#include "framework/pixmaps/CPixmap.h"
#include "framework/pixmaps/PixelKernels.h"
#include "framework/runtime/SystemProbes.h"
#include "platform/theme/PlatTheme.h"

namespace Tarvo {

namespace {
// Keeps the low 16 bits and reads them as signed, so a value out of range wraps and is not
// clamped: 40000 becomes -25536. Callers keep coordinates within -32768 .. 32767.
int16_t SystemPortCut(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }
} // namespace

// Sets only the framework's side of the state: black brush, 1 x 1 copy pen, white eraser. The
// platform port is not touched, because GetOSPort is pure virtual and has no override to call
// while this constructor runs.
CSystemPort::CSystemPort()
    : fBrush(CColor(0x000000)), fPen(1, 1, kDrawMode_Copy), fEraser(CColor(0xFFFFFF)) {}

CSystemPort::~CSystemPort() = default;

void CSystemPort::SetCurrent() const { plat::SetPort(GetOSPort()); }

int32_t CSystemPort::PixelDepth() const { return plat::GetPortDepth(GetOSPort()); }

// The origin is reset first because ClipAll then asks for the draw bounds and builds the clip in
// the coordinates in force at that moment.
void CSystemPort::SetDefaults() {
  DefaultOrigin();
  ClipAll();
  DefaultDrawState();
}

// Origin and clip -------------------------------------------------------------

CPointL CSystemPort::GetOrigin() const {
  // The origin is not stored in the framework: it is the top-left corner of the platform port's
  // bounds, so it follows each change made to the platform port itself.
  plat::Rect r;
  plat::GetPortBounds(GetOSPort(), &r);
  return {r.left, r.top};
}

// Changes the origin but keeps the clip over the same pixels, by moving it as far as the
// coordinates move. Going from origin (0, 0) to (10, 20), a clip edge at x 5 becomes 15. Pattern
// alignment goes back to zero, so a caller that needs one sets it again afterwards.
void CSystemPort::SetOrigin(const CPointL& origin) {
  fAlign = CPointL();
  plat::CGrafPtr os = GetOSPort();
  // Must be read before plat::SetOrigin changes the bounds it comes from; otherwise the clip's
  // shift would come out as zero.
  const CPointL old = GetOrigin();
  CRegion clip;
  plat::GetClip(os, clip.OSRgn());
  clip.Offset(origin.x - old.x, origin.y - old.y);
  plat::SetOrigin(os, SystemPortCut(origin.x), SystemPortCut(origin.y));
  plat::SetClip(os, clip.OSRgn());
  plat::SetPatternOrigin(os, plat::Point{});
}

void CSystemPort::GetClipRegion(CRegion& region) const {
  plat::GetClip(GetOSPort(), region.OSRgn());
}

// Also makes this the current port, which a caller drawing to two ports in turn has to reckon
// with.
void CSystemPort::SetClipRegion(const CRegion& region) {
  SetCurrent();
  plat::SetClip(GetOSPort(), region.OSRgn());
}

void CSystemPort::ClipAll() {
  CRectL bounds;
  GetDrawBounds(bounds);
  SetClipRegion(CRegion(bounds));
}

// Saves the pair for SetOriginAndClip. The clip is in the coordinates of the returned origin, so
// the two belong together; pattern alignment is not part of what is saved.
void CSystemPort::GetOriginAndClip(CPointL& origin, CRegion& clip) const {
  origin = GetOrigin();
  GetClipRegion(clip);
}

// Unlike SetOrigin, this does not shift the clip: it must already be in the coordinates of the new
// origin, as GetOriginAndClip delivers it. Alignment is reset, not restored.
void CSystemPort::SetOriginAndClip(const CPointL& origin, const CRegion& clip) {
  fAlign = CPointL();
  SetCurrent();
  plat::CGrafPtr os = GetOSPort();
  plat::SetOrigin(os, SystemPortCut(origin.x), SystemPortCut(origin.y));
  plat::SetClip(os, clip.OSRgn());
  plat::SetPatternOrigin(os, plat::Point{});
}

void CSystemPort::DefaultOriginAndClipAll() {
  DefaultOrigin();
  ClipAll();
}

// Works in place. With an offset of (10, 20), a region corner at (15, 25) in drawing coordinates
// lands at (5, 5) in the port; PortToDraw is the exact reverse.
void CSystemPort::DrawToPort(CRegion& region) const {
  const CPointL d = PortToDrawOffset();
  region.Offset(-d.x, -d.y);
}

void CSystemPort::PortToDraw(CRegion& region) const {
  const CPointL d = PortToDrawOffset();
  region.Offset(d.x, d.y);
}

// Drawing state ---------------------------------------------------------------

plat::CGrafPtr CSystemPort::DefaultDrawState() {
  // Resets the platform port and fAlign, but leaves fBrush, fPen, fEraser and fFont as they were.
  // Afterwards Brush() and Pen() may therefore differ from what the platform port holds; the shape
  // and line renderers set their tools again before drawing.
  fAlign = CPointL();
  SetCurrent();
  CDeviceBracket bracket(*this);
  plat::CGrafPtr os = GetOSPort();
  // Comes first so that the explicit settings below have the last word over whatever the theme
  // normalization sets.
  plat::NormalizeThemeDrawingState(os);
  plat::PenNormal(os);
  plat::BackPat(os, plat::Pattern{});
  plat::RGBForeColor(os, plat::RGBColor{0, 0, 0});
  plat::RGBBackColor(os, plat::RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  plat::SetPatternOrigin(os, plat::Point{});
  plat::TextFont(os, 0);
  plat::TextSize(os, 12);
  plat::TextFace(os, 0);
  plat::TextMode(os, 1);
  return os;
}

void CSystemPort::SetBrush(const CBrush& brush) {
  // The brush is remembered only after it has been applied, so an exception from Apply leaves
  // fBrush at its former value. SetPen, SetBrushWithPen and SetEraser keep the same order.
  brush.Data().Apply(*this);
  fBrush = brush;
}

void CSystemPort::SetPen(const CPen& pen) {
  pen.Data().Apply(*this);
  fPen = pen;
}

void CSystemPort::SetBrushWithPen(const CBrush& brush, const CPen& pen) {
  // Only the pen's width and height reach the platform here, its drawing being done with the
  // brush; yet the whole pen is remembered as current.
  brush.Data().ApplyWithPen(*this, pen.Width(), pen.Height());
  fBrush = brush;
  fPen = pen;
}

void CSystemPort::SetEraser(const CBrush& brush) {
  brush.Data().ApplyErase(*this);
  fEraser = brush;
}

void CSystemPort::GetDrawState(CDrawState& state) { state.Record(*this); }

void CSystemPort::SetDrawState(const CDrawState& state) { state.Apply(*this); }

void CSystemPort::SetAlign(int32_t x, int32_t y) {
  fAlign = CPointL(x, y);
  SetCurrent();
  // A platform point takes the vertical coordinate first, hence y before x.
  plat::SetPatternOrigin(GetOSPort(), plat::Point{SystemPortCut(y), SystemPortCut(x)});
}

void CSystemPort::DefaultAlign() {
  fAlign = CPointL();
  plat::SetPatternOrigin(GetOSPort(), plat::Point{});
}

// Lines -----------------------------------------------------------------------

void CSystemPort::RenderLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CPen& pen) {
  CDeviceBracket bracket(*this);
  SetPen(pen);
  // Moves the line up and left by half the pen, since the platform pen extends right and down from
  // its position. A pen 5 wide gives w = 2: a line at x 10 is drawn from 8 and covers 8 to 12. A
  // pen 1 wide is not moved.
  const int32_t w = pen.Width() / 2, h = pen.Height() / 2;
  plat::CGrafPtr os = GetOSPort();
  plat::MoveTo(os, SystemPortCut(x1 - w), SystemPortCut(y1 - h));
  plat::LineTo(os, SystemPortCut(x2 - w), SystemPortCut(y2 - h));
}

void CSystemPort::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CPen& pen) {
  RenderLine(x1, y1, x2, y2, pen);
  // The end point is kept in full 32 bits and without the half-pen shift, so a following LineTo
  // starts exactly where the caller asked. It is set last: if rendering throws, the current point
  // stays.
  fCurrent = CPointL(x2, y2);
}

// Shapes ----------------------------------------------------------------------

void CSystemPort::RenderShape(const plat::Rgn& shape, const plat::Rgn* inner, const CBrush* brush,
                              const CPen* pen, const CBrush* eraser) {
  // Common end of all shape renderers. A brush, a pen or both take precedence, and the eraser
  // counts only when neither is given; with all three null nothing is drawn. The tools used go
  // through SetBrush, SetPen and SetEraser and so stay the port's current ones. That is why the
  // header's short forms pass copies of fBrush, fPen and fEraser, not references to the fields
  // being assigned.
  CDeviceBracket bracket(*this);
  plat::CGrafPtr os = GetOSPort();
  auto* rgn = const_cast<plat::Rgn*>(&shape);
  // Takes no pen of its own and draws with the one set on the platform port, so SetPen has to run
  // before each call.
  auto frame = [&] {
    if (inner != nullptr)
      plat::FrameShape(os, rgn, const_cast<plat::Rgn*>(inner));
    else
      plat::FrameRgn(os, rgn);
  };
  if (brush != nullptr) {
    SetBrush(*brush);
    // The interior is painted before the frame, so the frame lies on top of the fill along the
    // edge.
    plat::PaintRgn(os, rgn);
    if (pen != nullptr) {
      SetPen(*pen);
      frame();
    }
  } else if (pen != nullptr) {
    SetPen(*pen);
    frame();
  } else if (eraser != nullptr) {
    SetEraser(*eraser);
    plat::EraseRgn(os, rgn);
  }
}

namespace {
// The rectangle moved in by the pen's size on each side: (0, 0, 100, 50) with a pen 3 wide and 2
// high gives (3, 2, 97, 48). Without a pen it is r itself, and RenderShape then does not use it.
plat::Rect InnerOS(const CRectL& r, const CPen* pen) {
  const int32_t w = pen != nullptr ? pen->Width() : 0, h = pen != nullptr ? pen->Height() : 0;
  return CRectL(r.left + w, r.top + h, r.right - w, r.bottom - h).ToOS();
}
} // namespace

void CSystemPort::RenderRect(const CRectL& r, const CBrush* brush, const CPen* pen,
                             const CBrush* eraser) {
  plat::Rgn shape, inner;
  plat::ShapeRect(&shape, r.ToOS());
  plat::ShapeRect(&inner, InnerOS(r, pen));
  RenderShape(shape, &inner, brush, pen, eraser);
}

void CSystemPort::RenderOval(const CRectL& r, const CBrush* brush, const CPen* pen,
                             const CBrush* eraser) {
  plat::Rgn shape, inner;
  plat::ShapeOval(&shape, r.ToOS());
  plat::ShapeOval(&inner, InnerOS(r, pen));
  RenderShape(shape, &inner, brush, pen, eraser);
}

void CSystemPort::RenderRoundRect(const CRectL& r, const CBrush* brush, const CPen* pen,
                                  const CBrush* eraser, int32_t ovalWidth, int32_t ovalHeight) {
  const int32_t ow = std::max(ovalWidth, 0);
  // A negative height means "same as the width": 12 and -1 give 12 x 12 corners. A negative width
  // counts as 0, which makes square corners when the height is negative too.
  const int32_t oh = ovalHeight < 0 ? ow : ovalHeight;
  plat::Rgn shape, inner;
  plat::ShapeRoundRect(&shape, r.ToOS(), SystemPortCut(ow), SystemPortCut(oh));
  const int32_t w = pen != nullptr ? pen->Width() : 0, h = pen != nullptr ? pen->Height() : 0;
  // The corner ovals shrink by the pen on both sides, so the band keeps its thickness round the
  // corner: 16 with a pen of 3 gives 10. A pen too thick for the corner, such as 10, gives 0
  // instead of a negative size.
  plat::ShapeRoundRect(&inner, InnerOS(r, pen), SystemPortCut(std::max(ow - 2 * w, 0)),
                       SystemPortCut(std::max(oh - 2 * h, 0)));
  RenderShape(shape, &inner, brush, pen, eraser);
}

void CSystemPort::RenderRegion(const CRegion& g, const CBrush* brush, const CPen* pen,
                               const CBrush* eraser) {
  // An arbitrary region has no inner shape to compute, so null is passed and the platform frames
  // the region by itself. The region's own handle is used, without a copy.
  RenderShape(*g.OSRgn(), nullptr, brush, pen, eraser);
}

// The Invert calls are ordinary fills, so the inverting brush stays the port's current brush
// afterwards. A later FillRect without a brush would invert too unless SetBrush comes first.
void CSystemPort::InvertRect(const CRectL& r) { FillRect(r, CDrawTools::Brush(Brush_Invert)); }
void CSystemPort::InvertOval(const CRectL& r) { FillOval(r, CDrawTools::Brush(Brush_Invert)); }
void CSystemPort::InvertRoundRect(const CRectL& r, int32_t ow, int32_t oh) {
  FillRoundRect(r, CDrawTools::Brush(Brush_Invert), ow, oh);
}
void CSystemPort::InvertRegion(const CRegion& g) { FillRegion(g, CDrawTools::Brush(Brush_Invert)); }

// Banded frames ---------------------------------------------------------------

void CSystemPort::Frame(const CRectL& outer, const CRectL& insets, const CBrush& brush) {
  const CRectL inner(outer.left + insets.left, outer.top + insets.top, outer.right - insets.right,
                     outer.bottom - insets.bottom);
  // The band is filled as one region, so no corner pixel is painted twice; with an inverting brush
  // a second pass would undo the first.
  CRegion band;
  band.SetFrame(outer, inner);
  FillRegion(band, brush);
}

void CSystemPort::Frame(const CRectL& o, const CRectL& insets, const CBrush* left,
                        const CBrush* top, const CBrush* right, const CBrush* bottom, bool flag) {
  const int32_t iL = o.left + insets.left, iT = o.top + insets.top;
  const int32_t iR = o.right - insets.right, iB = o.bottom - insets.bottom;
  // The four bands run the full length of their sides and overlap in the corners, so the painting
  // order decides who owns each corner. A null brush leaves out its band.
  const CRectL leftBand(o.left, o.top, iL, o.bottom), topBand(o.left, o.top, o.right, iT);
  const CRectL rightBand(iR, o.top, o.right, o.bottom), bottomBand(o.left, iB, o.right, o.bottom);
  auto fill = [&](const CBrush* b, const CRectL& r) {
    if (b != nullptr)
      FillRect(r, *b);
  };
  // Later bands win. Without the flag, right takes both its corners, left the top-left and bottom
  // the bottom-left one. With it, left takes both its corners, top the top-right and right the
  // bottom-right one.
  if (!flag) {
    fill(top, topBand);
    fill(left, leftBand);
    fill(bottom, bottomBand);
    fill(right, rightBand);
  } else {
    fill(bottom, bottomBand);
    fill(right, rightBand);
    fill(top, topBand);
    fill(left, leftBand);
  }
}

void CSystemPort::Frame(const CRectL& o, const CRectL& insets, const CBrush* leftEdge,
                        const CBrush* topLeft, const CBrush* topEdge, const CBrush* topRight,
                        const CBrush* rightEdge, const CBrush* bottomRight,
                        const CBrush* bottomEdge, const CBrush* bottomLeft) {
  const int32_t L = o.left, T = o.top, R = o.right, B = o.bottom;
  const int32_t iL = L + insets.left, iT = T + insets.top, iR = R - insets.right,
                iB = B - insets.bottom;
  // Eight pieces that do not overlap while the insets fit into the rectangle, so their order does
  // not matter. For (0, 0, 100, 50) and insets of 4, topLeft is (0, 0, 4, 4) and topEdge (4, 0,
  // 96, 4). A null brush leaves its piece untouched.
  const struct {
    const CBrush* brush;
    CRectL r;
  } pieces[] = {
      {leftEdge, {L, iT, iL, iB}},   {topLeft, {L, T, iL, iT}},    {topEdge, {iL, T, iR, iT}},
      {topRight, {iR, T, R, iT}},    {rightEdge, {iR, iT, R, iB}}, {bottomRight, {iR, iB, R, B}},
      {bottomEdge, {iL, iB, iR, B}}, {bottomLeft, {L, iB, iL, B}},
  };
  for (const auto& p : pieces)
    if (p.brush != nullptr)
      FillRect(p.r, *p.brush);
}

// Images ----------------------------------------------------------------------

void CSystemPort::DrawPixmap(const CMemoryPixmap& pixmap, const CRectL& wholeSource,
                             const CRectL& wholeDestination) {
  if (wholeSource.IsEmpty() || wholeDestination.IsEmpty())
    return;
  CRectL source = wholeSource, destination = wholeDestination;
  // Unscaled, only the part the clip lets through is prepared (a scroll
  // repaints strips of many pixmaps).
  if (source.Width() == destination.Width() && source.Height() == destination.Height()) {
    CRegion clip;
    GetClipRegion(clip);
    // Only the bounds of the clip are used, which may let through more than the clip itself; the
    // platform's clip still cuts the final copy to shape.
    const CRectL shown = destination & clip.GetBounds();
    if (shown.IsEmpty())
      return;
    // The source is cut by the same distances as the destination: with a destination from x 100
    // and a visible part from 130, a source starting at 0 now starts at 30. Both must keep equal
    // sizes, or the copy below would scale.
    source = CRectL(
        source.left + shown.left - destination.left, source.top + shown.top - destination.top,
        source.left + shown.right - destination.left, source.top + shown.bottom - destination.top);
    destination = shown;
  }
  // The display images are prepared at source size from (0, 0); any scaling is left to the
  // platform copy.
  const CRectL s(0, 0, source.Width(), source.Height());
  const int32_t planes = pixmap.GetPlanes();
  // Checked before a display image is fetched, and it keeps the default case below to exactly four
  // planes.
  if (planes < 1 || planes > 4)
    return;
  CImage* colour = nullptr;
  CImage* mask = nullptr;
  switch (planes) {
  case 1:
    colour = &CDrawTools::GrayDisplayImage(s);
    PrepareDisplayGray(pixmap, colour->Pixmap(), source, s);
    break;
  case 2:
    // Gray with alpha goes through the RGB image, because the gray display image is needed for the
    // mask; colour and mask must not share one image.
    colour = &CDrawTools::RGBDisplayImage(s);
    mask = &CDrawTools::GrayDisplayImage(s);
    PrepareDisplayGrayAlpha(pixmap, colour->Pixmap(), mask->Pixmap(), source, s);
    break;
  case 3:
    colour = &CDrawTools::RGBDisplayImage(s);
    PrepareDisplayRGB(pixmap, colour->Pixmap(), source, s);
    break;
  default:
    colour = &CDrawTools::RGBDisplayImage(s);
    mask = &CDrawTools::GrayDisplayImage(s);
    PrepareDisplayRGBAlpha(pixmap, colour->Pixmap(), mask->Pixmap(), source, s);
    break;
  }
  // Makes this port current and gives the copy black on white, so that foreground and background
  // colours left from earlier drawing cannot tint it. It also resets the alignment.
  DefaultDrawState();
  CDeviceBracket bracket(*this);
  if (mask == nullptr)
    plat::CopyBits(colour->GetOSPort(), GetOSPort(), s.ToOS(), destination.ToOS());
  else
    plat::CopyDeepMask(colour->GetOSPort(), mask->GetOSPort(), GetOSPort(), s.ToOS(), s.ToOS(),
                       destination.ToOS());
}

void CSystemPort::FillPixmap(const CMemoryPixmap& pixmap, const CRectL& source,
                             const CRectL& destination, const CBrush& brush, bool invert) {
  if (source.IsEmpty() || destination.IsEmpty() || pixmap.GetPlanes() < 1)
    return;
  // Uses the pixmap as a stencil: the colour image is filled with the brush, the mask gets the
  // pixmap's last plane, and the brush shows through the mask. Both images work in destination
  // coordinates, so scaling happens here and the final copy is 1 to 1.
  CImage& colour = CDrawTools::RGBDisplayImage(destination);
  CImage& mask = CDrawTools::GrayDisplayImage(destination);
  colour.FillRect(destination, brush);
  // The last plane is the alpha of a two- or four-plane pixmap (plane 3 of four); with a single
  // plane it is that plane itself.
  ScalePixels(mask.Pixmap(), pixmap, destination, source, static_cast<EPixSample>(0), 0, 1,
              pixmap.GetPlanes() - 1, 1);
  // Inverting the mask puts the brush where the stencil would have left the destination alone.
  if (invert)
    InvertPixels(mask.Pixmap(), destination, 0, 1);
  DefaultDrawState();
  CDeviceBracket bracket(*this);
  plat::CopyDeepMask(colour.GetOSPort(), mask.GetOSPort(), GetOSPort(), destination.ToOS(),
                     destination.ToOS(), destination.ToOS());
}

void CSystemPort::Plot(const CString& iconName, const CRectL& rect) {
  DefaultDrawState();
  CDeviceBracket bracket(*this);
  plat::PlotIconRef(GetOSPort(), rect.ToOS(), iconName.UTF8String());
}

void CSystemPort::Copy(const CSystemPort& source, const CRectL& sourceRect,
                       const CRectL& destRect) {
  // As in the other image calls, the reset drops any alignment set with SetAlign, while the
  // remembered brush, pen and eraser stay.
  DefaultDrawState();
  CDeviceBracket bracket(*this);
  plat::CopyBits(source.GetOSPort(), GetOSPort(), sourceRect.ToOS(), destRect.ToOS());
}

void CSystemPort::Scroll(const CRectL& r, int32_t dx, int32_t dy, CRegion& update) {
  DefaultDrawState();
  CDeviceBracket bracket(*this);
  plat::ScrollRect(GetOSPort(), r.ToOS(), SystemPortCut(dx), SystemPortCut(dy), update.OSRgn());
}

// Theme drawing ---------------------------------------------------------------

void CSystemPort::SetThemeDefaults() {
  SetCurrent();
  plat::NormalizeThemeDrawingState(GetOSPort());
}

void CSystemPort::SetThemeBackground(int16_t themeBrush) {
  // Theme brushes and colours go to the platform port alone. Brush(), Pen() and Eraser() do not
  // show them, and the next SetBrush, SetEraser or DefaultDrawState may replace them.
  SetCurrent();
  plat::SetThemeBackground(GetOSPort(), themeBrush);
}

void CSystemPort::SetThemeForeground(int16_t themeBrush) {
  SetCurrent();
  plat::SetThemePen(GetOSPort(), themeBrush);
}

void CSystemPort::SetThemeTextColor(int16_t themeTextColor) {
  SetCurrent();
  plat::SetThemeTextColor(GetOSPort(), themeTextColor);
}

// interior says what rect means: true for the content the frame goes around, false for the outer
// bounds of the whole. The first switch turns that into the rectangle the platform expects for the
// kind, the second draws it.
void CSystemPort::DrawThemeFrame(const CRectL& rect, EThemeFrame kind, uint32_t state,
                                 bool interior) {
  CRectL r = rect;
  DefaultDrawState();
  CDeviceBracket bracket(*this);
  // One side is enough, as ThemeFrameSize returns the same width for all four.
  const int32_t size = ThemeFrameSize(kind).left;
  switch (kind) {
  case kThemeFrame_Focus:
  case kThemeFrame_EditText:
  case kThemeFrame_Well:
  case kThemeFrame_ListBox:
    // These kinds are drawn around the rectangle passed on, so outer bounds are shrunk first: (0,
    // 0, 100, 20) with a size of 3 becomes (3, 3, 97, 17). Content bounds pass unchanged.
    if (!interior)
      r = CRectL(r.left + size, r.top + size, r.right - size, r.bottom - size);
    break;
  case kThemeFrame_Placard:
  case kThemeFrame_PrimaryGroup:
  case kThemeFrame_SecondaryGroup:
    // The reverse case: these kinds are drawn inside the rectangle passed on, so content bounds
    // are grown by the frame and outer bounds pass unchanged.
    if (interior)
      r = CRectL(r.left - size, r.top - size, r.right + size, r.bottom + size);
    break;
  case kThemeFrame_ModelessDialog:
    // Always one pixel in, whatever interior says and whatever size the theme gives.
    r = CRectL(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    break;
  default: break;
  }
  plat::CGrafPtr os = GetOSPort();
  const plat::Rect q = r.ToOS();
  switch (kind) {
  case kThemeFrame_Focus: plat::DrawThemeFocusRect(os, q, true); break;
  case kThemeFrame_EditText: plat::DrawThemeEditTextFrame(os, q, state); break;
  case kThemeFrame_Placard: plat::DrawThemePlacard(os, q, state); break;
  case kThemeFrame_Well: plat::DrawThemeGenericWell(os, q, state, true); break;
  case kThemeFrame_ListBox: plat::DrawThemeListBoxFrame(os, q, state); break;
  case kThemeFrame_PrimaryGroup: plat::DrawThemePrimaryGroup(os, q, state); break;
  case kThemeFrame_SecondaryGroup: plat::DrawThemeSecondaryGroup(os, q, state); break;
  case kThemeFrame_Separator: plat::DrawThemeSeparator(os, q, state); break;
  case kThemeFrame_ModelessDialog: plat::DrawThemeModelessDialogFrame(os, q, state); break;
  default: break;
  }
}

void CSystemPort::DrawThemeButton(const CRectL& r, uint16_t kind, uint16_t value, uint32_t state,
                                  uint16_t) {
  DefaultDrawState();
  CDeviceBracket bracket(*this);
  // The platform takes state before value, the reverse of this method's own order. The last
  // parameter, the adornment, is not used.
  plat::DrawThemeButton(GetOSPort(), r.ToOS(), kind, state, value);
}

// Theme functions -------------------------------------------------------------

int32_t ThemeItemSize(int32_t metric) {
  int32_t size = 0;
  plat::GetThemeMetric(metric, GAquaAppearance(), &size);
  return size;
}

CRectL ThemeFrameSize(EThemeFrame kind) {
  int32_t s = 0;
  switch (kind) {
  case kThemeFrame_Focus: s = ThemeItemSize(plat::kThemeMetricFocusRectOutset); break;
  case kThemeFrame_EditText: s = ThemeItemSize(plat::kThemeMetricEditTextFrameOutset); break;
  case kThemeFrame_Well: s = ThemeItemSize(plat::kThemeMetricImageWellThickness); break;
  case kThemeFrame_ListBox: s = ThemeItemSize(plat::kThemeMetricListBoxFrameOutset); break;
  case kThemeFrame_PrimaryGroup:
    s = ThemeItemSize(plat::kThemeMetricPrimaryGroupBoxContentInset);
    break;
  case kThemeFrame_SecondaryGroup:
    s = ThemeItemSize(plat::kThemeMetricSecondaryGroupBoxContentInset);
    break;
  case kThemeFrame_Placard: s = 1; break;
  // Kinds without a theme metric have fixed widths, some depending on the appearance. A kind not
  // listed has width 0.
  case kThemeFrame_Separator: s = GAquaAppearance() ? 1 : 2; break;
  case kThemeFrame_ModelessDialog: s = GAquaAppearance() ? 0 : 2; break;
  default: break;
  }
  return {s, s, s, s};
}

// Tested in order of precedence: inactive wins over everything, then disabled, then pressed, then
// rollover. A pressed button in an inactive window is therefore just inactive, and rollover shows
// only when nothing else applies.
uint32_t MakeThemeDrawState(bool active, bool enabled, bool pressed, bool rollover) {
  if (!active)
    return enabled ? plat::kThemeStateInactive : plat::kThemeStateUnavailableInactive;
  if (!enabled)
    return plat::kThemeStateUnavailable;
  if (pressed)
    return plat::kThemeStatePressed;
  if (rollover)
    return plat::kThemeStateRollover;
  return plat::kThemeStateActive;
}

// Two fixed widths: a height of 21 gives 19, a height of 22 gives 22.
int32_t DropDownButtonWidth(int32_t height) { return height < 22 ? 19 : 22; }

// Draws a popup button wider than r and lets only its right end show through the clip. For r =
// (100, 0, 119, 24) the button is (87, 0, 119, 24) and the clip (100, -8, 127, 32).
void PlotDropDownButton(CSystemPort& port, const CRectL& r, uint32_t state) {
  CRectL clip = r, button = r;
  // On these systems low buttons are drawn one pixel further left, and the clip moves along: r =
  // (100, 0, 119, 18) gives the button (86, 0, 118, 18) and the clip (99, -8, 126, 26).
  if (r.Height() < 20 && IsMacX4OrLater()) {
    clip.left -= 1;
    clip.right -= 1;
    button.right -= 1;
  }
  // Leaves room for what the button draws outside its rectangle above, below and to the right. The
  // left edge stays tight, as it hides the rest of the button.
  clip.right += 8;
  clip.top -= 8;
  clip.bottom += 8;
  button = CRectL(button.right - 32, button.top, button.right, button.bottom);
  CRegion previous;
  port.GetClipRegion(previous);
  // Intersected with the clip already set, so the button cannot draw where the caller has clipped
  // it off. The early return below comes before the port is changed, so there is nothing to
  // restore.
  CRegion clipped(CRegion(clip), previous, &CRegion::IntersectF);
  if (clipped.IsEmpty())
    return;
  port.SetClipRegion(clipped);
  // Puts the caller's clip back on leaving, also when drawing throws. It holds a reference to
  // previous, which is declared earlier and so outlives it.
  struct Restore {
    CSystemPort& port;
    const CRegion& clip;
    ~Restore() { port.SetClipRegion(clip); }
  } restore{port, previous};
  port.DrawThemeButton(button, plat::kThemePopupButton, 0, state, 0);
}

} // namespace Tarvo
