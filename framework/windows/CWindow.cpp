//===- framework/windows/CWindow.cpp - Kinds, building, showing, buttons ---===//
#include "framework/windows/CWindow.h"

#include <unordered_map>

#include "framework/drawing/CBrush.h"
#include "framework/layout/CExpressView.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/support/CException.h"
#include "framework/text/CString.h"
#include "framework/views/CPane.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindowBuilder.h"
#include "framework/windows/WindowControls.h"
#include "platform/win/PlatWin.h"

namespace Tarvo {

namespace {

/// The titles that windows made from layouts were given, kept until each
/// window's system window is made (main thread only, like the windows).
std::unordered_map<const CWindow*, CString>& LayoutTitles() {
  // Entries are keyed by address. BuildWindow erases an entry once the title is set and the
  // destructor erases any that is left, so a later window at the same address cannot inherit a
  // stale title.
  static std::unordered_map<const CWindow*, CString> titles;
  return titles;
}

// Property tag under which MakeOSWindow stores the CWindow pointer on the system window and
// OSWinToWindow reads it back.
constexpr uint32_t kWRef = plat::FourCharCode("WRef");

/// Throws a platform failure as a system error.
void WindowCheck(int32_t status) {
  // Zero is success; any other status is thrown, so callers can go straight on to the next step.
  if (status != 0)
    throw CSystemError(status);
}

/// Builder of "CWindow".
CWindowBuilder<CWindow>& Builder() {
  static CWindowBuilder<CWindow> builder("CWindow");
  return builder;
}

} // namespace

// A running process may supply its own signatures; without one the kind picks a fixed code, and
// kind 0 falls to the default "Twin". Signature 0 marks a system window as one of ours and is
// asked for again at each look-up, so it has to stay the same from MakeOSWindow to DisposeOSWindow
// or the window is no longer recognized.
uint32_t WindowSignature(int kind) {
  if (CProcess* process = CProcess::Get())
    return process->GetWindowSignature(kind);
  switch (kind) {
  case 1: return plat::FourCharCode("Tmvw");
  case 2: return plat::FourCharCode("Tctl");
  case 3: return plat::FourCharCode("Tpop");
  case 4: return plat::FourCharCode("Tcbx");
  default: return plat::FourCharCode("Twin");
  }
}

// The window's port ------------------------------------------------------------------------

plat::CGrafPtr CWindowOSPort::GetOSPort() const { return fWindow.GetOSPort(); }

void* CWindowOSPort::GetOSWindow() const { return fWindow.GetOSWindow(); }

// Before the system window is made, and after it is disposed of, there is no port to ask, so the
// bounds are empty. GetDrawBounds and GetVisibleRegion follow the same rule.
void CWindowOSPort::GetPortBounds(CRectL& bounds) const {
  if (GetOSPort() == nullptr)
    bounds = CRectL();
  else
    CWindowPort::GetPortBounds(bounds);
}

void CWindowOSPort::GetDrawBounds(CRectL& bounds) const {
  if (GetOSPort() == nullptr)
    bounds = CRectL();
  else
    CWindowPort::GetDrawBounds(bounds);
}

// The origin is the top left corner of the content region, not of the window's frame. Without a
// system window it is a default point.
CPointL CWindowOSPort::GetGlobalOrigin() const {
  if (fWindow.GetOSWindow() == nullptr)
    return CPointL();
  plat::Rect r;
  plat::GetWindowBounds(fWindow.GetOSWindow(), plat::kWindowContentRgn, &r);
  return CPointL(r.left, r.top);
}

void CWindowOSPort::GetVisibleRegion(CRegion& region) const {
  if (GetOSPort() == nullptr)
    region.SetEmpty();
  else
    CWindowPort::GetVisibleRegion(region);
}

void CWindowOSPort::FlushPortBuffer() {
  if (WindowRef w = fWindow.GetOSWindow())
    plat::FlushWindowBuffer(w, nullptr);
}

void CWindowOSPort::FlushPortBuffer(const CRegion& region) {
  // OSRgn is not const, hence the cast; the region is passed on for the flush.
  if (WindowRef w = fWindow.GetOSWindow())
    plat::FlushWindowBuffer(w, const_cast<CRegion&>(region).OSRgn());
}

// Construction ------------------------------------------------------------------------------

CWindow::CWindow(CExecutable* owner, long kind, CFlags<unsigned long> features,
                 const CWindowState& state, CObjID id, bool autoOpen)
    : CWindowPortHolder(*this),
      CContext(owner, fWindowPort, CRectL(),
               kView_Invisible | kView_Disabled | kView_InvalidOnActivate, id),
      CExecutable(owner, autoOpen, false),
      fKind(kind),
      fFeatures(features),
      fWindowState(state) {
  InitializeWindow();
}

// The layout supplies the kind here, with kWin_Document handed over as the default; everything
// else is left to the constructor below.
CWindow::CWindow(CExecutable* owner, CExpressView& view)
    : CWindow(owner, YvoWindowStyle(view, kWin_Document), view) {}

// CContext is given fWindowPort, so the port holder has to be constructed ahead of it. The system
// window is not made here: BuildWindow does that later, which is why the layout's title is put
// aside in LayoutTitles instead of going to SetTitle, which ignores a window without a system
// window.
CWindow::CWindow(CExecutable* owner, long kind, CExpressView& view)
    : CWindowPortHolder(*this),
      CContext(owner, fWindowPort, CRectL(),
               kView_Invisible | kView_Disabled | kView_InvalidOnActivate, YvoViewID(view)),
      CExecutable(owner, YvoWindowAutoOpen(view, false), false),
      fKind(kind),
      fWindowState(view) {
  fFeatures = YvoWindowFeatures(view, 0);
  InitializeWindow();
  YvoViewTips(view, *this);
  if (const CString title = YvoTitle(view, CString()); !title.IsEmpty())
    LayoutTitles()[this] = title;
}

void CWindow::InitializeWindow() {
  // Makes sure that the desktop exists before the window is used.
  CDesktop::Get(true);
  unsigned long f = fFeatures;
  // Tab stops imply the bullseye, and the bullseye implies the target. The order of the two tests
  // matters: a window given kWin_CanTabStop alone gains kWin_CanBullseye first and through it
  // kWin_CanTarget.
  if (f & kWin_CanTabStop)
    f |= kWin_CanBullseye;
  if (f & kWin_CanBullseye)
    f |= kWin_CanTarget;
  fFeatures = CFlags<unsigned long>(f);
  SetAutoDelete(f & kWin_AutoDelete);
  // The kind chooses the theme brush numbers that GetEraser uses for an active and an inactive
  // window. A document gets 5 and 6; a kind not listed gets 15 for both, so its background does
  // not change with activation.
  switch (fKind) {
  case kWin_Document:
    fActiveEraser = 5;
    fInactiveEraser = 6;
    break;
  case kWin_Alert:
    fActiveEraser = 3;
    fInactiveEraser = 4;
    break;
  case kWin_Dialog:
    fActiveEraser = 1;
    fInactiveEraser = 2;
    break;
  case kWin_Palette:
  case kWin_Toolbar:
  case kWin_Popup:
  case 11:
    fActiveEraser = 7;
    fInactiveEraser = 8;
    break;
  default: fActiveEraser = fInactiveEraser = 15; break;
  }
  fEventTarget = nullptr;
  fEventHandler = nullptr;
}

CWindow::~CWindow() {
  LayoutTitles().erase(this);
  DestructWindow();
}

// Close goes first so that an open window shuts down in the usual way. DisposeWindow then covers a
// window that was built but not opened, and returns at once if the system window is already gone.
// A subclass whose overrides must take part calls this from its own destructor, as CTipTag does,
// because by the time ~CWindow runs virtual calls no longer reach them.
void CWindow::DestructWindow() {
  Close();
  DisposeWindow();
}

CViewBuilderBase* CWindow::GetBuilder() { return &Builder(); }

// Building and disposal ----------------------------------------------------------------------

void CWindow::BuildWindow() {
  // Building twice is harmless: a window that has its system window is left as it is. DoOpen
  // relies on this for windows built ahead of opening.
  if (fOSWindow != nullptr)
    return;
  try {
    MakeWindow(fKind, fFeatures, nullptr, false);
    // The layout's title, unless the window is given one as it builds.
    if (auto title = LayoutTitles().find(this); title != LayoutTitles().end()) {
      SetTitle(title->second);
      LayoutTitles().erase(title);
    }
    ApplyWindowState();
    DoBuild();
  } catch (...) {
    // A failure once fOSWindow is set takes the half-built window down again, so fOSWindow is null
    // when the exception reaches the caller.
    DisposeWindow();
    throw;
  }
}

// Translates the kind and features into the three things the system window needs: a window class,
// the state bits in fState and the window attributes. The kind overrides features that do not suit
// it. For example, kWin_Document with just kWin_CanClose also becomes movable and collapsible,
// gets the close and collapse boxes, and is placed behind the palettes.
void CWindow::MakeWindow(long kind, CFlags<unsigned long> features, CWindow* owner,
                         bool behindOwner) {
  const unsigned long f = features;
  bool close = f & kWin_CanClose, move = f & kWin_CanMove, size = f & kWin_CanSize;
  // A size box and live resizing mean nothing without kWin_CanSize, so both are dropped when it is
  // missing.
  bool sizeBox = size && (f & kWin_HasSizeBox), live = size && (f & kWin_LiveResize);
  bool zoom = f & kWin_CanZoom, collapse = f & kWin_CanCollapse;
  bool disableOwner = f & kWin_DisableOwner, dropFiles = f & kWin_DropFiles;

  uint32_t windowClass = plat::kPlainWindowClass;
  uint32_t classBits = 0;
  // The starting layer is the front; kinds that must stay below others change it in the switch.
  enum { kFront, kBehindPlacement, kBehindPalettes, kBack } layer = kFront;
  switch (kind) {
  case kWin_Document:
  case kWin_DocumentSeamless:
    windowClass = plat::kDocumentWindowClass;
    move = collapse = true;
    layer = kBehindPlacement;
    break;
  case kWin_Alert:
    windowClass = move ? plat::kMovableAlertWindowClass : plat::kAlertWindowClass;
    classBits = kStateModal;
    close = size = sizeBox = live = zoom = collapse = false;
    disableOwner = true;
    break;
  case kWin_Dialog:
    windowClass = move ? plat::kMovableModalWindowClass : plat::kModalWindowClass;
    classBits = kStateModal;
    close = zoom = collapse = false;
    disableOwner = true;
    // A dialog that cannot be moved cannot be resized either.
    if (!move)
      size = sizeBox = live = false;
    break;
  case kWin_Palette:
    windowClass = plat::kFloatingWindowClass;
    classBits = kStateFloating;
    move = collapse = true;
    layer = kBehindPalettes;
    break;
  case kWin_Toolbar:
    windowClass = plat::kToolbarWindowClass;
    classBits = kStateFloating;
    close = move = size = sizeBox = live = zoom = collapse = disableOwner = false;
    layer = kBehindPalettes;
    break;
  case kWin_Popup:
    windowClass = plat::kHelpWindowClass;
    classBits = kStatePopup;
    close = move = size = sizeBox = live = zoom = collapse = disableOwner = false;
    break;
  case 11:
    windowClass = plat::kUtilityWindowClass;
    classBits = kStateUtility;
    move = collapse = true;
    layer = kBehindPalettes;
    break;
  case 9:
  case 13:
    windowClass = plat::kOverlayWindowClass;
    classBits = kStateOverlay;
    break;
  case 10:
  case 14: windowClass = plat::kSimpleWindowClass; break;
  default:
    windowClass = plat::kPlainWindowClass;
    layer = kBack;
    break;
  }

  // Where the new window goes.
  WindowRef behind = nullptr;
  bool front = layer == kFront;
  // With an owner, the new window goes directly behind it or directly in front of it. In front
  // means behind whatever window precedes the owner; if none does, the owner is frontmost and the
  // new window goes to the very front.
  if (owner != nullptr && layer != kBack && owner->GetOSWindow() != nullptr) {
    behind = behindOwner ? owner->GetOSWindow() : MacWindowInFront(owner->GetOSWindow(), false);
    front = behind == nullptr;
  } else if (layer == kBehindPlacement) {
    // The search returns the rearmost popup, modal or floating window, so a new document lands
    // below those and above the other documents. With the order popup, palette, document A, it
    // goes behind the palette and in front of A. With behindOwner the plain windows count too, and
    // it goes behind A.
    behind = FindMacWindow(false, false, false, true, true, true, behindOwner);
    front = behind == nullptr;
  } else if (layer == kBehindPalettes) {
    // Floating windows are left out unless behindOwner is set, so a new palette goes below popups
    // and modal windows but in front of the palettes already there.
    behind = FindMacWindow(false, false, false, true, true, behindOwner, false);
    front = behind == nullptr;
  }

  // The bits are stored before MakeOSWindow runs, because it reads them to decide on the owner
  // group and on modality.
  uint32_t state = classBits;
  if (close)
    state |= kStateCloseBox;
  if (move)
    state |= kStateCanMove;
  if (size)
    state |= kStateCanSize;
  if (sizeBox)
    state |= kStateSizeBox;
  if (live)
    state |= kStateLiveResize;
  if (zoom)
    state |= kStateZoomBox;
  if (collapse)
    state |= kStateCollapseBox;
  if (disableOwner)
    state |= kStateDisablesOwner;
  if (dropFiles)
    state |= kStateDropFiles;
  fState = state;

  uint32_t attributes = plat::kWindowFrameworkScaledAttribute;
  if (kind == kWin_DocumentSeamless)
    attributes |= plat::kWindowUnifiedTitleAndToolbarAttribute;
  if (close)
    attributes |= plat::kWindowCloseBoxAttribute;
  if (zoom)
    attributes |= plat::kWindowFullZoomAttribute;
  if (collapse)
    attributes |= plat::kWindowCollapseBoxAttribute;

  if (sizeBox)
    AddWindowSizeBox(*this, live);
  MakeOSWindow(windowClass, attributes, behind, front);
  // Targeting follows the features and is switched off again in DisposeWindow.
  SetTargeting(f & kWin_CanTarget, f & kWin_CanBullseye, f & kWin_CanTabStop);
}

void CWindow::MakeOSWindow(uint32_t windowClass, uint32_t attributes, WindowRef behind,
                           bool front) {
  SetBit(kSeen | kEnabled | kCapable | kInvalidOnActivate, true);
  fHotKeys.clear();
  fPushButtons.clear();
  // The owner is looked up anew for each system window, since DisposeOSWindow forgets it.
  fOSOwner = EnclosingOSWindowOwner();
  fState &= ~(0x800000u | kStateOwnGroup);

  WindowRef w = nullptr;
  // The window starts as a 100 by 100 square far off the screen; BuildWindow applies the real
  // window state afterwards.
  WindowCheck(plat::CreateNewWindow(windowClass, attributes, plat::Rect{-16000, -16000, -15900, -15900},
                              &w));
  // Stored before any further step that can throw, so that the handler in BuildWindow finds the
  // window and disposes of it.
  fOSWindow = w;
  // OSWinIsWindow recognizes our windows by this value. The property set further down carries the
  // pointer itself, so OSWinToWindow works once both are in place.
  plat::SetWRefCon(w, WindowSignature(0));
  // When front is false and behind is null, as for the kBack layer, the window goes behind all
  // others.
  if (front)
    plat::BringToFront(w);
  else
    plat::SendBehind(w, behind);

  // Floating, utility, popup and modal windows are tied to their owner, provided that the owner is
  // one of ours. kStateOwnGroup records the tie so that DisposeOSWindow undoes it just where it
  // was made.
  if (OSWinIsWindow(fOSOwner) && (fState & (kStateFloating | kStateUtility | kStatePopup |
                                            kStateModal))) {
    plat::SetWindowOwner(w, fOSOwner);
    fState |= kStateOwnGroup;
  }
  fOSPort = plat::GetWindowPort(w);
  // The pointer is stored as a CWindow and must be read back as one: the class has several bases,
  // and a cast from void to another of them would give a wrong address.
  WindowCheck(plat::SetWindowProperty(w, WindowSignature(0), kWRef, this));
  if (fState & kStateModal)
    plat::SetWindowModality(w, plat::kWindowModalityAppModal, nullptr);

  // The standard handler is installed first. Carbon calls the handler installed last before
  // earlier ones, so CWindowHandlerProc sees an event first and can leave it to the standard
  // handler.
  fEventTarget = plat::GetWindowEventTarget(w);
  WindowCheck(plat::InstallStandardEventHandler(fEventTarget));
  static const plat::EventTypeSpec kTypes[] = {
      {plat::kEventClassKeyboard, 1},  {plat::kEventClassKeyboard, 2},
      {plat::kEventClassKeyboard, 3},  {plat::kEventClassKeyboard, 4},
      {plat::kEventClassKeyboard, 5},  {plat::kEventClassKeyboard, 6},
      {plat::kEventClassMouse, 1},     {plat::kEventClassMouse, 2},
      {plat::kEventClassMouse, 5},     {plat::kEventClassMouse, 6},
      {plat::kEventClassMouse, 10},    {plat::kEventClassTextInput, 1},
      {plat::kEventClassTextInput, 2}, {plat::kEventClassTextInput, 3},
      {plat::kEventClassTextInput, 4}, {plat::kEventClassTextInput, 5},
      {plat::kEventClassTextInput, 6}, {plat::kEventClassWindow, 1},
      {plat::kEventClassWindow, 2},    {plat::kEventClassWindow, 5},
      {plat::kEventClassWindow, 6},    {plat::kEventClassWindow, 7},
      {plat::kEventClassWindow, 24},   {plat::kEventClassWindow, 25},
      {plat::kEventClassWindow, 26},   {plat::kEventClassWindow, 27},
      {plat::kEventClassWindow, 28},   {plat::kEventClassWindow, 29},
      {plat::kEventClassWindow, 30},   {plat::kEventClassWindow, 31},
      {plat::kEventClassWindow, 32},   {plat::kEventClassWindow, 33},
      {plat::kEventClassWindow, 34},   {plat::kEventClassWindow, 35},
      {plat::kEventClassWindow, 36},   {plat::kEventClassWindow, 37},
      {plat::kEventClassWindow, 38},   {plat::kEventClassWindow, 40},
      {plat::kEventClassWindow, 66},   {plat::kEventClassWindow, 67},
      {plat::kEventClassWindow, 68},   {plat::kEventClassWindow, 69},
      {plat::kEventClassWindow, 70},   {plat::kEventClassWindow, 71},
      {plat::kEventClassWindow, 72},   {plat::kEventClassWindow, 73},
      {plat::kEventClassWindow, 74},   {plat::kEventClassWindow, 75},
      {plat::kEventClassWindow, 76},   {plat::kEventClassWindow, 77},
      {plat::kEventClassWindow, 78},   {plat::kEventClassWindow, 79},
      {plat::kEventClassWindow, 80},   {plat::kEventClassWindow, 81},
      {plat::kEventClassWindow, 82},   {plat::kEventClassWindow, 83},
      {plat::kEventClassWindow, 85},   {plat::kEventClassWindow, 128},
      {plat::kEventClassWindow, 129},  {plat::kEventClassWindow, 200},
      {plat::kEventClassWindow, 201},  {plat::kEventClassWindow, 1013},
  };
  // The handler receives this window as its data, so it has to be removed before the object goes
  // away; fEventHandler is kept for that.
  WindowCheck(plat::InstallEventHandler(fEventTarget, CWindowHandlerProc,
                                  sizeof kTypes / sizeof kTypes[0], kTypes, this,
                                  &fEventHandler));
  CalcFrameDelta();
}

// The order matters. Hide needs fState and the system window to re-enable the owner and leave the
// modal state, the children are deleted while the system window still exists, and DisposeOSWindow
// comes last because it clears every state bit.
void CWindow::DisposeWindow() {
  if (fOSWindow == nullptr)
    return;
  Hide();
  SetTargeting(false, false, false);
  DoDispose();
  DeleteAllChildren();
  SetVacant();
  DisposeOSWindow();
}

void CWindow::DisposeOSWindow() {
  // The lists hold plain pointers to panes that they do not own, so clearing them deletes nothing.
  fHotKeys.clear();
  fPushButtons.clear();
  if (fOSWindow != nullptr) {
    // The observer, the event handler and the property all refer to this object and are taken off
    // before the system window is disposed of.
    if (fObserver != nullptr) {
      plat::RemoveBeforeWaitingObserver(fObserver);
      fObserver = nullptr;
    }
    if (fEventHandler != nullptr)
      plat::RemoveEventHandler(fEventHandler);
    plat::RemoveWindowProperty(fOSWindow, WindowSignature(0), kWRef);
    if ((fState & kStateOwnGroup) && fOSOwner != nullptr)
      plat::SetWindowOwner(fOSWindow, nullptr);
    plat::DisposeWindow(fOSWindow);
  }
  // The desktop must not keep a pointer to a window that is going away. The desktop is not created
  // just for this check.
  if (CDesktop* desktop = CDesktop::Get(false))
    if (desktop->DragWindow() == this)
      desktop->SetDragWindow(nullptr);
  fOSWindow = nullptr;
  fOSOwner = nullptr;
  fOSPort = nullptr;
  fObserver = nullptr;
  // This also drops kStateRaisedModal, so a modal window must have been through Hide by now or the
  // desktop's modal state would not be left.
  fState = 0;
  fFrameDelta = CRectL();
  fEventTarget = nullptr;
  fEventHandler = nullptr;
}

// A window that has its system window already keeps its content as it is.
void CWindow::OpenFromDefinition(const char* text) {
  if (GetOSWindow() == nullptr)
    CExpressView().BuildWindow(text, *this);
  Open();
}

void CWindow::OpenFromBlock(const CBlock& block) {
  if (GetOSWindow() == nullptr)
    CExpressView().BuildWindowFromBlock(block, *this);
  Open();
}

void CWindow::OpenFromResourceID(short id) {
  if (GetOSWindow() == nullptr)
    CExpressView().BuildWindowFromResourceID(id, *this);
  Open();
}

void CWindow::OpenFromResourceName(const char* name) {
  if (GetOSWindow() == nullptr)
    CExpressView().BuildWindowFromResourceName(name, *this);
  Open();
}

// Opening and closing ---------------------------------------------------------------------------

void CWindow::DoOpen() {
  // Runs the base class first, then builds, initializes and shows the window. An exception from
  // any of these later steps closes the window again and is passed on to the caller.
  CExecutable::DoOpen();
  try {
    BuildWindow();
    if (!IsInitialized())
      InitializeHierarchy();
    // A floating window takes over whether hot keys are shown from its owner, so that both start
    // out alike.
    if ((fState & kStateFloating))
      if (CWindow* owner = GetOwnerWindow())
        SetHotKeysShown(owner->AreHotKeysShown());
    if (!(static_cast<unsigned long>(fFeatures) & kWin_OpenHidden)) {
      // The other program in front, read before this window asks to be
      // active: it is given the front back when the alert closes.
      const unsigned long front = fKind == kWin_Alert ? plat::ForeignActiveWindow() : 0;
      // The program comes to the front before the alert shows: coming to
      // the front activates again the window that was active when the
      // program went to the back, and done after the alert's activation it
      // would take the keys (Return for the default button) from the alert.
      CProcess* process = fKind == kWin_Alert ? CProcess::Get() : nullptr;
      if (process != nullptr) {
        fPreviousFront = front;
        process->MakeFrontProcess(false);
      }
      OpenDisplay();
      if (process != nullptr)
        plat::ActivateFrontProcess();
    }
  } catch (...) {
    // DoClose disposes of the window and, for an alert that had already taken the front, also
    // gives the front back to the other program.
    DoClose();
    throw;
  }
}

void CWindow::OpenDisplay() {
  Activate();
  // A popup keeps the place it was given, as the help tip's tag needs; other kinds are positioned
  // automatically.
  if (fKind != kWin_Popup)
    AutoPosition(2);
  Show();
  Select();
  UpdateAll();
  // The keyboard goes to the initial tab stop if that is a view other than the window, and
  // otherwise to the window itself if it can be the bullseye. Floating, utility and popup windows
  // are left out by TargetOnActivate.
  if (TargetOnActivate() && IsAble()) {
    if (CView* stop = InitTabStop(); stop != nullptr && stop != this)
      stop->PassFocusIn(true);
    else if (CanBullseye())
      BecomeBullseyeWithSelect(false);
  }
}

// The window may close if its target agrees to give up the keyboard; false is passed on as the
// refusal.
bool CWindow::ConfirmClose() { return RetireTarget(false); }

void CWindow::DoClose() {
  // The other program that was in front when the alert opened gets the
  // front back; after an alert over one of our own windows the window
  // manager activates whichever of ours comes next.
  const unsigned long front = fPreviousFront;
  // The value is copied and cleared before the window is disposed of, so a repeated close does not
  // activate the other program a second time.
  fPreviousFront = 0;
  DisposeWindow();
  plat::ActivateForeignWindow(front);
  CExecutable::DoClose();
}

// Showing, selection and activation ----------------------------------------------------------------

CWindow::EClass CWindow::ClassOf(uint32_t state) {
  // The tests run in order of precedence: a state with both the popup and the modal bit is a
  // popup. Utility and overlay windows have no class here and count as plain, which is why several
  // callers test kStateUtility separately.
  if (state & kStatePopup)
    return kClassPopup;
  if (state & kStateModal)
    return kClassModal;
  if (state & kStateFloating)
    return kClassFloating;
  return kClassPlain;
}

void CWindow::Show() {
  // kStateRaisedModal keeps the desktop's modal state balanced. Show, Show, Hide enters it once
  // and leaves it once, because the second Show finds the bit already set.
  if ((fState & kStateModal) && !(fState & kStateRaisedModal)) {
    CDesktop::Get(true)->EnterModalState();
    fState |= kStateRaisedModal;
  }
  if (fState & kStateDisablesOwner)
    DisableOwner();
  CView::Show();
  if (fOSWindow != nullptr)
    plat::ShowWindow(fOSWindow);
}

// The owner is enabled first, so that it can take over when the next window is activated below.
void CWindow::Hide() {
  EnableOwner();
  SetCanTarget(false);
  SetCanBullseye(false);
  SaveDisplay();
  if (fOSWindow != nullptr) {
    // Read before the window is hidden, since afterwards the answer would be false in every case.
    const bool wasVisible = plat::IsWindowVisible(fOSWindow);
    const EClass cls = ClassOf(fState);
    // ShowHide changes visibility without touching the order or the activation of other windows,
    // which is what a floating or utility window needs. HideWindow is the ordinary path for the
    // rest.
    if (cls == kClassFloating || (fState & kStateUtility))
      plat::ShowHide(fOSWindow, false);
    else
      plat::HideWindow(fOSWindow);
    CDesktop* desktop = CDesktop::Get(true);
    // When a visible plain window goes away outside a modal state, the frontmost visible plain
    // window left is activated here. The search cannot return this window, because it has already
    // been hidden.
    if (wasVisible && cls == kClassPlain && !desktop->InModalState())
      if (CWindow* next =
              OSWinToWindow(FindMacWindow(true, true, false, false, false, false, true))) {
        Deactivate();
        plat::HiliteWindow(next->GetOSWindow(), true);
        next->Activate();
      }
  }
  CView::Hide();
  Deactivate();
  // The bit is cleared before the desktop leaves the modal state, so whatever that sets off
  // already finds this window no longer raised.
  if (fState & kStateRaisedModal) {
    fState &= ~kStateRaisedModal;
    CDesktop::Get(true)->LeaveModalState();
  }
}

void CWindow::Select() {
  if (fOSWindow == nullptr)
    return;
  if (!IsVisible())
    Show();
  // A window that is already in front of its class needs no reordering and is activated directly;
  // otherwise the window manager is asked to bring it forward.
  if (IsSelected())
    Activate();
  else
    plat::SelectWindow(fOSWindow);
}

// Selected means frontmost among the visible windows of its class. A modal window is held to more:
// apart from popups, it must be in front of everything, foreign windows included. While the
// desktop is in a modal state, plain and floating windows do not count as selected, and a visible
// popup always does.
bool CWindow::IsSelected() const {
  if (fOSWindow == nullptr || !IsVisible())
    return false;
  const EClass cls = ClassOf(fState);
  if (cls == kClassPopup)
    return true;
  if (cls == kClassModal)
    return FindMacWindow(true, true, true, false, true, true, true) == fOSWindow;
  CDesktop* desktop = CDesktop::Get(false);
  if (desktop != nullptr && desktop->InModalState())
    return false;
  if (cls == kClassFloating)
    return FindMacWindow(true, true, false, false, false, true, true) == fOSWindow;
  return FindMacWindow(true, true, false, false, false, false, true) == fOSWindow;
}

// Unlike IsSelected, this asks for the program to be in front and lets several windows be active
// at once. With palettes P and Q over documents A and B, both palettes and A should be active, but
// B should not. In a modal state just the front modal window and visible popups qualify.
bool CWindow::ShouldBeActive() const {
  if (fOSWindow == nullptr || !IsVisible())
    return false;
  CProcess* process = CProcess::Get();
  if (process != nullptr && !process->IsFrontProcess())
    return false;
  const EClass cls = ClassOf(fState);
  if (cls == kClassPopup)
    return true;
  CDesktop* desktop = CDesktop::Get(false);
  if (desktop != nullptr && desktop->InModalState())
    return cls == kClassModal && FindMacWindow(true, true, true, false, true, true, true) == fOSWindow;
  if (cls == kClassFloating || (fState & kStateUtility))
    return true;
  if (cls == kClassModal)
    return FindMacWindow(true, true, true, false, true, true, true) == fOSWindow;
  return FindMacWindow(true, true, false, false, false, false, true) == fOSWindow;
}

void CWindow::SetHighlight(bool on) {
  if (fOSWindow != nullptr)
    plat::HiliteWindow(fOSWindow, on);
}

void CWindow::Activate() {
  SetHighlight(true);
  CView::Activate();
  // The keyboard target is taken after the view is active, and by windows whose class takes it.
  // The menu bar is updated afterwards so that it sees the new target.
  if (TargetOnActivate() && IsVisible() && IsAble()) {
    BecomeTarget(true);
    UpdateMenuBar(false, true);
  }
}

void CWindow::Deactivate() {
  CView::Deactivate();
  SetHighlight(false);
}

void CWindow::ActivateAndFocus() {
  Activate();
  if (TargetOnActivate() && IsVisible() && IsAble())
    BecomeTarget(true);
}

// Floating, utility and popup windows leave the keyboard with the window they float over when they
// become active.
bool CWindow::TargetOnActivate() const {
  return !(fState & (kStateFloating | kStateUtility | kStatePopup));
}

bool CWindow::WantsSelectClicks() const { return fState & (kStateFloating | kStateUtility); }

void CWindow::DoShow() {
  CView::DoShow();
  // AddPushButton and RemovePushButton skip this update while the window is hidden, so it is made
  // up for here.
  UpdateDefaultButton();
}

void CWindow::DoEnable() {
  CView::DoEnable();
  UpdateMenuBar(false, true);
}

void CWindow::DoDisable() {
  CView::DoDisable();
  UpdateMenuBar(false, true);
}

void CWindow::DoActivate() {
  CView::DoActivate();
  UpdateMenuBar(false, true);
}

void CWindow::DoDeactivate() {
  CView::DoDeactivate();
  UpdateMenuBar(false, true);
}

void CWindow::UpdateMenuBar(bool a, bool b) {
  // Without a desktop there is no menu bar to update, and none is created for it.
  if (CDesktop* desktop = CDesktop::Get(false))
    desktop->UpdateMenuBar(a, b);
}

// Modality and the disabling of the owner are switched together. The desktop's own modal state is
// not entered here but in Show, which looks at the bit set here.
void CWindow::SetModal(bool on) {
  if (on)
    fState |= kStateModal | kStateDisablesOwner;
  else
    fState &= ~(kStateModal | kStateDisablesOwner);
  if (fOSWindow != nullptr)
    plat::SetWindowModality(fOSWindow,
                            on ? plat::kWindowModalityAppModal : plat::kWindowModalityNone,
                            nullptr);
}

// Suspend and resume ------------------------------------------------------------------------------

void CWindow::DoSuspend() {
  // Notes whether the window was active and, for a floating window, whether it was visible, so
  // that DoResume can restore just that. Activity is recorded first because Hide deactivates the
  // window. The else branches clear marks left from earlier. Utility windows are not touched.
  if (!(fState & kStateUtility)) {
    if (IsActive()) {
      fState |= kStateSuspendActive;
      Deactivate();
    } else {
      fState &= ~kStateSuspendActive;
    }
    if ((fState & kStateFloating) && IsVisible()) {
      fState |= kStateSuspendVisible;
      Hide();
    } else {
      fState &= ~kStateSuspendVisible;
    }
  }
  CExecutable::DoSuspend();
}

void CWindow::DoResume(bool flag) {
  CExecutable::DoResume(flag);
  if (fState & kStateUtility)
    return;
  // Shown before it is activated, reversing DoSuspend. A palette that was visible and active comes
  // back as both; one that was already hidden at suspension stays hidden.
  if ((fState & kStateFloating) && (fState & kStateSuspendVisible))
    Show();
  if (fState & kStateSuspendActive)
    Activate();
  fState &= ~(kStateSuspendActive | kStateSuspendVisible);
}

// Features and modes -------------------------------------------------------------------------------

void CWindow::SetFillOnlyMode(bool on) {
  // An unchanged mode returns early and so avoids a needless repaint.
  if (on == IsFillOnlyMode())
    return;
  fState = on ? (fState | kStateFillOnly) : (fState & ~kStateFillOnly);
  // The new mode is drawn and flushed at once instead of waiting for the next update. In this mode
  // DrawView paints the background and skips the views.
  if (fOSWindow != nullptr && IsVisible()) {
    InvalidateAll();
    UpdateAll();
    fWindowPort.FlushPortBuffer();
  }
}

// Applies the same implications as InitializeWindow. On a built window just the size box and the
// zoom box are changed, each after a comparison with fState, so setting the same features again
// neither adds a second size box nor deletes the present one.
void CWindow::SetFeatures(CFlags<unsigned long> features) {
  unsigned long f = features;
  if (f & kWin_CanTabStop)
    f |= kWin_CanBullseye;
  if (f & kWin_CanBullseye)
    f |= kWin_CanTarget;
  fFeatures = CFlags<unsigned long>(f);
  const bool size = f & kWin_CanSize;
  const bool sizeBox = size && (f & kWin_HasSizeBox);
  const bool zoom = f & kWin_CanZoom;
  if (fOSWindow != nullptr) {
    if (sizeBox != ((fState & kStateSizeBox) != 0)) {
      if (sizeBox)
        AddWindowSizeBox(*this, fState & kStateLiveResize);
      else
        delete FindChildPane(kID_SizeBox.ID(), false);
    }
    if (zoom != ((fState & kStateZoomBox) != 0))
      plat::ChangeWindowAttributes(fOSWindow, zoom ? plat::kWindowFullZoomAttribute : 0,
                                   zoom ? 0 : plat::kWindowFullZoomAttribute);
  }
  // Replaces the three bits handled here and keeps the others, including those for modality and
  // suspension.
  fState = (fState & ~(kStateCanSize | kStateSizeBox | kStateZoomBox)) |
           (size ? kStateCanSize : 0u) | (sizeBox ? kStateSizeBox : 0u) |
           (zoom ? kStateZoomBox : 0u);
}

// Both places are set: fState describes the present window, and MakeWindow derives the state from
// fFeatures when the window is built again.
void CWindow::SetDropFiles(bool on) {
  fState = on ? (fState | kStateDropFiles) : (fState & ~kStateDropFiles);
  fFeatures.Set(kWin_DropFiles, on);
}

void CWindow::GetTitle(CString& title) const {
  title = fOSWindow != nullptr ? CString::FromUTF8(plat::CopyWindowTitle(fOSWindow)) : CString();
}

// Has no effect before the system window exists. The conversion works on a copy, so the caller's
// string stays as it was.
void CWindow::SetTitle(const CString& title) {
  if (fOSWindow == nullptr)
    return;
  CString resolved(title);
  resolved.ConvertZString();
  plat::SetWindowTitle(fOSWindow, resolved.UTF8String());
}

// Look-ups -----------------------------------------------------------------------------------------

CWindow* CWindow::GetOwnerWindow() const { return OSWinToWindow(fOSOwner); }

WindowRef CWindow::OSWindowTarget() {
  return fOSWindow != nullptr ? fOSWindow : CMessenger::OSWindowTarget();
}

WindowRef CWindow::OSWindowOwner() {
  return fOSWindow != nullptr ? fOSWindow : CMessenger::OSWindowOwner();
}

CExecutable* CWindow::DefaultWindowOwner() { return CExecutable::DefaultWindowOwner(); }

// Validity is tested before the reference value is read, so a stale pointer is turned away first.
// A window of another origin fails the signature test.
bool CWindow::OSWinIsWindow(WindowRef window) {
  return window != nullptr && plat::IsValidWindowPtr(window) &&
         plat::GetWRefCon(window) == WindowSignature(0);
}

// Returns null for null, for foreign windows and for a window whose property is not set yet or
// already removed, so callers can pass whatever the window list gives them.
CWindow* CWindow::OSWinToWindow(WindowRef window) {
  if (!OSWinIsWindow(window))
    return nullptr;
  void* value = nullptr;
  if (plat::GetWindowProperty(window, WindowSignature(0), kWRef, &value) != 0)
    return nullptr;
  return static_cast<CWindow*>(value);
}

// Walks the window list from front to back. With firstOnly the result is the frontmost match,
// without it the rearmost. For the order popup, palette, document and a search for popups and
// floaters, the first form gives the popup and the second the palette. Windows that are not ours
// match through others alone, and no match gives null.
WindowRef CWindow::FindMacWindow(bool firstOnly, bool visibleOnly, bool others, bool popups,
                                 bool modals, bool floaters, bool plains) {
  WindowRef found = nullptr;
  for (WindowRef w = plat::GetWindowList(); w != nullptr; w = plat::GetNextWindow(w)) {
    if (visibleOnly && !plat::IsWindowVisible(w))
      continue;
    bool match = false;
    if (CWindow* window = OSWinToWindow(w)) {
      switch (ClassOf(window->fState)) {
      case kClassPopup: match = popups; break;
      case kClassModal: match = modals; break;
      case kClassFloating: match = floaters; break;
      case kClassPlain: match = plains; break;
      }
    } else {
      match = others;
    }
    if (!match)
      continue;
    found = w;
    if (firstOnly)
      break;
  }
  return found;
}

// Returns the nearest window in front of the given one, skipping hidden ones if visibleOnly is
// set. Null means either that nothing is in front of it or that the window is not in the list.
WindowRef CWindow::MacWindowInFront(WindowRef window, bool visibleOnly) {
  WindowRef previous = nullptr;
  for (WindowRef w = plat::GetWindowList(); w != nullptr; w = plat::GetNextWindow(w)) {
    if (w == window)
      return previous;
    if (!visibleOnly || plat::IsWindowVisible(w))
      previous = w;
  }
  return nullptr;
}

CWindow* CWindow::WindowFromPoint(const CPointL& global) {
  WindowRef w = nullptr;
  const short part = plat::FindWindow(global.ToOS(), &w);
  // The part codes from inContent upward lie in a window, so a point on the title bar or frame
  // counts as well. CView::ViewFromPoint is stricter and accepts the content alone.
  return part >= plat::inContent ? OSWinToWindow(w) : nullptr;
}

void CWindow::UpdateAllWindows() {
  // The windows are collected before any is drawn, so drawing that changes the window order does
  // not disturb the walk through the list.
  std::vector<CWindow*> windows;
  for (WindowRef w = plat::GetWindowList(); w != nullptr; w = plat::GetNextWindow(w))
    if (CWindow* window = OSWinToWindow(w); window != nullptr && plat::IsWindowVisible(w))
      windows.push_back(window);
  for (CWindow* window : windows)
    if (OSWinToWindow(window->GetOSWindow()) == window)
      window->UpdateAll();
}

CMessenger* CWindow::SubLocate(CObjID id) {
  // A window is both a view and an executable. The views are searched first, so a view wins if the
  // same ID exists on both sides.
  if (CMessenger* m = CView::SubLocate(id))
    return m;
  return CExecutable::SubLocate(id);
}

// Drawing --------------------------------------------------------------------------------------------

void CWindow::DrawView(const CRegion& region) {
  if (IsFillOnlyMode())
    PaintContent(region);
  else
    CView::DrawView(region);
}

const CBrush& CWindow::GetEraser(CPointL* alignment) const {
  if (alignment != nullptr)
    *alignment = CPointL(0, 0);
  // Windows with the same number share a brush: active documents all use number 5 and inactive
  // ones number 6. The vector holds pointers, so a returned reference stays valid when the vector
  // grows.
  const int16_t number = IsActive() ? fActiveEraser : fInactiveEraser;
  // One brush per theme brush, kept for the process: windows share them.
  static auto* made = new std::vector<std::pair<int16_t, CBrush*>>();
  for (auto& m : *made)
    if (m.first == number)
      return *m.second;
  made->emplace_back(number, new CBrush(kDrawTheme_Brush, number, 0, 0, 0, kDrawMode_Copy));
  return *made->back().second;
}

// The region is recorded both in the context and in the system's update region. The conversion to
// draw coordinates changes its argument, so it is done on a copy.
void CWindow::InvalidateContext(const CRegion& region) {
  CContext::InvalidateContext(region);
  if (fOSWindow != nullptr && IsVisible()) {
    CRegion r(region);
    fWindowPort.PortToDraw(r);
    plat::InvalWindowRgn(fOSWindow, r.OSRgn());
    InstallObserver();
  }
}

void CWindow::ValidateContext(const CRegion& region) {
  CContext::ValidateContext(region);
  if (fOSWindow != nullptr && IsVisible()) {
    CRegion r(region);
    fWindowPort.PortToDraw(r);
    plat::ValidWindowRgn(fOSWindow, r.OSRgn());
  }
}

// Joins the context's own invalid region with the system's update region, which arrives in global
// coordinates and is converted to port coordinates before the union.
void CWindow::GetContextInvalid(CRegion& region) const {
  CContext::GetContextInvalid(region);
  if (fOSWindow != nullptr && IsVisible()) {
    CRegion update;
    plat::GetWindowRegion(fOSWindow, plat::kWindowUpdateRgn, update.OSRgn());
    fWindowPort.GlobalToPort(update);
    RgnUnion(region, update);
  }
}

void CWindow::UpdateContext(const CRegion& region) {
  CRegion painted;
  // The part to flush is worked out before the update, while it is still marked invalid. If the
  // square from 0 to 100 is invalid and the square from 50 to 200 is updated, the square from 50
  // to 100 is flushed.
  if (fOSWindow != nullptr && IsVisible()) {
    GetContextInvalid(painted);
    RgnSect(painted, region);
  }
  CContext::UpdateContext(region);
  if (!painted.IsEmpty()) {
    // The hook runs before the flush, so what it draws inside the painted region reaches the
    // screen together with the content.
    if (fPostDraw != nullptr)
      fPostDraw(*this, fPostDrawData);
    fWindowPort.PortToDraw(painted);
    fWindowPort.FlushPortBuffer(painted);
  }
}

void CWindow::PaintWindowContent(plat::CGrafPtr, const CRegion& region, CRegion& out) {
  if (!region.IsEmpty() && fOSWindow != nullptr) {
    CPointL origin;
    CRegion clip;
    // The port's origin and clip are saved and put back, because the fill narrows the clip to the
    // region and later drawing must not inherit that.
    fWindowPort.GetOriginAndClip(origin, clip);
    fWindowPort.SetClipRegion(region);
    fWindowPort.EraseRegion(region, GetEraser(nullptr));
    fWindowPort.SetOriginAndClip(origin, clip);
  }
  // The result is empty whether or not anything was painted.
  out.SetEmpty();
}

// Default and cancel buttons, hot keys -----------------------------------------------------------------

void CWindow::AddPushButton(CPushButton* button) {
  if (button == nullptr)
    return;
  fPushButtons.push_back(button);
  // While the window is hidden the choice of default button waits for DoShow.
  if (IsVisible())
    UpdateDefaultButton();
}

void CWindow::RemovePushButton(CPushButton* button) {
  if (button == nullptr)
    return;
  // Removes every entry for the button, so one call is enough even if it was added twice. A button
  // that is not listed is ignored.
  std::erase(fPushButtons, button);
  if (IsVisible())
    UpdateDefaultButton();
}

void CWindow::AddHotKey(CPane* pane) {
  if (pane != nullptr)
    fHotKeys.push_back(pane);
}

void CWindow::RemoveHotKey(CPane* pane) {
  if (pane != nullptr)
    std::erase(fHotKeys, pane);
}

bool CWindow::HandleHotKeys(const CKeyboardMessage& msg) {
  if (!AreHotKeysShown())
    return false;
  // Panes are asked in the order they were added, and the first that handles the key ends the
  // search. The loop runs over a copy, because a handler may add or remove hot keys and so change
  // fHotKeys during the walk.
  for (CPane* pane : std::vector<CPane*>(fHotKeys))
    if (pane->IsVisible() && pane->IsAble() && pane->IsActive() && pane->HasHotKey() &&
        msg.MatchesHotKey(pane->GetHotKey()) && pane->HandleHotKey(msg))
      return true;
  return false;
}

} // namespace Tarvo
