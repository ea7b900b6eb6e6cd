//===- platform/win/PlatWin.h - Top-level windows, monitors and the mouse --===//
//
// The window system the framework's windows are written against, over Qt's
// top-level QWindows (QtGui only). Every window owned here has
//
//   - a class (the numbers below) that gives its Qt window type, and
//     attributes (close box, zoom, collapse ...) that give its title-bar
//     buttons;
//   - content bounds in global coordinates: the module's own record, which
//     the program changes with SetWindowBounds and MoveWindow and the
//     window manager with its moves and resizes;
//   - a drawing port (PlatPort.h) over pixel memory of the content's size
//     whose global origin follows the content bounds; that memory is also
//     the window's 32-bit backing image (0xFFRRGGBB words), whose changed
//     part FlushWindowBuffer shows through the window's backing store;
//   - an event target (PlatLoop.h) with a standard handler installed first,
//     a reference constant and properties by creator and tag, an update
//     region, the zoom states (user and standard) and a title.
//
// Qt cannot tell the stacking order of windows, so the module keeps its own
// front-to-back list of its windows; FindWindow, GetWindowList and the
// activation follow it. The window of the list that was selected last (and
// is visible) is the active one: SelectWindow brings a window to the front
// and, when the active window changes, sends the old one
// ('wind', kEventWindowDeactivated) and the new one ('wind',
// kEventWindowActivated) to their targets.
//
// Events. Input from Qt becomes loop events posted to the main queue: mouse
// down, up, moved, dragged and wheel ('mous' 1, 2, 5, 6, 10), raw keys
// ('keyb' 1, 2, 3, 4), each with the window (kEventParamWindowRef, read by
// GetEventWindow), the global mouse location, button, modifiers, key code
// and characters, and the input method's text ('text' 1, below). Mouse
// buttons keep their numbers (4 back, 5 forward, ...). A key has the
// system's virtual key code where the system had one for it (the keypad's
// keys their own, a character typed with Shift on the US layout its
// unshifted key's), else kVirtualKeyNone, and carries its keysym and
// whether it lies on the keypad (PlatEvent.h). The wheel posts whole
// notches per axis and keeps what falls short for the next turn over the
// same window; a device that scrolls by distance counts a notch for every
// ten pixels it gives. When the application becomes active or inactive
// (one of its windows takes the focus, or none has it), ('appl' 1 or 2)
// is posted. The first window installs a handler on the dispatcher target that offers a
// raw key-down to the menus' key equivalents first (OfferKeyToMenus), then
// gives each such event, and text input ('text' 1 and 2) posted for a
// window, to its window's target and to the application afterwards; a
// mouse-down on a window's menu bar that nobody handles tracks the bar
// (MenuSelect); a raw key that nobody handles comes back as text input
// ('text' 2, with the key event inside). The close button,
// moves and resizes by the window manager, collapsing and expanding are
// sent to the window's target at once ('wind' 72, 27, 67, 70). The window's
// standard handler (the last one in its chain) turns a mouse-down in the
// content into ('wind', kEventWindowHandleContentClick) after selecting an
// inactive window, answers the default click activation, and hides
// nothing: a window stays until DisposeWindow.
//
// Input methods. Qt's input-method events become inline input
// ('text' 1, kEventTextInputUpdateActiveInputArea) posted like other input:
// kEventParamTextInputSendText holds the committed text followed by the
// composition, kEventParamTextInputSendFixLen the length of the committed
// part and kEventParamTextInputSendCaret, when the input method places
// one, the caret's place in the composition. Qt's questions to the input method are answered at once from the
// window's target: the window sends ('text' 3, offset to position) for the
// caret, whose handler replies with the caret's global top-left, its height
// and whether it takes inline input (the input method is on only then),
// and ('text' 6, get selected text) for the selection. Qt gives nothing
// that would become 'text' 4 (position to offset) or 5 (bottom window).
//
// Substitutes for what Linux does differently:
// - The window manager draws the frames. Frame margins come from Qt
//   (frameMargins) once a window is shown, else from the last shown
//   window of the same class, else a fixed guess (22 above, 1 on the other
//   sides for titled windows, none for frameless ones).
// - Window groups are transient parents (SetWindowOwner).
// - Application modality is Qt's application modality.
// - The menu bar is drawn inside the program's windows: every document
//   window shows it along its top, above the content and inside the
//   structure. FindWindow answers inMenuBar there; a press there is a
//   mouse-down like others, which the program answers with MenuSelect
//   (PlatMenu.h) and which, left unanswered, the dispatcher's routing
//   answers so. A raw key-down goes to the menus' key matcher before the
//   window. So the menu-bar height is 0 and a monitor's work area is what
//   the desktop leaves for windows (availableGeometry).
// - There is no system window of another program in the list; FindWindow
//   answers inDesk outside the program's windows.
//
// Main thread only. Without a Qt GUI application (no display) no window
// can be made: CreateNewWindow answers -5600 (kWindowNoGuiErr); the
// monitors then are one 1920 x 1080 monitor at the origin.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_WIN_PLATWIN_H
#define PLATFORM_WIN_PLATWIN_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/geom/PlatGeom.h"
#include "platform/loop/PlatLoop.h"
#include "platform/port/PlatPort.h"
#include "platform/rgn/PlatRgn.h"

namespace plat {

class Window;
using WindowRef = Window*;

// Result codes.
constexpr OSStatus errInvalidWindowRef = -5600;
constexpr OSStatus errWindowPropertyNotFound = -5604;
constexpr OSStatus kWindowNoGuiErr = -5610;

// Window classes.
enum : uint32_t {
  kAlertWindowClass = 1,
  kMovableAlertWindowClass = 2,
  kModalWindowClass = 3,
  kMovableModalWindowClass = 4,
  kFloatingWindowClass = 5,
  kDocumentWindowClass = 6,
  kUtilityWindowClass = 8,
  kHelpWindowClass = 10,
  kToolbarWindowClass = 12,
  kPlainWindowClass = 13,
  kOverlayWindowClass = 14,
  kSimpleWindowClass = 18
};

// Window attributes.
enum : uint32_t {
  kWindowCloseBoxAttribute = 1u << 0,
  kWindowFullZoomAttribute = (1u << 1) | (1u << 2),
  kWindowCollapseBoxAttribute = 1u << 3,
  kWindowResizableAttribute = 1u << 4,
  kWindowUnifiedTitleAndToolbarAttribute = 1u << 7,
  /// A frameless window of a titled class.
  kWindowNoTitleBarAttribute = 1u << 9,
  /// The window's controls are views whose frames count from their super
  /// view (plat::ctl's frames); recorded only, every window draws alike.
  kWindowCompositingAttribute = 1u << 19,
  kWindowFrameworkScaledAttribute = 1u << 20,
  kWindowStandardHandlerAttribute = 1u << 25,
  kWindowLiveResizeAttribute = 1u << 28
};

// Window regions.
enum : uint16_t { kWindowStructureRgn = 32, kWindowContentRgn = 33, kWindowUpdateRgn = 34 };

// Window parts (FindWindow).
enum : int16_t {
  inDesk = 0,
  inMenuBar = 1,
  inSysWindow = 2,
  inContent = 3,
  inDrag = 4,
  inGrow = 5,
  inGoAway = 6,
  inZoomIn = 7,
  inZoomOut = 8,
  inCollapseBox = 11,
  inProxyIcon = 12
};

// Modality.
enum : uint32_t { kWindowModalityNone = 0, kWindowModalityAppModal = 2 };

// RepositionWindow methods.
enum : uint32_t { kWindowCenterOnMainScreen = 1, kWindowCenterOnParentWindow = 2 };

// Window events and their parameters.
constexpr uint32_t kEventWindowDrawContent = 2;
constexpr uint32_t kEventWindowGetClickActivation = 7;
/// Sent to the window's target after it was shown or hidden.
constexpr uint32_t kEventWindowShown = 24;
constexpr uint32_t kEventWindowHidden = 25;
constexpr uint32_t kEventWindowBoundsChanged = 27;
constexpr uint32_t kEventWindowCollapsed = 67;
constexpr uint32_t kEventWindowExpanded = 70;
constexpr uint32_t kEventWindowClose = 72;
constexpr uint32_t kEventWindowHandleContentClick = 85;
constexpr uint32_t kEventMouseMoved = 5;
constexpr uint32_t kEventMouseDragged = 6;
constexpr uint32_t kEventMouseWheelMoved = 10;
constexpr uint32_t kEventRawKeyModifiersChanged = 4;
constexpr uint32_t kEventParamWindowRef = FourCharCode("wind");       // window serial (uint32)
constexpr uint32_t kEventParamCurrentBounds = FourCharCode("crct");   // rectangle
constexpr uint32_t kEventParamOriginalBounds = FourCharCode("orct");  // rectangle
constexpr uint32_t kEventParamDimensions = FourCharCode("dims");      // HIPoint (width, height)
constexpr uint32_t kEventParamClickActivation = FourCharCode("clac"); // uint32
constexpr uint32_t kEventParamClickCount = FourCharCode("ccnt");      // uint32
constexpr uint32_t kEventParamMouseWheelDelta = FourCharCode("mwdl"); // int32 as uint32
constexpr uint32_t kEventParamMouseWheelAxis = FourCharCode("mwax");  // uint32: 0 x, 1 y
constexpr uint32_t kEventParamWindowPartCode = FourCharCode("wpar");  // uint32

// Text input ('text') beyond the key's own characters.
constexpr uint32_t kEventTextInputUpdateActiveInputArea = 1;
constexpr uint32_t kEventTextInputOffsetToPos = 3;
constexpr uint32_t kEventTextInputGetSelectedText = 6;
constexpr uint32_t kEventParamTextInputSendFixLen = FourCharCode("fixl");   // uint32: confirmed units
constexpr uint32_t kEventParamTextInputSendCaret = FourCharCode("tcrt");   // uint32: caret in the composition
constexpr uint32_t kEventParamTextInputSendTextOffset = FourCharCode("tsto"); // uint32 (caret when absent)
constexpr uint32_t kEventParamTextInputReplyPoint = FourCharCode("trpt");   // HIPoint, global top-left
constexpr uint32_t kEventParamTextInputReplyLineHeight = FourCharCode("trlh"); // uint32 pixels
constexpr uint32_t kEventParamTextInputReplyInline = FourCharCode("tril");   // uint32: 1 takes inline input
constexpr uint32_t kEventParamTextInputReplyText = FourCharCode("trtx");     // UTF-16

// Click activation answers.
enum : uint32_t {
  kDoNotActivateAndIgnoreClick = 0,
  kDoNotActivateAndHandleClick = 1,
  kActivateAndIgnoreClick = 2,
  kActivateAndHandleClick = 3
};

/// Sets a parameter of an event a handler received (the answer of a
/// request such as kEventParamClickActivation).
void SetEventParameter(EventRef event, uint32_t name, Event::Value value);
/// A rectangle parameter (stored as eight bytes).
void SetEventRectParameter(Event& event, uint32_t name, const Rect& r);
bool GetEventRectParameter(EventRef event, uint32_t name, Rect* r);

// Windows --------------------------------------------------------------------

/// Whether windows can be made: a GUI application runs (made now when no
/// Qt application exists yet and the environment names a display).
bool HaveWindows();
/// A hidden window of the class with the content bounds, at the back of
/// the list. kWindowNoGuiErr without a GUI application.
OSStatus CreateNewWindow(uint32_t windowClass, uint32_t attributes, const Rect& content,
                         WindowRef* out);
/// Hides and destroys the window and its target; a null or unknown window
/// is ignored.
void DisposeWindow(WindowRef window);
/// Whether the window is one of this module's live windows.
bool IsValidWindowPtr(WindowRef window);

uint32_t GetWindowClass(WindowRef window);
uint32_t GetWindowAttributes(WindowRef window);
OSStatus ChangeWindowAttributes(WindowRef window, uint32_t set, uint32_t clear);

void SetWRefCon(WindowRef window, uint32_t refCon);
uint32_t GetWRefCon(WindowRef window);
OSStatus SetWindowProperty(WindowRef window, uint32_t creator, uint32_t tag, void* value);
OSStatus GetWindowProperty(WindowRef window, uint32_t creator, uint32_t tag, void** value);
OSStatus RemoveWindowProperty(WindowRef window, uint32_t creator, uint32_t tag);

CGrafPtr GetWindowPort(WindowRef window);
EventTargetRef GetWindowEventTarget(WindowRef window);
/// The window named by an event's kEventParamWindowRef; null when none.
WindowRef GetEventWindow(EventRef event);
/// The number the window's events carry as kEventParamWindowRef; 0 for a
/// null or unknown window.
uint32_t GetWindowSerial(WindowRef window);

// Order ----------------------------------------------------------------------

/// The front-most window of the list (visible or not); null when none.
WindowRef GetWindowList();
WindowRef GetNextWindow(WindowRef window);
void BringToFront(WindowRef window);
/// Puts the window directly behind behind; a null behind sends it to the
/// back.
void SendBehind(WindowRef window, WindowRef behind);
/// A transient parent: the window stays in front of its owner (null: none).
void SetWindowOwner(WindowRef window, WindowRef owner);
WindowRef GetWindowOwner(WindowRef window);

// Window groups -----------------------------------------------------------------
//
// A group binds windows that act as one: with kWindowGroupAttrMoveTogether a
// move of one member (by the program or the window manager) moves the others
// by the same distance; with kWindowGroupAttrLayerTogether bringing one to the
// front brings the whole group, the members keeping their order among
// themselves; with kWindowGroupAttrHideOnCollapse collapsing one hides the
// others and expanding it shows again those it hid. Every window class has
// its own group that windows are in until they join another; class groups
// are never released. A parent that moves together moves the windows of its
// child groups along with its own (a window that joins a group of its own
// below its old one keeps moving with its old companions); for the rest a
// group's parent is recorded only (Linux window managers layer by window
// type, not by group).

struct WindowGroup;
using WindowGroupRef = WindowGroup*;

constexpr uint32_t kWindowGroupAttrSelectAsLayer = 1u << 0;
constexpr uint32_t kWindowGroupAttrMoveTogether = 1u << 1;
constexpr uint32_t kWindowGroupAttrLayerTogether = 1u << 2;
constexpr uint32_t kWindowGroupAttrSharedActivation = 1u << 3;
constexpr uint32_t kWindowGroupAttrHideOnCollapse = 1u << 4;
constexpr OSStatus errInvalidWindowGroupRef = -5615;

OSStatus CreateWindowGroup(uint32_t attributes, WindowGroupRef* out);
/// Its windows go back to their class groups; children lose their parent.
/// A class group, a null or an unknown group is left alone.
void ReleaseWindowGroup(WindowGroupRef group);
bool IsValidWindowGroup(WindowGroupRef group);
uint32_t GetWindowGroupAttributes(WindowGroupRef group);
OSStatus SetWindowGroupName(WindowGroupRef group, const std::string& name);
std::string CopyWindowGroupName(WindowGroupRef group);
/// Refuses a parent that would make a cycle.
OSStatus SetWindowGroupParent(WindowGroupRef group, WindowGroupRef parent);
WindowGroupRef GetWindowGroupParent(WindowGroupRef group);
WindowGroupRef GetWindowGroupOfClass(uint32_t windowClass);
/// Moves the window into the group, after its members; null or a class
/// group puts it back into its own class group.
OSStatus SetWindowGroup(WindowRef window, WindowGroupRef group);
/// The window's group: the one it joined, else its class group.
WindowGroupRef GetWindowGroup(WindowRef window);
/// The members in the order they joined (none for a class group).
std::vector<WindowRef> GetWindowGroupContents(WindowGroupRef group);

// Visibility and activation ----------------------------------------------------

void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
/// Shows or hides without changing which window is active.
void ShowHide(WindowRef window, bool show);
bool IsWindowVisible(WindowRef window);
/// Brings the window to the front (showing it) and makes it the active one.
void SelectWindow(WindowRef window);
void HiliteWindow(WindowRef window, bool on);
bool IsWindowHilited(WindowRef window);
/// The active window; null when none.
WindowRef ActiveWindow();
/// Asks the window system to put the program's front window in front of
/// other programs (X11; Wayland may refuse).
void ActivateFrontProcess();
/// The window of another program that the window manager holds active
/// (_NET_ACTIVE_WINDOW on the root window); 0 when none is, when the
/// active window is one of this program's, or without X11.
unsigned long ForeignActiveWindow();
/// Asks the window manager to make window XID (from ForeignActiveWindow)
/// the active one again, as a pager asks (source indication 2); the
/// manager ignores a window that is gone. Without a manager, raises it and
/// gives it the keyboard focus (plat::app::ActivateWindow). For a moment
/// after, a focus change to a window of ours asks again and our own
/// activation requests are held. Nothing for 0 or without X11.
void ActivateForeignWindow(unsigned long xid);
/// Raises every visible window of the program, in its own order, above
/// other programs' windows, then asks for the front one's activation.
void BringAllWindowsToFront();
void SetUserFocusWindow(WindowRef window);
WindowRef GetUserFocusWindow();

void SetWindowModality(WindowRef window, uint32_t modality, WindowRef parent);
uint32_t GetWindowModality(WindowRef window);

// Application-modal runs -----------------------------------------------------------
//
// The windowing layer has no loop of its own: a modal run repeats a step
// the caller gives (the framework's loop step, say) until the run of that
// window is quit. While it runs, the window is app-modal; runs nest, and a
// quit ends the innermost run of that window.

/// One step of a modal run; the default step waits briefly for one event
/// of the main queue and sends it to the dispatcher target.
using ModalLoopStep = void (*)(void* userData);
/// Shows and selects the window, makes it app-modal and repeats step until
/// QuitAppModalLoopForWindow; puts its modality back on the way out, also
/// when step throws. errInvalidWindowRef for an unknown window.
OSStatus RunAppModalLoopForWindow(WindowRef window, ModalLoopStep step = nullptr,
                                  void* userData = nullptr);
/// Ends the innermost run of the window; paramErr when none runs.
OSStatus QuitAppModalLoopForWindow(WindowRef window);
/// The window is app-modal without a run of its own (event pumps).
OSStatus BeginAppModalStateForWindow(WindowRef window);
OSStatus EndAppModalStateForWindow(WindowRef window);

void SetWindowTitle(WindowRef window, const std::string& utf8);
std::string CopyWindowTitle(WindowRef window);
/// The file the window stands for (the system's represented file, shown
/// by window managers that offer it); Remove clears it.
void SetWindowProxyPath(WindowRef window, const std::string& utf8Path);
void RemoveWindowProxy(WindowRef window);
std::string CopyWindowProxyPath(WindowRef window);
/// The window's unsaved-changes mark; kept by the window (Qt's window
/// class has none of its own).
void SetWindowModified(WindowRef window, bool modified);
bool IsWindowModified(WindowRef window);

// Geometry (global coordinates) ----------------------------------------------

/// kWindowContentRgn or kWindowStructureRgn (content plus frame margins).
OSStatus GetWindowBounds(WindowRef window, uint16_t region, Rect* bounds);
/// Sets the content (or the structure, less the margins); sends
/// ('wind', kEventWindowBoundsChanged) with the current and original
/// bounds when they change.
OSStatus SetWindowBounds(WindowRef window, uint16_t region, const Rect& bounds);
void MoveWindow(WindowRef window, int16_t h, int16_t v, bool front);
/// Lets the window manager move the window with the mouse (the user's drag
/// of the title bar).
void DragWindow(WindowRef window);
void SizeWindow(WindowRef window, int16_t width, int16_t height, bool update);
/// Frame minus content per side (left, top zero or negative).
void GetWindowFrameMargins(WindowRef window, int16_t* left, int16_t* top, int16_t* right,
                           int16_t* bottom);
/// Centres the window's frame on the main monitor's work area or on the
/// parent's frame (the main monitor without a parent).
OSStatus RepositionWindow(WindowRef window, WindowRef parent, uint32_t method);

void SetWindowUserState(WindowRef window, const Rect& r);
void GetWindowUserState(WindowRef window, Rect* r);
void SetWindowStandardState(WindowRef window, const Rect& r);
void GetWindowStandardState(WindowRef window, Rect* r);
/// inZoomIn: the user state; inZoomOut: the standard state. A zoom out
/// whose frame fills the work area of the monitor holding it (to within a
/// few pixels) also asks the window manager to maximise the window
/// (EWMH _NET_WM_STATE), which then gives it the whole work area; a zoom
/// in of a maximised window asks it to restore the window first.
OSStatus ZoomWindow(WindowRef window, int16_t part, bool front);
/// Whether the window manager keeps the window maximised.
bool IsWindowMaximized(WindowRef window);

/// Full screen, in place of the system's hiding of its menu bar and Dock:
/// the window covers the whole of the monitor that holds most of its
/// content (the main monitor when none does), above the desktop's panels
/// and docks and without a frame; its menu bar, when it has one, stays
/// inside that area. Off puts back the content bounds it had before. Both
/// send ('wind', kEventWindowBoundsChanged) when the bounds change.
OSStatus SetWindowFullScreen(WindowRef window, bool on);
bool IsWindowFullScreen(WindowRef window);

OSStatus CollapseWindow(WindowRef window, bool collapse);
bool IsWindowCollapsed(WindowRef window);
bool IsWindowCollapsable(WindowRef window);

/// The front-most visible window whose structure holds the global point and
/// the part there: inContent, inDrag in the frame, inDesk elsewhere.
int16_t FindWindow(Point where, WindowRef* window);

// Updating -------------------------------------------------------------------

/// Adds to / removes from the update region (drawing coordinates).
void InvalWindowRgn(WindowRef window, RgnHandle rgn);
void ValidWindowRgn(WindowRef window, RgnHandle rgn);
/// kWindowUpdateRgn: the update region in global coordinates.
OSStatus GetWindowRegion(WindowRef window, uint16_t region, RgnHandle rgn);
/// The update region (drawing coordinates) into out, which it then leaves.
void BeginUpdate(WindowRef window, RgnHandle out);
void EndUpdate(WindowRef window);
/// Shows the part of the port (drawing coordinates) in the window; a null
/// region shows everything.
void FlushWindowBuffer(WindowRef window, RgnHandle rgn);
/// A pixel of the backing image, the port's memory (0xFFRRGGBB), at
/// content coordinates from its top-left; 0 outside.
uint32_t GetWindowBackingPixel(WindowRef window, int32_t x, int32_t y);

// Before waiting -----------------------------------------------------------------

struct RunLoopObserver;
using RunLoopObserverRef = RunLoopObserver*;
using RunLoopObserverProc = void (*)(RunLoopObserverRef observer, void* userData);
/// proc runs once on the main thread the next time the main loop is about to
/// sleep (Qt's dispatcher has run out of work). Null off the main thread.
RunLoopObserverRef AddBeforeWaitingObserver(RunLoopObserverProc proc, void* userData);
/// Gives the observers their turn at the loop's next look, as when it is
/// about to sleep: for a loop that may not sleep (an idler needs every
/// turn), so that what windows invalidated is still drawn.
void ObserveBeforeWaiting();
/// Removes an observer that has not run yet; also safe while it runs.
void RemoveBeforeWaitingObserver(RunLoopObserverRef observer);

// Monitors -----------------------------------------------------------------------

struct MonitorInfo {
  Rect bounds;        ///< global
  Rect work;          ///< where windows may go
  int16_t depth = 32; ///< bits per pixel
  double hRes = 72;   ///< pixels per inch
  double vRes = 72;
  bool main = false;
  bool colour = true;
  uint32_t displayID = 0; ///< the monitor's place in the list
};
/// The monitors now, main monitor first; never empty.
std::vector<MonitorInfo> GetMonitors();
/// The desktop: the union of the monitors' bounds.
void GetGrayRgn(RgnHandle rgn);
/// 0: the menu bar is drawn inside the windows.
int16_t GetMBarHeight();

// The mouse ---------------------------------------------------------------------------

Point GetGlobalMouse();
bool Button();

// Input as Qt would deliver it (tests and tools) ------------------------------------

/// A touchpad gesture as the window system reports it, at a global point,
/// with the window system's value: a pinch's zoom fraction, a twist's
/// degrees, a swipe's angle (tests).
enum class NativeGesture { Swipe, Zoom, Rotate, Begin, End, SmartZoom };
void SimulateNativeGesture(WindowRef window, Point where, NativeGesture kind, double value);

enum ESimulatedMouse { kSimMouseDown, kSimMouseUp, kSimMouseMove };
/// A mouse event at a global point with a button (1 left, 2 right, 3
/// middle, 4 back, 5 forward) and the system's modifier word, delivered to
/// the window at once.
void SimulateMouse(WindowRef window, ESimulatedMouse kind, Point where, uint32_t button,
                   uint32_t modifiers);
/// A wheel turn of whole notches at a global point (axis 0 horizontal, 1
/// vertical).
void SimulateWheel(WindowRef window, Point where, int32_t delta, uint32_t axis, uint32_t modifiers);
/// A wheel event as the window system reports it: the turn in eighths of a
/// degree (120 a notch; positive away from the user) and, from a device
/// that scrolls by distance, in pixels (0, 0: none given).
void SimulateWheelDeltas(WindowRef window, Point where, int32_t angleX, int32_t angleY,
                         int32_t pixelX, int32_t pixelY, uint32_t modifiers);
/// A key press (and release, when release) with the virtual key code and the
/// text it types.
void SimulateKey(WindowRef window, uint32_t keyCode, const std::u16string& text, uint32_t modifiers,
                 bool release);
/// The input method's text as Qt delivers it: commit is confirmed, preedit
/// stays inline (both empty: the composition is dropped), with the caret
/// at that place in the preedit (negative: none given).
void SimulateInputMethod(WindowRef window, const std::u16string& commit,
                         const std::u16string& preedit, int32_t caret = -1);
/// What the window answers Qt's input-method questions: whether input
/// methods are on, and the caret's rectangle in the Qt window's
/// coordinates (empty when nothing answers).
struct InputMethodAnswer {
  bool enabled = false;
  int32_t x = 0, y = 0, width = 0, height = 0;
  std::u16string selection;
};
InputMethodAnswer QueryInputMethod(WindowRef window);
/// The window system made the application active (one of its windows took
/// the focus) or inactive (another application's did).
void SimulateApplicationActive(bool active);
/// The window manager's close button.
void SimulateCloseRequest(WindowRef window);
/// The window manager moved or resized the content to r.
void SimulateUserBounds(WindowRef window, const Rect& r);

} // namespace plat

#endif
