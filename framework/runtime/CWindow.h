//===- framework/runtime/CWindow.h - What the runtime asks of windows -----===//
//
// STAND-IN until the windowing code exists (it replaces this file with the
// real window, view, desktop, pop-up, tooltip and cursor classes): the
// least that the application, its documents and the process's input
// dispatch call on them.
//
//   CWindow    a framework window. Live windows are kept front to back, so
//              that WindowFromPoint finds the frontmost whose global bounds
//              hold a point and OSWinToWindow finds a window by its system
//              window.
//   CDesktop   the process's desktop: modal state, the window a drag is
//              over, the installed menu bar, and the system's hit test and
//              menu tracking (FindWindow, MenuSelect, HiliteMenu). The menu
//              bar occupies the rectangle set with SetMenuBarBounds; there
//              are no system windows.
//   CPopup     the open pop-up windows, topmost last.
//   CTip       tooltips: none are shown yet, so TipEvent does nothing.
//   CCursor    the cursor shown; ArrowCursor() is the arrow.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CWINDOW_H
#define FRAMEWORK_RUNTIME_CWINDOW_H

#include <cstdint>

#include "framework/runtime/CMessenger.h"
#include "framework/drawing/CRect.h"
#include "framework/views/CView.h"

namespace plat {
struct EventRecord;
} // namespace plat

namespace Tarvo {

class CMagnifyGesture;
class CMenuBar;
class CMouseState;
class CRotateGesture;
class CString;
class CSwipeGesture;
class CView;

/// Window parts that the hit test answers.
enum EWindowPart : short {
  kPartDesktop = 0,
  kPartMenuBar = 1,
  kPartSystemWindow = 2,
  kPartContent = 3,
};

class CWindow {
public:
  /// Kind flags.
  enum : uint32_t {
    kKindActiveWhenFront = 1, ///< active whenever the program is in front
    kKindOwned = 4,           ///< tied to an owner window
  };

  /// Becomes the frontmost live window.
  CWindow();
  virtual ~CWindow();
  CWindow(const CWindow&) = delete;
  CWindow& operator=(const CWindow&) = delete;

  /// Brings the window to the front and activates it.
  virtual void Select() = 0;
  virtual bool IsCollapsed() const = 0;
  /// Un-collapses the window.
  virtual void Normalize() = 0;
  /// The system window; null when none.
  virtual WindowRef GetOSWindow() const = 0;

  virtual bool IsActive() const { return false; }
  virtual bool SupportsMouseEvents() const { return true; }
  virtual uint32_t KindFlags() const { return 0; }
  /// Global bounds; empty here.
  virtual CRectL Bounds() const { return {}; }
  virtual CWindow* GetOwnerWindow() const { return nullptr; }
  /// The messenger that holds the window's keyboard targets; null here.
  virtual CMessenger* WindowMessenger() { return nullptr; }
  /// Global to window coordinates: less the bounds' top left.
  virtual void GlobalToLocal(CPointL& p) const;
  virtual void MouseInView(const CMouseState&) {}
  virtual void GestureSwipe(const CSwipeGesture&) {}
  virtual void GestureRotate(const CRotateGesture&) {}
  virtual void GestureMagnify(const CMagnifyGesture&) {}
  virtual void ChangeHelpText(const CString&, CView*) {}
  virtual void ClassicMouseDown(const plat::EventRecord&, short /*part*/) {}

  /// The frontmost window whose bounds hold the global point; null when none.
  static CWindow* WindowFromPoint(const CPointL& where);
  /// The framework window of a system window; null when none.
  static CWindow* OSWinToWindow(WindowRef window);

private:
  CWindow* fBehind = nullptr;
  static inline CWindow* gFront = nullptr;
};

class CDesktop {
public:
  /// Becomes the desktop when there is none (a subclass may stand in).
  CDesktop();
  virtual ~CDesktop();
  CDesktop(const CDesktop&) = delete;
  CDesktop& operator=(const CDesktop&) = delete;

  /// The desktop; made on first use when create is true.
  static CDesktop* Get(bool create);

  // Modal state (counted)
  bool InModalState() const { return fModal > 0; }
  void EnterModalState() { ++fModal; }
  void LeaveModalState() {
    if (fModal > 0)
      --fModal;
  }

  // Drags
  CWindow* DragWindow() const { return fDragWindow; }
  void SetDragWindow(CWindow* window) { fDragWindow = window; }

  // Menu bar (not owned)
  CMenuBar* MenuBar() const { return fMenuBar; }
  void InstallMenuBar(CMenuBar* bar) { fMenuBar = bar; }
  void RemoveMenuBar() { fMenuBar = nullptr; }
  void SetMenuBarBounds(const CRectL& bounds) { fMenuBarBounds = bounds; }

  // The system's hit test and menu tracking
  /// Menu bar (1) inside the menu-bar rectangle, content (3) of the
  /// frontmost window there, else desktop (0).
  virtual short FindWindow(const CPointL& where, CWindow** window);
  /// Runs the system's menu tracking; nothing is chosen here.
  virtual void MenuSelect(const CPointL&) {}
  virtual void HiliteMenu(int) {}

private:
  unsigned fModal = 0;
  CWindow* fDragWindow = nullptr;
  CMenuBar* fMenuBar = nullptr;
  CRectL fMenuBarBounds;
  static inline CDesktop* gDesktop = nullptr;
};

class CPopup {
public:
  /// Records an open pop-up (topmost last) and whether it lets clicks
  /// behind it through.
  static void Opened(CWindow* popup, bool allowClicksBehind);
  static void Closed(CWindow* popup);

  static bool PopupsAreOpen();
  /// Closes every open pop-up; answers whether one was open.
  static bool CloseAllPopups(bool update);
  /// True when no pop-up is open or w is the topmost one. When the topmost
  /// does not let clicks behind through, closes it and answers false;
  /// otherwise closes the pop-ups (all of them when w is none of them,
  /// else those above w) and answers true.
  static bool PassWindowClick(CWindow* w, const CPointL& where);
};

class CTip {
public:
  static void TipEvent(const void* /*event*/, uint32_t /*eventClass*/, uint32_t /*kind*/) {}
};

class CCursor {
public:
  explicit constexpr CCursor(int id) : fID(id) {}
  int ID() const { return fID; }
  void Set() const { gCurrent = fID; }
  /// The cursor shown last.
  static int Current() { return gCurrent; }

private:
  int fID;
  static inline int gCurrent = -1;
};

/// The arrow cursor (identifier 0).
const CCursor& ArrowCursor();

} // namespace Tarvo

#endif
