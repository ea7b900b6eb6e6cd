//===- wendlin/layout/LayoutManager.h - Automatic layout of containers ----===//
//
// A container's "layout" property holds a layout manager, a script object of
// class "AutoLayoutManager" that sizes and places the container's children
// from their alignments, the container's orientation, margins and spacing,
// and the children's minimum, maximum and preferred sizes. Scripts call its
// "layout" (level, strict) and "resize" (strict); windows lay out at level 0
// when they are prepared for showing.
//
// One pass measures every child into a LayoutCell, groups consecutive cells
// of one alignment into LayoutRuns per axis, packs the runs (moving children
// apart where their insets need room, filling free space), places the runs
// between the margins and applies the new locations and sizes. Level 0 lays
// out only a container whose bounds are not set; level 1 recomputes every
// size from the children and resizes a window to its preferred size; level
// 2 keeps a size the container already has. A resize pass makes the children
// follow a container whose size changed.
//
// All arithmetic is on whole numbers; halving rounds toward zero. Stored
// sizes stay within 0 .. 2147483647. Failures throw RuntimeError inside a
// pass; the pass reports them and answers the number. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_LAYOUT_LAYOUTMANAGER_H
#define WENDLIN_LAYOUT_LAYOUTMANAGER_H

#include <cstdint>
#include <vector>

#include "scriptruntime/nbcore/Containers.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "wendlin/support/RuntimeError.h"

namespace Wendlin {

class ElementBase;

/// Alignment codes (titles add 7 before and 8 after).
enum AlignmentCode : int32_t {
  kAlignTop = 1,
  kAlignBottom = 2,
  kAlignLeft = 3,
  kAlignRight = 4,
  kAlignFill = 5,
  kAlignCenter = 6,
  kAlignBefore = 7,
  kAlignAfter = 8,
};

/// Orientation codes.
enum OrientationCode : int32_t { kOrientOther = 0, kOrientRow = 1, kOrientColumn = 2, kOrientStack = 3 };

/// One child in one pass.
struct LayoutCell {
  ElementBase* child = nullptr;
  int32_t align[2] = {kAlignCenter, kAlignCenter}; // horizontal, vertical
  int32_t indent = 0;
  NbCore::Rect insets;
  NbCore::Rect overlap;
  int32_t minimum[2] = {0, 0};
  int32_t maximum[2] = {0, 0};
  bool locationChanged = false;
  bool sizeChanged = false;
  int32_t position[2] = {0, 0}; // x, y
  int32_t outer[2] = {0, 0};
  int32_t size[2] = {0, 0}; // width, height

  /// The outer size from w (within the limits) and the inner one from it;
  /// answers the inner size.
  int32_t setWidth(int32_t w) { return setSize(0, w); }
  int32_t setHeight(int32_t h) { return setSize(1, h); }
  int32_t setSize(int axis, int32_t value);
  /// Only the inner size, within the limits.
  void clampWidth(int32_t w) { clampSize(0, w); }
  void clampHeight(int32_t h) { clampSize(1, h); }
  void clampSize(int axis, int32_t value);
  /// The insets on the leading (left, top) and trailing side of an axis.
  double leadingInset(int axis) const { return axis == 0 ? insets.left : insets.top; }
  double trailingInset(int axis) const { return axis == 0 ? insets.right : insets.bottom; }
};

/// Consecutive cells of one alignment on one axis.
struct LayoutRun {
  std::vector<LayoutCell*> cells;
  int32_t orientation = kOrientOther;
  int32_t axis = 0; // 0 horizontal, 1 vertical
  int32_t alignment = kAlignCenter;
  int32_t spacing = 0;
  int32_t leadingGap = 0;
  int32_t trailingGap = 0;
  int32_t extraLeading = 0;
  int32_t extraTrailing = 0;
  int32_t extent = 0;

  bool isMainAxis() const {
    return (axis == 0 && orientation == kOrientRow) || (axis == 1 && orientation == kOrientColumn);
  }
  /// Packs the cells; a target (a fill run's room) other than 0 spreads
  /// the free space among the cells that can grow.
  void pack(int32_t target);
  void shiftCell(std::size_t i, int32_t d);
  void shiftAll(int32_t d);
};

class LayoutManagerBase : public NbCore::LiveObject {
public:
  /// The container is not owned (it owns the manager through "layout");
  /// once it goes the manager answers -33.
  LayoutManagerBase(const NbCore::String& className, ElementBase* container);

  /// The container drops out when it is destroyed.
  bool notify(const NbCore::Message& message) override;
  virtual ElementBase* getContainer() const { return fContainer; }
  /// 0 on success; otherwise the error number, the entries of the error
  /// and "<class> layout failed" added to error.
  virtual int32_t layout(int32_t level, bool strict, NbCore::Error* error);
  virtual int32_t resize(bool strict, NbCore::Error* error);
  virtual int32_t getOrientation();
  virtual int32_t getSpacing();
  virtual void getMargins(NbCore::Rect& out);
  /// Fills the cells; the natural content size.
  virtual void measureChildren(const NbCore::Rect& margins, int32_t spacing, int32_t& width, int32_t& height);
  virtual void getContentSize(int32_t width0, int32_t height0, const NbCore::Rect& margins, int32_t& width,
                              int32_t& height);
  virtual void buildRuns(bool horizontal, const NbCore::Rect& margins, int32_t spacing,
                         std::vector<LayoutRun>& runs);
  virtual void getRunsContentSize(std::vector<LayoutRun>& hRuns, std::vector<LayoutRun>& vRuns,
                                  const NbCore::Rect& margins, int32_t spacing, int32_t& width, int32_t& height);
  virtual void packRuns(std::vector<LayoutRun>& runs);
  /// The content extent the runs need.
  virtual int32_t placeRuns(std::vector<LayoutRun>& runs, int32_t start, int32_t end, int32_t available);
  virtual void applyToChildren();
  virtual void storePreferredSize(int32_t width, int32_t height, const NbCore::Rect& margins);
  virtual void storeSize(int32_t width, int32_t height, const NbCore::Rect& margins);
  virtual void storeMarginOverlap(std::vector<LayoutRun>& hRuns, std::vector<LayoutRun>& vRuns);
  /// An alignment value ("center", ["left", "top"]) as two codes.
  virtual void parseAlignment(const NbCore::Variant& value, int32_t& horizontal, int32_t& vertical);
  /// "top" 1 ... "center" 6; others 6, or 513 when strict.
  virtual int32_t getAlignmentCode(const NbCore::String& text);
  virtual int32_t layoutSinglePass(int32_t level, NbCore::Error* error);
  virtual void adjustMarginsAndSpacing(NbCore::Rect& margins, int32_t& spacing);
  virtual void gatherChildInsets(NbCore::Rect& margins, int32_t& spacing);
  virtual void placeChildrenSimply(const NbCore::Rect& margins, int32_t spacing, int32_t width, int32_t height);

  int32_t level() const { return fLevel; }
  bool strict() const { return fStrict; }
  const std::vector<LayoutCell>& cells() const { return fCells; }

  /// The Wendlin object's compatibility switch "wn2LayoutManager".
  static bool singlePassCompatibility();

protected:
  ~LayoutManagerBase() override = default;

private:
  /// Orientation, spacing, margins and the children, read anew.
  void beginPass(NbCore::Rect& margins, int32_t& spacing);
  void endPass();
  /// Step 8 of a level-1 pass: a window takes its preferred size.
  void resizeWindowAfterPass();
  /// Runs body (answering a code) as one pass: a RuntimeError is reported
  /// with "<class> <what> failed", anything else is -33; the cells and the
  /// held children go either way.
  template <typename Body>
  int32_t runPass(const char* what, NbCore::Error* error, Body&& body) {
    if (!fContainer) {
      return kErrNoObject;
    }
    try {
      const int32_t code = body();
      endPass();
      return code;
    } catch (const RuntimeError& e) {
      endPass();
      return report(e.getCode(), e, what, error);
    } catch (...) {
      endPass();
      return kErrNoObject;
    }
  }
  int32_t report(int32_t code, const NbCore::Error& thrown, const char* what, NbCore::Error* error);

  ElementBase* fContainer;
  int32_t fOrientation = kOrientOther;
  std::vector<ElementBase*> fChildren;
  std::vector<LayoutCell> fCells;
  std::vector<NbCore::Variant> fHeld;
  int32_t fLevel = 0;
  bool fStrict = false;
};

/// The manager a container gets.
class AutoLayoutManager : public LayoutManagerBase {
public:
  explicit AutoLayoutManager(ElementBase* container);

protected:
  ~AutoLayoutManager() override;
};

/// "TOP" 1 ... "CENTER" 6 as the Wendlin object's "Alignment".
class AlignmentValues : public NbCore::LiveObject {
public:
  AlignmentValues();
  ~AlignmentValues() override;
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;

  /// The code of a name ("before" 7), any case; 2 when none.
  static int32_t findCode(const NbCore::String& text, NbCore::Variant& result);
  static bool isHorizontalCode(int32_t code) { return code >= 3 && code <= 8; }
  static bool isVerticalCode(int32_t code) { return code == 1 || code == 2 || code == 5 || code == 6; }
  /// "TOP" ... "AFTER"; "" for other codes.
  static const char* nameOf(int32_t code);
};

/// The Wendlin object's group with "Alignment".
class WendlinLayoutProperties : public NbCore::LiveComponent {
public:
  WendlinLayoutProperties();
  ~WendlinLayoutProperties() override;
  using NbCore::LiveComponent::get;
  int32_t get(NbCore::LiveObject* owner, uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
};

/// Lays element out through its "layout": a manager's "layout" (level,
/// strict), a script object's "layout" (level); null does nothing; any other
/// value fails with 55.
int32_t layoutElement(ElementBase& element, int32_t level, bool strict, NbCore::Error* error);
/// The same with "resize".
int32_t resizeElement(ElementBase& element, bool strict, NbCore::Error* error);

} // namespace Wendlin

#endif
