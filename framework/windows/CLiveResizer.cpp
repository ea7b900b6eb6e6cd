//===- framework/windows/CLiveResizer.cpp - Resizing a window as it drags -===//
#include "framework/windows/CLiveResizer.h"

#include <algorithm>
#include <cstdlib>

#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"

namespace Tarvo {

namespace {

/// start + delta held in [lo, hi], the minimum winning over the maximum.
int32_t Held(int32_t start, int32_t delta, int32_t lo, int32_t hi) {
  const int64_t v = std::max<int64_t>(std::min<int64_t>(int64_t(start) + delta, hi), lo);
  return static_cast<int32_t>(v);
}

bool OnRect(const CRectL& r, const CPointL& p) {
  return p.x >= r.left && p.x <= int64_t(r.right) - 1 && p.y >= r.top &&
         p.y <= int64_t(r.bottom) - 1;
}

} // namespace

CLiveResizer::CLiveResizer(CWindow& window) : CTracker(0, &window), fWindow(&window) {}

CLiveResizer::~CLiveResizer() = default;

bool CLiveResizer::TrackBegin() {
  if (CDesktop* desktop = CDesktop::Get(true)) {
    desktop->UpdateMonitors();
    if (CMonitor* main = desktop->GetMainMonitor()) {
      fMainBounds = main->Bounds();
      fMainMenuFreeBounds = main->MenuFreeBounds();
    }
  }
  const CPointL size = fWindow->GetBoundsSize();
  fCurWidth = fStartWidth = size.x;
  fCurHeight = fStartHeight = size.y;
  const CPointL lo = fWindow->GetMinSize(), hi = fWindow->GetMaxSize();
  fMinWidth = lo.x;
  fMinHeight = lo.y;
  fMaxWidth = hi.x;
  fMaxHeight = hi.y;
  fWindow->SetResizing(true);
  return true;
}

bool CLiveResizer::TrackChange(bool, bool) {
  CPointL m = CurrentState().Where();
  if (OnRect(fMainBounds, m)) {
    const CRectL& r = fMainMenuFreeBounds;
    m.x = std::clamp(m.x, r.left, std::max(r.left, r.right - 1));
    m.y = std::clamp(m.y, r.top, std::max(r.top, r.bottom - 1));
  }
  const CPointL s = StartClick().Where();
  int32_t dx = m.x - s.x, dy = m.y - s.y;
  const CKeyboardMod& mods = CurrentState().Modifiers();
  if (mods.Shift()) {
    if (mods.Option())
      dy = 0;
    else if (mods.Command())
      dx = 0;
    else if (std::abs(int64_t(dx)) > std::abs(int64_t(dy)))
      dy = 0;
    else
      dx = 0;
  }
  const int32_t w = Held(fStartWidth, dx, fMinWidth, fMaxWidth);
  const int32_t h = Held(fStartHeight, dy, fMinHeight, fMaxHeight);
  if (w != fCurWidth || h != fCurHeight) {
    fCurWidth = w;
    fCurHeight = h;
    fWindow->Size(w, h);
    fWindow->UpdateAll();
    CWindow::UpdateAllWindows();
  }
  return true;
}

void CLiveResizer::TrackEnd(bool) { fWindow->SetResizing(false); }

} // namespace Tarvo
