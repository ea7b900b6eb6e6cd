// Tabbed frames: a switch pane drawn as a strip of tabs over its pages.
#include "framework/docking/CTabbedFrame.h"

#include <algorithm>
#include <vector>

#include "framework/controls/CSliderControl.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/CExpressView.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/menus/CMenu.h"
#include "framework/pixmaps/CPixmap.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {

namespace {

/// The room a tab's title may take is the tab's width less this: the
/// layout gives each tab its title's width plus 30, and trimming keeps the
/// text 2 pixels inside the width it is given.
constexpr int32_t kTabbedFrameTitleRoom = 28;
/// The title's start from the tab's left edge, and the baseline's distance
/// above the tab's bottom.
constexpr int32_t kTabbedFrameTitleLeft = 12;
constexpr int32_t kTabbedFrameTitleBaseline = 4;
/// The widths of a tab image's left and right caps.
constexpr int32_t kTabbedFrameLeftCap = 17;
constexpr int32_t kTabbedFrameRightCap = 28;
/// How far a tab's hit area stops short of its right edge (the slope).
constexpr int32_t kTabbedFrameSlope = 6;
/// The flyout button's shape reaches this far left of the flyout box.
constexpr int32_t kTabbedFrameFlyoutShapeLeft = 19;
constexpr uint32_t kTabbedFrameBackTitle = 0x4B4B4B;

} // namespace

// CTabbedPane -------------------------------------------------------------------------------

CTabbedPane::CTabbedPane(CView& parent, CExpressView& view) : CCasePane(parent, view) {}

CTabbedPane::CTabbedPane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                         CObjID id, const CString& title)
    : CCasePane(parent, frame, options, binding, id, title) {}

void CTabbedPane::SetTabVisible(bool visible) {
  if (visible == fTabVisible)
    return;
  fTabVisible = visible;
  if (!visible)
    Hide();
}

// CTabbedFrame: construction ----------------------------------------------------------------

CTabbedFrame::CTabbedFrame(CView& parent, CExpressView& view)
    : CSwitchPane(parent, view),
      fLabelFont(YvoLabelFont(view)), fBoldLabelFont(YvoBoldLabelFont(view)) {
  InitFrame();
}

CTabbedFrame::CTabbedFrame(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                           CObjID id, CObjID caseID)
    : CSwitchPane(parent, frame, options, binding, id, caseID),
      fLabelFont(GetDrawToolsFont(kFont_UI)), fBoldLabelFont(GetDrawToolsFont(kFont_UIBold)) {
  InitFrame();
}

CTabbedFrame::~CTabbedFrame() { fPressed = nullptr; }

void CTabbedFrame::InitFrame() {
  fLaidOut = CRectL();
  fPressed = nullptr;
  fPopupState = CFlags<unsigned long>();
  SetDrawBuffer(true);
  if (CContext* context = GetContext())
    CalculateMetrics(*context, fBoldLabelFont, fMetrics);
}

void CTabbedFrame::CalculateMetrics(CContext&, const CFont&, TabMetrics& metrics) {
  metrics = TabMetrics();
}

// Queries -----------------------------------------------------------------------------------

unsigned long CTabbedFrame::VisibleTabCount() const {
  unsigned long count = 0;
  for (unsigned long i = 1, n = TabCount(); i <= n; ++i)
    if (const CTabbedPane* p = GetTabPane(i); p != nullptr && p->IsTabVisible())
      ++count;
  return count;
}

CTabbedPane* CTabbedFrame::GetTabPane(unsigned long i) const {
  return dynamic_cast<CTabbedPane*>(GetCaseByIndex(i));
}

CTabbedPane* CTabbedFrame::GetSelectedPane() const {
  return dynamic_cast<CTabbedPane*>(GetCasePane());
}

void CTabbedFrame::GetInnerBounds(CRectL& r) const {
  const CRectL b = Bounds();
  r = CRectL(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1);
}

void CTabbedFrame::GetFlyoutBox(CRectL& r) const {
  CRectL in;
  GetInnerBounds(in);
  r = CRectL(in.right - kFlyoutBoxSize, in.top, in.right, in.top + kFlyoutBoxSize);
}

void CTabbedFrame::GetInterior(CRectL& rect, uint32_t) const {
  CRectL in;
  GetInnerBounds(in);
  const auto h = static_cast<int32_t>(fMetrics.headerHeight);
  rect = CRectL(in.left + 1, in.top + h + 1, in.right - 1, in.bottom - 1);
}

const CBrush& CTabbedFrame::GetEraser(CPointL* origin) const {
  fEraser = CDrawTools::Brush(Brush_TabFaceFront);
  if (origin != nullptr)
    *origin = CPointL(0, 0);
  return fEraser;
}

// Selection and visibility ------------------------------------------------------------------

void CTabbedFrame::SelectID(CObjID id) {
  if (id == GetCaseID())
    return;
  SetCaseID(id);
  RedrawAll(false);
  SendValue(CValueMessage(this, ID(), kValue_Changed));
}

void CTabbedFrame::SelectPane(CTabbedPane* pane) {
  if (pane != nullptr) {
    SelectID(pane->ID());
    return;
  }
  SetCaseIndex(0);
  RedrawAll(false);
}

void CTabbedFrame::SetTabVisibleID(CObjID id, bool visible) {
  SetTabVisiblePane(dynamic_cast<CTabbedPane*>(GetCaseByID(id)), visible);
}

void CTabbedFrame::SetTabVisibleIndex(unsigned long i, bool visible) {
  SetTabVisiblePane(GetTabPane(i), visible);
}

void CTabbedFrame::SetTabVisiblePane(CTabbedPane* pane, bool visible) {
  if (pane == nullptr || pane->IsTabVisible() == visible)
    return;
  if (!visible && pane == GetSelectedPane()) {
    const unsigned long at = GetSelectedIndex(), n = TabCount();
    const auto shown = [&](unsigned long i) {
      const CTabbedPane* p = GetTabPane(i);
      return p != nullptr && p->IsTabVisible();
    };
    unsigned long next = 0;
    for (unsigned long i = at; i > 1 && next == 0; --i)
      if (shown(i - 1))
        next = i - 1;
    for (unsigned long i = at + 1; i <= n && next == 0; ++i)
      if (shown(i))
        next = i;
    SelectIndex(next);
  }
  pane->SetTabVisible(visible);
  InvalidateTabGraphics();
  RedrawAll(false);
}

// Tab layout --------------------------------------------------------------------------------

long CTabbedFrame::MeasureTitle(CTabbedPane& pane) {
  CSystemPort* port = GetPort();
  return port != nullptr ? port->StringWidth(pane.Title(), fBoldLabelFont, CTextFlags()) : 0;
}

void CTabbedFrame::UpdateTabGraphics() {
  CRectL in;
  GetInnerBounds(in);
  if (in == fLaidOut)
    return;
  fLaidOut = in;
  const TabMetrics& m = fMetrics;
  const CRegion body(in.left, static_cast<int32_t>(in.top + m.headerHeight - 1), in.right,
                     in.bottom);
  const long x0 = in.left + m.firstInset, y0 = in.top + m.topOffset;
  const long xr = in.right - m.rightRoom, yb = in.top + m.headerHeight;

  struct Placed {
    CTabbedPane* pane;
    long left;
    long width;
  };
  std::vector<Placed> tabs;
  for (unsigned long i = 1, n = TabCount(); i <= n; ++i)
    if (CTabbedPane* p = GetTabPane(i); p != nullptr && p->IsTabVisible())
      tabs.push_back({p, 0, 0});
  long available = xr - x0;
  if (tabs.size() > 1)
    available -= static_cast<long>(tabs.size() - 1) * m.minStep;
  const long cap = std::max(available, m.minTabWidth);

  long x = x0, s = 0, a = 0;
  for (Placed& t : tabs) {
    const long wanted = MeasureTitle(*t.pane) + m.titleExtra;
    t.width = wanted < m.minTabWidth ? m.minTabWidth : std::min(cap, wanted);
    t.left = x;
    s = x - x0;
    a = s - std::max(0L, x + t.width - xr);
    x += t.width - m.overlap;
  }
  // The last tab runs past the room: pull the lefts in proportionally,
  // keeping each at least minStep past the one before and, from the right,
  // each tab's right edge minStep inside the one after.
  if (s > 0 && a < s) {
    long g = x0;
    for (Placed& t : tabs) {
      t.left = std::max(g, ((t.left - x0) * a + s / 2) / s + x0);
      g += m.minStep;
    }
    long k = xr;
    for (auto t = tabs.rbegin(); t != tabs.rend(); ++t) {
      t->left = std::min(k, t->left + t->width) - t->width;
      k -= m.minStep;
    }
  }
  for (const Placed& t : tabs) {
    const auto l = static_cast<int32_t>(t.left), r = static_cast<int32_t>(t.left + t.width);
    t.pane->fTabRect = CRectL(l, static_cast<int32_t>(y0), r, static_cast<int32_t>(yb));
    CRegion::UnionF(CRegion(l - 1, static_cast<int32_t>(y0), r - kTabbedFrameSlope,
                            static_cast<int32_t>(yb)),
                    body, t.pane->fTabRegion);
  }
}

// Drawing -----------------------------------------------------------------------------------

CString CTabbedFrame::TabTitle(CTabbedPane& pane, bool front) {
  CString title = pane.Title();
  if (CSystemPort* port = GetPort()) {
    const CRectL t = pane.TabRect();
    port->TrimStringToFit(title, front ? fBoldLabelFont : fLabelFont,
                          t.right - t.left - kTabbedFrameTitleRoom, kTrim_End, CTextFlags());
  }
  return title;
}

void CTabbedFrame::StampIcon(const CIcon& icon, const CRectL& r, const CBrush* brush) {
  CSystemPort* port = GetPort();
  if (port == nullptr || icon.IsEmpty())
    return;
  if (brush == nullptr) {
    port->Plot(icon, r);
    return;
  }
  const CRectL source(0, 0, static_cast<int32_t>(icon.Width()), static_cast<int32_t>(icon.Height()));
  port->FillPixmap(*icon.Pixmap(), source, r, *brush, false);
}

void CTabbedFrame::Draw(const CRegion& region) {
  UpdateTabGraphics();
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  port->StrokeRect(Bounds(), CDrawTools::Pen(Pen_TabBorderFront));
  CRectL in;
  GetInnerBounds(in);
  const auto h = static_cast<int32_t>(fMetrics.headerHeight);
  CRegion saved;
  port->GetClipRegion(saved);
  struct Restore {
    CSystemPort* port;
    const CRegion& saved;
    ~Restore() { port->SetClipRegion(saved); }
  } restore{port, saved};
  const CRegion header(CRegion(in.left, in.top, in.right, in.top + h), region, CRegion::IntersectF);
  if (!header.IsEmpty()) {
    port->SetClipRegion(CRegion(saved, header, CRegion::IntersectF));
    DrawTabHeader(header);
  }
  const CRegion body(CRegion(in.left, in.top + h, in.right, in.bottom), region,
                     CRegion::IntersectF);
  if (!body.IsEmpty()) {
    port->SetClipRegion(CRegion(saved, body, CRegion::IntersectF));
    DrawTabBody(body);
  }
}

void CTabbedFrame::DrawTabHeader(const CRegion& region) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  CRectL in;
  GetInnerBounds(in);
  const auto h = static_cast<int32_t>(fMetrics.headerHeight);
  port->FillRect(CRectL(in.left, in.top, in.right, in.top + h), CDrawTools::Brush(Brush_TabBehind));
  if (VisibleTabCount() == 0)
    return;
  const unsigned long n = TabCount();
  const auto drawBack = [&](unsigned long i) {
    CTabbedPane* p = GetTabPane(i);
    if (p != nullptr && p->IsTabVisible() && p != fPressed)
      DrawTab(*p, region, false, false);
  };
  CTabbedPane* selected = GetSelectedPane();
  if (selected == nullptr || !selected->IsTabVisible()) {
    for (unsigned long i = n; i >= 1; --i)
      if (CTabbedPane* p = GetTabPane(i); p != nullptr && p->IsTabVisible())
        DrawTab(*p, region, false, false);
    port->FillRect(CRectL(in.left, in.top + h - 1, in.right, in.top + h),
                   CDrawTools::Brush(Brush_White));
    return;
  }
  const unsigned long at = GetSelectedIndex();
  for (unsigned long i = n; i > at; --i)
    drawBack(i);
  for (unsigned long i = 1; i < at; ++i)
    drawBack(i);
  if (fPressed != nullptr && fPressed != selected && fPressed->IsTabVisible())
    DrawTab(*fPressed, region, false, false);
  CMenu* menu = selected->GetFlyoutMenu();
  DrawTab(*selected, region, true, menu != nullptr);
  if (menu == nullptr)
    return;
  CRectL box;
  GetFlyoutBox(box);
  const CRectL shape(box.left - kTabbedFrameFlyoutShapeLeft, box.top + 3, box.right, box.bottom);
  StampIcon(CDrawTools::IconSet(IconSet_TabFlyoutShapeFill).Normal(), shape,
            &CDrawTools::Brush(Brush_TabFaceFront));
  StampIcon(CDrawTools::IconSet(IconSet_TabFlyoutShape).Normal(), shape, nullptr);
  const CIcon button = CDrawTools::IconSet(IconSet_TabOptionFlyout)
                           .State(IsAble(), IsActive(), fPopupState.Has(kPopup_Open),
                                  fPopupState.Has(kPopup_Over));
  const int32_t bx = box.left + 3, by = box.top + 5;
  StampIcon(button, CRectL(bx, by, bx + static_cast<int32_t>(button.Width()),
                           by + static_cast<int32_t>(button.Height())),
            nullptr);
}

void CTabbedFrame::DrawTab(CTabbedPane& pane, const CRegion&, bool front, bool flyout) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const CRectL t = pane.TabRect();
  const int32_t l = t.left, r = t.right, b = t.bottom;
  const CFont& font = front ? fBoldLabelFont : fLabelFont;
  const CString title = TabTitle(pane, front);

  const bool frontSet = front || &pane == fPressed;
  const int32_t bottom = frontSet ? b : b - 1;
  const CRectL parts[3] = {CRectL(l, t.top, l + kTabbedFrameLeftCap, bottom),
                           CRectL(l + kTabbedFrameLeftCap, t.top, r - kTabbedFrameRightCap, bottom),
                           CRectL(r - kTabbedFrameRightCap, t.top, r, bottom)};
  static constexpr EIconSetTool kFrontFill[3] = {IconSet_TabFrontLeftFill, IconSet_TabFrontCenterFill,
                                                 IconSet_TabFrontRightFill};
  static constexpr EIconSetTool kFrontLine[3] = {IconSet_TabFrontLeftNoGrip, IconSet_TabFrontCenter,
                                                 IconSet_TabFrontRight};
  static constexpr EIconSetTool kBackFill[3] = {IconSet_TabBackLeftFill, IconSet_TabBackCenterFill,
                                                IconSet_TabBackRightFill};
  static constexpr EIconSetTool kBackLine[3] = {IconSet_TabBackLeft, IconSet_TabBackCenter,
                                                IconSet_TabBackRight};
  const CBrush& face = CDrawTools::Brush(Brush_TabFaceFront);
  for (int i = 0; i < 3; ++i) {
    StampIcon(CDrawTools::IconSet(frontSet ? kFrontFill[i] : kBackFill[i]).Normal(), parts[i], &face);
    StampIcon(CDrawTools::IconSet(frontSet ? kFrontLine[i] : kBackLine[i]).Normal(), parts[i],
              nullptr);
  }

  if (front) {
    // White lines join the front tab to its page on both sides.
    CRectL in;
    GetInnerBounds(in);
    const int32_t m = flyout ? in.right - kFlyoutBoxSize - kTabbedFrameFlyoutShapeLeft : in.right;
    const CBrush& white = CDrawTools::Brush(Brush_White);
    if (in.left < l)
      port->FillRect(CRectL(in.left, b - 1, l, b), white);
    if (r < m)
      port->FillRect(CRectL(r, b - 1, m, b), white);
  }

  port->SetBrush(CBrush(CColor(frontSet ? 0x000000 : kTabbedFrameBackTitle), kDrawMode_Copy));
  port->DrawString(title, CPointL(l + kTabbedFrameTitleLeft, b - kTabbedFrameTitleBaseline), font,
                   kAlign_Left, kTextPos_Baseline, CTextFlags(0x1 | kTextDraw_BrushColor));
}

void CTabbedFrame::DrawTabBody(const CRegion&) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  CRectL in;
  GetInnerBounds(in);
  const int32_t L = in.left, R = in.right, B = in.bottom;
  const int32_t top = in.top + static_cast<int32_t>(fMetrics.headerHeight);
  const CRectL body(L, top, R, B);
  const CTabbedPane* selected = GetSelectedPane();
  if (selected != nullptr && selected->IsTabVisible()) {
    port->FillRect(body, CDrawTools::Brush(Brush_TabFaceFront));
    port->DrawLine(L, top, L, B - 1, CDrawTools::Pen(Pen_TabBodyLight));
    port->DrawLine(L + 1, B - 1, R - 1, B - 1, CDrawTools::Pen(Pen_TabBodyShadow));
    port->DrawLine(R - 1, top, R - 1, B - 2);
    return;
  }
  port->FillRect(body, CDrawTools::Brush(VisibleTabCount() != 0 ? Brush_TabFaceBack : Brush_TabBehind));
}

// Popup state and the mouse -----------------------------------------------------------------

void CTabbedFrame::SetPopupState(CFlags<unsigned long> state, bool redraw) {
  constexpr unsigned long kBits = kPopup_Open | kPopup_Over;
  if ((state.Get() & kBits) == (fPopupState.Get() & kBits))
    return;
  fPopupState = CFlags<unsigned long>((fPopupState.Get() & ~kBits) | (state.Get() & kBits));
  if (IsVisible()) {
    CRectL box;
    GetFlyoutBox(box);
    RedrawContent(CRegion(box), redraw);
  }
}

void CTabbedFrame::HandlePopupRollover(const CMouseState& mouse) {
  CTabbedPane* selected = GetSelectedPane();
  CRectL box;
  GetFlyoutBox(box);
  const bool over = selected != nullptr && selected->IsTabVisible() &&
                    selected->GetFlyoutMenu() != nullptr && box.Contains(mouse.Where());
  CFlags<unsigned long> state = fPopupState;
  state.Set(kPopup_Over, over);
  SetPopupState(state, true);
}

void CTabbedFrame::MouseEnter(const CMouseState& state) { HandlePopupRollover(state); }
void CTabbedFrame::MouseMove(const CMouseState& state) { HandlePopupRollover(state); }
void CTabbedFrame::MouseMoveContextual(const CMouseState& state) { HandlePopupRollover(state); }

void CTabbedFrame::MouseLeave() {
  CFlags<unsigned long> state = fPopupState;
  state.Clear(kPopup_Over);
  SetPopupState(state, true);
}

void CTabbedFrame::Click(const CMouseClick& click) {
  if (!IsAble() || !IsActive())
    return;
  CRectL in;
  GetInnerBounds(in);
  const CPointL p = click.Where();
  const long h = fMetrics.headerHeight;
  if (p.x >= in.left && p.x <= in.right - 1 && p.y >= in.top && p.y <= in.top + h - 1)
    ClickTabHeader(click);
}

bool CTabbedFrame::ClickTabHeader(const CMouseClick& click) {
  const unsigned long n = TabCount();
  if (n == 0)
    return false;
  UpdateTabGraphics();
  const CPointL p = click.Where();
  const auto hits = [&](unsigned long i) -> CTabbedPane* {
    CTabbedPane* t = GetTabPane(i);
    return t != nullptr && t->IsTabVisible() && t->TabRegion().Contains(p) ? t : nullptr;
  };
  CTabbedPane* hit = nullptr;
  CTabbedPane* selected = GetSelectedPane();
  if (selected != nullptr && selected->IsTabVisible()) {
    const unsigned long at = GetSelectedIndex();
    if (selected->TabRegion().Contains(p))
      hit = selected;
    for (unsigned long i = at; i >= 1 && hit == nullptr; --i)
      hit = hits(i);
    for (unsigned long i = at + 1; i <= n && hit == nullptr; ++i)
      hit = hits(i);
    if (hit == nullptr) {
      CRectL box;
      GetFlyoutBox(box);
      CMenu* menu = box.Contains(p) ? selected->GetFlyoutMenu() : nullptr;
      if (menu == nullptr)
        return false;
      HandleFlyoutClick(click, *menu);
      return true;
    }
  } else {
    for (unsigned long i = 1; i <= n && hit == nullptr; ++i)
      hit = hits(i);
  }
  if (hit == nullptr)
    return false;
  HandleTabClick(click, *hit);
  return true;
}

void CTabbedFrame::HandleTabClick(const CMouseClick& click, CTabbedPane& pane) {
  CViewTracker tracker(*this, 0, nullptr);
  fPressed = &pane;
  RedrawContent(CRegion(pane.TabRect()), true);
  // The tab is released however the tracking ends.
  struct Release {
    CTabbedFrame* frame;
    ~Release() { frame->fPressed = nullptr; }
  } release{this};
  SelectPane(&pane);
  UpdateAll();
  tracker.Track(click);
  fPressed = nullptr;
  RedrawContent(CRegion(pane.TabRect()), true);
}

void CTabbedFrame::HandleFlyoutClick(const CMouseClick& click, CMenu& menu) {
  if (menu.BeforeClosed(click.Time().Seconds()))
    return;
  CMessenger* target = GetSelectedPane();
  if (target == nullptr)
    target = this;
  if (target->IsTarget())
    target = CMessenger::Bullseye();
  CRectL box;
  GetFlyoutBox(box);
  CPointL at(box.left + 1, box.bottom);
  LocalToGlobal(at);
  const CFlags<unsigned long> before = fPopupState;
  CFlags<unsigned long> open = before;
  open.Set(kPopup_Open);
  SetPopupState(open, true);
  CFlags<unsigned long> after = before;
  after.Clear(kPopup_Over);
  try {
    menu.Popup(target, at, 0, 0, nullptr);
  } catch (...) {
    SetPopupState(after, true);
    throw;
  }
  SetPopupState(after, true);
}

// Builders ----------------------------------------------------------------------------------

template <> class CPaneBuilder<CTabbedPane> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    static_cast<CPaneBuilderBase*>(CCasePane::GetBuilder())->Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CTabbedPane(parent, view); }
};

template <> class CPaneBuilder<CTabbedFrame> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    const auto h = static_cast<int32_t>(TabMetrics().headerHeight);
    if (view.MeasuredWidth() == kUndefinedLong)
      view.MeasuredWidth() = 4;
    if (view.MeasuredHeight() == kUndefinedLong)
      view.MeasuredHeight() = h + 4;
    if (!view.Has("margin")) {
      // The pages sit 2 pixels inside the border and below the strip.
      if (!view.Has("margin_left") && !view.Has("margin_width"))
        view.SetLong("margin_left", 2);
      if (!view.Has("margin_right") && !view.Has("margin_width"))
        view.SetLong("margin_right", 2);
      if (!view.Has("margin_top") && !view.Has("margin_height"))
        view.SetLong("margin_top", h + 2);
      if (!view.Has("margin_bottom") && !view.Has("margin_height"))
        view.SetLong("margin_bottom", 2);
    }
    static_cast<CPaneBuilderBase*>(CSwitchPane::GetBuilder())->Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CTabbedFrame(parent, view); }
};

CViewBuilderBase* CTabbedPane::GetBuilder() {
  static CPaneBuilder<CTabbedPane> builder("CTabbedPane");
  return &builder;
}

CViewBuilderBase* CTabbedFrame::GetBuilder() {
  static CPaneBuilder<CTabbedFrame> builder("CTabbedFrame");
  return &builder;
}

} // namespace Tarvo
