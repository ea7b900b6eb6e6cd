//===- framework/layout/CViewProxy.h - Row and column layout --------------===//
//
// The layout record of one view definition: its frame, margins, outsets,
// label, alignment and placement, its own variable scope (what the
// generator sees) and its child proxies. While a description is read each
// proxy collects its layout variables and has the generator measure it;
// afterwards MakeView computes the tree from the leaves up (minimum sizes),
// lays it out from the root down (positions relative to the parent's frame,
// stretched sizes) and creates it from the root down through the generator.
//
// Alignment values: 1 fill, 2 centre, 3 proportional, 4 start (left, top),
// 5 end (right, bottom); a child's horizontal 0 counts as 4, vertical 0 as
// 2. Placement: 0 column, 1 row, 2 stacked. Other values are accepted and
// change nothing where they are met. Sizes and positions are pixels in
// 32-bit wrapping arithmetic. Proportional alignment whose divisor is zero
// (or whose position falls outside 32 bits) keeps the child's position.
//
// A proxy owns its children, its class name and its own scope; the views
// that the generator creates belong to the view hierarchy. Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_LAYOUT_CVIEWPROXY_H
#define FRAMEWORK_LAYOUT_CVIEWPROXY_H

#include <cstdint>

#include "framework/layout/CExpressionScope.h"
#include "framework/layout/YvoHolders.h"

namespace Tarvo {

class CGenerator;
struct private_token;

class CViewProxy {
public:
  enum Alignment : int32_t {
    kAlignFill = 1,
    kAlignCenter = 2,
    kAlignProportional = 3,
    kAlignStart = 4,
    kAlignEnd = 5
  };
  enum Placement : int32_t { kPlaceColumn = 0, kPlaceRow = 1, kPlaceOffscreen = 2 };

  using list_type = owning_list<CViewProxy>;
  using iterator = list_type::iterator;

  CViewProxy() = default;
  CViewProxy(const CViewProxy&) = delete;
  CViewProxy& operator=(const CViewProxy&) = delete;
  ~CViewProxy();

  /// Makes a proxy for one definition (copies its layout variables, has
  /// the generator measure it). paramScope holds the definition's named
  /// parameters and reaches the enclosing scopes; it is only read here.
  static CViewProxy* Make(CGenerator* generator, const char* className,
                          CExpressionScope* paramScope, CViewProxy* parent,
                          int32_t defaultHorizontal, int32_t defaultVertical);

  // Steps of making a proxy
  void InitViewProxy(CGenerator* generator, const char* className, CExpressionScope* paramScope);
  void CopyViewProxyVariables(CExpressionScope* own, const CExpressionScope* param);
  void UpdateToScope(CExpressionScope* own, const CExpressionScope* param);
  /// Moves every proxy of `list`, in order, to the end of the children.
  void SetChildList(list_type* list);

  // Computing, from the leaves up
  void HandleCalculate();
  void Calculate();
  void CalculateColumn();
  void CalculateRow();
  void CalculateOffscreen();

  // Laying out, from the root down
  void HandleLayout();
  void Layout();
  void LayoutColumn();
  void LayoutRow();
  void LayoutOffscreen();
  void LayoutChildWidth(CViewProxy& child, bool alignLabels);
  void Offset();

  // Creating, from the root down; both return this proxy's view
  private_token* HandleCreate(CGenerator* generator, private_token* parent);
  private_token* Create(CGenerator* generator, private_token* parent);

  /// Computes, lays out and creates the tree of `root`; returns the
  /// generator's result view when set, else the root's view.
  static private_token* MakeView(CGenerator* generator, CViewProxy* root);

  // Children
  iterator begin() { return fChildren->begin(); }
  iterator end() { return fChildren->end(); }
  std::size_t size() const { return fChildren->size(); }
  /// The last child; throws std::logic_error "Warning! (size() > 0)"
  /// without children.
  CViewProxy* last() const;
  void reverse() { fChildren->reverse(); }
  void splice(iterator where, list_type& from, iterator first, iterator last) {
    fChildren->splice(where, from, first, last);
  }
  /// Effective alignments of a child in this proxy.
  int32_t GetChildHorizontal(const CViewProxy& child) const;
  int32_t GetChildVertical(const CViewProxy& child) const;

  // Fields
  const char* ClassName() const { return fClassName.get(); }
  CExpressionScope* OwnScope() const { return fOwnScope.get(); }
  CViewProxy* Parent() const { return fParent; }
  int32_t Left() const { return fLeft; }
  int32_t Top() const { return fTop; }
  int32_t Width() const { return fWidth; }
  int32_t Height() const { return fHeight; }
  int32_t Inset() const { return fInset; }
  int32_t LeftOutset() const { return fLeftOutset; }
  int32_t TopOutset() const { return fTopOutset; }
  int32_t RightOutset() const { return fRightOutset; }
  int32_t BottomOutset() const { return fBottomOutset; }
  int32_t LabelWidth() const { return fLabelWidth; }
  int32_t TopInset() const { return fTopInset; }
  int32_t Horizontal() const { return fHorizontal; }
  int32_t Vertical() const { return fVertical; }
  bool AlwaysL2R() const { return fAlwaysL2R; }
  int32_t Spacing() const { return fSpacing; }
  int32_t MarginLeft() const { return fMarginLeft; }
  int32_t MarginTop() const { return fMarginTop; }
  int32_t MarginRight() const { return fMarginRight; }
  int32_t MarginBottom() const { return fMarginBottom; }
  int32_t ChildHorizontalDefault() const { return fChildHorizontal; }
  int32_t ChildVerticalDefault() const { return fChildVertical; }
  int32_t PlacementValue() const { return fPlacement; }
  bool HasLabel() const { return fHasLabel; }
  bool Reversed() const { return fReverse; }

private:
  linear_ptr<list_type> fChildren{new list_type};
  int32_t fLeft = 0;
  int32_t fTop = 0;
  int32_t fWidth = 0;
  int32_t fHeight = 0;
  int32_t fInset = 0;
  int32_t fOutset = 0;
  int32_t fLeftOutset = 0;
  int32_t fTopOutset = 0;
  int32_t fRightOutset = 0;
  int32_t fBottomOutset = 0;
  int32_t fLabelWidth = 0;
  int32_t fTopInset = 0;
  int32_t fHorizontal = 0;
  int32_t fVertical = 0;
  bool fAlwaysL2R = false;
  int32_t fSpacing = 0;
  linear_array fClassName;
  linear_ptr<CExpressionScope> fOwnScope;
  int32_t fMarginLeft = 0;
  int32_t fMarginTop = 0;
  int32_t fMarginRight = 0;
  int32_t fMarginBottom = 0;
  int32_t fLeftOffset = 0;
  int32_t fTopOffset = 0;
  int32_t fChildHorizontal = 0;
  int32_t fChildVertical = 0;
  int32_t fPlacement = 0;
  bool fHasLabel = false;
  bool fReverse = false;
  CViewProxy* fParent = nullptr;
  int32_t fDefaultHorizontal = 0;
  int32_t fDefaultVertical = 0;
  int32_t fRowWidthSum = 0;
  int32_t fColumnHeightSum = 0;
};

} // namespace Tarvo

#endif
