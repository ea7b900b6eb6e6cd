// A dock's tab layout and drawing: header, tabs, body, drag bar and the
// drop highlight.
#include <algorithm>
#include <cstdint>

#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabHub.h"
#include "framework/docking/CTabPane.h"
#include "framework/docking/CTabStack.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CProcess.h"

namespace Tarvo {

namespace {

// DrawTab and DrawTabHeader use their light look only above this brightness; exactly 0.47 still
// gets the dark text and flyout icon there.
constexpr double kTabDockDarkAtOrBelow = 0.47;

// Without a process object the dock is drawn at full brightness, 1.0.
double TabDockBrightness() {
  const CProcess* process = CProcess::Get();
  return process != nullptr ? process->GetBrightness() : 1.0;
}

// Copies one gray level into the red, green and blue bytes, so 0x80 becomes 0x808080. The level
// must fit in 0 to 255, or its upper bits would spill into the next channel.
CBrush TabDockGrayBrush(uint32_t gray) { return CBrush(CColor((gray << 16) | (gray << 8) | gray)); }

CBrush TabDockScaled(EBrushTool tool, double factor) {
  const uint32_t c = CDrawTools::Brush(tool).Data().foreground.Value();
  const auto channel = [&](int shift) {
    return static_cast<uint32_t>(static_cast<double>((c >> shift) & 0xFF) * factor) & 0xFF;
  };
  return CBrush(CColor((channel(16) << 16) | (channel(8) << 8) | channel(0)));
}

const CFont& TabDockFont(EFont kind) { return *CDrawTools::Get(true)->GetFont(kind); }

/// Clips the port to the intersection of the area and the region for the
/// drawing of one area; restores the clip after.
class TabDockClip {
public:
  // The clip in force is saved first and then intersected with the area, so drawing can get
  // narrower but not reach outside what the caller allowed.
  TabDockClip(CSystemPort& port, const CRegion& area) : fPort(port) {
    fPort.GetClipRegion(fSaved);
    fPort.SetClipRegion(CRegion(fSaved, area, CRegion::IntersectF));
  }
  // Restoring in the destructor also covers a drawing call that throws.
  ~TabDockClip() { fPort.SetClipRegion(fSaved); }

private:
  CSystemPort& fPort;
  CRegion fSaved;
};

} // namespace

// Maps brightness to a gray level, cutting off the fraction: 1.0 gives 255 and 0.5 gives 127, from
// 127.5.
uint32_t CTabDock::GrayOf(double brightness) {
  return static_cast<uint32_t>(static_cast<int64_t>(brightness * 255)) & 0xFF;
}

// Tab layout ---------------------------------------------------------------------------------

void CTabDock::InvalidateTabGraphics() { fStripCache = CRectL(); }

// The flyout box is the right end of the header. UpdateTabGraphics ends its row of tabs where this
// box begins, and drawing, clicks, rollover and the menu position all take the box from here.
void CTabDock::GetPopupBox(CRectL& box) const {
  const CRectL b = Bounds();
  box = CRectL(b.right - kDock_Flyout, b.top, b.right, b.top + kDock_Header);
}

// Gives each tab its rectangle and region. Tabs are first placed left to right at their natural
// widths; if the last one overruns the flyout box, the offsets are squeezed so that tabs overlap
// but each keeps a visible sliver. The result depends on titles and tab count too, yet only the
// strip is compared, so a change in those needs InvalidateTabGraphics first.
void CTabDock::UpdateTabGraphics() {
  const CRectL b = Bounds();
  const CRectL strip(b.left, b.top, b.right, b.bottom - kDock_Bar);
  if (strip == fStripCache)
    return;
  // Stored before the test for no tabs, so an empty dock counts as laid out too. A tab added later
  // at the same size is placed only after the cache is reset.
  fStripCache = strip;
  const long n = static_cast<long>(TabCount());
  if (n == 0)
    return;
  const CFont& font = TabDockFont(kFont_UIMicroBold);
  CSystemPort* port = GetPort();
  const int64_t L = b.left, T = b.top, limit = int64_t(b.right) - kDock_Flyout;
  int64_t maxWidth = limit - L;
  // Leaves 4 pixels for every other tab. With 200 pixels of room and three tabs, no tab may be
  // wider than 192.
  if (n > 1)
    maxWidth -= 4 * (n - 1);
  // In a very narrow dock the subtraction above can go to zero or below; 18 is the least width a
  // tab gets.
  maxWidth = std::max<int64_t>(maxWidth, 18);
  std::vector<int64_t> lefts(static_cast<size_t>(n)), widths(static_cast<size_t>(n));
  int64_t x = L, lastOffset = 0, target = 0;
  for (long i = 0; i < n; ++i) {
    CTabPane* pane = fTabs[static_cast<unsigned long>(i)];
    CString title;
    if (CTabPanel* panel = pane->Panel())
      panel->GetDisplayTitle(title);
    const int64_t measured = port != nullptr && title.Count() > 0
                                 ? port->StringWidth(title, font, CTextFlags(1))
                                 : 0;
    const int64_t w = measured + 17;
    // A tab without a measurable title is 18 wide. A title of 60 pixels gives 77, unless maxWidth
    // is less.
    const int64_t width = w <= 17 ? 18 : std::min(w, maxWidth);
    lefts[static_cast<size_t>(i)] = x;
    widths[static_cast<size_t>(i)] = width;
    // The last tab alone decides whether the row fits. Target is the offset at which its right
    // edge meets the limit: at offset 150 with width 80 and a limit 200 pixels from the left, it
    // overruns by 30, so target is 120.
    if (i == n - 1) {
      lastOffset = x - L;
      target = lastOffset;
      if (x + width > limit)
        target -= x + width - limit;
    }
    // Neighbours share one pixel column, which holds the divider between them.
    x += width - 1;
  }
  // A single tab has a last offset of 0 and is skipped here, which also keeps the division below
  // from dividing by zero.
  if (lastOffset > 0 && target < lastOffset) {
    for (long i = 0; i < n; ++i) {
      int64_t& left = lefts[static_cast<size_t>(i)];
      // Scales each offset by target / lastOffset, rounded to nearest, so the first tab stays put
      // and the last lands on target. With 120 / 150, an offset of 75 becomes 60. The lower bound
      // leaves at least 4 pixels between a tab's left edge and the dock's edge for each tab before
      // it.
      left = std::max(L + ((left - L) * target + lastOffset / 2) / lastOffset, L + 4 * i);
    }
    for (long i = n - 1; i >= 0; --i) {
      int64_t& left = lefts[static_cast<size_t>(i)];
      // Holds back right edges so that later tabs still show. With three tabs and a limit of 200,
      // the edges may reach at most 192, 196 and 200.
      const int64_t most = limit - 4 * (n - 1 - i);
      if (left + widths[static_cast<size_t>(i)] > most)
        left = most - widths[static_cast<size_t>(i)];
    }
  }
  // Starts one row above the header's bottom edge, so that the tab rectangle and the body overlap
  // and join into one region.
  const CRegion body(b.left, b.top + kDock_Header - 1, b.right, b.bottom - kDock_Bar);
  for (long i = 0; i < n; ++i) {
    const auto left = static_cast<int32_t>(lefts[static_cast<size_t>(i)]);
    const CRectL rect(left, static_cast<int32_t>(T),
                      static_cast<int32_t>(left + widths[static_cast<size_t>(i)]),
                      static_cast<int32_t>(T + kDock_Header));
    // The body is part of every tab's region, so these regions overlap. Code that tests a point
    // against them must therefore choose its order with care, as ClickTabHeader does.
    fTabs[static_cast<unsigned long>(i)]->SetTabGraphics(
        rect, CRegion(CRegion(rect), body, CRegion::UnionF));
  }
}

// Drawing ------------------------------------------------------------------------------------

const CBrush& CTabDock::GetEraser(CPointL* origin) const {
  // The caller may pass null when it has no use for the origin.
  if (origin != nullptr)
    *origin = CPointL(0, 0);
  const double b = TabDockBrightness();
  if (b > 1)
    return CDrawTools::Brush(Brush_TabFaceFront);
  // Kept in a field because the method returns a reference; a later call can change the brush
  // behind a reference handed out earlier.
  fEraser = TabDockGrayBrush(GrayOf(b));
  return fEraser;
}

const CFont& CTabDock::LabelFont() const { return TabDockFont(kFont_UISmall); }
const CFont& CTabDock::BoldLabelFont() const { return TabDockFont(kFont_UISmallBold); }
const CFont& CTabDock::ControlFont() const { return TabDockFont(kFont_UISmall); }
const CFont& CTabDock::PushButtonFont() const { return TabDockFont(kFont_UISmall); }

// Splits the dock into header, body and drag bar, and draws just the parts that meet the region.
void CTabDock::Draw(const CRegion& region) {
  // Must come first, since the header is drawn from the rectangles and regions stored in the
  // panes.
  UpdateTabGraphics();
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const CRectL b = Bounds();
  const CRectL areas[3] = {CRectL(b.left, b.top, b.right, b.top + kDock_Header),
                           CRectL(b.left, b.top + kDock_Header, b.right, b.bottom - kDock_Bar),
                           CRectL(b.left, b.bottom - kDock_Bar, b.right, b.bottom)};
  for (int k = 0; k < 3; ++k) {
    // A dock too short for header and bar has no body left, and its rectangle is skipped.
    if (areas[k].IsEmpty())
      continue;
    const CRegion part(region, CRegion(areas[k]), CRegion::IntersectF);
    if (part.IsEmpty())
      continue;
    // Lives for one pass of the loop, so the port's clip is back in place before the next area is
    // handled.
    const TabDockClip clip(*port, part);
    if (k == 0)
      DrawTabHeader(part);
    else if (k == 1)
      DrawTabBody(part);
    else
      DrawDragBar(part);
  }
}

void CTabDock::DrawTabBody(const CRegion& region) {
  if (CSystemPort* port = GetPort())
    port->FillRegion(region, TabDockGrayBrush(GrayOf(TabDockBrightness())));
}

// Paints from back to front, because tabs overlap: the back tabs, then a pressed back tab, then
// the selected tab on top. ClickTabHeader searches selected and back tabs in the reverse order and
// must change along with this.
void CTabDock::DrawTabHeader(const CRegion& region) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const double b = TabDockBrightness();
  port->FillRegion(region, TabDockGrayBrush(GrayOf(b)));
  port->Plot(CDrawTools::IconSet(IconSet_VyqTabBackCont).Normal(), region.GetBounds());
  const unsigned long n = TabCount();
  CTabPanel* selectedPanel = fSelected != nullptr ? fSelected->Panel() : nullptr;
  const bool flyout = selectedPanel != nullptr && selectedPanel->GetFlyoutMenu() != nullptr;
  if (fSelected != nullptr) {
    unsigned long s = 0;
    while (s < n && fTabs[s] != fSelected)
      ++s;
    // Goes from the right end down to the tab after the selected one, so tabs nearer the selection
    // cover those further out. With five tabs and s = 2, it draws 4, then 3.
    for (unsigned long i = n; i-- > s + 1;)
      if (fTabs[i] != fPressed)
        DrawTab(*fTabs[i], fTabs[i]->TabRegion(), false, false);
    // The left side in rising order, for the same effect. If the selected pane is not in fTabs, s
    // equals n and this loop draws all the unpressed tabs.
    for (unsigned long i = 0; i < s && i < n; ++i)
      if (fTabs[i] != fPressed)
        DrawTab(*fTabs[i], fTabs[i]->TabRegion(), false, false);
    if (fPressed != nullptr && fPressed != fSelected)
      DrawTab(*fPressed, fPressed->TabRegion(), false, false);
    DrawTab(*fSelected, fSelected->TabRegion(), true, flyout);
  } else {
    // With nothing selected, the leftmost tab ends up on top.
    for (unsigned long i = n; i-- > 0;)
      DrawTab(*fTabs[i], fTabs[i]->TabRegion(), false, false);
  }
  if (flyout) {
    const CIconSet& set =
        CDrawTools::IconSet(b > kTabDockDarkAtOrBelow ? IconSet_VyqTabFlyoutL : IconSet_VyqTabFlyoutD);
    const CIcon icon = set.State(IsAble(), IsActive(), fPopupState.Has(kPopup_Pressed),
                                 fPopupState.Has(kPopup_Hot));
    CRectL box;
    GetPopupBox(box);
    // Centres the icon one pixel above the middle of the box. Adding the full width to the left
    // edge keeps odd sizes whole: 7 wide around 20 runs from 17 to 24.
    const int32_t cx = box.left + box.Width() / 2, cy = box.top + box.Height() / 2 - 1;
    const auto w = static_cast<int32_t>(icon.Width()), h = static_cast<int32_t>(icon.Height());
    port->Plot(icon, CRectL(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h));
  }
}

// Draws from the pane's stored rectangle, so UpdateTabGraphics must have run for the current
// bounds.
void CTabDock::DrawTab(CTabPane& pane, const CRegion&, bool front, bool) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const double b = TabDockBrightness();
  const CRectL r = pane.TabRect();
  // True only while HandleTabClick follows the mouse on this tab.
  const bool pressed = &pane == fPressed;
  const CFont& font = TabDockFont(kFont_UIMicroBold);
  CString title;
  if (CTabPanel* panel = pane.Panel())
    title = panel->DisplayTitle();
  // The title starts 8 pixels in from the left edge, so that much is taken off the room before
  // trimming.
  port->TrimStringToFit(title, font, r.right - r.left - 8, kTrim_End, CTextFlags(1));
  port->FillRect(r, TabDockGrayBrush(GrayOf(b)));
  const CIconSet& edge = CDrawTools::IconSet(front ? IconSet_VyqTabFrontEdge : IconSet_VyqTabBackEdge);
  const CIconSet& cont = CDrawTools::IconSet(front ? IconSet_VyqTabFrontCont : IconSet_VyqTabBackCont);
  const CIcon divider = CDrawTools::IconSet(IconSet_VyqTabDivider).Normal();
  const CIcon edgeIcon = pressed ? edge.Pressed() : edge.Normal();
  const CIcon contIcon = pressed ? cont.Pressed() : cont.Normal();
  CRectL column(r.left, r.top, r.left + 1, r.bottom);
  // The tab at the dock's left edge needs no divider there. For others in an unsqueezed row, this
  // column is also the previous tab's right divider.
  if (r.left > Bounds().left) {
    port->Plot(divider, column);
    column.Offset(1, 0);
  }
  port->Plot(edgeIcon, column);
  port->Plot(contIcon, CRectL(r.left + 1, r.top, r.right - 2, r.bottom));
  port->Plot(divider, CRectL(r.right - 1, r.top, r.right, r.bottom));
  port->Plot(edgeIcon, CRectL(r.right - 2, r.top, r.right - 1, r.bottom));
  const bool light = b > kTabDockDarkAtOrBelow;
  // Text is dark on a light header and light on a dark one. The front tab gets the stronger value
  // of each pair: 26 against 38, or 218 against 180.
  const uint32_t text = front ? (light ? 26 : 218) : (light ? 38 : 180);
  const uint32_t shadow = front ? (light ? 214 : 37) : (light ? 154 : 75);
  // The shadow goes first and one pixel lower; drawn after the text, it would cover it.
  port->SetBrush(TabDockGrayBrush(shadow));
  port->DrawString(title, CPointL(r.left + 8, r.bottom - 4), font, kAlign_Left, kTextPos_Baseline,
                   CTextFlags(9));
  port->SetBrush(TabDockGrayBrush(text));
  port->DrawString(title, CPointL(r.left + 8, r.bottom - 5), font, kAlign_Left, kTextPos_Baseline,
                   CTextFlags(9));
}

// Paints seven one-pixel rows counted up from the bottom edge. Draw clips to kDock_Bar, so a
// smaller bar height would cut off the top rows.
void CTabDock::DrawDragBar(const CRegion&) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const double b = TabDockBrightness();
  const CBrush darkShadow = TabDockScaled(Brush_3DDarkShadow, b);
  const CBrush light = TabDockScaled(Brush_3DLight, b);
  const CBrush highlight = TabDockScaled(Brush_3DHighlight, b);
  const CBrush face = TabDockScaled(Brush_3DFace, b);
  // On a dark bar the factor is turned round, so the grip differs from the dimmed face: at
  // brightness 0.3 the face is scaled by 0.3 and the grip by 0.7.
  const CBrush shadow = TabDockScaled(Brush_3DShadow, b >= kTabDockDarkAtOrBelow ? b : 1 - b);
  const CRectL r = Bounds();
  const int32_t L = r.left, R = r.right, B = r.bottom, mid = L + (R - L) / 2;
  const auto row = [&](int32_t y, const CBrush& brush) { port->FillRect(CRectL(L, y, R, y + 1), brush); };
  row(B - 7, darkShadow);
  row(B - 6, light);
  row(B - 5, light);
  row(B - 4, highlight);
  row(B - 3, face);
  row(B - 2, face);
  row(B - 1, darkShadow);
  // The grip is two lines of 11 pixels around the middle, shown only when the bar can be dragged.
  // It lies on top of the rows and so has to follow them.
  if (CanDragBar()) {
    port->FillRect(CRectL(mid - 5, B - 5, mid + 6, B - 4), shadow);
    port->FillRect(CRectL(mid - 5, B - 3, mid + 6, B - 2), shadow);
  }
}

// Works out the area that shows where the dragged tab would land. Its zones should stay in step
// with those of DropKindAt.
CRegion CTabDock::DropHighlight() const {
  if (fDropKind == kTabDrag_None)
    return CRegion();
  const CRectL b = Bounds();
  // Only the first dock has a strip for Above; in the others it has no height, and DropKindAt does
  // not return Above for them.
  const int32_t top = fDockNumber == 0 ? 7 : 0;
  const bool last = fStack != nullptr && fDockNumber + 1 == fStack->DockCount();
  // In the last dock the Below strip sits 7 pixels higher, leaving the bottom rows free. With a
  // bottom of 300 it covers 286 to 293 and the Into frame ends at 286; in other docks those are
  // 293 to 300 and 293.
  const int32_t first = last ? 14 : 7;
  switch (fDropKind) {
  case kTabDrag_Above: return CRegion(b.left, b.top, b.right, b.top + top);
  case kTabDrag_Below:
    return last ? CRegion(b.left, b.bottom - 14, b.right, b.bottom - 7)
                : CRegion(b.left, b.bottom - 7, b.right, b.bottom);
  case kTabDrag_Into: {
    CRegion frame;
    const CRectL outer(b.left, b.top + top, b.right, b.bottom - first);
    frame.SetFrame(outer, CRectL(outer.left + 6, outer.top + 6, outer.right - 6, outer.bottom - 6));
    return frame;
  }
  case kTabDrag_None: break;
  }
  return CRegion();
}

// During a tab drag the highlight is painted after the normal drawing, so that it lies on top.
void CTabDock::DrawView(const CRegion& region) {
  if (fDropKind == kTabDrag_None) {
    CPane::DrawView(region);
    return;
  }
  CSystemPort* port = GetPort();
  if (port == nullptr) {
    CPane::DrawView(region);
    return;
  }
  {
    CPointL origin;
    CRegion clip;
    port->GetOriginAndClip(origin, clip);
    // Puts origin and clip back at the end of the block, even on an exception, so the highlight is
    // drawn with the port as it was on entry.
    struct Restore {
      CSystemPort* port;
      CPointL& origin;
      CRegion& clip;
      ~Restore() { port->SetOriginAndClip(origin, clip); }
    } restore{port, origin, clip};
    CPane::DrawView(region);
  }
  port->DrawRegion(DropHighlight(), CDrawTools::Brush(Brush_3DSelect), CDrawTools::Pen(Pen_3DDark));
}

void CTabDock::SetPopupState(CFlags<unsigned long> state, bool redraw) {
  const unsigned long bits = kPopup_Pressed | kPopup_Hot;
  // Mouse moves arrive here in a stream; leaving when neither bit changes avoids a redraw for each
  // one.
  if ((state.Get() & bits) == (fPopupState.Get() & bits))
    return;
  // Replaces the pressed and hot bits and keeps any others as they were.
  fPopupState = CFlags<unsigned long>((fPopupState.Get() & ~bits) | (state.Get() & bits));
  // The new state is kept even for a hidden dock; only the drawing is left out.
  if (!IsVisible())
    return;
  CRectL box;
  GetPopupBox(box);
  if (redraw)
    RedrawView(CRegion(box), true);
  else
    InvalidateView(CRegion(box));
}

} // namespace Tarvo
