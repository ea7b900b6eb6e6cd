//===- application/content/PaneSite.h - What the pane's parts ask of it ===//
//
// PaneSite is what a content pane's parts ask of their pane beyond its
// public side: the few changes to the pane's own state that nobody else
// may make. The pane implements it privately and hands it to the parts
// that need it (PaneDragDrop, PaneSorting, PaneSelectionCommands,
// PaneLoading); everything else a part reads or asks it does through the
// pane's public side.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_PANESITE_H
#define APPLICATION_CONTENT_PANESITE_H

namespace KelvraUI {

class PaneSite {
public:
  /// The pane counts as scrolling while a drag auto-scrolls it (its
  /// cells then draw the quick way).
  virtual void SetScrolling(bool on) = 0;
  /// The selection changed under a part's hand (a drop, a re-sort that
  /// moved cells): the cached selected nodes are rebuilt and the change
  /// is reported.
  virtual void ReportSelectionChange() = 0;
  /// The menu bar was brought up to date: the menus are clean until
  /// something marks them dirty again.
  virtual void MenusPrepared() = 0;
  /// A finished load ends the click the pane was tracking: the queued
  /// changes are no longer held back for it.
  virtual void EndClickTracking() = 0;

protected:
  ~PaneSite() = default;
};

} // namespace KelvraUI

#endif
