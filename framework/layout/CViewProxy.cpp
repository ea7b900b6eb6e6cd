//===- framework/layout/CViewProxy.cpp - Row and column layout ------------===//
#include "framework/layout/CViewProxy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "framework/layout/CGenerator.h"

namespace Tarvo {

namespace {

// Pixel arithmetic wraps in 32 bits, like the language that supplies the
// values.
int32_t Add(int32_t a, int32_t b) {
  // The sum is formed in uint32_t because signed overflow is undefined in C++, while unsigned
  // arithmetic wraps. INT32_MAX + 1 therefore gives INT32_MIN.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t Sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t Mul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// Truncating division by a positive count.
int32_t Div(int32_t a, int32_t count) { return static_cast<int32_t>(int64_t{a} / count); }
int32_t Count(std::size_t n) { return static_cast<int32_t>(static_cast<uint32_t>(n)); }

// Spacing between n children: sp × (n - 1), nothing for one child.
int32_t Gaps(int32_t spacing, std::size_t n) { return n > 1 ? Mul(spacing, Count(n - 1)) : 0; }

// The proportional position ((pos - outset - margin) / (content - extra -
// size)) × extra + pos in double precision, rounded half away from zero;
// `current` when the divisor is zero or the position does not fit in 32
// bits.
int32_t Proportional(int32_t pos, int32_t outset, int32_t margin, int32_t content, int32_t extra,
                     int32_t size, int32_t current) {
  // Subtracting in double keeps this step from wrapping. A lone proportional child without spacing
  // or outsets takes all the free room as its extra, so the divisor becomes 0 and its position
  // stays as it was.
  double divisor = static_cast<double>(content) - extra - size;
  if (divisor == 0)
    return current;
  // With height 220, margins of 10, no spacing or outsets, and a start child and a proportional
  // child of 50 each, content is 200, extra is 100 and pos is 60. That gives (60 - 0 - 10) / 50 ×
  // 100 + 60 = 160, so the second child ends at 210, just above the bottom margin.
  double place = std::round((static_cast<double>(pos) - outset - margin) / divisor * extra + pos);
  // The range is tested before the cast, since converting a double that does not fit in int32_t is
  // undefined.
  if (!(place >= INT32_MIN && place <= INT32_MAX))
    return current;
  return static_cast<int32_t>(place);
}

bool ReadInt(const CExpressionScope* scope, const char* name, int32_t* field) {
  return scope->GetVariable(name, field);
}

// Listing a name here only carries it from the parameter scope into the proxy's own scope.
// UpdateToScope needs a read of its own to turn it into a field.
const char* const kNumberVariables[] = {
    "width",        "height",       "inset",        "top_inset",     "outset",
    "top_outset",   "left_outset",  "bottom_outset", "right_outset", "horizontal",
    "vertical",     "spacing",      "placement",    "child_horizontal", "child_vertical",
    "margin",       "margin_width", "margin_height", "margin_top",    "margin_left",
    "margin_right", "margin_bottom", "left_offset", "top_offset",
};

} // namespace

CViewProxy::~CViewProxy() = default;

CViewProxy* CViewProxy::Make(CGenerator* generator, const char* className,
                             CExpressionScope* paramScope, CViewProxy* parent,
                             int32_t defaultHorizontal, int32_t defaultVertical) {
  // The holder keeps ownership until release(), so a proxy is freed if InitViewProxy throws.
  // Afterwards the caller owns the returned pointer; `parent` is only a back reference.
  linear_ptr<CViewProxy> proxy(new CViewProxy);
  proxy->fParent = parent;
  proxy->fDefaultHorizontal = defaultHorizontal;
  proxy->fDefaultVertical = defaultVertical;
  proxy->InitViewProxy(generator, className, paramScope);
  return proxy.release();
}

// The order matters: the layout variables are copied first, the generator then measures with them
// and leaves its results in the own scope, and UpdateToScope reads the fields last so that it sees
// both.
void CViewProxy::InitViewProxy(CGenerator* generator, const char* className,
                               CExpressionScope* paramScope) {
  // This replaces the list, so children have to be attached with SetChildList after this call.
  fChildren.reset(new list_type);
  // The proxy keeps its own copy of the name, terminator included, because Create needs it long
  // after the caller's string may be gone.
  std::size_t length = std::strlen(className);
  fClassName.reset(new char[length + 1]);
  std::memcpy(fClassName.get(), className, length + 1);
  fOwnScope.reset(new CExpressionScope(nullptr, nullptr, &generator->Strings(), nullptr));
  CopyViewProxyVariables(fOwnScope.get(), paramScope);
  generator->Calculate(fClassName.get(), paramScope, fOwnScope.get());
  UpdateToScope(fOwnScope.get(), paramScope);
}

void CViewProxy::CopyViewProxyVariables(CExpressionScope* own, const CExpressionScope* param) {
  CExpressionScope::ScopeCopyBool(own, param, "alwaysL2R");
  CExpressionScope::ScopeCopyBool(own, param, "reverse");
  for (const char* name : kNumberVariables)
    CExpressionScope::ScopeCopyInt(own, param, name);
  // A default of 0 means that there is none. A value the definition gave itself wins, since the
  // default is set only while the variable is undefined.
  if (fDefaultHorizontal != 0 && !own->DefinedVariable("horizontal"))
    own->SetVariable("horizontal", fDefaultHorizontal);
  if (fDefaultVertical != 0 && !own->DefinedVariable("vertical"))
    own->SetVariable("vertical", fDefaultVertical);
}

// Fields are read from general to specific, so that a later, narrower variable replaces what a
// shorthand set. With margin 8 and margin_left 2, the left margin is 2 and the other three stay 8.
// Moving a shorthand below its sides would undo them.
void CViewProxy::UpdateToScope(CExpressionScope* own, const CExpressionScope* param) {
  own->GetVariable("alwaysL2R", &fAlwaysL2R);
  ReadInt(own, "width", &fWidth);
  ReadInt(own, "height", &fHeight);
  ReadInt(own, "inset", &fInset);
  ReadInt(own, "outset", &fOutset);
  fLeftOutset = fTopOutset = fRightOutset = fBottomOutset = fOutset;
  ReadInt(own, "top_inset", &fTopInset);
  ReadInt(own, "top_outset", &fTopOutset);
  ReadInt(own, "left_outset", &fLeftOutset);
  ReadInt(own, "bottom_outset", &fBottomOutset);
  ReadInt(own, "right_outset", &fRightOutset);
  ReadInt(own, "horizontal", &fHorizontal);
  ReadInt(own, "vertical", &fVertical);
  // Without a spacing of its own the proxy falls back to gSpace, which is looked up through the
  // parameter scope, not the own scope.
  if (!ReadInt(own, "spacing", &fSpacing) && param != nullptr)
    param->GetVariable("gSpace", &fSpacing);
  own->GetVariable("reverse", &fReverse);
  ReadInt(own, "placement", &fPlacement);
  // Stacked children fill the width unless told otherwise. This must precede the read of
  // child_horizontal, so that an explicit value still wins.
  if (fPlacement == kPlaceOffscreen)
    fChildHorizontal = kAlignFill;
  ReadInt(own, "child_horizontal", &fChildHorizontal);
  ReadInt(own, "child_vertical", &fChildVertical);
  int32_t margin = 0;
  ReadInt(own, "margin", &margin);
  int32_t marginWidth = margin, marginHeight = margin;
  ReadInt(own, "margin_width", &marginWidth);
  ReadInt(own, "margin_height", &marginHeight);
  fMarginLeft = fMarginRight = marginWidth;
  fMarginTop = fMarginBottom = marginHeight;
  ReadInt(own, "margin_left", &fMarginLeft);
  ReadInt(own, "margin_right", &fMarginRight);
  ReadInt(own, "margin_top", &fMarginTop);
  ReadInt(own, "margin_bottom", &fMarginBottom);
  ReadInt(own, "left_offset", &fLeftOffset);
  ReadInt(own, "top_offset", &fTopOffset);
  // The mere presence of label_width marks the proxy as labelled, even when its value is 0.
  fHasLabel = ReadInt(own, "label_width", &fLabelWidth);
}

void CViewProxy::SetChildList(list_type* list) {
  if (list != nullptr)
    fChildren->splice(fChildren->end(), *list);
}

CViewProxy* CViewProxy::last() const {
  if (fChildren->empty())
    throw std::logic_error("Warning! (size() > 0)");
  return fChildren->back();
}

// The alignment is read from the child alone; the proxy's fChildHorizontal default is not
// consulted here.
int32_t CViewProxy::GetChildHorizontal(const CViewProxy& child) const {
  return child.fHorizontal != 0 ? child.fHorizontal : kAlignStart;
}

int32_t CViewProxy::GetChildVertical(const CViewProxy& child) const {
  return child.fVertical != 0 ? child.fVertical : kAlignCenter;
}

// -- Computing ----------------------------------------------------------------

void CViewProxy::HandleCalculate() {
  // Children are computed first because the minimum size of a container is built from the finished
  // sizes, outsets and labels of its children.
  for (auto& child : *fChildren)
    child->HandleCalculate();
  Calculate();
}

// Runs once per proxy: reversing changes the child list in place, so a second call would restore
// the old order.
void CViewProxy::Calculate() {
  if (fChildren->empty())
    return;
  // Reversing comes before the placement step, which takes the outer outsets and the row label
  // from the first and last child.
  if (fReverse)
    reverse();
  switch (fPlacement) {
  case kPlaceColumn: CalculateColumn(); break;
  case kPlaceRow: CalculateRow(); break;
  case kPlaceOffscreen: CalculateOffscreen(); break;
  default: break;
  }
}

void CViewProxy::CalculateColumn() {
  // An outset is room a child needs outside its frame, and the margin absorbs it first. A child's
  // top outset of 10 under a margin of 6 leaves 4 for the container. Only the first and last child
  // touch the top and bottom edges of a column.
  fTopOutset = std::max(fTopOutset, Sub(fChildren->front()->fTopOutset, fMarginTop));
  fBottomOutset = std::max(fBottomOutset, Sub(last()->fBottomOutset, fMarginBottom));
  int32_t labels = 0, rest = 0, widest = 0, heights = 0;
  for (auto& holder : *fChildren) {
    const CViewProxy& c = *holder;
    fLeftOutset = std::max(fLeftOutset, Sub(c.fLeftOutset, fMarginLeft));
    fRightOutset = std::max(fRightOutset, Sub(c.fRightOutset, fMarginRight));
    int32_t horizontal = GetChildHorizontal(c);
    // Labels and the parts to their right are maximized separately, so that the labels can share
    // one column. Children with label 40 of width 100 and label 60 of width 90 give labels 60 and
    // rest 60, so the column needs 120, more than either child alone.
    if (horizontal == kAlignFill || horizontal == kAlignStart) {
      if (c.fHasLabel) {
        fHasLabel = true;
        labels = std::max(labels, c.fLabelWidth);
        rest = std::max(rest, Sub(c.fWidth, c.fLabelWidth));
      } else {
        widest = std::max(widest, Add(c.fWidth, c.fInset));
      }
    } else {
      widest = std::max(widest, c.fWidth);
    }
    heights = Add(heights, c.fHeight);
  }
  // The bare sum is kept before spacing and margins are added, because LayoutColumn subtracts
  // those itself when it works out the free room.
  fColumnHeightSum = heights;
  // fLabelWidth is measured from the container's left edge, hence the added margin;
  // LayoutChildWidth takes it off again for the children.
  if (fHasLabel)
    fLabelWidth = std::max(fLabelWidth, Add(labels, fMarginLeft));
  heights = Add(heights, Gaps(fSpacing, fChildren->size()));
  // Taking the maximum makes a given height or width a lower bound: the container grows to hold
  // its children but does not shrink to them.
  fHeight = std::max(fHeight, Add(Add(fMarginTop, fMarginBottom), heights));
  fWidth = std::max(fWidth, Add(Add(fMarginLeft, fMarginRight), std::max(widest, Add(labels, rest))));
}

void CViewProxy::CalculateRow() {
  const CViewProxy& first = *fChildren->front();
  const CViewProxy& final = *last();
  fLeftOutset =
      std::max(fLeftOutset, Sub(std::max(0, Sub(first.fLeftOutset, fMarginLeft)), fLeftOutset));
  fRightOutset = std::max(fRightOutset,
                          Sub(std::max(0, Sub(final.fRightOutset, fMarginRight)), fRightOutset));
  // A row passes on the label of its first child, so that a column holding several rows can line
  // their labels up. The left outset is included because LayoutRow measures from the margin plus
  // that outset.
  if (first.fHasLabel && GetChildHorizontal(first) != kAlignCenter) {
    fHasLabel = true;
    fLabelWidth = Add(Add(first.fLabelWidth, fMarginLeft), fLeftOutset);
  }
  int32_t below = 0, widths = 0;
  for (auto& holder : *fChildren) {
    const CViewProxy& c = *holder;
    // Children are lined up at their top insets, so the space above and below that line is
    // maximized apart. Heights 20 and 24 with insets 4 and 10 give 10 above and 16 below, 26 in
    // all, which is taller than either child.
    fTopInset = std::max(fTopInset, c.fTopInset);
    below = std::max(below, Sub(c.fHeight, c.fTopInset));
    fTopOutset = std::max(fTopOutset, Sub(c.fTopOutset, fMarginTop));
    fBottomOutset = std::max(fBottomOutset, Sub(c.fBottomOutset, fMarginBottom));
    widths = Add(widths, c.fWidth);
  }
  fRowWidthSum = widths;
  widths = Add(widths, Gaps(fSpacing, fChildren->size()));
  fHeight = std::max(fHeight, Add(Add(Add(fMarginTop, fMarginBottom), fTopInset), below));
  fWidth = std::max(fWidth, Add(Add(fMarginLeft, fMarginRight), widths));
}

// Stacked children share one area, so the largest width and height count instead of sums, and any
// child may touch any edge.
void CViewProxy::CalculateOffscreen() {
  int32_t widest = 0, highest = 0;
  for (auto& holder : *fChildren) {
    const CViewProxy& c = *holder;
    fTopOutset = std::max(fTopOutset, Sub(c.fTopOutset, fMarginTop));
    fBottomOutset = std::max(fBottomOutset, Sub(c.fBottomOutset, fMarginBottom));
    fLeftOutset = std::max(fLeftOutset, Sub(c.fLeftOutset, fMarginLeft));
    fRightOutset = std::max(fRightOutset, Sub(c.fRightOutset, fMarginRight));
    widest = std::max(widest, c.fWidth);
    highest = std::max(highest, c.fHeight);
  }
  fHeight = std::max(fHeight, Add(Add(fMarginTop, fMarginBottom), highest));
  fWidth = std::max(fWidth, Add(Add(fMarginLeft, fMarginRight), widest));
}

// -- Laying out ---------------------------------------------------------------

void CViewProxy::HandleLayout() {
  // Layout assigns the children's fLeft and fTop, so their offsets are added only afterwards. The
  // recursion comes last because a child needs its final, possibly stretched size to lay out its
  // own children. The offsets of the root are not applied here.
  Layout();
  for (auto& child : *fChildren)
    child->Offset();
  for (auto& child : *fChildren)
    child->HandleLayout();
}

void CViewProxy::Layout() {
  if (fChildren->empty())
    return;
  switch (fPlacement) {
  case kPlaceRow: LayoutRow(); break;
  case kPlaceOffscreen: LayoutOffscreen(); break;
  default: LayoutColumn(); break;
  }
}

void CViewProxy::Offset() {
  fLeft = Add(fLeft, fLeftOffset);
  fTop = Add(fTop, fTopOffset);
}

namespace {

// These alignments each claim an equal share of the free room. Only fill grows by it; centre and
// proportional children keep their size and use the share as space around them.
bool Stretches(int32_t alignment) {
  return alignment == CViewProxy::kAlignFill || alignment == CViewProxy::kAlignCenter ||
         alignment == CViewProxy::kAlignProportional;
}

// True for all named alignments but end. A value outside the enumeration does not stop the scan
// for the end-aligned tail either.
bool InMainPass(int32_t alignment) { return alignment >= 1 && alignment <= 4; }

} // namespace

// Places children vertically in two passes, the end-aligned tail from the bottom and the rest from
// the top, and then sets the horizontal position and width of each.
void CViewProxy::LayoutColumn() {
  const std::size_t n = fChildren->size();
  int32_t y = Add(fMarginTop, fTopOutset);
  int32_t stretching = 0;
  for (auto& child : *fChildren)
    stretching += Stretches(GetChildVertical(*child)) ? 1 : 0;
  int32_t extra = 0;
  // The test also keeps Div from dividing by zero. With height 200, margins of 10, spacing 5 and
  // three children totalling 100, avail is 170; two stretching children get 35 each. A remainder
  // is dropped, and a full column leaves extra at 0.
  if (stretching > 0) {
    int32_t avail = Sub(Sub(Sub(fHeight, fMarginTop), fMarginBottom), Gaps(fSpacing, n));
    if (fColumnHeightSum < avail)
      extra = Div(Sub(avail, fColumnHeightSum), stretching);
  }
  int32_t content =
      Sub(Sub(fHeight, Add(fMarginTop, fTopOutset)), Add(fMarginBottom, fBottomOutset));

  // End-aligned tail, from the last child back to the first that takes
  // part in the main pass.
  auto mainEnd = fChildren->begin();
  // `acc` is the distance from the bottom edge to the lower side of the child being looked at.
  // With height 200, margin 10, spacing 5 and a tail of heights 30 and 20, the last child lands at
  // 170 and the one before it at 135.
  int32_t acc = fMarginBottom;
  for (auto it = fChildren->end(); it != fChildren->begin();) {
    --it;
    CViewProxy& c = **it;
    int32_t vertical = GetChildVertical(c);
    if (vertical == kAlignEnd)
      c.fTop = Sub(Sub(fHeight, acc), c.fHeight);
    acc = Add(acc, Add(c.fHeight, fSpacing));
    if (InMainPass(vertical)) {
      // mainEnd is exclusive, so it points one past the child that stopped the scan. If none stops
      // it, mainEnd stays at begin() and the main pass places nothing.
      mainEnd = std::next(it);
      break;
    }
  }

  for (auto it = fChildren->begin(); it != mainEnd; ++it) {
    CViewProxy& c = **it;
    switch (GetChildVertical(c)) {
    case kAlignFill:
      // The height grows before y advances, so the next child starts below the stretched frame.
      c.fHeight = Add(c.fHeight, extra);
      c.fTop = y;
      y = Add(y, Add(c.fHeight, fSpacing));
      break;
    case kAlignStart:
    // An end-aligned child met here has a main-pass child after it, so it cannot be pushed to the
    // bottom and is placed in sequence like a start child.
    case kAlignEnd:
      c.fTop = y;
      y = Add(y, Add(c.fHeight, fSpacing));
      break;
    case kAlignCenter:
      // Half the share goes above the child, and y then moves past the whole share, which leaves
      // the other half below.
      c.fTop = Add(y, extra / 2);
      y = Add(y, Add(extra, Add(c.fHeight, fSpacing)));
      break;
    case kAlignProportional:
      c.fTop = Proportional(y, fTopOutset, fMarginTop, content, extra, c.fHeight, c.fTop);
      y = Add(y, Add(extra, Add(c.fHeight, fSpacing)));
      break;
    // An unknown alignment leaves fTop alone but still reserves the child's height and the
    // spacing.
    default: y = Add(y, Add(c.fHeight, fSpacing)); break;
    }
  }

  for (auto& child : *fChildren)
    LayoutChildWidth(*child, fHasLabel);
}

void CViewProxy::LayoutChildWidth(CViewProxy& c, bool alignLabels) {
  switch (GetChildHorizontal(c)) {
  case kAlignFill:
    c.fWidth = Sub(Sub(fWidth, fMarginLeft), fMarginRight);
    if (alignLabels)
      c.fLabelWidth = Sub(fLabelWidth, fMarginLeft);
    c.fLeft = Add(fMarginLeft, fLeftOutset);
    break;
  case kAlignCenter:
  case kAlignProportional: c.fLeft = Add(Div(Sub(fWidth, c.fWidth), 2), fLeftOutset); break;
  case kAlignStart:
    // The label is widened to the shared label column and the child grows by the same amount, so
    // the part beside the label keeps its width. With fLabelWidth 70 and margin 10, a child of
    // width 100 with label 40 becomes 120 wide with label 60.
    if (alignLabels && c.fHasLabel) {
      int32_t d = Sub(fLabelWidth, fMarginLeft);
      c.fWidth = Add(c.fWidth, Sub(d, c.fLabelWidth));
      c.fLabelWidth = d;
    }
    c.fLeft = Add(Add(fMarginLeft, fLeftOutset), c.fInset);
    break;
  case kAlignEnd: c.fLeft = Sub(Sub(Sub(fWidth, fMarginLeft), fLeftOutset), c.fWidth); break;
  default: break;
  }
}

void CViewProxy::LayoutRow() {
  const std::size_t n = fChildren->size();
  int32_t x = Add(fMarginLeft, fLeftOutset);
  CViewProxy& first = *fChildren->front();
  // The row may have been given a wider label by its parent, so the first child's label is
  // stretched to match. With fLabelWidth 80, x 10 and a label of 50, d is 70 and g is 20. The
  // growth is added to fRowWidthSum too, or the free room below would be overstated by g.
  if (fLabelWidth > 0 && first.fHasLabel && GetChildHorizontal(first) != kAlignCenter) {
    int32_t d = Sub(fLabelWidth, x);
    int32_t g = Sub(d, first.fLabelWidth);
    first.fWidth = Add(first.fWidth, g);
    first.fLabelWidth = d;
    fRowWidthSum = Add(fRowWidthSum, g);
  }
  int32_t stretching = 0;
  for (auto& child : *fChildren)
    stretching += Stretches(GetChildHorizontal(*child)) ? 1 : 0;
  int32_t extra = 0;
  if (stretching > 0) {
    int32_t avail = Sub(Sub(Sub(fWidth, fMarginLeft), fMarginRight), Gaps(fSpacing, n));
    if (fRowWidthSum < avail)
      extra = Div(Sub(avail, fRowWidthSum), stretching);
  }
  int32_t content =
      Sub(Sub(fWidth, Add(fMarginLeft, fLeftOutset)), Add(fMarginRight, fRightOutset));

  for (auto& holder : *fChildren) {
    CViewProxy& c = *holder;
    // A child with a smaller top inset starts lower, which brings all insets to one line: with a
    // row inset of 10, a child inset of 4 puts it 6 pixels down.
    int32_t top = Sub(Add(Add(fTopOutset, fMarginTop), fTopInset), c.fTopInset);
    int32_t bottom = Sub(Add(fTopOutset, fHeight), fMarginBottom);
    switch (GetChildVertical(c)) {
    case kAlignFill:
      c.fTop = top;
      c.fHeight = Sub(bottom, top);
      break;
    case kAlignCenter: c.fTop = Add(top, Div(Sub(Sub(bottom, top), c.fHeight), 2)); break;
    case kAlignStart: c.fTop = top; break;
    case kAlignEnd: c.fTop = Sub(bottom, c.fHeight); break;
    default: break;
    }
  }

  // The same two passes as in LayoutColumn, along the x axis: the tail is set from the right edge,
  // then the rest from the left. They follow the label adjustment because they read the widened
  // first child.
  auto mainEnd = fChildren->begin();
  int32_t acc = fMarginRight;
  for (auto it = fChildren->end(); it != fChildren->begin();) {
    --it;
    CViewProxy& c = **it;
    int32_t horizontal = GetChildHorizontal(c);
    if (horizontal == kAlignEnd)
      c.fLeft = Sub(Sub(fWidth, acc), c.fWidth);
    acc = Add(acc, Add(c.fWidth, fSpacing));
    if (InMainPass(horizontal)) {
      mainEnd = std::next(it);
      break;
    }
  }

  for (auto it = fChildren->begin(); it != mainEnd; ++it) {
    CViewProxy& c = **it;
    switch (GetChildHorizontal(c)) {
    case kAlignFill:
      c.fWidth = Add(c.fWidth, extra);
      c.fLeft = x;
      x = Add(x, Add(c.fWidth, fSpacing));
      break;
    case kAlignStart:
    case kAlignEnd:
      c.fLeft = x;
      x = Add(x, Add(c.fWidth, fSpacing));
      break;
    case kAlignCenter:
      c.fLeft = Add(x, extra / 2);
      x = Add(x, Add(extra, Add(c.fWidth, fSpacing)));
      break;
    case kAlignProportional:
      c.fLeft = Proportional(x, fLeftOutset, fMarginLeft, content, extra, c.fWidth, c.fLeft);
      x = Add(x, Add(extra, Add(c.fWidth, fSpacing)));
      break;
    default: x = Add(x, Add(c.fWidth, fSpacing)); break;
    }
  }
}

void CViewProxy::LayoutOffscreen() {
  for (auto& holder : *fChildren) {
    CViewProxy& c = *holder;
    // Labels are not aligned between stacked children, and every child gets the full inner height
    // whatever its vertical alignment.
    LayoutChildWidth(c, false);
    c.fTop = Add(fMarginTop, fTopOutset);
    c.fHeight = Sub(Sub(fHeight, fMarginTop), fMarginBottom);
  }
}

// -- Creating -----------------------------------------------------------------

private_token* CViewProxy::Create(CGenerator* generator, private_token* parent) {
  CExpressionScope& own = *fOwnScope;
  // The generator reads its metrics from the scope, not from the proxy, so the frame found by the
  // layout has to replace the measured values before the view is created.
  own.SetVariable("height", fHeight);
  own.SetVariable("width", fWidth);
  own.SetVariable("top", fTop);
  own.SetVariable("left", fLeft);
  own.SetVariable("outset", fOutset);
  own.SetVariable("top_outset", fTopOutset);
  own.SetVariable("left_outset", fLeftOutset);
  own.SetVariable("bottom_outset", fBottomOutset);
  own.SetVariable("right_outset", fRightOutset);
  own.SetVariable("label_width", fLabelWidth);
  return generator->Create(fClassName.get(), fOwnScope.get(), parent);
}

private_token* CViewProxy::HandleCreate(CGenerator* generator, private_token* parent) {
  // The view is made before the children, because it is handed to them as their parent.
  private_token* view = Create(generator, parent);
  // A root that could not be built takes its children with it: they would
  // land in the view the layout was built for, outside any pane of theirs.
  if (view == nullptr && parent == nullptr)
    return nullptr;
  for (auto& child : *fChildren)
    child->HandleCreate(generator, view);
  return view;
}

private_token* CViewProxy::MakeView(CGenerator* generator, CViewProxy* root) {
  // Each step depends on the one before: layout distributes the room left over by the computed
  // sizes, and creation writes the laid-out frames. The result view is asked for last, since
  // creating the tree may set it.
  root->HandleCalculate();
  root->HandleLayout();
  private_token* view = root->HandleCreate(generator, nullptr);
  return generator->ResultView() != nullptr ? generator->ResultView() : view;
}

} // namespace Tarvo
