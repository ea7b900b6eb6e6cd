//===- framework/windows/CWindowGeometry.cpp - Bounds, zoom, screen fitting ===//
#include <algorithm>
#include <cmath>

#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "platform/win/PlatWin.h"

namespace Tarvo {

namespace {

// Keeps three rectangles in step: the frame with its borders, the content area on the desktop, and
// the view that draws inside it. PositionFrame, PositionDelta, Size and SizeDelta all go through
// Position, which sets the OS content bounds first and then resizes the view by the difference.
// Zooming lets the OS change the window instead, so AdjustToPort afterwards makes the view follow
// the port. fFrameDelta, refreshed by CalcFrameDelta just before use, converts between content and
// frame coordinates. Code that picks a monitor calls UpdateMonitors first.
CDesktop& WindowGeometryDesktop() { return *CDesktop::Get(true); }

/// Pushes r into area: right (bottom) first, then left (top), so the
/// area's top-left wins for a rectangle larger than the area.
void PushInto(CRectL& r, const CRectL& area) {
  // With an area of 0 to 200, an r of 50 to 250 shifts to 0 to 200. An r of 0 to 300 first goes to
  // -100 to 200, then back to 0 to 300.
  if (r.right > area.right)
    r.Offset(area.right - r.right, 0);
  if (r.left < area.left)
    r.Offset(area.left - r.left, 0);
  if (r.bottom > area.bottom)
    r.Offset(0, area.bottom - r.bottom);
  if (r.top < area.top)
    r.Offset(0, area.top - r.top);
}

} // namespace

// Bounds --------------------------------------------------------------------------------

CPointL CWindow::GetDesktopOrigin() const { return fWindowPort.GetGlobalOrigin(); }

void CWindow::GetDesktopBounds(CRectL& rect) const { fWindowPort.GetGlobalBounds(rect); }

void CWindow::GetGlobalFrame(CRectL& rect) const {
  plat::Rect r;
  // With no OS window, or when the query fails, the caller gets a default rectangle and no error.
  if (fOSWindow == nullptr ||
      plat::GetWindowBounds(fOSWindow, plat::kWindowStructureRgn, &r) != 0)
    rect = CRectL();
  else
    rect = CRectL(r);
}

void CWindow::GetDefaultBounds(CRectL& rect) const { fWindowState.GetDefaultBounds(*this, rect); }

void CWindow::CalcFrameDelta() {
  CRectL frame, content;
  GetGlobalFrame(frame);
  GetDesktopBounds(content);
  // An empty content rectangle this far left or up gives no usable measurement, so the previous
  // fFrameDelta stays. A window with a real size is still measured there.
  if ((content.left <= -16384 || content.top <= -16384) &&
      !(content.Width() > 0 && content.Height() > 0))
    return;
  // Each edge is frame minus content. A frame of 92, 70, 408, 308 around content of 100, 100, 400,
  // 300 gives -8, -30, 8, 8, so left and top are normally negative.
  fFrameDelta = CRectL(frame.left - content.left, frame.top - content.top,
                       frame.right - content.right, frame.bottom - content.bottom);
}

void CWindow::GetFrameDelta(CRectL& rect) {
  CalcFrameDelta();
  rect = fFrameDelta;
}

CPointL CWindow::GetFrameSize() const {
  CRectL r;
  GetGlobalFrame(r);
  return {r.Width(), r.Height()};
}

CPointL CWindow::GetBoundsSize() const {
  CRectL r;
  GetDesktopBounds(r);
  return {r.Width(), r.Height()};
}

void CWindow::GetScreenBounds(long monitorKind, CRectL& rect) const {
  CDesktop& desktop = WindowGeometryDesktop();
  desktop.UpdateMonitors();
  CMonitor* m = desktop.FindMonitor(monitorKind);
  rect = m != nullptr ? m->WorkBounds() : CRectL();
}

void CWindow::GetMaxIntersectingScreenBounds(CRectL& rect) const {
  CDesktop& desktop = WindowGeometryDesktop();
  desktop.UpdateMonitors();
  CRectL content;
  GetDesktopBounds(content);
  CMonitor* m = desktop.GetMaximumIntersectingMonitor(content);
  rect = m != nullptr ? m->WorkBounds() : CRectL();
}

// Placing and sizing -----------------------------------------------------------------------

void CWindow::AdjustToPort() {
  CRectL port;
  fWindowPort.GetPortBounds(port);
  const CRectL view = View();
  // An empty port leaves the view alone. AdjustView takes edge changes, not a size: a 500 by 400
  // port over a 480 by 400 view passes 0, 0, 20, 0.
  if (port.Width() > 0 && port.Height() > 0 &&
      (port.Width() != view.Width() || port.Height() != view.Height()))
    AdjustView(CRectL(0, 0, port.Width() - view.Width(), port.Height() - view.Height()));
  // Runs even when the size already matched, whereas UpdateSize invalidates only after a change.
  InvalidateAll();
}

void CWindow::Position(const CRectL& content) {
  if (fOSWindow == nullptr)
    return;
  plat::SetWindowBounds(fOSWindow, plat::kWindowContentRgn, content.ToOS());
  const CRectL view = View();
  if (content.Width() != view.Width() || content.Height() != view.Height())
    AdjustView(CRectL(0, 0, content.Width() - view.Width(), content.Height() - view.Height()));
  InvalidateAll();
  // In fill-only mode the new contents are drawn and flushed at once rather than left to a later
  // update.
  if (IsFillOnlyMode()) {
    UpdateAll();
    fWindowPort.FlushPortBuffer();
  }
}

void CWindow::PositionFrame(const CRectL& frame) {
  if (fOSWindow == nullptr)
    return;
  // The window system places the frame (one placed before the window is
  // first shown reads back as given), then the view follows the content.
  plat::SetWindowBounds(fOSWindow, plat::kWindowStructureRgn, frame.ToOS());
  plat::Rect content;
  // The content bounds are read back from the OS, so this path does not depend on fFrameDelta. If
  // the read fails, the view keeps its size.
  if (plat::GetWindowBounds(fOSWindow, plat::kWindowContentRgn, &content) == 0)
    Position(CRectL(content));
}

// Each field moves its own edge: 10, 10, 10, 10 shifts the window, while 0, 0, 10, 0 only widens
// it.
void CWindow::PositionDelta(const CRectL& delta) {
  if (delta.left == 0 && delta.top == 0 && delta.right == 0 && delta.bottom == 0)
    return;
  CRectL r;
  GetDesktopBounds(r);
  Position(CRectL(r.left + delta.left, r.top + delta.top, r.right + delta.right,
                  r.bottom + delta.bottom));
}

void CWindow::Size(long width, long height) {
  if (width < 1 || height < 1)
    return;
  CRectL r;
  GetDesktopBounds(r);
  Position(CRectL(r.left, r.top, r.left + static_cast<int32_t>(width),
                  r.top + static_cast<int32_t>(height)));
}

void CWindow::SizeDelta(long dw, long dh) {
  if (dw == 0 && dh == 0)
    return;
  CRectL r;
  GetDesktopBounds(r);
  r.right += static_cast<int32_t>(dw);
  r.bottom += static_cast<int32_t>(dh);
  Position(r);
}

void CWindow::UpdateSize() {
  CRectL port;
  fWindowPort.GetPortBounds(port);
  const CRectL view = View();
  if (port.Width() > 0 && port.Height() > 0 &&
      (port.Width() != view.Width() || port.Height() != view.Height())) {
    AdjustView(CRectL(0, 0, port.Width() - view.Width(), port.Height() - view.Height()));
    InvalidateAll();
  }
}

void CWindow::Move(const CPointL& global) {
  // The coordinates are narrowed to 16 bits, so callers must stay within -32768 to 32767.
  if (fOSWindow != nullptr)
    plat::MoveWindow(fOSWindow, static_cast<int16_t>(global.x), static_cast<int16_t>(global.y),
                     false);
}

// Move places the content, so the frame's offset is taken off first. With a delta of -8, -30, a
// frame wanted at 0, 0 puts the content at 8, 30.
void CWindow::MoveFrame(const CPointL& global) {
  CalcFrameDelta();
  Move(CPointL(global.x - fFrameDelta.left, global.y - fFrameDelta.top));
}

void CWindow::MoveOffset(const CPointL& offset) { Move(GetDesktopOrigin() + offset); }

void CWindow::Place(double h, double v) {
  CDesktop& desktop = WindowGeometryDesktop();
  desktop.UpdateMonitors();
  CMonitor* main = desktop.GetMainMonitor();
  if (main == nullptr)
    return;
  const CRectL work = main->WorkBounds();
  CRectL frame;
  GetGlobalFrame(frame);
  // h and v are fractions of the free space: 0 is left or top, 0.5 centres, 1 is right or bottom.
  // A 400 wide frame in a 1000 wide work area at 0.5 starts 300 from its left edge.
  const int32_t left = work.left + static_cast<int32_t>(std::lround((work.Width() - frame.Width()) * h));
  const int32_t top =
      work.top + static_cast<int32_t>(std::lround((work.Height() - frame.Height()) * v));
  MoveFrame(CPointL(left, top));
}

void CWindow::AutoPosition(long position) {
  if (fOSWindow == nullptr)
    return;
  // Any value other than 1 or 2 leaves the window where it is.
  if (position == 1)
    plat::RepositionWindow(fOSWindow, nullptr, plat::kWindowCenterOnMainScreen);
  else if (position == 2)
    plat::RepositionWindow(fOSWindow, fOSOwner, plat::kWindowCenterOnParentWindow);
}

// Window state ---------------------------------------------------------------------------------

void CWindow::SaveDisplay() {
  if (fOSWindow == nullptr)
    return;
  CRectL content;
  GetDesktopBounds(content);
  plat::Rect user;
  plat::GetWindowUserState(fOSWindow, &user);
  fWindowState.SetState(kWinState_Normal, content, CRectL(user));
}

void CWindow::ApplyWindowState() {
  if (fOSWindow == nullptr)
    return;
  // Any state but the default one restores the stored bounds. The default state computes bounds
  // afresh and uses them as the user state too.
  if (fWindowState.State() != kWinState_Default) {
    CRectL last, user;
    fWindowState.GetLastBounds(last);
    fWindowState.GetUserBounds(user);
    Position(last);
    plat::SetWindowUserState(fOSWindow, user.ToOS());
  } else {
    CRectL bounds;
    GetDefaultBounds(bounds);
    Position(bounds);
    plat::SetWindowUserState(fOSWindow, bounds.ToOS());
  }
}

// Fitting ---------------------------------------------------------------------------------------

void CWindow::ConfirmDimensions() {
  if (!IsNormalized())
    return;
  const CRectL view = View();
  const CPointL lo = GetMinSize(), hi = GetMaxSize();
  // The maximum is applied last, so it wins if the limits conflict. A view 50 wide with limits 100
  // and 400 becomes 100, a SizeDelta of 50.
  const int32_t w = std::min(std::max(view.Width(), lo.x), hi.x);
  const int32_t h = std::min(std::max(view.Height(), lo.y), hi.y);
  if (w != view.Width() || h != view.Height())
    SizeDelta(w - view.Width(), h - view.Height());
}

void CWindow::ConfirmOnScreen(bool mayResize) {
  if (!IsNormalized() || fOSWindow == nullptr)
    return;
  CDesktop& desktop = WindowGeometryDesktop();
  desktop.UpdateMonitors();
  CRectL content;
  GetDesktopBounds(content);
  CMonitor* monitor = desktop.GetMaximumIntersectingMonitor(content);
  if (monitor == nullptr)
    return;
  const CRectL work = monitor->WorkBounds();
  CRectL frame;
  GetGlobalFrame(frame);
  // Subtracting the desktop's work region leaves the parts of the frame outside it. The test is
  // not against the chosen monitor alone, so a window spanning work areas that together cover it
  // stays put.
  CRegion outside(frame);
  CRegion workRegion;
  desktop.GetWorkRegion(workRegion);
  RgnDiff(outside, workRegion);
  if (outside.IsEmpty())
    return;
  if (mayResize) {
    CalcFrameDelta();
    const CPointL min = GetMinSize();
    // The minimum size is for the content, so the borders are added: 200 with deltas -8 and 8
    // gives 216. An oversized frame takes the work area's width, or this minimum if that is
    // larger.
    const int32_t minW = min.x + fFrameDelta.right - fFrameDelta.left;
    const int32_t minH = min.y + fFrameDelta.bottom - fFrameDelta.top;
    if (frame.Width() > work.Width())
      frame.right = frame.left + std::max(work.Width(), minW);
    if (frame.Height() > work.Height())
      frame.bottom = frame.top + std::max(work.Height(), minH);
  }
  PushInto(frame, work);
  PositionFrame(frame);
}

// Zoom and collapse -------------------------------------------------------------------------------

bool CWindow::GetZoomBounds(CRectL& out) {
  const CPointL ideal = GetZoomSize();
  CalcFrameDelta();
  CRectL slop, content, area;
  GetZoomSlop(slop);
  GetDesktopBounds(content);
  GetZoomArea(area);
  // The room for the content is the zoom area less slop and borders. An area of 0 to 1000 with
  // slop 2 and deltas -8 and 8 leaves 10 to 990.
  const CRectL room(area.left + slop.left - fFrameDelta.left, area.top + slop.top - fFrameDelta.top,
                    area.right - slop.right - fFrameDelta.right,
                    area.bottom - slop.bottom - fFrameDelta.bottom);
  // The zoomed window keeps its top-left corner and takes the ideal size, capped by the room.
  // PushInto then moves it only as far as needed. The result is filled in even when the window
  // already counts as zoomed.
  out = CRectL(content.left, content.top, content.left + std::min(room.Width(), ideal.x),
               content.top + std::min(room.Height(), ideal.y));
  PushInto(out, room);
  // A window the window manager maximised fills the work area, which the
  // slop keeps the zoom bounds short of: it counts as zoomed.
  return out == content || (fOSWindow != nullptr && plat::IsWindowMaximized(fOSWindow));
}

bool CWindow::IsZoomed() {
  CRectL r;
  return fOSWindow != nullptr && GetZoomBounds(r);
}

bool CWindow::IsCollapsed() const {
  // A window without the collapse box flag never reports itself collapsed here, while Zoom and
  // Normalize ask the OS directly.
  return (fState & kStateCollapseBox) && fOSWindow != nullptr &&
         plat::IsWindowCollapsed(fOSWindow);
}

void CWindow::Zoom() {
  if (fOSWindow == nullptr)
    return;
  // Expand first, so that the bounds measured below are those of the open window.
  if (plat::IsWindowCollapsed(fOSWindow)) {
    plat::CollapseWindow(fOSWindow, false);
    SetNormalized();
  }
  CRectL zoomed;
  if (GetZoomBounds(zoomed))
    return;
  CRectL content;
  GetDesktopBounds(content);
  // Both states must be set before ZoomWindow, which zooms out to the standard state and later
  // zooms in to the user state.
  plat::SetWindowStandardState(fOSWindow, zoomed.ToOS());
  plat::SetWindowUserState(fOSWindow, content.ToOS());
  plat::ZoomWindow(fOSWindow, plat::inZoomOut, false);
  AdjustToPort();
  // ConfirmDimensions returns early unless the window is normalized, so this has to come first.
  SetNormalized();
  ConfirmDimensions();
}

void CWindow::Normalize() {
  if (fOSWindow == nullptr)
    return;
  // A collapsed window is only expanded; its zoom is left as it was.
  if (plat::IsWindowCollapsed(fOSWindow)) {
    plat::CollapseWindow(fOSWindow, false);
    SetNormalized();
    return;
  }
  if (!IsZoomed())
    return;
  plat::ZoomWindow(fOSWindow, plat::inZoomIn, false);
  AdjustToPort();
  SetNormalized();
  ConfirmDimensions();
  // The restored bounds may lie outside the present monitors. The window is moved back but not
  // resized.
  ConfirmOnScreen(false);
}

void CWindow::HandleZoomClick(const plat::EventRecord&, short) {
  if (fOSWindow == nullptr)
    return;
  CRectL zoomed;
  // Acts as a toggle: a zoomed window returns to its user state, where Zoom would do nothing.
  if (GetZoomBounds(zoomed)) {
    plat::ZoomWindow(fOSWindow, plat::inZoomIn, false);
  } else {
    CRectL content;
    GetDesktopBounds(content);
    plat::SetWindowStandardState(fOSWindow, zoomed.ToOS());
    plat::SetWindowUserState(fOSWindow, content.ToOS());
    plat::ZoomWindow(fOSWindow, plat::inZoomOut, false);
  }
  AdjustToPort();
  SetNormalized();
  ConfirmDimensions();
}

void CWindow::Collapse() {
  if (!(fState & kStateCollapseBox) || fOSWindow == nullptr)
    return;
  // SetMinimized still runs when the OS has already collapsed the window, so the recorded state
  // follows it.
  if (!plat::IsWindowCollapsed(fOSWindow))
    plat::CollapseWindow(fOSWindow, true);
  SetMinimized();
}

} // namespace Tarvo
