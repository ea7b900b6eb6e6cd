//===- framework/controls/CScrollPane.cpp - Scrolling content and its bars ===//
#include "framework/controls/CScrollPane.h"

#include <algorithm>
#include <vector>

#include "framework/controls/CCustomScrollbar.h"
#include "framework/controls/CScrollBar.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {

namespace {

CRectL ScrollPaneMaxSides(const CRectL& a, const CRectL& b) {
  return CRectL(std::max(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

CView* AsView(CScrollbarControl* bar) { return dynamic_cast<CView*>(bar); }

bool SentBy(const CMessage& msg, CScrollbarControl* bar) {
  return bar != nullptr && msg.Messenger() != nullptr &&
         msg.Messenger() == dynamic_cast<CMessenger*>(bar);
}

} // namespace

// Builders ---------------------------------------------------------------------

template <> class CPaneBuilder<CScrollPane> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  CPane* Build(CView& parent, CExpressView& view) override { return new CScrollPane(parent, view); }
};

template <> class CPaneBuilder<CScroller> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}

  void Measure(CContext& context, CExpressView& view) override {
    const uint32_t attributes = CScroller::LayoutAttributes(view);
    const bool x = attributes & kScroller_XBar, y = attributes & kScroller_YBar,
               s = attributes & kScroller_SizeBox;
    const EFrameStyle style =
        CScroller::EffectiveFrameStyle(YvoFrameStyle(view, kFrameEmpty), attributes);
    const EScrollbarStyle barStyle = YvoScrollbarStyle(view, EScrollbarStyle(0));
    const int32_t t = CScroller::DefaultBarThickness(barStyle);
    const int32_t a = t - CScroller::DefaultBarOverlap(barStyle);
    const int32_t length = CScroller::DefaultBarLength(barStyle);
    const CRectL gaps = CScroller::LayoutGaps(view);
    const CRectL f = ScrollPaneMaxSides(CFrameGraphic::FrameSize(style), CFramePane::LayoutInset(view));
    if (view.MeasuredWidth() == kUndefinedLong)
      view.MeasuredWidth() = f.left + f.right +
                             (x   ? length + gaps.left + gaps.right
                              : y ? t
                              : s ? CSizeBox::DefaultWidth()
                                  : 0);
    if (view.MeasuredHeight() == kUndefinedLong)
      view.MeasuredHeight() = f.top + f.bottom +
                              (y   ? length + gaps.top + gaps.bottom
                               : x ? t
                               : s ? CSizeBox::DefaultHeight()
                                   : 0);
    if (!view.Has("margin")) {
      if (!view.Has("margin_width") && !view.Has("margin_left"))
        view.SetLong("margin_left", f.left);
      if (!view.Has("margin_width") && !view.Has("margin_right"))
        view.SetLong("margin_right", f.right + (y ? a : 0));
      if (!view.Has("margin_height") && !view.Has("margin_top"))
        view.SetLong("margin_top", f.top);
      if (!view.Has("margin_height") && !view.Has("margin_bottom"))
        view.SetLong("margin_bottom", f.bottom + (x ? a : 0));
    }
    // The frame pane's measure: the sizes and margins are set, so only its
    // cushions remain.
    dynamic_cast<CPaneBuilderBase&>(*CFramePane::GetBuilder()).Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CScroller(parent, view); }
};

CViewBuilderBase* CScrollPane::GetBuilder() {
  static CPaneBuilder<CScrollPane> builder("CScrollPane");
  return &builder;
}

CViewBuilderBase* CScroller::GetBuilder() {
  static CPaneBuilder<CScroller> builder("CScroller");
  return &builder;
}

// CScrollPane ------------------------------------------------------------------

CScrollPane::CScrollPane(CView& parent, CExpressView& view) : CPane(parent, view) {
  AttachToScroller();
}

CScrollPane::CScrollPane(CView& parent, CExpressView& view, const CRectL& frame, uint32_t options,
                         uint32_t binding, int32_t boundsWidth, int32_t boundsHeight, CObjID id)
    : CPane(parent, view, frame, options, binding, boundsWidth, boundsHeight, id) {
  AttachToScroller();
}

CScrollPane::CScrollPane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                         int32_t boundsWidth, int32_t boundsHeight, CObjID id)
    : CPane(parent, frame, options, binding, boundsWidth, boundsHeight, id) {
  AttachToScroller();
}

CScroller* CScrollPane::FindScroller(bool searchUp) const {
  CView* parent = GetParent();
  if (auto* scroller = dynamic_cast<CScroller*>(parent))
    return scroller;
  if (!searchUp)
    return nullptr;
  for (CView* v = parent; v != nullptr; v = v->GetParent())
    if (auto* scroller = dynamic_cast<CScroller*>(v))
      return scroller;
  return nullptr;
}

void CScrollPane::AttachToScroller() {
  if (CScroller* scroller = FindScroller(true))
    scroller->SetScrollPaneID(ID());
}

CPane& CScrollPane::TargetRingPane() {
  if (CScroller* scroller = FindScroller(false))
    return *scroller;
  return *this;
}

void CScrollPane::GetScrollIncrements(CPointL& line, CPointL& page) const {
  line = CPointL(16, 16);
  page = CPointL(View().Width() - 16, View().Height() - 16);
}

void CScrollPane::SetViewBounds(const CRectL& bounds, const CPointL& viewPoint, double fx,
                                double fy, RoundFn round, bool invalidate) {
  CScroller* scroller = FindScroller(true);
  CPane::SetViewBounds(bounds, viewPoint, fx, fy, round, invalidate);
  if (scroller != nullptr)
    scroller->SynchronizeScrollBars();
}

void CScrollPane::SetScrollBars(const CPointL& delta, const CPointL& position,
                                const CPointL& maximum, const CPointL& page) {
  SendOther(CScrollMessage(this, ID(), delta, position, maximum, page));
}

const CBrush& CScrollPane::GetEraser(CPointL* origin) const {
  if (origin != nullptr)
    *origin = CPointL(0, 0);
  return CDrawTools::Brush(Brush_White);
}

void CScrollPane::Draw(const CRegion& region) {
  if (CSystemPort* port = GetPort())
    port->EraseRegion(region, GetEraser(nullptr));
}

void CScrollPane::DrawBounds(const CRegion& region) { CScrollPane::Draw(region); }

void CScrollPane::DrawBackground(const CRegion& region) { CScrollPane::Draw(region); }

// CScroller --------------------------------------------------------------------

int32_t CScroller::DefaultBarThickness(EScrollbarStyle style) {
  switch (style) {
  case kScrollbarStyle_Outline:
  case kScrollbarStyle_Kelvra: return CSizeBox::DefaultWidth();
  case kScrollbarStyle_KelvraMini: return 11;
  default: return CScrollBar::DefaultThickness();
  }
}

int32_t CScroller::DefaultBarLength(EScrollbarStyle) { return 64; }

int32_t CScroller::DefaultBarOverlap(EScrollbarStyle style) {
  switch (style) {
  case kScrollbarStyle_Outline:
  case kScrollbarStyle_Kelvra:
  case kScrollbarStyle_KelvraMini: return 0;
  default: return CScrollBar::DefaultOverlap();
  }
}

EFrameStyle CScroller::EffectiveFrameStyle(EFrameStyle style, uint32_t attributes) {
  return style == kFrameEmpty && (attributes & kScroller_WellFrame) ? kFrameScrollerWell : style;
}

uint32_t CScroller::LayoutAttributes(const CExpressView& view) {
  return static_cast<uint32_t>(YvoScrollerAttributes(view, kScroller_AllControls).Get());
}

CRectL CScroller::LayoutGaps(const CExpressView& view) {
  return YvoScrollerGaps(view, CRectL(0, 0, 0, 0));
}

CScroller::CScroller(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                     CObjID id, const CRectL& gaps, uint32_t attributes, EFrameStyle frameStyle,
                     EScrollbarStyle barStyle)
    : CFramePane(parent, frame, CRectL(), options, binding, id,
                 EffectiveFrameStyle(frameStyle, attributes)),
      fAttributes(attributes), fBarStyle(barStyle), fGaps(gaps) {
  BuildControls();
}

CScroller::CScroller(CView& parent, CExpressView& view)
    : CFramePane(
          parent, view, YvoFrame(view, &parent), LayoutInset(view), YvoViewOptions(view),
          YvoViewBinding(view), YvoViewID(view),
          EffectiveFrameStyle(YvoFrameStyle(view, kFrameEmpty), LayoutAttributes(view))),
      fAttributes(LayoutAttributes(view)),
      fBarStyle(YvoScrollbarStyle(view, EScrollbarStyle(0))),
      fGaps(LayoutGaps(view)) {
  BuildControls();
}

void CScroller::BuildControls() {
  const bool x = fAttributes & kScroller_XBar, y = fAttributes & kScroller_YBar,
             s = fAttributes & kScroller_SizeBox;
  const int32_t t = DefaultBarThickness(fBarStyle), o = DefaultBarOverlap(fBarStyle), a = t - o;
  const CRectL b = Bounds();
  CRectL i;
  FrameInterior(i);

  CRectL xRect(i.left - o, i.bottom - t + o, i.right - t + 2 * o, i.bottom + o);
  CRectL yRect(i.right - t + o, i.top - o, i.right + o, i.bottom - t + 2 * o);
  const CRectL boxRect(i.right - t + o, i.bottom - t + o, i.right + o, i.bottom + o);
  fDeltas = CRectL(i.left - b.left, i.top - b.top, b.right - i.right + (y ? a : 0),
                   b.bottom - i.bottom + (x ? a : 0));
  if (!y && !s)
    xRect.right = i.right + o;
  if (!x && !s)
    yRect.bottom = i.bottom + o;
  if (fGaps.left > 0)
    xRect.left += fGaps.left + o;
  if (fGaps.right > 0)
    xRect.right -= fGaps.right + o;
  if (fGaps.top > 0)
    yRect.top += fGaps.top + o;
  if (fGaps.bottom > 0)
    yRect.bottom -= fGaps.bottom + o;

  std::vector<CPane*> made;
  try {
    auto bar = [&](const CRectL& r, CObjID id, uint32_t binding, ESliderOrient orient) -> CPane* {
      if (fBarStyle == kScrollbarStyle_Default)
        return new CScrollBar(*this, r, kView_NoOptions, binding, id, orient, 0, 0, 0, 0);
      return new CCustomScrollbar(*this, r, kView_NoOptions, binding, id, fBarStyle, orient, 0, 0,
                                  0, 0, true);
    };
    if (x)
      made.push_back(
          bar(xRect, kID_ScrollerXBar, kBind_XSizeable | kBind_Bottom, kSlider_Horizontal));
    if (y)
      made.push_back(bar(yRect, kID_ScrollerYBar, kBind_YSizeable | kBind_Right, kSlider_Vertical));
    if (s || (x && y))
      made.push_back(new CSizeBox(*this, boxRect, kView_NoOptions, kBind_FixedBottomRight,
                                  kID_ScrollerSizeBox, true, !s));
  } catch (...) {
    for (auto it = made.rbegin(); it != made.rend(); ++it)
      delete *it;
    throw;
  }
}

void CScroller::SetScrollPaneID(CObjID id) {
  fScrollPaneID = id;
  SynchronizeScrollBars();
}

CScrollPane* CScroller::GetScrollPane() const {
  if (fScrollPaneID == CObjID())
    return nullptr;
  return dynamic_cast<CScrollPane*>(FindChildPane(fScrollPaneID, false));
}

CScrollbarControl* CScroller::GetScrollBarX() const {
  return dynamic_cast<CScrollbarControl*>(FindChildPane(kID_ScrollerXBar, false));
}

CScrollbarControl* CScroller::GetScrollBarY() const {
  return dynamic_cast<CScrollbarControl*>(FindChildPane(kID_ScrollerYBar, false));
}

CSizeBox* CScroller::GetSizeBox() const {
  return dynamic_cast<CSizeBox*>(FindChildPane(kID_ScrollerSizeBox, false));
}

void CScroller::Increments(CScrollPane& pane, CPointL& line, CPointL& page) const {
  line = CPointL(1, 1);
  page = CPointL(10, 10);
  pane.GetScrollIncrements(line, page);
}

void CScroller::SyncAxis(bool horizontal, CScrollPane& pane, CScrollbarControl* bar,
                         CScrollbarControl* other, const CPointL& line, const CPointL& page) {
  const CPointL position = pane.GetScrollPosition(), maximum = pane.GetScrollMax(),
                size = pane.GetScrollPage();
  const auto pick = [horizontal](const CPointL& p) { return horizontal ? p.x : p.y; };
  bar->SetParameters(pick(position), 0, pick(maximum), pick(size));
  bar->SetButtonInc(pick(line));
  bar->SetPageInc(pick(page));
  if (!(fAttributes & kScroller_AutoHideScrollBars))
    return;
  const uint32_t hidden = horizontal ? kXBarHidden : kYBarHidden;
  const uint32_t hiding = horizontal ? kXBarHiding : kYBarHiding;
  const int32_t t = DefaultBarThickness(fBarStyle), a = t - DefaultBarOverlap(fBarStyle);
  // Grows (or with a negative n shrinks) a view at the bottom for the
  // horizontal bar's room, at the right for the vertical one's: the pane
  // takes the bar's room, the other bar its length.
  const auto grow = [horizontal](CView& v, int32_t n) {
    v.ChangeEnclosureView(horizontal ? CRectL(0, 0, 0, n) : CRectL(0, 0, n, 0));
  };
  CView* barView = AsView(bar);
  CView* otherView = AsView(other);
  if (bar->GetMinimum() == bar->GetMaximum()) {
    if ((fState & hidden) || (fState & hiding))
      return;
    fState |= hiding;
    try {
      if (barView != nullptr)
        barView->Hide();
      fState |= hidden;
      grow(pane, a);
    } catch (...) {
      fState &= ~hiding;
      throw;
    }
    fState &= ~hiding;
    // The other bar takes the length the hidden one gave up.
    if (otherView != nullptr)
      grow(*otherView, t);
  } else if (fState & hidden) {
    if (barView != nullptr)
      barView->Show();
    if (otherView != nullptr)
      grow(*otherView, -t);
    fState &= ~hidden;
    grow(pane, -a);
  }
}

void CScroller::SynchronizeScrollBars() {
  CScrollbarControl* xBar = GetScrollBarX();
  CScrollbarControl* yBar = GetScrollBarY();
  CScrollPane* pane = GetScrollPane();
  CSizeBox* box = GetSizeBox();
  if (pane == nullptr) {
    for (CScrollbarControl* bar : {xBar, yBar})
      if (bar != nullptr)
        bar->SetParameters(0, 0, 0, 0);
    return;
  }
  CPointL line, page;
  Increments(*pane, line, page);
  if (xBar != nullptr)
    SyncAxis(true, *pane, xBar, yBar, line, page);
  if (yBar != nullptr)
    SyncAxis(false, *pane, yBar, xBar, line, page);
  if (box != nullptr) {
    if ((fState & (kXBarHidden | kYBarHidden)) == (kXBarHidden | kYBarHidden))
      box->Hide();
    else
      box->Show();
  }
}

bool CScroller::HandleValue(const CValueMessage& msg) {
  CScrollbarControl* xBar = GetScrollBarX();
  CScrollbarControl* yBar = GetScrollBarY();
  const bool fromX = SentBy(msg, xBar), fromY = !fromX && SentBy(msg, yBar);
  if (!fromX && !fromY)
    return CFramePane::HandleValue(msg);
  auto* number = dynamic_cast<const CValMsg<CNumber>*>(&msg);
  CScrollPane* pane = GetScrollPane();
  if (number == nullptr || pane == nullptr)
    return true;
  const auto value = static_cast<int32_t>(RoundF(number->value.Value()));
  const CPointL position = pane->GetScrollPosition();
  pane->ScrollTo(fromX ? CPointL(value, position.y) : CPointL(position.x, value), false, false);
  return true;
}

bool CScroller::HandleOther(const CMessage& msg) {
  auto* scroll = dynamic_cast<const CScrollMessage*>(&msg);
  CScrollPane* pane = GetScrollPane();
  if (scroll == nullptr || pane == nullptr || msg.Messenger() == nullptr ||
      msg.Messenger() != static_cast<CMessenger*>(pane))
    return CFramePane::HandleOther(msg);
  const CPointL delta = scroll->Point(0), position = scroll->Point(1);
  if (delta.x != 0)
    if (CScrollbarControl* bar = GetScrollBarX()) {
      bar->SetValue(position.x);
      if (CView* v = AsView(bar))
        v->UpdateContent();
    }
  if (delta.y != 0)
    if (CScrollbarControl* bar = GetScrollBarY()) {
      bar->SetValue(position.y);
      if (CView* v = AsView(bar))
        v->UpdateContent();
    }
  return true;
}

void CScroller::ScrollYTo(int32_t y) {
  CScrollPane* pane = GetScrollPane();
  CScrollbarControl* bar = GetScrollBarY();
  if (pane == nullptr || bar == nullptr)
    return;
  bar->SetParameters(y, 0, pane->GetScrollMax().y, pane->GetScrollPage().y);
  pane->ScrollTo(CPointL(pane->GetScrollPosition().x, y), false, false);
}

void CScroller::PageUp() {
  if (CScrollPane* pane = GetScrollPane()) {
    CPointL line, page;
    Increments(*pane, line, page);
    ScrollYTo(pane->GetScrollPosition().y - page.y);
  }
}

void CScroller::PageDown() {
  if (CScrollPane* pane = GetScrollPane()) {
    CPointL line, page;
    Increments(*pane, line, page);
    ScrollYTo(pane->GetScrollPosition().y + page.y);
  }
}

void CScroller::LineUp() {
  if (CScrollPane* pane = GetScrollPane()) {
    CPointL line, page;
    Increments(*pane, line, page);
    ScrollYTo(pane->GetScrollPosition().y - line.y);
  }
}

void CScroller::LineDown() {
  if (CScrollPane* pane = GetScrollPane()) {
    CPointL line, page;
    Increments(*pane, line, page);
    ScrollYTo(pane->GetScrollPosition().y + line.y);
  }
}

void CScroller::Home() {
  CScrollPane* pane = GetScrollPane();
  if (pane == nullptr)
    return;
  CPointL p(0, 0);
  pane->GetScrollHome(p);
  const CPointL maximum = pane->GetScrollMax(), size = pane->GetScrollPage();
  if (CScrollbarControl* bar = GetScrollBarX())
    bar->SetParameters(p.x, 0, maximum.x, size.x);
  if (CScrollbarControl* bar = GetScrollBarY())
    bar->SetParameters(p.y, 0, maximum.y, size.y);
  pane->ScrollTo(p, false, false);
}

void CScroller::End() {
  CScrollPane* pane = GetScrollPane();
  if (pane == nullptr)
    return;
  CPointL p = pane->GetScrollMax();
  pane->GetScrollEnd(p);
  const CPointL maximum = pane->GetScrollMax(), size = pane->GetScrollPage();
  if (CScrollbarControl* bar = GetScrollBarX())
    bar->SetParameters(p.x, 0, maximum.x, size.x);
  if (CScrollbarControl* bar = GetScrollBarY())
    bar->SetParameters(p.y, 0, maximum.y, size.y);
  pane->ScrollTo(p, false, false);
}

void CScroller::AdjustView(const CRectL& delta) {
  CFramePane::AdjustView(delta);
  SynchronizeScrollBars();
}

void CScroller::GetInterior(CRectL& rect, uint32_t kind) const {
  const bool x = fAttributes & kScroller_XBar, y = fAttributes & kScroller_YBar,
             s = fAttributes & kScroller_SizeBox;
  const int32_t a = DefaultBarThickness(fBarStyle) - DefaultBarOverlap(fBarStyle);
  const CRectL b = Bounds();
  CRectL i;
  FrameInterior(i);
  switch (kind) {
  case 1: rect = CRectL(b.left, b.top, b.right, i.top); break;
  case 2: rect = CRectL(b.left, b.top, i.left, b.bottom); break;
  case 3: rect = CRectL(b.left, i.bottom, b.right, b.bottom); break;
  case 4: rect = CRectL(i.right, b.top, b.right, b.bottom); break;
  case 5: rect = CRectL(i.left, i.bottom - a, i.left + fGaps.left, i.bottom); break;
  case 6: rect = CRectL(i.right - a, i.top, i.right, i.top + fGaps.top); break;
  case 7: {
    const int32_t r = (y || s) ? i.right - a : i.right;
    rect = CRectL(r - fGaps.right, i.bottom - a, r, i.bottom);
    break;
  }
  case 8: {
    const int32_t c = (x || s) ? i.bottom - a : i.bottom;
    rect = CRectL(i.right - a, c - fGaps.bottom, i.right, c);
    break;
  }
  default:
    rect = CRectL(b.left + fDeltas.left, b.top + fDeltas.top, b.right - fDeltas.right,
                  b.bottom - fDeltas.bottom);
    break;
  }
}

bool CScroller::HandleKeyboard(const CKeyboardMessage& msg) {
  if (msg.MatchesKey(134))
    PageUp();
  if (msg.MatchesKey(135))
    PageDown();
  if (msg.MatchesKey(132))
    Home();
  if (msg.MatchesKey(133))
    End();
  return CFramePane::HandleKeyboard(msg);
}

bool CScroller::HandleScrollWheelMoved(int32_t count, int32_t axis, const CKeyboardMod& mods) {
  CScrollPane* pane = GetScrollPane();
  if (pane == nullptr)
    return false;
  CPointL line, page;
  Increments(*pane, line, page);
  const CPointL step = (mods.Flags() & 0x40) ? page : line;
  CPointL delta(-count * step.x, -count * step.y);
  pane->GetWheelScroll(delta, axis, count, mods);
  if (axis == 2 || axis == 3)
    if (CScrollbarControl* bar = GetScrollBarY()) {
      const CPointL p = pane->GetScrollPosition();
      bar->SetValue(p.y + delta.y);
      pane->ScrollTo(CPointL(p.x, p.y + delta.y), false, false);
    }
  if (axis == 1 || axis == 3)
    if (CScrollbarControl* bar = GetScrollBarX()) {
      const CPointL p = pane->GetScrollPosition();
      bar->SetValue(p.x + delta.x);
      pane->ScrollTo(CPointL(p.x + delta.x, p.y), false, false);
    }
  return true;
}

} // namespace Tarvo
