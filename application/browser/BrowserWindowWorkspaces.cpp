//===- application/browser/BrowserWindowWorkspaces.cpp - Layouts by name --===//
//
// The window's workspace operations: applying one by name after keeping
// the layout it leaves, the last-used name and button, its frame, path bar,
// side columns and thumbnail size.
//
//===----------------------------------------------------------------------===//
#include "application/browser/BrowserWindow.h"
#include "application/browser/WorkspaceSwitcher.h"

#include <algorithm>
#include <cmath>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/XmlWorkspace.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/shell/Workspaces.h"
#include "framework/controls/CCustomSlider.h"
#include "framework/docking/CSizeBar.h"
#include "framework/windows/CWindowState.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/views/CFramePane.h"
#include "platform/thread/PlatThread.h"

namespace KelvraUI {
namespace {

using Tarvo::CRectL;
using Tarvo::CString;

// Length of the whole movement and pause between two steps, both in seconds.
constexpr double kFrameSeconds = 0.18;
constexpr double kFrameStep = 0.01;

// Without preferences there is no animation.
bool AnimateWindowUI() {
  PPreferences* prefs = GetPreferences();
  return prefs != nullptr && prefs->GetAnimateWindowUI();
}

} // namespace

// Frame ----------------------------------------------------------------------------------------

void BrowserWindow::MoveFrame(const CRectL& target) {
  // The moves the window makes itself keep its place before a push.
  const bool wasMoving = fMovingOwnFrame;
  fMovingOwnFrame = true;
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{fMovingOwnFrame, wasMoving};
  // An invisible window, or one with animation off, goes to the target in one step.
  if (!IsVisible() || !AnimateWindowUI()) {
    PositionFrame(target);
    return;
  }
  CRectL start;
  GetGlobalFrame(start);
  const bool resize = start.Width() != target.Width() || start.Height() != target.Height();
  const Tarvo::CSystemTime began = Tarvo::CSystemTime::Now();
  fAnimating = true;
  CRectL last = start;
  // Driven by the clock, not by a step count: slow redraws give fewer steps, not a longer
  // movement.
  for (double elapsed = 0; elapsed < kFrameSeconds;
       elapsed = (Tarvo::CSystemTime::Now() - began).Seconds()) {
    // Rises from 0 to about 1 over a quarter sine, so the window starts fast and slows towards the
    // target. Halfway, at 0.09 s, s is about 0.707: a left edge going from 100 to 300 is then at
    // 241.
    const double s = std::sin(elapsed / kFrameSeconds * 1.570795);
    const auto step = [s](int32_t from, int32_t to) {
      return from + static_cast<int32_t>((to - from) * s);
    };
    const int32_t left = step(start.left, target.left);
    const int32_t top = step(start.top, target.top);
    // A pure move uses the target size throughout, so rounding can't change the size on the way.
    const int32_t width = resize ? step(start.Width(), target.Width()) : target.Width();
    const int32_t height = resize ? step(start.Height(), target.Height()) : target.Height();
    last = CRectL(left, top, left + width, top + height);
    PositionFrame(last);
    // Redraws at once only when the window grows in some direction, where newly uncovered area has
    // to be painted.
    if (start.Width() < target.Width() || start.Height() < target.Height())
      RedrawAll(true);
    plat::thread::DelayUntil(plat::thread::UpTime() +
                             static_cast<uint64_t>(kFrameStep * 1e9));
  }
  // The loop normally ends a little short of the target, since s stays below 1 and fractions are
  // cut off. This last step makes the frame exact.
  if (last.Width() != target.Width() || last.Height() != target.Height() ||
      last.left != target.left || last.top != target.top) {
    PositionFrame(target);
    RedrawAll(true);
  }
  fAnimating = false;
}

// Gives the frame the window has when it isn't maximized. For a maximized window that is the last
// normal bounds plus the frame delta, added side by side: a left of 100 with a delta of -8 gives
// 92. Empty last bounds fall back to the current frame.
CRectL BrowserWindow::GetSavedBounds() {
  CRectL frame;
  if (!fMaximized) {
    GetGlobalFrame(frame);
    return frame;
  }
  Tarvo::CWindowState state;
  GetWindowState(state);
  const CRectL normal = state.LastBounds();
  if (normal.IsEmpty()) {
    GetGlobalFrame(frame);
    return frame;
  }
  CRectL delta;
  GetFrameDelta(delta);
  return CRectL(normal.left + delta.left, normal.top + delta.top, normal.right + delta.right,
                normal.bottom + delta.bottom);
}

// Path bar and side columns ---------------------------------------------------------------------

bool BrowserWindow::IsPathBarVisible() const {
  Tarvo::CPane* bar = FindChildPane(Tarvo::CObjID("Kelvra/BrowserWindow/Dynabar"), true);
  return bar != nullptr && bar->IsVisible();
}

void BrowserWindow::ShowPathBar(bool show) {
  Tarvo::CPane* bar = FindChildPane(Tarvo::CObjID("Kelvra/BrowserWindow/Dynabar"), true);
  // Leaving when the state already matches is needed for the layout too: a second call would shift
  // the frames by the bar's height again.
  if (bar == nullptr || bar->IsVisible() == show)
    return;
  const int32_t h = bar->EnclosureView().Height();
  Tarvo::CPane* main = FindChildPane(Tarvo::CObjID("Kelvra/BrowserWindow/MainFrame"), true);
  Tarvo::CPane* top = FindChildPane(Tarvo::CObjID("Kelvra/BrowserWindow/TopFrame"), true);
  // The top frame's bottom and the main frame's top move by the same amount, so the two keep
  // meeting. For a bar 30 high, showing moves both down by 30 and hiding moves both up by 30.
  const int32_t d = show ? h : -h;
  // Hidden before the frames close the gap, and shown only after they have made room, so the bar
  // doesn't overlap the main frame.
  if (!show)
    bar->Hide();
  if (top != nullptr) {
    CRectL r = top->EnclosureView();
    r.bottom += d;
    top->SetEnclosureView(r);
  }
  if (main != nullptr) {
    CRectL r = main->EnclosureView();
    r.top += d;
    main->SetEnclosureView(r);
  }
  if (show)
    bar->Show();
}

// Thumbnail size ---------------------------------------------------------------------------------

uint32_t BrowserWindow::GetThumbnailSize() const {
  return static_cast<uint32_t>(GetNodeAdapter()->GetThumbnailSize());
}

void BrowserWindow::SetThumbnailSize(uint32_t size) {
  // Limited before the cast, because a larger unsigned value would turn negative: 3000000000
  // becomes 2147483647.
  GetNodeAdapter()->SetThumbnailSize(static_cast<int32_t>(std::min<uint32_t>(size, INT32_MAX)),
                                     true);
  NotifyThumbnailSize();
}

float BrowserWindow::GetThumbnailSizeFraction() const {
  int32_t minimum = 0, maximum = 0;
  GetNodeAdapter()->GetThumbnailSizeRange(minimum, maximum);
  // An empty range would divide by zero, so it reads as 0.
  if (maximum == minimum)
    return 0.0f;
  // For a range of 50 to 250, a size of 100 is 50 above the minimum and gives 50 / 200 = 0.25.
  const uint32_t above = static_cast<uint32_t>(GetNodeAdapter()->GetThumbnailSize() - minimum);
  return static_cast<float>(above) / static_cast<float>(maximum - minimum);
}

// The reverse of GetThumbnailSizeFraction: with a range of 50 to 250, 0.5 gives 100 above the
// minimum, so 150.
void BrowserWindow::SetThumbnailSizeFraction(float fraction) {
  int32_t minimum = 0, maximum = 0;
  GetNodeAdapter()->GetThumbnailSizeRange(minimum, maximum);
  const double span = static_cast<double>(maximum - minimum) * fraction;
  // Keeps the cast to a 32-bit integer within its range. A fraction that isn't a finite number
  // counts as 0 and gives the minimum size.
  const double clamped = std::isfinite(span) ? std::clamp(span, -2147483648.0, 2147483647.0) : 0;
  SetThumbnailSize(static_cast<uint32_t>(minimum + static_cast<int32_t>(clamped)));
}

void BrowserWindow::NotifyThumbnailSize() {
  // The slider takes the size read back from the adapter, not the requested one, so it shows what
  // is really in use.
  if (Tarvo::CTovikSlider* slider = GetThumbnailSlider())
    slider->SetValue(GetNodeAdapter()->GetThumbnailSize());
}

} // namespace KelvraUI
