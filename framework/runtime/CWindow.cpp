//===- framework/runtime/CWindow.cpp - What the runtime asks of windows ---===//
#include "framework/runtime/CWindow.h"

#include <algorithm>
#include <vector>

#include "framework/runtime/CMenu.h"

namespace Tarvo {

// Windows -------------------------------------------------------------------------------

CWindow::CWindow() : fBehind(gFront) { gFront = this; }

CWindow::~CWindow() {
  for (CWindow** link = &gFront; *link != nullptr; link = &(*link)->fBehind)
    if (*link == this) {
      *link = fBehind;
      break;
    }
  CPopup::Closed(this);
  if (CDesktop* desktop = CDesktop::Get(false))
    if (desktop->DragWindow() == this)
      desktop->SetDragWindow(nullptr);
}

void CWindow::GlobalToLocal(CPointL& p) const {
  const CRectL bounds = Bounds();
  p.x -= bounds.left;
  p.y -= bounds.top;
}

CWindow* CWindow::WindowFromPoint(const CPointL& where) {
  for (CWindow* w = gFront; w != nullptr; w = w->fBehind)
    if (w->Bounds().Contains(where))
      return w;
  return nullptr;
}

CWindow* CWindow::OSWinToWindow(WindowRef window) {
  if (window == nullptr)
    return nullptr;
  for (CWindow* w = gFront; w != nullptr; w = w->fBehind)
    if (w->GetOSWindow() == window)
      return w;
  return nullptr;
}

// The desktop ---------------------------------------------------------------------------

CDesktop::CDesktop() {
  if (gDesktop == nullptr)
    gDesktop = this;
}

CDesktop::~CDesktop() {
  if (gDesktop == this)
    gDesktop = nullptr;
}

CDesktop* CDesktop::Get(bool create) {
  if (gDesktop == nullptr && create)
    new CDesktop; // lives until the program ends
  return gDesktop;
}

short CDesktop::FindWindow(const CPointL& where, CWindow** window) {
  if (window != nullptr)
    *window = nullptr;
  if (fMenuBarBounds.Contains(where))
    return kPartMenuBar;
  if (CWindow* w = CWindow::WindowFromPoint(where)) {
    if (window != nullptr)
      *window = w;
    return kPartContent;
  }
  return kPartDesktop;
}

// Pop-ups ---------------------------------------------------------------------------------

namespace {

struct OpenPopup {
  CWindow* window;
  bool allowClicksBehind;
};

std::vector<OpenPopup>& Popups() {
  static std::vector<OpenPopup> popups;
  return popups;
}

} // namespace

void CPopup::Opened(CWindow* popup, bool allowClicksBehind) {
  Closed(popup);
  Popups().push_back({popup, allowClicksBehind});
}

void CPopup::Closed(CWindow* popup) {
  auto& popups = Popups();
  popups.erase(std::remove_if(popups.begin(), popups.end(),
                              [popup](const OpenPopup& p) { return p.window == popup; }),
               popups.end());
}

bool CPopup::PopupsAreOpen() { return !Popups().empty(); }

bool CPopup::CloseAllPopups(bool) {
  const bool any = PopupsAreOpen();
  Popups().clear();
  return any;
}

bool CPopup::PassWindowClick(CWindow* w, const CPointL&) {
  auto& popups = Popups();
  if (popups.empty() || popups.back().window == w)
    return true;
  if (!popups.back().allowClicksBehind) {
    popups.pop_back();
    return false;
  }
  auto it =
      std::find_if(popups.begin(), popups.end(), [w](const OpenPopup& p) { return p.window == w; });
  popups.erase(it == popups.end() ? popups.begin() : it + 1, popups.end());
  return true;
}

// Cursors ---------------------------------------------------------------------------------

const CCursor& ArrowCursor() {
  static const CCursor arrow(0);
  return arrow;
}

} // namespace Tarvo
