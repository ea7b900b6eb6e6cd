//===- application/content/BrowserPaneHost.h - What the pane reads of its window ===//
//
// The pane's view of its window and document. The browser window
// (application/browser, which builds on this folder, so the pane cannot
// name it) implements it and hands itself to its pane (BrowserPane::
// SetHost); the defaults answer a window that shows nothing.
//
//   services   the application's services the pane reaches (scripts,
//              menus, the browser's preset menus)
//   window     the window as callers of the adapter see it; its adapter
//              places (the pane registers in place 1); whether it has a
//              current node; the loading, frame-animation and batch-rename
//              flags; the source of the pane's items (ContentSource.h);
//              the status bar's recount; the report of a selection change
//   document   the document's message text (shown by an empty pane), the
//              folder's dirinfo text (manual order and stacks), its sort
//              criteria and the sort notification
//   filter     whether the window's filter set has an active filter,
//              whether its panels filter, and its Filter panel (its
//              filter set and the end of preloading)
//   view       which items the window shows (hidden files, folders,
//              rejected items) and its mode
//   tasks      messages to the window, its last recent folder, navigation
//              and the Folders panel's refresh
//   drags      whether the document allows drags out, the redraw of the
//              Collections and Favorites lists, the revalidation of every
//              window after a drag that left the program
//
// Main thread only. The pane does not own its host.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_BROWSERPANEHOST_H
#define APPLICATION_CONTENT_BROWSERPANEHOST_H

#include <cstdint>
#include <map>
#include <vector>

#include "application/content/BrowserNodeAdapter.h"
#include "framework/runtime/CRect.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class ApplicationServices;
class ContentSource;
class FilterSet;

/// A launch action armed before a folder loaded, run once its target is
/// revealed (ClassicBrowserNodeAdapter::RunLaunchActions numbers them):
/// with the reveal's bring-to-front flag, the return-with-selection flag
/// and options 1 to 5.
struct LaunchRequest {
  int32_t action = -1;
  bool activate = false;
  bool returnWithSelection = false;
  bool options[5] = {};
};

class BrowserPaneHost {
public:
  virtual ~BrowserPaneHost() = default;

  virtual BrowserWindow* GetWindow() { return nullptr; }
  /// Fills an empty place 1 to 3; false when the place is taken.
  virtual bool RegisterNodeAdapter(int32_t /*place*/, BrowserNodeAdapter* /*adapter*/) { return true; }
  virtual void UnregisterNodeAdapter(int32_t /*place*/) {}
  virtual BrowserNodeRef GetCurrentNode() { return {}; }
  virtual bool HasCurrentNode() { return GetCurrentNode() != nullptr; }
  virtual bool IsLoading() { return false; }
  virtual bool IsFrameAnimating() { return false; }
  /// Set by a batch rename until the window navigates again: node notices
  /// and deferred updates of the pane are ignored meanwhile.
  virtual bool IsBatchRenaming() { return false; }
  /// Where the pane's items and their pixels come from; null leaves the
  /// pane its own source, which lists nothing.
  virtual ContentSource* GetContentSource() { return nullptr; }
  virtual double GetLoadStartTime() { return 0; }
  virtual void UpdateStatusText() {}
  /// The pane's selection changed; rapid when the change before came less
  /// than a sixth of a second earlier.
  virtual void SelectionChanged(bool /*rapid*/) {}
  /// What the window shows where the thumbnails go: 2 another frame (the
  /// selection then counts as empty).
  virtual int32_t GetContentAreaType() { return 1; }
  /// The application's services as the pane and its cells use them: the
  /// window's application's; without one, services that do nothing.
  virtual const ApplicationServices& GetServices();
  /// Offers a script event of the window's document ("selectionsChanging"
  /// with "isContext", "selectionsChanged") to the scripts through the
  /// script services of GetServices; true when a handler took it. Not
  /// handled without a window.
  virtual bool DispatchDocumentEvent(const char* event, const char* key, const char* value);
  /// Offers the thumbnail event "hover" at "document" for the node to the
  /// scripts' handlers, as DispatchDocumentEvent; true when one handled it,
  /// with hasTipText set when its result holds "tipText" (then in tipText).
  virtual bool DispatchHoverEvent(const BrowserNodeRef& node, bool& hasTipText,
                                  Tarvo::CString& tipText);
  virtual Tarvo::CString GetDocumentMessageText() { return Tarvo::CString(); }
  virtual bool HasActiveFilter() { return false; }
  /// The panel tab hub filters the content.
  virtual bool IsFiltering() { return false; }
  /// Installs the pane's filter set in the window's Filter panel; false
  /// when the window has none.
  virtual bool InstallFilterSet(FilterSet* /*set*/) { return false; }
  /// Sends "kBrowserEvent_PreloaderCompleted" (with no node) from the
  /// pane to the window's Filter panel, when the window has one.
  virtual void PostPreloaderCompletedToFilterList() {}
  /// The window shows its Filter panel's list.
  virtual bool IsFilterListVisible() { return false; }
  virtual bool GetShowHiddenFiles() { return false; }
  virtual bool GetShowFolders() { return true; }
  virtual bool GetShowRejectFiles() { return true; }
  /// 1 for a browser window that shows its items.
  virtual int32_t GetWindowMode() { return 1; }
  /// The folder's dirinfo text; false when there is none.
  virtual bool GetUserSortOrderText(Tarvo::CString& /*text*/) { return false; }
  /// Stores the folder's dirinfo text.
  virtual void SetUserSortOrderText(const Tarvo::CString& /*text*/) {}
  /// The document's sort criteria.
  virtual const std::vector<SortCriterion>& GetSortCriteria() {
    return KelvraUI::GetSortCriteria(false);
  }
  /// The document broadcasts "Note/Sort".
  virtual void SortChanged() {}
  /// The enclosure bounds of the window's thumbnails group; false without
  /// one.
  virtual bool GetThumbnailsGroupBounds(Tarvo::CRectL& /*bounds*/) { return false; }
  /// What the window shows above or below the content, which a fitting
  /// thumbnail size leaves room for: kFirstHangerBar, kListHeaderArea,
  /// kSecondHangerBar.
  enum : int32_t { kFirstHangerBar = 1, kListHeaderArea = 2, kSecondHangerBar = 4 };
  virtual int32_t GetShownBars() { return 0; }
  /// The window is being resized live (its size follows the pointer).
  virtual bool IsLiveResizing() { return false; }

  // What the pane's tasks and keys ask of the window ---------------------------------
  /// Posts a browser message ("kBrowser_RenameNode", "kBrowser_TaskFailure")
  /// from the pane to the window, with the node (or none), at process-event
  /// priority -50.
  virtual void PostWindowMessage(const char* /*id*/, const BrowserNodeRef& /*node*/) {}
  /// The node is the folder the window last added to the recent folders.
  virtual bool IsLastRecentFolder(const BrowserNodeRef& /*node*/) { return false; }
  virtual void SetLastRecentFolder(const BrowserNodeRef& /*node*/) {}
  /// The document shows the node.
  virtual void NavigateTo(const BrowserNodeRef& /*node*/) {}
  /// The window's Folders panel rebuilds its list when next shown.
  virtual void MarkFoldersListForRefresh() {}
  /// The Preview panel's player pauses when it plays and plays when it
  /// does not; false without one.
  virtual bool TogglePreviewPlayer() { return false; }
  /// The window's thumbnail-size slider takes the limits and the value.
  virtual void SetSizeSlider(int32_t /*minimum*/, int32_t /*maximum*/, int32_t /*value*/) {}
  /// The document goes back (-1) or forward (1) in its history, or up to
  /// the parent of its folder (0).
  virtual void StepHistory(int32_t /*direction*/) {}
  /// The user scrolled the content.
  virtual void NoteUserScrolled() {}
  /// The document's controller shows the node ("kBrowser_SetTarget").
  virtual void ShowNode(const BrowserNodeRef& /*node*/) {}
  /// The folder opens in a new browser window.
  virtual void OpenInNewWindow(const BrowserNodeRef& /*node*/) {}
  /// The window switches its view mode (and the pane's with it).
  virtual void SetViewMode(int32_t /*mode*/) {}
  /// Runs the launch action (the export of the window's export name, the
  /// full-screen preview, slideshow, its options dialog, review mode, the
  /// Find dialog, the return to the calling program; File Info the pane
  /// runs itself); false when it ran nothing (an export without a name).
  virtual bool RunLaunchAction(const LaunchRequest& /*request*/) { return false; }
  /// The document lets items be dragged out of the pane ("allowDrags").
  virtual bool AllowsDrags() { return true; }
  /// After a drag or drop that may change them: the window's Collections
  /// and Favorites lists are redrawn.
  virtual void RedrawCollectionsAndFavorites() {}
  /// Every browser window checks its items against the disk again (a drag
  /// left the program, which may have moved them).
  virtual void RevalidateWindows() {}
};

} // namespace KelvraUI

#endif
