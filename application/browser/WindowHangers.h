//===- application/browser/WindowHangers.h - The bars over the content -----===//
//
// WindowHangers holds a browser window's hangers: the thin bars that stack
// from the top and the bottom of its thumbnails group (the two
// navigation-bar frames, the search, collection, linked-files and
// list-view bars), the space they take from the content pane, and what
// each bar shows: a search in words, a collection's or a document's
// missing files, the list view's header. The window owns one and reaches
// its views through the window.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_WINDOWHANGERS_H
#define APPLICATION_BROWSER_WINDOWHANGERS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "framework/runtime/CObjID.h"
#include "framework/text/CString.h"

namespace KelvraCore {
struct SearchSpecification;
} // namespace KelvraCore

namespace KelvraUI {

class BrowserWindow;

/// One hanger of the thumbnails group.
struct HangerRecord {
  Tarvo::CObjID id;
  bool shown = false;
  int32_t height = 0;
  /// 0 stacked from the top, 1 from the bottom.
  int32_t position = 0;
};

class WindowHangers {
public:
  explicit WindowHangers(BrowserWindow& window) : fWindow(window) {}
  WindowHangers(const WindowHangers&) = delete;
  WindowHangers& operator=(const WindowHangers&) = delete;

  /// The six hangers, none shown, in their stacking order.
  void InitHangers();
  /// Clears the flags the window's set-up starts without.
  void ResetViewFlags();
  void ShowSearchHanger();
  void HideSearchHanger();
  void ShowCollectionHanger();
  void HideCollectionHanger();
  void ShowLinkedFilesHanger();
  void HideLinkedFilesHanger();
  void ShowListViewHanger();
  void HideListViewHanger();
  void HideTopNavbarFrame();
  void ShowTopNavbarFrame(int32_t height);
  /// The frame without the program's navbar view (a script fills it).
  void ShowTopNavbarFrameEmpty(int32_t height);
  void HideBottomNavbarFrame();
  void ShowBottomNavbarFrame(int32_t height);
  void ShowBottomNavbarFrameEmpty(int32_t height);
  /// Stacks the shown hangers from the group's top and bottom and hands
  /// the space they take to the content pane.
  void LayOutHangers();
  void ApplyHangerInsets();
  /// The hangers for the document's current container.
  void UpdateHangers();
  /// The collection bar's missing-files report.
  void UpdateCollectionHanger();
  /// Its text for count missing members, or while the folder is scanned.
  static Tarvo::CString MissingFilesText(size_t count, bool scanning);
  /// The search hanger's texts. The operator text is a key, localised
  /// where it is shown; the conjunction pattern is localised.
  static Tarvo::CString GetOperatorText(int32_t type);
  static Tarvo::CString GetConjunctionPattern(int32_t conjunction);
  /// From the scope's search definition: 0 and an empty text without one.
  static int32_t GetCriterionType(const Tarvo::CString& name,
                                  const KelvraCore::KelvraNodeRef& scope);
  static Tarvo::CString GetCriterionLabel(const Tarvo::CString& name,
                                          const KelvraCore::KelvraNodeRef& scope);
  /// The value as the user reads it: a date, a size in KB or the label of
  /// a fixed value.
  static Tarvo::CString FormatCriterionValue(const Tarvo::CString& value,
                                             const Tarvo::CString& name,
                                             const KelvraCore::KelvraNodeRef& scope);
  /// The search in words.
  static Tarvo::CString MakeSearchDescription(const KelvraCore::SearchSpecification& search,
                                              const KelvraCore::KelvraNodeRef& scope);
  /// Refreshes the search hanger while it is shown.
  void UpdateSearchHanger();
  /// Aligns its frames, once the views are made.
  void LayoutSearchHanger();
  /// The missing-files text and button of the linked-files hanger.
  void UpdateLinkedFilesHanger();
  /// The Missing Files dialog over the watched node's missing members;
  /// answers true.
  bool ShowMissingFilesDialog();
  /// Takes the selected items out of the hand-made collection the window
  /// shows, one undoable task; false when it shows none or none is
  /// selected.
  bool RemoveSelectionFromCollection();
  /// Shows the list view's header with its hanger.
  void UpdateListViewHeader();
  bool IsListViewHangerShown() const;
  /// Whether the search is the node's own flat view.
  static bool IsFlatViewSearch(const KelvraCore::SearchSpecification& search,
                               const KelvraCore::KelvraNodeRef& node);
  int32_t GetTopHangerInset() const { return fHangerInsets[0]; }
  int32_t GetBottomHangerInset() const { return fHangerInsets[1]; }
  bool GetHangerFlag(int index) const { return index >= 0 && index < 8 && fHangerFlags[index]; }
  const std::vector<HangerRecord>& Records() const { return fHangers; }
  const HangerRecord* FindHanger(Tarvo::CObjID id) const;
  bool IsHangerShown(Tarvo::CObjID id) const;
  bool IsTopHangerShown() const;
  bool IsBottomHangerShown() const;

private:
  HangerRecord* FindHangerRecord(Tarvo::CObjID id);
  void ShowHanger(Tarvo::CObjID id);
  void HideHanger(Tarvo::CObjID id);
  void RefreshHanger(Tarvo::CObjID id);
  void RefreshOrShowHanger(Tarvo::CObjID id);
  void HideNavbarFrame(bool bottom);
  void ShowNavbarFrame(bool bottom, int32_t height, bool withNavbar);

  BrowserWindow& fWindow;
  bool fHangerFlags[8] = {};
  std::vector<HangerRecord> fHangers;
  int32_t fHangerInsets[2] = {0, 0};
};

} // namespace KelvraUI

#endif
