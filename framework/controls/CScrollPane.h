//===- framework/controls/CScrollPane.h - Scrolling content and its bars --===//
//
// CScrollPane is a pane whose bounds may be larger than its view rectangle.
// Once constructed it registers its identifier with the nearest scroller
// among its ancestors; the scroller must be its parent for the two to find
// each other afterwards.
//
// CScroller is a framed pane that owns the horizontal and vertical scroll
// bars and the size box between them, and keeps them in step with its one
// registered scroll pane in both directions: pane to bars whenever the
// pane's view bounds or the scroller's size change; bars, Page Up, Page
// Down, Home, End and the wheel to pane. The controls are found among the
// scroller's direct children by fixed identifiers; a child of another class
// under such an identifier counts as absent.
//
// With auto-hide, a bar whose axis cannot scroll is hidden and its room is
// given to the scroll pane (and to the other bar's length); it comes back
// when the axis can scroll again.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CSCROLLPANE_H
#define FRAMEWORK_CONTROLS_CSCROLLPANE_H

#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CFramePane.h"
#include "framework/views/ScrollbarStyle.h"

namespace Tarvo {

class CScrollbarControl;
class CScroller;
class CSizeBox;

enum : uint32_t {
  kScroller_NoControls = 0,
  kScroller_XBar = 0x1,
  kScroller_YBar = 0x2,
  kScroller_SizeBox = 0x4,
  kScroller_WellFrame = 0x8,
  kScroller_AutoHideScrollBars = 0x10,
  kScroller_AllControls = 0x7,
};

class CScrollPane : public CPane {
public:
  CScrollPane(CView& parent, CExpressView& view);
  CScrollPane(CView& parent, CExpressView& view, const CRectL& frame, uint32_t options,
              uint32_t binding, int32_t boundsWidth, int32_t boundsHeight, CObjID id);
  CScrollPane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
              int32_t boundsWidth, int32_t boundsHeight, CObjID id);

  /// The builder registered under "CScrollPane".
  static CViewBuilderBase* GetBuilder();

  /// The parent when it is a scroller; with searchUp, the nearest scroller
  /// among the ancestors.
  virtual CScroller* FindScroller(bool searchUp) const;
  virtual void AttachToScroller();
  /// In a scroller, the scroller wears the ring around its frame: the
  /// scroller would clip a ring drawn around the pane itself.
  CPane& TargetRingPane() override;
  /// Line (16, 16) and page (view size less 16) steps.
  virtual void GetScrollIncrements(CPointL& line, CPointL& page) const;
  /// A hook that may change a wheel turn's delta and axis.
  virtual void GetWheelScroll(CPointL& /*delta*/, int32_t& /*axis*/, int32_t /*count*/,
                              const CKeyboardMod& /*mods*/) const {}
  virtual void GetScrollHome(CPointL& point) const { point = CPointL(0, 0); }
  virtual void GetScrollEnd(CPointL& point) const { point = GetScrollMax(); }

  void SetViewBounds(const CRectL& bounds, const CPointL& viewPoint, double fx, double fy,
                     RoundFn round, bool invalidate) override;
  /// Tells the scroller above through a CScrollMessage.
  void SetScrollBars(const CPointL& delta, const CPointL& position, const CPointL& maximum,
                     const CPointL& page) override;
  const CBrush& GetEraser(CPointL* origin) const override;
  void Draw(const CRegion& region) override;
  void DrawBounds(const CRegion& region) override;
  void DrawBackground(const CRegion& region) override;
};

class CScroller : public CFramePane {
public:
  /// State bits.
  enum : uint32_t {
    kXBarHidden = 0x1,
    kYBarHidden = 0x2,
    kXBarHiding = 0x4,
    kYBarHiding = 0x8,
  };

  /// gaps: the room kept free at the bars' ends (left and right of the
  /// horizontal bar, top and bottom of the vertical one).
  CScroller(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
            const CRectL& gaps, uint32_t attributes, EFrameStyle frameStyle,
            EScrollbarStyle barStyle);
  /// From a layout: the attributes ("scroller_attributes" and the
  /// single-bit keys, default all controls), "frame_style", "frame_size",
  /// "scrollbar_style" and the "scroller_gap_" sides.
  CScroller(CView& parent, CExpressView& view);

  /// The builder registered under "CScroller".
  static CViewBuilderBase* GetBuilder();

  uint32_t Attributes() const { return fAttributes; }
  uint32_t State() const { return fState; }
  EScrollbarStyle BarStyle() const { return fBarStyle; }
  CObjID ScrollPaneID() const { return fScrollPaneID; }
  /// The distances from the bounds to the scroll area, per side.
  const CRectL& ScrollAreaDeltas() const { return fDeltas; }

  virtual void SetScrollPaneID(CObjID id);
  virtual CScrollPane* GetScrollPane() const;
  virtual CScrollbarControl* GetScrollBarX() const;
  virtual CScrollbarControl* GetScrollBarY() const;
  virtual CSizeBox* GetSizeBox() const;
  virtual void PageUp();
  virtual void PageDown();
  virtual void LineUp();
  virtual void LineDown();
  virtual void Home();
  virtual void End();
  /// Pane to bars: values, ranges, steps and (with auto-hide) visibility.
  virtual void SynchronizeScrollBars();
  /// A bar's value scrolls the pane (rounded to the nearest integer).
  bool HandleValue(const CValueMessage& msg) override;
  /// The registered pane's scroll message moves the bars.
  bool HandleOther(const CMessage& msg) override;

  void AdjustView(const CRectL& delta) override;
  /// 1 to 4: the bands around the frame's interior; 5 to 8: the gaps at
  /// the bars' ends; 0 and any other: the area left for the scroll pane.
  void GetInterior(CRectL& rect, uint32_t kind) const override;
  /// Page Up, Page Down, Home and End, then the view's handling.
  bool HandleKeyboard(const CKeyboardMessage& msg) override;
  /// count turns: lines (pages with modifier bit 0x40) on axis 1
  /// (horizontal), 2 (vertical) or 3 (both).
  bool HandleScrollWheelMoved(int32_t count, int32_t axis, const CKeyboardMod& mods) override;

  static int32_t DefaultBarThickness(EScrollbarStyle style);
  static int32_t DefaultBarLength(EScrollbarStyle style);
  static int32_t DefaultBarOverlap(EScrollbarStyle style);
  /// Style 0 with the well-frame attribute becomes the scroller well.
  static EFrameStyle EffectiveFrameStyle(EFrameStyle style, uint32_t attributes);
  static uint32_t LayoutAttributes(const CExpressView& view);
  static CRectL LayoutGaps(const CExpressView& view);

private:
  void BuildControls();
  void FrameInterior(CRectL& interior) const { CFramePane::GetInterior(interior, 0); }
  void Increments(CScrollPane& pane, CPointL& line, CPointL& page) const;
  /// Sets the vertical bar to y and scrolls the pane there.
  void ScrollYTo(int32_t y);
  void SyncAxis(bool horizontal, CScrollPane& pane, CScrollbarControl* bar,
                CScrollbarControl* other, const CPointL& line, const CPointL& page);

  uint32_t fAttributes;
  uint32_t fState = 0;
  EScrollbarStyle fBarStyle;
  CRectL fGaps;
  CRectL fDeltas;
  CObjID fScrollPaneID;
};

} // namespace Tarvo

#endif
