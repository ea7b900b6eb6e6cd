//===- framework/runtime/CWindow.cpp - The open pop-ups (stand-in) --------===//
#include "framework/runtime/CWindow.h"

#include <algorithm>
#include <vector>

namespace Tarvo {

namespace {

// Open pop-ups are kept in opening order, the last entry being the topmost; removing an entry
// leaves its window untouched.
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
  // Dropping an earlier entry first keeps each window listed once and moves a reopened one to the
  // top.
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
  // Only the topmost entry's flag counts; a refused click removes just that entry.
  if (!popups.back().allowClicksBehind) {
    popups.pop_back();
    return false;
  }
  auto it =
      std::find_if(popups.begin(), popups.end(), [w](const OpenPopup& p) { return p.window == w; });
  // With A, B and C open, a click in A drops B and C; a click in an unlisted window drops all
  // three.
  popups.erase(it == popups.end() ? popups.begin() : it + 1, popups.end());
  return true;
}

} // namespace Tarvo
