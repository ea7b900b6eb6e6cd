//===- framework/views/CFramePane.cpp - Framed panes and their inserts ----===//
#include "framework/views/CFramePane.h"

#include <algorithm>

#include "framework/drawing/CSystemPort.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {

namespace {

// Draws panes with a frame around their interior, and the strip panes that sit in the band outside
// that interior. CalcFrameRects turns a style, an inset and the bounds into three nested
// rectangles, and both drawing and interior queries use it, so they cannot disagree. The builders
// fill in sizes and child margins that the layout left open before a pane is constructed. A strip
// enlarges the inset of its parent while it is being constructed, so the frame pane must exist
// first.
CRectL MaxSides(const CRectL& a, const CRectL& b) {
  return CRectL(std::max(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

EFrameStyle LayoutStyle(const CExpressView& view) { return YvoFrameStyle(view, kFrameEmpty); }

} // namespace

// Builders ---------------------------------------------------------------------

template <> class CPaneBuilder<CFramePane> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    // Takes the larger of inset and frame width per side, the same floor CalcFrameRects applies: a
    // left inset of 3 with a frame 5 wide gives 5.
    const CRectL m =
        MaxSides(CFramePane::LayoutInset(view), CFrameGraphic::FrameSize(LayoutStyle(view)));
    // The default size is just the two opposite bands added together, with no allowance for
    // children. A size the layout gave is kept.
    if (view.MeasuredWidth() == kUndefinedLong)
      view.MeasuredWidth() = m.left + m.right;
    if (view.MeasuredHeight() == kUndefinedLong)
      view.MeasuredHeight() = m.top + m.bottom;
    // A broader key switches off the defaults under it: "margin" all four sides, "margin_width"
    // left and right, "margin_height" top and bottom. The base Measure runs afterwards and so sees
    // the completed margins.
    if (!view.Has("margin")) {
      // The children are placed inside the frame unless the layout says
      // otherwise.
      if (!view.Has("margin_width") && !view.Has("margin_left"))
        view.SetLong("margin_left", m.left);
      if (!view.Has("margin_width") && !view.Has("margin_right"))
        view.SetLong("margin_right", m.right);
      if (!view.Has("margin_height") && !view.Has("margin_top"))
        view.SetLong("margin_top", m.top);
      if (!view.Has("margin_height") && !view.Has("margin_bottom"))
        view.SetLong("margin_bottom", m.bottom);
    }
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CFramePane(parent, view); }
};

template <> class CPaneBuilder<CFrameInsert> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  CPane* Build(CView& parent, CExpressView& view) override {
    return new CFrameInsert(parent, view);
  }
};

CViewBuilderBase* CFramePane::GetBuilder() {
  // A single function-local instance serves every call and stays alive until the program ends, so
  // callers must not delete it.
  static CPaneBuilder<CFramePane> builder("CFramePane");
  return &builder;
}

CViewBuilderBase* CFrameInsert::GetBuilder() {
  static CPaneBuilder<CFrameInsert> builder("CFrameInsert");
  return &builder;
}

// CFramePane -------------------------------------------------------------------

CRectL CFramePane::LayoutInset(const CExpressView& view) {
  return YvoFrameSize(view, CRectL(0, 0, 0, 0));
}

// The target option is forced on whatever the layout says. The inset is stored as given, even when
// thinner than the frame; CalcFrameRects raises it when rectangles are needed.
CFramePane::CFramePane(CView& parent, CExpressView& view)
    : CPane(parent, view, YvoFrame(view, &parent), YvoViewOptions(view) | kView_Target,
            YvoViewBinding(view), YvoBoundsWidth(view), YvoBoundsHeight(view), YvoViewID(view)),
      fStyle(LayoutStyle(view)), fInset(LayoutInset(view)) {}

CFramePane::CFramePane(CView& parent, CExpressView& view, const CRectL& frame, const CRectL& inset,
                       uint32_t options, uint32_t binding, CObjID id, EFrameStyle style)
    : CPane(parent, view, frame, options | kView_Target, binding, id), fStyle(style),
      fInset(inset) {}

CFramePane::CFramePane(CView& parent, const CRectL& frame, const CRectL& inset, uint32_t options,
                       uint32_t binding, CObjID id, EFrameStyle style)
    : CPane(parent, frame, options | kView_Target, binding, id), fStyle(style), fInset(inset) {}

void CFramePane::CalcFrameRects(EFrameStyle style, const CRectL& inset, const CRectL& bounds,
                                CRectL& frameOuter, CRectL& frameInner, CRectL& interior) {
  const CRectL t = CFrameGraphic::FrameSize(style);
  // Per side: the spare room e beyond the frame's width is split, the odd
  // pixel going between the bounds and the frame.
  auto side = [](int32_t in, int32_t thick, int32_t& toOuter, int32_t& toInner, int32_t& toInterior) {
    // With an inset of 9 and a frame 4 wide, e is 5 and h is 2: the frame starts 3 in, ends 7 in,
    // and the interior starts 9 in. An inset of 2 leaves e at 0, so the interior starts right at
    // the frame's inner edge, 4 in.
    const int32_t e = std::max(in, thick) - thick;
    const int32_t h = e / 2;
    toOuter = e - h;
    toInner = toOuter + thick;
    toInterior = toInner + h;
  };
  int32_t o[4], i[4], n[4];
  side(inset.left, t.left, o[0], i[0], n[0]);
  side(inset.top, t.top, o[1], i[1], n[1]);
  side(inset.right, t.right, o[2], i[2], n[2]);
  side(inset.bottom, t.bottom, o[3], i[3], n[3]);
  // The distances run inward from the bounds, so they are added on the left and top and subtracted
  // on the right and bottom.
  auto in = [&](const int32_t* d) {
    return CRectL(bounds.left + d[0], bounds.top + d[1], bounds.right - d[2], bounds.bottom - d[3]);
  };
  frameOuter = in(o);
  frameInner = in(i);
  interior = in(n);
}

void CFramePane::GetInterior(CRectL& out, uint32_t part) const {
  const CRectL b = Bounds();
  CRectL outer, inner, interior;
  CalcFrameRects(fStyle, fInset, b, outer, inner, interior);
  // The top and bottom bands run the full width and the side bands the full height, so
  // neighbouring bands overlap in the corners. A caller painting all four covers each corner
  // twice.
  switch (part) {
  case 1: out = CRectL(b.left, b.top, b.right, interior.top); break;
  case 2: out = CRectL(b.left, b.top, interior.left, b.bottom); break;
  case 3: out = CRectL(b.left, interior.bottom, b.right, b.bottom); break;
  case 4: out = CRectL(interior.right, b.top, b.right, b.bottom); break;
  default: out = interior; break;
  }
}

CRectL CFramePane::GetInteriorDelta() const {
  const CRectL b = Bounds();
  CRectL interior;
  // Going through the virtual GetInterior means that a subclass which changes the interior changes
  // these distances too. They can exceed GetInset, which returns the stored value without the
  // frame-width floor.
  GetInterior(interior, 0);
  return CRectL(interior.left - b.left, interior.top - b.top, b.right - interior.right,
                b.bottom - interior.bottom);
}

void CFramePane::SetInset(const CRectL& inset) {
  // Only the stored value and the repaint are handled here; the children's frames are not touched.
  fInset = inset;
  if (IsVisible())
    InvalidateContent();
}

const CBrush& CFramePane::GetEraser(CPointL* origin) const {
  CBrush fill;
  if (!CFrameGraphic::FrameFillBrush(fStyle, fill))
    return CPane::GetEraser(origin);
  // The brush is returned by reference, so it is copied from the local into the mutable member. A
  // later call overwrites it, so callers should not hold the reference across calls.
  fFillBrush = fill;
  if (origin != nullptr)
    *origin = CPointL(0, 0);
  return fFillBrush;
}

void CFramePane::DrawInterior(const CRegion& region) { PaintBehind(region); }

void CFramePane::Draw(const CRegion& region) {
  // An empty style has no frame to draw, so the whole region is left to DrawInterior.
  if (fStyle == kFrameEmpty) {
    DrawInterior(region);
    return;
  }
  CRectL outer, inner, interior;
  CalcFrameRects(fStyle, fInset, Bounds(), outer, inner, interior);
  const CFrameGraphic graphic(outer, fStyle);
  // A transparent frame lets the backdrop show through, so the interior painting must also cover
  // the ring.
  if (graphic.TransparentFrame() || UIMacAqua()) {
    DrawInterior(region);
  } else {
    CRegion ring;
    // The graphic will cover its own ring, so the ring is taken out of the interior painting and
    // those pixels are not painted twice.
    ring.SetFrame(outer, inner);
    CRegion rest;
    if (CRegion::DifferenceF(region, ring, rest))
      DrawInterior(rest);
  }
  // The frame goes on last, over whatever DrawInterior painted.
  if (CSystemPort* port = GetPort())
    port->DrawGraphic(graphic);
}

// CFrameInsert -----------------------------------------------------------------

ESide CFrameInsert::LayoutSide(const CExpressView& view) {
  // The alignment constants (align_top 4, align_bottom 5 and so on), or
  // their names as text.
  CString text;
  int32_t value = 0;
  // The vertical setting is looked at first and wins if it names top or bottom. Text that is
  // present but not recognised skips the numeric test and falls through to the horizontal setting:
  // "align_center" with a horizontal value of 5 gives the right side.
  if (view.Find_CString("vertical", text) && !text.IsEmpty()) {
    if (text.UTF8String() == "align_top")
      return kSide_Top;
    if (text.UTF8String() == "align_bottom")
      return kSide_Bottom;
  } else if (view.Find_num32("vertical", value) && (value == 4 || value == 5)) {
    return value == 4 ? kSide_Top : kSide_Bottom;
  }
  // The same two numbers are reused on this axis, with 4 now meaning left and 5 meaning right.
  if (view.Find_CString("horizontal", text) && !text.IsEmpty()) {
    if (text.UTF8String() == "align_left")
      return kSide_Left;
    if (text.UTF8String() == "align_right")
      return kSide_Right;
  } else if (view.Find_num32("horizontal", value) && (value == 4 || value == 5)) {
    return value == 4 ? kSide_Left : kSide_Right;
  }
  return kSide_Top;
}

CFrameInsert::CFrameInsert(CView& parent, CExpressView& view)
    : CPane(parent, view, YvoFrame(view, &parent), YvoViewOptions(view) | kView_Target,
            YvoViewBinding(view), YvoBoundsWidth(view), YvoBoundsHeight(view), YvoViewID(view)) {
  // Done in the constructor body because it reads this pane's own frame and parent, which the base
  // constructor has to set up first.
  SetParentFrameInset(LayoutSide(view));
}

CFrameInsert::CFrameInsert(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                           CObjID id, ESide side)
    : CPane(parent, frame, options | kView_Target, binding, id) {
  SetParentFrameInset(side);
}

void CFrameInsert::SetParentFrameInset(ESide side) {
  auto* frame = dynamic_cast<CFramePane*>(GetParent());
  if (frame == nullptr)
    return;
  const CRectL own = EnclosureView();
  // The inset only grows here. Two headers 20 and 30 high leave a top inset of 30, not 50, and
  // nothing in this class lowers it when an insert goes away.
  CRectL inset = frame->GetInset();
  switch (side) {
  case kSide_Left: inset.left = std::max(inset.left, own.Width()); break;
  case kSide_Right: inset.right = std::max(inset.right, own.Width()); break;
  case kSide_Bottom: inset.bottom = std::max(inset.bottom, own.Height()); break;
  default: inset.top = std::max(inset.top, own.Height()); break;
  }
  // SetInset is called even when the value did not change, so a visible frame pane is invalidated
  // either way.
  frame->SetInset(inset);
}

void CFrameInsert::GetInsertRegions(CRegion& background, CRegion& childSurrounds) const {
  background = View();
  childSurrounds.SetEmpty();
  for (int32_t i = 0; i < ChildCount(); ++i) {
    const CPane* child = GetChild(i);
    if (child == nullptr || !child->IsVisible())
      continue;
    // Uses the bounding box of the child's pane region, border included, moved into this pane's
    // coordinates and widened by 2 on each side: (10, 10, 50, 30) becomes (8, 8, 52, 32).
    CRectL box = child->PaneRegion().GetBounds();
    Move(box, child->LocalToEnclosureOffset());
    box = CRectL(box.left - 2, box.top - 2, box.right + 2, box.bottom + 2);
    CRegion::UnionF(childSurrounds, CRegion(box), childSurrounds);
  }
  // Clipping to the view must come before the subtraction. The two results then never overlap and
  // together make up exactly the view.
  CRegion::IntersectF(childSurrounds, background, childSurrounds);
  CRegion::DifferenceF(background, childSurrounds, background);
}

void CFrameInsert::Draw(const CRegion& region) {
  CRegion background, surrounds;
  GetInsertRegions(background, surrounds);
  // This pass leaves out the areas around the children, which are painted separately below.
  if (CRegion::IntersectF(background, region, background))
    PaintBehind(background);
  auto* parent = dynamic_cast<CPane*>(GetParent());
  CSystemPort* port = GetPort();
  if (parent == nullptr || port == nullptr || !CRegion::IntersectF(surrounds, region, surrounds))
    return;
  // The parent paints its own background behind the children, in its own
  // coordinates.
  const CPointL offset = LocalToEnclosureOffset();
  // Region and port origin are shifted by the same offset, so the parent paints the same pixels
  // while working in its own coordinates.
  Move(surrounds, offset);
  port->AddOrigin(offset);
  try {
    parent->PaintBehind(surrounds);
  } catch (...) {
    // The port is shared, so the origin is put back before the exception travels on; otherwise
    // later drawing would be displaced.
    port->SubOrigin(offset);
    throw;
  }
  port->SubOrigin(offset);
}

const CBrush& CFrameInsert::GetEraser(CPointL* origin) const {
  CView* parent = GetParent();
  if (parent == nullptr)
    return CPane::GetEraser(origin);
  // The reference comes from the parent and may be a frame pane's cached fill brush, which its
  // next eraser query replaces.
  const CBrush& brush = parent->GetEraser(origin);
  if (origin != nullptr)
    *origin = *origin - parent->LocalToEnclosureOffset() - LocalToEnclosureOffset();
  return brush;
}

} // namespace Tarvo
