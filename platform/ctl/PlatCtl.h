//===- platform/ctl/PlatCtl.h - Our own controls in windows ---------------===//
//
// A small control model for the framework's system controls: push, check
// and radio buttons, the live scroll bar, the pop-up button and the user
// pane that embeds others. A control keeps its kind, value and range, view
// size, title, font style, hilite, visibility, active state, the default
// flag ('dflt') and properties by creator and tag; its bounds are in the
// window's port coordinates, in 32 bits.
//
// Controls draw only when the framework asks: Draw1Control draws one into
// its window's port (through plat::theme) by sending ('cntl',
// kEventControlDraw) to the control's event target, whose last handler is
// the control's definition; HiliteControl and a press that
// HandleControlClick tracks draw it too. Setting a value, a range or a
// title, or activating never draws.
//
// HandleControlClick tracks a press modally: each step reads the mouse (the
// loop's mouse events, or a step function tests install), hilites the part
// under the mouse, moves the thumb of a scroll bar, and calls the action
// procedure while the button is down; it answers the part the mouse was
// released in. As the window's update pass does not run meanwhile, it
// draws the control and brings it on screen at each change of its value;
// HiliteControl shows a changed hilite at once, as the system's does.
//
// Substitutes: there is no control definition resource; procIDs pick our
// drawing. A view class registered by name (RegisterControlClass) is an
// embedding user pane whose target carries the class's handler. The focus of a user pane is its embedded child with the focus
// part (SetKeyboardFocus), stepped by AdvanceKeyboardFocus.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_CTL_PLATCTL_H
#define PLATFORM_CTL_PLATCTL_H

#include <cstdint>
#include <functional>
#include <string>

#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"

namespace plat {

struct TXNObjectImpl;
using TXNObject = TXNObjectImpl*;
struct Control;
using ControlRef = Control*;

// Kinds by procID.
enum : int16_t {
  /// A bevel button (CreateBevelButtonControl): a face with a frame, drawn
  /// pressed while pressed or while its value is not 0; its title and
  /// content are the owner's to draw.
  kControlBevelButtonLargeBevelProc = 34,
  /// A slider: a thumb dragged along a track (vertical when taller than
  /// wide); a press on the track moves the thumb there and drags it.
  kControlSliderProc = 48,
  /// A progress bar: value within the range, or indeterminate.
  kControlProgressBarProc = 80,
  /// Tabs (CreateTabsControl): a row of tabs along the top of a pane. The
  /// value is the chosen tab (1-based), the maximum the number of tabs; a
  /// press released on an enabled tab chooses it and answers its number.
  kControlTabSmallProc = 129,
  kControlSeparatorLineProc = 144,
  kControlGroupBoxTextTitleProc = 160,
  kControlUserPaneProc = 256,
  kControlStaticTextProc = 288,
  kControlPushButtonProc = 368,
  kControlCheckBoxProc = 369,
  kControlRadioButtonProc = 370,
  /// A check box whose value flips when a press is released on it.
  kControlCheckBoxAutoToggleProc = 371,
  kControlScrollBarLiveProc = 386,
  /// A pop-up button. With a menu of its own ('omrf') it shows the text of
  /// the menu item its value names, and a press opens the menu there: a
  /// choice sets the value and answers kControlLabelPart.
  kControlPopupButtonProc = 401,
  /// A text view (HITextViewCreate): a text object drawn in its bounds.
  kControlTextViewProc = 912,
  /// A scroll view (HIScrollViewCreate): embeds the view it scrolls.
  kControlScrollViewProc = 913,
};

// Parts.
enum : int16_t {
  kControlNoPart = 0,
  /// A pop-up button's: an item of its menu was chosen.
  kControlLabelPart = 1,
  kControlEditTextPart = 5,
  kControlButtonPart = 10,
  kControlUpButtonPart = 20,
  kControlDownButtonPart = 21,
  kControlPageUpPart = 22,
  kControlPageDownPart = 23,
  kControlIndicatorPart = 129,
  kControlInactivePart = 255,
};

// Features.
enum : uint32_t { kControlSupportsEmbedding = 0x2, kControlSupportsLiveFeedback = 0x400 };

constexpr uint32_t kEventClassControl = FourCharCode("cntl");
enum : uint32_t {
  kEventControlHit = 1,
  kEventControlSimulateHit = 2,
  kEventControlHitTest = 3,
  kEventControlDraw = 4,
  kEventControlApplyBackground = 5,
  kEventControlApplyTextColor = 6,
  kEventControlSetFocusPart = 7,
  kEventControlGetFocusPart = 8,
  kEventControlActivate = 9,
  kEventControlDeactivate = 10,
  kEventControlSetCursor = 11,
  kEventControlContextualMenuClick = 12,
  kEventControlClick = 13,
  kEventControlTrack = 51,
  kEventControlGetScrollToHereStartPoint = 52,
  kEventControlGetIndicatorDragConstraint = 53,
  kEventControlIndicatorMoved = 54,
  kEventControlGhostingFinished = 55,
  kEventControlGetActionProcPart = 56,
};
/// The part of a control event (uint32).
constexpr uint32_t kEventParamControlPart = FourCharCode("cprt");

constexpr OSStatus errUnknownControl = -30584;
constexpr OSStatus controlPropertyNotFoundErr = -5603;
constexpr OSStatus errDataNotSupported = -30583;
constexpr uint32_t kControlPushButtonDefaultTag = FourCharCode("dflt");
/// A progress bar's one byte: 1 indeterminate.
constexpr uint32_t kControlProgressBarIndeterminateTag = FourCharCode("inde");
/// A static text's one byte: 1 wraps its text at its width.
constexpr uint32_t kControlStaticTextIsMultilineTag = FourCharCode("stim");
/// A pop-up button's own menu (a plat::MenuRef, pointer-sized): the
/// control disposes of it with itself, and of one it replaces.
constexpr uint32_t kControlPopupButtonOwnedMenuRefTag = FourCharCode("omrf");
/// A tab's label (ControlTabInfoRecV1), the part naming the tab.
constexpr uint32_t kControlTabInfoTag = FourCharCode("tabi");
/// The control an event is about (a control's serial, uint32).
constexpr uint32_t kEventParamControlRef = FourCharCode("ctrl");
/// The features a view of a registered class is made with (uint32).
constexpr uint32_t kEventParamControlFeatures = FourCharCode("cftr");
/// Sent to the control's target after SetControlVisibility changed it.
constexpr uint32_t kEventControlVisibilityChanged = 157;
/// The control moved into another window (never sent here: a control stays
/// in the window it was made in).
constexpr uint32_t kEventControlOwningWindowChanged = 159;
constexpr uint32_t kEventControlInitialize = 1000;
constexpr uint32_t kEventControlDispose = 1001;
constexpr int16_t kControlEntireControl = 0;

/// A rectangle in 32 bits (top, left, bottom, right).
struct CtlRect {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
  friend bool operator==(const CtlRect&, const CtlRect&) = default;
};

struct ControlFontStyleRec {
  int16_t flags = 0; ///< 1 font, 2 face, 4 size, 0x40 justification
  int16_t font = 0;
  int16_t size = 0;
  int16_t style = 0;
  int16_t just = 0; ///< 0 left, 1 centre, -1 right
};
constexpr int16_t kControlUseJustMask = 0x40;

using ControlActionProcPtr = void (*)(ControlRef control, int16_t part);

/// A control of the kind in the window (null: out of memory or an unknown
/// procID), hidden or visible, active; the value is pinned into the range.
ControlRef NewControl(WindowRef window, const CtlRect& bounds, const std::string& title,
                      bool visible, int32_t value, int32_t minimum, int32_t maximum,
                      int16_t procID, uint32_t refCon);
/// Sets and clears feature bits; clearing kControlSupportsEmbedding makes
/// an embedding view refuse children (EmbedControl fails).
OSStatus HIViewChangeFeatures(ControlRef control, uint32_t toSet, uint32_t toClear);
/// A user pane that tracks presses as a button does (its press answers
/// kControlButtonPart, HandleControlClick tracks it); off at creation.
void SetControlTracksPresses(ControlRef control, bool on);

/// The message a control's colour routine gets before the control draws
/// its text: the routine may set the port's fore colour (and answers 0
/// when it did).
constexpr int16_t kControlMsgApplyTextColor = 30;
using ControlColorProcPtr = OSStatus (*)(ControlRef control, int16_t message, int16_t depth, bool isColorDevice);
/// Installs (null: removes) the colour routine of a static text.
OSStatus SetControlColorProc(ControlRef control, ControlColorProcPtr proc);
/// A bevel button (thickness 2, large) in the window; behaviour 256 makes
/// it toggle its value when a press is released on it. Null on failure.
ControlRef CreateBevelButtonControl(WindowRef window, const CtlRect& bounds, uint16_t behavior);
constexpr uint16_t kControlBehaviorPushbutton = 0;
constexpr uint16_t kControlBehaviorToggles = 256;
/// Disposes of the control, its embedded controls and its event target.
void DisposeControl(ControlRef control);
/// Disposes of every control of the window, as the window's disposal
/// does on the system (call it before DisposeWindow).
void DisposeWindowControls(WindowRef window);
bool IsValidControlHandle(ControlRef control);
int16_t GetControlProcID(ControlRef control);
WindowRef GetControlOwner(ControlRef control);
uint32_t GetControlReference(ControlRef control);
OSStatus GetControlFeatures(ControlRef control, uint32_t* features);
EventTargetRef GetControlEventTarget(ControlRef control);

// Value, range, view size: the value stays pinned into the range.
int32_t GetControlValue(ControlRef control);
void SetControlValue(ControlRef control, int32_t value);
int32_t GetControlMinimum(ControlRef control);
void SetControlMinimum(ControlRef control, int32_t minimum);
int32_t GetControlMaximum(ControlRef control);
void SetControlMaximum(ControlRef control, int32_t maximum);
int32_t GetControlViewSize(ControlRef control);
void SetControlViewSize(ControlRef control, int32_t size);

void SetControlTitleWithCFString(ControlRef control, const std::string& utf8);
std::string CopyControlTitle(ControlRef control);
OSStatus SetControlFontStyle(ControlRef control, const ControlFontStyleRec& style);
ControlFontStyleRec GetControlFontStyle(ControlRef control);

/// Sets the pressed part; a change shows at once when the control is
/// visible.
void HiliteControl(ControlRef control, int16_t part);
int16_t GetControlHilite(ControlRef control);
OSStatus SetControlVisibility(ControlRef control, bool visible, bool draw);
bool IsControlVisible(ControlRef control);
OSStatus ActivateControl(ControlRef control);
OSStatus DeactivateControl(ControlRef control);
bool IsControlActive(ControlRef control);

/// The push button's 'dflt', the static text's 'stim' and the progress
/// bar's 'inde' (one byte each) are data here.
OSStatus SetControlData(ControlRef control, int16_t part, uint32_t tag, size_t size,
                        const void* data);
OSStatus GetControlData(ControlRef control, int16_t part, uint32_t tag, size_t size, void* data);
OSStatus SetControlProperty(ControlRef control, uint32_t creator, uint32_t tag, size_t size,
                            const void* data);
OSStatus GetControlProperty(ControlRef control, uint32_t creator, uint32_t tag, size_t size,
                            void* data);
OSStatus RemoveControlProperty(ControlRef control, uint32_t creator, uint32_t tag);

CtlRect GetControlBounds(ControlRef control);
void MoveControl(ControlRef control, int32_t h, int32_t v);
void SizeControl(ControlRef control, int32_t width, int32_t height);

// Embedding (user panes). A child moves with nothing: bounds stay in port
// coordinates.
OSStatus EmbedControl(ControlRef child, ControlRef parent);
ControlRef GetSuperControl(ControlRef control);
int32_t CountSubControls(ControlRef control);
ControlRef GetIndexedSubControl(ControlRef control, int32_t index); // 1-based
/// A change of focus sends ('cntl', kEventControlSetFocusPart) with the
/// new part to the control that loses it (part 0) and the one that gains
/// it.
OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, int16_t part);
ControlRef GetKeyboardFocus(WindowRef window);
/// Moves the window's focus to the next (or previous) visible active
/// control that takes the focus (buttons and user panes do not); false
/// when there is none.
bool AdvanceKeyboardFocus(WindowRef window, bool forward);

/// The front-most visible control of the window whose bounds hold the point
/// (port coordinates) and the part there; null and part 0 when none.
ControlRef FindControlUnderMouse(Point where, WindowRef window, int16_t* part);
/// The part of a visible active control at the point; 0 outside.
int16_t TestControl(ControlRef control, Point where);

/// The mouse for one tracking step: where it is (port coordinates) and
/// whether the button is still down.
using ControlTrackStep = std::function<bool(Point& where)>;
/// Tracks a press at where; answers the part the mouse was released in (0
/// outside the pressed part). The action procedure runs at every step
/// while the button is down (for the indicator only when the thumb moved).
int16_t HandleControlClick(ControlRef control, Point where, uint32_t modifiers,
                           ControlActionProcPtr action);

/// Draws the control into its window's port (nothing while hidden).
void Draw1Control(ControlRef control);

// Views --------------------------------------------------------------------------
//
// The view calls on the same controls: a frame is the control's bounds
// relative to its super control (the port's origin without one), and
// setting it moves the embedded controls along.

CtlRect HIViewGetFrame(ControlRef control);
void HIViewSetFrame(ControlRef control, const CtlRect& frame);
/// The control named by an event's kEventParamControlRef; null when none
/// or gone.
ControlRef GetEventControl(EventRef event);
void SetEventControl(Event& event, ControlRef control);

/// The size the control wants for its title (or text) in its font, at its
/// current origin, and the title's baseline below the top; errUnknownControl
/// for kinds without one (user panes, scroll bars).
OSStatus GetBestControlRect(ControlRef control, CtlRect* best, int16_t* baselineOffset);

/// A view class by name. Views made of it are embedding user panes; the
/// class handler runs on each view's target (user data: the view), first
/// for ('cntl', kEventControlInitialize) with kEventParamControlFeatures,
/// last for kEventControlDispose. paramErr for a name taken already or
/// empty.
OSStatus RegisterControlClass(const std::string& classID, EventHandlerProcPtr handler,
                              size_t count, const EventTypeSpec* list);
OSStatus UnregisterControlClass(const std::string& classID);
/// A hidden view of the class in the window; errUnknownControl for a class
/// never registered.
OSStatus CreateControlOfClass(const std::string& classID, WindowRef window, uint32_t features,
                              ControlRef* out);
/// The same, with parameters of the caller's on the initialisation event.
OSStatus CreateControlOfClass(const std::string& classID, WindowRef window, uint32_t features,
                              const std::function<void(Event&)>& initParameters, ControlRef* out);

// Tabs ---------------------------------------------------------------------------------
//
// The tabs lie side by side from 8 pixels in along the top 20 pixels of the
// bounds, each as wide as its label and 20 pixels more; the pane below them
// holds the content area 6 pixels inside its frame.

struct ControlTabInfoRecV1 {
  int16_t version = 1;
  int16_t iconSuiteID = 0;
  std::string name; ///< UTF-8
};
/// A hidden tabs control of count tabs with empty labels (size and
/// direction: small, north, the only ones drawn).
OSStatus CreateTabsControl(WindowRef window, const CtlRect& bounds, uint16_t size, uint16_t direction,
                           uint16_t count, ControlRef* out);
/// The content area in port coordinates.
OSStatus GetTabContentRect(ControlRef tabs, CtlRect* content);
/// tab: 1-based; a disabled tab cannot be chosen.
OSStatus SetTabEnabled(ControlRef tabs, int16_t tab, bool enabled);
/// The tab's rectangle in port coordinates; empty outside the tabs.
CtlRect GetTabBounds(ControlRef tabs, int16_t tab);

// Text and scroll views -------------------------------------------------------------
//
// A text view owns a text object (plat::txn) made without a window: the
// object's view is the view's bounds, and the destination moves along with
// them. The view's own handler (the last on its target) draws the object
// over its background colour, places the caret on a click
// (kEventControlClick with kEventParamMouseLocation in port coordinates,
// kEventParamKeyModifiers and kEventParamClickCount), takes the focus part
// to the object (TXNFocus) and hands it the keys and text it takes
// (TXNHandleEvent); the wheel scrolls its text by lines. A press on it
// is tracked by dragging the selection; it answers no hit.
//
// A scroll view embeds the view it scrolls and draws a scroll bar along
// its right edge (vertical) or bottom edge (horizontal) showing where its
// first text view's text stands, where its super view's bounds show it.

constexpr uint32_t kEventClassScrollable = FourCharCode("scrl");
constexpr uint32_t kEventScrollableInfoChanged = 2;
enum : uint32_t { kHIScrollViewOptionsVertScroll = 1, kHIScrollViewOptionsHorizScroll = 2 };

/// A hidden text view in the window with a text object of the frame
/// options (plat::txn's).
OSStatus HITextViewCreate(WindowRef window, uint32_t frameOptions, ControlRef* out);
/// The text view's object; null for other controls.
TXNObject HITextViewGetTXNObject(ControlRef view);
/// The colour filled under the text; null: nothing is filled.
OSStatus HITextViewSetBackgroundColor(ControlRef view, const RGBColor* colour);
/// A hidden scroll view in the window.
OSStatus HIScrollViewCreate(WindowRef window, uint32_t options, ControlRef* out);
/// The view's own visibility (IsControlVisible's), whatever its super
/// views' is.
bool HIViewIsLatentlyVisible(ControlRef control);
/// The view and every super view are visible.
bool HIViewIsVisible(ControlRef control);

/// The thumb and track geometry of a scroll bar or a slider (for drawing
/// and tests; a slider has no arrows).
struct ScrollBarGeometry {
  CtlRect track;
  CtlRect thumb; ///< empty when the bar shows none
  CtlRect up;
  CtlRect down;
};
ScrollBarGeometry GetScrollBarGeometry(ControlRef control);

/// The size box's resize: tracks from start (global) until release through
/// the same step source (global points here) and answers the new content
/// size pinned into limits (minimum width, height in top/left, maximum in
/// bottom/right); 0 x 0 when the mouse never moved. While it tracks, the
/// outline of the window's frame at that size shows above every window
/// (one-pixel overlay windows, gone when it returns).
void GrowWindow(WindowRef window, Point start, const CtlRect& limits, int32_t* width,
                int32_t* height);

} // namespace plat

#endif
