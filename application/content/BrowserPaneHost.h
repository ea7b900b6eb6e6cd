//===- application/content/BrowserPaneHost.h - What the pane reads of its window ===//
//
// The pane's view of its window and document. The browser window
// (application/browser, which builds on this folder, so the pane cannot
// name it) implements it and hands itself to its pane (BrowserPane::
// SetHost).
//
// Required, pure: what every host answers for the pane to show anything
//   services   the application's services the pane reaches (scripts,
//              menus, the browser's preset menus)
//   window     the window as callers of the adapter see it; its adapter
//              places (the pane registers in place 1); the current node;
//              the loading and batch-rename flags and the load's start;
//              the source of the pane's items (ContentSource.h); the status
//              bar's recount; the report of a selection change; what the
//              window shows where the thumbnails go
//   document   the document's message text (shown by an empty pane), the
//              folder's dirinfo text (manual order and stacks), its sort
//              criteria and the sort notification
//   view       which items the window shows (hidden files, folders,
//              rejected items)
//
// Optional, with defaults that answer a window without that part:
//   shared     HasCurrentNode and the script events, built on the above
//   frame      the frame animation, the window mode, the thumbnails
//              group, the bars around the content, the live resize
//   filter     whether the window's filter set has an active filter,
//              whether its panels filter, and its Filter panel (its
//              filter set and the end of preloading)
//   tasks      messages to the window, its last recent folder, navigation,
//              the Folders panel's refresh, the preview player, the size
//              slider, the view mode and the launch actions
//   drags      whether the document allows drags out, the redraw of the
//              Collections and Favorites lists, the revalidation of every
//              window after a drag that left the program
//
// NoWindowPaneHost answers the required part for a window that shows
// nothing: the pane takes one when it is handed no host.
//
// Main thread only. The pane does not own its host.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_BROWSERPANEHOST_H
#define APPLICATION_CONTENT_BROWSERPANEHOST_H

#include <cstdint>
#include <map>
#include <memory>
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

  // Required: services ------------------------------------------------------------------
  /// The application's services as the pane and its cells use them: the
  /// window's application's. BrowserPaneHost::GetServices gives services
  /// that do nothing, for a host without an application.
  virtual const ApplicationServices& GetServices() = 0;

  // Required: window --------------------------------------------------------------------
  /// Null for a pane that belongs to no browser window.
  virtual BrowserWindow* GetWindow() = 0;
  /// Fills an empty place 1 to 3; false when the place is taken.
  virtual bool RegisterNodeAdapter(int32_t place, BrowserNodeAdapter* adapter) = 0;
  virtual void UnregisterNodeAdapter(int32_t place) = 0;
  virtual BrowserNodeRef GetCurrentNode() = 0;
  virtual bool IsLoading() = 0;
  /// Set by a batch rename until the window navigates again: node notices
  /// and deferred updates of the pane are ignored meanwhile.
  virtual bool IsBatchRenaming() = 0;
  /// Where the pane's items and their pixels come from; the host keeps it
  /// as long as the pane shows it.
  virtual ContentSource& GetContentSource() = 0;
  virtual double GetLoadStartTime() = 0;
  virtual void UpdateStatusText() = 0;
  /// The pane's selection changed; rapid when the change before came less
  /// than a sixth of a second earlier.
  virtual void SelectionChanged(bool rapid) = 0;
  /// What the window shows where the thumbnails go: 2 another frame (the
  /// selection then counts as empty).
  virtual int32_t GetContentAreaType() = 0;

  // Required: document ------------------------------------------------------------------
  virtual Tarvo::CString GetDocumentMessageText() = 0;
  /// The folder's dirinfo text; false when there is none.
  virtual bool GetUserSortOrderText(Tarvo::CString& text) = 0;
  /// Stores the folder's dirinfo text.
  virtual void SetUserSortOrderText(const Tarvo::CString& text) = 0;
  /// The document's sort criteria. BrowserPaneHost::GetSortCriteria gives
  /// the application's.
  virtual const std::vector<SortCriterion>& GetSortCriteria() = 0;
  /// The document broadcasts "Note/Sort".
  virtual void SortChanged() = 0;

  // Required: view ----------------------------------------------------------------------
  virtual bool GetShowHiddenFiles() = 0;
  virtual bool GetShowFolders() = 0;
  virtual bool GetShowRejectFiles() = 0;

  // Optional: shared behaviour, built on the required part ---------------------------
  virtual bool HasCurrentNode() { return GetCurrentNode() != nullptr; }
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

  // Optional: frame (defaults: no animation, a browser window, no group) -----------------
  virtual bool IsFrameAnimating() { return false; }
  /// 1 for a browser window that shows its items.
  virtual int32_t GetWindowMode() { return 1; }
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

  // Optional: filter (defaults: a window without a filter) -------------------------------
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

  // Optional: what the pane's tasks and keys ask of the window (defaults: nothing) -------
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

  // Optional: drags (defaults: drags allowed, nothing to redraw) -------------------------
  /// The document lets items be dragged out of the pane ("allowDrags").
  virtual bool AllowsDrags() { return true; }
  /// After a drag or drop that may change them: the window's Collections
  /// and Favorites lists are redrawn.
  virtual void RedrawCollectionsAndFavorites() {}
  /// Every browser window checks its items against the disk again (a drag
  /// left the program, which may have moved them).
  virtual void RevalidateWindows() {}
};

/// The host of a window that shows nothing: no window and no current
/// node, adapter places always free, nothing loading, a source that lists
/// nothing, no message, no dirinfo, the application's sort criteria, and
/// folders and rejected items shown but hidden files not.
class NoWindowPaneHost : public BrowserPaneHost {
public:
  NoWindowPaneHost();
  ~NoWindowPaneHost() override;
  NoWindowPaneHost(const NoWindowPaneHost&) = delete;
  NoWindowPaneHost& operator=(const NoWindowPaneHost&) = delete;

  const ApplicationServices& GetServices() override { return BrowserPaneHost::GetServices(); }
  BrowserWindow* GetWindow() override { return nullptr; }
  bool RegisterNodeAdapter(int32_t /*place*/, BrowserNodeAdapter* /*adapter*/) override {
    return true;
  }
  void UnregisterNodeAdapter(int32_t /*place*/) override {}
  BrowserNodeRef GetCurrentNode() override { return {}; }
  bool IsLoading() override { return false; }
  bool IsBatchRenaming() override { return false; }
  ContentSource& GetContentSource() override { return *fSource; }
  double GetLoadStartTime() override { return 0; }
  void UpdateStatusText() override {}
  void SelectionChanged(bool /*rapid*/) override {}
  int32_t GetContentAreaType() override { return 1; }
  Tarvo::CString GetDocumentMessageText() override { return Tarvo::CString(); }
  bool GetUserSortOrderText(Tarvo::CString& /*text*/) override { return false; }
  void SetUserSortOrderText(const Tarvo::CString& /*text*/) override {}
  const std::vector<SortCriterion>& GetSortCriteria() override {
    return BrowserPaneHost::GetSortCriteria();
  }
  void SortChanged() override {}
  bool GetShowHiddenFiles() override { return false; }
  bool GetShowFolders() override { return true; }
  bool GetShowRejectFiles() override { return true; }

private:
  std::unique_ptr<ContentSource> fSource;
};

} // namespace KelvraUI

#endif
