//===- platform/win/PlatWinInternal.h - The window record behind WindowRef --===//
//
// Private to the window layer (platform/win and platform/dnd): the record
// of one window and the Qt window that shows it.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_WIN_PLATWININTERNAL_H
#define PLATFORM_WIN_PLATWININTERNAL_H

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QWindow>

class QKeyEvent;
class QPainter;

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/PlatWin.h"

namespace plat {

class QtWindow;
class Window;

/// A window group: its own attributes and parent, and its members in the
/// order they joined. A class group holds no members: a window without a
/// group of its own is in its class's group.
struct WindowGroup {
  uint32_t attributes = 0;
  std::string name;
  WindowGroup* parent = nullptr;
  bool classGroup = false;
  std::vector<Window*> members;
};

/// Global rectangle in 32 bits.
struct IRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  friend bool operator==(const IRect&, const IRect&) = default;
};

class Window {
public:
  uint32_t serial = 0;
  uint32_t windowClass = 0;
  uint32_t attributes = 0;
  uint32_t refCon = 0;
  std::map<uint64_t, void*> properties;
  QtWindow* qt = nullptr;
  std::vector<uint32_t> pixels; // the port's memory: words 0xAARRGGBB
  CGrafPtr port = nullptr;
  QImage backing; // Format_RGB32
  EventTargetRef target = nullptr;
  IRect content;
  /// The margins a structure was placed with before the window system's
  /// were known (the window not shown yet): its structure stays the one
  /// asked for until the content moves or changes size otherwise, so that
  /// bounds read back are the bounds given.
  std::optional<std::array<int16_t, 4>> placedMargins;
  /// A structure placed while the window was hidden, its margins then
  /// perhaps not the window system's: its content is fitted inside this
  /// structure by the margins it really has, before it maps when the window
  /// manager tells them, else once the window shows framed.
  std::optional<IRect> pendingStructure;
  /// The content bounds the program gave the window while it was hidden,
  /// until it is exposed: a manager that answers late reports their sizes
  /// after the window maps, and they are no resize of its own.
  std::vector<IRect> placedHidden;
  RgnHandle update = nullptr; // port coordinates (0 at the content's top-left)
  bool visible = false;
  bool hilited = false;
  bool collapsed = false;
  /// The group it joined; null: its class group.
  WindowGroup* group = nullptr;
  /// Hidden because a member of its group collapsed; shown again when that
  /// member expands.
  bool hiddenByGroup = false;
  /// Covers a whole monitor without a frame; normalContent is the content
  /// to go back to.
  bool fullScreen = false;
  IRect normalContent;
  /// Maximised by the window manager (asked by a zoom out that fills the
  /// work area, or by the user through the manager).
  bool maximized = false;
  IRect userState;
  IRect standardState;
  uint32_t modality = 0;
  Window* owner = nullptr;
  std::string title;
  std::string proxyPath;
  bool modified = false;
  /// The layer the window stands in, as a window class: 0 its own class,
  /// kUtilityWindowClass above other programs' windows.
  uint32_t layer = 0;
  /// Kept only: the window managers of Linux have no activation scopes.
  uint32_t activationScope = 0;
  /// The opacity asked for, 0 to 1 (shown only by a compositing manager).
  float alpha = 1.0f;
  /// The height of the menu bar shown along the window's top, above the
  /// content (document windows while a bar is installed; 0 otherwise). The
  /// Qt window covers the bar and the content.
  int32_t barHeight = 0;
  /// Takes Qt's input events itself instead of posting them (the standard
  /// alert's own loop); answers whether it took the event.
  bool (*input)(Window* window, QEvent* event) = nullptr;
  void* inputData = nullptr;
  /// The window an overlay is a child of (PlatOverlay.h); null for a
  /// top-level window.
  Window* overlayParent = nullptr;
};

/// The Qt window of one of our windows. Forwards Qt's events to the
/// window layer; the record may go first (the Qt window is deleted later).
class QtWindow : public QWindow {
public:
  // (QSurface names an enumerator Window, so the record is spelled in full.)
  explicit QtWindow(plat::Window* owner);
  ~QtWindow() override;
  plat::Window* owner = nullptr;
  QBackingStore* store = nullptr;

protected:
  bool event(QEvent* e) override;
};

/// The window list, front first.
std::vector<Window*>& WindowList();
/// Orders the Qt windows as the list says.
void RestackWindows();
/// The Qt geometry the record's content asks for (relative to the parent's
/// Qt window for an overlay child).
QRect QtGeometryOf(const Window* w);
/// The window class's own Qt flags.
Qt::WindowFlags ClassFlags(const Window* w);
/// Moves an overlay child by (dx, dy) in global coordinates without moving
/// its Qt window (which its parent carries) and tells its target.
void FollowParent(Window* child, int32_t dx, int32_t dy);

/// The live record of w, or null.
Window* LiveWindow(WindowRef w);
/// The record behind a Qt window of ours, or null.
Window* WindowOfQt(const QWindow* qt);
/// The Qt application is a GUI one (made when none exists yet).
bool HaveGui();
/// Mac modifier word of Qt modifiers.
uint32_t MacModifiers(Qt::KeyboardModifiers mods);
Qt::KeyboardModifiers QtModifiers(uint32_t mac);

/// The menu bar drawn along the top of every document window is the menu
/// module's (platform/menu/PlatMenuBarInternal.h). A press there is a
/// mouse-down like any other, which the program (or, unhandled, the
/// window layer) answers with MenuSelect.

/// Offers a key press that went to a window not of ours inside W (a web
/// view's) to the menus' key equivalents, as W's raw key-down would be;
/// whether a menu took it.
bool OfferKeyToMenus(Window* w, const QKeyEvent* k);

/// The drag-and-drop module's entry for Qt's drag events on our windows;
/// answers whether it took the event.
using DragEventHook = bool (*)(Window* window, QEvent* event);
void SetDragEventHook(DragEventHook hook);

/// A touchpad swipe as the window system reports it, at a global point,
/// its angle in degrees counter-clockwise from the right (tests).
void SimulateSwipe(WindowRef window, Point where, double angle);

} // namespace plat

#endif
