//===- framework/docking/CSizeBar.h - Splitters between two panes ---------===//
//
// A size bar is the thin pane between two sibling panes that the user drags
// to move their common edge, and double-clicks to collapse one side (snap
// it closed) and to reopen it. A vertical bar stands between a left and a
// right pane and moves along x; a horizontal bar lies between a top and a
// bottom pane and moves along y. Below, "left" means left or top, "right"
// right or bottom, and a pane's extent is its width or height along the
// axis of motion; a pane's place is its enclosure view.
//
//   panes       named by view id and looked up when needed among the
//               children of the bar's parent, then among their
//               descendants; a null id or one that finds nothing means the
//               side is absent, and the operations then do less
//   limits      a minimum extent per side: hard minimums hold while
//               dragging (the right one wins when both cannot hold); soft
//               ones (and those of limit kind none) snap within 10 pixels
//               to the minimum or to shut, and a pane released between 0
//               and its minimum collapses below half of it, else grows to it
//   snapping    ToggleSnapOpen collapses the snap side and remembers how
//               far the bar stood from that pane's outer edge, then
//               restores it; a drag that shuts the snap side counts as
//               snapping it closed. Animated bars move over 0.1 s of the
//               framework's system time, redrawing each frame at once
//   drawing     an icon set ("icon", "icon_dbg" below brightness 0.47) in
//               its rollover state under the mouse, or a 3D bar with two
//               11-pixel grip lines
//
// CHorizontalSizeBar and CVerticalSizeBar are the layout forms with a fixed
// orientation and their own key names. CSizeBarTracker runs one drag; it
// tells the window it is resizing and always tells it the end, also when
// tracking throws.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DOCKING_CSIZEBAR_H
#define FRAMEWORK_DOCKING_CSIZEBAR_H

#include <cstdint>

#include "framework/drawing/CIcon.h"
#include "framework/runtime/CFlags.h"
#include "framework/views/CPane.h"
#include "framework/views/CTracker.h"

namespace Tarvo {

class CSizeBarTracker;

class CSizeBar : public CPane {
public:
  enum EOrientation : long { kSizeBar_Vertical = 0, kSizeBar_Horizontal = 1 };
  enum : long { kSizeBar_SnapNone = 0, kSizeBar_SnapLeft = 1, kSizeBar_SnapRight = 2 };
  enum : long { kSizeBar_LimitNone = 0, kSizeBar_LimitHard = 1, kSizeBar_LimitSoft = 2 };
  /// Bit of the state flags: the mouse is over the bar.
  enum : unsigned long { kState_MouseOver = 4 };

  /// The settings a bar is made with from code.
  struct Settings {
    EOrientation orientation = kSizeBar_Vertical;
    long snapDirection = kSizeBar_SnapNone;
    long limitKind = kSizeBar_LimitNone;
    CObjID leftID;
    CObjID rightID;
    long leftMinimum = 0;
    long rightMinimum = 0;
    bool animated = false;
    CIconSet icon;
    CIconSet darkIcon;
    CPointL iconOffset;
  };

  CSizeBar(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
           const Settings& settings);
  /// From a layout: "orientation", "snap_direction", "limit_kind",
  /// "left_id", "right_id", "left_min", "right_min", "animated", the icons
  /// and the standard pane properties.
  CSizeBar(CView& parent, CExpressView& view);
  ~CSizeBar() override;

  /// The builder registered under "CSizeBar".
  static CViewBuilderBase* GetBuilder();

  static int32_t DefaultWidth(EOrientation o) { return o == kSizeBar_Horizontal ? 11 : 7; }
  static int32_t DefaultHeight(EOrientation o) { return o == kSizeBar_Horizontal ? 7 : 11; }

  // Settings and state
  EOrientation Orientation() const { return fOrientation; }
  long SnapDirection() const { return fSnapDirection; }
  long LimitKind() const { return fLimitKind; }
  CObjID LeftID() const { return fLeftID; }
  CObjID RightID() const { return fRightID; }
  long LeftMinimum() const { return fLeftMinimum; }
  long RightMinimum() const { return fRightMinimum; }
  long SavedDistance() const { return fSavedDistance; }
  bool IsMouseOver() const { return fState.Has(kState_MouseOver); }
  const CIconSet& Icon() const { return fIcon; }
  const CIconSet& DarkIcon() const { return fDarkIcon; }
  CPointL IconOffset() const { return fIconOffset; }
  /// The left (top) and right (bottom) panes now; null when absent.
  CPane* FindLeftPane() const { return FindSide(fLeftID); }
  CPane* FindRightPane() const { return FindSide(fRightID); }

  virtual bool IsSnapClosed() const;
  virtual void ToggleSnapOpen();
  virtual bool IsAnimated() const { return fAnimated; }
  virtual void SetAnimated(bool on) { fAnimated = on; }
  /// The left (top) edge of the bar's place.
  virtual long GetLocation() const;
  /// Moves the bar's left (top) edge to v and the panes' edges with it;
  /// needs both panes. No minimums, snap state or animation.
  virtual void SetLocation(long v);
  /// A non-empty r is set, then shown; an empty one hides the pane first.
  virtual void SetPaneRect(CPane* pane, const CRectL& r);
  /// A new tracker over the panes found now; the caller owns it.
  virtual CSizeBarTracker* MakeTracker();

  CPointL GetMinSize() const override { return {DefaultWidth(fOrientation), DefaultHeight(fOrientation)}; }
  CPointL GetDefaultSize() const override { return GetMinSize(); }
  void Draw(const CRegion& region) override;
  void MouseEnter(const CMouseState& state) override;
  void MouseLeave() override;
  void SetCursor(const CMouseState& state) override;
  void Click(const CMouseClick& click) override;
  bool MultiClick(const CMouseClick& click, uint32_t count) override;

protected:
  /// The layout forms: the orientation is fixed and the ids and minimums
  /// come from the keys given; view id, binding and options are read here
  /// and the options always include kView_InvalidOnActivate.
  CSizeBar(CView& parent, CExpressView& view, EOrientation orientation, const char* leftIDKey,
           const char* rightIDKey, const char* leftMinKey, const char* rightMinKey);

private:
  CPane* FindSide(CObjID id) const;
  /// The snap-side pane's outer edge to the bar; 0 without a snap direction
  /// or without both panes.
  long SnapDistance(CPane* left, CPane* right) const;
  /// The left pane's right edge to the bar's left edge and the right
  /// pane's left edge to its right edge.
  void FollowBar(CPane* left, CPane* right);
  void ReadIcons(CExpressView& view);

  EOrientation fOrientation = kSizeBar_Vertical;
  long fSnapDirection = kSizeBar_SnapNone;
  long fLimitKind = kSizeBar_LimitNone;
  CObjID fLeftID;
  CObjID fRightID;
  long fLeftMinimum = 0;
  long fRightMinimum = 0;
  bool fSnappedClosed = false;
  long fSavedDistance = 0;
  bool fAnimated = false;
  CFlags<unsigned long> fState;
  CPointL fIconOffset;
  CIconSet fIcon;
  CIconSet fDarkIcon;
};

class CHorizontalSizeBar : public CSizeBar {
public:
  /// From a layout: "top_id", "bottom_id", "top_min", "bottom_min",
  /// "snap_direction", "limit_kind", "animated" and the icons.
  CHorizontalSizeBar(CView& parent, CExpressView& view);
  static CViewBuilderBase* GetBuilder();
};

class CVerticalSizeBar : public CSizeBar {
public:
  /// From a layout: "left_id", "right_id", "left_min", "right_min",
  /// "snap_direction", "limit_kind", "animated" and the icons.
  CVerticalSizeBar(CView& parent, CExpressView& view);
  static CViewBuilderBase* GetBuilder();
};

/// The drag of one size bar. Mouse positions are global; the offset is
/// the motion along the bar's axis since the press, kept so that no pane's
/// extent goes below 0 and adjusted by the bar's limits.
class CSizeBarTracker : public CTracker {
public:
  CSizeBarTracker(CSizeBar* bar, CPane* left, CPane* right, bool movesAlongX);
  /// Ends the window's resizing if the drag began it and did not end it.
  ~CSizeBarTracker() override;

  virtual void AdjustOffset(long& offset);
  virtual void SetTLView(const CRectL& r);
  virtual void SetBRView(const CRectL& r);

  bool TrackBegin() override;
  bool TrackChange(bool moved, bool modifiersChanged) override;
  void TrackEnd(bool cancelled) override;

  long LastOffset() const { return fLastOffset; }

private:
  /// The extent of a place along the axis.
  int64_t Extent(const CRectL& r) const;
  /// Limits offset so that each present pane keeps an extent of 0 or more.
  int64_t ClampToPanes(int64_t offset) const;
  /// The bar's start place moved by offset along the axis, and the panes'
  /// inner edges with it.
  void Place(long offset);
  void EndResizing();

  CSizeBar* fBar;
  CPane* fLeft;
  CPane* fRight;
  long fLeftStartExtent = 0;
  long fLeftMinExtent = 0;
  long fLeftMaxExtent = 2147483647;
  long fRightStartExtent = 0;
  long fRightMinExtent = 0;
  long fRightMaxExtent = 2147483647;
  CRectL fBarStart;
  CRectL fLeftStart;
  CRectL fRightStart;
  long fLastOffset = 0;
  bool fMovesAlongX;
  bool fResizing = false;
};

} // namespace Tarvo

#endif
