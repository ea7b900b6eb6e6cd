//===- framework/windows/CDesktop.cpp - Monitors, modal state, drags -------===//
#include "framework/windows/CDesktop.h"

#include <algorithm>

#include "framework/menus/CMenu.h"
#include "framework/runtime/CReporter.h"
#include "framework/runtime/CService.h"
#include "framework/support/CException.h"
#include "framework/views/CCursor.h"
#include "framework/windows/CWindow.h"
#include "platform/dnd/PlatDnd.h"
#include "platform/menu/PlatMenu.h"
#include "platform/win/PlatCursor.h"
#include "platform/win/PlatWin.h"

namespace Tarvo {

namespace {

// The default desktop is the first one constructed. The constructor sets this and the destructor
// clears it; a desktop made while another is the default leaves it alone.
CDesktop* gDesktop = nullptr;

/// Disposes of the default desktop at framework shutdown.
class CDesktopService : public CService {
public:
  void Dispose() override {
    // Cleared so that a desktop made by Get after a shutdown registers the service again. The
    // CDesktop destructor resets gDesktop, and deleting null does nothing.
    fEntered = false;
    delete gDesktop;
  }
  /// Enters the stack once until it is disposed.
  void Enter() {
    if (!fEntered) {
      fEntered = true;
      Register();
    }
  }

private:
  bool fEntered = false;
};

CDesktopService& DesktopService() {
  static CDesktopService service;
  return service;
}

// An empty rectangle counts as nothing rather than as a point. Otherwise a start at (0, 0, 0, 0)
// would stretch a lone monitor at (1920, 0, 3840, 1080) back to the left edge 0.
CRectL Union(const CRectL& a, const CRectL& b) {
  if (a.IsEmpty())
    return b;
  if (b.IsEmpty())
    return a;
  return CRectL(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

int64_t DesktopArea(const CRectL& r) {
  // The cast comes before the product, so the multiplication is done in 64 bits: 65536 by 65536 is
  // 4294967296, too much for 32.
  return r.IsEmpty() ? 0 : static_cast<int64_t>(r.Width()) * r.Height();
}

// Called by the platform with the CDesktop that its constructor registered. The ErrorBoundary
// keeps exceptions out of the platform's code, and on failure 0 is returned whatever status held.
int32_t DragTrackingProc(int16_t message, WindowRef window, void* desktop, plat::Drag* drag) {
  if (desktop == nullptr)
    return 0;
  int32_t status = 0;
  if (!ErrorBoundary([&] {
        status = static_cast<CDesktop*>(desktop)->HandleDragTracking(message, window, drag);
      }))
    return 0;
  return status;
}

int32_t DragReceiveProc(WindowRef window, void* desktop, plat::Drag* drag) {
  if (desktop == nullptr)
    return plat::dragNotAcceptedErr;
  // Starts as a refusal, and a failure inside the boundary returns one too, so a drop that broke
  // off is not reported as accepted.
  int32_t status = plat::dragNotAcceptedErr;
  if (!ErrorBoundary([&] {
        status = static_cast<CDesktop*>(desktop)->HandleDragReceive(window, drag);
      }))
    return plat::dragNotAcceptedErr;
  return status;
}

} // namespace

// Monitors --------------------------------------------------------------------------------

CMonitor::CMonitor(int device) : fDevice(device) { Update(); }

// Asks the platform anew each time, as fDevice is just an index into its current list. An index
// outside the list falls back to the bounds of the gray region, depth 1, 72 dpi and the main flag.
void CMonitor::Update() {
  const std::vector<plat::MonitorInfo> monitors = plat::GetMonitors();
  if (fDevice < 0 || static_cast<size_t>(fDevice) >= monitors.size()) {
    plat::Rgn gray;
    plat::GetGrayRgn(&gray);
    fBounds = CRectL(gray.fLeft, gray.fTop, gray.fRight, gray.fBottom);
    fDepth = 1;
    fHRes = fVRes = 72;
    fFlags = kMain;
  } else {
    const plat::MonitorInfo& m = monitors[static_cast<size_t>(fDevice)];
    fBounds = CRectL(m.bounds);
    fDepth = m.depth;
    fHRes = m.hRes < 1 ? 72 : m.hRes;
    fVRes = m.vRes < 1 ? 72 : m.vRes;
    fFlags = (m.main ? uint32_t(kMain) : 0u) | (m.colour ? uint32_t(kColor) : 0u);
  }
  // Both start as the full bounds and are then narrowed. The menu bar's height comes off the main
  // monitor alone: a top of 0 with a bar 24 high gives a menu-free top of 24.
  fWorkBounds = fMenuFreeBounds = fBounds;
  if (fFlags & kMain) {
    if (fDevice >= 0 && static_cast<size_t>(fDevice) < monitors.size())
      fWorkBounds = CRectL(monitors[static_cast<size_t>(fDevice)].work);
    fMenuFreeBounds.top += plat::GetMBarHeight();
  } else if (fDevice >= 0 && static_cast<size_t>(fDevice) < monitors.size()) {
    // Every screen keeps its panels out of the windows' way on Linux.
    fWorkBounds = CRectL(monitors[static_cast<size_t>(fDevice)].work);
  }
}

int32_t CMonitor::GetMonitorID(unsigned long& id) const {
  const std::vector<plat::MonitorInfo> monitors = plat::GetMonitors();
  if (fDevice >= 0 && static_cast<size_t>(fDevice) < monitors.size())
    id = monitors[static_cast<size_t>(fDevice)].displayID;
  else
    id = monitors.front().displayID;
  return 0;
}

// The desktop service --------------------------------------------------------------------------

CDesktop::CDesktop() {
  RSThrow(plat::InstallTrackingHandler(DragTrackingProc, nullptr, this));
  const int32_t status = plat::InstallReceiveHandler(DragReceiveProc, nullptr, this);
  // A constructor that throws runs no destructor, so the first handler has to be taken out by
  // hand, or the platform would keep calling it with a dead desktop.
  if (status != 0) {
    plat::RemoveTrackingHandler(DragTrackingProc, nullptr);
    RSThrow(status);
  }
  fHandlers = true;
  CreateMonitors();
  if (gDesktop == nullptr)
    gDesktop = this;
}

CDesktop::~CDesktop() {
  StopDragTimer();
  DeleteMonitors();
  fMenuBar = nullptr;
  if (fHandlers) {
    plat::RemoveTrackingHandler(DragTrackingProc, nullptr);
    plat::RemoveReceiveHandler(DragReceiveProc, nullptr);
  }
  // A desktop that is not the default leaves the pointer to the default one in place.
  if (gDesktop == this)
    gDesktop = nullptr;
  // Another desktop made alongside (tests) takes over the drags.
}

CDesktop* CDesktop::Get(bool create) {
  if (gDesktop == nullptr && create) {
    // The constructor stores the object in gDesktop, so the result of new is not needed here. If
    // it throws, Enter is not reached and no service is registered.
    new CDesktop;
    DesktopService().Enter();
  }
  return gDesktop;
}

// Each monitor's device number is its position in the platform's list. On a failure the monitors
// made so far are deleted, since this also runs from the constructor, where the destructor would
// not follow.
void CDesktop::CreateMonitors() {
  const size_t count = plat::GetMonitors().size();
  try {
    for (size_t i = 0; i < count; ++i)
      fMonitors.push_back(new CMonitor(static_cast<int>(i)));
  } catch (...) {
    DeleteMonitors();
    throw;
  }
}

void CDesktop::DeleteMonitors() {
  for (CMonitor* m : fMonitors)
    delete m;
  fMonitors.clear();
}

// Deletes the old CMonitor objects, so a pointer from GetMainMonitor or the other finders must not
// be kept across this call.
void CDesktop::UpdateMonitors() {
  DeleteMonitors();
  CreateMonitors();
}

// Falls back to the first monitor when none is marked as main, and to null when the list is empty.
CMonitor* CDesktop::GetMainMonitor() const {
  for (CMonitor* m : fMonitors)
    if (m->IsMain())
      return m;
  return fMonitors.empty() ? nullptr : fMonitors.front();
}

// Ignores its argument and gives the main monitor.
CMonitor* CDesktop::FindMonitor(long) const { return GetMainMonitor(); }

long CDesktop::CountIntersectingMonitors(const CRectL& rect) const {
  long n = 0;
  // Touching an edge does not count. With monitors from 0 to 1920 and 1920 to 3840 across, a
  // rectangle from 1900 to 2000 counts both, one from 1920 to 2000 just the second.
  for (CMonitor* m : fMonitors)
    if (DesktopArea(CRectL(m->Bounds() & rect)) > 0)
      ++n;
  return n;
}

namespace {
/// The monitor with the greatest score among those sharing area with rect;
/// equal scores prefer the main monitor, else the first found; the main
/// monitor when none overlaps.
template <class Score>
CMonitor* BestMonitor(const std::vector<CMonitor*>& monitors, CMonitor* main, const CRectL& rect,
                      Score score) {
  CMonitor* best = nullptr;
  int64_t bestScore = 0;
  for (CMonitor* m : monitors) {
    if (DesktopArea(CRectL(m->Bounds() & rect)) <= 0)
      continue;
    const int64_t s = score(m);
    // The null test lets the first overlapping monitor in whatever its score, even 0.
    if (best == nullptr || s > bestScore || (s == bestScore && m->IsMain() && !best->IsMain())) {
      best = m;
      bestScore = s;
    }
  }
  return best != nullptr ? best : main;
}
} // namespace

CMonitor* CDesktop::GetMaximumIntersectingMonitor(const CRectL& rect) const {
  // Scores by shared area. For (1800, 0, 2000, 100) over monitors that meet at 1920, the left one
  // shares 120 by 100, or 12000, the right one 8000, so the left one is chosen.
  return BestMonitor(fMonitors, GetMainMonitor(), rect,
                     [&](CMonitor* m) { return DesktopArea(CRectL(m->Bounds() & rect)); });
}

CMonitor* CDesktop::GetLargestIntersectingMonitor(const CRectL& rect) const {
  // Scores by the monitor's whole area, so a sliver of rect on a larger monitor outweighs most of
  // it on a smaller one.
  return BestMonitor(fMonitors, GetMainMonitor(), rect,
                     [](CMonitor* m) { return DesktopArea(m->Bounds()); });
}

CMonitor* CDesktop::GetDeepestIntersectingMonitor(const CRectL& rect) const {
  return BestMonitor(fMonitors, GetMainMonitor(), rect,
                     [](CMonitor* m) { return static_cast<int64_t>(m->Depth()); });
}

// The smallest rectangle around all monitors. With monitors of unequal height it includes space
// that no monitor shows; GetMonitorsRegion leaves that out.
void CDesktop::GetMonitorsBounds(CRectL& rect) const {
  rect = CRectL();
  for (CMonitor* m : fMonitors)
    rect = Union(rect, m->Bounds());
}

void CDesktop::GetMonitorsRegion(CRegion& region) const {
  region.SetEmpty();
  for (CMonitor* m : fMonitors)
    RgnUnion(region, CRegion(m->Bounds()));
}

void CDesktop::GetWorkBounds(CRectL& rect) const {
  rect = CRectL();
  for (CMonitor* m : fMonitors)
    rect = Union(rect, m->WorkBounds());
}

void CDesktop::GetWorkRegion(CRegion& region) const {
  region.SetEmpty();
  for (CMonitor* m : fMonitors)
    RgnUnion(region, CRegion(m->WorkBounds()));
}

// Taken from the platform at each call and not from fMonitors, so it does not wait for
// UpdateMonitors.
void CDesktop::GetDeskRegion(CRegion& region) const { plat::GetGrayRgn(region.OSRgn()); }

void CDesktop::GetDeskBounds(CRectL& rect) const {
  CRegion r;
  GetDeskRegion(r);
  r.GetBounds(rect);
}

// Modal and dormant states ------------------------------------------------------------------------

void CDesktop::EnterModalState() {
  // Modal states nest: the first entry alone switches the windows off, and the last
  // LeaveModalState switches them on again, so each entry needs its own leave.
  if (++fModal == 1) {
    BeginModalState();
    UpdateMenuBar(false, true);
  }
}

void CDesktop::LeaveModalState() {
  // A leave too many is ignored, which keeps the count from going below zero.
  if (fModal == 0)
    return;
  if (--fModal == 0) {
    EndModalState();
    UpdateMenuBar(false, true);
  }
}

namespace {
/// The visible framework windows from the front, modal ones left out, up to
/// and with the first that is not floating.
std::vector<CWindow*> WindowsToSwitch() {
  // Collected before any window is switched, so Activate and Deactivate may reorder the platform's
  // list without upsetting the walk. With two floating windows in front of documents A and B, the
  // result is both floating ones and A.
  std::vector<CWindow*> out;
  for (WindowRef w = plat::GetWindowList(); w != nullptr; w = plat::GetNextWindow(w)) {
    CWindow* window = CWindow::OSWinToWindow(w);
    if (window == nullptr || !plat::IsWindowVisible(w) || (window->State() & CWindow::kStateModal))
      continue;
    out.push_back(window);
    if (!(window->State() & CWindow::kStateFloating))
      break;
  }
  return out;
}
} // namespace

void CDesktop::BeginModalState() {
  for (CWindow* window : WindowsToSwitch()) {
    plat::HiliteWindow(window->GetOSWindow(), false);
    window->Deactivate();
  }
}

void CDesktop::EndModalState() {
  for (CWindow* window : WindowsToSwitch()) {
    plat::HiliteWindow(window->GetOSWindow(), true);
    window->Activate();
  }
}

namespace {
// Unlike WindowsToSwitch this does not leave out modal windows, so the dormant state reaches a
// modal window in front as well.
CWindow* FrontNonFloating() {
  for (WindowRef w = plat::GetWindowList(); w != nullptr; w = plat::GetNextWindow(w)) {
    CWindow* window = CWindow::OSWinToWindow(w);
    if (window != nullptr && plat::IsWindowVisible(w) &&
        !(window->State() & CWindow::kStateFloating))
      return window;
  }
  return nullptr;
}
} // namespace

void CDesktop::BeginDormantState() {
  EnterModalState();
  if (CWindow* window = FrontNonFloating())
    window->Deactivate();
}

void CDesktop::EndDormantState() {
  // Undoes BeginDormantState in the reverse order: the front window first, then the modal state.
  if (CWindow* window = FrontNonFloating())
    window->Activate();
  LeaveModalState();
}

// Menu bar ------------------------------------------------------------------------------------------

void CDesktop::InstallMenuBar(CMenuBar* bar) {
  // Installing the bar that is already there changes nothing. A different one first removes the
  // old bar with its menus, and null does just that.
  if (bar != nullptr && bar == fMenuBar)
    return;
  RemoveMenuBar();
  if (bar == nullptr)
    return;
  fMenuBar = bar;
  bar->SetDesktop(this);
  for (unsigned long i = 0; i < bar->Count(); ++i)
    plat::InsertMenu(bar->MenuAt(i)->OSMenu(), 0);
  RedrawMenuBar(false);
}

void CDesktop::RemoveMenuBar() {
  if (fMenuBar == nullptr)
    return;
  for (unsigned long i = 0; i < fMenuBar->Count(); ++i)
    plat::DeleteMenu(static_cast<plat::MenuID>(fMenuBar->MenuAt(i)->ID().Value()));
  // The menus are deleted while the bar can still be asked for their IDs; then both sides drop
  // their pointers before the redraw.
  fMenuBar->SetDesktop(nullptr);
  fMenuBar = nullptr;
  RedrawMenuBar(false);
}

void CDesktop::UpdateMenuBar(bool a, bool b) {
  if (fMenuBar != nullptr)
    fMenuBar->Update(a, b);
}

void CDesktop::RedrawMenuBar(bool) {
  // The menu bar is drawn inside the document windows, which rebuild it.
  plat::InvalMenuBar();
}

void CDesktop::MenuSelect(const CPointL& where) { plat::MenuSelect(where.ToOS()); }

short CDesktop::FindWindow(const CPointL& where, CWindow** window) {
  // Cleared at the start, so the parts without a framework window, such as the desktop or a system
  // window, leave the caller with null.
  if (window != nullptr)
    *window = nullptr;
  if (fMenuBarBounds.Contains(where))
    return kPartMenuBar;
  WindowRef w = nullptr;
  const short part = plat::FindWindow(where.ToOS(), &w);
  if (part == plat::inDesk)
    return kPartDesktop;
  CWindow* found = CWindow::OSWinToWindow(w);
  if (part == plat::inMenuBar) { // the program's bar, in whichever window
    if (window != nullptr)
      *window = found;
    return kPartMenuBar;
  }
  if (found == nullptr)
    return kPartSystemWindow;
  if (window != nullptr)
    *window = found;
  // For a framework window the platform's own part code goes back unconverted.
  return part;
}

// Drags ------------------------------------------------------------------------------------------------

void CDesktop::SetDragCursor(long action) {
  // The platform is called on a change alone. An action outside 0 to 3 leaves the cursor as it is
  // but is still remembered.
  if (action == fDragAction)
    return;
  switch (action) {
  case 0: plat::SetThemeCursor(plat::kThemeNotAllowedCursor); break;
  case 1: plat::SetThemeCursor(plat::kThemeArrowCursor); break;
  case 2: plat::SetThemeCursor(plat::kThemeCopyArrowCursor); break;
  case 3: plat::SetThemeCursor(plat::kThemeAliasArrowCursor); break;
  default: break;
  }
  fDragAction = action;
}

// May be called with no timer running, as the destructor does; the drag pointer is cleared in
// either case.
void CDesktop::StopDragTimer() {
  if (fDragTimer != nullptr) {
    plat::RemoveEventLoopTimer(fDragTimer);
    fDragTimer = nullptr;
  }
  fDragTimerDrag = nullptr;
}

// The mouse ---------------------------------------------------------------------------------------------

bool CMouse::ButtonDown() { return plat::Button(); }

CPointL CMouse::Location() {
  const plat::Point p = plat::GetGlobalMouse();
  return CPointL(p.h, p.v);
}

} // namespace Tarvo
