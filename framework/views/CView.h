//===- framework/views/CView.h - Views, panes, contexts and borders -------===//
//
// The view tree of the user interface.
//
//   CView      the abstract base of everything that occupies screen space:
//              its place in the tree, its geometry (location in the
//              enclosure, view, limit and bounds rectangles) and the
//              coordinate systems they define, bindings to the enclosure,
//              the shown/seen, enabled/capable, active and window-state
//              flags with their propagation, invalidation, the paint chain
//              (children first, each pixel once), scrolling by copying
//              pixels, and mouse, keyboard and focus routing.
//   CPane      a view inside another view: parent, border, hot key, and the
//              split of its area into view and frame regions.
//   CContext   the root of a tree: the view that owns a drawing port and
//              collects the tree's invalid area in one region.
//   CBorder    the decoration a pane can be given.
//
// Here a context draws into any drawing port it is given (an off-screen
// CImage in headless use); the window is a context over its own port.
// A view owns its help tips (CTip) and names the one under the pointer.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_CVIEW_H
#define FRAMEWORK_VIEWS_CVIEW_H

#include <cstdint>
#include <vector>

#include "framework/drawing/CRegion.h"
#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CObjID.h"
#include "framework/runtime/CPoint.h"
#include "framework/runtime/CRect.h"

namespace Tarvo {

class CBorder;
class CViewBuilderBase;
class CExpressView;
class CBrush;
class CContext;
class CDrop;
class CExecutable;
class CFont;
class CPane;
class CString;
class CSystemPort;
class CTip;
class CTracker;
class CViewTracker;
class CView;
class CWindow;

// View options (the constructor's options word).
enum : uint32_t {
  kView_NoOptions = 0,
  kView_Invisible = 1,
  kView_Disabled = 2,
  kView_Target = 4,
  kView_Bullseye = 8,
  kView_TabStop = 16,
  kView_TargetRing = 32,
  kView_ContextClick = 64,
  kView_InvalidOnActivate = 128,
  kView_DrawBuffer = 256,
  kView_DrawParts = 512,
  kView_ChunkyScroll = 1024,
  kView_EntireScroll = 2048,
  kView_BigCoordinates = 4096,
  kView_IgnoreMouseEvents = 8192,
  kView_MultiOnMouseUp = 0x4000,
  kView_NoFocusOnClick = 0x8000,
  kView_NoTabNavigate = 0x10000,
  kView_SupressSurrenders = 0x20000,
};

// Binding bits and their composites.
enum : uint32_t {
  kBind_XSizeable = 1,
  kBind_YSizeable = 2,
  kBind_XCenter = 4,
  kBind_YCenter = 8,
  kBind_Left = 16,
  kBind_Top = 32,
  kBind_Right = 64,
  kBind_Bottom = 128,
  kBind_XScrollable = 256,
  kBind_YScrollable = 512,
  kBind_PinLeft = 1024,
  kBind_PinTop = 2048,
  kBind_PinRight = 4096,
  kBind_PinBottom = 8192,
  kBind_LimitLeft = 0x4000,
  kBind_LimitTop = 0x8000,
  kBind_LimitRight = 0x10000,
  kBind_LimitBottom = 0x20000,
  kBind_PortCoordinates = 0x40000,

  kBind_Fixed = 0,
  kBind_Sizeable = 3,
  kBind_FixedLeft = 16,
  kBind_FixedMidX = 4,
  kBind_FixedRight = 64,
  kBind_FixedTop = 32,
  kBind_FixedMidY = 8,
  kBind_FixedBottom = 128,
  kBind_FixedCenterLeft = 20,
  kBind_FixedCenterTop = 40,
  kBind_FixedCenterRight = 68,
  kBind_FixedCenterBottom = 136,
  kBind_SizeLeft = 17,
  kBind_SizeMidX = 5,
  kBind_SizeRight = 65,
  kBind_SizeTop = 34,
  kBind_SizeMidY = 10,
  kBind_SizeBottom = 130,
  kBind_SizeCenterLeft = 21,
  kBind_SizeCenterTop = 42,
  kBind_SizeCenterRight = 69,
  kBind_SizeCenterBottom = 138,
  kBind_FixedTopLeft = 48,
  kBind_FixedTopMiddle = 36,
  kBind_FixedTopRight = 96,
  kBind_FixedMiddleLeft = 24,
  kBind_FixedMiddle = 12,
  kBind_FixedMiddleRight = 72,
  kBind_FixedBottomLeft = 144,
  kBind_FixedBottomMiddle = 132,
  kBind_FixedBottomRight = 192,
  kBind_Scrollable = 768,
  kBind_PinTopLeft = 3072,
  kBind_PinTopRight = 6144,
  kBind_PinBottomLeft = 9216,
  kBind_PinBottomRight = 0x3000,
  kBind_XNoPin = 5120,
  kBind_YNoPin = 10240,
  kBind_NoPin = 15360,
  kBind_LimitTopLeft = 0xC000,
  kBind_LimitTopMiddle = 0x8000,
  kBind_LimitTopRight = 0x18000,
  kBind_LimitMiddleLeft = 0x4000,
  kBind_LimitMiddle = 0,
  kBind_LimitMiddleRight = 0x10000,
  kBind_LimitBottomLeft = 0x24000,
  kBind_LimitBottomMiddle = 0x20000,
  kBind_LimitBottomRight = 0x30000,
  kBind_ScrollTopLeft = 3840,
  kBind_ScrollTopRight = 6912,
  kBind_ScrollBottomLeft = 9984,
  kBind_ScrollBottomRight = 0x3300,
};

/// Reads as gone once the view it watches is deleted. A step whose action
/// may close the view's window (a button's command, a menu's choice) takes
/// one on the stack first, and touches nothing of the view or its port
/// after the action once the view has gone. Does not keep the view alive.
class CViewWatch {
public:
  explicit CViewWatch(const CView& view);
  ~CViewWatch();
  CViewWatch(const CViewWatch&) = delete;
  CViewWatch& operator=(const CViewWatch&) = delete;

  bool Gone() const { return fView == nullptr; }

private:
  friend class CView;
  const CView* fView;
  CViewWatch* fNext;
};

class CView : public virtual CMessenger {
public:
  /// State bits of the flag word.
  enum : uint32_t {
    kShown = 1u << 0,
    kSeen = 1u << 1,
    kEnabled = 1u << 2,
    kCapable = 1u << 3,
    kActive = 1u << 4,
    kMinimized = 1u << 5,
    kMaximized = 1u << 6,
    kTargetView = 1u << 7,
    kBullseyeView = 1u << 8,
    kTabStopView = 1u << 9,
    kTargetRing = 1u << 10,
    kInvalidOnActivate = 1u << 11,
    kDrawBuffer = 1u << 12,
    kDrawContentParts = 1u << 13,
    kChunkyScroll = 1u << 14,
    kEntireScroll = 1u << 15,
    kBigCoordinates = 1u << 16,
    kContextClick = 1u << 17,
    kIgnoreMouseEvents = 1u << 18,
    kMultiOnMouseUp = 1u << 19,
    kNoFocusOnClick = 1u << 20,
    kNoTabNavigate = 1u << 21,
    kSupressSurrenders = 1u << 22,
    kInitialized = 1u << 23,
  };

  CView(CMessenger* supervisor, CContext* context, const CRectL& frame, uint32_t options,
        uint32_t binding, int32_t boundsWidth, int32_t boundsHeight, CObjID id);
  ~CView() override;

  // Tree -------------------------------------------------------------------
  virtual void InitializeView() {}
  virtual void InitializeHierarchy();
  virtual bool IsInitialized() const { return fFlags & kInitialized; }
  virtual CView* GetParent() const { return nullptr; }
  virtual int32_t ChildCount() const { return static_cast<int32_t>(fChildren.size()); }
  bool HasChildren() const { return !fChildren.empty(); }
  virtual CPane* GetChild(int32_t index) const { return fChildren[static_cast<size_t>(index)]; }
  virtual int32_t GetChildIndex(const CPane* pane) const;
  CMessenger* SubLocate(CObjID id) override;
  virtual CView* FindParentView(CObjID id, bool deep) const;
  virtual CPane* FindChildPane(CObjID id, bool deep) const;
  virtual void InsertChild(int32_t index, CPane* pane);
  void AppendChild(CPane* pane) { InsertChild(ChildCount(), pane); }
  virtual void RemoveChild(CPane* pane);
  void DeleteAllChildren();
  CContext* GetContext() const { return fContext; }
  CSystemPort* GetPort() const { return fPort; }
  /// The context as a window; null when it is none. Defined with the
  /// windows (framework/windows/CViewWindows.cpp), as ViewFromPoint is.
  virtual CWindow* GetWindow() const;
  CExecutable* GetExecutable() const;

  // Coordinates --------------------------------------------------------------
  virtual CPointL LocalToNormalOffset() const;
  virtual CPointL LocalToEnclosureOffset() const;
  virtual CPointL LocalToPortOffset() const = 0;
  virtual CPointL LocalToGlobalOffset() const;
  void LocalToNormal(CPointL& p) const { p += LocalToNormalOffset(); }
  void NormalToLocal(CPointL& p) const { p -= LocalToNormalOffset(); }
  void LocalToEnclosure(CPointL& p) const { p += LocalToEnclosureOffset(); }
  void EnclosureToLocal(CPointL& p) const { p -= LocalToEnclosureOffset(); }
  void LocalToPort(CPointL& p) const { p += LocalToPortOffset(); }
  void PortToLocal(CPointL& p) const { p -= LocalToPortOffset(); }
  void LocalToGlobal(CPointL& p) const { p += LocalToGlobalOffset(); }
  void GlobalToLocal(CPointL& p) const { p -= LocalToGlobalOffset(); }
  void LocalToNormal(CRectL& r) const { Move(r, LocalToNormalOffset()); }
  void NormalToLocal(CRectL& r) const { Move(r, CPointL() - LocalToNormalOffset()); }
  void LocalToEnclosure(CRectL& r) const { Move(r, LocalToEnclosureOffset()); }
  void EnclosureToLocal(CRectL& r) const { Move(r, CPointL() - LocalToEnclosureOffset()); }
  void LocalToPort(CRectL& r) const { Move(r, LocalToPortOffset()); }
  void PortToLocal(CRectL& r) const { Move(r, CPointL() - LocalToPortOffset()); }
  void LocalToGlobal(CRectL& r) const { Move(r, LocalToGlobalOffset()); }
  void GlobalToLocal(CRectL& r) const { Move(r, CPointL() - LocalToGlobalOffset()); }
  void LocalToEnclosure(CRegion& r) const { Move(r, LocalToEnclosureOffset()); }
  void EnclosureToLocal(CRegion& r) const { Move(r, CPointL() - LocalToEnclosureOffset()); }
  void LocalToPort(CRegion& r) const { Move(r, LocalToPortOffset()); }
  void PortToLocal(CRegion& r) const { Move(r, CPointL() - LocalToPortOffset()); }
  void LocalToGlobal(CRegion& r) const { Move(r, LocalToGlobalOffset()); }
  void GlobalToLocal(CRegion& r) const { Move(r, CPointL() - LocalToGlobalOffset()); }

  // Regions (local coordinates) ---------------------------------------------
  virtual void GetViewRegion(CRegion& r) const;
  virtual void GetContentRegion(CRegion& r) const;
  virtual void SubtractChildRegions(CRegion& r, const CPane* except) const;
  virtual void GetVisibleView(CRegion& r) const;
  virtual void GetVisibleContent(CRegion& r) const;

  // Option flags -------------------------------------------------------------
  virtual bool BufferedDrawing() const;
  virtual bool SupportsMouseEvents() const { return !(fFlags & kIgnoreMouseEvents); }
  virtual bool NoFocusOnClick() const { return fFlags & kNoFocusOnClick; }
  virtual bool NoTabNavigate() const { return fFlags & kNoTabNavigate; }
  virtual bool DoesSupressSurrenders() const { return fFlags & kSupressSurrenders; }
  virtual void SetInvalidOnActivate(bool on) { SetBit(kInvalidOnActivate, on); }
  virtual void SetDrawBuffer(bool on) { SetBit(kDrawBuffer, on); }
  virtual void SetDrawContentParts(bool on) { SetBit(kDrawContentParts, on); }
  virtual void SetContextualClick(bool on) { SetBit(kContextClick, on); }
  virtual void SetIgnoreMouseEvents(bool on) { SetBit(kIgnoreMouseEvents, on); }
  virtual void SetMultiOnMouseUp(bool on) { SetBit(kMultiOnMouseUp, on); }
  virtual void SetNoFocusOnClick(bool on) { SetBit(kNoFocusOnClick, on); }
  virtual void SetNoTabNavigate(bool on) { SetBit(kNoTabNavigate, on); }
  virtual void SetSupressSurrenders(bool on) { SetBit(kSupressSurrenders, on); }
  virtual void GetScrollMethod(bool& entire, bool& chunky) const {
    entire = fFlags & kEntireScroll;
    chunky = fFlags & kChunkyScroll;
  }
  virtual void SetScrollMethod(bool entire, bool chunky) {
    SetBit(kEntireScroll, entire);
    SetBit(kChunkyScroll, chunky);
  }
  virtual void SetStandardScroll() { SetScrollMethod(false, false); }
  virtual void SetChunkyScroll() { SetScrollMethod(false, true); }
  virtual void SetEntireScroll() { SetScrollMethod(true, false); }
  uint32_t Flags() const { return fFlags; }

  // States -------------------------------------------------------------------
  virtual bool IsVisible() const { return (fFlags & (kShown | kSeen)) == (kShown | kSeen); }
  virtual bool IsShown() const { return fFlags & kShown; }
  virtual bool IsSeen() const { return fFlags & kSeen; }
  virtual void SetSeen(bool seen);
  virtual void SetVisible(bool show) { show ? Show() : Hide(); }
  virtual void Show();
  virtual void Hide();
  virtual bool IsAble() const { return (fFlags & (kEnabled | kCapable)) == (kEnabled | kCapable); }
  virtual bool IsEnabled() const { return fFlags & kEnabled; }
  virtual bool IsCapable() const { return fFlags & kCapable; }
  virtual void SetCapable(bool capable);
  virtual void SetAble(bool able) { able ? Enable() : Disable(); }
  virtual void Enable();
  virtual void Disable();
  virtual bool IsActive() const { return fFlags & kActive; }
  virtual void SetActive(bool active) { active ? Activate() : Deactivate(); }
  virtual void Activate();
  virtual void Deactivate();
  virtual bool IsNormalized() const { return !(fFlags & (kMinimized | kMaximized)); }
  virtual void SetNormalized();
  virtual bool IsMinimized() const { return fFlags & kMinimized; }
  virtual void SetMinimized();
  virtual bool IsMaximized() const { return fFlags & kMaximized; }
  virtual void SetMaximized();

  // Targeting and tab order ---------------------------------------------------
  virtual bool IsTargetView() const { return fFlags & kTargetView; }
  virtual bool IsBullseyeView() const { return fFlags & kBullseyeView; }
  virtual bool IsTabStopView() const { return fFlags & kTabStopView; }
  virtual bool CanTabStop() const;
  virtual bool HasTargetRing() const { return fFlags & kTargetRing; }
  virtual void SetTargeting(bool target, bool bullseye, bool tabStop);
  virtual void UpdateTargeting();
  /// The first tab stop of the tree below and including this view.
  virtual CView* InitTabStop() { return FirstTabStop(); }
  virtual CView* FirstTabStop();
  virtual CView* LastTabStop();
  virtual CView* NextTabStop(CView* from, bool forward);
  virtual bool PassFocusIn(bool forward);
  virtual bool PassFocusOut(bool forward);

  // Geometry -----------------------------------------------------------------
  virtual uint32_t GetBinding() const { return fBinding; }
  virtual void SetBinding(uint32_t binding) { fBinding = binding; }
  virtual void AdjustChildren(const CRectL& change);
  virtual void AdjustNewBounds(const CRectL& oldBounds);
  virtual void AdjustView(const CRectL& delta);
  virtual void AdjustEnclosure(const CRectL& delta);
  virtual void GetEnclosureBounds(CRectL& rect) const = 0;
  virtual void GetView(CRectL& rect) const { rect = fView; }
  CRectL View() const { return fView; }
  virtual void SetViewSize(int32_t width, int32_t height);
  virtual void GetEnclosureView(CRectL& rect) const;
  CRectL EnclosureView() const {
    CRectL r;
    GetEnclosureView(r);
    return r;
  }
  virtual void SetEnclosureView(const CRectL& frame);
  virtual void ChangeEnclosureView(const CRectL& delta);
  virtual CPointL GetMinSize() const { return {0, 0}; }
  virtual CPointL GetMaxSize() const { return {2147483647, 2147483647}; }
  virtual CPointL GetDefaultSize() const { return GetMinSize(); }
  virtual void GetBounds(CRectL& rect) const { rect = fBounds; }
  CRectL Bounds() const { return fBounds; }
  virtual void SetBounds(const CRectL& bounds, bool invalidate);
  virtual void SetViewBounds(const CRectL& bounds, const CPointL& viewPoint, double fx, double fy,
                             RoundFn round, bool invalidate);
  virtual void GetLimit(CRectL& rect) const { rect = fLimit; }
  CRectL Limit() const { return fLimit; }
  virtual void GetInterior(CRectL& rect, uint32_t options) const;
  CRectL Interior(uint32_t options) const {
    CRectL r;
    GetInterior(r, options);
    return r;
  }
  CPointL Location() const { return fLocation; }

  // Scrolling ----------------------------------------------------------------
  virtual bool XScrollable() const { return fBinding & kBind_XScrollable; }
  virtual bool YScrollable() const { return fBinding & kBind_YScrollable; }
  virtual bool ScrollingMovesView() const { return !(fFlags & kBigCoordinates); }
  virtual bool ScrollingMovesBounds() const { return fFlags & kBigCoordinates; }
  CPointL GetScrollPosition() const { return fView.TopLeft() - fLimit.TopLeft(); }
  CPointL GetScrollMax() const {
    return {fLimit.Width() - fView.Width(), fLimit.Height() - fView.Height()};
  }
  CPointL GetScrollPage() const { return {fView.Width(), fView.Height()}; }
  virtual CPointL PinScrollPosition(const CPointL& position) const;
  virtual void SetScrollPosition(const CPointL& position);
  virtual void SetScrollBars(const CPointL&, const CPointL&, const CPointL&, const CPointL&) {}
  virtual void ScrollView(int32_t dx, int32_t dy, bool updateBars, bool inPlace);
  /// ScrollView as for a view that is not shown (hooks, bounds and bars
  /// alike), then the visible view is invalidated: nothing is copied or
  /// painted now, and the next update draws the new position once for
  /// however many steps came before it.
  void ScrollViewLater(int32_t dx, int32_t dy, bool updateBars);
  virtual void ScrollTo(const CPointL& position, bool updateBars, bool inPlace);
  virtual void ScrollToRect(const CRectL& rect, bool updateBars, bool inPlace);
  virtual void ScrollMinTo(const CRectL& rect, bool updateBars, bool inPlace) {
    ScrollMinToExpose(rect, false, updateBars, inPlace);
  }
  virtual void ScrollMinToExpose(const CRectL& rect, bool always, bool updateBars, bool inPlace);
  virtual void PreScroll(int32_t, int32_t) {}
  virtual void PreScrollView(int32_t dx, int32_t dy);
  virtual bool PostScroll(int32_t, int32_t) { return false; }
  virtual bool PostScrollView(int32_t dx, int32_t dy);
  virtual void AdjustScrollRegion(CRegion&, int32_t, int32_t) {}
  /// Outside the view rectangle: where a tracker scrolls the view.
  virtual bool IsAutoScrollLocation(const CPointL& p, const CTracker* tracker) const;

  // Port set-up and drawing -----------------------------------------------------
  virtual CPointL CalcOrigin() const;
  virtual void Orient();
  virtual void OrientChild(const CView& child);
  virtual void ClipView();
  virtual void ClipContent();
  virtual void ClipBounds();
  /// The brush that erases the view; alignment, when given, gets its origin.
  virtual const CBrush& GetEraser(CPointL* alignment) const;
  virtual void ApplyEraser();
  /// The view's standard fonts: the user-interface font (bold for
  /// BoldLabelFont); panes take their parent's.
  virtual const CFont& LabelFont() const;
  virtual const CFont& BoldLabelFont() const;
  virtual const CFont& ControlFont() const;
  virtual const CFont& PushButtonFont() const;
  virtual void ValidateRegion(const CRegion& region);
  virtual void InvalidateRegion(const CRegion& region);
  virtual void InvalidateAll() { InvalidateView(); }
  virtual void InvalidateView();
  virtual void InvalidateView(const CRegion& region);
  virtual void InvalidateContent();
  virtual void InvalidateContent(const CRegion& region);
  virtual void UpdateRegion(const CRegion& region);
  virtual void UpdateAll() { UpdateView(); }
  virtual void UpdateView();
  virtual void UpdateContent();
  virtual void RedrawAll(bool now) { RedrawView(now); }
  virtual void RedrawView(bool now);
  virtual void RedrawView(const CRegion& region, bool now);
  virtual void RedrawContent(bool now);
  virtual void RedrawContent(const CRegion& region, bool now);
  virtual void RedrawBounds(bool now);
  virtual void RedrawBounds(const CRegion& region, bool now);
  virtual void PaintView(const CRegion& region);
  virtual void PaintContent(const CRegion& region);
  virtual void PaintContentParts(const CRegion& region);
  virtual void Paint(const CRegion& region);
  virtual void PaintBounds(const CRegion& region);
  virtual void PaintBackground(const CRegion& region);
  virtual void DrawView(const CRegion& region);
  virtual void DrawContent(const CRegion& region);
  virtual void Draw(const CRegion& region);
  virtual void DrawBounds(const CRegion& region);
  virtual void DrawBackground(const CRegion& region);

  // Mouse ----------------------------------------------------------------------
  /// The front-most view at a local point.
  virtual CView* FindViewByLocation(const CPointL& point);
  /// The view at a global point in the content of one of our windows; null
  /// elsewhere.
  static CView* ViewFromPoint(const CPointL& global);
  virtual void MouseInView(const CMouseState& state);
  virtual void MouseInContent(const CMouseState& state);
  virtual void MouseEnter(const CMouseState&) {}
  virtual void MouseMove(const CMouseState&) {}
  virtual void MouseMoveContextual(const CMouseState&) {}
  virtual void MouseLeave() {}
  virtual void SetCursor(const CMouseState& state);
  virtual void SetContextualCursor(const CMouseState& state);
  virtual void ClickView(const CMouseClick& click);
  virtual void ClickContent(const CMouseClick& click);
  virtual void Click(const CMouseClick&) {}
  virtual void ClickContextual(const CMouseClick&) {}
  virtual void ClickTertiary(const CMouseClick&) {}
  virtual void ClickBackward(const CMouseClick&) {}
  virtual void ClickForward(const CMouseClick&) {}
  virtual void MouseUpView(const CMouseClick& click);
  virtual void MouseUpContent(const CMouseClick& click);
  virtual void MouseUp(const CMouseClick&) {}
  virtual void MouseUpContextual(const CMouseClick&) {}
  virtual void MouseUpTertiary(const CMouseClick&) {}
  virtual void MouseUpBackward(const CMouseClick&) {}
  virtual void MouseUpForward(const CMouseClick&) {}
  virtual bool MultiClick(const CMouseClick&, uint32_t) { return false; }
  virtual bool MultiClickContextual(const CMouseClick&, uint32_t) { return false; }
  virtual bool MultiClickTertiary(const CMouseClick&, uint32_t) { return false; }
  virtual bool MultiClickBackward(const CMouseClick&, uint32_t) { return false; }
  virtual bool MultiClickForward(const CMouseClick&, uint32_t) { return false; }
  virtual void ResetMultiClick();
  virtual void SetFirstClick(const CMouseClick& click);
  /// True when the pointer moves distance.x across or distance.y down or
  /// up from the click (local) before the button is released.
  virtual bool WaitMinDrag(const CMouseClick& click, const CPointL& distance);
  /// The steps of a CViewTracker over this view, which reads the click and
  /// the mouse from the tracker; a false answer ends the tracking.
  virtual void TrackInitialize(CViewTracker&) {}
  virtual bool TrackBegin(CViewTracker&) { return true; }
  virtual bool TrackChange(CViewTracker&, bool /*moved*/, bool /*modifiersChanged*/) {
    return true;
  }
  virtual bool TrackKeyboard(CViewTracker&, const CKeyboardMessage&) { return true; }
  virtual bool TrackClick(CViewTracker&, const CMouseClick&) { return true; }
  virtual bool TrackIdle(CViewTracker&, const CSystemTime&) { return true; }
  virtual void TrackEnd(CViewTracker&, bool /*cancelled*/) {}
  virtual void TrackDispose(CViewTracker&) {}

  // Tips and help texts ----------------------------------------------------------
  /// A new tip of kind in front of the list; AddTipRect with a rectangle
  /// in local coordinates.
  virtual void AddTip(const CString& text, uint32_t kind);
  virtual void AddTipRect(const CString& text, const CRectL& rect, uint32_t kind);
  /// Puts tip (owned from now on) in front of the list; null is ignored.
  virtual void PrependTip(CTip* tip);
  /// The newest tip of kind; else the oldest of fallback; else null.
  virtual CTip* FindTip(uint32_t kind, uint32_t fallback) const;
  virtual void DeleteAllTips();
  CTip* Tips() const { return fTips; }
  /// Makes this view's tip for its state current, or asks the parent.
  virtual void SetTip(const CMouseState& state);
  /// The same for the help text.
  virtual void SetHelpText(const CMouseState& state);
  /// The rectangle of a tip that has none: the view rectangle.
  virtual void CalcTipRect(CTip& tip, CRectL& rect);
  /// The texts of a tip whose text is empty: left as they are here.
  virtual void CalcTipText(CTip&, CString&) {}
  virtual void CalcHelpText(CTip&, CString&) {}
  static void SetViewTip(CTip* tip);
  static void ClearViewTip();

  // Drops (the desktop's drag tracking calls these) ----------------------------
  virtual CView* DragTarget(const CDrop* drop);
  virtual void DragEnter(const CDrop*) {}
  virtual void DragMove(const CDrop*) {}
  virtual bool DragConfirmLeave(const CDrop*) { return true; }
  virtual void DragLeave(const CDrop*) {}
  virtual void DragDrop(const CDrop*) {}

  // Keyboard and wheel -----------------------------------------------------------
  bool HandleKeyboard(const CKeyboardMessage& message) override;
  /// delta along axis (0 vertical, 1 horizontal); unhandled wheels go to
  /// the parent.
  virtual bool ScrollWheelMoved(int32_t delta, int32_t axis, const CKeyboardMod& mods);
  virtual bool HandleScrollWheelMoved(int32_t, int32_t, const CKeyboardMod&) { return false; }

  // Process-wide pointer records ---------------------------------------------------
  struct MultiClickRecord {
    CView* view = nullptr;
    CObjID button;
    uint32_t count = 0;
    double time = 0;
    CPointL point;
  };
  /// The view under the pointer; null when none.
  static CView* MouseView() { return gMouseView; }
  static CView* GetMouseView() { return gMouseView; }
  /// Records view as the view under the pointer: the old one leaves, the
  /// new one enters.
  static void SetMouseView(CView* view, const CMouseState& state);
  static void SetMouseView(CView* view) { SetMouseView(view, CMouseState()); }
  /// Calls the mouse view's MouseLeave and forgets it.
  static void ClearMouseView();
  static CView* GetDragView() { return gDragView; }
  static void SetDragView(CView* view) { gDragView = view; }
  static const MultiClickRecord& GetMultiClick() { return gMultiClick; }
  static void VoidMultiClick() { gMultiClick = MultiClickRecord(); }

  /// The builder registered under "CView" (it builds nothing).
  static CViewBuilderBase* GetBuilder();

  // Tree maintenance -------------------------------------------------------------
  virtual void SetVacant();
  virtual void CalcBounds();

  // State hooks ------------------------------------------------------------------
  virtual void DoShow() {}
  virtual void DoHide() {}
  virtual void DoEnable() {}
  virtual void DoDisable() {}
  virtual void DoActivate() {}
  virtual void DoDeactivate() {}
  virtual void DoNormalize() {}
  virtual void DoMinimize() {}
  virtual void DoMaximize() {}

protected:
  /// For a subclass that needs its context set after the view part (the
  /// context is its own context).
  void SetContextAndPort(CContext* context, CSystemPort* port) {
    fContext = context;
    fPort = port;
  }
  void SetBit(uint32_t bit, bool on) {
    const uint32_t flags = on ? (fFlags | bit) : (fFlags & ~bit);
    if (flags != fFlags)
      CMouse::SceneChanged();
    fFlags = flags;
  }
  void SetViewRect(const CRectL& r) { fView = r; }
  void SetLocation(const CPointL& p) { fLocation = p; }
  void ClearFlags(uint32_t bits) {
    if (fFlags & bits)
      CMouse::SceneChanged();
    fFlags &= ~bits;
  }

  static void Move(CRectL& r, const CPointL& d) { r.Offset(d.x, d.y); }
  static void Move(CRegion& r, const CPointL& d) { r.Offset(d.x, d.y); }

  friend class CPane;
  friend class CContext;

  CContext* fContext = nullptr;
  CSystemPort* fPort = nullptr;
  CPointL fLocation;
  CRectL fView;
  CRectL fLimit;
  CRectL fBounds;
  std::vector<CPane*> fChildren;
  uint32_t fFlags = 0;
  uint32_t fBinding = 0;
  CTip* fTips = nullptr;

private:
  friend class CViewWatch;
  void PaintNow(CRegion r, bool content);
  /// Clears the process-wide references (mouse, drag and multi-click view)
  /// to a view that goes.
  static void ForgetView(const CView* view);

  /// The button a press counts as: the context button for a contextual
  /// primary press on a view that takes them.
  CObjID CountedButton(const CMouseClick& click) const;
  bool ContinuesSequence(const CMouseClick& click, CObjID button, double limit) const;

  static inline CView* gMouseView = nullptr;
  static inline CView* gDragView = nullptr;
  static MultiClickRecord gMultiClick;
  /// The watches on this view, newest first; told when it goes.
  mutable CViewWatch* fWatches = nullptr;
};

/// Region helpers: each replaces a with the result.
inline void RgnUnion(CRegion& a, const CRegion& b) { a = CRegion(a, b, CRegion::UnionF); }
inline void RgnSect(CRegion& a, const CRegion& b) { a = CRegion(a, b, CRegion::IntersectF); }
inline void RgnDiff(CRegion& a, const CRegion& b) { a = CRegion(a, b, CRegion::DifferenceF); }

} // namespace Tarvo

#endif
