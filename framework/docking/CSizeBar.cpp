// Size bars: splitters between two panes, their drag and their snapping.
#include "framework/docking/CSizeBar.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/CExpressView.h"
#include "framework/layout/SmoothInterpolation.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CContext.h"
#include "framework/views/CCursor.h"
#include "framework/windows/CWindow.h"

namespace Tarvo {

namespace {

// Below this brightness Draw takes the dark icon and turns the factor of the grip's shadow around.
constexpr double kSizeBarDarkBelow = 0.47;
// The length of the animation in ToggleSnapOpen.
constexpr double kSizeBarSnapSeconds = 0.1;
// How near, in pixels, a pane must come to its minimum or to extent 0 for AdjustOffset to pull it
// there.
constexpr long kSizeBarSnapSlop = 10;

// Without a process the brightness is 1.0, which leaves the brush colours as they are.
double SizeBarBrightness() {
  const CProcess* process = CProcess::Get();
  return process != nullptr ? process->GetBrightness() : 1.0;
}

// A key that is not found gives a default id, which FindSide takes to mean that there is no pane
// on that side.
CObjID SizeBarLayoutID(const CExpressView& view, const char* key) {
  CObjID id;
  return view.Find_TObjID(key, id) ? id : CObjID();
}

/// Edges along the axis of motion: the low (left or top) and high (right
/// or bottom) edge of a rectangle.
int32_t& SizeBarLow(CRectL& r, bool alongX) { return alongX ? r.left : r.top; }
int32_t& SizeBarHigh(CRectL& r, bool alongX) { return alongX ? r.right : r.bottom; }
// The const overloads read an edge; the ones above return a reference, so an edge can be assigned
// through the call.
int32_t SizeBarLow(const CRectL& r, bool alongX) { return alongX ? r.left : r.top; }
int32_t SizeBarHigh(const CRectL& r, bool alongX) { return alongX ? r.right : r.bottom; }

// Works on a copy of the rectangle and shifts it along the axis of motion alone, so its size stays
// the same.
CRectL SizeBarMoved(CRectL r, bool alongX, long d) {
  const auto by = static_cast<int32_t>(d);
  if (alongX)
    r.Offset(by, 0);
  else
    r.Offset(0, by);
  return r;
}

// Holds a 64-bit sum at the ends of the 32-bit range: 2147483640 + 100 gives 2147483647 and does
// not wrap to a negative edge.
int32_t SizeBarClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

} // namespace

// Construction ------------------------------------------------------------------------------

CSizeBar::CSizeBar(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                   CObjID id, const Settings& s)
    : CPane(parent, frame, options, binding, id), fOrientation(s.orientation),
      fSnapDirection(s.snapDirection), fLimitKind(s.limitKind), fLeftID(s.leftID),
      fRightID(s.rightID), fLeftMinimum(s.leftMinimum), fRightMinimum(s.rightMinimum),
      fAnimated(s.animated), fIconOffset(s.iconOffset), fIcon(s.icon), fDarkIcon(s.darkIcon) {}

// In a layout the orientation is a bool, true for horizontal. Measure in the builder reads the
// same key with the same default, and the two must agree.
CSizeBar::CSizeBar(CView& parent, CExpressView& view)
    : CPane(parent, view),
      fOrientation(view.Get_bool("orientation", false) ? kSizeBar_Horizontal : kSizeBar_Vertical),
      fSnapDirection(view.Get_num32("snap_direction", 0)), fLimitKind(view.Get_num32("limit_kind", 0)),
      fLeftID(SizeBarLayoutID(view, "left_id")), fRightID(SizeBarLayoutID(view, "right_id")),
      fLeftMinimum(view.Get_num32("left_min", 0)), fRightMinimum(view.Get_num32("right_min", 0)),
      fAnimated(view.Get_bool("animated", false)) {
  ReadIcons(view);
}

// For the bars with a fixed orientation. The ids and minimums come from keys the subclass names,
// and kView_InvalidOnActivate is added to the layout's options.
CSizeBar::CSizeBar(CView& parent, CExpressView& view, EOrientation orientation,
                   const char* leftIDKey, const char* rightIDKey, const char* leftMinKey,
                   const char* rightMinKey)
    : CPane(parent, view, YvoFrame(view, &parent), YvoViewOptions(view) | kView_InvalidOnActivate,
            YvoViewBinding(view), YvoViewID(view)),
      fOrientation(orientation), fSnapDirection(view.Get_num32("snap_direction", 0)),
      fLimitKind(view.Get_num32("limit_kind", 0)), fLeftID(SizeBarLayoutID(view, leftIDKey)),
      fRightID(SizeBarLayoutID(view, rightIDKey)), fLeftMinimum(view.Get_num32(leftMinKey, 0)),
      fRightMinimum(view.Get_num32(rightMinKey, 0)), fAnimated(view.Get_bool("animated", false)) {
  ReadIcons(view);
}

CSizeBar::~CSizeBar() = default;

// Draw uses the icons only when fIcon has a width; otherwise it paints the bar with brushes.
void CSizeBar::ReadIcons(CExpressView& view) {
  view.Find_CIconSet("icon", fIcon);
  view.Find_CIconSet("icon_dbg", fDarkIcon);
  fIconOffset = YvoIconOffset(view, CPointL(0, 0));
}

// The top pane takes the role of the left one and the bottom pane that of the right one, so all
// code on left and right serves this bar too.
CHorizontalSizeBar::CHorizontalSizeBar(CView& parent, CExpressView& view)
    : CSizeBar(parent, view, kSizeBar_Horizontal, "top_id", "bottom_id", "top_min", "bottom_min") {}

CVerticalSizeBar::CVerticalSizeBar(CView& parent, CExpressView& view)
    : CSizeBar(parent, view, kSizeBar_Vertical, "left_id", "right_id", "left_min", "right_min") {}

// Panes and places --------------------------------------------------------------------------

CPane* CSizeBar::FindSide(CObjID id) const {
  // A default id is not searched for, so a side without an id has no pane.
  CView* parent = GetParent();
  if (id == CObjID() || parent == nullptr)
    return nullptr;
  return parent->FindChildPane(id, true);
}

// An empty rectangle means a collapsed pane, which is hidden; any other rectangle shows the pane
// again. Dragging and snapping both open and close panes this way.
void CSizeBar::SetPaneRect(CPane* pane, const CRectL& r) {
  if (pane == nullptr)
    return;
  if (!r.IsEmpty()) {
    // The place is set before the pane is shown, so it does not appear at its old size.
    pane->SetEnclosureView(r);
    pane->Show();
  } else {
    // Hidden first, so the pane is not visible while it shrinks to nothing.
    pane->Hide();
    pane->SetEnclosureView(r);
  }
}

long CSizeBar::GetLocation() const {
  return SizeBarLow(EnclosureView(), fOrientation == kSizeBar_Vertical);
}

// Moves just the edge of each pane that touches the bar; the outer edges stay. With a vertical bar
// from 100 to 106, the left pane ends at 100 and the right one begins at 106. Call it after the
// bar has its new place, which is read here.
void CSizeBar::FollowBar(CPane* left, CPane* right) {
  const bool alongX = fOrientation == kSizeBar_Vertical;
  const CRectL bar = EnclosureView();
  if (left != nullptr) {
    CRectL r = left->EnclosureView();
    SizeBarHigh(r, alongX) = SizeBarLow(bar, alongX);
    SetPaneRect(left, r);
  }
  if (right != nullptr) {
    CRectL r = right->EnclosureView();
    SizeBarLow(r, alongX) = SizeBarHigh(bar, alongX);
    SetPaneRect(right, r);
  }
}

// Does nothing unless both panes exist. Neither the minimums nor the panes' extents limit v here,
// so the caller must choose a place between the panes.
void CSizeBar::SetLocation(long v) {
  CPane* left = FindLeftPane();
  CPane* right = FindRightPane();
  if (left == nullptr || right == nullptr)
    return;
  const bool alongX = fOrientation == kSizeBar_Vertical;
  const CRectL bar = EnclosureView();
  SetEnclosureView(SizeBarMoved(bar, alongX, v - SizeBarLow(bar, alongX)));
  FollowBar(left, right);
}

// The caller owns the new tracker. Either pane may be null, and the tracker then leaves that side
// out.
CSizeBarTracker* CSizeBar::MakeTracker() {
  return new CSizeBarTracker(this, FindLeftPane(), FindRightPane(),
                             fOrientation == kSizeBar_Vertical);
}

// Snapping ----------------------------------------------------------------------------------

bool CSizeBar::IsSnapClosed() const { return fSnapDirection != kSizeBar_SnapNone && fSnappedClosed; }

// How far the bar can travel before the pane on the snap side is closed. With that pane starting
// at 0 and the bar at 200, a left snap gives 200. With a bar ending at 206 and the right pane at
// 500, a right snap gives 294. Click relies on 0 meaning closed.
long CSizeBar::SnapDistance(CPane* left, CPane* right) const {
  if (fSnapDirection == kSizeBar_SnapNone || left == nullptr || right == nullptr)
    return 0;
  const bool alongX = fOrientation == kSizeBar_Vertical;
  const CRectL bar = EnclosureView();
  if (fSnapDirection == kSizeBar_SnapLeft)
    return SizeBarLow(bar, alongX) - SizeBarLow(left->EnclosureView(), alongX);
  return SizeBarHigh(right->EnclosureView(), alongX) - SizeBarHigh(bar, alongX);
}

void CSizeBar::ToggleSnapOpen() {
  if (fSnapDirection == kSizeBar_SnapNone)
    return;
  CPane* left = FindLeftPane();
  CPane* right = FindRightPane();
  if (left == nullptr || right == nullptr)
    return;
  // The saved distance carries no direction, so the sign is chosen here. For a left snap with the
  // bar at 200, closing saves 200 and moves by -200, and opening moves by +200. A right snap uses
  // the opposite signs.
  long d;
  if (fSnappedClosed) {
    d = fSnapDirection == kSizeBar_SnapLeft ? fSavedDistance : -fSavedDistance;
    fSnappedClosed = false;
  } else {
    fSavedDistance = SnapDistance(left, right);
    fSnappedClosed = true;
    d = fSnapDirection == kSizeBar_SnapLeft ? -fSavedDistance : fSavedDistance;
  }
  if (d == 0)
    return;
  const bool alongX = fOrientation == kSizeBar_Vertical;
  const CRectL start = EnclosureView();
  if (fAnimated && IsVisible()) {
    // Each step is computed from the elapsed time and the starting place, not from the step
    // before. Slow drawing gives fewer steps, not a longer animation.
    const CSystemTime began = CSystemTime::Now();
    double elapsed = 0;
    while (elapsed < kSizeBarSnapSeconds) {
      const long step = SmoothInterpolation(0, std::labs(d), elapsed / kSizeBarSnapSeconds);
      SetEnclosureView(SizeBarMoved(start, alongX, d < 0 ? -step : step));
      FollowBar(left, right);
      elapsed = (CSystemTime::Now() - began).Seconds();
      // The loop keeps control until the animation is over, so each step must be drawn and flushed
      // here to be seen.
      if (CWindow* window = GetWindow())
        window->UpdateAll();
      else if (CContext* context = GetContext())
        context->UpdateAll();
      if (CSystemPort* port = GetPort())
        port->FlushPortBuffer();
    }
  }
  // The last timed step may fall short of the full distance, so the bar is put at its exact end.
  // Without animation this is the only move.
  SetEnclosureView(SizeBarMoved(start, alongX, d));
  FollowBar(left, right);
}

// Mouse -------------------------------------------------------------------------------------

void CSizeBar::MouseEnter(const CMouseState&) {
  // The state is set before the redraw because Draw picks the rollover icon from it.
  fState.Set(kState_MouseOver);
  RedrawAll(false);
}

void CSizeBar::MouseLeave() {
  fState.Clear(kState_MouseOver);
  RedrawAll(false);
}

// A horizontal bar moves up and down, so it takes the top-to-bottom cursor. A bar that cannot be
// dragged shows the arrow.
void CSizeBar::SetCursor(const CMouseState&) {
  if (IsActive() && IsAble())
    (fOrientation == kSizeBar_Horizontal ? BarTtoBCursor() : BarLtoRCursor()).Set();
  else
    ArrowCursor().Set();
}

// One pane is enough for a drag, while snapping needs both: with one missing, SnapDistance is 0
// before and after.
void CSizeBar::Click(const CMouseClick& click) {
  if (!IsActive() || !IsAble())
    return;
  CPane* left = FindLeftPane();
  CPane* right = FindRightPane();
  if (left == nullptr && right == nullptr)
    return;
  // Deleted on every way out, also when tracking throws.
  const std::unique_ptr<CSizeBarTracker> tracker(MakeTracker());
  const CRectL barStart = EnclosureView();
  const long before = SnapDistance(left, right);
  // The tracker compares global points, so the local click is converted before tracking starts.
  CMouseClick global = click;
  global.SetWhere(click.Where() + LocalToGlobalOffset());
  tracker->Track(global);
  const long after = SnapDistance(left, right);
  // A drag that closes the snap pane counts as a snap. If the distance goes from 200 to 0, 200 is
  // saved and a double click brings the pane back to it. Any other drag that moved the bar marks
  // it as open, and a click that moved nothing leaves the state alone.
  if (fSnapDirection != kSizeBar_SnapNone && after == 0 && before > 0) {
    fSnappedClosed = true;
    fSavedDistance = before;
  } else if (EnclosureView() != barStart) {
    fSnappedClosed = false;
  }
}

// Only a count of exactly 2 is handled. The result is then true even for a bar without a snap
// direction, where the toggle does nothing.
bool CSizeBar::MultiClick(const CMouseClick&, uint32_t count) {
  if (count != 2 || !IsActive() || !IsAble())
    return false;
  ToggleSnapOpen();
  return true;
}

// Drawing -----------------------------------------------------------------------------------

void CSizeBar::Draw(const CRegion&) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const double b = SizeBarBrightness();
  const CRectL bounds = Bounds();
  // With an icon, the bar is filled with its parent's eraser and the icon is plotted at its
  // offset, at its own size. None of the brush drawing below runs.
  if (fIcon.Width() != 0) {
    const CView* parent = GetParent();
    port->FillRect(bounds, parent != nullptr ? parent->GetEraser(nullptr) : GetEraser(nullptr));
    const CIconSet& set = b < kSizeBarDarkBelow ? fDarkIcon : fIcon;
    const CIcon icon = set.ButtonState(IsMouseOver() ? kButtonRollover : kButtonNormal);
    const CPointL at = bounds.TopLeft() + fIconOffset;
    port->Plot(icon, CRectL(at.x, at.y, at.x + static_cast<int32_t>(icon.Width()),
                            at.y + static_cast<int32_t>(icon.Height())));
    return;
  }
  CDrawTools* tools = CDrawTools::Get(true);
  // Copies the tool's brush before changing it, so the shared one keeps its colour. Each channel
  // is scaled and cut to a whole number: 0xC0 times 0.5 gives 0x60. The factor must lie between 0
  // and 1, because the mask wraps larger results and does not limit them.
  const auto scaled = [&](EBrushTool tool, double factor) {
    CBrush brush(*tools->GetBrush(tool));
    const uint32_t c = brush.Data().foreground.Value();
    const auto channel = [&](int shift) {
      return static_cast<uint32_t>(static_cast<double>((c >> shift) & 0xFF) * factor) & 0xFF;
    };
    brush.SetForeground(CColor((channel(16) << 16) | (channel(8) << 8) | channel(0)));
    return brush;
  };
  const CBrush darkShadow = scaled(Brush_3DDarkShadow, b);
  const CBrush light = scaled(Brush_3DLight, b);
  const CBrush highlight = scaled(Brush_3DHighlight, b);
  const CBrush face = scaled(Brush_3DFace, b);
  // On a dark bar the grip is scaled by the opposite factor, so it does not darken along with the
  // face. At brightness 0.2 it gets 0.8 while the other brushes get 0.2.
  const CBrush shadow = scaled(Brush_3DShadow, b < kSizeBarDarkBelow ? 1 - b : b);
  const int32_t L = bounds.left, T = bounds.top, R = bounds.right, B = bounds.bottom;
  // Half the extent is added to the low edge, which avoids the overflow that adding both edges
  // could bring.
  const int32_t mx = L + (R - L) / 2, my = T + (B - T) / 2;
  if (fOrientation == kSizeBar_Vertical) {
    // For a bar from 0 to 6, mx is 3: dark edge in column 0, light in 1 and 2, highlight in 3,
    // face in 4, dark edge in 5.
    port->FillRect(CRectL(L, T, L + 1, B), darkShadow);
    port->FillRect(CRectL(L + 1, T, mx, B), light);
    port->FillRect(CRectL(mx, T, mx + 1, B), highlight);
    port->FillRect(CRectL(mx + 1, T, R - 1, B), face);
    port->FillRect(CRectL(R - 1, T, R, B), darkShadow);
    // The grip is two lines, 11 pixels long, on either side of the highlight. It is drawn last
    // because it lies over the light and face areas.
    port->FillRect(CRectL(mx - 1, my - 5, mx, my + 6), shadow);
    port->FillRect(CRectL(mx + 1, my - 5, mx + 2, my + 6), shadow);
  } else {
    // The same bands and grip, turned so that they run across the bar's height.
    port->FillRect(CRectL(L, T, R, T + 1), darkShadow);
    port->FillRect(CRectL(L, T + 1, R, my), light);
    port->FillRect(CRectL(L, my, R, my + 1), highlight);
    port->FillRect(CRectL(L, my + 1, R, B - 1), face);
    port->FillRect(CRectL(L, B - 1, R, B), darkShadow);
    port->FillRect(CRectL(mx - 5, my - 1, mx + 6, my), shadow);
    port->FillRect(CRectL(mx - 5, my + 1, mx + 6, my + 2), shadow);
  }
}

// The tracker -------------------------------------------------------------------------------

CSizeBarTracker::CSizeBarTracker(CSizeBar* bar, CPane* left, CPane* right, bool movesAlongX)
    : CTracker(0, bar != nullptr ? bar->GetContext() : nullptr), fBar(bar),
      fLeft(left), fRight(right), fMovesAlongX(movesAlongX) {}

// Covers the case where tracking throws before TrackEnd has run; after a normal end EndResizing
// finds nothing to do.
CSizeBarTracker::~CSizeBarTracker() {
  try {
    EndResizing();
  } catch (...) {
    // A destructor lets nothing pass; the drag has ended either way.
  }
}

void CSizeBarTracker::EndResizing() {
  if (!fResizing)
    return;
  // Cleared before the window is called, so the second call from the destructor does nothing, even
  // if SetResizing threw the first time.
  fResizing = false;
  if (CWindow* window = fBar->GetWindow())
    window->SetResizing(false);
}

// The subtraction is done in 64 bits, so edges far apart cannot overflow.
int64_t CSizeBarTracker::Extent(const CRectL& r) const {
  return fMovesAlongX ? int64_t(r.right) - r.left : int64_t(r.bottom) - r.top;
}

// Records where the bar and the panes stand at the press. Every offset during the drag is measured
// from these values, so they must be taken before the first Place.
bool CSizeBarTracker::TrackBegin() {
  fLeftStartExtent = fLeft != nullptr ? static_cast<long>(Extent(fLeft->EnclosureView())) : 0;
  fRightStartExtent = fRight != nullptr ? static_cast<long>(Extent(fRight->EnclosureView())) : 0;
  // These bounds merely keep the panes from going below 0 or beyond 32 bits. The bar's own
  // minimums are applied in AdjustOffset.
  fLeftMinExtent = fRightMinExtent = 0;
  fLeftMaxExtent = fRightMaxExtent = std::numeric_limits<int32_t>::max();
  fBarStart = fBar->EnclosureView();
  if (fLeft != nullptr)
    fLeftStart = fLeft->EnclosureView();
  if (fRight != nullptr)
    fRightStart = fRight->EnclosureView();
  fLastOffset = 0;
  if (CWindow* window = fBar->GetWindow()) {
    // Set only when there is a window to tell, so EndResizing undoes just what was done here.
    fResizing = true;
    window->SetResizing(true);
  }
  return true;
}

// A negative offset shrinks the left pane and grows the right one; a positive one does the
// reverse. With extents 200 and 300, -250 becomes -200 and 400 becomes 300. A missing pane sets no
// limit.
int64_t CSizeBarTracker::ClampToPanes(int64_t offset) const {
  const int64_t left = std::max<int64_t>(fLeftStartExtent, 0);
  const int64_t right = std::max<int64_t>(fRightStartExtent, 0);
  if (offset < 0) {
    int64_t most = std::numeric_limits<int64_t>::max();
    if (fLeft != nullptr)
      most = std::min(most, left - fLeftMinExtent);
    if (fRight != nullptr)
      most = std::min(most, int64_t(fRightMaxExtent) - right);
    // Room below 0 counts as 0, so the limit can stop the bar but cannot push it the other way.
    offset = std::max(offset, -std::max<int64_t>(most, 0));
  } else if (offset > 0) {
    int64_t most = std::numeric_limits<int64_t>::max();
    if (fLeft != nullptr)
      most = std::min(most, int64_t(fLeftMaxExtent) - left);
    if (fRight != nullptr)
      most = std::min(most, right - fRightMinExtent);
    offset = std::min(offset, std::max<int64_t>(most, 0));
  }
  return offset;
}

// Applies the minimums to an offset. The hard kind holds a pane at its minimum or above. Any other
// kind just pulls the pane to its minimum or to 0 when it is close to one of them, and leaves it
// free in between. A minimum of 0 turns this off for its side.
void CSizeBarTracker::AdjustOffset(long& offset) {
  const long lm = fBar->LeftMinimum(), rm = fBar->RightMinimum();
  const bool hard = fBar->LimitKind() == CSizeBar::kSizeBar_LimitHard;
  if (lm > 0 && fLeft != nullptr) {
    // With a start extent of 200 and a minimum of 100, offset -95 gives w 105 and d -5, so the
    // soft pull makes it -100. Offset -193 gives w 7 and becomes -200, which closes the pane.
    const long w = offset + fLeftStartExtent, d = lm - w;
    if (hard) {
      if (d > 0)
        offset += d;
    } else if (std::labs(d) <= kSizeBarSnapSlop) {
      offset += d;
      // Once the left pane has been pulled, the right one is not looked at, as a second pull would
      // undo the first.
      return;
    } else if (w >= 1 && w <= kSizeBarSnapSlop) {
      offset -= w;
      return;
    }
  }
  if (rm > 0 && fRight != nullptr) {
    // The right pane shrinks as the offset grows, so d is reversed. From 300 with a minimum of
    // 100, offset 195 gives w 105 and d 5, and 200 leaves exactly 100.
    const long w = fRightStartExtent - offset, d = w - rm;
    if (hard) {
      // The right side is corrected last, so it wins when both hard limits cannot be met. With
      // both panes at 100 and both minimums at 150, offset 0 goes to 50 and then to -50, leaving
      // 50 and 150.
      if (d < 0)
        offset += d;
    } else if (std::labs(d) <= kSizeBarSnapSlop) {
      offset += d;
    } else if (w >= 1 && w <= kSizeBarSnapSlop) {
      offset += w;
    }
  }
}

void CSizeBarTracker::SetTLView(const CRectL& r) {
  if (fLeft != nullptr)
    fBar->SetPaneRect(fLeft, r);
}

void CSizeBarTracker::SetBRView(const CRectL& r) {
  if (fRight != nullptr)
    fBar->SetPaneRect(fRight, r);
}

// Works from the rectangles taken at the press and not from the current ones, so rounding and
// clamping do not add up, and offset 0 restores the start. A side without a pane is computed too,
// but the setters ignore it.
void CSizeBarTracker::Place(long offset) {
  fBar->SetEnclosureView(SizeBarMoved(fBarStart, fMovesAlongX, offset));
  CRectL left = fLeftStart;
  SizeBarHigh(left, fMovesAlongX) = SizeBarClampToInt32(int64_t(SizeBarHigh(left, fMovesAlongX)) + offset);
  SetTLView(left);
  CRectL right = fRightStart;
  SizeBarLow(right, fMovesAlongX) = SizeBarClampToInt32(int64_t(SizeBarLow(right, fMovesAlongX)) + offset);
  SetBRView(right);
}

bool CSizeBarTracker::TrackChange(bool, bool) {
  const CPointL now = CurrentState().Where(), start = StartClick().Where();
  int64_t raw = fMovesAlongX ? int64_t(now.x) - start.x : int64_t(now.y) - start.y;
  // The pointer may be far outside the panes. Clamping first lets AdjustOffset judge an extent the
  // panes can really have.
  long offset = static_cast<long>(ClampToPanes(raw));
  AdjustOffset(offset);
  // The limits may ask for more room than the panes have: no pane goes
  // below extent 0.
  offset = static_cast<long>(ClampToPanes(offset));
  // Several mouse positions can lead to the same offset, for example while a pane is held at its
  // minimum. Nothing is laid out or drawn again for those.
  if (offset == fLastOffset)
    return true;
  fLastOffset = offset;
  Place(offset);
  // Redraws at once, so the panes follow the bar while the button is still down.
  if (CContext* context = fBar->GetContext())
    context->UpdateAll();
  return true;
}

void CSizeBarTracker::TrackEnd(bool cancelled) {
  // Ends the resizing on each return below and also when placing a pane throws. Destructors are
  // noexcept by default, so without noexcept(false) an exception from SetResizing would end the
  // program.
  struct End {
    CSizeBarTracker* t;
    ~End() noexcept(false) { t->EndResizing(); }
  } end{this};
  if (cancelled)
    return;
  // Settle a pane left between 0 and its minimum: collapse it below half
  // the minimum, else grow it to the minimum.
  const auto settle = [](int64_t extent, long minimum) {
    // With a minimum of 100, an extent of 49 goes to 0 and one of 50 goes to 100.
    return extent < minimum / 2 ? int64_t(0) : int64_t(minimum);
  };
  const long lm = fBar->LeftMinimum(), rm = fBar->RightMinimum();
  // The movement of the bar that settles a pane, positive toward the right or bottom.
  int64_t delta = 0;
  bool leftFirst = true;
  if (lm > 0 && fLeft != nullptr) {
    const int64_t e = Extent(fLeft->EnclosureView());
    // A closed pane, with extent 0, is left closed. With a minimum of 100, an extent of 30 gives
    // -30 and one of 70 gives +30.
    if (e > 0 && e < lm)
      delta = settle(e, lm) - e;
  }
  // The right pane is settled only when the left one needed nothing, since one move of the bar
  // changes both.
  if (delta == 0 && rm > 0 && fRight != nullptr) {
    const int64_t e = Extent(fRight->EnclosureView());
    if (e > 0 && e < rm) {
      // The sign is reversed against the left side: growing the right pane from 70 to 100 takes a
      // move of -30.
      delta = e - settle(e, rm);
      leftFirst = false;
    }
  }
  if (delta == 0)
    return;
  // Growing one pane never takes the other below extent 0.
  if (delta > 0 && fRight != nullptr)
    delta = std::min<int64_t>(delta, std::max<int64_t>(Extent(fRight->EnclosureView()), 0));
  if (delta < 0 && fLeft != nullptr)
    delta = std::max<int64_t>(delta, -std::max<int64_t>(Extent(fLeft->EnclosureView()), 0));
  // Starts from where the bar stands now, unlike Place, because delta was worked out from the
  // current extents.
  const CRectL bar = SizeBarMoved(fBar->EnclosureView(), fMovesAlongX, static_cast<long>(delta));
  fBar->SetEnclosureView(bar);
  CRectL left = fLeft != nullptr ? fLeft->EnclosureView() : CRectL();
  // The inner edges are taken from the moved bar, so both panes meet it exactly.
  SizeBarHigh(left, fMovesAlongX) = SizeBarLow(bar, fMovesAlongX);
  CRectL right = fRight != nullptr ? fRight->EnclosureView() : CRectL();
  SizeBarLow(right, fMovesAlongX) = SizeBarHigh(bar, fMovesAlongX);
  // The pane being settled is placed first and its neighbour then follows.
  if (leftFirst) {
    SetTLView(left);
    SetBRView(right);
  } else {
    SetBRView(right);
    SetTLView(left);
  }
}

// Builders ----------------------------------------------------------------------------------

template <> class CPaneBuilder<CSizeBar> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  // Makes the enumerators available to layouts by name, for the values of limit_kind and
  // snap_direction.
  void SetGlobals(CExpressView& view) override {
    view.SetGlobal_num32("kSizeBar_LimitNone", CSizeBar::kSizeBar_LimitNone);
    view.SetGlobal_num32("kSizeBar_LimitHard", CSizeBar::kSizeBar_LimitHard);
    view.SetGlobal_num32("kSizeBar_LimitSoft", CSizeBar::kSizeBar_LimitSoft);
    view.SetGlobal_num32("kSizeBar_SnapNone", CSizeBar::kSizeBar_SnapNone);
    view.SetGlobal_num32("kSizeBar_SnapLeft", CSizeBar::kSizeBar_SnapLeft);
    view.SetGlobal_num32("kSizeBar_SnapRight", CSizeBar::kSizeBar_SnapRight);
    view.SetGlobal_num32("kSizeBar_Vertical", CSizeBar::kSizeBar_Vertical);
    view.SetGlobal_num32("kSizeBar_Horizontal", CSizeBar::kSizeBar_Horizontal);
  }
  // The default size depends on the orientation, so the key is read here, before any bar exists.
  void Measure(CContext& context, CExpressView& view) override {
    const auto o = view.Get_bool("orientation", false) ? CSizeBar::kSizeBar_Horizontal
                                                     : CSizeBar::kSizeBar_Vertical;
    MeasureAs(context, view, o);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CSizeBar(parent, view); }

protected:
  // Fills in just the sizes the layout left undefined, then lets the pane builder go on with them.
  void MeasureAs(CContext& context, CExpressView& view, CSizeBar::EOrientation o) {
    if (view.MeasuredWidth() == kUndefinedLong)
      view.MeasuredWidth() = CSizeBar::DefaultWidth(o);
    if (view.MeasuredHeight() == kUndefinedLong)
      view.MeasuredHeight() = CSizeBar::DefaultHeight(o);
    // Named with its class so that the call is not virtual. A virtual call would come back to
    // Measure and from there to this method without end.
    CPaneBuilder<CPane>::Measure(context, view);
  }
};

template <> class CPaneBuilder<CHorizontalSizeBar> : public CPaneBuilder<CSizeBar> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CSizeBar>(className) {}
  // Up and down are the left and right snaps under other names, as the top pane is kept as the
  // left one. The base method is not called, so this builder sets these three names alone.
  void SetGlobals(CExpressView& view) override {
    view.SetGlobal_num32("kHorizontalSizeBar_SnapNone", CSizeBar::kSizeBar_SnapNone);
    view.SetGlobal_num32("kHorizontalSizeBar_SnapUp", CSizeBar::kSizeBar_SnapLeft);
    view.SetGlobal_num32("kHorizontalSizeBar_SnapDown", CSizeBar::kSizeBar_SnapRight);
  }
  // The orientation is fixed by the class, so an orientation key in the layout has no effect on
  // the size.
  void Measure(CContext& context, CExpressView& view) override {
    MeasureAs(context, view, CSizeBar::kSizeBar_Horizontal);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    return new CHorizontalSizeBar(parent, view);
  }
};

template <> class CPaneBuilder<CVerticalSizeBar> : public CPaneBuilder<CSizeBar> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CSizeBar>(className) {}
  // Like the horizontal builder, sets just its own three names; left and right keep their plain
  // meaning here.
  void SetGlobals(CExpressView& view) override {
    view.SetGlobal_num32("kVerticalSizeBar_SnapNone", CSizeBar::kSizeBar_SnapNone);
    view.SetGlobal_num32("kVerticalSizeBar_SnapLeft", CSizeBar::kSizeBar_SnapLeft);
    view.SetGlobal_num32("kVerticalSizeBar_SnapRight", CSizeBar::kSizeBar_SnapRight);
  }
  // Passes the fixed orientation, matching the one the CVerticalSizeBar constructor gives its
  // base.
  void Measure(CContext& context, CExpressView& view) override {
    MeasureAs(context, view, CSizeBar::kSizeBar_Vertical);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    return new CVerticalSizeBar(parent, view);
  }
};

// The builder is made on the first call and lives until the program ends. Each call returns the
// same object, so callers must not delete it.
CViewBuilderBase* CSizeBar::GetBuilder() {
  static CPaneBuilder<CSizeBar> builder("CSizeBar");
  return &builder;
}

CViewBuilderBase* CHorizontalSizeBar::GetBuilder() {
  static CPaneBuilder<CHorizontalSizeBar> builder("CHorizontalSizeBar");
  return &builder;
}

CViewBuilderBase* CVerticalSizeBar::GetBuilder() {
  static CPaneBuilder<CVerticalSizeBar> builder("CVerticalSizeBar");
  return &builder;
}

} // namespace Tarvo
