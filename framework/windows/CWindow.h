//===- framework/windows/CWindow.h - The framework's window ----------------===//
//
// CWindow is the root of a view tree (a context), an executable that opens,
// runs and closes inside the process, and the owner of one window of the
// platform's window layer (plat::Window, platform/win/PlatWin.h). Every
// window of the program (document windows, dialogs, alerts, palettes, tool
// bars, pop-ups) is a CWindow or derives from it.
//
//   kinds      the window kind picks the platform class, where the window
//              is layered, its state bits and which features it keeps
//   building   BuildWindow makes the platform window (hidden, far off
//              screen), installs the event handler and the size box and
//              applies the saved window state; DisposeWindow takes it all
//              down again and may be called any number of times
//   showing    Show and Hide raise and lower the desktop's modal state for
//              modal windows; Select, Activate and the activation rules of
//              IsSelected and ShouldBeActive follow the platform's
//              front-to-back list
//   events     the platform's events reach one virtual operation each
//              (HandleWindowEvent); user resizing and moving are reported
//              with value messages kMsg_WindowResize and kMsg_WindowMove
//              (5 begun, 6 in progress, 7 ended, then 2)
//   drawing    invalidation collects in the context's region and the
//              platform window's update region; one observer paints it all
//              just before the main loop sleeps, then the changed area is
//              flushed to the screen
//   geometry   content and frame bounds, placing, sizing, zoom, collapse
//              and fitting onto the monitors' work areas
//
// The window owns its port (a window port over the platform window's
// pixels) and its child panes; it does not own its push buttons or hot-key
// panes, which register themselves. An operating-system window is mapped to
// its CWindow by its reference constant (the window signature) and the
// window property 'WRef'.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_WINDOWS_CWINDOW_H
#define FRAMEWORK_WINDOWS_CWINDOW_H

#include <cstdint>
#include <vector>

#include "framework/drawing/CWindowPort.h"
#include "framework/runtime/CExecutable.h"
#include "framework/runtime/CFlags.h"
#include "framework/runtime/CLinkList.h"
#include "framework/views/CContext.h"
#include "framework/windows/CWindowState.h"

namespace plat {
struct EventRecord;
struct EventHandler;
struct EventHandlerCall;
struct RunLoopObserver;
class EventTarget;
} // namespace plat

namespace Tarvo {

class CBlock;

class CMagnifyGesture;
class CMouseState;
class CPushButton;
class CRotateGesture;
class CString;
class CSwipeGesture;
class CViewBuilderBase;
class CWindow;

// Window kinds (layout globals).
enum : long {
  kWin_Document = 1,
  kWin_Alert = 2,
  kWin_Dialog = 3,
  kWin_Palette = 4,
  kWin_Toolbar = 5,
  kWin_Popup = 6,
  kWin_MDIFrame = 7,
  kWin_MDIDocument = 8,
  kWin_DocumentSeamless = 12
};

// Window features (the layout key "window_features").
enum : unsigned long {
  kWin_NoFeatures = 0,
  kWin_CanClose = 1,
  kWin_CanMove = 2,
  kWin_CanSize = 4,
  kWin_HasSizeBox = 8,
  kWin_LiveResize = 16,
  kWin_CanZoom = 32,
  kWin_CanMaximize = 32,
  kWin_CanCollapse = 64,
  kWin_CanMinimize = 64,
  kWin_AllFeatures = 127,
  kWin_CanTarget = 128,
  kWin_CanBullseye = 256,
  kWin_CanTabStop = 512,
  kWin_AllTargeting = 896,
  kWin_OpenHidden = 1024,
  kWin_AutoDelete = 2048,
  kWin_DisableOwner = 4096,
  kWin_DropFiles = 8192,
  kWin_ResolutionIndependent = 0x4000
};

/// What every handler operation receives: the event and the call that
/// continues the handler chain.
struct THandlerInfo;

/// The window port of a CWindow: the platform window's port, bounds and
/// global origin; empty while the window has no platform window.
class CWindowOSPort : public CWindowPort {
public:
  explicit CWindowOSPort(CWindow& window) : fWindow(window) {}
  plat::CGrafPtr GetOSPort() const override;
  void* GetOSWindow() const override;
  void GetPortBounds(CRectL& bounds) const override;
  void GetDrawBounds(CRectL& bounds) const override;
  CPointL GetGlobalOrigin() const override;
  void GetVisibleRegion(CRegion& region) const override;
  /// Copies the whole port to the screen.
  void FlushPortBuffer() override;
  /// Copies the part (drawing coordinates) to the screen.
  void FlushPortBuffer(const CRegion& region) override;

private:
  CWindow& fWindow;
};

namespace detail {
/// Gives the window's port a place before the context that draws into it.
struct CWindowPortHolder {
  explicit CWindowPortHolder(CWindow& window) : fWindowPort(window) {}
  CWindowOSPort fWindowPort;
};
} // namespace detail

class CWindow : private detail::CWindowPortHolder,
                public CContext,
                public CExecutable,
                public CLink<CWindow> {
public:
  /// State bits.
  enum : uint32_t {
    kStatePopup = 0x1,
    kStateModal = 0x2,
    kStateFloating = 0x4,
    kStateUtility = 0x8,
    kStateDocumentGroup = 0x10,
    kStateCloseBox = 0x20,
    kStateCanMove = 0x40,
    kStateCanSize = 0x80,
    kStateSizeBox = 0x100,
    kStateLiveResize = 0x200,
    kStateZoomBox = 0x400,
    kStateCollapseBox = 0x800,
    kStateDisablesOwner = 0x4000,
    kStateRaisedModal = 0x8000,
    kStateResizing = 0x20000,
    kStateMoving = 0x40000,
    kStateSuspendVisible = 0x100000,
    kStateSuspendActive = 0x200000,
    kStateOwnGroup = 0x1000000,
    kStateFillOnly = 0x2000000,
    kStateDropFiles = 0x4000000,
    kStateOverlay = 0x8000000,
  };

  /// Kind flags the process's input dispatch asks for (the classes of the
  /// state word).
  enum : uint32_t { kKindActiveWhenFront = kStatePopup, kKindOwned = kStateFloating };

  // Construction -----------------------------------------------------------------------
  CWindow(CExecutable* owner, long kind, CFlags<unsigned long> features, const CWindowState& state,
          CObjID id, bool autoOpen);
  CWindow(CExecutable* owner, CExpressView& view);
  CWindow(CExecutable* owner, long kind, CExpressView& view);
  ~CWindow() override;

  /// The builder registered under "CWindow".
  static CViewBuilderBase* GetBuilder();

  /// The child panes (the executable's children are ChildAt's).
  using CContext::ChildCount;

  // Fields --------------------------------------------------------------------------------
  long Kind() const { return fKind; }
  CFlags<unsigned long> Features() const { return fFeatures; }
  uint32_t State() const { return fState; }
  uint32_t KindFlags() const { return fState & (kStatePopup | kStateModal | kStateFloating); }
  CMessenger* WindowMessenger() { return this; }
  int16_t ActiveEraser() const { return fActiveEraser; }
  int16_t InactiveEraser() const { return fInactiveEraser; }

  // Operating-system look-ups ---------------------------------------------------------------
  virtual WindowRef GetOSWindow() const { return fOSWindow; }
  virtual WindowRef GetOSOwner() const { return fOSOwner; }
  virtual plat::CGrafPtr GetOSPort() const { return fOSPort; }
  virtual WindowRef GetOSFrameView() const { return fOSWindow; }
  virtual WindowRef GetOSContentView() const { return fOSWindow; }
  virtual CWindow* GetOwnerWindow() const;
  WindowRef OSWindowTarget() override;
  WindowRef OSWindowOwner() override;
  CExecutable* DefaultWindowOwner() override;
  virtual bool WantsSelectClicks() const;
  virtual bool TargetOnActivate() const;
  virtual void SetModal(bool on);
  virtual bool IsFillOnlyMode() const { return fState & kStateFillOnly; }
  virtual void SetFillOnlyMode(bool on);
  /// New features (with their implications); on a built window the size
  /// box comes or goes and the zoom box follows. Close, move and collapse
  /// stay as the window was made.
  virtual void SetFeatures(CFlags<unsigned long> features);
  virtual bool CanDropFiles() const { return fState & kStateDropFiles; }
  virtual void SetDropFiles(bool on);

  // Geometry ------------------------------------------------------------------------------
  virtual double GetScalingFactor() const { return 1.0; }
  virtual CPointL GetDesktopOrigin() const;
  virtual CPointL PortToDesktopOffset() const { return GetDesktopOrigin(); }
  virtual void GetScreenBounds(long monitorKind, CRectL& rect) const;
  virtual void GetMaxIntersectingScreenBounds(CRectL& rect) const;
  virtual void GetGlobalFrame(CRectL& rect) const;
  virtual void GetDesktopFrame(CRectL& rect) const { GetGlobalFrame(rect); }
  virtual void GetDesktopBounds(CRectL& rect) const;
  virtual void GetDefaultBounds(CRectL& rect) const;
  virtual void GetFrameDelta(CRectL& rect);
  virtual CPointL GetFrameSize() const;
  virtual CPointL GetBoundsSize() const;
  CPointL GetMinSize() const override { return {16, 16}; }
  CPointL GetMaxSize() const override { return {0x7FFFFFFF, 0x7FFFFFFF}; }
  virtual CPointL GetZoomSize() const { return GetMaxSize(); }
  virtual void GetZoomSlop(CRectL& rect) const { rect = CRectL(2, 2, 2, 2); }
  virtual void GetZoomArea(CRectL& rect) const { GetMaxIntersectingScreenBounds(rect); }
  /// The zoomed content bounds; true when the window has them already.
  virtual bool GetZoomBounds(CRectL& rect);
  virtual void GetWindowState(CWindowState& state) const { state = fWindowState; }
  virtual void SetWindowState(const CWindowState& state) { fWindowState = state; }
  virtual void ApplyWindowState();
  virtual void AutoPosition(long position);
  virtual void ConfirmOnScreen(bool mayResize);
  virtual void ConfirmDimensions();
  virtual void Place(double h, double v);
  virtual void Position(const CRectL& content);
  virtual void PositionFrame(const CRectL& frame);
  virtual void PositionDelta(const CRectL& delta);
  virtual void Size(long width, long height);
  virtual void SizeDelta(long dw, long dh);
  virtual void UpdateSize();
  virtual void Move(const CPointL& global);
  virtual void MoveFrame(const CPointL& global);
  virtual void MoveOffset(const CPointL& offset);
  virtual bool IsZoomed();
  virtual bool IsCollapsed() const;
  virtual void Zoom();
  virtual void Collapse();
  virtual void Maximize() { Zoom(); }
  virtual void Minimize() { Collapse(); }
  virtual void Normalize();
  virtual bool IsResizing() const { return fState & kStateResizing; }
  virtual bool IsMoving() const { return fState & kStateMoving; }
  virtual void SetResizing(bool on);
  virtual void SetMoving(bool on);

  // Titles, help and selection ----------------------------------------------------------------
  virtual void GetTitle(CString& title) const;
  virtual void SetTitle(const CString& title);
  virtual void ChangeHelpText(const CString&, CView*) {}
  bool ConfirmClose() override;
  virtual void SetHighlight(bool on);
  virtual void Select();
  virtual void ActivateAndFocus();
  virtual void GestureSwipe(const CSwipeGesture&) {}
  virtual void GestureRotate(const CRotateGesture&) {}
  virtual void GestureMagnify(const CMagnifyGesture&) {}

  // Hot keys and buttons ----------------------------------------------------------------------
  virtual bool AreHotKeysShown() const { return false; }
  virtual void SetHotKeysShown(bool) {}
  virtual bool IsFocusShown() const { return true; }
  virtual void SetFocusShown(bool) {}
  virtual void AddHotKey(CPane* pane);
  virtual void RemoveHotKey(CPane* pane);
  virtual void AddPushButton(CPushButton* button);
  virtual void RemovePushButton(CPushButton* button);
  virtual CPushButton* GetOKButton() const;
  virtual CPushButton* GetCancelButton() const;
  virtual CPushButton* GetDefaultButton() const { return FindDefaultButton(true); }
  virtual void SetDefaultOKButton(const CPushButton* button);
  virtual void SetDefaultCancelButton(const CPushButton* button);
  virtual CPushButton* FindDefaultButton(bool onlyUsable) const;
  virtual void HighlightDefaultButton(const CPushButton* button);
  virtual void UpdateDefaultButton() { HighlightDefaultButton(nullptr); }
  virtual void SwapOKCancelButtons();
  const std::vector<CPane*>& HotKeyPanes() const { return fHotKeys; }
  const std::vector<CPushButton*>& PushButtons() const { return fPushButtons; }

  // Opening, building and disposal ------------------------------------------------------------
  virtual void OpenDisplay();
  virtual void SaveDisplay();
  virtual void BuildWindow();
  virtual void DisposeWindow();
  /// Fill the window from a layout description (a text, a block's bytes
  /// or a 'YVOf' resource) when it has no system window yet, then open it.
  virtual void OpenFromDefinition(const char* text);
  virtual void OpenFromBlock(const CBlock& block);
  virtual void OpenFromResourceID(short id);
  virtual void OpenFromResourceName(const char* name);
  bool HandleCommand(const CCommandMessage& msg) override;
  virtual void UpdateMenuBar(bool a, bool b);
  virtual void CalcFrameDelta();
  virtual void ResizeBegin();
  virtual void ResizeTracking();
  virtual void ResizeEnd();
  virtual void MoveBegin();
  virtual void MoveTracking();
  virtual void MoveEnd();
  virtual void MakeWindow(long kind, CFlags<unsigned long> features, CWindow* owner,
                          bool behindOwner);
  virtual void DestructWindow();
  virtual void DisableOwner() {}
  virtual void EnableOwner() {}
  virtual void DoBuild() {}
  virtual void DoDispose() {}
  void DoOpen() override;
  void DoClose() override;
  void DoSuspend() override;
  void DoResume(bool flag) override;
  void Target_Activate() override;
  void Target_Deactivate() override;
  void Bullseye_Changed() override;
  virtual bool HandleHotKeys(const CKeyboardMessage& msg);
  virtual void MakeOSWindow(uint32_t windowClass, uint32_t attributes, WindowRef behind,
                            bool front);
  virtual void DisposeOSWindow();
  virtual bool IsSelected() const;
  virtual bool ShouldBeActive() const;

  // Classic mouse-down records ----------------------------------------------------------------
  virtual void HandleContentClick(const plat::EventRecord& event);
  virtual void HandleGrowClick(const plat::EventRecord& event);
  virtual void HandleCloseClick(const plat::EventRecord& event);
  virtual void HandleZoomClick(const plat::EventRecord& event, short part);
  virtual void HandleCollapseClick(const plat::EventRecord& event);
  virtual void HandleProxyClick(const plat::EventRecord&) {}
  virtual void DragInPlace(const plat::EventRecord& event);
  virtual void HandleDragClick(const plat::EventRecord& event);
  virtual void ClassicMouseDown(const plat::EventRecord& event, short part);
  virtual void HandleUpdate();
  /// Erases a non-empty region (drawing coordinates of port) with the
  /// eraser; out becomes empty.
  virtual void PaintWindowContent(plat::CGrafPtr port, const CRegion& region, CRegion& out);

  // Events ---------------------------------------------------------------------------------------
  using OSStatus = int32_t;
  virtual OSStatus HandleWindowPaint(THandlerInfo& info);
  virtual OSStatus HandleWindowUpdate(THandlerInfo& info);
  virtual OSStatus HandleWindowDrawContent(THandlerInfo& info);
  virtual OSStatus HandleWindowShown(THandlerInfo& info);
  virtual OSStatus HandleWindowHidden(THandlerInfo& info);
  virtual OSStatus HandleWindowActivated(THandlerInfo& info);
  virtual OSStatus HandleWindowDeactivated(THandlerInfo& info);
  virtual OSStatus HandleWindowGetClickActivation(THandlerInfo& info);
  virtual OSStatus HandleWindowFocusAcquired(THandlerInfo& info);
  virtual OSStatus HandleWindowFocusRelinquish(THandlerInfo& info);
  virtual OSStatus HandleWindowCollapse(THandlerInfo& info);
  virtual OSStatus HandleWindowCollapsed(THandlerInfo& info);
  virtual OSStatus HandleWindowCollapseAll(THandlerInfo& info);
  virtual OSStatus HandleWindowExpand(THandlerInfo& info);
  virtual OSStatus HandleWindowExpanded(THandlerInfo& info);
  virtual OSStatus HandleWindowExpandAll(THandlerInfo& info);
  virtual OSStatus HandleWindowClose(THandlerInfo& info);
  virtual OSStatus HandleWindowClosed(THandlerInfo& info);
  virtual OSStatus HandleWindowCloseAll(THandlerInfo& info);
  virtual OSStatus HandleWindowZoom(THandlerInfo& info);
  virtual OSStatus HandleWindowZoomed(THandlerInfo& info);
  virtual OSStatus HandleWindowZoomAll(THandlerInfo& info);
  virtual OSStatus HandleWindowGetIdealSize(THandlerInfo& info);
  virtual OSStatus HandleWindowGetMinimumSize(THandlerInfo& info);
  virtual OSStatus HandleWindowGetMaximumSize(THandlerInfo& info);
  virtual OSStatus HandleWindowConstrain(THandlerInfo& info);
  virtual OSStatus HandleWindowBoundsChanging(THandlerInfo& info);
  virtual OSStatus HandleWindowBoundsChanged(THandlerInfo& info);
  virtual OSStatus HandleWindowCursorChange(THandlerInfo& info);
  virtual OSStatus HandleWindowHandleContentClick(THandlerInfo& info);
  virtual OSStatus HandleWindowClickDragRgn(THandlerInfo& info);
  virtual OSStatus HandleWindowClickResizeRgn(THandlerInfo& info);
  virtual OSStatus HandleWindowClickCollapseRgn(THandlerInfo& info);
  virtual OSStatus HandleWindowClickCloseRgn(THandlerInfo& info);
  virtual OSStatus HandleWindowClickZoomRgn(THandlerInfo& info);
  virtual OSStatus HandleWindowClickContentRgn(THandlerInfo& info);
  virtual OSStatus HandleWindowClickProxyIconRgn(THandlerInfo& info);
  virtual OSStatus HandleWindowResizeStarted(THandlerInfo& info);
  virtual OSStatus HandleWindowResizeCompleted(THandlerInfo& info);
  virtual OSStatus HandleWindowDragStarted(THandlerInfo& info);
  virtual OSStatus HandleWindowDragCompleted(THandlerInfo& info);
  virtual OSStatus HandleWindowProxyBeginDrag(THandlerInfo& info);
  virtual OSStatus HandleWindowProxyEndDrag(THandlerInfo& info);
  virtual OSStatus HandleWindowContextualMenuSelect(THandlerInfo& info);
  virtual OSStatus HandleWindowPathSelect(THandlerInfo& info);
  virtual OSStatus HandleRawKeyDown(THandlerInfo& info);
  virtual OSStatus HandleRawKeyRepeat(THandlerInfo& info);
  virtual OSStatus HandleRawKeyUp(THandlerInfo& info);
  virtual OSStatus HandleRawKeyModifiersChanged(THandlerInfo& info);
  virtual OSStatus HandleHotKeyPressed(THandlerInfo& info);
  virtual OSStatus HandleHotKeyReleased(THandlerInfo& info);
  virtual OSStatus HandleMouseDown(THandlerInfo& info);
  virtual OSStatus HandleMouseUp(THandlerInfo& info);
  virtual OSStatus HandleMouseMoved(THandlerInfo& info);
  virtual OSStatus HandleMouseDragged(THandlerInfo& info);
  virtual OSStatus HandleMouseWheelMoved(THandlerInfo& info);
  virtual OSStatus HandleTextInputUpdateActiveInputArea(THandlerInfo& info);
  virtual OSStatus HandleTextInputUnicodeForKeyEvent(THandlerInfo& info);
  virtual OSStatus HandleTextInputOffsetToPos(THandlerInfo& info);
  virtual OSStatus HandleTextInputPosToOffset(THandlerInfo& info);
  virtual OSStatus HandleTextInputShowHideBottomWindow(THandlerInfo& info);
  virtual OSStatus HandleTextInputGetSelectedText(THandlerInfo& info);
  virtual OSStatus HandleDefaultEvent(THandlerInfo& info);
  virtual OSStatus HandleWindowEvent(THandlerInfo& info);

  // View, context and messenger overrides --------------------------------------------------------
  CMessenger* SubLocate(CObjID id) override;
  void Show() override;
  void Hide() override;
  void Activate() override;
  void Deactivate() override;
  const CBrush& GetEraser(CPointL* alignment) const override;
  void DrawView(const CRegion& region) override;
  bool HandleKeyboard(const CKeyboardMessage& msg) override;
  void DoShow() override;
  void DoEnable() override;
  void DoDisable() override;
  void DoActivate() override;
  void DoDeactivate() override;
  void GetContextInvalid(CRegion& region) const override;
  void ValidateContext(const CRegion& region) override;
  void InvalidateContext(const CRegion& region) override;
  void UpdateContext(const CRegion& region) override;

  // Look-ups of the platform's windows -------------------------------------------------------------
  static bool OSWinIsWindow(WindowRef window);
  static CWindow* OSWinToWindow(WindowRef window);
  /// Walks the platform's list front to back and answers the first (or the
  /// last) window of the asked classes.
  static WindowRef FindMacWindow(bool firstOnly, bool visibleOnly, bool others, bool popups,
                                 bool modals, bool floaters, bool plains);
  static WindowRef MacWindowInFront(WindowRef window, bool visibleOnly);
  static CWindow* WindowFromPoint(const CPointL& global);
  static void UpdateAllWindows();

  /// The platform handler entry (also for tests that feed events).
  static int32_t CWindowHandlerProc(plat::EventHandlerCall* call, const plat::Event* event,
                                    void* window);
  /// Whether an update observer is waiting for the loop.
  bool UpdatePending() const { return fObserver != nullptr; }
  /// Called each time the window has drawn part of its content, before
  /// that part is brought on screen: drawing of others over the window's
  /// own (views that are no framework views) goes there. One hook at most;
  /// null removes it.
  using PostDrawHook = void (*)(CWindow& window, void* data);
  void SetPostDrawHook(PostDrawHook hook, void* data) {
    fPostDraw = hook;
    fPostDrawData = hook != nullptr ? data : nullptr;
  }
  CWindowOSPort& WindowPort() { return fWindowPort; }

private:
  void InitializeWindow();
  void InstallObserver();
  static void RunLoopObserver(plat::RunLoopObserver* observer, void* window);
  void SendWindowValue(CObjID id, long value);
  /// The window's class: popup, modal, floating or plain.
  enum EClass { kClassPlain, kClassPopup, kClassModal, kClassFloating };
  static EClass ClassOf(uint32_t state);
  void AdjustToPort();

  WindowRef fOSWindow = nullptr;
  WindowRef fOSOwner = nullptr;
  plat::CGrafPtr fOSPort = nullptr;
  long fKind;
  CFlags<unsigned long> fFeatures;
  uint32_t fState = 0;
  CWindowState fWindowState;
  CRectL fFrameDelta;
  std::vector<CPane*> fHotKeys;
  std::vector<CPushButton*> fPushButtons;
  plat::EventTarget* fEventTarget = nullptr;
  plat::EventHandler* fEventHandler = nullptr;
  int16_t fActiveEraser = 15;
  int16_t fInactiveEraser = 15;
  unsigned long fPreviousFront = 0; // X window of another program, 0: none
  plat::RunLoopObserver* fObserver = nullptr;
  PostDrawHook fPostDraw = nullptr;
  void* fPostDrawData = nullptr;
};

/// The window signature ('Twin') that marks the platform windows of the
/// framework.
uint32_t WindowSignature(int kind);

} // namespace Tarvo

#endif
