//===- platform/win/PlatWin.cpp - Top-level windows over Qt ----------------===//
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinLayer.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <QWheelEvent>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include <execinfo.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include "platform/app/PlatProcesses.h"
#include "platform/menu/PlatMenu.h"
#include "platform/menu/PlatMenuBarInternal.h"
#include "platform/sys/PlatSys.h"
#include "platform/win/PlatWinInternal.h"
#include "platform/win/PlatWinTesting.h"

namespace plat {

// What the tests set in place of the screen (PlatWinTesting.cpp): the monitors,
// the pointer and its button, the frame margins of the window manager.
std::optional<std::vector<MonitorInfo>> gTestMonitors;
std::optional<Point> gTestMouse;
std::optional<std::array<int16_t, 4>> gTestMargins;
bool gTestButton = false;

namespace {

// Module state (main thread only) ----------------------------------------------------

std::vector<Window*> gList; // front to back
Window* gActive = nullptr;
Window* gUserFocus = nullptr;
uint32_t gNextSerial = 1;
bool gRouting = false;
DragEventHook gDragHook = nullptr;
/// Windows whose activation we asked Qt for and whose focus change is
/// therefore no news.
std::vector<Window*> gRequested;
} // namespace
// The other program's window that an alert gave the front back to, until
// the next focus change of ours has been looked at (0: none).
unsigned long gFrontGivenTo = 0;
int gFrontChangesSeen = 0;
std::chrono::steady_clock::time_point gFrontGivenUntil;
namespace {
/// The window system's time of the last press (a button or a key) on one
/// of our windows, and that time when the front was last given away: a
/// press later than that one is a person's, after the alert closed.
unsigned long gLastPressTime = 0;
unsigned long gFrontGivenAfterPress = 0;
} // namespace
/// Set while the front is handed back to another program, until
/// gFrontGivenUntil: our own requests to activate a window of ours are
/// not made meanwhile (what follows the alert's closing, such as the end
/// of a modal state, would take the front back). A person's press on one
/// of our windows, or a window of ours newly shown, ends it.
bool gHandingBack = false;
namespace {
/// Frame margins last seen per class (left, top, right, bottom).
std::map<uint32_t, std::array<int16_t, 4>> gMargins;
/// Frame margins per class known to be the frame's: those a window of the
/// class had when it showed (exposed, so framed), or those the window
/// manager said it would give one. Margins read before then may be those
/// of a window the manager has not framed yet.
std::map<uint32_t, std::array<int16_t, 4>> gFrames;
/// Set once the window manager, asked for the frame it will give a window
/// (AskFrameMargins), did not answer in time: it is not asked again.
bool gFrameAskUnanswered = false;
std::vector<uint32_t> gKeysDown;
/// Groups made by CreateWindowGroup and not released; the class groups,
/// made when first asked for, live as long as the program.
std::vector<std::unique_ptr<WindowGroup>> gGroups;
std::map<uint32_t, std::unique_ptr<WindowGroup>> gClassGroups;
/// Set while a group follows one member's move, so the others' moves do not
/// move the group again.
bool gGroupMoving = false;

int16_t Clamp16(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

IRect FromRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
Rect ToRect(const IRect& r) {
  return {Clamp16(r.top), Clamp16(r.left), Clamp16(r.bottom), Clamp16(r.right)};
}
/// The global top-left of the Qt window of an overlay child's parent: Qt
/// places a child in its parent's coordinates.
QPoint ParentOrigin(const Window* w) {
  const Window* p = w->overlayParent;
  return p != nullptr ? QPoint(p->content.left, p->content.top - p->barHeight) : QPoint(0, 0);
}

/// The Qt window's geometry: the content and the menu bar above it.
QRect QtGeometry(const Window* w) {
  return QRect(w->content.left, w->content.top - w->barHeight, w->content.Width(),
               w->content.Height() + w->barHeight)
      .translated(-ParentOrigin(w));
}

/// Content bounds of a Qt window's geometry.
IRect ContentOfQt(const Window* w, const QRect& qtGeometry) {
  const QRect g = qtGeometry.translated(ParentOrigin(w));
  return IRect{g.left(), g.top() + w->barHeight, g.left() + g.width(), g.top() + g.height()};
}

bool IsFloatingClass(uint32_t cls) {
  return cls == kFloatingWindowClass || cls == kToolbarWindowClass || cls == kUtilityWindowClass ||
         cls == kHelpWindowClass;
}

bool IsFrameless(uint32_t cls) {
  return cls == kHelpWindowClass || cls == kPlainWindowClass || cls == kOverlayWindowClass ||
         cls == kSimpleWindowClass;
}

/// Layers, front first: help and overlay, modal, floating, the rest.
int Layer(uint32_t cls) {
  switch (cls) {
  case kHelpWindowClass:
  case kOverlayWindowClass: return 0;
  case kAlertWindowClass:
  case kMovableAlertWindowClass:
  case kModalWindowClass:
  case kMovableModalWindowClass: return 1;
  case kFloatingWindowClass:
  case kToolbarWindowClass:
  case kUtilityWindowClass: return 2;
  default: return 3;
  }
}

/// An overlay child stands in its parent's layer, right in front of it.
int LayerOf(const Window* w) {
  return w->overlayParent != nullptr ? LayerOf(w->overlayParent) : Layer(w->windowClass);
}

/// The overlay children of w, in list order.
std::vector<Window*> OverlayChildren(const Window* w) {
  std::vector<Window*> children;
  for (Window* o : gList)
    if (o->overlayParent == w)
      children.push_back(o);
  return children;
}

Qt::WindowFlags FlagsFor(uint32_t cls, uint32_t attrs) {
  Qt::WindowFlags f;
  switch (cls) {
  case kDocumentWindowClass: f = Qt::Window; break;
  case kAlertWindowClass:
  case kMovableAlertWindowClass:
  case kModalWindowClass:
  case kMovableModalWindowClass: f = Qt::Dialog; break;
  case kFloatingWindowClass:
  case kToolbarWindowClass:
  case kUtilityWindowClass: f = Qt::Tool; break;
  case kHelpWindowClass: return Qt::ToolTip | Qt::FramelessWindowHint;
  case kOverlayWindowClass:
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
           Qt::WindowDoesNotAcceptFocus;
  default: return Qt::Window | Qt::FramelessWindowHint;
  }
  f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (attrs & kWindowNoTitleBarAttribute)
    return (f & ~Qt::WindowTitleHint) | Qt::FramelessWindowHint;
  if (attrs & kWindowCloseBoxAttribute)
    f |= Qt::WindowCloseButtonHint;
  if (attrs & kWindowFullZoomAttribute)
    f |= Qt::WindowMaximizeButtonHint;
  if (attrs & kWindowCollapseBoxAttribute)
    f |= Qt::WindowMinimizeButtonHint;
  return f;
}

/// The class's flags, with the stay-on-top flag of the window's layer.
Qt::WindowFlags LayerFlags(const Window* w) {
  Qt::WindowFlags f = FlagsFor(w->windowClass, w->attributes);
  if (w->layer == kUtilityWindowClass)
    f |= Qt::WindowStaysOnTopHint;
  else if (w->layer == kDocumentWindowClass)
    f &= ~Qt::WindowStaysOnTopHint;
  return f;
}

/// Whether a window manager runs on the X display (it names its check
/// window on the root window); true where that cannot be told. A manager
/// found is taken to stay: the X server is asked again only while none
/// has been seen, so that one started after the program is still found.
bool HaveWindowManager() {
  static bool seen = false;
  if (seen)
    return true;
#if QT_CONFIG(xcb)
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
  if (c == nullptr)
    return true;
  const xcb_setup_t* setup = xcb_get_setup(c);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  if (screens.rem == 0)
    return true;
  static const char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kCheck - 1, kCheck), nullptr);
  bool have = false;
  if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
    xcb_get_property_reply_t* check = xcb_get_property_reply(
        c, xcb_get_property(c, 0, screens.data->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    have = check != nullptr && check->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(check) >= 4;
    std::free(check);
  }
  std::free(atom);
  seen = have;
  return have;
#else
  return true;
#endif
}

/// The window manager's frame around the Qt window.
std::array<int16_t, 4> FrameMargins(const Window* w) {
  // An overlay child lies inside its parent's window, framed by nothing
  // (Qt measures a child window against the top-level window it is in).
  if (w->overlayParent != nullptr)
    return {0, 0, 0, 0};
  if (gTestMargins)
    return IsFrameless(w->windowClass) ? std::array<int16_t, 4>{0, 0, 0, 0} : *gTestMargins;
  if (w->qt != nullptr && w->qt->handle() != nullptr && w->visible) {
    const QMargins m = w->qt->frameMargins();
    std::array<int16_t, 4> a{Clamp16(-m.left()), Clamp16(-m.top()), Clamp16(m.right()),
                             Clamp16(m.bottom())};
    gMargins[w->windowClass] = a;
    return a;
  }
  auto it = gMargins.find(w->windowClass);
  if (it != gMargins.end())
    return it->second;
  // Without a window manager no window has a frame.
  if (IsFrameless(w->windowClass) || !HaveWindowManager())
    return {0, 0, 0, 0};
  return {-1, -22, 1, 1};
}

/// Whether FrameMargins can only guess: no window of the class was shown.
bool MarginsGuessed(const Window* w) {
  return !gTestMargins && !(w->qt != nullptr && w->qt->handle() != nullptr && w->visible) &&
         gMargins.find(w->windowClass) == gMargins.end() && !IsFrameless(w->windowClass) &&
         HaveWindowManager();
}

/// Structure minus content per side: the frame, and the menu bar above the
/// content.
std::array<int16_t, 4> Margins(const Window* w) {
  if (w->placedMargins)
    return *w->placedMargins;
  std::array<int16_t, 4> m = FrameMargins(w);
  m[1] = Clamp16(m[1] - w->barHeight);
  return m;
}

IRect Structure(const Window* w) {
  const auto m = Margins(w);
  return {w->content.left + m[0], w->content.top + m[1], w->content.right + m[2],
          w->content.bottom + m[3]};
}

// The port and the backing image --------------------------------------------------------

void AttachPixels(Window* w, int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  Rect old{};
  GetPortBounds(w->port, &old);
  const int32_t oldW = old.right - old.left, oldH = old.bottom - old.top;
  std::vector<uint32_t> pixels(static_cast<size_t>(std::max(1, width * height)), 0xFFFFFFFFu);
  for (int32_t y = 0; y < std::min(height, oldH); ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * width], &w->pixels[static_cast<size_t>(y) * oldW],
                static_cast<size_t>(std::min(width, oldW)) * 4);
  w->pixels.swap(pixels);
  // The drawing origin stays where the program put it.
  SetPortPixels(w->port, reinterpret_cast<uint8_t*>(w->pixels.data()), width * 4, 32,
                Rect{old.top, old.left, Clamp16(old.top + height), Clamp16(old.left + width)});
  SetPortGlobalOrigin(w->port, Point{Clamp16(w->content.top), Clamp16(w->content.left)});
  // The backing image is the port's own memory (an RGB32 image ignores
  // the words' alpha): a flush shows it without copying the frame again.
  const bool empty = width == 0 || height == 0;
  w->backing = QImage(reinterpret_cast<uchar*>(w->pixels.data()), empty ? 1 : width, empty ? 1 : height,
                      (empty ? 1 : width) * 4, QImage::Format_RGB32);
  if (w->qt != nullptr && w->qt->store != nullptr)
    w->qt->store->resize(QSize(std::max(width, 1), std::max(height, 1) + w->barHeight));
}

/// Sends what was drawn to the X server now. Qt flushes its connection
/// when it reads the server's events, which drawing done while it delivers
/// them or from a timer would otherwise wait for.
void FlushWindowSystem() {
#if QT_CONFIG(xcb)
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
    if (xcb_connection_t* c = x11->connection())
      xcb_flush(c);
#endif
}

/// Writes the transient parent of a mapped window for the window manager,
/// as Qt writes it when it maps one: the owner's X window; without an owner
/// the program's leader window for the kinds of window Qt makes transient
/// (the manager then keeps them with the program's windows), else none.
void TellTransientParent(Window* w) {
#if QT_CONFIG(xcb)
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
  if (c == nullptr)
    return;
  const auto self = static_cast<xcb_window_t>(w->qt->winId());
  xcb_window_t parent = 0;
  if (w->owner != nullptr && w->owner->qt != nullptr && w->owner->qt->handle() != nullptr) {
    parent = static_cast<xcb_window_t>(w->owner->qt->winId());
  } else {
    switch (w->qt->type()) {
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
    case Qt::SplashScreen:
    case Qt::ToolTip:
    case Qt::Drawer:
    case Qt::Popup: {
      static const char kLeader[] = "WM_CLIENT_LEADER";
      xcb_intern_atom_reply_t* atom =
          xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kLeader - 1, kLeader), nullptr);
      if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* leader = xcb_get_property_reply(
            c, xcb_get_property(c, 0, self, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        if (leader != nullptr && leader->type == XCB_ATOM_WINDOW &&
            xcb_get_property_value_length(leader) >= 4)
          parent = *static_cast<const xcb_window_t*>(xcb_get_property_value(leader));
        std::free(leader);
      }
      std::free(atom);
      break;
    }
    default: break;
    }
  }
  if (parent != 0)
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, self, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32,
                        1, &parent);
  else
    xcb_delete_property(c, self, XCB_ATOM_WM_TRANSIENT_FOR);
  xcb_flush(c);
#else
  (void)w;
#endif
}

/// Shows the backing image's rectangles (content coordinates) and, when
/// asked, the menu bar above them.
void Present(Window* w, const QRegion& area, bool withBar = false) {
  QtWindow* qt = w->qt;
  const int32_t bar = w->barHeight;
  const QRect strip(0, 0, w->backing.width(), bar);
  withBar = withBar && bar > 0 && CurrentMenuBar().paint != nullptr;
  if (qt == nullptr || qt->store == nullptr || !w->visible || !qt->isExposed() ||
      (area.isEmpty() && !withBar))
    return;
  QRegion shown = area.translated(0, bar);
  if (withBar)
    shown += strip;
  qt->store->resize(QSize(w->backing.width(), w->backing.height() + bar));
  qt->store->beginPaint(shown);
  if (QPaintDevice* device = qt->store->paintDevice()) {
    QPainter p(device);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : area)
      p.drawImage(r.translated(0, bar), w->backing, r);
    if (withBar) {
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      try {
        CurrentMenuBar().paint(p, strip);
      } catch (...) {
        // A bar that fails to paint leaves its strip as it was.
      }
    }
  }
  qt->store->endPaint();
  qt->store->flush(shown);
  FlushWindowSystem();
}

/// Shows the whole window: the backing image and the menu bar.
void PresentAll(Window* w) {
  Present(w, QRegion(0, 0, w->backing.width(), w->backing.height()), true);
}

// Events ------------------------------------------------------------------------------

/// Sends an event to the window's target; what the handlers throw goes no
/// further (the framework's handlers report their own).
OSStatus SendToWindow(Window* w, const EventPtr& e) {
  if (w == nullptr || w->target == nullptr)
    return eventNotHandledErr;
  e->SetParameter(kEventParamWindowRef, w->serial);
  try {
    return SendEventToEventTarget(e.get(), w->target);
  } catch (...) {
    return noErr;
  }
}

EventPtr NewEvent(uint32_t cls, uint32_t kind) {
  EventPtr e;
  CreateEvent(cls, kind, 0, e);
  return e;
}

void SendActivation(Window* w, bool active) {
  if (w == nullptr)
    return;
  SendToWindow(
      w, NewEvent(kEventClassWindow, active ? kEventWindowActivated : kEventWindowDeactivated));
}

void SendBoundsChanged(Window* w, const IRect& old) {
  EventPtr e = NewEvent(kEventClassWindow, kEventWindowBoundsChanged);
  SetEventRectParameter(*e, kEventParamCurrentBounds, ToRect(w->content));
  SetEventRectParameter(*e, kEventParamOriginalBounds, ToRect(old));
  SendToWindow(w, e);
}

void ApplyContent(Window* w, const IRect& r, bool fromQt);

/// The other members of a move-together group follow a member that moved
/// by (dx, dy). A move the window manager reports follows only for the
/// window the user works in (the active or focus window) and has a frame
/// to drag it by: the others' reports are echoes of moves made here and
/// would move the group back, and a frameless window is only moved by the
/// manager's own placing (a reparenting manager first reports the corner
/// of a frame it has not moved yet, then the window's place).
/// Whether group lies in top's tree (top itself or one of its descendants).
bool InGroupTree(const WindowGroup* group, const WindowGroup* top) {
  for (const WindowGroup* p = group; p != nullptr; p = p->parent)
    if (p == top)
      return true;
  return false;
}

/// The windows that move with w: the members of the highest group above
/// (or at) w's own group that moves together, and of every group below
/// that one, since a parent's attribute binds its child groups too.
std::vector<Window*> MovingWithWindow(Window* w) {
  std::vector<Window*> moving;
  const WindowGroup* top = nullptr;
  for (const WindowGroup* p = w->group; p != nullptr; p = p->parent)
    if (p->attributes & kWindowGroupAttrMoveTogether)
      top = p;
  if (top == nullptr)
    return moving;
  const auto take = [&](const WindowGroup* g) {
    if (InGroupTree(g, top))
      for (Window* o : g->members)
        if (o != w && o->group == g)
          moving.push_back(o);
  };
  for (const auto& g : gGroups)
    take(g.get());
  for (const auto& [cls, g] : gClassGroups)
    take(g.get());
  return moving;
}

void MoveGroupAlong(Window* w, int32_t dx, int32_t dy, bool fromQt) {
  // An overlay child never drags its group: it moves inside its parent.
  if ((dx == 0 && dy == 0) || gGroupMoving || w->group == nullptr || w->overlayParent != nullptr)
    return;
  if (fromQt && (w->qt == nullptr || (w->qt->flags() & Qt::FramelessWindowHint) ||
                 (w != gActive && QGuiApplication::focusWindow() != w->qt)))
    return;
  const std::vector<Window*> members = MovingWithWindow(w);
  if (members.empty())
    return;
  gGroupMoving = true;
  try {
    const auto movesAlready = [&](const Window* parent) {
      return parent == w || std::find(members.begin(), members.end(), parent) != members.end();
    };
    for (Window* o : members)
      // An overlay child follows its own parent (ApplyContent).
      if (LiveWindow(o) && (o->overlayParent == nullptr || !movesAlready(o->overlayParent)))
        ApplyContent(o, IRect{o->content.left + dx, o->content.top + dy, o->content.right + dx, o->content.bottom + dy},
                     false);
  } catch (...) {
    gGroupMoving = false;
    throw;
  }
  gGroupMoving = false;
}

/// Sets the content bounds from either side; tells the window, and moves
/// the rest of its group along.
void ApplyContent(Window* w, const IRect& r, bool fromQt) {
  if (r == w->content)
    return;
  const IRect old = w->content;
  w->content = r;
  w->placedMargins.reset();
  // Placed anew by the program, the window forgets the structure it waited
  // to fit (a placement by its structure asks for it again afterwards); so
  // it does when resized by the window manager or a person before its first
  // exposure (a busy program reads that late): fitting then would put the
  // old size back. A size the program itself gave the window while hidden,
  // reported after it maps by a manager that answers late, is no resize,
  // wherever the report puts the window: while the manager frames it, it
  // reports the window inside a frame it has not placed yet.
  const bool echo =
      fromQt && std::any_of(w->placedHidden.begin(), w->placedHidden.end(), [&](const IRect& p) {
        return p.Width() == r.Width() && p.Height() == r.Height();
      });
  if (!fromQt || ((r.Width() != old.Width() || r.Height() != old.Height()) && !echo))
    w->pendingStructure.reset();
  if (!fromQt && !w->visible && w->placedHidden.size() < 16)
    w->placedHidden.push_back(r);
  if (r.Width() != old.Width() || r.Height() != old.Height())
    AttachPixels(w, r.Width(), r.Height());
  else
    SetPortGlobalOrigin(w->port, Point{Clamp16(r.top), Clamp16(r.left)});
  if (!fromQt && w->qt != nullptr) {
    w->qt->setGeometry(QtGeometry(w));
  }
  SendBoundsChanged(w, old);
  if (LiveWindow(w) && (r.left != old.left || r.top != old.top))
    for (Window* child : OverlayChildren(w))
      FollowParent(child, r.left - old.left, r.top - old.top);
  if (LiveWindow(w))
    MoveGroupAlong(w, r.left - old.left, r.top - old.top, fromQt);
}

std::optional<std::array<int16_t, 4>> FrameSetByManager(const Window* w, bool* toCome);

/// A window placed by its structure while hidden has its content fitted
/// inside that structure by the frame's real margins: FRAME, the margins the
/// window manager said before the window mapped that it will give it, or
/// else, once the window shows framed (the manager frames a window before
/// it maps it, so its first exposure knows the frame), the margins the
/// window system reports. A frame saved and placed again at the next start
/// keeps its size and place, whatever the guess before.
void FitPendingStructure(Window* w, std::optional<std::array<int16_t, 4>> frame = std::nullopt) {
  if (!w->pendingStructure || !w->visible || w->qt == nullptr || w->qt->handle() == nullptr)
    return;
  if (!frame && !w->maximized && !w->fullScreen && !w->collapsed) {
    bool toCome = false;
    frame = FrameSetByManager(w, &toCome);
    if (toCome)
      return; // fitted at a later report, once framed
  }
  const IRect s = *w->pendingStructure;
  w->pendingStructure.reset();
  w->placedHidden.clear();
  if (w->maximized || w->fullScreen || w->collapsed)
    return;
  std::array<int16_t, 4> m = frame ? *frame : FrameMargins(w);
  m[1] = Clamp16(m[1] - w->barHeight);
  const IRect r{s.left - m[0], s.top - m[1], std::max(s.right - m[2], s.left - m[0]),
                std::max(s.bottom - m[3], s.top - m[1])};
  if (r != w->content)
    ApplyContent(w, r, false);
}

/// Keeps the margins of exposed window W's frame for the windows of its
/// class placed later (gFrames); a maximised or full-screen window's frame
/// may have no edges, and is not kept.
void KeepFrame(const Window* w) {
  if (w->overlayParent == nullptr && w->visible && !w->maximized && !w->fullScreen &&
      !w->collapsed && w->qt != nullptr && w->qt->handle() != nullptr && !gTestMargins)
    gFrames[w->windowClass] = FrameMargins(w);
}

/// Takes the window out of the group it joined.
void LeaveGroup(Window* w) {
  if (WindowGroup* g = w->group) {
    g->members.erase(std::remove(g->members.begin(), g->members.end(), w), g->members.end());
    w->group = nullptr;
  }
  w->hiddenByGroup = false;
}

WindowGroup* LiveGroup(WindowGroupRef group) {
  if (group == nullptr)
    return nullptr;
  for (const auto& g : gGroups)
    if (g.get() == group)
      return group;
  for (const auto& [cls, g] : gClassGroups)
    if (g.get() == group)
      return group;
  return nullptr;
}

/// Orders the Qt windows as the list says (back first).
void Restack() {
  for (auto it = gList.rbegin(); it != gList.rend(); ++it)
    if ((*it)->visible && (*it)->qt != nullptr)
      (*it)->qt->raise();
}

/// Set KELVRA_ACTIVATION_TRACE to see where the front goes: every request
/// of ours to activate a window, and every focus change the window system
/// reports, is written to standard error with the time and its callers.
bool TraceActivations() {
  static const bool on = [] {
    const char* v = std::getenv("KELVRA_ACTIVATION_TRACE");
    return v != nullptr && *v != 0;
  }();
  return on;
}

void TraceActivation(const char* what, const QWindow* qt, unsigned long xid = 0) {
  if (!TraceActivations())
    return;
  if (xid == 0 && qt != nullptr && qt->handle() != nullptr)
    xid = static_cast<unsigned long>(qt->winId());
  const QWindow* focus = QGuiApplication::focusWindow();
  const unsigned long focusXid =
      focus != nullptr && focus->handle() != nullptr ? static_cast<unsigned long>(focus->winId()) : 0;
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  char line[200];
  const int n = std::snprintf(line, sizeof line, "%.6f activation: %s 0x%lx (focus 0x%lx)\n", now, what, xid,
                              focusXid);
  if (n > 0 && ::write(STDERR_FILENO, line, std::min<size_t>(static_cast<size_t>(n), sizeof line - 1)) < 0)
    return;
  void* frames[12];
  const int depth = ::backtrace(frames, 12);
  if (depth > 1)
    ::backtrace_symbols_fd(frames + 1, depth - 1, STDERR_FILENO);
}

/// The window manager was asked to activate another program's window XID:
/// for a moment, our focus changes are turned away (FocusChanged) and our
/// own activation requests are not made (RequestActivate).
} // namespace

void FrontGivenTo(unsigned long xid) {
  if (gFrontGivenTo == xid)
    return;
  gFrontGivenTo = xid;
  gFrontChangesSeen = 0;
  gFrontGivenUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  gFrontGivenAfterPress = gLastPressTime;
  gHandingBack = true;
}

namespace {

/// Whether the front is being handed back to another program.
bool HandingFrontBack() {
  if (gHandingBack && std::chrono::steady_clock::now() > gFrontGivenUntil)
    gHandingBack = false;
  return gHandingBack;
}

void RequestActivate(Window* w) {
  // The keyboard may be with a window inside w (a panel's page in its
  // overlay): w is active then, and asking for it would take the keys from
  // the page, as when the keyboard comes back after another client's grab.
  const QWindow* focus = QGuiApplication::focusWindow();
  if (w->qt == nullptr || !w->visible || focus == w->qt || (focus != nullptr && w->qt->isAncestorOf(focus))) {
    TraceActivation("request not needed", w->qt);
    return;
  }
  if (HandingFrontBack()) {
    TraceActivation("request held: the front is handed back", w->qt);
    return;
  }
  TraceActivation("request", w->qt);
  gRequested.push_back(w);
  w->qt->requestActivate();
}

#if QT_CONFIG(xcb)
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

xcb_window_t RootOf(xcb_connection_t* c) {
  const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  return it.rem > 0 ? it.data->root : 0;
}
#endif

#if QT_CONFIG(xcb)
/// Window ID's _NET_FRAME_EXTENTS (atom EXTENTS) as FrameMargins gives
/// margins; none when it has none.
std::optional<std::array<int16_t, 4>> ReadFrameExtents(xcb_connection_t* c, xcb_window_t id,
                                                       xcb_atom_t extents) {
  xcb_get_property_reply_t* got = xcb_get_property_reply(
      c, xcb_get_property(c, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
  std::optional<std::array<int16_t, 4>> m;
  if (got != nullptr && got->format == 32 && xcb_get_property_value_length(got) == 16) {
    const auto* v =
        static_cast<const uint32_t*>(xcb_get_property_value(got)); // left, right, top, bottom
    m = std::array<int16_t, 4>{
        Clamp16(-static_cast<int32_t>(v[0])), Clamp16(-static_cast<int32_t>(v[2])),
        Clamp16(static_cast<int32_t>(v[1])), Clamp16(static_cast<int32_t>(v[3]))};
  }
  std::free(got);
  return m;
}

/// Whether the window manager lists ATOM among what it does (_NET_SUPPORTED).
bool ManagerLists(xcb_connection_t* c, xcb_atom_t atom) {
  const xcb_window_t root = RootOf(c);
  const xcb_atom_t supported = InternAtom(c, "_NET_SUPPORTED");
  if (root == 0 || supported == XCB_ATOM_NONE || atom == XCB_ATOM_NONE)
    return false;
  bool listed = false;
  if (xcb_get_property_reply_t* list = xcb_get_property_reply(
          c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr)) {
    if (list->format == 32) {
      const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list));
      const int n = xcb_get_property_value_length(list) / 4;
      listed = std::find(atoms, atoms + n, atom) != atoms + n;
    }
    std::free(list);
  }
  return listed;
}
#endif

/// The frame the window manager has set on shown window W
/// (_NET_FRAME_EXTENTS), read now: it sets it as it frames the window, while
/// the margins the window system reports may still be those of the window
/// unframed. None without such a frame; *TO_COME then says whether the
/// manager sets one (it has not framed the window yet).
std::optional<std::array<int16_t, 4>> FrameSetByManager(const Window* w, bool* toCome) {
  *toCome = false;
#if QT_CONFIG(xcb)
  auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
  if (c == nullptr || w->qt == nullptr || w->qt->handle() == nullptr ||
      w->overlayParent != nullptr || gTestMargins || !HaveWindowManager())
    return std::nullopt;
  const xcb_atom_t extents = InternAtom(c, "_NET_FRAME_EXTENTS");
  if (extents == XCB_ATOM_NONE)
    return std::nullopt;
  std::optional<std::array<int16_t, 4>> m =
      ReadFrameExtents(c, static_cast<xcb_window_t>(w->qt->winId()), extents);
  *toCome = !m && ManagerLists(c, extents);
  return m;
#else
  return std::nullopt;
#endif
}

/// The frame the window manager will give window W once it maps, as
/// FrameMargins gives margins: the manager is asked
/// (_NET_REQUEST_FRAME_EXTENTS) and its answer, the window's
/// _NET_FRAME_EXTENTS, read for at most a second. None when no manager that
/// answers such a request runs, or when it did not answer in that time (it
/// is then not asked again). Creates W's native window.
std::optional<std::array<int16_t, 4>> AskFrameMargins(Window* w) {
#if QT_CONFIG(xcb)
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
  if (c == nullptr || w->qt == nullptr || gFrameAskUnanswered || !HaveWindowManager())
    return std::nullopt;
  const xcb_window_t root = RootOf(c);
  const xcb_atom_t request = InternAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = InternAtom(c, "_NET_FRAME_EXTENTS");
  if (extents == XCB_ATOM_NONE || !ManagerLists(c, request))
    return std::nullopt;
  const auto id = static_cast<xcb_window_t>(w->qt->winId());
  xcb_client_message_event_t ask{};
  ask.response_type = XCB_CLIENT_MESSAGE;
  ask.format = 32;
  ask.window = id;
  ask.type = request;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&ask));
  xcb_flush(c);
  // The answer is a property, not a reply: it is read until it is there.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  do {
    if (std::optional<std::array<int16_t, 4>> m = ReadFrameExtents(c, id, extents))
      return m;
    ::usleep(2000);
  } while (std::chrono::steady_clock::now() < until);
  gFrameAskUnanswered = true;
#endif
  return std::nullopt;
}

/// The window the manager holds active (_NET_ACTIVE_WINDOW), 0 when none.
unsigned long RootActiveWindow() {
#if QT_CONFIG(xcb)
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
  if (c == nullptr)
    return 0;
  const xcb_window_t root = RootOf(c);
  const xcb_atom_t atom = InternAtom(c, "_NET_ACTIVE_WINDOW");
  if (root == 0 || atom == XCB_ATOM_NONE)
    return 0;
  xcb_window_t active = 0;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
  if (reply != nullptr && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) >= 4)
    active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
  std::free(reply);
  return active;
#else
  return 0;
#endif
}

/// The window manager (or the user through it) made qt the focus window.
void FocusChanged(QWindow* qt) {
  TraceActivation("focus changed", qt);
  Window* w = WindowOfQt(qt);
  if (w == nullptr)
    return;
  // When an alert closes, the manager may first give the focus to one of
  // our windows and then, as asked, to the other program: a focus change
  // read after that is stale, and selecting the window would take the
  // front back from the other program.
  // One that comes before the manager has done so (its own fall-back to
  // our window, or Qt's activation of the closed window's parent) is not
  // taken up either, and the request is made again after it. This holds
  // for a moment after the alert closed and two such changes at most: a
  // person's later click on our window is theirs. A press of theirs on our
  // window ends it at once (UserPressed), whichever comes first, the press
  // or the focus change it brings.
  if (gFrontGivenTo != 0) {
    const unsigned long given = gFrontGivenTo;
    const bool holding = gFrontChangesSeen < 2 && std::chrono::steady_clock::now() <= gFrontGivenUntil;
    if (RootActiveWindow() == given) {
      gFrontGivenTo = 0;
      gFrontChangesSeen = 0;
      return;
    }
    if (holding) {
      const int seen = gFrontChangesSeen + 1;
      ActivateForeignWindow(given);
      gFrontChangesSeen = seen;
      return;
    }
    gFrontGivenTo = 0;
    gFrontChangesSeen = 0;
  }
  auto it = std::find(gRequested.begin(), gRequested.end(), w);
  if (it != gRequested.end()) {
    gRequested.erase(it);
    return;
  }
  if (w == gActive || IsFloatingClass(w->windowClass) || !w->visible)
    return;
  SelectWindow(w);
}

/// A person pressed a button or a key on w. While the front is held for
/// the other program an alert gave it back to, a press that came after
/// the front was given is theirs, never the window manager's fall-back:
/// the hold ends and w comes forward, even when its focus change was
/// already turned away.
void UserPressed(Window* w, const QInputEvent* e) {
  if (e->type() == QEvent::KeyPress && static_cast<const QKeyEvent*>(e)->isAutoRepeat())
    return;
  const auto time = static_cast<unsigned long>(e->timestamp());
  gLastPressTime = time;
  if (gFrontGivenTo == 0 || static_cast<int32_t>(static_cast<uint32_t>(time - gFrontGivenAfterPress)) <= 0)
    return;
  const bool turnedAway = gFrontChangesSeen > 0;
  gFrontGivenTo = 0;
  gFrontChangesSeen = 0;
  gHandingBack = false;
  if (!w->visible || IsFloatingClass(w->windowClass) || w->overlayParent != nullptr)
    return;
  if (w != gActive)
    SelectWindow(w);
  // The manager was asked again to activate the other program after our
  // window had the focus: ask for ours after that request.
  if (turnedAway && w->qt != nullptr) {
    TraceActivation("request after a press", w->qt);
    w->qt->requestActivate();
  }
}

OSStatus StandardWindowProc(EventHandlerCallRef, EventRef event, void* data);
OSStatus RouteProc(EventHandlerCallRef call, EventRef event, void*);

const EventTypeSpec kStandardTypes[] = {
    {kEventClassMouse, kEventMouseDown},
    {kEventClassWindow, kEventWindowGetClickActivation},
};

const EventTypeSpec kRoutedTypes[] = {
    {kEventClassMouse, kEventMouseDown},
    {kEventClassMouse, kEventMouseUp},
    {kEventClassMouse, kEventMouseMoved},
    {kEventClassMouse, kEventMouseDragged},
    {kEventClassMouse, kEventMouseWheelMoved},
    {kEventClassKeyboard, kEventRawKeyDown},
    {kEventClassKeyboard, kEventRawKeyRepeat},
    {kEventClassKeyboard, kEventRawKeyUp},
    {kEventClassKeyboard, kEventRawKeyModifiersChanged},
    {kEventClassTextInput, kEventTextInputUpdateActiveInputArea},
    {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
};

/// Whether the application was last reported active (one of its windows
/// has the focus).
bool gAppActive = false;

/// Posts the application's activation or deactivation when it changes.
void ApplicationActive(bool active) {
  if (active == gAppActive)
    return;
  TraceActivation(active ? "program active" : "program inactive", nullptr);
  gAppActive = active;
  PostEventToQueue(
      GetMainEventQueue(),
      NewEvent(kEventClassApplication, active ? kEventAppActivated : kEventAppDeactivated),
      kEventPriorityStandard);
}

void InstallRouting() {
  if (gRouting)
    return;
  gRouting = true;
  InstallEventHandler(GetEventDispatcherTarget(), RouteProc,
                      sizeof kRoutedTypes / sizeof kRoutedTypes[0], kRoutedTypes, nullptr, nullptr);
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp,
                   [](QWindow* qt) { FocusChanged(qt); });
  gAppActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
  QObject::connect(
      qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp,
      [](Qt::ApplicationState state) { ApplicationActive(state == Qt::ApplicationActive); });
}

/// Whether the two windows are members of one group that shares its
/// activation.
bool SharesActivationWith(const Window* a, const Window* b) {
  return a != nullptr && b != nullptr && a->group != nullptr && a->group == b->group &&
         (a->group->attributes & kWindowGroupAttrSharedActivation) != 0;
}

/// The window's own handling, last in its chain.
OSStatus StandardWindowProc(EventHandlerCallRef, EventRef event, void* data) {
  Window* w = LiveWindow(static_cast<WindowRef>(data));
  if (w == nullptr)
    return eventNotHandledErr;
  if (event->Class() == kEventClassWindow && event->Kind() == kEventWindowGetClickActivation) {
    SetEventParameter(event, kEventParamClickActivation,
                      IsFloatingClass(w->windowClass) ? kActivateAndHandleClick
                                                      : kActivateAndIgnoreClick);
    return noErr;
  }
  // A mouse-down in the content.
  HIPoint where;
  event->GetParameter(kEventParamMouseLocation, where);
  const Point p{Clamp16(static_cast<int32_t>(std::lround(where.y))),
                Clamp16(static_cast<int32_t>(std::lround(where.x)))};
  WindowRef hit = nullptr;
  if (FindWindow(p, &hit) != inContent || hit != w)
    return eventNotHandledErr;
  // A group sharing its activation is selected as one window.
  const bool selected = IsFloatingClass(w->windowClass)
                            ? w->hilited
                            : w == gActive || SharesActivationWith(w, gActive);
  if (!selected) {
    SelectWindow(w);
    if (!LiveWindow(w))
      return noErr;
    EventPtr ask = NewEvent(kEventClassWindow, kEventWindowGetClickActivation);
    SendToWindow(w, ask);
    uint32_t answer = kActivateAndIgnoreClick;
    ask->GetParameter(kEventParamClickActivation, answer);
    if (!(answer & kDoNotActivateAndHandleClick) || !LiveWindow(w))
      return noErr;
  }
  auto click =
      std::make_shared<Event>(kEventClassWindow, kEventWindowHandleContentClick, event->Time());
  for (uint32_t name : {kEventParamMouseLocation, kEventParamMouseButton, kEventParamKeyModifiers,
                        kEventParamClickCount}) {
    uint32_t n = 0;
    HIPoint pt;
    if (event->GetParameter(name, pt))
      click->SetParameter(name, pt);
    else if (event->GetParameter(name, n))
      click->SetParameter(name, n);
  }
  SendToWindow(w, click);
  return noErr;
}

/// The dispatcher's first look at window input: a raw key-down goes to the
/// menus' key equivalents first; then the window, then the application; an
/// unhandled key comes back as text input.
OSStatus RouteProc(EventHandlerCallRef call, EventRef event, void*) {
  Window* w = LiveWindow(GetEventWindow(event));
  // Menus see key equivalents first.
  if (OfferKeyToMenus(event))
    return noErr;
  OSStatus status = eventNotHandledErr;
  if (w != nullptr && w->target != nullptr)
    status = SendEventToEventTarget(event, w->target);
  if (status == eventNotHandledErr)
    status = CallNextEventHandler(call, event);
  // A press on a window's menu bar that nobody answered tracks the bar, as
  // the system's own handling would.
  if (status == eventNotHandledErr && event->Class() == kEventClassMouse &&
      event->Kind() == kEventMouseDown) {
    HIPoint where;
    uint32_t button = 1;
    event->GetParameter(kEventParamMouseButton, button);
    if (event->GetParameter(kEventParamMouseLocation, where) && button != 3) {
      const Point p{Clamp16(static_cast<int32_t>(std::lround(where.y))),
                    Clamp16(static_cast<int32_t>(std::lround(where.x)))};
      if (FindWindow(p, nullptr) == inMenuBar) {
        MenuSelect(p);
        status = noErr;
      }
    }
  }
  if (status == eventNotHandledErr && event->Class() == kEventClassKeyboard &&
      (event->Kind() == kEventRawKeyDown || event->Kind() == kEventRawKeyRepeat)) {
    std::u16string text;
    if (event->GetParameter(kEventParamTextInputSendText, text) && !text.empty()) {
      auto input = std::make_shared<Event>(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent,
                                           event->Time());
      input->SetParameter(kEventParamTextInputSendText, text);
      input->SetParameter(kEventParamTextInputSendKeyboardEvent,
                          std::shared_ptr<const Event>(std::make_shared<Event>(*event)));
      uint32_t mods = 0, serial = 0;
      if (event->GetParameter(kEventParamKeyModifiers, mods))
        input->SetParameter(kEventParamKeyModifiers, mods);
      if (event->GetParameter(kEventParamWindowRef, serial))
        input->SetParameter(kEventParamWindowRef, serial);
      status = SendEventToEventTarget(input.get(), GetEventDispatcherTarget());
    }
  }
  return status;
}

// Keys ----------------------------------------------------------------------------------

struct KeyEntry {
  int qt;
  uint32_t mac;
};

const KeyEntry kKeys[] = {
    {Qt::Key_A, 0},         {Qt::Key_S, 1},          {Qt::Key_D, 2},
    {Qt::Key_F, 3},         {Qt::Key_H, 4},          {Qt::Key_G, 5},
    {Qt::Key_Z, 6},         {Qt::Key_X, 7},          {Qt::Key_C, 8},
    {Qt::Key_V, 9},         {Qt::Key_B, 11},         {Qt::Key_Q, 12},
    {Qt::Key_W, 13},        {Qt::Key_E, 14},         {Qt::Key_R, 15},
    {Qt::Key_Y, 16},        {Qt::Key_T, 17},         {Qt::Key_1, 18},
    {Qt::Key_2, 19},        {Qt::Key_3, 20},         {Qt::Key_4, 21},
    {Qt::Key_6, 22},        {Qt::Key_5, 23},         {Qt::Key_Equal, 24},
    {Qt::Key_9, 25},        {Qt::Key_7, 26},         {Qt::Key_Minus, 27},
    {Qt::Key_8, 28},        {Qt::Key_0, 29},         {Qt::Key_BracketRight, 30},
    {Qt::Key_O, 31},        {Qt::Key_U, 32},         {Qt::Key_BracketLeft, 33},
    {Qt::Key_I, 34},        {Qt::Key_P, 35},         {Qt::Key_Return, 36},
    {Qt::Key_L, 37},        {Qt::Key_J, 38},         {Qt::Key_Apostrophe, 39},
    {Qt::Key_K, 40},        {Qt::Key_Semicolon, 41}, {Qt::Key_Backslash, 42},
    {Qt::Key_Comma, 43},    {Qt::Key_Slash, 44},     {Qt::Key_N, 45},
    {Qt::Key_M, 46},        {Qt::Key_Period, 47},    {Qt::Key_Tab, 48},
    {Qt::Key_Space, 49},    {Qt::Key_QuoteLeft, 50}, {Qt::Key_Backspace, 51},
    {Qt::Key_Escape, 53},   {Qt::Key_Control, 55},   {Qt::Key_Shift, 56},
    {Qt::Key_CapsLock, 57}, {Qt::Key_Alt, 58},       {Qt::Key_Meta, 59},
    {Qt::Key_Enter, 76},    {Qt::Key_F5, 96},        {Qt::Key_F6, 97},
    {Qt::Key_F7, 98},       {Qt::Key_F3, 99},        {Qt::Key_F8, 100},
    {Qt::Key_F9, 101},      {Qt::Key_F11, 103},      {Qt::Key_F10, 109},
    {Qt::Key_F12, 111},     {Qt::Key_Insert, 114},   {Qt::Key_Home, 115},
    {Qt::Key_PageUp, 116},  {Qt::Key_Delete, 117},   {Qt::Key_F4, 118},
    {Qt::Key_End, 119},     {Qt::Key_F2, 120},       {Qt::Key_PageDown, 121},
    {Qt::Key_F1, 122},      {Qt::Key_Left, 123},     {Qt::Key_Right, 124},
    {Qt::Key_Down, 125},    {Qt::Key_Up, 126},
};

/// Keys the table above does not name, each with the system's virtual key
/// code: the characters typed with Shift on the US layout share their
/// unshifted key's code (Shift+Tab is Tab), and the keys of extended
/// keyboards have the codes the system gave them (Print Screen, Scroll
/// Lock and Pause are F13 to F15 there).
const KeyEntry kMoreKeys[] = {
    {Qt::Key_Backtab, 48},     {Qt::Key_Exclam, 18},       {Qt::Key_At, 19},
    {Qt::Key_NumberSign, 20},  {Qt::Key_Dollar, 21},       {Qt::Key_Percent, 23},
    {Qt::Key_AsciiCircum, 22}, {Qt::Key_Ampersand, 26},    {Qt::Key_Asterisk, 28},
    {Qt::Key_ParenLeft, 25},   {Qt::Key_ParenRight, 29},   {Qt::Key_Underscore, 27},
    {Qt::Key_Plus, 24},        {Qt::Key_BraceLeft, 33},    {Qt::Key_BraceRight, 30},
    {Qt::Key_QuoteDbl, 39},    {Qt::Key_Colon, 41},        {Qt::Key_Bar, 42},
    {Qt::Key_Less, 43},        {Qt::Key_Greater, 47},      {Qt::Key_Question, 44},
    {Qt::Key_AsciiTilde, 50},  {Qt::Key_F13, 105},         {Qt::Key_F14, 107},
    {Qt::Key_F15, 113},        {Qt::Key_F16, 106},         {Qt::Key_F17, 64},
    {Qt::Key_F18, 79},         {Qt::Key_F19, 80},          {Qt::Key_F20, 90},
    {Qt::Key_Print, 105},      {Qt::Key_ScrollLock, 107},  {Qt::Key_Pause, 113},
    {Qt::Key_Help, 114},       {Qt::Key_Clear, 71},        {Qt::Key_NumLock, 71},
    {Qt::Key_Super_L, 59},     {Qt::Key_Super_R, 62},      {Qt::Key_AltGr, 61},
    {Qt::Key_VolumeUp, 72},    {Qt::Key_VolumeDown, 73},   {Qt::Key_VolumeMute, 74},
    {Qt::Key_yen, 93},         {Qt::Key_Eisu_toggle, 102}, {Qt::Key_Hiragana_Katakana, 104},
};

/// The numeric keypad's keys (Qt reports them with the keypad modifier).
/// With Num Lock off the keypad's arrows, Home, End and so on are those
/// keys, and keep their own codes.
const KeyEntry kKeypadKeys[] = {
    {Qt::Key_0, 82},        {Qt::Key_1, 83},     {Qt::Key_2, 84},      {Qt::Key_3, 85},
    {Qt::Key_4, 86},        {Qt::Key_5, 87},     {Qt::Key_6, 88},      {Qt::Key_7, 89},
    {Qt::Key_8, 91},        {Qt::Key_9, 92},     {Qt::Key_Period, 65}, {Qt::Key_Comma, 65},
    {Qt::Key_Asterisk, 67}, {Qt::Key_Plus, 69},  {Qt::Key_Slash, 75},  {Qt::Key_Enter, 76},
    {Qt::Key_Minus, 78},    {Qt::Key_Equal, 81}, {Qt::Key_Clear, 71},  {Qt::Key_NumLock, 71},
};

/// The right-hand modifier keys, which Qt does not tell from the left-hand
/// ones, by their X keysyms: Control is the system's Command, Super its
/// Control.
const KeyEntry kRightModifiers[] = {
    {0xFFE2 /* Shift_R */, 60},
    {0xFFE4 /* Control_R */, 54},
    {0xFFEA /* Alt_R */, 61},
    {0xFFEC /* Super_R */, 62},
};

/// The virtual key code of a Qt key; kVirtualKeyNone when the system had
/// none for it.
uint32_t MacKeyCode(int qtKey, bool keypad, uint32_t keysym) {
  if (keypad)
    for (const KeyEntry& k : kKeypadKeys)
      if (k.qt == qtKey)
        return k.mac;
  for (const KeyEntry& k : kRightModifiers)
    if (keysym != 0 && uint32_t(k.qt) == keysym)
      return k.mac;
  for (std::span<const KeyEntry> table :
       {std::span<const KeyEntry>(kKeys), std::span<const KeyEntry>(kMoreKeys)})
    for (const KeyEntry& k : table)
      if (k.qt == qtKey)
        return k.mac;
  return kVirtualKeyNone;
}

/// The Qt key of a virtual key code and whether it lies on the keypad (for
/// simulated input): the first entry that names it.
int QtKeyOf(uint32_t mac, bool* keypad = nullptr) {
  if (keypad != nullptr)
    *keypad = false;
  for (std::span<const KeyEntry> table :
       {std::span<const KeyEntry>(kKeys), std::span<const KeyEntry>(kMoreKeys)})
    for (const KeyEntry& k : table)
      if (k.mac == mac)
        return k.qt;
  for (const KeyEntry& k : kKeypadKeys)
    if (k.mac == mac) {
      if (keypad != nullptr)
        *keypad = true;
      return k.qt;
    }
  return Qt::Key_unknown;
}

bool IsModifierKey(int qtKey) {
  switch (qtKey) {
  case Qt::Key_Shift:
  case Qt::Key_Control:
  case Qt::Key_Alt:
  case Qt::Key_AltGr:
  case Qt::Key_Meta:
  case Qt::Key_Super_L:
  case Qt::Key_Super_R:
  case Qt::Key_CapsLock: return true;
  default: return false;
  }
}

// Input from Qt -------------------------------------------------------------------------

void PostInput(const EventPtr& e) {
  PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard);
}

/// The system's number of a mouse button: 1 primary, 2 secondary, 3
/// middle, 4 back, 5 forward, then on in Qt's order. A move without a
/// button counts as the primary button's.
uint32_t ButtonNumber(Qt::MouseButton b) {
  const auto bits = static_cast<uint32_t>(b);
  return bits == 0 ? 1 : static_cast<uint32_t>(std::countr_zero(bits)) + 1;
}

/// The press before, for counting clicks: Qt reports a second press both
/// as a press and as a double click, and one press is one mouse-down.
struct LastPress {
  uint32_t window = 0;
  Qt::MouseButton button = Qt::NoButton;
  quint64 time = 0;
  QPointF where;
  uint32_t clicks = 0;
};
LastPress gLastPress;

uint32_t CountClick(Window* w, QMouseEvent* m) {
  const QStyleHints* hints = QGuiApplication::styleHints();
  const quint64 interval = hints != nullptr ? quint64(hints->mouseDoubleClickInterval()) : 400;
  const qreal distance = hints != nullptr ? hints->mouseDoubleClickDistance() : 5;
  const QPointF at = m->globalPosition();
  LastPress& last = gLastPress;
  // A press without a time (one the program made itself) counts alone.
  const bool continues = last.clicks > 0 && m->timestamp() != 0 && last.window == w->serial &&
                         last.button == m->button() &&
                         m->timestamp() >= last.time && m->timestamp() - last.time <= interval &&
                         std::abs(at.x() - last.where.x()) <= distance &&
                         std::abs(at.y() - last.where.y()) <= distance;
  last.clicks = continues ? last.clicks + 1 : 1;
  last.window = w->serial;
  last.button = m->button();
  last.time = m->timestamp();
  last.where = at;
  return last.clicks;
}

void MouseInput(Window* w, QMouseEvent* m) {
  uint32_t kind = kEventMouseMoved;
  uint32_t clicks = 1;
  switch (m->type()) {
  case QEvent::MouseButtonPress:
    kind = kEventMouseDown;
    clicks = CountClick(w, m);
    break;
  case QEvent::MouseButtonDblClick: return; // its press was posted already
  case QEvent::MouseButtonRelease: kind = kEventMouseUp; break;
  default: kind = m->buttons() != Qt::NoButton ? kEventMouseDragged : kEventMouseMoved; break;
  }
  EventPtr e = NewEvent(kEventClassMouse, kind);
  const QPointF g = m->globalPosition();
  e->SetParameter(kEventParamMouseLocation,
                  HIPoint{static_cast<float>(g.x()), static_cast<float>(g.y())});
  e->SetParameter(kEventParamMouseButton, ButtonNumber(m->button()));
  e->SetParameter(kEventParamKeyModifiers, MacModifiers(m->modifiers()));
  e->SetParameter(kEventParamClickCount, clicks);
  e->SetParameter(kEventParamWindowRef, w->serial);
  PostInput(e);
}

/// What the wheel turned over a window since the last whole notch, per
/// axis (0 horizontal, 1 vertical): in eighths of a degree, or in pixels
/// from a device that scrolls by distance. A turn the other way, or over
/// another window, starts afresh.
struct WheelRest {
  uint32_t window = 0;
  int32_t angle[2] = {0, 0};
  int32_t pixels[2] = {0, 0};
};
WheelRest gWheelRest;

/// One notch of a wheel, as Qt counts it, and as far as a touchpad's
/// fingers move for it.
constexpr int32_t kAnglePerNotch = 120;
constexpr int32_t kPixelsPerNotch = 10;

/// Adds delta to the rest and takes the whole notches out of it.
int32_t TakeNotches(int32_t& rest, int32_t delta, int32_t perNotch) {
  if ((rest > 0 && delta < 0) || (rest < 0 && delta > 0))
    rest = 0;
  rest += delta;
  const int32_t notches = rest / perNotch;
  rest -= notches * perNotch;
  return notches;
}

void WheelInput(Window* w, QWheelEvent* q) {
  if (gWheelRest.window != w->serial)
    gWheelRest = WheelRest{w->serial};
  const QPoint angle = q->angleDelta();
  const QPoint pixels = q->pixelDelta();
  // A device that scrolls by distance (a touchpad) gives pixels where the
  // window system passes them on; a wheel's clicks come in whole notches.
  const bool byPixels = !pixels.isNull() && (angle.x() % kAnglePerNotch != 0 ||
                                             angle.y() % kAnglePerNotch != 0 || angle.isNull());
  const int32_t angles[2] = {angle.x(), angle.y()};
  const int32_t distances[2] = {pixels.x(), pixels.y()};
  for (uint32_t axis : {1u, 0u}) {
    const int32_t notches =
        byPixels ? TakeNotches(gWheelRest.pixels[axis], distances[axis], kPixelsPerNotch)
                 : TakeNotches(gWheelRest.angle[axis], angles[axis], kAnglePerNotch);
    if (notches == 0)
      continue;
    EventPtr e = NewEvent(kEventClassMouse, kEventMouseWheelMoved);
    const QPointF g = q->globalPosition();
    e->SetParameter(kEventParamMouseLocation,
                    HIPoint{static_cast<float>(g.x()), static_cast<float>(g.y())});
    e->SetParameter(kEventParamMouseWheelDelta, static_cast<uint32_t>(notches));
    e->SetParameter(kEventParamMouseWheelAxis, axis);
    e->SetParameter(kEventParamKeyModifiers, MacModifiers(q->modifiers()));
    e->SetParameter(kEventParamWindowRef, w->serial);
    PostInput(e);
  }
}

/// The touchpad gestures the window system reports, where the desktop
/// passes them on, posted as the system's gesture events:
///   a swipe (three fingers): its direction one step along the axis it
///     mostly went (Qt's angle counts counter-clockwise from the right);
///   a pinch: magnify by Qt's zoom delta, the fraction by which the content
///     grows (0.1 is 10% larger, negative shrinks);
///   a twist: rotate by Qt's rotation delta in degrees, whose sign is the
///     system's turned around (the system counts counter-clockwise);
///   the start and end of a pinch or twist.
/// Other native gestures are left to Qt. Whether one was posted.
constexpr uint32_t kEventClassGesture = FourCharCode("gest");
constexpr uint32_t kEventGestureStarted = 1;
constexpr uint32_t kEventGestureEnded = 2;
constexpr uint32_t kEventGestureMagnify = 4;
constexpr uint32_t kEventGestureSwipe = 5;
constexpr uint32_t kEventGestureRotate = 6;

bool NativeGestureInput(Window* w, QNativeGestureEvent* g) {
  EventPtr e;
  switch (g->gestureType()) {
  case Qt::SwipeNativeGesture: {
    const double radians = g->value() * 3.14159265358979323846 / 180.0;
    const double x = std::cos(radians), y = std::sin(radians);
    HIPoint direction{0, 0};
    if (std::fabs(x) >= std::fabs(y))
      direction.x = x < 0 ? -1.0f : 1.0f;
    else
      direction.y = y < 0 ? -1.0f : 1.0f;
    e = NewEvent(kEventClassGesture, kEventGestureSwipe);
    e->SetParameter(kEventParamSwipeDirection, direction);
    break;
  }
  case Qt::ZoomNativeGesture:
    e = NewEvent(kEventClassGesture, kEventGestureMagnify);
    e->SetParameter(kEventParamMagnificationAmount, Float32{static_cast<float>(g->value())});
    break;
  case Qt::RotateNativeGesture:
    e = NewEvent(kEventClassGesture, kEventGestureRotate);
    e->SetParameter(kEventParamRotationAmount, Float32{static_cast<float>(-g->value())});
    break;
  case Qt::BeginNativeGesture:
    e = NewEvent(kEventClassGesture, kEventGestureStarted);
    break;
  case Qt::EndNativeGesture:
    e = NewEvent(kEventClassGesture, kEventGestureEnded);
    break;
  default:
    return false;
  }
  const QPointF at = g->globalPosition();
  e->SetParameter(kEventParamMouseLocation,
                  HIPoint{static_cast<float>(at.x()), static_cast<float>(at.y())});
  e->SetParameter(kEventParamKeyModifiers, MacModifiers(g->modifiers()));
  e->SetParameter(kEventParamWindowRef, w->serial);
  PostInput(e);
  return true;
}

/// The raw key event of KIND that a Qt key event makes.
EventPtr NewKeyEvent(uint32_t kind, const QKeyEvent* k) {
  const bool press = k->type() == QEvent::KeyPress;
  const bool keypad = k->modifiers() & Qt::KeypadModifier;
  const uint32_t keysym = k->nativeVirtualKey();
  const uint32_t code = MacKeyCode(k->key(), keypad, keysym);
  const uint32_t mods = MacModifiers(k->modifiers());
  EventPtr e = NewEvent(kEventClassKeyboard, kind);
  e->SetParameter(kEventParamKeyCode, code);
  e->SetParameter(kEventParamKeyModifiers, mods);
  if (keysym != 0)
    e->SetParameter(kEventParamKeySym, keysym);
  if (keypad)
    e->SetParameter(kEventParamKeyKeypad, 1u);
  const std::u16string text = k->text().toStdU16String();
  std::string chars;
  if (!text.empty()) {
    char16_t ch = text[0];
    // Control stands in for Command, which leaves the character typed as it
    // is: Ctrl+Shift+minus is "_", not the control character 0x1F, which
    // would read as the down arrow.
    if (ch < 0x20 && (k->modifiers() & Qt::ControlModifier) && k->key() > 0x20 &&
        k->key() < 0x7F) {
      ch = static_cast<char16_t>(k->key());
      if (ch >= u'A' && ch <= u'Z' && !(k->modifiers() & Qt::ShiftModifier))
        ch = static_cast<char16_t>(ch - u'A' + u'a');
    }
    chars.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
  } else if (k->key() >= Qt::Key_Left && k->key() <= Qt::Key_Down)
    chars.push_back(static_cast<char>(0x1C + (k->key() == Qt::Key_Left    ? 0
                                              : k->key() == Qt::Key_Right ? 1
                                              : k->key() == Qt::Key_Up    ? 2
                                                                          : 3)));
  e->SetParameter(kEventParamKeyMacCharCodes, chars);
  if (!text.empty() && press)
    e->SetParameter(kEventParamTextInputSendText, text);
  return e;
}

void KeyInput(Window* w, QKeyEvent* k) {
  const bool press = k->type() == QEvent::KeyPress;
  const bool keypad = k->modifiers() & Qt::KeypadModifier;
  const uint32_t keysym = k->nativeVirtualKey();
  const uint32_t code = MacKeyCode(k->key(), keypad, keysym);
  const uint32_t mods = MacModifiers(k->modifiers());
  if (code != kVirtualKeyNone) {
    auto it = std::find(gKeysDown.begin(), gKeysDown.end(), code);
    if (press && it == gKeysDown.end())
      gKeysDown.push_back(code);
    else if (!press && it != gKeysDown.end() && !k->isAutoRepeat())
      gKeysDown.erase(it);
  }
  SetLiveKeyboard(mods, gKeysDown);
  uint32_t kind =
      press ? (k->isAutoRepeat() ? kEventRawKeyRepeat : kEventRawKeyDown) : kEventRawKeyUp;
  if (IsModifierKey(k->key()))
    kind = kEventRawKeyModifiersChanged;
  if (!press && k->isAutoRepeat())
    return;
  EventPtr e = NewKeyEvent(kind, k);
  e->SetParameter(kEventParamWindowRef, w->serial);
  PostInput(e);
}

/// The input method's text: what it confirmed, then what it composes.
void InputMethodInput(Window* w, const QInputMethodEvent* m) {
  const std::u16string commit = m->commitString().toStdU16String();
  EventPtr e = NewEvent(kEventClassTextInput, kEventTextInputUpdateActiveInputArea);
  e->SetParameter(kEventParamTextInputSendText, commit + m->preeditString().toStdU16String());
  e->SetParameter(kEventParamTextInputSendFixLen, static_cast<uint32_t>(commit.size()));
  for (const QInputMethodEvent::Attribute& a : m->attributes())
    if (a.type == QInputMethodEvent::Cursor && a.start >= 0)
      e->SetParameter(kEventParamTextInputSendCaret, static_cast<uint32_t>(a.start));
  e->SetParameter(kEventParamKeyModifiers, MacModifiers(QGuiApplication::keyboardModifiers()));
  e->SetParameter(kEventParamWindowRef, w->serial);
  PostInput(e);
}

/// Asks the window's target (the focused text) where the caret is and
/// what is selected, at once.
InputMethodAnswer AskInputMethod(Window* w, bool selection) {
  InputMethodAnswer a;
  EventPtr caret = NewEvent(kEventClassTextInput, kEventTextInputOffsetToPos);
  if (SendToWindow(w, caret) != noErr)
    return a;
  uint32_t on = 0, height = 0;
  HIPoint where;
  caret->GetParameter(kEventParamTextInputReplyInline, on);
  if (caret->GetParameter(kEventParamTextInputReplyPoint, where) &&
      caret->GetParameter(kEventParamTextInputReplyLineHeight, height)) {
    // Global to the Qt window, whose top holds the menu bar.
    a.x = static_cast<int32_t>(std::lround(where.x)) - w->content.left;
    a.y = static_cast<int32_t>(std::lround(where.y)) - w->content.top + w->barHeight;
    a.width = 1;
    a.height = static_cast<int32_t>(std::min<uint32_t>(height, INT16_MAX));
  }
  a.enabled = on != 0;
  if (selection) {
    EventPtr selected = NewEvent(kEventClassTextInput, kEventTextInputGetSelectedText);
    if (SendToWindow(w, selected) == noErr)
      selected->GetParameter(kEventParamTextInputReplyText, a.selection);
  }
  return a;
}

void AnswerInputMethod(Window* w, QInputMethodQueryEvent* q) {
  const Qt::InputMethodQueries asked = q->queries();
  const InputMethodAnswer a = AskInputMethod(w, asked & Qt::ImCurrentSelection);
  if (asked & Qt::ImEnabled)
    q->setValue(Qt::ImEnabled, a.enabled);
  if (asked & Qt::ImCursorRectangle)
    q->setValue(Qt::ImCursorRectangle, QRectF(a.x, a.y, a.width, a.height));
  if (asked & Qt::ImCurrentSelection)
    q->setValue(Qt::ImCurrentSelection, QString::fromStdU16String(a.selection));
  if (asked & Qt::ImHints)
    q->setValue(Qt::ImHints, static_cast<int>(Qt::ImhNone));
  q->accept();
}

// Before-waiting observers ------------------------------------------------------------

} // namespace

bool OfferKeyToMenus(Window* w, const QKeyEvent* k) {
  if (w == nullptr || k->type() != QEvent::KeyPress || k->isAutoRepeat() || IsModifierKey(k->key()))
    return false;
  EventPtr e = NewKeyEvent(kEventRawKeyDown, k);
  e->SetParameter(kEventParamWindowRef, w->serial);
  return OfferKeyToMenus(e.get());
}

struct RunLoopObserver {
  RunLoopObserverProc proc = nullptr;
  void* userData = nullptr;
  bool removed = false;
};

namespace {

std::vector<RunLoopObserver*> gObservers;
bool gObserving = false;
bool gObserversDue = false;

void RunObservers() {
  gObserversDue = false;
  std::vector<RunLoopObserver*> due;
  due.swap(gObservers);
  for (RunLoopObserver* o : due) {
    if (!o->removed) {
      o->removed = true; // one shot: removing it during its run is harmless
      try {
        o->proc(o, o->userData);
      } catch (...) {
      }
    }
    delete o;
  }
}

/// The dispatcher is about to sleep. The observers run from a zero-time
/// timer rather than right here: what they draw then leaves for the window
/// system with the loop's next turn, instead of waiting in the connection's
/// buffer until something else wakes the loop.
void BeforeWaiting() {
  if (gObservers.empty() || gObserversDue)
    return;
  gObserversDue = true;
  QTimer::singleShot(0, QCoreApplication::instance(), [] { RunObservers(); });
}

} // namespace

// The window record's Qt side ---------------------------------------------------------

QtWindow::QtWindow(plat::Window* w) : owner(w) {
  setSurfaceType(QSurface::RasterSurface);
  store = new QBackingStore(this);
}

QtWindow::~QtWindow() { delete store; }

bool QtWindow::event(QEvent* e) {
  plat::Window* w = owner != nullptr ? LiveWindow(owner) : nullptr;
  if (w == nullptr) {
    if (e->type() == QEvent::Close) {
      e->ignore();
      return true;
    }
    return QWindow::event(e);
  }
  try {
    if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress) && e->spontaneous())
      UserPressed(w, static_cast<QInputEvent*>(e));
    if (w->input != nullptr) {
      switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        if (w->input(w, e))
          return true;
        break;
      default: break;
      }
    }
    switch (e->type()) {
    case QEvent::Expose:
      FitPendingStructure(w);
      if (!LiveWindow(owner))
        return true;
      KeepFrame(w);
      if (!w->pendingStructure)
        w->placedHidden.clear();
      PresentAll(w);
      break;
    case QEvent::UpdateRequest: PresentAll(w); break; // Qt keeps its own books of both
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: MouseInput(w, static_cast<QMouseEvent*>(e)); return true;
    case QEvent::Wheel: WheelInput(w, static_cast<QWheelEvent*>(e)); return true;
    case QEvent::NativeGesture:
      if (NativeGestureInput(w, static_cast<QNativeGestureEvent*>(e)))
        return true;
      break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: KeyInput(w, static_cast<QKeyEvent*>(e)); return true;
    case QEvent::InputMethod: InputMethodInput(w, static_cast<QInputMethodEvent*>(e)); return true;
    case QEvent::InputMethodQuery:
      AnswerInputMethod(w, static_cast<QInputMethodQueryEvent*>(e));
      return true;
    case QEvent::Close:
      // The program decides; the window stays until it is disposed.
      e->ignore();
      SendToWindow(w, NewEvent(kEventClassWindow, kEventWindowClose));
      return true;
    case QEvent::Move:
    case QEvent::Resize:
      // A full-screen window keeps its monitor's bounds, whatever the
      // window system reports on the way there.
      if (isVisible() && !w->fullScreen) {
        ApplyContent(w, ContentOfQt(w, geometry()), true);
        // A structure still waiting for the frame (not set at the window's
        // exposure) is fitted once the manager reports the window framed.
        if (LiveWindow(owner) && w->pendingStructure)
          FitPendingStructure(w);
        if (!LiveWindow(owner))
          return true;
        PresentAll(w);
      }
      break;
    case QEvent::WindowStateChange: {
      // The manager's own maximise and restore (its title-bar button) are
      // the window's state too.
      if (!w->fullScreen && !(windowState() & Qt::WindowMinimized))
        w->maximized = (windowState() & Qt::WindowMaximized) != 0;
      const bool minimized = windowState() & Qt::WindowMinimized;
      if (minimized != w->collapsed) {
        w->collapsed = minimized;
        SendToWindow(w, NewEvent(kEventClassWindow,
                                 minimized ? kEventWindowCollapsed : kEventWindowExpanded));
      }
      break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
      if (gDragHook != nullptr && gDragHook(w, e))
        return true;
      break;
    default: break;
    }
  } catch (...) {
    return true;
  }
  return QWindow::event(e);
}

// Internal services ------------------------------------------------------------------

std::vector<Window*>& WindowList() { return gList; }
void RestackWindows() { Restack(); }
QRect QtGeometryOf(const Window* w) { return QtGeometry(w); }
Qt::WindowFlags ClassFlags(const Window* w) { return FlagsFor(w->windowClass, w->attributes); }

void FollowParent(Window* child, int32_t dx, int32_t dy) {
  const IRect old = child->content;
  child->content = IRect{old.left + dx, old.top + dy, old.right + dx, old.bottom + dy};
  SetPortGlobalOrigin(child->port, Point{Clamp16(child->content.top), Clamp16(child->content.left)});
  SendBoundsChanged(child, old);
}

Window* LiveWindow(WindowRef w) {
  if (w == nullptr)
    return nullptr;
  return std::find(gList.begin(), gList.end(), w) != gList.end() ? w : nullptr;
}

Window* WindowOfQt(const QWindow* qt) {
  for (Window* w : gList)
    if (w->qt == qt)
      return w;
  return nullptr;
}

bool HaveGui() { return HaveGuiApplication(); }

uint32_t MacModifiers(Qt::KeyboardModifiers mods) {
  uint32_t word = 0;
  if (mods & Qt::ControlModifier)
    word |= cmdKey;
  if (mods & Qt::ShiftModifier)
    word |= shiftKey;
  if (mods & Qt::AltModifier)
    word |= optionKey;
  if (mods & Qt::MetaModifier)
    word |= controlKey;
  return word;
}

Qt::KeyboardModifiers QtModifiers(uint32_t mac) {
  Qt::KeyboardModifiers m;
  if (mac & cmdKey)
    m |= Qt::ControlModifier;
  if (mac & shiftKey)
    m |= Qt::ShiftModifier;
  if (mac & optionKey)
    m |= Qt::AltModifier;
  if (mac & controlKey)
    m |= Qt::MetaModifier;
  return m;
}

void SetDragEventHook(DragEventHook hook) { gDragHook = hook; }

namespace {

void MenuBarChanged(const MenuBarHost& host) {
  const std::vector<Window*> windows = gList;
  for (Window* w : windows) {
    if (LiveWindow(w) == nullptr || w->windowClass != kDocumentWindowClass || w->qt == nullptr)
      continue;
    if (w->barHeight != host.height) {
      w->barHeight = host.height;
      w->qt->store->resize(QSize(w->backing.width(), w->backing.height() + w->barHeight));
      w->qt->setGeometry(QtGeometry(w));
      for (Window* child : OverlayChildren(w))
        child->qt->setGeometry(QtGeometry(child));
      if (LiveWindow(w) != nullptr)
        PresentAll(w);
    } else {
      Present(w, QRegion(), true); // the bar alone
    }
  }
}

bool WindowBarAt(Point where, int32_t* left, int32_t* top, int32_t* width) {
  WindowRef window = nullptr;
  if (FindWindow(where, &window) != inMenuBar || window == nullptr)
    return false;
  *left = window->content.left;
  *top = window->content.top;
  *width = window->content.Width();
  return true;
}

/// Gives the menus the window layer's answers about their bar, before the
/// first window is made.
void AnswerTheMenuBar() {
  static bool answered = false;
  if (!answered) {
    SetMenuBarWindows(MenuBarWindows{MenuBarChanged, WindowBarAt});
    answered = true;
  }
}

} // namespace

// Event parameters --------------------------------------------------------------------

void SetEventRectParameter(Event& event, uint32_t name, const Rect& r) {
  std::string bytes(8, '\0');
  const int16_t v[4] = {r.top, r.left, r.bottom, r.right};
  std::memcpy(bytes.data(), v, 8);
  event.SetParameter(name, bytes);
}

bool GetEventRectParameter(EventRef event, uint32_t name, Rect* r) {
  std::string bytes;
  if (event == nullptr || !event->GetParameter(name, bytes) || bytes.size() != 8)
    return false;
  int16_t v[4];
  std::memcpy(v, bytes.data(), 8);
  *r = Rect{v[0], v[1], v[2], v[3]};
  return true;
}

void SetEventParameter(EventRef event, uint32_t name, Event::Value value) {
  if (event != nullptr)
    const_cast<Event*>(event)->SetParameter(name, std::move(value));
}

// Windows ------------------------------------------------------------------------------

bool HaveWindows() { return sys::IsMainThread() && HaveGui(); }

OSStatus CreateNewWindow(uint32_t windowClass, uint32_t attributes, const Rect& content,
                         WindowRef* out) {
  if (out == nullptr)
    return paramErr;
  *out = nullptr;
  if (!sys::IsMainThread() || !HaveGui())
    return kWindowNoGuiErr;
  AnswerTheMenuBar();
  auto w = std::make_unique<Window>();
  w->serial = gNextSerial++;
  w->windowClass = windowClass;
  w->attributes = attributes;
  w->content = FromRect(content);
  w->port = CreateNewPort();
  w->update = NewRgn();
  if (w->port == nullptr || w->update == nullptr) {
    DisposePort(w->port);
    DisposeRgn(w->update);
    return kQDMemFullErr;
  }
  w->backing = QImage(1, 1, QImage::Format_RGB32);
  AttachPixels(w.get(), w->content.Width(), w->content.Height());
  w->target = NewEventTarget();
  InstallEventHandler(w->target, StandardWindowProc,
                      sizeof kStandardTypes / sizeof kStandardTypes[0], kStandardTypes, w.get(),
                      nullptr);
  InstallStandardEventHandler(w->target);
  w->qt = new QtWindow(w.get());
  w->qt->setFlags(FlagsFor(windowClass, attributes));
  w->barHeight = windowClass == kDocumentWindowClass ? CurrentMenuBar().height : 0;
  w->qt->setGeometry(QtGeometry(w.get()));
  w->qt->store->resize(QSize(w->backing.width(), w->backing.height() + w->barHeight));
  InstallRouting();
  Window* raw = w.release();
  gList.push_back(raw);
  *out = raw;
  return noErr;
}

namespace {
/// The window that owned an active window hidden or disposed (the dialog
/// behind a modal one it opened) is active again, so that its first click
/// is not spent on activating it.
void ReactivateOwner(Window* owner) {
  if (LiveWindow(owner) != nullptr && owner->visible && !IsFloatingClass(owner->windowClass) &&
      gActive == nullptr)
    SelectWindow(owner);
}
} // namespace

void DisposeWindow(WindowRef window) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return;
  gList.erase(std::find(gList.begin(), gList.end(), w));
  LeaveGroup(w);
  gRequested.erase(std::remove(gRequested.begin(), gRequested.end(), w), gRequested.end());
  Window* reactivate = nullptr;
  if (gActive == w) {
    gActive = nullptr;
    reactivate = w->owner;
  }
  if (gUserFocus == w)
    gUserFocus = nullptr;
  for (Window* other : gList)
    if (other->owner == w) {
      other->owner = nullptr;
      if (other->qt != nullptr)
        other->qt->setTransientParent(nullptr);
    }
  // Qt would delete the children's Qt windows with the parent's: they
  // become hidden top-level overlays, for their owners to dispose of.
  for (Window* child : OverlayChildren(w)) {
    child->visible = false;
    child->qt->setVisible(false);
    child->overlayParent = nullptr;
    child->qt->setParent(nullptr);
    child->qt->setFlags(FlagsFor(child->windowClass, child->attributes));
  }
  if (w->qt != nullptr) {
    w->qt->owner = nullptr;
    w->qt->hide();
    w->qt->deleteLater(); // it may be delivering the event that got here
  }
  DisposeEventTarget(w->target);
  DisposePort(w->port);
  DisposeRgn(w->update);
  delete w;
  ReactivateOwner(reactivate);
}

bool IsValidWindowPtr(WindowRef window) { return LiveWindow(window) != nullptr; }

uint32_t GetWindowClass(WindowRef window) {
  Window* w = LiveWindow(window);
  return w ? w->windowClass : 0;
}

uint32_t GetWindowAttributes(WindowRef window) {
  Window* w = LiveWindow(window);
  return w ? w->attributes : 0;
}

OSStatus ChangeWindowAttributes(WindowRef window, uint32_t set, uint32_t clear) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return errInvalidWindowRef;
  w->attributes = (w->attributes | set) & ~clear;
  const bool visible = w->qt->isVisible();
  w->qt->setFlags(LayerFlags(w));
  if (visible && !w->qt->isVisible())
    w->qt->setVisible(true);
  return noErr;
}

void SetWRefCon(WindowRef window, uint32_t refCon) {
  if (Window* w = LiveWindow(window))
    w->refCon = refCon;
}

uint32_t GetWRefCon(WindowRef window) {
  Window* w = LiveWindow(window);
  return w ? w->refCon : 0;
}

namespace {
uint64_t PropertyKey(uint32_t creator, uint32_t tag) {
  return (static_cast<uint64_t>(creator) << 32) | tag;
}
} // namespace

OSStatus SetWindowProperty(WindowRef window, uint32_t creator, uint32_t tag, void* value) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return errInvalidWindowRef;
  w->properties[PropertyKey(creator, tag)] = value;
  return noErr;
}

OSStatus GetWindowProperty(WindowRef window, uint32_t creator, uint32_t tag, void** value) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return errInvalidWindowRef;
  auto it = w->properties.find(PropertyKey(creator, tag));
  if (it == w->properties.end())
    return errWindowPropertyNotFound;
  if (value != nullptr)
    *value = it->second;
  return noErr;
}

OSStatus RemoveWindowProperty(WindowRef window, uint32_t creator, uint32_t tag) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return errInvalidWindowRef;
  return w->properties.erase(PropertyKey(creator, tag)) ? noErr : errWindowPropertyNotFound;
}

CGrafPtr GetWindowPort(WindowRef window) {
  Window* w = LiveWindow(window);
  return w ? w->port : nullptr;
}

EventTargetRef GetWindowEventTarget(WindowRef window) {
  Window* w = LiveWindow(window);
  return w ? w->target : nullptr;
}

uint32_t GetWindowSerial(WindowRef window) {
  Window* w = LiveWindow(window);
  return w ? w->serial : 0;
}

WindowRef GetEventWindow(EventRef event) {
  uint32_t serial = 0;
  if (event == nullptr || !event->GetParameter(kEventParamWindowRef, serial))
    return nullptr;
  for (Window* w : gList)
    if (w->serial == serial)
      return w;
  return nullptr;
}

// Order ----------------------------------------------------------------------------------

WindowRef GetWindowList() { return gList.empty() ? nullptr : gList.front(); }

WindowRef GetNextWindow(WindowRef window) {
  auto it = std::find(gList.begin(), gList.end(), window);
  if (it == gList.end() || ++it == gList.end())
    return nullptr;
  return *it;
}

void BringToFront(WindowRef window) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return;
  // An overlay child comes to the front with its parent.
  while (w->overlayParent != nullptr)
    w = w->overlayParent;
  // A layer-together group comes to the front whole, in its own order.
  std::vector<Window*> block{w};
  if (WindowGroup* g = w->group; g != nullptr && (g->attributes & kWindowGroupAttrLayerTogether)) {
    block.clear();
    for (Window* o : gList)
      if (o->group == g && o->overlayParent == nullptr)
        block.push_back(o);
  }
  // Each window's overlay children stand right in front of it.
  for (size_t i = 0; i < block.size(); ++i) {
    const std::vector<Window*> children = OverlayChildren(block[i]);
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(i), children.begin(), children.end());
    i += children.size();
  }
  for (Window* o : block)
    gList.erase(std::find(gList.begin(), gList.end(), o));
  const int layer = LayerOf(w);
  auto at = std::find_if(gList.begin(), gList.end(),
                         [layer](Window* o) { return LayerOf(o) >= layer; });
  gList.insert(at, block.begin(), block.end());
  Restack();
}

void SendBehind(WindowRef window, WindowRef behind) {
  Window* w = LiveWindow(window);
  if (w == nullptr || w == behind)
    return;
  gList.erase(std::find(gList.begin(), gList.end(), w));
  auto at = std::find(gList.begin(), gList.end(), behind);
  gList.insert(at == gList.end() ? gList.end() : at + 1, w);
  Restack();
}

// Window groups -----------------------------------------------------------------------------

OSStatus CreateWindowGroup(uint32_t attributes, WindowGroupRef* out) {
  if (out == nullptr)
    return paramErr;
  auto group = std::make_unique<WindowGroup>();
  group->attributes = attributes;
  *out = group.get();
  gGroups.push_back(std::move(group));
  return noErr;
}

void ReleaseWindowGroup(WindowGroupRef group) {
  WindowGroup* g = LiveGroup(group);
  if (g == nullptr || g->classGroup)
    return;
  for (Window* w : std::vector<Window*>(g->members))
    LeaveGroup(w);
  for (const auto& other : gGroups)
    if (other->parent == g)
      other->parent = nullptr;
  for (const auto& [cls, other] : gClassGroups)
    if (other->parent == g)
      other->parent = nullptr;
  gGroups.erase(std::find_if(gGroups.begin(), gGroups.end(), [g](const auto& p) { return p.get() == g; }));
}

bool IsValidWindowGroup(WindowGroupRef group) { return LiveGroup(group) != nullptr; }

uint32_t GetWindowGroupAttributes(WindowGroupRef group) {
  WindowGroup* g = LiveGroup(group);
  return g != nullptr ? g->attributes : 0;
}

OSStatus SetWindowGroupName(WindowGroupRef group, const std::string& name) {
  WindowGroup* g = LiveGroup(group);
  if (g == nullptr)
    return errInvalidWindowGroupRef;
  g->name = name;
  return noErr;
}

std::string CopyWindowGroupName(WindowGroupRef group) {
  WindowGroup* g = LiveGroup(group);
  return g != nullptr ? g->name : std::string();
}

OSStatus SetWindowGroupParent(WindowGroupRef group, WindowGroupRef parent) {
  WindowGroup* g = LiveGroup(group);
  if (g == nullptr || (parent != nullptr && LiveGroup(parent) == nullptr))
    return errInvalidWindowGroupRef;
  for (WindowGroup* p = parent; p != nullptr; p = p->parent)
    if (p == g)
      return paramErr;
  g->parent = parent;
  return noErr;
}

WindowGroupRef GetWindowGroupParent(WindowGroupRef group) {
  WindowGroup* g = LiveGroup(group);
  return g != nullptr ? g->parent : nullptr;
}

WindowGroupRef GetWindowGroupOfClass(uint32_t windowClass) {
  std::unique_ptr<WindowGroup>& g = gClassGroups[windowClass];
  if (!g) {
    g = std::make_unique<WindowGroup>();
    g->classGroup = true;
  }
  return g.get();
}

OSStatus SetWindowGroup(WindowRef window, WindowGroupRef group) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return errInvalidWindowRef;
  WindowGroup* g = nullptr;
  if (group != nullptr) {
    g = LiveGroup(group);
    if (g == nullptr)
      return errInvalidWindowGroupRef;
  }
  if (g != nullptr && g->classGroup)
    g = nullptr;
  if (w->group == g)
    return noErr;
  LeaveGroup(w);
  if (g != nullptr) {
    g->members.push_back(w);
    w->group = g;
  }
  return noErr;
}

WindowGroupRef GetWindowGroup(WindowRef window) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return nullptr;
  return w->group != nullptr ? w->group : GetWindowGroupOfClass(w->windowClass);
}

std::vector<WindowRef> GetWindowGroupContents(WindowGroupRef group) {
  WindowGroup* g = LiveGroup(group);
  return g != nullptr ? g->members : std::vector<WindowRef>();
}

void SetWindowOwner(WindowRef window, WindowRef owner) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return;
  Window* o = LiveWindow(owner);
  w->owner = o;
  w->qt->setTransientParent(o != nullptr ? o->qt : nullptr);
  // Qt hands the window manager a transient parent only when it maps the
  // window: a window already shown is told here, and restacked so that the
  // manager puts it in front of its new owner.
  if (w->visible && w->overlayParent == nullptr && w->qt->handle() != nullptr) {
    TellTransientParent(w);
    Restack();
  }
}

WindowRef GetWindowOwner(WindowRef window) {
  Window* w = LiveWindow(window);
  return w ? w->owner : nullptr;
}

// Visibility and activation ---------------------------------------------------------------

namespace {
/// Gives the Qt window the window's modality (see SetWindowModality).
void SyncQtModality(Window* w) {
  w->qt->setModality(w->modality == kWindowModalityAppModal ? Qt::ApplicationModal : Qt::NonModal);
}
} // namespace

void ShowHide(WindowRef window, bool show) {
  Window* w = LiveWindow(window);
  if (w == nullptr || w->visible == show)
    return;
  w->visible = show;
  // A window shown now (an alert that comes while the front is handed
  // back) is the program's own wish: it takes the front as it would.
  if (show && !IsFloatingClass(w->windowClass) && w->overlayParent == nullptr)
    gHandingBack = false;
  if (show) {
    // A window placed by its structure is fitted inside it before it maps,
    // by the frame the manager says it will give it: a placement of the
    // program's own sent once the window shows would be answered after a
    // resize asked for meanwhile (by a person, or a program through the
    // manager), and put the window back. The manager is asked only while
    // the class's frame is not known, and its answer kept for the class.
    // Without an answer the window is fitted at its first exposure.
    if (w->pendingStructure) {
      std::optional<std::array<int16_t, 4>> frame;
      if (const auto known = gFrames.find(w->windowClass); known != gFrames.end())
        frame = known->second;
      else if ((frame = AskFrameMargins(w)))
        gFrames[w->windowClass] = gMargins[w->windowClass] = *frame;
      if (frame) {
        FitPendingStructure(w, frame);
        if (!LiveWindow(window))
          return;
      }
    }
    w->qt->setGeometry(QtGeometry(w));
    if (w->fullScreen)
      w->qt->setWindowStates(Qt::WindowFullScreen);
    else if (w->maximized)
      w->qt->setWindowStates(Qt::WindowMaximized);
    SyncQtModality(w);
    w->qt->setVisible(true);
    Restack();
    FrameMargins(w); // kept for the windows of its class
    PresentAll(w);
  } else {
    TraceActivation("hide", w->qt);
    w->qt->setVisible(false);
    SyncQtModality(w);
  }
  if (LiveWindow(window))
    SendToWindow(w, NewEvent(kEventClassWindow, show ? kEventWindowShown : kEventWindowHidden));
}

void ShowWindow(WindowRef window) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return;
  ShowHide(w, true);
  if (IsFloatingClass(w->windowClass) || gActive == w || w->overlayParent != nullptr)
    return;
  // The front-most visible window of the document and modal layers becomes
  // the active one.
  for (Window* o : gList) {
    if (!o->visible || IsFloatingClass(o->windowClass) || Layer(o->windowClass) == 0)
      continue;
    if (o != w)
      return;
    break;
  }
  Window* old = gActive;
  gActive = w;
  if (LiveWindow(old) && old->hilited)
    SendActivation(old, false);
  if (LiveWindow(w) && !w->hilited)
    SendActivation(w, true);
  if (LiveWindow(w))
    RequestActivate(w);
}

void HideWindow(WindowRef window) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return;
  w->hiddenByGroup = false; // hidden by the program: its group leaves it so
  ShowHide(window, false);
  if (gActive == w) {
    gActive = nullptr;
    ReactivateOwner(w->owner);
  }
}

bool IsWindowVisible(WindowRef window) {
  Window* w = LiveWindow(window);
  return w != nullptr && w->visible;
}

void SelectWindow(WindowRef window) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return;
  if (w->overlayParent != nullptr) {
    // An overlay child activates with its parent and never on its own; its
    // visibility is its owner's to change.
    if (w->overlayParent->visible)
      SelectWindow(w->overlayParent);
    else
      BringToFront(w);
    return;
  }
  BringToFront(w);
  ShowHide(w, true);
  if (IsFloatingClass(w->windowClass)) {
    if (!w->hilited)
      SendActivation(w, true);
    RequestActivate(w);
    return;
  }
  Window* old = gActive;
  if (old != w) {
    gActive = w;
    if (LiveWindow(old) && old->hilited)
      SendActivation(old, false);
  }
  if (LiveWindow(w) && !w->hilited)
    SendActivation(w, true);
  if (LiveWindow(w))
    RequestActivate(w);
}

void HiliteWindow(WindowRef window, bool on) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return;
  w->hilited = on;
  if (IsFloatingClass(w->windowClass))
    return;
  if (on && w->visible) {
    gActive = w;
    RequestActivate(w);
  } else if (!on && gActive == w) {
    gActive = nullptr;
  }
}

bool IsWindowHilited(WindowRef window) {
  Window* w = LiveWindow(window);
  return w != nullptr && w->hilited;
}

WindowRef ActiveWindow() { return gActive; }

void ActivateFrontProcess() {
  Window* front = gActive;
  if (front == nullptr)
    for (Window* w : gList)
      if (w->visible) {
        front = w;
        break;
      }
  if (front != nullptr && front->qt != nullptr && front->visible) {
    TraceActivation("request for the program", front->qt);
    front->qt->requestActivate();
  }
}

unsigned long ForeignActiveWindow() {
  const unsigned long active = RootActiveWindow();
  if (active == 0)
    return 0;
  for (QWindow* q : QGuiApplication::allWindows())
    if (q->handle() != nullptr && static_cast<unsigned long>(q->winId()) == active)
      return 0;
  return active;
}

void ActivateForeignWindow(unsigned long xid) {
#if QT_CONFIG(xcb)
  if (xid == 0)
    return;
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
  if (c == nullptr)
    return;
  TraceActivation("request for another program", nullptr, xid);
  plat::app::ActivateWindow(c, xid);
  FrontGivenTo(xid);
#else
  (void)xid;
#endif
}

void BringAllWindowsToFront() {
  Restack();
  ActivateFrontProcess();
}

void SetUserFocusWindow(WindowRef window) {
  Window* w = LiveWindow(window);
  if (w == nullptr || w == gUserFocus)
    return;
  gUserFocus = w;
  if (w->visible && !IsFloatingClass(w->windowClass))
    RequestActivate(w);
}

WindowRef GetUserFocusWindow() { return gUserFocus; }

void SetWindowModality(WindowRef window, uint32_t modality, WindowRef parent) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return;
  w->modality = modality;
  // Qt counts a window as modal from when it is shown modal until it is
  // hidden modal, and keeps every other window from input meanwhile: one
  // that stopped being modal while shown would be counted, and block the
  // others, for good. Its Qt window stays modal until it hides.
  if (modality == kWindowModalityAppModal || !w->qt->isVisible())
    SyncQtModality(w);
  if (Window* p = LiveWindow(parent))
    SetWindowOwner(w, p);
}

uint32_t GetWindowModality(WindowRef window) {
  Window* w = LiveWindow(window);
  return w ? w->modality : 0;
}

void SetWindowTitle(WindowRef window, const std::string& utf8) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return;
  w->title = utf8;
  w->qt->setTitle(QString::fromStdString(utf8));
}

std::string CopyWindowTitle(WindowRef window) {
  Window* w = LiveWindow(window);
  return w ? w->title : std::string();
}

void SetWindowProxyPath(WindowRef window, const std::string& utf8Path) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return;
  w->proxyPath = utf8Path;
  w->qt->setFilePath(QString::fromStdString(utf8Path));
}

void RemoveWindowProxy(WindowRef window) { SetWindowProxyPath(window, std::string()); }

std::string CopyWindowProxyPath(WindowRef window) {
  Window* w = LiveWindow(window);
  return w ? w->proxyPath : std::string();
}

void SetWindowModified(WindowRef window, bool modified) {
  if (Window* w = LiveWindow(window))
    w->modified = modified;
}

bool IsWindowModified(WindowRef window) {
  Window* w = LiveWindow(window);
  return w != nullptr && w->modified;
}

// Layer, activation scope and opacity ------------------------------------------------------

OSStatus SetWindowLayer(WindowRef window, uint32_t windowClass) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return errInvalidWindowRef;
  if (w->layer == windowClass)
    return noErr;
  w->layer = windowClass;
  const bool visible = w->qt->isVisible();
  if (!w->fullScreen)
    w->qt->setFlags(LayerFlags(w));
  if (visible && !w->qt->isVisible())
    w->qt->setVisible(true);
  return noErr;
}

uint32_t GetWindowLayer(WindowRef window) {
  Window* w = LiveWindow(window);
  return w ? w->layer : 0;
}

OSStatus SetWindowActivationScope(WindowRef window, uint32_t scope) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return errInvalidWindowRef;
  w->activationScope = scope;
  return noErr;
}

uint32_t GetWindowActivationScope(WindowRef window) {
  Window* w = LiveWindow(window);
  return w ? w->activationScope : 0;
}

OSStatus SetWindowAlpha(WindowRef window, float alpha) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return errInvalidWindowRef;
  w->alpha = alpha < 0 ? 0.0f : alpha > 1 ? 1.0f : alpha;
  w->qt->setOpacity(w->alpha);
  return noErr;
}

float GetWindowAlpha(WindowRef window) {
  Window* w = LiveWindow(window);
  return w ? w->alpha : 1.0f;
}

// Geometry ---------------------------------------------------------------------------------

OSStatus GetWindowBounds(WindowRef window, uint16_t region, Rect* bounds) {
  Window* w = LiveWindow(window);
  if (w == nullptr || bounds == nullptr)
    return errInvalidWindowRef;
  *bounds = ToRect(region == kWindowStructureRgn ? Structure(w) : w->content);
  return noErr;
}

OSStatus SetWindowBounds(WindowRef window, uint16_t region, const Rect& bounds) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return errInvalidWindowRef;
  IRect r = FromRect(bounds);
  std::optional<std::array<int16_t, 4>> placed;
  if (region == kWindowStructureRgn) {
    const auto m = Margins(w);
    r = {r.left - m[0], r.top - m[1], r.right - m[2], r.bottom - m[3]};
    if (w->placedMargins || MarginsGuessed(w))
      placed = m;
  }
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  ApplyContent(w, r, false);
  if (region == kWindowStructureRgn && LiveWindow(window)) {
    w->placedMargins = placed;
    if (!w->visible && placed && w->overlayParent == nullptr)
      w->pendingStructure = FromRect(bounds);
  }
  return noErr;
}

void MoveWindow(WindowRef window, int16_t h, int16_t v, bool front) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return;
  ApplyContent(w, IRect{h, v, h + w->content.Width(), v + w->content.Height()}, false);
  if (front && LiveWindow(w))
    SelectWindow(w);
}

void DragWindow(WindowRef window) {
  Window* w = LiveWindow(window);
  if (w != nullptr && w->visible && w->qt != nullptr)
    w->qt->startSystemMove();
}

void SizeWindow(WindowRef window, int16_t width, int16_t height, bool) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return;
  ApplyContent(w,
               IRect{w->content.left, w->content.top, w->content.left + std::max<int16_t>(width, 0),
                     w->content.top + std::max<int16_t>(height, 0)},
               false);
}

void GetWindowFrameMargins(WindowRef window, int16_t* left, int16_t* top, int16_t* right,
                           int16_t* bottom) {
  Window* w = LiveWindow(window);
  std::array<int16_t, 4> m{0, 0, 0, 0};
  if (w != nullptr)
    m = Margins(w);
  *left = m[0];
  *top = m[1];
  *right = m[2];
  *bottom = m[3];
}

OSStatus RepositionWindow(WindowRef window, WindowRef parent, uint32_t method) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return errInvalidWindowRef;
  if (method != kWindowCenterOnMainScreen && method != kWindowCenterOnParentWindow)
    return paramErr;
  IRect area = FromRect(GetMonitors().front().work);
  if (method == kWindowCenterOnParentWindow)
    if (Window* p = LiveWindow(parent))
      area = Structure(p);
  const IRect frame = Structure(w);
  const int32_t left = area.left + (area.Width() - frame.Width()) / 2;
  const int32_t top = area.top + (area.Height() - frame.Height()) / 2;
  const int32_t dx = left - frame.left, dy = top - frame.top;
  ApplyContent(w,
               IRect{w->content.left + dx, w->content.top + dy, w->content.right + dx,
                     w->content.bottom + dy},
               false);
  return noErr;
}

void SetWindowUserState(WindowRef window, const Rect& r) {
  if (Window* w = LiveWindow(window))
    w->userState = FromRect(r);
}

void GetWindowUserState(WindowRef window, Rect* r) {
  Window* w = LiveWindow(window);
  *r = w ? ToRect(w->userState) : Rect{};
}

void SetWindowStandardState(WindowRef window, const Rect& r) {
  if (Window* w = LiveWindow(window))
    w->standardState = FromRect(r);
}

void GetWindowStandardState(WindowRef window, Rect* r) {
  Window* w = LiveWindow(window);
  *r = w ? ToRect(w->standardState) : Rect{};
}

namespace {
/// How far short of the work area a zoomed frame may stay (the zoom slop
/// windows keep from the edges) and still count as filling it.
constexpr int32_t kMaximizeSlack = 8;

/// Whether the frame of content r fills the work area of the monitor that
/// holds most of it.
bool FillsWorkArea(const Window* w, const IRect& r) {
  const auto m = Margins(w);
  const IRect frame{r.left + m[0], r.top + m[1], r.right + m[2], r.bottom + m[3]};
  const std::vector<MonitorInfo> monitors = GetMonitors();
  IRect work = FromRect(monitors.front().work);
  int64_t bestArea = 0;
  for (const MonitorInfo& mon : monitors) {
    const IRect b = FromRect(mon.bounds);
    const int64_t width = std::min(b.right, frame.right) - std::max(b.left, frame.left);
    const int64_t height = std::min(b.bottom, frame.bottom) - std::max(b.top, frame.top);
    if (width > 0 && height > 0 && width * height > bestArea) {
      bestArea = width * height;
      work = FromRect(mon.work);
    }
  }
  return frame.left <= work.left + kMaximizeSlack && frame.top <= work.top + kMaximizeSlack &&
         frame.right >= work.right - kMaximizeSlack && frame.bottom >= work.bottom - kMaximizeSlack;
}

/// Asks the window manager to maximise or restore the window; a hidden
/// window takes the state when it is shown.
void RequestMaximized(Window* w, bool on) {
  if (w->maximized == on || w->fullScreen)
    return;
  w->maximized = on;
  if (w->visible && w->qt != nullptr)
    w->qt->setWindowStates(on ? Qt::WindowMaximized : Qt::WindowNoState);
}
} // namespace

OSStatus ZoomWindow(WindowRef window, int16_t part, bool front) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return errInvalidWindowRef;
  const IRect to = part == inZoomOut ? w->standardState : w->userState;
  if (part != inZoomOut)
    RequestMaximized(w, false);
  if (to.Width() > 0 && to.Height() > 0) {
    ApplyContent(w, to, false);
    if (part == inZoomOut && LiveWindow(w) && FillsWorkArea(w, to))
      RequestMaximized(w, true);
  }
  if (front && LiveWindow(w))
    SelectWindow(w);
  return noErr;
}

bool IsWindowMaximized(WindowRef window) {
  Window* w = LiveWindow(window);
  return w != nullptr && w->maximized;
}

namespace {
/// The monitor that holds most of the rectangle; the main one when none.
IRect LargestMonitorOf(const IRect& r) {
  const std::vector<MonitorInfo> monitors = GetMonitors();
  IRect best = FromRect(monitors.front().bounds);
  int64_t bestArea = 0;
  for (const MonitorInfo& m : monitors) {
    const IRect b = FromRect(m.bounds);
    const int64_t width = std::min(b.right, r.right) - std::max(b.left, r.left);
    const int64_t height = std::min(b.bottom, r.bottom) - std::max(b.top, r.top);
    if (width > 0 && height > 0 && width * height > bestArea) {
      bestArea = width * height;
      best = b;
    }
  }
  return best;
}
} // namespace

OSStatus SetWindowFullScreen(WindowRef window, bool on) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return errInvalidWindowRef;
  if (w->fullScreen == on)
    return noErr;
  w->fullScreen = on;
  if (on) {
    w->normalContent = w->content;
    IRect area = LargestMonitorOf(w->content);
    area.top += w->barHeight;
    w->qt->setFlags(Qt::Window | Qt::FramelessWindowHint);
    ApplyContent(w, area, false);
    if (w->visible)
      w->qt->setWindowStates(Qt::WindowFullScreen);
  } else {
    if (w->visible)
      w->qt->setWindowStates(Qt::WindowNoState);
    w->qt->setFlags(LayerFlags(w));
    ApplyContent(w, w->normalContent, false);
    if (w->visible && !w->qt->isVisible())
      w->qt->setVisible(true);
  }
  return noErr;
}

bool IsWindowFullScreen(WindowRef window) {
  Window* w = LiveWindow(window);
  return w != nullptr && w->fullScreen;
}

OSStatus CollapseWindow(WindowRef window, bool collapse) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return errInvalidWindowRef;
  if (w->collapsed == collapse)
    return noErr;
  w->collapsed = collapse;
  if (w->visible) {
    if (collapse)
      w->qt->showMinimized();
    else
      w->qt->showNormal();
  }
  // The rest of a hide-on-collapse group goes and comes back with it.
  if (WindowGroup* g = w->group; g != nullptr && (g->attributes & kWindowGroupAttrHideOnCollapse))
    for (Window* o : std::vector<Window*>(g->members)) {
      if (o == w || !LiveWindow(o) || o->group != g)
        continue;
      if (collapse && o->visible) {
        ShowHide(o, false);
        o->hiddenByGroup = true;
      } else if (!collapse && o->hiddenByGroup) {
        o->hiddenByGroup = false;
        ShowHide(o, true);
      }
    }
  return noErr;
}

bool IsWindowCollapsed(WindowRef window) {
  Window* w = LiveWindow(window);
  return w != nullptr && w->collapsed;
}

bool IsWindowCollapsable(WindowRef window) {
  Window* w = LiveWindow(window);
  return w != nullptr && (w->attributes & kWindowCollapseBoxAttribute);
}

int16_t FindWindow(Point where, WindowRef* window) {
  if (window != nullptr)
    *window = nullptr;
  for (Window* w : gList) {
    if (!w->visible || w->collapsed)
      continue;
    // An overlay child shows only inside a shown parent.
    if (const Window* p = w->overlayParent; p != nullptr && (!p->visible || p->collapsed))
      continue;
    const IRect s = Structure(w);
    if (where.h < s.left || where.h >= s.right || where.v < s.top || where.v >= s.bottom)
      continue;
    if (window != nullptr)
      *window = w;
    const IRect& c = w->content;
    const bool across = where.h >= c.left && where.h < c.right;
    if (across && where.v >= c.top && where.v < c.bottom)
      return inContent;
    if (across && where.v < c.top && where.v >= c.top - w->barHeight)
      return inMenuBar;
    return inDrag;
  }
  return inDesk;
}

// Updating ---------------------------------------------------------------------------------

namespace {
/// Drawing coordinates of the port to content coordinates.
Point DrawOrigin(Window* w) {
  Rect b{};
  GetPortBounds(w->port, &b);
  return Point{b.top, b.left};
}
} // namespace

void InvalWindowRgn(WindowRef window, RgnHandle rgn) {
  Window* w = LiveWindow(window);
  if (w == nullptr || rgn == nullptr)
    return;
  RgnHandle r = NewRgn();
  CopyRgn(rgn, r);
  const Point o = DrawOrigin(w);
  OffsetRgn(r, static_cast<int16_t>(-o.h), static_cast<int16_t>(-o.v));
  UnionRgn(w->update, r, w->update);
  RgnHandle bounds = NewRgn();
  SetRectRgn(bounds, 0, 0, Clamp16(w->content.Width()), Clamp16(w->content.Height()));
  SectRgn(w->update, bounds, w->update);
  DisposeRgn(bounds);
  DisposeRgn(r);
}

void ValidWindowRgn(WindowRef window, RgnHandle rgn) {
  Window* w = LiveWindow(window);
  if (w == nullptr || rgn == nullptr)
    return;
  RgnHandle r = NewRgn();
  CopyRgn(rgn, r);
  const Point o = DrawOrigin(w);
  OffsetRgn(r, static_cast<int16_t>(-o.h), static_cast<int16_t>(-o.v));
  DiffRgn(w->update, r, w->update);
  DisposeRgn(r);
}

OSStatus GetWindowRegion(WindowRef window, uint16_t region, RgnHandle rgn) {
  Window* w = LiveWindow(window);
  if (w == nullptr || rgn == nullptr)
    return errInvalidWindowRef;
  if (region == kWindowUpdateRgn) {
    CopyRgn(w->update, rgn);
    OffsetRgn(rgn, Clamp16(w->content.left), Clamp16(w->content.top));
    return noErr;
  }
  const IRect r = region == kWindowStructureRgn ? Structure(w) : w->content;
  SetRectRgn(rgn, Clamp16(r.left), Clamp16(r.top), Clamp16(r.right), Clamp16(r.bottom));
  return noErr;
}

void BeginUpdate(WindowRef window, RgnHandle out) {
  Window* w = LiveWindow(window);
  if (w == nullptr || out == nullptr)
    return;
  CopyRgn(w->update, out);
  const Point o = DrawOrigin(w);
  OffsetRgn(out, o.h, o.v);
  SetEmptyRgn(w->update);
}

void EndUpdate(WindowRef) {}

void FlushWindowBuffer(WindowRef window, RgnHandle rgn) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return;
  const int32_t width = std::min(w->content.Width(), w->backing.width());
  const int32_t height = std::min(w->content.Height(), w->backing.height());
  QRegion area;
  if (rgn == nullptr) {
    area = QRegion(0, 0, width, height);
  } else {
    const Point o = DrawOrigin(w);
    ForEachRect(*rgn, [&](int32_t l, int32_t t, int32_t r, int32_t b) {
      area += QRect(l - o.h, t - o.v, r - l, b - t);
    });
    area &= QRect(0, 0, width, height);
  }
  // The backing image is the port's memory: only the window system's
  // copy is brought up to date.
  Present(w, area);
}

uint32_t GetWindowBackingPixel(WindowRef window, int32_t x, int32_t y) {
  Window* w = LiveWindow(window);
  if (w == nullptr || x < 0 || y < 0 || x >= w->content.Width() || y >= w->content.Height() ||
      x >= w->backing.width() || y >= w->backing.height())
    return 0;
  return reinterpret_cast<const uint32_t*>(w->backing.constScanLine(y))[x] | 0xFF000000u;
}

// Before waiting ---------------------------------------------------------------------------

RunLoopObserverRef AddBeforeWaitingObserver(RunLoopObserverProc proc, void* userData) {
  if (proc == nullptr || !sys::IsMainThread() || QCoreApplication::instance() == nullptr)
    return nullptr;
  if (!gObserving) {
    QAbstractEventDispatcher* d =
        QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
    if (d == nullptr)
      return nullptr;
    QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, [] { BeforeWaiting(); });
    gObserving = true;
  }
  auto* o = new RunLoopObserver{proc, userData, false};
  gObservers.push_back(o);
  return o;
}

void ObserveBeforeWaiting() {
  if (sys::IsMainThread() && QCoreApplication::instance() != nullptr)
    BeforeWaiting();
}

void RemoveBeforeWaitingObserver(RunLoopObserverRef observer) {
  if (observer == nullptr)
    return;
  auto it = std::find(gObservers.begin(), gObservers.end(), observer);
  if (it != gObservers.end()) {
    gObservers.erase(it);
    delete observer;
  } else {
    observer->removed = true; // it is running now; its runner deletes it
  }
}

// Monitors ---------------------------------------------------------------------------------

std::vector<MonitorInfo> GetMonitors() {
  if (gTestMonitors && !gTestMonitors->empty())
    return *gTestMonitors;
  std::vector<MonitorInfo> out;
  if (HaveGui()) {
    QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr) {
      screens.removeAll(primary);
      screens.prepend(primary);
    }
    for (QScreen* s : screens) {
      MonitorInfo m;
      const QRect g = s->geometry(), a = s->availableGeometry();
      m.bounds = ToRect(IRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
      m.work = ToRect(IRect{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()});
      m.depth = static_cast<int16_t>(s->depth() > 0 ? s->depth() : 32);
      m.hRes = s->physicalDotsPerInchX() >= 1 ? s->physicalDotsPerInchX() : 72;
      m.vRes = s->physicalDotsPerInchY() >= 1 ? s->physicalDotsPerInchY() : 72;
      m.main = s == primary;
      m.colour = m.depth > 8;
      m.displayID = static_cast<uint32_t>(out.size());
      out.push_back(m);
    }
  }
  if (out.empty()) {
    MonitorInfo m;
    m.bounds = m.work = Rect{0, 0, 1080, 1920};
    m.main = true;
    out.push_back(m);
  }
  return out;
}

void GetGrayRgn(RgnHandle rgn) {
  SetEmptyRgn(rgn);
  RgnHandle r = NewRgn();
  for (const MonitorInfo& m : GetMonitors()) {
    RectRgn(r, &m.bounds);
    UnionRgn(rgn, r, rgn);
  }
  DisposeRgn(r);
}

int16_t GetMBarHeight() { return 0; }

// The mouse ----------------------------------------------------------------------------------

namespace {

/// Where the window system last said the pointer is, from the pointer
/// events it sends to the program's windows (moves, presses, releases,
/// wheel turns, entries). It is known while the pointer is over one of the
/// program's windows, which then hear of every move; leaving them, or a
/// drag that the window system tracks itself, makes it unknown until the
/// next such event, and the window system is asked again meanwhile. Events
/// the program makes itself are not the pointer's.
class PointerWatch : public QObject {
public:
  bool known = false;
  QPoint where;

protected:
  bool eventFilter(QObject* target, QEvent* e) override {
    switch (e->type()) {
    case QEvent::Leave:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop: known = false; break;
    default:
      if (e->spontaneous() && e->isSinglePointEvent()) {
        where = static_cast<QSinglePointEvent*>(e)->globalPosition().toPoint();
        known = true;
      }
      break;
    }
    return QObject::eventFilter(target, e);
  }
};

PointerWatch* gPointer = nullptr;

} // namespace

Point GetGlobalMouse() {
  if (gTestMouse)
    return *gTestMouse;
  if (!HaveGui())
    return Point{};
  if (gPointer == nullptr && sys::IsMainThread()) {
    gPointer = new PointerWatch; // lives as long as the application
    QCoreApplication::instance()->installEventFilter(gPointer);
  }
  const QPoint p = gPointer != nullptr && gPointer->known ? gPointer->where : QCursor::pos();
  return Point{Clamp16(p.y()), Clamp16(p.x())};
}

bool Button() {
  if (gTestMouse)
    return gTestButton;
  return HaveGui() && QGuiApplication::mouseButtons() != Qt::NoButton;
}

// Simulated input ----------------------------------------------------------------------------

namespace {
Qt::MouseButton QtButton(uint32_t b) {
  return b >= 1 && b <= 32 ? static_cast<Qt::MouseButton>(1u << (b - 1)) : Qt::LeftButton;
}

void SendWheel(Window* w, Point where, QPoint angle, QPoint pixels, uint32_t modifiers) {
  const QPointF global(where.h, where.v);
  const QPointF local(where.h - w->content.left, where.v - w->content.top + w->barHeight);
  QWheelEvent e(local, global, pixels, angle, Qt::NoButton, QtModifiers(modifiers),
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w->qt, &e);
}
} // namespace

void SimulateMouse(WindowRef window, ESimulatedMouse kind, Point where, uint32_t button,
                   uint32_t modifiers) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return;
  const QPointF global(where.h, where.v);
  const QPointF local(where.h - w->content.left, where.v - w->content.top + w->barHeight);
  const QEvent::Type type = kind == kSimMouseDown ? QEvent::MouseButtonPress
                            : kind == kSimMouseUp ? QEvent::MouseButtonRelease
                                                  : QEvent::MouseMove;
  const Qt::MouseButton b = kind == kSimMouseMove ? Qt::NoButton : QtButton(button);
  const Qt::MouseButtons held = kind == kSimMouseDown ? Qt::MouseButtons(b) : Qt::NoButton;
  QMouseEvent e(type, local, local, global, b, held, QtModifiers(modifiers));
  QCoreApplication::sendEvent(w->qt, &e);
}

void SimulateWheel(WindowRef window, Point where, int32_t delta, uint32_t axis,
                   uint32_t modifiers) {
  if (Window* w = LiveWindow(window))
    SendWheel(w, where, axis == 0 ? QPoint(delta * 120, 0) : QPoint(0, delta * 120), QPoint(),
              modifiers);
}

void SimulateWheelDeltas(WindowRef window, Point where, int32_t angleX, int32_t angleY,
                         int32_t pixelX, int32_t pixelY, uint32_t modifiers) {
  if (Window* w = LiveWindow(window))
    SendWheel(w, where, QPoint(angleX, angleY), QPoint(pixelX, pixelY), modifiers);
}

void SimulateNativeGesture(WindowRef window, Point where, NativeGesture kind, double value) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return;
  const QPointF global(where.h, where.v);
  const QPointF local(where.h - w->content.left, where.v - w->content.top + w->barHeight);
  Qt::NativeGestureType type = Qt::SwipeNativeGesture;
  int fingers = 3;
  switch (kind) {
  case NativeGesture::Swipe: break;
  case NativeGesture::Zoom: type = Qt::ZoomNativeGesture, fingers = 2; break;
  case NativeGesture::Rotate: type = Qt::RotateNativeGesture, fingers = 2; break;
  case NativeGesture::Begin: type = Qt::BeginNativeGesture, fingers = 2; break;
  case NativeGesture::End: type = Qt::EndNativeGesture, fingers = 2; break;
  case NativeGesture::SmartZoom: type = Qt::SmartZoomNativeGesture, fingers = 2; break;
  }
  QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), fingers, local, local, global, value,
                        QPointF());
  QCoreApplication::sendEvent(w->qt, &e);
}

void SimulateSwipe(WindowRef window, Point where, double angle) {
  SimulateNativeGesture(window, where, NativeGesture::Swipe, angle);
}

void SimulateKey(WindowRef window, uint32_t keyCode, const std::u16string& text, uint32_t modifiers,
                 bool release) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return;
  const QString t = QString::fromStdU16String(text);
  bool keypad = false;
  const int key = QtKeyOf(keyCode, &keypad);
  Qt::KeyboardModifiers mods = QtModifiers(modifiers);
  if (keypad)
    mods |= Qt::KeypadModifier;
  QKeyEvent press(QEvent::KeyPress, key, mods, t);
  QCoreApplication::sendEvent(w->qt, &press);
  if (release && LiveWindow(w)) {
    QKeyEvent up(QEvent::KeyRelease, key, mods, t);
    QCoreApplication::sendEvent(w->qt, &up);
  }
}

void SimulateInputMethod(WindowRef window, const std::u16string& commit,
                         const std::u16string& preedit, int32_t caret) {
  Window* w = LiveWindow(window);
  if (w == nullptr || w->qt == nullptr)
    return;
  QList<QInputMethodEvent::Attribute> attributes;
  if (caret >= 0)
    attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, caret, 1));
  QInputMethodEvent e(QString::fromStdU16String(preedit), attributes);
  e.setCommitString(QString::fromStdU16String(commit));
  QCoreApplication::sendEvent(w->qt, &e);
}

InputMethodAnswer QueryInputMethod(WindowRef window) {
  Window* w = LiveWindow(window);
  if (w == nullptr || w->qt == nullptr)
    return {};
  QInputMethodQueryEvent q(Qt::ImEnabled | Qt::ImCursorRectangle | Qt::ImCurrentSelection);
  QCoreApplication::sendEvent(w->qt, &q);
  InputMethodAnswer a;
  a.enabled = q.value(Qt::ImEnabled).toBool();
  const QRect r = q.value(Qt::ImCursorRectangle).toRectF().toRect();
  a.x = r.x();
  a.y = r.y();
  a.width = r.width();
  a.height = r.height();
  a.selection = q.value(Qt::ImCurrentSelection).toString().toStdU16String();
  return a;
}

void SimulateApplicationActive(bool active) {
  if (HaveGui()) {
    InstallRouting();
    ApplicationActive(active);
  }
}

void SimulateCloseRequest(WindowRef window) {
  Window* w = LiveWindow(window);
  if (w == nullptr)
    return;
  QCloseEvent e;
  QCoreApplication::sendEvent(w->qt, &e);
}

void SimulateUserBounds(WindowRef window, const Rect& r) {
  if (Window* w = LiveWindow(window))
    ApplyContent(w, FromRect(r), true);
}

} // namespace plat
