//===- application/browser/BrowserController.h - A window's messenger -----===//
//
// BrowserController is the messenger of one browser window. Navigation
// messages ("kBrowser_SetTarget", "kBrowser_SetTargetWithForce") become
// SetPath calls on its document; after every path change OnPathChanged
// brings the window in line: watched node, recent folders, title, history,
// back/forward/up buttons, the other windows' path pop-ups, tool buttons,
// status text and the Favorites and Collections selection. It also steps
// back, forward and up through the document's history and composes the
// window title.
//
// The document makes it in DoOpen and deletes it. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_BROWSERCONTROLLER_H
#define APPLICATION_BROWSER_BROWSERCONTROLLER_H

#include <cstdint>

#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "framework/runtime/CMessenger.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserDocument;
class BrowserWindow;

/// The owner text of the compact remote panel's windows.
inline constexpr const char kMiniKelvraOwner[] = "$$$/Kelvra/MiniKelvra/MiniKelvra=Mini Kelvra";

class BrowserController : public Tarvo::CMessenger {
public:
  BrowserController(BrowserDocument* document, BrowserWindow* window);

  /// Every message is reported handled; only the two navigation
  /// identifiers do something.
  bool HandleOther(const Tarvo::CMessage& msg) override;

  /// After the document stored a new path.
  void OnPathChanged();
  /// The document's folder has gone (moved, renamed, deleted): the
  /// document shows it anew, which tells the user and goes to the nearest
  /// ancestor that still exists.
  void HandleMissingFolder();
  void UpdateWindowTitle();
  Tarvo::CString GetWindowTitle() const;

  // History -------------------------------------------------------------------------------
  void StepBack(bool toOldest);
  void StepForward(bool toNewest);
  void StepUp();
  /// direction 1 backwards, 0 forwards.
  void GoToHistoryEntry(int32_t index, const KelvraCore::NodeList& select, int32_t direction);
  bool CanGoBack() const;
  bool CanGoForward() const;
  void UpdateNavigationButtons();

  bool IsUpdating() const { return fUpdating; }
  bool IsNavigatingHistory() const { return fNavigatingHistory; }

private:
  BrowserDocument* fDocument;
  BrowserWindow* fWindow;
  bool fNavigatingHistory = false;
  bool fUpdating = false;
};

} // namespace KelvraUI

#endif
