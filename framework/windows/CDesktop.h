//===- framework/windows/CDesktop.h - Monitors, modal state, drags ---------===//
//
// CDesktop is the framework's picture of the screen, one per process (a
// framework service): the monitors and their work areas, the counted
// application-modal and dormant states with the deactivation and
// reactivation of the windows around them, the installed menu bar, and
// the routing of drags and drops from the platform to the views of
// framework windows. CMonitor describes one display; CMouse answers where
// the mouse is and whether its button is down.
//
// The monitors are rebuilt on demand (UpdateMonitors), never kept across
// display changes. The menu bar is not owned. The process's hit test asks
// FindWindow: the menu bar where it is drawn (SetMenuBarBounds, empty until
// the menu bar pane draws it in the windows), else the platform's answer,
// which names the menu bar along the top of document windows too.
// MenuSelect tracks that bar from a press (the platform's MenuSelect: the
// chosen item arrives as a command while it runs); HiliteMenu does nothing,
// as the bar takes its highlight off itself.
//
// CMouse is declared with the mouse records (CMouseState.h).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_WINDOWS_CDESKTOP_H
#define FRAMEWORK_WINDOWS_CDESKTOP_H

#include <cstdint>
#include <vector>

#include "framework/drawing/CRegion.h"
#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CRect.h"
#include "framework/windows/CWindowState.h"

namespace plat {
struct Drag;
struct EventLoopTimer;
} // namespace plat

namespace Tarvo {

class CMenuBar;
class CView;
class CWindow;

/// Window parts that the hit test answers.
enum EWindowPart : short {
  kPartDesktop = 0,
  kPartMenuBar = 1,
  kPartSystemWindow = 2,
  kPartContent = 3,
  kPartDrag = 4,
};

class CMonitor {
public:
  enum : uint32_t { kMain = 1, kColor = 2 };

  /// A monitor of the platform's monitor list (index), or, with -1, one
  /// without a device: the desktop's bounds, depth 1, 72 dpi, main.
  explicit CMonitor(int device);

  void Update();
  int Device() const { return fDevice; }
  const CRectL& Bounds() const { return fBounds; }
  const CRectL& WorkBounds() const { return fWorkBounds; }
  const CRectL& MenuFreeBounds() const { return fMenuFreeBounds; }
  int32_t Depth() const { return fDepth; }
  double HorizontalResolution() const { return fHRes; }
  double VerticalResolution() const { return fVRes; }
  uint32_t Flags() const { return fFlags; }
  bool IsMain() const { return fFlags & kMain; }
  /// The display id; written only on success; answers the status.
  int32_t GetMonitorID(unsigned long& id) const;
  int32_t GetMonitorID(unsigned long* id) const { return id ? GetMonitorID(*id) : -50; }

private:
  int fDevice;
  CRectL fBounds;
  CRectL fWorkBounds;
  CRectL fMenuFreeBounds;
  int32_t fDepth = 1;
  double fHRes = 72;
  double fVRes = 72;
  uint32_t fFlags = 0;
};

class CDesktop {
public:
  /// Installs the drag handlers (a failure is thrown) and makes the
  /// monitors.
  CDesktop();
  virtual ~CDesktop();
  CDesktop(const CDesktop&) = delete;
  CDesktop& operator=(const CDesktop&) = delete;

  /// The one desktop; made on first use and entered on the service stack
  /// when create is set; null when there is none and create is clear.
  static CDesktop* Get(bool create);

  // Monitors -------------------------------------------------------------------------
  virtual void UpdateMonitors();
  virtual void GetMonitorsBounds(CRectL& rect) const;
  virtual void GetMonitorsRegion(CRegion& region) const;
  virtual void GetWorkBounds(CRectL& rect) const;
  virtual void GetWorkRegion(CRegion& region) const;
  virtual void GetDeskBounds(CRectL& rect) const;
  virtual void GetDeskRegion(CRegion& region) const;
  virtual unsigned long MonitorCount() const { return static_cast<unsigned long>(fMonitors.size()); }
  virtual CMonitor* GetMonitor(unsigned long index) const {
    return index < fMonitors.size() ? fMonitors[index] : nullptr;
  }
  virtual CMonitor* GetMainMonitor() const;
  virtual CMonitor* FindMonitor(long kind) const;
  virtual long CountIntersectingMonitors(const CRectL& rect) const;
  virtual CMonitor* GetMaximumIntersectingMonitor(const CRectL& rect) const;
  virtual CMonitor* GetLargestIntersectingMonitor(const CRectL& rect) const;
  virtual CMonitor* GetDeepestIntersectingMonitor(const CRectL& rect) const;

  // Menu bar -------------------------------------------------------------------------
  virtual void UpdateMenuBar(bool a, bool b);
  virtual void InstallMenuBar(CMenuBar* bar);
  virtual void RemoveMenuBar();
  virtual void RedrawMenuBar(bool now);
  CMenuBar* MenuBar() const { return fMenuBar; }
  void SetMenuBarBounds(const CRectL& bounds) { fMenuBarBounds = bounds; }

  // Drags ---------------------------------------------------------------------------
  /// Messages: 1 enter handler, 2 enter window, 3 in window, 4 leave
  /// window, 5 leave handler. Answers 0.
  virtual int32_t HandleDragTracking(short message, WindowRef window, plat::Drag* drag);
  /// 0 when the drop was taken, else -1857.
  virtual int32_t HandleDragReceive(WindowRef window, plat::Drag* drag);
  CWindow* DragWindow() const { return fDragWindow; }
  void SetDragWindow(CWindow* window) { fDragWindow = window; }
  /// Sets the drag cursor for a drop action when it changed.
  void SetDragCursor(long action);
  long LastDragAction() const { return fDragAction; }
  /// The timer's work: re-evaluates the drop when Command or Option
  /// changed.
  void DragKeyTimer();

  // Modal and dormant states -----------------------------------------------------------
  bool InModalState() const { return fModal > 0; }
  int32_t ModalCount() const { return fModal; }
  void EnterModalState();
  void LeaveModalState();
  virtual void BeginModalState();
  virtual void EndModalState();
  bool InDormantState() const { return fDormant > 0; }
  virtual void BeginDormantState();
  virtual void EndDormantState();

  // The system's hit test and menu tracking -------------------------------------------------
  /// Menu bar (1) inside the menu-bar rectangle, else the platform's part
  /// and the framework window there (null for other windows).
  virtual short FindWindow(const CPointL& where, CWindow** window);
  virtual void MenuSelect(const CPointL& where);
  virtual void HiliteMenu(int) {}

private:
  void CreateMonitors();
  void DeleteMonitors();
  void StopDragTimer();

  std::vector<CMonitor*> fMonitors;
  int32_t fModal = 0;
  int32_t fDormant = 0;
  CWindow* fDragWindow = nullptr;
  CMenuBar* fMenuBar = nullptr;
  CRectL fMenuBarBounds;
  long fDragAction = -1;
  uint32_t fDragModifiers = 0;
  plat::EventLoopTimer* fDragTimer = nullptr;
  plat::Drag* fDragTimerDrag = nullptr;
  bool fHandlers = false;
};

} // namespace Tarvo

#endif
